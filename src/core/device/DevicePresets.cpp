/*
 * Ties each preset key of a tab to a getter and a setter on DeviceValues, so loading and saving
 * walk the same binding list. The bindings are rebuilt on every call from the preset key lists.
 * Settings rows come from paramsPresetKeys by position. Sensors and correctors get one pair of
 * keys per numbered row. Loading sets every bound value and then notifies the tab once. Saving
 * collects entries after the user confirms and writes them to the ini file in a single call.
 */
#include "core/device/DevicePresets.h"

#include "core/config/Presets.h"
#include "core/connection/Dialogs.h"

#include <functional>
#include <vector>

namespace olmar {

namespace {

const QString SaveCaption = QStringLiteral("Сохранение!");

// One preset key and the value of the tabs it stands for.
struct PresetBinding {
    PresetKey key;
    std::function<QString(const DeviceValues &)> get;
    std::function<void(DeviceValues &, const QString &)> set;
};
using Bindings = std::vector<PresetBinding>;

Bindings settingsBindings()
{
    Bindings out;
    const QList<PresetKey> keys = paramsPresetKeys();
    // The key's position in the list is the settings row it binds.
    for (int row = 0; row < keys.size(); ++row)
        out.push_back({keys.at(row), [row](const DeviceValues &d) { return d.settings.value(row); },
                       [row](DeviceValues &d, const QString &v) { d.settings.setValue(row, v); }});
    return out;
}

// A cell (col, row) of the sensor or corrector table, chosen by tab.
template <auto Tab>
PresetBinding cellBinding(const PresetKey &key, int col, int row)
{
    // Tab is a pointer to a DeviceValues member, so the same code serves both tables. The lambdas
    // capture only col and row and take the values object on each call.
    return {key, [col, row](const DeviceValues &d) { return (d.*Tab).cell(col, row); },
            [col, row](DeviceValues &d, const QString &v) { (d.*Tab).setCell(col, row, v); }};
}

Bindings sensorsBindings()
{
    Bindings out;
    // Sensor n sits in table row n, so rows start at 1.
    for (int n = 1; n <= SensorsValues::SensorCount; ++n) {
        out.push_back(cellBinding<&DeviceValues::sensors>(sensorAlarmPreset(n), SensorsValues::AlarmColumn, n));
        out.push_back(cellBinding<&DeviceValues::sensors>(sensorReactionPreset(n), SensorsValues::ReactionColumn, n));
    }
    return out;
}

Bindings correctorsBindings()
{
    Bindings out;
    for (int n = 1; n <= CorrectorsValues::ConnectorCount; ++n) {
        out.push_back(cellBinding<&DeviceValues::correctors>(deviceSpeedPreset(n), CorrectorsValues::SpeedColumn, n));
        out.push_back(cellBinding<&DeviceValues::correctors>(deviceDatePreset(n), CorrectorsValues::DateColumn, n));
    }
    return out;
}

// The presets of a tab; the service tab has none.
Bindings tabBindings(PresetTab tab)
{
    switch (tab) {
    case PresetTab::Settings:
        return settingsBindings();
    case PresetTab::Sensors:
        return sensorsBindings();
    case PresetTab::Correctors:
        return correctorsBindings();
    case PresetTab::Service:
        break;
    }
    return {};
}

void notifyTab(PresetTab tab, DeviceValues &device)
{
    // The service tab gets no notify here, in line with its empty binding list.
    if (tab == PresetTab::Settings)
        device.settings.changed();
    else if (tab == PresetTab::Sensors)
        device.sensors.changed();
    else if (tab == PresetTab::Correctors)
        device.correctors.changed();
}

void addEntries(QList<IniEntry> &entries, const Bindings &bindings, const DeviceValues &device)
{
    for (const PresetBinding &b : bindings)
        entries.append({b.key.section, b.key.key, b.get(device)});
}

bool anySettingEmpty(const SettingsValues &settings)
{
    for (int row = 0; row < SettingRowCount; ++row)
        if (settings.value(row).isEmpty())
            return true;
    return false;
}

} // namespace

void loadPresets(const IniFile &ini, PresetTab tab, DeviceValues &device)
{
    // Values are set one by one without notifying, so the single notify afterwards refreshes the
    // view only once.
    for (const PresetBinding &b : tabBindings(tab))
        b.set(device, readPreset(ini, b.key));
    notifyTab(tab, device);
}

void savePresets(const IniFile &ini, PresetTab tab, const DeviceValues &device, Dialogs &dialogs)
{
    if (!dialogs.question(QStringLiteral("Сохранить параметры в ini-файл?"), SaveCaption))
        return;
    // Only the settings tab asks about empty values; the other tabs save the list as it is.
    const bool saveSettings = tab != PresetTab::Settings || !anySettingEmpty(device.settings)
                              || dialogs.question(QStringLiteral("В списке содержаться пустые значения,\r\nВсе равно сохранить?"),
                                                  SaveCaption);
    QList<IniEntry> entries;
    if (saveSettings)
        addEntries(entries, settingsBindings(), device);
    if (tab != PresetTab::Settings)
        addEntries(entries, tabBindings(tab), device);
    ini.writeEntries(entries); // one write: all of the keys reach the file, or none

}

} // namespace olmar
