#include "core/values/ValueChecks.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace olmar {

EConvertError::EConvertError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QString EConvertError::message() const
{
    return message_;
}

QString QuotedStr(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString TrimBlanksAndControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// Splits `text` at `sep` into fields of the form blanks, 1 to maxDigits ASCII digits, blanks,
// and gives the digits of each. Fails on any other character or an empty field.
bool splitNumberFields(const QString &text, QChar sep, int maxDigits, QStringList &digits)
{
    digits.clear();
    const QStringList fields = text.split(sep);
    for (const QString &field : fields) {
        int begin = 0;
        int end = int(field.size());
        while (begin < end && isBlank(field.at(begin)))
            ++begin;
        while (end > begin && isBlank(field.at(end - 1)))
            --end;
        if (end == begin || end - begin > maxDigits)
            return false;
        for (int i = begin; i < end; ++i) {
            if (!isAsciiDigit(field.at(i)))
                return false;
        }
        digits.append(field.mid(begin, end - begin));
    }
    return true;
}

bool parseDate(const QString &text, QDate &value)
{
    if (text.isEmpty() || text == QLatin1String("  .  .  ")) {
        value = ZeroDate();
        return true;
    }
    QStringList f;
    if (!splitNumberFields(text, QLatin1Char('.'), 4, f) || f.size() != 3)
        return false;
    if (f[0].size() > 2 || f[1].size() > 2 || f[2].size() == 3)
        return false;
    const int day = f[0].toInt();
    const int month = f[1].toInt();
    int year = f[2].toInt();
    if (f[2].size() <= 2)
        year += 2000;
    if (year < 1)
        return false;
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    value = date;
    return true;
}

bool parseTime(const QString &text, QTime &value)
{
    if (text.isEmpty()) {
        value = QTime(0, 0);
        return true;
    }
    QStringList f;
    if (!splitNumberFields(text, QLatin1Char(':'), 2, f) || f.size() < 2 || f.size() > 3)
        return false;
    const int h = f[0].toInt();
    const int m = f[1].toInt();
    const int s = f.size() == 3 ? f[2].toInt() : 0;
    if (h > 23 || m > 59 || s > 59)
        return false;
    value = QTime(h, m, s);
    return true;
}

// Checks the grammar [sign] digits [. digits] [(e|E) [sign] digits], with at least one
// digit before or after the point, so that the C-locale conversion below only ever sees
// plain numbers (no "inf", "nan", hexadecimal or blanks).
bool isPlainDecimal(const QString &s)
{
    int i = 0;
    const int n = int(s.size());
    auto digitsFrom = [&](int &pos) {
        const int start = pos;
        while (pos < n && isAsciiDigit(s.at(pos)))
            ++pos;
        return pos - start;
    };
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    int mantissaDigits = digitsFrom(i);
    if (i < n && s.at(i) == QLatin1Char('.')) {
        ++i;
        mantissaDigits += digitsFrom(i);
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
            ++i;
        if (digitsFrom(i) == 0)
            return false;
    }
    return i == n;
}

// Steps 1-3 of the fraction check: the text as it is read, or the empty text for zero.
QString normalizedFrac(const QString &text)
{
    QString s = TrimBlanksAndControls(text);
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(","))
        return QString();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}

bool parseFrac(const QString &normalized, double &value)
{
    if (normalized.isEmpty()) {
        value = 0.0;
        return true;
    }
    if (!isPlainDecimal(normalized))
        return false;
    // QString::toDouble always reads with the C locale, whatever the system's settings.
    bool ok = false;
    double v = normalized.toDouble(&ok);
    if (!ok) {
        // An underflow is reported as a failure but is a valid (tiny) number: read it as 0.
        // An overflow stays a failure.
        if (std::isfinite(v) && std::fabs(v) <= std::numeric_limits<double>::min())
            v = 0.0;
        else
            return false;
    }
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

QDate StrToDateChecked(const QString &text)
{
    QDate value;
    if (!parseDate(text, value))
        throw EConvertError(QStringLiteral("Неправильная дата: ") + QuotedStr(text));
    return value;
}

bool TryStrToDateChecked(const QString &text, QDate &value)
{
    return parseDate(text, value);
}

QTime StrToTimeChecked(const QString &text)
{
    QTime value;
    if (!parseTime(text, value))
        throw EConvertError(QStringLiteral("Неправильное время: ") + QuotedStr(text));
    return value;
}

bool TryStrToTimeChecked(const QString &text, QTime &value)
{
    return parseTime(text, value);
}

double StrToFracChecked(const QString &text)
{
    const QString normalized = normalizedFrac(text);
    double value = 0.0;
    if (!parseFrac(normalized, value))
        throw EConvertError(QStringLiteral("Неправильное дробное: ") + QuotedStr(normalized));
    return value;
}

bool TryStrToFracChecked(const QString &text, double &value)
{
    return parseFrac(normalizedFrac(text), value);
}

bool TryStrToIntStrict(const QString &text, qint32 &value)
{
    const int n = int(text.size());
    int i = 0;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    // Accumulate the magnitude in 64 bits and stop as soon as it leaves the 32-bit range.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isAsciiDigit(c))
            return false;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        if (magnitude > limit)
            return false;
    }
    value = qint32(negative ? -magnitude : magnitude);
    return true;
}

qint32 StrToIntChecked(const QString &text)
{
    qint32 value = 0;
    if (!TryStrToIntStrict(text, value))
        throw EConvertError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

QString IntToBinStr(qint32 value, int width)
{
    if (width <= 0)
        return QString();
    const quint32 bits = quint32(value);
    QString out(width, QLatin1Char('0'));
    for (int i = 1; i <= width; ++i) {
        const int bit = width - i;
        if (bit < 32 && ((bits >> bit) & 1u))
            out[i - 1] = QLatin1Char('1');
    }
    return out;
}

qint32 BinStrToInt(const QString &text)
{
    // Leading zeros add nothing, so reading every character as the next lower bit gives
    // the same sum; quint32 keeps an overlong text from overflowing.
    quint32 result = 0;
    for (const QChar c : text)
        result = (result << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    return qint32(result);
}

int LineIndexOf(const QString &line, const QString &list)
{
    const QLatin1String crlf("\r\n");
    int index = 0;
    qsizetype pos = 0;
    for (qsizetype end = list.indexOf(crlf, pos); end >= 0; end = list.indexOf(crlf, pos)) {
        if (QStringView(list).mid(pos, end - pos) == line)
            return index;
        ++index;
        pos = end + 2;
    }
    return index;
}

bool isWholeNumber64(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    bool fits = false;
    text.toLongLong(&fits, 10);
    return fits;
}

} // namespace olmar
