#pragma once
// The write of the tab "Корректоры" ("Записать"): per connector the serial number, the
// polling speed and the archive start date, each sent only when its cell differs from what
// the unit last reported.

namespace olmar {

class Connection;
struct CorrectorsValues;

// Serial numbers ("SN_CORRECTOR" + n), speeds ("BrInt" + n), start dates ("ReadArchive" + n),
// each pass in connector order. A refused cell is logged and skipped; the read copy of a row
// follows only when the unit took its value. A lost carrier ends the write at once.
void WriteKorrector(Connection &connection, CorrectorsValues &tab);

} // namespace olmar
