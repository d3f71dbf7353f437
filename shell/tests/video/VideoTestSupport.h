// VideoTestSupport: a delegate that counts the video player's messages, and main-loop pumping until a condition
// holds, for the video player's tests.
#pragma once

#include "kits/media/tests/RunLoopPump.h"
#include "shell/VideoPlayer.h"

namespace video_test
{
struct RecordingDelegate : VideoPlayerDelegate
{
    int ready = 0;
    int finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

// Runs main-loop turns until the condition holds.
using mediakit_test::PumpUntil;
}
