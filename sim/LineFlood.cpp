/*
 * Feeds a pseudo-terminal's far side from a worker thread, with either endless noise or one given
 * buffer, while the owner reads the counters. startSending launches run on a new thread; run
 * writes whenever poll reports room and sets done_ on leaving. stop raises stopping_ and joins,
 * and the destructor stops before closing the pty.
 */
#include "LineFlood.h"

#include <QByteArray>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace olmar::sim {

LineFlood::LineFlood() : pty_(openRawPty()) {}

LineFlood::~LineFlood()
{
    stop();
    closeRawPty(pty_);
}

void LineFlood::startSending(const QByteArray &once)
{
    if (!ok())
        return;
    // A running sender is left alone; a finished one is joined first, because assigning over a
    // joinable std::thread terminates the program.
    if (thread_.joinable()) {
        if (!done_)
            return;
        thread_.join();
    }
    stopping_ = false;
    done_ = false;
    sent_ = 0;
    const bool repeat = once.isEmpty();
    const QByteArray chunk = repeat ? noise(64 * 1024) : once;
    thread_ = std::thread([this, chunk, repeat] { run(chunk, repeat); });
}

void LineFlood::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

void LineFlood::run(QByteArray chunk, bool repeat)
{
    qsizetype offset = 0;
    while (!stopping_) {
        pollfd pfd{pty_.master, POLLOUT, 0};
        // The 50 ms timeout lets run see stopping_ even when nobody reads the near side.
        if (::poll(&pfd, 1, 50) <= 0 || !(pfd.revents & POLLOUT))
            continue;
        const ssize_t n = ::write(pty_.master, chunk.constData() + offset, size_t(chunk.size() - offset));
        if (n <= 0)
            continue;
        sent_ += n;
        offset += n;
        if (offset == chunk.size()) {
            if (!repeat)
                break;
            offset = 0;
        }
    }
    done_ = true;
}

QByteArray LineFlood::noise(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = i % 61 == 60 ? '\n' : char('0' + i % 43);
    return bytes;
}

int LineFlood::queuedAtDevice() const
{
    int queued = 0;
    return pty_.slave >= 0 && ::ioctl(pty_.slave, FIONREAD, &queued) == 0 ? queued : 0;
}

} // namespace olmar::sim
