// The opponent's profile made into the boss on the fight scene's objects: the attack phase's levels and groups by
// entry, the first-step parameters, the strike and defence factors and the clock offset through the catalogue and
// the boosts, the steps each ability name adds with the renames, and what a remote profile may hold that the fight
// leaves out (entries past the levels, names of no kind, lists left out, very many values); the game's own items
// giving every level a pause, a step count, a stage look and a defence that divides.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/AttackScript.h"
#include "game/fight/BossPhases.h"
#include "game/fight/BossStates.h"
#include "game/fight/FightEnums.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/services/BackendRecords.h"
#include "game/services/JsonValueNode.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using game::AttackKind;
using game::AttackStep;
using game::ProfileFightSetup;

// The catalogue's items the set-up reads: each level list uneven, so a level read at the wrong index shows.
const char* const kProfileItems =
    R"({"profile_level":{"levels":[{"value":80},{"value":120.75},{"value":150.5}]},)"
    R"("group_pause":{"levels":[{"value":0.5},{"value":0.75},{"value":1.25}]},)"
    R"("step_count":{"levels":[{"value":2},{"value":3.6},{"value":5}]},)"
    R"("phase_param":{"levels":[{"value":"dock"},{"value":"tower"},{"value":"castle"}]},)"
    R"("profile_strike":{"levels":[{"value":1},{"value":1.5},{"value":2}]},)"
    R"("profile_defence":{"levels":[{"value":1},{"value":2},{"value":4}]},)"
    R"("profile_boost_attack":{"value":0.5},"profile_boost_guard":{"value":0.25},"profile_boost_clock":{"value":7}})";

// Three patterns for the recorded fights.
const char* const kProfileVersusScript = R"(<script start="0">
  <p id="0"><s phase="attack"/></p>
  <p id="1"><s phase="attack" d="harbour"/><s phase="pursuit"/></p>
  <p id="2"><s phase="attack"/></p>
</script>)";

std::string ProfileAttackLevel(int32_t id)
{
    return "<level id=\"" + std::to_string(id) +
           "\" step_pause=\"1\" group_pause=\"9\" energy=\"999\" clock=\"60\" group_end_hits=\"false\" cue=\"false\" "
           "cue_value=\"0\"><follows/><units/><spawn value=\"5\"/></level>";
}

struct ProfileNamedValue {
    const char* name;
    int64_t value;
};

class ProfileFightSetupTest : public GameFlowSceneTest
{
protected:
    // The scene in mode 1 with the versus script and an attack document of the given number of levels, the
    // sequencer initialised on them as the controller's start does before it applies the profile.
    void Arm(int32_t levelCount = 3, const std::string& items = kProfileItems)
    {
        const std::string folder = std::string(names::kConfigFolder) + "/";
        // Listed before the fixture's own items: the resources answer a path with its first entry.
        ListText(folder + names::kConfigItems, items);
        ListText(folder + names::kPhaseScriptVersusDoc, kProfileVersusScript);
        std::string levels;
        for (int32_t i = 0; i < levelCount; ++i)
            levels += ProfileAttackLevel(i);
        ListText(folder + names::kAttackScriptVersusDoc,
                 "<a><units/><levels attack=\"true\">" + levels + "</levels><groups/></a>");
        StartedScene({});
        flowManager->mode = 1;
        Asleep<game::PeriodicSpawner>(ObjectOf(boss));
        boss->sequencer = ravlex::New<game::BossPhaseSequencer>();
        boss->sequencer->Init(flowManager, boss, selector);
        ASSERT_EQ(Attack()->levels->Count(), levelCount);
        ASSERT_EQ(boss->sequencer->GetPatterns()->Count(), 3);
        setup = game::AsClass<ProfileFightSetup>(ObjectOf(boss)->GetComponent(game::TypeOf<ProfileFightSetup>()));
    }
    game::BossAttackPhase* Attack() { return boss->sequencer->GetAttackPhase(); }
    static game::ProfileEntryData* Entry(int64_t a, int64_t b, int64_t c, const std::vector<ProfileNamedValue>& values)
    {
        auto* entry = ravlex::New<game::ProfileEntryData>();
        entry->SetValueA(a);
        entry->SetValueB(b);
        entry->SetValueC(c);
        auto* list = ravlex::New<ravlex::List<game::NamedValueData*>>();
        for (const ProfileNamedValue& n : values) {
            auto* value = ravlex::New<game::NamedValueData>();
            value->SetName(S(n.name));
            value->SetValue(n.value);
            list->Add(value);
        }
        entry->SetValues(list);
        return entry;
    }
    static game::PlayerProfileData* Profile(int64_t level1, int64_t level2, int64_t level3,
                                            const std::vector<game::ProfileEntryData*>& entries,
                                            const std::vector<const char*>& boosts)
    {
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->SetLevel1(level1);
        profile->SetLevel2(level2);
        profile->SetLevel3(level3);
        auto* list = ravlex::New<ravlex::List<game::ProfileEntryData*>>();
        for (game::ProfileEntryData* entry : entries)
            list->Add(entry);
        profile->SetEntries(list);
        auto* names = ravlex::New<ravlex::List<game::NameEntryData*>>();
        for (const char* boost : boosts) {
            auto* entry = ravlex::New<game::NameEntryData>();
            entry->SetName(S(boost));
            names->Add(entry);
        }
        profile->SetTimedItems(names);
        return profile;
    }
    std::string FirstParam(int32_t pattern)
    {
        return U8(boss->sequencer->GetPatterns()->get_Item(pattern).phaseParams->get_Item(0));
    }

