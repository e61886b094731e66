// Checks of the sensors write: the alarm-level mask, reaction codes, the threshold voltage and
// the polling period, each with what is sent or the lines a refusal logs.

#include "core/device/sensors/SensorsChecks.h"

#include <QtTest>

using namespace olmar;

namespace {

// Six alarm cells from a pattern of "o" (opening), "c" (closing) and "-" (empty), sensor 1 first.
QStringList levels(const char *pattern)
{
    QStringList cells;
    // Each pattern character gives one cell: "o" gives the opening name at index 1 and "c" the
    // closing name at index 0. Any other character gives an empty cell, so "cc-coo" has six cells
    // with sensor 3 empty, and a five-character pattern gives only five cells, as the "only five
    // cells" row needs.
    for (const char *p = pattern; *p; ++p)
        cells << (*p == 'o' ? AlarmLevelNames.at(1) : *p == 'c' ? AlarmLevelNames.at(0) : QString());
    return cells;
}

} // namespace

// Each data function fills the rows that its slot of the same name, without the suffix, runs once
// per row. The slots call the check functions directly, with no unit and no connection.
class SensorsChecksTest : public QObject {
    Q_OBJECT

private slots:
    void alarmMask_data();
    void alarmMask();
    void alarmMaskRefused_data();
    void alarmMaskRefused();
    void reactionCode_data();
    void reactionCode();
    void threshold_data();
    void threshold();
    void period_data();
    void period();
};

// Sensor n sets bit n-1 when its cell reads opening. For "ococco", sensors 1, 3 and 6 give 1 + 4 +
// 32 = 37, and "cocccc" sets only bit 1, giving 2.
void SensorsChecksTest::alarmMask_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("mask");
    QTest::newRow("all closing") << levels("cccccc") << 0;
    QTest::newRow("all opening") << levels("oooooo") << 63;
    QTest::newRow("only sensor 2 opening") << levels("cocccc") << 2;
    QTest::newRow("sensor 1 is bit 0") << levels("occccc") << 1;
    QTest::newRow("sensor 6 is bit 5") << levels("ccccco") << 32;
    QTest::newRow("sensors 1, 3, 6") << levels("ococco") << 37;
}

void SensorsChecksTest::alarmMask()
{
    QFETCH(QStringList, cells);
    QFETCH(int, mask);
    // An accepted mask reports sensor 0 and an empty message. Only a refusal names a sensor.
    const AlarmMask result = alarmLevelMask(cells);
    QVERIFY(result.ok);
    QCOMPARE(result.value, mask);
    QCOMPARE(result.sensor, 0);
    QVERIFY(result.message.isEmpty());
}

// The expected sensor is the first cell, counted from 1, that is neither level name. A missing
// sixth cell counts as sensor 6, just as a state text in that cell does.
void SensorsChecksTest::alarmMaskRefused_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("sensor");
    // Without the refusal the empty sensor-3 cell would send 0b1100 (sensors 5, 6 shifted down).
    QTest::newRow("empty cell in the middle") << levels("cc-coo") << 3;
    // With empty cells at sensors 2 and 6, only the first one is named.
    QTest::newRow("first of two empty cells") << levels("o-ccc-") << 2;
    QTest::newRow("all empty") << levels("------") << 1;
    QTest::newRow("state text, not a level") << (levels("ccccc") << QStringLiteral("Тревога")) << 6;
    QTest::newRow("only five cells") << levels("ccccc") << 6;
}

void SensorsChecksTest::alarmMaskRefused()
{
    QFETCH(QStringList, cells);
    QFETCH(int, sensor);
    const AlarmMask result = alarmLevelMask(cells);
    QVERIFY(!result.ok);
    QCOMPARE(result.sensor, sensor);
    // The refusal text takes the sensor number in brackets, so a refusal for sensor 3 names
    // Датчик3.
    QCOMPARE(result.message, QStringLiteral("Введен некорректный сигнал тревоги [Датчик%1]!").arg(sensor));
}

// The four reaction names are expected to map to codes "0" to "3" in list order. Only an exact
// match passes, so lower case, a code typed in place of a name, or a Latin C standing in for the
// Cyrillic one are all refused.
void SensorsChecksTest::reactionCode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");
    QTest::newRow("none") << QStringLiteral("Нет реакции") << true << QStringLiteral("0");
    QTest::newRow("SMS") << QStringLiteral("Передать СМС") << true << QStringLiteral("1");
    QTest::newRow("archive") << QStringLiteral("Передать архив по GPRS") << true << QStringLiteral("2");
    QTest::newRow("both") << QStringLiteral("Передать СМС и архив по GPRS") << true << QStringLiteral("3");
    QTest::newRow("empty cell") << QString() << false << QString();
    QTest::newRow("code instead of name") << QStringLiteral("1") << false << QString();
    QTest::newRow("other letter case") << QStringLiteral("нет реакции") << false << QString();
    QTest::newRow("Latin C in СМС") << QStringLiteral("Передать CМС") << false << QString();
}

void SensorsChecksTest::reactionCode()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QFETCH(QString, code);
    // The first argument is only the sensor number the refusal names, seen as Датчик4 in the
    // expected message. On refusal the text stays empty; on success the message stays empty.
    const CheckedText checked = reactionCodeToSend(4, name);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, code);
    QCOMPARE(checked.message,
             ok ? QString() : QStringLiteral("Введена некорректная реакция на срабатывание [Датчик4]!"));
}

