// Tests of the cookie manager: the saved form and its restore, the API cookie, the session cookies' end, the
// remember-me check and the site visitor id, on the host's shared cookie storage and a usable shared store.
#include "publisher_sdk/PelkCookieManager.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/HostDate.h"
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkSharedDataStore.h"
#include "publisher_sdk/PelkUserDefaults.h"
#include "publisher_sdk/PelladromeAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
namespace cookies = pelk::PelkCookieManager;
using ioskit::HTTPCookie;
using pelk::PelkUtils::Json;

constexpr const char* kPortal = "portal.example.com";
// 2027-01-02 03:04:05 UTC, a Saturday: 20820 days after 1970-01-01 plus 3 h 4 min 5 s.
constexpr double kSaturdayReference = 20820.0 * 86400 + 3 * 3600 + 4 * 60 + 5 - ioskit::kUnixSecondsAtReferenceDate;

class PelkCookieManagerTest : public pelk_test::SdkTestFixture
{
protected:
    void SetUp() override
    {
        SdkTestFixture::SetUp();
        WriteSdkFile("settings.json", R"({"sdk.shared_store_key": )"
                                      R"("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20212223"})");
        std::ofstream plist(bundlePath + "/Info.plist", std::ios::trunc);
        plist << "<plist version=\"1.0\"><dict><key>Tavix_KeychainAccessGroup</key><string>TEAM.shared</string>"
                 "</dict></plist>";
        plist.close();
        pelk::PelkSharedDataStore::resetForTesting();
        pelk::PelkSharedDataStore::init();
        pelk::setDomain(kPortal);
        pelk::setDebug(true);
        Storage().RemoveAllCookies();
        ClearLog();
    }
    void TearDown() override
    {
        pelk::PelladromeAPI::resetForTesting();
        Storage().RemoveAllCookies();
        pelk::PelkSharedDataStore::resetForTesting();
        SdkTestFixture::TearDown();
    }

    static ioskit::HTTPCookieStorage& Storage() { return ioskit::HTTPCookieStorage::Shared(); }

    static HTTPCookie Cookie(const std::string& name, const std::string& value, const std::string& domain = kPortal,
                             const std::string& path = "/")
    {
        HTTPCookie cookie;
        cookie.name = name;
        cookie.value = value;
        cookie.domain = domain;
        cookie.path = path;
        return cookie;
    }
    static void Put(const HTTPCookie& cookie) { Storage().SetCookie(cookie); }

    // "name=value@domain path [expiry] [secure]" of every stored cookie, in order.
    static std::vector<std::string> Stored()
    {
        std::vector<std::string> shown;
        for (const HTTPCookie& cookie : Storage().Cookies())
            shown.push_back(cookie.name + "=" + cookie.value + "@" + cookie.domain + " " + cookie.path +
                            (cookie.expiresDate ? " " + cookies::cookieDateText(*cookie.expiresDate) : "") +
                            (cookie.secure ? " secure" : ""));
        return shown;
    }
    static size_t CountLines(const std::string& text)
    {
        const std::vector<std::string> lines = Log();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }
    static void Restore(const std::vector<std::string>& texts)
    {
        cookies::restoreCookies(pelk::PelkUtils::toJSONString(Json(texts)).value());
    }
};

TEST_F(PelkCookieManagerTest, TheSavedFormIsNameValuePathExpiryAndSecureInThatOrder)
{
    HTTPCookie full = Cookie("n", "a=b", kPortal, "/x");
    full.expiresDate = kSaturdayReference + 0.75;
    full.secure = true;
    full.httpOnly = true;
    EXPECT_EQ(cookies::savedText(full), "n=a=b; path=/x; expires=Sat, 02-Jan-2027 03:04:05 GMT; secure");
    EXPECT_EQ(cookies::savedText(Cookie("s", "1")), "s=1; path=/");
    EXPECT_EQ(cookies::sessionCookieNames(),
              (std::vector<std::string>{"_pelladrome_session", "pelk_sec", "pelk_flash_messages", "m_pass"}));
}

