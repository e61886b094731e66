// The tab "Сервис" and the preset buttons of the main window, as a user drives them on the
// virtual clock against the simulated unit: which service buttons a connection offers, the
// identity fields after a connect, a rename typed into the field, the presets loaded and saved
// per tab with real clicks, a refused file, and a preset carried into a fresh window.

#include "WindowFixture.h"
#include "core/connection/Connection.h"
#include "gui/MainForm.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/SettingsTab.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace olmar;

namespace {

struct Window : olmartest::WindowFixture {
    explicit Window(const QString &dirPath = {})
    {
        if (!dirPath.isEmpty())
            path = dirPath;
    }
    TForm1 &open()
    {
        WindowFixture::open();
        form->show();
        return *form;
    }
    // Connects over a direct line; a configuration file already there (another window's) stays.
    TForm1 &connectLine()
    {
        if (!QFile::exists(iniPath()))
            writeIni(olmartest::LineIni);
        TForm1 &f = open();
        QTest::mouseClick(f.Button12, Qt::LeftButton);
        return f;
    }
    void showTab(int index)
    {
        QTabBar *bar = form->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(form->PageControl1->currentIndex(), index);
    }
};

} // namespace

class ServiceWindowTest : public QObject {
    Q_OBJECT
private slots:
    void serviceButtonsByConnectionType_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("heavy");
        QTest::newRow("direct line") << QByteArray("line") << true;
        QTest::newRow("modem") << QByteArray("gsm") << false;
    }
    void serviceButtonsByConnectionType()
    {
        QFETCH(QByteArray, type);
        QFETCH(bool, heavy);
        Window w;
        w.writeIni("[GSMSET]\r\nSpeed=9600\r\nTypeConnect=" + type + "\r\n");
        TForm1 &f = w.open();
        f.connection().newPort().Open();
        f.connection().setLink(type == "line" ? Link::Line : Link::Modem);
        for (QPushButton *b : {f.Button3, f.Button4, f.Button5, f.Button6})
            QVERIFY(b->isEnabled());
        for (QPushButton *b : {f.Button15, f.Button19, f.Button7})
            QCOMPARE(b->isEnabled(), heavy);
    }

    void identityFieldsAfterConnectAndARename()
    {
        Window w;
        TForm1 &f = w.connectLine();
        QCOMPARE(f.Edit3->text(), QStringLiteral("1234567"));
        QCOMPARE(f.Edit4->text(), QStringLiteral("OLMAR7"));
        w.showTab(3);
        f.Edit4->selectAll();
        QTest::keyClicks(f.Edit4, QStringLiteral(" PUMP-12 "));
        QTest::mouseClick(f.Button6, Qt::LeftButton);
        QCOMPARE(w.link.unit().value(QStringLiteral("DEVNAME")), QStringLiteral("PUMP-12"));
        QCOMPARE(f.panel4Caption(), QStringLiteral("PUMP-12 № 1234567, версия 2.15"));
        QCOMPARE(w.dialogs.shown.back().text, QStringLiteral("Наименование прибора изменено!"));
        QVERIFY(f.Button6->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());

        // A read shows what the unit holds, longer than the keyboard may type, and leaves Panel4.
        w.link.unit().set(QStringLiteral("DEVSERIAL"), QStringLiteral("000123456789"));
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        QCOMPARE(f.Edit3->text(), QStringLiteral("000123456789"));
        QCOMPARE(f.panel4Caption(), QStringLiteral("PUMP-12 № 1234567, версия 2.15"));
    }

    void presetsLoadIntoTheShownTab()
    {
        Window w;
        w.writeIni("[SENSORS]\r\nSensorAlarm2=Размыкание\r\nSensorReaction2=Передать СМС\r\n");
        TForm1 &f = w.open();
        QTest::mouseClick(f.ButtonDefVals, Qt::LeftButton); // tab 0: defaults
        QCOMPARE(f.TabSettings->value(1), QStringLiteral("qzv"));
        QCOMPARE(f.TabSettings->value(5), QStringLiteral("plomkira"));
        QVERIFY(f.TabSettings->isBlue(1)); // nothing read yet: the preset shows as changed
        QCOMPARE(f.TabSensors->cell(2, 2), QString());

        w.showTab(1);
        QTest::mouseClick(f.ButtonDefVals, Qt::LeftButton);
        QCOMPARE(f.TabSensors->cell(2, 2), QStringLiteral("Размыкание"));
        QCOMPARE(f.TabSensors->cell(3, 2), QStringLiteral("Передать СМС"));
        QVERIFY(f.ButtonDefVals->isEnabled());
        QVERIFY(w.dialogs.shown.empty());
    }

    void refusedSaveShowsTheErrorAndEnablesTheButton()
    {
        Window w;
        TForm1 &f = w.open();
        QVERIFY(QDir(w.path).mkdir(QStringLiteral("OLMARConfig.ini")));
        w.dialogs.answers = {true, true};
        QTest::mouseClick(f.ButtonSaveParams, Qt::LeftButton);
        QCOMPARE(w.dialogs.shown.back().kind, QStringLiteral("error"));
        QVERIFY(w.dialogs.shown.back().text.startsWith(
            QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(QDir(w.path).filePath("OLMARConfig.ini")) + ": "));
        QVERIFY(f.ButtonSaveParams->isEnabled());
    }

    // A preset saved from one unit's window and loaded into a fresh window connected to another
    // unit gives that window the first unit's values, shown as changed where the units differ.
    void presetCarriedIntoAFreshWindow()
    {
        QTemporaryDir shared;
        // The unit's settings that the three saved tabs carry.
        QStringList keys{"GPRSapn", "GPRSlogin", "GPRSpass", "ipaddress", "FTPlogin", "FTPpass", "GSMstart",
                         "GSMlen", "GPRSstart", "GPRSlen", "ESTATSENS", "LowAlarmWarning", "LowAlarmEvent",
                         "sample"};
        for (int n = 1; n <= 6; ++n)
            keys << QStringLiteral("Mask%1").arg(n);
        for (int n = 1; n <= 3; ++n)
            keys << QStringLiteral("BrInt%1").arg(n);
        QMap<QString, QString> savedUnit;
        {
            Window a(shared.path());
            a.link.unit().set(QStringLiteral("GPRSlogin"), QStringLiteral("fleet"));
            a.link.unit().set(QStringLiteral("Mask3"), QStringLiteral("1"));
            a.link.unit().set(QStringLiteral("BrInt2"), QStringLiteral("9600"));
            TForm1 &f = a.connectLine();
            a.dialogs.answers = {true, true};
            a.showTab(1);
            QTest::mouseClick(f.ButtonSaveParams, Qt::LeftButton); // PARAMS and SENSORS
            a.showTab(2);
            QTest::mouseClick(f.ButtonSaveParams, Qt::LeftButton); // PARAMS and DEVICES
            QVERIFY(a.dialogs.answers.empty());
            for (const QString &key : keys)
                savedUnit.insert(key, a.link.unit().value(key));
        }
        Window b(shared.path());
        TForm1 &f = b.connectLine();
        QCOMPARE(f.TabSettings->value(1), QStringLiteral("mts"));
        QCOMPARE(f.TabSensors->cell(3, 3), QStringLiteral("Передать архив по GPRS"));
        for (int tab : {0, 1, 2}) {
            b.showTab(tab);
            QTest::mouseClick(f.ButtonDefVals, Qt::LeftButton);
        }
        QCOMPARE(f.TabSettings->value(1), QStringLiteral("fleet"));
        QVERIFY(f.TabSettings->isBlue(1));
        QVERIFY(!f.TabSettings->isBlue(0));
        QCOMPARE(f.TabSensors->cell(3, 3), QStringLiteral("Передать СМС"));
        QVERIFY(f.TabSensors->isBlue(3, 3));
        QVERIFY(!f.TabSensors->isBlue(3, 1));
        QCOMPARE(f.TabCorrectors->cell(4, 2), QStringLiteral("9600"));
        QVERIFY(f.TabCorrectors->isBlue(4, 2));
        QVERIFY(!f.TabCorrectors->isBlue(5, 1));

        // Written to the second unit, the preset gives it the first unit's state.
        b.dialogs.answers = {true};
        for (QPushButton *write : {f.Button2, f.Button10, f.Button11})
            QTest::mouseClick(write, Qt::LeftButton);
        for (const QString &key : keys)
            QVERIFY2(b.link.unit().value(key) == savedUnit.value(key),
                     qPrintable(key + ": " + b.link.unit().value(key) + " / " + savedUnit.value(key)));
    }
};

QTEST_MAIN(ServiceWindowTest)
#include "service_window_test.moc"
