// Tests of the engine wrapper's settings record: its conversion into the SDK's settings, the options and tokens it
// copies or skips, hostile texts, and the wrapper's JSON reader and line.
#include "publisher_sdk/PelkTavixSettings.h"

#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

using pelk::PelkUtils::Json;

namespace
{
// Adds nothing to its base. The tests use the base's Log() and ClearLog() to count and compare the
// lines a conversion writes.
class PelkTavixSettingsTest : public pelk_test::SdkTestFixture
{
};

// Each text field its own text and each number its own value, so a field read into the wrong key fails.
PelkTavixSettings DistinctRecord()
{
    // The braces zero the numbers and null the pointers, so a field added to the record and not
    // set below reaches the conversion as 0 or null.
    PelkTavixSettings record{};
    // The record holds bare pointers. These point at literals, which live as long as the program,
    // so the record can be returned and copied freely. A test that points a field at a std::string
    // must keep that string alive until the conversion is done.
    record.domain = "sdk.example.test:8443";
    record.debug = 3;
    record.scaleButtonPosition = 0;
    // On-values other than 1 (7 here, 5 and 9 below) show that a flag counts as set when it is not
    // 0. A conversion that compared with 1 would turn them into false and fail.
    record.pauseWhilePortalOpen = 7;
    record.manageAudioSession = 1;
    record.eventsProductId = "product-11";
    record.eventsWriteKey = "write-22";
    record.appleId = "apple-33";
    record.adTrackId = "track-44";
    record.adTrackUpgrade = 0;
    record.autoAnalyticsMode = "ENABLE_ALL";
    record.autoAnalyticsFilter = "filter-55";
    record.manageSharedCache = 5;
    record.messagingAppId = -77;
    record.messagingApiKey = "msg-66";
    record.adTrackQaUntil = "2027-01-02";
    // A null JSON text adds no key and writes no log line. The tests that set just one of the two
    // JSON texts rely on this when they expect exactly two lines.
    record.messagingOptionsJSON = nullptr;
    record.deferAnalytics = 0;
    record.attributionAppToken = "app-token-88";
    record.attributionEnvironment = "sandbox";
    record.attributionEventTokensJSON = nullptr;
    record.persistentWebView = 9;
    record.panelOrientationOverride = "landscape";
    return record;
}

// The JSON type a key must hold. It also decides which column of a row is compared: text for Text,
// number for the other two.
enum class Kind
{
    Text,
    Integer,
    Boolean
};

TEST_F(PelkTavixSettingsTest, EachFieldReachesItsKeyAsItsKind)
{
    const PelkTavixSettings record = DistinctRecord();
    // One expected key. Boolean rows keep 0 or 1 in number, already reduced from the field, so 5
    // in the record is 1 here.
    struct Row
    {
        const char* key;
        Kind kind;
        const char* text;
        int64_t number;
    };
    // Expected values come from the record, so new values in DistinctRecord need no change here.
    // The fields without a row are the upgrade switch, the two JSON texts and the three fields
    // that go to the flags. A switch that is off still has its key: deferAnalytics is 0 and must
    // arrive as false, whereas adTrackUpgrade at 0 leaves its key out.
    const std::vector<Row> rows = {
        {"domain", Kind::Text, record.domain, 0},
        {"debug", Kind::Integer, nullptr, record.debug},
        {pelk::events_product_id, Kind::Text, record.eventsProductId, 0},
        {pelk::events_write_key, Kind::Text, record.eventsWriteKey, 0},
        {"apple_id", Kind::Text, record.appleId, 0},
        {pelk::adtrack_id, Kind::Text, record.adTrackId, 0},
        {"auto_analytics_mode", Kind::Text, record.autoAnalyticsMode, 0},
        {"auto_analytics_filter", Kind::Text, record.autoAnalyticsFilter, 0},
        {"manage_shared_cache", Kind::Boolean, nullptr, record.manageSharedCache != 0},
        {pelk::messaging_app_id, Kind::Integer, nullptr, record.messagingAppId},
        {pelk::messaging_api_key, Kind::Text, record.messagingApiKey, 0},
        {pelk::adtrack_qa_until, Kind::Text, record.adTrackQaUntil, 0},
        {"PELK_OPTION_DEFER_ANALYTICS", Kind::Boolean, nullptr, record.deferAnalytics != 0},
        {"attribution.app_token", Kind::Text, record.attributionAppToken, 0},
        {"attribution.environment", Kind::Text, record.attributionEnvironment, 0},
        {"PELK_OPTION_PERSISTENT_WEBVIEW", Kind::Boolean, nullptr, record.persistentWebView != 0},
        {"panel_orientation_override", Kind::Text, record.panelOrientationOverride, 0},
    };
    const pelk::TavixSettingsConversion converted = pelk::convertTavixSettings(&record);
    const Json& settings = converted.settings;
    // adTrackUpgrade is NO: no key for it at all.
    EXPECT_FALSE(settings.contains(pelk::adtrack_upgrade));
    // Together with the lookup of each row below, the equal count proves that the conversion adds
    // no key beyond these. A new settings key therefore needs a row here.
    EXPECT_EQ(settings.size(), rows.size());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        // Has to stop the test on failure, since at() throws for a missing key.
        ASSERT_TRUE(settings.contains(row.key));
        const Json& value = settings.at(row.key);
        switch (row.kind)
        {
        case Kind::Text:
            ASSERT_TRUE(value.is_string());
            EXPECT_EQ(value.get<std::string>(), row.text);
            break;
        case Kind::Integer:
            // The type is checked before the value because get<int64_t> also accepts a
            // floating-point number and cuts it, so a stored 3.5 would pass as 3.
            ASSERT_TRUE(value.is_number_integer());
            EXPECT_EQ(value.get<int64_t>(), row.number);
            break;
        case Kind::Boolean:
            ASSERT_TRUE(value.is_boolean());
            EXPECT_EQ(value.get<bool>(), row.number != 0);
            break;
        }
    }
    // These three leave through the flags, not the settings. Their defaults are true, true and
    // false, so 0 for the scale and 1 for the audio session both differ from the default and prove
    // that the field was read. The pause value 7 gives true, same as its default; the zeroed
    // record in the next test covers that field.
    EXPECT_EQ(converted.flags.scaleButtonPosition, record.scaleButtonPosition != 0);
    EXPECT_EQ(converted.flags.pauseWhilePortalOpen, record.pauseWhilePortalOpen != 0);
    EXPECT_EQ(converted.flags.manageAudioSession, record.manageAudioSession != 0);

