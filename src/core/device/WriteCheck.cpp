#include "core/device/WriteCheck.h"

namespace olmar {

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
