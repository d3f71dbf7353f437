// Tests of JSON parsing and writing and of the typed readers.
#include "publisher_sdk/PelkJson.h"

#include "publisher_sdk/tests/SdkTestFixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace PelkUtils = pelk::PelkUtils;
using PelkUtils::Json;

namespace
{
// Feeds small texts and values to the JSON parsers, the writer and the typed readers, and checks
// both the answer and the log. Parsers and writer report a failure as an empty optional, in most
// cases checked here together with a log line, while the readers hand back the caller's default.
// The fixture adds nothing of its own to the base, which supplies Log().
class PelkJsonTest : public pelk_test::SdkTestFixture
{
};

TEST_F(PelkJsonTest, ParseJsonWantsADictionaryAndParseJsonArrayAnArray)
{
    // The parsers' complaints are debug lines, so without this flag the log would stay empty and
    // the count of three below would fail.
    pelk::setDebug(true);
    EXPECT_EQ(PelkUtils::parseJSON(std::nullopt), std::nullopt);
    EXPECT_EQ(PelkUtils::parseJSON(std::string()), std::nullopt);
    // An absent or empty text gives none without a line, unlike a text that is malformed.
    EXPECT_TRUE(Log().empty());

    const std::optional<Json> dictionary = PelkUtils::parseJSON(std::string(R"({"b":1,"a":[true,"x"]})"));
    ASSERT_TRUE(dictionary.has_value());
    // Insertion order is kept: "b" before "a".
    EXPECT_EQ(dictionary->dump(), R"({"b":1,"a":[true,"x"]})");
    EXPECT_EQ(PelkUtils::parseJSON(std::string("[1,2]")), std::nullopt);
    EXPECT_EQ(PelkUtils::parseJSONArray(std::string("[1,2]")), Json::parse("[1,2]"));
    EXPECT_EQ(PelkUtils::parseJSONArray(std::string(R"({"a":1})")), std::nullopt);
    EXPECT_EQ(PelkUtils::parseJSON(std::string("{oops")), std::nullopt);
    const std::vector<std::string> lines = Log();
    // One line for each refused text, in call order: the array given to parseJSON, the dictionary
    // given to parseJSONArray, and "{oops". The first two parsed well but had the wrong kind, so
    // they show (null) where the third shows the parser's message.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(PELK DEBUG <PelkJson\.cpp:\(\d+\)> Error while parsing JSON: \(null\))")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(PELK DEBUG <PelkJson\.cpp:\(\d+\)> Error while creating JSON: \(null\))")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(PELK DEBUG <PelkJson\.cpp:\(\d+\)> Error while parsing JSON: .*parse error.*)")))
        << lines[2];
}

TEST_F(PelkJsonTest, HostileTextsGiveNoneWithoutACrash)
{
    // 10000 open brackets, balanced below, make valid JSON. A parser that called itself for each
    // level could run out of stack here.
    const std::string nested(10000, '[');
    EXPECT_EQ(PelkUtils::parseJSONArray(nested + std::string(10000, ']')).has_value(), true);
    EXPECT_EQ(PelkUtils::parseJSON(nested + std::string(10000, ']')), std::nullopt);
    // The byte C3 opens a two-byte UTF-8 sequence and needs a second byte from 80 to BF; 28 is
    // outside that range, so the text is refused.
    EXPECT_EQ(PelkUtils::parseJSON(std::string("{\"a\":\"\xc3\x28\"}")), std::nullopt);
    std::string large = "{\"text\":\"";
    large += std::string(16u << 20, 'x');
    large += "\"}";
    const std::optional<Json> parsed = PelkUtils::parseJSON(large);
    ASSERT_TRUE(parsed.has_value());
    // 16u << 20 is 16777216 characters. The reference avoids copying them, and comparing sizes
    // keeps a failed check from printing the whole text.
    EXPECT_EQ((*parsed)["text"].get_ref<const std::string&>().size(), 16u << 20);
}

TEST_F(PelkJsonTest, ToJsonStringWarnsForAValueJsonCannotHold)
{
    EXPECT_EQ(PelkUtils::toJSONString(Json::parse(R"({"z":1,"a":[2.5]})")), std::string(R"({"z":1,"a":[2.5]})"));
    // The second argument is the indent: 1 puts each element on its own line behind one space.
    EXPECT_EQ(PelkUtils::toJSONString(Json::parse("[1]"), 1), std::string("[\n 1\n]"));
    EXPECT_TRUE(Log().empty());
    // A bare text is refused at the top level, although the JSON library itself could write it.
    EXPECT_EQ(PelkUtils::toJSONString(Json("just a text")), std::nullopt);
    Json infinite = Json::object();
    // JSON has no infinity, and the library would write null in its place. The value must
    // therefore be refused rather than written, and the warning shows that {"n":null}.
    infinite["n"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(PelkUtils::toJSONString(infinite), std::nullopt);
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(PELK WARN <PelkJson\.cpp:\(\d+\)> Object is not valid JSON: "just a text")")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(PELK WARN <PelkJson\.cpp:\(\d+\)> Object is not valid JSON: \{"n":null\})")))
        << lines[1];
    // A text that is not UTF-8 cannot be written: none, at debug level.
    Json broken = Json::object();
    broken["t"] = std::string("\xff");
    EXPECT_EQ(PelkUtils::toJSONString(broken), std::nullopt);
}

