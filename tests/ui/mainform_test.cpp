// The main window at start-up: the mode chosen from the command line, the connection
// settings restored from the configuration file, the enabling of the operation buttons and
// the saving of the connection settings.

#include "ScriptedDialogs.h"
#include "VirtualClock.h"

#include "core/config/IniFile.h"
#include "gui/tabs/ServiceTab.h"
#include "gui/widgets/FormUtils.h"
#include "gui/MainForm.h"
#include "core/connection/Connection.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace olmar;

namespace {

// The order is kept as given, not sorted, and "com3" is lower case. A form with no stored port
// selects the first entry, so firstSaveWithoutFile expects COM10 to be written.
const QStringList DefaultPorts{QStringLiteral("COM10"), QStringLiteral("COM2"), QStringLiteral("com3")};

// A temporary folder standing for the executable's folder, with a port list, scripted
// dialogs and a port factory that only records whether it was asked for a port.
struct Start {
    // Each Start gets its own empty folder, removed with the struct, so no test sees another
    // test's configuration file.
    QTemporaryDir dir;
    olmartest::VirtualClock clock;
    olmartest::ScriptedDialogs dialogs;
    // Only the factory lambda in form() sets this. windowAtStart checks that building the window
    // never asks for a port.
    bool portMade = false;
    // The lambda passed in form() returns this member on every call, not a copy taken at
    // construction. Assigning new ports after the form exists changes what the form sees the next
    // time it asks for the list.
    QStringList ports = DefaultPorts;

