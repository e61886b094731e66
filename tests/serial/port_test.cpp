// The real port class and the port list, driven over pseudo-terminals that the tests
// open themselves: the far (master) side plays the unit.

#include "core/serial/PortList.h"
#include "core/serial/QtComPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace olmar;

namespace {

// A pseudo-terminal pair. The test keeps a descriptor of the slave side too; it never
// reads from it, only asks how many bytes wait there for the port under test.
class Pty {
public:
    Pty()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (slave_ >= 0 && ::tcgetattr(slave_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave_, TCSANOW, &tio);
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~Pty()
    {
        closeMaster();
        if (slave_ >= 0)
            ::close(slave_);
    }
    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    QString slavePath() const { return slavePath_; }
    int slaveFd() const { return slave_; }

    void closeMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // Sends bytes towards the port and waits (bounded) until they all wait at the port.
    bool send(const QByteArray &bytes)
    {
        const int before = queued();
        if (::write(master_, bytes.constData(), bytes.size()) != bytes.size())
            return false;
        QDeadlineTimer deadline(2000);
        while (queued() < before + bytes.size()) {
            if (deadline.hasExpired())
                return false;
            QThread::usleep(200);
        }
        return true;
    }

    int queued() const
    {
        int n = 0;
        ::ioctl(slave_, FIONREAD, &n);
        return n;
    }

    // What the port sent: reads until `expected` bytes came or a short time passed.
    QByteArray received(int expected, int waitMs = 1000)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(waitMs);
        while (bytes.size() < expected && !deadline.hasExpired()) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, n);
        }
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

// The text of the port error that `call` raises, or "" when it raises none.
QString errorOf(const std::function<void()> &call, EComPort::Code *code = nullptr)
{
    try {
        call();
    } catch (const EComPort &e) {
        if (code)
            *code = e.code();
        return QString::fromStdString(e.what());
    }
    return QString();
}

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

std::unique_ptr<QtComPort> portOn(const QString &name, bool dtr = false, bool rts = false)
{
    auto port = std::make_unique<QtComPort>();
    port->settings().port = name;
    port->settings().controlDtr = dtr;
    port->settings().controlRts = rts;
    return port;
}

} // namespace

class PortTest : public QObject {
    Q_OBJECT

private slots:
    void readTakesAtMostCountAndKeepsTheRest();
    void lineIsTransparentOneCharacterPerByte();
    void openAppliesLineSettings_data();
    void openAppliesLineSettings();
    void modemLinesOnDeviceWithoutThemAreNoError_data();
    void modemLinesOnDeviceWithoutThemAreNoError();
    void openStartsEmptyAndClearBufferDiscards();
    void openFailures_data();
    void openFailures();
    void portLockedByAnotherProgramIsBusy();
    void secondOpenOfSameDeviceFails_data();
    void secondOpenOfSameDeviceFails();
    void closedPortRaisesPortNotOpen();
    void vanishedDeviceFailsUntilClosed_data();
    void vanishedDeviceFailsUntilClosed();
    void writeEndsWhenItsTimeOutRunsOut();

    void sortPortNames_data();
    void sortPortNames();
    void findsLinksToPseudoTerminals();
    void combinesSystemExtraAndLinkedPorts();
    void listedVirtualPortOpens();
};

void PortTest::readTakesAtMostCountAndKeepsTheRest()
{
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    port->Open();
    QVERIFY(port->Connected());

    QByteArray sent;
    for (int i = 0; i < 150; ++i)
        sent.append(char('A' + i % 26));
    QVERIFY(pty.send(sent));

    QByteArray got, all;
    QCOMPARE(port->Read(got, 70), 70);
    all += got;
    QCOMPARE(port->Read(got, 70), 70);
    all += got;
    QCOMPARE(port->Read(got, 70), 10);
    all += got;
    QCOMPARE(all, sent);
    QCOMPARE(port->Read(got, 70), 0);
    QVERIFY(got.isEmpty());
}

void PortTest::lineIsTransparentOneCharacterPerByte()
{
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    port->Open();

    // An empty string sends nothing: the master sees only the "A" after it.
    QCOMPARE(port->WriteStr(QString()), 0);
    QCOMPARE(port->WriteStr(QStringLiteral("A")), 1);
    QCOMPARE(pty.received(2, 200), QByteArray("A"));

    // Low 8 bits of each code unit: U+0401 goes out as 0x01.
    QCOMPARE(port->WriteStr(QString(QChar(0x0401))), 1);
    QCOMPARE(pty.received(1), QByteArray("\x01", 1));

    // Every byte value passes both ways untouched (no CR/LF translation, XON/XOFF or echo).
    const QByteArray bytes = allByteValues();
    QCOMPARE(port->WriteStr(bytesToText(bytes)), 256);
    QCOMPARE(pty.received(256), bytes);
    QVERIFY(pty.send(bytes));
    QString text;
    QCOMPARE(port->ReadStr(text, 1000), 256);
    QCOMPARE(text, bytesToText(bytes));
    QCOMPARE(text.at(0xC0), QChar(0x00C0));
}

