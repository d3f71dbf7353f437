// Tests of the active user in a started SDK whose session checks go to a fake request queue: the start-up's user,
// one table of session answers, the remote configuration, the check's throttle and its registering query, login,
// logout and invalidation, a keychain that fails the read, the tokens and the notification counts.
#include "publisher_sdk/PelkActiveUser.h"

#include "publisher_sdk/PelkAddresses.h"
#include "publisher_sdk/PelkSharedDataStore.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelkThreads.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/PelladromeAPI.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Application.h"
#include "kits/ios/Keychain.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/URLLoading.h"
#include "kits/ios/UserDefaults.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using pelk::PelkActiveUser;
using pelk::PelladromeAPI;
using pelk::PelkUtils::Json;
namespace store = pelk::PelkSharedDataStore;

const char* const kUserTestKeyHex = "0f0e0d0c0b0a09080706050403020100f1f2f3f4f5f6f7f8f9fafbfcfdfeff1011121314";
const char* const kGroup = "TEAM.shared";
const char* const kDomain = "sdk.example.test";

// One session check the fake queue took: its address and its two handlers.
struct SessionCheckSent
{
    std::string url;
    pelk::SessionSuccess success;
    pelk::SessionFailure failure;
};

std::mutex s_SessionChecksMutex;
std::vector<SessionCheckSent> s_SessionChecks;

void FakeSubmit(const ioskit::URLRequest& request, pelk::SessionSuccess success, pelk::SessionFailure failure)
{
    std::lock_guard<std::mutex> lock(s_SessionChecksMutex);
    s_SessionChecks.push_back({request.url, std::move(success), std::move(failure)});
}

class PelkActiveUserTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        WriteSdkFile("settings.json", std::string(R"({"sdk.shared_store_key": ")") + kUserTestKeyHex + "\"}");
        std::ofstream plist(bundlePath + "/Info.plist", std::ios::trunc);
        plist << "<plist version=\"1.0\"><dict><key>Tavix_KeychainAccessGroup</key><string>" << kGroup
              << "</string></dict></plist>";
        plist.close();
        ioskit::HostConfig config = ioskit::GetHostConfig();
        ioskit::ConfigureHost(config);
    }

    void TearDown() override
    {
        Stop();
        SdkTestFixture::TearDown();
    }

    static void Stop()
    {
        PelladromeAPI::resetForTesting();
        ioskit::RunLoop::Main().Reset();
        std::lock_guard<std::mutex> lock(s_SessionChecksMutex);
        s_SessionChecks.clear();
    }

    // A fresh device: a new home (so no store and no defaults) and no keychain.
    void Wipe()
    {
        Stop();
        std::filesystem::remove_all(ioskit::KeychainFilePath(kGroup) + ".lock");
        std::filesystem::remove_all(ioskit::KeychainFolder());
        ioskit::HostConfig config = ioskit::GetHostConfig();
        config.homePath = root + "/Home" + std::to_string(++homes);
        ioskit::ConfigureHost(config);
        ioskit::UserDefaults::ResetStandard();
    }

    int homes = 0;

    // What another app of the group leaves in the keychain: the item in the store's encoded form.
    static void PutSharedItem(const std::string& name, const std::string& text)
    {
        const std::optional<pelk::PelkUtils::Bytes> key = store::storeKey();
        ASSERT_TRUE(key.has_value());
        const std::optional<std::string> value = store::encodeItem(text, *key);
        ASSERT_TRUE(value.has_value());
        ioskit::KeychainItem item;
        item.account = name;
        item.accessGroup = kGroup;
        item.valueData = *value;
        ASSERT_EQ(ioskit::KeychainAdd(item), ioskit::kKeychainSuccess);
    }

    static std::optional<Json> SharedItemJson(const std::string& name)
    {
        return pelk::PelkUtils::parseJSON(store::getItem(name));
    }

    // Starts the SDK with the fake queue and takes its start-up events.
    std::vector<std::string> Start()
    {
        PelkActiveUser::setSessionSubmitter(&FakeSubmit);
        PelladromeAPI::initialize(4242, "KEY", Json{{"domain", kDomain}, {"debug", true}});
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 60.0, [] { return PelladromeAPI::ready(); });
        EXPECT_TRUE(PelladromeAPI::ready());
        return TakeEvents();
    }

    // Every task of the work queue and of the event queue so far has run; the held events, taken.
    static std::vector<std::string> TakeEvents()
    {
        Settle();
        return PelladromeAPI::instance()->pollEvents();
    }

    static void Settle()
    {
        pelk::PelkUtils::waitForCoreDataThread();
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + 0.5);
    }

    static void Advance(double seconds)
    {
        ioskit::RunLoop& loop = ioskit::RunLoop::Main();
        loop.RunUntil(loop.Now() + seconds);
        Settle();
    }

    static std::vector<std::string> SentUrls()
    {
        std::lock_guard<std::mutex> lock(s_SessionChecksMutex);
        std::vector<std::string> urls;
        for (const SessionCheckSent& check : s_SessionChecks)
            urls.push_back(check.url);
        return urls;
    }

    static SessionCheckSent Sent(size_t index)
    {
        std::lock_guard<std::mutex> lock(s_SessionChecksMutex);
        return index < s_SessionChecks.size() ? s_SessionChecks[index] : SessionCheckSent{};
    }

    // The address of a check, from the service's address form and the game id.
    static std::string CheckUrl(bool registering)
    {
        std::string url = std::string("https://") + kDomain + "/games_redirect/4242?path=" +
                          pelk::PelkUtils::encodeURIComponent("/play_mobile.json");
        if (registering)
            url += "&query=" + pelk::PelkUtils::encodeURIComponent("register_gameplay=true");
        return url;
    }

    static void Answer(size_t index, const std::string& body)
    {
        const SessionCheckSent check = Sent(index);
        ASSERT_TRUE(check.success) << "no check " << index;
        check.success(200, Json::parse(body));
        Settle();
    }

    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    // An account that another app of the group logged in: 77 "ada" with paid membership and 2 notifications, its
    // token then "tokA". The start-up's events and the session checks are taken.
    void StartAsAda()
    {
        PutSharedItem(std::string(kDomain) + ".user_data",
                      R"({"id": 77, "username": "ada", "premium": true, "notifications_count": 2})");
        Start();
        PelkActiveUser::sharedActive().setGameAuthToken(std::string("tokA"), 77);
        EXPECT_EQ(TakeEvents(), std::vector<std::string>{pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED});
    }
};

