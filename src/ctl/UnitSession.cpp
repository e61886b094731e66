#include "ctl/UnitSession.h"

#include "core/config/ConnectionSettings.h"
#include "core/config/FileLocations.h"
#include "core/connection/StopSignals.h"
#include "core/device/FullRead.h"
#include "core/serial/QtComPort.h"

#include <QCoreApplication>
#include <QDir>

namespace olmar::ctl {

namespace {

// The real port, telling the session whether an opening succeeded (a connect that fails
// before the port opened and one that fails at the unit's end have different statuses), and
// ending the exchange in progress once the user stopped the program: every read and write
// then fails like a vanished device, until the disconnect that follows may use the line.
class TrackedPort final : public ComPort {
public:
    explicit TrackedPort(PortState &state) : state_(state) {}
    void Open() override
    {
        port_.settings() = settings();
        port_.Open();
        state_.opened = true;
    }
    void Close() override { port_.Close(); }
    bool Connected() const override { return port_.Connected(); }
    int WriteStr(const QString &str) override
    {
        checkStop();
        return port_.WriteStr(str);
    }
    int Read(QByteArray &buffer, int count) override
    {
        checkStop();
        return port_.Read(buffer, count);
    }
    void ClearBuffer(bool input, bool output) override { port_.ClearBuffer(input, output); }

private:
    void checkStop() const
    {
        if (state_.stopped && !state_.disconnecting)
            throw EComPort(EComPort::ReadFailed, QStringLiteral("stopped by %1").arg(state_.signalName));
    }
    QtComPort port_;
    PortState &state_;
};

FileLocations programFileLocations()
{
    return chooseFileLocations(QCoreApplication::applicationDirPath(), userConfigFolder(), userStateFolder());
}

} // namespace

const QList<int> &portSpeeds()
{
    static const QList<int> speeds{1200, 2400, 4800, 9600, 19200};
    return speeds;
}

void CtlDialogs::information(const QString &text, const QString &caption)
{
    terminal_.note(caption + QStringLiteral(": ") + text);
}

bool CtlDialogs::question(const QString &, const QString &) { return answerYes; }

void CtlDialogs::error(const QString &text)
{
    lastError = text;
    terminal_.error(text);
}

UnitSession::UnitSession(const CommonOptions &options)
    : options_(options), terminal_(options.quiet, options.unit),
      log_(clock_, options.logFile.isEmpty() ? programFileLocations().logFolder : QString()), dialogs_(terminal_)
{
    if (!options.logFile.isEmpty())
        log_.setLogFile(options.logFile);
    if (!options.unit.isEmpty())
        log_.setMessagePrefix(options.unit + QStringLiteral(": "));
    terminal_.follow(log_.lines());
    // The port's DTR and RTS come from the window's configuration file, as for the window.
    iniPath_ = QDir(programFileLocations().iniFolder).filePath(kIniFileName);

    connection_ = std::make_unique<Connection>(clock_, log_, dialogs_, [this] {
        return std::unique_ptr<ComPort>(new TrackedPort(port_));
    });
    connection_->TypeConnect = options.phone.isEmpty() ? ConnectionType::Line : ConnectionType::Gsm;

    ConnectHooks hooks;
    hooks.SaveToIni = [] { return true; }; // the window's saved choice stays as it was
    hooks.selectedPort = [this]() -> std::optional<QString> { return options_.port; };
    hooks.speedIndex = [this] { return int(portSpeeds().indexOf(options_.speed)); };
    hooks.speedText = [this] { return QString::number(options_.speed); };
    hooks.iniPath = [this] { return iniPath_; };
    hooks.phone = [this] { return options_.phone; };
    hooks.ReadAllParam = [this] { return ReadAllParam(*connection_, device); };
    control_ = std::make_unique<ConnectionControl>(*connection_, std::move(hooks));

    QObject::connect(&StopSignals::install(), &StopSignals::stopRequested, &terminal_, [this](int signalNumber) {
        if (port_.stopped)
            return;
        port_.stopped = true;
        port_.signalName = StopSignals::signalName(signalNumber);
        terminal_.error(QStringLiteral("stopped by %1: ending the exchange in progress").arg(port_.signalName));
    });
}

UnitSession::~UnitSession()
{
    disconnect();
    if (connection_)
        connection_->releasePort();
}

ExitStatus UnitSession::connect()
{
    connection_->guarded([this] { control_->Button12Click(); });
    if (connected() && device.FullReadOk && !port_.stopped)
        return ExitOk;
    const bool opened = port_.opened;
    disconnect();
    connection_->releasePort();
    if (port_.stopped)
        return ExitStopped;
    if (!opened) {
        terminal_.error(QStringLiteral("cannot open the port %1").arg(options_.port));
        return ExitPortNotOpened;
    }
    terminal_.error(options_.phone.isEmpty() ? QStringLiteral("the unit does not answer on %1").arg(options_.port)
                                             : QStringLiteral("no connection to the unit at %1").arg(options_.phone));
    return ExitNoAnswer;
}

bool UnitSession::run(OperationId id, const TMyProcType &operation)
{
    // As the window runs an operation: an error raised on the way is shown and ends it.
    bool ended = false;
    connection_->guarded([&] {
        connection_->ExecuteReadOrWrite(id, operation);
        ended = true;
    });
    return ended && connected() && !port_.stopped;
}

bool UnitSession::connected() const { return connection_->state().connected() && connection_->portIsOpen(); }

void UnitSession::disconnect()
{
    if (!connection_ || !connection_->state().connected())
        return;
    // Stopped or not, the unit leaves its service mode and a modem call is hung up.
    port_.disconnecting = true;
    connection_->guarded([this] { control_->Button14Click(); });
    connection_->stopKeepAlive();
    connection_->releasePort();
}

} // namespace olmar::ctl