TEST_F(PelkCookieManagerTest, TheStoreKeepsThePortalCookiesButTheRememberMeAndAnalyticsOnes)
{
    pelk::PelkUserDefaults::globalUserDefaults().setInteger(5, "m_pass_user");
    HTTPCookie session = Cookie("_pelladrome_session", "s=1==");
    session.expiresDate = kSaturdayReference;
    Put(session);
    HTTPCookie secure = Cookie("pelk_sec", "sec");
    secure.secure = true;
    Put(secure);
    Put(Cookie("m_pass", "remember-credential"));
    Put(Cookie("__utma", "1.2.3"));
    Put(Cookie("elsewhere", "1", "other.example.org"));
    cookies::copyCookiesToKeyStore();

    const std::optional<std::string> item = pelk::PelkSharedDataStore::getItem("portal.example.com.cookies");
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(Json::parse(*item), Json::array({"_pelladrome_session=s=1==; path=/; expires=Sat, 02-Jan-2027 "
                                               "03:04:05 GMT, pelk_sec=sec; path=/; secure"}));
    // The remember-me cookie's owner is the active user (the guest here), and only its id reaches the log.
    EXPECT_EQ(pelk::PelkUserDefaults::globalUserDefaults().integerForKey("m_pass_user"), 0);
    EXPECT_EQ(CountLines("storing remember me id in prefs: 0"), 1u);
    EXPECT_EQ(CountLines("remember-credential"), 0u);

    // Restored with the portal domain, the value holding "=" whole and the expiry's comma kept.
    Storage().RemoveAllCookies();
    Put(Cookie("_pelladrome_session", "old"));
    cookies::copyCookiesFromKeyStore();
    EXPECT_EQ(Stored(), (std::vector<std::string>{
                            "_pelladrome_session=s=1==@portal.example.com / Sat, 02-Jan-2027 03:04:05 GMT",
                            "pelk_sec=sec@portal.example.com / secure"}));
}

TEST_F(PelkCookieManagerTest, TheRestoreFollowsTheAttributeRules)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"the comma after an expiry's weekday is the only one protected",
         "a=1; expires=Sat, 02-Jan-2027 03:04:05 GMT, b=2; note=Sat, c=3",
         {"a=1@portal.example.com / Sat, 02-Jan-2027 03:04:05 GMT", "b=2@portal.example.com /",
          "c=3@portal.example.com /"}},
        {"a saved domain is replaced by the portal's", "d=4; domain=.other.org; path=/d",
         {"d=4@portal.example.com /d"}},
        {"httponly and unknown attributes are ignored, names in any case", "e=5; HttpOnly; color=blue; PATH=/e; SECURE",
         {"e=5@portal.example.com /e secure"}},
        {"the remember-me cookie is dropped whole", "m_pass=credential; path=/, f=6", {"f=6@portal.example.com /"}},
        {"an analytics cookie is dropped", "__utmz=1.2, g=7", {"g=7@portal.example.com /"}},
        {"an ignored name in a later attribute drops its cookie", "h=8; m_pass, i=9", {"i=9@portal.example.com /"}},
        {"an attribute without a name is skipped", "j=10; =oops", {"j=10@portal.example.com /"}},
        {"a date that does not parse makes no cookie", "k=11; expires=Xyz, 99-Foo-0000, l=12",
         {"l=12@portal.example.com /"}},
        {"a first attribute without '=' is worth \"true\"", "flag", {"flag=true@portal.example.com /"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Storage().RemoveAllCookies();
        Restore({c.text});
        EXPECT_EQ(Stored(), c.stored);
    }
    EXPECT_EQ(CountLines("Invalid cookie attribute: =oops"), 1u);
    EXPECT_EQ(CountLines("Ignoring cookie: m_pass"), 2u);
    EXPECT_EQ(CountLines("Ignoring cookie: __utmz"), 1u);
    EXPECT_EQ(CountLines("credential"), 0u);
}

