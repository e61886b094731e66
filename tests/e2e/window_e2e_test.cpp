// End to end with the real window, the real port and the olmar7-sim program on a
// pseudo-terminal, in real time: connect, full read, sensor read, keep-alive, the writes of
// the sensors and correctors tabs read back, disconnect, and what the simulator received,
// byte for byte.

#include "WindowEdits.h"
#include "ScriptedDialogs.h"
#include "SimProcess.h"
#include "core/connection/Clock.h"
#include "core/connection/Connection.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/SettingsTab.h"
#include "core/serial/QtComPort.h"
#include "gui/widgets/FormUtils.h"
#include "gui/MainForm.h"
#include "gui/tabs/ServiceTab.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

using namespace olmar;

namespace {
using olmartest::clickCell;

// Builds the exact bytes a sensor read sends, each line ended by CRLF. The order is register,
// ESTATSENS, Mask1 to Mask6, then four fixed keys, so the result starts
// "register\r\nESTATSENS\r\nMask1\r\n". The tests compare the recording byte for byte, so any
// change to this order must match the program.
QByteArray sensorRequests()
{
    QByteArray r = "register\r\nESTATSENS\r\n";
    for (int n = 1; n <= 6; ++n)
        r += "Mask" + QByteArray::number(n) + "\r\n";
    return r + "BATTERY\r\nLowAlarmWarning\r\nLowAlarmEvent\r\nsample\r\n";
}

// Builds the bytes a settings reset writes: fourteen keys with empty or zero values, then Mask1=0
// to Mask6=0, then the device and speed defaults. serviceTab expects these lines between DEVNAME
// and the next group_info.
QByteArray resetRequests()
{
    QByteArray r;
    for (const char *key : {"GPRSapn=", "GPRSlogin=", "GPRSpass=", "ipaddress=", "FTPlogin=", "FTPpass=",
                            "GSMstart=00:00:00", "GSMlen=0", "GPRSstart=00:00:00", "GPRSlen=0", "mobile1=",
                            "mobile2=", "mobile3=", "ESTATSENS="})
        r += QByteArray(key) + "\r\n";
    for (int n = 1; n <= 6; ++n)
        r += "Mask" + QByteArray::number(n) + "=0\r\n";
    return r + "SELDEVICE=0\r\nBrInt1=19200\r\nBrInt2=19200\r\nBrInt3=19200\r\nDefaultDev=\r\n";
}

// The key loop is outside and the number loop inside, so the order is NAME_CORRECTOR1,
// NAME_CORRECTOR2, NAME_CORRECTOR3, SN_CORRECTOR1 and so on: fifteen lines. Swapping the loops
// changes the expected bytes.
QByteArray correctorRequests()
{
    QByteArray r;
    for (const char *key : {"NAME_CORRECTOR", "SN_CORRECTOR", "VER_CORRECTOR", "BrInt", "ReadArchive"})
        for (int n = 1; n <= 3; ++n)
            r += key + QByteArray::number(n) + "\r\n";
    return r;
}

// Members are destroyed in reverse order. The form, declared last, goes first, before the dialogs
// and clock it was built with, before the simulator is stopped and before the folder is removed.
struct Session {
    QTemporaryDir dir;
    SimProcess sim;
    SystemClock clock;
    olmartest::ScriptedDialogs dialogs;
    QString device;
    std::unique_ptr<TForm1> form;

