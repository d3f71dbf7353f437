// Tests of TavixInterstitialAd: the loaded event, the present state with the player's pause and resume, the reload
// after failures, unloads and finished actions, and what dealloc takes back.
#include "shell/TavixInterstitialAd.h"

#include "shell/tests/AdsFixture.h"

namespace
{
class TavixInterstitialAdTest : public AdsFixture
{
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        SetInterstitialPresentState(kInterstitialIdle);
        ioskit_test::WriteSolidPng(folder + "/full.png", 4, 6, 10, 20, 30);
    }
    void TearDown() override
    {
        SetInterstitialPresentState(kInterstitialIdle);
        AdsFixture::TearDown();
    }
};

TEST_F(TavixInterstitialAdTest, ShowPausesWhileTheMainViewIsGoneAndResumesWhenItIsBack)
{
    Schedule("latency 0.4\ninterstitial full.png\n");
    const double start = ioskit::RunLoop::Main().Now();
    auto ad = TavixInterstitialAd::initWithController(*rootController, false);
    RunUntil(start + 0.39);
    EXPECT_TRUE(AdCallTrace().empty());
    RunUntil(start + 0.4);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"interstitial loaded"}));
    AdCallTrace().clear();

    // The presentation takes the main view away at once (animations are off): state 1, then 2 with the pause.
    std::vector<int32_t> states;
    ioskit::NotificationCenter::Default().AddObserver(kTavixMainViewWillDisappear, nullptr,
                                                      [&](const ioskit::Notification&) {
                                                          states.push_back(GetInterstitialPresentState());
                                                      });
    ad->show();
    EXPECT_EQ(states, (std::vector<int32_t>{kInterstitialPresenting}));
    EXPECT_EQ(GetInterstitialPresentState(), kInterstitialEnginePaused);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"pause"}));
    ASSERT_NE(rootController->PresentedViewController(), nullptr);

    TapCloseButton();
    EXPECT_EQ(GetInterstitialPresentState(), kInterstitialIdle);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"pause", "resume", "orientation from root"}));
    // Without auto-reload nothing is held until reloadAD.
    EXPECT_EQ(ad->view(), nullptr);
    RunFor(2.0);
    EXPECT_EQ(AdCallTrace().size(), 3u);
    ad->reloadAD();
    ASSERT_NE(ad->view(), nullptr);
    RunFor(0.4);
    EXPECT_EQ(AdCallTrace().back(), "interstitial loaded");
}

TEST_F(TavixInterstitialAdTest, TheMainViewsAppearanceOutsideAShowLeavesThePlayerAlone)
{
    Schedule("latency 0.4\ninterstitial full.png\n");
    auto ad = TavixInterstitialAd::initWithController(*rootController, false);
    // Another screen over the game: state 0, so neither pause nor resume.
    ASSERT_TRUE(rootController->PresentViewController(std::make_shared<ioskit::ViewController>(), false));
    ASSERT_TRUE(rootController->DismissViewController(false));
    EXPECT_TRUE(AdCallTrace().empty());
    EXPECT_EQ(GetInterstitialPresentState(), kInterstitialIdle);
    // Appearance in state 1 does not resume; disappearance in state 2 does not pause again.
    SetInterstitialPresentState(kInterstitialPresenting);
    ad->viewWillAppear(ioskit::Notification{});
    EXPECT_TRUE(AdCallTrace().empty());
    SetInterstitialPresentState(kInterstitialEnginePaused);
    ad->viewDidDisappear(ioskit::Notification{});
    EXPECT_TRUE(AdCallTrace().empty());
}

TEST_F(TavixInterstitialAdTest, AutoReloadLoadsANewAdAfterTheActionAndAfterAnUnload)
{
    Schedule("latency 0.4\nlifetime 30\ninterstitial full.png\n");
    auto ad = TavixInterstitialAd::initWithController(*rootController, true);
    RunFor(0.4);
    ad->show();
    TapCloseButton();
    // A new ad, loading (its address may be the old one's, freed just before): it answers after the latency.
    ASSERT_NE(ad->view(), nullptr);
    EXPECT_FALSE(ad->view()->IsLoaded());
    AdCallTrace().clear();
    RunFor(0.4);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"interstitial loaded"}));

    // Not shown for its lifetime: it unloads, and the new ad loads after the latency.
    AdCallTrace().clear();
    RunFor(30.0);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"orientation from root"}));
    ASSERT_NE(ad->view(), nullptr);
    EXPECT_FALSE(ad->view()->IsLoaded());
    RunFor(0.4);
    EXPECT_EQ(AdCallTrace(), (std::vector<std::string>{"orientation from root", "interstitial loaded"}));

    // Without auto-reload an unload leaves no ad.
    auto once = TavixInterstitialAd::initWithController(*rootController, false);
    RunFor(0.4 + 30.0);
    EXPECT_EQ(once->view(), nullptr);
}

TEST_F(TavixInterstitialAdTest, AFailedLoadPrintsAndLoadsANewAdAfterTheLatency)
{
    Schedule("latency 0.5\nfill no\n");
    const double start = ioskit::RunLoop::Main().Now();
    auto ad = TavixInterstitialAd::initWithController(*rootController, false);
    testing::internal::CaptureStdout();
    RunUntil(start + 1.75);
    const std::string printed = testing::internal::GetCapturedStdout();
    // One failure per latency (at 0.5, 1.0 and 1.5 s): the reload answers later, never inside the call.
    const std::string line = "ADInterstitialAd error: Ad inventory unavailable\n";
    EXPECT_EQ(printed, line + line + line);
    ASSERT_NE(ad->view(), nullptr);
    EXPECT_TRUE(AdCallTrace().empty()) << "no failure reaches scripts";
}

TEST_F(TavixInterstitialAdTest, DeallocStopsObservingTheMainViewAndReleasesTheAd)
{
    Schedule("latency 0.4\ninterstitial full.png\n");
    const size_t observersBefore = ioskit::NotificationCenter::Default().ObserverCount();
    auto ad = TavixInterstitialAd::initWithController(*rootController, true);
    EXPECT_EQ(ioskit::NotificationCenter::Default().ObserverCount(), observersBefore + 2);
    ad.reset();
    EXPECT_EQ(ioskit::NotificationCenter::Default().ObserverCount(), observersBefore);
    SetInterstitialPresentState(kInterstitialPresenting);
    ASSERT_TRUE(rootController->PresentViewController(std::make_shared<ioskit::ViewController>(), false));
    RunFor(1.0);
    EXPECT_TRUE(AdCallTrace().empty()) << "neither the pause nor the load of a released ad";
    EXPECT_EQ(GetInterstitialPresentState(), kInterstitialPresenting);
}
} // namespace
