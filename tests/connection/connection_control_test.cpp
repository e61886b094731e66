// Connecting, the keep-alive and disconnecting, on the virtual clock.

#include "ConnectionFixture.h"
#include "core/serial/PortAccess.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <sys/file.h>
#include <unistd.h>

#include <QTest>

using namespace olmar;

namespace {
const QByteArray kRegistered = "\r\n+CREG: 0,1\r\n\r\nOK\r\n";

// Scripts a full GSM connect: the registration check, echo off, then a dial answered with CONNECT.
// Each answer arrives after the fixture's answerDelayMs, which is 50 ms unless a test changes it.
// The phone number set here is appended to ATD, as the written bytes in
// gsmConnectStandsEvenWhenTheFullReadFails show.
void scriptGsmConnect(ConnectionFixture &f)
{
    f.setType(ConnectionType::Gsm);
    f.phone = QString(QStringLiteral("89001234567"));
    f.scriptedAnswers = {{"AT+CREG?", kRegistered}, {"ATE0", "OK\r\n"}, {"ATD", "\r\nCONNECT 9600\r\n"}};
}
// "Подключиться" on a device whose opening fails with systemError: the pane line of
// "Не удалось открыть COM-порт!" (its hint follows it), or -1.
qsizetype refuseOpening(ConnectionFixture &f, const QString &device, int systemError)
{
    f.portName = device;
    f.failOpen = true;
    f.openErrno = systemError;
    // The fixture's port factory copies failOpen and openErrno into each port it makes, so both
    // must be set before the press creates the port.
    f.control.Button12Click();
    // indexOf gives -1 when the line is missing. Callers check for a value of at least zero before
    // they read the hint at the next index.
    return f.paneLines().indexOf(QStringLiteral("Не удалось открыть COM-порт!"));
}
} // namespace

