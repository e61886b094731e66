/*
 * Main window of the configurator. The constructor stacks four panels (connection settings, preset
 * buttons, device tabs, log), then creates the connection, the operation table and the handlers,
 * and runs FormCreate to fill the controls from the ini file and the arguments. From then on every
 * button's enabled state is settled in showConnectionState from a single ConnectionState, and the
 * state last shown is kept in shown_ so that changes of the busy cursor and of the running
 * operation are noticed. The first argument fixes full or restricted mode for the whole run, and
 * SaveToIni writes the connection choice back.
 */
#include "gui/MainForm.h"

#include "core/config/ConnectionSettings.h"
#include "core/config/IniFile.h"
#include "core/connection/Connection.h"
#include "core/connection/ConnectionControl.h"
#include "gui/UDateTimeEdit.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/ServiceTab.h"
#include "gui/tabs/SettingsTab.h"
#include "core/values/ValueChecks.h"
#include "core/serial/PortList.h"
#include "gui/widgets/FormUtils.h"
#include "gui/widgets/GridWidgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace olmar {

namespace {

// Sizes in pixels: the window's first client size and the fixed heights of the three upper panels;
// the log panel gets the rest, 663 − 105 − 32 − 352 = 174 at start.
constexpr int ClientWidth = 546;
constexpr int ClientHeight = 663;
constexpr int Panel8Height = 105;
constexpr int Panel4Height = 32;
constexpr int Panel2Height = 352;

// Only this exact first argument gives full mode.
const QString FullModeSwitch = QStringLiteral("-kulbit");
// Logged in red each time a listing finds no port, at start and on every refresh.
const QString NoPortHint = QStringLiteral(
    "Последовательные порты не найдены. Подключите адаптер и откройте список портов снова.");

QFrame *makePanel(const char *name, QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// Sets the object name and returns the same pointer, so creating, naming and assigning a widget
// fit in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// Without a listPorts function the system's port list from ListPortNames is used.
TForm1::TForm1(Clock &clock, Dialogs &dialogs, ComPortFactory comPortFactory, QStringList args, FileLocations files,
               std::function<QStringList()> listPorts, QWidget *parent)
    : QWidget(parent), clock_(clock), dialogs_(dialogs), comPortFactory_(std::move(comPortFactory)),
      args_(std::move(args)), files_(std::move(files)),
      listPorts_(listPorts ? std::move(listPorts) : std::function<QStringList()>(&ListPortNames)),
      log_(clock, files_.logFolder)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Конфигуратор ОЛМАР-7 (1.1)"));
    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma")}); // the default family stands in where it is missing
    f.setPixelSize(11);
    setFont(f);

    buildConnectionPanel();
    buildPresetPanel();
    buildDevicePanel();
    buildLogPanel();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel8);
    layout->addWidget(Panel4);
    layout->addWidget(Panel2);
    layout->addWidget(Panel3, 1); // the log pane takes any change of the window's height

    // connectHandlers walks operations_, so the operation table is built first; its lambdas keep
    // references to the table's entries, so operations_ must not change size afterwards.
    makeConnection();
    Timer1 = &connection_->Timer1;
    Timer1->setObjectName(QStringLiteral("Timer1"));
    makeOperationTable();
    connectHandlers();
    // Push and tool buttons anywhere in the window, tabs included, get pressOnReturn; radio
    // buttons and check boxes do not.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
            pressOnReturn(button);
    // The view is handed to the connection only once every control and handler exists.
    connection_->setView(this);

    resize(ClientWidth, ClientHeight);
    // Centred on the screen's free area: for an area of 1920×1040 at the origin the top left
    // corner goes to (687, 189).
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(ClientWidth / 2, ClientHeight / 2));
    }

    // A failing FormCreate is shown as an error and the window is still built and shown.
    try {
        FormCreate();
    } catch (const std::exception &e) {
        dialogs_.error(QString::fromUtf8(e.what()));
    }
    // When the files do not sit beside the program, the log says where settings and log went.
    if (!files_.besideProgram)
        log_._Outlog(QStringLiteral("Папка программы закрыта для записи. Настройки: ") + iniPath()
                         + QStringLiteral("; журнал: ") + log_.logFilePath(),
                     clBlue);
}