void PortTest::openAppliesLineSettings_data()
{
    QTest::addColumn<BaudRate>("rate");
    QTest::addColumn<speed_t>("speed");
    QTest::newRow("1200") << BaudRate::br1200 << speed_t(B1200);
    QTest::newRow("2400") << BaudRate::br2400 << speed_t(B2400);
    QTest::newRow("4800") << BaudRate::br4800 << speed_t(B4800);
    QTest::newRow("9600") << BaudRate::br9600 << speed_t(B9600);
    QTest::newRow("19200") << BaudRate::br19200 << speed_t(B19200);
}

void PortTest::openAppliesLineSettings()
{
    QFETCH(BaudRate, rate);
    QFETCH(speed_t, speed);
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    port->settings().baudRate = rate;
    port->Open();

    termios tio{};
    QCOMPARE(::tcgetattr(pty.slaveFd(), &tio), 0);
    QCOMPARE(::cfgetospeed(&tio), speed);
    QCOMPARE(::cfgetispeed(&tio), speed);
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP), tcflag_t(0));
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(0));
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
}

void PortTest::modemLinesOnDeviceWithoutThemAreNoError_data()
{
    QTest::addColumn<bool>("dtr");
    QTest::addColumn<bool>("rts");
    QTest::newRow("both off") << false << false;
    QTest::newRow("DTR on") << true << false;
    QTest::newRow("RTS on") << false << true;
    QTest::newRow("both on") << true << true;
}

void PortTest::modemLinesOnDeviceWithoutThemAreNoError()
{
    QFETCH(bool, dtr);
    QFETCH(bool, rts);
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath(), dtr, rts);
    QCOMPARE(errorOf([&] { port->Open(); }), QString());
    QVERIFY(port->Connected());
    QCOMPARE(port->WriteStr(QStringLiteral("ok")), 2);
    QCOMPARE(pty.received(2), QByteArray("ok"));
}

void PortTest::openStartsEmptyAndClearBufferDiscards()
{
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    QVERIFY(pty.send("stale bytes from before"));
    port->Open();
    QByteArray got;
    QCOMPARE(port->Read(got, 100), 0);

    // Open on an open port changes nothing, waiting bytes included.
    QVERIFY(pty.send("kept"));
    port->Open();
    QCOMPARE(port->Read(got, 2), 2);
    QCOMPARE(got, QByteArray("ke"));

    port->ClearBuffer(true, true);
    QCOMPARE(port->Read(got, 100), 0);
    QVERIFY(pty.send("fresh"));
    QCOMPARE(port->Read(got, 100), 5);
    QCOMPARE(got, QByteArray("fresh"));
}

void PortTest::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing device") << "ttyOLMAR7-none" << "Unable to open com port (Error: 2)";
    QTest::newRow("missing path") << "/nonexistent/ttyS0" << "Unable to open com port (Error: 2)";
    QTest::newRow("default name") << "COM1" << "Unable to open com port (Error: 2)";
    QTest::newRow("dangling link") << "%DIR%/gone-tty" << "Unable to open com port (Error: 2)";
    QTest::newRow("not a terminal") << "%DIR%/plain-file" << "Unable to open com port (Error: 25)";
}

void PortTest::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QFile::link("/dev/pts/999999", dir.filePath("gone-tty")));
    QFile plain(dir.filePath("plain-file"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    auto port = portOn(name.replace("%DIR%", dir.path()));
    EComPort::Code code = EComPort::PortNotOpen;
    QCOMPARE(errorOf([&] { port->Open(); }, &code), error);
    QCOMPARE(code, EComPort::OpenFailed);
    QVERIFY(!port->Connected());
    QCOMPARE(errorOf([&] { port->Close(); }), QString());
}

void PortTest::secondOpenOfSameDeviceFails_data()
{
    // Names are the device path, or a link to it; a link and its device are one port.
    QTest::addColumn<bool>("firstByLink");
    QTest::addColumn<bool>("secondByLink");
    QTest::newRow("path, path") << false << false;
    QTest::newRow("link, path") << true << false;
    QTest::newRow("path, link") << false << true;
}

void PortTest::secondOpenOfSameDeviceFails()
{
    QFETCH(bool, firstByLink);
    QFETCH(bool, secondByLink);
    Pty pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("unit-tty"));
    QVERIFY(QFile::link(pty.slavePath(), link));

    auto first = portOn(firstByLink ? link : pty.slavePath());
    first->Open();
    auto second = portOn(secondByLink ? link : pty.slavePath());
    const QString error = errorOf([&] { second->Open(); });
    QVERIFY2(error.startsWith(QStringLiteral("Unable to open com port (Error: ")), qPrintable(error));
    QVERIFY(!second->Connected());
    QVERIFY(first->Connected());

    // Once the first lets go, the device can be opened again.
    first->Close();
    QCOMPARE(errorOf([&] { second->Open(); }), QString());
    QVERIFY(second->Connected());
}

