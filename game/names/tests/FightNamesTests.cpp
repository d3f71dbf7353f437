// The fight's texts keep what its readers rely on: enumeration names apart as the case-blind parsers read them, the
// walking kinds made of a base and the three suffixes, the cue word in the kinds that cue, the name words apart so
// a "contains" test finds only its units, the scheduled operations under their own names, the lists' lengths, and
// the names built of a prefix, the stage dressing and a suffix apart.
#include "game/names/NameRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace names = game::names;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool Contains(std::string_view text, std::string_view word)
{
    return text.find(word) != std::string_view::npos;
}

const std::vector<std::string_view> kAttackKinds = {
    names::AttackKindWalkerOne,  names::AttackKindWalkerTwo,  names::AttackKindWalkerBoth,
    names::AttackKindRunnerOne,  names::AttackKindRunnerTwo,  names::AttackKindRunnerBoth,
    names::AttackKindDropStay,   names::AttackKindDropFall,   names::AttackKindBomb,
    names::AttackKindThrow,      names::AttackKindTrap,       names::AttackKindHopperOne,
    names::AttackKindHopperTwo,  names::AttackKindHopperBoth, names::AttackKindSeekerOne,
    names::AttackKindSeekerTwo,  names::AttackKindSeekerBoth, names::AttackKindBobberOne,
    names::AttackKindBobberTwo,  names::AttackKindBobberBoth, names::AttackKindChargerOne,
    names::AttackKindChargerTwo, names::AttackKindChargerBoth};

// The value a case-blind parse of the name gives, or -1.
int ParseKind(std::string_view name)
{
    for (size_t i = 0; i < kAttackKinds.size(); ++i)
        if (Lower(kAttackKinds[i]) == Lower(name))
            return static_cast<int>(i);
    return -1;
}

TEST(FightNames, EnumerationNamesAreApartIgnoringCase)
{
    const std::vector<std::vector<std::string_view>> enumerations = {
        kAttackKinds,
        {names::AttackMoveHeight30, names::AttackMoveHeight40, names::AttackMoveHeight50, names::AttackMoveHeight60,
         names::AttackMoveHeight70, names::AttackMoveHeight80, names::AttackMoveStay, names::AttackMoveWander,
         names::AttackMoveAbovePlayer, names::AttackMoveBelowPlayer, names::AttackMoveFollow,
         names::AttackMoveRandom},
        {names::FollowEndRuleNever, names::FollowEndRuleTimed, names::FollowEndRuleNear},
        {names::FollowStyleSmooth, names::FollowStyleSteady},
    };
    const size_t sizes[] = {23, 12, 3, 2};
    for (size_t e = 0; e < enumerations.size(); ++e)
    {
        std::set<std::string> lowered;
        for (std::string_view name : enumerations[e])
            lowered.insert(Lower(name));
        EXPECT_EQ(enumerations[e].size(), sizes[e]);
        EXPECT_EQ(lowered.size(), sizes[e]) << "enumeration " << e << " has two names one parse cannot tell apart";
    }
}

TEST(FightNames, AProfilesAbilitiesBecomeWalkingTriplesOfTheirBase)
{
    // A base and the three suffixes give the kinds of a triple in order: first spawn point, second, both.
    struct Case {
        const char* base;
        int firstKind;
    };
    const Case cases[] = {
        {names::kAbilityAliasTarget, 0},     {names::kAbilityRenameATarget, 3}, {names::kAbilityRenameBTarget, 11},
        {names::kAbilityRenameCTarget, 14},
    };
    const char* suffixes[] = {names::kKindSuffix1, names::kKindSuffix2, names::kKindSuffix3};
    for (const Case& c : cases)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ParseKind(Lower(c.base) + suffixes[i]), c.firstKind + i) << c.base << suffixes[i];
    // The abilities taken by name are none of the renamed ones, and an unrenamed ability name is no kind base.
    const std::set<std::string_view> abilities = {names::kAbilityThrow, names::kAbilityKindSix,
                                                  names::kAbilityKindSeven, names::kAbilityRenameA,
                                                  names::kAbilityRenameB, names::kAbilityRenameC,
                                                  names::kEmptyItemName};
    EXPECT_EQ(abilities.size(), 7u);
}

TEST(FightNames, OnlyTheChargingKindsCarryTheCueWord)
{
    for (size_t kind = 0; kind < kAttackKinds.size(); ++kind)
        EXPECT_EQ(Contains(kAttackKinds[kind], names::kCueKindMarker), kind >= 20) << kAttackKinds[kind];
}

