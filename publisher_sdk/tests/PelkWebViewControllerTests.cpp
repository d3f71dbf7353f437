// Tests of the portal's view controller: the frames of its views from the view's bounds and the toolbar image's
// height, the game's logo override, the orientation override, the keyboard layout and its messages to the page.
#include "publisher_sdk/PelkWebViewController.h"

#include "publisher_sdk/PelkButton.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/tests/PortalTestFixture.h"

#include "kits/ios/ActivityIndicatorView.h"
#include "kits/ios/Button.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/Screen.h"
#include "kits/ios/SystemKeyboard.h"

#include <gtest/gtest.h>

using pelk::PelkWebViewController;
using pelk::PelkUtils::Json;

namespace pelk_test
{
// The page's messages from the app in the view's transcript, by name, from the entry at `from` on.
inline std::vector<Json> PageMessages(const ioskit::WebView& view, const std::string& name, size_t from = 0)
{
    std::vector<Json> messages;
    // The name is matched together with its quotes, so asking for one message cannot pick up
    // another whose name merely begins the same way.
    const std::string head = "try{iosOmbrast('" + name + "', ";
    const std::string tail = ");}catch(e){}";
    const auto& transcript = view.Transcript();
    for (size_t i = from; i < transcript.size(); ++i)
    {
        const std::string& text = transcript[i].text;
        // The length check protects the subtraction below: the sizes are unsigned, and a text
        // shorter than head and tail together would wrap to a huge count.
        if (transcript[i].kind == "evaluate" && text.rfind(head, 0) == 0 && text.size() >= head.size() + tail.size())
            messages.push_back(Json::parse(text.substr(head.size(), text.size() - head.size() - tail.size())));
    }
    return messages;
}
}

namespace
{
// The size of the controller's view under the fixture. The first test asserts it, and the expected
// frames are worked out from it.
constexpr double kWidth = 480.0;
constexpr double kHeight = 320.0;
constexpr double kToolbar = 40.0;  // the toolbar background image's height

// Tests either build a bare controller with Make() to look at its views, or open the whole portal
// with OpenWithField() when messages to the page matter. Keyboard changes come from the simulated
// system keyboard or, for positions a test wants to choose itself, from posted notifications. The
// usual pattern is to note the transcript's size, act, and count the messages from there on.
class PelkWebViewControllerTest : public pelk_test::PortalTestFixture
{
protected:
    std::shared_ptr<PelkWebViewController> Make()
    {
        // The button is the controller's responder. Keeping it in a member lets it live on after
        // this function returns.
        button = pelk::PelkButton::createButton(32);
        return PelkWebViewController::initWithResponder(button);
    }

    // The portal opened over the game with its text field shown at the frame.
    std::shared_ptr<PelkWebViewController> OpenWithField(const Json& bounds)
    {
        StartSdk();
        pelk::PelkMobile::shared().openPelladromeWindow("profile");
        std::shared_ptr<PelkWebViewController> controller = pelk::PelkMobile::shared().getButton()->webViewController();
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_NE(controller, nullptr);
        Json update = {{"visible", true}, {"bounds", bounds}, {"max_length", 5}, {"native_send_button", true}};
        // The field has to be visible for the keyboard tests: with a hidden one the controller
        // sends no resize and no keyboard size.
        controller->handleNativeTextEntryMessage(update);
        return controller;
    }

    // Posts the notification by itself, with the end frame as its one entry, and raises no
    // keyboard. This lets a test put the keyboard where it likes, for example floating in
    // mid-screen.
    static void PostKeyboard(const char* name, const ioskit::Rect& end)
    {
        ioskit::Value::DictionaryType info;
        info[ioskit::kKeyboardFrameEndUserInfoKey] = ioskit::RectToValue(end);
        ioskit::NotificationCenter::Default().Post(name, nullptr, ioskit::Value::Dictionary(std::move(info)));
    }

