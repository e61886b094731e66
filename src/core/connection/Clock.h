#pragma once
// The program's only source of time. Everything that reads the time of day, measures a
// wait or sleeps goes through a Clock, so a test can put a virtual clock in its place.

#include <QDateTime>
#include <QtGlobal>

namespace olmar {

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time with milliseconds.
    virtual QDateTime now() const = 0;
    // Millisecond tick counter; wraps around like a 32-bit counter.
    virtual quint32 tickMs() const = 0;
    // Blocking sleep: no UI event is handled during it.
    virtual void sleepMs(int ms) = 0;
    // Waits the given time while keeping the window responsive (pending UI events run).
    virtual void waitProcessingEvents(int ms) = 0;
};

// The real clock over QDateTime, QElapsedTimer and QThread::msleep.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    quint32 tickMs() const override;
    void sleepMs(int ms) override;
    void waitProcessingEvents(int ms) override;
};

// Runs all pending UI events of the application (nothing when there is no application).
void processPendingEvents();

} // namespace olmar