    // The simulator is told with --record to keep what it receives in this file. received()
    // returns empty bytes while the file does not yet exist.
    QString record() const { return dir.filePath(QStringLiteral("received.bin")); }
    QByteArray received() const
    {
        QFile f(record());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Returns false when the simulator gives no device or the ini file cannot be written, and the
    // callers then skip. The ini, with the device as NumbCom and the connection type as
    // TypeConnect, is written before the form is built on the same folder.
    bool start(const QString &type, QStringList simArgs)
    {
        simArgs << QStringLiteral("--record") << record();
        device = sim.start(simArgs);
        if (device.isEmpty())
            return false;
        QFile ini(dir.filePath(QStringLiteral("OLMARConfig.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[GSMSET]\r\nNumbCom=%1\r\nSpeed=9600\r\nTypeConnect=%2\r\nPhone=89001234567\r\n")
                      .arg(device, type)
                      .toUtf8());
        ini.close();
        // The port-list lambda captures this and reads device each time it is called. A later
        // change to s.device, as in vanishedDeviceThenReconnect, is therefore seen by the form.
        form = std::make_unique<TForm1>(
            clock, dialogs, [] { return std::make_unique<QtComPort>(); }, QStringList{QStringLiteral("-kulbit")},
            dir.path(), [this] { return QStringList{device}; });
        return true;
    }
};
} // namespace

class WindowEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void directLine()
    {
        Session s;
        if (!s.start(QStringLiteral("line"), {}))
            QSKIP("olmar7-sim is not available");
        TForm1 &f = *s.form;
        f.Button12Click();
        QVERIFY(f.connection().portIsOpen());
        QVERIFY(f.Button14->isEnabled());
        QVERIFY(f.Button9->isEnabled());
        // On a direct line no keep-alive timer runs. Compare throughTheModem, where it runs every
        // 10 s.
        QVERIFY(!f.Timer1->isActive());
        QVERIFY(f.Device.FullReadOk);
        QCOMPARE(f.TabSettings->value(0), QStringLiteral("internet.mts.ru"));
        QCOMPARE(f.TabSettings->value(10), QStringLiteral("8-9161234567"));
        QCOMPARE(f.panel4Caption(), QStringLiteral("OLMAR7 № 1234567, версия 2.15"));
        QCOMPARE(f.TabSensors->cell(3, 1), QStringLiteral("Передать СМС"));
        QCOMPARE(f.TabCorrectors->cell(1, 1), QStringLiteral("EK270"));
        QCOMPARE(f.TabCorrectors->cell(1, 3), QStringLiteral("-----"));

        // The connect itself sends only group_info. The sensor requests in the expected bytes come
        // from this click.
        f.Button9->click();
        QVERIFY(f.Button9->isEnabled());
        QCOMPARE(f.Label5->text(), QStringLiteral("3.62 В."));

        f.Button14Click();
        QVERIFY(!f.connection().portIsOpen());
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(!f.Button14->isEnabled());
        QVERIFY(f.LogRichEdit->lineText(f.LogRichEdit->lineCount() - 1)
                    .endsWith(QStringLiteral("Выход из командного режима выполнен успешно.")));
        // The comparison is exact, so an added, dropped or reordered request fails the test.
        QCOMPARE(s.received(), "group_info\r\n" + sensorRequests() + "exit\r\n");
        QVERIFY(s.dialogs.shown.empty());
    }