void PortTest::portLockedByAnotherProgramIsBusy()
{
    Pty pty;
    QVERIFY(pty.ok());
    // Another program's open of the device with its advisory lock (the lock belongs to that
    // open, so this process's own later open meets it as another program would).
    const int other = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
    auto port = portOn(pty.slavePath());
    EComPort::Code code = EComPort::PortNotOpen;
    QCOMPARE(errorOf([&] { port->Open(); }, &code), QStringLiteral("Unable to open com port (Error: %1)").arg(EBUSY));
    QCOMPARE(code, EComPort::OpenFailed);
    QVERIFY(!port->Connected());
    ::close(other); // the other program ends: the port is free
    QCOMPARE(errorOf([&] { port->Open(); }), QString());
    // And while this program holds it, the lock stops the other program.
    const int later = ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
    if (later >= 0) { // the exclusive open may already refuse it
        QVERIFY(::flock(later, LOCK_EX | LOCK_NB) != 0);
        ::close(later);
    }
}

void PortTest::closedPortRaisesPortNotOpen()
{
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    QByteArray got;
    auto checkClosed = [&] {
        QVERIFY(!port->Connected());
        EComPort::Code code = EComPort::OpenFailed;
        QCOMPARE(errorOf([&] { port->Read(got, 70); }, &code), QStringLiteral("Port Not Open"));
        QCOMPARE(code, EComPort::PortNotOpen);
        QCOMPARE(errorOf([&] { port->WriteStr(QStringLiteral("date\r\n")); }), QStringLiteral("Port Not Open"));
        QCOMPARE(errorOf([&] { port->WriteStr(QString()); }), QStringLiteral("Port Not Open"));
        QCOMPARE(errorOf([&] { port->ClearBuffer(true, true); }), QStringLiteral("Port Not Open"));
    };
    checkClosed();
    QCOMPARE(errorOf([&] { port->Close(); }), QString());

    port->Open();
    port->Close();
    QCOMPARE(errorOf([&] { port->Close(); }), QString());
    checkClosed();
    // Nothing of what the closed port was asked to send reached the line.
    QCOMPARE(pty.received(1, 100), QByteArray());
}

void PortTest::vanishedDeviceFailsUntilClosed_data()
{
    QTest::addColumn<bool>("eventsFirst");
    QTest::addColumn<bool>("byWrite");
    QTest::newRow("read") << false << false;
    QTest::newRow("write") << false << true;
    QTest::newRow("events, then read") << true << false;
    QTest::newRow("events, then write") << true << true;
}

void PortTest::vanishedDeviceFailsUntilClosed()
{
    QFETCH(bool, eventsFirst);
    QFETCH(bool, byWrite);
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    port->Open();
    pty.closeMaster();

    if (eventsFirst) {
        // The program runs pending events between polls; the failure must survive them.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(port->Connected());
    }

    QByteArray got;
    EComPort::Code code = EComPort::PortNotOpen;
    const QString error = byWrite ? errorOf([&] { port->WriteStr(QStringLiteral("date\r\n")); }, &code)
                                  : errorOf([&] { port->Read(got, 70); }, &code);
    // EIO: what the system reports for a hung-up terminal.
    QCOMPARE(error, byWrite ? QStringLiteral("WriteFile function failed (Error: 5)")
                            : QStringLiteral("ReadFile function failed (Error: 5)"));
    QCOMPARE(code, byWrite ? EComPort::WriteFailed : EComPort::ReadFailed);
    // The port stays a port until it is closed: every later read and write raises the
    // failure again, so the disconnect and the keep-alive take their error paths.
    QVERIFY(port->Connected());

    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(errorOf([&] { port->Read(got, 70); }), QStringLiteral("ReadFile function failed (Error: 5)"));
    QCOMPARE(errorOf([&] { port->WriteStr(QStringLiteral("exit\r\n")); }),
             QStringLiteral("WriteFile function failed (Error: 5)"));
    QVERIFY(port->Connected());
    QCOMPARE(errorOf([&] { port->Close(); }), QString());
    QVERIFY(!port->Connected());
    QCOMPARE(errorOf([&] { port->Read(got, 70); }), QStringLiteral("Port Not Open"));
}

