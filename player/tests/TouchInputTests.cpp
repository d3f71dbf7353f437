// Tests of the touch bridge: phases across frames, stale touches, view modes, the table's limits.
#include "player/TouchInput.h"

#include "kits/ios/Device.h"
#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"
#include "player/ScreenManagerIPhone.h"
#include "player/SensorData.h"
#include "player/tests/PlayerFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ioskit::FingerReport;
using ioskit::Point;
using ioskit::TouchPhase;

// The main view: its four touch callbacks go to the bridge, as the shell's view does.
class BridgeView : public ioskit::View
{
public:
    using View::View;
    void TouchesBegan(const ioskit::TouchSet& t, const ioskit::Event& e) override { Forward(t, e); }
    void TouchesMoved(const ioskit::TouchSet& t, const ioskit::Event& e) override { Forward(t, e); }
    void TouchesEnded(const ioskit::TouchSet& t, const ioskit::Event& e) override { Forward(t, e); }
    void TouchesCancelled(const ioskit::TouchSet& t, const ioskit::Event& e) override { Forward(t, e); }

    // The latest event's full touch list, kept so that a test can hand the bridge a chosen part of
    // it and make a touch vanish.
    ioskit::TouchSet lastAllTouches;

private:
    // Passes on both the changed touches and the full list. The bridge needs the full list to
    // notice a touch it still tracks but the event no longer names.
    void Forward(const ioskit::TouchSet& changed, const ioskit::Event& event)
    {
        lastAllTouches = event.AllTouches();
        ProcessTouchEvents(changed, event.AllTouches());
    }
};

ioskit::Rect MakeRect(double x, double y, double width, double height)
{
    return ioskit::Rect{Point{x, y}, ioskit::Size{width, height}};
}

// A window of 320 x 480 points on a screen of 640 x 960 pixels: one point is two pixels.
class TouchInputTest : public PlayerFixture
{
protected:
    // The surface of 640 x 960 pixels over a view of 320 x 480 points gives the factor of two in
    // the expected positions. The view is made the main view before the bridge is started, and
    // multiple touch is switched on for the tests with several fingers.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ResetScreenManagerIPhoneState();
        CreateScreenManager();
        UpdateSystemSurfaceSize(640, 960, 1);
        window = std::make_shared<ioskit::Window>(MakeRect(0, 0, 320, 480));
        view = std::make_shared<BridgeView>(MakeRect(0, 0, 320, 480));
        view->SetMultipleTouchEnabled(true);
        window->AddSubview(view);
        window->MakeKeyAndVisible();
        SetTouchMainView(view.get());
        InitInputBridge();
    }
    // The bridge is shut down and its raw view pointer and hook are cleared before the window and
    // view are released. The touch screen is shared by the whole process, so it is reset to keep
    // fingers that are still down out of the next test.
    void TearDown() override
    {
        ShutdownInputBridge();
        SetTouchMainView(nullptr);
        SetTouchFrameHook(nullptr);
        ioskit::TouchScreen::Main().Reset();
        window.reset();
        view.reset();
        ReleaseScreenManager();
        ResetScreenManagerIPhoneState();
        PlayerFixture::TearDown();
    }

    // Sends one finger event through the screen, so it reaches the bridge by way of the view's
    // callbacks. The seconds are absolute; a record's deltaTime comes from differences between
    // them. A failed assertion leaves only this helper, and the calling test goes on.
    static void Finger(int32_t finger, TouchPhase phase, double x, double y, double seconds)
    {
        ASSERT_TRUE(ioskit::TouchScreen::Main().Report(FingerReport{finger, phase, Point{x, y}}, seconds));
    }

    // The frame's touches after the next frame start.
    static std::vector<TouchRecord> NextFrame()
    {
        // Closes the interval that collected events until now and makes its touches readable;
        // events reported later belong to the following frame.
        BeginInputFrame();
        std::vector<TouchRecord> touches(GetFrameTouchCount());
        for (uint32_t i = 0; i < touches.size(); ++i)
            EXPECT_TRUE(GetFrameTouch(i, touches[i]));
        return touches;
    }

    static TouchRecord Record(int32_t fingerId, Vector2f position, Vector2f raw, Vector2f delta, float deltaTime,
                              int32_t taps, int32_t phase)
    {
        return TouchRecord{fingerId, position, raw, delta, deltaTime, taps, phase};
    }

    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<BridgeView> view;
};

