#pragma once
// The unit's identity on the tab "Сервис": its serial number ("DEVSERIAL") and name
// ("DEVNAME") read into the tab's fields and written from them. A write that the unit
// confirms becomes the device identity; Panel4 shows it once name and serial are both known.

namespace olmar {

class Connection;
struct DeviceValues;

// "Считать" of the serial number: the answer's value goes to the field; a failure is shown
// in a message box, then a lost carrier tears the connection down.
void ReadSerialNumb(Connection &connection, DeviceValues &device);
// "Записать" of the serial number: a whole number, sent as typed (leading zeros stay).
// After the unit confirms, an unknown name is read too. A lost carrier tears down.
void WriteSerialNumb(Connection &connection, DeviceValues &device);
// "Считать" of the name: as the serial number's read.
void ReadNameDevice(Connection &connection, DeviceValues &device);
// "Записать" of the name: sent without blanks around it; an empty name or one with a
// character the line cannot carry is refused and nothing is sent. After the unit confirms,
// an unknown serial number is read too. A failed write leaves the connection as it is.
void WriteNameDevice(Connection &connection, DeviceValues &device);

} // namespace olmar
