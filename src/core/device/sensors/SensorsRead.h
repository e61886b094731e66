#pragma once
// The read of the tab "Датчики" ("Считать"), and the updates of the sensor table and the
// battery controls that this read and the full read share.

#include <QString>

namespace olmar {

class Connection;
struct SensorsValues;

// Current states: bit n-1 of the value marks sensor n "Тревога", a clear bit "Норма";
// bits 6 and higher do not count.
void applyRegister(SensorsValues &tab, qint32 value);
// Alarm levels: bit n-1 set gives "Размыкание", clear "Замыкание"; each cell is copied
// into SensorAlarmRead.
void applyAlarmLevels(SensorsValues &tab, qint32 value);
// Reaction of sensor n: "0" to "3" choose the reaction name, any other value keeps the
// cell; SensorReactionRead[n] takes the cell either way.
void applyMask(SensorsValues &tab, int n, const QString &value);
// The battery voltage shows the text.
void applyBatteryText(SensorsValues &tab, const QString &text);
// Threshold voltage; LowAlarmWarningRead takes the same text.
void applyLowAlarmWarning(SensorsValues &tab, const QString &value);
// "0" to "3" select that reaction at the threshold, any other value keeps the selection;
// LowAlarmEventRead takes the selected text (empty when none is selected).
void applyLowAlarmEvent(SensorsValues &tab, const QString &value);
// Polling period field; SampleRead takes the field's text as a whole number when it is one
// and keeps its value otherwise.
void applySample(SensorsValues &tab, const QString &value);

// The tab's read: "register", "ESTATSENS", "Mask1" to "Mask6", "BATTERY",
// "LowAlarmWarning", "LowAlarmEvent", "sample". Its closing log line is written on every
// way out. A "register" or "ESTATSENS" value that is not a whole number raises
// EConvertError out of the read.
void ReadSensors(Connection &connection, SensorsValues &tab);

} // namespace olmar