// Log texts are compared whole, so the trailer after the message is part of the expected value.
const char* const kStaleTouchLine = "Stale touch detected!\n \n(Filename:  Line: 347)\n\n";

// Compares field by field so that a failure names the field, and prints the vectors, which are
// compared exactly.
void ExpectRecord(const TouchRecord& actual, const TouchRecord& expected)
{
    EXPECT_EQ(actual.fingerId, expected.fingerId);
    EXPECT_EQ(actual.position, expected.position) << actual.position.x << "," << actual.position.y;
    EXPECT_EQ(actual.rawPosition, expected.rawPosition) << actual.rawPosition.x << "," << actual.rawPosition.y;
    EXPECT_EQ(actual.deltaPosition, expected.deltaPosition) << actual.deltaPosition.x << "," << actual.deltaPosition.y;
    EXPECT_EQ(actual.deltaTime, expected.deltaTime);
    EXPECT_EQ(actual.tapCount, expected.tapCount);
    EXPECT_EQ(actual.phase, expected.phase);
}

TEST_F(TouchInputTest, TouchRecordIsTheScriptsFortyBytes)
{
    // No two neighbouring fields hold the same value, so swapped fields can't pass unnoticed.
    const TouchRecord record{7, {1.5f, 2.5f}, {3.0f, 4.0f}, {-1.0f, 0.25f}, 0.125f, 2, kTouchMoved};
    unsigned char bytes[40];
    std::memcpy(bytes, &record, sizeof(bytes));
    const int32_t ints[] = {7, 2, 1};
    const float floats[] = {1.5f, 2.5f, 3.0f, 4.0f, -1.0f, 0.25f, 0.125f};
    // The layout in order: the finger ID at byte 0, seven floats from 4 to 31, the tap count at 32
    // and the phase at 36. Moving or widening a field of TouchRecord breaks this.
    EXPECT_EQ(std::memcmp(bytes + 0, &ints[0], 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 4, floats, 28), 0);
    EXPECT_EQ(std::memcmp(bytes + 32, &ints[1], 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 36, &ints[2], 4), 0);
}

TEST_F(TouchInputTest, ATapBetweenTwoFramesIsBeganThenEnded)
{
    EXPECT_EQ(NextFrame().size(), 0u);
    Finger(0, TouchPhase::Began, 10, 50, 1.0);
    Finger(0, TouchPhase::Moved, 15, 60, 1.25);
    Finger(0, TouchPhase::Ended, 15, 60, 1.5);

    // All three events fall into one frame. The point (15, 60) becomes x = 30 and y = 960 - 120 =
    // 840, the movement of (5, 10) points becomes (10, -20) pixels, and deltaTime spans 1.0 to 1.5
    // s.
    std::vector<TouchRecord> frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    // Began at its final position, with the summed movement; y is flipped to the bottom left.
    ExpectRecord(frame[0], Record(0, {30, 840}, {15, 60}, {10, -20}, 0.5f, 1, kTouchBegan));
    // The finger has already been lifted, but its end is held back for the next frame, so it still
    // counts as down.
    EXPECT_EQ(CountTouchesDown(), 1u);

    // The held-back end gets a frame of its own, so a reader that polls once a frame sees both
    // phases. The movement is zero because the Began record already carried it.
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    ExpectRecord(frame[0], Record(0, {30, 840}, {15, 60}, {0, 0}, 0.5f, 1, kTouchEnded));
    EXPECT_EQ(CountTouchesDown(), 0u);

    EXPECT_EQ(NextFrame().size(), 0u);
    TouchRecord untouched{99, {}, {}, {}, 0.0f, 0, 0};
    // Index 0 is past the end of an empty frame: the call returns false and leaves the caller's
    // record as it was.
    EXPECT_FALSE(GetFrameTouch(0, untouched));
    EXPECT_EQ(untouched.fingerId, 99);
}

