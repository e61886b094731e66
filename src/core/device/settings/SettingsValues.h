#pragma once
// The values of the tab "Параметры устройства": the value of each row of the settings list
// and the read copies the changes are measured against. Operations read and fill these;
// the list in the window shows them and puts the user's edits back.

#include "core/device/ChangeNotifier.h"
#include "core/device/SettingsKeys.h"

#include <QString>

#include <array>

namespace olmar {

struct SettingsValues {
    // Values of rows 0 to 14, each kept in the form the list shows it.
    std::array<QString, SettingRowCount> rows;
    // Values last read from the unit or last accepted by it: rows 0 to 13, and row 14.
    std::array<QString, SettingReadCopyCount> SettingsReadCopy;
    QString ArchiveStartReadCopy;
    ChangeNotifier changed;
    // The name of the row whose editor holds a half-filled value while a write runs (empty for
    // none); the write names it after its start line.
    QString untakenEdit;

    QString value(int row) const;
    // Stores the value in its display form (normalisedValue).
    void setValue(int row, const QString &text);
    // The read copy a row is compared with: SettingsReadCopy for rows 0 to 13,
    // ArchiveStartReadCopy for row 14.
    QString readCopy(int row) const;
    void setReadCopy(int row, const QString &text);
    // A value that differs from its read copy is shown in blue and written.
    bool isChanged(int row) const { return value(row) != readCopy(row); }

    // Display form of a row's value: an empty or blank window length becomes "0", an
    // untouched time mask "00:00:00", an untouched phone mask the empty text.
    static QString normalisedValue(int row, const QString &value);
};

} // namespace olmar
