// Tests of the floating button and the window control: the image by size, the one button at the idiom's default
// size, the turn before iOS 8, and the opening and closing of the portal over the game in each state.
#include "publisher_sdk/PelkButton.h"

#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkMobile.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkWebViewController.h"
#include "publisher_sdk/PelladromeTavixWrapper.h"
#include "publisher_sdk/tests/PortalTestFixture.h"

#include "kits/ios/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using pelk::PelkButton;
using pelk::PelkMobile;

namespace
{
class PelkButtonTest : public pelk_test::PortalTestFixture
{
protected:
    void SetUp() override
    {
        PortalTestFixture::SetUp();
        pelk::setDebug(true);
    }

    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
        }));
    }

    // The button's tap: a touch that begins and ends inside it.
    static void Tap(ioskit::Button& button) { button.SendActions(ioskit::kControlEventTouchUpInside); }
};

TEST_F(PelkButtonTest, TheSizePicksTheImageOfItsSide)
{
    struct Case
    {
        int32_t size;
        int32_t side;
    };
    const Case cases[] = {{0, 32}, {-5, 32}, {32, 32}, {33, 48}, {48, 48}, {49, 64}, {64, 64}, {100, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(PelkButton::imageSideForSize(c.size), c.side);
        ClearLog();
        const std::shared_ptr<PelkButton> button = PelkButton::createButton(c.size);
        EXPECT_EQ(button->Frame(), ioskit::MakeRect(0, 0, c.side, c.side));
        // pelk32, pelk48 and pelk64 have the reds 60, 70 and 80.
        EXPECT_EQ(pelk_test::ContentRed(*button), 60 + (c.side - 32) / 16 * 10);
        EXPECT_EQ(CountLines("loading image pelk" + std::to_string(c.side)), 1u);
    }
}

TEST_F(PelkButtonTest, TheOneButtonTakesTheIdiomsDefaultSizeAndLaterSizesChangeNothing)
{
    struct Case
    {
        ioskit::DeviceIdiom idiom;
        int32_t side;
    };
    for (const Case& c : {Case{ioskit::DeviceIdiom::Phone, 32}, Case{ioskit::DeviceIdiom::Pad, 48}})
    {
        SCOPED_TRACE(c.side);
        PelkMobile::resetForTesting();
        Configure("8.2", c.idiom);
        ClearLog();
        EXPECT_EQ(PelkMobile::defaultButtonSize(), c.side);
        const std::shared_ptr<PelkButton> first = PelkMobile::shared().getButton();
        EXPECT_EQ(first->Frame().size, (ioskit::Size{double(c.side), double(c.side)}));
        EXPECT_EQ(PelkMobile::shared().getButton(64), first);
        EXPECT_EQ(PelkMobile::shared().pelkButton(100), first);
        EXPECT_EQ(first->Frame().size, (ioskit::Size{double(c.side), double(c.side)}));
        EXPECT_EQ(CountLines("creating button " + std::to_string(c.side)), 1u);
        EXPECT_EQ(CountLines("getbutton default, 64"), 1u);
    }
}

TEST_F(PelkButtonTest, AskingWhetherThePortalIsOpenMakesTheButtonAndAnswersFalse)
{
    ClearLog();
    EXPECT_FALSE(PelkMobile::shared().isWindowOpenIfMade());
    EXPECT_EQ(CountLines("creating button 32"), 0u);
    EXPECT_FALSE(PelkMobile::shared().isPelladromeWindowOpen());
    EXPECT_EQ(CountLines("creating button 32"), 1u);
    EXPECT_NE(PelkMobile::shared().getButton(), nullptr);
}

TEST_F(PelkButtonTest, BeforeIOS8TheButtonTurnsWithTheStatusBar)
{
    struct Case
    {
        const char* version;
        ioskit::InterfaceOrientation orientation;
        double angle;  // radians; the transform is (cos, sin, -sin, cos)
    };
    const double quarter = std::numbers::pi / 2.0;
    const Case cases[] = {
        {"8.0", ioskit::InterfaceOrientation::LandscapeRight, 0.0},
        {"9.0", ioskit::InterfaceOrientation::PortraitUpsideDown, 0.0},
        {"7.1", ioskit::InterfaceOrientation::Portrait, 0.0},
        {"7.1", ioskit::InterfaceOrientation::PortraitUpsideDown, std::numbers::pi},
        {"7.1", ioskit::InterfaceOrientation::LandscapeRight, quarter},
        {"7.1", ioskit::InterfaceOrientation::LandscapeLeft, -quarter},
    };
    ioskit::Application application(std::make_unique<ioskit::ApplicationDelegate>());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(static_cast<int>(c.orientation)));
        Configure(c.version, ioskit::DeviceIdiom::Phone);
        application.SetStatusBarOrientation(c.orientation);
        const std::shared_ptr<PelkButton> button = PelkButton::createButton(32);
        button->orientButtonToScreen();
        const ioskit::AffineTransform& turn = button->Transform();
        EXPECT_NEAR(turn.a, std::cos(c.angle), 1e-12);
        EXPECT_NEAR(turn.b, std::sin(c.angle), 1e-12);
        EXPECT_NEAR(turn.c, -std::sin(c.angle), 1e-12);
        EXPECT_NEAR(turn.d, std::cos(c.angle), 1e-12);
    }
}

