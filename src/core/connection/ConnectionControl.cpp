#include "core/connection/ConnectionControl.h"

#include "core/config/IniFile.h"
#include "core/connection/BusyCursor.h"
#include "core/connection/Connection.h"
#include "gui/widgets/Dialogs.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

namespace olmar {

namespace {
const QString kCaptionConfigurator = QStringLiteral("Конфигуратор ОЛМАР-7");
const QString kCaptionReading = QStringLiteral("Считывание данных");
const QString kSection = QStringLiteral("GSMSET");
} // namespace

ConnectionControl::ConnectionControl(Connection &connection, ConnectHooks hooks)
    : c_(connection), hooks_(std::move(hooks)), dialling_(connection)
{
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

    const IniFile ini(hooks_.iniPath());
    const QString dtr = ini.readString(kSection, QStringLiteral("DTR"), QStringLiteral("0"));
    const QString rts = ini.readString(kSection, QStringLiteral("RTS"), QStringLiteral("0"));
    port.settings().controlDtr = dtr == QStringLiteral("1");
    port.settings().controlRts = rts == QStringLiteral("1");
    log.WriteToLog(QStringLiteral(" --- Connect to Com: ") + *name + QStringLiteral("; Speed: ")
                   + hooks_.speedText() + QStringLiteral("; DTR: ") + dtr + QStringLiteral("; RTS: ") + rts);

    try {
        port.Close();
        port.Open();
        c_.portOpened = true;
        return true;
    } catch (const std::exception &) {
        c_.portOpened = false;
        c_.releasePort();
        c_.dialogs().information(QStringLiteral("Не удалось открыть COM-порт!"), kCaptionReading);
        log._Outlog(QStringLiteral("Не удалось открыть COM-порт!"), clRed);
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
    busyCursorOn();
    setControlEnabled(c_.controls().PageControl1, false);
    {
        ExchangeScope scope(c_);
        try {
            connectSequence();
        } catch (const std::exception &) {
            // Any other failure of the connect only makes "Подключиться" usable again.
            setControlEnabled(c_.controls().Button12, true);
        }
    }
    busyCursorOff();
    setControlEnabled(c_.controls().PageControl1, true);
    c_.runAfterOperation();
}

void ConnectionControl::connectSequence()
{
    const ConnectionControls &ui = c_.controls();
    EventLog &log = c_.log();
    setControlEnabled(ui.Button12, false);
    if (!SetComPort()) {
        log._Outlog(QStringLiteral("Соединение по СОМ - порту не установлено!"), clRed);
        setControlEnabled(ui.Button12, true);
        return;
    }
    log._Outlog(QStringLiteral("Соединение по СОМ - порту установлено"), clBlue);
    const QString type = ui.connectionType();
    if (type == QStringLiteral("gsm")) {
        if (dialling_.ConnectToPhone(hooks_.phone())) {
            c_.modemConnected = true;
            hooks_.ReadAllParam();
            if (c_.portLost)
                return; // the modem hung up during the read: the connection is already down
            ui.SetButtonEnable(true);
            if (ui.Timer1)
                ui.Timer1->start();
            setControlEnabled(ui.RadioGroup1, false);
            setControlEnabled(ui.Button14, true);
        } else {
            setControlEnabled(ui.Button12, true);
        }
    } else if (type == QStringLiteral("line")) {
        if (hooks_.ReadAllParam()) {
            setControlEnabled(ui.Button14, true);
            ui.SetButtonEnable(true);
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
    const ConnectionControls &ui = c_.controls();
    setControlEnabled(ui.Button12, true);
    setControlEnabled(ui.Button14, false);
    setControlEnabled(ui.Edit2, true);
    ui.SetButtonEnable(false);
    c_.stopKeepAlive();
    setControlEnabled(ui.RadioGroup1, true);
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
        QWidget *tabs = c_.controls().PageControl1;
        setControlEnabled(tabs, false);
        struct TabsBack {
            QWidget *tabs;
            ~TabsBack() { setControlEnabled(tabs, true); }
        } tabsBack{tabs};
        dialling_.ExitForm();
    }
    c_.runAfterOperation();
}

void ConnectionControl::Button14Click()
{
    setControlEnabled(c_.controls().Button14, false);
    busyCursorOn();
    if (c_.keepAliveBusy == 1) {
        c_.pending.operation = [this] { ExitForm(); };
        c_.pending.button = c_.controls().Button14;
        return;
    }
    if (c_.operationsRunning > 0) {
        // An exchange holds the port: disconnect once it has ended.
        c_.afterOperation = [this] {
            BusyCursorScope busy;
            ExitForm();
        };
        return;
    }
    BusyCursorScope busy;
    ExitForm();
}

void ConnectionControl::Timer1Timer()
{
    const ConnectionControls &ui = c_.controls();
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
    if (runPending) {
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
            // The button comes back also when the operation ended with an error, as it
            // does for an operation that was not deferred.
            if (c_.pending.button == ui.Button14) {
                setControlEnabled(ui.Button14, false);
                setControlEnabled(ui.Button12, true);
                busyCursorOff();
            } else if (c_.pending.button) {
                c_.pending.button->setEnabled(true);
            }
            c_.pending.operation = nullptr;
        }
    }
    // Finally, whatever happened.
    c_.keepAliveBusy = 0;
    c_.pending.operation = nullptr;
    const bool disconnected = c_.pending.button && c_.pending.button == ui.Button14;
    if (!disconnected)
        c_.restartKeepAlive();
    c_.pending.button = nullptr;
    busyCursorOff();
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
        busyCursorOn();
        return false;
    }
    closeRequested_ = false;
    {
        BusyCursorScope busy;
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
