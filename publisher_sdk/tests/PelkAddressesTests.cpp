// Tests of the portal's and the service's addresses, the encodings, form bodies, requests and their signatures.
#include "publisher_sdk/PelkAddresses.h"

#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkRequest.h"
#include "publisher_sdk/PelkSettings.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>

namespace PelkUtils = pelk::PelkUtils;
using PelkUtils::Json;

namespace
{
// The tests compare finished addresses, bodies and headers as full text, so a change in order or
// encoding shows at once. They share three things outside the object: the portal's domain, the web
// view's debug flag and the settings document in the SDK bundle. WriteSettings must run before the
// call under test, and TearDown puts the domain and the flag back.
class PelkAddressesTest : public pelk_test::SdkTestFixture
{
protected:
    void TearDown() override
    {
        // Both values are set through free functions and outlive the test object. Without this, a
        // test that stops at a failed assertion would hand its domain to the next one.
        pelk::setDomain("");
        pelk::setWebViewDebug(false);
        SdkTestFixture::TearDown();
    }

    // The settings document of the SDK bundle, with the staging credentials of the test.
    void WriteSettings(const std::string& stagingHost)
    {
        Json document = Json::object();
        if (!stagingHost.empty())
            document["sdk.staging_host"] = stagingHost;
        document["sdk.staging_user"] = "stage-user";
        // The password holds a colon on purpose. In Basic credentials the first colon ends the
        // user name, so the text "stage-user:p@ss:word" still splits after "stage-user".
        document["sdk.staging_password"] = "p@ss:word";
        // The key is text and lies eight above the lowest 64-bit integer. Read through a double it
        // would round to -9223372036854775808, and the signature test would fail.
        document["sdk.statistic_signature_key"] = "-9223372036854775800";
        document["sdk.statistic_signature_mask"] = "0x5a";
        WriteSdkFile("settings.json", document.dump());
    }