TEST(FightNames, TheUnitsNameWordsFindOnlyTheirOwnUnits)
{
    // The hit handlers test the other object's name with "contains": a word inside another would let one unit
    // pass for another.
    const std::vector<std::pair<const char*, std::string_view>> words = {
        {"kHitNameA", names::kHitNameA},         {"kHitNameB", names::kHitNameB},
        {"kHitNameRemove", names::kHitNameRemove}, {"kPowerNamePart", names::kPowerNamePart},
        {"kWalkerName", names::kWalkerName},     {"kHitNameC", names::kHitNameC},
        {"kHitNameWide", names::kHitNameWide},   {"kPushNameA", names::kPushNameA},
        {"kPushNameB", names::kPushNameB},       {"kStatNameA", names::kStatNameA},
        {"kCounterNameB", names::kCounterNameB}, {"kLootUnitA", names::kLootUnitA},
        {"kLootUnitExtraA", names::kLootUnitExtraA}, {"kLootUnitExtraB", names::kLootUnitExtraB},
        {"kLootUnitB", names::kLootUnitB},       {"kStatNameC", names::kStatNameC},
        {"kStatNameD", names::kStatNameD},       {"kDropAttackName", names::kDropAttackName},
        {"kDropWordA", names::kDropWordA},       {"kDropWordB", names::kDropWordB},
        {"kPartName", names::kPartName},         {"kPeriodicPoolName", names::kPeriodicPoolName},
        {"kCueKindMarker", names::kCueKindMarker}, {"kSetPieceTag", names::kSetPieceTag},
        {"kStrikeTargetObjectName", names::kStrikeTargetObjectName}, {"kBlockObjectName", names::kBlockObjectName},
    };
    for (const auto& [aName, a] : words)
        for (const auto& [bName, b] : words)
        {
            if (aName != bName)
            {
                EXPECT_FALSE(Contains(a, b)) << aName << " (" << a << ") contains " << bName << " (" << b << ")";
            }
        }
    // The player's attack and ability hit boxes reach the boss as hits of their own, neither returned units nor large
    // or removed hits: the attack box by its exact name, the ability box by the power's word.
    for (std::string_view box : {std::string_view(names::kHitNameExempt), std::string_view(names::kHitNameStun)})
    {
        EXPECT_FALSE(Contains(box, names::kHitNameB)) << box;
        EXPECT_FALSE(Contains(box, names::kHitNameA)) << box;
        EXPECT_FALSE(Contains(box, names::kHitNameRemove)) << box;
    }
    EXPECT_TRUE(Contains(names::kHitNameStun, names::kPowerNamePart));
    EXPECT_FALSE(Contains(names::kHitNameExempt, names::kPowerNamePart));
    EXPECT_FALSE(Contains(names::kHitNameExempt, names::kHitNameStun));
    EXPECT_FALSE(Contains(names::kHitNameStun, names::kHitNameExempt));
    // The pad's buttons are ignored by exact name, so none may be a unit's word.
    for (const char* direction : names::kDirectionNames)
        for (const auto& [wordName, word] : words)
            EXPECT_NE(std::string_view(direction), word) << wordName;
}

TEST(FightNames, DirectionWordsAndButtonsAreApart)
{
    const std::set<std::string_view> moves = {names::kMoveRight, names::kMoveLeft, names::kMoveSwitch};
    EXPECT_EQ(moves.size(), 3u);
    const std::set<std::string_view> buttons(std::begin(names::kDirectionNames), std::end(names::kDirectionNames));
    EXPECT_EQ(buttons.size(), 8u);
    const std::set<std::string_view> recentre = {names::kAxisX, names::kAxisY, names::kAxisBoth};
    EXPECT_EQ(recentre.size(), 3u);
}

