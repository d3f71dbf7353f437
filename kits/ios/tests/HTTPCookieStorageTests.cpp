// Tests of the host's shared cookie storage: cookie dates, the Set-Cookie reader, what a request sends and the
// bounds (URLLoadingTests has the connections that fill and use it).
#include "kits/ios/Clock.h"
#include "kits/ios/HTTPCookieStorage.h"
#include "kits/ios/HostDate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using ioskit::HTTPCookie;
using ioskit::HTTPCookieStorage;

// The reference date of a Unix time.
double ReferenceSeconds(int64_t unixSeconds)
{
    // The result counts seconds from the reference date, so earlier dates come out negative. Whole
    // seconds of this size are exact in a double, so the tests can compare with EXPECT_EQ instead
    // of a tolerance.
    return static_cast<double>(unixSeconds) - ioskit::kUnixSecondsAtReferenceDate;
}

// 1994-11-06 08:49:37 UTC, the date the web's own date-format examples use.
constexpr int64_t kExampleUnix = 784111777;
// 2027-01-02 03:04:05 UTC: 20820 days after 1970-01-01 plus 3 h 4 min 5 s.
constexpr int64_t kFutureUnix = 20820LL * 86400 + 3 * 3600 + 4 * 60 + 5;

// The storage and the clock are shared by the whole process, so each test starts from an emptied
// store and a fixed virtual date. Starting at 2026-12-31 puts kFutureUnix two days and some hours
// ahead, while an expiry in 1970 is long past.
class CookieStorageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::UseVirtualTime();
        // 2026-12-31 00:00:00 UTC: 20818 days after 1970-01-01.
        ioskit::SetVirtualStartDate(ReferenceSeconds(20818LL * 86400));
        HTTPCookieStorage::Shared().RemoveAllCookies();
        // One test switches the policy to Never; with that still in force, Receive would store
        // nothing.
        HTTPCookieStorage::Shared().SetCookieAcceptPolicy(ioskit::HTTPCookieAcceptPolicy::Always);
    }
    // Runs after a failed ASSERT too, so neither cookies, policy nor the virtual date reach the
    // next test.
    void TearDown() override
    {
        HTTPCookieStorage::Shared().RemoveAllCookies();
        HTTPCookieStorage::Shared().SetCookieAcceptPolicy(ioskit::HTTPCookieAcceptPolicy::Always);
        ioskit::ResetVirtualStartDate();
        ioskit::UseRealTime();
    }
    static HTTPCookieStorage& Storage() { return HTTPCookieStorage::Shared(); }
    // Plays the part of a response from url: the URL supplies the domain and path that a line
    // leaves out.
    static void Receive(const std::vector<std::string>& lines, const std::string& url)
    {
        Storage().SetCookiesFromSetCookieLines(lines, url);
    }
};

// Needs no fixture, since the expected results depend on the text alone and not on the clock.
TEST(CookieDates, EveryFormTheDeviceReadsAndNothingElse)
{
    struct Case
    {
        const char* text;
        // Empty means the text must be refused. The 1970 row expects 0, which is a date and must
        // not be taken for a missing one.
        std::optional<int64_t> unixSeconds;
    };
    // In the two-digit rows 94 becomes 1994 and 27 becomes 2027. The leap day is counted from
    // 2026-12-31 (day 20818): 365 days reach 2027-12-31, 31 more 2028-01-31, and 29 more
    // 2028-02-29. The same day in 2027 doesn't exist and is refused, not rolled over to March.
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", kExampleUnix},
        {"Sunday, 06-Nov-94 08:49:37 GMT", kExampleUnix},
        {"Sun Nov  6 08:49:37 1994", kExampleUnix},
        {"Sun, 06-Nov-1994 08:49:37 GMT", kExampleUnix},
        {"Sat, 02-Jan-2027 03:04:05 GMT", kFutureUnix},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        // Two-digit years below 70 are of this century.
        {"Sat, 02-Jan-27 03:04:05 GMT", kFutureUnix},
        {"Tue, 29 Feb 2028 00:00:00 GMT", (20818LL + 365 + 31 + 29) * 86400},
        {"Thu, 29 Feb 2027 00:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1600 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nox 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 GMT", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::optional<double> date = ioskit::ParseCookieDate(c.text);
        // Once both sides are known to agree on having a value, the check of date below also
        // covers reading c.unixSeconds.
        ASSERT_EQ(date.has_value(), c.unixSeconds.has_value());
        if (date)
        {
            EXPECT_EQ(*date, ReferenceSeconds(*c.unixSeconds));
        }
    }
}

