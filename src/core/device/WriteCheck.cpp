#include "core/device/WriteCheck.h"

namespace olmar {

namespace {
// "%.2d" / "%.4d": at least that many digits, zero-padded.
QString padded(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
} // namespace

QString unitDateTimeText(const QDate &date, const QTime &time)
{
    return padded(date.day(), 2) + QLatin1Char('.') + padded(date.month(), 2) + QLatin1Char('.')
           + padded(date.year(), 4) + QLatin1Char(' ') + padded(time.hour(), 2) + QLatin1Char(':')
           + padded(time.minute(), 2) + QLatin1Char(':') + padded(time.second(), 2);
}

} // namespace olmar