    PelkTavixSettings upgraded = record;
    // The key appears only when the field is not 0, and then holds true, not the number 2. The
    // count grows by one, so nothing else changes with it.
    upgraded.adTrackUpgrade = 2;
    const Json withUpgrade = pelk::convertTavixSettings(&upgraded).settings;
    ASSERT_TRUE(withUpgrade.contains(pelk::adtrack_upgrade));
    EXPECT_EQ(withUpgrade.at(pelk::adtrack_upgrade), Json(true));
    EXPECT_EQ(withUpgrade.size(), rows.size() + 1);
}

TEST_F(PelkTavixSettingsTest, NullTextsAreEmptyAndANullRecordGivesNoSettings)
{
    // A record of zeros is not the same as no record: its texts become empty strings under keys
    // that are present, and its flags are read from the zeros. at() in the loop would throw if
    // such a key were left out.
    const PelkTavixSettings empty{};
    const pelk::TavixSettingsConversion converted = pelk::convertTavixSettings(&empty);
    for (const char* key : {"domain", pelk::events_product_id, "apple_id", "panel_orientation_override"})
        EXPECT_EQ(converted.settings.at(key), Json(std::string())) << key;
    // Both flags default to true, so false here can come only from the zero in the record.
    EXPECT_FALSE(converted.flags.pauseWhilePortalOpen);
    EXPECT_FALSE(converted.flags.scaleButtonPosition);

    // Without a record there is nothing to read, so the settings stay empty and the flags keep
    // their defaults. Scale is true here but false for the zeroed record above.
    const pelk::TavixSettingsConversion none = pelk::convertTavixSettings(nullptr);
    EXPECT_TRUE(none.settings.empty());
    const pelk::TavixPortalFlags first;
    EXPECT_EQ(none.flags.scaleButtonPosition, first.scaleButtonPosition);
    EXPECT_EQ(none.flags.pauseWhilePortalOpen, first.pauseWhilePortalOpen);
    EXPECT_EQ(none.flags.manageAudioSession, first.manageAudioSession);
    EXPECT_TRUE(first.scaleButtonPosition && first.pauseWhilePortalOpen && !first.manageAudioSession);
}

