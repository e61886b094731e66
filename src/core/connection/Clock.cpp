#include "core/connection/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace olmar {

namespace {
QElapsedTimer &monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

quint32 SystemClock::tickMs() const { return static_cast<quint32>(monotonic().elapsed()); }

void SystemClock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemClock::waitProcessingEvents(int ms)
{
    // A local event loop ended by a timer: the window stays responsive and the processor
    // sleeps while nothing happens.
    if (!QCoreApplication::instance() || ms <= 0) {
        processPendingEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace olmar
