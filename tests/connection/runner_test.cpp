// The operation runner: the one-operation slot during a keep-alive exchange, the lost-carrier
// tear-down and the clean-up when an operation raises an error.

#include "ConnectionFixture.h"
#include "core/connection/BusyCursor.h"

#include <QTest>

using namespace olmar;

namespace {
void openPort(ConnectionFixture &f)
{
    f.connection.newPort();
    f.port->Open();
}
// Queues a button press, to be handled while a reader runs pending events.
template <typename F> void pressLater(QObject *ctx, F f)
{
    QMetaObject::invokeMethod(ctx, f, Qt::QueuedConnection);
}
} // namespace

class RunnerTest : public QObject {
    Q_OBJECT
private slots:
    void operationDuringKeepAliveRunsAfterIt()
    {
        ConnectionFixture f;
        f.type = QStringLiteral("gsm");
        f.scriptedAnswers = {{"date", "08.12.2026 14:05:09\r\nOK\r\n"}, {"register", "0\r\nOK\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        bool sawBusyWhilePending = false;
        pressLater(&f.Button9, [&] {
            f.connection.ExecuteReadOrWrite(&f.Button9, [&] {
                OperationFrame frame(f.connection);
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QStringLiteral("fail"));
            });
            sawBusyWhilePending = !f.Button9.isEnabled() && busyCursorShown();
        });
        f.control.Timer1Timer();
        QVERIFY(sawBusyWhilePending);
        QCOMPARE(f.port->written, QByteArray("date\r\nregister\r\n"));
        QVERIFY(f.Button9.isEnabled());
        QVERIFY(!busyCursorShown());
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(f.connection.keepAliveBusy, 0);
        QVERIFY(!f.connection.pending.operation);
    }

    void secondPressReplacesTheFirst()
    {
        ConnectionFixture f;
        f.type = QStringLiteral("gsm");
        f.scriptedAnswers = {{"date", "x\r\nOK\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        QStringList ran;
        pressLater(&f.Button9, [&] {
            f.connection.ExecuteReadOrWrite(&f.Button9, [&] { ran << "sensors"; });
            f.connection.ExecuteReadOrWrite(&f.Button1, [&] { ran << "settings"; });
        });
        f.control.Timer1Timer();
        QCOMPARE(ran, QStringList{QStringLiteral("settings")});
        QVERIFY(!f.Button9.isEnabled());
        QVERIFY(f.Button1.isEnabled());
    }

    void noCarrierTearsDownAndLeavesButtonDisabled()
    {
        ConnectionFixture f;
        f.type = QStringLiteral("gsm");
        f.scriptedAnswers = {{"register", "\r\nNO CARRIER\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        f.connection.portOpened = true;
        f.Button12.setEnabled(false);
        f.Button14.setEnabled(true);
        f.Edit2.setEnabled(false);
        f.RadioGroup1.setEnabled(false);
        f.operationButtonsOn = true;
        f.Timer1.start();
        bool carrierLost = false;
        f.connection.ExecuteReadOrWrite(&f.Button9, [&] {
            OperationFrame frame(f.connection);
            carrierLost = f.connection.exchange(QStringLiteral("register\r\n"), 2,
                                                QStringLiteral("Не удалось считать состояния датчиков!"))
                              .carrierLost;
        });
        QVERIFY(carrierLost);
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Не удалось считать состояния датчиков!"),
                                             QStringLiteral("Соединение прервано! Модем положил трубку!")}));
        QCOMPARE(f.paneColours(), (QList<TColor>{clRed, clRed}));
        QVERIFY(f.Button12.isEnabled());
        QVERIFY(!f.Button14.isEnabled());
        QVERIFY(f.Edit2.isEnabled());
        QVERIFY(f.RadioGroup1.isEnabled());
        QVERIFY(!f.operationButtonsOn);
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(!f.connection.modemConnected);
        QVERIFY(f.connection.portLost);
        QVERIFY(f.connection.port() == nullptr);
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(!f.Button9.isEnabled());
        QVERIFY(f.PageControl1.isEnabled());
    }

    void noCarierWithoutHangUpOnlyClearsTheFlag()
    {
        ConnectionFixture f;
        openPort(f);
        f.connection.portLost = true;
        QVERIFY(!f.connection.NoCarier(QStringLiteral("ERROR\r\n")));
        QVERIFY(!f.connection.portLost);
        QVERIFY(f.connection.portIsOpen());
        QVERIFY(f.paneLines().isEmpty());
        // the hang-up is found in any letter case and without CR LF
        QVERIFY(f.connection.NoCarier(QStringLiteral("no carrier")));
    }

    void errorStillRestoresButtonCursorAndTabs()
    {
        ConnectionFixture f;
        f.type = QStringLiteral("gsm");
        openPort(f);
        f.connection.modemConnected = true;
        f.window.setEnabled(false);
        f.connection.guarded([&] {
            f.connection.ExecuteReadOrWrite(&f.Button9, [&] {
                OperationFrame frame(f.connection);
                f.port->failReads = true;
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QString());
            });
        });
        QVERIFY(f.Button9.isEnabled());
        QVERIFY(!busyCursorShown());
        QVERIFY(f.PageControl1.isEnabled());
        QVERIFY(f.window.isEnabled());
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("ReadFile function failed (Error: 5)"));
    }

    void pendingOperationAfterTearDownGetsItsButtonBack()
    {
        ConnectionFixture f;
        f.type = QStringLiteral("gsm");
        f.scriptedAnswers = {{"date", "x\r\nOK\r\n"}, {"register", "NO CARRIER\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        pressLater(&f.Button9, [&] {
            f.connection.ExecuteReadOrWrite(&f.Button9, [&] {
                OperationFrame frame(f.connection);
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QString());
            });
        });
        f.control.Timer1Timer();
        QVERIFY(f.connection.portLost);
        QVERIFY(f.Button9.isEnabled()); // the tick does not look at the port-lost flag
        QVERIFY(!f.Timer1.isActive());
    }
};

QTEST_MAIN(RunnerTest)
#include "runner_test.moc"
