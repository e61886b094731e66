// Handlers of the main window that start the connection and the device operations.
// Each catches what its work raises and shows it in the error box, so no error crosses
// the event loop.

#include "gui/MainForm.h"

#include "core/config/IniFile.h"
#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "core/connection/StopSignals.h"
#include "core/device/FullRead.h"
#include "core/device/correctors/CorrectorsDetect.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/correctors/CorrectorsWrite.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/sensors/SensorsWrite.h"
#include "core/device/settings/SettingsRead.h"
#include "core/device/settings/SettingsWrite.h"
#include "gui/UDateTimeEdit.h"
#include "core/device/service/Identity.h"
#include "core/device/service/ServiceProcedures.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/ServiceTab.h"
#include "gui/tabs/SettingsTab.h"
#include "gui/widgets/FormUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace olmar {

// Builds the connection and its runner. This must run before makeOperationTable and before any
// handler, since all of them dereference connection_ and control_. The hooks are lambdas, so
// ConnectionControl reads the panel's current port, speed and phone each time it asks, not values
// copied here.
void TForm1::makeConnection()
{
    connection_ = std::make_unique<Connection>(clock_, log_, dialogs_, comPortFactory_);
    Device.setPanel4Caption = [this](const QString &text) { setPanel4Caption(text); };

    ConnectHooks hooks;
    hooks.SaveToIni = [this] { return SaveToIni(); };
    // With an empty port list or no selection currentIndex is -1, which is reported as no port
    // rather than as an empty name.
    hooks.selectedPort = [this]() -> std::optional<QString> {
        if (CmbComNum->currentIndex() < 0)
            return std::nullopt;
        return CmbComNum->currentText();
    };
    hooks.speedIndex = [this] { return ComboBox1->currentIndex(); };
    // An unchosen speed gives an empty text, the same way selectedPort treats index -1.
    hooks.speedText = [this] { return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString(); };
    hooks.iniPath = [this] { return iniPath(); };
    hooks.phone = [this] { return Edit2->text(); };
    hooks.ReadAllParam = [this] { return olmar::ReadAllParam(*connection_, Device); };
    control_ = std::make_unique<ConnectionControl>(*connection_, std::move(hooks));
    // The close is queued on a zero-delay timer, so QWidget::close runs from the event loop after
    // the current handler has returned, not inside it.
    control_->setCloseLater([this] { QTimer::singleShot(0, this, &QWidget::close); });
}

// Pairs each operation button with its OperationId and its work. Every entry that uses the
// connection holds a reference to *connection_, so the table is valid only while that object
// lives.
void TForm1::makeOperationTable()
{
    Connection &c = *connection_;
    operations_ = {
        {Button1, OperationId::ReadParamConnect, [this, &c] { ReadParamConnect(c, Device); }},
        {Button2, OperationId::WriteParamConnect,
         [this, &c] {
             // The write names a value the list's editor holds half-filled when it starts.
             Device.settings.untakenEdit = TabSettings->untakenEditName();
             WriteParamConnect(c, Device.settings);
         }},
        {Button9, OperationId::ReadSensors, [this, &c] { ReadSensors(c, Device.sensors); }},
        {Button8, OperationId::ReadKorrector, [this, &c] { ReadKorrector(c, Device.correctors); }},
        {Button3, OperationId::ReadSerialNumb, [this, &c] { ReadSerialNumb(c, Device); }},
        {Button4, OperationId::WriteSerialNumb, [this, &c] { WriteSerialNumb(c, Device); }},
        {Button5, OperationId::ReadNameDevice, [this, &c] { ReadNameDevice(c, Device); }},
        {Button6, OperationId::WriteNameDevice, [this, &c] { WriteNameDevice(c, Device); }},
        {Button19, OperationId::ClearSettigs, [this, &c] { ClearSettigs(c, Device); }},
        {Button7, OperationId::ClearArchive, [&c] { ClearArchive(c); }},
        {Button15, OperationId::ParamModem, [&c] { ParamModem(c); }},
        {Button10, OperationId::WriteSensors, [this, &c] { WriteSensors(c, Device.sensors); }},
        {Button11, OperationId::WriteKorrector,
         [this, &c] {
             // As for Button2, the name of a cell edit the grid has not yet taken is handed to the
             // values before the write runs.
             Device.correctors.untakenEdit = TabCorrectors->untakenEditName();
             WriteKorrector(c, Device.correctors);
         }},
        {Button16, OperationId::AutoDetect, [this, &c] { AutoDetect(c, Device.correctors); }},
    };
}

// guarded catches what the run raises; the runner gets the id together with the work, not just the
// work.
void TForm1::runOperation(const OperationButton &operation)
{
    connection_->guarded([&] { connection_->ExecuteReadOrWrite(operation.id, operation.run); });
}

// The connection handlers only delegate to ConnectionControl, each wrapped in guarded so an error
// is shown instead of leaving the event loop.
void TForm1::Button12Click() { connection_->guarded([this] { control_->Button12Click(); }); }
void TForm1::Button14Click() { connection_->guarded([this] { control_->Button14Click(); }); }
void TForm1::Timer1Timer() { connection_->guarded([this] { control_->Timer1Timer(); }); }

