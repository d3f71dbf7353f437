// Tests of the SDK core: one initialisation, its typed settings and address, the crash-report keys, the lifecycle
// lines, and the event channel driven from several threads.
#include "publisher_sdk/PelladromeAPI.h"

#include "publisher_sdk/PelkMessagingWrapper.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Application.h"
#include "kits/ios/ClassLookup.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/ReachabilityMonitor.h"
#include "kits/ios/URLCache.h"
#include "kits/ios/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using pelk::PelladromeAPI;
using pelk::PelkUtils::Json;

namespace
{
class PelladromeAPITest : public pelk_test::SdkTestFixture
{
protected:
    void TearDown() override
    {
        Release();
        PelladromeAPI::resetForTesting();
        ioskit::UnregisterClass(pelk::kCrashReporterClassName);
        ioskit::URLCache::Shared().Reset();
        SdkTestFixture::TearDown();
    }

    // Holds the work queue, so the start-up continuation (and with it the ready flag) waits for Release.
    void HoldWorkQueue()
    {
        m_Held = true;
        pelk::PelkUtils::runOnCoreDataThread([this] {
            std::unique_lock<std::mutex> lock(m_HoldMutex);
            m_HoldWake.wait(lock, [this] { return !m_Held; });
        });
    }

    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_HoldMutex);
            m_Held = false;
        }
        m_HoldWake.notify_all();
    }

    // The listener records each event and checks it runs on the main thread.
    pelk::ApiEventOperation Recorder()
    {
        return [this](const std::string& event) {
            EXPECT_TRUE(ioskit::RunLoop::IsMainThread());
            m_Received.push_back(event);
        };
    }

    void RunUntilReceived(size_t count)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [this, count] { return m_Received.size() >= count; });
    }

    void RunUntilReady()
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [] { return PelladromeAPI::ready(); });
        ASSERT_TRUE(PelladromeAPI::ready());
    }

    // Every task posted to the event queue so far, and what they posted in turn, has run: on virtual time the main
    // loop moves its clock only once no event task is in flight.
    static void DrainEvents()
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 1.0);
    }

    static size_t CountLines(const std::string& text)
    {
        size_t count = 0;
        for (const std::string& line : Log())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::mutex m_HoldMutex;
    std::condition_variable m_HoldWake;
    bool m_Held = false;
    std::vector<std::string> m_Received;
};

