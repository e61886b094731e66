#pragma once
// The connection shared by every operation: the port object, the connection state, the
// answer readers, the operation runner, the operation frame, the request exchange and the
// lost-carrier tear-down.

#include "core/config/ConnectionSettings.h"
#include "core/connection/ConnectionState.h"
#include "core/connection/EventLog.h"
#include "core/connection/Readers.h"
#include "core/serial/ComPort.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace olmar {

class Dialogs;

// An operation of the main window, a method without arguments.
using TMyProcType = std::function<void()>;

// The keep-alive's period.
constexpr int KeepAliveIntervalMs = 10000;

// The one-operation slot: what a keep-alive tick runs after its own exchange.
struct PendingOperation {
    TMyProcType operation;
    bool disconnect = false; // "Отключиться" waits in the slot
};

class Connection {
public:
    Connection(Clock &clock, EventLog &log, Dialogs &dialogs, ComPortFactory factory);

    // The window that shows the state; none in tests of the core alone.
    void setView(ConnectionView *view);
    const ConnectionState &state() const { return state_; }
    void setLink(Link link);
    void setBusyCursor(bool on);
    // No operation runs or waits any more.
    void endOperation();
    // The tabs wait while any of the exchanges that lock them runs (they nest).
    void lockTabs();
    void unlockTabs();

    // The connection type chosen in the window ("TypeConnect").
    ConnectionType TypeConnect = ConnectionType::None;
    // Keep-alive timer, 10 s, started only for a modem connection.
    QTimer Timer1;

    Clock &clock() { return clock_; }
    EventLog &log() { return log_; }
    Dialogs &dialogs() { return dialogs_; }
    Readers &readers() { return readers_; }

    // ---- state -------------------------------------------------------------------------
    bool modemConnected = false; // modem connection flag
    int keepAliveBusy = 0;       // keep-alive busy flag
    PendingOperation pending;    // the one-operation slot
    bool portLost = false;       // set when NoCarier tore the connection down
    bool portOpened = false;     // set when the port opened at connect
    // Exchanges on the port that have not ended: operations, the connect, the disconnect.
    int operationsRunning = 0;
    // True while an exchange holds the port (a keep-alive tick or any of the above).
    bool busy() const { return keepAliveBusy == 1 || operationsRunning > 0; }

    ComPort *port() const { return port_.get(); }
    // Whether the port is open; no port object counts as not open.
    bool portIsOpen() const { return port_ && port_->Connected(); }
    // Makes a new port object with the defaults, releasing any object still held.
    ComPort &newPort();
    // Closes the port (errors ignored) and releases the object.
    void releasePort();
    // Closes the port, keeping the object; errors while closing are ignored.
    void closePort();

    // ---- runner ------------------------------------------------------------------------
    // Runs one operation of a button; defers it while a keep-alive exchange runs. The state
    // names the operation from the start until it has ended. An error raised by the
    // operation goes on to the caller after the clean-up.
    void ExecuteReadOrWrite(OperationId operation, const TMyProcType &FuncPointer1);
    // Once no exchange holds the port: runs afterOperation, then onIdle.
    void runAfterOperation();

    // An operation to run as soon as the running operation has ended (a disconnect
    // pressed while an operation waits for the unit).
    TMyProcType afterOperation;
    // Called whenever the last exchange on the port has ended (a close that waited).
    std::function<void()> onIdle;

    // True if Str shows a lost modem connection, after tearing the connection down.
    bool NoCarier(const QString &Str);

    // Runs work and shows the text of an error that escapes it in the error box, so that
    // no error crosses the event loop.
    void guarded(const std::function<void()> &work);

    // ---- request exchange ----------------------------------------------------------------
    struct Exchange {
        bool ok = false;          // the reader reported success
        bool carrierLost = false; // the answer showed "NO CARRIER" and the link was torn down
        QString answer;           // everything collected
        QString value;            // the answer before its first CR
    };
    // Writes the request and collects the answer with Readotv. On failure logs
    // failureMessage in red (when not empty) and runs the carrier check.
    Exchange exchange(const QString &request, int time_otv, const QString &failureMessage);
    // Writes the request and collects the answer with Readotv; logs nothing and leaves a
    // lost carrier to the caller (carrierLost stays false), for operations that report a
    // failure their own way.
    Exchange exchangeUnchecked(const QString &request, int time_otv);
    // Writes text to the open port.
    void write(const QString &text);

    // Starts Timer1 again when the modem connection is up.
    void restartKeepAlive();
    void stopKeepAlive();

private:
    Clock &clock_;
    EventLog &log_;
    Dialogs &dialogs_;
    ComPortFactory factory_;
    std::unique_ptr<ComPort> port_;
    Readers readers_;
    ConnectionView *view_ = nullptr;
    ConnectionState state_;
    int tabLocks_ = 0;
    void showState();
};

// Counts an exchange on the port for as long as it lives.
class ExchangeScope {
public:
    explicit ExchangeScope(Connection &connection) : connection_(connection) { ++connection_.operationsRunning; }
    ~ExchangeScope() { --connection_.operationsRunning; }
    ExchangeScope(const ExchangeScope &) = delete;
    ExchangeScope &operator=(const ExchangeScope &) = delete;

private:
    Connection &connection_;
};

// The frame every device operation runs in: stops Timer1 and locks the tabs when made;
// on every way out starts Timer1 again for a modem connection and unlocks the tabs.
class OperationFrame {
public:
    explicit OperationFrame(Connection &connection, bool disableTabs = true);
    ~OperationFrame();
    OperationFrame(const OperationFrame &) = delete;
    OperationFrame &operator=(const OperationFrame &) = delete;

private:
    Connection &connection_;
    bool disableTabs_;
};

// Locks the tabs for as long as it lives.
class TabsLock {
public:
    explicit TabsLock(Connection &connection) : connection_(connection) { connection_.lockTabs(); }
    ~TabsLock() { connection_.unlockTabs(); }
    TabsLock(const TabsLock &) = delete;
    TabsLock &operator=(const TabsLock &) = delete;

private:
    Connection &connection_;
};

// Shows the busy cursor for as long as it lives; the normal cursor comes back on every way
// out. On and off do not nest: off always brings the normal cursor back, as an operation
// deferred by the keep-alive may be switched on once and off twice.
class BusyCursorScope {
public:
    explicit BusyCursorScope(Connection &connection) : connection_(connection) { connection_.setBusyCursor(true); }
    ~BusyCursorScope() { connection_.setBusyCursor(false); }
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;

private:
    Connection &connection_;
};

} // namespace olmar
