/*
 * A test clock whose time is the start time plus the elapsed milliseconds. Only advance() moves
 * it, whether called directly or through a positive sleep or wait, and it then notifies each
 * listener. setNow moves the start and keeps the elapsed count.
 */
#include "VirtualClock.h"

namespace olmartest {

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

QDateTime VirtualClock::now() const { return start_.addMSecs(elapsedMs_); }

quint32 VirtualClock::tickMs() const { return static_cast<quint32>(elapsedMs_); }

void VirtualClock::sleepMs(int ms)
{
    if (ms > 0)
        advance(ms);
}

void VirtualClock::waitProcessingEvents(int ms)
{
    if (ms > 0)
        advance(ms);
    olmar::processPendingEvents();
}

void VirtualClock::advance(qint64 ms)
{
    elapsedMs_ += ms;
    for (auto &l : listeners_)
        l(elapsedMs_);
}

void VirtualClock::setNow(const QDateTime &t)
{
    start_ = t.addMSecs(-elapsedMs_);
}

} // namespace olmartest
