#pragma once
// Tells the view of a tab's values that they changed. A copy of the values does not take
// the listener along, and assigning values keeps the listener of the target, so a tab's
// values can be replaced whole (a preset) and then announced once.

#include <functional>
#include <utility>

namespace olmar {

class ChangeNotifier {
public:
    ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier &) {}
    ChangeNotifier &operator=(const ChangeNotifier &) { return *this; }

    void listen(std::function<void()> listener) { listener_ = std::move(listener); }
    void operator()() const
    {
        if (listener_)
            listener_();
    }

private:
    std::function<void()> listener_;
};

} // namespace olmar
