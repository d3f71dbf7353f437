// Tests of touch delivery, text inputs, the system keyboard, the toolbar and the host window's input.
#include "kits/ios/Application.h"
#include "kits/ios/HostWindow.h"
#include "kits/ios/HardwareKeys.h"
#include "kits/ios/TouchScript.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/SystemKeyboard.h"
#include "kits/ios/TextInput.h"
#include "kits/ios/Toolbar.h"
#include "kits/ios/Touch.h"
#include "kits/ios/ViewController.h"
#include "kits/ios/Window.h"

#include "kits/ios/tests/HostFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ioskit;

namespace
{
// Turns touch deliveries into text so that a test can compare a whole sequence at once. The four
// handlers differ only in the word they pass to Record, which makes a call to the wrong handler
// visible as a mismatch between word and phase number.
class RecordingView : public View
{
public:
    using View::View;
    void TouchesBegan(const TouchSet& t, const Event& e) override { Record("began", t, e); }
    void TouchesMoved(const TouchSet& t, const Event& e) override { Record("moved", t, e); }
    void TouchesEnded(const TouchSet& t, const Event& e) override { Record("ended", t, e); }
    void TouchesCancelled(const TouchSet& t, const Event& e) override { Record("cancelled", t, e); }

    // Grows in step with touches: entry i of both comes from the same touch of the same call.
    std::vector<std::string> log;
    // Kept to compare addresses. The pointers are not followed after the call that delivered them.
    std::vector<const Touch*> touches;

private:
    // Adds one line per touch in the set, so a call with two fingers gives two lines. Positions
    // are in this view's coordinates: with the view at y 40, the window point 10,50 is logged as
    // 10,10.
    void Record(const char* what, const TouchSet& set, const Event& event)
    {
        for (const Touch* touch : set)
        {
            const Point at = touch->LocationInView(this);
            const Point before = touch->PreviousLocationInView(this);
            char line[160];
            // %g drops trailing zeros, so time 1.0 prints as "1". The last number counts the
            // touches of the whole event, not of the set, and so shows whether two fingers were
            // reported together.
            std::snprintf(line, sizeof(line), "%s phase %d taps %d at %g,%g from %g,%g t %g of %zu", what, int(touch->Phase()),
                          touch->TapCount(), at.x, at.y, before.x, before.y, touch->Timestamp(), event.AllTouches().size());
            log.push_back(line);
            touches.push_back(touch);
        }
    }
};

// Gives a test a key window of 320 x 480 with a recording view in it, and a log of the keyboard's
// notifications with their end frames and times.
class TouchKeyboardTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        window = std::make_shared<Window>(MakeRect(0, 0, 320, 480));
        // Leaves the top 40 points of the window uncovered, so a logged y is the window's y less
        // 40.
        view = std::make_shared<RecordingView>(MakeRect(0, 40, 320, 440));
        window->AddSubview(view);
        window->MakeKeyAndVisible();
        observer = NotificationCenter::Default().AddObserver("", nullptr, [this](const Notification& n) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            // Other notifications would otherwise upset the exact lists the tests compare.
            if (n.name.rfind("UIKeyboard", 0) != 0)
                return;
            Rect end;
            RectFromValue(n.userInfo.Find(kKeyboardFrameEndUserInfoKey), end);
            char line[160];
            // The time is written relative to 100, where the run loop's clock stands when a test
            // begins. "@0.25" therefore means a loop time of 100.25.
            std::snprintf(line, sizeof(line), "%s end %g,%g %gx%g @%g", n.name.c_str(), end.origin.x, end.origin.y,
                          end.size.width, end.size.height, RunLoop::Main().Now() - 100.0);
            keyboardLog.push_back(line);
        });
    }
    void TearDown() override
    {
        // The keyboard and the touch screen are reached through Main() and outlive the test.
        // Without these resets a finger still down or an input still being edited would carry over
        // into the next one.
        SystemKeyboard::Main().Reset();
        TouchScreen::Main().Reset();
        HostFixture::TearDown();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingView> view;
    ObserverHandle observer;
    std::vector<std::string> keyboardLog;
};

// Follows finger 0 through three taps, checking positions, previous positions, tap counts and the
// identity of the touch object.
TEST_F(TouchKeyboardTest, FingersBecomeTouchesOfTheViewUnderThem)
{
    TouchScreen& screen = TouchScreen::Main();
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{10, 50}}, 1.0));
    // The move ends at view point 15,20 and reports 10,10 as its previous place. The end that
    // follows is at the same point, so there both places are 15,20.
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Moved, Point{15, 60}}, 1.1));
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Ended, Point{15, 60}}, 1.2));
    // A second tap close by and soon after counts up; a far one starts again.
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{20, 70}}, 1.4));
    // This tap began 0.2 seconds after the last one ended and 5 by 10 points away, which is near
    // enough to make it tap 2.
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Ended, Point{20, 70}}, 1.45));
    // Only 0.05 seconds have passed, but the finger is hundreds of points away, so the count goes
    // back to 1. Distance alone is enough to break the series.
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Began, Point{300, 400}}, 1.5));
    EXPECT_TRUE(screen.Report(FingerReport{0, TouchPhase::Cancelled, Point{300, 400}}, 1.6));
    // Above the view the window takes the touch; a finger that is not down changes nothing.
    EXPECT_FALSE(screen.Report(FingerReport{3, TouchPhase::Moved, Point{1, 1}}, 1.7));
    EXPECT_EQ(view->log, (std::vector<std::string>{
                             "began phase 0 taps 1 at 10,10 from 10,10 t 1 of 1",
                             "moved phase 1 taps 1 at 15,20 from 10,10 t 1.1 of 1",
                             "ended phase 3 taps 1 at 15,20 from 15,20 t 1.2 of 1",
                             "began phase 0 taps 2 at 20,30 from 20,30 t 1.4 of 1",
                             "ended phase 3 taps 2 at 20,30 from 20,30 t 1.45 of 1",
                             "began phase 0 taps 1 at 300,360 from 300,360 t 1.5 of 1",
                             "cancelled phase 4 taps 1 at 300,360 from 300,360 t 1.6 of 1",
                         }));
    // One touch object per finger down, the same address through its phases.
    EXPECT_EQ(view->touches[0], view->touches[1]);
    // The comparison stops at the third entry, where the first tap ends. Whether a later tap
    // reuses the same object is left open.
    EXPECT_EQ(view->touches[1], view->touches[2]);
    // The last touch was cancelled, not ended, so this also shows that a cancel releases the
    // finger.
    EXPECT_EQ(screen.ActiveTouchCount(), 0u);
}

