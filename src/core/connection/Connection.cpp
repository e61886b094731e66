#include "core/connection/Connection.h"

#include "core/connection/Dialogs.h"
#include "core/values/ValueChecks.h"

#include <exception>

namespace olmar {

Connection::Connection(Clock &clock, EventLog &log, Dialogs &dialogs, ComPortFactory factory)
    : clock_(clock), log_(log), dialogs_(dialogs), factory_(std::move(factory)),
      readers_([this] { return port_.get(); }, clock, log)
{
    // A precise timer: the next tick comes 10 s after the end of the last tick or
    // operation, not up to half a second early.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(KeepAliveIntervalMs);
}

void Connection::setView(ConnectionView *view)
{
    view_ = view;
    showState();
}

void Connection::showState()
{
    if (view_)
        view_->showConnectionState(state_);
}

void Connection::setLink(Link link)
{
    if (state_.link == link)
        return;
    state_.link = link;
    showState();
}

void Connection::setBusyCursor(bool on)
{
    if (state_.busyCursor == on)
        return;
    state_.busyCursor = on;
    showState();
}

void Connection::endOperation()
{
    if (!state_.operation)
        return;
    state_.operation.reset();
    showState();
}

void Connection::lockTabs()
{
    if (tabLocks_++ == 0) {
        state_.tabsLocked = true;
        showState();
    }
}

void Connection::unlockTabs()
{
    if (tabLocks_ > 0 && --tabLocks_ == 0) {
        state_.tabsLocked = false;
        showState();
    }
}

ComPort &Connection::newPort()
{
    releasePort();
    port_ = factory_();
    if (!port_)
        throw std::runtime_error("No serial port available");
    // Only an exchange on the port waits for what arrives; between exchanges the port
    // keeps no more than its input queue holds.
    port_->setAnswerAwaited([this] { return busy(); });
    return *port_;
}

void Connection::closePort()
{
    if (!port_)
        return;
    try {
        port_->Close();
    } catch (const std::exception &) {
        // a port that cannot even be closed is closed as far as the program is concerned
    }
}

void Connection::releasePort()
{
    closePort();
    port_.reset();
}

void Connection::stopKeepAlive() { Timer1.stop(); }

void Connection::restartKeepAlive()
{
    if (modemConnected)
        Timer1.start();
}

void Connection::ExecuteReadOrWrite(OperationId operation, const TMyProcType &FuncPointer1)
{
    state_.operation = operation;
    showState();
    if (keepAliveBusy == 1) {
        // A keep-alive exchange holds the port: the tick runs the operation after it.
        setBusyCursor(true);
        pending.operation = FuncPointer1;
        pending.disconnect = false;
        return;
    }
    setBusyCursor(true);
    std::exception_ptr error;
    {
        ExchangeScope scope(*this);
        struct Restore {
            Connection &c;
            ~Restore()
            {
                c.state_.operation.reset();
                c.state_.busyCursor = false;
                c.showState();
            }
        } restore{*this};
        try {
            FuncPointer1();
        } catch (...) {
            error = std::current_exception();
        }
    }
    // A disconnect asked for meanwhile runs now, then the operation's error goes on.
    runAfterOperation();
    if (error)
        std::rethrow_exception(error);
}

void Connection::runAfterOperation()
{
    if (busy())
        return;
    if (afterOperation) {
        const TMyProcType next = std::move(afterOperation);
        afterOperation = nullptr;
        next();
    }
    if (!busy() && onIdle)
        onIdle();
}

bool Connection::NoCarier(const QString &Str)
{
    portLost = false;
    if (!Readers::containsMarker(Str, QStringLiteral("NO CARRIER")))
        return false;
    modemConnected = false;
    log_._Outlog(QStringLiteral("Соединение прервано! Модем положил трубку!"), clRed);
    setLink(Link::NotConnected);
    stopKeepAlive();
    portLost = true;
    releasePort();
    return true;
}

void Connection::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EConvertError &e) {
        dialogs_.error(e.message()); // the whole text, also past a NUL the unit sent
    } catch (const std::exception &e) {
        dialogs_.error(QString::fromStdString(e.what()));
    }
}

void Connection::write(const QString &text)
{
    if (!port_)
        throw EComPort(EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    port_->WriteStr(text);
}

Connection::Exchange Connection::exchange(const QString &request, int time_otv,
                                          const QString &failureMessage)
{
    Exchange result = exchangeUnchecked(request, time_otv);
    if (result.ok)
        return result;
    if (!failureMessage.isEmpty())
        log_._Outlog(failureMessage, clRed);
    result.carrierLost = NoCarier(result.answer);
    return result;
}

Connection::Exchange Connection::exchangeUnchecked(const QString &request, int time_otv)
{
    Exchange result;
    write(request);
    readers_.Readotv(time_otv, result.answer, result.ok);
    if (result.ok)
        result.value = answerValue(result.answer);
    return result;
}

OperationFrame::OperationFrame(Connection &connection, bool disableTabs)
    : connection_(connection), disableTabs_(disableTabs)
{
    connection_.stopKeepAlive();
    if (disableTabs_)
        connection_.lockTabs();
}

OperationFrame::~OperationFrame()
{
    connection_.restartKeepAlive();
    if (disableTabs_)
        connection_.unlockTabs();
}

} // namespace olmar