    // Three rows changed by typing, "Записать", then "Считать": the unit holds the new values
    // and the list shows them unchanged (black).
    void settingsWriteThenRead()
    {
        Session s;
        if (!s.start(QStringLiteral("line"), {}))
            QSKIP("olmar7-sim is not available");
        TForm1 &f = *s.form;
        // The window is shown and exposed before the simulated typing and clicks reach its
        // widgets.
        f.resize(900, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.Button12Click();
        QVERIFY(f.connection().portIsOpen());

        olmartest::typeSetting(f, 0, QStringLiteral("internet.beeline.ru"));
        olmartest::typeSetting(f, 9, QStringLiteral("45"));
        olmartest::typeSetting(f, 11, QStringLiteral("9035556677"));
        // One yes answer is queued for the confirmation the write asks, which is checked just
        // below.
        s.dialogs.answers.push_back(true);
        QTest::mouseClick(f.Button2, Qt::LeftButton); // also takes the typed phone number
        QCOMPARE(s.dialogs.shown.at(0).text, QStringLiteral("Записать измененные параметры?"));
        QVERIFY(f.LogRichEdit->lineText(f.LogRichEdit->lineCount() - 1).endsWith(QStringLiteral("Запись настроек завершена")));

        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(f.TabSettings->value(0), QStringLiteral("internet.beeline.ru"));
        QCOMPARE(f.TabSettings->value(9), QStringLiteral("45"));
        QCOMPARE(f.TabSettings->value(11), QStringLiteral("8-9035556677"));
        for (int row = 0; row < 15; ++row)
            QVERIFY2(!f.TabSettings->isBlue(row), qPrintable(QString::number(row)));

        f.Button14Click();
        // Only the three changed rows are written. The typed phone "9035556677" goes out as
        // "mobile2=89035556677" and reads back as "8-9035556677". The read-back click (Button1)
        // adds header and ReadArchive4.
        QCOMPARE(s.received(), QByteArray("group_info\r\nGPRSapn=internet.beeline.ru\r\nGPRSlen=45\r\n"
                                          "mobile2=89035556677\r\nheader\r\nReadArchive4\r\nexit\r\n"));
        QCOMPARE(s.dialogs.shown.size(), size_t(1));
    }

    // Rename the unit, reset its settings and erase its archive from the tab "Сервис".
    void serviceTab()
    {
        Session s;
        if (!s.start(QStringLiteral("line"), {}))
            QSKIP("olmar7-sim is not available");
        TForm1 &f = *s.form;
        f.show();
        f.Button12Click();
        QCOMPARE(f.Edit4->text(), QStringLiteral("OLMAR7"));
        f.PageControl1->setCurrentWidget(f.TabService);
        f.Edit4->selectAll();
        QTest::keyClicks(f.Edit4, QStringLiteral("PUMP-12"));
        QTest::mouseClick(f.Button6, Qt::LeftButton);
        // The caption is rebuilt from the new name. It was "OLMAR7 № 1234567, версия 2.15" before
        // the write.
        QCOMPARE(f.panel4Caption(), QStringLiteral("PUMP-12 № 1234567, версия 2.15"));

        // Two yes answers are queued for the questions the next clicks raise; the last dialog
        // checked is the erase's report.
        s.dialogs.answers = {true, true};
        QTest::mouseClick(f.Button19, Qt::LeftButton);
        // The reset is followed by a new full read, which is the second group_info in the expected
        // bytes.
        QVERIFY(f.Device.FullReadOk);
        // Setting 0 is empty because the reset wrote "GPRSapn=" with no value.
        QCOMPARE(f.TabSettings->value(0), QString());
        QCOMPARE(f.Edit4->text(), QStringLiteral("PUMP-12")); // the unit kept its new name
        QTest::mouseClick(f.Button7, Qt::LeftButton);
        QCOMPARE(s.dialogs.shown.back().text, QStringLiteral("Архив прибора ОЛМАР-7 удален!"));
        QVERIFY(f.Button7->isEnabled());

        f.Button14Click();
        QCOMPARE(s.received(), "group_info\r\nDEVNAME=PUMP-12\r\n" + resetRequests() + "group_info\r\nERASEARCH\r\nexit\r\n");
    }

    // The unit's line vanishes during the sensor read (the simulator closes its end): the
    // read ends with the port error, "Отключиться" reports it and leaves the window not
    // connected, and once the device is back under the same name a new connect works.
    void vanishedDeviceThenReconnect()
    {
        Session s;
        // A path in the temporary folder, given to the simulator with --link. The form is pointed
        // at this name, not at the device the simulator printed.
        const QString link = s.dir.filePath(QStringLiteral("unit-tty"));
        if (!s.start(QStringLiteral("line"), {QStringLiteral("--link"), link, QStringLiteral("--vanish-at"),
                                              QStringLiteral("register")}))
            QSKIP("olmar7-sim is not available");
        // s.device and the combo box both hold only the link, so the connect and the port list use
        // that name.
        s.device = link;
        s.form->CmbComNum->clear();
        s.form->CmbComNum->addItem(link);
        TForm1 &f = *s.form;
        f.Button12->click();
        QVERIFY(f.Button14->isEnabled());
        f.Button9->click();
        // With --vanish-at register, the line goes when the first sensor request arrives. The read
        // fails with the port error, reported in a dialog.
        QVERIFY(!s.dialogs.shown.empty());
        QVERIFY(s.dialogs.shown.back().text.startsWith(QStringLiteral("ReadFile function failed")));
        f.Button14->click();
        QVERIFY(f.LogRichEdit->lineText(f.LogRichEdit->lineCount() - 1).endsWith(QStringLiteral("Ошибка открытия порта!")));
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(!f.Button14->isEnabled());
        QVERIFY(!f.Button9->isEnabled());

        // The first simulator is killed before a second one serves the same link name. The form's
        // combo box still holds that name, so the reconnect finds it.
        s.sim.kill();
        SimProcess again;
        QVERIFY(!again.start({QStringLiteral("--link"), link}).isEmpty());
        f.Button12->click();
        QVERIFY(f.Button14->isEnabled());
        QVERIFY(f.Device.FullReadOk);
        f.Button14->click();
        QVERIFY(f.Button12->isEnabled());
    }

    void throughTheModem()
    {
        Session s;
        // The gsm type makes the connect dial through the simulated modem, which answers after a
        // 300 ms dial delay.
        if (!s.start(QStringLiteral("gsm"), {QStringLiteral("--modem"), QStringLiteral("--dial-delay"),
                                              QStringLiteral("300")}))
            QSKIP("olmar7-sim is not available");
        TForm1 &f = *s.form;
        f.Button12Click();
        QVERIFY(f.connection().modemConnected);
        QVERIFY(f.Timer1->isActive());
        QCOMPARE(f.Timer1->interval(), 10000);
        // The connection type choice is locked while connected by modem and unlocked again after
        // the disconnect.
        QVERIFY(!f.RadioGroup1->isEnabled());
        QCOMPARE(f.TabSettings->value(3).isEmpty(), false);
        QCOMPARE(f.TabCorrectors->cell(1, 2), QStringLiteral("TC220"));

        f.Button9->click();
        // A direct call runs the exchange without waiting 10 s. The expected bytes put "date"
        // between the sensor requests and exit, so that is what this exchange sends.
        f.Timer1Timer(); // one keep-alive exchange, as the 10 s tick runs it
        QVERIFY(f.Timer1->isActive());
        QFile logFile(QDir(s.dir.path()).filePath(QStringLiteral("Log.txt")));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        QVERIFY(logFile.readAll().contains("OK\r\n"));

        f.Button14Click();
        QVERIFY(!f.connection().modemConnected);
        QVERIFY(!f.connection().portIsOpen());
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(f.RadioGroup1->isEnabled());
        // The modem prelude comes first: AT+CREG?, ATE0, then ATD with the phone number that start
        // wrote into OLMARConfig.ini.
        QCOMPARE(s.received(), "AT+CREG?\r\nATE0\r\nATD89001234567\r\ngroup_info\r\n" + sensorRequests()
                                   + "date\r\nexit\r\n");
        QVERIFY(s.dialogs.shown.empty());
    }

    void writesReadBack()
    {
        Session s;
        if (!s.start(QStringLiteral("line"), {}))
            QSKIP("olmar7-sim is not available");
        TForm1 &f = *s.form;
        f.resize(1000, 760);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.Button12, Qt::LeftButton);
        QVERIFY(f.connection().portIsOpen());

        // Sensors: sensor 1 opens on alarm, sensor 3 has no reaction, threshold 3,5.
        olmartest::writeSensorChanges(f);
        SensorsTab &sensors = *f.TabSensors;

        // Correctors: connector X10 polled at 19200, serial number 555 for X11.
        olmartest::chooseCorrectorSpeed(f);
        CorrectorsTab &correctors = *f.TabCorrectors;
        // Column 2, row 3 is opened with F2 and found as the QLineEdit under the grid's viewport.
        // The typed 555 is written as "SN_CORRECTOR3=555".
        clickCell(correctors.StringGrid2, 2, 3);
        QTest::keyClick(correctors.StringGrid2, Qt::Key_F2);
        QLineEdit *editor = correctors.StringGrid2->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, QStringLiteral("555"));
        clickCell(correctors.StringGrid2, 1, 3); // leaving the cell takes the typed text
        QCOMPARE(correctors.cell(2, 3), QStringLiteral("555"));
        QTest::mouseClick(f.Button11, Qt::LeftButton);

