// The reads of the three device tabs and the full read, against the simulated unit on the
// virtual clock: the requests the unit receives, the log lines with their colours, the cells,
// the read copies and Panel4, and how each read ends on a closed port, a missing answer, a
// lost carrier and a value that is no number.

#include "DeviceFixture.h"
#include "ScriptedDialogs.h"
#include "SimLink.h"
#include "SimPort.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/FullRead.h"
#include "core/device/settings/SettingsRead.h"
#include "core/values/ValueChecks.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace olmar;
using namespace olmartest;
using sim::Fault;

namespace {

using Fixture = DeviceFixture;

// A "header" answer the reader takes as complete: the given lines, then the six sensor lines,
// long enough and ended by CR LF.
QByteArray headerAnswer(const QByteArray &lines)
{
    // Appending after the given lines lets a test put its own header lines first while the six
    // sensor lines still close the answer, so "APN\tx\r\n" gives that line followed by Sensor01 to
    // Sensor06.
    QByteArray out = lines;
    for (int n = 1; n <= 6; ++n)
        out += "Sensor0" + QByteArray::number(n) + ": state normal, alarm on closing, reaction 0\r\n";
    return out;
}

// A "group_info" answer the reader takes as complete: the given lines, padding that holds no
// key, and the end marker.
QByteArray groupInfoAnswer(const QByteArray &lines)
{
    // The CR LF before the marker puts it on its own line. The full-read failure rows send 600
    // letters and the marker with no line breaks around it, and the test expects that answer to
    // count as unended.
    return lines + QByteArray(520, 'x') + "\r\n[END GROUP_INFO]\r\n";
}

// The twelve keys in the order the sensors read sends them. The failure table cuts this list by
// position: mid(0, 5) ends at Mask3 and mid(0, 10) ends at LowAlarmWarning.
QStringList sensorRequests()
{
    // Only the "register" key is asked before ESTATSENS. If it goes unanswered, the failure table
    // expects the read to jump straight to BATTERY.
    return {"register", "ESTATSENS", "Mask1", "Mask2", "Mask3", "Mask4", "Mask5", "Mask6",
            "BATTERY", "LowAlarmWarning", "LowAlarmEvent", "sample"};
}

QStringList correctorRequests()
{
    // Key-major order: all three connectors of one key come before the next key. So index 7 is
    // VER_CORRECTOR2, and mid(0, 8) stops right after it.
    QStringList out;
    for (const char *key : {"NAME_CORRECTOR", "SN_CORRECTOR", "VER_CORRECTOR", "BrInt", "ReadArchive"})
        for (int n = 1; n <= 3; ++n)
            out << QLatin1String(key) + QString::number(n);
    return out;
}

// Column col of the sensor rows 1 to 6, one letter each: the first letter of the cell text.
QString sensorColumnLetters(const SensorsValues &tab, int col)
{
    // Rows start at 1, so the count is SensorCount. An empty cell adds no letter, which leaves the
    // result shorter than six and makes the comparison fail.
    QString out;
    for (int n = 1; n <= SensorsValues::SensorCount; ++n)
        out += tab.cell(col, n).left(1);
    return out;
}

} // namespace

// Each private slot is one Qt test. A slot named with _data fills the rows that the slot of the
// same name then fetches with QFETCH.
class ReadsTest : public QObject {
    Q_OBJECT
private slots:
    // ---- every read: the operation frame ------------------------------------------------------