    // Truncate replaces any earlier content. The text is written as UTF-8 exactly as given, so
    // each test controls the section headers and the \r\n line endings.
    void writeIni(const QString &text)
    {
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The form gets dir.path() as its program folder, and the tests expect it to read and write
    // this file name there.
    QString iniPath() const { return dir.filePath(QStringLiteral("OLMARConfig.ini")); }
    QString readIni() const
    {
        QFile f(iniPath());
        // A file that cannot be opened reads back as an empty string, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The lambdas capture this, so the Start must outlive the returned form. Every test declares
    // its Start before the form for that reason.
    std::unique_ptr<TForm1> form(const QStringList &args)
    {
        // It returns an empty pointer, so a test can only see whether a port was requested, never
        // use one.
        auto factory = [this] {
            portMade = true;
            return std::unique_ptr<ComPort>();
        };
        return std::make_unique<TForm1>(clock, dialogs, factory, args, dir.path(), [this] { return ports; });
    }
};

// Collects the captions in tab order, so a whole tab list can be compared with QCOMPARE in one
// step.
QStringList tabTexts(const QTabWidget *tabs)
{
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// These are the buttons SetButtonEnable decides on. Button12 and Button14 (connect and disconnect)
// are not in the list and are checked on their own.
const QStringList OperationButtons{"Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                                   "Button7", "Button8", "Button9", "Button10", "Button11", "Button15",
                                   "Button16", "Button19"};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name, and QFETCH reads the current row's columns.
class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void windowAtStart();
    void unitTextsShownAsPlainText();
    void startupMode_data();
    void startupMode();
    void connectionTypeInFullMode_data();
    void connectionTypeInFullMode();
    void portSelection_data();
    void portSelection();
    void portListIsReadAgainWhenOpened();
    void noPortGivesAHint();
    void missingStoredPortIsNamed_data();
    void missingStoredPortIsNamed();
    void filesOutsideTheProgramFolderAreNamedOnce();
    void speedSelection_data();
    void speedSelection();
    void setButtonEnable_data();
    void setButtonEnable();
    void firstSaveWithoutFile_data();
    void firstSaveWithoutFile();
    void saveKeepsOtherLines();
    void saveRefusedByTheSystemRaises();
};

// The unit's name and battery voltage are its own texts: markup in them is shown as it came.
void MainFormTest::unitTextsShownAsPlainText()
{
    Start s;
    auto f = s.form({QStringLiteral("-kulbit")});
    // QLabel::text() returns the string as set whatever the format, so only the textFormat checks
    // prove the markup is not rendered.
    const QString markup = QStringLiteral("<b>OLMAR</b><img src=x>");
    f->setPanel4Caption(markup);
    QCOMPARE(f->Panel4Caption->textFormat(), Qt::PlainText);
    QCOMPARE(f->Panel4Caption->text(), markup);
    // The battery label is found by object name because the test has no member pointer to it.
    auto *battery = f->findChild<QLabel *>(QStringLiteral("Label5"));
    QVERIFY(battery);
    QCOMPARE(battery->textFormat(), Qt::PlainText);
}

void MainFormTest::windowAtStart()
{
    Start s;
    // Only Speed is stored. The window starts from an existing file without a stored port, phone
    // or type.
    s.writeIni(QStringLiteral("[GSMSET]\r\nSpeed=9600\r\n"));
    auto f = s.form({QStringLiteral("-kulbit")});

    QCOMPARE(f->windowTitle(), QStringLiteral("Конфигуратор ОЛМАР-7 (1.1)"));
    QCOMPARE(f->size(), QSize(546, 663));
    QCOMPARE(tabTexts(f->PageControl1), (QStringList{"Параметры устройства", "Датчики", "Корректоры", "Сервис"}));
    QCOMPARE(f->PageControl1->currentIndex(), 0);
    QCOMPARE(tabTexts(f->PageControl2), QStringList{"Настройка подключения"});
    QCOMPARE(f->ButtonDefVals->toolTip(), QStringLiteral("Загрузить параметры из ini-файла"));
    QCOMPARE(f->ButtonSaveParams->toolTip(), QStringLiteral("Сохранить параметры в ini-файл"));
    // No unit has been read, so the caption is empty.
    QCOMPARE(f->panel4Caption(), QString());

    // Nothing is opened, the keep-alive is stopped, only the connect can be pressed.
    QVERIFY(!s.portMade);
    // The interval is set in milliseconds, but the timer is not started until a connection exists.
    QCOMPARE(f->Timer1->interval(), 10000);
    QVERIFY(!f->Timer1->isActive());
    QVERIFY(f->Button12->isEnabled());
    QVERIFY(!f->Button14->isEnabled());
    for (const QString &name : OperationButtons) {
        auto *b = f->findChild<QPushButton *>(name);
        // QVERIFY2 puts the button name in the failure message, so the message says which button
        // failed.
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(!b->isEnabled(), qPrintable(name));
    }
    QCOMPARE(f->ComboBox6->currentIndex(), 0);

    // The log pane takes any change of the window's height.
    f->show();
    // These heights are read after show(), once the layout has given the widgets real sizes.
    const int logHeight = f->LogRichEdit->height();
    const int tabsHeight = f->Panel2->height();
    // The window grows from 663 to 763 pixels high, 100 more. All of that must go to the log, and
    // Panel2 must keep its height.
    f->resize(546, 763);
    // Lets the pending resize and layout events run before the heights are compared.
    QCoreApplication::processEvents();
    QCOMPARE(f->Panel2->height(), tabsHeight);
    QCOMPARE(f->LogRichEdit->height(), logHeight + 100);
}

void MainFormTest::startupMode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("type");

    // Only an exact "-kulbit" as the first argument gives full mode. Any other first argument,
    // trimmed, replaces the stored phone: "  +79161234567 " becomes "+79161234567". An empty or
    // absent argument keeps 84951234567 from the file. A blank before the switch is enough to make
    // it a phone number, so the switch is matched before trimming. A second argument is ignored.
    // Full mode with no TypeConnect gives "line", and restricted mode gives "gsm".
    QTest::newRow("no argument") << QStringList() << false << "84951234567" << "gsm";
    QTest::newRow("phone number") << QStringList{"  +79161234567 "} << false << "+79161234567" << "gsm";
    QTest::newRow("empty argument") << QStringList{""} << false << "84951234567" << "gsm";
    QTest::newRow("switch") << QStringList{"-kulbit"} << true << "84951234567" << "line";
    QTest::newRow("switch, upper case") << QStringList{"-KULBIT"} << false << "-KULBIT" << "gsm";
    QTest::newRow("switch after a blank") << QStringList{" -kulbit"} << false << "-kulbit" << "gsm";
    QTest::newRow("switch as second argument") << QStringList{"123", "-kulbit"} << false << "123" << "gsm";
}

void MainFormTest::startupMode()
{
    QFETCH(QStringList, args);
    QFETCH(bool, full);
    QFETCH(QString, phone);
    QFETCH(QString, type);

    Start s;
    s.writeIni(QStringLiteral("[GSMSET]\r\nPhone=84951234567\r\n"));
    auto f = s.form(args);
    // The window is shown so that isVisible reflects what is on screen, not just the widget flags.
    f->show();

    QCOMPARE(f->fullMode(), full);
    QCOMPARE(f->Edit2->text(), phone);
    QCOMPARE(connectionTypeText(f->typeConnect()), type);
    QCOMPARE(f->RadioGroup1->isVisible(), full);
    QCOMPARE(f->serviceTabShown(), full);
    QCOMPARE(f->PageControl1->count(), full ? 4 : 3);
    QVERIFY(!tabTexts(f->PageControl1).contains(QStringLiteral("Сервис")) || full);
    // The hidden tab's page lives on out of sight, so the window can still reach its buttons.
    QVERIFY(f->Button7);
    // In full mode the service tab exists but tab 0 is current, so its page is hidden in both
    // modes.
    QCOMPARE(f->TabService->isVisible(), false);
    if (!full) {
        // Restricted mode selects no radio item and always leaves the phone field editable.
        QCOMPARE(f->RadioGroup1->itemIndex(), -1);
        QVERIFY(f->Edit2->isEnabled());
    }
}

void MainFormTest::connectionTypeInFullMode_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("phoneEnabled");

