// Checks of the settings write: phone numbers, the window group and its overlap test, the
// archive start date and the unit's date-time text.

#include "core/device/SettingsKeys.h"
#include "core/device/settings/SettingsChecks.h"

#include <QtTest>

using namespace olmar;

// Each data slot feeds its rows to the slot of the same name without _data. Every check is a plain
// function call with no unit or connection.
class SettingsChecksTest : public QObject {
    Q_OBJECT

private slots:
    void unitDateTimeText_data();
    void unitDateTimeText();
    void phone_data();
    void phone();
    void windowGroupRefused_data();
    void windowGroupRefused();
    void windowGroupPassed();
    void overlap_data();
    void overlap();
    void notWrittenLines();
    void archiveStart_data();
    void archiveStart();
};

void SettingsChecksTest::unitDateTimeText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // The text is dd.MM.yyyy HH:mm:ss with every field zero-padded. For example, year 5 becomes
    // "0005", 7:05 becomes "07:05:00", and milliseconds are dropped.
    QTest::newRow("one-digit fields padded") << QDate(2021, 3, 5) << QTime(7, 5, 0) << QStringLiteral("05.03.2021 07:05:00");
    QTest::newRow("two-digit fields") << QDate(2023, 12, 31) << QTime(23, 59, 59) << QStringLiteral("31.12.2023 23:59:59");
    QTest::newRow("milliseconds dropped") << QDate(2020, 2, 1) << QTime(10, 0, 0, 999) << QStringLiteral("01.02.2020 10:00:00");
    QTest::newRow("year padded to four") << QDate(5, 1, 1) << QTime(0, 0) << QStringLiteral("01.01.0005 00:00:00");
}

void SettingsChecksTest::unitDateTimeText()
{
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    // The call is qualified because the slot has the same name and would otherwise hide the free
    // function.
    QCOMPARE(olmar::unitDateTimeText(date, time), expected);
}

void SettingsChecksTest::phone_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sent");
    // Dashes are removed before sending, so "8-900-123-45-67" goes out as "89001234567". An empty
    // value or a lone dash clears the number.
    QTest::newRow("shown with dash") << QStringLiteral("8-9001234567") << true << QStringLiteral("89001234567");
    QTest::newRow("many dashes") << QStringLiteral("8-900-123-45-67") << true << QStringLiteral("89001234567");
    QTest::newRow("empty clears the number") << QString() << true << QString();
    QTest::newRow("dash only is empty") << QStringLiteral("-") << true << QString();
    // A leading blank survives into the sent text. The row still passes because eleven digits
    // remain once the text is trimmed.
    QTest::newRow("blanks around kept") << QStringLiteral(" 8-9001234567") << true << QStringLiteral(" 89001234567");
    // After the dashes are removed, "8-90012345" has nine digits and "8-90012345678" has twelve,
    // so both are refused.
    QTest::newRow("nine digits") << QStringLiteral("8-90012345") << false << QString();
    QTest::newRow("twelve digits") << QStringLiteral("8-90012345678") << false << QString();
    // A trailing blank left by an unfilled input mask is refused, as is a mask of blanks alone.
    QTest::newRow("unfilled mask") << QStringLiteral("8-900123456 ") << false << QString();
    QTest::newRow("blanks only") << QStringLiteral("8-          ") << false << QString();
    // Eleven characters once trimmed, but a CR or LF would split the request line.
    QTest::newRow("trailing CR") << QStringLiteral("8-9001234567\r") << false << QString();
    QTest::newRow("request after CR LF") << QStringLiteral("8\r\nERASEARC") << false << QString();
    QTest::newRow("tab inside") << QStringLiteral("8900\t1234567") << false << QString();
}

void SettingsChecksTest::phone()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, sent);
    // Row 10 of the captions is "Номер телефона 1", the caption quoted in the refusal message.
    const QString caption = SettingRowCaptions.at(10);
    const CheckedText checked = phoneToSend(caption, value);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, sent);
    // The message quotes the value as typed, dashes included, and stays empty when the number is
    // accepted.
    const QString message = ok ? QString()
                               : QStringLiteral("Значение [Номер телефона 1] = ") + value
                                     + QStringLiteral("не перезаписано! Некорректный номер телефона");
    QCOMPARE(checked.message, message);
}

