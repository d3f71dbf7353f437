// The loadout points budget against an items document of the test's own: the budget of a profile's level, the whole
// cost of a stat level refunded and spent on every change, item slots, and each announcement heard on the hub.
#include "game/services/LoadoutBudget.h"

#include "game/services/tests/JsonTestSupport.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/EventHub.h"

#include "scripting/ScriptBindings.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"

#include "kits/ravlex/NumberFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace budget_test {

using json_test::S;
using json_test::U8;

// A function-local static lets the capture-less handlers bound in SetUp and the test bodies share
// one list. It outlives each test, so SetUp empties it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Costs differ per stat and per level, so a cost read from the wrong stat or level shows.
const char* const kItems = R"({"profile_budget":{"levels":[{"value":60},{"value":120},{"value":150}]},)"
                           R"("group_pause":{"levels":[{"price":5},{"price":12},{"price":30}]},)"
                           R"("step_count":{"levels":[{"price":3},{"price":8}]},)"
                           R"("phase_param":{"levels":[{"price":2},{"price":7},{"price":11},{"price":20}]},)"
                           R"("profile_strike":{"levels":[{"price":1},{"price":4}]},)"
                           R"("loadout_items":{"tiers":[{"sword":{"level_1":{"price":10},"level_2":{"price":25}}},)"
                           R"({"sword":{"level_1":{"price":40}}}]}})";

using Slots = std::vector<std::pair<const char*, int64_t>>;
// The three levels go into valueA, valueB and valueC, which the budget reads as the levels of
// group_pause, step_count and phase_param. With kItems, {1, 1, 2} costs 12 + 8 + 11 = 31.
struct EntrySetup {
    int64_t a, b, c;
    Slots slots;
};
// An "empty" slot has no price in kItems and costs nothing, so an entry at level 0 with these
// slots takes only 5 + 3 + 2 = 10 from the budget.
const Slots kEmptySlots = {{"empty", 0}, {"empty", 0}, {"empty", 0}, {"empty", 0}};

// Builds a profile whose budget level goes into level4, an index into the profile_budget levels: 0
// gives 60, 1 gives 120 and 2 gives 150. Entries keep the order of the list, so a position there
// is the index the tests pass to the budget.
game::PlayerProfileData* Profile(int64_t budgetLevel, const std::vector<EntrySetup>& entries)
{
    auto* profile = ravlex::New<game::PlayerProfileData>();
    profile->level4 = budgetLevel;
    // The strike level starts at 1 rather than 0, so a test can tell whether a reset leaves it
    // alone.
    profile->level3 = 1;
    for (const EntrySetup& setup : entries) {
        auto* entry = ravlex::New<game::ProfileEntryData>();
        entry->valueA = setup.a;
        entry->valueB = setup.b;
        entry->valueC = setup.c;
        for (const auto& [name, level] : setup.slots) {
            auto* slot = ravlex::New<game::NamedValueData>();
            slot->name = S(name);
            slot->value = level;
            entry->values->Add(slot);
        }
        profile->entries->Add(entry);
    }
    return profile;
}

// The cast drops any fraction, which is harmless here because the prices and budgets in kItems are
// whole numbers. A negative total keeps its sign, as in "-40".
std::string Whole(float value)
{
    return std::to_string(static_cast<int>(value));
}
// The announcement as heard: the two whole numbers joined, then the ratio in the runtime's number text.
std::string Announced(float points, float budget)
{
    return "points " + Whole(points) + "/" + Whole(budget) + " " + U8(ravlex::SingleToString(points / budget));
}
// Expected log line for a change of points. It carries no ratio, unlike the announcement, and
// Logged keeps it only if the prefix constant starts with "LoadoutBudget: ".
std::string PointsLine(float points, float budget)
{
    return std::string(game::names::kLogPoints) + Whole(points) + "/" + Whole(budget);
}
// The number is the level the stat already holds, not the one asked for: a refused upgrade from
// level 3 ends in 3.
std::string NoUpgrade(int level)
{
    return std::string(game::names::kLogNoUpgrade) + std::to_string(level);
}
std::string NoDowngrade(int level)
{
    return std::string(game::names::kLogNoDowngrade) + std::to_string(level);
}
using Texts = std::vector<std::string>;

