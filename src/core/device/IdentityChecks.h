#pragma once
// Checks of the service tab's identity writes: the unit's name ("DEVNAME=") and serial number
// ("DEVSERIAL="). The refusal messages are shown in a message box with the write's caption.

#include "core/device/WriteCheck.h"

#include <QString>

namespace olmar {

inline const QString NameWriteCaption = QStringLiteral("Запись наименования прибора");
inline const QString SerialWriteCaption = QStringLiteral("Запись серийного номера");

// The name field as sent and stored: blanks and control characters around it removed. Refused
// with "Введено некорректное наименование прибора!" when nothing is left, or when a character
// is outside printable ASCII: the line sends one byte per character, so anything else would
// reach the unit as other characters, and a control character would break the line.
CheckedText deviceNameToSend(const QString &text);

// The serial number field as sent and stored, unchanged (leading zeros stay): a decimal whole
// number with an optional sign in the 64-bit range, no blanks. Anything else, the empty field
// too, is refused with "Введён некорректный серийный номер прибора!".
CheckedText deviceSerialToSend(const QString &text);

} // namespace olmar
