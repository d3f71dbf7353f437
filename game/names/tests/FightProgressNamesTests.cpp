// The level progress's, the abilities' and the attacks' texts keep what their users rely on: the stored text of
// true, stored keys apart from one another, stat kind names that survive the stored tables' join and strip and
// the case-blind parse, and the projectile's path made of its folder and name.
#include "game/names/NameRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;

const std::string_view kStatKinds[] = {
    names::StatKindName0,  names::StatKindName1,  names::StatKindName2,  names::StatKindName3,
    names::StatKindName4,  names::StatKindName5,  names::StatKindName6,  names::StatKindName7,
    names::StatKindName8,  names::StatKindName9,  names::StatKindName10, names::StatKindName11,
    names::StatKindName12, names::StatKindName13, names::StatKindName14, names::StatKindName15,
    names::StatKindName16, names::StatKindName17, names::StatKindName18, names::StatKindName19,
    names::StatKindName20, names::StatKindName21, names::StatKindName22, names::StatKindName23,
    names::StatKindName24, names::StatKindName25, names::StatKindName26, names::StatKindName27,
    names::StatKindName28, names::StatKindName29, names::StatKindName30, names::StatKindName31,
    names::StatKindName32, names::StatKindName33};

std::string LowerText(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

TEST(FightProgressNames, AMissionsDoneFlagIsStoredAsTheScriptRuntimeWritesTrue)
{
    // The flag is stored as the boolean's text and read back by comparing with this text: the runtime writes
    // true as "True" (kits/ravlex BooleanToString), so any other text would read every mission as not done.
    EXPECT_EQ(std::string_view(names::MissionDoneText), "True");
}

TEST(FightProgressNames, StatKindNamesSurviveTheStoredTablesAndTheCaseBlindParse)
{
    std::string joined;
    std::set<std::string> lowered;
    for (std::string_view kind : kStatKinds)
    {
        // A member name is also a missions document element: an identifier.
        ASSERT_FALSE(kind.empty());
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(kind[0]))) << kind;
        for (char c : kind)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << kind;
        lowered.insert(LowerText(kind));
        joined += (joined.empty() ? "" : ";") + std::string(kind);
    }
    EXPECT_EQ(lowered.size(), std::size(kStatKinds)) << "the parse ignores case, so no two may differ only in case";

    // Loading removes every strip text, then splits at ';': the kinds come back in table order.
    std::string stripped;
    const std::string strip = names::StatListStripText;
    for (size_t at = 0; at < joined.size();)
    {
        if (joined.compare(at, strip.size(), strip) == 0)
        {
            at += strip.size();
            continue;
        }
        stripped += joined[at++];
    }
    std::vector<std::string> back;
    for (size_t start = 0;;)
    {
        const size_t semicolon = stripped.find(';', start);
        back.push_back(stripped.substr(start, semicolon - start));
        if (semicolon == std::string::npos)
            break;
        start = semicolon + 1;
    }
    EXPECT_EQ(back, std::vector<std::string>(std::begin(kStatKinds), std::end(kStatKinds)));
}

TEST(FightProgressNames, TheStoredKeysOfTheLevelProgressAreApart)
{
    // The engine preferences of one player: a table key followed by a suffix, a done flag under the prefix and an
    // index, and the single keys may not meet, or one save would overwrite another.
    std::vector<std::string> keys = {names::LevelNumberKey, names::StatsInitializedKey, names::ProgressMarkerKey};
    for (std::string_view table : {names::LifetimeStatsKey, names::LevelStatsKey, names::BestRunStatsKey})
        for (std::string_view suffix : {names::StatKindsSuffix, names::StatValuesSuffix})
            keys.push_back(std::string(table) + std::string(suffix));
    for (int index = 0; index < 10; ++index)
        keys.push_back(std::string(names::MissionDoneKeyPrefix) + std::to_string(index));
    const std::set<std::string> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
}

TEST(FightProgressNames, MissionStatusesAndAttributesAreApart)
{
    // Only completed events are sent, found by comparing the status text.
    const std::set<std::string_view> statuses = {names::MissionAssignedStatus, names::MissionProgressStatus,
                                                 names::MissionCompletedStatus};
    EXPECT_EQ(statuses.size(), 3u);
    const std::set<std::string_view> properties = {names::MissionIdProp, names::MissionStatusProp,
                                                   names::MissionSessionProp, names::MissionProgressProp,
                                                   names::MissionTextProp};
    EXPECT_EQ(properties.size(), 5u);
    // The level's missions are elements named after stat kinds; the comment node's name must be none of them.
    for (std::string_view kind : kStatKinds)
        EXPECT_NE(LowerText(kind), LowerText(names::XmlCommentNodeName));
}

TEST(FightProgressNames, TheProjectilePathIsTheFolderFollowedByTheName)
{
    const std::string path = std::string(names::AbilityPrefabFolder) + names::ShotProjectilePrefab;
    const names::NameEntry entry{"ShotProjectile", path.c_str(), names::NameKind::Prefab, "", "kNoPlace", false};
    EXPECT_EQ(names::TextProblem(entry), "") << path;
    EXPECT_EQ(std::string_view(names::AbilityPrefabFolder).back(), '/');
}

} // namespace
