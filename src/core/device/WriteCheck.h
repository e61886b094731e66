#pragma once
// The outcome of checking one value before it is written to the unit: the text to send, or
// the reason the value is refused. The write logs or shows the reason and does not send.

#include <QDate>
#include <QString>
#include <QTime>

namespace olmar {

struct CheckedText {
    bool ok = false;
    QString text; // what goes after "key=" when ok
    QString message; // why the value is refused; empty when the refusal is silent

    static CheckedText accepted(const QString &text) { return {true, text, QString()}; }
    static CheckedText refused(const QString &message) { return {false, QString(), message}; }
};

// Whether the line carries every character of a value as itself: each character goes out as
// the low 8 bits of its code, so a character above U+00FF would reach the unit as another
// byte (U+010A as a line feed), and a control character (U+0000 to U+001F, U+007F to
// U+009F) could end the request early and start another one. A value that is not sendable
// is never sent, neither whole nor in part.
bool isSendableValue(const QString &value);

// Date and time in the form every write sends them, "dd.MM.yyyy hh:mm:ss": fields of two
// digits ("%.2d"), a year of four ("%.4d").
QString unitDateTimeText(const QDate &date, const QTime &time);

} // namespace olmar
