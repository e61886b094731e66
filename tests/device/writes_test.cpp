// The writes of the sensors and correctors tabs and the corrector auto-detection, against the
// simulated unit on the virtual clock: the requests the unit takes, the log lines with their
// colours, the cells and read copies afterwards, the refusals of values that would write
// something else than the user sees, and how each operation ends on a closed port, a refused
// write, a lost carrier and an answer that never ends.

#include "DeviceFixture.h"
#include "core/device/correctors/CorrectorsDetect.h"
#include "core/device/correctors/CorrectorsWrite.h"
#include "core/device/sensors/SensorsWrite.h"

#include <QTest>

using namespace olmar;
using sim::Fault;

namespace {

using Line = std::pair<QString, TColor>;

// These are the expected log lines, each as a text and a colour. The green pair opens and closes a
// sensor write, and the blue lines report a section the user did not edit.
const Line SensorsStart{"Перезапись параметров датчиков...", clGreen};
const Line SensorsEnd{"Перезапись параметров датчиков завершена.", clGreen};
const Line LevelsUnchanged{"Состояния тревог датчиков пользователем не изменены.", clBlue};
const Line ReactionsUnchanged{"Реакции на срабатывания датчиков пользователем не изменены", clBlue};
const Line ThresholdUnchanged{"Пороговое напряжение батареи не изменено пользователем.", clBlue};
const Line EventUnchanged{"Реакция на достижение порогового напряжения не изменена пользователем.", clBlue};
const Line PeriodUnchanged{"Период опроса датчиков не изменен пользователем!", clBlue};
// This red line follows any refused period, whatever the reason for the refusal.
const Line PeriodNotWritten{"Период опроса датчиков не перезаписан!", clRed};

// The corrector write has its own green frame and its own blue "not edited" lines for serials,
// speeds and start dates.
const Line CorrectorsStart{"Перезапись параметров опроса корректоров...", clGreen};
const Line CorrectorsEnd{"Перезапись параметров опроса корректоров завершена.", clGreen};
const Line SerialsUnchanged{"Серийные номера корректоров пользователем не изменены", clBlue};
const Line SpeedsUnchanged{"Скорости опроса корректоров пользователем не изменены", clBlue};
const Line DatesUnchanged{"Начальные даты считывания архивов пользователем не изменены", clBlue};

// setLevels writes these names into the alarm cells. Opening is the name at index 1 and Closing
// the one at index 0.
const QString Opening = AlarmLevelNames.at(1);
const QString Closing = AlarmLevelNames.at(0);

// A fixture whose tabs were read from the unit, so that only what a test edits differs.
struct WriteFixture : DeviceFixture {
    WriteFixture()
    {
        readSensors();
        readCorrectors();
        // Both tabs are read first, so every cell equals its read copy. startOver then hides the
        // reads' lines and requests from the test.
        startOver();
    }
    // Forget the lines and requests so far.
    void startOver()
    {
        // Both counters are stored at this point. newLines and newRequests later return only what
        // came after them.
        linesSeen = log.lines().lineCount();
        requestsSeen = int(link.requests().size());
    }
    void writeSensors() { WriteSensors(connection, sensors); }
    void writeCorrectors() { WriteKorrector(connection, correctors); }
    void autoDetect() { AutoDetect(connection, correctors); }

    // Takes the log from index linesSeen - 1 on. With the start value 1, that is every line.
    Lines newLines() const { return logLines().mid(linesSeen - 1); }
    QStringList newRequests() const { return link.requests().mid(requestsSeen); }
    // The lines from the first that starts with `prefix` on.
    int countLines(const QString &prefix) const
    {
        // Counts the new lines that begin with the prefix. The tests use it to count rewrite lines
        // or to prove that a summary line is absent.
        int n = 0;
        for (const Line &line : newLines())
            n += line.first.startsWith(prefix);
        return n;
    }

    int linesSeen = 1;
    int requestsSeen = 0;
};

// Six alarm cells from a pattern of "o" (opening) and "c" (closing), sensor 1 first.
void setLevels(SensorsValues &tab, const char *pattern)
{
    // The pattern must have at least six characters. Any character other than 'o' gives the
    // closing level.
    for (int n = 1; n <= 6; ++n)
        tab.setCell(SensorsValues::AlarmColumn, n, pattern[n - 1] == 'o' ? Opening : Closing);
}

} // namespace

class WritesTest : public QObject {
    Q_OBJECT
private slots:
    // ---- the frame and the closed port, for all three operations ---------------------------