class LoadoutBudgetTest : public ScriptSceneTest
{
protected:
    // The hub is shared between tests, so it is emptied before the two handlers are added;
    // clearing it afterwards could drop them. Both handlers write to the one Heard list, which
    // keeps the order of points and entry events relative to each other.
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        RegisterAllInternalCalls();
        game::EventHub::PermanentEvents()->Clear();
        game::EventHub::Cleanup();
        Heard().clear();
        log = std::make_unique<LogCapture>();
        game::EventHub::AddHandler(
            S(game::names::kEvtPointsChanged),
            game::EventCallbackOf<ravlex::String*, float>::Bind([](ravlex::String* text, float ratio) {
                // The text arrives already joined, such as "48/60", and the ratio as a separate
                // number. The string built here must match Announced character for character.
                Heard().push_back("points " + U8(text) + " " + U8(ravlex::SingleToString(ratio)));
            }));
        game::EventHub::AddHandler(S(game::names::kEvtEntryChanged), game::EventCallbackOf<int32_t>::Bind([](int32_t n) {
                                       Heard().push_back("entry " + std::to_string(n));
                                   }));
    }
    void TearDown() override
    {
        // The capture ends before the base fixture is torn down; left to the destructor, it would
        // last until after TearDown.
        log.reset();
        game::EventHub::Cleanup();
        ScriptSceneTest::TearDown();
    }

    // The budget's lines printed since the last call.
    Texts Logged()
    {
        Texts lines;
        for (const std::string& text : log->Texts())
            if (text.rfind("LoadoutBudget: ", 0) == 0)
                lines.push_back(text.substr(0, text.find('\n')));  // the message line, not the source note
        // The old capture hands the console back when it ends, so it ends before the next one starts.
        log.reset();
        log = std::make_unique<LogCapture>();
        return lines;
    }

    // Starts a budget from the profile and throws away what initialisation announced and printed.
    // Tests using it therefore see only the effects of their own calls, and their first total
    // already has the entries' costs taken off.
    game::LoadoutBudget* Budget(game::PlayerProfileData* profile)
    {
        auto* budget = ravlex::New<game::LoadoutBudget>();
        budget->InitFromDocument(profile, S(kItems));
        Heard().clear();
        // Called for its side effect: it restarts the capture, so the next call returns only later
        // lines.
        Logged();
        return budget;
    }

    std::unique_ptr<LogCapture> log;
};

TEST_F(LoadoutBudgetTest, AFreshComponentHasItsWholeDefaultBudget)
{
    auto* budget = ravlex::New<game::LoadoutBudget>();
    EXPECT_EQ(budget->GetPoints(), 120.0f);
    EXPECT_EQ(budget->GetMaxPoints(), 120.0f);
}

TEST_F(LoadoutBudgetTest, InitSpendsWhatTheBudgetPaysAndNeverGoesBelowZero)
{
    auto* budget = ravlex::New<game::LoadoutBudget>();
    // Budget level 0 pays 60: 12 + 8 + 11 leave 29; the two swords of 25 leave 4, then 0. The second entry's
    // levels (30, 3, 2) cannot be paid from 0 and are skipped.
    budget->InitFromDocument(
        Profile(0, {{1, 1, 2, {{"sword", 2}, {"sword", 2}, {"empty", 0}, {"empty", 0}}}, {2, 0, 0, kEmptySlots}}),
        S(kItems));
    // The second sword costs 25 with only 4 left, and the total stops at 0 instead of reaching
    // -21.
    EXPECT_EQ(budget->GetPoints(), 0.0f);
    EXPECT_EQ(budget->GetMaxPoints(), 60.0f);
    // The 4 left between the two swords is never announced, while 0 is heard four times, so an
    // announcement does not always mean that the total changed.
    EXPECT_EQ(Heard(), (Texts{Announced(48, 60), Announced(40, 60), Announced(29, 60), Announced(0, 60),
                              Announced(0, 60), Announced(0, 60), Announced(0, 60)}));
}