TEST_F(TouchInputTest, PhasesAcrossFrames)
{
    Finger(0, TouchPhase::Began, 100, 100, 2.0);
    Finger(0, TouchPhase::Moved, 110, 100, 2.25);
    // y = 960 - 200 = 760, and the move of 10 points right gives 20 pixels. A move in the same
    // frame as the start doesn't replace the Began phase.
    std::vector<TouchRecord> frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    ExpectRecord(frame[0], Record(0, {220, 760}, {110, 100}, {20, 0}, 0.25f, 1, kTouchBegan));

    // No event: Stationary, no movement, the last deltaTime.
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    ExpectRecord(frame[0], Record(0, {220, 760}, {110, 100}, {0, 0}, 0.25f, 1, kTouchStationary));

    // Two moves: their movements and intervals add up.
    Finger(0, TouchPhase::Moved, 120, 90, 2.5);
    Finger(0, TouchPhase::Moved, 125, 80, 3.0);
    // From (110, 100) to (125, 80) is 15 points right and 20 up, so (30, 40) pixels. The time runs
    // from the touch's last event at 2.25 to 3.0 s, regardless of the idle frame between them.
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    ExpectRecord(frame[0], Record(0, {250, 800}, {125, 80}, {30, 40}, 0.75f, 1, kTouchMoved));

    // A second finger joins while the first ends: the end takes its own frame, the new touch the next slot.
    Finger(1, TouchPhase::Began, 10, 10, 3.25);
    Finger(0, TouchPhase::Ended, 125, 80, 3.5);
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 2u);
    ExpectRecord(frame[0], Record(0, {250, 800}, {125, 80}, {0, 0}, 0.5f, 1, kTouchEnded));
    ExpectRecord(frame[1], Record(1, {20, 940}, {10, 10}, {0, 0}, 0.0f, 1, kTouchBegan));

    // Cancelled likewise; then nothing is left.
    Finger(1, TouchPhase::Cancelled, 10, 10, 4.0);
    // deltaTime is 0.75 s, counted from this touch's own start at 3.25 s and not from the other
    // finger's last event.
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    ExpectRecord(frame[0], Record(1, {20, 940}, {10, 10}, {0, 0}, 0.75f, 1, kTouchCanceled));
    EXPECT_EQ(NextFrame().size(), 0u);
    EXPECT_EQ(CountTouchesDown(), 0u);
}

TEST_F(TouchInputTest, RetiredSlotsAreReusedLowestFirst)
{
    Finger(0, TouchPhase::Began, 10, 10, 1.0);
    Finger(1, TouchPhase::Began, 20, 20, 1.0);
    // Reports both starts, so the second touch is Stationary in the last frame.
    NextFrame();
    Finger(0, TouchPhase::Ended, 10, 10, 1.5);
    NextFrame();  // reports the end
    NextFrame();
    // The next event retires slot 0 and the new touch takes it, with the same finger ID.
    Finger(2, TouchPhase::Began, 30, 30, 2.0);
    const std::vector<TouchRecord> frame = NextFrame();
    ASSERT_EQ(frame.size(), 2u);
    // The ID is the slot's number, not the finger number given to the screen: finger 2 is reported
    // as 0.
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kTouchBegan);
    EXPECT_EQ(frame[0].rawPosition, Vector2f(30, 30));
    EXPECT_EQ(frame[1].fingerId, 1);
    // The neighbour keeps its slot and ID while the slot below it is reused.
    EXPECT_EQ(frame[1].phase, kTouchStationary);
}

