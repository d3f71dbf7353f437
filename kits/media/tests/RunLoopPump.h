// RunLoopPump: main-loop turns until a condition holds, for tests whose movies load on the kit's thread.
#pragma once

#include "kits/ios/RunLoop.h"

#include <chrono>
#include <thread>

namespace mediakit_test
{
// Key loading completes on the kit's thread, so this waits for its post with a generous wall-clock bound rather
// than a fixed sleep. False when the bound passed first.
template <class Condition>
bool PumpUntil(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        if (ioskit::RunLoop::Main().PendingCallCount() > 0 || ioskit::RunLoop::Main().PendingTimerCount() > 0)
            ioskit::RunLoop::Main().RunTurns(1);
        else
            std::this_thread::yield();
    }
    return true;
}
}