    std::shared_ptr<pelk::PelkButton> button;
};

TEST_F(PelkWebViewControllerTest, TheViewsTakeTheFramesOfTheBoundsAndTheToolbarHeight)
{
    const std::shared_ptr<PelkWebViewController> controller = Make();
    EXPECT_EQ(PelkWebViewController::toolbarHeight(), float(kToolbar));
    const std::shared_ptr<ioskit::View> view = controller->GetView();
    ASSERT_EQ(view->Bounds(), ioskit::MakeRect(0, 0, kWidth, kHeight));
    const auto& views = view->Subviews();
    // The counts are asserted before any indexing, since the indices used below rely on this order
    // and would run past the end of a shorter list.
    ASSERT_EQ(views.size(), 6u);  // content, toolbar, left and right borders, spinner, the hidden text view
    const auto& content = controller->contentView();
    ASSERT_EQ(views[0], content);
    const auto& inContent = content->Subviews();
    ASSERT_EQ(inContent.size(), 4u);  // web view, bottom border, text field, send button
    const auto& toolbar = views[1]->Subviews();
    ASSERT_EQ(toolbar.size(), 4u);  // background, logo, close, menu
    struct Case
    {
        const char* name;
        const ioskit::View* view;
        ioskit::Rect frame;
    };
    const double contentHeight = kHeight - kToolbar;
    // Each frame is in its parent's coordinates. The web view starts at 0, 0 although the content
    // it lies in starts at 4, 40, and the bottom border at 280 - 4 = 276 ends level with the
    // content. The logo's corner is 240 - 45 = 195 and 20 - 15 = 5.
    const Case cases[] = {
        {"content", content.get(), ioskit::MakeRect(4, kToolbar, kWidth - 8, contentHeight)},
        {"web view", inContent[0].get(), ioskit::MakeRect(0, 0, kWidth - 8, contentHeight)},
        {"bottom border", inContent[1].get(), ioskit::MakeRect(0, contentHeight - 4, kWidth - 8, 4)},
        {"toolbar", views[1].get(), ioskit::MakeRect(0, 0, kWidth, kToolbar)},
        {"toolbar background", toolbar[0].get(), ioskit::MakeRect(0, 0, kWidth, kToolbar)},
        // The logo (90 x 30) centred on the toolbar.
        {"logo", toolbar[1].get(), ioskit::MakeRect(kWidth / 2 - 45, kToolbar / 2 - 15, 90, 30)},
        {"close", toolbar[2].get(), ioskit::MakeRect(kWidth - 40, 0, 40, 36)},
        {"menu", toolbar[3].get(), ioskit::MakeRect(0, 0, 36, 32)},
        {"left border", views[2].get(), ioskit::MakeRect(0, kToolbar, 4, kHeight - kToolbar)},
        {"right border", views[3].get(), ioskit::MakeRect(kWidth - 4, kToolbar, 4, kHeight - kToolbar)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.view->Frame(), c.frame);
    }
    // The three borders are separate views in two different parents, so each is checked for the
    // same dark red.
    for (const ioskit::View* border : {inContent[1].get(), views[2].get(), views[3].get()})
    {
        EXPECT_FLOAT_EQ(border->BackgroundColor().red, 0.65f);
        EXPECT_FLOAT_EQ(border->BackgroundColor().green, 0.0f);
        EXPECT_FLOAT_EQ(border->BackgroundColor().alpha, 1.0f);
    }
    EXPECT_FLOAT_EQ(view->BackgroundColor().red, 229.0f / 255.0f);
    EXPECT_EQ(controller->loadingSpinner().get(), views[4].get());
    // The spinner is centred on the area below the toolbar and not on the whole view: (320 + 40) /
    // 2 = 180 down, where the view's own middle would be 160.
    EXPECT_EQ(controller->loadingSpinner()->Center(), (ioskit::Point{kWidth / 2, (kHeight + kToolbar) / 2}));
    EXPECT_TRUE(controller->loadingSpinner()->IsHidden());
    // Comparing pointers ties the accessors to the positions in the view tree that the counts
    // above describe.
    EXPECT_EQ(controller->nativeTextField().get(), inContent[2].get());
    EXPECT_TRUE(controller->nativeTextField()->IsHidden());
    EXPECT_TRUE(controller->nativeSendButton()->IsHidden());
    EXPECT_TRUE(controller->dummyTextField()->IsHidden());
    // The images of the SDK bundle: background 10, logo 20, close 30, menu 40 (disabled 50).
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[0]), 10);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[1]), 20);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[2]), 30);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[3]), 40);
    // Disabling the menu swaps its image, so the red value goes from 40 to 50.
    controller->updateMenuButtonVisibility(false);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[3]), 50);
    controller->updateLoaderVisibility(true);
    EXPECT_FALSE(controller->loadingSpinner()->IsHidden());
}

