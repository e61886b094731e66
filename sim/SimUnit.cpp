/*
 * Simulates the unit's service protocol. answer() takes one request line and its arrival time,
 * looks up a fault or scripted rule for the request's key, and otherwise has carryOut() read or
 * write values_ or run a fixed procedure. The result is a Reply of chunks timed from the request,
 * plus an optional follow-up event. feed() assembles the lines before answer() is called. The
 * clock is kept as a base time plus the link time it was set at, and it is shown for "date" reads,
 * "header" and "group_info". applyTravelFault can then reshape a carried-out answer to make it
 * late, split or prefixed with garbage.
 */
#include "SimUnit.h"

#include <QRegularExpression>

namespace olmar::sim {

namespace {

// This one format is shared by clock text, "date" writes and the Date form, so any date the unit
// accepts reads back in the same shape.
const QString kClockFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

// How the unit takes the value of a write to a key.
enum class Form {
    Text,    // kept as sent
    Time,    // a time of day h:m[:s], kept as hh:mm:ss
    Minutes, // a window length, 0 to 1440
    Levels,  // the alarm levels, bits 0 to 5; empty (the settings reset) means 0
    Code,    // a reaction code 0 to 3
    Period,  // the sensor polling period, 5 to 50 seconds
    Volts,   // a decimal number with "." as its point, kept as sent
    Speed,   // a corrector polling speed, 9600 or 19200
    Date,    // dd.MM.yyyy hh:mm:ss, a valid date and time
};

// The keys the unit takes writes to. The others ("register", "BATTERY", "DEVVERS", the
// corrector types and versions) are only read; writes to them are refused.
const QMap<QString, Form> &writableKeys()
{
    // The map is built once, on first use. "date" is not listed because write() handles it before
    // looking here.
    static const QMap<QString, Form> keys = [] {
        QMap<QString, Form> k;
        for (const char *key : {"GPRSapn", "GPRSlogin", "GPRSpass", "ipaddress", "FTPlogin",
                                "FTPpass", "mobile1", "mobile2", "mobile3", "DEVNAME", "DEVSERIAL",
                                "SN_CORRECTOR1", "SN_CORRECTOR2", "SN_CORRECTOR3", "SELDEVICE",
                                "DefaultDev"})
            k.insert(QString::fromLatin1(key), Form::Text);
        k.insert("GSMstart", Form::Time);
        k.insert("GPRSstart", Form::Time);
        k.insert("GSMlen", Form::Minutes);
        k.insert("GPRSlen", Form::Minutes);
        k.insert("ESTATSENS", Form::Levels);
        k.insert("LowAlarmEvent", Form::Code);
        k.insert("sample", Form::Period);
        k.insert("LowAlarmWarning", Form::Volts);
        for (int n = 1; n <= 6; ++n)
            k.insert(QStringLiteral("Mask%1").arg(n), Form::Code);
        for (int n = 1; n <= 3; ++n) {
            k.insert(QStringLiteral("BrInt%1").arg(n), Form::Speed);
            k.insert(QStringLiteral("ReadArchive%1").arg(n), Form::Date);
        }
        k.insert("ReadArchive4", Form::Date);
        return k;
    }();
    return keys;
}

// A whole number of plain digits within [min, max], in decimal without leading zeros.
std::optional<QString> number(const QString &value, int min, int max)
{
    // At most nine digits keeps toInt() within int range. The result is re-formatted, so "0060" is
    // stored as "60". Signs, spaces and decimals are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(value).hasMatch())
        return std::nullopt;
    const int v = value.toInt();
    if (v < min || v > max)
        return std::nullopt;
    return QString::number(v);
}

// The value as the unit stores it, or nothing when the unit refuses it.
std::optional<QString> stored(Form form, const QString &value)
{
    switch (form) {
    case Form::Text:
        return value;
    case Form::Time: {
        static const QRegularExpression time(
            QStringLiteral("^([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?$"));
        const QRegularExpressionMatch m = time.match(value);
        if (!m.hasMatch())
            return std::nullopt;
        // A missing seconds group captures empty text, and toInt() of that is 0. So "8:5" becomes
        // "08:05:00", while "25:00" gives an invalid QTime and is refused.
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!t.isValid())
            return std::nullopt;
        return t.toString(QStringLiteral("hh:mm:ss"));
    }
    case Form::Minutes:
        return number(value, 0, 1440);
    case Form::Levels:
        // An empty value stores "0". Otherwise the six level bits allow 0 to 63, so "64" is
        // refused.
        return value.isEmpty() ? QStringLiteral("0") : number(value, 0, 63);
    case Form::Code:
        return number(value, 0, 3);
    case Form::Period:
        return number(value, 5, 50);
    case Form::Volts: {
        static const QRegularExpression volts(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
        // Digits with an optional fraction are accepted, and the text is kept unchanged, so "3.30"
        // reads back as "3.30" and not as "3.3". Commas and signs are refused.
        return volts.match(value).hasMatch() ? std::optional<QString>(value) : std::nullopt;
    }
    case Form::Speed:
        return value == QLatin1String("9600") || value == QLatin1String("19200")
                   ? std::optional<QString>(value)
                   : std::nullopt;
    case Form::Date:
        // Qt's "dd", "MM", "hh", "mm" and "ss" each need two digits here, so an accepted value is
        // already in the shape it is read back in.
        return QDateTime::fromString(value, kClockFormat).isValid() ? std::optional<QString>(value)
                                                                    : std::nullopt;
    }
    return std::nullopt;
}

QString requestKey(const QString &request)
{
    const qsizetype eq = request.indexOf('=');
    // The key is everything before the first '='; "register=5" gives "register", and a plain read
    // is its own key.
    return eq < 0 ? request : request.left(eq);
}

QByteArray crlf(const QString &text) { return text.toLatin1() + "\r\n"; }

} // namespace

// At link time 0 the clock shows the base time given here in UTC; later readings add the time
// elapsed since then.
SimUnit::SimUnit()
    : clockBase_(QDate(2021, 3, 1), QTime(12, 0, 0), Qt::UTC),
      garbage_(QByteArray("\x00\xC0\xFF\x7F#\xA5", 6))
{
    // A unit in service with two correctors attached; the data is chosen so that no line
    // of "header" or "group_info" contains another line's caption or key.
    const QList<std::pair<const char *, const char *>> defaults = {
        {"GPRSapn", "internet.mts.ru"}, {"GPRSlogin", "mts"}, {"GPRSpass", "mts"},
        {"ipaddress", "212.45.30.10:21"}, {"FTPlogin", "olmar"}, {"FTPpass", "k7Fq2x"},
        {"GSMstart", "08:00:00"}, {"GSMlen", "60"}, {"GPRSstart", "12:00:00"},
        {"GPRSlen", "30"}, {"mobile1", "89161234567"}, {"mobile2", "89031112233"},
        {"mobile3", "89265554433"}, {"DEVNAME", "OLMAR7"}, {"DEVSERIAL", "1234567"},
        {"DEVVERS", "2.15"}, {"ReadArchive4", "01.02.2020 10:00:00"}, {"register", "0"},
        {"ESTATSENS", "0"}, {"Mask1", "1"}, {"Mask2", "0"}, {"Mask3", "2"}, {"Mask4", "0"},
        {"Mask5", "3"}, {"Mask6", "0"}, {"BATTERY", "3.62"}, {"LowAlarmWarning", "3.3"},
        {"LowAlarmEvent", "1"}, {"BrInt1", "9600"}, {"BrInt2", "19200"}, {"BrInt3", "9600"},
        {"ReadArchive1", "01.02.2020 10:00:00"}, {"ReadArchive2", "01.02.2020 10:00:00"},
        {"ReadArchive3", "01.02.2020 10:00:00"}, {"sample", "10"},
        {"NAME_CORRECTOR1", "EK270"}, {"NAME_CORRECTOR2", "TC220"}, {"NAME_CORRECTOR3", ""},
        {"SN_CORRECTOR1", "12345678"}, {"SN_CORRECTOR2", "87654321"}, {"SN_CORRECTOR3", ""},
        {"VER_CORRECTOR1", "2.31"}, {"VER_CORRECTOR2", "1.05"}, {"VER_CORRECTOR3", ""},
        // Written by the settings reset, asked for by no read.
        {"SELDEVICE", "1"}, {"DefaultDev", "1"}};
    // Every read key is preset, including keys no write can change, so a fresh unit answers each
    // read of deviceKeys with a value.
    for (const auto &[key, value] : defaults)
        values_.insert(QString::fromLatin1(key), QString::fromLatin1(value));
}

const QStringList &SimUnit::deviceKeys()
{
    static const QStringList keys = {
        "GPRSapn",         "GPRSlogin",       "GPRSpass",        "ipaddress",
        "FTPlogin",        "FTPpass",         "GSMstart",        "GSMlen",
        "GPRSstart",       "GPRSlen",         "mobile1",         "mobile2",
        "mobile3",         "date",            "DEVNAME",         "DEVSERIAL",
        "DEVVERS",         "ReadArchive4",    "register",        "ESTATSENS",
        "Mask1",           "Mask2",           "Mask3",           "Mask4",
        "Mask5",           "Mask6",           "BATTERY",         "LowAlarmWarning",
        "LowAlarmEvent",   "BrInt1",          "BrInt2",          "BrInt3",
        "ReadArchive1",    "ReadArchive2",    "ReadArchive3",    "sample",
        "NAME_CORRECTOR1", "NAME_CORRECTOR2", "NAME_CORRECTOR3", "SN_CORRECTOR1",
        "SN_CORRECTOR2",   "SN_CORRECTOR3",   "VER_CORRECTOR1",  "VER_CORRECTOR2",
        "VER_CORRECTOR3"};
    return keys;
}

const QStringList &SimUnit::headerCaptions()
{
    static const QStringList captions = {"APN",
                                         "GPRS ckolc",
                                         "GPRS pass",
                                         "Server's addr and port",
                                         "FTP ckolc",
                                         "FTP pass",
                                         "GSM window start",
                                         "GSM window length, min",
                                         "GPRS window start",
                                         "GPRS window length, min",
                                         "Mobile 1",
                                         "Mobile 2",
                                         "Mobile 3",
                                         "Readout date and time",
                                         "Device name",
                                         "Device number",
                                         "SW version",
                                         "Mobile numbers counter"};
    return captions;
}

QString SimUnit::value(const QString &key) const
{
    // The time used is the arrival time of the last request passed to answer(), so the reading
    // does not advance between requests.
    if (key == QLatin1String("date"))
        return clockText(lastNowMs_);
    return values_.value(key);
}

void SimUnit::set(const QString &key, const QString &value)
{
    if (key == QLatin1String("date")) {
        const QDateTime t = QDateTime::fromString(value, kClockFormat);
        // An invalid date is ignored here without a word, unlike a "date=" write, which answers
        // ERROR.
        if (t.isValid())
            setClock(t, lastNowMs_);
        return;
    }
    values_.insert(key, value);
}

void SimUnit::setClock(const QDateTime &clock, qint64 nowMs)
{
    // Only the shown date and time are kept, reinterpreted as UTC, so a local or offset time reads
    // back with the same fields.
    clockBase_ = QDateTime(clock.date(), clock.time(), Qt::UTC);
    clockBaseMs_ = nowMs;
}

QString SimUnit::clockText(qint64 nowMs) const
{
    // For example, after setClock(t, 1000), clockText(61000) shows t plus 60 seconds.
    return clockBase_.addMSecs(nowMs - clockBaseMs_).toString(kClockFormat);
}

void SimUnit::setSplit(int pieceBytes, qint64 gapMs)
{
    // At least one byte per piece, so the Split loop in applyTravelFault always advances.
    splitBytes_ = qMax(1, pieceBytes);
    splitGapMs_ = gapMs;
}

void SimUnit::failOn(const QString &key, Fault fault, int times)
{
    // insert() replaces any rule already stored under this key, so a new fault drops an older
    // script for the same key.
    rules_.insert(key, Rule{fault, {}, times});
}

void SimUnit::scriptAnswer(const QString &key, const QByteArray &answer, int times)
{
    rules_.insert(key, Rule{std::nullopt, answer, times});
}

std::optional<QByteArray> SimUnit::feed(char byte)
{
    // Bytes are gathered until LF. A CR before it is removed, so "abc\r\n" and "abc\n" both give
    // "abc".
    if (byte != '\n') {
        line_.append(byte);
        return std::nullopt;
    }
    QByteArray line = line_;
    line_.clear();
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

std::optional<SimUnit::Rule> SimUnit::takeRule(const QString &key)
{
    for (const QString &k : {key, QStringLiteral("*")}) {
        auto it = rules_.find(k);
        if (it == rules_.end())
            continue;
        Rule rule = *it;
        // A positive count is used up and the rule is erased when it reaches zero: times 2 serves
        // two requests. A count of zero or less is never decremented, so it stays.
        if (it->times > 0 && --it->times == 0)
            rules_.erase(it);
        return rule;
    }
    return std::nullopt;
}

Reply SimUnit::answer(const QByteArray &line, qint64 nowMs)
{
    lastNowMs_ = nowMs;
    const QString request = QString::fromLatin1(line);
    // An empty line is dropped before the rule lookup, so it never uses up a rule.
    if (request.isEmpty())
        return {};

    const std::optional<Rule> rule = takeRule(requestKey(request));
    if (!rule)
        return carryOut(request, nowMs);
    if (!rule->fault)
        return rule->script.isEmpty() ? Reply{} : Reply{{now(rule->script)}};

    Reply reply;
    switch (*rule->fault) {
    case Fault::Silence:
        break;
    case Fault::Refuse:
        reply.chunks = {now("ERROR\r\n")};
        break;
    case Fault::HangUp:
        // The follow-up event comes after the reply delay; the unit sends no bytes first.
        reply.then = Reply::Then::DropCarrier;
        reply.thenDelayMs = replyDelayMs_;
        break;
    case Fault::Vanish:
        reply.then = Reply::Then::Vanish;
        reply.thenDelayMs = replyDelayMs_;
        break;
    case Fault::Late:
    case Fault::Split:
    case Fault::Garbage:
        // These three faults carry out the request first, so a write is still stored, and only the
        // answer's delivery is then changed.
        reply = carryOut(request, nowMs);
        applyTravelFault(*rule->fault, reply);
        break;
    }
    return reply;
}

Reply SimUnit::carryOut(const QString &request, qint64 nowMs)
{
    // Fixed requests are matched before the "=" test. Of the rest, any "key=value" is a write and
    // any other known key is a read.
    if (request == QLatin1String("header"))
        return {{now(headerAnswer(nowMs))}};
    if (request == QLatin1String("group_info"))
        return {{now(groupInfoAnswer(nowMs))}};
    if (request == QLatin1String("CORRECTOR_DETECT"))
        return {correctorDetection()};
    if (request == QLatin1String("mdmprm"))
        return {modemParametrization()};
    if (request == QLatin1String("ERASEARCH")) {
        ++erasures_;
        // The OK waits the reply delay plus the erase time, and the erasure count rises as soon as
        // the request is taken.
        return {{{replyDelayMs_ + eraseMs_, "OK\r\n"}}};
    }
    if (request == QLatin1String("exit")) {
        if (!behindModem_)
            return {{now("End service mode\r\n")}};
        // Behind the modem the unit leaves service mode by hanging up its own modem; its
        // escape sequence reaches the configurator before the call drops.
        return {{now("\r\n+++")}, Reply::Then::HangUp, replyDelayMs_};
    }

    const qsizetype eq = request.indexOf('=');
    if (eq >= 0)
        return {write(request.left(eq), request.mid(eq + 1), nowMs)};
    if (request == QLatin1String("date"))
        return {{now(crlf(clockText(nowMs)) + "OK\r\n")}};
    if (values_.contains(request))
        return {{now(crlf(values_.value(request)) + "OK\r\n")}};
    return {{now("ERROR\r\n")}};
}

Chunks SimUnit::write(const QString &key, const QString &value, qint64 nowMs)
{
    if (key == QLatin1String("date")) {
        const QDateTime t = QDateTime::fromString(value, kClockFormat);
        if (!t.isValid())
            return {now("ERROR\r\n")};
        setClock(t, nowMs);
        return {now("OK\r\n")};
    }
    const auto form = writableKeys().constFind(key);
    if (form == writableKeys().constEnd())
        return {now("ERROR\r\n")};
    const std::optional<QString> v = stored(*form, value);
    if (!v)
        return {now("ERROR\r\n")};
    values_.insert(key, *v);
    return {now("OK\r\n")};
}

QByteArray SimUnit::headerAnswer(qint64 nowMs) const
{
    // Positions 0 to 13 of deviceKeys pair with captions 0 to 13. Position 13 is "date" and shows
    // the clock at this request.
    const QStringList keys = deviceKeys().mid(0, 14);
    const QStringList &captions = headerCaptions();
    QByteArray out;
    int phones = 0;
    for (int i = 0; i < keys.size(); ++i) {
        const QString v = i == 13 ? clockText(nowMs) : values_.value(keys[i]);
        // The three mobile numbers (positions 10 to 12) get two tabs. A number is counted only if
        // it is not blank, so two filled numbers report "2".
        const bool phone = i >= 10 && i <= 12;
        if (phone && !v.trimmed().isEmpty())
            ++phones;
        out += crlf(captions[i] + (phone ? "\t\t" : "\t") + v);
    }
    out += crlf(captions[14] + '\t' + values_.value("DEVNAME"));
    out += crlf(captions[15] + '\t' + values_.value("DEVSERIAL"));
    out += crlf(captions[16] + '\t' + values_.value("DEVVERS"));
    out += crlf(captions[17] + '\t' + QString::number(phones));

    const int state = values_.value("register").toInt();
    const int level = values_.value("ESTATSENS").toInt();
    for (int n = 1; n <= 6; ++n) {
        const int bit = 1 << (n - 1);
        // Bit n-1 of "register" and "ESTATSENS" gives sensor n's state and alarm edge, with the
        // number zero-padded. For example, ESTATSENS 5 marks sensors 01 and 03 "opening".
        out += crlf(QStringLiteral("Sensor%1: state %2, alarm on %3, reaction %4")
                        .arg(n, 2, 10, QChar('0'))
                        .arg(QLatin1String((state & bit) ? "alarm" : "normal"))
                        .arg(QLatin1String((level & bit) ? "opening" : "closing"))
                        .arg(values_.value(QStringLiteral("Mask%1").arg(n))));
    }
    return out;
}

QByteArray SimUnit::groupInfoAnswer(qint64 nowMs) const
{
    QByteArray out;
    for (const QString &key : deviceKeys())
        out += crlf(key + '\t' + (key == QLatin1String("date") ? clockText(nowMs) : values_.value(key)));
    return out + "[END GROUP_INFO]\r\n";
}

Chunks SimUnit::lines(const QStringList &texts) const
{
    Chunks out;
    for (int i = 0; i < texts.size(); ++i)
        out.append({replyDelayMs_ + i * stepMs_, crlf(texts[i])});
    return out;
}

Chunks SimUnit::correctorDetection() const
{
    QStringList texts;
    if (detectionLines_) {
        // A scripted list replaces the heading as well as the connector lines.
        texts = *detectionLines_;
    } else {
        // One heading line, then one line per connector X10, X15, X11.
        texts << "[START CORRECTOR DETECT]";
        const QStringList labels = {"X10", "X15", "X11"};
        for (int n = 1; n <= 3; ++n) {
            const QString type = values_.value(QStringLiteral("NAME_CORRECTOR%1").arg(n));
            if (type.trimmed().isEmpty()) {
                // A connector with a blank corrector type prints "---" and does not print its
                // serial number or version.
                texts << labels[n - 1] + ": ---";
                continue;
            }
            texts << QStringLiteral("%1: %2, s/n %3, ver %4")
                         .arg(labels[n - 1], type,
                              values_.value(QStringLiteral("SN_CORRECTOR%1").arg(n)),
                              values_.value(QStringLiteral("VER_CORRECTOR%1").arg(n)));
        }
    }
    // The stop marker is timed as one more step after the last line.
    if (detectionEnds_)
        texts << "[STOP CORRECTOR DETECT]";
    return lines(texts);
}

Chunks SimUnit::modemParametrization() const
{
    QStringList texts = {"[START MODEM PARAMETRIZATION]", "Modem power on", "Modem answers AT",
                         "Speed set to 9600", "Profile saved",
                         "Voltage calibration: " + values_.value("BATTERY") + " V"};
    if (modemParametrizationEnds_)
        texts << "[STOP VOLTAGE CALIBRATION]";
    return lines(texts);
}

void SimUnit::applyTravelFault(Fault fault, Reply &reply) const
{
    switch (fault) {
    case Fault::Late:
        for (Chunk &c : reply.chunks)
            c.delayMs += lateDelayMs_ - replyDelayMs_;
        reply.thenDelayMs += lateDelayMs_ - replyDelayMs_;
        break;
    case Fault::Garbage:
        // If the answer has no chunks, an empty one is added at the reply delay to carry the
        // garbage.
        if (reply.chunks.isEmpty())
            reply.chunks.append(now({}));
        reply.chunks.first().bytes.prepend(garbage_);
        break;
    case Fault::Split: {
        Chunks pieces;
        qint64 shift = 0; // how much later than planned the following chunks come
        for (const Chunk &c : reply.chunks) {
            qint64 piece = 0;
            for (qsizetype at = 0; at < c.bytes.size(); at += splitBytes_, ++piece)
                pieces.append({c.delayMs + shift + piece * splitGapMs_, c.bytes.mid(at, splitBytes_)});
            // Each chunk cut into p pieces delays everything after it by (p-1) gaps; the 40-byte
            // example pushes later chunks and the follow-up event 600 ms back.
            shift += qMax<qint64>(0, piece - 1) * splitGapMs_;
        }
        reply.thenDelayMs += shift;
        reply.chunks = pieces;
        break;
    }
    default:
        break;
    }
}

} // namespace olmar::sim
