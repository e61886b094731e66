#include "core/device/sensors/SensorsValues.h"

namespace olmar {

namespace {
bool inTable(int col, int row)
{
    return row >= 1 && row <= SensorsValues::SensorCount && col >= 1 && col <= 3;
}
} // namespace

QString SensorsValues::cell(int col, int row) const
{
    return inTable(col, row) ? cells_[size_t(row)][size_t(col)] : QString();
}

void SensorsValues::setCell(int col, int row, const QString &text)
{
    if (inTable(col, row))
        cells_[size_t(row)][size_t(col)] = text;
}

std::optional<QString> SensorsValues::readCopyOf(int col, int row) const
{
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
    const std::optional<QString> copy = readCopyOf(col, row);
    return copy && *copy != cell(col, row);
}

QString SensorsValues::thresholdReactionText() const
{
    return thresholdReaction >= 0 && thresholdReaction < ReactionNames.size() ? ReactionNames.at(thresholdReaction)
                                                                                : QString();
}

} // namespace olmar
