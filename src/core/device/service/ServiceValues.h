#pragma once
// The values of the tab "Сервис": the serial number and the name fields as the user sees and
// edits them. The reads of the tab and the full read fill them; the writes send them.

#include "core/device/ChangeNotifier.h"

#include <QString>

namespace olmar {

struct ServiceValues {
    QString serial; // Edit3
    QString name;   // Edit4
    ChangeNotifier changed;
};

} // namespace olmar
