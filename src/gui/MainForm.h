#pragma once
// The main window: the connection panel, the preset buttons with the device identity, the
// four device tabs and the log pane. It owns every control and runs the start-up steps
// (FormCreate); the handlers of the connection and of the device operations are in
// MainFormActions.cpp.

#include "core/config/ConnectionSettings.h"
#include "core/config/FileLocations.h"
#include "core/connection/Clock.h"
#include "core/connection/ConnectionState.h"
#include "core/connection/Dialogs.h"
#include "core/connection/EventLog.h"
#include "core/device/DevicePresets.h"
#include "core/device/DeviceValues.h"
#include "core/serial/ComPort.h"
#include "gui/widgets/LogFindBar.h"
#include "gui/widgets/LogPane.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCloseEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace olmar {

class Connection;
class ConnectionControl;
class CorrectorsTab;
class InCellComboBox;
class PortComboBox;
class RadioGroup;
class SensorsTab;
class ServiceTab;
class SettingsTab;
class TFDateTimeEdit;

class TForm1 : public QWidget, public ConnectionView {
    Q_OBJECT
public:
    // args: the program's arguments without the program name; files: the folders of
    // "OLMARConfig.ini" and "Log.txt" (a folder alone: both there). listPorts gives the names
    // of the serial ports (the system's list by default); it is asked again each time the
    // port list opens.
    TForm1(Clock &clock, Dialogs &dialogs, ComPortFactory comPortFactory,
           QStringList args, FileLocations files, std::function<QStringList()> listPorts = {},
           QWidget *parent = nullptr);
    ~TForm1() override;

    // ---- panels --------------------------------------------------------------------------
    QFrame *Panel8;             // connection settings
    QTabWidget *PageControl2;   // the single tab "Настройка подключения"
    QFrame *Panel4;             // preset buttons and the device identity
    QToolButton *ButtonDefVals; // load presets
    QToolButton *ButtonSaveParams; // save presets
    QLabel *Panel4Caption;      // the panel's centred caption
    QFrame *Panel2;             // device tabs
    QTabWidget *PageControl1;   // "Параметры устройства", "Датчики", "Корректоры", "Сервис"
    QFrame *Panel3;             // log pane
    LogPane *LogRichEdit;
    LogFindBar *LogFind;        // find bar under the log pane

    // ---- connection settings ---------------------------------------------------------------
    QGroupBox *GroupBox5;       // "Настройка COM-порта"
    QLabel *Label1;             // "№ COM порта:"
    PortComboBox *CmbComNum;    // port names
    QLabel *Label2;             // "Скорость:"
    QComboBox *ComboBox1;       // "1200" .. "19200"
    RadioGroup *RadioGroup1; // "Тип соединения": "Прямое", "GSM модем"
    QGroupBox *GroupBox3;       // "Номер телефона"
    QLineEdit *Edit2;           // the number to dial
    QPushButton *Button12;      // "Подключиться"
    QPushButton *Button14;      // "Отключиться"
    QTimer *Timer1;             // keep-alive, 10000 ms, stopped (the connection's)

    // ---- device tabs ---------------------------------------------------------------------------
    SettingsTab *TabSettings;
    SensorsTab *TabSensors;
    CorrectorsTab *TabCorrectors;
    ServiceTab *TabService;

    // Controls of the tabs, under their own names.
    QTableWidget *VLESetting;
    QPushButton *Button1;
    QPushButton *Button2;
    QTableWidget *StringGrid1;
    InCellComboBox *ComboBox2;
    InCellComboBox *ComboBox3;
    QLineEdit *Edit5;
    QComboBox *ComboBox6;
    QLineEdit *Edit6;
    QLabel *Label5;
    QPushButton *Button9;
    QPushButton *Button10;
    QTableWidget *StringGrid2;
    InCellComboBox *ComboBox5;
    QPushButton *Button8;
    QPushButton *Button11;
    QPushButton *Button16;
    QGroupBox *GroupBox1;
    QLineEdit *Edit3;
    QPushButton *Button3;
    QPushButton *Button4;
    QGroupBox *GroupBox2;
    QLineEdit *Edit4;
    QPushButton *Button5;
    QPushButton *Button6;
    QPushButton *Button15;
    QPushButton *Button19;
    QPushButton *Button7;

    // ---- state ---------------------------------------------------------------------------------
    // What the reads fill and the writes send: the tabs' values, the identity, FullReadOk.
    DeviceValues Device;
    // Connection type chosen in RadioGroup1 or given by the configuration file.
    ConnectionType typeConnect() const;

