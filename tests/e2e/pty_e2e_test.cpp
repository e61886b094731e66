// End to end over a pseudo-terminal: the real port class against the olmar7-sim program,
// in real time.

#include "SimProcess.h"
#include "core/connection/Clock.h"
#include "core/connection/EventLog.h"
#include "core/connection/Readers.h"
#include "core/serial/QtComPort.h"

#include <QTimer>

using namespace olmar;

// Each test skips when SimProcess::start returns an empty device: OLMAR7_SIM is unset, the program
// does not start within 5 s, or it prints no line within about ten seconds (100 waits of 100 ms).
class PtyEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void headerOverTheRealPort()
    {
        SimProcess sim;
        // The simulator's first output line is the device it serves; its --baud 19200 must match
        // the baud rate set on the port below.
        const QString device = sim.start({QStringLiteral("--baud"), QStringLiteral("19200")});
        if (device.isEmpty())
            QSKIP("olmar7-sim is not available");
        SystemClock clock;
        EventLog log(clock, QStringLiteral("/nonexistent"));
        QtComPort port;
        port.settings().port = device;
        port.settings().baudRate = BaudRate::br19200;
        port.Open();
        // Readers gets a function that returns the port, not the port itself; the lambda holds a
        // reference, so the port must outlive readers, as it does here.
        Readers readers([&port] { return &port; }, clock, log);
        port.WriteStr(QStringLiteral("header\r\n"));
        QString sOut;
        bool rez = false;
        readers.Readotv_header(8, 300, sOut, QStringLiteral("Sensor06: "), rez);
        QVERIFY(rez);
        QVERIFY(sOut.contains(QStringLiteral("Mobile numbers counter")));
        QVERIFY(sOut.endsWith(QStringLiteral("\r\n")));

        // A second opening of the same device fails while the first holds it.
        QtComPort second;
        second.settings().port = device;
        try {
            second.Open();
            QFAIL("a second opening must fail");
        } catch (const EComPort &e) {
            // Only the start of the message is checked, so a wording change after that prefix does
            // not break the test.
            QVERIFY(QString::fromStdString(e.what()).startsWith(QStringLiteral("Unable to open com port")));
        }
        QVERIFY(!second.Connected());
    }

    void simulatorKilledDuringAReadRaisesThePortError()
    {
        SimProcess sim;
        // With --silent the request gets no reply, so Readotv is still waiting when the kill
        // breaks the line.
        const QString device = sim.start({QStringLiteral("--silent")});
        if (device.isEmpty())
            QSKIP("olmar7-sim is not available");
        SystemClock clock;
        EventLog log(clock, QStringLiteral("/nonexistent"));
        QtComPort port;
        port.settings().port = device;
        port.Open();
        Readers readers([&port] { return &port; }, clock, log);
        port.WriteStr(QStringLiteral("register\r\n"));
        // A single-shot timer fires only while the Qt event loop runs, so this works only because
        // the read lets events run as it waits.
        QTimer::singleShot(300, [&sim] { sim.kill(); });
        QString sOut;
        bool rez = false;
        try {
            readers.Readotv(5, sOut, rez);
            QFAIL("the read must raise the port error");
        } catch (const EComPort &e) {
            QVERIFY2(QString::fromStdString(e.what()).startsWith(QStringLiteral("ReadFile function failed")),
                     e.what());
        }
        QVERIFY(port.Connected()); // until the program closes it
        port.Close();
        QVERIFY(!port.Connected());
    }
};

QTEST_MAIN(PtyEndToEndTest)
#include "pty_e2e_test.moc"