TEST_F(PelkActiveUserTest, TheStartUpMakesTheGuestLoadsTheSharedUserAndSendsARegisteringCheck)
{
    EXPECT_EQ(Start(), (std::vector<std::string>{pelk::PELK_API_EVENT_READY,
                                                 pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED}));
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    EXPECT_TRUE(user.isGuest());
    EXPECT_EQ(user.getUsername(), "Guest");
    EXPECT_EQ(user.getGameAuthToken(), "Nobody_Match_Sign_Tag");
    EXPECT_EQ(SentUrls(), std::vector<std::string>{CheckUrl(true)});
    EXPECT_EQ(CountLines("Active user: Guest, svid: (null)"), 1u);

    Wipe();
    PutSharedItem(std::string(kDomain) + ".user_data", R"({"id": 77, "username": "ada"})");
    ClearLog();
    // The user changed before the ready event, so its event follows the ready one.
    EXPECT_EQ(Start(), (std::vector<std::string>{pelk::PELK_API_EVENT_READY, pelk::PELK_API_EVENT_USER_CHANGED}));
    EXPECT_EQ(PelkActiveUser::sharedActive().getId(), 77);
    EXPECT_EQ(PelkActiveUser::sharedActive().getUsername(), "ada");
    EXPECT_EQ(CountLines("Active user: ada, svid: (null)"), 1u);
    EXPECT_EQ(SentUrls(), std::vector<std::string>{CheckUrl(true)});
}

struct SessionAnswerCase
{
    const char* name;
    bool account;        // starts as ada (77, token "tokA") rather than the guest
    const char* answer;
    int64_t id;
    std::optional<std::string> username;
    std::optional<std::string> token;
    std::vector<std::string> events;
    int64_t sharedId;    // the id of the shared store's user data afterwards
    int64_t expiredId;   // the id the expired-session mark holds, 0 for none
};