    void closedPort_data()
    {
        // The two write operations each log one red line when the port is closed, and the two
        // texts are compared exactly as stored. Auto-detection returns without logging anything.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Lines>("lines");
        QTest::newRow("sensor write") << "sensors" << Lines{{"СОМ-порт закрыт!", clRed}};
        QTest::newRow("corrector write") << "correctors" << Lines{{"COM-порт закрыт!", clRed}};
        QTest::newRow("auto-detection logs nothing") << "detect" << Lines{};
    }
    void closedPort()
    {
        QFETCH(QString, operation);
        QFETCH(Lines, lines);
        WriteFixture f;
        f.sensors.threshold = QStringLiteral("4");
        f.correctors.setCell(CorrectorsValues::SpeedColumn, 1, QStringLiteral("19200"));
        f.connection.modemConnected = true;
        // Before the port is closed, the fixture is set up so that each operation would have
        // something to send.
        f.closePort();
        if (operation == "sensors")
            f.writeSensors();
        else if (operation == "correctors")
            f.writeCorrectors();
        else
            f.autoDetect();
        // Nothing may be sent, Timer1 must still be running, and the tabs must stay unlocked. The
        // early exit has to leave the window as it was.
        QCOMPARE(f.newLines(), lines);
        QCOMPARE(f.newRequests(), QStringList());
        QVERIFY(f.Timer1.isActive());
        QVERIFY(!f.connection.state().tabsLocked);
    }

