// The main window's buttons on the virtual clock against the simulated unit: the connect
// attempt's settings and errors, the three tab reads and the modem connection with its
// keep-alive, the two tab writes and the corrector auto-detection, as a user drives them.

#include "InCellChoice.h"
#include "WindowFixture.h"
#include <QGuiApplication>
#include "core/connection/Connection.h"
#include "gui/tabs/CorrectorsTab.h"
#include "gui/tabs/SensorsTab.h"
#include "gui/tabs/SettingsTab.h"
#include "gui/widgets/FormUtils.h"
#include "gui/MainForm.h"
#include "gui/widgets/MessageBoxDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <csignal>

using namespace olmar;
using olmar::sim::SimLink;

namespace {
using Window = olmartest::WindowFixture;
} // namespace

class WindowOperationsTest : public QObject {
    Q_OBJECT
private slots:
    void nothingIsSentAtStart()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        w.open();
        QCOMPARE(w.hub.portsMade, 0);
        QVERIFY(w.link.received().isEmpty());
    }

    void connectWithoutPortsAsksForOne()
    {
        Window w(SimLink::Kind::Direct, {});
        w.writeIni("[GSMSET]\r\nSpeed=9600\r\n");
        TForm1 &f = w.open();
        QCOMPARE(f.CmbComNum->count(), 0);
        f.Button12->click();
        QCOMPARE(w.dialogs.shown.at(0).text, QStringLiteral("Выберите COM-порт!"));
        QCOMPARE(w.hub.portsMade, 0);
        QVERIFY(f.Button12->isEnabled());
    }

    void refusedIniWriteIsShownWithThePath()
    {
        Window w;
        QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("OLMARConfig.ini")));
        TForm1 &f = w.open();
        f.ComboBox1->setCurrentIndex(3);
        f.Button12->click();
        QCOMPARE(w.dialogs.shown.size(), size_t(1));
        QCOMPARE(w.dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY(w.dialogs.shown[0].text.startsWith(QStringLiteral("Не удалось записать файл ")));
        QVERIFY(w.dialogs.shown[0].text.contains(QStringLiteral("OLMARConfig.ini: ")));
        QCOMPARE(w.hub.portsMade, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // "OLMARConfig.ini" as a link to a file of another user (as to a system file when the
    // program runs as root): the connect shows the refusal and goes no further, and the file
    // at the end of the link keeps its bytes.
    void connectRefusesToWriteThroughALinkToAnotherUsersFile()
    {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        Window w;
        const QString target = w.dir.filePath(QStringLiteral("passwd"));
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("root:x:0:0:root:/root:/bin/sh\n");
        }
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        QVERIFY(QFile::link(target, w.dir.filePath(QStringLiteral("OLMARConfig.ini"))));
        TForm1 &f = w.open();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.ComboBox1->setCurrentIndex(3);
        QTest::mouseClick(f.Button12, Qt::LeftButton);
        QCOMPARE(w.dialogs.shown.size(), size_t(1));
        QCOMPARE(w.dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY2(w.dialogs.shown[0].text.contains(QStringLiteral("OLMARConfig.ini: это ссылка на файл")),
                 qPrintable(w.dialogs.shown[0].text));
        QCOMPARE(w.hub.portsMade, 0);
        QVERIFY(f.Button12->isEnabled());
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("root:x:0:0:root:/root:/bin/sh\n"));
    }

    void directConnectAndTheThreeReads()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        w.link.unit().set(QStringLiteral("register"), QStringLiteral("5"));
        TForm1 &f = w.open();
        f.Button12->click();
        QCOMPARE(w.newRequests(), QStringList{QStringLiteral("group_info")});
        QVERIFY(f.Button14->isEnabled());
        QCOMPARE(f.TabSensors->cell(1, 1), QStringLiteral("Тревога"));
        QCOMPARE(f.TabSensors->cell(1, 2), QStringLiteral("Норма"));
        QVERIFY(f.panel4Caption().startsWith(QStringLiteral("OLMAR7 № ")));

        w.newTexts();
        f.Button1->click();
        QCOMPARE(w.newRequests(), (QStringList{QStringLiteral("header"), QStringLiteral("ReadArchive4")}));
        QCOMPARE(w.newTexts(), (QStringList{QStringLiteral("Считывание настроек..."),
                                            QStringLiteral("Считывание настроек завершено")}));
        QVERIFY(f.Button1->isEnabled());

        w.link.unit().set(QStringLiteral("register"), QStringLiteral("64"));
        f.Button9->click();
        QCOMPARE(w.newRequests().size(), 12);
        QCOMPARE(f.TabSensors->cell(1, 1), QStringLiteral("Норма"));
        QCOMPARE(w.newTexts().last(), QStringLiteral("Считывание состояния датчиков завершено."));

        f.Button8->click();
        QCOMPARE(w.newRequests().size(), 15);
        QCOMPARE(w.newTexts().last(), QStringLiteral("Считывание параметров соединения с корректорами завершено"));
        QVERIFY(f.Button8->isEnabled());
        QVERIFY(f.PageControl1->isEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w.dialogs.shown.empty());
    }

    void nonNumericRegisterReachesTheErrorBox()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        TForm1 &f = w.open();
        f.Button12->click();
        w.link.unit().scriptAnswer(QStringLiteral("register"), "abc\r\nOK\r\n");
        w.newTexts();
        f.Button9->click();
        QCOMPARE(w.newTexts().last(), QStringLiteral("Считывание состояния датчиков завершено."));
        QCOMPARE(w.dialogs.shown.size(), size_t(1));
        QCOMPARE(w.dialogs.shown[0].kind, QStringLiteral("error"));
        QVERIFY(f.Button9->isEnabled());
        QVERIFY(f.PageControl1->isEnabled());
    }

    void closingDuringAReadWaitsAndThenDisconnects()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        TForm1 &f = w.open();
        f.show();
        f.Button12->click();
        QMetaObject::invokeMethod(&f, [&f] { f.close(); }, Qt::QueuedConnection);
        f.Button9->click();
        QVERIFY(f.isVisible()); // the read went on to its end
        QCOMPARE(w.newRequests().size(), 13);
        QCoreApplication::processEvents(); // the window is closed again once the read ended
        QVERIFY(!f.isVisible());
        QVERIFY(w.link.received().endsWith("sample\r\nexit\r\n"));
        QVERIFY(w.hub.portsOpen == 0);
    }

    // A stop signal during a read: the red line at once, the read to its end, then the
    // disconnect and the port's release as the window's close does, and no question.
    void stopSignalDuringAReadWaitsAndThenDisconnects()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        TForm1 &f = w.open();
        f.show();
        f.Button12->click();
        w.newTexts();
        QMetaObject::invokeMethod(&f, [&f] { f.stopBySignal(SIGTERM); }, Qt::QueuedConnection);
        f.Button9->click();
        QVERIFY(f.isVisible()); // the read went on to its end
        QCOMPARE(w.newRequests().size(), 13);
        QCoreApplication::processEvents();
        QVERIFY(!f.isVisible());
        QVERIFY(f.stoppingBySignal());
        QVERIFY(w.link.received().endsWith("sample\r\nexit\r\n"));
        QVERIFY(w.hub.portsOpen == 0);
        const QStringList lines = w.newTexts();
        const int stopped = int(lines.indexOf(QStringLiteral("Программа остановлена сигналом SIGTERM")));
        QVERIFY2(stopped >= 0, qPrintable(lines.join('\n')));
        QCOMPARE(f.LogRichEdit->lineColor(f.LogRichEdit->lineCount() - int(lines.size()) + stopped), clRed);
        QVERIFY(lines.indexOf(QStringLiteral("Считывание состояния датчиков завершено.")) > stopped);
        QVERIFY(w.dialogs.shown.empty());
    }

    // Once stopping, nobody answers a box: those open (one behind another) and one that
    // opens later are closed as by their close buttons (a question answers No).
    void stopSignalClosesMessageBoxes()
    {
        Window w;
        TForm1 &f = w.open();
        f.show();
        MessageBoxDialogs boxes(&f);
        // Should a box stay open, this answers it Yes after a while, and the test fails.
        auto answerYes = [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
        };
        QTimer safety;
        QObject::connect(&safety, &QTimer::timeout, answerYes);
        safety.start(5000);
        bool inner = true;
        QTimer::singleShot(0, &f, [&] {
            QTimer::singleShot(0, &f, [&f] { f.stopBySignal(SIGHUP); });
            inner = boxes.question(QStringLiteral("Удалить архив?"), QStringLiteral("Архив"));
        });
        QVERIFY(!boxes.question(QStringLiteral("Записать измененные параметры?"), QStringLiteral("Запись")));
        QVERIFY(!inner);
        boxes.information(QStringLiteral("Серийный номер изменен!"), QStringLiteral("Запись"));
        QVERIFY(!boxes.question(QStringLiteral("Записать измененные параметры?"), QStringLiteral("Запись")));
        QVERIFY(!f.isVisible());
    }

    void modemConnectionKeepsAliveAndDisconnects()
    {
        Window w(SimLink::Kind::Modem);
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=gsm\r\nPhone=89001234567\r\n");
        TForm1 &f = w.open();
        QVERIFY(f.Edit2->isEnabled());
        f.Button12->click();
        QVERIFY(f.connection().modemConnected);
        QVERIFY(f.Timer1->isActive());
        QVERIFY(!f.RadioGroup1->isEnabled());
        QVERIFY(f.Button9->isEnabled());
        QVERIFY(f.Button16->isEnabled()); // auto-detection is offered on a modem connection
        QVERIFY(!f.Button15->isEnabled());
        QCOMPARE(w.newRequests().last(), QStringLiteral("group_info"));

        f.Timer1Timer(); // the tick the timer gives every 10 s
        QCOMPARE(w.newRequests(), QStringList{QStringLiteral("date")});
        QVERIFY(f.Timer1->isActive());

        f.Button14->click();
        QVERIFY(!f.connection().modemConnected);
        QVERIFY(!f.Timer1->isActive());
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(!f.Button14->isEnabled());
        QVERIFY(f.RadioGroup1->isEnabled());
        QVERIFY(!f.Button9->isEnabled());
        QVERIFY(!w.link.received().contains("ATH"));
    }

    // The device vanishes during each tab's read: the read ends with the port error, the
    // disconnect reports the port error and leaves the window not connected, and a new
    // connect to the same device works without a restart.
    void vanishedDeviceLeavesTheWindowUsable_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("settings read") << "Button1" << "header";
        QTest::newRow("sensors read") << "Button9" << "register";
        QTest::newRow("correctors read") << "Button8" << "NAME_CORRECTOR1";
    }
    void vanishedDeviceLeavesTheWindowUsable()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        TForm1 &f = w.open();
        f.Button12->click();
        QVERIFY(f.Button14->isEnabled());
        w.link.unit().failOn(key, sim::Fault::Vanish, 1);
        f.findChild<QPushButton *>(button)->click();
        QCOMPARE(w.dialogs.shown.back().kind, QStringLiteral("error"));
        QVERIFY(w.dialogs.shown.back().text.contains(QStringLiteral("function failed")));
        w.newTexts();

        f.Button14->click();
        QCOMPARE(w.newTexts(), (QStringList{QStringLiteral("Завершение соединения..."),
                                             QStringLiteral("Ошибка открытия порта!")}));
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(!f.Button14->isEnabled());
        QVERIFY(!f.Button9->isEnabled());
        QVERIFY(f.CmbComNum->isEnabled());

        w.link.reappear();
        f.Button12->click();
        QVERIFY(f.Button14->isEnabled());
        QVERIFY(f.Device.FullReadOk);
    }

    // On a modem connection the keep-alive reports the lost device at every tick; a
    // disconnect pressed during a failing tick still runs after it.
    void vanishedDeviceDuringTheKeepAlive()
    {
        Window w(SimLink::Kind::Modem);
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=gsm\r\nPhone=89001234567\r\n");
        TForm1 &f = w.open();
        f.Button12->click();
        QVERIFY(f.connection().modemConnected);
        w.link.vanish();
        w.newTexts();
        for (int tick = 0; tick < 3; ++tick) {
            f.Timer1Timer();
            QCOMPARE(w.newTexts(), QStringList{QStringLiteral("Ошибка открытия порта!")});
            QVERIFY(f.Timer1->isActive()); // the next tick comes and reports it again
            QCOMPARE(f.Timer1->timerType(), Qt::PreciseTimer);
            QVERIFY(f.Timer1->remainingTime() > 9000); // counted from the end of the tick
        }
        // "Отключиться" pressed while a failing tick runs: it runs after the tick.
        QMetaObject::invokeMethod(f.Button14, [&] { f.Button14->click(); }, Qt::QueuedConnection);
        f.Timer1Timer();
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(!f.Button14->isEnabled());
        QVERIFY(!f.Timer1->isActive());
        QVERIFY(f.RadioGroup1->isEnabled());
        QVERIFY(!f.connection().modemConnected);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void portAndSpeedLockedWhileConnected()
    {
        Window w;
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=line\r\n");
        TForm1 &f = w.open();
        QVERIFY(f.CmbComNum->isEnabled() && f.ComboBox1->isEnabled());
        f.Button12->click();
        QVERIFY(f.Button14->isEnabled());
        QVERIFY(!f.CmbComNum->isEnabled());
        QVERIFY(!f.ComboBox1->isEnabled());
        f.Button14->click();
        QVERIFY(f.Button12->isEnabled());
        QVERIFY(f.CmbComNum->isEnabled());
        QVERIFY(f.ComboBox1->isEnabled());
    }

    void writesAndDetectionOnAModemConnection()
    {
        Window w(SimLink::Kind::Modem);
        w.writeIni("[GSMSET]\r\nNumbCom=ttyS0\r\nSpeed=9600\r\nTypeConnect=gsm\r\nPhone=89001234567\r\n");
        TForm1 &f = w.open();
        f.resize(1000, 760);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.Button12, Qt::LeftButton);
        QVERIFY(f.connection().modemConnected);
        w.newRequests();

        // The sensors tab: a reaction chosen from its list, the threshold typed anew.
        f.PageControl1->setCurrentWidget(f.TabSensors);
        QTableWidget *g1 = f.TabSensors->StringGrid1;
        incell::clickOn(g1->viewport(), g1->visualItemRect(g1->item(2, 3)).center());
        incell::choose(f.TabSensors->ComboBox3, incell::Way::ClickItem, 2, f.TabSensors->Edit5);
        QTest::keyClick(f.TabSensors->Edit5, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.TabSensors->Edit5, QStringLiteral("3,4"));
        w.newTexts();
        QTest::mouseClick(f.Button10, Qt::LeftButton);
        QCOMPARE(w.newRequests(), (QStringList{"Mask2=2", "BATTERY", "LowAlarmWarning=3.4"}));
        QCOMPARE(w.newTexts().last(), QStringLiteral("Перезапись параметров датчиков завершена."));
        QVERIFY(!f.TabSensors->isBlue(3, 2));
        QVERIFY(f.Button10->isEnabled());

        // The correctors tab: a speed chosen with the keys, then the auto-detection.
        f.PageControl1->setCurrentWidget(f.TabCorrectors);
        QTableWidget *g2 = f.TabCorrectors->StringGrid2;
        incell::clickOn(g2->viewport(), g2->visualItemRect(g2->item(1, 4)).center());
        incell::choose(f.TabCorrectors->ComboBox5, incell::Way::Return, 1, f.TabCorrectors->Button8);
        QVERIFY(f.TabCorrectors->isBlue(4, 1));
        QTest::mouseClick(f.Button11, Qt::LeftButton);
        QCOMPARE(w.newRequests(), QStringList{QStringLiteral("BrInt1=19200")});
        QVERIFY(!f.TabCorrectors->isBlue(4, 1));

        w.link.unit().setDetectionResult({"[START]", "X10: TC215, s/n 777, ver 3.1", "X15: ---", ""});
        QTest::mouseClick(f.Button16, Qt::LeftButton);
        QCOMPARE(w.newRequests(), QStringList{QStringLiteral("CORRECTOR_DETECT")});
        QCOMPARE(f.TabCorrectors->cell(1, 1), QStringLiteral("TC215"));
        QCOMPARE(f.TabCorrectors->cell(2, 1), QStringLiteral("777"));
        QVERIFY(f.TabCorrectors->isBlue(2, 1)); // the next write sends the detected number
        QCOMPARE(f.TabCorrectors->cell(1, 2), QStringLiteral("-----"));
        QCOMPARE(w.newTexts().last(), QStringLiteral("Корректоры определены."));
        QVERIFY(f.Timer1->isActive());
        QVERIFY(f.Button16->isEnabled());
        QVERIFY(w.dialogs.shown.empty());
    }
};

QTEST_MAIN(WindowOperationsTest)
#include "window_operations_test.moc"