TEST_F(TouchInputTest, AVanishedTouchIsCancelledAndLoggedOnce)
{
    Finger(0, TouchPhase::Began, 10, 10, 1.0);
    Finger(1, TouchPhase::Began, 20, 20, 1.0);
    const ioskit::TouchSet both = view->lastAllTouches;
    ASSERT_EQ(both.size(), 2u);
    // Puts both starts into an earlier frame. Whether a vanished touch was written in the current
    // frame decides how it is reported below.
    NextFrame();

    // The first touch moves in this frame; then an event no longer lists the second.
    Finger(0, TouchPhase::Moved, 12, 10, 1.25);
    {
        LogCapture capture;
        // Calls the bridge directly, past the view, with a list that lacks the second touch. The
        // repeated call shows that a touch already dropped isn't logged again.
        ProcessTouchEvents({}, {both[0]});
        ProcessTouchEvents({}, {both[0]});
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{kStaleTouchLine});
    }
    // Written in an earlier frame, the vanished touch is simply not reported any more.
    std::vector<TouchRecord> frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].fingerId, 0);
    EXPECT_EQ(frame[0].phase, kTouchMoved);
    // The vanished touch no longer counts as down, although no end or cancel ever arrived for it.
    EXPECT_EQ(CountTouchesDown(), 1u);

    // A touch written in the current frame before it vanishes is reported Canceled in the next.
    Finger(0, TouchPhase::Moved, 14, 10, 1.5);
    {
        LogCapture capture;
        // An empty list makes the remaining touch vanish too, this time in the same frame as its
        // move.
        ProcessTouchEvents({}, {});
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{kStaleTouchLine});
    }
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].fingerId, 0);
    // The cancel replaces the move that was waiting, so the reader still learns that this touch is
    // over.
    EXPECT_EQ(frame[0].phase, kTouchCanceled);
    EXPECT_EQ(NextFrame().size(), 0u);
}

TEST_F(TouchInputTest, ViewModesDecideWhetherAndWhereTouchesAreMeasured)
{
    auto overlay = std::make_shared<ioskit::View>(MakeRect(100, 200, 100, 100));
    // The overlay lies inside the main view and has no touch handling of its own here, so its
    // touches still arrive through the main view's callbacks.
    view->AddSubview(overlay);

    // Default: measured in the overlay's own bounds.
    Finger(0, TouchPhase::Began, 110, 210, 1.0);
    Finger(0, TouchPhase::Ended, 110, 210, 1.0);
    std::vector<TouchRecord> frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    // The touch is at (10, 10) within the overlay's 100 x 100 points, and those bounds are
    // stretched over the whole screen: 0.1 of 640 is 64, and 960 - 96 is 864.
    EXPECT_EQ(frame[0].position, Vector2f(64, 864));
    EXPECT_EQ(frame[0].rawPosition, Vector2f(10, 10));
    // Uses up the held-back end, so the next part starts with an empty frame.
    NextFrame();

    SetViewTouchMode(overlay.get(), kViewTouchMainCoordinates);
    Finger(0, TouchPhase::Began, 110, 210, 2.0);
    Finger(0, TouchPhase::Ended, 110, 210, 2.0);
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    // Measured in the main view, the same touch is at (110, 210): x is doubled to 220 and y is 960
    // - 420 = 540.
    EXPECT_EQ(frame[0].position, Vector2f(220, 540));
    EXPECT_EQ(frame[0].rawPosition, Vector2f(110, 210));
    NextFrame();

    SetViewTouchMode(overlay.get(), kViewTouchIgnored);
    Finger(0, TouchPhase::Began, 110, 210, 3.0);
    // An ignored view's touch never enters the table, so its end has nothing to report either.
    EXPECT_EQ(NextFrame().size(), 0u);
    Finger(0, TouchPhase::Ended, 110, 210, 3.0);
    EXPECT_EQ(NextFrame().size(), 0u);

    // Another mode, like clearing, restores the default handling.
    SetViewTouchMode(overlay.get(), 7);
    // 7 is none of the modes used above; the raw position of (10, 10) shows that the overlay's own
    // bounds are used again.
    Finger(0, TouchPhase::Began, 110, 210, 4.0);
    frame = NextFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].rawPosition, Vector2f(10, 10));
    Finger(0, TouchPhase::Ended, 110, 210, 4.0);
    NextFrame();
    // Leaves no mode set for the overlay when the test ends.
    ClearViewTouchMode(overlay.get());
}

