// Stop signals: the first SIGTERM, SIGINT or SIGHUP reaches the program through its event
// loop, a second one ends the process at once with 128 + its number. Each case runs this
// same program as a child ("--child"), since a process takes its first signal only once.

#include "core/connection/StopSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace olmar;

namespace {

// The child: reports "ready", then each stop it is told of, and goes on running as a
// program that is still finishing its work would.
int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StopSignals &stops = StopSignals::install();
    QObject::connect(&stops, &StopSignals::stopRequested, [](int signalNumber) {
        std::printf("stop %s\n", qPrintable(StopSignals::signalName(signalNumber)));
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

QByteArray readLine(QProcess &p)
{
    for (int i = 0; i < 100 && !p.canReadLine(); ++i)
        p.waitForReadyRead(100);
    return p.readLine().trimmed();
}

} // namespace

class StopSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void firstStopsThroughEventLoopSecondEndsAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QByteArray>("reported");
        QTest::newRow("SIGTERM then SIGTERM") << int(SIGTERM) << int(SIGTERM) << QByteArray("stop SIGTERM");
        QTest::newRow("SIGINT then SIGINT") << int(SIGINT) << int(SIGINT) << QByteArray("stop SIGINT");
        QTest::newRow("SIGHUP then SIGTERM") << int(SIGHUP) << int(SIGTERM) << QByteArray("stop SIGHUP");
    }
    void firstStopsThroughEventLoopSecondEndsAtOnce()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QByteArray, reported);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        QVERIFY(child.waitForStarted(5000));
        QCOMPARE(readLine(child), QByteArray("ready"));

        QCOMPARE(::kill(pid_t(child.processId()), first), 0);
        QCOMPARE(readLine(child), reported);
        // The first signal did not end the child: it is still running its event loop.
        QVERIFY(!child.waitForFinished(200));

        QCOMPARE(::kill(pid_t(child.processId()), second), 0);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 128 + second);
        QVERIFY(child.readAllStandardOutput().isEmpty()); // no second report
    }

    void signalsAreNamed()
    {
        QCOMPARE(StopSignals::signalName(SIGTERM), QStringLiteral("SIGTERM"));
        QCOMPARE(StopSignals::signalName(SIGINT), QStringLiteral("SIGINT"));
        QCOMPARE(StopSignals::signalName(SIGHUP), QStringLiteral("SIGHUP"));
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    StopSignalsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "stop_signals_test.moc"
