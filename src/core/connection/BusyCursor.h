#pragma once
// The hourglass cursor of the whole application while an operation runs.
// On and off are not nested: "off" always brings back the normal cursor, as an
// operation deferred by the keep-alive may be switched on once and off twice.

namespace olmar {

void busyCursorOn();
void busyCursorOff();
bool busyCursorShown();

// Shows the busy cursor for as long as it lives; the normal cursor comes back on every way out.
class BusyCursorScope {
public:
    BusyCursorScope() { busyCursorOn(); }
    ~BusyCursorScope() { busyCursorOff(); }
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;
};

} // namespace olmar