// The connection loses its view before the window's parts go, so it cannot call back into a
// half-destroyed window.
TForm1::~TForm1()
{
    // The date and time dialog works on this window's values and connection.
    delete FDateTimeEdit;
    if (connection_)
        connection_->setView(nullptr);
    // The wait cursor is application-wide; showConnectionState pushes at most one, so one restore
    // balances it.
    if (shown_.busyCursor)
        QGuiApplication::restoreOverrideCursor();
    // The tabs and the log pane show values this window owns: they go first.
    delete Panel2;
    delete Panel3;
}

void TForm1::buildConnectionPanel()
{
    Panel8 = makePanel("Panel8", this);
    Panel8->setFixedHeight(Panel8Height);
    PageControl2 = named(new QTabWidget(Panel8), "PageControl2");
    auto *page = named(new QWidget, "TabConnection");
    PageControl2->addTab(page, QStringLiteral("Настройка подключения"));

    GroupBox5 = named(new QGroupBox(QStringLiteral("Настройка COM-порта"), page), "GroupBox5");
    Label1 = named(new QLabel(QStringLiteral("№ COM порта:"), GroupBox5), "Label1");
    CmbComNum = named(new PortComboBox(GroupBox5), "CmbComNum");
    // refreshPorts is handed to the port box as its refresh action.
    CmbComNum->setRefresh([this] { refreshPorts(); });
    CmbComNum->setEditable(false);
    Label2 = named(new QLabel(QStringLiteral("Скорость:"), GroupBox5), "Label2");
    ComboBox1 = named(new QComboBox(GroupBox5), "ComboBox1");
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("1200"), QStringLiteral("2400"), QStringLiteral("4800"),
                         QStringLiteral("9600"), QStringLiteral("19200")});
    // No speed is chosen until FormCreate finds a stored one in the list.
    ComboBox1->setCurrentIndex(-1);
    auto *portLayout = new QGridLayout(GroupBox5);
    portLayout->setContentsMargins(6, 2, 6, 4);
    portLayout->setVerticalSpacing(2);
    portLayout->addWidget(Label1, 0, 0);
    portLayout->addWidget(CmbComNum, 1, 0);
    portLayout->addWidget(Label2, 0, 1);
    portLayout->addWidget(ComboBox1, 1, 1);

    // Item 0 is a direct line and item 1 a modem, the order RadioGroup1Click maps to connection
    // types.
    RadioGroup1 = named(new RadioGroup(QStringLiteral("Тип соединения"),
                                       {QStringLiteral("Прямое"), QStringLiteral("GSM модем")}, page),
                        "RadioGroup1");

    GroupBox3 = named(new QGroupBox(QStringLiteral("Номер телефона"), page), "GroupBox3");
    Edit2 = named(new QLineEdit(GroupBox3), "Edit2");
    auto *phoneLayout = new QVBoxLayout(GroupBox3);
    phoneLayout->setContentsMargins(6, 2, 6, 4);
    phoneLayout->addWidget(Edit2);

    Button12 = named(new QPushButton(QStringLiteral("Подключиться"), page), "Button12");
    Button14 = named(new QPushButton(QStringLiteral("Отключиться"), page), "Button14");
    // Off until a connection is up; showConnectionState settles it from then on.
    Button14->setEnabled(false);
    auto *connectButtons = new QVBoxLayout;
    connectButtons->setSpacing(2);
    connectButtons->addWidget(Button12);
    connectButtons->addWidget(Button14);

    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(4, 2, 4, 2);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(GroupBox5, 3);
    pageLayout->addWidget(RadioGroup1, 2);
    pageLayout->addWidget(GroupBox3, 2);
    pageLayout->addLayout(connectButtons);

    auto *layout = new QVBoxLayout(Panel8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl2);
}

void TForm1::buildPresetPanel()
{
    Panel4 = makePanel("Panel4", this);
    Panel4->setFixedHeight(Panel4Height);
    Panel4->setFrameShape(QFrame::StyledPanel);
    ButtonDefVals = named(new QToolButton(Panel4), "ButtonDefVals");
    ButtonDefVals->setIcon(loadPresetsIcon());
    ButtonDefVals->setToolTip(QStringLiteral("Загрузить параметры из ini-файла"));
    ButtonDefVals->setAccessibleName(ButtonDefVals->toolTip()); // a picture alone says nothing to a screen reader
    ButtonSaveParams = named(new QToolButton(Panel4), "ButtonSaveParams");
    ButtonSaveParams->setIcon(savePresetsIcon());
    ButtonSaveParams->setToolTip(QStringLiteral("Сохранить параметры в ini-файл"));
    ButtonSaveParams->setAccessibleName(ButtonSaveParams->toolTip());
    Panel4Caption = named(new QLabel(Panel4), "Panel4Caption");
    Panel4Caption->setTextFormat(Qt::PlainText); // the unit's name and version, never markup
    Panel4Caption->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(Panel4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ButtonDefVals);
    layout->addWidget(Panel4Caption, 1);
    layout->addWidget(ButtonSaveParams);
}