// Reports the same second finger with the view's setting off and then on.
TEST_F(TouchKeyboardTest, MultipleTouchDecidesWhetherASecondFingerIsTaken)
{
    TouchScreen& screen = TouchScreen::Main();
    screen.Report(FingerReport{0, TouchPhase::Began, Point{10, 50}}, 1.0);
    // The refused finger leaves no trace: it is not logged and not held, which is why the same
    // finger can begin again below.
    EXPECT_FALSE(screen.Report(FingerReport{1, TouchPhase::Began, Point{100, 100}}, 1.0));
    view->SetMultipleTouchEnabled(true);
    // Both fingers in one event: one call with both, the event holding both.
    EXPECT_TRUE(screen.Report({FingerReport{1, TouchPhase::Began, Point{100, 100}}, FingerReport{0, TouchPhase::Moved, Point{11, 51}}}, 1.1));
    // The two changes have different phases and so reach the view through TouchesBegan and then
    // TouchesMoved. Both lines still end in "of 2", because they share one event.
    EXPECT_EQ(view->log.back(), "moved phase 1 taps 1 at 11,11 from 10,10 t 1.1 of 2");
    EXPECT_EQ(view->log[view->log.size() - 2], "began phase 0 taps 1 at 100,60 from 100,60 t 1.1 of 2");
    screen.CancelAll(1.2);
    EXPECT_EQ(screen.ActiveTouchCount(), 0u);
    // Finger 0's began, then finger 1's began with the move, then two cancels: 1 + 2 + 2 = 5. The
    // refused began adds nothing.
    EXPECT_EQ(view->log.size(), 5u);
}

TEST_F(TouchKeyboardTest, TouchScriptPlaysOnTheRunLoop)
{
    TouchScreen::Main().Schedule({{0.5, FingerReport{0, TouchPhase::Began, Point{5, 45}}},
                                  {0.75, FingerReport{0, TouchPhase::Ended, Point{5, 45}}}});
    // Two turns are enough for the two steps. Nothing is delivered by Schedule itself, as the
    // touches wait for the loop.
    RunLoop::Main().RunTurns(2);
    EXPECT_EQ(view->log, (std::vector<std::string>{"began phase 0 taps 1 at 5,5 from 5,5 t 100.5 of 1",
                                                    "ended phase 3 taps 1 at 5,5 from 5,5 t 100.75 of 1"}));
}

// Ends editing when return is pressed, and keeps the text the field held at that moment.
class ReturnDelegate : public TextInputDelegate
{
public:
    bool TextFieldShouldReturn(TextField& field) override
    {
        returned.push_back(field.Text());
        // Resigning from inside the callback is what takes the keyboard down in the tests that use
        // this delegate. The text is saved first, so the record does not depend on what resigning
        // does to the field.
        field.ResignFirstResponder();
        return true;
    }
    std::vector<std::string> returned;
};

