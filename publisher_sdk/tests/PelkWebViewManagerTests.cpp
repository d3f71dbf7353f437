// The portal web-view manager on virtual time: the start-up once, the refresh timer's ticks and their reload rules,
// the attempts, the fingerprints, the cache-warming view and the later load its fetch serves, pause and resume.
// Offline in the suite's process; the online suite runs in a process of its own whose reachability host is its
// local portal server.
#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkWebView.h"
#include "publisher_sdk/PelkWebViewDelegate.h"
#include "publisher_sdk/PelkWebViewManager.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/URLCache.h"
#include "kits/ios/URLConnection.h"
#include "kits/ios/UserDefaults.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// A line counts once however often it holds the text, and the match is by substring. A prefix such
// as "reloadAttempt=" therefore counts attempts of every number, while "reloadAttempt=1" would
// also match a tenth attempt; the tests stay below that.
size_t CountLines(const std::vector<std::string>& log, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : log)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// A portal's controller that only holds the view open.
struct QuietController : pelk::PelkWebViewHost
{
    void close() override {}
    void updateMenuButtonVisibility(bool) override {}
    void updateLoaderVisibility(bool) override {}
    void updateChatTextFieldVisibility(bool) override {}
    void handleNativeTextEntryMessage(const std::optional<pelk::PelkUtils::Json>&) override {}
    std::optional<std::string> target() const override { return std::nullopt; }
    void setTarget(const std::optional<std::string>&) override {}
};

// Shared ground for the offline and online tests. A test moves the virtual clock to an offset from
// start and then counts log lines. The counts are cumulative, so an expected number covers
// everything logged since the log was last cleared, not just the latest step.
class PelkWebViewManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        WriteSdkFile("blank.html", "<html><title>blank</title></html>");
        WriteSdkFile("error.html", "<html><title>offline</title></html>");
        // Taken last, so the offsets passed to RunTo are measured from the test body and not from
        // the loop's absolute time.
        start = ioskit::RunLoop::Main().Now();
    }
    void TearDown() override
    {
        // The manager goes first, so that no timer tick can start a new load while the loop is run
        // below to drain the old ones. The base fixture is torn down last, once the loop has had
        // its turns.
        pelk::PelkWebViewManager::resetForTesting();
        // The cancelled transfers leave the host's loading before the next test's loop starts.
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 5,
                                         [] { return ioskit::RunningURLConnectionCount() == 0; });
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 1);
        SdkTestFixture::TearDown();
    }
    // Runs the main loop to the virtual time start + seconds.
    void RunTo(double seconds) { ioskit::RunLoop::Main().RunUntil(start + seconds); }
    size_t Count(const std::string& text) { return CountLines(Log(), text); }

    double start = 0;
};

// The first call decides: had the second call's false been taken, persistenceDisabled() would be
// true and the start-up line would be logged twice.
TEST_F(PelkWebViewManagerTest, ASecondStartUpDoesNothingWhateverItsFlag)
{
    pelk::PelkWebViewManager::startup(true);
    pelk::PelkWebViewManager::startup(false);
    EXPECT_FALSE(pelk::PelkWebViewManager::persistenceDisabled());
    EXPECT_EQ(Count("Starting WebViewManager"), 1u);
    // The start-up makes no view: the first tick does.
    EXPECT_EQ(pelk::PelkWebViewManager::sharedWebView(), nullptr);
}

