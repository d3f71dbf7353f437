// TavixEngine.Input over the player's input manager and touch table: named axes and buttons of the stored
// settings, and the touches of each frame with the mouse emulated from them, as scripts read them.
#include "player/InputManager.h"

#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"
#include "persistence/BuildSettings.h"
#include "player/MouseEmulation.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/ScreenManager.h"
#include "player/ScreenManagerIPhone.h"
#include "player/TouchInput.h"
#include "scripting/script/Input.h"
#include "scripting/script/SendMouseEvents.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ioskit::FingerReport;
using ioskit::Point;
using ioskit::TouchPhase;
using TavixEngine::Input;
using TavixEngine::TouchPoint;

// Every phase takes the same path: the touches that changed and the event's full touch set both go
// to ProcessTouchEvents, so the phase has to be read from the touches themselves and not from
// which override ran.
class BridgeView : public ioskit::View
{
public:
    using View::View;
    void TouchesBegan(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesMoved(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesEnded(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
    void TouchesCancelled(const ioskit::TouchSet& t, const ioskit::Event& e) override { ProcessTouchEvents(t, e.AllTouches()); }
};

ravlex::String* Name(const char* text)
{
    return ravlex::StringNew(text);
}

// A 320 x 480 point window on a 640 x 960 pixel screen: a point (x, y) is the pixel (2x, 960 - 2y).
class InputScriptApiTest : public ScriptSceneTest
{
protected:
    // The fixture's state is partly global: manager slot, screen manager, main view and frame
    // hook. What is set here is withdrawn in TearDown, so a new global step needs its counterpart
    // there.
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        input = static_cast<InputManager*>(
            ProduceObject<InputManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kInputManagerSlot, input);
        // The class start-up plugs the manager and the touch table into the script API, as the player's does.
        InputManager::InitializeClass();
        ResetScreenManagerIPhoneState();
        CreateScreenManager();
        UpdateSystemSurfaceSize(640, 960, 1);
        const ioskit::Rect frame{Point{0, 0}, ioskit::Size{320, 480}};
        window = std::make_shared<ioskit::Window>(frame);
        view = std::make_shared<BridgeView>(frame);
        window->AddSubview(view);
        window->MakeKeyAndVisible();
        // This passes a raw pointer, and the fixture's shared_ptr keeps the view alive. TearDown
        // therefore clears the main view before it resets window and view.
        SetTouchMainView(view.get());
        InitInputBridge();
        ResetMouseEmulation();
        // The tests that expect mouse buttons and positions from fingers depend on this hook. The
        // emulation is reset just before, so no press from an earlier test carries over.
        SetTouchFrameHook(&EmulateMouseFromTouches);
    }
    void TearDown() override
    {
        SetTouchFrameHook(nullptr);
        ResetMouseEmulation();
        ShutdownInputBridge();
        SetTouchMainView(nullptr);
        ioskit::TouchScreen::Main().Reset();
        window.reset();
        view.reset();
        ReleaseScreenManager();
        ResetScreenManagerIPhoneState();
        GetManagerContext().SetManager(kInputManagerSlot, nullptr);
        InputManager::CleanupClass();
        ScriptSceneTest::TearDown();
    }

    // Each report is stamped half a second after the one before, the first at 10.5, so time always
    // rises. A failed ASSERT_TRUE returns from this helper alone, and the calling test goes on
    // after recording the failure.
    void Fingers(const std::vector<FingerReport>& fingers)
    {
        seconds += 0.5;
        ASSERT_TRUE(ioskit::TouchScreen::Main().Report(fingers, seconds));
    }
    // Ends the previous frame and starts the next, as the player loop does around the scripts.
    void Frame()
    {
        // EndFrame clears what went down in the frame now over. Run after BeginInputFrame, it
        // would wipe the presses that the tests read straight after Frame.
        input->EndFrame();
        BeginInputFrame();
    }
    // The result refers to the element inside the manager's own container. Callers use it within
    // the same statement, because a later push_back may move the elements.
    InputAxis& AddAxis(const char* name, int32_t type)
    {
        InputAxis axis;
        axis.m_Name = name;
        axis.type = type;
        input->GetAxes().push_back(axis);
        return input->GetAxes().back();
    }

    InputManager* input = nullptr;
    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<BridgeView> view;
    double seconds = 10.0;
};

TEST_F(InputScriptApiTest, AxesOfOneNameAnswerTheLargestMagnitudeAndTheEarlierOnATie)
{
    input->GetAxes().clear();
    struct Case { const char* name; float first, second, expected; };
    // The answer keeps its sign: for 0.25 and -0.75 the magnitudes are 0.25 and 0.75, so -0.75
    // wins. A later axis has to be strictly larger to replace an earlier one. The last case can't
    // tell 0.0 from -0.0, as the two compare equal.
    const Case cases[] = {
        {"larger second", 0.25f, -0.75f, -0.75f},
        {"larger first", 0.9f, 0.5f, 0.9f},
        {"tie keeps the earlier sign", -0.5f, 0.5f, -0.5f},
        {"tie the other way", 0.5f, -0.5f, 0.5f},
        {"zero and zero", 0.0f, -0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, axes of the previous case would still take part: the 0.9 of the second
        // case would beat both halves of the third.
        input->GetAxes().clear();
        AddAxis("Horizontal", kInputAxisJoystick).value = c.first;
        AddAxis("Horizontal", kInputAxisJoystick).value = c.second;
        // The value 1.0 is larger than any magnitude in the table, so a match that ignored case
        // would fail every row.
        AddAxis("horizontal", kInputAxisJoystick).value = 1.0f;  // names compare case and all
        EXPECT_EQ(Input::GetAxis(Name("Horizontal")), c.expected);
        EXPECT_EQ(Input::GetAxisRaw(Name("Horizontal")), c.expected);
    }
    // An unknown name and a null name both answer zero and raise nothing.
    EXPECT_EQ(Input::GetAxis(Name("Vertical")), 0.0f);
    EXPECT_EQ(Input::GetAxis(nullptr), 0.0f);
}

TEST_F(InputScriptApiTest, OnlyKeyAxesGoDownWhileAnyAxisCanBeHeld)
{
    input->GetAxes().clear();
    AddAxis("Stick", kInputAxisJoystick).positiveButton = 330;   // joystick button 0
    AddAxis("Stick", kInputAxisMouseMovement).positiveButton = 331;
    // Only the alternative button is set, so this axis also shows that key 332 counts through
    // altPositiveButton.
    AddAxis("Fire", kInputAxisKeyOrMouseButton).altPositiveButton = 332;
    input->SetKeyState(330, true);
    input->SetKeyState(331, true);
    input->SetKeyState(332, true);
    EXPECT_TRUE(Input::GetButton(Name("Stick")));
    EXPECT_FALSE(Input::GetButtonDown(Name("Stick")));
    EXPECT_TRUE(Input::GetButton(Name("Fire")));
    EXPECT_TRUE(Input::GetButtonDown(Name("Fire")));
    // Held into the next frame: held, but no longer gone down.
    input->EndFrame();
    // No key was released since, so only the went-down state has changed.
    EXPECT_TRUE(Input::GetButton(Name("Fire")));
    EXPECT_FALSE(Input::GetButtonDown(Name("Fire")));
    EXPECT_FALSE(Input::GetButton(Name("Nothing")));
}

TEST_F(InputScriptApiTest, ATapWithinOneFrameShowsBeganThenEndedWithoutMovement)
{
    Frame();
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::GetAllTouches()->length, 0);
    // With no touches, index 0 is already out of range and raises, while the count and the array
    // simply report empty.
    EXPECT_EQ(RaisedBy([] { Input::GetTouch(0); }), "TavixEngine.TavixException: Index out of bounds.");

    // Both reports arrive before a single Frame. The end is held back so that scripts get one
    // frame with Began and the next with Ended.
    Fingers({{0, TouchPhase::Began, Point{50, 100}}});
    Fingers({{0, TouchPhase::Ended, Point{60, 100}}});
    Frame();
    ASSERT_EQ(Input::get_touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).GetPhase(), TavixEngine::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Frame();
    ASSERT_EQ(Input::get_touchCount(), 1);
    const TouchPoint ended = Input::GetTouch(0);
    EXPECT_EQ(ended.GetPhase(), TavixEngine::Ended);
    // The finger lifted 10 points, or 20 pixels, to the right of where it landed, yet the Ended
    // touch reports no change.
    EXPECT_EQ(ended.GetPositionDelta().x, 0.0f);
    EXPECT_EQ(ended.GetPositionDelta().y, 0.0f);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Frame();
    EXPECT_EQ(Input::get_touchCount(), 0);
}

TEST_F(InputScriptApiTest, TwoFingersMoveTheMouseToTheirMeanAndTheLastOneUpReleasesIt)
{
    // Starting from false means that the true read below can only come from the script call.
    view->SetMultipleTouchEnabled(false);
    const ravlex::InternalCall<void(int32_t)> setMultiTouch{
        "TavixEngine.Input::set_multiTouchEnabled(System.Boolean)"};
    // The script boolean crosses as an int32_t, so a value other than 0 or 1 can be passed. Any
    // such nonzero value has to read back as true, and the second finger below relies on it, since
    // a view without multi-touch receives one touch at a time.
    setMultiTouch(5);
    EXPECT_TRUE(Input::get_multiTouchEnabled());

    // The pixels (100, 200) and (300, 400).
    Fingers({{0, TouchPhase::Began, Point{50, 380}}, {1, TouchPhase::Began, Point{150, 280}}});
    Frame();
    ASSERT_EQ(Input::get_touchCount(), 2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
    // The mean is taken per axis in pixels: x is (100 + 300) / 2 = 200 and y is (200 + 400) / 2 =
    // 300.
    const TavixEngine::Vector3 mouse = Input::GetMousePosition();
    EXPECT_EQ(mouse.x, 200.0f);
    EXPECT_EQ(mouse.y, 300.0f);
    EXPECT_EQ(mouse.z, 0.0f);

    // A resting finger shows Stationary with no change.
    Frame();
    ravlex::ArrayOf<TouchPoint>* touches = Input::GetAllTouches();
    ASSERT_EQ(touches->length, 2);
    for (const TouchPoint& touch : *touches)
    {
        EXPECT_EQ(touch.GetPhase(), TavixEngine::Stationary);
        EXPECT_EQ(touch.GetPositionDelta().x, 0.0f);
        EXPECT_EQ(touch.GetPositionDelta().y, 0.0f);
    }
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    // Finger 0 isn't in this report and stays down. Going from two fingers to one releases button
    // 1 only; button 0 waits for the last finger.
    Fingers({{1, TouchPhase::Ended, Point{150, 280}}});
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    Fingers({{0, TouchPhase::Ended, Point{50, 380}}});
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// The player loop hands the frame to the mouse-event sender only when the build settings ask for mouse events.
TEST_F(InputScriptApiTest, ThePlayerLoopSendsMouseEventsOnlyWhenTheBuildUsesThem)
{
    SetPlayerModuleCalls(PlayerModuleCalls{});
    auto* build = static_cast<BuildSettings*>(
        ProduceObject<BuildSettings>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
    GetManagerContext().SetManager(kBuildSettingsSlot, build);
    // These statics outlive a single test, so they are nulled here. A non-null s_FrameHits then
    // proves that a PlayerLoop call below reached the sender.
    TavixEngine::SendMouseEvents::s_PreviousHits = nullptr;
    TavixEngine::SendMouseEvents::s_PressedHits = nullptr;
    TavixEngine::SendMouseEvents::s_FrameHits = nullptr;

    // The off case has to run first, while s_FrameHits is still null; after the run with mouse
    // events on, the null check would no longer tell anything.
    build->usesOnMouseEvents = false;
    PlayerLoop();
    EXPECT_EQ(TavixEngine::SendMouseEvents::s_FrameHits, nullptr);

    build->usesOnMouseEvents = true;
    PlayerLoop();
    ASSERT_NE(TavixEngine::SendMouseEvents::s_FrameHits, nullptr);
    EXPECT_EQ(TavixEngine::SendMouseEvents::s_FrameHits->length, TavixEngine::SendMouseEvents::kSlotCount);
    // The fixture's TearDown clears only the input manager slot, so this test withdraws its own
    // build settings.
    GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
}

} // namespace
