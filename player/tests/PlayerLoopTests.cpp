// Tests of PlayerLoop: the order of the frame's steps, the fixed-step repetition, recursion and lost devices.
#include "player/tests/PlayerLoopFixture.h"

#include "kits/ios/Clock.h"
#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Runtime.h"
#include "tests/support/LogCapture.h"

#include <algorithm>

namespace player_loop_test
{
// A script object with a finalizer that holds a kilobyte: while finalizers wait, it and its payload stay.
struct Litter : ravlex::Object
{
    ravlex::Array* m_Payload = nullptr;
    static int32_t s_Finalized;
    void Finalize() { ++s_Finalized; }
};
int32_t Litter::s_Finalized = 0;
} // namespace player_loop_test

RAVLEX_DECLARE_CLASS(player_loop_test::Litter)
RAVLEX_DEFINE_CLASS(player_loop_test::Litter, "Assembly-CSharp.dll", "Game", "Litter")
{
    b.Field("m_Payload", &player_loop_test::Litter::m_Payload);
    b.VirtualMethod("Finalize", &player_loop_test::Litter::Finalize, ravlex::MethodAttributes::Family);
}

namespace
{
// One frame with one fixed step, every hook and module step installed.
const std::vector<std::string> kOneStepFrame = {
    "proceduralTextures", "downloads", "preload", "cullingAge", "renderTexturePool", "guiLayouts", "hook 17",
    "delayed 4", "iosAsync",
    // the fixed step
    "hook 8", "audio FixedUpdate", "FixedUpdate", "hook 3", "hook 13", "hook 4", "hook 10", "hook 0", "delayed 1",
    "hook 5", "hook 9", "guiInput", "hook 11", "Update", "delayed 2", "hook 2", "hook 13", "hook 1", "network",
    "particlesStart", "LateUpdate", "delayed 2", "audio Update", "legacyParticles", "hook 7", "particlesFinish",
    "rendererTransforms", "skinning", "scriptMessages", "audio UpdateVideoTextures", "hook 18", "hook 19",
    "hook 14", "hook 15",
    // rendering and presenting
    "gfx BeginFrame", "cameras", "hook 16", "guiRepaint", "delayed 32", "gfx EndFrame", "gfx PresentFrame",
    "gfx PresentToScreen", "gfx SyncStats", "present",
    // end of frame
    "cullingEnd", "inputEvents", "resetShaders", "gameCenter", "gfx ResetFrameStats"};

int CountSteps(const std::vector<std::string>& trace, const std::string& step)
{
    return static_cast<int>(std::count(trace.begin(), trace.end(), step));
}
} // namespace

TEST_F(PlayerLoopTest, StepsRunInTheFrameOrder)
{
    WarmUp();
    for (int32_t mask : {4, 1, 2, 32})
        QueueTracingCall(mask);
    gFrameClockNow += 0.025;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(gFrameTrace, kOneStepFrame);
    ASSERT_EQ(gPresentedStats.size(), 1u);
    EXPECT_EQ(gPresentedStats[0].fixedUpdateCount, 1);
    EXPECT_EQ(GetPlayerFrameStats().fixedStepCount, 0);   // reset by the present
    EXPECT_FALSE(IsFrameRendered());
}

TEST_F(PlayerLoopTest, FixedStepsRepeatByTheTimeManagersRule)
{
    WarmUp();
    QueueTracingCall(1);
    // Three fixed timesteps (0.02 s) fit into 0.065 s.
    gFrameClockNow += 0.065;
    PlayerLoop();
    EXPECT_EQ(CountSteps(gFrameTrace, "hook 8"), 1);
    EXPECT_EQ(CountSteps(gFrameTrace, "FixedUpdate"), 3);
    EXPECT_EQ(CountSteps(gFrameTrace, "audio FixedUpdate"), 3);
    EXPECT_EQ(CountSteps(gFrameTrace, "delayed 1"), 3);
    EXPECT_EQ(CountSteps(gFrameTrace, "hook 13"), 4);   // three fixed steps and the frame's pass
    EXPECT_EQ(CountSteps(gFrameTrace, "Update"), 1);
    ASSERT_EQ(gPresentedStats.size(), 1u);
    EXPECT_EQ(gPresentedStats[0].fixedUpdateCount, 3);

    // Too little time for a step: no fixed pass, and the pre-step hook does not run.
    gFrameTrace.clear();
    gPresentedStats.clear();
    gFrameClockNow += 0.005;
    PlayerLoop();
    EXPECT_EQ(CountSteps(gFrameTrace, "hook 8"), 0);
    EXPECT_EQ(CountSteps(gFrameTrace, "FixedUpdate"), 0);
    EXPECT_EQ(gPresentedStats.at(0).fixedUpdateCount, 0);
}

