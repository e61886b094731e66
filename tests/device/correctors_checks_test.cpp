// Checks of the corrector write (serial number, speed, start date) and the taking apart of
// the auto-detection answer.

#include "core/device/correctors/CorrectorsChecks.h"

#include <QtTest>

using namespace olmar;

// Registers DetectedCorrector with Qt's meta-type system so it can serve as a QFETCH column type
// and as the element type of the QList column in detectAnswer_data.
Q_DECLARE_METATYPE(olmar::DetectedCorrector)

namespace {

// Builds an expected Corrector result. The brace order is kind, type, serial, version, the same
// fields detectLine compares one by one.
DetectedCorrector corrector(const QString &type, const QString &serial, const QString &version)
{
    return {DetectedCorrector::Corrector, type, serial, version};
}

DetectedCorrector noCorrector()
{
    // Expected result for a line that reports no corrector. Type and version come back as five
    // dashes and the serial as a null QString, whether the line held three dashes, five dashes
    // after a label, nothing, or only blanks.
    return {DetectedCorrector::NoCorrector, QStringLiteral("-----"), QString(), QStringLiteral("-----")};
}

DetectedCorrector malformed()
{
    // A line was there but could not be split into type, serial and version, so every text field
    // stays null.
    return {DetectedCorrector::Malformed, QString(), QString(), QString()};
}

DetectedCorrector missing()
{
    // Used in detectAnswer rows for connector slots the answer never filled with a complete line.
    return {DetectedCorrector::Missing, QString(), QString(), QString()};
}

} // namespace

// Each X_data slot fills a table of rows, and the matching slot runs once per row, reading the
// columns back with QFETCH.
class CorrectorsChecksTest : public QObject {
    Q_OBJECT

private slots:
    void serial_data();
    void serial();
    void speed_data();
    void speed();
    void date_data();
    void date();
    void detectLine_data();
    void detectLine();
    void detectAnswer_data();
    void detectAnswer();
};

void CorrectorsChecksTest::serial_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sent");
    // The cell is trimmed of whitespace at both ends (blanks, tab, CR) and otherwise sent
    // unchanged, so leading zeros and a plus sign survive. It must fit a signed 64-bit integer:
    // 9223372036854775807 passes and the next number up fails.
    QTest::newRow("blanks around removed") << QStringLiteral(" 123 ") << true << QStringLiteral("123");
    QTest::newRow("tab and CR removed") << QStringLiteral("\t123\r") << true << QStringLiteral("123");
    QTest::newRow("leading zeros kept") << QStringLiteral("000123") << true << QStringLiteral("000123");
    QTest::newRow("sign kept") << QStringLiteral("+42") << true << QStringLiteral("+42");
    QTest::newRow("largest 64-bit") << QStringLiteral("9223372036854775807") << true
                                    << QStringLiteral("9223372036854775807");
    QTest::newRow("beyond 64 bits") << QStringLiteral("9223372036854775808") << false << QString();
    QTest::newRow("letter") << QStringLiteral("12A") << false << QString();
    QTest::newRow("blank inside") << QStringLiteral("12 3") << false << QString();
    // Blanks trim down to an empty cell, which is refused, as is a bare sign. The hexadecimal row
    // shows that only decimal digits are taken.
    QTest::newRow("empty") << QStringLiteral("  ") << false << QString();
    QTest::newRow("sign alone") << QStringLiteral("-") << false << QString();
    QTest::newRow("hexadecimal") << QStringLiteral("0x1F") << false << QString();
}

void CorrectorsChecksTest::serial()
{
    QFETCH(QString, cell);
    QFETCH(bool, ok);
    QFETCH(QString, sent);
    // The label "X15" only appears in the refusal message. An accepted cell gives an empty
    // message, and a refused one gives empty text.
    const CheckedText checked = correctorSerialToSend(QStringLiteral("X15"), cell);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, sent);
    QCOMPARE(checked.message, ok ? QString() : QStringLiteral("Введен некорректный серийный номер [X15]!"));
}

void CorrectorsChecksTest::speed_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("ok");
    // Only the two list entries are taken, and they are compared as they stand. Unlike the serial
    // number, the speed is not trimmed, so "9600 " with a trailing blank fails.
    QTest::newRow("9600") << QStringLiteral("9600") << true;
    QTest::newRow("19200") << QStringLiteral("19200") << true;
    QTest::newRow("empty after a closed list") << QString() << false;
    QTest::newRow("speed not in the list") << QStringLiteral("4800") << false;
    QTest::newRow("blank after") << QStringLiteral("9600 ") << false;
}

