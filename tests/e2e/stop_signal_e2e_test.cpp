// Stop signals sent to the running configurator (configurator_driver: the program's own
// start-up, window and port) while it renames the unit, against olmar7-sim on a
// pseudo-terminal: the red line in "Log.txt", the write's exchange ended before the
// disconnect, the modem hung up, the port free again, and a second signal ending the
// process at once.

#include "SimProcess.h"
#include "core/connection/EventLog.h"
#include "core/serial/QtComPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace olmar;

namespace {

struct Run {
    QTemporaryDir dir;
    SimProcess sim;
    QProcess program;
    QString device;

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray received() const { return fileBytes(path("received.bin")); }
    QByteArray logBytes() const { return fileBytes(path("Log.txt")); }

    // Empty when it started; otherwise why not.
    QString start(const QString &type, QStringList simArgs)
    {
        const QString driver = QCoreApplication::applicationDirPath() + QStringLiteral("/configurator_driver");
        if (!QFileInfo::exists(driver))
            return QStringLiteral("configurator_driver is not built");
        simArgs << QStringLiteral("--record") << path("received.bin");
        device = sim.start(simArgs);
        if (device.isEmpty())
            return QStringLiteral("olmar7-sim is not available");
        QFile ini(path("OLMARConfig.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return QStringLiteral("no configuration file");
        ini.write(QStringLiteral("[GSMSET]\r\nNumbCom=%1\r\nSpeed=9600\r\nTypeConnect=%2\r\nPhone=89001234567\r\n")
                      .arg(device, type)
                      .toUtf8());
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("OLMAR7_EXTRA_PORTS"), device);
        program.setProcessEnvironment(env);
        program.start(driver, {dir.path()});
        return program.waitForStarted(10000) ? QString() : QStringLiteral("the driver did not start");
    }

    // Waits (bounded, only so that a broken program cannot hang the test) until test holds.
    static bool waitFor(const std::function<bool()> &test, int ms = 60000)
    {
        QDeadlineTimer deadline(ms);
        while (!test()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    void signal(int number) { ::kill(pid_t(program.processId()), number); }
};

const QByteArray kWrite = "DEVNAME=PUMP-12\r\n";

} // namespace

class StopSignalEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void stopsAsTheWindowCloses_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QByteArray>("afterWrite"); // what the unit receives after the write
        // The unit answers after a second: the signal comes while the write waits for it.
        const QStringList slow{QStringLiteral("--reply-delay"), QStringLiteral("1000")};
        // The unit does not hang up by itself, so the program hangs the modem up.
        const QStringList modem = slow + QStringList{QStringLiteral("--modem"), QStringLiteral("--dial-delay"),
                                                     QStringLiteral("300"), QStringLiteral("--silent-at"),
                                                     QStringLiteral("exit")};
        QTest::newRow("SIGTERM, direct line") << int(SIGTERM) << "SIGTERM" << "line" << slow << QByteArray("exit\r\n");
        QTest::newRow("SIGINT, modem") << int(SIGINT) << "SIGINT" << "gsm" << modem << QByteArray("exit\r\n+++ATH\r\n");
        QTest::newRow("SIGHUP, modem") << int(SIGHUP) << "SIGHUP" << "gsm" << modem << QByteArray("exit\r\n+++ATH\r\n");
    }
    void stopsAsTheWindowCloses()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QStringList, simArgs);
        QFETCH(QByteArray, afterWrite);
        Run run;
        const QString why = run.start(type, simArgs);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(run.waitFor([&] { return run.received().contains(kWrite); }));
        run.signal(signalNumber);

        QVERIFY(run.program.waitForFinished(60000));
        QCOMPARE(run.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.program.exitCode(), 0);
        const QByteArray out = run.program.readAllStandardOutput();
        QVERIFY2(out.contains("written"), out.constData()); // the write ended, then the window closed

        // The write got its answer and only then came the disconnect.
        QVERIFY(run.received().endsWith(kWrite + afterWrite));
        const QByteArray log = run.logBytes();
        const QByteArray stopped = toWindows1251(QStringLiteral("Программа остановлена сигналом ") + name);
        QVERIFY2(log.contains(stopped), log.right(600).constData());
        const qsizetype at = log.indexOf(stopped);
        QVERIFY(log.indexOf(toWindows1251(QStringLiteral("Завершение соединения...")), at) > at);

        // The port is free for the next program at once.
        QtComPort port;
        port.settings().port = run.device;
        port.Open();
        QVERIFY(port.Connected());
    }

    void secondSignalEndsAtOnce()
    {
        Run run;
        // The answer to the write comes too late: its exchange runs to its time-out.
        const QString why = run.start(QStringLiteral("line"), {QStringLiteral("--late"), QStringLiteral("DEVNAME")});
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(run.waitFor([&] { return run.received().contains(kWrite); }));
        run.signal(SIGTERM);
        const QByteArray stopped = toWindows1251(QStringLiteral("Программа остановлена сигналом SIGTERM"));
        QVERIFY(run.waitFor([&] { return run.logBytes().contains(stopped); }));
        run.signal(SIGINT);

        QVERIFY(run.program.waitForFinished(60000));
        QCOMPARE(run.program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.program.exitCode(), 128 + SIGINT);
        // Gone before the write's exchange ended: no disconnect was sent.
        QVERIFY(!run.program.readAllStandardOutput().contains("written"));
        QVERIFY(run.received().endsWith(kWrite));
    }
};

QTEST_GUILESS_MAIN(StopSignalEndToEndTest)
#include "stop_signal_e2e_test.moc"
