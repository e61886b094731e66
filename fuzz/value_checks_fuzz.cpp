// The value checks of every write: a typed text (UTF-8) through the date, time, number and
// bit-string checks and each tab's write checks. The raising and the "Try" form agree, a
// refusal's message names the whole text, and nothing accepted for sending can break the
// request line.

#include "FuzzTarget.h"

#include "core/device/IdentityChecks.h"
#include "core/device/correctors/CorrectorsChecks.h"
#include "core/device/sensors/SensorsChecks.h"
#include "core/device/settings/SettingsChecks.h"
#include "core/values/ValueChecks.h"

#include <cmath>

using namespace olmar;

namespace {
// A CR or LF in a value would end the request line early, so every text accepted for sending is
// checked with this.
bool holdsLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// A checked value: sent only when accepted, and then on one line.
void checkOutcome(const CheckedText &c)
{
    // Accepted means no message and one line of text; refused means nothing at all to send.
    if (c.ok) {
        FUZZ_CHECK(c.message.isEmpty());
        FUZZ_CHECK(!holdsLineEnd(c.text));
    } else {
        FUZZ_CHECK(c.text.isEmpty());
    }
}

// Runs the Try form first, then the raising form on the same text: a return must match Try's true
// result exactly, and a throw must match Try's false, with the message built from messageStart and
// the quoted text.
template <typename T, typename Raising, typename Trying>
void sameVerdict(const QString &text, const QString &messageStart, Raising raising, Trying trying)
{
    // Value-initialised so that a Try form which leaves it untouched still compares against a
    // defined value.
    T tried{};
    const bool ok = trying(text, tried);
    try {
        const T raised = raising(text);
        FUZZ_CHECK(ok && raised == tried);
    } catch (const EConvertError &e) {
        FUZZ_CHECK(!ok);
        // The message keeps the whole text, whatever characters it holds.
        FUZZ_CHECK(e.message() == messageStart + QuotedStr(text));
    }
}
} // namespace