TEST_F(PelkWebViewControllerTest, TheGamesCustomLogoReplacesTheSdksButNotTheCloseOrMenuImages)
{
    // All three files are there before Make() builds the views. The ones for close and menu are
    // planted to show that they are ignored.
    for (const char* name : {"toolbar-logo", "toolbar-close", "toolbar-menu"})
        pelk_test::WritePortalPng(bundlePath + "/pelladrome-custom-" + name + ".png", 60, 20, 200);
    // The background can be replaced as well, and its height of 24 becomes the toolbar's height,
    // which moves everything laid out below it.
    pelk_test::WritePortalPng(bundlePath + "/pelladrome-custom-toolbar-background.png", 5, 24, 210);
    const std::shared_ptr<PelkWebViewController> controller = Make();
    EXPECT_EQ(PelkWebViewController::toolbarHeight(), 24.0f);
    const auto& toolbar = controller->GetView()->Subviews()[1]->Subviews();
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[0]), 210);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[1]), 200);
    // The logo keeps its own size of 60 x 20 and is centred anew: 240 - 30 = 210 across and 12 -
    // 10 = 2 down.
    EXPECT_EQ(toolbar[1]->Frame(), ioskit::MakeRect(kWidth / 2 - 30, 12 - 10, 60, 20));
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[2]), 30);
    EXPECT_EQ(pelk_test::ContentRed(*toolbar[3]), 40);
    // The content starts where the lower toolbar ends and gains the difference: 320 - 24 = 296
    // high in place of 280.
    EXPECT_EQ(controller->contentView()->Frame(), ioskit::MakeRect(4, 24, kWidth - 8, kHeight - 24));
}

