#pragma once
// Everything the reads fill and the writes send: the values of the four device tabs, the
// unit's identity and whether the last full read was complete. The main window owns one
// for the whole run and shows it; operations work on it.

#include "core/device/DeviceIdentity.h"
#include "core/device/correctors/CorrectorsValues.h"
#include "core/device/sensors/SensorsValues.h"
#include "core/device/service/ServiceValues.h"
#include "core/device/settings/SettingsValues.h"

namespace olmar {

struct DeviceValues {
    SettingsValues settings;
    SensorsValues sensors;
    CorrectorsValues correctors;
    ServiceValues service;
    DeviceIdentity identity;
    // True when the last full read received a complete answer.
    bool FullReadOk = false;
    // Sets the caption of Panel4 (the unit's identity above the tabs).
    SetCaption setPanel4Caption;
};

} // namespace olmar
