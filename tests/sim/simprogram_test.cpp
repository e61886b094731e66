// The olmar7-sim program end to end: started as a process, its pseudo-terminal opened with
// plain POSIX calls, answers read in real time. Kept to a second or two.

#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class SimProgramTest : public QObject {
    Q_OBJECT

private slots:
    void servesTheHeaderOnItsPseudoTerminal();
    void scriptedProceduresAndFaults();
    void floodSendsWithoutPause();
};

namespace {

// Reads from fd until `done` says the answer is complete or timeoutMs have passed.
QByteArray readUntil(int fd, const std::function<bool(const QByteArray &)> &done, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!done(got) && timer.elapsed() < timeoutMs) {
        // The device is open without blocking: after each wait, everything that arrived is
        // taken, also when the wait did not report it, so a busy machine's late wake-ups
        // never leave bytes waiting behind a reader that takes too little at a time.
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, 50);
        char buf[64 * 1024];
        ssize_t n;
        while (!done(got) && (n = read(fd, buf, sizeof buf)) > 0)
            got.append(buf, n);
    }
    return got;
}

// Opens the pseudo-terminal raw, as the configurator's port does.
int openRaw(const QByteArray &device)
{
    const int fd = open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

} // namespace

void SimProgramTest::servesTheHeaderOnItsPseudoTerminal()
{
    const QString program = qEnvironmentVariable("OLMAR7_SIM");
    if (program.isEmpty() || !QFile::exists(program))
        QSKIP("olmar7-sim not built (OLMAR7_SIM unset or missing)");

    QTemporaryDir dir;
    const QString link = dir.filePath("tty");
    const QString record = dir.filePath("received.bin");
    QProcess sim;
    sim.start(program, {"--link", link, "--record", record, "--set", "DEVNAME=PTYTEST"});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(sim.waitForReadyRead(5000));
    const QByteArray device = sim.readLine().trimmed();
    QVERIFY2(device.startsWith("/dev/pts/"), device.constData());
    QCOMPARE(QFile::symLinkTarget(link), QString::fromLatin1(device));

    const int fd = openRaw(link.toLocal8Bit());
    QVERIFY(fd >= 0);

    QCOMPARE(write(fd, "header\r\n", 8), ssize_t(8));
    const QByteArray answer = readUntil(
        fd, [](const QByteArray &a) { return a.contains("Sensor06: ") && a.endsWith("\r\n"); }, 3000);
    QVERIFY2(answer.contains("Device name\tPTYTEST\r\n"), answer.constData());
    QVERIFY(answer.size() > 300);
    QVERIFY(answer.endsWith("\r\n"));
    close(fd);

    // Closing and opening again must not upset the program.
    const int again = open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(again >= 0);
    QCOMPARE(write(again, "DEVSERIAL\r\n", 11), ssize_t(11));
    QCOMPARE(readUntil(again, [](const QByteArray &a) { return a.endsWith("OK\r\n"); }, 2000),
             QByteArray("1234567\r\nOK\r\n"));
    close(again);

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    QFile rec(record);
    QVERIFY(rec.open(QIODevice::ReadOnly));
    QCOMPARE(rec.readAll(), QByteArray("header\r\nDEVSERIAL\r\n"));
}

void SimProgramTest::scriptedProceduresAndFaults()
{
    const QString program = qEnvironmentVariable("OLMAR7_SIM");
    if (program.isEmpty() || !QFile::exists(program))
        QSKIP("olmar7-sim not built (OLMAR7_SIM unset or missing)");

    QProcess sim;
    sim.start(program, {"--procedure-step", "10", "--detect-line", "DETECT", "--detect-line", "X10: ---",
                        "--detect-line", "", "--mdmprm-no-end", "--refuse", "ESTATSENS", "--silent-at",
                        "DefaultDev", "--erase-time", "100"});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(sim.waitForReadyRead(5000));
    const QByteArray device = sim.readLine().trimmed();
    const int fd = openRaw(device);
    QVERIFY(fd >= 0);
    const auto ask = [fd](const QByteArray &request, const std::function<bool(const QByteArray &)> &done,
                          int timeoutMs) {
        write(fd, request.constData(), size_t(request.size()));
        return readUntil(fd, done, timeoutMs);
    };
    const auto endsWith = [](const char *end) {
        return [end](const QByteArray &a) { return a.endsWith(end); };
    };
    const auto never = [](const QByteArray &) { return false; };

    QCOMPARE(ask("CORRECTOR_DETECT\r\n", endsWith("[STOP CORRECTOR DETECT]\r\n"), 2000),
             QByteArray("DETECT\r\nX10: ---\r\n\r\n[STOP CORRECTOR DETECT]\r\n"));
    const QByteArray progress = ask("mdmprm\r\n", never, 500);
    QVERIFY2(progress.endsWith("V\r\n") && !progress.contains("[STOP"), progress.constData());
    QCOMPARE(ask("ESTATSENS=5\r\n", endsWith("\r\n"), 1000), QByteArray("ERROR\r\n"));
    QCOMPARE(ask("DefaultDev=\r\n", never, 300), QByteArray());
    QCOMPARE(ask("ERASEARCH\r\n", endsWith("\r\n"), 1000), QByteArray("OK\r\n"));
    QCOMPARE(ask("GSMlen=90\r\n", endsWith("\r\n"), 1000), QByteArray("OK\r\n"));
    QCOMPARE(ask("GSMlen\r\n", endsWith("OK\r\n"), 1000), QByteArray("90\r\nOK\r\n"));
    close(fd);

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

void SimProgramTest::floodSendsWithoutPause()
{
    const QString program = qEnvironmentVariable("OLMAR7_SIM");
    if (program.isEmpty() || !QFile::exists(program))
        QSKIP("olmar7-sim not built (OLMAR7_SIM unset or missing)");

    QProcess sim;
    sim.start(program, {"--flood"});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(sim.waitForReadyRead(5000));
    const int fd = openRaw(sim.readLine().trimmed());
    QVERIFY(fd >= 0);
    // Far more than any answer of the unit, and still coming; the time only bounds a
    // broken simulator.
    const qsizetype enough = 4 * 1024 * 1024;
    const QByteArray got = readUntil(fd, [enough](const QByteArray &a) { return a.size() >= enough; }, 60000);
    close(fd);
    QVERIFY2(got.size() >= enough, qPrintable(QStringLiteral("%1 bytes arrived").arg(got.size())));
    QVERIFY(got.startsWith("0123"));
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(SimProgramTest)
#include "simprogram_test.moc"
