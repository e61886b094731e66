#include "core/device/IdentityChecks.h"

#include "core/values/ValueChecks.h"

#include <algorithm>

namespace olmar {

namespace {

bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() < 0x7F;
}

} // namespace

CheckedText deviceNameToSend(const QString &text)
{
    const QString name = TrimBlanksAndControls(text);
    if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), isPrintableAscii))
        return CheckedText::refused(QStringLiteral("Введено некорректное наименование прибора!"));
    return CheckedText::accepted(name);
}

CheckedText deviceSerialToSend(const QString &text)
{
    if (isWholeNumber64(text))
        return CheckedText::accepted(text);
    return CheckedText::refused(QStringLiteral("Введён некорректный серийный номер прибора!"));
}

} // namespace olmar
