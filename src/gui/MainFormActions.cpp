// Handlers of the main window that start the connection and the device operations.
// Each catches what its work raises and shows it in the error box, so no error crosses
// the event loop.

#include "gui/MainForm.h"

#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "core/device/FullRead.h"
#include "core/device/correctors/CorrectorsDetect.h"
#include "core/device/correctors/CorrectorsRead.h"
#include "core/device/correctors/CorrectorsWrite.h"
#include "core/device/sensors/SensorsRead.h"
#include "core/device/sensors/SensorsWrite.h"
#include "core/device/settings/SettingsRead.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace olmar {

void TForm1::makeConnection()
{
    connection_ = std::make_unique<Connection>(clock_, log_, dialogs_, comPortFactory_);
    Device.setPanel4Caption = [this](const QString &text) { setPanel4Caption(text); };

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
    hooks.ReadAllParam = [this] { return olmar::ReadAllParam(*connection_, Device); };
    control_ = std::make_unique<ConnectionControl>(*connection_, std::move(hooks));
    control_->setCloseLater([this] { QTimer::singleShot(0, this, &QWidget::close); });
}

void TForm1::makeOperationTable()
{
    Connection &c = *connection_;
    operations_ = {
        {Button1, OperationId::ReadParamConnect, [this, &c] { ReadParamConnect(c, Device); }},
        {Button9, OperationId::ReadSensors, [this, &c] { ReadSensors(c, Device.sensors); }},
        {Button8, OperationId::ReadKorrector, [this, &c] { ReadKorrector(c, Device.correctors); }},
        {Button10, OperationId::WriteSensors, [this, &c] { WriteSensors(c, Device.sensors); }},
        {Button11, OperationId::WriteKorrector, [this, &c] { WriteKorrector(c, Device.correctors); }},
        {Button16, OperationId::AutoDetect, [this, &c] { AutoDetect(c, Device.correctors); }},
    };
}

void TForm1::runOperation(const OperationButton &operation)
{
    connection_->guarded([&] { connection_->ExecuteReadOrWrite(operation.id, operation.run); });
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

} // namespace olmar
