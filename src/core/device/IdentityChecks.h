#pragma once
// Checks of the service tab's identity writes: the unit's name ("DEVNAME=") and serial number
// ("DEVSERIAL="). The refusal messages are shown in a message box with the write's caption.

#include "core/device/WriteCheck.h"

#include <QString>

namespace olmar {

inline const QString NameWriteCaption = QStringLiteral("Запись наименования прибора");
inline const QString SerialWriteCaption = QStringLiteral("Запись серийного номера");

inline const QString NameInvalidText = QStringLiteral("Введено некорректное наименование прибора!");
inline const QString SerialInvalidText = QStringLiteral("Введён некорректный серийный номер прибора!");

// The name field as sent and stored: blanks and control characters around it removed. Refused
// with NameInvalidText when nothing is left, when the line cannot carry it (isSendableValue: a
// control character inside would break the request line), or when a character is outside
// ASCII, which the unit would show as other letters.
CheckedText deviceNameToSend(const QString &text);

// The serial number field as sent and stored, unchanged (leading zeros stay): a decimal whole
// number with an optional sign in the 64-bit range, no blanks. Anything else, the empty field
// too, is refused with SerialInvalidText.
CheckedText deviceSerialToSend(const QString &text);

} // namespace olmar