// Follows one showing and one hiding of the keyboard, with keys typed between them, and checks the
// order, frames and times of the notifications.
TEST_F(TouchKeyboardTest, KeyboardShowsTypesAndHidesWithItsNotifications)
{
    // The field is not put into a window. Becoming first responder is enough to bring up the
    // keyboard.
    auto field = std::make_shared<TextField>(MakeRect(0, 0, 200, 30));
    ReturnDelegate delegate;
    field->SetDelegate(&delegate);
    field->SetText("ab");
    field->SetKeyboardType(KeyboardType::EmailAddress);
    field->SetSecureTextEntry(true);
    EXPECT_TRUE(field->BecomeFirstResponder());
    EXPECT_TRUE(SystemKeyboard::Main().IsVisible());
    // The keyboard sits on the bottom edge of the 480-point window: 480 - 216 = 264.
    EXPECT_EQ(SystemKeyboard::Main().Frame(), MakeRect(0, 264, 320, 216));
    // Both "will" notifications are sent from within BecomeFirstResponder, before the loop has
    // taken a turn. The frame change comes before the show.
    EXPECT_EQ(keyboardLog, (std::vector<std::string>{"UIKeyboardWillChangeFrameNotification end 0,264 320x216 @0",
                                                     "UIKeyboardWillShowNotification end 0,264 320x216 @0"}));

    SystemKeyboard::Main().Type("c\xC3\xA9");  // "cé"
    // Backspace takes away a character, not a byte. "ab" grows to "abcé", loses both bytes of the
    // é and becomes "abcd" with the next key.
    SystemKeyboard::Main().PressBackspace();
    SystemKeyboard::Main().Type("d");
    RunLoop::Main().RunTurns(2);  // the keys, then the end of the slide
    EXPECT_EQ(field->Text(), "abcd");
    // Secure entry changes what is displayed and not what is stored: four characters give four
    // marks of three bytes.
    EXPECT_EQ(field->DisplayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->GetKeyboardType(), KeyboardType::EmailAddress);
    // The "did" pair follows 0.25 seconds later in the opposite order, with show before the frame
    // change.
    EXPECT_EQ(keyboardLog, (std::vector<std::string>{"UIKeyboardWillChangeFrameNotification end 0,264 320x216 @0",
                                                     "UIKeyboardWillShowNotification end 0,264 320x216 @0",
                                                     "UIKeyboardDidShowNotification end 0,264 320x216 @0.25",
                                                     "UIKeyboardDidChangeFrameNotification end 0,264 320x216 @0.25"}));

    // Return asks the delegate, which ends editing here.
    SystemKeyboard::Main().PressReturn();
    // One turn brings the return key to the delegate, and the next finishes the slide down.
    RunLoop::Main().RunTurns(2);
    EXPECT_EQ(delegate.returned, (std::vector<std::string>{"abcd"}));
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_FALSE(SystemKeyboard::Main().IsVisible());
    // Four notifications for the showing and four for the hiding.
    EXPECT_EQ(keyboardLog.size(), 8u);
    // The hidden frame keeps its size and starts at y 480, just below the window. The slide down
    // begins at 0.25, when the slide up had ended, and is over at 0.5.
    EXPECT_EQ(keyboardLog[4], "UIKeyboardWillChangeFrameNotification end 0,480 320x216 @0.25");
    EXPECT_EQ(keyboardLog[5], "UIKeyboardWillHideNotification end 0,480 320x216 @0.25");
    EXPECT_EQ(keyboardLog[7], "UIKeyboardDidChangeFrameNotification end 0,480 320x216 @0.5");

    // Keys with the keyboard down go nowhere.
    SystemKeyboard::Main().Type("zz");
    // Typed keys arrive on a turn of the loop, so the check below would prove nothing without this
    // one.
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(field->Text(), "abcd");
}