    ProfileFightSetup* setup = nullptr;
};

struct ProfileStepsCase {
    const char* name;
    std::vector<AttackKind> kinds;  // empty: the name adds nothing
};

TEST_F(ProfileFightSetupTest, EachAbilityNameAddsItsStepsWithTheParamAndMoveAndTheRenamesInTheirOrder)
{
    const ProfileStepsCase cases[] = {
        {names::kAbilityThrow, {AttackKind::Throw}},
        {names::kAbilityKindSix, {AttackKind::DropStay, AttackKind::DropStay}},
        {names::kAbilityKindSeven, {AttackKind::DropFall, AttackKind::DropFall}},
        {names::kEmptyItemName, {AttackKind::WalkerOne, AttackKind::WalkerTwo, AttackKind::WalkerBoth}},
        {names::kAbilityRenameA, {AttackKind::RunnerOne, AttackKind::RunnerTwo, AttackKind::RunnerBoth}},
        {names::kAbilityRenameB, {AttackKind::HopperOne, AttackKind::HopperTwo, AttackKind::HopperBoth}},
        {names::kAbilityRenameC, {AttackKind::SeekerOne, AttackKind::SeekerTwo, AttackKind::SeekerBoth}},
        // A kind's own base, in any case.
        {"bobber", {AttackKind::BobberOne, AttackKind::BobberTwo, AttackKind::BobberBoth}},
        {"CHARGER", {AttackKind::ChargerOne, AttackKind::ChargerTwo, AttackKind::ChargerBoth}},
        // Names of no three kinds: unknown, a kind without the triple, a number, a list, the empty name.
        {"ability_laser", {}},
        {"Bomb", {}},
        {"1", {}},
        {"Bomb,Walker", {}},
        {"", {}},
    };
    Arm();
    for (const ProfileStepsCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto* steps = ravlex::New<ravlex::List<AttackStep>>();
        AttackStep first;
        first.kind = 10;
        steps->Add(first);
        EXPECT_EQ(RaisedBy([&] { ProfileFightSetup::AddStepsForName(S(c.name), 4, 7, steps); }), "nothing");
        ASSERT_EQ(steps->Count(), 1 + static_cast<int32_t>(c.kinds.size()));
        EXPECT_EQ(steps->get_Item(0).kind, 10) << "the steps there were stay first";
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            const AttackStep step = steps->get_Item(static_cast<int32_t>(i) + 1);
            EXPECT_EQ(step.kind, static_cast<int32_t>(c.kinds[i])) << i;
            EXPECT_EQ(step.param, 4);
            EXPECT_EQ(step.move, 7);
        }
        EXPECT_EQ(log.Count(names::kMsgProfileUnknownAbility), c.kinds.empty() ? 1 : 0) << log.All();
    }
}