TEST_F(PelkTavixSettingsTest, MarketingOptionsCopyThePrefixedKeysAndSkipTheRest)
{
    PelkTavixSettings record = DistinctRecord();
    // Built from the SDK's own prefix constant, so the test follows a change of the prefix. The
    // second option, language, has no prefix and has to be dropped.
    const std::string prefixed = std::string(pelk::messaging_) + "push_events";
    const std::string options = "{\"" + prefixed + "\":[\"b\",\"a\",\"b\",3],\"language\":\"fr\"}";
    record.messagingOptionsJSON = options.c_str();
    const Json settings = pelk::convertTavixSettings(&record).settings;
    // The array becomes the set of its elements: "b" once, first occurrences in order.
    EXPECT_EQ(settings.at(prefixed), Json::parse(R"(["b","a",3])"));
    EXPECT_FALSE(settings.contains("language"));
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 2u);
    // The whole parsed text is logged before the options are sorted out, so this line still shows
    // "b" twice and the language option. The expected value goes through parse and dump to get the
    // same compact spacing.
    EXPECT_EQ(lines[0], std::string("PelladromeTavixWrapper: marketing options: ") + Json::parse(options).dump());
    EXPECT_EQ(lines[1],
              "PelladromeTavixWrapper: skipped the marketing option \"language\": its key lacks the marketing prefix");
}

TEST_F(PelkTavixSettingsTest, AttributionTokensCopyTextPairsUnderThePrefix)
{
    PelkTavixSettings record = DistinctRecord();
    // One pair with a text and one with a number: the first is copied, the second is reported with
    // its value and left out.
    const char* tokens = R"({"sale":"tok-sale","level":12})";
    record.attributionEventTokensJSON = tokens;
    const Json settings = pelk::convertTavixSettings(&record).settings;
    // The conversion puts the prefix in front of a token's key: "sale" is stored as prefix plus
    // "sale". Marketing options work the other way and must bring their prefix along. Both
    // spellings of "level" are checked, so a skipped token cannot slip in with or without the
    // prefix.
    EXPECT_EQ(settings.at(std::string(pelk::attribution_) + "sale"), Json("tok-sale"));
    EXPECT_FALSE(settings.contains(std::string(pelk::attribution_) + "level"));
    EXPECT_FALSE(settings.contains("level"));
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("PelladromeTavixWrapper: attribution event tokens: ") + Json::parse(tokens).dump());
    EXPECT_EQ(lines[1],
              "PelladromeTavixWrapper: skipped the attribution token \"level\" = 12: key and value must be texts");
}

TEST_F(PelkTavixSettingsTest, OptionsThatDoNotParseAreSkippedAndTheRestGoesOn)
{
    // The reader reports a parse error only in debug mode; without this the two error lines
    // expected per row would be absent.
    pelk::setDebug(true);
    struct Row
    {
        std::string options;
        const char* error;
    };
    // Three ways to fail: an object cut off after its colon, 10000 open braces, and a well-formed
    // value nested 10000 deep. The second is both unfinished and too deep, and the nesting error
    // must be the one reported.
    const std::vector<Row> rows = {
        {"{\"messaging.a\":", pelk::kWrapperNotJsonError},
        {std::string(10000, '{'), pelk::kWrapperNestingError},
        {"{\"messaging.a\":" + std::string(10000, '[') + std::string(10000, ']') + "}", pelk::kWrapperNestingError},
    };
    const PelkTavixSettings plain = DistinctRecord();
    // The baseline has null in both JSON texts. Equality with it shows that an unreadable text
    // adds no key and costs none of the others.
    const Json plainSettings = pelk::convertTavixSettings(&plain).settings;
    for (const Row& row : rows)
    {
        // The count of four below is per row, so the lines of the row before must go first.
        ClearLog();
        PelkTavixSettings record = plain;
        record.messagingOptionsJSON = row.options.c_str();
        record.attributionEventTokensJSON = row.options.c_str();
        const Json settings = pelk::convertTavixSettings(&record).settings;
        EXPECT_EQ(settings, plainSettings);
        const std::vector<std::string> lines = Log();
        // The place in the source is matched as digits, so moving code within
        // PelkTavixSettings.cpp does not break the test.
        const std::regex parseLine(
            std::string(R"(PELK TAVIX WRAPPER DEBUG <PelkTavixSettings\.cpp:\(\d+\)> Error while parsing JSON: )") +
            row.error);
        // Two lines for each of the two texts, marketing first: the reader's error, then the
        // wrapper's own line with (null) in place of the value.
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_TRUE(std::regex_match(lines[0], parseLine)) << lines[0];
        EXPECT_EQ(lines[1], "PelladromeTavixWrapper: marketing options: (null)");
        EXPECT_TRUE(std::regex_match(lines[2], parseLine)) << lines[2];
        EXPECT_EQ(lines[3], "PelladromeTavixWrapper: attribution event tokens: (null)");
    }
}

