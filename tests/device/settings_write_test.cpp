// The settings write ("Записать") and the date and time write, against the simulated unit on
// the virtual clock: the question, the requests the unit receives byte for byte, the log lines
// with their colours, the read copies (a confirmed row turns black), the window group and the
// archive start date, refusals and a hang-up in the middle of a run.

#include "DeviceFixture.h"
#include "core/device/settings/SettingsWrite.h"

#include <QTemporaryDir>
#include <QTest>

using namespace olmar;
using namespace olmartest;
using sim::Fault;

using Rows = QList<std::pair<int, QString>>;
// Rows has to be a registered metatype before it can serve as a QTest data column.
Q_DECLARE_METATYPE(Rows)

namespace {

// Log texts at the start and end of a run, and the line logged when nothing is written.
const QString Start = QStringLiteral("Запись настроек...");
const QString Done = QStringLiteral("Запись настроек завершена");
const QString Unchanged = QStringLiteral("Данные настроек не изменены пользователем.");

// Expected text of the line logged for each written row: the caption, the read copy's value and
// the new value.
QString rewritten(const QString &caption, const QString &from, const QString &to)
{
    return QStringLiteral("Перезапись [%1]: %2 --> %3").arg(caption, from, to);
}
// Expected text of the line logged for each row of a refused window group.
QString notWritten(const QString &caption) { return QStringLiteral("Значение [%1] не перезаписано!").arg(caption); }

// A unit read into the tab (values equal to their read copies), and the log and the
// requests from then on.
struct Fixture : DeviceFixture {
    // Every test starts from a unit read into the settings, with nothing left to report from that
    // read.
    Fixture()
    {
        read();
        // The lines logged by the read count as seen, so newLines returns only those of the write.
        linesSeen = log.lines().lineCount();
        // Drains the requests made by the read, so newRequests holds only the write's requests.
        newRequests();
        // Cleared after the read so the flag reports only whether the write disabled the tabs.
        tabsDisabledDuring = false; // from the write on
    }

    void read() { readSettings(); }

    // Rows are set in the order given, each through setValue and its normalisation.
    void change(const Rows &rows)
    {
        for (const auto &[row, text] : rows)
            settings.setValue(row, text);
    }
    // The answer is queued before WriteParamConnect asks its question; without a queued answer the
    // question would have nothing to take.
    void write(bool answer = true)
    {
        dialogs.answers.push_back(answer);
        WriteParamConnect(connection, settings);
    }
};

} // namespace

class SettingsWriteTest : public QObject {
    Q_OBJECT
private slots:
    // The question is asked even when nothing changed; the run then only logs its start and the
    // unchanged line and sends no bytes.
    void nothingChangedSendsNothing()
    {
        Fixture f;
        f.newBytes();
        f.write();
        QCOMPARE(f.dialogs.shown.at(0).text, QStringLiteral("Записать измененные параметры?"));
        QCOMPARE(f.dialogs.shown.at(0).caption, QStringLiteral("Изменение!"));
        QCOMPARE(f.newLines(), (Lines{{Start, clGreen}, {Unchanged, clBlue}}));
        QVERIFY(f.newBytes().isEmpty());
    }

    // Answering no logs nothing and sends nothing, and the row stays changed for a later run.
    void answerNoDoesNothing()
    {
        Fixture f;
        f.change({{0, QStringLiteral("abc")}});
        f.newBytes();
        f.write(false);
        QVERIFY(f.newLines().isEmpty());
        QVERIFY(f.newBytes().isEmpty());
        QVERIFY(f.settings.isChanged(0));
    }

    // With the port released, the closed-port line comes between the start and the unchanged line,
    // and the row stays changed.
    void closedPort()
    {
        Fixture f;
        f.change({{0, QStringLiteral("abc")}});
        f.connection.releasePort();
        f.write();
        QCOMPARE(f.newLines(), (Lines{{Start, clGreen}, {QStringLiteral("COM-порт закрыт!"), clRed}, {Unchanged, clBlue}}));
        QVERIFY(f.settings.isChanged(0));
    }

