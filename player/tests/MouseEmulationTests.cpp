// Tests of the touch-to-mouse emulation: button keys, mean position and delta, and the events for the GUI.
#include "player/MouseEmulation.h"

#include "player/GUIInputBridge.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"
#include "player/TouchInput.h"
#include "player/tests/TimeInputFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace
{
using ioskit::FingerReport;
using ioskit::Point;
using ioskit::TouchPhase;

// Stands in the window as the touch target and passes each of the four phases to
// ProcessTouchEvents, with the changed touches and all touches of the event. This is how a finger
// reported to the touch screen gets into the input frame.
class BridgeView : public ioskit::View
{
public:
    using View::View;
    void TouchesBegan(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesMoved(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesEnded(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesCancelled(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
};

// A 320 x 480 point window on a 640 x 960 pixel screen: a point (x, y) is the pixel (2x, 960 - 2y).
class MouseEmulationTest : public TimeInputTest
{
protected:
    void SetUp() override
    {
        TimeInputTest::SetUp();
        input = Create<InputManager>(kInputManagerSlot);
        ResetScreenManagerIPhoneState();
        CreateScreenManager();
        // Twice the window's 320 x 480 points on each axis, which gives the factor 2 in the
        // expected pixel values of the tests.
        UpdateSystemSurfaceSize(640, 960, 1);
        const ioskit::Rect frame{Point{0, 0}, ioskit::Size{320, 480}};
        window = std::make_shared<ioskit::Window>(frame);
        view = std::make_shared<BridgeView>(frame);
        // The two-finger tests need both touches delivered to this one view.
        view->SetMultipleTouchEnabled(true);
        window->AddSubview(view);
        window->MakeKeyAndVisible();
        // A raw pointer is handed over here. The fixture's shared_ptr keeps the view alive, and
        // TearDown clears the pointer before it lets the view go.
        SetTouchMainView(view.get());
        InitInputBridge();
        ResetMouseEmulation();
        // From here on BeginInputFrame also runs the emulation, so the tests never call it
        // directly.
        SetTouchFrameHook(&EmulateMouseFromTouches);
    }
    void TearDown() override
    {
        // The hook goes first, so that no frame can run the emulation while the state it works on
        // is being taken down.
        SetTouchFrameHook(nullptr);
        ResetMouseEmulation();
        ShutdownInputBridge();
        SetTouchMainView(nullptr);
        // The touch screen is shared by all tests, and some end with a finger still down. Without
        // the reset that finger would carry over into the next test.
        ioskit::TouchScreen::Main().Reset();
        window.reset();
        view.reset();
        ReleaseScreenManager();
        ResetScreenManagerIPhoneState();
        TimeInputTest::TearDown();
    }

    // Reports the given fingers together at one time. A finger that is already down and not listed
    // stays down where it was. A failed ASSERT here leaves only this helper, not the calling test.
    void Fingers(const std::vector<FingerReport>& fingers)
    {
        seconds += 0.5;  // far enough apart that no two touches count as one multi-tap
        ASSERT_TRUE(ioskit::TouchScreen::Main().Report(fingers, seconds));
    }
    // The next frame: the snapshot is published and the emulation runs; then what the frame's end clears.
    std::vector<MouseEvent> Frame()
    {
        BeginInputFrame();
        // Returned by value, so a test can still read one frame's events after running the next.
        // The input manager's EndFrame is not called here; tests that want it call it between
        // frames.
        return GetFrameMouseEvents();
    }
    // Mouse buttons are consecutive key codes, so button 1 is the bit right after
    // kMouseButton0KeyCode.
    bool Held(int32_t button) const { return input->GetKeyPressed().Test(kMouseButton0KeyCode + button); }

    InputManager* input = nullptr;
    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<BridgeView> view;
    // Time of the last report made through Fingers, which adds 0.5 before reporting; the first
    // report is therefore at 10.5.
    double seconds = 10.0;
};

// Event positions count y down from the top of the screen, while deltas keep the input manager's y
// up. A finger at point (50, 100) puts the mouse at (100, 760), but its event at (100, 960 - 760)
// = (100, 200).
void ExpectEvent(const MouseEvent& event, int32_t type, Vector2f position, Vector2f delta, int32_t button,
                 float pressure, int32_t clicks)
{
    EXPECT_EQ(event.type, type);
    EXPECT_EQ(event.position, position) << event.position.x << "," << event.position.y;
    EXPECT_EQ(event.delta, delta) << event.delta.x << "," << event.delta.y;
    EXPECT_EQ(event.button, button);
    EXPECT_EQ(event.pressure, pressure);
    EXPECT_EQ(event.clickCount, clicks);
}

// Coordinate of the second release that follows each button's normal one, far outside any screen.
constexpr float kFar = std::numeric_limits<float>::max();

TEST_F(MouseEmulationTest, OneFingerPressesButtonZeroAndLiftingReleasesItFarAway)
{
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    std::vector<MouseEvent> events = Frame();
    EXPECT_TRUE(Held(0));
    EXPECT_FALSE(Held(1));
    EXPECT_FALSE(Held(2));
    EXPECT_EQ(input->GetMousePosition(), Vector2f(100, 760));
    // From the start position (0, 0) the mouse moved, then the button went down.
    ASSERT_EQ(events.size(), 2u);
    ExpectEvent(events[0], kMouseEventMove, Vector2f(100, 200), Vector2f(100, 760), 0, 1.0f, 1);
    ExpectEvent(events[1], kMouseEventDown, Vector2f(100, 200), Vector2f(100, 760), 0, 1.0f, 1);

    // Held still: no event, and no second down.
    input->EndFrame();
    // The finger is still down but has not moved, so there is neither a drag nor a repeated press.
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Held(0));

    Fingers({{0, TouchPhase::Ended, Point{50, 100}}});
    input->EndFrame();
    events = Frame();
    EXPECT_FALSE(Held(0));
    ASSERT_EQ(events.size(), 2u);
    // The first release keeps the last position, pressure and click count; the second has the far
    // position with pressure and click count 0.
    ExpectEvent(events[0], kMouseEventUp, Vector2f(100, 200), Vector2f(0, 0), 0, 1.0f, 1);
    ExpectEvent(events[1], kMouseEventUp, Vector2f(kFar, kFar), Vector2f(0, 0), 0, 0.0f, 0);
}

TEST_F(MouseEmulationTest, TwoFingersMovingInBothFramesDragWithButtonOne)
{
    Fingers({{0, TouchPhase::Began, Point{50, 100}}, {1, TouchPhase::Began, Point{150, 200}}});
    std::vector<MouseEvent> events = Frame();
    EXPECT_TRUE(Held(0));
    EXPECT_TRUE(Held(1));
    EXPECT_FALSE(Held(2));
    // Two fingers at the pixels (100, 760) and (300, 560): the mouse is at their mean.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(200, 660));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, kMouseEventMove);
    // There is one move for the mean position, but one press per button, lowest button first.
    ExpectEvent(events[1], kMouseEventDown, Vector2f(200, 300), Vector2f(200, 660), 0, 1.0f, 1);
    ExpectEvent(events[2], kMouseEventDown, Vector2f(200, 300), Vector2f(200, 660), 1, 1.0f, 1);

    Fingers({{0, TouchPhase::Moved, Point{60, 100}}, {1, TouchPhase::Moved, Point{160, 200}}});
    input->EndFrame();
    events = Frame();
    ASSERT_EQ(events.size(), 1u);
    // Both fingers go 10 points right, so the mean goes from 200 to 220 pixels. With two buttons
    // held there is still a single drag, and it names the higher one.
    ExpectEvent(events[0], kMouseEventDrag, Vector2f(220, 300), Vector2f(20, 0), 1, 1.0f, 1);

    // One finger lifts: button 1 goes up (with its far-away twin); button 0 stays down.
    Fingers({{1, TouchPhase::Ended, Point{160, 200}}});
    input->EndFrame();
    events = Frame();
    EXPECT_TRUE(Held(0));
    EXPECT_FALSE(Held(1));
    ASSERT_EQ(events.size(), 2u);
    // The lifted finger no longer holds a button but still counts in the mean for this frame: (120
    // + 320) / 2 = 220, so the position does not jump.
    ExpectEvent(events[0], kMouseEventUp, Vector2f(220, 300), Vector2f(0, 0), 1, 1.0f, 1);
    EXPECT_EQ(events[1].position, Vector2f(kFar, kFar));
}

TEST_F(MouseEmulationTest, OneFingerMovingDragsWithButtonZero)
{
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Frame();
    Fingers({{0, TouchPhase::Moved, Point{50, 90}}});
    input->EndFrame();
    const std::vector<MouseEvent> events = Frame();
    ASSERT_EQ(events.size(), 1u);
    // The finger goes up by 10 points: the event's y falls from 200 to 180, while the delta's y is
    // +20.
    ExpectEvent(events[0], kMouseEventDrag, Vector2f(100, 180), Vector2f(0, 20), 0, 1.0f, 1);
}

TEST_F(MouseEmulationTest, AFrameWithoutTouchesLeavesPositionAndDelta)
{
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Frame();
    Fingers({{0, TouchPhase::Ended, Point{60, 100}}});
    Frame();
    // The touch that ends still moves the mouse in its last frame: point x 60 is pixel 120, 20
    // more than before.
    EXPECT_EQ(input->GetMousePosition(), Vector2f(120, 760));
    EXPECT_EQ(input->GetMouseDelta(), Vector2f(20, 0));
    Frame();
    // Makes sure the frame really had no touches; otherwise the unchanged values below would prove
    // nothing.
    ASSERT_EQ(GetFrameTouchCount(), 0u);
    EXPECT_EQ(input->GetMousePosition(), Vector2f(120, 760));
    EXPECT_EQ(input->GetMouseDelta(), Vector2f(20, 0));
}

TEST_F(MouseEmulationTest, TheClickCountIsTheLargestTapCountOfTheFingersDown)
{
    for (int tap = 0; tap < 2; ++tap)
    {
        // Reports directly with its own times, because the half-second steps of Fingers would
        // break the multi-tap. Presses fall at 20.0, 20.2 and, after the loop, 20.4.
        ASSERT_TRUE(ioskit::TouchScreen::Main().Report(FingerReport{0, TouchPhase::Began, Point{50, 100}}, 20.0 + tap * 0.2));
        Frame();
        ASSERT_TRUE(ioskit::TouchScreen::Main().Report(FingerReport{0, TouchPhase::Ended, Point{50, 100}}, 20.1 + tap * 0.2));
        Frame();
    }
    ASSERT_TRUE(ioskit::TouchScreen::Main().Report(FingerReport{0, TouchPhase::Began, Point{50, 100}}, 20.4));
    const std::vector<MouseEvent> events = Frame();
    // The mouse already stands at this point from the earlier taps, so no move comes before the
    // press.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kMouseEventDown);
    EXPECT_EQ(events[0].clickCount, 3);
}

TEST_F(MouseEmulationTest, WithSimulationOffNoKeyChangesButPositionAndEventsStill)
{
    // This switch governs only the button keys. The press event still arrives, so events must not
    // be derived from those keys.
    input->SetSimulateMouseWithTouches(false);
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    const std::vector<MouseEvent> events = Frame();
    EXPECT_FALSE(Held(0));
    EXPECT_EQ(input->GetMousePosition(), Vector2f(100, 760));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, kMouseEventDown);
}

TEST_F(MouseEmulationTest, EventsReachTheSink)
{
    // Static because the sink lambda captures nothing; it therefore outlives the test and is
    // cleared first.
    static std::vector<MouseEvent> received;
    received.clear();
    SetMouseEventSink([](const MouseEvent& event) { received.push_back(event); });
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Frame();
    // Removed before the checks, since a failing ASSERT would return and leave the sink installed.
    SetMouseEventSink(nullptr);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].type, kMouseEventDown);
}

// The GUI's input queue as the product's sink fills it: records in the order the emulation sent them.
class GUIInputBridgeTest : public MouseEmulationTest
{
protected:
    void SetUp() override
    {
        MouseEmulationTest::SetUp();
        // The queue has to exist before the sink is set, because the sink writes into it. TearDown
        // goes the other way and removes the sink before clearing the queue.
        CreateInputEventQueue();
        SetMouseEventSink(&QueueMouseEventForGUI);
    }
    void TearDown() override
    {
        SetMouseEventSink(nullptr);
        ClearInputEventQueue();
        MouseEmulationTest::TearDown();
    }
    // Type and button of every queued record, then the queue emptied as the frame's end does.
    std::vector<std::pair<int32_t, int32_t>> Drain(std::vector<GUIEventRecord>* outRecords = nullptr)
    {
        std::vector<std::pair<int32_t, int32_t>> kinds;
        InputEventQueue& queue = *GetInputEventQueue();
        for (int32_t i = 0; i < queue.Count(); ++i)
        {
            kinds.emplace_back(queue.Get(i).Type(), queue.Get(i).button);
            // Records are copied out before the queue is cleared. They are appended, so a caller
            // that reuses its vector has to empty it first.
            if (outRecords != nullptr)
                outRecords->push_back(queue.Get(i));
        }
        ClearInputEventQueue();
        return kinds;
    }
    using Kinds = std::vector<std::pair<int32_t, int32_t>>;
};

TEST_F(GUIInputBridgeTest, ATapQueuesAPressAReleaseAndASecondReleaseFarAway)
{
    // Point (50, 100) is the pixel (100, 200) from the top.
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Frame();
    std::vector<GUIEventRecord> records;
    EXPECT_EQ(Drain(&records), (Kinds{{kGUIEventPointerMove, 0}, {kGUIEventPointerDown, 0}}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].mousePosition, Vector2f(100, 200));
    EXPECT_EQ(records[1].pressure, 1.0f);
    EXPECT_EQ(records[1].clickCount, 1);

    Fingers({{0, TouchPhase::Ended, Point{50, 100}}});
    Frame();
    records.clear();
    EXPECT_EQ(Drain(&records), (Kinds{{kGUIEventPointerUp, 0}, {kGUIEventPointerUp, 0}}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].mousePosition, Vector2f(100, 200));
    // The far position reaches the queue unchanged, neither clamped to the screen nor dropped.
    EXPECT_EQ(records[1].mousePosition, Vector2f(kFar, kFar));
    EXPECT_EQ(records[1].pressure, 0.0f);
    EXPECT_EQ(records[1].clickCount, 0);
}

TEST_F(GUIInputBridgeTest, AHeldDragQueuesDragsWithTheHeldButton)
{
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Frame();
    // Discards the move and the press, so that the next Drain shows the drag alone.
    Drain();
    Fingers({{0, TouchPhase::Moved, Point{60, 90}}});
    Frame();
    std::vector<GUIEventRecord> records;
    EXPECT_EQ(Drain(&records), (Kinds{{kGUIEventPointerDrag, 0}}));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].mousePosition, Vector2f(120, 180));
    // The delta is the input manager's, y up: (+20, +20) pixels.
    EXPECT_EQ(records[0].delta, Vector2f(20, 20));

    // A second finger holds button 1 too: the drag then names button 1.
    Fingers({{0, TouchPhase::Moved, Point{60, 90}}, {1, TouchPhase::Began, Point{80, 90}}});
    Frame();
    // Finger 0 stays put, yet the mean x goes from point 60 to 70 as the second finger lands,
    // which is a drag of 20 pixels. It is sent before button 1's press and so still names button
    // 0.
    EXPECT_EQ(Drain(), (Kinds{{kGUIEventPointerDrag, 0}, {kGUIEventPointerDown, 1}}));
    Fingers({{0, TouchPhase::Moved, Point{70, 80}}, {1, TouchPhase::Moved, Point{90, 80}}});
    Frame();
    EXPECT_EQ(Drain(), (Kinds{{kGUIEventPointerDrag, 1}}));
}
}