// One table over the states the portal can be in when an open or a close arrives.
TEST_F(PelkButtonTest, OpeningAndClosingInEachState)
{
    StartSdk();
    const std::shared_ptr<PelkButton> button = PelkMobile::shared().getButton();
    const std::string opening = pelk::PELK_API_EVENT_OPENING_PELLADROME;
    const std::string closed = pelk::PELK_API_EVENT_CLOSED_PELLADROME;

    // Closed: a close only warns.
    ClearLog();
    PelkMobile::shared().closePelladromeWindow();
    EXPECT_EQ(SdkWarnings(), std::vector<std::string>{"PelkButton - webview controller never opened"});
    RunFor(1.0);
    EXPECT_TRUE(Events().empty());

    // Closed: the tap opens without a target, over the root controller, the button hidden.
    ClearLog();
    Tap(*button);
    EXPECT_EQ(CountLines("PelkButton - openWebView: (null)"), 1u);
    const std::shared_ptr<pelk::PelkWebViewController> controller = button->webViewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->target(), std::nullopt);
    EXPECT_EQ(root->PresentedViewController(), controller.get());
    EXPECT_TRUE(button->IsHidden());
    EXPECT_TRUE(button->isPanelOpen());
    EXPECT_TRUE(PelkMobile::shared().isWindowOpenIfMade());
    RunFor(1.0);
    EXPECT_EQ(Events(), std::vector<std::string>{opening});

    // Open: another open, from the tap or the wrapper, warns and changes nothing.
    for (int from = 0; from < 2; ++from)
    {
        ClearLog();
        if (from == 0)
            Tap(*button);
        else
            PelkMobile::shared().openPelladromeWindow("profile");
        EXPECT_EQ(SdkWarnings(),
                  std::vector<std::string>{"PelkButton - not displaying PelkWebViewController since it is already open"});
        EXPECT_EQ(button->webViewController(), controller);
        EXPECT_EQ(controller->target(), std::nullopt);
    }

    // Open: the close raises the closed event at once and shows the button; the dismissal's completion, a turn
    // later, cleans the controller up. Until then an open is refused.
    PelkMobile::shared().closePelladromeWindow();
    EXPECT_FALSE(button->IsHidden());
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(button->webViewController(), controller);
    ClearLog();
    PelkMobile::shared().openPelladromeWindow("during the closing");
    EXPECT_EQ(SdkWarnings(),
              std::vector<std::string>{"PelkButton - not displaying PelkWebViewController since it is already open"});
    RunFor(1.0);
    EXPECT_EQ(button->webViewController(), nullptr);
    EXPECT_EQ(controller->menuButton(), nullptr);
    EXPECT_EQ(controller->nativeTextField(), nullptr);
    EXPECT_FALSE(button->isPanelOpen());
    EXPECT_EQ(Events(), (std::vector<std::string>{opening, closed}));

    // Closed again: the wrapper's open passes the game's text, an empty one when it gave none.
    for (const char* target : {"profile", static_cast<const char*>(nullptr)})
    {
        ClearLog();
        pelk::TavixWrapper::OpenPelladrome(target);
        ASSERT_NE(button->webViewController(), nullptr);
        const std::string text = target ? target : "";
        EXPECT_EQ(CountLines("PelkButton - Received openWebView with target: " + text), 1u);
        EXPECT_EQ(CountLines("PelkButton - openWebView: " + text), 1u);
        pelk::TavixWrapper::ClosePelladrome();
        RunFor(1.0);
        EXPECT_EQ(button->webViewController(), nullptr);
    }
}