void CorrectorsChecksTest::speed()
{
    QFETCH(QString, cell);
    QFETCH(bool, ok);
    const CheckedText checked = correctorSpeedToSend(QStringLiteral("X11"), cell);
    QCOMPARE(checked.ok, ok);
    // An accepted speed is sent exactly as typed.
    QCOMPARE(checked.text, ok ? cell : QString());
    QCOMPARE(checked.message,
             ok ? QString() : QStringLiteral("Введена некорректная скорость опроса корректора [X11]!"));
}

void CorrectorsChecksTest::date_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sent");
    // The cell shows "date, time" and is sent as "date time" without the comma. One-digit fields
    // are zero-padded and missing seconds become 00, e.g. "5.3.2024, 7:08" gives "05.03.2024
    // 07:08:00".
    QTest::newRow("cell form") << QStringLiteral("05.03.2024, 07:08:09") << true << QStringLiteral("05.03.2024 07:08:09");
    QTest::newRow("short fields padded") << QStringLiteral("5.3.2024, 7:08") << true << QStringLiteral("05.03.2024 07:08:00");
    QTest::newRow("empty time is midnight") << QStringLiteral("05.03.2024, ") << true << QStringLiteral("05.03.2024 00:00:00");
    // The separator must be a comma followed by a blank: without the blank, or with nothing after
    // the comma, the cell is refused. A blank followed by an empty time, however, means midnight.
    QTest::newRow("no blank after comma") << QStringLiteral("05.03.2024,17:08:09") << false << QString();
    QTest::newRow("comma ends the cell") << QStringLiteral("05.03.2024,") << false << QString();
    QTest::newRow("empty cell") << QString() << false << QString();
    QTest::newRow("no comma") << QStringLiteral("05.03.2024 07:08:09") << false << QString();
    QTest::newRow("blank date part is no date") << QStringLiteral(", 07:08:09") << false << QString();
    // Refused even though it names a real calendar day, unlike the other refused rows, which are
    // malformed or impossible.
    QTest::newRow("zero date typed") << QStringLiteral("30.12.1899, 07:08:09") << false << QString();
    QTest::newRow("unfilled mask") << QStringLiteral("  .  .    ,   :  :  ") << false << QString();
    // Date and time are checked against the calendar and the clock, so 31 February and minute 60
    // are both refused.
    QTest::newRow("31 February") << QStringLiteral("31.02.2024, 07:08:09") << false << QString();
    QTest::newRow("minute 60") << QStringLiteral("05.03.2024, 07:60:09") << false << QString();
}

void CorrectorsChecksTest::date()
{
    QFETCH(QString, cell);
    QFETCH(bool, ok);
    QFETCH(QString, sent);
    const CheckedText checked = correctorDateToSend(QStringLiteral("X10"), cell);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, sent);
    // In this message the label comes first, followed by a colon, rather than in brackets at the
    // end as in the serial and speed messages.
    QCOMPARE(checked.message,
             ok ? QString() : QStringLiteral("X10: Некорректная начальная дата считывания архива!"));
}

void CorrectorsChecksTest::detectLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<DetectedCorrector>("expected");
    // A line is a label and a colon, then the type, then the "s/n" and "ver" markers with their
    // values. Fields lose their surrounding blanks and the CR LF, so this line gives EK270,
    // 12345678 and 2.13.
    QTest::newRow("description") << QStringLiteral("Port 1: EK270 , s/n 12345678 , ver 2.13\r\n")
                                 << corrector("EK270", "12345678", "2.13");
    // After a marker a colon, an equals sign or a blank is accepted, and no blank is needed after
    // the label's colon.
    QTest::newRow("other separator characters") << QStringLiteral("X10:TC220, s/n:0042, ver=1.0")
                                                 << corrector("TC220", "0042", "1.0");
    // Marker text inside the type does not split it: the type comes back whole as "Universal
    // s/n-ver".
    QTest::newRow("type holding ver and s/n") << QStringLiteral("1: Universal s/n-ver, s/n 7, ver 3")
                                              << corrector("Universal s/n-ver", "7", "3");
    // Only the first colon ends the label; later colons stay in the type.
    QTest::newRow("label holding a colon later") << QStringLiteral("1: A:B, s/n 7, ver 3") << corrector("A:B", "7", "3");
    // Empty fields still give a Corrector with empty strings, not Malformed.
    QTest::newRow("empty fields") << QStringLiteral("1:, s/n, ver") << corrector("", "", "");
    QTest::newRow("dashes") << QStringLiteral("---\r\n") << noCorrector();
    QTest::newRow("longer dashes with label") << QStringLiteral("Port 2: -----") << noCorrector();
    QTest::newRow("empty line") << QStringLiteral("\r\n") << noCorrector();
    QTest::newRow("blanks only") << QStringLiteral("   ") << noCorrector();
    // Missing the label colon or either marker, markers in the wrong order, or markers in capitals
    // all make the line Malformed.
    QTest::newRow("no colon") << QStringLiteral("EK270, s/n 1, ver 2") << malformed();
    QTest::newRow("no s/n") << QStringLiteral("1: EK270, ver 2") << malformed();
    QTest::newRow("no ver") << QStringLiteral("1: EK270, s/n 1") << malformed();
    QTest::newRow("ver before s/n") << QStringLiteral("1: EK270, ver 2, s/n 1") << malformed();
    QTest::newRow("markers are case-sensitive") << QStringLiteral("1: EK270, S/N 1, VER 2") << malformed();
}