TEST_F(PelkWebViewManagerTest, OfflineTicksAt5sAndEvery300sCountSixAttemptsThenReloadOnlyByTheRules)
{
    // The whole schedule below rests on this. With a connection the first tick would load the
    // panel, and the attempts would be reset instead of climbing to six.
    ASSERT_FALSE(pelk::PelkUtils::connected());
    pelk::PelkWebViewManager::startup(true);
    const std::string attempt = "Panel has not loaded, attempting a reload, reloadAttempt=";
    // The times 4.9 and 5.1 bracket the tick at 5 s, which shows that it comes neither early nor
    // late. The pair 304.9 and 305.1 does the same for a tick of the 300 s interval.
    RunTo(4.9);
    EXPECT_EQ(Count(attempt), 0u);
    RunTo(5.1);
    EXPECT_EQ(Count(attempt + "1"), 1u);
    EXPECT_EQ(Count("Not warming cache due to not being connected"), 1u);
    RunTo(304.9);
    EXPECT_EQ(Count(attempt), 1u);
    // Six attempts at 5, 305, ..., 1505; then every tick reaches the age rule, which reloads while no refresh has
    // started a load yet (offline, none ever does).
    RunTo(1505.1);
    EXPECT_EQ(Count(attempt), 6u);
    EXPECT_EQ(Count(attempt + "6"), 1u);
    EXPECT_EQ(pelk::PelkWebViewManager::reloadAttempts(), 6);
    // Two more ticks pass, at 1805 and 2105. The attempts stay at six and each tick logs an age
    // reload instead. The warming refusal is logged by every tick, so it stands at 6 + 2 = 8.
    RunTo(2105.1);
    EXPECT_EQ(Count(attempt), 6u);
    EXPECT_EQ(Count("Reloading WebView, needsReload=0"), 2u);
    EXPECT_EQ(Count("Not warming cache due to not being connected"), 8u);
}

TEST_F(PelkWebViewManagerTest, DelayMovesTheFirstTickTo30s)
{
    // Called before the start-up, so the timer is made with the longer first wait. Only the first
    // tick moves: the second comes 300 s after it, at 330, not at 305.
    pelk::PelkWebViewManager::delay();
    pelk::PelkWebViewManager::startup(true);
    RunTo(29.9);
    EXPECT_EQ(Count("reloadAttempt="), 0u);
    RunTo(30.1);
    EXPECT_EQ(Count("reloadAttempt=1"), 1u);
    RunTo(330.1);
    EXPECT_EQ(Count("reloadAttempt=2"), 1u);
}

TEST_F(PelkWebViewManagerTest, NonPersistentTicksNeverCountAttempts)
{
    pelk::PelkWebViewManager::startup(false);
    EXPECT_TRUE(pelk::PelkWebViewManager::persistenceDisabled());
    // Covers the ticks at 5, 305 and 605. Without persistence each goes straight to the age rule,
    // hence three reload lines and no attempts.
    RunTo(605.1);
    EXPECT_EQ(Count("reloadAttempt="), 0u);
    EXPECT_EQ(pelk::PelkWebViewManager::reloadAttempts(), 0);
    EXPECT_EQ(Count("Reloading WebView, needsReload=0"), 3u);
}

TEST_F(PelkWebViewManagerTest, PauseHoldsTheTicksAndResumeBringsTheMissedOneAsOne)
{
    pelk::PelkWebViewManager::startup(true);
    RunTo(5.1);
    pelk::PelkWebViewManager::pauseScheduledTasks();
    // The repeated pause, like the repeated resume below, must change nothing: each is logged
    // once, and one resume is enough to undo two pauses.
    pelk::PelkWebViewManager::pauseScheduledTasks();
    // The ticks due at 305, 605 and 905 fall in the pause. Resuming delivers a single tick for the
    // three, so the attempts end at 1 + 1 = 2 and not at 4.
    RunTo(1000);
    EXPECT_TRUE(pelk::PelkWebViewManager::timerPaused());
    EXPECT_EQ(Count("reloadAttempt="), 1u);
    EXPECT_EQ(Count("Pause WebViewManager"), 1u);
    pelk::PelkWebViewManager::resumeScheduledTasks();
    pelk::PelkWebViewManager::resumeScheduledTasks();
    RunTo(1001);
    EXPECT_FALSE(pelk::PelkWebViewManager::timerPaused());
    EXPECT_EQ(Count("Resume WebViewManager"), 1u);
    EXPECT_EQ(Count("reloadAttempt="), 2u);
}

