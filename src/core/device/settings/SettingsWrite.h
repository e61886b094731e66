#pragma once
// The writes of the tab "Параметры устройства": "Записать" sends every row the user changed
// (one "key=value" each, after the checks of SettingsChecks.h), and the date and time dialog
// writes row 13 (the unit's clock) or row 14 (the archive start date) straight to the unit.

#include "core/device/settings/SettingsValues.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace olmar {

class Connection;

// The row of the unit's clock ("date"); the archive start date is ArchiveStartRow.
constexpr int UnitClockRow = 13;

// "Записать": asks first; then writes the changed rows 0 to 13 in order (the window rows 6 to
// 9 as a group once row 9 is reached) and the archive start date, logging each step. A row
// the unit confirms takes its value as read copy; a refused row stays changed. A lost
// carrier ends the run at once.
void WriteParamConnect(Connection &connection, SettingsValues &tab);

// The date and time dialog's write of row 13 ("date=") or row 14 ("ReadArchive4=") with the
// text of the picked date and time. Confirmed: the row and its read copy take the text.
// Refused: the message box "Не удалось записать дату/время !".
void WriteTime(Connection &connection, SettingsValues &tab, int row, const QString &text);

// A row's text as the date and time dialog reads it: split at the first blank into a date
// and a time (no blank: all of it is the time). ok is false with the check's message
// ("Неправильная дата: ..." or "Неправильное время: ...") when a part cannot be read.
struct RowDateTime {
    bool ok = false;
    QDate date;
    QTime time;
    QString message;
};
RowDateTime readRowDateTime(const QString &text);

} // namespace olmar
