// The menus' texts keep what their users rely on: the texts given verbatim, names made of others, the one text in
// several roles, random account names the typed-name filter accepts, the combination test's kinds apart, the
// prize boxes' names apart, the counters the common property set holds, and events and item members apart.
#include "game/names/NameRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;

TEST(MenuNames, TextsGivenElsewhereAreKeptVerbatim)
{
    struct Case {
        const char* what;
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        // The game flow's finish call is scheduled under its method name, which is also the next screen it stores.
        {"the score results scene is the finish call's name", names::ResultsSceneName, "FinishFight"},
        // The engine appends this to a clone's name (object/CloneObject.cpp).
        {"the clone suffix is the engine's", names::CloneSuffix, "(Clone)"},
        // Operations reached by name carry the names of the operations they call.
        {"the relay's delayed load", names::RelayLoadMethodName, "LoadNext"},
        {"the mission screen's delayed level-up", names::ShowLevelUpMethodName, "ShowLevelUp"},
        {"the upgrade card's delayed effect", names::PlayEffectMethodName, "PlayEffect"},
        {"the offer card's press message", names::OfferPressMethodName, "OnPress"},
        {"the offer card's release message", names::OfferReleaseMethodName, "OnRelease"},
        {"the shop button's repeated tick", names::TimerTickMethodName, "UpdateTimer"},
        {"the menu's badge message", names::ShowNotificationBadgeMessage, "ShowNotificationBadge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(MenuNames, NamesMadeOfOthersAreThoseTextsJoined)
{
    // The lobby finds the selection panel's clone by the name the engine gives it.
    EXPECT_EQ(std::string(names::SelectionPanelObjectName),
              std::string(names::SelectionPanelRootName) + names::CloneSuffix);
}

TEST(MenuNames, TheSecondPrizeBoxTextHalvesOnlyTheSecondPlatformsWidth)
{
    // One text names the second prize box and an achievement, and the offer list halves the screen width when the
    // toolkit's platform name contains it: only the second platform may.
    EXPECT_EQ(static_cast<const void*>(names::SlotTwoText), static_cast<const void*>(names::SecondPlatformName));
    const std::string_view platforms[] = {names::FirstPlatformName, names::SecondPlatformName,
                                          names::ThirdPlatformName};
    std::vector<bool> halved;
    for (std::string_view platform : platforms)
        halved.push_back(platform.find(names::SlotTwoText) != std::string_view::npos);
    EXPECT_EQ(halved, (std::vector<bool>{false, true, false}));
}

TEST(MenuNames, PrizeBoxObjectNamesAreApartAndHoldNoPath)
{
    const std::string_view boxes[] = {names::UpgradeAchievementId, names::SlotTwoText, names::SlotThreeText};
    const std::string_view parts[] = {names::ClosedLookSuffix,  names::SlotAnimationSuffix, names::OpenedLookSuffix,
                                      names::PrizeTextSuffix,   names::PrizeKind0Suffix,    names::PrizeKind1Suffix,
                                      names::PrizeKind2Suffix};
    std::set<std::string> made;
    for (std::string_view box : boxes)
        for (std::string_view part : parts)
        {
            const std::string name =
                std::string(names::SlotNamePrefix) + std::string(box) + names::SlotNameSuffix + std::string(part);
            EXPECT_EQ(name.find('/'), std::string::npos) << name;
            made.insert(name);
        }
    EXPECT_EQ(made.size(), std::size(boxes) * std::size(parts));
}

TEST(MenuNames, RandomAccountNamesHaveNineCharactersTheNameFilterAccepts)
{
    const std::string_view alphabet = names::AccountCodeAlphabet;
    const std::string_view prefix = names::AccountCodePrefix;
    // The builder appends while the name has 8 characters or fewer: a shorter prefix ends at exactly 9.
    ASSERT_LT(prefix.size(), 9u);
    std::string name(prefix);
    size_t next = 0;
    while (name.size() <= 8)
        name += alphabet[next++ % alphabet.size()];
    EXPECT_EQ(name.size(), 9u);
    // A typed name between 3 and 12 characters is accepted; the filter refuses any character it matches.
    const std::regex refused(names::NameFilterPattern);
    for (char c : std::string(alphabet) + std::string(prefix))
        EXPECT_FALSE(std::regex_search(std::string(1, c), refused)) << "'" << c << "'";
    for (const char* typed : {" ", "/", "<"})
        EXPECT_TRUE(std::regex_search(std::string(typed), refused)) << typed;
    // Each drawn index must give its own character.
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), alphabet.size());
}

// The combination test screen's scoring with its default weights: raw = 1 per plain kind + 3 per top kind (+1
// when all are top); mapped = 2 per scoring kind (+1 when all score, +4 when one is kind B).
struct ComboKinds {
    std::map<std::string, std::string> map = {
        {names::NeutralItemText, names::NeutralItemText}, {names::IconKindB, names::IconKindA},
        {names::IconKindC1, names::IconKindC2},           {names::IconKindD, names::IconKindB},
        {names::IconKindF, names::IconKindE}};

    static int Raw(const std::vector<std::string>& kinds)
    {
        const auto plain = std::count_if(kinds.begin(), kinds.end(), [](const std::string& k) {
            return k == names::IconKindB || k == names::IconKindC1;
        });
        const auto top = std::count(kinds.begin(), kinds.end(), std::string(names::IconKindF));
        return static_cast<int>(plain + 3 * top + (top == static_cast<long>(kinds.size()) ? 1 : 0));
    }

    int Mapped(const std::vector<std::string>& kinds) const
    {
        std::vector<std::string> mapped;
        for (const std::string& k : kinds)
            mapped.push_back(map.at(k));
        const auto scoring = std::count_if(mapped.begin(), mapped.end(), [](const std::string& k) {
            return k == names::IconKindB || k == names::NeutralItemText || k == names::IconKindC2;
        });
        const bool hasB = std::find(mapped.begin(), mapped.end(), names::IconKindB) != mapped.end();
        return static_cast<int>(2 * scoring + (scoring == static_cast<long>(mapped.size()) ? 1 : 0) + (hasB ? 4 : 0));
    }
};

TEST(MenuNames, TheCombinationKindsAreApartSoTheWorkedScoresHold)
{
    const std::set<std::string_view> kinds = {names::NeutralItemText, names::IconKindA, names::IconKindB,
                                              names::IconKindC1,      names::IconKindC2, names::IconKindD,
                                              names::IconKindE,       names::IconKindF};
    EXPECT_EQ(kinds.size(), 8u);
    const ComboKinds combo;
    ASSERT_EQ(combo.map.size(), 5u) << "the kind map has one entry per kind";
    const std::string F = names::IconKindF, B = names::IconKindB, C = names::IconKindC1, D = names::IconKindD,
                      N = names::NeutralItemText;
    struct Case {
        std::vector<std::string> kinds;
        int raw;
        int mapped;
    };
    const Case cases[] = {
        {{F, F, F}, 10, 0}, {{B, B, B}, 3, 0}, {{D, N, N}, 0, 11}, {{F, D, N}, 3, 8}, {{F, B, C}, 5, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ComboKinds::Raw(c.kinds), c.raw) << c.kinds[0] << c.kinds[1] << c.kinds[2];
        EXPECT_EQ(combo.Mapped(c.kinds), c.mapped) << c.kinds[0] << c.kinds[1] << c.kinds[2];
    }
}

TEST(MenuNames, TheMenusCountersAreCountersOfTheCommonPropertySet)
{
    // Raising a counter the common set does not hold would add a stray property; each is one of the six.
    struct Case {
        const char* constant;
        std::string_view text;
        std::string_view counter;
    };
    const Case cases[] = {
        {"MatchCounterKey", names::MatchCounterKey, names::CommonPropCounter1},
        {"OnlineMatchCounterKey", names::OnlineMatchCounterKey, names::CommonPropCounter2},
        {"PointsUpCounterName", names::PointsUpCounterName, names::CommonPropCounter4},
        {"ResultTotalAKey", names::ResultTotalAKey, names::CommonPropCounter5},
        {"ResultTotalBKey", names::ResultTotalBKey, names::CommonPropCounter6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.counter) << c.constant;
}

TEST(MenuNames, EventsRewardKindsAndItemMembersAreApart)
{
    // Two events of one text would reach each other's handlers; two reward kinds of one text would be sent alike;
    // two members of one text would read each other's values.
    std::set<std::string_view> events;
    size_t eventRows = 0;
    for (const names::NameEntry& entry : names::kMenuNameTable)
        if (entry.kind == names::NameKind::Event)
        {
            ++eventRows;
            events.insert(entry.text);
        }
    EXPECT_EQ(events.size(), eventRows);
    EXPECT_GE(eventRows, 16u);

    const std::set<std::string_view> rewards = {names::RewardKindNone, names::RewardKindCleared,
                                                names::RewardKindTimeUp, names::RewardKindDefeated,
                                                names::RewardKindFlawless};
    EXPECT_EQ(rewards.size(), 5u);

    const std::set<std::string_view> members = {
        names::ItemNameField,       names::ItemEntryNameField, names::ItemLockedTextField, names::OfferCountField,
        names::LevelXpStartField,   names::LevelXpEndField};
    EXPECT_EQ(members.size(), 6u);

    std::set<std::string> slotValues;
    const std::string_view slotNames[] = {names::SlotValueName1, names::SlotValueName2, names::SlotValueName3,
                                          names::SlotValueName4, names::SlotValueName5, names::SlotValueName6,
                                          names::SlotValueName7, names::SlotValueName8, names::SlotValueName9};
    for (std::string_view name : slotNames)
        slotValues.insert(std::string(name));
    EXPECT_EQ(slotValues.size(), 9u);
}

TEST(MenuNames, NumberedRevealSoundsAreSoundNamesApart)
{
    // The result screens play numbers 1 to 3 and the upgrade card's effect 2 to 4.
    std::set<std::string> sounds;
    for (int number = 1; number <= 4; ++number)
    {
        const std::string sound =
            std::string(names::RevealSoundPrefix) + std::to_string(number) + names::RevealSoundSuffix;
        names::NameEntry entry{"reveal", sound.c_str(), names::NameKind::Sound, "", "kNoPlace", false};
        EXPECT_EQ(names::TextProblem(entry), "") << sound;
        sounds.insert(sound);
    }
    EXPECT_EQ(sounds.size(), 4u);
}

} // namespace