TEST_F(LoadoutBudgetTest, EditsRefundTheCurrentLevelAndSpendTheNewOne)
{
    game::PlayerProfileData* profile =
        Profile(1, {{0, 0, 0, kEmptySlots}, {2, 1, 3, kEmptySlots}, {0, 0, 0, kEmptySlots}});
    game::LoadoutBudget* budget = Budget(profile);
    EXPECT_EQ(budget->GetPoints(), 42.0f);  // 120 - 10 - 58 - 10
    ravlex::String* pause = S(game::names::kItemGroupPause);
    ravlex::String* phase = S(game::names::kItemPhaseParam);

    budget->UpgradeStat(0, pause);  // 42 + 5 - 12
    EXPECT_EQ(profile->entries->get_Item(0)->valueA, 1);
    // The phase has four levels, so level 3 is the last. The call logs the refusal and leaves the
    // points alone.
    budget->UpgradeStat(1, phase);  // already at its last level
    budget->DowngradeStat(2, S(game::names::kItemStepCount));
    budget->DowngradeStat(1, pause);  // 35 + 30 - 12
    EXPECT_EQ(profile->entries->get_Item(1)->valueA, 1);
    // Four edits give two announcements but four log lines: a refused edit is printed and not
    // announced.
    EXPECT_EQ(Heard(), (Texts{Announced(35, 120), Announced(53, 120)}));
    EXPECT_EQ(Logged(), (Texts{PointsLine(35, 120), NoUpgrade(3), NoDowngrade(0), PointsLine(53, 120)}));
    Heard().clear();

    // A reset refunds the level and takes level 0 again, silently; only the entry stats go to 0.
    budget->ResetStat(1, phase);  // 53 + 20 - 2
    EXPECT_EQ(budget->GetPoints(), 71.0f);
    EXPECT_EQ(profile->entries->get_Item(1)->valueC, 0);
    // The refund of 4 comes from the profile's own strike level, set to 1 by Profile, and not from
    // the entry named by the index.
    budget->ResetStat(1, S(game::names::kItemStrike));  // 71 + 4 - 1
    EXPECT_EQ(budget->GetPoints(), 74.0f);
    EXPECT_EQ(profile->level3, 1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(Logged().empty());
}

TEST_F(LoadoutBudgetTest, ClearingAnEntryEmptiesItsSlotsAndStepsEachStatDownTwice)
{
    game::PlayerProfileData* profile =
        Profile(1, {{0, 0, 0, kEmptySlots}, {1, 1, 3, {{"sword", 1}, {"sword", 2}, {"sword", 1}, {"empty", 0}}}});
    game::LoadoutBudget* budget = Budget(profile);
    // 120 - 10, then 12 + 8 + 20 and the swords 10 + 25 + 10: 25 left.
    EXPECT_EQ(budget->GetPoints(), 25.0f);
    // The first total heard afterwards is 25 + 12 - 5 = 32, so emptying the slots adds nothing for
    // the 45 points of swords. The stats step down in two rounds of pause, steps and phase, and
    // the entry event follows the last points event.
    budget->ClearEntry(1);
    game::ProfileEntryData* entry = profile->entries->get_Item(1);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(U8(entry->values->get_Item(i)->name), game::names::kEmptyItemName);
        EXPECT_EQ(entry->values->get_Item(i)->value, 0);
    }
    EXPECT_EQ(entry->valueA, 0);
    EXPECT_EQ(entry->valueB, 0);
    EXPECT_EQ(entry->valueC, 1);  // from 3, two steps down
    // pause 1 -> 0: 25 + 12 - 5; steps 1 -> 0: 32 + 8 - 3; phase 3 -> 2: 37 + 20 - 11; then pause and steps at 0;
    // phase 2 -> 1: 46 + 11 - 7.
    EXPECT_EQ(Heard(),
              (Texts{Announced(32, 120), Announced(37, 120), Announced(46, 120), Announced(50, 120), "entry 1"}));
    EXPECT_EQ(Logged(), (Texts{PointsLine(32, 120), PointsLine(37, 120), PointsLine(46, 120), NoDowngrade(0),
                               NoDowngrade(0), PointsLine(50, 120)}));
}

TEST_F(LoadoutBudgetTest, APlacedItemReplacesThePendingOneAndMayOverspend)
{
    game::PlayerProfileData* profile =
        Profile(1, {{0, 0, 0, {{"sword", 2}, {"empty", 0}, {"empty", 0}, {"empty", 0}}}});
    game::LoadoutBudget* budget = Budget(profile);
    EXPECT_EQ(budget->GetPoints(), 85.0f);  // 120 - 10 - 25
    // Repeats the current total on request without changing it; the ratio is points over budget,
    // not a percentage.
    budget->AnnouncePoints();
    EXPECT_EQ(Heard(), (Texts{"points 85/120 " + U8(ravlex::SingleToString(85.0f / 120.0f))}));
    EXPECT_NEAR(85.0f / 120.0f, 0.7083f, 1e-4f);
    Heard().clear();

    // The 7 is the number heard below as "entry 7", while the axe is written to the profile's
    // entry at index 0.
    budget->SetPendingItem(S("sword"), 2, 7, 0);
    EXPECT_EQ(budget->GetPendingCost(), 25);
    EXPECT_TRUE(budget->IsPending(S("sword"), 2));
    EXPECT_FALSE(budget->IsPending(S("sword"), 1));
    // The pending item's 25 counts as available on top of the 85 left, so the limit is 110, and a
    // price equal to it still passes.
    EXPECT_TRUE(budget->CanAffordPending(110));
    EXPECT_FALSE(budget->CanAffordPending(111));
    // The price is the caller's, since kItems has no axe. Placing does not enforce the limit of
    // 110, and unlike initialisation it lets the total go below 0.
    budget->PlacePendingItem(S("axe"), 3, 150, 0);  // 85 + 25 - 150
    EXPECT_EQ(budget->GetPoints(), -40.0f);
    EXPECT_EQ(U8(profile->entries->get_Item(0)->values->get_Item(0)->name), "axe");
    EXPECT_EQ(profile->entries->get_Item(0)->values->get_Item(0)->value, 3);
    EXPECT_EQ(Heard(), (Texts{"entry 7", Announced(-40, 120)}));
}

