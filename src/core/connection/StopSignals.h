#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace olmar {

// Catches SIGTERM, SIGINT and SIGHUP. The first of them is delivered as stopRequested()
// through the event loop, so the program stops as its own close does: the exchange in
// progress ends, a modem call is hung up, the port is closed. A second one ends the process
// at once with status 128 + its number, for a program that does not stop quickly enough.
//
// The handler only writes the signal's number into a pipe (async-signal-safe); a socket
// notifier on the pipe's other end emits the signal from the event loop.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers on the first call and returns the one object that reports them.
    // Needs a QCoreApplication; the object is a child of it.
    static StopSignals &install();

    // "SIGTERM", "SIGINT", "SIGHUP", or "сигнал N" for any other number.
    static QString signalName(int signalNumber);

signals:
    void stopRequested(int signalNumber);

private:
    explicit StopSignals(int readFd);
    void readPipe();

    int readFd_;
    QSocketNotifier *notifier_;
};

} // namespace olmar
