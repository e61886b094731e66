/*
 * Ties each serial, speed and date cell of rows 1 to 3 to its read copy; isChanged compares the
 * cell's text with it.
 */
#include "core/device/correctors/CorrectorsValues.h"

namespace olmar {

std::optional<QString> CorrectorsValues::readCopyOf(int col, int row) const
{
    if (row < 1 || row > ConnectorCount)
        return std::nullopt;
    if (col == SerialColumn)
        return CorrectorSNRead[size_t(row)];
    if (col == SpeedColumn)
        return CorrectorSpeedRead[size_t(row)];
    if (col == DateColumn)
        return CorrectorDateRead[size_t(row)];
    // Type and version cells have no copy, so they never count as changed.
    return std::nullopt;
}

bool CorrectorsValues::isChanged(int col, int row) const
{
    return differs(readCopyOf(col, row), col, row);
}

} // namespace olmar