TEST_F(CookieStorageTest, SetCookieLinesAreKeptAsTheRulesSay)
{
    // Read once and handed to the parser as well, so the Max-Age row can expect exactly now + 60.
    const double now = ioskit::HostDateNow();
    struct Case
    {
        const char* name;
        const char* line;
        const char* url;
        bool stored;
        const char* cookieName;
        const char* value;
        const char* domain;
        const char* path;
        // Empty for a session cookie, one that carries no expiry of its own.
        std::optional<double> expires;
        bool secure;
        bool httpOnly;
    };
    // Without a usable Path the cookie gets the folder of the request: /shop/cart?x=1 gives /shop,
    // and /a/b/c gives /a/b. A Domain attribute is stored in lower case with a leading dot,
    // whether or not the line wrote one; a cookie without the attribute keeps the bare host name.
    // The dot is what later tells a cookie for subdomains from one for a single host.
    const Case cases[] = {
        {"a session cookie of the host, in the request's folder", "a=1", "http://www.example.com/shop/cart?x=1",
         true, "a", "1", "www.example.com", "/shop", std::nullopt, false, false},
        {"blanks around name and value go", "  b  =  two words  ; Path=/p", "http://example.com/", true, "b",
         "two words", "example.com", "/p", std::nullopt, false, false},
        {"a value holding '='", "c=x=y==; path=/", "http://example.com/", true, "c", "x=y==", "example.com", "/",
         std::nullopt, false, false},
        {"expires in the dashed form", "d=1; Expires=Sat, 02-Jan-2027 03:04:05 GMT", "http://example.com/a/b", true,
         "d", "1", "example.com", "/a", ReferenceSeconds(kFutureUnix), false, false},
        {"max-age wins over expires", "e=1; Max-Age=60; Expires=Sat, 02-Jan-2027 03:04:05 GMT",
         "http://example.com/", true, "e", "1", "example.com", "/", now + 60, false, false},
        {"an unreadable expires is ignored", "f=1; expires=soon", "http://example.com/", true, "f", "1",
         "example.com", "/", std::nullopt, false, false},
        {"a domain with a leading dot", "g=1; Domain=.Example.COM", "http://www.example.com/", true, "g", "1",
         ".example.com", "/", std::nullopt, false, false},
        {"a domain without one", "h=1; domain=example.com", "http://example.com/", true, "h", "1", ".example.com",
         "/", std::nullopt, false, false},
        {"secure and httponly", "i=1; Secure; HttpOnly", "https://example.com/", true, "i", "1", "example.com", "/",
         std::nullopt, true, true},
        {"a path not beginning with '/' is the default", "j=1; path=x", "http://example.com/a/b/c", true, "j", "1",
         "example.com", "/a/b", std::nullopt, false, false},
        {"the port is no part of the domain", "k=1", "http://127.0.0.1:8123/api/x", true, "k", "1", "127.0.0.1",
         "/api", std::nullopt, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<HTTPCookie> cookie = ioskit::ParseSetCookie(c.line, c.url, now);
        ASSERT_EQ(cookie.has_value(), c.stored);
        if (!cookie)
            continue;
        EXPECT_EQ(cookie->name, c.cookieName);
        EXPECT_EQ(cookie->value, c.value);
        EXPECT_EQ(cookie->domain, c.domain);
        EXPECT_EQ(cookie->path, c.path);
        // Compares the optionals themselves, so a session cookie that wrongly gained an expiry
        // fails here too.
        EXPECT_EQ(cookie->expiresDate, c.expires);
        EXPECT_EQ(cookie->secure, c.secure);
        EXPECT_EQ(cookie->httpOnly, c.httpOnly);
    }
    const char* const refused[][3] = {
        {"a domain the host does not match", "l=1; Domain=other.com", "http://example.com/"},
        {"a domain that only ends like the host", "m=1; Domain=ample.com", "http://example.com/"},
        {"an address's domain must be the address", "n=1; Domain=0.0.1", "http://127.0.0.1/"},
        {"no '='", "novalue", "http://example.com/"},
        {"an empty name", "=1", "http://example.com/"},
        {"a control character", "o=1\x01", "http://example.com/"},
    };
    for (const auto& [name, line, url] : refused)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ioskit::ParseSetCookie(line, url, now).has_value());
    }
    // A NUL inside a name refuses the line whole.
    EXPECT_FALSE(ioskit::ParseSetCookie(std::string("p\0q=1", 5), "http://example.com/", now).has_value());
}

