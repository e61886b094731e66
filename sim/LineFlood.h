#pragma once
// A line that never stops sending, as a faulty adapter or a network serial bridge can be: a
// pseudo-terminal whose far side a thread of its own fills as fast as the near side takes
// the bytes. The near side (devicePath) is opened like any COM port.

#include "RawPty.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

namespace olmar::sim {

class LineFlood {
public:
    LineFlood();
    ~LineFlood();
    LineFlood(const LineFlood &) = delete;
    LineFlood &operator=(const LineFlood &) = delete;

    // False when no pseudo-terminal could be made.
    bool ok() const { return pty_.failure == nullptr; }
    QString devicePath() const { return QString::fromLocal8Bit(pty_.name); }

    // Starts sending without end; does nothing while it sends.
    void start() { startSending({}); }
    // Starts sending these bytes once, as fast as the near side takes them (bytesSent
    // reaches their size); does nothing while it sends.
    void send(const QByteArray &bytes) { startSending(bytes); }
    // Stops sending and waits for the sending thread to end.
    void stop();
    // Bytes the near side has been handed so far.
    qint64 bytesSent() const { return sent_.load(); }
    // Bytes handed to the near side that its user has not read yet.
    int queuedAtDevice() const;

    // What a flooding line sends: printable noise with a line end now and then, so that it
    // looks like a garbled answer rather than a run of one byte.
    static QByteArray noise(qsizetype size);

private:
    void startSending(const QByteArray &once);
    void run(QByteArray chunk, bool repeat);

    RawPty pty_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<bool> done_{false}; // the sending thread has ended
};

} // namespace olmar::sim
