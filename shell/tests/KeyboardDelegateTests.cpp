// KeyboardDelegate tests: showing, typing, finishing, cancelling, hiding the input, rotation and assertions.
#include "shell/tests/ShellFixture.h"

#include "kits/ios/Application.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Toolbar.h"
#include "kits/ios/Window.h"
#include "tests/support/LogCapture.h"

namespace
{
// Puts a key window on a 320x480 point screen, so the frames expected in the tests follow from
// simple sums: a keyboard 216 points high has its top at 480 - 216 = 264.
class KeyboardDelegateTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        config.device.machine = "iPhone7,2";  // 326 DPI
        config.device.screenWidthPoints = 320;
        config.device.screenHeightPoints = 480;
        config.device.systemVersion = "8.2";
        Reconfigure();
        window = std::make_unique<ioskit::Window>(ioskit::Screen::Main().Bounds());
        window->SetRootViewController(controller);
        window->MakeKeyAndVisible();
        // The delegate adds its input to the engine's root view, which is why the tests expect
        // this view as the toolbar's superview.
        RecordedEngineCalls().rootView = controller->GetView();
        // The empty name subscribes to every notification, so the handler filters by prefix.
        // Searching backwards from position 0 can match only at the start of the name.
        ioskit::NotificationCenter::Default().AddObserver("", nullptr, [this](const ioskit::Notification& n) {
            if (n.name.rfind("UIKeyboard", 0) == 0)
                notifications.push_back(n.name);
        });
    }

    void TearDown() override
    {
        // The delegate goes first, while the root view and the window it was shown in still exist.
        KeyboardDelegate::Shutdown();
        RecordedEngineCalls().rootView.reset();
        window.reset();
        ShellFixture::TearDown();
    }

    // The deferred input, then the keyboard's slide.
    void SettleKeyboard() { ioskit::RunLoop::Main().RunTurns(3); }

    std::shared_ptr<ioskit::ViewController> controller = std::make_shared<ioskit::ViewController>();
    std::unique_ptr<ioskit::Window> window;
    std::vector<std::string> notifications;
};
}

TEST_F(KeyboardDelegateTest, NothingAnswersBeforeAKeyboardExists)
{
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    KeyboardHide();
    KeyboardSetInputHidden(true);
    // None of the calls above may create the delegate as a side effect, not even the one that
    // stores a wish.
    EXPECT_EQ(KeyboardDelegate::Existing(), nullptr);
}

