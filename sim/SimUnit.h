#pragma once
// The ОЛМАР-7 unit as the configurator sees it: it keeps every setting the configurator reads
// and writes, and answers one request line at a time. Pure logic: a request goes in with the
// time it arrived (in milliseconds, supplied by the caller), timed answer pieces come out.
// Faults can be asked for per request key, so that tests can meet silence, late or split
// answers, garbage, refused writes, a dropped call or a vanished device.
//
// A write ("key=value") is answered "OK" and stored in the form the unit reads it back in:
// texts, phone numbers, names and serial numbers as sent; window starts as hh:mm:ss; window
// lengths, alarm levels, reaction codes and the polling period as plain decimal numbers;
// dates as dd.MM.yyyy hh:mm:ss. A value the unit cannot hold (a bad date or time, a number
// out of its range, a speed other than 9600 or 19200) is answered "ERROR" and not stored.
// The long procedures print progress lines; their result and whether their stop marker
// comes at all can be scripted.

#include "Chunk.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace olmar::sim {

enum class Fault {
    Silence, // no answer; the request is not carried out
    Late,    // the answer comes after lateDelayMs instead of the reply delay
    Split,   // the answer comes in pieces of splitBytes, splitGapMs apart
    Garbage, // garbage bytes come before the answer
    Refuse,  // "ERROR\r\n" instead of the answer; a write is not stored
    HangUp,  // behind the modem: the call drops and the modem says "NO CARRIER"; direct: silence
    Vanish,  // the device disappears: nothing more comes, the port fails
};

// What a request line makes the unit do.
struct Reply {
    enum class Then { Nothing, HangUp, DropCarrier, Vanish };
    Chunks chunks;
    Then then = Then::Nothing; // what happens after the chunks
    qint64 thenDelayMs = 0;    // when, counted like the chunks' delays
};

class SimUnit {
public:
    SimUnit();

    // The 45 keys of the "group_info" answer, in the configurator's order.
    static const QStringList &deviceKeys();
    // The 18 captions of the "header" answer.
    static const QStringList &headerCaptions();

    // Stored values. "date" is the unit's clock at the time of the last request. set() stores
    // any text as given, without the checks of a write, so tests can preset odd values.
    QString value(const QString &key) const;
    void set(const QString &key, const QString &value);

    // The unit's clock shows `clock` at the link time nowMs and runs on from there.
    void setClock(const QDateTime &clock, qint64 nowMs);
    QString clockText(qint64 nowMs) const;

    // Behind the modem, "exit" hangs up the call instead of answering "End service mode".
    void setBehindModem(bool behind) { behindModem_ = behind; }

    void setReplyDelayMs(qint64 ms) { replyDelayMs_ = ms; }
    qint64 replyDelayMs() const { return replyDelayMs_; }
    void setLateDelayMs(qint64 ms) { lateDelayMs_ = ms; }
    void setSplit(int pieceBytes, qint64 gapMs);
    void setGarbage(const QByteArray &bytes) { garbage_ = bytes; }
    // Pause between the progress lines of "CORRECTOR_DETECT" and "mdmprm".
    void setProcedureStepMs(qint64 ms) { stepMs_ = ms; }

    // The lines "CORRECTOR_DETECT" prints before its stop marker, the first being the heading
    // that the configurator skips and the next three the connectors X10, X15, X11 (a
    // description, a line with "---", an empty line; fewer lines make a short answer).
    // Without a script the unit reports the correctors it has stored.
    void setDetectionResult(const QStringList &lines) { detectionLines_ = lines; }
    void clearDetectionResult() { detectionLines_.reset(); }
    // Whether "[STOP CORRECTOR DETECT]" follows the lines (default) or never comes.
    void setDetectionEnds(bool ends) { detectionEnds_ = ends; }
    // Whether "mdmprm" ends with "[STOP VOLTAGE CALIBRATION]" (default) or its progress lines
    // stop without it.
    void setModemParametrizationEnds(bool ends) { modemParametrizationEnds_ = ends; }
    // Extra time "ERASEARCH" takes before its "OK" (default 0).
    void setArchiveEraseMs(qint64 ms) { eraseMs_ = ms; }
    // How many archive erasures the unit has carried out.
    int archiveErasures() const { return erasures_; }

    // Faults and scripted answers for the request with this key ("register" matches
    // "register" and "register=5"); "*" matches every request. The newest rule for a key
    // replaces the older one; times = -1 keeps it for good, otherwise it is used up.
    // A key's own rule wins over "*".
    void failOn(const QString &key, Fault fault, int times = -1);
    // The answer is exactly these bytes (after the reply delay); the request is not carried
    // out. Empty bytes mean no answer.
    void scriptAnswer(const QString &key, const QByteArray &answer, int times = -1);
    void clearFaults() { rules_.clear(); }

    // Line assembly: takes one received byte; gives the line, without its CR LF, when an LF
    // ends it.
    std::optional<QByteArray> feed(char byte);
    // Forgets a half-received line (a new call starts).
    void resetLine() { line_.clear(); }

    // Answers one request line that ended at nowMs.
    Reply answer(const QByteArray &line, qint64 nowMs);

private:
    struct Rule {
        std::optional<Fault> fault; // empty: scripted answer
        QByteArray script;
        int times = -1;
    };

    std::optional<Rule> takeRule(const QString &key);
    Reply carryOut(const QString &request, qint64 nowMs);
    Chunks write(const QString &key, const QString &value, qint64 nowMs);
    QByteArray headerAnswer(qint64 nowMs) const;
    QByteArray groupInfoAnswer(qint64 nowMs) const;
    Chunks correctorDetection() const;
    Chunks modemParametrization() const;
    Chunks lines(const QStringList &lines) const;
    Chunk now(const QByteArray &bytes) const { return {replyDelayMs_, bytes}; }
    void applyTravelFault(Fault fault, Reply &reply) const;

    QMap<QString, QString> values_;
    QDateTime clockBase_;
    qint64 clockBaseMs_ = 0;
    qint64 lastNowMs_ = 0;
    bool behindModem_ = false;
    qint64 replyDelayMs_ = 50;
    qint64 lateDelayMs_ = 5000;
    int splitBytes_ = 16;
    qint64 splitGapMs_ = 300;
    QByteArray garbage_;
    qint64 stepMs_ = 1000;
    std::optional<QStringList> detectionLines_;
    bool detectionEnds_ = true;
    bool modemParametrizationEnds_ = true;
    qint64 eraseMs_ = 0;
    int erasures_ = 0;
    QMap<QString, Rule> rules_;
    QByteArray line_;
};

} // namespace olmar::sim
