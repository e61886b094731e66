// The "group_info" answer of the full read: its assignments and their application to every
// tab's values, read copies and the device identity.

#include "FuzzTarget.h"

#include "core/device/AnswerParsing.h"
#include "core/device/DeviceValues.h"
#include "core/device/FullRead.h"
#include "core/values/ValueChecks.h"

using namespace olmar;

namespace {
bool holdsLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

OLMAR_FUZZ_TARGET(group_info_answer)
{
    const QString answer = olmarfuzz::lineText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    DeviceValues device;
    for (const Assignment &a : parseGroupInfo(answer)) {
        FUZZ_CHECK(a.index >= 0 && a.index < 45);
        FUZZ_CHECK(!holdsLineEnd(a.value));
        try {
            applyGroupInfoAssignment(device, a);
        } catch (const EConvertError &e) {
            // Only a state word that is no whole number is refused, and its message names it.
            FUZZ_CHECK(e.message().contains(a.value));
        }
    }
    for (int row = 0; row < SettingRowCount; ++row)
        FUZZ_CHECK(!holdsLineEnd(device.settings.value(row)));
    FUZZ_CHECK(!holdsLineEnd(device.identity.caption()));
    return 0;
}