TEST_F(KeyboardDelegateTest, SingleLineInputOpensTypesAndFinishesWithDone)
{
    ioskit::Application application(nullptr);  // a status bar of 20 points
    KeyboardShow(7, true, false, true, false, "ab", "Your mail");
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    ioskit::TextField& field = keyboard.GetTextField();
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(field.Text(), "ab");
    EXPECT_EQ(field.Placeholder(), "Your mail");
    EXPECT_EQ(field.GetKeyboardType(), ioskit::KeyboardType::EmailAddress);
    EXPECT_TRUE(field.IsSecureTextEntry());
    // Autocorrection was asked for and reads 0 here; the return key test passes false and reads 1.
    EXPECT_EQ(field.AutocorrectionType(), 0);
    EXPECT_EQ(field.KeyboardAppearance(), 0);
    EXPECT_EQ(field.BorderStyle(), 3);
    EXPECT_EQ(field.ClearButtonMode(), 1);
    EXPECT_EQ(field.FontSize(), 20.0);
    EXPECT_EQ(keyboard.GetInputView(), &field);
    EXPECT_EQ(keyboard.GetEditView(), &keyboard.GetFieldToolbar());
    ASSERT_EQ(RecordedEngineCalls().touchModes.size(), 1u);
    EXPECT_EQ(RecordedEngineCalls().touchModes[0], std::make_pair<ioskit::View*>(&keyboard.GetFieldToolbar(), 0));
    // The input shows on a later turn of the run loop.
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), nullptr);

    // Typed before the toolbar is on screen. The text must still reach the field, so "ab" and "cd"
    // read back as "abcd" below.
    ioskit::SystemKeyboard::Main().Type("cd");
    SettleKeyboard();
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), controller->GetView().get());
    EXPECT_TRUE(field.IsFirstResponder());
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_EQ(notifications, (std::vector<std::string>{"UIKeyboardWillChangeFrameNotification",
                                                       "UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                                                       "UIKeyboardDidChangeFrameNotification"}));
    EXPECT_EQ(KeyboardGetText(), "abcd");
    // Above the 216-point keyboard and the status bar; the field leaves room for the buttons.
    EXPECT_EQ(keyboard.GetFieldToolbar().Frame(), ioskit::MakeRect(0, 196, 320, 48));
    EXPECT_EQ(field.Frame().size.width, 166.0);
    EXPECT_EQ(field.Frame().size.height, 30.0);
    // The area runs from the top of the toolbar to the bottom of the screen: 48 of toolbar, 20 of
    // status bar and 216 of keyboard make 284, and 196 + 284 = 480.
    EXPECT_EQ(keyboard.QueryArea(), ioskit::MakeRect(0, 196, 320, 284));

    ASSERT_TRUE(keyboard.GetFieldToolbar().TriggerItem(1));  // Done
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_FALSE(KeyboardIsActive());  // the system keyboard went down with the input
    // Checked without another turn of the run loop: finishing takes the input down at once,
    // although showing it was deferred.
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), nullptr);
    EXPECT_TRUE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_EQ(keyboard.QueryArea(), ioskit::Rect{});
    EXPECT_EQ(KeyboardGetText(), "abcd");
    // Showing left four names in the list, so those of hiding begin at index 4.
    EXPECT_EQ(notifications[4], "UIKeyboardWillChangeFrameNotification");
    EXPECT_EQ(notifications[5], "UIKeyboardWillHideNotification");
}

TEST_F(KeyboardDelegateTest, ReturnKeyFinishesASingleLine)
{
    // Null text and null placeholder are both allowed. The last flag selects the keyboard
    // appearance: true reads as 1 below, while false gave 0 in the test before.
    KeyboardShow(0, false, false, false, true, nullptr, nullptr);
    EXPECT_EQ(KeyboardDelegate::Instance().GetTextField().AutocorrectionType(), 1);
    EXPECT_EQ(KeyboardDelegate::Instance().GetTextField().KeyboardAppearance(), 1);
    SettleKeyboard();
    ioskit::SystemKeyboard::Main().Type("hi");
    ioskit::SystemKeyboard::Main().PressReturn();
    // The return key's effect is looked at after a turn of the run loop, unlike a toolbar button,
    // whose effect is checked directly.
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_EQ(KeyboardGetText(), "hi");
}

// In multi-line mode the text view is the input and its toolbar rides on the keyboard as an
// accessory. Return adds a line instead of finishing, so only a button ends the input. The text
// view sits directly on the keyboard: 264 - 75 = 189 for its top.
TEST_F(KeyboardDelegateTest, MultiLineCancelGivesBackTheInitialText)
{
    KeyboardShow(8, true, true, false, false, nullptr, "unused");
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    ioskit::TextView& view = keyboard.GetTextView();
    EXPECT_EQ(keyboard.GetInputView(), &view);
    EXPECT_EQ(keyboard.GetEditView(), &keyboard.GetViewToolbar());
    EXPECT_EQ(view.GetKeyboardType(), ioskit::KeyboardType::Default);  // engine type 8 has no keyboard of its own
    EXPECT_EQ(view.InputAccessoryView().get(), &keyboard.GetViewToolbar());
    // The placeholder passed above must not reach the single-line field, which is not in use in
    // this mode.
    EXPECT_EQ(keyboard.GetTextField().Placeholder(), "");
    EXPECT_EQ(KeyboardGetText(), "");

    SettleKeyboard();
    ioskit::SystemKeyboard::Main().Type("one");
    ioskit::SystemKeyboard::Main().PressReturn();
    ioskit::SystemKeyboard::Main().Type("two");
    ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_EQ(KeyboardGetText(), "one\ntwo");
    EXPECT_FALSE(KeyboardIsDone());
    // 75 points of text above the keyboard on a screen above 300 DPI.
    EXPECT_EQ(view.Frame(), ioskit::MakeRect(0, 189, 320, 75));

    ASSERT_TRUE(keyboard.GetViewToolbar().TriggerItem(1));  // Cancel
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_TRUE(KeyboardWasCanceled());
    // The typed "one\ntwo" is dropped for the initial text, which was null and reads as empty.
    EXPECT_EQ(KeyboardGetText(), "");
}

