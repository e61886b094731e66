#pragma once
// One unit reached from the command line: the same connection, connect, full read,
// operations and disconnect as the window's, with message boxes answered from the command's
// options and the log shown on standard error. No widget anywhere.

#include "core/connection/Clock.h"
#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "core/connection/Dialogs.h"
#include "core/connection/EventLog.h"
#include "core/device/DeviceValues.h"
#include "ctl/ExitStatus.h"
#include "ctl/TerminalLog.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace olmar::ctl {

// The options every command takes.
struct CommonOptions {
    QString port;
    int speed = 9600;
    QString phone;
    QString logFile; // empty: "Log.txt" where the window keeps it
    bool quiet = false;
    QString unit; // the name put before every line
};

// The message boxes of the operations: shown as lines on standard error; the write's
// question is answered by the command, which has asked the user already (or was told --yes).
class CtlDialogs final : public Dialogs {
public:
    explicit CtlDialogs(TerminalLog &terminal) : terminal_(terminal) {}
    void information(const QString &text, const QString &caption) override;
    bool question(const QString &text, const QString &caption) override;
    void error(const QString &text) override;

    bool answerYes = false;
    QString lastError;

private:
    TerminalLog &terminal_;
};

// What the session's port tells it, and what it tells the port.
struct PortState {
    bool opened = false;        // an opening succeeded
    bool stopped = false;       // a stop signal came: the exchange in progress ends
    bool disconnecting = false; // the closing exchange may use the line again
    QString signalName;
};

class UnitSession {
public:
    explicit UnitSession(const CommonOptions &options);
    ~UnitSession();

    // Opens the port, dials for --phone, and reads every setting. ExitOk when the unit's
    // values are in `device`; otherwise the status of what failed, with nothing left open.
    ExitStatus connect();
    // Runs one operation as the window's button does. False when it ended with an error or
    // the connection is gone afterwards.
    bool run(OperationId id, const TMyProcType &operation);
    bool connected() const;
    // A stop signal (Ctrl+C) came: the command ends with ExitStopped after the disconnect.
    bool stopped() const { return port_.stopped; }
    // The stop signal's name ("SIGINT"); empty while none came.
    QString stopSignalName() const { return port_.signalName; }
    // "Отключиться": takes the unit out of its service mode, hangs up a modem call, closes
    // the port. Does nothing when not connected.
    void disconnect();

    Connection &connection() { return *connection_; }
    EventLog &log() { return log_; }
    TerminalLog &terminal() { return terminal_; }
    CtlDialogs &dialogs() { return dialogs_; }
    DeviceValues device;

private:
    CommonOptions options_;
    SystemClock clock_;
    TerminalLog terminal_;
    EventLog log_;
    CtlDialogs dialogs_;
    QString iniPath_;
    PortState port_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<ConnectionControl> control_;
};

// The speeds the port takes.
const QList<int> &portSpeeds();

} // namespace olmar::ctl
