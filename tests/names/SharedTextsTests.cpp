// The texts the game's script facade and the native publisher SDK both define, held equal; and the native SDK's own
// texts held to the rules the registry keeps for its own.
#include "game/names/NameRules.h"
#include "game/names/SdkNames.h"
#include "game/names/SdkPluginCalls.h"
#include "publisher_sdk/PelkPluginCalls.h"
#include "publisher_sdk/PelkTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;

struct SharedText {
    const char* constant;
    const char* gameText;
    const char* nativeText;
};

// Both sides spell each shared constant alike, so one name gives both.
#define SHARED(name) SharedText{#name, names::name, pelk::name}

TEST(SharedTexts, TheFacadeAndTheNativeSdkHoldEachSharedTextAlike)
{
    const SharedText shared[] = {
        // The settings keys the facade's record fills and the native parts read.
        SHARED(events_product_id), SHARED(events_write_key), SHARED(messaging_app_id), SHARED(messaging_api_key),
        SHARED(adtrack_id), SHARED(adtrack_upgrade), SHARED(adtrack_qa_until), SHARED(attribution_app_token),
        SHARED(attribution_environment), SHARED(messaging_), SHARED(attribution_),
        // The remote-configuration flags.
        SHARED(events), SHARED(messaging), SHARED(attribution),
        // The events the native side sends and the game's listener compares.
        SHARED(PELK_API_EVENT_READY), SHARED(PELK_API_EVENT_OPENING_PELLADROME),
        SHARED(PELK_API_EVENT_CLOSED_PELLADROME), SHARED(PELK_API_EVENT_USER_CHANGED),
        SHARED(PELK_API_EVENT_LOGIN_COMPLETE), SHARED(PELK_API_EVENT_GAME_AUTH_TOKEN_CHANGED),
        SHARED(PELK_API_EVENT_NOTIFICATION_COUNT_UPDATED), SHARED(PELK_API_EVENT_CHARACTER_TOKEN_REQUEST),
        SHARED(PELK_API_EVENT_SERVICE_UNAVAILABLE), SHARED(PELK_API_EVENT_MESSAGING_RESOURCES_UPDATED),
        // The facade's default mode is the native mode that turns every automatic property on.
        {"AutoAnalyticsMode", names::AutoAnalyticsMode, pelk::kAutoAnalyticsEnableAll},
    };
    std::set<std::string> seen;
    for (const SharedText& text : shared)
    {
        SCOPED_TRACE(text.constant);
        EXPECT_STREQ(text.gameText, text.nativeText);
        EXPECT_TRUE(seen.insert(text.gameText).second) << "two shared constants hold one text";
    }
}

TEST(SharedTexts, TheFacadesDefaultDomainIsTheHostOfTheProductionAddressDefault)
{
    // The facade always hands its domain to the native side, so its default is the service the native side would
    // choose: the host of the production address, with no scheme (the native side puts "https://" before it).
    const std::string_view production = pelk::kProductionHostAddress;
    constexpr std::string_view kScheme = "https://";
    ASSERT_EQ(production.substr(0, kScheme.size()), kScheme);
    std::string_view host = production.substr(kScheme.size());
    host = host.substr(0, host.find('/'));
    EXPECT_EQ(std::string_view(names::Domain), host);
}

TEST(SharedTexts, SettingKeysCopiedFromTheFacadesJsonBeginWithTheirPrefix)
{
    // The wrapper copies a marketing option only when its key begins with the marketing prefix, and files an
    // attribution token under the attribution prefix; the keys the native parts read must therefore begin so.
    struct Case {
        const char* constant;
        std::string_view key;
        std::string_view prefix;
    };
    const Case cases[] = {
        {"attribution_app_token", pelk::attribution_app_token, pelk::attribution_},
        {"attribution_environment", pelk::attribution_environment, pelk::attribution_},
        {"attribution_sale", pelk::attribution_sale, pelk::attribution_},
        {"attribution_session", pelk::attribution_session, pelk::attribution_},
        {"attribution_install", pelk::attribution_install, pelk::attribution_},
        {"messaging_push_enabled", pelk::messaging_push_enabled, pelk::messaging_},
        {"messaging_collect_device_token", pelk::messaging_collect_device_token, pelk::messaging_},
        {"messaging_push_events", pelk::messaging_push_events, pelk::messaging_},
        {"messaging_in_app_messages_enabled", pelk::messaging_in_app_messages_enabled, pelk::messaging_},
        {"messaging_max_concurrent_downloads", pelk::messaging_max_concurrent_downloads, pelk::messaging_},
        {"messaging_app_version", pelk::messaging_app_version, pelk::messaging_},
        {"messaging_language", pelk::messaging_language, pelk::messaging_},
        {"messaging_heartbeat", pelk::messaging_heartbeat, pelk::messaging_},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.constant);
        EXPECT_GT(c.key.size(), c.prefix.size());
        EXPECT_EQ(c.key.substr(0, c.prefix.size()), c.prefix);
    }
    // The messaging app id and key are settings of their own, not options: they do not carry the prefix.
    const std::string_view prefix = pelk::messaging_;
    EXPECT_NE(std::string_view(pelk::messaging_app_id).substr(0, prefix.size()), prefix);
    EXPECT_NE(std::string_view(pelk::messaging_api_key).substr(0, prefix.size()), prefix);
}