TEST_F(PelkWebViewControllerTest, TheOrientationOverrideTable)
{
    struct Case
    {
        const char* setting;  // null: no setting
        uint64_t mask;
        bool autorotates;
        bool portrait, upsideDown, landscapeLeft, landscapeRight;  // the older per-orientation answers
    };
    // The mask has one bit per orientation: 2 portrait, 4 upside down, 8 landscape right, 16
    // landscape left. So 24 is both landscapes and 6 both portraits. An unknown word gives 0,
    // which means no override. Of these rows just "portrait" switches autorotation off;
    // "landscape" allows a single direction too, yet keeps it on.
    const Case cases[] = {
        {"landscape", 16, true, false, false, true, false},
        {"landscapeSensor", 24, true, false, false, true, true},
        {"portrait", 2, false, true, false, false, false},
        {"portraitSensor", 6, true, true, true, false, false},
        {"", 0, true, true, true, true, true},
        {"sideways", 0, true, true, true, true, true},
        {nullptr, 0, true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        // The SDK is reset for each row, so a setting from the row before cannot linger, above all
        // in the last row, which sets none.
        pelk::PelladromeAPI::resetForTesting();
        Json settings = SdkSettings();
        // A null row leaves the key out of the settings instead of storing a null under it.
        if (c.setting)
            settings["panel_orientation_override"] = c.setting;
        pelk::PelladromeAPI::initialize(1, "k", settings);
        const std::shared_ptr<PelkWebViewController> controller = Make();
        EXPECT_EQ(controller->orientationOverrideMask(), c.mask);
        // With a mask of 0 the controller answers as a plain ViewController does, so the expected
        // value is taken from one and not written out.
        EXPECT_EQ(controller->SupportedInterfaceOrientations(),
                  c.mask != 0 ? uint32_t(c.mask) : ioskit::ViewController().SupportedInterfaceOrientations());
        EXPECT_EQ(controller->ShouldAutorotate(), c.autorotates);
        using O = ioskit::InterfaceOrientation;
        EXPECT_EQ(controller->ShouldAutorotateToInterfaceOrientation(O::Portrait), c.portrait);
        EXPECT_EQ(controller->ShouldAutorotateToInterfaceOrientation(O::PortraitUpsideDown), c.upsideDown);
        EXPECT_EQ(controller->ShouldAutorotateToInterfaceOrientation(O::LandscapeLeft), c.landscapeLeft);
        EXPECT_EQ(controller->ShouldAutorotateToInterfaceOrientation(O::LandscapeRight), c.landscapeRight);
        // An unknown orientation is accepted in every row, even where the mask allows a single
        // direction.
        EXPECT_TRUE(controller->ShouldAutorotateToInterfaceOrientation(O::Unknown));
        EXPECT_TRUE(controller->PrefersStatusBarHidden());
    }
}

TEST_F(PelkWebViewControllerTest, AHiddenFieldMakesEveryKeyboardChangeResetTheContentAndSendNothing)
{
    const std::shared_ptr<PelkWebViewController> controller = OpenWithField(Json{{"x", 10}, {"y", 20}, {"w", 200}, {"h", 30}});
    controller->handleNativeTextEntryMessage(Json{{"visible", false}});
    ASSERT_TRUE(controller->nativeTextField()->IsHidden());
    const auto view = controller->delegate()->webView();
    const size_t from = view->Transcript().size();
    const ioskit::Rect docked = ioskit::MakeRect(0, kHeight - 100, kWidth, 100);
    // The keyboard is announced first, so that the frame changes below arrive while it counts as
    // showing.
    PostKeyboard(ioskit::kKeyboardWillShowNotification, docked);
    for (const char* name : {ioskit::kKeyboardWillChangeFrameNotification, ioskit::kKeyboardDidChangeFrameNotification})
    {
        // The content is squeezed to 50 by hand before each notification. Left at full height, it
        // would look the same whether the controller reset it or did nothing.
        controller->contentView()->SetFrame(ioskit::MakeRect(4, kToolbar, kWidth - 8, 50));
        PostKeyboard(name, docked);
        // The full height returns although the docked keyboard covers the lowest 100 points: with
        // the field hidden there is nothing to make room for.
        EXPECT_EQ(controller->contentView()->Frame(), ioskit::MakeRect(4, kToolbar, kWidth - 8, kHeight - kToolbar));
    }
    EXPECT_TRUE(pelk_test::PageMessages(*view, "resize", from).empty());
    EXPECT_TRUE(pelk_test::PageMessages(*view, "keyboard-size", from).empty());
}

TEST_F(PelkWebViewControllerTest, ADockedKeyboardShrinksTheContentOnArrivalAndItGrowsBackAsTheKeyboardLeaves)
{
    const std::shared_ptr<PelkWebViewController> controller = OpenWithField(Json{{"x", 10}, {"y", 20}, {"w", 200}, {"h", 30}});
    const auto view = controller->delegate()->webView();
    const size_t from = view->Transcript().size();
    // Focus brings up the simulated keyboard, and its first notifications arrive before this call
    // returns; the next two checks look at that moment.
    controller->nativeTextField()->BecomeFirstResponder();
    // The will-change notification of the arrival changes nothing: the content shrinks once the keyboard is up.
    EXPECT_EQ(controller->contentView()->Frame().size.height, kHeight - kToolbar);
    EXPECT_TRUE(controller->keyboardShowing());
    // Lets the arrival finish, so that the did-change notification has come and the keyboard has
    // its final frame.
    RunFor(1.0);
    const ioskit::Rect keyboard = ioskit::SystemKeyboard::Main().Frame();
    ASSERT_GT(keyboard.size.height, 0.0);
    // The keyboard must end at the view's lower edge to count as docked; otherwise its height
    // would be taken as 0 and the content would not shrink.
    ASSERT_EQ(keyboard.MaxY(), kHeight);
    // The keyboard's height comes off the content's full 280 points; one 100 high, say, would
    // leave 180.
    const double shrunk = kHeight - kToolbar - keyboard.size.height;
    EXPECT_EQ(controller->contentView()->Frame(), ioskit::MakeRect(4, kToolbar, kWidth - 8, shrunk));
    const std::vector<Json> resizes = pelk_test::PageMessages(*view, "resize", from);
    ASSERT_EQ(resizes.size(), 1u);
    // The page gets its own rectangle, so x and y are 0 and not the content's 4 and 40.
    EXPECT_EQ(resizes[0], (Json{{"x", 0.0}, {"y", 0.0}, {"width", kWidth - 8}, {"height", shrunk}, {"rotated", false}}));
    const std::vector<Json> sizes = pelk_test::PageMessages(*view, "keyboard-size", from);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (Json{{"width", keyboard.size.width}, {"height", keyboard.size.height}}));

    // The keyboard leaves: the content grows back on the will-change notification, with one resize and no size.
    const size_t before = view->Transcript().size();
    controller->nativeTextField()->ResignFirstResponder();
    // Checked before any time passes: growing does not wait for the keyboard to be gone, as
    // shrinking waits for it to be up.
    EXPECT_EQ(controller->contentView()->Frame(), ioskit::MakeRect(4, kToolbar, kWidth - 8, kHeight - kToolbar));
    RunFor(1.0);
    const std::vector<Json> grown = pelk_test::PageMessages(*view, "resize", before);
    // Still one message after the whole departure, so the did-change at its end must not send a
    // second resize.
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0]["height"], kHeight - kToolbar);
    EXPECT_TRUE(pelk_test::PageMessages(*view, "keyboard-size", before).empty());
}