// Covers byte ranges and replacement in a text view, then what the keyboard does when the input
// changes, the window turns or the input is destroyed.
TEST_F(TouchKeyboardTest, SelectionReplaceAndMultiLineReturn)
{
    TextView text;
    text.SetText("h\xC3\xA9llo");
    // A range inside a character widens to its boundaries.
    text.SetSelectedRange(TextRange{2, 3});
    // Ranges are begin and end offsets in bytes. In "héllo" the é fills bytes 1 and 2, so a begin
    // of 2 falls inside it and moves back to 1, while the end at 3 is already a boundary.
    EXPECT_EQ(text.SelectedRange(), (TextRange{1, 3}));
    text.SelectAll();
    // Inserting replaces the selection, here the whole text.
    text.InsertText("new");
    EXPECT_EQ(text.Text(), "new");
    // In a text view return adds a line break, where a text field asks its delegate.
    text.InsertReturn();
    EXPECT_EQ(text.Text(), "new\n");
    text.SetSelectedRange(TextRange{100, 0});
    // The range 100 to 0 is both reversed and too long. Its ends are put in order and cut to the
    // four bytes of the text, giving 0 to 4.
    EXPECT_EQ(text.SelectedRange(), (TextRange{0, 4}));

    // Switching inputs keeps the keyboard up without new notifications; rotation reports the new frame.
    auto first = std::make_shared<TextField>();
    auto second = std::make_shared<TextView>();
    first->BecomeFirstResponder();
    second->BecomeFirstResponder();
    EXPECT_FALSE(first->IsFirstResponder());
    EXPECT_EQ(SystemKeyboard::Main().Input(), second.get());
    // These two are the "will" notifications from the first field. The loop has not run, so no
    // "did" has followed, and the switch to the second input added nothing.
    EXPECT_EQ(keyboardLog.size(), 2u);
    window->SetRootViewController(std::make_shared<ViewController>());
    EXPECT_TRUE(window->RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    // 213 + 162 = 375, so the keyboard rests on the bottom edge of a 667 x 375 landscape area. The
    // time is still 0 because the rotation reports the frame without waiting for the loop.
    EXPECT_EQ(keyboardLog.back(), "UIKeyboardDidChangeFrameNotification end 0,213 667x162 @0");
    // An input that goes away takes the keyboard down with it.
    second.reset();
    // The view was not added to a parent, so dropping the test's pointer destroys it while it is
    // still the keyboard's input.
    EXPECT_FALSE(SystemKeyboard::Main().IsVisible());
}

// Checks the positions the toolbar works out, then runs items both by touch and by index.
TEST_F(TouchKeyboardTest, ToolbarLaysOutItemsAndTapsRunTheirActions)
{
    auto bar = std::make_shared<Toolbar>(MakeRect(0, 400, 320, 48));
    auto field = std::make_shared<TextField>(MakeRect(0, 0, 166, 30));
    std::vector<std::string> taps;
    bar->SetItems({BarButtonItem::Custom(field), BarButtonItem::System(BarButtonSystemItem::Done, [&] { taps.push_back("done"); }),
                   BarButtonItem::System(BarButtonSystemItem::Cancel, [&] { taps.push_back("cancel"); })});
    window->AddSubview(bar);
    EXPECT_EQ(field->Superview(), bar.get());
    // The custom view keeps its size. It starts 12 points from the left and is centred vertically:
    // (48 - 30) / 2 = 9.
    EXPECT_EQ(field->Frame(), MakeRect(12, 9, 166, 30));
    // Items are 8 points apart: 12 + 166 + 8 = 186. A system item's frame takes the full height of
    // the bar.
    EXPECT_EQ(bar->ItemFrame(1), MakeRect(186, 0, 61, 48));
    // The same step again: 186 + 61 + 8 = 255.
    EXPECT_EQ(bar->ItemFrame(2), MakeRect(255, 0, 61, 48));
    // In the bar's coordinates this is 280,20, inside the third item, which covers x from 255 to
    // 316.
    TouchScreen::Main().Report(FingerReport{0, TouchPhase::Began, Point{280, 420}}, 1.0);
    TouchScreen::Main().Report(FingerReport{0, TouchPhase::Ended, Point{280, 420}}, 1.1);
    EXPECT_TRUE(bar->TriggerItem(1));
    // Item 0 is the custom field and has no action to run; index 7 is past the end. Both return
    // false and leave taps alone.
    EXPECT_FALSE(bar->TriggerItem(0));
    EXPECT_FALSE(bar->TriggerItem(7));
    // The touch came first and hit Cancel, then TriggerItem(1) ran Done.
    EXPECT_EQ(taps, (std::vector<std::string>{"cancel", "done"}));
    // The bar covers part of the recording view and was added after it, so the touch went to the
    // bar alone.
    EXPECT_TRUE(view->log.empty());
}

// SDL's dummy video driver: the window's mouse becomes a finger, typed text reaches the keyboard's input.
TEST_F(TouchKeyboardTest, HostWindowTurnsMouseAndTextIntoTouchesAndKeys)
{
    // These variables are cleared so that the result does not depend on the machine running the
    // test: with none of them set there is no display, and Open returns null.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(HostWindow::DisplayAvailable());
    EXPECT_EQ(HostWindow::Open(), nullptr);

    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Twice the size of the kit window in both directions, so mouse pixels are halved to give
    // points.
    std::unique_ptr<HostWindow> host = HostWindow::Open({"kit test", 640, 960});
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(HostWindow::Current(), host.get());
    EXPECT_EQ(HostWindow::Open(), nullptr);  // one host window at a time

    // SDL_Event is a union, so the position has to go into the member that matches the type. SDL
    // copies a pushed event, which lets this one be a local.
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            event.motion.x = x;
            event.motion.y = y;
        }
        else
        {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    };
    push(SDL_MOUSEMOTION, 0, 0);  // no button: no touch
    push(SDL_MOUSEBUTTONDOWN, 100, 200);
    push(SDL_MOUSEMOTION, 120, 240);
    push(SDL_MOUSEBUTTONUP, 120, 240);
    EXPECT_TRUE(host->PumpEvents());
    // The motion sent before the button went down left no line. This has to be an assertion that
    // stops the test, as the lines below index the log.
    ASSERT_EQ(view->log.size(), 3u);
    // Pixel 100,200 is window point 50,100 and view point 50,60. The time is the run loop's clock,
    // which has not moved from 100.
    EXPECT_EQ(view->log[0], "began phase 0 taps 1 at 50,60 from 50,60 t 100 of 1");
    EXPECT_EQ(view->log[2], "ended phase 3 taps 1 at 60,80 from 60,80 t 100 of 1");

    auto field = std::make_shared<TextField>();
    field->BecomeFirstResponder();
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed array, so the copy is bounded by the array's size and
    // ends in a zero.
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "hi");
    SDL_PushEvent(&text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // Backspace comes from SDL as a key press and not as text, so it needs an event of its own. It
    // removes the "i" of "hi".
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    host->PumpOnRunLoop(RunLoop::Main());
    RunLoop::Main().RunTurns(2);  // a pump, then the keys
    EXPECT_EQ(field->Text(), "h");
    field->ResignFirstResponder();
    EXPECT_TRUE(SDL_IsTextInputActive()) << "with the keyboard hidden the text types hardware keys";

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A quit event makes PumpEvents return false and also asks the main run loop to stop. A caller
    // may watch either.
    EXPECT_FALSE(host->PumpEvents());
    EXPECT_TRUE(RunLoop::Main().QuitRequested());
    host.reset();
    // Destroying the window clears Current, which otherwise points at the open one.
    EXPECT_EQ(HostWindow::Current(), nullptr);
    unsetenv("SDL_VIDEODRIVER");
}

// Minimising and restoring the window drive the application's state, with no turn of the run loop
// between the event and the change.
TEST_F(TouchKeyboardTest, HostWindowMinimiseAndRestoreAreBackgroundAndForeground)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application application(nullptr);
    // The application has to be active first, or the return to Active at the end would show
    // nothing.
    ASSERT_TRUE(application.BecomeActive());
    std::unique_ptr<HostWindow> host = HostWindow::Open({"kit test", 320, 480});
    ASSERT_NE(host, nullptr);
    // SDL reports these changes under one event type and puts the kind of change in window.event.
    auto windowEvent = [](Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    };
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(host->PumpEvents());
    EXPECT_EQ(application.State(), ApplicationState::Background);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(host->PumpEvents());
    EXPECT_EQ(application.State(), ApplicationState::Active);
    host.reset();
    unsetenv("SDL_VIDEODRIVER");
}

