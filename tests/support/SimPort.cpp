#include "SimPort.h"

namespace olmartest {

using olmar::EComPort;

olmar::ComPortFactory SimPortHub::factory()
{
    return [this]() -> std::unique_ptr<olmar::ComPort> {
        ++portsMade;
        return std::make_unique<SimPort>(*this);
    };
}

SimPort::~SimPort()
{
    if (open_)
        --hub_.portsOpen;
}

void SimPort::Open()
{
    if (open_)
        return;
    hub_.log << QStringLiteral("Open ") + settings().port;
    if (hub_.failOpen)
        throw EComPort(EComPort::OpenFailed, QStringLiteral("Unable to open com port"), hub_.openError);
    if (hub_.portsOpen > 0)
        throw EComPort(EComPort::OpenFailed, QStringLiteral("Unable to open com port"), 5);
    open_ = true;
    ++hub_.portsOpen;
    // A freshly opened port starts empty: what arrived while no port listened is lost.
    hub_.link.dropArrived(hub_.clock.elapsedMs());
}

void SimPort::Close()
{
    if (!open_)
        return;
    hub_.log << QStringLiteral("Close");
    open_ = false;
    --hub_.portsOpen;
}

void SimPort::requireOpen() const
{
    if (!open_)
        throw EComPort(EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
}

void SimPort::failVanished(EComPort::Code code, const QString &message)
{
    // As the real port: the object stays open, and every later read or write fails too.
    throw EComPort(code, message, hub_.vanishedError);
}

int SimPort::WriteStr(const QString &str)
{
    requireOpen();
    hub_.log << QStringLiteral("WriteStr ") + str;
    const QByteArray bytes = olmar::textToBytes(str);
    hub_.link.receive(bytes, hub_.clock.elapsedMs());
    if (hub_.link.vanished())
        failVanished(EComPort::WriteFailed, QStringLiteral("WriteFile function failed"));
    return int(bytes.size());
}

int SimPort::Read(QByteArray &buffer, int count)
{
    requireOpen();
    buffer = hub_.link.takeArrived(hub_.clock.elapsedMs(), qMax(0, count));
    if (hub_.link.vanished())
        failVanished(EComPort::ReadFailed, QStringLiteral("ReadFile function failed"));
    if (!buffer.isEmpty())
        hub_.log << QStringLiteral("Read %1").arg(buffer.size());
    return int(buffer.size());
}

void SimPort::ClearBuffer(bool input, bool output)
{
    if (!open_)
        return;
    if (hub_.link.vanished())
        failVanished(EComPort::PurgeFailed, QStringLiteral("PurgeComm function failed"));
    hub_.log << QStringLiteral("ClearBuffer%1%2").arg(input ? " input" : "", output ? " output" : "");
    if (input)
        hub_.link.dropArrived(hub_.clock.elapsedMs());
    // Output is handed to the far side as it is written: nothing waits to be purged.
}

} // namespace olmartest
