/*
 * Compares the alarm and reaction cells with their as-read copies and names the selected threshold
 * reaction.
 */
#include "core/device/sensors/SensorsValues.h"

namespace olmar {

std::optional<QString> SensorsValues::readCopyOf(int col, int row) const
{
    // Rows outside 1 to 6 have no copy.
    if (row < 1 || row > SensorCount)
        return std::nullopt;
    if (col == AlarmColumn)
        return SensorAlarmRead[size_t(row)];
    if (col == ReactionColumn)
        return SensorReactionRead[size_t(row)];
    return std::nullopt;
}

bool SensorsValues::isChanged(int col, int row) const
{
    return differs(readCopyOf(col, row), col, row);
}

QString SensorsValues::thresholdReactionText() const
{
    // Any index outside 0 to 3, including the initial -1, gives an empty text.
    return thresholdReaction >= 0 && thresholdReaction < ReactionNames.size() ? ReactionNames.at(thresholdReaction)
                                                                                : QString();
}

} // namespace olmar