TEST_F(PelkTavixSettingsTest, LargeAndInvalidTextsStayWholeAndWritable)
{
    const std::string large(1u << 20, 'd');
    // 0xC3 announces a two-byte sequence, but 0x28, the character "(", cannot continue one, and
    // 0xFF occurs nowhere in UTF-8. So C3 and FF are each replaced, while "(" and z survive.
    const std::string invalid = "ab\xc3\x28z\xff";
    PelkTavixSettings record = DistinctRecord();
    record.domain = large.c_str();
    record.appleId = invalid.c_str();
    const Json settings = pelk::convertTavixSettings(&record).settings;
    EXPECT_EQ(settings.at("domain").get<std::string>(), large);
    // Each byte that begins no UTF-8 sequence becomes U+FFFD; the valid bytes stay.
    EXPECT_EQ(settings.at("apple_id").get<std::string>(), "ab\xef\xbf\xbd(z\xef\xbf\xbd");
    // dump() throws on a string that is not valid UTF-8. The repair during conversion is what lets
    // settings with such a text be written out at all.
    EXPECT_NO_THROW((void)settings.dump());
    EXPECT_EQ(pelk::tavixText(nullptr), "");
    EXPECT_EQ(pelk::tavixText("plain \xc3\xa9"), "plain \xc3\xa9");
}

TEST_F(PelkTavixSettingsTest, TheWrappersReaderTakesAnyValueAndItsLinesCarryTheirHead)
{
    // Null and empty input give no value, and the same goes for nesting beyond the limit below. An
    // array or a bare text at the top level is accepted; an object is not required.
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON(nullptr), std::nullopt);
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON(""), std::nullopt);
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON("[2,1]"), Json::parse("[2,1]"));
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON("\"t\""), Json("t"));
    // Exactly kMaxDepth nested arrays are still read, and one more pair of brackets around them is
    // refused, which fixes the limit as inclusive.
    const std::string deepest = std::string(pelk::PelkTavixJson::kMaxDepth, '[') +
                                std::string(pelk::PelkTavixJson::kMaxDepth, ']');
    EXPECT_TRUE(pelk::PelkTavixJson::parseJSON(deepest.c_str()).has_value());
    const std::string deeper = "[" + deepest + "]";
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON(deeper.c_str()), std::nullopt);
    // Brackets inside texts do not count.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\\\"\"]";
    EXPECT_EQ(pelk::PelkTavixJson::parseJSON(quoted.c_str()), Json::array({std::string(1000, '[') + "\""}));
    // Debug off: no line.
    EXPECT_TRUE(Log().empty());

    pelk::setDebug(true);
    // Four spaces of indent, and b stays ahead of a: the keys keep the order they were written in
    // and are not sorted.
    EXPECT_EQ(pelk::PelkTavixJson::toJSONString(Json::parse(R"({"b":1,"a":2})")), "{\n    \"b\": 1,\n    \"a\": 2\n}");
    // JSON has no form for NaN, so the result is no text plus one debug line, not a null in the
    // output.
    EXPECT_EQ(pelk::PelkTavixJson::toJSONString(Json(std::nan(""))), std::nullopt);
    PELK_WRAPPER_WARN("warned %d", 5);
    const std::vector<std::string> lines = Log();
    // One line from the NaN and one from the macro; the successful call wrote none. The heads name
    // different files because the macro reports the file it is used in, here the test itself.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(PELK TAVIX WRAPPER DEBUG <PelkTavixSettings\.cpp:\(\d+\)> Got an error: a number is not finite)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(PELK TAVIX WRAPPER WARN <PelkTavixSettingsTests\.cpp:\(\d+\)> warned 5)")))
        << lines[1];
}
}
