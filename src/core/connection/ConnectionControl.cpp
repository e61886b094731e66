#include "core/connection/ConnectionControl.h"

#include "core/config/ConnectionSettings.h"
#include "core/config/IniFile.h"
#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/serial/PortAccess.h"
#include "core/serial/QtComPort.h"

#include <exception>

namespace olmar {

namespace {
const QString kCaptionConfigurator = QStringLiteral("Конфигуратор ОЛМАР-7");
const QString kCaptionReading = QStringLiteral("Считывание данных");
} // namespace

ConnectionControl::ConnectionControl(Connection &connection, ConnectHooks hooks)
    : c_(connection), hooks_(std::move(hooks)), dialling_(connection)
{
    QObject::connect(&c_.Timer1, &QTimer::timeout, &c_.Timer1, [this] { c_.guarded([this] { Timer1Timer(); }); });
}

bool ConnectionControl::SetComPort()
{
    EventLog &log = c_.log();
    const std::optional<QString> name = hooks_.selectedPort();
    if (!name) {
        c_.dialogs().information(QStringLiteral("Выберите COM-порт!"), kCaptionConfigurator);
        log._Outlog(QStringLiteral("Выберите COM-порт!"), clRed);
        return false;
    }
    ComPort &port = c_.newPort();
    static const BaudRate rates[] = {BaudRate::br1200, BaudRate::br2400, BaudRate::br4800,
                                     BaudRate::br9600, BaudRate::br19200};
    const int index = hooks_.speedIndex();
    if (index >= 0 && index < 5)
        port.settings().baudRate = rates[index];
    port.settings().port = *name;

    const LineControl lines = readLineControl(IniFile(hooks_.iniPath()));
    port.settings().controlDtr = lines.dtrOn();
    port.settings().controlRts = lines.rtsOn();
    log.WriteToLog(QStringLiteral(" --- Connect to Com: ") + *name + QStringLiteral("; Speed: ")
                   + hooks_.speedText() + QStringLiteral("; DTR: ") + lines.dtr + QStringLiteral("; RTS: ")
                   + lines.rts);

    try {
        port.Close();
        port.Open();
        c_.portOpened = true;
        return true;
    } catch (const std::exception &e) {
        c_.portOpened = false;
        c_.releasePort();
        c_.dialogs().information(QStringLiteral("Не удалось открыть COM-порт!"), kCaptionReading);
        log._Outlog(QStringLiteral("Не удалось открыть COM-порт!"), clRed);
        if (const auto *portError = dynamic_cast<const EComPort *>(&e)) {
            const QString hint = openFailureHint(QtComPort::deviceLocation(*name), portError->systemError());
            if (!hint.isEmpty())
                log._Outlog(hint, clRed);
        }
        return false;
    }
}

void ConnectionControl::Button12Click()
{
    if (c_.busy()) {
        // "Подключиться" is usable again while the modem hangs up: connect once it has.
        c_.afterOperation = [this] { Button12Click(); };
        return;
    }
    c_.portLost = false;
    if (!hooks_.SaveToIni())
        return;
    std::exception_ptr error;
    {
        BusyCursorScope busy(c_);
        TabsLock tabs(c_);
        ExchangeScope scope(c_);
        try {
            connectSequence();
        } catch (const std::exception &) {
            // Any other failure of the connect makes "Подключиться" usable again, and leaves
            // no keep-alive running for a connection that is not there. The error itself
            // (a port error, a value of the unit that cannot be converted) still reaches the
            // caller's error box once the connect has cleaned up: it never ends in silence.
            c_.modemConnected = false;
            c_.stopKeepAlive();
            c_.setLink(Link::NotConnected);
            error = std::current_exception();
        }
    }
    c_.runAfterOperation();
    if (error)
        std::rethrow_exception(error);
}

void ConnectionControl::connectSequence()
{
    EventLog &log = c_.log();
    c_.setLink(Link::Connecting);
    if (!SetComPort()) {
        log._Outlog(QStringLiteral("Соединение по СОМ - порту не установлено!"), clRed);
        c_.setLink(Link::NotConnected);
        return;
    }
    log._Outlog(QStringLiteral("Соединение по СОМ - порту установлено"), clBlue);
    if (c_.TypeConnect == ConnectionType::Gsm) {
        if (dialling_.ConnectToPhone(hooks_.phone())) {
            c_.modemConnected = true;
            hooks_.ReadAllParam();
            if (c_.portLost)
                return; // the modem hung up during the read: the connection is already down
            c_.Timer1.start();
            c_.setLink(Link::Modem);
        } else {
            c_.setLink(Link::NotConnected);
        }
    } else if (c_.TypeConnect == ConnectionType::Line) {
        if (hooks_.ReadAllParam()) {
            c_.setLink(Link::Line);
        } else {
            endFailedDirectConnect();
        }
    } else {
        // No connection type chosen: nothing can be connected, so the port goes again.
        endFailedDirectConnect();
    }
}

void ConnectionControl::endFailedDirectConnect()
{
    c_.setLink(Link::NotConnected);
    c_.stopKeepAlive();
    c_.releasePort();
    c_.portOpened = false;
    c_.log()._Outlog(QStringLiteral("Соединение по СОМ - порту завершено!"), clRed);
}

void ConnectionControl::ExitForm()
{
    {
        // The disconnect holds the port like an operation: the tabs wait for it, and a
        // close or a connect asked for meanwhile runs after it.
        ExchangeScope scope(c_);
        TabsLock tabs(c_);
        c_.setLink(Link::Disconnecting);
        dialling_.ExitForm();
    }
    c_.runAfterOperation();
}

void ConnectionControl::Button14Click()
{
    c_.setLink(Link::Disconnecting);
    c_.setBusyCursor(true);
    if (c_.keepAliveBusy == 1) {
        c_.pending.operation = [this] { ExitForm(); };
        c_.pending.disconnect = true;
        return;
    }
    if (c_.operationsRunning > 0) {
        // An exchange holds the port: disconnect once it has ended.
        c_.afterOperation = [this] {
            BusyCursorScope busy(c_);
            ExitForm();
        };
        return;
    }
    BusyCursorScope busy(c_);
    ExitForm();
}

void ConnectionControl::Timer1Timer()
{
    EventLog &log = c_.log();
    c_.keepAliveBusy = 1;
    c_.stopKeepAlive();
    bool runPending = true;
    std::exception_ptr error;
    try {
        if (c_.portIsOpen()) {
            c_.write(QStringLiteral("date\r\n"));
            QString sOut;
            bool rez = false;
            c_.readers().Readotv_timer(3, sOut, rez);
            if (rez) {
                log.WriteToLog(QStringLiteral("Получен ответ от таймера. Дата прибора:  ") + sOut);
            } else {
                log.WriteToLog(QStringLiteral("Получен некорректный ответ от таймера. Дата прибора:  ") + sOut);
                if (c_.NoCarier(sOut))
                    runPending = false;
            }
        }
    } catch (const std::exception &) {
        log.WriteToLog(QStringLiteral("Ошибка открытия порта!"));
        log._Outlog(QStringLiteral("Ошибка открытия порта!"), clRed);
        runPending = false;
    }
    // An operation that waited is dropped when the tick failed, but a disconnect the user
    // asked for still runs: it ends the connection cleanly whatever state the link is in.
    if (runPending || c_.pending.disconnect) {
        c_.keepAliveBusy = 0;
        if (c_.pending.operation) {
            {
                ExchangeScope scope(c_);
                try {
                    c_.pending.operation();
                } catch (...) {
                    error = std::current_exception();
                }
            }
        }
    }
    // Finally, whatever happened: the slot is empty and the operation's button comes back,
    // also when the operation ended with an error, as it does for one that was not deferred.
    c_.keepAliveBusy = 0;
    if (!c_.pending.disconnect)
        c_.restartKeepAlive();
    c_.pending = PendingOperation();
    c_.endOperation();
    c_.setBusyCursor(false);
    c_.runAfterOperation();
    if (error)
        std::rethrow_exception(error);
}

bool ConnectionControl::FormClose()
{
    if (closed_)
        return true;
    closeQueued_ = false;
    if (c_.busy()) {
        // An exchange holds the port: the window closes, with the disconnect, once it ends.
        closeRequested_ = true;
        c_.setBusyCursor(true);
        return false;
    }
    closeRequested_ = false;
    {
        BusyCursorScope busy(c_);
        ExitForm();
    }
    if (!c_.portLost && c_.port() && c_.portOpened)
        c_.releasePort();
    closed_ = true;
    return true;
}

void ConnectionControl::setCloseLater(std::function<void()> closeLater)
{
    closeLater_ = std::move(closeLater);
    c_.onIdle = [this] {
        if (closeRequested_ && !closeQueued_ && closeLater_) {
            closeQueued_ = true;
            closeLater_();
        }
    };
}

} // namespace olmar