// One script shows the accepted spellings, then a table pairs bad lines with their exact messages.
TEST_F(TouchKeyboardTest, TouchScriptLinesAndTheirErrors)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("# a comment\n\n0.5 began 0 10 20\n  f3 moved 1 -1.5 2e1 \n4f ended 127 0 0\n"
                                 "1.25s cancelled 2 3 4\n",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_FALSE(steps[0].byFrame);
    EXPECT_EQ(steps[0].seconds, 0.5);
    EXPECT_EQ(steps[0].finger.phase, TouchPhase::Began);
    EXPECT_EQ(steps[0].finger.location.x, 10.0);
    EXPECT_EQ(steps[0].finger.location.y, 20.0);
    EXPECT_EQ(steps[0].line, 3);
    // A frame may be written "f3" or "4f", and seconds "0.5" or "1.25s". The line for this step
    // also has blanks around it, a negative x, and a y written as 2e1, which reads as 20.
    EXPECT_TRUE(steps[1].byFrame);
    EXPECT_EQ(steps[1].frame, 3);
    EXPECT_EQ(steps[1].finger.fingerId, 1);
    EXPECT_EQ(steps[1].finger.location.x, -1.5);
    EXPECT_EQ(steps[1].finger.location.y, 20.0);
    EXPECT_EQ(steps[2].frame, 4);
    // 127 is the highest finger number accepted. The table below shows 128 refused.
    EXPECT_EQ(steps[2].finger.fingerId, 127);
    EXPECT_EQ(steps[3].seconds, 1.25);
    EXPECT_EQ(steps[3].finger.phase, TouchPhase::Cancelled);

    struct BadCase
    {
        const char* text;
        const char* error;
    };
    // Frames count from 1 in whole numbers, so f0 and f1.5 are refused. The words nan and inf are
    // refused too, though the C library's number readers accept them. The second case shows that a
    // blank line moves the reported line number on.
    const BadCase cases[] = {
        {"0.5 began 0 10", "line 1: expected <when> <phase> <finger> <x> <y>"},
        {"\n0.5 tap 0 10 20", "line 2: unknown phase \"tap\" (began, moved, ended, cancelled)"},
        {"-1 began 0 10 20", "line 1: bad time \"-1\" (seconds, or f<frame> from 1)"},
        {"f0 began 0 10 20", "line 1: bad time \"f0\" (seconds, or f<frame> from 1)"},
        {"f1.5 began 0 10 20", "line 1: bad time \"f1.5\" (seconds, or f<frame> from 1)"},
        {"nan began 0 10 20", "line 1: bad time \"nan\" (seconds, or f<frame> from 1)"},
        {"1 began 128 10 20", "line 1: bad finger \"128\" (0-127)"},
        {"1 began 0.5 10 20", "line 1: bad finger \"0.5\" (0-127)"},
        {"1 began 0 x 20", "line 1: bad position \"x 20\""},
        {"1 began 0 10 inf", "line 1: bad position \"10 inf\""},
    };
    for (const BadCase& c : cases)
    {
        // Puts exactly one step in place before parsing. A size of 1 afterwards shows that the
        // failed parse neither cleared the list nor added to it.
        steps.assign(1, TouchScriptStep{});
        EXPECT_FALSE(ParseTouchScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(steps.size(), 1u) << "a failed parse leaves the steps alone";
    }
    EXPECT_FALSE(LoadTouchScript(root + "/missing.txt", steps, error));
    // A file that cannot be read has no line to blame, so this message has no line number.
    EXPECT_EQ(error, "cannot be read");
}

// Frame steps wait for the frame before theirs; time steps for their time; same-time fingers are one event.
TEST_F(TouchKeyboardTest, TouchScriptReplayDeliversStepsWhenDue)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("f2 began 0 10 60\nf2 began 1 30 60\nf3 ended 0 10 60\nf3 ended 1 30 60\n"
                                 "0.5 began 0 250 60\n0.5 ended 0 250 60\n",
                                 steps, error));
    // Without this the second finger of frame 2 would be refused.
    view->SetMultipleTouchEnabled(true);
    TouchScriptReplay replay(std::move(steps));
    // The second argument is the frame already finished. With 0 finished, the steps marked f2
    // still have to wait.
    replay.Advance(100.0, 0, TouchScreen::Main());
    EXPECT_TRUE(view->log.empty());
    replay.Advance(100.1, 1, TouchScreen::Main());
    // With frame 1 finished the f2 steps are due. They share a frame and have different fingers,
    // so they go out as one event of two touches.
    ASSERT_EQ(view->log.size(), 2u);
    EXPECT_EQ(view->log[0], "began phase 0 taps 1 at 10,20 from 10,20 t 100.1 of 2");
    EXPECT_EQ(view->log[1], "began phase 0 taps 1 at 30,20 from 30,20 t 100.1 of 2");
    // The time steps wait behind the frame steps.
    replay.Advance(100.6, 1, TouchScreen::Main());
    // More than half a second has passed since the first Advance, yet nothing comes out. Steps
    // leave strictly in file order, and the f3 steps at the head are not due.
    EXPECT_EQ(view->log.size(), 2u);
    replay.Advance(100.6, 2, TouchScreen::Main());
    // The ends, then the time steps: the same finger twice at one time is two events.
    ASSERT_EQ(view->log.size(), 6u);
    // Both fingers lift in one event, so the count is still 2. The began after it is alone and has
    // a count of 1.
    EXPECT_EQ(view->log[2], "ended phase 3 taps 1 at 10,20 from 10,20 t 100.6 of 2");
    EXPECT_EQ(view->log[4], "began phase 0 taps 1 at 250,20 from 250,20 t 100.6 of 1");
    EXPECT_EQ(view->log[5], "ended phase 3 taps 1 at 250,20 from 250,20 t 100.6 of 1");
    EXPECT_TRUE(replay.Finished());
}