TEST_F(PlayerLoopTest, StoppedTimeRunsTheTimeStoppedHookAndNoFixedStep)
{
    WarmUp();
    time->SetTimeScale(0.0f);
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        gFrameTrace.clear();
        gFrameClockNow += 0.05;
        PlayerLoop();
        EXPECT_EQ(CountSteps(gFrameTrace, "hook 6"), 1);
        EXPECT_EQ(CountSteps(gFrameTrace, "FixedUpdate"), 0);
    }
    // The hook sits between the mask-4 calls and the platform events.
    const auto hook = std::find(gFrameTrace.begin(), gFrameTrace.end(), "hook 6");
    EXPECT_EQ(*std::prev(hook), "hook 17");
    EXPECT_EQ(*std::next(hook), "iosAsync");
}

TEST_F(PlayerLoopTest, BehaviourStartingAFrameIsRefusedWithoutNestedFrame)
{
    WarmUp();
    bool innerResult = false;
    behaviour->onUpdate = [&] { innerResult = PlayerLoop(); };
    LogCapture capture;
    gFrameClockNow += 0.02;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(capture.All(), "PlayerLoop called recursively!\n \n(Filename:  Line: 1666)\n\n");
    EXPECT_EQ(CountSteps(gFrameTrace, "Update"), 1);
    EXPECT_EQ(CountSteps(gFrameTrace, "proceduralTextures"), 1);
    EXPECT_EQ(CountSteps(gFrameTrace, "present"), 1);

    // The flag was cleared on the way out: the next frame runs.
    behaviour->onUpdate = nullptr;
    gFrameTrace.clear();
    gFrameClockNow += 0.02;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(CountSteps(gFrameTrace, "Update"), 1);
}

TEST_F(PlayerLoopTest, LostDeviceThatCannotRecoverSkipsTheFrame)
{
    WarmUp();
    device.Capabilities().validState = false;
    device.Capabilities().canRecover = false;
    LogCapture capture;
    EXPECT_FALSE(PlayerLoop());
    EXPECT_EQ(capture.All(), "Skipped frame because GfxDevice is in invalid state (device lost)\n \n"
                             "(Filename:  Line: 1682)\n\n");
    EXPECT_EQ(gFrameTrace, std::vector<std::string>{"gfx HandleInvalidState"});

    // A device that comes back lets the frame run.
    device.Capabilities().canRecover = true;
    gFrameTrace.clear();
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(CountSteps(gFrameTrace, "present"), 1);
}

TEST_F(PlayerLoopTest, DeviceLostDuringTheFrameSkipsDeviceWorkButNotScripts)
{
    WarmUp();
    behaviour->onLateUpdate = [this] {
        device.Capabilities().validState = false;
        device.Capabilities().canRecover = false;
    };
    LogCapture capture;
    gFrameClockNow += 0.02;
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(capture.All(), "Skipped rendering frame because GfxDevice is in invalid state (device lost)\n \n"
                             "(Filename:  Line: 1543)\n\n");
    for (const char* skipped : {"hook 7", "skinning", "audio UpdateVideoTextures", "cameras", "guiRepaint"})
        EXPECT_EQ(CountSteps(gFrameTrace, skipped), 0) << skipped;
    for (const char* kept : {"LateUpdate", "scriptMessages", "gfx EndFrame", "present", "gameCenter"})
        EXPECT_EQ(CountSteps(gFrameTrace, kept), 1) << kept;
}

TEST_F(PlayerLoopTest, EmptyHooksAndModulesLeaveOnlyTheCoreSteps)
{
    ClearFrameHooks();
    SetPlayerModuleCalls({});
    SetAudioInterface(nullptr);
    WarmUp();
    gFrameClockNow += 0.02;
    const uint32_t framesBefore = GetGlobalFrameCount();
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(gFrameTrace,
              (std::vector<std::string>{"FixedUpdate", "Update", "LateUpdate", "gfx BeginFrame", "gfx EndFrame",
                                        "gfx PresentFrame", "gfx PresentToScreen", "gfx SyncStats", "present",
                                        "gfx ResetFrameStats"}));
    EXPECT_EQ(GetGlobalFrameCount(), framesBefore + 1);
}

