#pragma once
// Everything on the far side of the configurator's cable: the unit alone (direct line) or
// the local GSM modem with the unit behind it. The caller supplies the time with every call
// (milliseconds on any steady scale that starts at 0); bytes travel at the line's speed,
// 10 bits per byte, in both directions, and each step of the unit and the modem happens at
// its own time. Nothing happens between calls: each call first catches up to its time.

#include "SimModem.h"
#include "SimUnit.h"

#include <QByteArray>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>

namespace olmar::sim {

class SimLink {
public:
    enum class Kind { Direct, Modem };

    explicit SimLink(Kind kind = Kind::Direct, int baud = 9600);

    Kind kind() const { return kind_; }
    SimUnit &unit() { return unit_; }
    SimModem &modem() { return modem_; }
    int baud() const { return baud_; }
    double byteTimeMs() const { return 10000.0 / baud_; }

    // Bytes the configurator sent at nowMs. Times must not go back.
    void receive(const QByteArray &bytes, qint64 nowMs);
    // Takes at most maxBytes (all when negative) of the bytes that have reached the
    // configurator's side by nowMs, oldest first; the rest stay queued.
    QByteArray takeArrived(qint64 nowMs, qsizetype maxBytes = -1);
    // Drops the bytes that have reached the configurator's side by nowMs (an input purge).
    void dropArrived(qint64 nowMs);
    // When the caller should look again if it sends nothing more: the arrival of the next
    // byte (possibly already past) or the next step of the unit or modem that may lead to
    // one. -1 when nothing is pending.
    qint64 nextArrivalMs() const;

    // Everything received from the configurator, byte for byte.
    QByteArray received() const { return received_; }
    // The request lines the unit took (without CR LF) and the modem's commands and escapes,
    // in the order they were taken. A line is taken when its last byte has arrived.
    QStringList requests() const { return requests_; }

    // The device disappears: nothing more arrives and nothing more is taken.
    void vanish();
    // The device is back (the adapter plugged in again): a new opening talks to the unit.
    void reappear() { vanished_ = false; }
    bool vanished() const { return vanished_; }

private:
    void at(double timeMs, std::function<void()> step);
    void catchUp(double nowMs);
    void arrive(char byte, double timeMs);
    void toUnit(char byte, double timeMs);
    void scheduleReply(const Reply &reply, double timeMs);
    void send(const QByteArray &bytes, double timeMs);
    void endCall();

    struct Arrival {
        double timeMs;
        char byte;
    };

    Kind kind_;
    int baud_;
    SimUnit unit_;
    SimModem modem_;
    std::multimap<double, std::function<void()>> steps_; // equal times keep their order
    std::deque<Arrival> arrived_;                        // on the way to or waiting at the port
    double inFreeMs_ = 0;  // when the line towards the device is free again
    double outFreeMs_ = 0; // when the line towards the configurator is free again
    int call_ = 0;         // bumped when a call ends, so the old call's output is dropped
    bool vanished_ = false;
    QByteArray received_;
    QStringList requests_;
};

} // namespace olmar::sim