    // A missing TypeConnect falls back to "line" (item 0, phone disabled). Only "gsm" selects item
    // 1 and enables the phone field.
    QTest::newRow("missing") << "" << "line" << 0 << false;
    QTest::newRow("line") << "TypeConnect=line\r\n" << "line" << 0 << false;
    QTest::newRow("gsm") << "TypeConnect=gsm\r\n" << "gsm" << 1 << true;
    // "GSM" names neither type: no item, and neither type's rules
    QTest::newRow("upper case names no item") << "TypeConnect=GSM\r\n" << "" << -1 << true;
}

void MainFormTest::connectionTypeInFullMode()
{
    QFETCH(QString, ini);
    QFETCH(QString, type);
    QFETCH(int, item);
    QFETCH(bool, phoneEnabled);

    Start s;
    s.writeIni(QStringLiteral("[GSMSET]\r\n") + ini);
    auto f = s.form({QStringLiteral("-kulbit")});
    // An unrecognised stored value gives an empty text here and no selected item.
    QCOMPARE(connectionTypeText(f->typeConnect()), type);
    QCOMPARE(f->RadioGroup1->itemIndex(), item);
    QCOMPARE(f->Edit2->isEnabled(), phoneEnabled);

    // Choosing an item is the user's click: it switches the type and the phone number.
    f->RadioGroup1->setItemIndex(1);
    QCOMPARE(f->typeConnect(), ConnectionType::Gsm);
    QVERIFY(f->Edit2->isEnabled());
    // A real click on item 0 switches back to a direct line and disables the phone field again.
    f->RadioGroup1->button(0)->click();
    QCOMPARE(f->typeConnect(), ConnectionType::Line);
    QVERIFY(!f->Edit2->isEnabled());
}

void MainFormTest::portSelection_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("selected");

    const QStringList ports{"COM10", "COM2", "COM3"};
    // " COM3 " is trimmed and matches index 2. "com3" matches nothing, because case counts, and
    // falls back to index 0 like a missing key or an unknown port. An empty list leaves no current
    // item (-1).
    QTest::newRow("blanks around") << ports << "NumbCom= COM3 \r\n" << 2;
    QTest::newRow("letter case counts") << ports << "NumbCom=com3\r\n" << 0;
    QTest::newRow("missing key") << ports << "" << 0;
    QTest::newRow("unknown port") << ports << "NumbCom=COM7\r\n" << 0;
    QTest::newRow("no ports") << QStringList() << "NumbCom=COM3\r\n" << -1;
}

void MainFormTest::portSelection()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, ini);
    QFETCH(int, selected);

    Start s;
    s.ports = ports;
    s.writeIni(QStringLiteral("[GSMSET]\r\n") + ini);
    // With no arguments the window starts in restricted mode, and the port rules are the same
    // there.
    auto f = s.form({});
    QStringList shown;
    for (int i = 0; i < f->CmbComNum->count(); ++i)
        shown << f->CmbComNum->itemText(i);
    QCOMPARE(shown, ports); // in the order the port list gives
    QCOMPARE(f->CmbComNum->currentIndex(), selected);
}