void SettingsChecksTest::windowGroupRefused_data()
{
    QTest::addColumn<QStringList>("rows"); // rows 6 to 9
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("message");
    const QString gsmStartBad = QStringLiteral("Введено некорректное значение [Начало GSM окна]!");
    const QString gsmLengthBad = QStringLiteral("Введено некорректное значение [Длина GSM окна (минуты)]!");
    const QString gprsStartBad = QStringLiteral("Введено некорректное значение [Начало GPRS окна]!");
    const QString gprsLengthBad = QStringLiteral("Введено некорректное значение [Длина GPRS окна (минуты)]!");
    // The rows are GSM start, GSM length, GPRS start and GPRS length. A blank time mask, hour 24
    // and minute 61 are invalid starts. A letter, empty text, a negative number or a fraction is
    // an invalid length.
    QTest::newRow("GSM start blank mask") << QStringList{"  :  :  ", "60", "10:00:00", "30"}
                                          << int(WindowCheck::GsmStartInvalid) << gsmStartBad;
    QTest::newRow("GSM start hour 24") << QStringList{"24:00:00", "60", "10:00:00", "30"}
                                       << int(WindowCheck::GsmStartInvalid) << gsmStartBad;
    QTest::newRow("GSM length text") << QStringList{"08:00:00", "6O", "10:00:00", "30"}
                                     << int(WindowCheck::GsmLengthInvalid) << gsmLengthBad;
    QTest::newRow("GSM length empty") << QStringList{"08:00:00", "", "10:00:00", "30"}
                                      << int(WindowCheck::GsmLengthInvalid) << gsmLengthBad;
    QTest::newRow("GSM length negative") << QStringList{"08:00:00", "-1", "10:00:00", "30"}
                                         << int(WindowCheck::GsmLengthInvalid) << gsmLengthBad;
    // 1441 minutes exceeds 24 hours and gets its own check and message, separate from an
    // unparsable length.
    QTest::newRow("GSM length 1441")
        << QStringList{"08:00:00", "1441", "10:00:00", "30"} << int(WindowCheck::GsmLengthTooLong)
        << QStringLiteral("Значение [Длина GSM окна (минуты)] не должно быть больше, чем 24 часа!");
    // The checks run in row order and report the first failure, so an over-long GSM length hides
    // the bad GPRS values after it.
    QTest::newRow("GSM checks come before GPRS ones") << QStringList{"08:00:00", "1441", "bad", "x"}
                                                      << int(WindowCheck::GsmLengthTooLong)
                                                      << QStringLiteral("Значение [Длина GSM окна (минуты)] не должно быть больше, чем 24 часа!");
    QTest::newRow("GPRS start") << QStringList{"08:00:00", "60", "10:61:00", "30"}
                                << int(WindowCheck::GprsStartInvalid) << gprsStartBad;
    QTest::newRow("GPRS length fraction") << QStringList{"08:00:00", "60", "10:00:00", "1.5"}
                                          << int(WindowCheck::GprsLengthInvalid) << gprsLengthBad;
    QTest::newRow("GPRS length 1441")
        << QStringList{"08:00:00", "60", "10:00:00", "1441"} << int(WindowCheck::GprsLengthTooLong)
        << QStringLiteral("Значение [Длина GPRS окна (минуты)] не должно быть больше, чем 24 часа!");
}

void SettingsChecksTest::windowGroupRefused()
{
    QFETCH(QStringList, rows);
    QFETCH(int, check);
    QFETCH(QString, message);
    const WindowGroup group = checkWindowGroup(rows.at(0), rows.at(1), rows.at(2), rows.at(3));
    QCOMPARE(int(group.check), check);
    QCOMPARE(group.message, message);
    // The reported row lies in 6 to 9, and its caption must appear in the message.
    QVERIFY(group.row >= 6 && group.row <= 9);
    QVERIFY(message.contains(SettingRowCaptions.at(group.row)));
}

void SettingsChecksTest::windowGroupPassed()
{
    // 1440 is the largest accepted length and 0 is accepted too. The GSM start keeps its seconds,
    // 08:00:30.
    const WindowGroup group = checkWindowGroup("08:00:30", "1440", "09:06:00", "0");
    QCOMPARE(group.check, WindowCheck::Passed);
    QVERIFY(group.message.isEmpty());
    QCOMPARE(group.gsmStart, QTime(8, 0, 30));
    QCOMPARE(group.gsmLength, 1440);
    QCOMPARE(group.gprsStart, QTime(9, 6));
    QCOMPARE(group.gprsLength, 0);
}

