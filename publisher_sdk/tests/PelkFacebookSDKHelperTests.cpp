// The social-login token: the device's account store with the token check and renewal against a local graph host,
// and the social SDK's session path with its web-view retry, each ending in one handler call on the main thread.
#include "publisher_sdk/PelkFacebookSDKHelper.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/ClassLookup.h"
#include "kits/ios/SocialAccountStore.h"
#include "kits/ios/URLConnection.h"
#include "kits/ios/UserDefaults.h"

#include "tests/support/HttpTestServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
struct Outcome
{
    int calls = 0;
    bool onMain = false;
    std::optional<std::string> token;
    std::string result;
};

class PelkFacebookSDKHelperTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        pelk::setDebug(true);
        pelk::PelkFacebookSDKHelper::resetForTesting();
        server.Get("/v2.4/me", [this](const httplib::Request& request, httplib::Response& response) {
            checks.fetch_add(1);
            response.status = status.load();
            response.set_content(request.get_param_value("access_token"), "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        SetGraphHost("http://127.0.0.1:" + std::to_string(port));
    }
    void TearDown() override
    {
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 5,
                                         [] { return ioskit::RunningURLConnectionCount() == 0; });
        for (int tries = 0; tries < 2000 && !server.is_running(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        thread.join();
        ioskit::SocialAccountStore::Reset();
        for (const char* name : {pelk::kSocialSessionClassName, pelk::kSocialCachingStrategyClassName,
                                 pelk::kSocialSettingsClassName})
            ioskit::UnregisterClass(name);
        pelk::PelkFacebookSDKHelper::resetForTesting();
        SdkTestFixture::TearDown();
    }
    static void SetGraphHost(const std::string& host)
    {
        ioskit::UserDefaults::Standard().SetObject(pelk::kGraphApiHostSetting, ioskit::Value(host));
    }
    Outcome Get()
    {
        auto outcome = std::make_shared<Outcome>();
        pelk::PelkFacebookSDKHelper::getToken("app-1", [outcome](const std::optional<std::string>& token,
                                                                 const std::string& result) {
            ++outcome->calls;
            outcome->onMain = ioskit::RunLoop::IsMainThread();
            outcome->token = token;
            outcome->result = result;
        });
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 20, [&] { return outcome->calls > 0; });
        // Nothing more follows.
        ioskit::RunLoop::Main().RunUntil(ioskit::RunLoop::Main().Now() + 1);
        return *outcome;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<int> status{200};
    std::atomic<int> checks{0};
};

TEST_F(PelkFacebookSDKHelperTest, TheAccountStorePathsEndInOneResultEach)
{
    struct Case
    {
        const char* name;
        bool account;
        const char* access;
        int checkStatus;  // 0: the check's host is unreachable
        const char* renewal;
        std::optional<std::string> token;
        const char* result;
        int checks;
    };
    const Case cases[] = {
        {"no device account", false, "granted", 200, "renewed", std::nullopt, "no_system_account", 0},
        {"access refused", true, "denied", 200, "renewed", std::nullopt, "login_cancelled", 0},
        {"access not granted", true, "disabled", 200, "renewed", std::nullopt, "access_disabled", 0},
        {"check 400, renewal rejected", true, "granted", 400, "rejected", std::string("tok-9"), "access_disabled", 1},
        {"check 400, renewal accepted", true, "granted", 400, "renewed", std::string("tok-9"), "success", 1},
        {"check 400, renewal failed", true, "granted", 400, "failed", std::string("tok-9"), "success", 1},
        {"check unreachable", true, "granted", 0, "renewed", std::string("tok-9"), "success", 0},
        {"check 404 (verified)", true, "granted", 404, "renewed", std::string("tok-9"), "success", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ioskit::SocialAccountsConfig config;
        if (c.account)
            config.accounts = {{"first", "tok-1"}, {"ada", "tok-9"}};
        config.access = c.access;
        config.renewal = c.renewal;
        ioskit::SocialAccountStore::Configure(config);
        status = c.checkStatus == 0 ? 200 : c.checkStatus;
        SetGraphHost(c.checkStatus == 0 ? "http://127.0.0.1:" + std::to_string(UnusedLocalPort())
                                        : "http://127.0.0.1:" + std::to_string(port));
        checks = 0;
        ClearLog();
        const Outcome outcome = Get();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMain);
        EXPECT_EQ(outcome.token, c.token);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(checks.load(), c.checks);
        // The token is never logged, and the check's address only without its query.
        for (const std::string& line : Log())
            EXPECT_EQ(line.find("tok-9"), std::string::npos) << line;
    }
}

struct FakeSession : pelk::SocialSession
{
    std::vector<uint32_t>* behaviors = nullptr;
    std::vector<std::optional<std::string>> reasons;  // one per open; none: the session opens
    void open(uint32_t behavior, OpenCompletion completion) override
    {
        const size_t index = behaviors->size();
        behaviors->push_back(behavior);
        const std::optional<std::string> reason = index < reasons.size() ? reasons[index] : std::nullopt;
        // The SDK answers on a thread of its own.
        std::thread([completion, reason] { completion(!reason, reason ? 1u : 0u, reason, reason.has_value()); }).join();
    }
    std::string accessToken() const override { return "sdk-token"; }
};

TEST_F(PelkFacebookSDKHelperTest, TheSdkPathRetriesWithTheWebViewOnlyFrom323)
{
    static pelk::SocialSessionClass sessionClass;
    static pelk::SocialCachingStrategyClass caching{[]() -> const void* { return "null-cache"; }};
    static pelk::SocialSettingsClass settings;
    static std::string version;
    static std::vector<uint32_t> behaviors;
    static std::vector<std::optional<std::string>> reasons;
    sessionClass.initWithAppId = [](const std::string& appId, const std::vector<std::string>& permissions,
                                    const std::string& suffix, const void* strategy) {
        EXPECT_EQ(appId, "app-1");
        EXPECT_TRUE(permissions.empty());
        EXPECT_EQ(suffix, "pelkApiDisableSuffix");
        EXPECT_STREQ(static_cast<const char*>(strategy), "null-cache");
        auto session = std::make_shared<FakeSession>();
        session->behaviors = &behaviors;
        session->reasons = reasons;
        return std::shared_ptr<pelk::SocialSession>(session);
    };
    settings.sdkVersion = [] { return version; };
    ioskit::RegisterClass({pelk::kSocialSessionClassName, "", {}, [] { return static_cast<void*>(&sessionClass); }});
    ioskit::RegisterClass({pelk::kSocialCachingStrategyClassName, "", {}, [] { return static_cast<void*>(&caching); }});
    ioskit::RegisterClass({pelk::kSocialSettingsClassName, "", {}, [] { return static_cast<void*>(&settings); }});

    const std::string notCancelled = "com.facebook.sdk:ErrorLoginNotCancelled";
    struct Case
    {
        const char* version;
        std::vector<std::optional<std::string>> reasons;
        std::vector<uint32_t> behaviors;
        std::optional<std::string> token;
        const char* result;
    };
    const Case cases[] = {
        {"3.22", {notCancelled}, {3}, std::nullopt, "unknown"},
        {"3.23", {notCancelled, std::nullopt}, {3, 2}, std::string("sdk-token"), "success"},
        {"3.24.1", {notCancelled, notCancelled}, {3, 2}, std::nullopt, "unknown"},
        {"3.23", {std::string("com.facebook.sdk:UserLoginCancelled")}, {3}, std::nullopt, "login_cancelled"},
        {"3.23", {std::string("com.facebook.sdk:SystemLoginDisallowedWithoutError")}, {3}, std::nullopt,
         "access_disabled"},
        {"3.0", {std::nullopt}, {3}, std::string("sdk-token"), "success"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " " + c.result);
        pelk::PelkFacebookSDKHelper::resetForTesting();
        version = c.version;
        reasons = c.reasons;
        behaviors.clear();
        ASSERT_TRUE(pelk::PelkFacebookSDKHelper::hasFBSDKv3());
        EXPECT_TRUE(pelk::PelkFacebookSDKHelper::isSupported());
        const Outcome outcome = Get();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMain);
        EXPECT_EQ(behaviors, c.behaviors);
        EXPECT_EQ(outcome.token, c.token);
        EXPECT_EQ(outcome.result, c.result);
    }
    // A version 4 SDK is not version 3: the account store serves.
    pelk::PelkFacebookSDKHelper::resetForTesting();
    version = "4.1";
    EXPECT_FALSE(pelk::PelkFacebookSDKHelper::hasFBSDKv3());
}

TEST(SocialAccountsFile, ReadsTheAccountsAndRefusesBadOnes)
{
    ioskit::SocialAccountsConfig config;
    std::string error;
    ASSERT_TRUE(ioskit::ReadSocialAccountsText(
        R"({"accounts": [{"username": "ada", "token": "t-1"}], "access": "denied", "renewal": "rejected"})", config,
        error));
    ASSERT_EQ(config.accounts.size(), 1u);
    EXPECT_EQ(config.accounts[0].oauthToken, "t-1");
    EXPECT_EQ(config.access, "denied");
    EXPECT_EQ(config.renewal, "rejected");
    const std::pair<const char*, const char*> bad[] = {
        {"[]", "the file is no JSON object"},
        {R"({"accounts": [{"username": "ada"}]})", "accounts[0].token is missing or not a text of at most 4096 bytes"},
        {R"({"accounts": [], "access": "maybe"})", "access is none of its words"},
        {R"({"access": "granted"})", "accounts is missing or not a list of at most 100 accounts"},
    };
    for (const auto& [text, reason] : bad)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ioskit::ReadSocialAccountsText(text, config, error));
        EXPECT_EQ(error, reason);
    }
}
}
