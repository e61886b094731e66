/*
 * Builds the preset keys of the configuration file. Each function returns a PresetKey naming a
 * section, a key and the value a missing key loads. readPreset passes those three to
 * IniFile::readString, which rereads the file on every call.
 */
#include "core/config/Presets.h"

namespace olmar {

using namespace presets;

// The list's order is the settings list row, from 0 to 12, so a key inserted anywhere but the end
// moves every row after it.
QList<PresetKey> paramsPresetKeys()
{
    const QString midnight = QStringLiteral("00:00:00");
    const QString noMinutes = QStringLiteral("0");
    return {
        {ParamsSection, QStringLiteral("APN_ADDRESS"), DefaultApnAddress},
        {ParamsSection, QStringLiteral("APN_LOGIN"), QStringLiteral("qzv")},
        {ParamsSection, QStringLiteral("APN_PASSWORD"), QStringLiteral("qzv")},
        {ParamsSection, QStringLiteral("FTP_ADDRESS"), DefaultFtpAddress},
        {ParamsSection, QStringLiteral("FTP_LOGIN"), QStringLiteral("ckolc")},
        {ParamsSection, QStringLiteral("FTP_PASSWORD"), QStringLiteral("plomkira")},
        {ParamsSection, QStringLiteral("GSM_START"), midnight},
        {ParamsSection, QStringLiteral("GSM_LEN"), noMinutes},
        {ParamsSection, QStringLiteral("GPRS_START"), midnight},
        {ParamsSection, QStringLiteral("GPRS_LEN"), noMinutes},
        {ParamsSection, QStringLiteral("PHONE1"), QString()},
        {ParamsSection, QStringLiteral("PHONE2"), QString()},
        {ParamsSection, QStringLiteral("PHONE3"), QString()},
    };
}

// The key is the prefix with n in decimal and no padding, so n = 3 gives "SensorAlarm3". Any int
// gives a key name, also outside 1 to 6.
PresetKey sensorAlarmPreset(int n)
{
    return {SensorsSection, QStringLiteral("SensorAlarm") + QString::number(n), QString()};
}

PresetKey sensorReactionPreset(int n)
{
    return {SensorsSection, QStringLiteral("SensorReaction") + QString::number(n), QString()};
}

PresetKey deviceSpeedPreset(int n)
{
    return {DevicesSection, QStringLiteral("DeviceSpeed") + QString::number(n), QString()};
}

PresetKey deviceDatePreset(int n)
{
    return {DevicesSection, QStringLiteral("DeviceDate") + QString::number(n), QString()};
}

// Gives readString's result: the stored text cut to 2047 characters, or the default.
QString readPreset(const IniFile &ini, const PresetKey &key)
{
    return ini.readString(key.section, key.key, key.defaultValue);
}

} // namespace olmar