    void frameAroundEachOperation_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("sensor write") << "sensors";
        QTest::newRow("corrector write") << "correctors";
        QTest::newRow("auto-detection") << "detect";
    }
    void frameAroundEachOperation()
    {
        QFETCH(QString, operation);
        WriteFixture f;
        // The unit's step is set to 100 ms and Timer1 is running. timerRanDuring stays false only
        // if the timer does not fire while the operation runs.
        f.unit().setProcedureStepMs(100);
        f.connection.modemConnected = true;
        f.Timer1.start();
        // The flag is cleared first, so a true value afterwards can only come from this operation
        // disabling the tabs.
        f.tabsDisabledDuring = false;
        f.correctors.setCell(CorrectorsValues::SpeedColumn, 1, QStringLiteral("19200"));
        if (operation == "sensors")
            f.writeSensors();
        else if (operation == "correctors")
            f.writeCorrectors();
        else
            f.autoDetect();
        QVERIFY(f.tabsDisabledDuring);
        QVERIFY(!f.timerRanDuring);
        QVERIFY(f.Timer1.isActive());
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // ---- sensor write ------------------------------------------------------------------------

    void sensorWriteWithNothingEdited()
    {
        // With nothing edited, the only request is the battery refresh, and each section logs its
        // own "not edited" line.
        WriteFixture f;
        f.unit().set(QStringLiteral("BATTERY"), QStringLiteral("3.55"));
        f.writeSensors();
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("BATTERY")});
        QCOMPARE(f.newLines(), (Lines{SensorsStart, LevelsUnchanged, ReactionsUnchanged, ThresholdUnchanged,
                                      EventUnchanged, PeriodUnchanged, SensorsEnd}));
        // The battery field shows the unit's value with a unit suffix appended, not the raw
        // answer.
        QCOMPARE(f.sensors.battery, QStringLiteral("3.55 В."));
    }

    void alarmLevels_data()
    {
        // The alarm levels form one mask in which sensor n is bit n-1 and opening is 1. "cocccc"
        // gives 2 and "oooooo" gives 63. Going from 33 (sensors 1 and 6 opening) to "occccc"
        // clears bit 5 only, so the mask is 1 with one rewrite line.
        QTest::addColumn<QString>("unitLevels"); // what the unit holds at the read
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("rewriteLines");
        QTest::newRow("only sensor 2 opening") << "0" << "cocccc" << "ESTATSENS=2" << 1;
        QTest::newRow("all six opening") << "0" << "oooooo" << "ESTATSENS=63" << 6;
        QTest::newRow("all six closing") << "63" << "cccccc" << "ESTATSENS=0" << 6;
        QTest::newRow("sensor 6 back to closing") << "33" << "occccc" << "ESTATSENS=1" << 1;
    }
    void alarmLevels()
    {
        QFETCH(QString, unitLevels);
        QFETCH(QString, pattern);
        QFETCH(QString, request);
        QFETCH(int, rewriteLines);
        WriteFixture f;
        f.unit().set(QStringLiteral("ESTATSENS"), unitLevels);
        f.readSensors();
        f.startOver();
        setLevels(f.sensors, qPrintable(pattern));
        f.writeSensors();

        // The alarm mask is the first request of the write, sent before any reaction.
        QCOMPARE(f.newRequests().first(), request);
        QCOMPARE(f.countLines(QStringLiteral("Перезапись [Датчик")), rewriteLines);
        const Line second = f.newLines().at(1);
        QCOMPARE(second.second, clBlue);
        QVERIFY(second.first.startsWith(QStringLiteral("Перезапись [Датчик")));
        // mid(10) drops the ten characters of "ESTATSENS=". The unit must end up holding exactly
        // the value that was sent.
        QCOMPARE(f.unit().value(QStringLiteral("ESTATSENS")), request.mid(10));
        // After a successful write the read copies follow the cells, so no alarm cell counts as
        // changed any more.
        for (int n = 1; n <= 6; ++n)
            QVERIFY(!f.sensors.isChanged(SensorsValues::AlarmColumn, n)); // drawn black now
    }

    void alarmAndReactionLinesName_theRow()
    {
        // Each rewrite line names the sensor and the section and shows the old name, an arrow and
        // the new name. After the reaction rewrites, a summary line follows.
        WriteFixture f;
        setLevels(f.sensors, "cocccc");
        f.sensors.setCell(SensorsValues::ReactionColumn, 4, ReactionNames.at(3));
        f.writeSensors();
        QCOMPARE(f.newRequests().mid(0, 2), (QStringList{"ESTATSENS=2", "Mask4=3"}));
        QCOMPARE(f.newLines().mid(0, 4),
                 (Lines{SensorsStart,
                        {"Перезапись [Датчик2, сигнал тревоги]: Замыкание --> Размыкание", clBlue},
                        {"Перезапись [Датчик4, реакция на срабатывание]: Нет реакции --> Передать СМС и архив по GPRS",
                         clBlue},
                        {"Реакции на срабатывания датчиков перезаписаны.", clBlue}}));
        // The read copy is indexed by sensor number from 1, and after a successful write it holds
        // the new reaction name.
        QCOMPARE(f.sensors.SensorReactionRead[4], ReactionNames.at(3));
        QCOMPARE(f.unit().value(QStringLiteral("Mask4")), QStringLiteral("3"));
    }

    // Fault::Refuse makes the unit refuse the named key. The write still logs its red line and
    // goes on to the end line.
    void unitRefusesAWrite_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Line>("failure");
        QTest::newRow("alarm levels") << "ESTATSENS" << Line{"Ошибка изменения состояний датчиков!", clRed};
        QTest::newRow("reaction") << "Mask3"
                                  << Line{"Не удалось перезаписать реакцию на срабатывание датчика3!", clRed};
    }
    void unitRefusesAWrite()
    {
        QFETCH(QString, key);
        QFETCH(Line, failure);
        WriteFixture f;
        f.unit().failOn(key, Fault::Refuse);
        setLevels(f.sensors, "oooccc");
        f.sensors.setCell(SensorsValues::ReactionColumn, 3, ReactionNames.at(0));
        f.writeSensors();
        QVERIFY(f.newLines().contains(failure));
        QCOMPARE(f.newLines().last(), SensorsEnd); // the write goes on
        QVERIFY(f.newRequests().contains(QStringLiteral("BATTERY")));
        // The refused value keeps its read copy and so stays blue.
        const int col = key == "ESTATSENS" ? SensorsValues::AlarmColumn : SensorsValues::ReactionColumn;
        // "oooccc" makes sensor 3 opening, and row 3's reaction is also edited. So for either key
        // the refused value sits in row 3, and it still differs from its copy.
        QVERIFY(f.sensors.isChanged(col, 3));
    }

    // The threshold is compared with its read copy 3.3 as a number, after trimming and accepting a
    // comma. Empty text sends 0, " 3.60 " is sent as 3.6, and text that is not a number gets a red
    // line and one information box.
    void threshold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("request"); // empty: nothing sent
        QTest::addColumn<Lines>("lines");     // the threshold's lines
        QTest::addColumn<int>("boxes");
        const Line written{"Пороговое напряжение батареи перезаписано!", clBlue};
        QTest::newRow("comma against the point of the copy") << "3,3" << "LowAlarmWarning=3.3" << Lines{written} << 0;
        QTest::newRow("empty field sends 0") << "" << "LowAlarmWarning=0" << Lines{written} << 0;
        QTest::newRow("general number form") << " 3.60 " << "LowAlarmWarning=3.6" << Lines{written} << 0;
        QTest::newRow("equal to the copy") << "3.3" << "" << Lines{ThresholdUnchanged} << 0;
        QTest::newRow("not a number") << "3.6V" << "" << Lines{{"Не удалось записать пороговое напряжение!", clRed}} << 1;
    }
    void threshold()
    {
        QFETCH(QString, text);
        QFETCH(QString, request);
        QFETCH(Lines, lines);
        QFETCH(int, boxes);
        WriteFixture f;
        f.sensors.threshold = text;
        f.writeSensors();
        QStringList sent = f.newRequests();
        QCOMPARE(sent.filter(QStringLiteral("LowAlarmWarning")), request.isEmpty() ? QStringList() : QStringList{request});
        const Lines all = f.newLines();
        // Index 3 comes after the start line and the two "not edited" lines for alarm levels and
        // reactions.
        QCOMPARE(all.mid(3, lines.size()), lines); // the battery refresh before it logs nothing
        QCOMPARE(int(f.dialogs.shown.size()), boxes);
        if (boxes) {
            QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("information"));
            QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Введено некорректное значение порогового напряжения!"));
            QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("Запись порогового напряжения!"));
        }
        QCOMPARE(f.sensors.LowAlarmWarningRead, QStringLiteral("3.3")); // never follows the write
        QCOMPARE(all.last(), SensorsEnd);
    }

    // The threshold's read copy is not updated by a write, so an unchanged field differs again on
    // the next write and is sent a second time.
    void secondPressResendsAChangedThreshold()
    {
        WriteFixture f;
        f.sensors.threshold = QStringLiteral("3.6");
        f.writeSensors();
        f.writeSensors();
        QCOMPARE(f.newRequests().filter(QStringLiteral("LowAlarmWarning=")),
                 (QStringList{"LowAlarmWarning=3.6", "LowAlarmWarning=3.6"}));
    }

    // The period must be between 5 and 50 seconds, both included, and is checked only when it
    // differs from the read value. A refused period resets the field to the read value, while
    // "007" is sent as 7 and the field keeps its text.
    void period_data()
    {
        QTest::addColumn<QString>("unitPeriod");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("request");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("fieldAfter");
        const Line written{"Период опроса датчиков перезаписан!", clBlue};
        const Line range{"Период опроса датчиков должен быть в пределах 5 - 50 сек.!", clRed};
        QTest::newRow("4 refused") << "10" << "4" << "" << Lines{range, PeriodNotWritten} << "10";
        QTest::newRow("5 sent") << "10" << "5" << "sample=5" << Lines{written} << "5";
        QTest::newRow("50 sent") << "10" << "50" << "sample=50" << Lines{written} << "50";
        QTest::newRow("51 refused") << "10" << "51" << "" << Lines{range, PeriodNotWritten} << "10";
        QTest::newRow("leading zero dropped") << "10" << "007" << "sample=7" << Lines{written} << "007";
        QTest::newRow("equal to the read one") << "10" << "10" << "" << Lines{PeriodUnchanged} << "10";
        // A value equal to the read one is not range-checked, so 60 passes without a red line.
        QTest::newRow("equal, outside the range") << "60" << "60" << "" << Lines{PeriodUnchanged} << "60";
        QTest::newRow("not a number")
            << "10" << "" << "" << Lines{{"Введено некорректное значение периода опроса датчиков!", clRed}, PeriodNotWritten}
            << "";
    }
    void period()
    {
        QFETCH(QString, unitPeriod);
        QFETCH(QString, text);
        QFETCH(QString, request);
        QFETCH(Lines, lines);
        QFETCH(QString, fieldAfter);
        WriteFixture f;
        f.unit().set(QStringLiteral("sample"), unitPeriod);
        f.readSensors();
        f.startOver();
        f.sensors.period = text;
        f.writeSensors();
        QCOMPARE(f.newRequests().filter(QStringLiteral("sample")), request.isEmpty() ? QStringList() : QStringList{request});
        const Lines all = f.newLines();
        // The last lines.size() + 1 lines must be the period's lines followed by the end line.
        QCOMPARE(all.mid(all.size() - 1 - lines.size()), lines + Lines{SensorsEnd});
        QCOMPARE(f.sensors.period, fieldAfter);
        // SampleRead keeps the unit's value even after a successful write.
        QCOMPARE(f.sensors.SampleRead, unitPeriod.toInt());
    }

    // Without a read, every read copy is still at its start state. Alarm levels, reactions and
    // threshold log "not edited", the selected threshold reaction 0 is sent, and the empty period
    // is refused as invalid.
    void sensorWriteBeforeAnyRead()
    {
        DeviceFixture f;
        f.sensors.thresholdReaction = 0; // the window selects the first item at start-up
        WriteSensors(f.connection, f.sensors);
        QCOMPARE(f.requests(), (QStringList{"BATTERY", "LowAlarmEvent=0"}));
        QCOMPARE(f.logLines(),
                 (Lines{SensorsStart, LevelsUnchanged, ReactionsUnchanged, ThresholdUnchanged,
                        {"Реакция на достижение порогового напряжения перезаписана!", clBlue},
                        {"Введено некорректное значение периода опроса датчиков!", clRed}, PeriodNotWritten,
                        SensorsEnd}));
    }

    void hangUpDuringTheReactionWrites()
    {
        WriteFixture f;
        f.sensors.setCell(SensorsValues::ReactionColumn, 2, ReactionNames.at(1));
        f.sensors.setCell(SensorsValues::ReactionColumn, 4, ReactionNames.at(1));
        // The unit answers Mask2 with a carrier loss. Row 4's reaction is then never sent, and no
        // end line is logged.
        f.unit().scriptAnswer(QStringLiteral("Mask2"), "\r\nNO CARRIER\r\n");
        f.connection.modemConnected = true;
        f.writeSensors();
        // The alarm mask is unchanged, so the first and only request is row 2's reaction.
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("Mask2=1")});
        QCOMPARE(f.newLines(), (Lines{SensorsStart, LevelsUnchanged,
                                      {"Не удалось перезаписать реакцию на срабатывание датчика2!", clRed},
                                      {LostCarrier, clRed}}));
        QVERIFY(f.sensors.isChanged(SensorsValues::ReactionColumn, 2));
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // Values that would write something else than the cell shows are refused, each with a
    // red line naming the row; the rest of the write goes on.
    void sensorRefusals_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("notSent");
        QTest::addColumn<Line>("refusal");
        QTest::addColumn<QString>("stillSent");
        QTest::newRow("alarm cell that is neither level")
            << "alarm" << "ESTATSENS" << Line{"Введен некорректный сигнал тревоги [Датчик3]!", clRed} << "Mask5=0";
        QTest::newRow("reaction cell that names nothing")
            << "reaction" << "Mask2" << Line{"Введена некорректная реакция на срабатывание [Датчик2]!", clRed}
            << "Mask5=0";
        QTest::newRow("no reaction at the threshold selected")
            << "event" << "LowAlarmEvent"
            << Line{"Не выбрана реакция при достижении порогового напряжения!", clRed} << "sample=20";
    }
    void sensorRefusals()
    {
        QFETCH(QString, edit);
        QFETCH(QString, notSent);
        QFETCH(Line, refusal);
        QFETCH(QString, stillSent);
        WriteFixture f;
        setLevels(f.sensors, "oooccc");
        // An empty alarm cell makes the whole mask unsendable. This is why no ESTATSENS request
        // may appear for that row.
        if (edit == "alarm")
            f.sensors.setCell(SensorsValues::AlarmColumn, 3, QString()); // a list closed without a choice
        if (edit == "reaction")
            f.sensors.setCell(SensorsValues::ReactionColumn, 2, QStringLiteral("Обрыв"));
        if (edit == "event")
            f.sensors.thresholdReaction = -1;
        // Row 5's reaction and the period are edited in every row, so the stillSent request proves
        // the write continued past the refusal.
        f.sensors.setCell(SensorsValues::ReactionColumn, 5, ReactionNames.at(0));
        f.sensors.period = QStringLiteral("20");
        f.writeSensors();

        // filter matches any request containing the key, so this rules out both reads and writes
        // of it.
        QCOMPARE(f.newRequests().filter(notSent), QStringList());
        QVERIFY(f.newRequests().contains(stillSent));
        QCOMPARE(f.newLines().count(refusal), 1);
        QCOMPARE(f.newLines().last(), SensorsEnd);
    }

    // ---- corrector write ---------------------------------------------------------------------

    void correctorWriteWithNothingEdited()
    {
        // Unlike the sensor write, the corrector write sends nothing at all when nothing was
        // edited, not even a refresh.
        WriteFixture f;
        f.writeCorrectors();
        QCOMPARE(f.newRequests(), QStringList());
        QCOMPARE(f.newLines(), (Lines{CorrectorsStart, SerialsUnchanged, SpeedsUnchanged, DatesUnchanged, CorrectorsEnd}));
    }

    void startDateOfConnector2()
    {
        WriteFixture f;
        // Date cells hold "dd.MM.yyyy, hh:mm:ss" with a comma. The request drops the comma, and
        // the log and the read copy keep the cell's form.
        f.correctors.setCell(CorrectorsValues::DateColumn, 2, QStringLiteral("05.03.2024, 07:08:09"));
        f.writeCorrectors();
        // The request is sent ended by CR LF, as the received bytes show.
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("ReadArchive2=05.03.2024 07:08:09")});
        QVERIFY(f.link.received().endsWith("ReadArchive2=05.03.2024 07:08:09\r\n"));
        QCOMPARE(f.newLines(),
                 (Lines{CorrectorsStart, SerialsUnchanged, SpeedsUnchanged,
                        {"Перезапись [X15, нач. дата считывания]: 01.02.2020, 10:00:00 --> 05.03.2024, 07:08:09", clBlue},
                        CorrectorsEnd}));
        QCOMPARE(f.correctors.CorrectorDateRead[2], QStringLiteral("05.03.2024, 07:08:09"));
        QCOMPARE(f.unit().value(QStringLiteral("ReadArchive2")), QStringLiteral("05.03.2024 07:08:09"));
    }

    void serialWithBlanksIsSentTrimmedAndStaysBlue()
    {
        WriteFixture f;
        // The serial is sent trimmed, but the cell keeps its blanks. It therefore still differs
        // from the trimmed read copy, stays changed, and is sent again on the next write.
        f.correctors.setCell(CorrectorsValues::SerialColumn, 1, QStringLiteral(" 123 "));
        f.correctors.setCell(CorrectorsValues::SpeedColumn, 2, QStringLiteral("9600"));
        f.writeCorrectors();
        QCOMPARE(f.newRequests(), (QStringList{"SN_CORRECTOR1=123", "BrInt2=9600"}));
        QCOMPARE(f.newLines(),
                 (Lines{CorrectorsStart, {"Перезапись [X10,] серийный номер: 12345678 -->  123 ", clBlue},
                        {"Перезапись [X15, скорость]: 19200 --> 9600", clBlue}, DatesUnchanged, CorrectorsEnd}));
        QCOMPARE(f.correctors.CorrectorSNRead[1], QStringLiteral("123"));
        QCOMPARE(f.correctors.CorrectorSpeedRead[2], QStringLiteral("9600"));
        QVERIFY(f.correctors.isChanged(CorrectorsValues::SerialColumn, 1));
        QVERIFY(!f.correctors.isChanged(CorrectorsValues::SpeedColumn, 2));
        // Only the serial differs on the second press. The speed's read copy now equals its cell.
        f.startOver();
        f.writeCorrectors();
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("SN_CORRECTOR1=123")});
    }

    void invalidDateInRow1DoesNotStopRow2()
    {
        WriteFixture f;
        // 31 February is refused for row 1 alone. Row 2's date is still sent, and row 1 keeps its
        // old read copy.
        f.correctors.setCell(CorrectorsValues::DateColumn, 1, QStringLiteral("31.02.2024, 07:08:09"));
        f.correctors.setCell(CorrectorsValues::DateColumn, 2, QStringLiteral("01.01.2025, 00:00:00"));
        f.writeCorrectors();
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("ReadArchive2=01.01.2025 00:00:00")});
        QCOMPARE(f.newLines().at(3), (Line{"X10: Некорректная начальная дата считывания архива!", clRed}));
        QCOMPARE(f.newLines().last(), CorrectorsEnd);
        QCOMPARE(f.correctors.CorrectorDateRead[1], QStringLiteral("01.02.2020, 10:00:00"));
    }

    // A refused or failed row counts as a change: its pass logs no "не изменены" line.
    void correctorRefusals_data()
    {
        // Columns used here: 2 for the serial, 4 for the speed and 5 for the date, each edited in
        // row 1. The row 3 speed edit must still be sent.
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<Line>("refusal");
        const QString badDate = QStringLiteral("X10: Некорректная начальная дата считывания архива!");
        QTest::newRow("serial with a letter") << 2 << "12A" << Line{"Введен некорректный серийный номер [X10]!", clRed};
        // 9223372036854775808 is one above the largest signed 64-bit value, so it is refused like
        // a non-digit.
        QTest::newRow("serial beyond 64 bits")
            << 2 << "9223372036854775808" << Line{"Введен некорректный серийный номер [X10]!", clRed};
        QTest::newRow("speed naming nothing")
            << 4 << "" << Line{"Введена некорректная скорость опроса корректора [X10]!", clRed};
        QTest::newRow("empty date") << 5 << "" << Line{badDate, clRed};
        QTest::newRow("date without a comma") << 5 << "05.03.2024 07:08:09" << Line{badDate, clRed};
        // The zero date written with a zero time is refused as a start date, just like empty text.
        QTest::newRow("the no-date date") << 5 << "30.12.1899, 00:00:00" << Line{badDate, clRed};
        QTest::newRow("blank date mask") << 5 << "  .  .    ,   :  :  " << Line{badDate, clRed};
    }
    void correctorRefusals()
    {
        QFETCH(int, col);
        QFETCH(QString, cell);
        QFETCH(Line, refusal);
        WriteFixture f;
        f.correctors.setCell(col, 1, cell);
        f.correctors.setCell(CorrectorsValues::SpeedColumn, 3, QStringLiteral("19200"));
        f.writeCorrectors();
        // Only row 3's speed goes out. The refused row 1 value is never sent.
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("BrInt3=19200")});
        QCOMPARE(f.newLines().count(refusal), 1);
        // A refused serial or date counts as a change, so its section logs no "not edited" line.
        // The speeds section always has row 3's real change.
        QCOMPARE(f.countLines(QStringLiteral("Серийные номера")), col == 2 ? 0 : 1);
        QCOMPARE(f.countLines(QStringLiteral("Скорости")), 0);
        QCOMPARE(f.countLines(QStringLiteral("Начальные даты")), col == 5 ? 0 : 1);
        QCOMPARE(f.newLines().last(), CorrectorsEnd);
        QVERIFY(f.correctors.isChanged(col, 1));
    }

    void hangUpDuringTheCorrectorWrite()
    {
        WriteFixture f;
        // Serials are written before speeds. When the unit answers SN_CORRECTOR2 with a carrier
        // loss, row 1's speed is never sent.
        f.correctors.setCell(CorrectorsValues::SerialColumn, 2, QStringLiteral("55"));
        f.correctors.setCell(CorrectorsValues::SpeedColumn, 1, QStringLiteral("19200"));
        f.unit().scriptAnswer(QStringLiteral("SN_CORRECTOR2"), "\r\nNO CARRIER\r\n");
        f.connection.modemConnected = true;
        f.writeCorrectors();
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("SN_CORRECTOR2=55")});
        QCOMPARE(f.newLines(), (Lines{CorrectorsStart,
                                      {"Не удалось перезаписать серийный номер корректора [X15]!", clRed},
                                      {LostCarrier, clRed}}));
        // The failed serial write leaves the read copy at the value read from the unit.
        QCOMPARE(f.correctors.CorrectorSNRead[2], QStringLiteral("87654321"));
    }

    // ---- auto-detection ----------------------------------------------------------------------

    void autoDetect_data()
    {
        // Per the row tables, the first answer line is always skipped, and each following line
        // fills the connector rows in order. A description fills type, serial and version,
        // trimmed. A dash line or an empty line gives dashes with an empty serial.
        QTest::addColumn<QStringList>("answer"); // lines before the stop marker
        QTest::addColumn<QStringList>("rows");   // type|serial|version per connector
        QTest::addColumn<Lines>("red");
        QTest::newRow("description, dashes, empty line")
            << QStringList{"[START]", "X10: EK 270 , s/n  4711 , ver  2.40 ", "X15: -----", ""}
            << QStringList{"EK 270|4711|2.40", "-----||-----", "-----||-----"} << Lines{};
        QTest::newRow("first line is skipped even when it looks like a description")
            << QStringList{"X10: TC210, s/n 1, ver 1", "X10: TC215, s/n 2, ver 3", "X15: ---", "X11: SEVC, s/n 9, ver 4"}
            << QStringList{"TC215|2|3", "-----||-----", "SEVC|9|4"} << Lines{};
        // A connector line without the serial mark empties all three cells of its row and adds one
        // red line naming the connector.
        QTest::newRow("a line without a serial number mark")
            << QStringList{"[START]", "X10: EK270 4711 2.40", "X15: TC220, s/n 5, ver 1.0", "---"}
            << QStringList{"||", "TC220|5|1.0", "-----||-----"}
            << Lines{{"Не удалось разобрать ответ автоопределения корректора [X10]!", clRed}};
    }
    void autoDetect()
    {
        QFETCH(QStringList, answer);
        QFETCH(QStringList, rows);
        QFETCH(Lines, red);
        WriteFixture f;
        // The simulated unit answers CORRECTOR_DETECT with these lines followed by the stop
        // marker.
        f.unit().setDetectionResult(answer);
        f.autoDetect();
        QCOMPARE(f.newRequests(), QStringList{QStringLiteral("CORRECTOR_DETECT")});
        for (int n = 1; n <= 3; ++n) {
            const QStringList cells = rows.at(n - 1).split(QLatin1Char('|'));
            for (int col = 1; col <= 3; ++col)
                QCOMPARE(f.correctors.cell(col, n), cells.at(col - 1));
        }
        Lines expected{{"Автоопределение подключенных корректоров...", clGreen}};
        // The expected log is the green start, each answer line trimmed in blue including the stop
        // marker, then the red lines, then the green end.
        for (const QString &line : answer + QStringList{"[STOP CORRECTOR DETECT]"})
            expected.append({line.trimmed(), clBlue}); // each line echoed as it arrives
        expected += red;
        expected.append({"Корректоры определены.", clGreen});
        QCOMPARE(f.newLines(), expected);
        // Speeds, dates and the read copies are not touched.
        QCOMPARE(f.correctors.cell(CorrectorsValues::SpeedColumn, 2), QStringLiteral("19200"));
        QCOMPARE(f.correctors.CorrectorSNRead[1], QStringLiteral("12345678"));
    }

    void shortDetectionAnswerEndsWithAnError()
    {
        WriteFixture f;
        // Only one connector line comes before the stop marker.
        f.unit().setDetectionResult({"[START]", "X10: TC215, s/n 2, ver 3"});
        // AutoDetect itself throws EDetectAnswer when the answer runs short.
        QVERIFY_THROWS_EXCEPTION(EDetectAnswer, f.autoDetect());
        // Row 1 is already filled before the error, while row 2 keeps what the read put there.
        QCOMPARE(f.correctors.cell(CorrectorsValues::TypeColumn, 1), QStringLiteral("TC215"));
        QCOMPARE(f.correctors.cell(CorrectorsValues::TypeColumn, 2), QStringLiteral("TC220")); // as read
        QCOMPARE(f.countLines(QStringLiteral("Не удалось разобрать")), 0); // the stop marker is no connector
        QCOMPARE(f.countLines(QStringLiteral("Корректоры определены.")), 0);
        QVERIFY(!f.connection.state().tabsLocked);
        // Through the runner the error reaches the error box.
        f.connection.guarded([&] { f.connection.ExecuteReadOrWrite(OperationId::AutoDetect, [&] { f.autoDetect(); }); });
        // Run through guarded and ExecuteReadOrWrite, the same exception ends in an error box
        // whose text names the missing X15 line.
        QCOMPARE(f.dialogs.shown.back().kind, QStringLiteral("error"));
        QCOMPARE(f.dialogs.shown.back().text,
                 QStringLiteral("Неполный ответ автоопределения корректоров: нет строки разъема X15!"));
    }

    void detectionWithoutStopMarkerTimesOutAfter50Seconds()
    {
        WriteFixture f;
        f.unit().setDetectionResult({"[START]", "X10: TC215, s/n 2, ver 3"});
        // Without the stop marker the answer never ends, so AutoDetect must stop on its own
        // timeout.
        f.unit().setDetectionEnds(false);
        const qint64 start = f.clock.elapsedMs();
        f.autoDetect();
        const qint64 took = f.clock.elapsedMs() - start;
        // The elapsed time is measured on the virtual clock. It must be over 50000 ms and at most
        // 52100 ms.
        QVERIFY2(took > 50000 && took <= 52100, qPrintable(QString::number(took)));
        QCOMPARE(f.newLines(), (Lines{{"Автоопределение подключенных корректоров...", clGreen},
                                      {"[START]", clBlue},
                                      {"X10: TC215, s/n 2, ver 3", clBlue},
                                      {"Ошибка автоопределения подключенных корректоров!", clRed}}));
        // On the timeout no cell is written, even though an X10 description was already echoed.
        QCOMPARE(f.correctors.cell(CorrectorsValues::TypeColumn, 1), QStringLiteral("EK270"));
    }
};

// QTEST_MAIN creates an application object for this test, unlike the appless main of the utility
// tests.
QTEST_MAIN(WritesTest)
#include "writes_test.moc"
