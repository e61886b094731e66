#pragma once
// The write of the tab "Датчики" ("Записать"): the alarm levels, the reactions, the threshold
// voltage with its reaction and the polling period, each sent only when it differs from what
// the unit last reported; the battery voltage is read again on the way.

namespace olmar {

class Connection;
struct SensorsValues;

// Alarm levels as one "ESTATSENS=" mask, "Mask1=" to "Mask6=", "BATTERY", "LowAlarmWarning=",
// "LowAlarmEvent=", "sample=". Read copies of the alarm levels and reactions take the rows the
// unit accepted; the threshold, its reaction and the period keep theirs. A lost carrier ends
// the write at once.
void WriteSensors(Connection &connection, SensorsValues &tab);

} // namespace olmar
