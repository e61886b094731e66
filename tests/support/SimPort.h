#pragma once
// An in-memory serial port wired to the simulated unit: what the configurator writes goes to
// the far side at the virtual clock's time, and a read takes what has arrived by then, at
// the line's speed, leaving the rest queued.

#include "SimLink.h"
#include "VirtualClock.h"
#include "core/serial/ComPort.h"

#include <QStringList>

namespace olmartest {

// What all the ports made by one factory share: the far side of the cable, the clock,
// switches for the port's own failures and a log of the port calls.
struct SimPortHub {
    SimPortHub(olmar::sim::SimLink &link, VirtualClock &clock) : link(link), clock(clock) {}

    // A factory for the main window: every port it makes is wired to this hub.
    olmar::ComPortFactory factory();

    olmar::sim::SimLink &link;
    VirtualClock &clock;
    bool failOpen = false;  // Open raises "Unable to open com port"
    int openError = 2;      // system error number of a failed opening
    int vanishedError = 22; // system error number of a read or write after the device vanished
    int portsMade = 0;
    int portsOpen = 0;      // a second port cannot open the device while one holds it
    // "Open COM3", "WriteStr header\r\n", "Read 12" (reads that got bytes),
    // "ClearBuffer input output", "Close"; texts as written, CR LF included.
    QStringList log;
};

class SimPort final : public olmar::ComPort {
public:
    explicit SimPort(SimPortHub &hub) : hub_(hub) {}
    ~SimPort() override;

    void Open() override;
    void Close() override;
    bool Connected() const override { return open_; }
    int WriteStr(const QString &str) override;
    int Read(QByteArray &buffer, int count) override;
    void ClearBuffer(bool input, bool output) override;

private:
    void requireOpen() const;
    // The device is gone: the port closes and the failing call raises its error once.
    [[noreturn]] void failVanished(olmar::EComPort::Code code, const QString &message);

    SimPortHub &hub_;
    bool open_ = false;
};

} // namespace olmartest