void TForm1::buildDevicePanel()
{
    Panel2 = makePanel("Panel2", this);
    Panel2->setFixedHeight(Panel2Height);
    PageControl1 = named(new QTabWidget(Panel2), "PageControl1");

    // Each tab works on its part of Device; addTab gives the tab control ownership of it.
    TabSettings = new SettingsTab(Device.settings);
    TabSensors = new SensorsTab(Device.sensors);
    TabCorrectors = new CorrectorsTab(Device.correctors);
    TabService = new ServiceTab(Device.service);
    PageControl1->addTab(TabSettings, QStringLiteral("Параметры устройства"));
    PageControl1->addTab(TabSensors, QStringLiteral("Датчики"));
    PageControl1->addTab(TabCorrectors, QStringLiteral("Корректоры"));
    PageControl1->addTab(TabService, QStringLiteral("Сервис"));

    // The window's fields alias the tabs' widgets so its code reaches them by the same names; the
    // tabs still own them.
    VLESetting = TabSettings->VLESetting;
    Button1 = TabSettings->Button1;
    Button2 = TabSettings->Button2;
    StringGrid1 = TabSensors->StringGrid1;
    ComboBox2 = TabSensors->ComboBox2;
    ComboBox3 = TabSensors->ComboBox3;
    Edit5 = TabSensors->Edit5;
    ComboBox6 = TabSensors->ComboBox6;
    Edit6 = TabSensors->Edit6;
    Label5 = TabSensors->Label5;
    Button9 = TabSensors->Button9;
    Button10 = TabSensors->Button10;
    StringGrid2 = TabCorrectors->StringGrid2;
    ComboBox5 = TabCorrectors->ComboBox5;
    Button8 = TabCorrectors->Button8;
    Button11 = TabCorrectors->Button11;
    Button16 = TabCorrectors->Button16;
    GroupBox1 = TabService->GroupBox1;
    Edit3 = TabService->Edit3;
    Button3 = TabService->Button3;
    Button4 = TabService->Button4;
    GroupBox2 = TabService->GroupBox2;
    Edit4 = TabService->Edit4;
    Button5 = TabService->Button5;
    Button6 = TabService->Button6;
    Button15 = TabService->Button15;
    Button19 = TabService->Button19;
    Button7 = TabService->Button7;

    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
}

void TForm1::buildLogPanel()
{
    Panel3 = makePanel("Panel3", this);
    // The pane shows log_'s lines, so log_ must outlive it; the destructor deletes Panel3 first.
    LogRichEdit = named(new LogPane(log_.lines(), Panel3), "LogRichEdit");
    LogRichEdit->setDialogs(&dialogs_);
    LogFind = new LogFindBar(*LogRichEdit, Panel3);
    auto *layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(LogRichEdit);
    layout->addWidget(LogFind);
}

void TForm1::connectHandlers()
{
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button14, &QPushButton::clicked, this, [this] { Button14Click(); });
    connect(RadioGroup1, &RadioGroup::itemClicked, this, [this] { RadioGroup1Click(); });
    connect(ButtonDefVals, &QToolButton::clicked, this, [this] { ButtonDefValsClick(); });
    connect(ButtonSaveParams, &QToolButton::clicked, this, [this] { ButtonSaveParamsClick(); });
    for (const OperationButton &operation : operations_)
        connect(operation.button, &QPushButton::clicked, this, [this, &operation] { runOperation(operation); });
    connect(TabSettings, &SettingsTab::VLESettingEditButtonClick, this, [this] { VLESettingEditButtonClick(); });
}

QString TForm1::iniPath() const { return iniFilePath(files_.iniFolder); }

