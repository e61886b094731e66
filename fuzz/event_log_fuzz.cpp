// The event log's text handling: the CR LF pairs taken out of a file line, the conversion to
// the single-byte code page of "Log.txt", and the pane's lines with their colours.

#include "FuzzTarget.h"

#include "VirtualClock.h"
#include "core/connection/EventLog.h"
#include "core/connection/LogLines.h"

using namespace olmar;

OLMAR_FUZZ_TARGET(event_log)
{
    olmarfuzz::ensureApp();
    olmarfuzz::Input in(data, size);
    static const TColor colours[] = {clRed, clBlue, clGreen, clWindowText};
    const TColor colour = colours[in.pick(4)];
    const bool unitText = in.byte() & 1;
    const QByteArray bytes = in.rest();
    // A message holds program text (any character) or text from the unit (one per byte).
    const QString msg = unitText ? olmarfuzz::lineText(bytes) : QString::fromUtf8(bytes);

    // File line: no CR LF pair is left, only CR and LF characters went, and pairs at a time.
    const QString cleaned = EventLog::removeCrLfPairs(msg);
    FUZZ_CHECK(!cleaned.contains(QStringLiteral("\r\n")));
    FUZZ_CHECK((msg.size() - cleaned.size()) % 2 == 0);
    {
        QString a = msg, b = cleaned;
        a.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        b.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        FUZZ_CHECK(a == b);
        FUZZ_CHECK(msg.count(QLatin1Char('\r')) - cleaned.count(QLatin1Char('\r'))
                   == msg.count(QLatin1Char('\n')) - cleaned.count(QLatin1Char('\n')));
    }

    // One byte per character; ASCII stays as it is.
    const QByteArray ansi = toWindows1251(msg);
    qsizetype characters = 0;
    for (qsizetype i = 0; i < msg.size(); ++i) {
        if (msg.at(i).isHighSurrogate() && i + 1 < msg.size() && msg.at(i + 1).isLowSurrogate())
            ++i;
        ++characters;
    }
    FUZZ_CHECK(ansi.size() == characters);
    if (characters == msg.size()) {
        for (qsizetype i = 0; i < msg.size(); ++i) {
            if (msg.at(i).unicode() < 0x80)
                FUZZ_CHECK(ansi.at(i) == char(msg.at(i).unicode()));
        }
    }

    // Pane: a CR LF continues on a new line; every line of the message is in its colour and
    // no line holds a line break of its own.
    LogLines pane;
    pane.appendLine(msg, colour);
    FUZZ_CHECK(pane.lineCount() == 2 + int(msg.count(QStringLiteral("\r\n"))));
    FUZZ_CHECK(pane.lineColor(0) == clWindowText);
    for (int i = 1; i < pane.lineCount(); ++i) {
        FUZZ_CHECK(pane.lineColor(i) == colour);
        const QString line = pane.lineText(i);
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
    }
    pane.deleteLastLine();
    FUZZ_CHECK(pane.lineCount() == 1 + int(msg.count(QStringLiteral("\r\n"))));

    // Through the log: the pane line starts with the time and two blanks.
    olmartest::VirtualClock clock;
    EventLog log(clock, QStringLiteral("/nonexistent"));
    log._Outlog(msg, colour);
    FUZZ_CHECK(log.lines().lineText(1).startsWith(QStringLiteral("14:05:07  ")));
    FUZZ_CHECK(log.lines().lineColor(1) == colour);
    return 0;
}