TEST_F(PelladromeAPITest, EventsRaisedBeforeReadyFollowTheReadyEventInTheirOrder)
{
    pelk::setDebug(true);
    HoldWorkQueue();
    PelladromeAPI::initialize(4242, "Key", Json::object());
    PelladromeAPI* api = PelladromeAPI::instance();
    ASSERT_NE(api, nullptr);
    api->setApiEventListener(Recorder());
    constexpr int kThreads = 8;
    constexpr int kEach = 125;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([api, t] {
            for (int i = 0; i < kEach; ++i)
                api->broadcastApiEvent("T" + std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Every event's task runs before the ready flag is set (the work queue is held): each writes its line.
    for (int spin = 0; spin < 100000 && CountLines("Queuing pre-ready event ") < kThreads * kEach; ++spin)
        std::this_thread::yield();
    ASSERT_EQ(CountLines("Queuing pre-ready event "), static_cast<size_t>(kThreads * kEach));
    // Nothing is delivered inside the raising calls or before the ready flag.
    EXPECT_TRUE(m_Received.empty());
    EXPECT_FALSE(PelladromeAPI::ready());
    Release();
    // The start-up raises one event of its own before the ready flag, after the threads' ones: the guest takes
    // its marker token.
    RunUntilReceived(2 + kThreads * kEach);
    ASSERT_EQ(m_Received.size(), static_cast<size_t>(2 + kThreads * kEach));
    EXPECT_EQ(m_Received[0], pelk::PELK_API_EVENT_READY);
    EXPECT_EQ(m_Received.back(), pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED);
    // Each thread's events arrive in the order it raised them.
    std::vector<int> next(kThreads, 0);
    for (size_t i = 1; i + 1 < m_Received.size(); ++i)
    {
        const std::string& event = m_Received[i];
        const int thread = std::stoi(event.substr(1, event.find(':') - 1));
        const int index = std::stoi(event.substr(event.find(':') + 1));
        ASSERT_EQ(index, next[thread]) << event;
        ++next[thread];
    }
    EXPECT_EQ(CountLines("Queuing pre-ready event "), static_cast<size_t>(kThreads * kEach + 1));
    EXPECT_EQ(CountLines("Broadcasting Queued Event "), static_cast<size_t>(kThreads * kEach + 1));
}

TEST_F(PelladromeAPITest, EventsHeldWithoutAListenerAreResentInOrderOrPolled)
{
    pelk::setDebug(true);
    PelladromeAPI::initialize(7, "k", Json::object());
    RunUntilReady();
    // The start-up's own pre-ready event is re-sent behind the ready event; it settles before the test's events.
    DrainEvents();
    PelladromeAPI* api = PelladromeAPI::instance();
    api->broadcastApiEvent("second");
    api->broadcastApiEvent("first");
    DrainEvents();
    // A listener that does not answer its operation counts as none: the events stay held.
    api->setApiEventListener(pelk::ApiEventOperation());
    api->broadcastApiEvent("third");
    DrainEvents();
    EXPECT_TRUE(m_Received.empty());
    ClearLog();
    api->setApiEventListener(Recorder());
    // The start-up's guest takes its marker token before the ready flag.
    const std::vector<std::string> expected = {pelk::PELK_API_EVENT_READY, pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
                                               "second", "first", "third"};
    RunUntilReceived(expected.size());
    EXPECT_EQ(m_Received, expected);
    std::vector<std::string> resent;
    const std::regex line(R"(PELK DEBUG <PelladromeAPI\.cpp:\(\d+\)> Sending saved event (.*) now that listener is set)");
    for (const std::string& text : Log())
    {
        std::smatch match;
        if (std::regex_match(text, match, line))
            resent.push_back(match[1]);
    }
    EXPECT_EQ(resent, expected);
    EXPECT_TRUE(api->pollEvents().empty());
}

TEST_F(PelladromeAPITest, PollingFirstTakesTheHeldEventsAndLeavesNothingToResend)
{
    PelladromeAPI::initialize(7, "k", Json::object());
    RunUntilReady();
    PelladromeAPI* api = PelladromeAPI::instance();
    DrainEvents();
    api->broadcastApiEvent("b");
    api->broadcastApiEvent("a");
    const std::vector<std::string> expected = {pelk::PELK_API_EVENT_READY, pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
                                               "b", "a"};
    EXPECT_EQ(api->pollEvents(), expected);
    EXPECT_TRUE(api->pollEvents().empty());
    api->setApiEventListener(Recorder());
    api->broadcastApiEvent("after");
    RunUntilReceived(1);
    EXPECT_EQ(m_Received, std::vector<std::string>{"after"});
}

TEST_F(PelladromeAPITest, TheFirstInitialisationHoldsAndTheKeyIsLowerCased)
{
    pelk::setDebug(true);
    Json settings = Json::object();
    settings["domain"] = "sdk.example.test";
    settings["debug"] = true;
    PelladromeAPI::initialize(4242, "MiXeDKey", settings);
    const std::vector<std::string> first = Log();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(std::regex_match(first[0], std::regex(R"(PELK DEBUG <PelladromeAPI\.cpp:\(\d+\)> Initializing Pelladrome API version 1\.3\.0\.0, gameId: 4242, domain: sdk\.example\.test)")))
        << first[0];
    Json other = Json::object();
    other["domain"] = "other.example.test";
    other["debug"] = false;
    PelladromeAPI::initialize(99, "OTHER", other);
    EXPECT_EQ(PelladromeAPI::gameId(), 4242);
    EXPECT_EQ(PelladromeAPI::apiKey(), "mixedkey");
    EXPECT_EQ(PelladromeAPI::pelkDomain(), "sdk.example.test");
    EXPECT_EQ(PelladromeAPI::pelkURL(), "https://sdk.example.test");
    EXPECT_TRUE(PelladromeAPI::debug());
    EXPECT_EQ(PelladromeAPI::settings(), settings);
    EXPECT_EQ(PelladromeAPI::panelOrientationOverride(), std::nullopt);
}

TEST_F(PelladromeAPITest, TheLoopbackStandInTakesTheServiceAddressScheme)
{
    struct Row
    {
        const char* address;
        const char* domain;
        const char* url;
    };
    const Row rows[] = {
        {"http://127.0.0.1:8123", "127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"http://127.0.0.1:8123", "localhost", "http://localhost"},
        {"http://127.0.0.1:8123", "sdk.example.test", "https://sdk.example.test"},
        {"https://127.0.0.1:8123", "127.0.0.1:8123", "https://127.0.0.1:8123"},
        {"ftp://127.0.0.1:8123", "127.0.0.1:8123", "https://127.0.0.1:8123"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.domain);
        ioskit::UserDefaults::Standard().SetObject(pelk::kProductionHostSetting, ioskit::Value(row.address));
        pelk::setDomain(row.domain);
        EXPECT_EQ(PelladromeAPI::pelkURL(), row.url);
    }
}

TEST_F(PelladromeAPITest, DisabledLeavesNoInstanceAndDeliversNothing)
{
    Json settings = Json::object();
    settings["enabled"] = false;
    PelladromeAPI::initialize(5, "k", settings);
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(PELK WARN <PelladromeAPI\.cpp:\(\d+\)> Pelladrome API disabled, ingnoring all calls)")))
        << lines[0];
    EXPECT_EQ(PelladromeAPI::instance(), nullptr);
    DrainEvents();
    ioskit::RunLoop::Main().RunTurns(3);
    EXPECT_FALSE(PelladromeAPI::ready());
    EXPECT_EQ(PelladromeAPI::gameId(), 0);
    EXPECT_EQ(PelladromeAPI::apiKey(), "");
    // A later initialisation with the SDK on changes nothing either.
    PelladromeAPI::initialize(6, "k", Json::object());
    EXPECT_EQ(PelladromeAPI::instance(), nullptr);
}

TEST_F(PelladromeAPITest, TypedSettingsFallBackToTheirDefaults)
{
    pelk::setDebug(true);
    ioskit::UserDefaults::Standard().SetObject(pelk::kProductionHostSetting,
                                               ioskit::Value(std::string("https://prod.example.test/api")));
    Json settings = Json::object();
    // Every typed setting of the wrong kind.
    settings["domain"] = 12;
    settings["debug"] = "no";
    settings["PELK_OPTION_DEBUG_WEBVIEW"] = "yes";
    settings["enabled"] = Json::array();
    settings["manage_shared_cache"] = "off";
    settings["panel_orientation_override"] = 3;
    PelladromeAPI::initialize(1, "k", settings);
    EXPECT_EQ(PelladromeAPI::pelkDomain(), "prod.example.test");
    EXPECT_TRUE(PelladromeAPI::debug());
    EXPECT_FALSE(PelladromeAPI::webViewDebug());
    ASSERT_NE(PelladromeAPI::instance(), nullptr);
    EXPECT_TRUE(PelladromeAPI::manageSharedCache());
    EXPECT_EQ(PelladromeAPI::panelOrientationOverride(), std::nullopt);
}

TEST_F(PelladromeAPITest, CrashReportKeysReachTheReporterOnlyWithTheOption)
{
    static std::vector<std::pair<std::string, std::string>> s_Calls;
    s_Calls.clear();
    static pelk::CrashReporterClass s_Reporter{
        [](const std::string& value, const std::string& key) { s_Calls.emplace_back(value, key); }};
    pelk::setDebug(true);
    // The option off: nothing at all.
    pelk::PelladromeAPI::setCrashReportUserObject("v", "k");
    EXPECT_EQ(CountLines("PelkCrashReportHelper"), 0u);
    // No reporter: the not-found line.
    pelk::PelkCrashReportHelper::setUserKeyObject("v", "some_key");
    EXPECT_EQ(CountLines("no crash reporter found; the key some_key is not set"), 1u);
    ioskit::RegisterClass({pelk::kCrashReporterClassName, "", {}, [] { return static_cast<void*>(&s_Reporter); }});
    Json settings = Json::object();
    settings[pelk::PELK_OPTION_CRASH_REPORT_USER_KEYS] = true;
    PelladromeAPI::initialize(1, "k", settings);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].first, "1.3.0.0");
    EXPECT_EQ(s_Calls[0].second, "pelk_sdk_version");
    EXPECT_EQ(CountLines("setting the crash report value of the key pelk_sdk_version"), 1u);
}

TEST_F(PelladromeAPITest, ResigningActiveLogsOutAGuestButNotOneASessionCheckNamedAnAccount)
{
    pelk::setDebug(true);
    PelladromeAPI::initialize(1, "k", Json::object());
    RunUntilReady();
    DrainEvents();
    const auto resign = [this] {
        ClearLog();
        ioskit::NotificationCenter::Default().Post(ioskit::kApplicationWillResignActiveNotification);
        pelk::PelkUtils::waitForCoreDataThread();
        return CountLines("Clearing out session cookies and active user");
    };
    EXPECT_EQ(resign(), 1u);
    // The check's answer gives the guest an account's data; the account becomes active at the next load.
    Json account = Json::object();
    account["id"] = 77;
    account["username"] = "ada";
    pelk::PelkActiveUser::sharedActive().updateUserData(account);
    pelk::PelkUtils::waitForCoreDataThread();
    ASSERT_TRUE(pelk::PelkActiveUser::sharedActive().isGuest());
    EXPECT_EQ(resign(), 0u);
}

TEST_F(PelladromeAPITest, LifecycleLinesBeforeAndAfterReady)
{
    pelk::setDebug(true);
    PelladromeAPI::applicationDidBecomeActiveNotification();
    EXPECT_EQ(CountLines("App active, but API is not ready"), 1u);
    PelladromeAPI::initialize(1, "k", Json::object());
    RunUntilReady();
    DrainEvents();
    ClearLog();
    ioskit::NotificationCenter& center = ioskit::NotificationCenter::Default();
    center.Post(ioskit::kApplicationDidEnterBackgroundNotification);
    center.Post(ioskit::kApplicationWillEnterForegroundNotification);
    center.Post(ioskit::kApplicationDidBecomeActiveNotification);
    // The foreground's reload of the active user runs on the work queue, its lines written once the clock settles:
    // the guest again, its check too soon after the start-up's. The foreground sets the API cookie at once; the
    // analytics timer pauses and restarts around the background and the statistics timer's queue pauses and resumes
    // it, while the background visit's sync of the events runs on the work queue after them.
    pelk::PelkUtils::waitForCoreDataThread();
    DrainEvents();
    std::vector<std::string> messages;
    for (const std::string& text : Log())
        messages.push_back(text.substr(text.find("> ") + 2));
    const std::vector<std::string> expected = {"App entering background",
                                               "applicationWillEnterForegroundNotification",
                                               "Pelladrome API Cookie (re)set to: api:1.3.0.0:1:ios:8.2:pw",
                                               "PelkAnalyticsManager - pausing update timer",
                                               "pause stats sync timer",
                                               "resume stats sync timer",
                                               "syncing events",
                                               "Set active user: Guest, id=0",
                                               "PelkActiveUser: Guest, id=0",
                                               "Not verifying session, too soon",
                                               "PelkAnalyticsManager - starting update timer"};
    EXPECT_EQ(messages, expected);
}

TEST_F(PelladromeAPITest, TheSharedCacheIsBumpedOnlyFromThePlatformDefault)
{
    struct Row
    {
        size_t capacity;
        bool managed;
        size_t expected;
        std::vector<std::string> lines;
    };
    const size_t platform = ioskit::URLCache::kDefaultMemoryCapacity;
    const std::string bump = "Bumping NSURLCache to: " + std::to_string(PelladromeAPI::kSharedCacheMemoryCapacity) +
                             "l. Set PELLADROME_OPTION_MANAGE_SHARED_CACHE to @NO to disable this";
    const std::vector<Row> rows = {
        {platform, true, PelladromeAPI::kSharedCacheMemoryCapacity, {"configuring shared cache", bump}},
        {platform + 1, true, platform + 1, {"configuring shared cache"}},
        {platform, false, platform,
         {"PELLADROME_OPTION_MANAGE_SHARED_CACHE disabled, not configuring url cache."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.capacity);
        PelladromeAPI::resetForTesting();
        pelk::setDebug(true);
        ioskit::URLCache::Shared().SetMemoryCapacity(row.capacity);
        Json settings = Json::object();
        settings["manage_shared_cache"] = row.managed;
        ClearLog();
        PelladromeAPI::initialize(1, "k", settings);
        EXPECT_EQ(ioskit::URLCache::Shared().MemoryCapacity(), row.expected);
        std::vector<std::string> lines;
        for (const std::string& text : Log())
        {
            const std::string message = text.substr(text.find("> ") + 2);
            if (message.find("ache") != std::string::npos)
                lines.push_back(message);
        }
        EXPECT_EQ(lines, row.lines);
        DrainEvents();
    }
}

TEST_F(PelladromeAPITest, AMemoryWarningEmptiesAManagedCache)
{
    for (const bool managed : {true, false})
    {
        SCOPED_TRACE(managed);
        PelladromeAPI::resetForTesting();
        pelk::setDebug(true);
        Json settings = Json::object();
        settings["manage_shared_cache"] = managed;
        PelladromeAPI::initialize(1, "k", settings);
        RunUntilReady();
        ioskit::URLCache& cache = ioskit::URLCache::Shared();
        cache.StoreCachedResponse("https://a.test/1", std::vector<uint8_t>(300, 1));
        cache.StoreCachedResponse("https://a.test/2", std::vector<uint8_t>(700, 2));
        ClearLog();
        ioskit::NotificationCenter::Default().Post(ioskit::kApplicationDidReceiveMemoryWarningNotification);
        if (managed)
        {
            EXPECT_EQ(cache.CurrentMemoryUsage(), 0u);
            EXPECT_FALSE(cache.HasCachedResponse("https://a.test/1"));
            EXPECT_EQ(CountLines("Low memory warning, cache memory: 1000/" +
                                 std::to_string(PelladromeAPI::kSharedCacheMemoryCapacity) + ". Clearing..."),
                      1u);
        }
        else
        {
            EXPECT_EQ(cache.CurrentMemoryUsage(), 1000u);
            EXPECT_EQ(CountLines("Low memory warning"), 0u);
        }
        cache.Reset();
        DrainEvents();
    }
}

TEST_F(PelladromeAPITest, PushesWithoutPayloadOrWhileActiveAreNotHandedOn)
{
    pelk::setDebug(true);
    const std::string none = "Ignoring push notification since there is no payload";
    const std::string active = "Ignoring push notification since application is active";
    PelladromeAPI::didFinishLaunchingWithOptions(nullptr);
    EXPECT_EQ(CountLines(none), 1u);
    ioskit::Value options = ioskit::Value::Dictionary();
    PelladromeAPI::didFinishLaunchingWithOptions(&options);
    PelladromeAPI::didReceiveRemoteNotification(nullptr);
    EXPECT_EQ(CountLines(none), 2u);

    ioskit::Value payload = ioskit::Value::Dictionary();
    payload.MutableDictionary().emplace("alert", ioskit::Value(std::string("hi")));
    ioskit::Application application(std::make_unique<ioskit::ApplicationDelegate>());
    ASSERT_TRUE(application.FinishLaunching(ioskit::Value::Dictionary()));
    // Inactive after launch: handed on, so no line.
    PelladromeAPI::didReceiveRemoteNotification(&payload);
    EXPECT_EQ(CountLines(active), 0u);
    ASSERT_TRUE(application.BecomeActive());
    PelladromeAPI::didReceiveRemoteNotification(&payload);
    EXPECT_EQ(CountLines(active), 1u);
    EXPECT_EQ(CountLines(none), 2u);
}
}

namespace
{
TEST_F(PelladromeAPITest, PushesOfTheLaunchAndWhileNotActiveGoToTheMarketingPackage)
{
    pelk::PelkMessagingWrapper::resetClassState();
    ioskit::Value aps = ioskit::Value::Dictionary();
    aps.MutableDictionary().emplace("badge", ioskit::Value::Integer(3));
    aps.MutableDictionary().emplace("sound", ioskit::Value::Boolean(true));
    ioskit::Value launchPayload = ioskit::Value::Dictionary();
    launchPayload.MutableDictionary().emplace("aps", aps);
    launchPayload.MutableDictionary().emplace("campaign", ioskit::Value(std::string("spring")));
    ioskit::Value options = ioskit::Value::Dictionary();
    options.MutableDictionary().emplace(ioskit::kApplicationLaunchOptionsRemoteNotificationKey, launchPayload);
    PelladromeAPI::didFinishLaunchingWithOptions(&options);

    ioskit::Value later = ioskit::Value::Dictionary();
    later.MutableDictionary().emplace("n", ioskit::Value::Double(1.5));
    ioskit::Application application(std::make_unique<ioskit::ApplicationDelegate>());
    ASSERT_TRUE(application.FinishLaunching(ioskit::Value::Dictionary()));
    PelladromeAPI::didReceiveRemoteNotification(&later);
    ASSERT_TRUE(application.BecomeActive());
    PelladromeAPI::didReceiveRemoteNotification(&later);
    ASSERT_TRUE(application.ResignActive());
    ASSERT_TRUE(application.EnterBackground());
    later.MutableDictionary()["n"] = ioskit::Value::Integer(2);
    PelladromeAPI::didReceiveRemoteNotification(&later);
    // No client yet: queued in arrival order, the active one left out.
    const std::vector<Json> pending = pelk::PelkMessagingWrapper::pendingPushNotifications();
    EXPECT_EQ(pending, (std::vector<Json>{{{"aps", {{"badge", 3}, {"sound", true}}}, {"campaign", "spring"}},
                                          {{"n", 1.5}},
                                          {{"n", 2}}}));
    pelk::PelkMessagingWrapper::resetClassState();
}

TEST_F(PelladromeAPITest, APushOfTheLargestPayloadNestedDeepCrossesWhole)
{
    pelk::PelkMessagingWrapper::resetClassState();
    // 32 levels, as deep as the platform delivers, padded to its 2,048 bytes; and one far deeper than any payload.
    const auto nested = [](int depth, const std::string& leaf) {
        ioskit::Value value(leaf);
        for (int i = 0; i < depth; ++i)
        {
            ioskit::Value outer = ioskit::Value::Dictionary();
            outer.MutableDictionary().emplace("a", std::move(value));
            value = std::move(outer);
        }
        return value;
    };
    const std::string pad(2048 - 32 * 6, 'p');
    ioskit::Value deep = nested(32, pad);
    ioskit::Value deeper = nested(500, "x");
    PelladromeAPI::didReceiveRemoteNotification(&deep);
    PelladromeAPI::didReceiveRemoteNotification(&deeper);
    const std::vector<Json> pending = pelk::PelkMessagingWrapper::pendingPushNotifications();
    ASSERT_EQ(pending.size(), 2u);
    const Json* node = &pending[0];
    for (int i = 0; i < 32; ++i)
        node = &(*node)["a"];
    EXPECT_EQ(*node, pad);
    // Below the SDK's bound the rest is null, and nothing recursed without limit.
    node = &pending[1];
    int depth = 0;
    while (node->is_object())
    {
        node = &(*node)["a"];
        ++depth;
    }
    EXPECT_TRUE(node->is_null());
    EXPECT_EQ(depth, 65);
    pelk::PelkMessagingWrapper::resetClassState();
}

TEST_F(PelladromeAPITest, AReachabilityChangeIsIgnoredUntilReadyAndHandledFromThen)
{
    pelk::setDebug(true);
    PelladromeAPI::reachabilityChangedNotification();
    EXPECT_EQ(CountLines("ignoring reachability change notification - API still initializing"), 1u);
    EXPECT_EQ(CountLines("handle reachability changed notification"), 0u);
    PelladromeAPI::initialize(1, "k", Json::object());
    RunUntilReady();
    DrainEvents();
    ClearLog();
    // The start-up registered the observer of the reachability package's notification.
    ioskit::NotificationCenter::Default().Post(ioskit::kReachabilityChangedNotification);
    EXPECT_EQ(CountLines("handle reachability changed notification"), 1u);
    EXPECT_EQ(CountLines("ignoring reachability change notification"), 0u);
}

TEST_F(PelladromeAPITest, ThePersistentWebViewFollowsTheSettingThenTheRemoteConfiguration)
{
    struct Case
    {
        const char* name;
        Json settings;
        const char* remote;  // the stored remote value: "yes", "no", "text" (a wrong type) or none
        bool expected;
    };
    const Case cases[] = {
        {"nothing set", Json::object(), nullptr, true},
        {"setting off wins over remote on", {{"PELK_OPTION_PERSISTENT_WEBVIEW", false}}, "yes", false},
        {"setting on, remote off", {{"PELK_OPTION_PERSISTENT_WEBVIEW", true}}, "no", false},
        {"setting absent, remote off", Json::object(), "no", false},
        {"setting of the wrong kind, remote absent", {{"PELK_OPTION_PERSISTENT_WEBVIEW", "no"}}, nullptr, true},
        {"remote of the wrong kind", Json::object(), "text", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pelk::PelkUserDefaults& remote = pelk::PelkUserDefaults::remoteConfigDefaults();
        remote.removeObjectForKey("persistent_webview");
        if (c.remote != nullptr)
        {
            const std::string stored = c.remote;
            remote.setObject(stored == "text" ? ioskit::Value("off") : ioskit::Value::Boolean(stored == "yes"),
                             "persistent_webview");
        }
        PelladromeAPI::initialize(1, "k", c.settings);
        EXPECT_EQ(PelladromeAPI::isPersistentWebViewEnabled(), c.expected);
        PelladromeAPI::resetForTesting();
    }
}
}