TEST_F(PelkActiveUserTest, SessionAnswers)
{
    using namespace pelk;
    const std::string guestToken = kGuestMarkerToken;
    const SessionAnswerCase cases[] = {
        {"a guest without user_info stays the guest", false, R"({"success": true, "auth_token": ""})", 0, "Guest",
         guestToken, {}, 0, 0},
        {"an account without user_info takes the token and keeps its data", true,
         R"({"success": true, "auth_token": "tokB"})", 77, "ada", "tokB", {PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED},
         77, 0},
        {"an empty token keeps the token", true,
         R"({"user_info": {"id": 77, "username": "ada", "notifications_count": 2}, "auth_token": ""})", 77, "ada",
         "tokA", {}, 77, 0},
        {"a missing token keeps the token", true,
         R"({"user_info": {"id": 77, "username": "ada", "notifications_count": 2}})", 77, "ada", "tokA", {}, 77, 0},
        {"user id 0 for an account ends its session", true, R"({"user_info": {"id": 0}, "auth_token": ""})", 0,
         "Guest", guestToken,
         {PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED, PELK_API_EVENT_USER_CHANGED,
          PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED},
         0, 77},
        {"user_info of the wrong type is none", true, R"({"user_info": [77, "eve"], "auth_token": "tokF"})", 77,
         "ada", "tokF", {PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED}, 77, 0},
        {"an id that is a text is the active id", true,
         R"({"user_info": {"id": "12", "username": "eve", "notifications_count": 2}, "auth_token": "tokA"})", 77,
         "eve", "tokA", {}, 77, 0},
        {"an id of 2^70 is the active id", true,
         R"({"user_info": {"id": 1180591620717411303424, "notifications_count": 9}})", 77, std::nullopt, "tokA",
         {PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED}, 77, 0},
        {"a new notification count raises its event once", true,
         R"({"user_info": {"id": 77, "username": "ada", "notifications_count": 5}, "auth_token": "tokA"})", 77,
         "ada", "tokA", {PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED}, 77, 0},
        {"an answer that is no object changes nothing", true, R"([1, 2, 3])", 77, "ada", "tokA", {}, 77, 0},
    };
    for (const SessionAnswerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Wipe();
        if (c.account)
            StartAsAda();
        else
            Start();
        ASSERT_EQ(SentUrls().size(), 1u);
        Answer(0, c.answer);
        PelkActiveUser& user = PelkActiveUser::sharedActive();
        EXPECT_EQ(TakeEvents(), c.events);
        EXPECT_EQ(user.getId(), c.id);
        EXPECT_EQ(user.getUsername(), c.username);
        EXPECT_EQ(user.getGameAuthToken(), c.token);
        const std::optional<Json> shared = SharedItemJson(std::string(kDomain) + ".user_data");
        ASSERT_TRUE(shared.has_value());
        EXPECT_EQ((*shared)["id"], c.sharedId);
        const std::optional<Json> expired = SharedItemJson("session_expired");
        if (c.expiredId == 0)
        {
            EXPECT_EQ(expired, std::nullopt);
        }
        else
        {
            EXPECT_EQ(expired, (Json{{"user_id", c.expiredId}, {"expired", "true"}}));
            EXPECT_EQ(*shared, PelkActiveUser::guestUserData());
            EXPECT_TRUE(user.isExpiredSession());
        }
        if (c.account && c.id == 77 && std::string(c.answer).find("user_info\": {") == std::string::npos)
        {
            // Without the user's data in the answer the data it had stays, in the store and in memory.
            EXPECT_TRUE(user.hasPelkPlus());
            EXPECT_EQ((*shared)["premium"], true);
        }
    }
}

TEST_F(PelkActiveUserTest, TheConfigWritesItsFlagsAndTheDelayAsTheRemoteConfiguration)
{
    Start();
    Answer(0, R"({"config": {"events": false, "messaging": true, "adtrack": false,
                             "panel_reload_delay_minutes": 45}})");
    pelk::PelkUserDefaults& remote = pelk::PelkUserDefaults::remoteConfigDefaults();
    EXPECT_FALSE(remote.boolForKey("events"));
    EXPECT_TRUE(remote.boolForKey("messaging"));
    EXPECT_TRUE(remote.boolForKey("persistent_webview"));
    EXPECT_TRUE(remote.boolForKey("attribution"));
    EXPECT_FALSE(remote.boolForKey("adtrack"));
    EXPECT_EQ(remote.integerForKey("panel_reload_delay_minutes"), 45);

    // Absent values take their defaults; a delay past 32 bits is held at its bound.
    Advance(61.0);
    pelk::PelkActiveUser::sharedActive().getUserAndGameInfo(true);
    Settle();
    ASSERT_EQ(SentUrls().size(), 2u);
    Answer(1, R"({"config": {"panel_reload_delay_minutes": 99999999999}})");
    EXPECT_TRUE(remote.boolForKey("events"));
    EXPECT_TRUE(remote.boolForKey("adtrack"));
    EXPECT_EQ(remote.integerForKey("panel_reload_delay_minutes"), 2147483647);
}

