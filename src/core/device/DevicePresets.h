#pragma once
// The presets of the active tab, loaded into the tabs' values and saved from them. Neither
// talks to the unit: loaded values show as changed until a write sends them.

#include "core/config/IniFile.h"
#include "core/device/DeviceValues.h"

namespace olmar {

class Dialogs;

// The device tabs, in the order the window shows them.
enum class PresetTab { Settings, Sensors, Correctors, Service };

// Settings rows 0 to 12, or the alarm levels and reactions of the sensors, or the speeds and
// archive start dates of the connectors, from the file (a missing key loads its default);
// the service tab loads nothing. The read copies stay as they are.
void loadPresets(const IniFile &ini, PresetTab tab, DeviceValues &device);

// Asks "Сохранить параметры в ini-файл?" and on Yes writes settings rows 0 to 12 (on the
// settings tab only after a second Yes when any of its rows is empty), then the sensors' or
// the connectors' values of the active tab. All of these keys go to the file in one write,
// so a refused write (EIniWriteError, raised to the caller) leaves the file as it was.
void savePresets(const IniFile &ini, PresetTab tab, const DeviceValues &device, Dialogs &dialogs);

} // namespace olmar