TEST_F(ProfileFightSetupTest, TwoEntriesSetLevelsGroupsAndFirstParamsZeroAndOneOnlyAndThePlainFactors)
{
    Arm();
    // Entry 0: pause level 2, count level 1, param level 0; entry 1: pause 0, count 2, param 2.
    setup->SetProfile(Profile(1, 2, 0,
                              {Entry(2, 1, 0, {{names::kAbilityThrow, 3}, {names::kAbilityKindSix, 5}}),
                               Entry(0, 2, 2, {{names::kAbilityRenameB, 6}})},
                              {}));
    setup->ApplyProfile();
    game::BossAttackPhase* attack = Attack();
    // The energy is the level value at level 1, truncated: 120.
    const float energies[] = {120, 120, 999};
    const float pauses[] = {1.25f, 0.5f, 9};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(attack->levels->get_Item(i).energy, energies[i]) << i;
        EXPECT_FLOAT_EQ(attack->levels->get_Item(i).groupPause, pauses[i]) << i;
    }
    ASSERT_EQ(attack->groups->Count(), 2);
    const game::AttackGroup g0 = attack->groups->get_Item(0);
    const game::AttackGroup g1 = attack->groups->get_Item(1);
    EXPECT_EQ(g0.id, 0);
    EXPECT_EQ(g1.id, 1);
    EXPECT_EQ(g0.count, 3) << "3.6 truncated";
    EXPECT_EQ(g1.count, 5);
    // The throw once, the kind-6 ability twice: a random-order group draws it twice as often.
    ASSERT_EQ(g0.steps->Count(), 3);
    EXPECT_EQ(g0.steps->get_Item(0).kind, static_cast<int32_t>(AttackKind::Throw));
    EXPECT_EQ(g0.steps->get_Item(0).param, 3);
    EXPECT_EQ(g0.steps->get_Item(1).kind, static_cast<int32_t>(AttackKind::DropStay));
    EXPECT_EQ(g0.steps->get_Item(2).kind, static_cast<int32_t>(AttackKind::DropStay));
    EXPECT_EQ(g0.steps->get_Item(2).param, 5);
    for (int32_t s = 0; s < 3; ++s)
        EXPECT_EQ(g0.steps->get_Item(s).move, static_cast<int32_t>(game::AttackMove::Random));
    ASSERT_EQ(g1.steps->Count(), 3);
    EXPECT_EQ(g1.steps->get_Item(0).kind, static_cast<int32_t>(AttackKind::HopperOne));
    EXPECT_EQ(g1.steps->get_Item(2).kind, static_cast<int32_t>(AttackKind::HopperBoth));
    // The first-step parameters of patterns 0 and 1 only.
    EXPECT_EQ(FirstParam(0), "dock");
    EXPECT_EQ(FirstParam(1), "castle");
    EXPECT_EQ(FirstParam(2), names::kNoPhaseParam);
    // No boosts: strike at level 0, defence at level 2, no clock offset.
    EXPECT_FLOAT_EQ(boss->GetStrikeFactor(), 1.0f);
    EXPECT_FLOAT_EQ(boss->GetDefenceFactor(), 4.0f);
    EXPECT_EQ(boss->GetClockOffset(), 0);
}

struct ProfileBoostCase {
    std::vector<const char*> boosts;
    float strike;
    float defence;
    int32_t clock;
};

TEST_F(ProfileFightSetupTest, EachBoostNameRaisesItsFactorByItsStatPlusOneAndTheClockBoostSetsTheOffset)
{
    // Strike level 2 (2) and defence level 1 (2); the boosts' stats are 0.5, 0.25 and 7.
    const ProfileBoostCase cases[] = {
        {{}, 2.0f, 2.0f, 0},
        {{names::kItemStrikeBoost}, 2.0f * 1.5f, 2.0f, 0},
        {{names::kItemDefenceBoost}, 2.0f, 2.0f * 1.25f, 0},
        {{names::kItemClockOffset}, 2.0f, 2.0f, 7},
        {{"boost_other", names::kItemDefenceBoost, names::kItemClockOffset, names::kItemStrikeBoost}, 3.0f, 2.5f, 7},
        // A name twice counts twice.
        {{names::kItemStrikeBoost, names::kItemStrikeBoost}, 2.0f * 1.5f * 1.5f, 2.0f, 0},
    };
    Arm();
    for (const ProfileBoostCase& c : cases) {
        setup->SetProfile(Profile(0, 1, 2, {}, c.boosts));
        setup->ApplyProfile();
        EXPECT_FLOAT_EQ(boss->GetStrikeFactor(), c.strike) << c.boosts.size();
        EXPECT_FLOAT_EQ(boss->GetDefenceFactor(), c.defence) << c.boosts.size();
        EXPECT_EQ(boss->GetClockOffset(), c.clock) << c.boosts.size();
    }
}

