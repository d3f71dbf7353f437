// Tests of the screen manager: request bookkeeping, orientation correction, the platform's answers.
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"

#include "kits/ios/Application.h"
#include "player/tests/PlayerFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class ScreenManagerTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ResetScreenManagerIPhoneState();
        SetScreenManagerIPhoneServices({});
        CreateScreenManager();
    }
    void TearDown() override
    {
        ReleaseScreenManager();
        SetScreenManagerIPhoneServices({});
        ResetScreenManagerIPhoneState();
        PlayerFixture::TearDown();
    }
    static ScreenManager& Screen() { return *ScreenManager::Instance(); }
    static std::pair<int32_t, int32_t> Target()
    {
        int32_t width = 0, height = 0;
        GetTargetResolution(&width, &height);
        return {width, height};
    }
};

// The base behaviour, with the calls it makes of its own virtual operations written down.
class RecordingScreenManager : public ScreenManager
{
public:
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate) override
    {
        calls.push_back("SetResolutionImmediate " + std::to_string(width) + "x" + std::to_string(height) + " full " +
                        std::to_string(fullScreen) + " refresh " + std::to_string(refreshRate));
        return false;
    }
    void SetShowCursor(bool show) override { calls.push_back("SetShowCursor " + std::to_string(show)); }
    void SetLockCursor(bool lock) override { calls.push_back("SetLockCursor " + std::to_string(lock)); }
    void SetFullScreen(bool fullScreen) { m_FullScreen = fullScreen; }

    std::vector<std::string> calls;
};

TEST_F(ScreenManagerTest, RequestIsRecordedInTheShapeOfTheRequestedOrientation)
{
    Screen().RequestOrientation(kPortrait);
    {
        LogCapture capture;
        RequestResolution(1280, 720);
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Requesting Resolution: 1280x720\n"});
    }
    EXPECT_EQ(Target(), std::make_pair(720, 1280));

    // The portrait surface then reports the recorded, portrait-shaped request.
    UpdateSystemSurfaceSize(640, 1136, kPortrait);
    EXPECT_EQ(Screen().GetWidth(), 720);
    EXPECT_EQ(Screen().GetHeight(), 1280);
    int32_t systemWidth = 0, systemHeight = 0;
    GetSystemResolution(&systemWidth, &systemHeight);
    EXPECT_EQ(systemWidth, 640);
    EXPECT_EQ(systemHeight, 1136);

    // Rotating to landscape swaps it back; auto-rotation swaps nothing.
    Screen().RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(Target(), std::make_pair(1280, 720));
    EXPECT_EQ(GetRequestedOrientation(), kLandscapeLeft);
    Screen().RequestOrientation(kAutorotation);
    EXPECT_EQ(Target(), std::make_pair(1280, 720));
    EXPECT_EQ(GetRequestedOrientation(), kAutorotation);
    EXPECT_EQ(Screen().GetRequestedOrientation(), kAutorotation);

    // Under auto-rotation the surface's corrected orientation decides the shape.
    UpdateSystemSurfaceSize(640, 1136, kLandscapeRight);
    EXPECT_EQ(Screen().GetScreenOrientation(), kPortrait);
    EXPECT_EQ(Target(), std::make_pair(720, 1280));
    Screen().SetRequestedResolution(1000, 500, true, -1);
    EXPECT_EQ(Target(), std::make_pair(500, 1000));
}

TEST_F(ScreenManagerTest, WithoutARequestTheScreenIsTheSurface)
{
    UpdateSystemSurfaceSize(1136, 640, kLandscapeLeft);
    EXPECT_EQ(Screen().GetWidth(), 1136);
    EXPECT_EQ(Screen().GetHeight(), 640);
    EXPECT_EQ(Target(), std::make_pair(1136, 640));
    // A request of 0 or less is stored as it is and means none.
    Screen().SetRequestedResolution(0, 720, true, -1);
    EXPECT_EQ(Target(), std::make_pair(1136, 720));
    Screen().SetRequestedResolution(-1, -1, false, -1);
    EXPECT_EQ(Target(), std::make_pair(1136, 640));
}