TEST_F(PelkCookieManagerTest, HostileItemsAreRefusedInBoundedTime)
{
    const auto started = std::chrono::steady_clock::now();
    for (const char* text : {"not json", "{\"a\": 1}", "", "[1, 2, 3]"})
    {
        SCOPED_TRACE(text);
        cookies::restoreCookies(text);
        EXPECT_TRUE(Storage().Cookies().empty());
    }
    EXPECT_EQ(CountLines("Problem reading cookies from key store: an element is a number"), 1u);

    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += (i == 0 ? "c" : ", c") + std::to_string(i) + "=" + std::to_string(i);
    Restore({many});
    EXPECT_EQ(Storage().Cookies().size(), ioskit::HTTPCookieStorage::kMaxCookiesPerDomain);
    EXPECT_EQ(Storage().Cookies().back().name, "c9999");

    Storage().RemoveAllCookies();
    ClearLog();
    const std::string huge = "big=" + std::string(1024 * 1024, 'v');
    Restore({huge, "small=1"});
    EXPECT_EQ(Stored(), std::vector<std::string>{"small=1@portal.example.com /"});
    EXPECT_EQ(CountLines("Ignoring cookie: <1048580 bytes>"), 1u);

    // Runs of protected and restored separators the two replacements meet without end.
    Storage().RemoveAllCookies();
    std::string commas, marks;
    for (int i = 0; i < 200000; ++i)
    {
        commas += "expires=Sat,";
        marks += "expires=Sat!";
    }
    Restore({commas, marks, std::string(1024 * 1024, ';')});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(PelkCookieManagerTest, TheApiCookieNamesTheSdkGameAndSystemAndIsSetOnce)
{
    Json settings = Json::object();
    settings["PELK_OPTION_PERSISTENT_WEBVIEW"] = false;
    settings["domain"] = "portal.example.com:8443";
    pelk::PelladromeAPI::initialize(4242, "k", settings);
    ASSERT_NE(pelk::PelladromeAPI::instance(), nullptr);
    // The start-up's own cookie work is done before this test's.
    for (int spin = 0; spin < 2000000 && !pelk::PelladromeAPI::ready(); ++spin)
        std::this_thread::yield();
    ASSERT_TRUE(pelk::PelladromeAPI::ready());
    EXPECT_EQ(cookies::cookieDomain(), kPortal);
    EXPECT_EQ(cookies::apiCookieValue(), "api:1.3.0.0:4242:ios:8.2:");
    EXPECT_EQ(CountLines("Pelladrome API Cookie (re)set to: api:1.3.0.0:4242:ios:8.2:"), 1u);
    Storage().RemoveAllCookies();
    ClearLog();
    cookies::setApiCookie();
    ioskit::AdvanceVirtualSeconds(10.0);
    const double secondSet = ioskit::HostDateNow();
    cookies::setApiCookie();
    const std::vector<HTTPCookie> stored = Storage().Cookies();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "pelladromeMobileApi");
    EXPECT_EQ(stored[0].value, "api:1.3.0.0:4242:ios:8.2:");
    EXPECT_EQ(stored[0].domain, kPortal);
    EXPECT_EQ(stored[0].path, "/");
    EXPECT_EQ(stored[0].expiresDate, secondSet + 2629743.0);
    EXPECT_EQ(CountLines("Pelladrome API Cookie (re)set to: api:1.3.0.0:4242:ios:8.2:"), 2u);
}

TEST_F(PelkCookieManagerTest, ClearingTheSessionDeletesExactlyThePortalsSessionCookies)
{
    for (const std::string& name : cookies::sessionCookieNames())
    {
        Put(Cookie(name, "portal"));
        Put(Cookie(name, "dotted", ".portal.example.com"));
        Put(Cookie(name, "other", "other.example.org"));
    }
    Put(Cookie("keep", "1"));
    Put(Cookie("pelk_svid", "visitor"));
    cookies::clearSessionCookies();
    std::vector<std::string> expected;
    for (const std::string& name : cookies::sessionCookieNames())
    {
        expected.push_back(name + "=dotted@.portal.example.com /");
        expected.push_back(name + "=other@other.example.org /");
        EXPECT_EQ(CountLines("Deleting cookie: portal.example.com:" + name), 1u);
    }
    expected.push_back("keep=1@portal.example.com /");
    expected.push_back("pelk_svid=visitor@portal.example.com /");
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(CountLines("Deleting cookie: "), 4u);

    cookies::clearCookies();
    const std::vector<HTTPCookie> left = Storage().Cookies();
    EXPECT_EQ(left.size(), 8u);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const HTTPCookie& cookie) { return cookie.domain == kPortal; }));
}

TEST_F(PelkCookieManagerTest, TheRememberMeCheckDeletesAnotherUsersCookieAndKey)
{
    pelk::PelkUserDefaults& defaults = pelk::PelkUserDefaults::globalUserDefaults();
    // No owner: nothing happens.
    Put(Cookie("m_pass", "r"));
    cookies::validateRememberMe();
    EXPECT_EQ(Stored().size(), 1u);
    // Another owner than the active guest, but no cookie: the key stays.
    Storage().RemoveAllCookies();
    defaults.setInteger(77, "m_pass_user");
    cookies::validateRememberMe();
    EXPECT_EQ(defaults.integerForKey("m_pass_user"), 77);
    EXPECT_EQ(CountLines("Active user differs from remember me."), 1u);
    // The owner is the active user: the cookie stays.
    Put(Cookie("m_pass", "r"));
    defaults.setInteger(0, "m_pass_user");
    cookies::validateRememberMe();
    EXPECT_EQ(Stored().size(), 1u);
    // Another owner with the cookie: both go.
    defaults.setInteger(77, "m_pass_user");
    cookies::validateRememberMe();
    EXPECT_TRUE(Stored().empty());
    EXPECT_FALSE(defaults.objectForKey("m_pass_user").has_value());
    EXPECT_EQ(CountLines("Deleting cookie: portal.example.com:m_pass"), 1u);
}

TEST_F(PelkCookieManagerTest, TheSiteVisitorIdIsTheFirstOfAnyDomain)
{
    EXPECT_EQ(cookies::siteVisitorUid(), std::nullopt);
    Put(Cookie("pelk_svid", "first", "other.example.org"));
    Put(Cookie("pelk_svid", "second"));
    EXPECT_EQ(cookies::siteVisitorUid(), std::optional<std::string>("first"));
}
}