TEST_F(PelkActiveUserTest, ChecksAreThrottledUnlessForcedOrRegistering)
{
    pelk::setDebug(true);
    Start();
    Answer(0, R"({"success": true})");
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    ClearLog();
    Advance(30.0);
    user.getUserAndGameInfo(false);
    Settle();
    EXPECT_EQ(SentUrls().size(), 1u);
    EXPECT_EQ(CountLines("Not verifying session, too soon"), 1u);
    // 61 s after the first.
    Advance(31.0);
    user.getUserAndGameInfo(false);
    Settle();
    // Forced, even at once.
    user.getUserAndGameInfo(true);
    Settle();
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(false), CheckUrl(false)}));

    // A failed registering check makes the next one register again, without waiting for the interval.
    Wipe();
    Start();
    Sent(0).failure();
    Settle();
    PelkActiveUser::sharedActive().getUserAndGameInfo(false);
    Settle();
    PelkActiveUser::sharedActive().getUserAndGameInfo(false);
    Settle();
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(true)}));
}

TEST_F(PelkActiveUserTest, AFailureWithoutNetworkWaitsForTheReachabilityChange)
{
    pelk::setDebug(true);
    Start();
    ASSERT_FALSE(pelk::PelkUtils::connected());
    ClearLog();
    Sent(0).failure();
    Settle();
    Advance(30.0);
    EXPECT_EQ(SentUrls().size(), 1u);
    EXPECT_EQ(CountLines("http request failed. no connection. will retry when host is reachable"), 1u);
    EXPECT_EQ(CountLines("schedule retry"), 0u);
}

TEST_F(PelkActiveUserTest, LoginLogoutAndInvalidation)
{
    using namespace pelk;
    Start();
    Answer(0, R"({"success": true})");
    PelkActiveUser& user = PelkActiveUser::sharedActive();

    // A login while the guest: a forced, registering check at once.
    user.loginActiveUser(Json::parse(R"({"data": {"id": 77, "username": "ada"}, "token": "tokA"})"));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{PELK_API_EVENT_USER_CHANGED,
                                                     PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
                                                     PELK_API_EVENT_LOGIN_COMPLETE}));
    EXPECT_EQ(user.getId(), 77);
    EXPECT_EQ(user.getGameAuthToken(), "tokA");
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(true)}));

    // Account A to account B.
    user.loginActiveUser(Json::parse(R"({"data": {"id": 78, "username": "bo"}, "token": "tokB"})"));
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{PELK_API_EVENT_USER_CHANGED,
                                                     PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED,
                                                     PELK_API_EVENT_LOGIN_COMPLETE}));
    EXPECT_EQ(user.getUsername(), "bo");

    // An invalidation marks bo expired; a logout of the guest then clears the mark.
    user.invalidateActiveUser();
    TakeEvents();
    EXPECT_TRUE(user.isGuest());
    EXPECT_EQ(user.getExpiredActiveUserId(), 78);
    EXPECT_EQ(SharedItemJson("session_expired"), (Json{{"user_id", 78}, {"expired", "true"}}));
    user.logoutActiveUser();
    TakeEvents();
    EXPECT_EQ(user.getExpiredActiveUserId(), 0);
    EXPECT_EQ(store::getItem("session_expired").value_or(""), "");

    // Logging in again after the logout, then out: the guest, and no expired mark.
    user.loginActiveUser(Json::parse(R"({"data": {"id": 77, "username": "ada"}, "token": "tokA"})"));
    TakeEvents();
    user.logoutActiveUser();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{PELK_API_EVENT_USER_CHANGED,
                                                     PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED}));
    EXPECT_TRUE(user.isGuest());
    EXPECT_FALSE(user.isExpiredSession());
    EXPECT_EQ(SharedItemJson(std::string(kDomain) + ".user_data"), PelkActiveUser::guestUserData());
}

