// The operation runner: the one-operation slot during a keep-alive exchange, the lost-carrier
// tear-down and the clean-up when an operation raises an error.

#include "ConnectionFixture.h"

#include <QTest>

using namespace olmar;

namespace {
// newPort makes the connection's port, and it is opened so that exchanges can write to it.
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
    // A press queued before the keep-alive tick is handled while the tick reads its "date" answer.
    // The operation is put aside and runs once the keep-alive exchange has ended.
    void operationDuringKeepAliveRunsAfterIt()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        f.scriptedAnswers = {{"date", "08.12.2026 14:05:09\r\nOK\r\n"}, {"register", "0\r\nOK\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        bool sawBusyWhilePending = false;
        pressLater(&f.Timer1, [&] {
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
                OperationFrame frame(f.connection);
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QStringLiteral("fail"));
            });
            // Checked right after ExecuteReadOrWrite returns inside the tick. The operation is
            // recorded and the cursor is busy, but nothing has been sent yet.
            sawBusyWhilePending = f.state().operation == OperationId::ReadSensors && f.state().busyCursor;
        });
        f.control.Timer1Timer();
        QVERIFY(sawBusyWhilePending);
        // The order of writes shows the "register" exchange came only after the keep-alive "date".
        QCOMPARE(f.port->written, QByteArray("date\r\nregister\r\n"));
        QVERIFY(!f.state().operation);
        QVERIFY(!f.state().busyCursor);
        QVERIFY(f.Timer1.isActive());
        // After the operation both the keep-alive counter and the pending slot are empty, and
        // Timer1 runs again.
        QCOMPARE(f.connection.keepAliveBusy, 0);
        QVERIFY(!f.connection.pending.operation);
    }

    void secondPressReplacesTheFirst()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        f.scriptedAnswers = {{"date", "x\r\nOK\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        QStringList ran;
        pressLater(&f.Timer1, [&] {
            // Two presses during one tick: the second replaces the first in the slot, so only
            // "settings" runs.
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] { ran << "sensors"; });
            f.connection.ExecuteReadOrWrite(OperationId::ReadParamConnect, [&] { ran << "settings"; });
        });
        f.control.Timer1Timer();
        QCOMPARE(ran, QStringList{QStringLiteral("settings")});
        QVERIFY(!f.state().operation); // the slot held one operation, and it has ended
    }

    void noCarrierTearsDownAndLeavesButtonDisabled()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        // The hang-up answer makes the exchange report carrierLost.
        f.scriptedAnswers = {{"register", "\r\nNO CARRIER\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        f.connection.portOpened = true;
        // The link is set to connected first, so the tear-down can be seen setting it back to
        // NotConnected.
        f.connectedLink();
        f.Timer1.start();
        bool carrierLost = false;
        f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
            OperationFrame frame(f.connection);
            carrierLost = f.connection.exchange(QStringLiteral("register\r\n"), 2,
                                                QStringLiteral("Не удалось считать состояния датчиков!"))
                              .carrierLost;
        });
        QVERIFY(carrierLost);
        // The operation's own failure text comes first, then the hang-up notice, both in red.
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Не удалось считать состояния датчиков!"),
                                             QStringLiteral("Соединение прервано! Модем положил трубку!")}));
        QCOMPARE(f.paneColours(), (QList<TColor>{clRed, clRed}));
        QCOMPARE(f.link(), Link::NotConnected); // the operation buttons go off with the link
        QVERIFY(!f.Timer1.isActive());
        QVERIFY(!f.connection.modemConnected);
        QVERIFY(f.connection.portLost);
        // The tear-down destroys the port and leaves portLost set, with Timer1 stopped.
        QVERIFY(f.connection.port() == nullptr);
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(!f.state().operation);
        QVERIFY(!f.state().tabsLocked);
    }

    void noCarierWithoutHangUpOnlyClearsTheFlag()
    {
        ConnectionFixture f;
        openPort(f);
        f.connection.portLost = true;
        // Without a hang-up NoCarier returns false and clears portLost. The port stays open and
        // the pane gets nothing.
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
        f.setType(ConnectionType::Gsm);
        openPort(f);
        f.connection.modemConnected = true;
        // guarded catches the error from the failed read and shows it once as an error dialog. The
        // operation frame and runner still clear the slot, cursor and tab lock, and Timer1 runs
        // again.
        f.connection.guarded([&] {
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
                OperationFrame frame(f.connection);
                f.port->failReads = true;
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QString());
            });
        });
        QVERIFY(!f.state().operation);
        QVERIFY(!f.state().busyCursor);
        QVERIFY(!f.state().tabsLocked);
        QVERIFY(f.Timer1.isActive());
        QCOMPARE(f.dialogs.shown.size(), size_t(1));
        QCOMPARE(f.dialogs.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(f.dialogs.shown[0].text, QStringLiteral("ReadFile function failed (Error: 5)"));
    }

    void pendingOperationAfterTearDownGetsItsButtonBack()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        // The pending operation hits NO CARRIER after the tick's keep-alive, so the tear-down
        // happens inside the tick.
        f.scriptedAnswers = {{"date", "x\r\nOK\r\n"}, {"register", "NO CARRIER\r\n"}};
        openPort(f);
        f.connection.modemConnected = true;
        pressLater(&f.Timer1, [&] {
            f.connection.ExecuteReadOrWrite(OperationId::ReadSensors, [&] {
                OperationFrame frame(f.connection);
                f.connection.exchange(QStringLiteral("register\r\n"), 2, QString());
            });
        });
        f.control.Timer1Timer();
        QVERIFY(f.connection.portLost);
        QVERIFY(!f.state().operation); // the tick does not look at the port-lost flag
        // Timer1 stays stopped after the tear-down, even though the tick finished normally.
        QVERIFY(!f.Timer1.isActive());
    }
};

QTEST_MAIN(RunnerTest)
#include "runner_test.moc"
