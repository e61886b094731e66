// The answer readers on a virtual clock, over a port that delivers the fuzzer's bytes in timed
// pieces: each reader ends within its time-out, collects exactly what arrived, in order, and
// succeeds only on its end marker.

#include "FuzzTarget.h"

#include "ScriptedPort.h"
#include "VirtualClock.h"
#include "core/connection/EventLog.h"
#include "core/connection/Readers.h"

#include <QTemporaryDir>

using namespace olmar;
using namespace olmartest;

OLMAR_FUZZ_TARGET(readers)
{
    olmarfuzz::ensureApp();
    olmarfuzz::Input in(data, size);
    const int reader = in.pick(5);
    const int time_otv = in.pick(4);
    const int size_otv = in.byte();

    VirtualClock clock;
    ScriptedPort port(clock);
    const QTemporaryDir logFolder; // a writable Log.txt: the pane shows only the readers' lines
    EventLog log(clock, logFolder.path());
    Readers readers([&port] { return &port; }, clock, log);
    port.Open();

    // Pieces: a gap of 0 to 1275 ms, then up to 255 bytes.
    QByteArray sent;
    qint64 at = 0;
    while (!in.empty()) {
        at += qint64(in.byte()) * 5;
        const QByteArray bytes = in.piece();
        port.arriveAt(at, bytes);
        sent += bytes;
    }

    QString sOut;
    bool rez = false;
    const QString marker = QStringLiteral("End service mode");
    switch (reader) {
    case 0: readers.Readotv(time_otv, sOut, rez); break;
    case 1: readers.Readotv_timer(time_otv, sOut, rez); break;
    case 2: readers.Readotv_exit(time_otv, sOut, marker, rez); break;
    case 3: readers.Readotv_header(time_otv, size_otv, sOut, QStringLiteral("[STOP HEADER]"), rez); break;
    default: readers.ReadParametrization(time_otv, sOut, rez); break;
    }

    // The wait ends one pass after the time-out's whole seconds at the latest.
    FUZZ_CHECK(clock.elapsedMs() <= qint64(time_otv + 1) * 1000 + 100);
    // What was collected is what arrived, in order, one character per byte.
    FUZZ_CHECK(sOut.isEmpty() || olmarfuzz::lineText(sent).startsWith(sOut));
    const QString upper = sOut.toUpper();
    switch (reader) {
    case 0:
    case 1:
        if (rez)
            FUZZ_CHECK(upper.contains(QStringLiteral("OK\r\n")) && !upper.contains(QStringLiteral("NO CARRIER\r\n")));
        break;
    case 2:
        FUZZ_CHECK(rez == upper.contains(marker.toUpper()));
        break;
    case 3:
        if (rez)
            FUZZ_CHECK(upper.contains(QStringLiteral("[STOP HEADER]")) && sOut.endsWith(QStringLiteral("\r\n"))
                       && sOut.size() > size_otv);
        break;
    default:
        if (rez)
            FUZZ_CHECK(upper.contains(QStringLiteral("[STOP VOLTAGE CALIBRATION]\r\n"))
                       || upper.contains(QStringLiteral("[STOP CORRECTOR DETECT]\r\n")));
        // The echo shows every line of the unit in blue, one pane line each.
        for (int i = 1; i < log.lines().lineCount(); ++i) {
            FUZZ_CHECK(log.lines().lineColor(i) == clBlue);
            FUZZ_CHECK(!log.lines().lineText(i).contains(QLatin1Char('\r')));
        }
        break;
    }
    return 0;
}