TEST_F(KeyboardDelegateTest, HiddenInputDependsOnTheKeyboardType)
{
    // Given before any delegate exists, the wish must be remembered and applied to the keyboard
    // shown next.
    KeyboardSetInputHidden(true);
    KeyboardShow(0, true, false, false, false, "x", "");
    SettleKeyboard();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_TRUE(keyboard.IsInputHidden());
    EXPECT_TRUE(keyboard.GetFieldToolbar().IsHidden());
    // The toolbar with its Done button is out of sight, so the return key carries that label. It
    // goes back to Default as soon as the input is visible again.
    EXPECT_EQ(keyboard.GetTextField().GetReturnKeyType(), ioskit::ReturnKeyType::Done);
    // With the input hidden only the keyboard covers the screen: 264 + 216 = 480.
    EXPECT_EQ(keyboard.QueryArea(), ioskit::MakeRect(0, 264, 320, 216));

    // The wish changes while the keyboard is up.
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(keyboard.IsInputHidden());
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_EQ(keyboard.GetTextField().GetReturnKeyType(), ioskit::ReturnKeyType::Default);

    // A number pad always keeps its input visible.
    KeyboardSetInputHidden(true);
    KeyboardShow(4, true, false, false, false, "1", "");
    SettleKeyboard();
    EXPECT_FALSE(keyboard.IsInputHidden());
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_EQ(keyboard.GetTextField().GetReturnKeyType(), ioskit::ReturnKeyType::Default);

    struct HideableCase
    {
        int32_t type;
        bool hidden;
    };
    // The wish is still set from above, so only the type decides. Together with types 0 and 4
    // tested before, this covers 0 to 7: types 4, 5 and 6 keep their input visible, the others let
    // it hide.
    for (const HideableCase c : {HideableCase{1, true}, HideableCase{2, true}, HideableCase{3, true},
                                 HideableCase{5, false}, HideableCase{6, false}, HideableCase{7, true}})
    {
        SCOPED_TRACE(c.type);
        KeyboardShow(c.type, true, false, false, false, "", "");
        // Read without settling, so the choice has to be made within KeyboardShow itself.
        EXPECT_EQ(keyboard.IsInputHidden(), c.hidden);
    }
}

TEST_F(KeyboardDelegateTest, SystemKeyboardLeavingTheViewCountsAsHidden)
{
    KeyboardShow(0, true, false, false, false, "x", "");
    SettleKeyboard();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    ASSERT_NE(keyboard.QueryArea(), ioskit::Rect{});

    ioskit::Value::DictionaryType below;
    // A frame whose top is at 480 begins exactly where the 480-point screen ends, so nothing of
    // the keyboard is visible.
    below[ioskit::kKeyboardFrameEndUserInfoKey] = ioskit::RectToValue(ioskit::MakeRect(0, 480, 320, 216));
    // Posted by hand: the delegate hears of the new frame, but the field keeps its focus, which is
    // why the keyboard still counts as active below.
    ioskit::NotificationCenter::Default().Post(ioskit::kKeyboardDidChangeFrameNotification, nullptr,
                                               ioskit::Value::Dictionary(below));
    EXPECT_EQ(keyboard.QueryArea(), ioskit::Rect{});
    EXPECT_TRUE(keyboard.GetFieldToolbar().IsHidden());
    EXPECT_TRUE(KeyboardIsActive());  // the field still edits
    EXPECT_FALSE(KeyboardIsDone());

    // A did-show without user info is ignored.
    ioskit::NotificationCenter::Default().Post(ioskit::kKeyboardDidShowNotification);
    // The earlier answer stands: without a frame in the notification there is nothing to compute
    // an area from.
    EXPECT_EQ(keyboard.QueryArea(), ioskit::Rect{});
}

