#pragma once
// Value checks shared by every write to the unit, and a few small text helpers.
//
// The checks read dates, times, fractional numbers and whole numbers with fixed
// separators ("." for dates, ":" for times, "." or "," for fractions), whatever the
// computer's regional settings say. Each check has a raising form, which reports a bad
// text through EConvertError with a fixed message, and a "Try" form that returns false
// instead and leaves its out argument untouched.

#include <QDate>
#include <QString>
#include <QTime>

#include <stdexcept>

namespace olmar {

// A text that is not a valid date, time or number. what() holds the message as UTF-8, which
// ends at a NUL character of the text; message() gives the whole message, NULs included.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString &message);
    QString message() const;

private:
    QString message_;
};

// The text in single quotes, with every single quote inside doubled: ab'c -> 'ab''c'.
QString QuotedStr(const QString &text);

// The text without the blanks and control characters (every character up to U+0020) at
// both ends; those in between stay.
QString TrimBlanksAndControls(const QString &text);

// The "no date" value the date check returns for an empty or blank date: 30.12.1899.
QDate ZeroDate();

// Day.month.year, for example 29.02.2020. Blanks around each number are allowed. The day
// and month have one or two digits; the year has four digits (0001 to 9999) or one or two
// digits, which mean 2000 + yy (so 1.2.24 is 01.02.2024). A date without a year is refused.
// The empty text and the blank date mask "  .  .  " give ZeroDate(). Anything else fails with
// "Неправильная дата: " + the text in quotes.
QDate StrToDateChecked(const QString &text);
bool TryStrToDateChecked(const QString &text, QDate &value);

// Hours:minutes or hours:minutes:seconds, hours 0-23, minutes and seconds 0-59, each one or
// two digits, blanks around each number allowed. No fractions of a second and no AM/PM
// suffix. The empty text gives midnight, QTime(0, 0); the blank mask "  :  :  " fails.
// Failure message: "Неправильное время: " + the text in quotes.
QTime StrToTimeChecked(const QString &text);
bool TryStrToTimeChecked(const QString &text, QTime &value);

// A decimal number with "." or "," as the decimal separator: optional sign, digits,
// optional fraction, optional exponent (3,5  3.5  -.5  1e3). Blanks around the number are
// dropped; the empty text, "." and "," give 0. A number too large for a double fails.
// Failure message: "Неправильное дробное: " + the text, after blanks were dropped and
// separators turned into ".", in quotes.
double StrToFracChecked(const QString &text);
bool TryStrToFracChecked(const QString &text, double &value);

// Decimal whole number in the 32-bit range: optional "+" or "-", then the digits 0-9 only.
// No blanks, no hexadecimal. StrToIntChecked fails with "'text' is not a valid integer
// value" (the text as given, in single quotes).
bool TryStrToIntStrict(const QString &text, qint32 &value);
qint32 StrToIntChecked(const QString &text);
// The same form in the 64-bit range (serial numbers; leading zeros allowed).
bool isWholeNumber64(const QString &text);

// The low `width` bits of value, most significant first, as "0" and "1" characters:
// IntToBinStr(5, 6) == "000101". Bit positions above 31 are shown as "0"; width <= 0 gives "".
QString IntToBinStr(qint32 value, int width);

// Reads a text of "0" and "1" as a binary number; any character other than "1" counts as a
// zero bit ("1x1" gives 5), the empty text gives 0. Only the last 32 digits (after leading
// zeros are dropped) can count; higher ones fall off.
qint32 BinStrToInt(const QString &text);

// 0-based index of the first CR LF-ended line of `list` equal to `line`; when none is,
// the number of CR LF-ended lines. Text after the last CR LF is not looked at.
int LineIndexOf(const QString &line, const QString &list);

} // namespace olmar
