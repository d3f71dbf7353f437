// AdsFixture: a shell test with an ads folder, a window whose root controller is the game's, and a trace of the
// engine calls the ad classes make.
#pragma once

#include "kits/ios/AdPageViewController.h"
#include "kits/ios/AdServer.h"
#include "kits/ios/Screen.h"
#include "kits/ios/Touch.h"
#include "kits/ios/Window.h"
#include "kits/ios/tests/AdFolderFixture.h"
#include "shell/TavixViewControllerBase.h"
#include "shell/tests/ShellFixture.h"

#include <string>
#include <vector>

// Gives each test a clean ad setup and a readable record of what the ad code asks of the engine.
// SetUp swaps some engine calls and app facts for lambdas that append to one trace, then shows a
// window with a portrait root controller. A test writes a schedule into the folder, moves the run
// loop's clock, taps the screen and compares the trace. The trace is a static that outlives each
// test, so SetUp has to clear it.
inline std::vector<std::string>& AdCallTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

class AdsFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because root and the calls and facts copied below are not set up
        // here.
        ShellFixture::SetUp();
        AdCallTrace().clear();
        folder = root + "/Ads";
        std::filesystem::create_directories(folder);
        ioskit::AdServer::Shared().Reset();
        ioskit::TouchScreen::Main().Reset();

        // The table is copied, changed and set back whole, so entries not replaced here keep their
        // current functions.
        EngineCalls calls = GetEngineCalls();
        calls.setPlayerPaused = [](bool paused) { AdCallTrace().push_back(paused ? "pause" : "resume"); };
        calls.signalBannerWasClicked = [] { AdCallTrace().push_back("banner clicked"); };
        calls.signalBannerWasLoaded = [] { AdCallTrace().push_back("banner loaded"); };
        calls.signalInterstitialWasLoaded = [] { AdCallTrace().push_back("interstitial loaded"); };
        calls.setViewTouchProcessing = [](ioskit::View* view, int32_t mode) {
            // Touch modes go to the shared record with their view, not to the trace. A clear is
            // stored as -100 in the same list, which keeps sets and clears in call order.
            RecordedEngineCalls().touchModes.emplace_back(view, mode);
        };
        calls.clearViewTouchProcessing = [](ioskit::View* view) {
            RecordedEngineCalls().touchModes.emplace_back(view, -100);
        };
        SetEngineCalls(calls);
        AppControllerFacts facts = GetAppControllerFacts();
        // The pointer is read when the fact is asked for, so this can be installed before the
        // controller exists.
        facts.rootViewController = [] { return s_RootController; };
        facts.updateOrientationFromController = [](ioskit::ViewController& controller) {
            AdCallTrace().push_back(&controller == s_RootController ? "orientation from root" : "orientation from other");
        };
        SetAppControllerFacts(facts);

        window = std::make_shared<ioskit::Window>(ioskit::Screen::Main().Bounds());
        rootController = std::make_shared<TavixPortraitOnlyViewController>();
        // Set before the window receives the controller, so a query made while it is being
        // installed or shown already finds it.
        s_RootController = rootController.get();
        window->SetRootViewController(rootController);
        window->MakeKeyAndVisible();
    }

    void TearDown() override
    {
        window.reset();
        rootController.reset();
        // The static owns nothing; left set, it would point at a destroyed controller.
        s_RootController = nullptr;
        ioskit::TouchScreen::Main().Reset();
        ioskit::AdServer::Shared().Reset();
        ShellFixture::TearDown();
    }

    void Schedule(const std::string& text) { ioskit_test::ConfigureAdFolder(folder, text); }

    // Runs turns until the clock has reached the time.
    void RunUntil(double seconds)
    {
        bool reached = false;
        // Takes an absolute run loop time: at 2.0, RunUntil(5.0) schedules a 3 second delay. The
        // turn limit makes a stuck clock fail the test instead of hanging it.
        ioskit::RunLoop::Main().PerformAfterDelay(seconds - ioskit::RunLoop::Main().Now(), [&] { reached = true; });
        for (int turn = 0; turn < 10000 && !reached; ++turn)
            ioskit::RunLoop::Main().RunTurns(1);
        ASSERT_TRUE(reached);
    }
    void RunFor(double seconds) { RunUntil(ioskit::RunLoop::Main().Now() + seconds); }

    void Tap(ioskit::Point point)
    {
        const double now = ioskit::RunLoop::Main().Now();
        // Both reports are made at once; only the second timestamp is 0.05 later, and the clock
        // itself does not move.
        ioskit::TouchScreen::Main().Report(ioskit::FingerReport{0, ioskit::TouchPhase::Began, point}, now);
        ioskit::TouchScreen::Main().Report(ioskit::FingerReport{0, ioskit::TouchPhase::Ended, point}, now + 0.05);
    }
    void TapCloseButton()
    {
        const ioskit::Rect& close = ioskit::kAdCloseButtonFrame;
        Tap(ioskit::Point{close.origin.x + close.size.width * 0.5, close.origin.y + close.size.height * 0.5});
    }

    std::string folder;
    std::shared_ptr<ioskit::Window> window;
    std::shared_ptr<TavixPortraitOnlyViewController> rootController;
    // Static because lambdas without captures must reach it; inline lets the header define it.
    static inline ioskit::ViewController* s_RootController = nullptr;
};
