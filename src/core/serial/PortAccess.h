#pragma once
// Why a port could not be opened, in words a user can act on: on Linux a serial device
// belongs to a group (usually "dialout"), and only its members may open it.

#include <QString>

namespace olmar {

// The name of the group that owns the device file; empty when it cannot be told.
QString deviceGroup(const QString &location);

// The red line for an opening that failed with systemError: for a refused permission
// (EACCES, EPERM) it names the device's group and asks to join it and log in again;
// empty for every other failure.
QString permissionHint(const QString &location, int systemError);

} // namespace olmar