    static std::string HeaderOf(const ioskit::URLRequest& request, const std::string& name)
    {
        for (const auto& [field, value] : request.headerFields)
        {
            if (field == name)
                return value;
        }
        return "<none>";
    }
};

TEST_F(PelkAddressesTest, EncodeUriComponentLeavesOnlyLettersDigitsAndFourMarks)
{
    const std::string kept = "AZaz09-_.~";
    EXPECT_EQ(PelkUtils::encodeURIComponent(kept), kept);
    const std::string marks = "!*'();:@&=+$,/?%#[] ";
    for (const char mark : marks)
    {
        // Four bytes hold the percent sign, two hexadecimal digits and the terminator: '/' is 0x2F
        // and gives "%2F".
        char expected[4];
        std::snprintf(expected, sizeof expected, "%%%02X", static_cast<unsigned char>(mark));
        EXPECT_EQ(PelkUtils::encodeURIComponent(std::string(1, mark)), expected) << mark;
    }
    // A character beyond ASCII goes as its UTF-8 bytes.
    EXPECT_EQ(PelkUtils::encodeURIComponent("caf\xc3\xa9 \xe2\x82\xac"), "caf%C3%A9%20%E2%82%AC");
    // The query-string form keeps the marks and the reserved characters, and encodes the rest.
    const std::string queryKept = "AZaz09-_.!~*'();/?:@&=+$,";
    EXPECT_EQ(PelkUtils::encodeURLQueryString(queryKept), queryKept);
    // The percent sign is encoded as well, so text that is already encoded gets encoded twice:
    // "a%20b" would become "a%2520b".
    EXPECT_EQ(PelkUtils::encodeURLQueryString("a b%#[]\"<>\xc3\xa9"), "a%20b%25%23%5B%5D%22%3C%3E%C3%A9");
}

TEST_F(PelkAddressesTest, FormBodyListsPairsInInsertionOrder)
{
    // The object keeps the order of insertion, which the expected body relies on. An object sorted
    // by key would put "a&b" first.
    Json params = Json::object();
    params["zeta"] = "last letter";
    params["alpha"] = 12;
    // Name and value both need encoding. Left raw, "a&b=x=y" would read as a field "a" followed by
    // a field "b".
    params["a&b"] = "x=y";
    params["on"] = true;
    params["rate"] = 0.5;
    const std::vector<uint8_t> body = PelkUtils::httpBodyFromParams(params);
    EXPECT_EQ(std::string(body.begin(), body.end()), "zeta=last%20letter&alpha=12&a%26b=x%3Dy&on=1&rate=0.5");
    EXPECT_TRUE(PelkUtils::httpBodyFromParams(Json::object()).empty());
}

TEST_F(PelkAddressesTest, PortalEntryPointsWithDebugOffAndOnAndEncodedTargets)
{
    pelk::setDomain("portal.example.invalid");
    const std::string base = "https://portal.example.invalid/mobile_api?api=1.3.0.0";
    EXPECT_EQ(PelkUtils::pelkEntryPoint(), base + "#/");
    // The debug parameter has to stand before the "#". Behind it, it would belong to the fragment,
    // which a browser does not send to the server.
    pelk::setWebViewDebug(true);
    EXPECT_EQ(PelkUtils::pelkEntryPoint(), base + "&debug=true#/");
    pelk::setWebViewDebug(false);
    EXPECT_EQ(PelkUtils::pelkSleepEntryPoint(), base + "#/sleep");
    EXPECT_EQ(PelkUtils::pelkWakeEntryPoint(std::nullopt), base + "#/wake");
    // A target cannot add a route or a parameter to the portal's address.
    EXPECT_EQ(PelkUtils::pelkWakeEntryPoint(std::string("news/1?admin=1#x")),
              base + "#/wake?target=news%2F1%3Fadmin%3D1%23x");
    EXPECT_EQ(PelkUtils::pelkRedirect("https://evil.invalid/&a=b"),
              base + "#/redirect?target=https%3A%2F%2Fevil.invalid%2F%26a%3Db");
    EXPECT_EQ(PelkUtils::getGameResourceUrl(4021, std::string("/media/a b.png"), std::string("size=2&x")),
              "https://portal.example.invalid/games_redirect/4021?path=%2Fmedia%2Fa%20b.png&query=size%3D2%26x");
    EXPECT_EQ(PelkUtils::getGameResourceUrl(-7, std::string("p"), std::nullopt),
              "https://portal.example.invalid/games_redirect/-7?path=p");
    // Before the core API sets a domain, there is none.
    pelk::setDomain("");
    EXPECT_EQ(PelkUtils::pelkEntryPoint(), "https://(null)/mobile_api?api=1.3.0.0#/");
}

TEST_F(PelkAddressesTest, LocalUrlFindsPagesOfTheSdkBundleOnly)
{
    WriteSdkFile("error.html", "<html></html>");
    EXPECT_EQ(PelkUtils::localURL("error"), "file://" + sdkBundlePath + "/error.html");
    EXPECT_EQ(PelkUtils::localURL("error", "dest=https://a.invalid"),
              "file://" + sdkBundlePath + "/error.html?dest=https://a.invalid");
    EXPECT_EQ(PelkUtils::localURL("missing"), std::nullopt);
    // The parent step leads back to the page that was just found, yet the answer is empty: a name
    // that walks through folders is refused even when the file exists.
    EXPECT_EQ(PelkUtils::localURL("../PelladromeSDK.bundle/error"), std::nullopt);
    EXPECT_EQ(pelk::frameworkBundlePath(), bundlePath + "/PelladromeSDK.bundle");
}

TEST_F(PelkAddressesTest, RequestsHaveTheirTimeOutCachePolicyAndStagingCredentialsOnlyForTheStagingHost)
{
    WriteSettings("https://Staging.Example.invalid");
    const std::string credentials = "Basic " + PelkUtils::base64Encode(std::string_view("stage-user:p@ss:word"));
    struct Case
    {
        const char* url;
        bool authorized;
    };
    // The host must match without regard to case, over https and on the default port, so ":443"
    // passes while ":8443" and plain http do not. A longer host that merely begins with the
    // staging name, and an address with a user part, get no credentials either.
    const Case cases[] = {
        {"https://staging.example.invalid/api/stats", true},
        {"https://STAGING.example.invalid:443/x?y=1", true},
        {"http://staging.example.invalid/api/stats", false},
        {"https://staging.example.invalid:8443/api", false},
        {"https://services.pelladrome.invalid/api/stats", false},
        {"https://staging.example.invalid.evil.invalid/", false},
        {"https://user@staging.example.invalid/", false},
        {"https://other.invalid/", false},
        {"not an address", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const ioskit::URLRequest request = PelkUtils::mutableHTTPRequest(c.url);
        EXPECT_EQ(request.url, c.url);
        EXPECT_DOUBLE_EQ(request.timeoutIntervalSeconds, 12.0);
        EXPECT_EQ(request.cachePolicy, ioskit::URLRequestCachePolicy::UseProtocolCachePolicy);
        EXPECT_EQ(HeaderOf(request, "Authorization"), c.authorized ? credentials : "<none>");
    }
    EXPECT_EQ(PelkUtils::mutableHTTPRequest("https://other.invalid/", false).cachePolicy,
              ioskit::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // A staging host set for the run (in the defaults) takes the document's place.
    ioskit::UserDefaults::Standard().SetString("sdk.staging_host", "https://127.0.0.1:9000");
    EXPECT_EQ(HeaderOf(PelkUtils::mutableHTTPRequest("https://127.0.0.1:9000/a"), "Authorization"), credentials);
    // The override replaces the document's host rather than adding to it, so the former staging
    // host no longer receives the credentials.
    EXPECT_EQ(HeaderOf(PelkUtils::mutableHTTPRequest("https://staging.example.invalid/a"), "Authorization"),
              "<none>");
    // Without a document the default staging host is a reserved name, and there are no credentials to send.
    ioskit::UserDefaults::Standard().RemoveObject("sdk.staging_host");
    std::filesystem::remove(sdkBundlePath + "/settings.json");
    EXPECT_EQ(HeaderOf(PelkUtils::mutableHTTPRequest("https://staging.pelladrome.invalid/a"), "Authorization"),
              "<none>");
}

TEST_F(PelkAddressesTest, StatisticSignatureSignsUserGameAndStatsWithTheSettingsKeyAndMask)
{
    WriteSettings("");
    // Given in another order: the parts are taken by name, user, game, stats.
    Json params = Json::object();
    params["stats"] = R"({"kills":3})";
    params["game_id"] = "7";
    params["user_id"] = "42";
    // The parts are joined without a separator: user "42" and game "7" give "427", followed
    // directly by the stats text.
    const std::string text = std::string("427") + R"({"kills":3})";
    EXPECT_EQ(PelkUtils::statisticSignature(params),
              PelkUtils::mobileSignature(text, INT64_C(-9223372036854775800), 0x5a));
    std::filesystem::remove(sdkBundlePath + "/settings.json");
    EXPECT_EQ(PelkUtils::statisticSignature(params), std::nullopt);
    // The count of one also shows that the successful signature above logged nothing.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_NE(Log()[0].find("The statistics signature needs its key and mask settings"), std::string::npos);
}
}