namespace
{
uint64_t gLoopTestTicks = 0;
}

TEST_F(PlayerLoopTest, SectionTimesReachThePresentAndRenderingComesAFrameLate)
{
    WarmUp();
    ioskit::SetTickSource([] { return gLoopTestTicks; });
    // The clock moves only inside the overlay canvases (rendering) and Update (frame scripts).
    SetFrameHook(kFrameHookOverlayCanvasRender, [] { gLoopTestTicks += 1000; });
    behaviour->onUpdate = [] { gLoopTestTicks += 5; };
    ResetPlayerFrameStats();
    gFrameClockNow += 0.02;
    PlayerLoop();
    gFrameClockNow += 0.02;
    PlayerLoop();
    ioskit::SetTickSource(nullptr);

    ASSERT_EQ(gPresentedStats.size(), 2u);
    EXPECT_EQ(gPresentedStats[0].dynamicBehaviourManagerDuration, 5u);
    EXPECT_EQ(gPresentedStats[0].renderDuration, 0u);
    EXPECT_EQ(gPresentedStats[1].dynamicBehaviourManagerDuration, 5u);
    EXPECT_EQ(gPresentedStats[1].renderDuration, 1000u);
    EXPECT_EQ(GetPlayerFrameStats().renderingTicks, 1000u);
}

TEST_F(PlayerLoopTest, PlatformEventsWaitForTheNextFrameAndAreClearedByIt)
{
    AdBannerActionFinished();
    AdBannerLoaded();
    InterstitialAdLoaded();
    UpdateDisplayList({});   // no script manager yet: only the event is marked
    for (int32_t event = 0; event < kPendingPlatformEventCount; ++event)
        EXPECT_TRUE(IsPlatformEventPending(event)) << event;
    EXPECT_FALSE(IsPlatformEventPending(kPendingPlatformEventCount));
    PlayerLoop();
    for (int32_t event = 0; event < kPendingPlatformEventCount; ++event)
        EXPECT_FALSE(IsPlatformEventPending(event)) << event;
}

TEST_F(PlayerLoopTest, PluginEventsRunBetweenTheDevicesPluginCalls)
{
    static std::vector<int32_t> events;
    events.clear();
    IssuePluginEvent(7);   // no plug-in: the device is asked, but enters no plug-in state
    EXPECT_EQ(gFrameTrace, std::vector<std::string>{"gfx IssuePluginEvent 7"});
    gFrameTrace.clear();
    AddRenderPluginEventCallback([](int32_t id) {
        events.push_back(id);
        FrameTrace("plugin");
    });
    AddRenderPluginEventCallback(nullptr);
    IssuePluginEvent(7);
    ClearRenderPluginEventCallbacks();
    EXPECT_EQ(events, std::vector<int32_t>{7});
    EXPECT_EQ(gFrameTrace, (std::vector<std::string>{"gfx IssuePluginEvent 7", "gfx BeginPluginEvent", "plugin",
                                                      "gfx EndPluginEvent"}));
}

// Finalizers never run on a collector thread, only when the main thread asks; the frame asks once a frame.
// Without that, every finalizable object and all it references would stay for good.
TEST_F(PlayerLoopTest, FramesRunPendingFinalizersSoFinalizableGarbageDoesNotPileUp)
{
    using player_loop_test::Litter;
    WarmUp();
    behaviour->onUpdate = [] {
        for (int i = 0; i < 500; ++i)
        {
            Litter* litter = ravlex::New<Litter>();
            litter->m_Payload = ravlex::ArrayNew(ravlex::ClassOf<uint8_t>(), 1024);
        }
    };
    const auto runFrames = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame)
        {
            gFrameClockNow += 0.02;
            PlayerLoop();
        }
        gFrameTrace.clear();
    };
    runFrames(20);
    ravlex::GCCollect();
    const size_t heapBefore = ravlex::GCHeapBytes();
    Litter::s_Finalized = 0;
    runFrames(600); // 300,000 objects, 300 MB of payload
    const int64_t grown = static_cast<int64_t>(ravlex::GCHeapBytes()) - static_cast<int64_t>(heapBefore);
    behaviour->onUpdate = nullptr;
    EXPECT_LT(grown, 10 * 1024 * 1024) << grown << " bytes";
    // Nearly all of them were finalized by the frames themselves; the last few may still wait.
    EXPECT_GT(Litter::s_Finalized, 290000);
}
