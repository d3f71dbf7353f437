// AdsOverGame: a turn-end observer makes the ads once the root view exists and shows the interstitial's first load.
#include "shell/AdsOverGame.h"

#include "kits/ios/AdServer.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/View.h"
#include "shell/EngineCalls.h"
#include "shell/TavixADBanner.h"
#include "shell/TavixInterstitialAd.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Runs the launch-time ads from one shared state that a turn-end observer polls. StartAdsOverGame
// stores the options and registers the observer. Each turn end then calls StartWhenEngineRuns,
// which waits for the engine, the root view and the root controller, makes the requested ads once,
// and from then on only watches the interstitial until it has been shown. Termination drops both
// ads.
struct AdsState
{
    AdsLaunchOptions options;
    bool started = false;
    bool interstitialShown = false;
    bool loadSeen = false;
    unsigned long long framesAtLoad = 0;  // frames run when the first load was seen
    std::unique_ptr<TavixADBanner> banner;
    std::unique_ptr<TavixInterstitialAd> interstitial;
};

AdsState& State()
{
    // Never deleted, so no static destructor tears the ads down at exit; the termination observer
    // releases them instead.
    static AdsState* state = new AdsState();
    return *state;
}

unsigned long long FramesRun()
{
    const AdsLaunchOptions& options = State().options;
    return options.framesRun != nullptr ? static_cast<unsigned long long>(options.framesRun()) : 0ull;
}

void StartWhenEngineRuns()
{
    AdsState& state = State();
    if (state.started)
    {
        // The player shows the first ad that loads, once a frame has delivered its loaded event to scripts; later
        // ones (auto-reload) only reach scripts.
        if (state.interstitial == nullptr || state.interstitialShown || state.interstitial->view() == nullptr ||
            !state.interstitial->view()->IsLoaded())
            return;
        // The count is taken at the first turn end that finds the ad loaded, and showing waits for
        // a higher one. Seen loaded at 40 frames, the ad is shown at the first turn end that finds
        // 41 or more.
        if (!state.loadSeen)
        {
            state.loadSeen = true;
            state.framesAtLoad = FramesRun();
            return;
        }
        if (FramesRun() > state.framesAtLoad)
        {
            state.interstitialShown = true;
            std::fprintf(stderr, "tavix-player: showing the interstitial after %llu frames\n", FramesRun());
            state.interstitial->show();
        }
        return;
    }
    const AppControllerFacts& facts = GetAppControllerFacts();
    if (facts.isEngineReady == nullptr || !facts.isEngineReady())
        return;
    std::shared_ptr<ioskit::View> root = facts.rootView != nullptr ? facts.rootView() : nullptr;
    ioskit::ViewController* rootController = facts.rootViewController != nullptr ? facts.rootViewController() : nullptr;
    // Returning before started is set lets the next turn end try again.
    if (root == nullptr || rootController == nullptr)
        return;
    // Stays true after termination has reset the ads, so a late turn end makes no new ones.
    state.started = true;
    if (state.options.banner)
    {
        state.banner = TavixADBanner::initWithParent(*root, state.options.bannerLayout, state.options.bannerType);
        state.banner->showBanner(true);
        std::fprintf(stderr, "tavix-player: ad banner shown after %llu frames at host clock %.6f s\n", FramesRun(),
                     ioskit::RunLoop::Main().Now());
    }
    if (state.options.interstitial)
    {
        state.interstitial = TavixInterstitialAd::initWithController(*rootController, state.options.interstitialAutoReload);
        std::fprintf(stderr, "tavix-player: interstitial made after %llu frames at host clock %.6f s\n", FramesRun(),
                     ioskit::RunLoop::Main().Now());
    }
}
} // namespace

std::string ParseAdBannerOption(const char* value, AdsLaunchOptions& options)
{
    const char* end = value + std::strlen(value);
    const char* comma = std::find(value, end, ',');
    int32_t layout = 0;
    // from_chars stops at the first character that is not part of the number, so parsed must land
    // on the comma or the end. "3,medium" gives layout 3 and type 1, while "3x", "-2" and an empty
    // value are refused.
    const auto [parsed, error] = std::from_chars(value, comma, layout);
    if (error != std::errc() || parsed != comma || layout < -1)
        return "--ad-banner needs LAYOUT[,medium] with a layout code of -1 or more";
    int32_t type = 0;
    if (comma != end)
    {
        // A bare trailing comma leaves an empty word here and is refused too.
        if (std::strcmp(comma + 1, "medium") != 0)
            return "--ad-banner needs LAYOUT[,medium] with a layout code of -1 or more";
        type = 1;
    }
    // Written only after the checks have passed, so a refused value leaves the options untouched.
    options.banner = true;
    options.bannerLayout = layout;
    options.bannerType = type;
    return std::string();
}

bool ConfigureAdsFolder(const AdsLaunchOptions& options, std::string& outError)
{
    ioskit::AdServer::Shared().Reset();
    if (options.folder.empty())
        return true;
    return ioskit::AdServer::Shared().Configure(options.folder, outError);
}

void StartAdsOverGame(const AdsLaunchOptions& options)
{
    // Stored before the observer is added, because the turn-end code reads its options from the
    // state.
    State().options = options;
    if (!options.banner && !options.interstitial)
        return;
    ioskit::RunLoop::Main().AddTurnEndObserver([] { StartWhenEngineRuns(); });
    // Gone before the views and the engine: their delegates and touch routes are taken back first.
    ioskit::NotificationCenter::Default().AddObserver("UIApplicationWillTerminateNotification", nullptr,
                                                      [](const ioskit::Notification&) {
                                                          State().banner.reset();
                                                          State().interstitial.reset();
                                                      });
}