TEST_F(ScreenManagerTest, SurfaceShapeCorrectsTheOrientation)
{
    struct SurfaceCase
    {
        int32_t width, height, orientation, expected;
    };
    const SurfaceCase cases[] = {
        {1136, 640, kPortrait, kLandscapeLeft},
        {1136, 640, kPortraitUpsideDown, kLandscapeRight},
        {640, 1136, kLandscapeLeft, kPortraitUpsideDown},
        {640, 1136, kLandscapeRight, kPortrait},
        {640, 1136, kPortrait, kPortrait},
        {1136, 640, kLandscapeRight, kLandscapeRight},
        {640, 640, kLandscapeLeft, kLandscapeLeft},  // a square fits both shapes
        {640, 640, kPortrait, kPortrait},
    };
    for (const SurfaceCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.orientation));
        UpdateSystemSurfaceSize(c.width, c.height, c.orientation);
        EXPECT_EQ(Screen().GetScreenOrientation(), c.expected);
    }
}

TEST_F(ScreenManagerTest, SetCurrentSizeMovesTheCameraWindow)
{
    std::vector<float> rect;
    SetScreenManagerIPhoneServices({[] { return 326.0f; }, [&](float x, float y, float w, float h) { rect = {x, y, w, h}; }});
    UpdateSystemSurfaceSize(640, 1136, kPortrait);
    SetCurrentSize(320, 568);
    EXPECT_EQ(Screen().GetWidth(), 320);
    EXPECT_EQ(Screen().GetHeight(), 568);
    EXPECT_EQ(rect, (std::vector<float>{0.0f, 0.0f, 320.0f, 568.0f}));
    EXPECT_EQ(Screen().GetDPI(), 326.0f);
    const Resolution current = Screen().GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 568);
    EXPECT_EQ(current.refreshRate, 60);

    // Without a camera registry or device information there is nothing to call.
    SetScreenManagerIPhoneServices({});
    SetCurrentSize(10, 20);
    EXPECT_EQ(Screen().GetDPI(), 0.0f);
}

TEST_F(ScreenManagerTest, PlatformAnswers)
{
    ScreenManager& screen = Screen();
    EXPECT_TRUE(screen.SetResolutionImmediate(1, 2, true, 3));
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(screen.GetPlatformFlagA());
    EXPECT_TRUE(screen.GetPlatformFlagB());
    EXPECT_EQ(screen.GetPlatformValue(), 0);
    EXPECT_FALSE(screen.IsStereoscopic());
    EXPECT_FALSE(screen.IsFullScreen());

    UpdateSystemSurfaceSize(1136, 640, kLandscapeLeft);
    LogCapture capture;
    screen.SetScreenOrientation(kPortrait);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n"});
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeLeft);
}