    // Whether the window started in the full mode (first argument exactly "-kulbit").
    bool fullMode() const { return fullMode_; }
    // Whether the tab "Сервис" can be reached.
    bool serviceTabShown() const;

    // ---- window operations -----------------------------------------------------------------------
    void FormCreate();
    void RadioGroup1Click();
    // The operation buttons of a connection: enabled when Val, each service button only
    // where its connection type allows it.
    void SetButtonEnable(bool Val);
    // The state table: which control is enabled in each state of the connection.
    void showConnectionState(const ConnectionState &state) override;
    bool SaveToIni();
    void setPanel4Caption(const QString &text);
    QString panel4Caption() const;

    // The event log and its three operations.
    EventLog &eventLog() { return log_; }
    void _Outlog(const QString &aMsg, TColor aColor) { log_._Outlog(aMsg, aColor); }
    void OutlogDisplay(const QString &aMsg, TColor aColor) { log_.OutlogDisplay(aMsg, aColor); }
    void WriteToLog(const QString &aMsg) { log_.WriteToLog(aMsg); }

    // The configuration file beside the executable.
    QString iniPath() const;
    const FileLocations &files() const { return files_; }

    // ---- handlers (MainFormActions.cpp) ------------------------------------------------------------
    // The connection state, the port object and the operation runner.
    Connection &connection() { return *connection_; }
    ConnectionControl &connectionControl() { return *control_; }

    void Button12Click();
    void Button14Click();
    // The presets of the active tab, loaded into its values or saved from the tabs' values;
    // the button is off while it works and on again however the work ends.
    void ButtonDefValsClick();
    void ButtonSaveParamsClick();
    void Timer1Timer();
    // Runs when the window is asked to close; false keeps it open. While values are blue
    // (changed and not written) the user is asked first whether to close without writing
    // them; once closing is agreed (or closeWithoutAsking was called) it is not asked again,
    // also not when the close waits for a running exchange.
    bool FormClose();
    // A stop signal (SIGTERM, SIGINT, SIGHUP): logs in red which one stopped the program,
    // then closes the window as its own close does: after the exchange in progress, with
    // the disconnect (and a modem's hang-up) and the port's release. No box waits for an
    // answer meanwhile: one that is open or opens is closed as by its close button.
    void stopBySignal(int signalNumber);
    // True once a stop signal has asked the window to close: the close asks no question.
    bool stoppingBySignal() const { return stoppingBySignal_; }
    // Closes the window without the question about unwritten values (a stop asked for from
    // outside, where no one can answer).
    void closeWithoutAsking();
    // Whether a value of the settings list or of the two tables is blue (changed, not written).
    bool hasUnwrittenEdits() const;
    // The ellipsis of rows 13 and 14: a new date and time dialog for the selected row.
    void VLESettingEditButtonClick();
    // The date and time dialog while it is open.
    QPointer<TFDateTimeEdit> FDateTimeEdit;

    // One operation button: what it starts.
    struct OperationButton {
        QPushButton *button;
        OperationId id;
        std::function<void()> run; // the operation, on the device values and the connection
    };
    // Every operation button with its operation.
    const std::vector<OperationButton> &operationButtons() const { return operations_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildConnectionPanel();
    void buildPresetPanel();
    void buildDevicePanel();
    void buildLogPanel();
    void connectHandlers();
    void hideServiceTab();
    // Fills the port list anew, keeping the chosen port when it is still there.
    void refreshPorts();
    void makeConnection();
    void makeOperationTable();
    // The preset tab the shown page of PageControl1 stands for.
    PresetTab activePresetTab() const;
    // Runs an operation button's operation through the runner, showing any error.
    void runOperation(const OperationButton &operation);
    // Logs in red a port named in the configuration file that is not in the port list.
    void logMissingPort(const QString &stored, const QStringList &ports);
    // The operation a button starts; none for a button whose operation is not built.
    const OperationButton *operationOf(const QPushButton *button) const;

    Clock &clock_;
    Dialogs &dialogs_;
    ComPortFactory comPortFactory_;
    QStringList args_;
    FileLocations files_;
    std::function<QStringList()> listPorts_;
    EventLog log_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<ConnectionControl> control_;
    std::vector<OperationButton> operations_;
    ConnectionState shown_;
    bool fullMode_ = false;
    bool stoppingBySignal_ = false;
    bool closeAgreed_ = false; // closing needs no more question
};

} // namespace olmar
