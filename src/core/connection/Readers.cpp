/*
 * Reads answers from the port through one polling loop, waitLoop, which each reader supplies with
 * a test over the text collected so far. Every pass waits 100 ms while processing events, reads
 * from the port, appends the text, runs the test, then checks the time-out in whole seconds and
 * runs an optional per-pass hook. The port is asked for on every pass, so a port that is gone
 * mid-wait ends the read with EComPort. Markers are found by comparing the upper-cased text and
 * marker, so case never matters.
 */
#include "core/connection/Readers.h"

#include "core/connection/Clock.h"
#include "core/connection/EventLog.h"
#include "core/values/ValueChecks.h"
#include "core/serial/ComPort.h"

namespace olmar {

namespace {
// The markers include CR LF, so an "OK" whose line end has not arrived yet does not end the wait.
const QString kOk = QStringLiteral("OK\r\n");
const QString kNoCarrierLine = QStringLiteral("NO CARRIER\r\n");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kPassMs = 100;
} // namespace

QString answerValue(const QString &answer)
{
    // For example, "12.5\r\nOK\r\n" gives "12.5"; an answer with no CR is returned whole.
    const qsizetype cr = answer.indexOf(QLatin1Char('\r'));
    return cr < 0 ? answer : answer.left(cr);
}

Readers::Readers(std::function<ComPort *()> port, Clock &clock, EventLog &log)
    : port_(std::move(port)), clock_(clock), log_(log)
{
}

qint64 Readers::wholeSecondsBetween(const QDateTime &start, const QDateTime &now)
{
    // Seconds since the epoch are subtracted, so 10:00:00.900 to 10:00:01.100 already counts as 1.
    return now.toSecsSinceEpoch() - start.toSecsSinceEpoch();
}

bool Readers::containsMarker(const QString &text, const QString &marker)
{
    if (marker.isEmpty())
        return false; // an empty marker is never found
    return text.toUpper().contains(marker.toUpper());
}

ComPort &Readers::openPort()
{
    ComPort *port = port_();
    // With no port, the read fails at once instead of waiting out the time-out.
    if (!port)
        throw EComPort(EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
    return *port;
}

void Readers::waitLoop(int time_otv, int chunk, QString &sOut, bool &rez, const Test &tests,
                       bool timeoutFails, const std::function<void(const QString &)> &afterTests)
{
    sOut.clear();
    rez = false;
    const QDateTime start = clock_.now();
    bool stop = false;
    while (!stop) {
        // The window keeps answering (repaints, accessibility) while the pass waits.
        clock_.waitProcessingEvents(kPassMs);
        QByteArray bytes;
        openPort().Read(bytes, chunk);
        const QDateTime now = clock_.now();
        sOut += bytesToText(bytes);
        tests(sOut, rez, stop);
        // Tested after the answer, so an answer completed in the last pass still ends with rez as
        // the test set it, unless timeoutFails; with time_otv 5 the loop ends once 6 whole seconds
        // have passed.
        if (wholeSecondsBetween(start, now) > time_otv) {
            stop = true;
            if (timeoutFails)
                rez = false;
        }
        if (afterTests)
            afterTests(sOut);
        processPendingEvents();
    }
}

void Readers::Readotv(int time_otv, QString &sOut, bool &rez)
{
    waitLoop(time_otv, 70, sOut, rez, [](const QString &s, bool &r, bool &stop) {
        // NO CARRIER is tested second, so when both markers arrived it decides the result.
        if (containsMarker(s, kOk)) { r = true; stop = true; }
        if (containsMarker(s, kNoCarrierLine)) { r = false; stop = true; }
    }, false, {});
}

void Readers::Readotv_timer(int time_otv, QString &sOut, bool &rez)
{
    waitLoop(time_otv, 1000, sOut, rez, [](const QString &s, bool &r, bool &stop) {
        if (containsMarker(s, kOk)) { r = true; stop = true; }
        if (containsMarker(s, kNoCarrierLine)) { r = false; stop = true; }
    }, false, {});
}

void Readers::Readotv_exit(int time_otv, QString &sOut, const QString &sOtvet, bool &rez)
{
    waitLoop(time_otv, 70, sOut, rez, [&sOtvet](const QString &s, bool &r, bool &stop) {
        if (containsMarker(s, sOtvet)) { r = true; stop = true; }
    }, false, {});
}

void Readers::Readotv_header(int time_otv, int size_otv, QString &sOut, const QString &sEnd, bool &rez)
{
    waitLoop(time_otv, 1000, sOut, rez, [&](const QString &s, bool &r, bool &stop) {
        const bool endsInCrLf = s.endsWith(kCrLf);
        // For example, with size_otv 200, a 150-character text ending in the end marker and CR LF
        // keeps the wait going.
        if (containsMarker(s, sEnd) && endsInCrLf && s.size() > size_otv) { r = true; stop = true; }
        if (containsMarker(s, QStringLiteral("NO CARRIER")) && endsInCrLf) { r = false; stop = true; }
    }, true, {});
    // Emptied so that whatever followed the marker is not collected as the start of the next
    // answer.
    openPort().ClearBuffer(true, true);
}

void Readers::ReadParametrization(int time_otv, QString &sOut, bool &rez)
{
    // Echo: every line the unit prints is logged once, whole, as soon as its LF arrives.
    qsizetype echoed = 0;
    QString line;
    auto echo = [&](const QString &s) {
        // echoed marks how much of sOut is already copied into line, so each character is handled
        // once across passes; text after the last LF waits in line and is not logged if the wait
        // ends first.
        for (; echoed < s.size(); ++echoed) {
            line += s[echoed];
            if (s[echoed] == QLatin1Char('\n')) {
                log_._Outlog(TrimBlanksAndControls(line), clBlue);
                line.clear();
            }
        }
    };
    // No failure marker here: without one of the two stop lines, rez stays false when the time
    // runs out.
    waitLoop(time_otv, 1000, sOut, rez, [](const QString &s, bool &r, bool &stop) {
        if (containsMarker(s, QStringLiteral("[STOP VOLTAGE CALIBRATION]\r\n"))
            || containsMarker(s, QStringLiteral("[STOP CORRECTOR DETECT]\r\n"))) {
            r = true;
            stop = true;
        }
    }, false, echo);
    openPort().ClearBuffer(true, true);
}

void Readers::Delay(int milliseconds)
{
    clock_.waitProcessingEvents(milliseconds);
}

} // namespace olmar
