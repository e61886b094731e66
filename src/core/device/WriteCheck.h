#pragma once
// The outcome of checking one value before it is written to the unit: the text to send, or
// the reason the value is refused. The write logs or shows the reason and does not send.

#include <QString>

namespace olmar {

struct CheckedText {
    bool ok = false;
    QString text; // what goes after "key=" when ok
    QString message; // why the value is refused; empty when the refusal is silent

    static CheckedText accepted(const QString &text) { return {true, text, QString()}; }
    static CheckedText refused(const QString &message) { return {false, QString(), message}; }
};

// A decimal whole number in the 64-bit range: optional "+" or "-", then the digits 0-9 only
// (leading zeros allowed, no blanks).
bool isWholeNumber64(const QString &text);

} // namespace olmar
