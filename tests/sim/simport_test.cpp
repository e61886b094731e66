// The in-memory port: the simulated unit behind the ComPort interface, on the virtual clock.

#include "SimPort.h"

#include <QtTest>

using olmar::EComPort;
using olmar::sim::Fault;
using olmar::sim::SimLink;
using olmartest::SimPort;
using olmartest::SimPortHub;
using olmartest::VirtualClock;

class SimPortTest : public QObject {
    Q_OBJECT

private slots:
    void readTakesAtMostCountAndLeavesTheRest();
    void clearBufferDropsOnlyWhatHasArrived();
    void portErrors();
    void vanishedDeviceFailsUntilClosed();
    void factoryPortsShareTheFarSide();
};

namespace {

// Members are built in declaration order, so link and clock exist before the hub refers to them,
// and the hub exists before the port.
struct Fixture {
    SimLink link;
    VirtualClock clock;
    SimPortHub hub{link, clock};
    SimPort port{hub};
};

// Returns the message of the EComPort the call raises, or an empty string when it raises none;
// other exceptions pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EComPort &e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

} // namespace

void SimPortTest::readTakesAtMostCountAndLeavesTheRest()
{
    Fixture f;
    f.link.unit().scriptAnswer("x", QByteArray(150, 'a'));
    f.port.Open();
    QCOMPARE(f.port.WriteStr("x\r\n"), 3);
    QByteArray got;
    QCOMPARE(f.port.Read(got, 70), 0); // nothing has arrived yet at the write's own time
    // By 300 ms all 150 bytes of the answer are in, so reads of 70 take 70, 70, then the last 10.
    f.clock.advance(300);
    QCOMPARE(f.port.Read(got, 70), 70);
    QCOMPARE(f.port.Read(got, 70), 70);
    QString text;
    QCOMPARE(f.port.ReadStr(text, 70), 10);
    QCOMPARE(text, QString(10, 'a'));
    QCOMPARE(f.link.received(), QByteArray("x\r\n"));
    // The first read got no bytes and so left no entry in the log.
    QCOMPARE(f.hub.log, QStringList({"Open COM1", "WriteStr x\r\n", "Read 70", "Read 70", "Read 10"}));
}

void SimPortTest::clearBufferDropsOnlyWhatHasArrived()
{
    Fixture f;
    f.link.unit().scriptAnswer("x", QByteArray(150, 'a'));
    f.port.Open();
    f.port.WriteStr("x\r\n");
    f.clock.advance(100); // the answer is under way: about 45 of its bytes are in
    f.port.ClearBuffer(true, true);
    f.clock.advance(1000);
    QByteArray got;
    const int rest = f.port.Read(got, 1000);
    // About 150 - 45 = 105 bytes arrive after the clear; the range allows for the exact count that
    // was in at 100 ms.
    QVERIFY2(rest > 95 && rest < 110, qPrintable(QString::number(rest)));
}

void SimPortTest::portErrors()
{
    Fixture f;
    QByteArray got;
    // Before Open, calls fail and nothing reaches the far side.
    QCOMPARE(errorOf([&] { f.port.WriteStr("x\r\n"); }), QString("Port Not Open"));
    QCOMPARE(errorOf([&] { f.port.Read(got, 70); }), QString("Port Not Open"));
    QCOMPARE(f.link.received(), QByteArray());

    f.hub.failOpen = true;
    QCOMPARE(errorOf([&] { f.port.Open(); }), QString("Unable to open com port (Error: 2)"));
    QVERIFY(!f.port.Connected());
    f.hub.failOpen = false;
    f.port.Open();
    QVERIFY(f.port.Connected());
    SimPort second(f.hub); // the device is held by the first port
    // Error 5 comes from the hub already counting one open port.
    QCOMPARE(errorOf([&] { second.Open(); }), QString("Unable to open com port (Error: 5)"));
    f.port.Close();
    // Closing the first port lowers the hub's count, so the second may now open.
    second.Open();
    QVERIFY(second.Connected());
}

void SimPortTest::vanishedDeviceFailsUntilClosed()
{
    Fixture f;
    // The unit vanishes on the register request, so later reads and writes fail with the hub's
    // vanishedError of 22.
    f.link.unit().failOn("register", Fault::Vanish);
    f.port.Open();
    f.port.WriteStr("register\r\n");
    f.clock.advance(100);
    QByteArray got;
    QCOMPARE(errorOf([&] { f.port.Read(got, 70); }), QString("ReadFile function failed (Error: 22)"));
    QVERIFY(f.port.Connected()); // as the real port: a port until it is closed
    QCOMPARE(errorOf([&] { f.port.WriteStr("exit\r\n"); }), QString("WriteFile function failed (Error: 22)"));
    f.port.Close();
    QVERIFY(!f.port.Connected());
    // Once closed, the vanished port fails like any port that is not open.
    QCOMPARE(errorOf([&] { f.port.Read(got, 70); }), QString("Port Not Open"));
}

void SimPortTest::factoryPortsShareTheFarSide()
{
    SimLink link;
    VirtualClock clock;
    SimPortHub hub(link, clock);
    const olmar::ComPortFactory make = hub.factory();
    {
        // Each call of the factory counts in portsMade and makes a new port on the same hub.
        auto first = make();
        first->Open();
        first->WriteStr("DEVNAME=NEW\r\n");
        clock.advance(500);
    } // released while open: the device is free again
    // The first port's destructor lowered the hub's open count, so this port can open.
    auto second = make();
    // The port name only appears in the log; every port reaches the same link.
    second->settings().port = "/dev/ttyS3";
    second->Open();
    second->WriteStr("DEVNAME\r\n");
    clock.advance(500);
    QString text;
    second->ReadStr(text, 1000);
    // The name set through the first port is still held by the far side.
    QCOMPARE(text, QString("NEW\r\nOK\r\n"));
    QCOMPARE(hub.portsMade, 2);
    QCOMPARE(link.requests(), QStringList({"DEVNAME=NEW", "DEVNAME"}));
}

QTEST_GUILESS_MAIN(SimPortTest)
#include "simport_test.moc"
