#pragma once
// The full read: "group_info" answers with every setting of the unit at once, and the answer
// is spread over the settings list, the device identity, the sensor tab and the corrector
// table, with their read copies. It runs after a connect and after the settings reset.

#include "core/device/AnswerParsing.h"
#include "core/device/DeviceValues.h"

namespace olmar {

class Connection;

// One assignment of the "group_info" answer (index into DeviceKeys). A "register" or
// "ESTATSENS" value that is not a whole number raises EConvertError.
void applyGroupInfoAssignment(DeviceValues &device, const Assignment &a);

// Asks "group_info" and applies the answer. Returns whether the answer was complete; the same
// value goes to device.FullReadOk on every way out (false when the port is closed). Does not disable
// the tabs: its callers do. A non-numeric "register" or "ESTATSENS" raises EConvertError to
// the caller after FullReadOk was set to true; what earlier lines filled stays.
bool ReadAllParam(Connection &connection, DeviceValues &device);

} // namespace olmar