TEST(FightNames, ScheduledOperationsAndAnimationEventsAreTheirOperationsNames)
{
    struct Case {
        const char* constant;
        const char* text;
        const char* operation;
    };
    const Case cases[] = {
        {"kTimerStunEnd", names::kTimerStunEnd, "Recover"},
        {"kTimerKnockDownEnd", names::kTimerKnockDownEnd, "Recover"},
        {"kWindUpMethodName", names::kWindUpMethodName, "PlayWindUp"},
        {"kCueMethodName", names::kCueMethodName, "OnCue"},
        {"kReleaseUnitsAgainEvent", names::kReleaseUnitsAgainEvent, "ReleaseUnitsAgain"},
        {"kThrownCloseEvent", names::kThrownCloseEvent, "OnCloseEvent"},
        {"kBannerHideMethod", names::kBannerHideMethod, "Hide"},
        {"kTickMethod", names::kTickMethod, "Tick"},
        {"kExtraTickMethod", names::kExtraTickMethod, "ExtraTick"},
        {"kReviveFollowUpB", names::kReviveFollowUpB, "EnableHurtBox"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.operation) << c.constant;
    // The knock-down's end is the stun's end: one text.
    EXPECT_EQ(static_cast<const void*>(names::kTimerKnockDownEnd), static_cast<const void*>(names::kTimerStunEnd));
    // The four named calls that StopTimers cancels are three operations apart from the wind-up.
    EXPECT_STRNE(names::kTimerStunEnd, names::kTimerStunEndSoon);
    EXPECT_STRNE(names::kTimerStunEndSoon, names::kWindUpMethodName);
}

TEST(FightNames, ListsHoldTheNumberOfNamesTheirUsersIndex)
{
    EXPECT_EQ(std::size(names::kDamage1ObjectNames), 4u);
    EXPECT_EQ(std::size(names::kDamage2ObjectNames), 4u);
    EXPECT_EQ(std::size(names::kDamage3ObjectNames), 4u);
    EXPECT_EQ(std::size(names::kDamage4ObjectNames), 6u);
    EXPECT_EQ(std::size(names::kFrostOverlayNames), 13u);
    EXPECT_EQ(std::size(names::kStunEffectObjectNames), 6u);
    EXPECT_EQ(std::size(names::kIconPartNames), 9u);
    ASSERT_EQ(std::size(names::kPickupSpriteNames), 11u);
    EXPECT_STREQ(names::kPickupSpriteNames[8], "") << "kind 8 shows no sprite";
    EXPECT_EQ(std::size(names::kPickupLandClips), 9u);
    std::set<std::string_view> parts(std::begin(names::kIconPartNames), std::end(names::kIconPartNames));
    EXPECT_EQ(parts.size(), 9u) << "the first match sets each field";
}

std::string Capitalised(std::string_view name)
{
    std::string text(name);
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

TEST(FightNames, NamesMadeOfTheStageDressingAreApart)
{
    // A trap's themed clips and a pickup's label clips are a prefix, the dressing's name with a capital and, for
    // the trap, a suffix: every combination must be its own clip.
    const std::string_view dressings[] = {names::kDressingFirst, names::kDressingSecond, names::kDressingThird};
    std::set<std::string> clips;
    size_t made = 0;
    for (std::string_view dressing : dressings)
    {
        for (const char* suffix : {names::kTrapAppearSuffix, names::kTrapWithdrawSuffix, names::kTrapTriggerSuffix})
        {
            clips.insert(std::string(names::kPeriodicPoolName) + Capitalised(dressing) + suffix);
            ++made;
        }
        for (const char* prefix : {names::kLabelPrefixCoin, names::kLabelPrefixHeal, names::kLabelPrefixPower,
                                   names::kLabelPrefixOther})
        {
            clips.insert(std::string(prefix) + Capitalised(dressing));
            ++made;
        }
    }
    EXPECT_EQ(clips.size(), made);
    // The dressings' names are also their renderers' names: the change effect must not be one of them.
    for (std::string_view dressing : dressings)
        EXPECT_NE(dressing, std::string_view(names::kDressingChangeEffectName));
    // The combo's hit sounds "<prefix><1 to 5><suffix>" are names below the sound folder.
    for (int n = 1; n <= 5; ++n)
    {
        const std::string sound = names::kComboHitSoundPrefix + std::to_string(n) + names::kComboHitSoundSuffix;
        EXPECT_EQ(sound.find('/'), std::string::npos) << sound;
    }
    // A unit's tier selects its own suffix for tiers 0 to 2 and the fourth for any other.
    const std::set<std::string_view> tiers = {names::kTierSuffix0, names::kTierSuffix1, names::kTierSuffix2,
                                              names::kTierSuffix3};
    EXPECT_EQ(tiers.size(), 4u);
}

TEST(FightNames, TheStatNamesOfTheUnitTablesAreApart)
{
    const std::set<std::string_view> stats = {
        names::kStatDamage,       names::kStatCount,         names::kStatSpeed,      names::kStatDelay,
        names::kStatDuration,     names::kStatDropDelay,     names::kStatReturnDamage, names::kStatReturnSpeed,
        names::kStatVerticalSpeed, names::kStatBobPeriod,    names::kStatBobAmplitude};
    EXPECT_EQ(stats.size(), 11u);
    // A stat is an attribute of a kind's element: no kind's element name is a stat.
    for (std::string_view kind : kAttackKinds)
        EXPECT_EQ(stats.count(kind), 0u) << kind;
}

} // namespace