TEST_F(PelkWebViewControllerTest, AnUndockedKeyboardCountsAsHeightZeroAndARotationSendsRotated)
{
    const std::shared_ptr<PelkWebViewController> controller = OpenWithField(Json{{"x", 0}, {"y", 0}, {"w", 50}, {"h", 20}});
    const auto view = controller->delegate()->webView();
    // Marks the keyboard as showing, already in its floating position from 100 to 220.
    PostKeyboard(ioskit::kKeyboardWillShowNotification, ioskit::MakeRect(0, 100, kWidth, 120));
    const size_t from = view->Transcript().size();
    // A height of 100 is set by hand, so that growing to 280 or staying put can be told apart in
    // the next two steps.
    controller->contentView()->SetFrame(ioskit::MakeRect(4, kToolbar, kWidth - 8, 100));
    // Its bottom (220) is not the view's: height 0, the content would grow, which a did-change does not do.
    PostKeyboard(ioskit::kKeyboardDidChangeFrameNotification, ioskit::MakeRect(0, 100, kWidth, 120));
    EXPECT_EQ(controller->contentView()->Frame().size.height, 100.0);
    // The same frame again, but as a will-change: this one may grow the content, from 100 to 280,
    // and accounts for the single resize counted below.
    PostKeyboard(ioskit::kKeyboardWillChangeFrameNotification, ioskit::MakeRect(0, 100, kWidth, 120));
    EXPECT_EQ(controller->contentView()->Frame().size.height, kHeight - kToolbar);
    const std::vector<Json> resizes = pelk_test::PageMessages(*view, "resize", from);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0]["rotated"], false);

    const size_t turned = view->Transcript().size();
    controller->WillRotateToInterfaceOrientation(ioskit::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_TRUE(controller->rotating());
    // The field is made transparent for the turn, not hidden, so its visible state, on which the
    // keyboard handling depends, is untouched.
    EXPECT_EQ(controller->nativeTextField()->Alpha(), 0.0);
    controller->DidRotateFromInterfaceOrientation(ioskit::InterfaceOrientation::Portrait);
    EXPECT_FALSE(controller->rotating());
    EXPECT_EQ(controller->nativeTextField()->Alpha(), 1.0);
    const std::vector<Json> rotated = pelk_test::PageMessages(*view, "resize", turned);
    ASSERT_EQ(rotated.size(), 1u);
    // The content has the same 472 x 280 as before, yet a resize goes out: after a rotation the
    // page is told regardless, and the flag gives the reason.
    EXPECT_EQ(rotated[0], (Json{{"x", 0.0}, {"y", 0.0}, {"width", kWidth - 8}, {"height", kHeight - kToolbar},
                                {"rotated", true}}));
}