TEST_F(KeyboardDelegateTest, RotationHidesAndRestoresTheInputWithoutFinishingIt)
{
    KeyboardShow(0, true, false, false, false, "x", "");
    SettleKeyboard();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();

    // Takes effect at once: the toolbar leaves its superview and the field gives up focus with no
    // turn of the run loop.
    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(keyboard.IsRotating());
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), nullptr);
    EXPECT_FALSE(keyboard.GetTextField().IsFirstResponder());
    KeyboardDelegate::FinishReorientation();
    EXPECT_FALSE(keyboard.IsRotating());
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), controller->GetView().get());
    EXPECT_TRUE(keyboard.GetTextField().IsFirstResponder());
    // Lets the deferred work of hiding and showing run out before the checks, since none of it may
    // mark the input as done or cancelled.
    SettleKeyboard();
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_FALSE(keyboard.GetFieldToolbar().IsHidden());

    // Without an active keyboard nothing turns.
    KeyboardHide();
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(keyboard.IsRotating());
}

TEST_F(KeyboardDelegateTest, ShowingAgainReplacesTheOldInputAndSetTextWorksOnEverySystem)
{
    KeyboardShow(0, true, false, false, false, "first", "");
    SettleKeyboard();
    // Shown over a keyboard that is still up, and in the other mode, so the single-line toolbar
    // has to leave the view and the new input must not start out as done.
    KeyboardShow(0, true, true, false, false, "second", "");
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_EQ(keyboard.GetFieldToolbar().Superview(), nullptr);
    EXPECT_EQ(KeyboardGetText(), "second");

    for (const char* version : {"7.1", "8.2"})
    {
        SCOPED_TRACE(version);
        config.device.systemVersion = version;
        ioskit::HostConfig changed = config;
        // Only the system version changes; the keyboard shown above stays in use, so
        // KeyboardSetText is tried on the same text view under both versions.
        ioskit::ConfigureHost(changed);
        // The last two bytes are one accented letter in UTF-8, so the text comes back unchanged
        // only if it is converted as UTF-8 both ways.
        KeyboardSetText("replaced \xC3\xA9");
        EXPECT_EQ(KeyboardGetText(), "replaced \xC3\xA9");
        EXPECT_EQ(keyboard.GetTextView().Text(), "replaced \xC3\xA9");
    }
}

TEST_F(KeyboardDelegateTest, OnlyOneDelegateIsEverMade)
{
    LogCapture capture;
    KeyboardDelegate::Initialize();
    KeyboardDelegate* first = KeyboardDelegate::Existing();
    ASSERT_NE(first, nullptr);
    // The first Initialize must be silent, so the message counted below can come only from the
    // second.
    EXPECT_TRUE(capture.Texts().empty());
    KeyboardDelegate::Initialize();
    EXPECT_EQ(KeyboardDelegate::Existing(), first);
    EXPECT_EQ(capture.Count("[KeyboardDelegate Initialize] called after creating keyboard"), 1);

    { KeyboardDelegate second; }
    EXPECT_EQ(capture.Count("You can have only one instance of KeyboardDelegate"), 1);
    // The extra delegate has been destroyed by now; neither its construction nor its destruction
    // may replace or clear the registered one.
    EXPECT_EQ(&KeyboardDelegate::Instance(), first);
}