// A profile from the backend can hold what the boss has no place for; the set-up leaves it out and goes on.
TEST_F(ProfileFightSetupTest, ARemoteProfilesExtraEntriesUnknownNamesAndManyValuesAreLeftOutWithALine)
{
    Arm(2);
    std::vector<ProfileNamedValue> many;
    for (int32_t i = 0; i < 10000; ++i)
        many.push_back({i % 2 == 0 ? names::kAbilityThrow : "no_such_ability", i});
    // Four entries against two levels (and three patterns); the first with an unknown name and a nameless value.
    game::ProfileEntryData* first = Entry(1, 0, 1, {{"no_such_ability", 1}, {names::kAbilityKindSeven, 2}});
    first->GetValues()->Add(ravlex::New<game::NamedValueData>());
    game::PlayerProfileData* profile =
        Profile(2, 0, 0, {first, Entry(0, 0, 0, many), Entry(2, 2, 2, {}), Entry(2, 2, 2, {})}, {});
    // A boost without a name changes nothing.
    profile->GetTimedItems()->Add(ravlex::New<game::NameEntryData>());
    LogCapture log;
    setup->SetProfile(profile);
    EXPECT_EQ(RaisedBy([&] { setup->ApplyProfile(); }), "nothing");
    game::BossAttackPhase* attack = Attack();
    ASSERT_EQ(attack->groups->Count(), 2);
    // The kind-7 ability's two steps; the unknown and the nameless values add none.
    EXPECT_EQ(attack->groups->get_Item(0).steps->Count(), 2);
    EXPECT_EQ(attack->groups->get_Item(1).steps->Count(), 5000);
    EXPECT_EQ(log.Count(names::kMsgProfileUnknownAbility), 1 + 1 + 5000) << "one line a name";
    EXPECT_EQ(log.Count(names::kMsgProfileEntryLeftOut), 2);
    // The energy at level 2 (150.5) truncated; the second entry's pause at level 0.
    EXPECT_FLOAT_EQ(attack->levels->get_Item(0).energy, 150);
    EXPECT_FLOAT_EQ(attack->levels->get_Item(0).groupPause, 0.75f);
    EXPECT_FLOAT_EQ(attack->levels->get_Item(1).groupPause, 0.5f);
    EXPECT_EQ(FirstParam(0), "tower");
    EXPECT_EQ(FirstParam(1), "dock");
    EXPECT_EQ(FirstParam(2), names::kNoPhaseParam) << "the left-out entries give no parameter";
    EXPECT_FLOAT_EQ(boss->GetStrikeFactor(), 1.0f);
    EXPECT_FLOAT_EQ(boss->GetDefenceFactor(), 1.0f);
}