void TForm1::FormCreate()
{
    using namespace gsmset;

    // 1. The first device tab is shown whatever tab was active before.
    PageControl1->setCurrentIndex(0);
    // 2. The configuration file; it is read key by key and holds nothing open.
    const IniFile ini(iniPath());
    // 3. The port list.
    const QStringList ports = listPorts_();
    CmbComNum->clear();
    CmbComNum->addItems(ports);
    CmbComNum->setCurrentIndex(-1);
    if (ports.isEmpty())
        log_._Outlog(NoPortHint, clRed);
    // 4. The stored port, or the first one.
    const GsmSettings stored = readGsmSettings(ini);
    CmbComNum->setCurrentIndex(selectPortIndex(ports, stored.numbCom));
    // Only a port the file names is missed: without the key nothing was chosen before.
    logMissingPort(ini.readString(kSection, kNumbCom, QString()), ports);
    // 5. Speed and connection type.
    connection_->TypeConnect = connectionTypeFromText(stored.typeConnect);
    // 6. Restricted or full mode, fixed for the whole run.
    const QString firstArgument = args_.value(0);
    // No arguments gives an empty string here, so restricted mode.
    fullMode_ = firstArgument == FullModeSwitch;
    if (!fullMode_) {
        connection_->TypeConnect = ConnectionType::Gsm;
        // In restricted mode the first argument is the number to dial; a blank one falls back to
        // the stored number.
        const QString phone = TrimBlanksAndControls(firstArgument);
        Edit2->setText(!phone.isEmpty() ? phone : stored.phone);
        RadioGroup1->hide();
        hideServiceTab();
    } else {
        if (connection_->TypeConnect == ConnectionType::Line)
            RadioGroup1->setItemIndex(0);
        if (connection_->TypeConnect == ConnectionType::Gsm)
            RadioGroup1->setItemIndex(1);
        // Checked last, so an empty stored type always shows a direct line.
        if (stored.typeConnect.isEmpty())
            RadioGroup1->setItemIndex(0);
        Edit2->setText(stored.phone);
        RadioGroup1->show();
    }
    // 7. The stored speed, when it is one of the list.
    const int speedIndex = speedIndexFor(stored.speed);
    // A speed not in the list leaves nothing chosen.
    if (speedIndex >= 0)
        ComboBox1->setCurrentIndex(speedIndex);
    // 8-10. The settings list and the two tables.
    TabSettings->setUpRows();
    TabSensors->setUpTable();
    TabCorrectors->setUpTable();
    // 11. No reaction at the battery threshold.
    ComboBox6->setCurrentIndex(0);
    // 12. Nothing to operate before a connection.
    showConnectionState(connection_->state());
}

void TForm1::logMissingPort(const QString &stored, const QStringList &ports)
{
    // Compared trimmed on both sides, so " COM3" in the file matches COM3 in the list.
    const QString wanted = stored.trimmed();
    if (wanted.isEmpty())
        return;
    for (const QString &port : ports)
        if (port.trimmed() == wanted)
            return;
    QString message = QStringLiteral("Порт ") + wanted + QStringLiteral(" из файла настроек не найден");
    // The chosen port is named only when one is selected, e.g. ", выбран порт COM1.".
    message += CmbComNum->currentIndex() >= 0 ? QStringLiteral(", выбран порт ") + CmbComNum->currentText() + u'.'
                                              : QStringLiteral(".");
    log_._Outlog(message, clRed);
}

void TForm1::refreshPorts()
{
    const QString chosen = CmbComNum->currentText();
    const QStringList ports = listPorts_();
    CmbComNum->clear();
    CmbComNum->addItems(ports);
    // Keeps the chosen port if it is still listed, else takes the first: with COM2 chosen and
    // {COM1, COM3} listed, indexOf gives −1 and qMax picks COM1. An empty list selects nothing.
    CmbComNum->setCurrentIndex(ports.isEmpty() ? -1 : qMax(0, int(ports.indexOf(chosen))));
    if (ports.isEmpty())
        log_._Outlog(NoPortHint, clRed);
}

void TForm1::hideServiceTab()
{
    // Taking the page out of the tab control leaves no way to reach it; the page and its
    // controls stay alive, owned by the tab control's page stack.
    const int index = PageControl1->indexOf(TabService);
    if (index >= 0)
        PageControl1->removeTab(index);
    TabService->hide();
}

// True only while the service page is still in the tab control; hideServiceTab removes it for
// restricted mode.
bool TForm1::serviceTabShown() const { return PageControl1->indexOf(TabService) >= 0; }

