#pragma once
// The read of the tab "Параметры устройства" ("Считать"): the "header" answer fills the
// settings list, its read copies and the device identity; "ReadArchive4" fills the archive
// start row. The row updates are shared with the full read.

#include "core/device/AnswerParsing.h"
#include "core/device/DeviceValues.h"

namespace olmar {

class Connection;

// Row 0 to 13 of the settings list and its read copy take the value; row 14 (archive start
// date) and its read copy likewise. The read copy keeps the value as the unit sent it, the
// row shows it in its display form.
void applySettingRow(SettingsValues &tab, int row, const QString &value);

// Identity field 0, 1, 2: DeviceName, DeviceSerial, DeviceVersion.
void applyIdentityField(DeviceIdentity &identity, int field, const QString &value);

// One assignment of the "header" answer: captions 0 to 13 fill their rows and read copies,
// 14 to 16 the identity, and a "Mobile numbers counter" of exactly "0" empties the three
// phone rows while their read copies keep the numbers.
void applyHeaderAssignment(SettingsValues &tab, DeviceIdentity &identity, const Assignment &a);

// The tab's read: clears the identity, empties what the unit still sends, asks "header" and
// "ReadArchive4", and sets the Panel4 caption from the identity after a complete answer.
void ReadParamConnect(Connection &connection, DeviceValues &device);

} // namespace olmar
