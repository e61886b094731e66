#include "core/connection/Connection.h"

#include "core/connection/BusyCursor.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace olmar {

void setControlEnabled(QWidget *control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

Connection::Connection(Clock &clock, EventLog &log, Dialogs &dialogs, ComPortFactory factory)
    : clock_(clock), log_(log), dialogs_(dialogs), factory_(std::move(factory)),
      readers_([this] { return port_.get(); }, clock, log)
{
}

ComPort &Connection::newPort()
{
    releasePort();
    port_ = factory_();
    if (!port_)
        throw std::runtime_error("No serial port available");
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

void Connection::stopKeepAlive()
{
    if (controls_.Timer1)
        controls_.Timer1->stop();
}

void Connection::restartKeepAlive()
{
    if (modemConnected && controls_.Timer1)
        controls_.Timer1->start();
}

void Connection::ExecuteReadOrWrite(QAbstractButton *ButtonPointer, const TMyProcType &FuncPointer1)
{
    if (ButtonPointer)
        ButtonPointer->setEnabled(false);
    if (keepAliveBusy == 1) {
        // A keep-alive exchange holds the port: the tick runs the operation after it.
        busyCursorOn();
        pending.operation = FuncPointer1;
        pending.button = ButtonPointer;
        return;
    }
    busyCursorOn();
    std::exception_ptr error;
    {
        ExchangeScope scope(*this);
        struct Restore {
            Connection &c;
            QPointer<QAbstractButton> button;
            ~Restore()
            {
                if (button && !c.portLost)
                    button->setEnabled(true);
                busyCursorOff();
                if (c.controls_.mainWindow)
                    c.controls_.mainWindow->setEnabled(true);
            }
        } restore{*this, ButtonPointer};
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
    setControlEnabled(controls_.Button12, true);
    setControlEnabled(controls_.Button14, false);
    setControlEnabled(controls_.Edit2, true);
    if (controls_.SetButtonEnable)
        controls_.SetButtonEnable(false);
    stopKeepAlive();
    setControlEnabled(controls_.RadioGroup1, true);
    portLost = true;
    releasePort();
    return true;
}

void Connection::guarded(const std::function<void()> &work)
{
    try {
        work();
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
    Exchange result;
    write(request);
    readers_.Readotv(time_otv, result.answer, result.ok);
    if (result.ok) {
        result.value = answerValue(result.answer);
        return result;
    }
    if (!failureMessage.isEmpty())
        log_._Outlog(failureMessage, clRed);
    result.carrierLost = NoCarier(result.answer);
    return result;
}

OperationFrame::OperationFrame(Connection &connection, bool disableTabs)
    : connection_(connection), disableTabs_(disableTabs)
{
    connection_.stopKeepAlive();
    if (disableTabs_)
        setControlEnabled(connection_.controls().PageControl1, false);
}

OperationFrame::~OperationFrame()
{
    connection_.restartKeepAlive();
    if (disableTabs_)
        setControlEnabled(connection_.controls().PageControl1, true);
}

} // namespace olmar