TEST_F(CookieStorageTest, ARequestSendsOnlyMatchingUnexpiredCookiesLongerPathsFirst)
{
    // The request's path is /, so Path=/api/v1 and the others show that a cookie may name a path
    // its own request lies outside of. The lines old and gone are expired on arrival and must not
    // turn up in any header below.
    Receive({"root=1; Path=/", "deep=2; Path=/api/v1", "api=3; Path=/api", "apis=4; Path=/apis",
             "sec=5; Path=/; Secure", "old=6; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
             "gone=7; Path=/; Max-Age=0", "wide=8; Domain=example.com; Path=/"},
            "http://example.com/");
    Receive({"sub=9; Path=/"}, "http://www.example.com/");
    // Shares its path with api, which was stored earlier, to show how equal path lengths are
    // ordered.
    Receive({"later=10; Path=/api"}, "http://example.com/");

    struct Case
    {
        const char* url;
        const char* header;
    };
    const Case cases[] = {
        {"http://example.com/api/v1/users", "deep=2; api=3; later=10; root=1; wide=8"},
        {"https://example.com/api", "api=3; later=10; root=1; sec=5; wide=8"},
        {"http://example.com/apis/x", "apis=4; root=1; wide=8"},
        {"http://example.com/apix", "root=1; wide=8"},
        {"http://www.example.com/api", "wide=8; sub=9"},
        {"http://other.example.com/", "wide=8"},
        {"http://example.org/", ""},
        {"file:///api", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Storage().CookieHeaderForURL(c.url), c.header);
    }
    // The clock passing an expiry stops its cookie.
    Receive({"brief=1; Max-Age=5"}, "http://example.org/");
    EXPECT_EQ(Storage().CookieHeaderForURL("http://example.org/"), "brief=1");
    // Lands exactly on the expiry, five seconds after storing: a cookie is already gone at that
    // moment, not just after it.
    ioskit::AdvanceVirtualSeconds(5.0);
    EXPECT_EQ(Storage().CookieHeaderForURL("http://example.org/"), "");
}

TEST_F(CookieStorageTest, TheSameNameDomainAndPathReplacesAndAnExpiredOneDeletes)
{
    // The two cookies named a differ in path, so they are separate entries; the next call replaces
    // only the one at /.
    Receive({"a=1; Path=/", "b=1; Path=/", "a=1; Path=/x"}, "http://example.com/");
    Receive({"a=2; Path=/"}, "http://example.com/");
    std::vector<HTTPCookie> cookies = Storage().Cookies();
    ASSERT_EQ(cookies.size(), 3u);
    // The replacement keeps the earlier cookie's place.
    EXPECT_EQ(cookies[0].name + "=" + cookies[0].value + cookies[0].path, "a=2/");
    EXPECT_EQ(cookies[1].name, "b");
    EXPECT_EQ(cookies[2].path, "/x");
    Receive({"a=; Path=/; Max-Age=0"}, "http://example.com/");
    // The vector is a copy of the list, so it has to be fetched again to show the deletion.
    cookies = Storage().Cookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].name, "b");
    EXPECT_EQ(cookies[1].path, "/x");
}