// The reply may leave a list out or hold a null in it: an entry of nothing keeps its place, nothing is raised.
TEST_F(ProfileFightSetupTest, ListsLeftOutOrNullItemsChangeNothingAndRaiseNothing)
{
    Arm(3);
    auto* bare = ravlex::New<game::PlayerProfileData>();
    bare->SetLevel3(1);
    bare->SetEntries(nullptr);
    bare->SetTimedItems(nullptr);
    setup->SetProfile(bare);
    EXPECT_EQ(RaisedBy([&] { setup->ApplyProfile(); }), "nothing");
    EXPECT_EQ(Attack()->groups->Count(), 0);
    EXPECT_FLOAT_EQ(boss->GetStrikeFactor(), 1.5f);
    EXPECT_FLOAT_EQ(boss->GetDefenceFactor(), 1.0f);
    // A null entry stands as an entry of level 0 without values, so the next keeps its pattern.
    game::PlayerProfileData* holed = Profile(0, 0, 0, {nullptr, Entry(2, 2, 2, {{names::kAbilityThrow, 1}})}, {});
    holed->GetEntries()->get_Item(1)->GetValues()->Add(nullptr);
    holed->GetTimedItems()->Add(nullptr);
    setup->SetProfile(holed);
    EXPECT_EQ(RaisedBy([&] { setup->ApplyProfile(); }), "nothing");
    ASSERT_EQ(Attack()->groups->Count(), 2);
    EXPECT_EQ(Attack()->groups->get_Item(0).steps->Count(), 0);
    EXPECT_EQ(Attack()->groups->get_Item(1).steps->Count(), 1);
    EXPECT_EQ(FirstParam(0), "dock");
    EXPECT_EQ(FirstParam(1), "castle");
}

} // namespace

namespace {

std::string GameItemsText()
{
    std::ifstream in(std::string(TAVIX_SOURCE_DIR) + "/content/config/items.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int32_t LevelCount(game::JsonValueNode* items, const char* item)
{
    return items->GetByKey(ravlex::StringNew(item))->GetByKey(ravlex::StringNew(names::kCfgLevels))->Count();
}

// Every level of the game's items document that an opponent's profile can name makes a fight that plays: a group
// pause and a step count above 0 (a row of at most 5, the combo's hit sounds), a first step's stage look the stage
// knows (or none), and a defence factor of at least 1 (it divides every hit on the boss).
TEST_F(ProfileFightSetupTest, EveryLevelOfTheGameItemsGivesAPauseStepsAStageLookAndADefenceThatDivides)
{
    const std::string text = GameItemsText();
    ASSERT_FALSE(text.empty());
    game::JsonValueNode* items = game::JsonValueNode::Parse(S(text.c_str()));
    const int32_t pauses = LevelCount(items, names::kItemGroupPause);
    const int32_t counts = LevelCount(items, names::kItemStepCount);
    const int32_t looks = LevelCount(items, names::kItemPhaseParam);
    const int32_t defences = LevelCount(items, names::kItemDefence);
    ASSERT_GT(pauses, 1);
    ASSERT_GT(counts, 1);
    ASSERT_GT(looks, 1);
    ASSERT_GT(defences, 1);
    const std::vector<std::string> known = {names::kNoPhaseParam, names::kDressingFirst, names::kDressingSecond,
                                            names::kDressingThird};
    Arm(3, text);
    float pauseBelow = 1e9f;
    float defenceBelow = 0;
    for (int32_t level = 0; level < std::max({pauses, counts, looks, defences}); ++level) {
        SCOPED_TRACE(level);
        const int32_t a = std::min(level, pauses - 1);
        const int32_t b = std::min(level, counts - 1);
        const int32_t c = std::min(level, looks - 1);
        const int32_t d = std::min(level, defences - 1);
        // Entry 0 at these levels; entry 1 the other way round, so a level read from the wrong entry shows.
        setup->SetProfile(Profile(0, d, 0, {Entry(a, b, c, {{names::kAbilityThrow, 1}}),
                                            Entry(pauses - 1 - a, counts - 1 - b, looks - 1 - c, {})},
                                  {}));
        setup->ApplyProfile();
        game::BossAttackPhase* attack = Attack();
        const float pause = attack->levels->get_Item(0).groupPause;
        EXPECT_GT(pause, 0.0f);
        if (level < pauses) {
            EXPECT_LT(pause, pauseBelow) << "a higher level pauses less";
            pauseBelow = pause;
        }
        const game::AttackGroup group = attack->groups->get_Item(attack->groups->Count() - 2);
        EXPECT_GE(group.count, 1);
        EXPECT_LE(group.count, 5);
        const std::string look = FirstParam(0);
        EXPECT_NE(std::find(known.begin(), known.end(), look), known.end()) << look;
        const float defence = boss->GetDefenceFactor();
        EXPECT_GE(defence, 1.0f);
        if (level < defences) {
            EXPECT_GT(defence, defenceBelow) << "a higher level divides more";
            defenceBelow = defence;
        }
    }
}

} // namespace