// Stands at namespace scope so that the key sinks, which capture nothing, can reach it. It is
// shared between tests, and those that use it clear it first.
std::vector<std::pair<uint16_t, int32_t>> gPressedKeys;

// Covers lines that press a key: the named keys, single characters, and what is refused.
TEST_F(TouchKeyboardTest, TouchScriptKeyStepsAndTheirErrors)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("f2 key tab\n0.5 key backtab\nf3 key space\nf3 key q\nf4 key \xC3\xA9\n"
                                 "f4 key \xE2\x82\xAC\nf5 key backspace\n",
                                 steps, error))
        << error;
    ASSERT_EQ(steps.size(), 7u);
    // Pairs of character and modifiers. Backtab is a character of its own, 25, and also carries
    // modifier 1. The two- and three-byte characters are decoded to the single values 0xE9 and
    // 0x20AC.
    const std::pair<uint16_t, int32_t> expect[] = {{9, 0}, {25, 1}, {32, 0}, {'q', 0}, {0xE9, 0}, {0x20AC, 0}, {8, 0}};
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(steps[i].isKey);
        EXPECT_EQ(steps[i].keyCharacter, expect[i].first);
        EXPECT_EQ(steps[i].keyModifiers, expect[i].second);
        // The script has one step on each line from the first, so the line number is the index
        // plus one.
        EXPECT_EQ(steps[i].line, static_cast<int32_t>(i) + 1);
    }
    EXPECT_FALSE(steps[1].byFrame);
    EXPECT_EQ(steps[1].seconds, 0.5);

    struct BadCase
    {
        const char* text;
        const char* error;
    };
    // A key is held in 16 bits, which is too few for a four-byte character. A lone "key" with
    // nothing after it is too short to be a key line and gets the message for touch lines.
    const BadCase cases[] = {
        {"f2 key enter", "line 1: bad key \"enter\" (tab, backtab, space, backspace or one character)"},
        {"f2 key ab", "line 1: bad key \"ab\" (tab, backtab, space, backspace or one character)"},
        // An overlong slash, a surrogate and a four-byte character are no key.
        {"f2 key \xC0\xAF", "line 1: bad key \"\xC0\xAF\" (tab, backtab, space, backspace or one character)"},
        {"f2 key \xED\xA0\x80", "line 1: bad key \"\xED\xA0\x80\" (tab, backtab, space, backspace or one character)"},
        {"f2 key \xF0\x9F\x98\x80", "line 1: bad key \"\xF0\x9F\x98\x80\" (tab, backtab, space, backspace or one character)"},
        {"f0 key tab", "line 1: bad time \"f0\" (seconds, or f<frame> from 1)"},
        {"f2 key", "line 1: expected <when> <phase> <finger> <x> <y>"},
    };
    for (const BadCase& c : cases)
    {
        EXPECT_FALSE(ParseTouchScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Key steps go to the key sink when due, in file order among the touches, never joined to a touch event.
TEST_F(TouchKeyboardTest, TouchScriptReplayPressesKeysWhenDue)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("f2 began 0 10 60\nf2 key backtab\nf2 ended 0 10 60\nf3 key x\n", steps, error));
    gPressedKeys.clear();
    // The sink stays installed for the whole process, so the test has to remove it at the end.
    SetHardwareKeySink([](uint16_t character, int32_t modifiers) { gPressedKeys.emplace_back(character, modifiers); });
    TouchScriptReplay replay(std::move(steps));
    replay.Advance(100.0, 0, TouchScreen::Main());
    EXPECT_TRUE(gPressedKeys.empty());
    replay.Advance(100.1, 1, TouchScreen::Main());
    // All three f2 steps came due in this one call, and the key was among them.
    EXPECT_EQ(gPressedKeys, (std::vector<std::pair<uint16_t, int32_t>>{{25, 1}}));
    // The began and the ended of finger 0 stayed two events around the key.
    ASSERT_EQ(view->log.size(), 2u);
    // rfind returning 0 means that the line begins with "ended".
    EXPECT_EQ(view->log[1].rfind("ended", 0), 0u);
    replay.Advance(100.2, 2, TouchScreen::Main());
    EXPECT_EQ(gPressedKeys, (std::vector<std::pair<uint16_t, int32_t>>{{25, 1}, {'x', 0}}));
    SetHardwareKeySink(nullptr);
    // With the sink removed a key press adds nothing, and the count stays at the two already
    // received.
    PressHardwareKey(9, 0);
    EXPECT_EQ(gPressedKeys.size(), 2u);
    EXPECT_TRUE(replay.Finished());
}

