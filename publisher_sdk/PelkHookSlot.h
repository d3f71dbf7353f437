// PelkHookSlot: a slot for a function a later SDK service sets once (the SDK's own calls into classes that sit
// above the caller): setting it a second time is refused with a warning, null clears it, and a use while it is
// empty says so once with the required-hook line.
#pragma once

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"

#include <atomic>

namespace pelk
{
template <typename Function>
class PelkHookSlot
{
public:
    explicit constexpr PelkHookSlot(const char* hookName) : name(hookName) {}

    void Set(Function function)
    {
        if (function == nullptr)
        {
            slot.store(nullptr);
            missingLogged.store(false);
            return;
        }
        Function expected = nullptr;
        if (!slot.compare_exchange_strong(expected, function) && expected != function)
            PELK_WARN(kHookSetTwiceLog, name);
    }

    // The set function, or null after the required-hook line (once until the slot is cleared).
    Function Get()
    {
        const Function function = slot.load();
        if (function == nullptr && !missingLogged.exchange(true))
            PELK_WARN(kRequiredHookLog, name);
        return function;
    }

private:
    const char* name;
    std::atomic<Function> slot{nullptr};
    std::atomic<bool> missingLogged{false};
};
}