// Only the clock row and the archive start row have a dialog; any other row returns without
// opening one. The dialog has no parent and deletes itself on close, and FDateTimeEdit is a
// QPointer, so it turns null once the dialog is gone. FormShow runs after show and fills the
// pickers.
void TForm1::VLESettingEditButtonClick()
{
    const int row = TabSettings->SelectedSettingRow;
    if (row != UnitClockRow && row != ArchiveStartRow)
        return;
    FDateTimeEdit = new TFDateTimeEdit({this, clock_, dialogs_, *connection_, Device}, row);
    FDateTimeEdit->show();
    FDateTimeEdit->FormShow();
}

namespace {
// Keeps a button off for as long as it lives.
class ButtonOff {
public:
    // The button is disabled on construction and enabled in the destructor, so it comes back both
    // when the work returns and when the stack unwinds. Copying is deleted so one button is never
    // enabled by two objects.
    explicit ButtonOff(QToolButton *button) : button_(button) { button_->setEnabled(false); }
    ~ButtonOff() { button_->setEnabled(true); }
    ButtonOff(const ButtonOff &) = delete;
    ButtonOff &operator=(const ButtonOff &) = delete;

private:
    QToolButton *button_;
};
} // namespace

// Any page other than the three named tabs counts as Settings.
PresetTab TForm1::activePresetTab() const
{
    const QWidget *page = PageControl1->currentWidget();
    if (page == TabSensors)
        return PresetTab::Sensors;
    if (page == TabCorrectors)
        return PresetTab::Correctors;
    if (page == TabService)
        return PresetTab::Service;
    return PresetTab::Settings;
}

void TForm1::ButtonDefValsClick()
{
    // off lives to the end of the function, past guarded, so the button stays disabled for the
    // whole load.
    ButtonOff off(ButtonDefVals);
    connection_->guarded([this] { loadPresets(IniFile(iniPath()), activePresetTab(), Device); });
}

void TForm1::ButtonSaveParamsClick()
{
    ButtonOff off(ButtonSaveParams);
    connection_->guarded([this] { savePresets(IniFile(iniPath()), activePresetTab(), Device, dialogs_); });
}

// Returns at the first tab that reports a blue value; the service tab is not asked.
bool TForm1::hasUnwrittenEdits() const
{
    return TabSettings->hasUnwrittenEdits() || TabSensors->hasUnwrittenEdits() || TabCorrectors->hasUnwrittenEdits();
}

void TForm1::closeWithoutAsking()
{
    // Set before close(), so FormClose, when reached for this close, asks no question.
    closeAgreed_ = true;
    close();
}

bool TForm1::FormClose()
{
    // The question is asked at most once. closeAgreed_ is set as soon as the user agrees, or when
    // nothing is unwritten, so a later call made while the close waits for an exchange goes
    // straight to the control. closes starts true, so if guarded catches an error the window still
    // closes.
    if (!closeAgreed_ && hasUnwrittenEdits()
        && !dialogs_.question(QStringLiteral("Изменённые значения не записаны в прибор. Закрыть программу без записи?"),
                              QStringLiteral("Закрытие программы")))
        return false;
    closeAgreed_ = true;
    bool closes = true;
    connection_->guarded([&] { closes = control_->FormClose(); });
    return closes;
}

namespace {

// Closes every modal box as soon as it is shown, as its close button would (a question
// then answers No, a message is taken as read), and those already open.
class BoxCloser : public QObject {
public:
    explicit BoxCloser(QObject *parent) : QObject(parent)
    {
        // The filter on qApp sees the Show event of every widget. Boxes already visible have
        // passed their Show event, so the loop below closes those instead.
        qApp->installEventFilter(this);
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->isModal())
                closeLater(window);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && widget->isModal())
                closeLater(widget);
        }
        // Returning false lets the Show event reach the box as usual; the close comes later
        // through the timer.
        return false;
    }

private:
    // A box closes once its own event loop runs, so its caller gets the answer as usual.
    static void closeLater(QWidget *box) { QTimer::singleShot(0, box, &QWidget::close); }
};

} // namespace

void TForm1::stopBySignal(int signalNumber)
{
    // A second signal while stopping returns at once. The BoxCloser is parented to this window, so
    // it keeps closing boxes until the window is destroyed. It is made before closeWithoutAsking,
    // because that close may wait for a running exchange.
    if (stoppingBySignal_)
        return;
    stoppingBySignal_ = true;
    _Outlog(QStringLiteral("Программа остановлена сигналом %1").arg(StopSignals::signalName(signalNumber)), clRed);
    // Nobody may be there to answer a box: without this, one would hold the stop for good.
    new BoxCloser(this);
    // The date and time dialog is a window of its own; it goes with the main window.
    if (FDateTimeEdit)
        FDateTimeEdit->close();
    closeWithoutAsking();
}

} // namespace olmar