// Linear search; null for a button with no operation. The pointer points into operations_.
const TForm1::OperationButton *TForm1::operationOf(const QPushButton *button) const
{
    const auto it = std::find_if(operations_.begin(), operations_.end(),
                                 [button](const OperationButton &o) { return o.button == button; });
    return it == operations_.end() ? nullptr : &*it;
}

ConnectionType TForm1::typeConnect() const { return connection_->TypeConnect; }

void TForm1::RadioGroup1Click()
{
    // Any other index, e.g. −1 for nothing chosen, leaves the type unchanged.
    switch (RadioGroup1->itemIndex()) {
    case 0:
        connection_->TypeConnect = ConnectionType::Line;
        break;
    case 1:
        connection_->TypeConnect = ConnectionType::Gsm;
        break;
    default:
        break;
    }
    // The state is shown again because the service buttons depend on the connection type.
    showConnectionState(connection_->state());
}

// On a direct line Button15, Button7 and Button19 follow Val and Button16 is off; on a modem it is
// the other way round. Under any other type Button7 keeps Val and the rest keep their state.
void TForm1::SetButtonEnable(bool Val)
{
    for (QPushButton *button : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9,
                                Button10, Button11})
        button->setEnabled(Val); // Button7 and the other service buttons are settled below
    if (typeConnect() == ConnectionType::Line) {
        Button15->setEnabled(Val);
        Button7->setEnabled(Val);
        Button19->setEnabled(Val);
        Button16->setEnabled(false);
    } else if (typeConnect() == ConnectionType::Gsm) {
        Button15->setEnabled(false);
        Button7->setEnabled(false);
        Button19->setEnabled(false);
        Button16->setEnabled(Val);
    }
}

void TForm1::showConnectionState(const ConnectionState &state)
{
    const bool connected = state.connected();
    const bool idle = state.link == Link::NotConnected;
    Button12->setEnabled(idle);
    Button14->setEnabled(connected);
    // Port and speed take effect at the next connect: they are locked while one is up.
    CmbComNum->setEnabled(idle);
    ComboBox1->setEnabled(idle);
    RadioGroup1->setEnabled(idle || state.link == Link::Line);
    // The number to dial means something only for a modem connection.
    Edit2->setEnabled(RadioGroup1->itemIndex() != 0);
    PageControl1->setEnabled(!state.tabsLocked);
    // Must come before the loop below, which may turn off buttons this just enabled.
    SetButtonEnable(connected);
    // Buttons of operations that are not built yet stay off, and so does the button of
    // the operation that runs or waits.
    for (QPushButton *button : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9,
                                Button10, Button11, Button15, Button16, Button19}) {
        const OperationButton *operation = operationOf(button);
        // A button without an entry in the operation table stays off whatever the state.
        if (!operation || state.operation == operation->id)
            button->setEnabled(false);
    }
    // The cursor is pushed or popped only on a change, so at most one pushed cursor comes from
    // here at a time.
    if (state.busyCursor != shown_.busyCursor) {
        if (state.busyCursor)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    }
    // An operation may run while a dialog holds the window disabled; its end gives the
    // window back.
    if (shown_.operation && !state.operation)
        setEnabled(true);
    // Kept for the next call's comparison and for the destructor's cursor check.
    shown_ = state;
}

bool TForm1::SaveToIni()
{
    const IniFile ini(iniPath());
    ConnectionChoice choice;
    // With no port selected the choice's port stays at its default.
    if (CmbComNum->currentIndex() >= 0)
        choice.port = CmbComNum->currentText();
    choice.speedText = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    choice.typeItem = RadioGroup1->itemIndex();
    choice.phone = Edit2->text();
    // The lambda is what saveConnectionSettings is given for a bad speed: a red log line and a
    // message box. The result is whatever saveConnectionSettings returns.
    return saveConnectionSettings(ini, choice, [this] {
        const QString message = QStringLiteral("Некорректная скорость!");
        log_._Outlog(message, clRed);
        dialogs_.information(message, QStringLiteral("Сохранение настроек СОМ порта"));
    });
}

void TForm1::setPanel4Caption(const QString &text) { Panel4Caption->setText(text); }

QString TForm1::panel4Caption() const { return Panel4Caption->text(); }

void TForm1::closeEvent(QCloseEvent *event)
{
    // FormClose decides: false keeps the window open.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

} // namespace olmar