TEST_F(PelkActiveUserTest, TheGuestIsLoggedOutOnResignActiveAndTheForegroundReloadsTheUser)
{
    using namespace pelk;
    pelk::setDebug(true);
    Start();
    ClearLog();
    ioskit::NotificationCenter::Default().Post(ioskit::kApplicationWillResignActiveNotification, nullptr);
    Settle();
    EXPECT_EQ(CountLines("Clearing out session cookies and active user"), 1u);

    // Another app of the group logs ada in while this one is in the background.
    store::setItem(std::string(kDomain) + ".user_data", std::string(R"({"id": 77, "username": "ada"})"));
    ioskit::NotificationCenter::Default().Post(ioskit::kApplicationWillEnterForegroundNotification, nullptr);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{PELK_API_EVENT_USER_CHANGED});
    EXPECT_EQ(PelkActiveUser::sharedActive().getId(), 77);
    // An account is not logged out when the application resigns.
    ClearLog();
    ioskit::NotificationCenter::Default().Post(ioskit::kApplicationWillResignActiveNotification, nullptr);
    Settle();
    EXPECT_EQ(CountLines("Clearing out session cookies"), 0u);
    EXPECT_EQ(PelkActiveUser::sharedActive().getId(), 77);
}

TEST_F(PelkActiveUserTest, AKeychainThatFailsTheReadKeepsTheUserOrTheGuest)
{
    StartAsAda();
    // A folder where the lock file belongs: the keychain cannot take its lock.
    const std::string lock = ioskit::KeychainFilePath(kGroup) + ".lock";
    std::filesystem::remove_all(lock);
    std::filesystem::create_directories(lock);
    ClearLog();
    bool changed = true;
    pelk::PelkUtils::runOnCoreDataThread([&changed] { changed = PelkActiveUser::sharedActive().loadActiveUser(); });
    Settle();
    EXPECT_FALSE(changed);
    EXPECT_EQ(PelkActiveUser::sharedActive().getId(), 77);
    EXPECT_EQ(CountLines("Exception trying to load user data: keychain read of sdk.example.test.user_data failed"),
              1u);
    EXPECT_EQ(CountLines("Problem loading userData, but let's just leave the previous user logged in."), 1u);

    // The guest takes the guest's data and a forced check.
    Wipe();
    Start();
    Answer(0, R"({"success": true})");
    std::filesystem::remove(ioskit::KeychainFilePath(kGroup) + ".lock");
    std::filesystem::create_directories(ioskit::KeychainFilePath(kGroup) + ".lock");
    ClearLog();
    pelk::PelkUtils::runOnCoreDataThread([] { PelkActiveUser::sharedActive().loadActiveUser(); });
    Settle();
    EXPECT_EQ(CountLines("Problem loading userData, setting as guest"), 1u);
    EXPECT_TRUE(PelkActiveUser::sharedActive().isGuest());
    // Forced though the first check was a moment ago.
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(false)}));
    std::filesystem::remove(ioskit::KeychainFilePath(kGroup) + ".lock");
}

TEST_F(PelkActiveUserTest, GameAuthTokens)
{
    using namespace pelk;
    StartAsAda();
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    // For user id 0 the guest marker, whatever was given; the guest is stored, so it is taken.
    user.setGameAuthToken(std::string("anything"), 0);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED});
    EXPECT_EQ(user.getGameAuthToken(), "Nobody_Match_Sign_Tag");
    // The same again changes nothing.
    user.setGameAuthToken(std::string("else"), 0);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
    // A user that is not stored: nothing.
    user.setGameAuthToken(std::string("tokX"), 555);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
    EXPECT_EQ(user.getGameAuthToken(), "Nobody_Match_Sign_Tag");
    // None and the empty text never replace a token.
    user.setGameAuthToken(std::nullopt, 77);
    user.setGameAuthToken(std::string(), 77);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
    // A stored user takes it, in memory and in the store.
    user.setGameAuthToken(std::string("tokC"), 77);
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED});
    std::optional<std::string> stored;
    pelk::PelkUtils::runOnCoreDataThread([&stored] { stored = PelkUser::fetchUser(77)->gameAuthToken(); });
    Settle();
    EXPECT_EQ(stored, "tokC");
}

struct CountCase
{
    const char* name;
    int32_t count;
    const char* type;
    std::optional<std::string> category;
    int32_t summary;
    bool guild;
    bool raised;
};

