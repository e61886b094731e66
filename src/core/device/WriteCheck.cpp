/*
 * Checks whether each character of a value can go out on the line, and builds the unit's date and
 * time text from zero-padded fields.
 */
#include "core/device/WriteCheck.h"

#include <algorithm>

namespace olmar {

namespace {
// "%.2d" / "%.4d": at least that many digits, zero-padded.
QString padded(int value, int digits)
{
    // QString::arg pads on the left with '0' up to `digits` and never cuts, so 7 with 2 gives "07"
    // and a value with more digits is kept whole.
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
} // namespace

bool isSendableValue(const QString &value)
{
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        // Only printable ASCII and U+00A0 to U+00FF pass; an empty value passes too, since all_of
        // over no characters is true.
        return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF);
    });
}

QString unitDateTimeText(const QDate &date, const QTime &time)
{
    return padded(date.day(), 2) + QLatin1Char('.') + padded(date.month(), 2) + QLatin1Char('.')
           + padded(date.year(), 4) + QLatin1Char(' ') + padded(time.hour(), 2) + QLatin1Char(':')
           + padded(time.minute(), 2) + QLatin1Char(':') + padded(time.second(), 2);
}

} // namespace olmar
