// VideoTestSupport: a delegate that counts the video player's messages, and main-loop pumping until a condition
// holds, for the video player's tests.
#pragma once

#include "kits/ios/RunLoop.h"
#include "shell/VideoPlayer.h"

#include <chrono>
#include <thread>

namespace video_test
{
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

// Runs main-loop turns until the condition holds; key loading completes on the kit's thread, so this waits for its
// post with a generous wall-clock bound rather than a fixed sleep.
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