TEST_F(PelkActiveUserTest, NotificationCounts)
{
    Start();
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    // In order, each from the state the one before left.
    const CountCase cases[] = {
        {"a new summary count", 4, "summary", std::nullopt, 4, false, true},
        {"the same summary count", 4, "summary", std::nullopt, 4, false, false},
        {"unread guild messages", 3, "chat", "guild", 4, true, true},
        {"more unread guild messages", 9, "chat", "guild", 4, true, false},
        {"chat of another category", 0, "chat", "party", 4, true, false},
        {"chat without category", 0, "chat", std::nullopt, 4, true, false},
        {"another type", 0, "Summary", std::nullopt, 4, true, false},
        {"guild messages read", 0, "chat", "guild", 4, false, true},
        {"guild messages read again", 0, "chat", "guild", 4, false, false},
        {"a negative summary", -1, "summary", std::nullopt, -1, false, true},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ioskit::UserDefaults::Standard().RemoveObject("pelk.notifications.summary");
        pelk::PelkUtils::runOnCoreDataThread(
            [&user, &c] { user.updateNotificationCount(c.count, c.type, c.category); });
        const std::vector<std::string> events = TakeEvents();
        EXPECT_EQ(events, c.raised ? std::vector<std::string>{pelk::PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED}
                                   : std::vector<std::string>{});
        EXPECT_EQ(user.summaryNotificationCount(), c.summary);
        EXPECT_EQ(user.hasUnreadGuildMessages(), c.guild);
        // Written every time, changed or not.
        pelk::PelkUserDefaults& defaults = pelk::PelkUserDefaults::globalUserDefaults();
        EXPECT_EQ(defaults.integerForKey("notifications.summary"), c.summary);
        EXPECT_EQ(defaults.boolForKey("notifications.guild"), c.guild);
    }
    // A new process reads the stored -1 back, so the guest's data (without a count) changes it to 0.
    Stop();
    EXPECT_EQ(Start(), (std::vector<std::string>{pelk::PELK_API_EVENT_READY,
                                                 pelk::PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED,
                                                 pelk::PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED}));
    EXPECT_EQ(PelkActiveUser::sharedActive().summaryNotificationCount(), 0);
}

struct CharacterCase
{
    const char* name;
    const char* call;  // "set" or "invalidate"
    std::optional<std::string> token;
    std::string after;
    bool requested;
    const char* line;
};

TEST_F(PelkActiveUserTest, CharacterTokens)
{
    pelk::setDebug(true);
    Start();
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    EXPECT_EQ(user.getCharacterToken(), "");
    const CharacterCase cases[] = {
        {"the first request", "invalidate", std::nullopt, "", true, "Requesting initial character token"},
        {"the game's answer", "set", "ch1", "ch1", false, nullptr},
        {"an older token found invalid", "invalidate", "ch0", "ch1", false,
         "Character token invalidated, but we already have a new one, ignoring."},
        {"the current token found invalid", "invalidate", "ch1", "", true,
         "Character token is no longer valid, requesting a new one"},
        {"an empty invalid token is a first request", "invalidate", "", "", true,
         "Requesting initial character token"},
        {"a token found invalid while there is none", "invalidate", "ch1", "", false,
         "Character token invalidated, but we already have a new one, ignoring."},
        {"none is the empty text", "set", std::nullopt, "", false, nullptr},
    };
    for (const CharacterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearLog();
        if (std::string(c.call) == "set")
            user.setCharacterToken(c.token);
        else
            user.invalidateCharacterToken(c.token);
        EXPECT_EQ(TakeEvents(), c.requested ? std::vector<std::string>{pelk::PELK_API_EVENT_CHARACTER_TOKEN_REQUEST}
                                            : std::vector<std::string>{});
        EXPECT_EQ(user.getCharacterToken(), c.after);
        EXPECT_EQ(pelk::PelkUserDefaults::globalUserDefaults().stringForKey("character_token").value_or("absent"),
                  c.after == "" && c.name == std::string("the first request") ? "absent" : c.after);
        if (c.line != nullptr)
        {
            EXPECT_EQ(CountLines(c.line), 1u);
        }
    }
    user.setCharacterToken(std::string("kept"));
    Settle();
    Stop();
    Start();
    EXPECT_EQ(PelkActiveUser::sharedActive().getCharacterToken(), "kept");
}