void MainFormTest::portListIsReadAgainWhenOpened()
{
    Start s;
    s.ports = {QStringLiteral("ttyS0"), QStringLiteral("ttyS1")};
    s.writeIni(QStringLiteral("[GSMSET]\r\nNumbCom=ttyS1\r\n"));
    auto f = s.form({QStringLiteral("-kulbit")});
    f->show();
    // Waiting for the window to be exposed lets the mouse click reach a combo box that is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QCOMPARE(f->CmbComNum->currentText(), QStringLiteral("ttyS1"));
    // The new list puts an entry before ttyS1, which moves it from index 1 to index 2. Keeping the
    // choice therefore means keeping the text, not the index.
    s.ports = {QStringLiteral("/tmp/olmar7-sim-tty"), QStringLiteral("ttyS0"), QStringLiteral("ttyS1"),
               QStringLiteral("ttyUSB0")};
    QTest::mouseClick(f->CmbComNum, Qt::LeftButton); // the user opens the list
    QCOMPARE(f->CmbComNum->count(), 4);
    QCOMPARE(f->CmbComNum->itemText(3), QStringLiteral("ttyUSB0"));
    QCOMPARE(f->CmbComNum->currentText(), QStringLiteral("ttyS1")); // the choice is kept
    // Closes the popup opened by the click so that it does not stay open.
    f->CmbComNum->hidePopup();
}

void MainFormTest::noPortGivesAHint()
{
    Start s;
    // An empty port list at start must produce the red hint in the log.
    s.ports = {};
    auto f = s.form({QStringLiteral("-kulbit")});
    const QString hint = QStringLiteral(
        "Последовательные порты не найдены. Подключите адаптер и откройте список портов снова.");
    // endsWith allows for whatever text the log puts before the message.
    QVERIFY(f->LogRichEdit->lineText(1).endsWith(hint));
    QCOMPARE(f->LogRichEdit->lineColor(1), clRed);
    // A port that appears later is there the next time the list opens.
    s.ports = {QStringLiteral("ttyUSB0")};
    f->show();
    QTest::mouseClick(f->CmbComNum, Qt::LeftButton);
    // The only port found when the list opens becomes the current one.
    QCOMPARE(f->CmbComNum->currentText(), QStringLiteral("ttyUSB0"));
    f->CmbComNum->hidePopup();
}

void MainFormTest::missingStoredPortIsNamed_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("line"); // the red line, none when empty

    const QStringList ports{"ttyS0", "ttyS1"};
    // A missing stored port names both the stored port and the first port chosen instead. With no
    // ports at all, only the first half of the message appears. A present port or no stored port
    // gives no red line.
    QTest::newRow("missing, another chosen")
        << ports << "NumbCom=ttyUSB0\r\n" << "Порт ttyUSB0 из файла настроек не найден, выбран порт ttyS0.";
    QTest::newRow("missing, no port at all")
        << QStringList() << "NumbCom=ttyUSB0\r\n" << "Порт ttyUSB0 из файла настроек не найден.";
    QTest::newRow("present") << ports << "NumbCom=ttyS1\r\n" << "";
    QTest::newRow("no port stored") << ports << "" << "";
}

void MainFormTest::missingStoredPortIsNamed()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, ini);
    QFETCH(QString, line);

    Start s;
    s.ports = ports;
    s.writeIni(QStringLiteral("[GSMSET]\r\n") + ini);
    auto f = s.form({QStringLiteral("-kulbit")});
    // Gathers every red port line and drops its first 10 characters, the part before the message.
    // The result must hold exactly the expected line, or nothing.
    QStringList red;
    for (int i = 0; i < f->LogRichEdit->lineCount(); ++i)
        if (f->LogRichEdit->lineColor(i) == clRed && f->LogRichEdit->lineText(i).contains(QStringLiteral("Порт ")))
            red << f->LogRichEdit->lineText(i).mid(10);
    QCOMPARE(red, line.isEmpty() ? QStringList() : QStringList{line});
}