void CorrectorsChecksTest::detectLine()
{
    QFETCH(QString, line);
    QFETCH(DetectedCorrector, expected);
    const DetectedCorrector result = detectedCorrector(line);
    // Each field is compared on its own, so a failure names the field that differs.
    QCOMPARE(int(result.kind), int(expected.kind));
    QCOMPARE(result.type, expected.type);
    QCOMPARE(result.serial, expected.serial);
    QCOMPARE(result.version, expected.version);
}

void CorrectorsChecksTest::detectAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<DetectedCorrector>>("expected");
    // The first line of the answer is skipped, and the next three lines fill the three connector
    // slots in order. Here the "0:" line is the one skipped, while "---" and the empty line each
    // give no corrector.
    QTest::newRow("three connectors, first line ignored")
        << QStringLiteral("0: EK1, s/n 9, ver 9\r\n1: EK270, s/n 1, ver 2\r\n---\r\n\r\n[STOP CORRECTOR DETECT]\r\n")
        << QList<DetectedCorrector>{corrector("EK270", "1", "2"), noCorrector(), noCorrector()};
    // A bad line marks only its own slot as Malformed; the lines after it still fill theirs.
    QTest::newRow("malformed middle line")
        << QStringLiteral("Detect\r\n---\r\n2: EK270 1 2\r\n3: TC, s/n 5, ver 1\r\n[STOP CORRECTOR DETECT]\r\n")
        << QList<DetectedCorrector>{noCorrector(), malformed(), corrector("TC", "5", "1")};
    // A bare LF ends a line just as CR LF does.
    QTest::newRow("LF alone ends a line")
        << QStringLiteral("Detect\n---\n---\n---\n") << QList<DetectedCorrector>{noCorrector(), noCorrector(), noCorrector()};
    // The final line has no line end and is not taken, so its slot and the one after it stay
    // Missing.
    QTest::newRow("short answer")
        << QStringLiteral("Detect\r\n---\r\n1: EK270, s/n 1, ver 2")
        << QList<DetectedCorrector>{noCorrector(), missing(), missing()};
    // The stop marker ends the list early: the slots after it stay Missing, and the line after the
    // marker is not read.
    QTest::newRow("stop marker after one connector")
        << QStringLiteral("Detect\r\n1: EK270, s/n 1, ver 2\r\n[STOP CORRECTOR DETECT]\r\nX: a, s/n b, ver c\r\n")
        << QList<DetectedCorrector>{corrector("EK270", "1", "2"), missing(), missing()};
    // With no lines at all, all three slots are Missing.
    QTest::newRow("empty answer") << QString() << QList<DetectedCorrector>{missing(), missing(), missing()};
}

void CorrectorsChecksTest::detectAnswer()
{
    QFETCH(QString, answer);
    QFETCH(QList<DetectedCorrector>, expected);
    // The whole list is compared at once, which relies on DetectedCorrector supporting ==.
    QCOMPARE(detectedCorrectors(answer), expected);
    // Only the message text is checked here; it does not depend on the answer rows.
    QCOMPARE(detectLineRefusedMessage(QStringLiteral("X15")),
             QStringLiteral("Не удалось разобрать ответ автоопределения корректора [X15]!"));
}

QTEST_GUILESS_MAIN(CorrectorsChecksTest)
#include "correctors_checks_test.moc"
