/*
 * Validates the name and serial from the service tab before they are sent.
 */
#include "core/device/IdentityChecks.h"

#include "core/values/ValueChecks.h"

#include <algorithm>

namespace olmar {

namespace {

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

} // namespace

CheckedText deviceNameToSend(const QString &text)
{
    const QString name = TrimBlanksAndControls(text);
    // Every check runs on the trimmed text, so blanks around the name never cause a refusal. The
    // serial, by contrast, is neither trimmed nor changed.
    if (name.isEmpty() || !isSendableValue(name) || !std::all_of(name.cbegin(), name.cend(), isAscii))
        return CheckedText::refused(NameInvalidText);
    return CheckedText::accepted(name);
}

CheckedText deviceSerialToSend(const QString &text)
{
    if (isWholeNumber64(text))
        return CheckedText::accepted(text);
    return CheckedText::refused(SerialInvalidText);
}

} // namespace olmar