void PortTest::writeEndsWhenItsTimeOutRunsOut()
{
    // Nobody reads the master side, so the line fills up and the write cannot finish.
    Pty pty;
    QVERIFY(pty.ok());
    auto port = portOn(pty.slavePath());
    port->settings().writeTotalMultiplier = 0;
    port->settings().writeTotalConstant = 50;
    port->Open();

    const QString big(1 << 20, QLatin1Char('x'));
    int written = -1;
    QCOMPARE(errorOf([&] { written = port->WriteStr(big); }), QString());
    QVERIFY(written >= 0);
    QVERIFY(written < big.size());

    // The unsent rest is dropped, and the port keeps working.
    QVERIFY(port->Connected());
    pty.received(1 << 21, 200);
    QCOMPARE(port->WriteStr(QStringLiteral("next")), 4);
    const QByteArray after = pty.received(1 << 21, 300);
    QVERIFY(after.endsWith("next"));
    QVERIFY(after.size() < big.size());
}

void PortTest::sortPortNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("text order, not numeric")
        << QStringList{"COM2", "COM10", "COM1"} << QStringList{"COM1", "COM10", "COM2"};
    QTest::newRow("case ignored") << QStringList{"ttyUSB0", "TTYS1", "ttyACM0", "/tmp/sim-tty"}
                                  << QStringList{"/tmp/sim-tty", "ttyACM0", "TTYS1", "ttyUSB0"};
    QTest::newRow("equal but for case keep order")
        << QStringList{"com3", "COM1", "Com3", "COM3"} << QStringList{"COM1", "com3", "Com3", "COM3"};
}

void PortTest::sortPortNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, sorted);
    olmar::sortPortNames(names);
    QCOMPARE(names, sorted);
}

void PortTest::findsLinksToPseudoTerminals()
{
    Pty pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    QVERIFY(QFile::link(pty.slavePath(), dir.filePath("sim-tty")));
    QVERIFY(QFile::link(pty.slavePath(), dir.filePath("sim-link")));      // name does not match
    QVERIFY(QFile::link("/dev/null", dir.filePath("null-tty")));          // not a pseudo-terminal
    QVERIFY(QFile::link("/dev/pts/999999", dir.filePath("gone-tty")));    // target does not exist
    QFile plain(dir.filePath("plain-tty"));                               // not a link
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    QCOMPARE(pseudoTerminalLinks({{dir.path(), "*tty*"}}), QStringList{dir.filePath("sim-tty")});
    QCOMPARE(pseudoTerminalLinks({{dir.path() + "/missing", "*tty*"}}), QStringList());
}

void PortTest::combinesSystemExtraAndLinkedPorts()
{
    Pty pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    const QString simLink = dir.filePath("sim-tty");
    const QString bridgeLink = dir.filePath("bridge-tty");
    QVERIFY(QFile::link(pty.slavePath(), simLink));
    QVERIFY(QFile::link(pty.slavePath(), bridgeLink));

    // Missing extra names are dropped; one device is listed once, under the name met first.
    const QStringList names = combinePortNames({"ttyS1", "ttyS0"},
                                               bridgeLink + ":/nonexistent/tty0::" + pty.slavePath(),
                                               {simLink});
    QCOMPARE(names, (QStringList{bridgeLink, "ttyS0", "ttyS1"}));
}

void PortTest::listedVirtualPortOpens()
{
    Pty pty;
    QVERIFY(pty.ok());
    QTemporaryDir dir;
    const QString link = dir.filePath("sim-tty");
    QVERIFY(QFile::link(pty.slavePath(), link));
    const QByteArray saved = qgetenv(ExtraPortsVariable);
    qputenv(ExtraPortsVariable, link.toLocal8Bit());
    const QStringList names = ListPortNames();
    if (saved.isNull())
        qunsetenv(ExtraPortsVariable);
    else
        qputenv(ExtraPortsVariable, saved);

    QVERIFY(names.contains(link));
    QStringList sorted = names;
    olmar::sortPortNames(sorted);
    QCOMPARE(names, sorted);

    // The name shown is the name the port opens.
    auto port = portOn(link);
    port->Open();
    QVERIFY(pty.send("hi"));
    QByteArray got;
    QCOMPARE(port->Read(got, 70), 2);
    QCOMPARE(got, QByteArray("hi"));
}

QTEST_GUILESS_MAIN(PortTest)
#include "port_test.moc"