void MainFormTest::filesOutsideTheProgramFolderAreNamedOnce()
{
    Start s;
    QTemporaryDir state;
    auto f = std::make_unique<TForm1>(s.clock, s.dialogs, [] { return std::unique_ptr<ComPort>(); },
                                      QStringList{QStringLiteral("-kulbit")},
                                      FileLocations(s.dir.path(), state.path(), false), [&s] { return s.ports; });
    // The log has two lines: the second names both files that the window uses.
    QCOMPARE(f->LogRichEdit->lineCount(), 2);
    QVERIFY(f->LogRichEdit->lineText(1).contains(s.iniPath()));
    QVERIFY(f->LogRichEdit->lineText(1).contains(QDir(state.path()).filePath(QStringLiteral("Log.txt"))));
    QVERIFY(QFile::exists(QDir(state.path()).filePath(QStringLiteral("Log.txt"))));
    // Beside the program nothing is said.
    auto g = s.form({QStringLiteral("-kulbit")});
    // A window built with just the program folder logs only one line.
    QCOMPARE(g->LogRichEdit->lineCount(), 1);
}

void MainFormTest::speedSelection_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("selected");

    // The index is the position in the speed list. 0x4B00 is read as hexadecimal (4·4096 + 11·256
    // = 19200) and selects index 4. 115200 is not in the list, and "fast" is no number, so both
    // select nothing, like a missing key.
    QTest::newRow("1200") << "Speed=1200" << 0;
    QTest::newRow("9600") << "Speed=9600" << 3;
    QTest::newRow("hexadecimal 19200") << "Speed=0x4B00" << 4;
    QTest::newRow("115200") << "Speed=115200" << -1;
    QTest::newRow("not a number") << "Speed=fast" << -1;
    QTest::newRow("missing") << "" << -1;
}

void MainFormTest::speedSelection()
{
    QFETCH(QString, ini);
    QFETCH(int, selected);

    Start s;
    // The appended \r\n ends the key line. The "missing" row then leaves just the section header.
    s.writeIni(QStringLiteral("[GSMSET]\r\n") + ini + QStringLiteral("\r\n"));
    auto f = s.form({});
    QCOMPARE(f->ComboBox1->currentIndex(), selected);
}

void MainFormTest::setButtonEnable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("val");
    QTest::addColumn<QStringList>("enabled");

    // A direct line enables the common buttons plus Button15 and Button19. A modem connection
    // drops Button7, Button15 and Button19 and adds Button16. Turning the buttons off disables
    // every one of them, whatever the type.
    const QStringList common{"Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                             "Button7", "Button8", "Button9", "Button10", "Button11"};
    QTest::newRow("line on") << "line" << true << common + QStringList{"Button15", "Button19"};
    QTest::newRow("gsm on") << "gsm" << true
                            << QStringList{"Button1", "Button2", "Button3", "Button4", "Button5", "Button6",
                                           "Button8", "Button9", "Button10", "Button11", "Button16"};
    QTest::newRow("line off") << "line" << false << QStringList();
    QTest::newRow("gsm off") << "gsm" << false << QStringList();
}

void MainFormTest::setButtonEnable()
{
    QFETCH(QString, type);
    QFETCH(bool, val);
    QFETCH(QStringList, enabled);

    Start s;
    auto f = s.form({QStringLiteral("-kulbit")});
    // Start from the opposite state, so every button has to be set.
    for (const QString &name : OperationButtons)
        f->findChild<QPushButton *>(name)->setEnabled(!val);
    // The type is set on the connection directly, not through RadioGroup1, so that SetButtonEnable
    // alone decides the result.
    f->connection().TypeConnect = connectionTypeFromText(type);
    f->SetButtonEnable(val);
    for (const QString &name : OperationButtons)
        QVERIFY2(f->findChild<QPushButton *>(name)->isEnabled() == enabled.contains(name), qPrintable(name));
}

void MainFormTest::firstSaveWithoutFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("typeLine");

    // Restricted mode writes no TypeConnect key. Full mode writes the default "line", since no
    // file exists.
    QTest::newRow("restricted") << QStringList() << QString();
    QTest::newRow("full") << QStringList{"-kulbit"} << "TypeConnect=line";
}