TEST_F(LoadoutBudgetTest, ANewBudgetAddsItsDifference)
{
    game::PlayerProfileData* profile = Profile(1, {{1, 0, 0, kEmptySlots}});
    game::LoadoutBudget* budget = Budget(profile);  // 120 - 12 - 3 - 2
    // Changing the profile has no effect on the points until RefreshBudget reads the level again:
    // 103 left plus the difference 150 - 120 gives 133.
    profile->level4 = 2;
    budget->RefreshBudget();
    EXPECT_EQ(budget->GetPoints(), 133.0f);
    EXPECT_EQ(Heard(), (Texts{Announced(133, 150)}));
}

TEST_F(LoadoutBudgetTest, StatNamesFindTheirLevelsAndCosts)
{
    game::PlayerProfileData* profile = Profile(1, {{2, 1, 3, kEmptySlots}});
    profile->level2 = 4;
    profile->value5 = 6;
    game::LoadoutBudget* budget = Budget(profile);
    struct LevelCase {
        const char* stat;
        int32_t level;
    };
    // The odd names show that matching is by substring: "xstep_county" contains step_count.
    // "group_pause_strike" fits two stats and takes the pause level 2, not the strike level 1, so
    // the order of the checks matters. An unknown name gives 0.
    const LevelCase cases[] = {{"group_pause", 2},    {"xstep_county", 1},   {"phase_param", 3},
                               {"profile_strike", 1}, {"defence", 4},        {"profile_level", 0},
                               {"profile_budget", 1}, {"number_b", 6},       {"group_pause_strike", 2},
                               {"unknown", 0}};
    for (const LevelCase& c : cases)
        EXPECT_EQ(budget->GetStatLevel(S(c.stat)), c.level) << c.stat;
    EXPECT_EQ(budget->GetStatLevelCount(S("phase_param")), 4);
    EXPECT_EQ(budget->GetStatLevelCount(S("missing")), 0);
    // The three nodes are the costs of the level below the held one, the held level and the next.
    // At pause level 2 these are 12, 30 and nothing, as there is no fourth level.
    ravlex::ArrayOf<game::JsonValueNode*>* nodes = budget->GetStatCostNodes(S("group_pause"));
    EXPECT_EQ(json_test::Shape((*nodes)[0]), "{price='12'}");
    EXPECT_EQ(json_test::Shape((*nodes)[1]), "{price='30'}");
    EXPECT_FALSE(game::JsonValueNode::Exists((*nodes)[2]));
    // 120 - 30 - 8 - 20 leave 62; level 0 of the steps is affordable, as is level 1 of the phase (7 of 20 held).
    EXPECT_EQ(budget->GetPoints(), 62.0f);
    // Affordability counts the refund of the held level: 62 + 8 covers the 3 asked for here.
    EXPECT_TRUE(budget->CanAffordStatLevel(S("step_count"), 0));
    EXPECT_TRUE(budget->CanAffordStatLevel(S("phase_param"), 1));
}

} // namespace budget_test

namespace budget_test {

TEST_F(LoadoutBudgetTest, TheCostNodesOfAnEntryTheProfileLacksAreThoseOfTheFirstLevels)
{
    // A profile of one entry: index 1, and an empty roster, read as an entry at level 0 of every stat.
    const std::pair<game::PlayerProfileData*, int32_t> cases[] = {{Profile(1, {{2, 1, 3, kEmptySlots}}), 1},
                                                                  {Profile(1, {}), 0}};
    for (const auto& [profile, index] : cases)
    {
        game::LoadoutBudget* budget = Budget(profile);
        // An index past the last entry is accepted and does not fall back to the first entry. That
        // entry holds phase level 3, which would give 11, 20 and no third node instead of no first
        // node, 2 and 7.
        budget->SetEntryIndex(index);
        ravlex::ArrayOf<game::JsonValueNode*>* nodes = budget->GetStatCostNodes(S("phase_param"));
        EXPECT_FALSE(game::JsonValueNode::Exists((*nodes)[0])) << index;
        EXPECT_EQ(json_test::Shape((*nodes)[1]), "{price='2'}") << index;
        EXPECT_EQ(json_test::Shape((*nodes)[2]), "{price='7'}") << index;
    }
}

} // namespace budget_test
