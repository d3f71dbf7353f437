// The services' texts keep the relations their users rely on: texts made of others, the stated equalities as one
// text, the JSON tree's brackets and escapes, the analytics kinds and keys, the profiler's columns.
#include "game/names/NameRules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;

TEST(ServiceNames, TextsMadeOfOthersAreThoseTextsJoined)
{
    struct Case {
        const char* what;
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        // Preloading loads the folder and caches each clip by loading the prefix and its name again.
        {"the sound prefix is the folder and the separator", names::SoundPathPrefix,
         std::string(names::SoundFolder) + "/"},
        {"the music prefix is the folder and the separator", names::MusicPathPrefix,
         std::string(names::MusicFolder) + "/"},
        // The answer is split as a query string and the token read under the token key.
        {"the token answer begins with the token key and '='", names::TokenAnswerPrefix,
         std::string(names::AccessTokenKey) + "="},
        // The native side's error texts are JSON objects: they begin with a brace.
        {"an object opens with the brace alone", names::ObjectOpen, "{"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_EQ(std::string_view(names::MusicPathPrefix).back(), '/');
}

TEST(ServiceNames, StatedEqualitiesAreOneText)
{
    struct Case {
        const char* what;
        const char* text;
        const char* same;
    };
    const Case cases[] = {
        {"the item's id key is the header's", names::ItemIdKey, names::TrackerIdKey},
        {"the statistics event's id key is the header's", names::StatsFightIdKey, names::TrackerIdKey},
        {"the statistics event's index key is the item's", names::StatsIndexKey, names::ItemIndexKey},
        {"the resource event's list key is the statistics event's", names::ResourceListKey, names::StatsListKey},
        {"a resource entry's name key is a statistic entry's kind key", names::ResourceEntryNameKey,
         names::EntryKindKey},
        {"a resource entry's second key is a statistic entry's text key", names::ResourceEntrySecondKey,
         names::EntryTextKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<const void*>(c.text), static_cast<const void*>(c.same)) << c.what;
}

// The compact and indented writers put the separator before an element only once the text is longer than 2
// (compact) or 3 (indented) characters; the brackets must let every element after the first get one.
std::string CompactArray(const std::vector<std::string>& children)
{
    std::string text = names::ArrayOpen;
    for (const std::string& child : children)
    {
        if (text.size() > 2)
            text += names::ItemSeparator;
        text += child;
    }
    return text + names::ArrayClose;
}

std::string CompactObject(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = names::ObjectOpen;
    for (const auto& [key, value] : entries)
    {
        if (text.size() > 2)
            text += names::ItemSeparator;
        text += std::string(names::QuoteText) + key + names::KeyValueSeparator + value;
    }
    return text + names::ObjectClose;
}

std::string IndentedArray(const std::vector<std::string>& children)
{
    std::string text = names::ArrayOpen;
    for (const std::string& child : children)
    {
        if (text.size() > 3)
            text += names::ItemSeparator;
        text += std::string(names::LineBreak) + names::IndentStep + child;
    }
    return text + names::LineBreak + names::ArrayCloseIndented;
}

TEST(ServiceNames, JsonBracketsGiveEveryLaterElementItsSeparator)
{
    const std::string sep = names::ItemSeparator;
    EXPECT_EQ(CompactArray({"1", "2", "3"}),
              std::string(names::ArrayOpen) + "1" + sep + "2" + sep + "3" + names::ArrayClose);
    const std::string q = names::QuoteText;
    const std::string kv = names::KeyValueSeparator;
    EXPECT_EQ(CompactObject({{"", "1"}, {"b", "2"}}),
              std::string(names::ObjectOpen) + q + kv + "1" + sep + q + "b" + kv + "2" + names::ObjectClose);
    // A key is written after one quote and before the separator, so both separators close its quotes.
    EXPECT_EQ(std::string_view(names::KeyValueSeparator).substr(0, q.size()), q);
    EXPECT_EQ(std::string_view(names::KeyValueSeparatorIndented).substr(0, q.size()), q);
    const std::string nl = std::string(names::LineBreak) + names::IndentStep;
    EXPECT_EQ(IndentedArray({"1", "2"}), std::string(names::ArrayOpen) + nl + "1" + sep + nl + "2" + names::LineBreak +
                                             names::ArrayCloseIndented);
    EXPECT_LE(std::string_view(names::ArrayOpen).size(), 2u);
    EXPECT_LE(std::string_view(names::ObjectOpen).size(), 2u);
    EXPECT_LE(std::string_view(names::ObjectOpenIndented).size(), 3u);
}

// The parser reads a backslash and b, f, n, r, t as their control characters, u and four digits as a code, and any
// other character as itself: each escape must read back as the character it replaces.
char ReadEscape(char letter)
{
    switch (letter)
    {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    default: return letter;
    }
}

TEST(ServiceNames, JsonEscapesReadBackAsTheirCharacters)
{
    struct Case {
        const char* constant;
        std::string_view escape;
        char character;
    };
    const Case cases[] = {
        {"EscapedQuote", names::EscapedQuote, '"'},        {"EscapedBackslash", names::EscapedBackslash, '\\'},
        {"EscapedBackspace", names::EscapedBackspace, 8},  {"EscapedFormFeed", names::EscapedFormFeed, 12},
        {"EscapedLineFeed", names::EscapedLineFeed, 10},   {"EscapedCarriageReturn", names::EscapedCarriageReturn, 13},
        {"EscapedTab", names::EscapedTab, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.constant);
        ASSERT_EQ(c.escape.size(), 2u);
        ASSERT_EQ(c.escape[0], '\\');
        ASSERT_NE(c.escape[1], 'u') << "u starts a four-digit code";
        EXPECT_EQ(ReadEscape(c.escape[1]), c.character);
    }
}

TEST(ServiceNames, BooleanWordsAndTheBodyPairFormat)
{
    const std::string_view trueText = names::TrueText;
    // The numeric post compares the answer's lower-case form with the word.
    for (char c : trueText)
        EXPECT_EQ(c, std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(trueText, std::string_view(names::FalseText));
    // One key and value, then the one separator character the batch item drops after the last pair.
    const std::string_view format = names::BodyPairFormat;
    ASSERT_GE(format.size(), 4u);
    EXPECT_EQ(format.substr(format.size() - 4, 3), "{1}");
    EXPECT_NE(format.find("{0}"), std::string_view::npos);
}

TEST(ServiceNames, AnalyticsKindsAndKeysAreApart)
{
    const std::string_view kinds[] = {
        names::AnalyticsEventTypeCommon,        names::AnalyticsEventTypeFightStart,
        names::AnalyticsEventTypeFightEnd,      names::AnalyticsEventTypeFightItem,
        names::AnalyticsEventTypeStep,          names::AnalyticsEventTypeItemUpgrade,
        names::AnalyticsEventTypeGameplayEntry, names::AnalyticsEventTypePanelReward,
        names::AnalyticsEventTypeProfileStats,  names::AnalyticsEventTypeMenuChoice,
        names::AnalyticsEventTypeStoreReport,   names::AnalyticsEventTypeSession,
        names::AnalyticsEventTypeResourceChange};
    std::set<std::string_view> kindSet;
    for (std::string_view kind : kinds)
    {
        // A member of the script enumeration: an identifier.
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(kind[0]))) << kind;
        for (char c : kind)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << kind;
        kindSet.insert(kind);
    }
    EXPECT_EQ(kindSet.size(), 13u);

    const std::string_view common[] = {
        names::CommonPropStoredText,      names::CommonPropSessionGate,    names::CommonPropPremiumBalance,
        names::CommonPropPremiumTotalA,   names::CommonPropPremiumTotalB,  names::CommonPropCommonBalance,
        names::CommonPropCommonTotalA,    names::CommonPropCommonTotalB,   names::CommonPropPlaceholder,
        names::CommonPropSpareA,          names::CommonPropLastDate,       names::CommonPropRank,
        names::CommonPropProfileLevel1,   names::CommonPropSpareB,         names::CommonPropSpareC,
        names::CommonPropUserNumber,      names::CommonPropProfileValue5,  names::CommonPropSpareD,
        names::CommonPropSpareE,          names::CommonPropStoredFlag,     names::CommonPropStoredTextB,
        names::CommonPropStoredTextC,     names::CommonPropStoredNumberA,  names::CommonPropStoredNumberB,
        names::CommonPropStoredNumberC,   names::CommonPropRankValue,      names::CommonPropProfileValue7,
        names::CommonPropItemValue,       names::CommonPropStoredNumberD,  names::CommonPropStoredNumberE,
        names::CommonPropStoredNumberF,   names::CommonPropProfileLevel3,  names::CommonPropProfileLevel2,
        names::CommonPropProfileLevel4,   names::CommonPropCounter1,       names::CommonPropCounter2,
        names::CommonPropCounter3,        names::CommonPropCounter4,       names::CommonPropCounter5,
        names::CommonPropCounter6};
    const std::string_view retired[] = {
        names::CommonPropRetired1, names::CommonPropRetired2, names::CommonPropRetired3, names::CommonPropRetired4,
        names::CommonPropRetired5, names::CommonPropRetired6, names::CommonPropRetired7, names::CommonPropRetired8,
        names::CommonPropRetired9, names::CommonPropRetired10, names::CommonPropRetired11};
    const std::set<std::string_view> commonSet(std::begin(common), std::end(common));
    EXPECT_EQ(commonSet.size(), 40u) << "each common property has its own key";
    std::set<std::string_view> retiredSet;
    for (std::string_view key : retired)
    {
        // Removing an old key from a loaded set must never remove a current property.
        EXPECT_EQ(commonSet.count(key), 0u) << key;
        retiredSet.insert(key);
    }
    EXPECT_EQ(retiredSet.size(), 11u);

    // The session store adds the three flags one after another: equal keys would fail the second add.
    const std::set<std::string_view> flags = {names::SessionFlagA, names::SessionFlagB, names::SessionFlagC};
    EXPECT_EQ(flags.size(), 3u);
}

TEST(ServiceNames, ProfilerColumnHeadingsFitTheirColumns)
{
    for (std::string_view heading : {names::ProfilerShareHeading, names::ProfilerPerFrameHeading,
                                     names::ProfilerCallsHeading, names::ProfilerPerCallHeading})
        EXPECT_LT(heading.size(), 10u) << heading << ": padded to 10 characters, it keeps a blank before the next";
    EXPECT_EQ(std::string_view(names::ProfilerRowEnd), "\n");
}

} // namespace
