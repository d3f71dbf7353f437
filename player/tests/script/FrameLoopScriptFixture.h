// FrameLoopScriptFixture: a script scene with a time manager on a test clock, for tests that run whole player-loop
// frames (each RunFrame moves the clock by 20 ms).
#pragma once

#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/PlatformTime.h"

class FrameLoopScriptTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        s_ClockSeconds = 100.0;
        SetMonotonicClockSource([] { return s_ClockSeconds; });
        time = static_cast<TimeManager*>(
            ProduceObject<TimeManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kTimeManagerSlot, time);
        TimeManager::InitializeClass();
        time->ResetTime();
    }

    void TearDown() override
    {
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        TimeManager::CleanupClass();
        ScriptSceneTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }

    void RunFrame()
    {
        s_ClockSeconds += 0.02;
        PlayerLoop();
    }

    TimeManager* time = nullptr;
    static inline double s_ClockSeconds = 0.0;
};