TEST(SharedTexts, TheNativeSdkKeepsTheTextsItIsGivenVerbatim)
{
    // The shared event names are the facade's, which game/names/tests holds to their given texts.
    struct Case {
        const char* constant;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"kAutoAnalyticsEnableAll", pelk::kAutoAnalyticsEnableAll, "ENABLE_ALL"},
        {"kSaleTokenName", pelk::kSaleTokenName, "sale"},
        {"kSessionTokenName", pelk::kSessionTokenName, "session"},
        {"kInstallTokenName", pelk::kInstallTokenName, "install"},
        {"kKeychainQueueSuffix", pelk::kKeychainQueueSuffix, ".keychain_access_queue"},
        {"kBlankPageName", pelk::kBlankPageName, "blank"},
        {"kErrorPageName", pelk::kErrorPageName, "error"},
        {"kErrorPageDestKey", pelk::kErrorPageDestKey, "dest"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.expected) << c.constant;
}

TEST(PelkTexts, EveryTextKeepsTheRulesOfItsKind)
{
    using pelk::PelkTextKind;
    std::vector<std::string> problems;
    std::set<std::string> constants;
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
    {
        const std::string_view text = entry.text;
        if (!constants.insert(entry.constant).second)
            problems.push_back(std::string(entry.constant) + ": declared a second time");
        if (text.empty())
            problems.push_back(std::string(entry.constant) + ": the text is empty");
        const bool keyLike = entry.kind == PelkTextKind::Key || entry.kind == PelkTextKind::Event ||
                             entry.kind == PelkTextKind::Setting || entry.kind == PelkTextKind::Resource;
        if (keyLike && text.find_first_of(" \t\r\n") != std::string_view::npos)
            problems.push_back(std::string(entry.constant) + ": a key cannot hold a blank");
        if (entry.kind == PelkTextKind::Address && !names::rules_detail::IsReservedHttpsAddress(text))
            problems.push_back(std::string(entry.constant) + ": an address default is https on a \".invalid\" name");
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}

TEST(PelkTexts, AddressSettingsHaveTheirDefaultAndNoTwoSettingsShareAName)
{
    // An address setting "kXSetting" has its default in "kXAddress"; the other settings are keys and credentials,
    // whose values only the settings documents hold (DevelopmentSettingsTests).
    std::set<std::string> constants;
    std::set<std::string> settingTexts;
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
        constants.insert(entry.constant);
    int addresses = 0;
    for (const pelk::PelkTextEntry& entry : pelk::kPelkTexts)
    {
        if (entry.kind == pelk::PelkTextKind::Setting)
        {
            EXPECT_TRUE(settingTexts.insert(entry.text).second) << entry.constant << ": its setting is named twice";
        }
        if (entry.kind != pelk::PelkTextKind::Address)
            continue;
        ++addresses;
        std::string setting = entry.constant;
        ASSERT_GT(setting.size(), 7u);
        ASSERT_EQ(setting.substr(setting.size() - 7), "Address") << entry.constant;
        setting.replace(setting.size() - 7, 7, "Setting");
        EXPECT_EQ(constants.count(setting), 1u) << entry.constant << " is the default of no setting";
    }
    EXPECT_EQ(addresses, 10) << "production, staging, reachability, probe, three guest images, social login, event "
                                 "uploads, marketing resources";
}

// The scripts' table of the SDK's exported functions and the SDK's own: the same ids, names and script-side types
// in the same order, so a script's call always finds its function with the C type it marshals to.
#define SHARED_PLUGIN_ROW(id, name, type) std::string(#id) + " " + name + " " + #type,
TEST(SharedTexts, TheScriptsAndTheNativeSdkSpellThePluginCallsAlike)
{
    const std::vector<std::string> scripts = {SDK_PLUGIN_CALLS(SHARED_PLUGIN_ROW)};
    const std::vector<std::string> native = {PELK_PLUGIN_CALLS(SHARED_PLUGIN_ROW)};
    EXPECT_EQ(scripts, native);
    ASSERT_FALSE(native.empty());
    EXPECT_EQ(native.front(), "CheckInternetConnection _CheckInternetConnection bool()");
}
#undef SHARED_PLUGIN_ROW

// The settings record _Initialize takes by address: the scripts' fields and the native ones, kind and name in the
// same order, so each side's expansion of the record is the same struct.
#define SHARED_RECORD_FIELD(kind, name) std::string(#kind) + " " + #name,
TEST(SharedTexts, TheScriptsAndTheNativeSdkLayOutTheSettingsRecordAlike)
{
    const std::vector<std::string> scripts = {SDK_TAVIX_SETTINGS_FIELDS(SHARED_RECORD_FIELD)};
    const std::vector<std::string> native = {PELK_TAVIX_SETTINGS_FIELDS(SHARED_RECORD_FIELD)};
    EXPECT_EQ(scripts, native);
    ASSERT_EQ(native.size(), 23u);
    EXPECT_EQ(native.front(), "Text domain");
    EXPECT_EQ(native[1], "Int32 debug");
    EXPECT_EQ(native.back(), "Text panelOrientationOverride");
}
#undef SHARED_RECORD_FIELD

} // namespace
