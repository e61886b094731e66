// Handlers of the main window that start the connection and the device operations.
// Each catches what its work raises and shows it in the error box, so no error crosses
// the event loop.

#include "gui/MainForm.h"

#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "gui/tabs/CorrectorsTab.h"
#include "core/device/sensors/SensorsRead.h"
#include "gui/tabs/SensorsTab.h"
#include "core/device/FullRead.h"
#include "core/device/settings/SettingsRead.h"
#include "gui/tabs/SettingsTab.h"
#include "gui/widgets/FormUtils.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace olmar {

void TForm1::makeConnection()
{
    connection_ = std::make_unique<Connection>(clock_, log_, dialogs_, comPortFactory_);
    ConnectionControls ui;
    ui.mainWindow = this;
    ui.Button12 = Button12;
    ui.Button14 = Button14;
    ui.Edit2 = Edit2;
    ui.RadioGroup1 = RadioGroup1;
    ui.PageControl1 = PageControl1;
    ui.Timer1 = Timer1;
    ui.SetButtonEnable = [this](bool on) { SetButtonEnable(on); };
    ui.connectionType = [this] { return TypeConnect; };
    ui.connectionTypeIndex = [this] { return RadioGroup1->itemIndex(); };
    connection_->setControls(ui);

    ConnectHooks hooks;
    hooks.SaveToIni = [this] { return SaveToIni(); };
    hooks.selectedPort = [this]() -> std::optional<QString> {
        if (CmbComNum->currentIndex() < 0)
            return std::nullopt;
        return CmbComNum->currentText();
    };
    hooks.speedIndex = [this] { return ComboBox1->currentIndex(); };
    hooks.speedText = [this] { return ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString(); };
    hooks.iniPath = [this] { return iniPath(); };
    hooks.phone = [this] { return Edit2->text(); };
    hooks.ReadAllParam = [this] { return ReadAllParam(); };
    control_ = std::make_unique<ConnectionControl>(*connection_, std::move(hooks));
    control_->setCloseLater([this] { QTimer::singleShot(0, this, &QWidget::close); });
}

bool TForm1::SetComPort() { return control_->SetComPort(); }

void TForm1::ReadParamConnect()
{
    olmar::ReadParamConnect(*connection_, *TabSettings, Identity,
                            [this](const QString &text) { setPanel4Caption(text); });
}

void TForm1::ReadSensors() { olmar::ReadSensors(*connection_, *TabSensors); }

void TForm1::ReadKorrector() { olmar::ReadKorrector(*connection_, *TabCorrectors); }

bool TForm1::ReadAllParam()
{
    const FullReadTargets targets{*TabSettings, *TabSensors, *TabCorrectors, Identity,
                                  [this](const QString &text) { setPanel4Caption(text); }};
    return olmar::ReadAllParam(*connection_, targets, FullReadOk);
}

void TForm1::runOperation(QPushButton *button, void (TForm1::*operation)())
{
    connection_->guarded([&] { connection_->ExecuteReadOrWrite(button, [this, operation] { (this->*operation)(); }); });
}

void TForm1::Button12Click() { connection_->guarded([this] { control_->Button12Click(); }); }
void TForm1::Button14Click() { connection_->guarded([this] { control_->Button14Click(); }); }
void TForm1::Timer1Timer() { connection_->guarded([this] { control_->Timer1Timer(); }); }

bool TForm1::FormClose()
{
    bool closes = true;
    connection_->guarded([&] { closes = control_->FormClose(); });
    return closes;
}

void TForm1::Button1Click() { runOperation(Button1, &TForm1::ReadParamConnect); }
void TForm1::Button9Click() { runOperation(Button9, &TForm1::ReadSensors); }
void TForm1::Button8Click() { runOperation(Button8, &TForm1::ReadKorrector); }

// The writes and the service operations come with their own tabs' work; until then their
// buttons do nothing.
void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
void TForm1::Button5Click() {}
void TForm1::Button6Click() {}
void TForm1::Button7Click() {}
void TForm1::Button10Click() {}
void TForm1::Button11Click() {}
void TForm1::Button15Click() {}
void TForm1::Button16Click() {}
void TForm1::Button19Click() {}
void TForm1::ButtonDefValsClick() {}
void TForm1::ButtonSaveParamsClick() {}

} // namespace olmar
