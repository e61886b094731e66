/*
 * Simulates the cable as a queue of timed steps. receive schedules each byte's arrival at the far
 * end; arrive passes it through the modem or straight to the unit; replies go through send into
 * arrived_, stamped with their arrival times. Every public entry runs catchUp first, so all steps
 * up to the caller's time have happened. inFreeMs_ and outFreeMs_ make the bytes in each direction
 * follow one another at byteTimeMs each, and call_ tags scheduled output so that a finished call's
 * replies are dropped.
 */
#include "SimLink.h"

#include <algorithm>
#include <cmath>

namespace olmar::sim {

SimLink::SimLink(Kind kind, int baud) : kind_(kind), baud_(baud)
{
    unit_.setBehindModem(kind == Kind::Modem);
    modem_.setLineSpeed(baud);
}

void SimLink::at(double timeMs, std::function<void()> step)
{
    // After vanish nothing new is scheduled until reappear.
    if (!vanished_)
        steps_.emplace(timeMs, std::move(step));
}

void SimLink::catchUp(double nowMs)
{
    while (!steps_.empty() && steps_.begin()->first <= nowMs) {
        // Extracted before it runs, so the step keeps its own function even if it calls vanish,
        // which clears steps_; steps it adds at or before nowMs run on later passes.
        auto node = steps_.extract(steps_.begin());
        node.mapped()();
    }
}

void SimLink::receive(const QByteArray &bytes, qint64 nowMs)
{
    catchUp(nowMs);
    if (vanished_)
        return;
    received_ += bytes;
    for (const char byte : bytes) {
        // At 9600 baud a byte takes about 1.042 ms: three bytes received at 100 ms arrive at about
        // 101.04, 102.08 and 103.13, and a byte sent while the line is busy waits for it.
        inFreeMs_ = std::max(inFreeMs_, double(nowMs)) + byteTimeMs();
        const double t = inFreeMs_;
        at(t, [this, byte, t] { arrive(byte, t); });
    }
}

QByteArray SimLink::takeArrived(qint64 nowMs, qsizetype maxBytes)
{
    catchUp(nowMs);
    QByteArray out;
    while (!arrived_.empty() && arrived_.front().timeMs <= nowMs &&
           (maxBytes < 0 || out.size() < maxBytes)) {
        out.append(arrived_.front().byte);
        arrived_.pop_front();
    }
    return out;
}

void SimLink::dropArrived(qint64 nowMs)
{
    catchUp(nowMs);
    while (!arrived_.empty() && arrived_.front().timeMs <= nowMs)
        arrived_.pop_front();
}

qint64 SimLink::nextArrivalMs() const
{
    double next = -1;
    if (!arrived_.empty())
        next = arrived_.front().timeMs;
    if (!steps_.empty() && (next < 0 || steps_.begin()->first < next))
        next = steps_.begin()->first;
    // Rounded up so the caller never looks before the event: 101.04 becomes 102.
    return next < 0 ? -1 : qint64(std::ceil(next));
}

void SimLink::vanish()
{
    vanished_ = true;
    steps_.clear();
    arrived_.clear();
}

void SimLink::arrive(char byte, double timeMs)
{
    if (kind_ == Kind::Direct) {
        toUnit(byte, timeMs);
        return;
    }
    // Through the modem, one byte can produce a command, output to the port, an ended call, bytes
    // for the unit and a dial.
    const SimModem::Step step = modem_.fromPort(byte);
    if (!step.command.isEmpty())
        requests_ << step.command;
    for (const Chunk &c : step.toPort) {
        const double when = timeMs + c.delayMs;
        at(when, [this, bytes = c.bytes, when] { send(bytes, when); });
    }
    if (step.callEnded)
        endCall();
    for (const char b : step.toUnit)
        toUnit(b, timeMs);
    if (step.dialId != 0) {
        const double when = timeMs + modem_.dialDelayMs();
        at(when, [this, id = step.dialId, when] {
            send(modem_.dialResult(id), when);
            // Only a successful dial leaves the modem online; then the unit's half-built line is
            // discarded.
            if (modem_.online())
                unit_.resetLine(); // a new call: the unit starts listening afresh
        });
    }
}

void SimLink::toUnit(char byte, double timeMs)
{
    const std::optional<QByteArray> line = unit_.feed(byte);
    if (!line)
        return;
    requests_ << QString::fromLatin1(*line);
    scheduleReply(unit_.answer(*line, qint64(timeMs)), timeMs);
}

void SimLink::scheduleReply(const Reply &reply, double timeMs)
{
    // The unit's output of a call that has ended, or that waits in the modem's command
    // mode, is lost.
    const int call = call_;
    // The call number is captured now but compared when the chunk is due, so output scheduled
    // before endCall is silently lost.
    const auto heard = [this, call] {
        return call == call_ && (kind_ == Kind::Direct || modem_.online());
    };
    for (const Chunk &c : reply.chunks) {
        const double when = timeMs + c.delayMs;
        at(when, [this, heard, bytes = c.bytes, when] {
            if (heard())
                send(bytes, when);
        });
    }

    const double when = timeMs + reply.thenDelayMs;
    // Hang-ups and carrier drops act only if the same call is still up when they fall due, and
    // only on a modem link.
    const auto callUp = [this, call] { return call == call_ && modem_.inCall(); };
    switch (reply.then) {
    case Reply::Then::Nothing:
        break;
    case Reply::Then::HangUp:
        if (kind_ == Kind::Modem)
            at(when, [this, callUp] {
                if (callUp()) {
                    modem_.remoteHangUp();
                    endCall();
                }
            });
        break;
    case Reply::Then::DropCarrier:
        if (kind_ == Kind::Modem)
            at(when, [this, callUp, when] {
                if (callUp()) {
                    send(modem_.carrierLost(), when);
                    endCall();
                }
            });
        break;
    case Reply::Then::Vanish:
        // Vanishing applies on both kinds of link.
        at(when, [this] { vanish(); });
        break;
    }
}

void SimLink::send(const QByteArray &bytes, double timeMs)
{
    for (const char byte : bytes) {
        // The same per-byte spacing as receive, applied in the other direction.
        outFreeMs_ = std::max(outFreeMs_, timeMs) + byteTimeMs();
        arrived_.push_back({outFreeMs_, byte});
    }
}

void SimLink::endCall()
{
    // Bumping call_ makes every pending heard and callUp check of the old call fail.
    ++call_;
    unit_.resetLine();
}

} // namespace olmar::sim
