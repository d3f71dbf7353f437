// Tests of the player's pause, focus and quit state, its target frame rate and the bridge functions over them.
#include "player/tests/PlayerLoopFixture.h"

#include "player/PlayerStartup.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"
#include "tests/support/LogCapture.h"

#include <cstdlib>

namespace
{
std::vector<int32_t> gStateFramerateChanges;

std::vector<std::string> TakeTrace()
{
    std::vector<std::string> trace;
    trace.swap(gFrameTrace);
    return trace;
}
} // namespace

TEST_F(PlayerLoopTest, PauseStateFollowsItsRules)
{
    ActivateBehaviourObject();
    PlayerSetPause(kPlayerPausedByApplication);   // no build settings yet: nothing happens
    EXPECT_EQ(PlayerGetPause(), kPlayerRunning);
    EXPECT_TRUE(TakeTrace().empty());

    InstallSettings();
    const struct
    {
        int32_t request;
        int32_t state;
        std::vector<std::string> trace;
    } steps[] = {
        {1, 1, {"audio pause"}},
        {2, 2, {"audio pause", "OnApplicationPause true"}},
        {1, 2, {}},
        {0, 0, {"audio resume", "OnApplicationPause false"}},
        {0, 0, {}},
        {2, 2, {"audio pause", "OnApplicationPause true"}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.request);
        PlayerSetPause(step.request);
        EXPECT_EQ(PlayerGetPause(), step.state);
        EXPECT_EQ(TakeTrace(), step.trace);
    }
    EXPECT_TRUE(IsPlayerPaused());
}

TEST_F(PlayerLoopTest, BridgeFramesWaitWhilePaused)
{
    InstallSettings();
    WarmUp();
    for (int32_t state : {1, 2})
    {
        SCOPED_TRACE(state);
        PlayerSetPause(kPlayerRunning);
        PlayerSetPause(state);
        TakeTrace();
        RunPlayerFrame();
        EXPECT_TRUE(gFrameTrace.empty());
        RunPlayerLoopOnce();
        EXPECT_EQ(std::count(gFrameTrace.begin(), gFrameTrace.end(), "present"), 1);
    }
    SetPlayerPaused(false);
    EXPECT_FALSE(IsPlayerPaused());
    TakeTrace();
    RunPlayerFrame();
    EXPECT_EQ(std::count(gFrameTrace.begin(), gFrameTrace.end(), "present"), 1);
}

TEST_F(PlayerLoopTest, FocusReachesScriptsOnlyForContentNewerThanTwoSixOneF3)
{
    ActivateBehaviourObject();
    const struct
    {
        const char* version;
        std::vector<std::string> trace;
    } cases[] = {
        {"2.6.1f3", {}},
        {"2.6.0f7", {}},
        {"2.6.1f4", {"OnApplicationFocus false"}},
        {"4.6.2f1", {"OnApplicationFocus false"}},
    };
    InstallSettings();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        ResetPlayerState();
        GetBuildSettings().m_Version = c.version;
        PlayerSetFocus(false);
        EXPECT_EQ(TakeTrace(), c.trace);
        // The decision is made once: a later version change does not alter it.
        GetBuildSettings().m_Version = "9.0.0f1";
        PlayerSetFocus(false);
        EXPECT_EQ(TakeTrace(), c.trace);
    }
}

TEST_F(PlayerLoopTest, QuitAsksScriptsWhichMayCancelUnlessForced)
{
    ActivateBehaviourObject();
    EXPECT_TRUE(PlayerQuit(false));   // the engine never started: nothing to ask
    EXPECT_TRUE(TakeTrace().empty());

    InstallSettings();
    gOnApplicationQuit = [] { InputManager::Instance()->SetQuitRequested(false); };
    EXPECT_FALSE(PlayerQuit(false));
    EXPECT_EQ(TakeTrace(), std::vector<std::string>{"OnApplicationQuit"});

    ScreenManager::Instance()->SetCursorLockAllowed(true);
    EXPECT_TRUE(PlayerQuit(true));
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"OnApplicationQuit", "audio StopVideoTextures"}));
    EXPECT_FALSE(ScreenManager::Instance()->GetCursorLockAllowed());

    // A cancelled cleanup leaves the player running.
    EXPECT_FALSE(PlayerCleanup(false, false));
    EXPECT_EQ(PlayerGetPause(), kPlayerRunning);
}

