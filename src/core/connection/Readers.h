#pragma once
// The answer readers: each collects what the unit (or the modem) sends after a request,
// polling the port every 100 ms, and decides from the collected text and a time-out when
// the answer is complete.

#include <QDateTime>
#include <QString>

#include <functional>

namespace olmar {

class Clock;
class ComPort;
class EventLog;

class Readers {
public:
    // port() gives the port object in use at the moment of the call (may be none).
    Readers(std::function<ComPort *()> port, Clock &clock, EventLog &log);

    // Ordinary commands and writes: "OK\r\n" succeeds, "NO CARRIER\r\n" fails; 70 bytes a pass.
    void Readotv(int time_otv, QString &sOut, bool &rez);
    // The keep-alive's reader: as Readotv with 1000 bytes a pass.
    void Readotv_timer(int time_otv, QString &sOut, bool &rez);
    // Waits for sOtvet; no failure marker; 70 bytes a pass.
    void Readotv_exit(int time_otv, QString &sOut, const QString &sOtvet, bool &rez);
    // Long answers ending in a marker line; empties the port's buffers when the wait ends.
    void Readotv_header(int time_otv, int size_otv, QString &sOut, const QString &sEnd, bool &rez);
    // The unit's long procedures: echoes every line the unit prints, in blue.
    void ReadParametrization(int time_otv, QString &sOut, bool &rez);
    // Waits while keeping the window responsive.
    void Delay(int milliseconds);

    // Whole seconds elapsed between two clock readings, counted on across midnight.
    static qint64 wholeSecondsBetween(const QDateTime &start, const QDateTime &now);
    // Upper-case containment, the way every marker is looked for.
    static bool containsMarker(const QString &text, const QString &marker);

private:
    using Test = std::function<void(const QString &sOut, bool &rez, bool &stop)>;
    void waitLoop(int time_otv, int chunk, QString &sOut, bool &rez, const Test &tests,
                  bool timeoutFails, const std::function<void(const QString &)> &afterTests);
    ComPort &openPort();

    std::function<ComPort *()> port_;
    Clock &clock_;
    EventLog &log_;
};

// The value of an answer: the text before its first CR.
QString answerValue(const QString &answer);

} // namespace olmar
