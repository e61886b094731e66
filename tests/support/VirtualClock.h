#pragma once
// A clock for tests: time stands still until a sleep or a wait advances it, so long
// time-outs run at once and the whole-second and midnight rules can be tested exactly.

#include "core/connection/Clock.h"

#include <functional>
#include <vector>

namespace olmartest {

class VirtualClock final : public olmar::Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 12, 8), QTime(14, 5, 7, 45)));

    QDateTime now() const override;
    quint32 tickMs() const override;
    void sleepMs(int ms) override;
    void waitProcessingEvents(int ms) override;

    // Milliseconds since the clock was made.
    qint64 elapsedMs() const { return elapsedMs_; }
    void advance(qint64 ms);
    void setNow(const QDateTime &t);

    // Called after every advance with the new elapsed time (the in-memory port uses it
    // to let the simulated unit's bytes arrive on time).
    void onAdvance(std::function<void(qint64)> listener) { listeners_.push_back(std::move(listener)); }

private:
    QDateTime start_;
    qint64 elapsedMs_ = 0;
    std::vector<std::function<void(qint64)>> listeners_;
};

} // namespace olmartest