TEST_F(PlayerLoopTest, QuitRequestEndsTheProcessWithStatusZeroAfterTheFrame)
{
    InstallSettings();
    EXPECT_EXIT(
        {
            InputManager::Instance()->SetQuitRequested(true);
            RunPlayerFrame();
            std::exit(7);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerLoopTest, TargetFrameRateIsStoredRawAndClampedForTheShell)
{
    ShellCallbacks shell;
    shell.notifyFramerateChange = [](int32_t fps) { gStateFramerateChanges.push_back(fps); };
    SetShellCallbacks(shell);
    gStateFramerateChanges.clear();
    EXPECT_EQ(PlayerGetTargetFrameRate(), -1);
    EXPECT_EQ(GetTargetFrameRate(), 30);
    const struct
    {
        int32_t target;
        int32_t forShell;
    } cases[] = {{-1, 30}, {0, 30}, {1, 1}, {45, 45}, {60, 60}, {120, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        PlayerSetTargetFrameRate(c.target);
        EXPECT_EQ(PlayerGetTargetFrameRate(), c.target);
        EXPECT_EQ(GetTargetFrameRate(), c.forShell);
    }
    EXPECT_EQ(gStateFramerateChanges, (std::vector<int32_t>{-1, 0, 1, 45, 60, 120}));
}

TEST_F(PlayerLoopTest, SettingsAnswersOfTheBridge)
{
    // No settings loaded: the defaults.
    EXPECT_TRUE(IsRenderingAPIAllowed(4));
    EXPECT_EQ(GetAntiAliasingSamples(2), 2);
    EXPECT_EQ(GetAntiAliasingSamples(9), 4);
    EXPECT_EQ(GetAccelerometerFrequency(), 0);
    EXPECT_FALSE(GetUse32BitDisplayBuffer());

    InstallSettings();
    PlayerSettings& player = GetPlayerSettings();
    const struct
    {
        int32_t target;
        int32_t api;
        bool allowed;
    } apiCases[] = {{-1, 2, true}, {-1, 3, true}, {-1, 4, true}, {3, 4, false}, {3, 3, true}, {3, 2, true},
                    {2, 3, false}};
    for (const auto& c : apiCases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.api);
        player.targetIOSGraphics = c.target;
        EXPECT_EQ(IsRenderingAPIAllowed(c.api), c.allowed);
    }
    player.accelerometerFrequency = 100;
    player.targetResolution = 6;
    player.use32BitDisplayBuffer = true;
    player.use24BitDepthBuffer = false;
    EXPECT_EQ(GetAccelerometerFrequency(), 100);
    EXPECT_EQ(GetTargetResolutionSetting(), 6);
    EXPECT_TRUE(GetUse32BitDisplayBuffer());
    EXPECT_FALSE(GetUse24BitDepthBuffer());
    EXPECT_EQ(GetRuntimePlatformID(), 8);
}

TEST_F(PlayerLoopTest, PresentedRecordCarriesTheDevicesStatisticsInOrder)
{
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.drawTicks = 11;
    stats.drawCalls = 12;
    stats.triangles = 13;
    stats.vertices = 14;
    stats.batchTicks = 15;
    stats.batchedDrawCalls = 16;
    stats.batchedTriangles = 17;
    stats.batchedVertices = 18;
    stats.extraTicks2 = 19;
    stats.renderingTicks = 20;
    NotifyFramePresented();
    ASSERT_EQ(gPresentedStats.size(), 1u);
    const TavixFrameStats& record = gPresentedStats[0];
    EXPECT_EQ(record.deviceTicks0, 19u);
    EXPECT_EQ(record.deviceRenderingTicks, 20u);
    EXPECT_EQ(record.drawCallTime, 11u);
    EXPECT_EQ(record.drawCallCount, 12);
    EXPECT_EQ(record.triCount, 13);
    EXPECT_EQ(record.vertCount, 14);
    EXPECT_EQ(record.batchTime, 15u);
    EXPECT_EQ(record.batchCount, 16);
    EXPECT_EQ(record.batchedTriCount, 17);
    EXPECT_EQ(record.batchedVertCount, 18);
}

TEST_F(PlayerLoopTest, FirstLevelLoadsMainDataAsLevelZeroAndResetsTheClocks)
{
    static std::vector<std::string> loads;
    loads.clear();
    PlayerModuleCalls calls;
    calls.loadLevelBlocking = [](const char* path, const char* sharedAssets, int32_t levelIndex) {
        loads.push_back(std::string(path) + " " + sharedAssets + " " + std::to_string(levelIndex));
    };
    SetPlayerModuleCalls(calls);
    WarmUp();
    ASSERT_GT(time->GetFrameCount(), 0u);

    PlayerLoadFirstLevel();
    // Managers the level did not bring are made from code; they belong to this test from now on.
    std::vector<Object*> managers;
    FindObjectsOfClass(ClassIDs::GameManager, &managers, false);
    for (Object* manager : managers)
        if (std::find(created.begin(), created.end(), manager) == created.end())
            created.push_back(manager);

    EXPECT_EQ(loads, std::vector<std::string>{"/mainData sharedassets0.assets 0"});
    EXPECT_EQ(GetManagerContext().GetManager(kTimeManagerSlot), time);
    EXPECT_EQ(time->GetFrameCount(), 0u);
    EXPECT_EQ(time->GetCurTime(), 0.0);
}