OLMAR_FUZZ_TARGET(value_checks)
{
    olmarfuzz::Input in(data, size);
    // Picks a group from 0 to 5; pick 5 falls to the default branch.
    const int group = in.pick(6);
    const QByteArray bytes = in.rest();
    const QString text = QString::fromUtf8(bytes);
    const QStringList parts = text.split(QLatin1Char('\t'));
    // Missing tab-separated fields read as empty, so for "a\tb" part(2) is an empty string rather
    // than an out-of-range access.
    auto part = [&parts](int i) { return i < parts.size() ? parts.at(i) : QString(); };

    switch (group) {
    case 0: {
        sameVerdict<QDate>(text, QStringLiteral("Неправильная дата: "), StrToDateChecked, TryStrToDateChecked);
        sameVerdict<QTime>(text, QStringLiteral("Неправильное время: "), StrToTimeChecked, TryStrToTimeChecked);
        double frac = 0;
        const bool fracOk = TryStrToFracChecked(text, frac);
        try {
            const double raised = StrToFracChecked(text);
            // NaN never equals itself, so two NaN results count as the same verdict.
            FUZZ_CHECK(fracOk && (raised == frac || (std::isnan(raised) && std::isnan(frac))));
        } catch (const EConvertError &) {
            FUZZ_CHECK(!fracOk);
        }
        qint32 whole = 0;
        const bool intOk = TryStrToIntStrict(text, whole);
        try {
            FUZZ_CHECK(StrToIntChecked(text) == whole && intOk);
        } catch (const EConvertError &e) {
            FUZZ_CHECK(!intOk);
            // The integer check has its own message form, not the messageStart plus QuotedStr form
            // used by sameVerdict.
            FUZZ_CHECK(e.message() == QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
        }
        // Any text accepted as a strict 32-bit integer must also pass the 64-bit whole-number
        // check.
        if (intOk)
            FUZZ_CHECK(isWholeNumber64(text));
        break;
    }
    case 1: {
        // Bit strings: 32 bits give the number back; any text reads as some number.
        qint32 v = 0;
        // Builds v big-endian from the first four bytes, missing bytes as zero: bytes 01 02 give
        // 0x01020000.
        for (int i = 0; i < 4; ++i)
            v = qint32((quint32(v) << 8) | quint32(quint8(i < bytes.size() ? bytes.at(i) : 0)));
        FUZZ_CHECK(BinStrToInt(IntToBinStr(v, 32)) == v);
        // The 6-bit form has exactly six characters whatever v holds, including negative values.
        FUZZ_CHECK(IntToBinStr(v, 6).size() == 6);
        // Any text must read as some number without a crash; the result itself is not checked.
        BinStrToInt(text);
        const QString trimmed = TrimBlanksAndControls(text);
        FUZZ_CHECK(TrimBlanksAndControls(trimmed) == trimmed);
        FUZZ_CHECK(trimmed.isEmpty() || (trimmed.front().unicode() > 0x20 && trimmed.back().unicode() > 0x20));
        const int index = LineIndexOf(part(0), part(1));
        // The index stays between 0 and the count of CR LF pairs in part(1).
        FUZZ_CHECK(index >= 0 && index <= part(1).count(QStringLiteral("\r\n")));
        break;
    }
    case 2: {
        checkOutcome(phoneToSend(QStringLiteral("Phone"), text));
        const WindowGroup w = checkWindowGroup(part(0), part(1), part(2), part(3));
        if (w.check == WindowCheck::Passed) {
            // Both window lengths stay within 0 to 1440, the minutes of one day.
            FUZZ_CHECK(w.gsmLength >= 0 && w.gsmLength <= 1440 && w.gprsLength >= 0 && w.gprsLength <= 1440);
            FUZZ_CHECK(w.gsmStart.isValid() && w.gprsStart.isValid());
            windowsOverlap(w);
        } else {
            // A refusal names one of rows 6 to 9 and carries a message.
            FUZZ_CHECK(!w.message.isEmpty() && w.row >= 6 && w.row <= 9);
        }
        checkOutcome(archiveStartToSend(text));
        const DateTimeParts dt = splitDateTime(text);
        FUZZ_CHECK(dt.date.size() + dt.time.size() <= text.size());
        break;
    }
    case 3: {
        const AlarmMask mask = alarmLevelMask(parts);
        // An accepted mask fits in six bits and names no sensor; a refusal names the failing
        // sensor, from 1 to 6.
        if (mask.ok)
            FUZZ_CHECK(mask.value >= 0 && mask.value < 64 && mask.sensor == 0);
        else
            FUZZ_CHECK(mask.sensor >= 1 && mask.sensor <= 6 && !mask.message.isEmpty());
        for (int sensor = 1; sensor <= 6; ++sensor) {
            // Sensor n reads tab field n−1, so all six fields are checked against one input.
            const CheckedText code = reactionCodeToSend(sensor, part(sensor - 1));
            checkOutcome(code);
            if (code.ok)
                FUZZ_CHECK(code.text.size() == 1 && code.text.at(0) >= QLatin1Char('0') && code.text.at(0) <= QLatin1Char('3'));
        }
        const Threshold t = checkThreshold(part(0), part(1));
        if (t.outcome == Threshold::Send)
            FUZZ_CHECK(!t.text.isEmpty() && !holdsLineEnd(t.text) && !t.text.contains(QLatin1Char(',')));
        // The input's byte count serves as the second argument, giving the period check an
        // arbitrary number.
        const Period p = checkPeriod(part(0), qint32(bytes.size()));
        if (p.outcome == Period::Send)
            FUZZ_CHECK(p.value >= 5 && p.value <= 50 && p.text == QString::number(p.value));
        break;
    }
    case 4: {
        const QString name = QStringLiteral("X10");
        const CheckedText serial = correctorSerialToSend(name, text);
        checkOutcome(serial);
        if (serial.ok)
            FUZZ_CHECK(isWholeNumber64(serial.text));
        const CheckedText speed = correctorSpeedToSend(name, text);
        checkOutcome(speed);
        if (speed.ok)
            FUZZ_CHECK(speed.text == QStringLiteral("9600") || speed.text == QStringLiteral("19200"));
        checkOutcome(correctorDateToSend(name, text));
        // The detection answer comes from the unit: one character per byte.
        const QList<DetectedCorrector> found = detectedCorrectors(olmarfuzz::lineText(bytes));
        // Detection yields three entries whatever the answer holds.
        FUZZ_CHECK(found.size() == 3);
        break;
    }
    default: {
        const CheckedText name = deviceNameToSend(text);
        checkOutcome(name);
        if (name.ok) {
            FUZZ_CHECK(!name.text.isEmpty());
            // An accepted device name holds only printable ASCII, 0x20 to 0x7E.
            for (const QChar c : name.text)
                FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() < 0x7F);
        }
        const CheckedText serial = deviceSerialToSend(text);
        checkOutcome(serial);
        if (serial.ok)
            FUZZ_CHECK(serial.text == text && isWholeNumber64(text));
        break;
    }
    }
    return 0;
}
