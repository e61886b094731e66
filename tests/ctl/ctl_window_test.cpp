// The same change made through the window and through olmar7ctl write sends the same
// requests to the unit: each against its own olmar7-sim on a pseudo-terminal, compared in
// the simulators' records.

#include "WindowEdits.h"
#include "../e2e/SimProcess.h"
#include "ScriptedDialogs.h"
#include "core/connection/Clock.h"
#include "core/serial/QtComPort.h"
#include "gui/MainForm.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmar;

namespace {

// Makes one set of changes through the real main window against one simulator, and the same
// changes through an olmar7ctl write profile against a second simulator. It then checks that the
// command's record equals the window's writes, framed by the command's read before them and its
// read-back after them. FullRead is the first request of every connect and the request the write
// repeats to read back; exit closes each record.
const QByteArray FullRead = "group_info\r\n";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Unit {
    QTemporaryDir dir;
    SimProcess sim;
    QString device;
    // Assigns device and tests it in one expression; the record goes to received.bin in dir.
    bool start() { return !(device = sim.start({QStringLiteral("--record"), record()})).isEmpty(); }
    QString record() const { return dir.filePath(QStringLiteral("received.bin")); }
};

// The window's record: the connect's full read, the three tabs' writes, the disconnect.
QByteArray changeThroughTheWindow(Unit &unit)
{
    SystemClock clock;
    olmartest::ScriptedDialogs dialogs;
    // The window is given this directory, and the INI there names the device, speed 9600 and a
    // line connection.
    QFile ini(unit.dir.filePath(QStringLiteral("OLMARConfig.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write(QStringLiteral("[GSMSET]\r\nNumbCom=%1\r\nSpeed=9600\r\nTypeConnect=line\r\n").arg(unit.device).toUtf8());
    ini.close();
    const QString device = unit.device;
    // The port factory creates a QtComPort, and the port list holds only this unit's device.
    TForm1 f(clock, dialogs, [] { return std::make_unique<QtComPort>(); }, QStringList{QStringLiteral("-kulbit")},
             unit.dir.path(), [device] { return QStringList{device}; });
    f.resize(1000, 760);
    f.show();
    // An empty record returned here fails the caller's startsWith check.
    if (!QTest::qWaitForWindowActive(&f))
        return {};
    QTest::mouseClick(f.Button12, Qt::LeftButton);

    olmartest::typeSetting(f, 0, QStringLiteral("internet.beeline.ru"));
    olmartest::typeSetting(f, 9, QStringLiteral("45"));
    olmartest::typeSetting(f, 11, QStringLiteral("9035556677"));
    // Queues a true answer for the next question the window asks through dialogs.
    dialogs.answers.push_back(true);
    QTest::mouseClick(f.Button2, Qt::LeftButton);

    olmartest::writeSensorChanges(f);
    olmartest::chooseCorrectorSpeed(f);
    QTest::mouseClick(f.Button11, Qt::LeftButton);

    f.Button14Click();
    return readFile(unit.record());
}

} // namespace

class CtlWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndWriteSendTheSameRequests()
    {
        if (qEnvironmentVariable("OLMAR7_CTL").isEmpty())
            QSKIP("olmar7ctl is not built");
        Unit first;
        if (!first.start())
            QSKIP("olmar7-sim is not available");
        const QByteArray window = changeThroughTheWindow(first);
        QVERIFY2(window.startsWith(FullRead) && window.endsWith("exit\r\n"), window.constData());

        Unit second;
        QVERIFY(second.start());
        const QString profile = second.dir.filePath(QStringLiteral("p.json"));
        QFile file(profile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The same values as the window edits; the ten digits typed into the window appear here
        // with a leading 8.
        file.write(R"({"format": 1,
            "settings": {"GPRSapn": "internet.beeline.ru", "GPRSlen": "45", "mobile2": "89035556677"},
            "sensors": {"Alarm1": "Размыкание", "Mask3": "Нет реакции", "LowAlarmWarning": "3,5"},
            "correctors": {"BrInt1": "19200"}})");
        file.close();
        QProcess ctl;
        ctl.start(qEnvironmentVariable("OLMAR7_CTL"),
                  {QStringLiteral("write"), QStringLiteral("--yes"), QStringLiteral("--port"), second.device,
                   QStringLiteral("--log"), second.dir.filePath(QStringLiteral("Log.txt")), profile});
        QVERIFY(ctl.waitForFinished(120000));
        QVERIFY2(ctl.exitCode() == 0, ctl.readAllStandardError().constData());
        const QByteArray command = readFile(second.record());

        // Between the connect's full read and the disconnect the window sent its writes;
        // the command line sends the same, then reads back.
        const QByteArray windowWrites = window.mid(FullRead.size(), window.size() - FullRead.size() - 6);
        QVERIFY(windowWrites.contains("GPRSlen=45\r\n") && windowWrites.contains("BrInt1=19200\r\n"));
        // The command's record: the read, the same writes, the read-back, then exit.
        QCOMPARE(command, FullRead + windowWrites + FullRead + "exit\r\n");
    }
};

QTEST_MAIN(CtlWindowTest)
#include "ctl_window_test.moc"
