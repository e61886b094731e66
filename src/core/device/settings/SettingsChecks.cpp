/*
 * Turns the settings rows' texts into what a write may send, or into the red line that refuses
 * them. Each check works only on the texts it is given. The four window rows are checked in a
 * fixed order, first by the time parser and windowLength, and windowsOverlap then compares the
 * parsed windows in whole minutes of the day. The phone and archive checks reshape the text they
 * accept. Every message names its row through SettingRowCaptions.
 */
#include "core/device/settings/SettingsChecks.h"

#include "core/device/RowWrite.h"
#include "core/device/SettingsKeys.h"
#include "core/values/ValueChecks.h"

#include <cstdlib>

namespace olmar {

namespace {

// Minutes in a day: the longest window length accepted, and the gap beyond which two windows are
// taken to meet across midnight.
constexpr int MaxWindowMinutes = 1440;

QString invalidValueMessage(int row)
{
    return QStringLiteral("Введено некорректное значение [") + SettingRowCaptions.at(row)
           + QStringLiteral("]!");
}

QString tooLongMessage(int row)
{
    return QStringLiteral("Значение [") + SettingRowCaptions.at(row)
           + QStringLiteral("] не должно быть больше, чем 24 часа!");
}

// Only check, row and message are filled. The times stay null and the lengths 0, so callers read
// them only after Passed.
WindowGroup failed(WindowCheck check, int row, const QString &message)
{
    WindowGroup group;
    group.check = check;
    group.row = row;
    group.message = message;
    return group;
}

// Strict decimal parse. On failure or a negative number, minutes is left untouched and false is
// returned, so "-5" and "5m" both fail.
bool windowLength(const QString &text, int &minutes)
{
    qint32 value = 0;
    if (!TryStrToIntStrict(text, value) || value < 0)
        return false;
    minutes = value;
    return true;
}

// Seconds are dropped: 08:30:59 gives 510.
int minuteOfDay(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

bool switchedOff(const QTime &start, int length)
{
    return start == QTime(0, 0) && length == 0;
}

} // namespace

CheckedText phoneToSend(const QString &caption, const QString &value)
{
    // Works on a copy, so that the refusal can quote the value as typed, dashes included.
    QString number = value;
    number.remove(QLatin1Char('-'));
    // A CR or LF would end the request line early and make the rest of the number a request
    // of its own; no phone number holds a character the line cannot carry.
    if (isSendableValue(number) && (number.isEmpty() || number.trimmed().size() == 11))
        return CheckedText::accepted(number);
    return CheckedText::refused(QStringLiteral("Значение [") + caption + QStringLiteral("] = ") + value
                                + QStringLiteral("не перезаписано! Некорректный номер телефона"));
}

WindowGroup checkWindowGroup(const QString &gsmStart, const QString &gsmLength,
                             const QString &gprsStart, const QString &gprsLength)
{
    WindowGroup group;
    // Each step returns at its first failure, so a bad GSM start hides any fault in the later
    // rows.
    if (!TryStrToTimeChecked(gsmStart, group.gsmStart))
        return failed(WindowCheck::GsmStartInvalid, 6, invalidValueMessage(6));
    if (!windowLength(gsmLength, group.gsmLength))
        return failed(WindowCheck::GsmLengthInvalid, 7, invalidValueMessage(7));
    // 1440 passes as a full day; 1441 is refused.
    if (group.gsmLength > MaxWindowMinutes)
        return failed(WindowCheck::GsmLengthTooLong, 7, tooLongMessage(7));
    if (!TryStrToTimeChecked(gprsStart, group.gprsStart))
        return failed(WindowCheck::GprsStartInvalid, 8, invalidValueMessage(8));
    if (!windowLength(gprsLength, group.gprsLength))
        return failed(WindowCheck::GprsLengthInvalid, 9, invalidValueMessage(9));
    if (group.gprsLength > MaxWindowMinutes)
        return failed(WindowCheck::GprsLengthTooLong, 9, tooLongMessage(9));
    return group;
}

bool windowsOverlap(const QTime &gsmStart, int gsmLength, const QTime &gprsStart, int gprsLength)
{
    if (switchedOff(gsmStart, gsmLength) || switchedOff(gprsStart, gprsLength))
        return false;
    const int s1 = minuteOfDay(gsmStart);
    const int s2 = minuteOfDay(gprsStart);
    // Example: GSM 08:00 for 60 minutes (s1 480, end 540) and GPRS 09:03 for 30 (s2 543) give
    // gapAfterGsm 3 and gapAfterGprs -93. Both are at most 5, so the windows overlap; a GPRS start
    // of 09:06 gives 6 and passes.
    const int gapAfterGsm = s2 - (s1 + gsmLength);
    // Across midnight: GSM 23:00 for 120 minutes ends at minute 1500, so a GPRS start of 00:30
    // gives gapAfterGsm 30 - 1500 = -1470, more than a day, and the windows overlap.
    const int gapAfterGprs = s1 - (s2 + gprsLength);
    // A gap below -1440 means the windows meet across midnight.
    return std::abs(gapAfterGsm) > MaxWindowMinutes || std::abs(gapAfterGprs) > MaxWindowMinutes
           || (gapAfterGsm <= 5 && gapAfterGprs <= 5);
}

bool windowsOverlap(const WindowGroup &windows)
{
    return windowsOverlap(windows.gsmStart, windows.gsmLength, windows.gprsStart, windows.gprsLength);
}

QString unsendableValueMessage(int row)
{
    return unsendableRowMessage(SettingRowCaptions.at(row));
}

QString rowNotWrittenMessage(int row)
{
    return QStringLiteral("Значение [") + SettingRowCaptions.at(row) + QStringLiteral("] не перезаписано!");
}

DateTimeParts splitDateTime(const QString &text)
{
    // Only the first blank splits. Any later blank stays in the time part, which the time check
    // then judges.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {QString(), text};
    return {text.left(blank), text.mid(blank + 1)};
}

CheckedText archiveStartToSend(const QString &value)
{
    const DateTimeParts parts = splitDateTime(value);
    QDate date;
    if (!TryStrToDateChecked(parts.date, date))
        return CheckedText::refused(QString());
    QTime time;
    if (!TryStrToTimeChecked(parts.time, time))
        return CheckedText::refused(
            QStringLiteral("Введено некорректное время начальной даты считывания архива ОЛМАР-7"));
    // The accepted text is rebuilt from the parsed date and time, not passed on as typed.
    return CheckedText::accepted(unitDateTimeText(date, time));
}

} // namespace olmar
