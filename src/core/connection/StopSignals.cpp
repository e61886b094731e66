#include "core/connection/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace olmar {

namespace {

// Written by the handler, read by the notifier. The handler may run at any moment, so only
// these two plain values are shared with it.
int pipeFds[2] = {-1, -1};
volatile sig_atomic_t stopSignalSeen = 0;

const int stopSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onStopSignal(int signalNumber)
{
    if (stopSignalSeen)
        _exit(128 + signalNumber);
    stopSignalSeen = signalNumber;
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The pipe is non-blocking: a full pipe already holds a pending stop.
    [[maybe_unused]] const ssize_t written = write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

bool openPipe()
{
    if (pipe(pipeFds) != 0)
        return false;
    for (int fd : pipeFds) {
        fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void installHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Block the other stop signals while one is handled, so that the first one is always
    // recorded before a second one decides to end the process.
    for (int signalNumber : stopSignalNumbers)
        sigaddset(&action.sa_mask, signalNumber);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : stopSignalNumbers)
        sigaction(signalNumber, &action, nullptr);
}

StopSignals *instance = nullptr;

} // namespace

StopSignals &StopSignals::install()
{
    if (instance)
        return *instance;
    static const bool handlersReady = [] {
        if (!openPipe())
            return false;
        installHandlers();
        return true;
    }();
    instance = new StopSignals(handlersReady ? pipeFds[0] : -1);
    instance->setParent(QCoreApplication::instance());
    QObject::connect(instance, &QObject::destroyed, [] { instance = nullptr; });
    return *instance;
}

StopSignals::StopSignals(int readFd)
    : readFd_(readFd), notifier_(nullptr)
{
    if (readFd_ < 0)
        return;
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
}

void StopSignals::readPipe()
{
    unsigned char byte = 0;
    while (read(readFd_, &byte, 1) == 1)
        emit stopRequested(byte);
}

QString StopSignals::signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("сигнал %1").arg(signalNumber);
    }
}

} // namespace olmar
