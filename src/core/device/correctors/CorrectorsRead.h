#pragma once
// The read of the tab "Корректоры" ("Считать"), and the updates of the corrector table that
// this read and the full read share. Row n is connector n (1 "X10", 2 "X15", 3 "X11").

#include <QString>

namespace olmar {

class Connection;
struct CorrectorsValues;

// What the table shows for a corrector type or version the unit reports as blank.
inline const QString NoCorrectorText = QStringLiteral("-----");

// The unit's archive start date (day.month.year, blank, time) in the table's form: every
// blank becomes ", ".
QString archiveDateCellText(const QString &value);

// Type of connector n; with blankAsDashes a blank value shows as "-----".
void applyType(CorrectorsValues &tab, int n, const QString &value, bool blankAsDashes);
// Serial number of connector n; CorrectorSNRead[n] takes the cell.
void applySerial(CorrectorsValues &tab, int n, const QString &value);
// Version of connector n; a blank value shows as "-----".
void applyVersion(CorrectorsValues &tab, int n, const QString &value);
// Polling speed of connector n; CorrectorSpeedRead[n] takes the cell.
void applySpeed(CorrectorsValues &tab, int n, const QString &value);
// Archive start date of connector n in the table's form; CorrectorDateRead[n] takes the cell.
void applyArchiveDate(CorrectorsValues &tab, int n, const QString &value);

// The tab's read: types, serial numbers, versions, speeds and archive start dates, each in
// connector order. A failed first request ends the read without its closing line.
void ReadKorrector(Connection &connection, CorrectorsValues &tab);

} // namespace olmar
