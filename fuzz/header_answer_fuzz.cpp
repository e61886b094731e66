// The "header" answer of the settings read: its lines, their values, the assignments and
// their application to the settings list, its read copies and the device identity.

#include "FuzzTarget.h"

#include "core/device/AnswerParsing.h"
#include "core/device/DeviceValues.h"
#include "core/device/settings/SettingsRead.h"

using namespace olmar;

namespace {
bool holdsLineEnd(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

OLMAR_FUZZ_TARGET(header_answer)
{
    const QString answer = olmarfuzz::lineText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    // The lines are the answer's LF-ended pieces in order; only text after the last LF is left.
    const QStringList lines = splitAnswerLines(answer);
    const QString joined = lines.join(QString());
    FUZZ_CHECK(answer.startsWith(joined));
    FUZZ_CHECK(!answer.mid(joined.size()).contains(QLatin1Char('\n')));
    for (const QString &line : lines) {
        FUZZ_CHECK(line.endsWith(QLatin1Char('\n')) && line.count(QLatin1Char('\n')) == 1);
        FUZZ_CHECK(!holdsLineEnd(lineValue(line)));
    }

    const QList<Assignment> assignments = parseHeader(answer);
    DeviceValues device;
    for (const Assignment &a : assignments) {
        FUZZ_CHECK(a.index >= 0 && a.index < 18);
        FUZZ_CHECK(!holdsLineEnd(a.value));
        applyHeaderAssignment(device.settings, device.identity, a);
    }
    for (int row = 0; row < SettingRowCount; ++row)
        FUZZ_CHECK(!holdsLineEnd(device.settings.value(row)));
    FUZZ_CHECK(!holdsLineEnd(device.identity.DeviceName));
    FUZZ_CHECK(!holdsLineEnd(device.identity.DeviceSerial));
    FUZZ_CHECK(!holdsLineEnd(device.identity.DeviceVersion));
    return 0;
}