class ConnectionControlTest : public QObject {
    Q_OBJECT
private slots:
    // With an empty port name the selectedPort hook returns nullopt. The connect then stops before
    // the factory is called, so portsMade stays 0, one prompt dialog is shown and the link stays
    // down.
    void noPortSelected()
    {
        ConnectionFixture f;
        f.portName.clear();
        f.control.Button12Click();
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Выберите COM-порт!"));
        QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("Конфигуратор ОЛМАР-7"));
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Выберите COM-порт!"),
                                             QStringLiteral("Соединение по СОМ - порту не установлено!")}));
        QCOMPARE(f.portsMade, 0);
        QCOMPARE(f.link(), Link::NotConnected);
    }

    // The open fails inside the port the factory made, so the connection keeps no port. The tabs
    // and the busy cursor must come back unlocked, with both pane lines in red.
    void portThatCannotBeOpened()
    {
        ConnectionFixture f;
        f.failOpen = true;
        f.control.Button12Click();
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("Не удалось открыть COM-порт!"));
        QCOMPARE(f.dialogs.shown[0].caption, QStringLiteral("Считывание данных"));
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Не удалось открыть COM-порт!"),
                                             QStringLiteral("Соединение по СОМ - порту не установлено!")}));
        QCOMPARE(f.paneColours(), (QList<TColor>{clRed, clRed}));
        QVERIFY(f.connection.port() == nullptr);
        QVERIFY(!f.connection.portOpened);
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().tabsLocked);
        QVERIFY(!f.state().busyCursor);
    }

    void connectLineWritesTheSettingsLine()
    {
        ConnectionFixture f;
        QFile ini(f.dir.filePath(QStringLiteral("OLMARConfig.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The keys are written in mixed case. The log line repeats the values as read, but only a
        // DTR of 1 turns a control line on; an RTS of yes leaves controlRts off.
        ini.write("[gsmset]\r\ndtr = 1\r\nRTS=yes\r\n");
        ini.close();
        f.control.Button12Click();
        QVERIFY(f.logFile().contains(" --- Connect to Com: ttyS0; Speed: 9600; DTR: 1; RTS: yes\r\n"));
        QVERIFY(f.port->settings().controlDtr);
        QVERIFY(!f.port->settings().controlRts);
        // The speedIndex hook returns 3 with the text 9600, which must give br9600 in the port
        // settings.
        QCOMPARE(f.port->settings().baudRate, BaudRate::br9600);
        QCOMPARE(f.paneLines(), QStringList{QStringLiteral("Соединение по СОМ - порту установлено")});
        QCOMPARE(f.fullReads, 1);
        QVERIFY(f.state().connected());
        QVERIFY(f.link() != Link::NotConnected);
        QVERIFY(f.state().connected());
        QVERIFY(!f.Timer1.isActive()); // a direct line has no keep-alive
        // A direct line writes nothing to the port during the connect, since only the GSM path
        // sends AT commands.
        QVERIFY(f.port->written.isEmpty());
    }

    // A full read that returns false ends a line connect. The port is released and the last pane
    // line reports the end in red.
    void lineConnectWithoutAnswerIsTornDown()
    {
        ConnectionFixture f;
        f.fullReadResult = false;
        f.control.Button12Click();
        QCOMPARE(f.paneLines().last(), QStringLiteral("Соединение по СОМ - порту завершено!"));
        QCOMPARE(f.paneColours().last(), clRed);
        QVERIFY(f.connection.port() == nullptr);
        QVERIFY(!f.connection.portOpened);
        QCOMPARE(f.link(), Link::NotConnected);
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
        QVERIFY(!f.state().connected());
    }

    // A value of the unit that cannot be converted ends the connect, and the error reaches
    // the error box after the connect has cleaned up: the connect never fails in silence.
    void conversionErrorOfTheFullReadIsShown()
    {
        ConnectionFixture f;
        f.fullReadError = QStringLiteral("'abc' is not a valid integer value");
        // The press runs inside guarded. The assertions below expect exactly one dialog of kind
        // error carrying the text thrown by the ReadAllParam hook, with the link already back to
        // not connected.
        f.connection.guarded([&] { f.control.Button12Click(); });
        QCOMPARE(f.fullReads, 1);
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown.front().kind, QStringLiteral("error"));
        QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("'abc' is not a valid integer value"));
    }

    // Unlike a line connect, a GSM connect stands when the full read returns false. The modem link
    // stays up and the keep-alive starts with a 10000 ms interval.
    void gsmConnectStandsEvenWhenTheFullReadFails()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.fullReadResult = false;
        f.control.Button12Click();
        QVERIFY(f.connection.modemConnected);
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(f.Timer1.interval(), 10000);
        QVERIFY(f.state().connected());
        QCOMPARE(f.link(), Link::Modem);
        QVERIFY(f.state().connected());
        QVERIFY(f.link() != Link::NotConnected);
        QCOMPARE(f.port->written, QByteArray("AT+CREG?\r\nATE0\r\nATD89001234567\r\n"));
    }

    // With an empty phone number the dial is refused after the port was made. The port object is
    // kept but closed, so a later press can connect again.
    void failedDialEnablesConnectAgain()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        f.control.Button12Click(); // empty number
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(f.connection.port() != nullptr);
    }

    // A failed SaveToIni stops the connect before any port is made or any pane line is written.
    void saveFailureStopsTheConnect()
    {
        ConnectionFixture f;
        f.saveOk = false;
        f.control.Button12Click();
        QCOMPARE(f.portsMade, 0);
        QVERIFY(f.paneLines().isEmpty());
    }

    void keepAliveWritesTheAnswerToTheFileUnchanged()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        // The date answer is added to the port the connect made, so it serves the next tick.
        f.port->answer("date", "08.12.2026 14:06:00\r\nOK\r\n");
        const int paneBefore = f.log.lines().lineCount();
        f.control.Timer1Timer();
        QVERIFY(f.port->written.endsWith("date\r\n"));
        // The log file holds Windows-1251 text, so the label is converted before the search. The
        // answer must appear byte for byte with its CR LF pairs, followed by one more CR LF.
        QVERIFY(f.logFile().contains("\t" + toWindows1251(QStringLiteral("Получен ответ от таймера. Дата прибора:  "))
                                     + "08.12.2026 14:06:00\r\nOK\r\n\r\n"));
        // The tick writes only to the file; the pane keeps its line count.
        QCOMPARE(f.log.lines().lineCount(), paneBefore);
        QVERIFY(f.Timer1.isActive());
    }

    // NO CARRIER in the tick's answer counts as a hang-up. The file gets the incorrect-answer
    // line, the pane reports the modem hung up, the timer stops and the port is dropped.
    void keepAliveHangUpTearsDown()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        f.port->answer("date", "\r\nNO CARRIER\r\n");
        f.control.Timer1Timer();
        QVERIFY(f.logFile().contains(toWindows1251(QStringLiteral("Получен некорректный ответ от таймера"))));
        QCOMPARE(f.paneLines().last(), QStringLiteral("Соединение прервано! Модем положил трубку!"));
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(!f.connection.modemConnected);
        QVERIFY(f.connection.port() == nullptr);
    }

    void disconnectDuringKeepAliveRunsAfterIt()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        f.port->answer("date", "x\r\nOK\r\n", 500);
        f.port->answer("exit", "\r\n+++", 100);
        // The disconnect is queued, so it runs while the tick waits 500 ms for its date answer.
        // The written bytes must show date finished before exit is sent.
        QMetaObject::invokeMethod(&f.Timer1, [&] { f.control.Button14Click(); }, Qt::QueuedConnection);
        f.control.Timer1Timer();
        QVERIFY(f.port->written.endsWith("date\r\nexit\r\n"));
        QVERIFY(!f.state().connected());
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(!f.state().busyCursor);
        // a new modem connection keeps its keep-alive
        f.control.Button12Click();
        QVERIFY(f.connection.modemConnected);
        QVERIFY(f.Timer1.isActive());
        // A tick on the new connection must keep the timer running, so nothing left from the
        // disconnect during the earlier tick carries over.
        f.port->answer("date", "x\r\nOK\r\n");
        f.control.Timer1Timer();
        QVERIFY(f.Timer1.isActive());
    }

    void disconnectDuringOperationWaitsForIt()
    {
        ConnectionFixture f;
        f.control.Button12Click(); // line
        f.port->answer("register", "1\r\nOK\r\n", 500);
        f.port->answer("exit", "End service mode\r\n");
        // OperationFrame marks the operation as running. The queued disconnect fires during the
        // 500 ms register exchange and must wait for it.
        f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
            OperationFrame frame(f.connection);
            QMetaObject::invokeMethod(&f.Timer1, [&] { f.control.Button14Click(); }, Qt::QueuedConnection);
            f.connection.exchange(QStringLiteral("register\r\n"), 2, QStringLiteral("fail"));
        });
        // register goes out whole before exit, so the disconnect did not cut into the running
        // exchange. The last pane line is the line exit's success message.
        QCOMPARE(f.port == nullptr ? QByteArray() : f.port->written, QByteArray("register\r\nexit\r\n"));
        QCOMPARE(f.paneLines().last(), QStringLiteral("Выход из командного режима выполнен успешно."));
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().busyCursor);
    }

    void closeDuringKeepAliveWaitsForTheExchange()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        f.port->answer("date", "x\r\nOK\r\n", 500);
        f.port->answer("exit", "\r\n+++", 100);
        int closes = 0;
        // setCloseLater takes a callback instead of a real window close, so the test can count how
        // often the deferred close is retried.
        f.control.setCloseLater([&] { ++closes; });
        bool closedAtOnce = true;
        // FormClose returns false while the tick is busy, meaning the close is put off until the
        // tick ends.
        QMetaObject::invokeMethod(&f.Timer1, [&] { closedAtOnce = f.control.FormClose(); }, Qt::QueuedConnection);
        f.control.Timer1Timer();
        QVERIFY(!closedAtOnce);
        QCOMPARE(closes, 1); // the window is closed again once the tick has ended
        QVERIFY(f.port->written.endsWith("date\r\n"));
        // Once the tick is over, FormClose succeeds and ends the connection. The shutdown line is
        // logged once, and a further close does not log it again.
        QVERIFY(f.control.FormClose());
        QVERIFY(f.port == nullptr || f.connection.port() == nullptr);
        QCOMPARE(f.paneLines().filter(QStringLiteral("Завершение соединения...")).size(), 1);
        QVERIFY(f.control.FormClose()); // a further close finds the window gone
        QCOMPARE(f.paneLines().filter(QStringLiteral("Завершение соединения...")).size(), 1);
    }

    // The tick that loses the carrier tears the connection down itself. The close queued during it
    // must still be retried once afterwards and then succeed.
    void closeIsNotLostWhenTheTickLosesTheCarrier()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        f.port->answer("date", "\r\nNO CARRIER\r\n", 500);
        int closes = 0;
        f.control.setCloseLater([&] { ++closes; });
        QMetaObject::invokeMethod(&f.Timer1, [&] { f.control.FormClose(); }, Qt::QueuedConnection);
        f.control.Timer1Timer();
        QCOMPARE(closes, 1);
        QVERIFY(f.control.FormClose());
    }

    void closeDuringOperationSurvivesADisconnectPress()
    {
        ConnectionFixture f;
        f.control.Button12Click(); // line
        f.port->answer("register", "1\r\nOK\r\n", 500);
        f.port->answer("exit", "End service mode\r\n");
        int closes = 0;
        f.control.setCloseLater([&] { ++closes; });
        f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
            OperationFrame frame(f.connection);
            // The close is refused while the operation runs. The disconnect pressed in the same
            // queued call must not swallow that pending close, which is retried once after the
            // operation.
            QMetaObject::invokeMethod(&f.Timer1, [&] {
                QVERIFY(!f.control.FormClose());
                f.control.Button14Click();
            }, Qt::QueuedConnection);
            f.connection.exchange(QStringLiteral("register\r\n"), 2, QStringLiteral("fail"));
        });
        QCOMPARE(f.port->written, QByteArray("register\r\nexit\r\n"));
        QCOMPARE(closes, 1);
        QVERIFY(f.control.FormClose());
    }

    void connectPressedWhileTheModemHangsUpWaits()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        // Both +++ and ATH take 500 ms to answer, so the queued connect press and the zero-delay
        // timer arrive while the hang-up is still waiting.
        f.port->answer("+++", "OK\r\n", 500);
        f.port->answer("ATH", "OK\r\n", 500);
        bool tabsOffDuringExit = false;
        // Fires at the first event-loop turn inside the hang-up wait and records whether the tabs
        // are locked at that moment.
        QTimer::singleShot(0, &f.Timer1, [&] { tabsOffDuringExit = f.state().tabsLocked; });
        // This connect press must wait for the hang-up. The established line must directly follow
        // the hang-up line, and a second port must be made.
        QMetaObject::invokeMethod(&f.Timer1, [&] { f.control.Button12Click(); }, Qt::QueuedConnection);
        f.control.Button14Click();
        QVERIFY(tabsOffDuringExit);
        const QStringList lines = f.paneLines();
        const qsizetype hungUp = lines.indexOf(QStringLiteral("Cоединение завершено!"));
        QVERIFY(hungUp > 0);
        QCOMPARE(lines.lastIndexOf(QStringLiteral("Соединение по СОМ - порту установлено")), hungUp + 1);
        // port now points at the second port, so written holds only the second connect's commands.
        QCOMPARE(f.port->written, QByteArray("AT+CREG?\r\nATE0\r\nATD89001234567\r\n"));
        QVERIFY(f.portsMade == 2); // the second connect came after the hang-up
        QVERIFY(f.connection.modemConnected);
        QVERIFY(f.connection.portIsOpen());
        QVERIFY(f.state().connected());
    }

    void hangUpDuringTheModemConnectsFullReadLeavesItDown()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        ConnectionFixture *fp = &f;
        olmar::ConnectHooks h = f.hooks();
        // This full read reports a lost carrier through NoCarier, as if the modem hung up during
        // it. A separate control is built on the same connection with these hooks.
        h.ReadAllParam = [fp] { return !fp->connection.NoCarier(QStringLiteral("NO CARRIER")); };
        olmar::ConnectionControl control(f.connection, h);
        control.Button12Click();
        // The connect must then leave the modem unmarked and the keep-alive off.
        QVERIFY(!f.connection.modemConnected);
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(!f.state().connected());
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
    }

    // With no connection type the connect gives the port back and ends with the same red line as a
    // failed line connect.
    void noConnectionTypeGivesThePortBack()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::None);
        f.control.Button12Click();
        QCOMPARE(f.paneLines().last(), QStringLiteral("Соединение по СОМ - порту завершено!"));
        QVERIFY(f.connection.port() == nullptr);
        QCOMPARE(f.link(), Link::NotConnected);
    }

    void keepAlivePortErrorIsLoggedAndRepeats()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        // With reads failing, the tick logs the port error in red to both the pane and the file.
        // An operation queued during the tick has not run by the end, and the timer stays on for
        // the next tick.
        f.port->failReads = true;
        bool ran = false;
        QMetaObject::invokeMethod(&f.Timer1, [&] {
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] { ran = true; });
        }, Qt::QueuedConnection);
        f.control.Timer1Timer();
        QCOMPARE(f.paneLines().last(), QStringLiteral("Ошибка открытия порта!"));
        QCOMPARE(f.paneColours().last(), clRed);
        QVERIFY(f.logFile().contains(toWindows1251(QStringLiteral("Ошибка открытия порта!"))));
        QVERIFY(!ran); // the deferred operation is dropped
        QVERIFY(f.Timer1.isActive());
    }

    void deferredOperationErrorStillGivesTheButtonBack()
    {
        ConnectionFixture f;
        scriptGsmConnect(f);
        f.control.Button12Click();
        f.port->answer("date", "x\r\nOK\r\n", 300);
        // The operation is queued so it runs during the tick's 300 ms wait. Its exception must
        // leave Timer1Timer, yet the operation flag is cleared, the timer stays on and
        // keepAliveBusy is back to zero.
        QMetaObject::invokeMethod(&f.Timer1, [&] {
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [] { throw std::runtime_error("bad value"); });
        }, Qt::QueuedConnection);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.control.Timer1Timer());
        QVERIFY(!f.state().operation);
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(f.connection.keepAliveBusy, 0);
    }

    // The device is a file of the user's own group (or of root's): the hint names the group
    // but does not advise joining it.
    void refusedPermissionNamesTheDevicesGroup()
    {
        ConnectionFixture f;
        // A temporary file gives a path with a real owning group for the hint to name.
        QTemporaryFile device;
        QVERIFY(device.open());
        const qsizetype refused = refuseOpening(f, device.fileName(), EACCES);
        QVERIFY(refused >= 0);
        const QStringList lines = f.paneLines();
        const QString hint = lines.at(refused + 1);
        // The hint names the canonical path, so the comparison resolves the file name the same
        // way.
        QVERIFY(hint.startsWith(QStringLiteral("Нет прав на открытие ") + QFileInfo(device.fileName()).canonicalFilePath()));
        QVERIFY(hint.contains(QStringLiteral("\"") + deviceGroup(device.fileName()) + QStringLiteral("\"")));
        QVERIFY(!hint.contains(QStringLiteral("usermod")));
        QCOMPARE(f.paneColours().at(refused + 1), clRed);
        // Any other failure gives no hint.
        QVERIFY(openFailureHint(device.fileName(), ENOENT).isEmpty());
        QVERIFY(openFailureHint(QStringLiteral("/nonexistent/ttyUSB9"), EACCES).isEmpty());
    }

    // Another holder of the device's advisory lock: "Порт занят" and the process.
    void busyPortNamesTheHolder()
    {
        ConnectionFixture f;
        QTemporaryFile device;
        QVERIFY(device.open());
        // The test process takes an exclusive non-blocking flock on the file, so the hint must
        // name this process's own id as the holder.
        QCOMPARE(::flock(device.handle(), LOCK_EX | LOCK_NB), 0);
        const qsizetype refused = refuseOpening(f, device.fileName(), EBUSY);
        QVERIFY(refused >= 0);
        QVERIFY(f.paneLines().at(refused + 1).startsWith(QStringLiteral("Порт занят: его держит процесс %1").arg(::getpid())));
    }

    // A close with no connection made succeeds at once. It logs only the shutdown line and the
    // port-closed line.
    void closeBeforeAnyConnect()
    {
        ConnectionFixture f;
        QVERIFY(f.control.FormClose());
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Завершение соединения..."),
                                             QStringLiteral("СОМ-порт закрыт!")}));
    }
};

QTEST_MAIN(ConnectionControlTest)
#include "connection_control_test.moc"
