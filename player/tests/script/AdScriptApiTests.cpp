// TavixEngine.ADBannerView and ADInterstitialAd over the player's bridge: the ad signals mark their events, and the
// next frame's pending-event step raises each subscribed script event once.
#include "player/PlayerBridge.h"

#include "player/PlayerModuleCalls.h"
#include "scripting/ScriptingManager.h"
#include "scripting/script/ADBannerView.h"
#include "scripting/script/ADInterstitialAd.h"
#include "player/tests/script/FrameLoopScriptFixture.h"


#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TavixEngine::ADBannerView;
using TavixEngine::ADInterstitialAd;
using TavixEngine::BannerWasClickedDelegate;
using TavixEngine::BannerWasLoadedDelegate;
using TavixEngine::InterstitialWasLoadedDelegate;

// Follows an ad signal from the player's bridge to script subscribers. A signal such as
// AdBannerLoaded just marks its event; RunFrame later raises the marked events, and the subscribed
// functions write to gTrace, so its contents give both what ran and in which order. The fixture
// adds a line of its own to the trace from a module call made after the pending events in each
// frame. The script events are static and outlive a test, so they are emptied before and after.
std::vector<std::string> gTrace;

void OnClicked() { gTrace.push_back("clicked"); }
void OnLoaded() { gTrace.push_back("loaded"); }
void OnLoadedAgain() { gTrace.push_back("loaded again"); }
void OnInterstitial() { gTrace.push_back("interstitial"); }

class AdScriptApiTest : public FrameLoopScriptTest
{
protected:
    void SetUp() override
    {
        FrameLoopScriptTest::SetUp();
        gTrace.clear();
        PlayerModuleCalls calls;
        // Marks the end of the pending-event step in the trace. It is written in a frame without
        // ad events too, which proves that the frame ran.
        calls.completeIOSAsyncOperation = [] { gTrace.push_back("after the pending events"); };
        SetPlayerModuleCalls(calls);
        // The module calls and the static events are global, so both are set to a known state here
        // and given back in TearDown.
        ClearSubscribers();
    }

    void TearDown() override
    {
        ClearSubscribers();
        SetPlayerModuleCalls({});
        FrameLoopScriptTest::TearDown();
    }

    static void ClearSubscribers()
    {
        ADBannerView::onBannerWasClicked = nullptr;
        ADBannerView::onBannerWasLoaded = nullptr;
        ADInterstitialAd::onInterstitialWasLoaded = nullptr;
    }
};

// The engine looks these classes and methods up itself; a lookup that failed would leave a null
// class or an empty method, and the events could not be raised.
TEST_F(AdScriptApiTest, TheEngineFindsTheThreeStaticMethods)
{
    const CommonScriptingClasses& classes = GetScriptingManager()->GetCommonClasses();
    EXPECT_NE(classes.adBannerView, nullptr);
    EXPECT_NE(classes.adInterstitialAd, nullptr);
    EXPECT_FALSE(classes.adBannerView_FireBannerWasClicked.IsEmpty());
    EXPECT_FALSE(classes.adBannerView_FireBannerWasLoaded.IsEmpty());
    EXPECT_FALSE(classes.adInterstitialAd_FireInterstitialWasLoaded.IsEmpty());
}

TEST_F(AdScriptApiTest, EachMarkedEventRunsItsSubscribersOnceAtTheNextFrame)
{
    // Two subscribers on one event, to show that both run and in the order they were added.
    ADBannerView::add_onBannerWasLoaded(BannerWasLoadedDelegate::WrapNative(&OnLoaded));
    ADBannerView::add_onBannerWasLoaded(BannerWasLoadedDelegate::WrapNative(&OnLoadedAgain));
    ADBannerView::add_onBannerWasClicked(BannerWasClickedDelegate::WrapNative(&OnClicked));
    ADInterstitialAd::add_onInterstitialWasLoaded(InterstitialWasLoadedDelegate::WrapNative(&OnInterstitial));

    // Two loads and a click before the frame: nothing runs inside the signals.
    AdBannerLoaded();
    // The click is signalled between the two loads yet comes out first, so the step's fixed order
    // decides, not the order of the signals.
    AdBannerActionFinished();
    // The second load adds nothing: an event is marked, not counted.
    AdBannerLoaded();
    EXPECT_TRUE(gTrace.empty());
    RunFrame();
    // In the step's order: clicked, then loaded (both subscribers, in the order added), once each.
    EXPECT_EQ(gTrace, (std::vector<std::string>{"clicked", "loaded", "loaded again", "after the pending events"}));

    gTrace.clear();
    InterstitialAdLoaded();
    RunFrame();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"interstitial", "after the pending events"}));
    gTrace.clear();
    // No signal since the last frame: delivery has cleared the mark, so the interstitial isn't
    // raised again.
    RunFrame();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"after the pending events"}));
}

TEST_F(AdScriptApiTest, ARemovedSubscriberIsNotCalled)
{
    // The delegate is kept in a variable because the removal below must name the one that was
    // added.
    BannerWasLoadedDelegate* loaded = BannerWasLoadedDelegate::WrapNative(&OnLoaded);
    ADBannerView::add_onBannerWasLoaded(loaded);
    ADBannerView::add_onBannerWasLoaded(BannerWasLoadedDelegate::WrapNative(&OnLoadedAgain));
    ADBannerView::remove_onBannerWasLoaded(loaded);
    AdBannerLoaded();
    // With no subscriber the event is delivered to nobody, and nothing fails.
    AdBannerActionFinished();
    // The click marked above has no subscriber and leaves no line in the trace.
    RunFrame();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"loaded again", "after the pending events"}));
}

} // namespace
