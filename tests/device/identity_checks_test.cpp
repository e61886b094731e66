// Checks of the identity writes: the unit's name and serial number as sent, or refused.

#include "core/device/IdentityChecks.h"

#include <QtTest>

using namespace olmar;

// Each slot checks one of the identity write checks against a table of typed texts.
class IdentityChecksTest : public QObject {
    Q_OBJECT

private slots:
    void name_data();
    void name();
    void serial_data();
    void serial();
};

void IdentityChecksTest::name_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sent");
    // A name loses the blanks and tabs at its ends and is otherwise sent as typed, punctuation
    // included. The rows refuse Cyrillic, a Latin-1 letter, a line break and DEL.
    QTest::newRow("plain") << QStringLiteral("OLMAR-7") << true << QStringLiteral("OLMAR-7");
    QTest::newRow("blanks around removed") << QStringLiteral("  Unit 12 ") << true << QStringLiteral("Unit 12");
    QTest::newRow("tab around removed") << QStringLiteral("\tUnit\t") << true << QStringLiteral("Unit");
    QTest::newRow("punctuation") << QStringLiteral("A=b;c~") << true << QStringLiteral("A=b;c~");
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << QString();
    QTest::newRow("Cyrillic") << QStringLiteral("Котельная") << false << QString();
    // Only the first letter is swapped for a Cyrillic character that looks the same, and that
    // single character is enough to refuse the name.
    QTest::newRow("Cyrillic look-alike") << QStringLiteral("OLMAR-7") .replace(0, 1, QChar(0x041E)) << false << QString();
    QTest::newRow("Latin-1 letter") << QStringLiteral("Caf\u00e9") << false << QString();
    QTest::newRow("line break inside") << QStringLiteral("A\r\nDEVSERIAL=1") << false << QString();
    QTest::newRow("DEL inside") << QStringLiteral("A\x7f" "B") << false << QString();
}

void IdentityChecksTest::name()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, sent);
    const CheckedText checked = deviceNameToSend(text);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, sent);
    QCOMPARE(checked.message, ok ? QString() : QStringLiteral("Введено некорректное наименование прибора!"));
}

void IdentityChecksTest::serial_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Unlike the name, the serial is not trimmed, so " 123" is refused. A leading minus sign and
    // ten digits (past 32 bits) pass, while twenty digits are refused as beyond 64 bits.
    QTest::newRow("digits") << QStringLiteral("123456") << true;
    QTest::newRow("leading zeros kept") << QStringLiteral("000123") << true;
    QTest::newRow("ten digits beyond 32 bits") << QStringLiteral("9999999999") << true;
    QTest::newRow("sign") << QStringLiteral("-5") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letters from a read") << QStringLiteral("12A") << false;
    QTest::newRow("blank around") << QStringLiteral(" 123") << false;
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << false;
}

void IdentityChecksTest::serial()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const CheckedText checked = deviceSerialToSend(text);
    QCOMPARE(checked.ok, ok);
    // An accepted serial is sent exactly as given, leading zeros included.
    QCOMPARE(checked.text, ok ? text : QString());
    QCOMPARE(checked.message, ok ? QString() : QStringLiteral("Введён некорректный серийный номер прибора!"));
}

QTEST_GUILESS_MAIN(IdentityChecksTest)
#include "identity_checks_test.moc"
