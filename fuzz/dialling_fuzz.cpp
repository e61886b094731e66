// The modem dialogue with the fuzzer's bytes as the modem's answers: the registration check,
// the echo switch, the dial with its countdown, and the hang-up. The dial ends within its
// time-out, reports a connection only with the port left open, and the hang-up always leaves
// the port closed.

#include "FuzzTarget.h"

#include "ScriptedPort.h"
#include "VirtualClock.h"
#include "core/connection/Connection.h"
#include "core/connection/Dialling.h"
#include "core/connection/Dialogs.h"
#include "core/connection/EventLog.h"

using namespace olmar;
using namespace olmartest;

namespace {
struct NoDialogs final : Dialogs {
    void information(const QString &, const QString &) override {}
    bool question(const QString &, const QString &) override { return false; }
    void error(const QString &) override {}
};
} // namespace

OLMAR_FUZZ_TARGET(dialling)
{
    olmarfuzz::ensureApp();
    olmarfuzz::Input in(data, size);
    const QByteArray registration = in.piece();
    const QByteArray echoOff = in.piece(64);
    const qint64 dialDelayMs = qint64(in.byte()) * 200;
    const QByteArray dial = in.piece();
    const QByteArray exitAnswer = in.piece(64);
    const QByteArray hangUp = in.rest();

    const QString message = Dialling::registrationMessage(olmarfuzz::lineText(registration));
    FUZZ_CHECK(message.isEmpty() || olmarfuzz::lineText(registration).toUpper().contains(QStringLiteral("CREG: 0,")));

    VirtualClock clock;
    EventLog log(clock, QStringLiteral("/nonexistent"));
    NoDialogs dialogs;
    ScriptedPort *port = nullptr;
    Connection connection(clock, log, dialogs, [&] {
        auto p = std::make_unique<ScriptedPort>(clock);
        p->answer("AT+CREG?", registration, 300);
        p->answer("ATE0", echoOff, 100);
        p->answer("ATD", dial, dialDelayMs);
        p->answer("exit", exitAnswer, 100);
        p->answer("+++", hangUp, 100);
        p->answer("ATH", hangUp, 100);
        port = p.get();
        return p;
    });
    connection.TypeConnect = ConnectionType::Gsm;
    connection.newPort();
    port->Open();

    Dialling dialling(connection);
    const bool connected = dialling.ConnectToPhone(QStringLiteral("89001234567"));
    FUZZ_CHECK(connected == connection.portIsOpen());
    // Registration 1.2 s, echo switch up to 4 s, 0.5 s, the dial up to 41 s and a pass.
    FUZZ_CHECK(clock.elapsedMs() <= 1200 + 4100 + 500 + 41000 + 500);
    // The countdown keeps one line; every pane line has its colour and holds no line break.
    for (int i = 1; i < log.lines().lineCount(); ++i) {
        const TColor c = log.lines().lineColor(i);
        FUZZ_CHECK(c == clRed || c == clGreen);
        FUZZ_CHECK(!log.lines().lineText(i).contains(QLatin1Char('\r')));
    }
    if (connected) {
        dialling.ExitForm();
        FUZZ_CHECK(!connection.portIsOpen());
        FUZZ_CHECK(!connection.modemConnected);
    }
    return 0;
}