void MainFormTest::firstSaveWithoutFile()
{
    QFETCH(QStringList, args);
    QFETCH(QString, typeLine);

    Start s;
    auto f = s.form(args);
    // With no file, the first port (COM10) is selected, no speed is chosen and the phone is empty.
    QCOMPARE(f->CmbComNum->currentIndex(), 0);
    QCOMPARE(f->ComboBox1->currentIndex(), -1);
    QCOMPARE(f->Edit2->text(), QString());

    // The save returns false because no speed is chosen. As the checks below show, the port and
    // the empty phone are still written, while Speed and (in restricted mode) TypeConnect are not.
    QVERIFY(!f->SaveToIni());

    const IniFile ini(s.iniPath());
    QCOMPARE(ini.readString("GSMSET", "NumbCom", "none"), QStringLiteral("COM10"));
    QCOMPARE(ini.readString("GSMSET", "Phone", "none"), QString());
    QCOMPARE(ini.readString("GSMSET", "Speed", "none"), QStringLiteral("none"));
    QCOMPARE(ini.readString("GSMSET", "TypeConnect", "none"),
             typeLine.isEmpty() ? QStringLiteral("none") : QStringLiteral("line"));

    const int last = f->LogRichEdit->lineCount() - 1;
    // The message in the log carries two leading blanks. Only the last log line is checked.
    QVERIFY(f->LogRichEdit->lineText(last).endsWith(QStringLiteral("  Некорректная скорость!")));
    QCOMPARE(f->LogRichEdit->lineColor(last), clRed);
    QCOMPARE(s.dialogs.shown.size(), size_t(1));
    QCOMPARE(s.dialogs.shown[0].kind, QStringLiteral("information"));
    QCOMPARE(s.dialogs.shown[0].text, QStringLiteral("Некорректная скорость!"));
    QCOMPARE(s.dialogs.shown[0].caption, QStringLiteral("Сохранение настроек СОМ порта"));
}

void MainFormTest::saveKeepsOtherLines()
{
    Start s;
    // The file holds a comment, another section, a blank line and a key (DTR) the window does not
    // handle. All of these must come through the save untouched.
    const QString before = QStringLiteral("; presets\r\n[PARAMS]\r\nAPN=internet\r\n\r\n"
                                          "[GSMSET]\r\nNumbCom=COM2\r\nDTR=1\r\nPhone=111\r\n");
    s.writeIni(before);
    // The leading blank makes this a phone number in restricted mode. Trimmed to 89161234567, it
    // replaces Phone=111 in place.
    auto f = s.form({QStringLiteral(" 89161234567")});
    QCOMPARE(f->CmbComNum->currentText(), QStringLiteral("COM2"));
    // Index 4 is 19200, as speedSelection shows, so a valid speed lets the save succeed.
    f->ComboBox1->setCurrentIndex(4);

    QVERIFY(f->SaveToIni());
    QVERIFY(s.dialogs.shown.empty());

    const QString after = s.readIni();
    // The prefix is compared byte for byte, including key order and \r\n. Speed is read through
    // IniFile, so its position in the file is not fixed.
    QVERIFY(after.startsWith(QStringLiteral("; presets\r\n[PARAMS]\r\nAPN=internet\r\n\r\n[GSMSET]\r\nNumbCom=COM2\r\n"
                                            "DTR=1\r\nPhone=89161234567\r\n")));
    const IniFile ini(s.iniPath());
    QCOMPARE(ini.readString("GSMSET", "Speed", ""), QStringLiteral("19200"));
    QCOMPARE(ini.readString("GSMSET", "TypeConnect", "none"), QStringLiteral("none")); // no item in this mode
}

void MainFormTest::saveRefusedByTheSystemRaises()
{
    Start s;
    auto f = s.form({});
    // Index 3 (9600) passes the speed check, so the save reaches the file write.
    f->ComboBox1->setCurrentIndex(3);
    // A folder where the file should be: no write can succeed, whoever runs the test.
    QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("OLMARConfig.ini")));
    // A failed write raises EIniWriteError instead of returning false.
    QVERIFY_THROWS_EXCEPTION(EIniWriteError, f->SaveToIni());
}

QTEST_MAIN(MainFormTest)
#include "mainform_test.moc"