TEST_F(TouchInputTest, TheTableHoldsAtMost128Touches)
{
    std::vector<FingerReport> fingers;
    for (int32_t i = 0; i < 129; ++i)
        fingers.push_back(FingerReport{i, TouchPhase::Began, Point{1.0 + i, 1.0 + i}});
    // All 129 starts go in with one call. Each has its own point, so a record can be matched to
    // its finger.
    ASSERT_TRUE(ioskit::TouchScreen::Main().Report(fingers, 1.0));
    const std::vector<TouchRecord> frame = NextFrame();
    // The touch beyond the limit is dropped without disturbing the others: the last slot still
    // holds finger 127, at point 128.
    ASSERT_EQ(frame.size(), 128u);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_EQ(frame[i].fingerId, i);
    EXPECT_EQ(frame[127].rawPosition, Vector2f(128, 128));
    EXPECT_EQ(CountTouchesDown(), 128u);
}

TEST_F(TouchInputTest, ScreenPointsMapToPixelsFromTheBottomLeft)
{
    // The view's top left corner is the top of the screen in pixels, so y = 0 maps to 960. For
    // (80, 120) the result is 160 and 960 - 240 = 720.
    EXPECT_EQ(ViewPointToScreen(view.get(), 0, 0), Vector2f(0, 960));
    EXPECT_EQ(ViewPointToScreen(view.get(), 320, 480), Vector2f(640, 0));
    EXPECT_EQ(ViewPointToScreen(view.get(), 80, 120), Vector2f(160, 720));
}

// At file scope because the hook is a plain function pointer without a context argument; the test
// sets it to zero before use.
int s_FrameHookRuns = 0;
void CountFrameHook()
{
    ++s_FrameHookRuns;
}

TEST_F(TouchInputTest, FrameStartCountsFramesAndRunsTheHook)
{
    // SetUp has already started the bridge, which leaves the counter at 1 and not 0.
    EXPECT_EQ(GetInputFrameCounter(), 1u);
    s_FrameHookRuns = 0;
    SetTouchFrameHook(&CountFrameHook);
    BeginInputFrame();
    BeginInputFrame();
    EXPECT_EQ(s_FrameHookRuns, 2);
    // One from the start plus two frames. Starting the bridge again then sets the counter back to
    // 1 instead of continuing it.
    EXPECT_EQ(GetInputFrameCounter(), 3u);
    InitInputBridge();
    EXPECT_EQ(GetInputFrameCounter(), 1u);
}

TEST_F(TouchInputTest, MultiTouchIsTheMainViewsSwitch)
{
    EXPECT_TRUE(IsMultiTouchEnabled());
    SetMultiTouchEnabled(false);
    EXPECT_FALSE(view->IsMultipleTouchEnabled());
    // Without a main view the switch reads as off and setting it does nothing: the view keeps the
    // false it was given above.
    SetTouchMainView(nullptr);
    EXPECT_FALSE(IsMultiTouchEnabled());
    SetMultiTouchEnabled(true);
    EXPECT_FALSE(view->IsMultipleTouchEnabled());
}

TEST_F(TouchInputTest, ShutdownEndsOrientationNotificationsAndClearsTouches)
{
    ioskit::Device::Current().BeginGeneratingDeviceOrientationNotifications();
    // Gives the bridge a reported touch and an acceleration event, so the checks for empty state
    // below have something to detect.
    Finger(0, TouchPhase::Began, 10, 10, 1.0);
    NextFrame();
    PushAccelerationEvent(0.5f, 0.0f, 0.0f, 1.0);
    // TearDown calls this a second time, so it has to work on a bridge that is already shut down.
    ShutdownInputBridge();
    EXPECT_FALSE(ioskit::Device::Current().IsGeneratingDeviceOrientationNotifications());
    EXPECT_EQ(GetFrameTouchCount(), 0u);
    EXPECT_EQ(CountTouchesDown(), 0u);
    EXPECT_TRUE(GetAccelerationEvents().empty());
}
}
