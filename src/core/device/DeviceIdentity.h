#pragma once
// The identity of the connected unit as the reads report it: its name, serial number and
// firmware version, shown together in the caption of Panel4 above the tabs.

#include <QString>

#include <functional>

namespace olmar {

struct DeviceIdentity {
    QString DeviceName;
    QString DeviceSerial;
    QString DeviceVersion;

    // Name + " № " + serial + ", версия " + version, also when parts are empty.
    QString caption() const
    {
        return DeviceName + QStringLiteral(" № ") + DeviceSerial + QStringLiteral(", версия ") + DeviceVersion;
    }
    void clear()
    {
        DeviceName.clear();
        DeviceSerial.clear();
        DeviceVersion.clear();
    }
};

// Sets the caption of Panel4 (the main window owns the panel).
using SetCaption = std::function<void(const QString &)>;

} // namespace olmar