TEST_F(CookieStorageTest, ListingSettingAndDeletingByNameDomainAndPath)
{
    ioskit::HTTPCookieProperties properties;
    properties.name = "api";
    properties.value = "v:1";
    properties.domain = "example.com";
    properties.expires = "Sat, 02-Jan-2027 03:04:05 GMT";
    const std::optional<HTTPCookie> made = ioskit::MakeHTTPCookie(properties);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->expiresDate, ReferenceSeconds(kFutureUnix));
    Storage().SetCookie(*made);
    // Its domain is stored as .example.com, which differs from the bare example.com above, so it
    // is added beside the first cookie and doesn't replace it.
    Receive({"api=other; Domain=example.com"}, "http://example.com/");
    std::vector<HTTPCookie> cookies = Storage().Cookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].domain, "example.com");
    EXPECT_EQ(cookies[1].domain, ".example.com");

    HTTPCookie other = *made;
    other.domain = "example.org";
    Storage().DeleteCookie(other);  // no such domain: nothing goes
    EXPECT_EQ(Storage().Cookies().size(), 2u);
    // Takes away just the cookie with the bare domain; the one of the same name under .example.com
    // stays.
    Storage().DeleteCookie(*made);
    cookies = Storage().Cookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].value, "other");

    // Properties that make no cookie.
    const auto with = [&](auto change) {
        // Every change works on a fresh copy of properties already shown to make a cookie, so a
        // refusal can come only from the one field changed.
        ioskit::HTTPCookieProperties changed = properties;
        change(changed);
        return ioskit::MakeHTTPCookie(changed).has_value();
    };
    EXPECT_FALSE(with([](auto& p) { p.name.clear(); }));
    EXPECT_FALSE(with([](auto& p) { p.domain.clear(); }));
    EXPECT_FALSE(with([](auto& p) { p.domain = "127.0.0.1:8123"; }));
    EXPECT_FALSE(with([](auto& p) { p.path = "relative"; }));
    EXPECT_FALSE(with([](auto& p) { p.value = "a;b"; }));
    // The explicit length keeps the text behind the NUL; built from the literal alone, the name
    // would end at n and be valid.
    EXPECT_FALSE(with([](auto& p) { p.name = std::string("n\0m", 3); }));
    EXPECT_FALSE(with([](auto& p) { p.expires = "not a date"; }));
    // A value as long as the bound itself is refused, before any name is counted.
    EXPECT_FALSE(with([](auto& p) { p.value = std::string(HTTPCookieStorage::kMaxCookieBytes, 'v'); }));
    // The counterpart to the refusals: an expiry may be missing, though it may not be unreadable.
    EXPECT_TRUE(with([](auto& p) { p.expires.reset(); }));
}

TEST_F(CookieStorageTest, TheNeverPolicyStoresNothing)
{
    Storage().SetCookieAcceptPolicy(ioskit::HTTPCookieAcceptPolicy::Never);
    Receive({"a=1"}, "http://example.com/");
    ioskit::HTTPCookieProperties properties;
    properties.name = "b";
    properties.domain = "example.com";
    // The cookie is still made under this policy; it is the storage that turns it away, here as
    // for received lines.
    Storage().SetCookie(*ioskit::MakeHTTPCookie(properties));
    EXPECT_TRUE(Storage().Cookies().empty());
    Storage().SetCookieAcceptPolicy(ioskit::HTTPCookieAcceptPolicy::Always);
    Receive({"a=1"}, "http://example.com/");
    // A count of one also shows that b, refused earlier, was not kept back and added once the
    // policy changed.
    EXPECT_EQ(Storage().Cookies().size(), 1u);
}

TEST_F(CookieStorageTest, TheBoundsRefuseHugeCookiesAndDropTheEarliestOfAFullDomain)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("c" + std::to_string(i) + "=" + std::to_string(i));
    lines.push_back("huge=" + std::string(64 * 1024, 'x'));
    // The length of 10 takes in the NUL and all that follows it. Had this line or the huge one
    // been stored, it would have pushed out c950, and the check of the first cookie would fail.
    lines.push_back(std::string("nul\0name=1", 10));
    Receive(lines, "http://example.com/");
    Receive({"elsewhere=1"}, "http://example.org/");
    const std::vector<HTTPCookie> cookies = Storage().Cookies();
    // The extra one is the cookie of example.org: the bound counts each domain by itself, so the
    // full one costs it nothing.
    ASSERT_EQ(cookies.size(), HTTPCookieStorage::kMaxCookiesPerDomain + 1);
    // The last fifty of the thousand stay, in order.
    EXPECT_EQ(cookies.front().name, "c950");
    EXPECT_EQ(cookies[HTTPCookieStorage::kMaxCookiesPerDomain - 1].name, "c999");
    EXPECT_EQ(cookies.back().name, "elsewhere");
}

TEST(SetCookieLines, OnlyTheSetCookieFieldInAnyCaseGivesItsValue)
{
    // The blank after the colon and the line ending are not part of the value.
    EXPECT_EQ(ioskit::SetCookieLineValue("Set-Cookie: a=1; Path=/\r\n"), std::optional<std::string_view>("a=1; Path=/"));
    EXPECT_EQ(ioskit::SetCookieLineValue("set-cookie:b=2"), std::optional<std::string_view>("b=2"));
    // The field name must match as a whole: this one merely begins with Set-Cookie, and the next
    // merely ends with it.
    EXPECT_FALSE(ioskit::SetCookieLineValue("Set-Cookie2: a=1").has_value());
    EXPECT_FALSE(ioskit::SetCookieLineValue("X-Set-Cookie: a=1").has_value());
    EXPECT_FALSE(ioskit::SetCookieLineValue("HTTP/1.1 200 OK").has_value());
}
}
