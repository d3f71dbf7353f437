// tavix-player's --backend address: plain http only on loopback, https elsewhere, no credentials in it, and every
// address setting pointed at the origin with its default's path.
#include "shell/app/PlayerBackend.h"

#include "game/names/ServiceNames.h"
#include "publisher_sdk/PelkTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace
{
TEST(PlayerBackend, AddressesAreTakenOnlyWhereNoCredentialCrossesANetworkInTheClear)
{
    struct Case
    {
        const char* text;
        const char* taken;  // null: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9/", "http://localhost:9"},
        {"https://backend.example.org", "https://backend.example.org"},
        {"https://backend.example.org:8443/base/", "https://backend.example.org:8443/base"},
        {"http://example.invalid", nullptr},
        {"http://example.invalid:8080", nullptr},
        {"http://10.0.0.2:8080", nullptr},
        {"127.0.0.1:8080", nullptr},
        {"ftp://127.0.0.1:21", nullptr},
        {"http://user:password@127.0.0.1:8080", nullptr},
        {"https://user:password@backend.example.org", nullptr},
        {"https://token@backend.example.org", nullptr},
        {"http://127.0.0.1", nullptr},
        {"http://127.0.0.1:0", nullptr},
        {"http://127.0.0.1:65536", nullptr},
        {"http://127.0.0.1:80/api", nullptr},
        {"https://backend.example.org/?player=1", nullptr},
        {"https://", nullptr},
        {"https://backend .example.org", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        PlayerBackendAddress address;
        const std::string reason = ParsePlayerBackendAddress(c.text, address);
        if (c.taken)
        {
            EXPECT_EQ(reason, "") << c.text;
            EXPECT_EQ(address.url, c.taken) << c.text;
        }
        else
        {
            EXPECT_NE(reason, "") << c.text;
            // The reason names the address, unless it holds a user or password, which must not be repeated.
            const std::string_view text = c.text;
            if (text.find('@') == std::string_view::npos)
            {
                EXPECT_NE(reason.find(c.text), std::string::npos) << reason;
            }
            else
            {
                const size_t start = text.find("://") + 3;
                EXPECT_EQ(reason.find(text.substr(start, text.find('@') - start)), std::string::npos) << reason;
            }
            EXPECT_EQ(address.url, "") << c.text;
        }
    }
}

// The default with its scheme and host replaced by the origin.
std::string AtOrigin(std::string_view defaultAddress, const std::string& origin)
{
    const size_t host = defaultAddress.find("://") + 3;
    const size_t path = defaultAddress.find('/', host);
    return origin + std::string(path == std::string_view::npos ? "" : defaultAddress.substr(path));
}

TEST(PlayerBackend, EveryAddressSettingTakesTheOriginWithItsDefaultsPath)
{
    PlayerBackendAddress address;
    ASSERT_EQ(ParsePlayerBackendAddress("http://127.0.0.1:4567/", address), "");
    const std::string origin = "http://127.0.0.1:4567";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {game::names::kBackendBaseUrl, AtOrigin(game::names::kBackendBaseUrlDefault, origin)},
        {game::names::kDownloadUrlBase, AtOrigin(game::names::kDownloadUrlBaseDefault, origin)},
        {pelk::kProbeHostSetting, AtOrigin(pelk::kProbeHostAddress, origin)},
        {pelk::kProductionHostSetting, AtOrigin(pelk::kProductionHostAddress, origin)},
        {pelk::kReachabilityHostSetting, AtOrigin(pelk::kReachabilityHostAddress, origin)},
        {pelk::kEventsUploadSetting, AtOrigin(pelk::kEventsUploadAddress, origin)},
        {pelk::kMessagingResourcesSetting, AtOrigin(pelk::kMessagingResourcesAddress, origin)},
        {pelk::kGraphApiHostSetting, AtOrigin(pelk::kGraphApiHostAddress, origin)},
        {game::names::PostHostSetting, AtOrigin(game::names::PostHostDefault, origin)},
        {game::names::SocialBaseAddressSetting, AtOrigin(game::names::ApiBaseAddress, origin)},
        {game::names::SocialImageAddressSetting, AtOrigin(game::names::ImageAddressPrefix, origin)},
        {game::names::PublisherTextASetting, "127.0.0.1:4567"},
    };
    EXPECT_EQ(PlayerBackendSettings(address), expected);
}

TEST(PlayerBackend, ThePublishersDomainIsTheOriginsHostAndPortWithoutSchemeOrPath)
{
    struct Case
    {
        const char* text;
        const char* domain;
    };
    const Case cases[] = {
        {"http://localhost:9/", "localhost:9"},
        {"https://backend.example.org", "backend.example.org"},
        {"https://backend.example.org:8443/base/", "backend.example.org:8443"},
        {"https://backend.example.org/base/more", "backend.example.org"},
    };
    for (const Case& c : cases)
    {
        PlayerBackendAddress address;
        ASSERT_EQ(ParsePlayerBackendAddress(c.text, address), "") << c.text;
        const auto settings = PlayerBackendSettings(address);
        int found = 0;
        for (const auto& [setting, value] : settings)
            if (setting == game::names::PublisherTextASetting)
            {
                ++found;
                EXPECT_EQ(value, c.domain) << c.text;
            }
        EXPECT_EQ(found, 1) << c.text;
    }
}
}

namespace
{
TEST(PlayerSettings, ADocumentOfTextsIsTakenInOrderAndAnythingElseIsRefusedWithoutItsValues)
{
    PlayerSettingsDocument document;
    ASSERT_EQ(ParsePlayerSettingsText(R"({"b.key": "secret-2", "a.key": "secret-1", "c": ""})", document), "");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"b.key", "secret-2"}, {"a.key", "secret-1"}, {"c", ""}};
    EXPECT_EQ(document.values, expected);

    struct Case
    {
        const char* text;
        const char* named;  // what the reason must name
    };
    const Case cases[] = {
        {"", "no JSON"},
        {"{\"a\": \"x\"", "no JSON"},
        {"[\"secret-3\"]", "no JSON object"},
        {"\"secret-3\"", "no JSON object"},
        {R"({"a": "x", "n": 12})", "\"n\""},
        {R"({"a": "x", "flag": true})", "\"flag\""},
        {R"({"nested": {"k": "secret-3"}})", "\"nested\""},
        {R"({"": "secret-3"})", "without a name"},
    };
    for (const Case& c : cases)
    {
        PlayerSettingsDocument refused{{{"kept", "as it was"}}};
        const std::string reason = ParsePlayerSettingsText(c.text, refused);
        EXPECT_NE(reason.find(c.named), std::string::npos) << c.text << ": " << reason;
        EXPECT_EQ(reason.find("secret-3"), std::string::npos) << reason;
        ASSERT_EQ(refused.values.size(), 1u) << c.text;
        EXPECT_EQ(refused.values[0].first, "kept");
    }
    EXPECT_NE(ParsePlayerSettingsFile("/nonexistent/settings.json", document).find("/nonexistent/settings.json"),
              std::string::npos);
}
}