// Tab, Shift+Tab and Space reach the GUI key sink only while the on-screen keyboard is hidden.
TEST_F(TouchKeyboardTest, HostWindowGUIKeysGoToTheSinkWhileTheKeyboardIsHidden)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application application(nullptr);
    ASSERT_TRUE(application.BecomeActive());
    std::unique_ptr<HostWindow> host = HostWindow::Open({"kit test", 320, 480});
    ASSERT_NE(host, nullptr);
    gPressedKeys.clear();
    SetHardwareKeySink([](uint16_t character, int32_t modifiers) { gPressedKeys.emplace_back(character, modifiers); });
    // Takes the modifier state as well as the key, because SDL reports Shift+Tab as the Tab key
    // with a shift flag.
    auto key = [](SDL_Keycode sym, Uint16 mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        SDL_PushEvent(&event);
    };
    key(SDLK_TAB, KMOD_NONE);
    key(SDLK_TAB, KMOD_LSHIFT);
    key(SDLK_SPACE, KMOD_NONE);
    // A letter's key press is ignored here. Letters come in through text events, and taking both
    // would type them twice.
    key(SDLK_a, KMOD_NONE);
    EXPECT_TRUE(host->PumpEvents());
    // Shift+Tab has become backtab, 25 with modifier 1, and there is no entry for the letter.
    EXPECT_EQ(gPressedKeys, (std::vector<std::pair<uint16_t, int32_t>>{{9, 0}, {25, 1}, {32, 0}}));

    auto field = std::make_shared<TextField>();
    field->BecomeFirstResponder();
    key(SDLK_TAB, KMOD_NONE);
    key(SDLK_SPACE, KMOD_NONE);
    EXPECT_TRUE(host->PumpEvents());
    // Still the three from before: with a field being edited, Tab and Space do not go to the sink.
    EXPECT_EQ(gPressedKeys.size(), 3u);
    field->ResignFirstResponder();
    SetHardwareKeySink(nullptr);
    host.reset();
    unsetenv("SDL_VIDEODRIVER");
}
}

// The counterpart of gPressedKeys for the text sink, also kept outside the tests because the sink
// captures nothing.
static std::vector<std::string> gTypedText;

// With the on-screen keyboard hidden, the window's text and backspace type hardware keys: characters of the basic
// plane as keys (recorded and queued for the GUI), the rest as it came; spaces only once, as their key.
TEST_F(TouchKeyboardTest, HostWindowTextTypesHardwareKeysWhileTheKeyboardIsHidden)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application application(nullptr);
    ASSERT_TRUE(application.BecomeActive());
    std::unique_ptr<HostWindow> host = HostWindow::Open({"kit test", 320, 480});
    ASSERT_NE(host, nullptr);
    gPressedKeys.clear();
    gTypedText.clear();
    // The two sinks see the same input in different forms: this one gets single characters with
    // modifiers, the next one UTF-8 text.
    SetHardwareKeySink([](uint16_t character, int32_t modifiers) { gPressedKeys.emplace_back(character, modifiers); });
    // The string_view does not own its bytes, so a copy is stored.
    SetHardwareTextSink([](std::string_view utf8) { gTypedText.emplace_back(utf8); });
    auto text = [](const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof(event.text.text), "%s", utf8);
        SDL_PushEvent(&event);
    };
    auto key = [](SDL_Keycode sym) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    };
    text("a\xC3\xA9");
    // A press of the space bar comes from SDL as a key and again as text. Both are sent here to
    // show that one space results.
    key(SDLK_SPACE);
    text(" ");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it.
    text("\xF0\x9F\x98\x80" "b");
    // These bytes are not valid UTF-8. They go to the text sink in one piece and make no key.
    text("\xFF\xC3");
    key(SDLK_BACKSPACE);
    key(SDLK_TAB);
    EXPECT_TRUE(host->PumpEvents());
    // Six keys against eight pieces of text below. The two without a key are the emoji, which lies
    // outside the basic plane, and the malformed bytes.
    EXPECT_EQ(gPressedKeys,
              (std::vector<std::pair<uint16_t, int32_t>>{{'a', 0}, {0xE9, 0}, {32, 0}, {'b', 0}, {8, 0}, {9, 0}}));
    EXPECT_EQ(gTypedText, (std::vector<std::string>{"a", "\xC3\xA9", " ", "\xF0\x9F\x98\x80", "b", "\xFF\xC3", "\b",
                                                     "\t"}));

    // Shown, the keyboard takes the text and the backspace.
    auto field = std::make_shared<TextField>();
    field->BecomeFirstResponder();
    // Emptied so that the checks below show that nothing reached the sinks once the keyboard was
    // up.
    gPressedKeys.clear();
    gTypedText.clear();
    text("xy");
    key(SDLK_BACKSPACE);
    host->PumpOnRunLoop(RunLoop::Main());
    // One turn pumps the window's events, and the next brings the queued keys to the field.
    RunLoop::Main().RunTurns(2);
    EXPECT_EQ(field->Text(), "x");
    EXPECT_TRUE(gPressedKeys.empty());
    EXPECT_TRUE(gTypedText.empty());
    field->ResignFirstResponder();
    SetHardwareKeySink(nullptr);
    SetHardwareTextSink(nullptr);
    host.reset();
    unsetenv("SDL_VIDEODRIVER");
}