TEST_F(PelkWebViewManagerTest, FingerprintsAndTheDelayAndTheViewlessCalls)
{
    EXPECT_FALSE(pelk::PelkWebViewManager::panelNeedsReload());
    // A latest fingerprint alone proves nothing, since the panel's current one is still unknown. A
    // reload needs both to be known and to differ, as with fp-1 against fp-2 below.
    pelk::PelkWebViewManager::setLatestPanelFingerprint(std::string("fp-2"));
    EXPECT_FALSE(pelk::PelkWebViewManager::panelNeedsReload());
    pelk::PelkWebViewManager::setFingerprints(std::string("fp-2"), std::string("fp-2"));
    EXPECT_FALSE(pelk::PelkWebViewManager::panelNeedsReload());
    pelk::PelkWebViewManager::setFingerprints(std::string("fp-1"), std::string("fp-2"));
    EXPECT_TRUE(pelk::PelkWebViewManager::panelNeedsReload());
    pelk::PelkWebViewManager::setReloadDelayMinutes(45);
    // The delay is set in minutes and kept in seconds: 45 * 60 = 2700.
    EXPECT_EQ(pelk::PelkWebViewManager::reloadDelaySeconds(), 2700.0);
    EXPECT_EQ(Count("Setting WebView reload delay to 45 minutes"), 1u);
    // Without a view these do nothing.
    pelk::PelkWebViewManager::destroyWebView();
    pelk::PelkWebViewManager::broadcastCharacterToken();
    pelk::PelkWebViewManager::broadcastAppState("app-background", false);
    EXPECT_EQ(pelk::PelkWebViewManager::sharedWebView(), nullptr);
}

TEST_F(PelkWebViewManagerTest, TheDelegateMakesTheViewAsThePersistenceSays)
{
    pelk::PelkWebViewManager::startup(false);
    auto warm = pelk::PelkWebViewManager::delegate(true);
    ASSERT_NE(dynamic_cast<pelk::PelkCacheWarmerDelegate*>(warm.get()), nullptr);
    auto warmView = pelk::PelkWebViewManager::sharedWebView();
    EXPECT_TRUE(warmView->cacheWarmer());
    // The frame's width tells the two kinds of view apart: 1 for a warming view, 2 for the
    // portal's own.
    EXPECT_EQ(warmView->Frame().size.width, 1.0f);
    // While a warm-up is under way, asking again for a warming delegate returns the running one
    // and starts no second view.
    EXPECT_EQ(pelk::PelkWebViewManager::delegate(true), warm);
    // The portal's opening replaces a warm-up with a fresh view of its own.
    auto open = pelk::PelkWebViewManager::delegate(false);
    // The test still holds the old delegate, so a new one cannot reuse its address and the
    // comparison of pointers is meaningful.
    EXPECT_NE(open, warm);
    EXPECT_EQ(dynamic_cast<pelk::PelkCacheWarmerDelegate*>(open.get()), nullptr);
    EXPECT_FALSE(pelk::PelkWebViewManager::sharedWebView()->persistent());
    EXPECT_EQ(pelk::PelkWebViewManager::sharedWebView()->Frame().size.width, 2.0f);
    // A warm-up's failed load ends it too.
    pelk::PelkWebViewManager::createWebView(true);
    auto warmer = pelk::PelkWebViewManager::delegate(true);
    ioskit::Error refused{"URLErrorDomain", -1004, "refused"};
    warmer->WebViewDidFailLoadWithError(*pelk::PelkWebViewManager::sharedWebView(), refused);
    EXPECT_EQ(pelk::PelkWebViewManager::sharedWebView(), nullptr);
    EXPECT_EQ(Count("CacheManager: Load Failed"), 1u);
    ioskit::RunLoop::Main().RunTurns(2);
}

// The portal host for the online suite: the panel page, its GETs counted. One server for the process: the SDK's
// reachability monitor is made once, with the first test's host.
class PortalServer
{
public:
    PortalServer()
    {
        // Handlers run on the server's threads while the test reads from its own, so the list is
        // guarded by the mutex and the flag is atomic.
        server.Get("/mobile_api", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // A request without the header is recorded as an empty string, so the list's size
                // counts all GETs of the panel, and each entry tells whether that load asked to
                // bypass caches.
                gets.push_back(request.get_header_value("Cache-Control"));
            }
            if (cacheable)
                response.set_header("Cache-Control", "max-age=600");
            response.set_content("<html><title>panel</title><script type=\"text/x-tavix-page\">\n"
                                 "after 0 navigate initialized:##sendToApp##{}\n</script></html>",
                                 "text/html");
        });
        server.Get("/", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
        // Binding before the thread starts makes the port known by the time the constructor
        // returns, so Origin() can be used at once. A port picked by the system avoids clashes
        // with other processes.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~PortalServer()
    {
        // A stop that came before the thread had begun to listen could be missed, and join would
        // then wait forever. The wait is bounded at 2000 * 5 ms, about ten seconds.
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        thread.join();
    }
    std::vector<std::string> Gets()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return gets;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        gets.clear();
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::vector<std::string> gets;
    // The panel page lets caches keep it for ten minutes.
    std::atomic<bool> cacheable{false};
};