    void frameAroundEachRead_data()
    {
        QTest::addColumn<QString>("read");
        // Whether the fixture saw the tabs disabled while the read ran.
        QTest::addColumn<bool>("disablesTabs");
        QTest::newRow("settings") << "settings" << true;
        QTest::newRow("sensors") << "sensors" << true;
        QTest::newRow("correctors") << "correctors" << true;
        // The full read is expected not to touch the tabs itself, so the row expects false.
        QTest::newRow("full read leaves the tabs to its caller") << "full" << false;
    }
    void frameAroundEachRead()
    {
        QFETCH(QString, read);
        QFETCH(bool, disablesTabs);
        Fixture f;
        // With the modem marked connected and Timer1 running, the frame must stop the timer during
        // the read and start it again afterwards.
        f.connection.modemConnected = true;
        f.Timer1.start();
        if (read == "settings")
            f.readSettings();
        else if (read == "sensors")
            f.readSensors();
        else if (read == "correctors")
            f.readCorrectors();
        else
            QVERIFY(f.readAll());
        // Every read, the full one included, must leave Timer1 idle while it runs, restart it at
        // the end and release the connection's tab lock.
        QCOMPARE(f.tabsDisabledDuring, disablesTabs);
        QVERIFY(!f.timerRanDuring);
        QVERIFY(f.Timer1.isActive());
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // ---- settings tab ------------------------------------------------------------------------------

    void settingsReadFromTheUnit()
    {
        Fixture f;
        // Seeds an old name so the test can show that the read overwrites it with the unit's name.
        f.identity.DeviceName = QStringLiteral("old");
        f.readSettings();

        // Only two requests go out. The archive start for the date row follows the header answer.
        QCOMPARE(f.requests(), (QStringList{"header", "ReadArchive4"}));
        // The flush empties the port before "header" goes out.
        const qsizetype header = f.hub.log.indexOf(QStringLiteral("WriteStr header\r\n"));
        QVERIFY(header > 0);
        QCOMPARE(f.hub.log.at(header - 1), QStringLiteral("ClearBuffer input output"));
        QCOMPARE(f.logLines(), (Lines{{"Считывание настроек...", clGreen}, {"Считывание настроек завершено", clBlue}}));

        // Row indexes are fixed by the settings table: 0 holds the access point, 3 the server with
        // its port, 10 to 12 the phones. A phone of "89161234567" is shown as "8-9161234567".
        QCOMPARE(f.settings.value(0), QStringLiteral("internet.mts.ru"));
        QCOMPARE(f.settings.value(3), QStringLiteral("212.45.30.10:21"));
        QCOMPARE(f.settings.value(7), QStringLiteral("60"));
        QCOMPARE(f.settings.value(10), QStringLiteral("8-9161234567"));
        QCOMPARE(f.settings.value(12), QStringLiteral("8-9265554433"));
        // Only the start of the seconds is compared, because the virtual clock can move on while
        // the read waits for answers.
        QVERIFY(f.settings.value(13).startsWith(QStringLiteral("01.03.2021 12:00:0"))); // the unit's clock
        QCOMPARE(f.settings.value(14), QStringLiteral("01.02.2020 10:00:00"));
        // Right after a read, no row may count as changed, so every row must equal its read copy.
        for (int row = 0; row < SettingRowCount; ++row)
            QVERIFY2(!f.settings.isChanged(row), qPrintable(QString::number(row)));
        QCOMPARE(f.identity.DeviceName, QStringLiteral("OLMAR7"));
        // The caption is built as name, "№", serial, then the version after "версия".
        QCOMPARE(f.panel4, QStringLiteral("OLMAR7 № 1234567, версия 2.15"));
    }

    void settingsReadHeaderLines_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("phoneRows");
        QTest::addColumn<QStringList>("phoneCopies");
        QTest::addColumn<QString>("panel4");
        // Three phone lines, the third empty. A "+7" number is kept as it came, while a leading 8
        // gets a dash after it.
        const QByteArray phones = "Mobile 1\t\t89161234567\r\nMobile 2\t\t+79031112233\r\nMobile 3\t\t\r\n";
        const QStringList read{"8-9161234567", "+79031112233", ""};
        // Lines are applied in order, so a counter of 0 that follows the phones clears the three
        // rows. The read copies still keep the numbers.
        QTest::newRow("counter 0 after the phones empties the rows")
            << phones + "Mobile numbers counter\t0\r\n" << QStringList{"", "", ""} << read << " № , версия ";
        QTest::newRow("phones after counter 0 fill them again")
            << "Mobile numbers counter\t0\r\n" + phones << read << read << " № , версия ";
        // A counter of 2 does not cut the list to two, so all three rows keep what the phone lines
        // gave.
        QTest::newRow("counter 2 keeps them") << phones + "Mobile numbers counter\t2\r\n" << read << read
                                              << " № , версия ";
        // The name "apn-box" contains the access point caption, so the test expects row 0 to take
        // that whole value as well. With no phone lines in this answer, the phone rows stay empty.
        QTest::newRow("value holding another caption")
            << QByteArray("Device name\tapn-box\r\nDevice number\t77\r\nSW version\t3.0\r\n")
            << QStringList{"", "", ""} << QStringList{"", "", ""} << "apn-box № 77, версия 3.0";
    }
    void settingsReadHeaderLines()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, phoneRows);
        QFETCH(QStringList, phoneCopies);
        QFETCH(QString, panel4);
        Fixture f;
        f.unit().scriptAnswer("header", headerAnswer(lines));
        f.readSettings();
        // Rows 10 to 12 are the three phone rows. SettingsReadCopy is indexed by the same row
        // numbers.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.settings.value(10 + i), phoneRows.at(i));
            QCOMPARE(f.settings.SettingsReadCopy[size_t(10 + i)], phoneCopies.at(i));
        }
        // The caption is set from whatever identity the answer held, even none.
        QCOMPARE(f.panel4, panel4);
        // Only the row whose name contains the access point caption checks row 0.
        if (panel4.startsWith("apn-box"))
            QCOMPARE(f.settings.value(0), QStringLiteral("apn-box"));
    }

    void settingsReadWithPortClosed()
    {
        Fixture f;
        // The value and identity seeded here show what a closed-port read clears and what it
        // leaves alone.
        f.settings.setValue(0, QStringLiteral("kept"));
        f.identity = {"n", "s", "v"};
        f.closePort();
        f.readSettings();
        // A closed port gives a single red line, with no start line. Its text differs from the
        // closed-port lines of the other reads.
        QCOMPARE(f.logLines(), (Lines{{"COM - порт закрыт", clRed}}));
        // Name and serial are cleared even though nothing is read. The caption is never set, the
        // settings keep their values and nothing reaches the link.
        QVERIFY(f.identity.DeviceName.isEmpty() && f.identity.DeviceSerial.isEmpty());
        QCOMPARE(f.panel4Sets, 0);
        QCOMPARE(f.settings.value(0), QStringLiteral("kept"));
        QVERIFY(f.link.received().isEmpty());
    }

    void settingsReadFailures_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<Lines>("lines");
        const std::pair<QString, TColor> start{"Считывание настроек...", clGreen};
        const std::pair<QString, TColor> failed{"Не удалось считать настройки", clRed};
        const std::pair<QString, TColor> done{"Считывание настроек завершено", clBlue};
        QTest::newRow("header silent") << "header silent" << QStringList{"header"} << Lines{start, failed};
        QTest::newRow("hang-up in the header answer")
            << "header hang-up" << QStringList{"header"} << Lines{start, failed, {LostCarrier, clRed}};
        // When the flush meets a hang-up, "header" is never sent. Only the test's own "ping"
        // appears, and the log holds no failure line, only the lost carrier.
        QTest::newRow("hang-up seen by the flush") << "flush hang-up" << QStringList{"ping"}
                                                   << Lines{start, {LostCarrier, clRed}};
        // A refused archive start adds no failure line: the read still ends with its blue closing
        // line.
        QTest::newRow("archive start refused, silently")
            << "archive refused" << QStringList{"header", "ReadArchive4"} << Lines{start, done};
        QTest::newRow("hang-up at the archive start")
            << "archive hang-up" << QStringList{"header", "ReadArchive4"} << Lines{start, done, {LostCarrier, clRed}};
    }
    void settingsReadFailures()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, requests);
        QFETCH(Lines, lines);
        Fixture f;
        // Rows 0 and 14 are seeded so the test can tell which parts of the read wrote to the
        // table.
        f.settings.setValue(0, QStringLiteral("kept"));
        f.settings.setValue(14, QStringLiteral("kept"));
        if (where == "header silent")
            f.unit().failOn("header", Fault::Silence);
        if (where == "header hang-up")
            f.unit().scriptAnswer("header", "APN\tnew\r\n\r\nNO CARRIER\r\n");
        if (where == "flush hang-up") {
            // The unit's modem hangs up while the port still holds an earlier answer.
            f.unit().scriptAnswer("ping", "\r\nNO CARRIER\r\n");
            f.connection.write(QStringLiteral("ping\r\n"));
        }
        if (where == "archive refused")
            f.unit().failOn("ReadArchive4", Fault::Refuse);
        if (where == "archive hang-up")
            f.unit().scriptAnswer("ReadArchive4", "\r\nNO CARRIER\r\n");
        f.readSettings();

        QCOMPARE(f.requests(), requests);
        QCOMPARE(f.logLines(), lines);
        // Row 14 stays "kept" in every row of this table: the date row is filled only by a good
        // archive answer.
        QCOMPARE(f.settings.value(14), QStringLiteral("kept"));
        // The archive start is sent only after a header answer has been applied, so its presence
        // marks a read header. For "archive refused", row 0 holds the unit's access point and the
        // caption was set once.
        const bool headerRead = requests.contains("ReadArchive4");
        QCOMPARE(f.settings.value(0), headerRead ? QStringLiteral("internet.mts.ru") : QStringLiteral("kept"));
        QCOMPARE(f.panel4Sets, headerRead ? 1 : 0);
        // The port is dropped exactly in the three rows whose name ends in "hang-up". A silent
        // header or a refused archive leaves it open.
        QCOMPARE(f.connection.port() == nullptr, where.endsWith("hang-up"));
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // ---- sensors tab -------------------------------------------------------------------------------

    void sensorReadFromTheUnit()
    {
        Fixture f;
        f.readSensors();
        QCOMPARE(f.requests(), sensorRequests());
        Lines expected{{"Считывание состояния датчиков...", clGreen},
                       {"Текущее состояние датчиков считано.", clBlue},
                       {"Состояние тревог датчиков считано.", clBlue}};
        for (int n = 1; n <= 6; ++n)
            expected.append({QStringLiteral("Реакция на срабатывание датчика %1 считана.").arg(n), clBlue});
        expected += Lines{{"Напряжение батареи считано.", clBlue},
                          {"Пороговое напряжение батареи считано.", clBlue},
                          {"Реакция на достижение порогового напряжения считана.", clBlue},
                          {"Считывание состояния датчиков завершено.", clBlue}};
        QCOMPARE(f.logLines(), expected); // "sample" adds no line

        const SensorsValues &t = f.sensors;
        // With the unit's defaults, every sensor reads as "Н" in the state column and "З" in the
        // level column.
        QCOMPARE(sensorColumnLetters(t, 1), QStringLiteral("НННННН"));
        QCOMPARE(sensorColumnLetters(t, 2), QStringLiteral("ЗЗЗЗЗЗ"));
        // The six default masks map to these reaction names, each given by its index in
        // ReactionNames.
        const QStringList reactions{ReactionNames[1], ReactionNames[0], ReactionNames[2],
                                    ReactionNames[0], ReactionNames[3], ReactionNames[0]};
        for (int n = 1; n <= 6; ++n) {
            QCOMPARE(t.cell(3, n), reactions.at(n - 1));
            // The read copies are indexed 1 to 6 like the rows, so index 0 is never used here.
            QCOMPARE(t.SensorReactionRead[size_t(n)], reactions.at(n - 1));
            QCOMPARE(t.SensorAlarmRead[size_t(n)], QStringLiteral("Замыкание"));
            QVERIFY(!t.isChanged(2, n) && !t.isChanged(3, n));
        }
        // The tab read adds a volt suffix to the battery, while the full read keeps the number as
        // received.
        QCOMPARE(t.battery, QStringLiteral("3.62 В."));
        QCOMPARE(t.threshold, QStringLiteral("3.3"));
        QCOMPARE(t.LowAlarmWarningRead, QStringLiteral("3.3"));
        QCOMPARE(t.thresholdReaction, 1);
        QCOMPARE(t.LowAlarmEventRead, QStringLiteral("Передать СМС"));
        // The period is kept as text in the tab and as a number in the read copy.
        QCOMPARE(t.period, QStringLiteral("10"));
        QCOMPARE(t.SampleRead, 10);
    }

    void sensorBits_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("levels");
        // Sensor 1 first: Т "Тревога", Н "Норма", Р "Размыкание", З "Замыкание".
        QTest::newRow("5 and 32") << "5" << "32" << "ТНТННН" << "ЗЗЗЗЗР";
        // 64 sets only bit 6, beyond the six sensors, so every state reads as normal. 63 sets all
        // six low bits, so every level reads as an opening.
        QTest::newRow("64 and 63: high bits do not count") << "64" << "63" << "НННННН" << "РРРРРР";
        // -1 has every bit set, so all six sensors are in alarm, and 0 leaves every level at a
        // closing.
        QTest::newRow("-1 and 0") << "-1" << "0" << "ТТТТТТ" << "ЗЗЗЗЗЗ";
    }
    void sensorBits()
    {
        QFETCH(QString, state);
        QFETCH(QString, level);
        QFETCH(QString, states);
        QFETCH(QString, levels);
        // The same unit values go through the tab read and then the full read in a fresh fixture,
        // so both must decode the bits the same way.
        for (const bool full : {false, true}) {
            Fixture f;
            f.unit().set("register", state);
            f.unit().set("ESTATSENS", level);
            if (full)
                QVERIFY(f.readAll());
            else
                f.readSensors();
            QCOMPARE(sensorColumnLetters(f.sensors, 1), states);
            QCOMPARE(sensorColumnLetters(f.sensors, 2), levels);
            for (int n = 1; n <= 6; ++n) {
                // The alarm read copy must equal the shown cell, so the level column never counts
                // as changed after a read.
                QCOMPARE(f.sensors.SensorAlarmRead[size_t(n)], f.sensors.cell(2, n));
                QVERIFY(!f.sensors.isChanged(2, n));
            }
        }
    }

    void sensorCodesOutOfRangeKeepTheControls()
    {
        for (const bool full : {false, true}) {
            Fixture f;
            // Seeds row 3's reaction and the threshold reaction, so out-of-range codes can be
            // shown to leave these controls as they were.
            f.sensors.setCell(3, 3, ReactionNames[1]);
            f.sensors.thresholdReaction = 2;
            // Mask3 code 7 and LowAlarmEvent code 9 both fall outside the known reactions.
            f.unit().set("Mask3", "7");
            f.unit().set("LowAlarmEvent", "9");
            if (full)
                QVERIFY(f.readAll());
            else
                f.readSensors();
            QCOMPARE(f.sensors.cell(3, 3), ReactionNames[1]);
            // The read copies are taken from the kept controls: row 3's copy gets
            // ReactionNames[1], and the threshold copy gets ReactionNames[2], the name for the
            // kept code 2.
            QCOMPARE(f.sensors.SensorReactionRead[3], ReactionNames[1]);
            QCOMPARE(f.sensors.thresholdReaction, 2);
            QCOMPARE(f.sensors.LowAlarmEventRead, ReactionNames[2]);
            // The tab read still logs row 3's reaction as read even though its code was out of
            // range.
            if (!full)
                QVERIFY(f.logLines().contains({"Реакция на срабатывание датчика 3 считана.", clBlue}));
        }
    }

    void sensorReadWithPortClosed()
    {
        Fixture f;
        f.closePort();
        f.readSensors();
        // Unlike the settings and corrector reads, the sensors read keeps its start and closing
        // lines around the closed-port line.
        QCOMPARE(f.logLines(), (Lines{{"Считывание состояния датчиков...", clGreen},
                                      {"СОМ-порт закрыт!", clRed}, // Cyrillic С, О, М
                                      {"Считывание состояния датчиков завершено.", clBlue}}));
        QVERIFY(f.link.received().isEmpty());
    }

    void sensorReadFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("failure");
        QStringList all = sensorRequests();
        // A silent "register" skips ESTATSENS and all six masks. BATTERY and the rest are still
        // asked.
        QTest::newRow("register silent: straight to BATTERY")
            << "register" << false << QStringList{"register", "BATTERY", "LowAlarmWarning", "LowAlarmEvent", "sample"}
            << "Не удалось считать состояния датчиков!";
        // Silence at one mask or at "sample" only logs that item; all twelve requests still go
        // out.
        QTest::newRow("Mask3 silent") << "Mask3" << false << all
                                      << "Не удалось считать реакцию на срабатывание датчика 3!";
        QTest::newRow("sample silent") << "sample" << false << all << "Не удалось считать частоту опроса датчиков!";
        // A hang-up stops the read at the key that lost the carrier, so nothing after it is
        // requested.
        QTest::newRow("hang-up at Mask3") << "Mask3" << true << all.mid(0, 5)
                                          << "Не удалось считать реакцию на срабатывание датчика 3!";
        QTest::newRow("hang-up at LowAlarmWarning") << "LowAlarmWarning" << true << all.mid(0, 10)
                                                    << "Не удалось считать пороговое напряжение батареи!";
    }
    void sensorReadFailures()
    {
        QFETCH(QString, key);
        QFETCH(bool, hangUp);
        QFETCH(QStringList, requests);
        QFETCH(QString, failure);
        Fixture f;
        // A hang-up is scripted as an answer that carries NO CARRIER. Plain silence comes from the
        // unit's fault setting.
        if (hangUp)
            f.unit().scriptAnswer(key, "\r\nNO CARRIER\r\n");
        else
            f.unit().failOn(key, Fault::Silence);
        f.readSensors();
        QCOMPARE(f.requests(), requests);
        const Lines lines = f.logLines();
        QVERIFY(lines.contains({failure, clRed}));
        QCOMPARE(lines.contains({LostCarrier, clRed}), hangUp);
        // The blue closing line is always last, even after a hang-up has ended the requests early.
        QCOMPARE(lines.last(), (std::pair<QString, TColor>{"Считывание состояния датчиков завершено.", clBlue}));
        QCOMPARE(f.connection.port() == nullptr, hangUp);
    }

    void sensorReadStopsAtANonNumber_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("requests");
        // "5V" is not a number, and the read asks nothing after the key that held it.
        QTest::newRow("register") << "register" << QStringList{"register"};
        QTest::newRow("ESTATSENS") << "ESTATSENS" << QStringList{"register", "ESTATSENS"};
    }
    void sensorReadStopsAtANonNumber()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, requests);
        Fixture f;
        f.unit().set(key, "5V");
        // The conversion error leaves readSensors, yet the closing line is still logged and the
        // tab lock released. The frame is therefore unwound on that path too.
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.readSensors());
        QCOMPARE(f.requests(), requests);
        QCOMPARE(f.logLines().last(),
                 (std::pair<QString, TColor>{"Считывание состояния датчиков завершено.", clBlue}));
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // ---- corrector tab -----------------------------------------------------------------------------

    void correctorReadFromTheUnit()
    {
        Fixture f;
        f.readCorrectors();
        QCOMPARE(f.requests(), correctorRequests());
        Lines expected{{"Считывание параметров соединения с корректорами...", clGreen}};
        // Log order is field-major: the three connectors X10, X15 and X11 for one field, then the
        // next field.
        const QStringList texts{"Тип корректора [разъем %1] считан.", "Серийный номер корректора [разъем %1] считан.",
                                "Версия корректора [разъем %1] считана.", "Скорость корректора [разъем %1] считана.",
                                "Начальная дата считывания корректора [разъем %1] считана."};
        for (const QString &text : texts)
            for (const char *name : {"X10", "X15", "X11"})
                expected.append({text.arg(QLatin1String(name)), clBlue});
        expected.append({"Считывание параметров соединения с корректорами завершено", clBlue});
        QCOMPARE(f.logLines(), expected);

        const CorrectorsValues &t = f.correctors;
        // Connector 3's defaults show "-----" for the type and version but an empty serial.
        const QStringList types{"EK270", "TC220", "-----"}, serials{"12345678", "87654321", ""},
            versions{"2.31", "1.05", "-----"}, speeds{"9600", "19200", "9600"};
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(t.cell(1, n), types.at(n - 1));
            QCOMPARE(t.cell(2, n), serials.at(n - 1));
            QCOMPARE(t.cell(3, n), versions.at(n - 1));
            QCOMPARE(t.cell(4, n), speeds.at(n - 1));
            // The archive start date gets a comma after the date part: "01.02.2020 10:00:00" shows
            // as "01.02.2020, 10:00:00".
            QCOMPARE(t.cell(5, n), QStringLiteral("01.02.2020, 10:00:00"));
            QCOMPARE(t.CorrectorSNRead[size_t(n)], serials.at(n - 1));
            QCOMPARE(t.CorrectorSpeedRead[size_t(n)], speeds.at(n - 1));
            QCOMPARE(t.CorrectorDateRead[size_t(n)], QStringLiteral("01.02.2020, 10:00:00"));
            // Serial, speed and date have read copies to compare against, so after a read none of
            // these columns may count as changed.
            for (int col : {2, 4, 5})
                QVERIFY(!t.isChanged(col, n));
        }
    }

    void correctorBlankTypes()
    {
        // The tab's read keeps a blank first type as it came; later connectors and the full
        // read show "-----".
        for (const bool full : {false, true}) {
            Fixture f;
            for (int n = 1; n <= 3; ++n) {
                f.unit().set(QStringLiteral("NAME_CORRECTOR%1").arg(n), "  ");
                // An empty version shows "-----" in both reads and for every connector, unlike the
                // blank type of connector 1 in the tab read.
                f.unit().set(QStringLiteral("VER_CORRECTOR%1").arg(n), "");
            }
            if (full)
                QVERIFY(f.readAll());
            else
                f.readCorrectors();
            QCOMPARE(f.correctors.cell(1, 1), full ? QStringLiteral("-----") : QStringLiteral("  "));
            QCOMPARE(f.correctors.cell(1, 2), QStringLiteral("-----"));
            QCOMPARE(f.correctors.cell(1, 3), QStringLiteral("-----"));
            for (int n = 1; n <= 3; ++n)
                QCOMPARE(f.correctors.cell(3, n), QStringLiteral("-----"));
        }
    }

    void correctorArchiveDates_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        // Each blank becomes ", ", so two blanks give "01.02.2020, , 10:00:00", and a value with
        // no blank is kept unchanged.
        QTest::newRow("one blank") << "01.02.2020 10:00:00" << "01.02.2020, 10:00:00";
        QTest::newRow("two blanks") << "01.02.2020  10:00:00" << "01.02.2020, , 10:00:00";
        QTest::newRow("none") << "01.02.2020" << "01.02.2020";
    }
    void correctorArchiveDates()
    {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        for (const bool full : {false, true}) {
            Fixture f;
            // Only connector 2's archive start is altered, so the date column and its read copy
            // are checked at row 2.
            f.unit().set("ReadArchive2", value);
            if (full)
                QVERIFY(f.readAll());
            else
                f.readCorrectors();
            QCOMPARE(f.correctors.cell(5, 2), cell);
            QCOMPARE(f.correctors.CorrectorDateRead[2], cell);
        }
    }

    void correctorReadWithPortClosed()
    {
        Fixture f;
        f.closePort();
        f.readCorrectors();
        // Closed port gives only this line, with no start or closing line around it.
        QCOMPARE(f.logLines(), (Lines{{"COM-порт закрыт!", clRed}})); // Latin C, O, M
    }

    void correctorReadFailures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("finalLine");
        const QStringList all = correctorRequests();
        const QString first = "Не удалось считать параметры соединения с корректорами!";
        // A failure on the first type ends the read at once with the general corrector message and
        // no closing line.
        QTest::newRow("first type silent") << "NAME_CORRECTOR1" << false << QStringList{"NAME_CORRECTOR1"} << first
                                           << false;
        QTest::newRow("hang-up at the first type") << "NAME_CORRECTOR1" << true << QStringList{"NAME_CORRECTOR1"}
                                                   << first << false;
        // A silent second serial is logged for X15. All fifteen requests still go out, and the
        // closing line follows.
        QTest::newRow("second serial silent") << "SN_CORRECTOR2" << false << all
                                              << "Не удалось считать серийный номер корректора [разъем X15]!" << true;
        // A hang-up at the second version stops after VER_CORRECTOR2, the eighth request, and the
        // closing line is never written.
        QTest::newRow("hang-up at the second version")
            << "VER_CORRECTOR2" << true << all.mid(0, 8) << "Не удалось считать версию корректора [разъем X15]!"
            << false;
    }
    void correctorReadFailures()
    {
        QFETCH(QString, key);
        QFETCH(bool, hangUp);
        QFETCH(QStringList, requests);
        QFETCH(QString, failure);
        QFETCH(bool, finalLine);
        Fixture f;
        // The old cell and old copy show that a silent serial leaves both as they were.
        f.correctors.setCell(2, 2, QStringLiteral("old"));
        f.correctors.CorrectorSNRead[2] = QStringLiteral("old copy");
        if (hangUp)
            f.unit().scriptAnswer(key, "\r\nNO CARRIER\r\n");
        else
            f.unit().failOn(key, Fault::Silence);
        f.readCorrectors();
        QCOMPARE(f.requests(), requests);
        const Lines lines = f.logLines();
        QVERIFY(lines.contains({failure, clRed}));
        QCOMPARE(lines.contains({LostCarrier, clRed}), hangUp);
        // Whether the closing line is last depends on the row: only the silent second serial
        // reaches it.
        QCOMPARE(lines.last().first == "Считывание параметров соединения с корректорами завершено", finalLine);
        if (key == "SN_CORRECTOR2") {
            QCOMPARE(f.correctors.cell(2, 2), QStringLiteral("old"));
            QCOMPARE(f.correctors.CorrectorSNRead[2], QStringLiteral("old copy"));
            // Connector 3's serial is still read after connector 2's failure and comes back empty.
            QCOMPARE(f.correctors.cell(2, 3), QString());
        }
    }

    // ---- full read ---------------------------------------------------------------------------------

    void fullReadFromTheUnit()
    {
        Fixture f;
        QVERIFY(f.readAll());
        QVERIFY(f.FullReadOk);
        // The full read gets everything from one "group_info" answer.
        QCOMPARE(f.requests(), QStringList{"group_info"});
        // No flush: the request is the first thing done on the open port.
        QCOMPARE(f.hub.log.mid(1, 1), QStringList{"WriteStr group_info\r\n"});
        // The full read logs only the settings start and closing lines, nothing for sensors or
        // correctors.
        QCOMPARE(f.logLines(), (Lines{{"Считывание настроек...", clGreen}, {"Считывание настроек завершено", clBlue}}));

        QCOMPARE(f.settings.value(6), QStringLiteral("08:00:00"));
        QCOMPARE(f.settings.value(11), QStringLiteral("8-9031112233"));
        // Unlike the settings tab, the full read gets the date row from the one answer, with no
        // separate archive request.
        QCOMPARE(f.settings.value(14), QStringLiteral("01.02.2020 10:00:00"));
        for (int row = 0; row < SettingRowCount; ++row)
            QVERIFY2(!f.settings.isChanged(row), qPrintable(QString::number(row)));
        QCOMPARE(f.panel4, QStringLiteral("OLMAR7 № 1234567, версия 2.15"));

        const SensorsValues &s = f.sensors;
        QCOMPARE(s.cell(3, 5), ReactionNames[3]);
        QCOMPARE(s.SensorReactionRead[5], ReactionNames[3]);
        QCOMPARE(s.battery, QStringLiteral("3.62")); // as received, no unit
        QCOMPARE(s.LowAlarmWarningRead, QStringLiteral("3.3"));
        // The threshold reaction copy is a reaction name here, ReactionNames[1].
        QCOMPARE(s.LowAlarmEventRead, ReactionNames[1]);
        QCOMPARE(s.SampleRead, 10);

        const CorrectorsValues &c = f.correctors;
        QCOMPARE(c.cell(1, 1), QStringLiteral("EK270"));
        // Connector 3 shows the placeholder type and version in the full read too, with an empty
        // serial.
        QCOMPARE(c.cell(1, 3), QStringLiteral("-----"));
        QCOMPARE(c.cell(2, 3), QString());
        QCOMPARE(c.cell(3, 3), QStringLiteral("-----"));
        QCOMPARE(c.CorrectorSNRead[1], QStringLiteral("12345678"));
        QCOMPARE(c.CorrectorSpeedRead[2], QStringLiteral("19200"));
        QCOMPARE(c.CorrectorDateRead[3], QStringLiteral("01.02.2020, 10:00:00"));
    }

    void fullReadIdentityAndPanel4_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("panel4");
        QTest::addColumn<QString>("row13");
        // A name line whose value holds row 13's key also fills row 13 with that value. With no
        // version line, the caption ends with an empty version.
        QTest::newRow("name holding another key: date row too")
            << QByteArray("DEVNAME\tUpdate box\r\nDEVSERIAL\t9\r\n") << "Update box № 9, версия " << "Update box";
        // "(untouched)" is the fixture's starting caption. With no name, or an empty name, the
        // full read leaves it and row 13 stays empty.
        QTest::newRow("no name: caption untouched") << QByteArray("DEVSERIAL\t9\r\nDEVVERS\t1\r\n") << "(untouched)"
                                                    << "";
        QTest::newRow("empty name: caption untouched") << QByteArray("DEVNAME\t\r\n") << "(untouched)" << "";
    }
    void fullReadIdentityAndPanel4()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, panel4);
        QFETCH(QString, row13);
        Fixture f;
        f.unit().scriptAnswer("group_info", groupInfoAnswer(lines));
        QVERIFY(f.readAll());
        QCOMPARE(f.panel4, panel4);
        QCOMPARE(f.settings.value(13), row13);
    }

    void fullReadFailures_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<Lines>("lines");
        const std::pair<QString, TColor> start{"Считывание настроек...", clGreen};
        const std::pair<QString, TColor> failed{"Не удалось считать настройки", clRed};
        // A closed port logs only this red line, the same text as the corrector read's. The other
        // failures log the settings start line first.
        QTest::newRow("port closed") << "closed" << Lines{{"COM-порт закрыт!", clRed}};
        QTest::newRow("no answer") << "silent" << Lines{start, failed};
        QTest::newRow("answer without its end") << "unended" << Lines{start, failed};
        QTest::newRow("hang-up") << "hang-up" << Lines{start, failed, {LostCarrier, clRed}};
    }
    void fullReadFailures()
    {
        QFETCH(QString, where);
        QFETCH(Lines, lines);
        Fixture f;
        // Both flags are set beforehand so the test can show that a failed full read clears
        // FullReadOk and applies nothing.
        f.FullReadOk = true;
        f.settings.setValue(0, QStringLiteral("kept"));
        if (where == "closed")
            f.closePort();
        if (where == "silent")
            f.unit().failOn("group_info", Fault::Silence);
        if (where == "unended")
            f.unit().scriptAnswer("group_info", "GPRSapn\tnew\r\n" + QByteArray(600, 'x') + "[END GROUP_INFO]");
        if (where == "hang-up")
            f.unit().scriptAnswer("group_info", "GPRSapn\tnew\r\n\r\nNO CARRIER\r\n");
        QVERIFY(!f.readAll());
        QVERIFY(!f.FullReadOk);
        QCOMPARE(f.logLines(), lines);
        // Every answer here carried a new access point, yet row 0 keeps "kept": a failed full read
        // writes no values.
        QCOMPARE(f.settings.value(0), QStringLiteral("kept"));
        QCOMPARE(f.panel4Sets, 0);
    }

    void fullReadStopsAtANonNumber()
    {
        Fixture f;
        // Timer1 is not started here. With the modem marked connected, it is still expected to run
        // once the read has thrown.
        f.connection.modemConnected = true;
        // Lines are applied in order: the access point is stored, then "five" stops the read
        // before GSMlen and DEVNAME.
        f.unit().scriptAnswer("group_info", groupInfoAnswer("GPRSapn\tnew\r\nregister\tfive\r\nGSMlen\t99\r\n"
                                                            "DEVNAME\tX\r\n"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.readAll());
        QVERIFY(f.FullReadOk); // the answer itself was complete
        QCOMPARE(f.settings.value(0), QStringLiteral("new"));
        // The access point's read copy is written before the error. Row 7's copy stays empty, and
        // the caption is never set.
        QCOMPARE(f.settings.SettingsReadCopy[0], QStringLiteral("new"));
        QCOMPARE(f.settings.SettingsReadCopy[7], QString());
        QCOMPARE(f.panel4Sets, 0);
        // Only the start line is logged: the exception leaves before the closing line.
        QCOMPARE(f.logLines(), (Lines{{"Считывание настроек...", clGreen}}));
        QVERIFY(f.Timer1.isActive());
    }
};

// QTEST_MAIN builds the application and runs each slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ReadsTest)
#include "reads_test.moc"