// Type and return lines reach the on-screen keyboard in file order with the touches; their text is the rest of
// the line after one blank, spaces and UTF-8 included.
TEST_F(TouchKeyboardTest, TouchScriptTypesAndReturnsOnTheOnScreenKeyboard)
{
    std::vector<TouchScriptStep> steps;
    std::string error;
    ASSERT_TRUE(ParseTouchScript("f2 type ab c\xC3\xA9\r\nf2 began 0 10 60\n0.5 return\nf3 type  x\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_TRUE(steps[0].isKeyboardText);
    // The carriage return of the Windows line ending is not part of the text, while the blank
    // inside it is.
    EXPECT_EQ(steps[0].keyboardText, "ab c\xC3\xA9");
    // A touch line sets none of the three flags. That is how a touch step is told from the other
    // kinds.
    EXPECT_FALSE(steps[1].isKeyboardText || steps[1].isKeyboardReturn || steps[1].isKey);
    EXPECT_TRUE(steps[2].isKeyboardReturn);
    EXPECT_FALSE(steps[2].byFrame);
    EXPECT_EQ(steps[2].seconds, 0.5);
    // Only one blank separates the word from the text.
    EXPECT_EQ(steps[3].keyboardText, " x");

    struct BadCase
    {
        const char* text;
        const char* error;
    };
    // The lone byte C3 starts a character that does not finish, so the text is refused as not
    // being UTF-8. Return takes nothing after it.
    const BadCase cases[] = {
        {"f2 type", "line 1: expected <when> type <text> (UTF-8)"},
        {"f2 type \xC3", "line 1: expected <when> type <text> (UTF-8)"},
        {"f2 return now", "line 1: expected <when> return"},
        {"later type abc", "line 1: bad time \"later\" (seconds, or f<frame> from 1)"},
    };
    for (const BadCase& c : cases)
    {
        EXPECT_FALSE(ParseTouchScript(c.text, steps, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }

    // A field showing the keyboard takes what the replay types, and return ends its editing.
    auto field = std::make_shared<TextField>(MakeRect(0, 0, 200, 30));
    ReturnDelegate delegate;
    field->SetDelegate(&delegate);
    field->SetText("q");
    ASSERT_TRUE(field->BecomeFirstResponder());
    // A successful parse replaces what the list held, so the four steps from above are not played.
    ASSERT_TRUE(ParseTouchScript("f1 type zy\nf2 type w\nf2 return\n", steps, error)) << error;
    TouchScriptReplay replay(std::move(steps));
    // Frame 1 comes due with no frame finished yet, so this first call already types.
    replay.Advance(100.0, 0, TouchScreen::Main());
    // The replay hands text to the keyboard, which queues it. The field changes on the next turn.
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(field->Text(), "qzy");
    EXPECT_TRUE(delegate.returned.empty());
    replay.Advance(100.1, 1, TouchScreen::Main());
    RunLoop::Main().RunTurns(2);
    // The return came after the "w" of the same frame, so the delegate saw the full text.
    EXPECT_EQ(delegate.returned, (std::vector<std::string>{"qzyw"}));
    EXPECT_TRUE(replay.Finished());
}

// Notes what the field asks before a change, then refuses exactly the text "x".
class GatekeeperDelegate : public TextInputDelegate
{
public:
    bool ShouldChangeText(TextInput&, TextRange range, const std::string& replacement) override
    {
        // Written down before the answer is given, so refused changes are listed too.
        asked.push_back(std::to_string(range.begin) + "-" + std::to_string(range.end) + " " + replacement);
        return replacement != "x";
    }
    void TextInputDidBeginEditing(TextInput&) override { ++began; }
    std::vector<std::string> asked;
    int began = 0;
};

TEST_F(TouchKeyboardTest, TypingGoesKeyByKeyAndTheDelegateMayRefuseAKey)
{
    auto field = std::make_shared<TextField>(MakeRect(0, 0, 200, 30));
    GatekeeperDelegate delegate;
    field->SetDelegate(&delegate);
    std::vector<std::string> changes;
    // Bound to this field, so changes in other inputs are not counted. The handler refers to
    // locals of the test and is removed before they go.
    const ObserverHandle changed = NotificationCenter::Default().AddObserver(
        kTextFieldTextDidChangeNotification, field.get(), [&](const Notification&) { changes.push_back(field->Text()); });
    ASSERT_TRUE(field->BecomeFirstResponder());
    EXPECT_EQ(delegate.began, 1);
    SystemKeyboard::Main().Type("ax\xC3\xA9");  // a, x (refused), é
    SystemKeyboard::Main().PressBackspace();
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(field->Text(), "a");
    // Ranges are in bytes. The refused x leaves the caret at 1, so the é is asked about at the
    // same place. Backspace asks to replace bytes 1 to 3, both bytes of the é, with nothing.
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"0-0 a", "1-1 x", "1-1 \xC3\xA9", "1-3 "}));
    // Three changes for four keys: the refused one sends no notification.
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "a\xC3\xA9", "a"}));
    // The text positions of UTF-8 bytes: é one, an emoji two.
    EXPECT_EQ(TextPositionsOfBytes("\xC3\xA9z\xF0\x9F\x98\x80!", 7), 4u);
    // Positions count UTF-16 units. In the check above, 7 bytes are é, z and the emoji: 1 + 1 + 2
    // = 4. Here a byte count past the end is cut to the text, leaving é and z.
    EXPECT_EQ(TextPositionsOfBytes("\xC3\xA9z", 100), 2u);
    NotificationCenter::Default().RemoveObserver(changed);
}