TEST_F(PelkActiveUserTest, TheUsersDatesAndSpendingReadTheirTypes)
{
    PutSharedItem(std::string(kDomain) + ".user_data",
                  R"({"id": 77, "username": "ada", "join_date": "2024/03/05 06:07:08 +0000",
                      "pur_link_date": "not a date", "spent_on_quorbs": "12.5", "powerup_rewards_tier": 3})");
    Start();
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    // 2024-03-05 06:07:08 UTC: 19787 days after 1970-01-01.
    EXPECT_EQ(user.getJoinDate(), 19787.0 * 86400.0 + 6 * 3600 + 7 * 60 + 8);
    EXPECT_EQ(user.getPurLinkDate(), std::nullopt);
    EXPECT_EQ(user.getUSDSpentOnQuorbs(), 12.5);
    EXPECT_EQ(user.getPurTier(), std::nullopt);
    EXPECT_FALSE(user.hasPelkPlus());

    user.updateUserData(Json::parse(R"({"id": 77, "spent_on_quorbs": null, "premium": true})"));
    Settle();
    EXPECT_EQ(user.getUSDSpentOnQuorbs(), std::nullopt);
    EXPECT_EQ(user.getUsername(), std::nullopt);
    EXPECT_TRUE(user.hasPelkPlus());
}

TEST_F(PelkActiveUserTest, AnEmptyRecordIsNeverWrittenToTheSharedStore)
{
    StartAsAda();
    PelkActiveUser& user = PelkActiveUser::sharedActive();
    user.updateUserData(Json::object());
    user.updateUserData(Json::parse(R"({"username": "no id"})"));
    Settle();
    const std::optional<Json> shared = SharedItemJson(std::string(kDomain) + ".user_data");
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ((*shared)["id"], 77);
    EXPECT_EQ((*shared)["username"], "ada");
}

// The same started SDK in a process of its own, whose class set-up watches a loopback host the test opens and
// closes: the network's reachability decides whether a failed check is retried.
class PelkSessionRetryTest : public PelkActiveUserTest
{
protected:
    // Listens on 127.0.0.1 at the port (0: any); the port it took.
    int Listen(int port)
    {
        int bound = 0;
        listener = pelk_test::ListenOnLoopback(port, bound);
        return bound;
    }

    void Close()
    {
        close(listener);
        listener = -1;
    }

    void TearDown() override
    {
        if (listener >= 0)
            Close();
        PelkActiveUserTest::TearDown();
    }

    int listener = -1;
};

TEST_F(PelkSessionRetryTest, AFailedCheckIsRetriedTenSecondsLaterOnlyWhileTheNetworkIsReachable)
{
    pelk::setDebug(true);
    const int port = Listen(0);
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_host", "http://127.0.0.1:" + std::to_string(port));
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_interval_seconds", "4");
    Start();
    Advance(1.0);
    ASSERT_TRUE(pelk::PelkUtils::connected());
    ASSERT_EQ(SentUrls().size(), 1u);

    // Reachable: the failed registering check is sent again, still registering, 10 s later and not before.
    ClearLog();
    Sent(0).failure();
    Settle();
    EXPECT_EQ(CountLines("http request failed. schedule retry in 10 secs."), 1u);
    Advance(8.5);
    EXPECT_EQ(SentUrls().size(), 1u);
    Advance(1.5);
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(true)}));

    // Unreachable: no retry however long it waits.
    Close();
    Advance(5.0);
    ASSERT_FALSE(pelk::PelkUtils::connected());
    ClearLog();
    Sent(1).failure();
    Advance(30.0);
    EXPECT_EQ(CountLines("http request failed. no connection. will retry when host is reachable"), 1u);
    EXPECT_EQ(SentUrls().size(), 2u);

    // Reachable again: the reachability change sends the check the failure left to register.
    Listen(port);
    Advance(5.0);
    ASSERT_TRUE(pelk::PelkUtils::connected());
    EXPECT_EQ(CountLines("handle reachability changed notification"), 1u);
    EXPECT_EQ(SentUrls(), (std::vector<std::string>{CheckUrl(true), CheckUrl(true), CheckUrl(true)}));
}

// The same, with the session checks on the SDK's own request queue (the start-up's, no fake) to a local server that
// is also the reachability host: what the queue reports failed is retried by the active user as above.
class PelkSessionQueueRetryTest : public PelkSessionRetryTest
{
protected:
    void TearDown() override
    {
        StopServer();
        PelkSessionRetryTest::TearDown();
    }

