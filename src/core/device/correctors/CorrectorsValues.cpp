#include "core/device/correctors/CorrectorsValues.h"

namespace olmar {

namespace {
bool inTable(int col, int row)
{
    return row >= 1 && row <= CorrectorsValues::ConnectorCount && col >= 1 && col <= 5;
}
} // namespace

QString CorrectorsValues::cell(int col, int row) const
{
    return inTable(col, row) ? cells_[size_t(row)][size_t(col)] : QString();
}

void CorrectorsValues::setCell(int col, int row, const QString &text)
{
    if (inTable(col, row))
        cells_[size_t(row)][size_t(col)] = text;
}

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
    return std::nullopt;
}

bool CorrectorsValues::isChanged(int col, int row) const
{
    const std::optional<QString> copy = readCopyOf(col, row);
    return copy && *copy != cell(col, row);
}

} // namespace olmar