TEST_F(ScreenManagerTest, SleepTimeoutFollowsTheIdleTimer)
{
    ioskit::Application application(nullptr);
    EXPECT_EQ(Screen().GetSleepTimeout(), 15);
    Screen().SetSleepTimeout(-1);
    EXPECT_TRUE(application.IsIdleTimerDisabled());
    EXPECT_EQ(Screen().GetSleepTimeout(), -1);
    Screen().SetSleepTimeout(30);
    EXPECT_FALSE(application.IsIdleTimerDisabled());
    EXPECT_EQ(Screen().GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerTest, OrientationsFromPlayerSettings)
{
    struct DefaultCase
    {
        int32_t setting, expected;
    };
    const DefaultCase cases[] = {{0, kPortrait}, {1, kPortraitUpsideDown}, {2, kLandscapeRight}, {3, kLandscapeLeft},
                                 {4, kLandscapeLeft}, {-1, kLandscapeLeft}};  // others keep the last request
    for (const DefaultCase& c : cases)
    {
        SCOPED_TRACE(c.setting);
        Screen().RequestOrientationFromPlayerSettings(c.setting);
        EXPECT_EQ(Screen().GetRequestedOrientation(), c.expected);
        EXPECT_EQ(GetRequestedOrientation(), c.expected);
    }

    AutorotationSettings settings;
    settings.allowedAutorotateToPortraitUpsideDown = false;
    settings.allowedAutorotateToLandscapeLeft = false;
    Screen().EnableOrientationsFromPlayerSettings(settings);
    EXPECT_EQ(Screen().GetAllowedOrientations(), kAutorotateToPortrait | kAutorotateToLandscapeRight);
    EXPECT_TRUE(Screen().IsAutorotationAllowed(kAutorotateToLandscapeRight));
    EXPECT_FALSE(Screen().IsAutorotationAllowed(kAutorotateToLandscapeLeft));
    Screen().SetAllowedOrientation(kAutorotateToPortrait, false);
    Screen().SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    EXPECT_EQ(Screen().GetAllowedOrientations(), kAutorotateToLandscapeLeft | kAutorotateToLandscapeRight);
}

TEST(ScreenManagerBase, ApplyingRequestsConsumesThem)
{
    RecordingScreenManager screen;
    screen.SetSize(1024, 768);
    screen.SetRequestedResolution(800, 600, true, 30);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"SetResolutionImmediate 800x600 full 1 refresh 30"});
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    // A full-screen request alone to the current state changes nothing but is consumed.
    screen.calls.clear();
    screen.SetRequestedResolution(-1, -1, false, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    // To another state it applies at the current size.
    screen.SetRequestedResolution(-1, -1, true, -1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"SetResolutionImmediate 1024x768 full 1 refresh 0"});

    const Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 1024);
    EXPECT_EQ(current.refreshRate, 0);
}

TEST(ScreenManagerBase, CursorSwitchesPassOnTheirState)
{
    RecordingScreenManager screen;
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    screen.SetCursorLockAllowed(true);
    screen.SetCursorLockAllowed(false);
    EXPECT_FALSE(screen.GetCursorLockAllowed());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"SetShowCursor 1", "SetLockCursor 0"}));

    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
    screen.SetScreenOrientation(kLandscapeRight);
    EXPECT_EQ(screen.GetScreenOrientation(), kLandscapeRight);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    EXPECT_FALSE(screen.ScreenManager::SetResolutionImmediate(1, 1, false, 0));
}

TEST(ScreenManagerBase, SetSizeRoundsAndClampsToTheFieldsRange)
{
    struct SizeCase
    {
        float width, height;
        int32_t expectedWidth, expectedHeight;
    };
    const SizeCase cases[] = {
        {10.4f, 10.5f, 10, 11},
        {0.0f, 1279.6f, 0, 1280},
        {-5.0f, -0.4f, 0, 0},  // negative sizes stop at 0 instead of wrapping to huge values
        {-0.6f, -1e20f, 0, 0},
        {NAN, 3.0f, 0, 3},
        {1e10f, 4e9f, INT32_MAX, INT32_MAX},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        RecordingScreenManager screen;
        screen.SetSize(c.width, c.height);
        EXPECT_EQ(screen.GetWidth(), c.expectedWidth);
        EXPECT_EQ(screen.GetHeight(), c.expectedHeight);
    }
}

TEST(ScreenManagerLifetime, CreateAndReleaseTheOneInstance)
{
    ReleaseScreenManager();
    EXPECT_EQ(ScreenManager::Instance(), nullptr);
    CreateScreenManager();
    ASSERT_NE(ScreenManager::Instance(), nullptr);
    EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(ScreenManager::Instance()), nullptr);
    ReleaseScreenManager();
    EXPECT_EQ(ScreenManager::Instance(), nullptr);
    ReleaseScreenManager();
}
}