    // Serves the session check at the port (0: any) with the status of checkStatus; the port it took.
    int Serve(int port)
    {
        server = std::make_unique<httplib::Server>();
        server->Get("/games_redirect/4242", [this](const httplib::Request&, httplib::Response& response) {
            response.status = checkStatus.load();
            response.set_content("{}", "application/json");
        });
        int bound = port;
        if (port == 0)
            bound = server->bind_to_any_port("127.0.0.1");
        else if (!server->bind_to_port("127.0.0.1", port))
            bound = -1;
        EXPECT_GT(bound, 0);
        serverThread = std::thread([this] { server->listen_after_bind(); });
        // A stop before the loop runs is lost: the loop runs before anything else happens.
        for (int tries = 0; tries < 2000 && !server->is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return bound;
    }

    void StopServer()
    {
        if (!server)
            return;
        server->stop();
        serverThread.join();
        server.reset();
    }

    // The request queue's lines of the checks sent to the server, registering or not.
    size_t ChecksSent(bool registering) const
    {
        std::string line = "Requesting url: " + origin + "/games_redirect/4242?path=%2Fplay_mobile.json";
        if (registering)
            line += "&query=" + pelk::PelkUtils::encodeURIComponent("register_gameplay=true");
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&line](const std::string& each) {
            return each.size() >= line.size() && each.compare(each.size() - line.size(), line.size(), line) == 0;
        }));
    }

    std::unique_ptr<httplib::Server> server;
    std::thread serverThread;
    std::atomic<int> checkStatus{200};
    std::string origin;
};

TEST_F(PelkSessionQueueRetryTest, AFailedCheckOnTheQueueIsRetriedTenSecondsLaterOnlyWhileTheNetworkIsReachable)
{
    pelk::setDebug(true);
    const int port = Serve(0);
    origin = "http://127.0.0.1:" + std::to_string(port);
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_host", origin);
    ioskit::UserDefaults::Standard().SetString("sdk.reachability_interval_seconds", "4");
    ioskit::UserDefaults::Standard().SetString("sdk.production_host", origin);
    PelkActiveUser::setSessionSubmitter(nullptr);
    PelladromeAPI::initialize(4242, "KEY", Json{{"domain", "127.0.0.1:" + std::to_string(port)}, {"debug", true}});
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();
    loop.RunUntil(loop.Now() + 60.0, [] { return PelladromeAPI::ready(); });
    ASSERT_TRUE(PelladromeAPI::ready());
    Settle();
    ASSERT_TRUE(pelk::PelkUtils::connected());

    // The start-up's registering check is answered; the monitor has seen the host by now.
    Advance(1.0);
    ASSERT_TRUE(pelk::PelkUtils::connected());
    EXPECT_EQ(ChecksSent(true), 1u);
    EXPECT_EQ(CountLines("Requesting url: "), 1u);

    // Reachable: a forced check the server fails with 503 goes again, forced, 10 s later and not before.
    checkStatus.store(503);
    ClearLog();
    PelkActiveUser::sharedActive().getUserAndGameInfo(true);
    Settle();
    EXPECT_EQ(ChecksSent(false), 1u);
    EXPECT_EQ(CountLines("Submission failed, status code: 503"), 1u);
    EXPECT_EQ(CountLines("http request failed. schedule retry in 10 secs."), 1u);
    Advance(8.5);
    EXPECT_EQ(ChecksSent(false), 1u);
    Advance(1.5);
    EXPECT_EQ(ChecksSent(false), 2u);
    EXPECT_EQ(CountLines("http request failed. schedule retry in 10 secs."), 2u);

    // Unreachable when the next retry comes: the queue cannot send it (no response, status 0), and it is not
    // retried however long it waits.
    StopServer();
    Advance(5.0);
    ASSERT_FALSE(pelk::PelkUtils::connected());
    ClearLog();
    Advance(80.0);
    EXPECT_EQ(ChecksSent(false), 1u);
    EXPECT_EQ(CountLines("Requesting url: "), 1u);
    EXPECT_EQ(CountLines("Submission failed, status code: 0"), 1u);
    EXPECT_EQ(CountLines("http request failed. no connection. will retry when host is reachable"), 1u);
    EXPECT_EQ(CountLines("http request failed. schedule retry in 10 secs."), 0u);

    // Reachable again, over a minute after the last check: the reachability change sends one check; answered, the
    // retries end.
    checkStatus.store(200);
    ClearLog();
    Serve(port);
    Advance(5.0);
    ASSERT_TRUE(pelk::PelkUtils::connected());
    EXPECT_EQ(CountLines("handle reachability changed notification"), 1u);
    EXPECT_EQ(ChecksSent(false), 1u);
    Advance(30.0);
    EXPECT_EQ(CountLines("Requesting url: "), 1u);
    EXPECT_EQ(CountLines("http request failed."), 0u);
}
}