// Outcomes are compared as ints against the Threshold enum, and the sent text is empty unless the
// outcome is Send. Texts are compared as typed against the read copy, so "3,6" against "3.6" is a
// change that still goes out with a point. An empty field sends "0", unless the copy is empty as
// well.
void SensorsChecksTest::threshold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readCopy");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("sent");
    QTest::newRow("comma against point is a change") << QStringLiteral("3,6") << QStringLiteral("3.6")
                                                     << int(Threshold::Send) << QStringLiteral("3.6");
    QTest::newRow("same text") << QStringLiteral("3.6") << QStringLiteral("3.6") << int(Threshold::Unchanged) << QString();
    QTest::newRow("empty sends 0") << QString() << QStringLiteral("3.6") << int(Threshold::Send) << QStringLiteral("0");
    QTest::newRow("lone comma sends 0") << QStringLiteral(",") << QStringLiteral("3.6") << int(Threshold::Send)
                                        << QStringLiteral("0");
    QTest::newRow("empty before any read") << QString() << QString() << int(Threshold::Unchanged) << QString();
    // Blanks are trimmed and the number is written back in shortest form: " 3,50 " goes out as
    // "3.5", "4,0" as "4" and "-0" as "0".
    QTest::newRow("blanks and trailing zeros") << QStringLiteral(" 3,50 ") << QStringLiteral("3.6")
                                               << int(Threshold::Send) << QStringLiteral("3.5");
    QTest::newRow("whole number") << QStringLiteral("4,0") << QStringLiteral("3.6") << int(Threshold::Send)
                                  << QStringLiteral("4");
    QTest::newRow("negative zero") << QStringLiteral("-0") << QStringLiteral("3.6") << int(Threshold::Send)
                                   << QStringLiteral("0");
    // Sixteen significant digits are rounded to fifteen, so the trailing ...3456 becomes ...346.
    QTest::newRow("15 significant digits") << QStringLiteral("0,1234567890123456") << QStringLiteral("3.6")
                                           << int(Threshold::Send) << QStringLiteral("0.123456789012346");
    QTest::newRow("unit text") << QStringLiteral("3.6V") << QStringLiteral("3.6") << int(Threshold::Invalid) << QString();
    // Invalid text stays Invalid even when it equals the read copy, so the validity check wins
    // over the sameness check.
    QTest::newRow("invalid equal to copy") << QStringLiteral("abc") << QStringLiteral("abc") << int(Threshold::Invalid)
                                           << QString();
}

void SensorsChecksTest::threshold()
{
    QFETCH(QString, text);
    QFETCH(QString, readCopy);
    QFETCH(int, outcome);
    QFETCH(QString, sent);
    const Threshold result = checkThreshold(text, readCopy);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.text, sent);
}

// A refusal logs two lines, its reason and then the not-written line. An unchanged period logs
// only the unchanged line, and a value that goes out logs nothing.
void SensorsChecksTest::period_data()
{
    const QString invalid = QStringLiteral("Введено некорректное значение периода опроса датчиков!");
    const QString notWritten = QStringLiteral("Период опроса датчиков не перезаписан!");
    const QString range = QStringLiteral("Период опроса датчиков должен быть в пределах 5 - 50 сек.!");
    const QString unchanged = QStringLiteral("Период опроса датчиков не изменен пользователем!");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readPeriod");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("4 below range") << QStringLiteral("4") << 10 << int(Period::OutOfRange) << QString()
                                   << QStringList{range, notWritten};
    // The range 5 to 50 is inclusive at both ends.
    QTest::newRow("5 lowest") << QStringLiteral("5") << 10 << int(Period::Send) << QStringLiteral("5") << QStringList();
    QTest::newRow("50 highest") << QStringLiteral("50") << 10 << int(Period::Send) << QStringLiteral("50") << QStringList();
    QTest::newRow("51 above range") << QStringLiteral("51") << 10 << int(Period::OutOfRange) << QString()
                                    << QStringList{range, notWritten};
    // The value goes out as a number, so leading zeros are dropped.
    QTest::newRow("leading zeros dropped") << QStringLiteral("007") << 10 << int(Period::Send) << QStringLiteral("7")
                                           << QStringList();
    QTest::newRow("equal to read one") << QStringLiteral("10") << 10 << int(Period::Unchanged) << QString()
                                       << QStringList{unchanged};
    // Equality with the read period is tested before the range, so 99 read back as 99 is
    // Unchanged, not OutOfRange. Equality is numeric, so "010" equals 10.
    QTest::newRow("equal wins over range") << QStringLiteral("99") << 99 << int(Period::Unchanged) << QString()
                                           << QStringList{unchanged};
    QTest::newRow("equal as a number") << QStringLiteral("010") << 10 << int(Period::Unchanged) << QString()
                                       << QStringList{unchanged};
    QTest::newRow("empty before any read") << QString() << 0 << int(Period::NotInteger) << QString()
                                           << QStringList{invalid, notWritten};
    QTest::newRow("fraction") << QStringLiteral("7.5") << 10 << int(Period::NotInteger) << QString()
                              << QStringList{invalid, notWritten};
    // 2147483648 is one past the largest 32-bit int, so it fails as NotInteger rather than as
    // OutOfRange.
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << 10 << int(Period::NotInteger) << QString()
                                    << QStringList{invalid, notWritten};
}

void SensorsChecksTest::period()
{
    QFETCH(QString, text);
    QFETCH(int, readPeriod);
    QFETCH(int, outcome);
    QFETCH(QString, sent);
    QFETCH(QStringList, messages);
    const Period result = checkPeriod(text, readPeriod);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.text, sent);
    QCOMPARE(result.messages, messages);
}

QTEST_GUILESS_MAIN(SensorsChecksTest)
#include "sensors_checks_test.moc"