TEST_F(PelkWebViewControllerTest, ThePagesCloseReachesTheButtonOnce)
{
    StartSdk();
    pelk::PelkMobile::shared().openPelladromeWindow("");
    const auto button = pelk::PelkMobile::shared().getButton();
    // This pointer keeps the controller alive after the button has let go of it, which the second
    // close() below needs.
    const std::shared_ptr<PelkWebViewController> controller = button->webViewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->isOpen());
    controller->close();
    // Closing takes time to finish; the button drops its controller by the end of it.
    RunFor(1.0);
    EXPECT_EQ(button->webViewController(), nullptr);
    EXPECT_FALSE(controller->isOpen());
    // Emptied here so that the check below sees warnings from the second close() alone. Closing a
    // portal that is already closed must be silent.
    ClearLog();
    controller->close();
    EXPECT_TRUE(SdkWarnings().empty());
}
}

namespace
{
TEST_F(PelkWebViewControllerTest, TheApplicationStatesTellThePageWhetherThePortalIsOpen)
{
    StartSdk();
    pelk::PelkMobile::shared().openPelladromeWindow("profile");
    const auto controller = pelk::PelkMobile::shared().getButton()->webViewController();
    ASSERT_NE(controller, nullptr);
    // The view is fetched while the portal is open and held from here on, because the later
    // messages are read from its transcript after the portal has closed.
    const auto view = controller->delegate()->webView();
    RunFor(1.0);
    // Read from the start of the transcript, since the message may have been sent before this test
    // could note an index.
    const std::vector<Json> opened = pelk_test::PageMessages(*view, "panel-opened");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["panel-open"], true);
    size_t from = view->Transcript().size();
    // The SDK's handler is called directly, in place of a real change of the application's state.
    pelk::PelladromeAPI::applicationDidEnterBackgroundNotification();
    RunFor(1.0);
    std::vector<Json> states = pelk_test::PageMessages(*view, "app-background", from);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["panel-open"], true);

    pelk::PelkMobile::shared().closePelladromeWindow();
    RunFor(1.0);
    // The index is still the one from before the background message; filtering by name keeps the
    // two apart.
    const std::vector<Json> closed = pelk_test::PageMessages(*view, "panel-closed", from);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["panel-open"], false);
    // Noted anew after the closing, so that just the messages of the return to the foreground are
    // counted.
    from = view->Transcript().size();
    pelk::PelladromeAPI::applicationWillEnterForegroundNotification();
    RunFor(1.0);
    states = pelk_test::PageMessages(*view, "app-foreground", from);
    ASSERT_EQ(states.size(), 1u);
    // The page is still told of the state change after the portal has closed, and the flag now
    // says false.
    EXPECT_EQ(states[0]["panel-open"], false);
}
}