TEST_F(PelkJsonTest, TypedReadersGiveTheDefaultForAnotherKindOrNoDictionary)
{
    const Json settings = Json::parse(
        R"({"dict":{"k":1},"text":"true","number":12,"real":0.0,"flag":true,"list":[1],"numberText":"12.5",
            "badText":"abc","huge":"1e999","negative":"-3.25e2"})");
    // No entry in settings has this value, so getting it back can only mean that the default was
    // used.
    const Json fallback = "fallback";
    struct Case
    {
        const char* key;
        PelkUtils::JsonKind kind;
        Json expected;
    };
    using K = PelkUtils::JsonKind;
    // A boolean counts as a number, so "flag" passes as K::Number and stays true. A text is not
    // converted: "true" read as a number gives the default.
    const Case cases[] = {
        {"dict", K::Dictionary, Json::parse(R"({"k":1})")}, {"dict", K::Text, fallback},
        {"text", K::Text, "true"},                          {"text", K::Number, fallback},
        {"number", K::Number, 12},                          {"number", K::Array, fallback},
        {"flag", K::Number, true},                          {"list", K::Array, Json::parse("[1]")},
        {"list", K::Dictionary, fallback},                  {"missing", K::Text, fallback},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PelkUtils::value(&settings, c.key, c.kind, fallback), c.expected);
        // Without a dictionary the default comes back, whatever the key or kind.
        EXPECT_EQ(PelkUtils::value(nullptr, c.key, c.kind, fallback), fallback);
    }
    EXPECT_EQ(PelkUtils::dictionaryValue(&settings, "dict", fallback), settings["dict"]);
    EXPECT_EQ(PelkUtils::stringValue(&settings, "number", fallback), fallback);
    EXPECT_EQ(PelkUtils::numberValue(&settings, "text", fallback), fallback);
    EXPECT_EQ(PelkUtils::arrayValue(&settings, "list", fallback), settings["list"]);

    // Booleans: a number's truth value; the text "true" gives the default.
    EXPECT_FALSE(PelkUtils::boolValue(&settings, "text", false));
    // Together with the check above, both defaults come back unchanged, so the text is not read as
    // a fixed true or false.
    EXPECT_TRUE(PelkUtils::boolValue(&settings, "text", true));
    EXPECT_TRUE(PelkUtils::boolValue(&settings, "number", false));
    // The default is the opposite of the expected answer, so the 0.0 must really have been read.
    EXPECT_FALSE(PelkUtils::boolValue(&settings, "real", true));
    EXPECT_TRUE(PelkUtils::boolValue(&settings, "flag", false));
    EXPECT_TRUE(PelkUtils::boolValue(&settings, "list", true));

    // Numbers from texts.
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "numberText", fallback), Json(12.5));
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "negative", fallback), Json(-325.0));
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "badText", fallback), fallback);
    // 1e999 lies beyond the range of a double, about 1.8e308, and gives the default instead of
    // infinity.
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "huge", fallback), fallback);
    // A value that is a number already passes through without the detour over a text.
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "number", fallback), Json(12));
    EXPECT_EQ(PelkUtils::parseNumber(&settings, "list", fallback), fallback);
    EXPECT_EQ(PelkUtils::parseNumber(nullptr, "number", fallback), fallback);
}
}
