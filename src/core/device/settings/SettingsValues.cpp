/*
 * Bounds-checked access to the settings tab's rows and read copies. Every stored row value passes
 * through normalisedValue.
 */
#include "core/device/settings/SettingsValues.h"

namespace olmar {

QString SettingsValues::value(int row) const
{
    return row >= 0 && row < SettingRowCount ? rows[size_t(row)] : QString();
}

void SettingsValues::setValue(int row, const QString &text)
{
    if (row >= 0 && row < SettingRowCount)
        rows[size_t(row)] = normalisedValue(row, text);
}

QString SettingsValues::readCopy(int row) const
{
    if (row >= 0 && row < SettingReadCopyCount)
        return SettingsReadCopy[size_t(row)];
    // Every row outside 0 to 13 reads the archive start copy.
    return ArchiveStartReadCopy;
}

// Rows outside 0 to 13, other than ArchiveStartRow, are ignored.
void SettingsValues::setReadCopy(int row, const QString &text)
{
    if (row >= 0 && row < SettingReadCopyCount)
        SettingsReadCopy[size_t(row)] = text;
    else if (row == ArchiveStartRow)
        ArchiveStartReadCopy = text;
}

QString SettingsValues::normalisedValue(int row, const QString &value)
{
    if ((row == 7 || row == 9) && value.trimmed().isEmpty())
        return QStringLiteral("0");
    // Only the fully blank mask matches; a half-filled mask is kept as typed.
    if ((row == 6 || row == 8) && value == QStringLiteral("  :  :  "))
        return QStringLiteral("00:00:00");
    if (row >= 10 && row <= 12 && value == QStringLiteral("8-          "))
        return QString();
    return value;
}

} // namespace olmar