void SettingsChecksTest::overlap_data()
{
    QTest::addColumn<QStringList>("rows"); // rows 6 to 9
    QTest::addColumn<bool>("overlap");
    // GSM 08:00 plus 60 minutes ends at 09:00. A GPRS start at 09:03 or 09:05 counts as
    // overlapping, while 09:06 does not.
    QTest::newRow("gap of 3 minutes after GSM") << QStringList{"08:00:00", "60", "09:03:00", "30"} << true;
    QTest::newRow("gap of 5 minutes") << QStringList{"08:00:00", "60", "09:05:00", "30"} << true;
    QTest::newRow("gap of 6 minutes") << QStringList{"08:00:00", "60", "09:06:00", "30"} << false;
    // Seconds are ignored: 08:00:59 counts as 08:00, so GSM ends at 09:00 and a GPRS start at
    // 09:06 is still a 6-minute gap.
    QTest::newRow("seconds dropped") << QStringList{"08:00:59", "60", "09:06:00", "30"} << false;
    // Here GPRS 09:00 plus 54 minutes ends at 09:54, six minutes before GSM starts at 10:00, so
    // there is no overlap. Plus 55 ends at 09:55 and overlaps.
    QTest::newRow("GPRS before GSM, gap 6") << QStringList{"10:00:00", "30", "09:00:00", "54"} << false;
    QTest::newRow("GPRS before GSM, gap 5") << QStringList{"10:00:00", "30", "09:00:00", "55"} << true;
    QTest::newRow("GPRS inside GSM") << QStringList{"08:00:00", "240", "09:00:00", "10"} << true;
    QTest::newRow("same start") << QStringList{"12:00:00", "10", "12:00:00", "10"} << true;
    // GSM 23:00 plus 120 minutes runs past midnight to 01:00, so a GPRS start at 00:30 overlaps. A
    // GPRS start at 01:00 is expected not to.
    QTest::newRow("GSM across midnight over GPRS") << QStringList{"23:00:00", "120", "00:30:00", "10"} << true;
    QTest::newRow("GSM across midnight, GPRS after it") << QStringList{"23:00:00", "120", "01:00:00", "10"} << false;
    QTest::newRow("GSM whole day") << QStringList{"08:00:00", "1440", "20:00:00", "10"} << true;
    // A window starting at 00:00:00 with length 0 counts as off and never overlaps, even against a
    // whole-day window. A 00:00:00 start with a length, or a 00:00:30 start with length 0, counts
    // as on.
    QTest::newRow("GSM switched off") << QStringList{"00:00:00", "0", "00:00:00", "1440"} << false;
    QTest::newRow("GPRS switched off") << QStringList{"00:00:00", "1440", "00:00:00", "0"} << false;
    QTest::newRow("both switched off") << QStringList{"00:00:00", "0", "00:00:00", "0"} << false;
    QTest::newRow("midnight start with length is on") << QStringList{"00:00:00", "10", "00:05:00", "10"} << true;
    QTest::newRow("00:00:30 length 0 is on") << QStringList{"00:00:30", "0", "00:03:00", "10"} << true;
}

void SettingsChecksTest::overlap()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, overlap);
    const WindowGroup group = checkWindowGroup(rows.at(0), rows.at(1), rows.at(2), rows.at(3));
    // Every overlap row must first pass the field checks, so windowsOverlap is only ever given a
    // parsed group.
    QCOMPARE(group.check, WindowCheck::Passed);
    QCOMPARE(windowsOverlap(group), overlap);
}

void SettingsChecksTest::notWrittenLines()
{
    QCOMPARE(WindowsOverlapMessage, QStringLiteral("GPRS и GSM окна не должны пересекаться! "));
    // Row 6 is the GSM start and row 9 the GPRS length, the same rows the window group checks.
    QCOMPARE(rowNotWrittenMessage(6), QStringLiteral("Значение [Начало GSM окна] не перезаписано!"));
    QCOMPARE(rowNotWrittenMessage(9), QStringLiteral("Значение [Длина GPRS окна (минуты)] не перезаписано!"));
}

void SettingsChecksTest::archiveStart_data()
{
    const QString badTime = QStringLiteral("Введено некорректное время начальной даты считывания архива ОЛМАР-7");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("message");
    // The archive start is padded like the unit's date-time text, and a time without seconds gets
    // ":00".
    QTest::newRow("short fields padded") << QStringLiteral("5.3.2021 7:05:00") << true
                                         << QStringLiteral("05.03.2021 07:05:00") << QString();
    QTest::newRow("dialog's form") << QStringLiteral("01.02.2020 10:00:00") << true
                                   << QStringLiteral("01.02.2020 10:00:00") << QString();
    QTest::newRow("time without seconds") << QStringLiteral("01.02.2020 10:00") << true
                                          << QStringLiteral("01.02.2020 10:00:00") << QString();
    // Text without a blank lacks a time part, and anything after a second blank stays in the time
    // part. Both give the time message.
    QTest::newRow("date alone is taken as time") << QStringLiteral("05.03.2021") << false << QString() << badTime;
    QTest::newRow("bad time part") << QStringLiteral("05.03.2021 25:00:00") << false << QString() << badTime;
    QTest::newRow("second blank stays in time part") << QStringLiteral("05.03.2021 07:05:00 x") << false
                                                     << QString() << badTime;
    // An invalid date is refused with no message, even when the time is also bad. Only a valid
    // date with a bad time produces the message.
    QTest::newRow("bad date part is silent") << QStringLiteral("31.02.2021 07:05:00") << false << QString() << QString();
    QTest::newRow("bad date and bad time is silent") << QStringLiteral("xx yy") << false << QString() << QString();
}

void SettingsChecksTest::archiveStart()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    const CheckedText checked = archiveStartToSend(value);
    QCOMPARE(checked.ok, ok);
    QCOMPARE(checked.text, sent);
    QCOMPARE(checked.message, message);
}

QTEST_GUILESS_MAIN(SettingsChecksTest)
#include "settings_checks_test.moc"
