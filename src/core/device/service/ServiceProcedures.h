#pragma once
// The heavy service operations of the tab "Сервис": the reset of the unit's settings, the
// erasure of its archive and the set-up of its own GSM modem.

namespace olmar {

class Connection;
struct DeviceValues;

// Asks first; on Yes writes the fixed series that empties the communication settings, sets
// the sensors' normal state and reactions, stops the corrector polling, sets the polling
// speeds and clears the default connector, logging each step, then reads all settings back
// (also when the port is closed or an error ends the series).
void ClearSettigs(Connection &connection, DeviceValues &device);
// Asks first; on Yes erases the unit's archive ("ERASEARCH", 3 s) and reports the outcome in
// the log and a message box; a lost carrier tears the connection down.
void ClearArchive(Connection &connection);
// Makes the unit set up its modem ("mdmprm"), echoing its progress lines, for up to 50 s.
void ParamModem(Connection &connection);

} // namespace olmar
