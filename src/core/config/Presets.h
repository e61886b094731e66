#pragma once
// The presets of the configuration file: typical values of the device tables kept in the
// sections "PARAMS" (settings list rows 0 to 12), "SENSORS" (alarm level and reaction of
// sensors 1 to 6) and "DEVICES" (polling speed and archive start date of connectors 1 to 3).
// Values are the cells' texts as shown; nothing here checks or converts them.

#include "core/config/IniFile.h"

#include <QList>
#include <QString>

namespace olmar {

// One preset value: where it lives in the file and what a missing key loads.
struct PresetKey {
    QString section;
    QString key;
    QString defaultValue;
};

namespace presets {

inline const QString ParamsSection = QStringLiteral("PARAMS");
inline const QString SensorsSection = QStringLiteral("SENSORS");
inline const QString DevicesSection = QStringLiteral("DEVICES");

// The APN host and the data server (IPv4 address, a colon and a TCP port) a preset starts with.
inline const QString DefaultApnAddress = QStringLiteral("internet.example.net");
inline const QString DefaultFtpAddress = QStringLiteral("192.0.2.10:21");

} // namespace presets

// Keys of "PARAMS", index = settings list row 0 to 12, with their defaults.
QList<PresetKey> paramsPresetKeys();
// "SensorAlarm" + n of "SENSORS" (empty default), n = 1 to 6.
PresetKey sensorAlarmPreset(int n);
// "SensorReaction" + n of "SENSORS" (empty default).
PresetKey sensorReactionPreset(int n);
// "DeviceSpeed" + n of "DEVICES" (empty default), n = 1 to 3.
PresetKey deviceSpeedPreset(int n);
// "DeviceDate" + n of "DEVICES" (empty default).
PresetKey deviceDatePreset(int n);

// The stored value, or the key's default when the file, section or key is missing.
QString readPreset(const IniFile &ini, const PresetKey &key);

} // namespace olmar