        // Read back: the new values, drawn black.
        QTest::mouseClick(f.Button8, Qt::LeftButton);
        f.PageControl1->setCurrentWidget(f.TabSensors);
        QTest::mouseClick(f.Button9, Qt::LeftButton);
        QCOMPARE(sensors.cell(2, 1), QStringLiteral("Размыкание"));
        QCOMPARE(sensors.cell(3, 3), QStringLiteral("Нет реакции"));
        QCOMPARE(sensors.Edit5->text(), QStringLiteral("3.5"));
        QCOMPARE(correctors.cell(4, 1), QStringLiteral("19200"));
        QCOMPARE(correctors.cell(2, 3), QStringLiteral("555"));
        for (const auto &[col, row] : {std::pair{2, 1}, std::pair{3, 3}})
            QVERIFY(!sensors.isBlue(col, row));
        for (const auto &[col, row] : {std::pair{4, 1}, std::pair{2, 3}})
            QVERIFY(!correctors.isBlue(col, row));
        // Any log line drawn red fails the test, with that line's text as the message.
        for (int i = 0; i < f.LogRichEdit->lineCount(); ++i)
            QVERIFY2(f.LogRichEdit->lineColor(i) != clRed, qPrintable(f.LogRichEdit->lineText(i)));

        f.Button14Click();
        QCOMPARE(s.received(), "group_info\r\nESTATSENS=1\r\nMask3=0\r\nBATTERY\r\nLowAlarmWarning=3.5\r\n"
                               "SN_CORRECTOR3=555\r\nBrInt1=19200\r\n"
                                   + correctorRequests() + sensorRequests() + "exit\r\n");
        QVERIFY(s.dialogs.shown.empty());
    }
};

// QTEST_MAIN sets up the application object the real window needs.
QTEST_MAIN(WindowEndToEndTest)
#include "window_e2e_test.moc"