TEST_F(PelkButtonTest, WithNoRootThatCanPresentTheOpeningIsRolledBack)
{
    StartSdk();
    struct Case
    {
        const char* name;
        bool withRoot;
        bool rootPresenting;
    };
    const Case cases[] = {{"a window without a root controller", false, false},
                          {"a root that presents a page already", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PelkMobile::resetForTesting();
        MakeWindow(c.withRoot);
        if (!c.withRoot)
            window->AddSubview(std::make_shared<ioskit::View>(ioskit::MakeRect(0, 0, 10, 10)));
        if (c.rootPresenting) {
            ASSERT_TRUE(root->PresentViewController(std::make_shared<ioskit::ViewController>(), false));
        }
        {
            std::lock_guard<std::mutex> lock(eventsMutex);
            events.clear();
        }
        const std::shared_ptr<PelkButton> button = PelkMobile::shared().getButton();
        ClearLog();
        PelkMobile::shared().openPelladromeWindow("profile");
        EXPECT_EQ(button->webViewController(), nullptr);
        EXPECT_FALSE(button->IsHidden());
        EXPECT_FALSE(button->isPanelOpen());
        const std::vector<std::string> warnings = SdkWarnings();
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), "PelkButton - PelkWebViewController could not be presented, closing it");
        if (!c.withRoot) {
            EXPECT_EQ(warnings.front(), "PelkButton - next responder not a UIController.");
        }
        RunFor(1.0);
        // The engine paused for the opening hears the closing.
        EXPECT_EQ(Events(), (std::vector<std::string>{pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                                      pelk::PELK_API_EVENT_CLOSED_PELLADROME}));
    }
}

TEST_F(PelkButtonTest, TheRootIsTheFirstSubviewsControllerElseTheWindowsRoot)
{
    EXPECT_EQ(PelkButton::findRootViewController(), root.get());
    // A plain first view: its next responder is the window, whose root answers.
    MakeWindow(false);
    window->AddSubview(std::make_shared<ioskit::View>(ioskit::MakeRect(0, 0, 5, 5)));
    root = std::make_shared<ioskit::ViewController>();
    window->SetRootViewController(root);
    ASSERT_NE(window->Subviews().front().get(), root->GetView().get());
    EXPECT_EQ(PelkButton::findRootViewController(), root.get());
    MakeWindow(false);
    pelk::setDebug(true);
    ClearLog();
    EXPECT_EQ(PelkButton::findRootViewController(), nullptr);
    EXPECT_EQ(CountLines("Warning: unable to find root view controller"), 1u);
}
}

namespace
{
TEST_F(PelkButtonTest, OpensAndClosesFromTheButtonTheWrapperAndThePageWithinOneFrame)
{
    StartSdk();
    const std::shared_ptr<PelkButton> button = PelkMobile::shared().getButton();
    // One turn: the button's tap, the wrapper's open and close, the page's close, the tap again and the wrapper's
    // close; then the next turns.
    Tap(*button);
    pelk::TavixWrapper::OpenPelladrome("profile");
    std::shared_ptr<pelk::PelkWebViewController> first = button->webViewController();
    ASSERT_NE(first, nullptr);
    pelk::TavixWrapper::ClosePelladrome();
    first->close();
    Tap(*button);
    pelk::TavixWrapper::ClosePelladrome();
    pelk::TavixWrapper::OpenPelladrome("");
    RunFor(1.0);
    // The first controller was closed once; everything after it, while it was held, was refused or only warned.
    EXPECT_EQ(button->webViewController(), nullptr);
    EXPECT_FALSE(button->IsHidden());
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(Events(), (std::vector<std::string>{pelk::PELK_API_EVENT_OPENING_PELLADROME,
                                                  pelk::PELK_API_EVENT_CLOSED_PELLADROME}));
    // A hundred rounds in one turn leave it closed with as many openings as closings.
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events.clear();
    }
    for (int round = 0; round < 100; ++round)
    {
        pelk::TavixWrapper::OpenPelladrome("profile");
        if (round % 3 == 0)
            Tap(*button);
        PelkMobile::shared().closePelladromeWindow();
        RunFor(0.1);
    }
    RunFor(1.0);
    const std::vector<std::string> seen = Events();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pelk::PELK_API_EVENT_OPENING_PELLADROME), 100);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), pelk::PELK_API_EVENT_CLOSED_PELLADROME), 100);
    EXPECT_EQ(button->webViewController(), nullptr);
}
}