    void onlyRowZeroExactBytes()
    {
        Fixture f;
        f.newBytes();
        f.change({{0, QStringLiteral("abc")}});
        QVERIFY(f.settings.isChanged(0));
        f.connection.modemConnected = true;
        f.write();
        // Each request is the unit key, "=", the value and a CR LF pair.
        QCOMPARE(f.newBytes(), QByteArray("GPRSapn=abc\r\n"));
        QCOMPARE(f.newLines(), (Lines{{Start, clGreen},
                                      {rewritten(QStringLiteral("APN адрес"), QStringLiteral("internet.mts.ru"), "abc"), clBlue},
                                      {Done, clGreen}}));
        QVERIFY(!f.settings.isChanged(0));
        QCOMPARE(f.unit().value(QStringLiteral("GPRSapn")), QStringLiteral("abc"));
        // The tabs were disabled during the write, then unlocked at its end, and Timer1 runs
        // again.
        QVERIFY(f.tabsDisabledDuring);
        QVERIFY(f.connection.Timer1.isActive());
        QVERIFY(!f.connection.state().tabsLocked);
    }

    // Which rows change, what the unit then receives and what is logged after "Запись
    // настроек..."; the window rows read from the unit are GSM 08:00:00 for 60, GPRS 12:00:00
    // for 30.
    void writes_data()
    {
        // rows are applied through change, requests are the unit's requests without their line
        // ends, lines are logged after Start, and stillChanged names every row left changed.
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QList<int>>("stillChanged");

        const QString phone1 = QStringLiteral("Номер телефона 1");
        // The phone is sent with its dash removed.
        QTest::newRow("phone sent without its dash")
            << Rows{{10, "8-9160000001"}} << QStringList{"mobile1=89160000001"}
            << Lines{{rewritten(phone1, "8-9161234567", "8-9160000001"), clBlue}, {Done, clGreen}} << QList<int>{};
        QTest::newRow("emptied phone clears the number")
            << Rows{{11, ""}} << QStringList{"mobile2="}
            << Lines{{rewritten(QStringLiteral("Номер телефона 2"), "8-9031112233", ""), clBlue}, {Done, clGreen}}
            << QList<int>{};
        // A phone of nine digits is refused with a red line and stays changed, while the other
        // changed row is still sent.
        QTest::newRow("nine digits refused, other rows still written")
            << Rows{{12, "8-12345678"}, {1, "user"}} << QStringList{"GPRSlogin=user"}
            << Lines{{rewritten(QStringLiteral("APN логин"), "mts", "user"), clBlue},
                     {QStringLiteral("Значение [Номер телефона 3] = 8-12345678не перезаписано! Некорректный номер телефона"),
                      clRed},
                     {Done, clGreen}}
            << QList<int>{12};

        const QStringList windowCaptions = {QStringLiteral("Начало GSM окна"), QStringLiteral("Длина GSM окна (минуты)"),
                                            QStringLiteral("Начало GPRS окна"), QStringLiteral("Длина GPRS окна (минуты)")};
        // GSM runs from 08:00 for 60 minutes, to 09:00; a GPRS start at 09:03 is refused as an
        // overlap, and one at 09:06 is accepted.
        QTest::newRow("windows 3 minutes apart overlap")
            << Rows{{8, "09:03:00"}} << QStringList{}
            << Lines{{QStringLiteral("GPRS и GSM окна не должны пересекаться! "), clRed},
                     {notWritten(windowCaptions[2]), clRed},
                     {Done, clGreen}}
            << QList<int>{8};
        QTest::newRow("6 minutes apart: only the changed row is sent")
            << Rows{{8, "09:06:00"}} << QStringList{"GPRSstart=09:06:00"}
            << Lines{{rewritten(windowCaptions[2], "12:00:00", "09:06:00"), clBlue}, {Done, clGreen}} << QList<int>{};
        // With a GSM length of 0 the window is off, so a GPRS start 3 minutes after the GSM start
        // is accepted and all three rows are sent.
        QTest::newRow("switched-off GSM window overlaps nothing")
            << Rows{{6, "00:00:00"}, {7, "0"}, {8, "00:03:00"}}
            << QStringList{"GSMstart=00:00:00", "GSMlen=0", "GPRSstart=00:03:00"}
            << Lines{{rewritten(windowCaptions[0], "08:00:00", "00:00:00"), clBlue},
                     {rewritten(windowCaptions[1], "60", "0"), clBlue},
                     {rewritten(windowCaptions[2], "12:00:00", "00:03:00"), clBlue},
                     {Done, clGreen}}
            << QList<int>{};
        // 1441 minutes is more than 24 × 60 = 1440, so the whole window group is refused and a
        // line is logged for each of its four rows.
        Lines tooLong{{QStringLiteral("Значение [Длина GSM окна (минуты)] не должно быть больше, чем 24 часа!"), clRed}};
        for (const QString &caption : windowCaptions)
            tooLong.append({notWritten(caption), clRed});
        tooLong.append({Done, clGreen});
        QTest::newRow("GSM length 1441") << Rows{{7, "1441"}} << QStringList{} << tooLong << QList<int>{7};
        // 25:00:00 is no valid time, so the group is refused and neither changed row is sent.
        Lines badStart{{QStringLiteral("Введено некорректное значение [Начало GPRS окна]!"), clRed}};
        for (const QString &caption : windowCaptions)
            badStart.append({notWritten(caption), clRed});
        badStart.append({Done, clGreen});
        QTest::newRow("GPRS start no time")
            << Rows{{8, "25:00:00"}, {9, "45"}} << QStringList{} << badStart << QList<int>{8, 9};

        const QString archive = QStringLiteral("Нач. дата считывания архива ОЛМАР-7");
        // The archive start is sent with two-digit fields, while the log shows the text as typed.
        QTest::newRow("archive start in the unit's form")
            << Rows{{14, "5.3.2021 7:05:00"}} << QStringList{"ReadArchive4=05.03.2021 07:05:00"}
            << Lines{{rewritten(archive, "01.02.2020 10:00:00", "5.3.2021 7:05:00"), clBlue}, {Done, clGreen}}
            << QList<int>{};
        // With nothing sent the run ends with the unchanged line instead of the done line, and the
        // row stays changed.
        QTest::newRow("archive date alone is taken as a bad time")
            << Rows{{14, "5.3.2021"}} << QStringList{}
            << Lines{{QStringLiteral("Введено некорректное время начальной даты считывания архива ОЛМАР-7"), clRed},
                     {Unchanged, clBlue}}
            << QList<int>{14};
        // An impossible date in the archive row logs no red line at all; the row just stays
        // changed.
        QTest::newRow("archive with a bad date part is skipped silently")
            << Rows{{14, "31.02.2021 07:05:00"}} << QStringList{} << Lines{{Unchanged, clBlue}} << QList<int>{14};
        QTest::newRow("unit's clock sent as shown")
            << Rows{{13, "02.03.2021 08:00:00"}} << QStringList{"date=02.03.2021 08:00:00"}
            << Lines{{rewritten(QStringLiteral("Дата/время устройства"), "01.03.2021 12:00:03", "02.03.2021 08:00:00"),
                      clBlue},
                     {Done, clGreen}}
            << QList<int>{};
    }
    void writes()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, requests);
        QFETCH(Lines, lines);
        QFETCH(QList<int>, stillChanged);
        Fixture f;
        // A fixed clock read copy, with the value set equal to it, keeps row 13 out of the write
        // unless a data row changes it.
        f.settings.SettingsReadCopy[13] = QStringLiteral("01.03.2021 12:00:03"); // the clock read, fixed
        f.settings.setValue(13, f.settings.SettingsReadCopy[13]);
        f.change(rows);
        f.write();
        // Only the requests of this write are compared, in the order they were sent.
        QCOMPARE(f.newRequests(), requests);
        QCOMPARE(f.newLines(), (Lines{{Start, clGreen}} + lines));
        // Every row is checked, so a row wrongly left changed or wrongly confirmed fails with its
        // number.
        for (int row = 0; row < SettingRowCount; ++row)
            QVERIFY2(f.settings.isChanged(row) == stillChanged.contains(row), qPrintable(QString::number(row)));
    }

    // A read after the write shows what the unit now holds.
    void readBackAfterWrite()
    {
        Fixture f;
        f.change({{3, QStringLiteral("10.0.0.1:21")}, {10, QStringLiteral("8-9990001122")}, {9, QStringLiteral("45")},
                  {14, QStringLiteral("01.01.2024 00:00:00")}});
        f.write();
        // The second read replaces the values with what the unit now reports.
        f.read();
        QCOMPARE(f.settings.value(3), QStringLiteral("10.0.0.1:21"));
        QCOMPARE(f.settings.value(10), QStringLiteral("8-9990001122"));
        QCOMPARE(f.settings.value(9), QStringLiteral("45"));
        QCOMPARE(f.settings.value(14), QStringLiteral("01.01.2024 00:00:00"));
    }

    // Three changed rows, the second meeting a refusal or a hang-up.
    void secondOfThreeFails_data()
    {
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("refused: the run goes on") << false;
        QTest::newRow("hang-up: the run ends at once") << true;
    }
    // Rows 0 to 2 are written in order; the fault is set on the unit key of row 1.
    void secondOfThreeFails()
    {
        QFETCH(bool, hangUp);
        Fixture f;
        f.connection.modemConnected = true;
        f.change({{0, QStringLiteral("a")}, {1, QStringLiteral("b")}, {2, QStringLiteral("c")}});
        if (hangUp)
            f.unit().scriptAnswer(QStringLiteral("GPRSlogin"), "\r\nNO CARRIER\r\n");
        else
            f.unit().failOn(QStringLiteral("GPRSlogin"), Fault::Refuse);
        f.write();
        Lines expected{{Start, clGreen},
                       {rewritten(QStringLiteral("APN адрес"), "internet.mts.ru", "a"), clBlue},
                       {QStringLiteral("Не удалось перезаписать значение [APN логин]!"), clRed}};
        // After a hang-up the run stops at once: no done line, row 2 is never sent, the port is
        // released and Timer1 is not restarted.
        if (hangUp)
            expected.append({LostCarrier, clRed});
        else
            expected << Lines{{rewritten(QStringLiteral("APN пароль"), "mts", "c"), clBlue}, {Done, clGreen}};
        QCOMPARE(f.newLines(), expected);
        QCOMPARE(f.newRequests(), hangUp ? (QStringList{"GPRSapn=a", "GPRSlogin=b"})
                                         : (QStringList{"GPRSapn=a", "GPRSlogin=b", "GPRSpass=c"}));
        // Only confirmed rows lose their marking; the failed row stays changed in both cases.
        QVERIFY(!f.settings.isChanged(0));
        QVERIFY(f.settings.isChanged(1));
        QCOMPARE(f.settings.isChanged(2), hangUp);
        QVERIFY(!f.connection.state().tabsLocked);
        QCOMPARE(f.connection.port() == nullptr, hangUp);
        QCOMPARE(f.connection.Timer1.isActive(), !hangUp);
        if (hangUp)
            return;
        // The refused row is the only one sent by the next run.
        f.unit().clearFaults();
        f.write();
        QCOMPARE(f.newRequests(), QStringList{"GPRSlogin=b"});
    }

    // ---- the date and time dialog's write -----------------------------------------------------

    void writeTime_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        // Row 13 writes the unit key "date" and row 14 the key "ReadArchive4".
        QTest::newRow("unit's clock") << 13 << QByteArray("date=01.02.2020 10:00:00\r\n")
                                      << QStringLiteral("Дата/время устройства перезаписана!");
        QTest::newRow("archive start") << 14 << QByteArray("ReadArchive4=01.02.2020 10:00:00\r\n")
                                       << QStringLiteral("Нач. дата считывания архива ОЛМАР-7 перезаписана!");
    }
    void writeTime()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        Fixture f;
        // Row 14 is changed first, so the write also has to make it equal to its read copy.
        f.settings.setValue(14, QStringLiteral("01.01.2019 00:00:00"));
        f.newBytes();
        f.connection.modemConnected = true;
        WriteTime(f.connection, f.settings, row, QStringLiteral("01.02.2020 10:00:00"));
        QCOMPARE(f.newBytes(), bytes);
        QCOMPARE(f.newLines(), (Lines{{line, clBlue}}));
        QCOMPARE(f.settings.value(row), QStringLiteral("01.02.2020 10:00:00"));
        QVERIFY(!f.settings.isChanged(row));
        QVERIFY(f.connection.Timer1.isActive());
        // WriteTime, unlike the settings write, leaves the tabs enabled.
        QVERIFY(!f.tabsDisabledDuring);
    }

    void writeTimeFails_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("hang-up") << "hang-up";
        QTest::newRow("port closed") << "closed";
    }
    void writeTimeFails()
    {
        QFETCH(QString, how);
        Fixture f;
        if (how == "refused")
            f.unit().failOn(QStringLiteral("ReadArchive4"), Fault::Refuse);
        if (how == "hang-up")
            f.unit().scriptAnswer(QStringLiteral("ReadArchive4"), "\r\nNO CARRIER\r\n");
        if (how == "closed")
            f.connection.releasePort();
        // Whatever the failure, the value stays as it was and the row does not turn changed.
        const QString before = f.settings.value(14);
        WriteTime(f.connection, f.settings, 14, QStringLiteral("01.02.2022 10:00:00"));
        QCOMPARE(f.settings.value(14), before);
        QVERIFY(!f.settings.isChanged(14));
        // A closed port only logs a red line, with no dialog.
        if (how == "closed") {
            QCOMPARE(f.newLines(), (Lines{{QStringLiteral("СОМ-порт закрыт!"), clRed}}));
            QVERIFY(f.dialogs.shown.empty());
            return;
        }
        // A refusal or a hang-up shows one information dialog, and a hang-up also logs the lost
        // carrier line.
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("information"));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Не удалось записать дату/время !"));
        QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("Запись даты/времени"));
        QCOMPARE(f.newLines(), how == "hang-up" ? (Lines{{LostCarrier, clRed}}) : Lines{});
    }

    void rowDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("message");
        // Day, month, year, then the time; each value is compared as a QDateTime.
        QTest::newRow("date and time") << "01.02.2020 10:00:00" << QDateTime(QDate(2020, 2, 1), QTime(10, 0)) << "";
        // Fields of one digit and missing seconds are accepted.
        QTest::newRow("short fields") << "5.3.2021 7:05" << QDateTime(QDate(2021, 3, 5), QTime(7, 5)) << "";
        // Without a time part the result is not ok and the message quotes the whole text.
        QTest::newRow("date alone is a bad time")
            << "01.02.2020" << QDateTime() << QStringLiteral("Неправильное время: '01.02.2020'");
        // An impossible day is refused by the date part, quoted alone in the message.
        QTest::newRow("bad date") << "31.02.2020 10:00:00" << QDateTime()
                                  << QStringLiteral("Неправильная дата: '31.02.2020'");
    }
    void rowDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, value);
        QFETCH(QString, message);
        const RowDateTime r = readRowDateTime(text);
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.message, message);
        // Date and time are checked only on success.
        if (r.ok)
            QCOMPARE(QDateTime(r.date, r.time), value);
    }
};

// No widgets are built here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(SettingsWriteTest)
#include "settings_write_test.moc"