class PelkWebViewManagerOnlineTest : public PelkWebViewManagerTest
{
protected:
    static void SetUpTestSuite() { portal = new PortalServer(); }
    static void TearDownTestSuite()
    {
        delete portal;
        portal = nullptr;
    }
    void SetUp() override
    {
        PelkWebViewManagerTest::SetUp();
        portal->Clear();
        // The host must be in the settings before the first question about the connection below,
        // because the monitor keeps the host it is made with.
        ioskit::UserDefaults::Standard().SetString("sdk.reachability_host", portal->Origin());
        ioskit::UserDefaults::Standard().SetObject(pelk::kProductionHostSetting, ioskit::Value(portal->Origin()));
        pelk::setDomain("127.0.0.1:" + std::to_string(portal->port));
        // Both clocks have to move: the sleep gives the real network time to answer, and the short
        // run of the loop lets the result be delivered. 500 rounds allow about five seconds on
        // each.
        for (int tries = 0; tries < 500 && !pelk::PelkUtils::connected(); ++tries)
        {
            ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(pelk::PelkUtils::connected());
        ClearLog();
        // Waiting for the connection has used up virtual time, so the base fixture's start is out
        // of date. Left as it was, RunTo(5.1) could end before the first tick.
        start = ioskit::RunLoop::Main().Now();
    }
    void TearDown() override
    {
        // The server outlives the test, so its flag is put back, and the shared cache is emptied
        // so that a page kept by one test cannot answer the next one's load.
        portal->cacheable = false;
        ioskit::URLCache::Shared().RemoveAllCachedResponses();
        pelk::setDomain("");
        PelkWebViewManagerTest::TearDown();
    }
    static PortalServer* portal;
};
PortalServer* PelkWebViewManagerOnlineTest::portal = nullptr;

TEST_F(PelkWebViewManagerOnlineTest, PersistentTicksLoadTheSleepRouteThenReloadByFingerprintAndAge)
{
    pelk::PelkWebViewManager::startup(true);
    RunTo(5.1);
    auto view = pelk::PelkWebViewManager::sharedWebView();
    ASSERT_NE(view, nullptr);
    // The deadline lies well before the tick at 305, so only the first tick's load can satisfy
    // this.
    ioskit::RunLoop::Main().RunUntil(start + 20, [&] { return view->panelLoaded(); });
    ASSERT_TRUE(view->panelLoaded());
    EXPECT_EQ(view->Document().url, pelk::PelkUtils::pelkSleepEntryPoint());
    EXPECT_EQ(portal->Gets(), std::vector<std::string>{"max-age=0"});
    EXPECT_TRUE(view->persistent());
    EXPECT_TRUE(view->IsHidden());
    // The view's first words: the character token, then the page's config.
    ASSERT_FALSE(view->Transcript().empty());

    EXPECT_EQ(pelk::PelkWebViewManager::reloadAttempts(), 1);
    RunTo(305.1);
    // The loaded panel resets the count its first load took.
    EXPECT_EQ(Count("Panel is loaded, resetting reload attempt count"), 1u);
    EXPECT_EQ(pelk::PelkWebViewManager::reloadAttempts(), 0);
    EXPECT_EQ(Count("Ignoring cache sync request, too soon"), 1u);
    // Still one GET: the second tick found the panel loaded, its fingerprints unremarkable and its
    // age too low, so it fetched nothing.
    EXPECT_EQ(portal->Gets().size(), 1u);

    // The server knows a newer panel: the next tick reloads it.
    pelk::PelkWebViewManager::setFingerprints(std::string("fp-1"), std::string("fp-2"));
    RunTo(605.1);
    // The tick only starts the reload; the server sees the GET later, so the loop runs on until it
    // is recorded.
    ioskit::RunLoop::Main().RunUntil(start + 620, [&] { return portal->Gets().size() == 2; });
    EXPECT_EQ(Count("Reloading WebView, needsReload=1"), 1u);
    EXPECT_EQ(portal->Gets().size(), 2u);

    // A delay of 0 reloads at every tick that reaches the age rule.
    pelk::PelkWebViewManager::setFingerprints(std::string("fp-2"), std::string("fp-2"));
    pelk::PelkWebViewManager::setReloadDelayMinutes(0);
    // Covers the ticks at 905 and 1205. With no delay both reload, which takes the GETs from 2 to
    // 4.
    RunTo(1205.1);
    ioskit::RunLoop::Main().RunUntil(start + 1220, [&] { return portal->Gets().size() == 4; });
    EXPECT_EQ(Count("Reloading WebView, needsReload=0"), 2u);
    EXPECT_EQ(portal->Gets().size(), 4u);

    // While the portal is open the ticks do nothing.
    view->attach(std::make_shared<QuietController>());
    RunTo(1505.1);
    EXPECT_EQ(Count("Not warming WebView cache since WebView is attached"), 1u);
    view->detach();
}

TEST_F(PelkWebViewManagerOnlineTest, TheCacheWarmerLoadsTheEntryRouteOnceAndIsDestroyedAfterIt)
{
    pelk::PelkWebViewManager::startup(false);
    RunTo(5.1);
    // A missing view alone would not prove a finished warm-up, since there is none before the
    // first tick either. The recorded GET shows that the warmer did fetch.
    ioskit::RunLoop::Main().RunUntil(start + 30, [&] { return pelk::PelkWebViewManager::sharedWebView() == nullptr &&
                                                              !portal->Gets().empty(); });
    EXPECT_EQ(pelk::PelkWebViewManager::sharedWebView(), nullptr);
    EXPECT_EQ(portal->Gets(), std::vector<std::string>{"max-age=0"});
    EXPECT_EQ(Count("CacheManager: Finished Loading " + pelk::PelkUtils::pelkEntryPoint()), 1u);
    // The page's message inside the warming view reached nothing.
    EXPECT_EQ(Count("SPA initialized"), 0u);
    EXPECT_EQ(pelk::PelkWebViewManager::reloadAttempts(), 0);
}

TEST_F(PelkWebViewManagerOnlineTest, TheWarmersFetchServesThePortalsLaterLoadFromTheSharedCache)
{
    // Set before the start-up, because the header has to be on the warmer's only fetch for its
    // answer to be kept. The warmer's own max-age=0 forces that fetch to the server but does not
    // stop the answer from being stored.
    portal->cacheable = true;
    ioskit::URLCache::Shared().RemoveAllCachedResponses();
    pelk::PelkWebViewManager::startup(false);
    RunTo(5.1);
    ioskit::RunLoop::Main().RunUntil(start + 30, [&] { return pelk::PelkWebViewManager::sharedWebView() == nullptr &&
                                                              !portal->Gets().empty(); });
    ASSERT_EQ(portal->Gets(), std::vector<std::string>{"max-age=0"});
    EXPECT_TRUE(ioskit::URLCache::Shared().HasCachedResponse(pelk::PelkUtils::pelkEntryPoint()));

    // The portal opens: a fresh view whose home load allows caches, answered by what the warmer fetched.
    ASSERT_NE(pelk::PelkWebViewManager::delegate(false), nullptr);
    auto view = pelk::PelkWebViewManager::sharedWebView();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->persistent());
    view->attach(std::make_shared<QuietController>());
    ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 20, [&] { return view->panelLoaded(); });
    ASSERT_TRUE(view->panelLoaded());
    EXPECT_EQ(view->Document().title, "panel");
    EXPECT_EQ(view->Document().url, pelk::PelkUtils::pelkEntryPoint());
    // The count is still the warmer's one GET, so the page shown came from the cache. The message
    // count below is 1 for the same page loaded twice, as only the portal's view passes it on.
    EXPECT_EQ(portal->Gets().size(), 1u);
    EXPECT_EQ(Count("SPA initialized"), 1u);
    view->detach();
}
}
