// The fight's bookkeeping on the engine's game objects in the player loop: the score in 64 bits, the capped
// multiplier, the counters and the balance, the power charges, the screen-class offsets, the patterns and their
// advance in each mode, the completed steps with their results, outcomes, badge, stage and best steps, the clearing of
// the boss's units, and the spawn zones with their seeded points.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/BossPhases.h"
#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/FightHud.h"
#include "game/fight/FightResults.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// The scene's own set-up registers kFirstUserTag + 2 for units and + 3 for loose units, so the
// test's tag takes the next number; sharing one would mix effects with units in the tag searches.
constexpr uint32_t kEffectTagNumber = kFirstUserTag + 4;
const char* const kEffectTag = "TestClearEffect";

class FightBookkeepingTest : public GameFlowSceneTest
{
protected:
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        RegisterTag(kEffectTagNumber, kEffectTag);
    }

    // A launched boss unit at the position under the tag (the unit tag's or the loose one's).
    game::BossUnit* Unit(const char* name, uint32_t tag, TavixEngine::Vector3 at,
                         TavixEngine::GameObject* parent = nullptr)
    {
        // Root records the object in the list that TearDownScene destroys, while an object made
        // under a parent is not recorded and goes when its parent is destroyed.
        TavixEngine::GameObject* object = parent != nullptr ? ScriptObject(name, parent) : Root(name);
        static_cast<::GameObject*>(object->m_CachedPtr)->SetTag(tag);
        TransformOf(object)->SetPosition(at);
        game::BossUnit* unit = AddScriptOf<game::BossUnit>(object);
        // Loot of no category: the spawner, whose prefabs the scene leaves empty, is asked for none.
        unit->dropChooser = ravlex::New<game::WeightedChooser>(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        // Launched: the clearing skips the idle ones.
        unit->idle = false;
        return unit;
    }
    // The clear effect's prefab: a root whose copies carry the test's tag (the prefab itself is left out of the
    // readings).
    TavixEngine::GameObject* EffectPrefab()
    {
        effectPrefab = Root("ClearFx");
        static_cast<::GameObject*>(effectPrefab->m_CachedPtr)->SetTag(kEffectTagNumber);
        return effectPrefab;
    }
    // The positions of the objects carrying the tag, by x.
    std::vector<TavixEngine::Vector3> TaggedPositions(const char* tag)
    {
        // The search goes by tag name while the objects were tagged by number, so the tag must be
        // registered first. It finds active objects only, in no promised order, hence the sort;
        // units compared by position need different x values.
        auto* found = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::GameObject::FindGameObjectsWithTag(S(tag)));
        std::vector<TavixEngine::Vector3> positions;
        for (int32_t i = 0; i < found->Length(); ++i)
            if ((*found)[i] != effectPrefab)
                positions.push_back(TransformOf(static_cast<TavixEngine::GameObject*>((*found)[i]))->GetPosition());
        std::sort(positions.begin(), positions.end(), [](auto a, auto b) { return a.x < b.x; });
        return positions;
    }
    TavixEngine::BoxCollider* Box(const char* zone)
    {
        return game::AsClass<TavixEngine::BoxCollider>(Find(zone)->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
    }
    // A null list reads as an empty one, so a comparison with an empty vector holds for a list
    // that was not made as well as for one without entries.
    std::vector<int32_t> Items(ravlex::List<int32_t>* list)
    {
        std::vector<int32_t> items;
        for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
            items.push_back(list->get_Item(i));
        return items;
    }
    TavixEngine::GameObject* effectPrefab = nullptr;

    // The sound is judged by the object left under the flow manager's object, named by the prefix
    // and the sound's name; no audio output is read.
    bool UntouchedSoundPlayed()
    {
        return TransformOf(ObjectOf(flowManager))->Find(S((std::string(names::SoundObjectPrefix) + names::kUntouchedSound).c_str())) !=
               nullptr;
    }
};

TEST_F(FightBookkeepingTest, TheScoreIsFormedIn64BitsAndTheMultiplierStopsAt99)
{
    StartedScene({.points = 9}, 7);
    // 2^32 + 5 is 4294967301, which 32 bits would cut down to 5. With the multiplier at 7 the two
    // additions then give 4294967308 and 4294967329.
    const int64_t beyond32 = (int64_t{1} << 32) + 5;
    flowManager->score = beyond32;
    flowManager->AddScore(1);
    EXPECT_EQ(flowManager->GetScore(), beyond32 + 1 * 7);
    flowManager->AddScore(3);
    EXPECT_EQ(flowManager->GetScore(), beyond32 + 7 + 3 * 7);

    struct MultiplierCase {
        int32_t start, added, expected;
    };
    // 98 + INT_MAX does not fit a signed 32-bit sum, so the cap has to hold without the sum
    // wrapping to a negative number. A negative addition is taken as it is, 3 - 1 = 2, and adding
    // 0 at the cap still plays the animation.
    const MultiplierCase cases[] = {{7, 5, 12}, {97, 2, 99}, {60, 40, 99}, {98, INT_MAX, 99}, {99, 0, 99}, {3, -1, 2}};
    for (const MultiplierCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.added));
        flowManager->multiplier = c.start;
        // Stopped before each case, since the pop still playing from the case before would satisfy
        // the check below.
        hud->multiplierAnimation->Stop();
        flowManager->AddMultiplier(c.added);
        EXPECT_EQ(flowManager->GetMultiplier(), c.expected);
        EXPECT_TRUE(hud->multiplierAnimation->get_isPlaying()) << "shown animated";
    }

    flowManager->AddCollected();
    flowManager->AddCollected();
    flowManager->AddPremiumCollected();
    flowManager->AddToBalance(5);
    flowManager->AddToBalance(-2);
    EXPECT_EQ(flowManager->GetCollected(), 2);
    EXPECT_EQ(flowManager->GetPremiumCollected(), 1);
    // The three collected items change their own counters only; the balance is 12, made of the
    // starting 9 and the two direct changes.
    EXPECT_EQ(flowManager->fightStats->balance, 9 + 5 - 2) << "from the rank progress's points";
}

TEST_F(FightBookkeepingTest, PowerChargesAreTheStoredOnesUpToTheCapAndTheOffsetFollowsTheScreenClass)
{
    StartedScene({});
    struct ChargeCase {
        int32_t stored, cap, expected;
    };
    // The expected number is the smaller of the two: 5 stored under a cap of 1 gives 1, and 2
    // stored under a cap of 3 stays 2. The stored value is written before the cap is set.
    for (const ChargeCase& c : {ChargeCase{5, 1, 1}, ChargeCase{2, 3, 2}, ChargeCase{0, 4, 0}, ChargeCase{4, 4, 4}}) {
        Prefs()->SetValue(S(names::kPrefPowerCharges), ravlex::BoxValue(c.stored));
        flowManager->SetPowerChargeCap(c.cap);
        EXPECT_EQ(flowManager->GetPowerCharges(), c.expected) << c.stored << " stored, cap " << c.cap;
    }
    struct OffsetCase {
        int32_t screenClass;
        TavixEngine::Vector3 expected;
    };
    // The class changes between calls on one and the same manager, so the offset has to follow the
    // current class and cannot be a value kept from the start. Class 4 moves up by 32, class 3
    // sideways by 55, the others not at all.
    const OffsetCase offsets[] = {{4, {0, 32, 0}}, {3, {55, 0, 0}}, {1, {0, 0, 0}}, {2, {0, 0, 0}}, {0, {0, 0, 0}}};
    for (const OffsetCase& c : offsets) {
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        const TavixEngine::Vector3 offset = flowManager->GetScreenOffset();
        EXPECT_EQ(offset.x, c.expected.x) << "class " << c.screenClass;
        EXPECT_EQ(offset.y, c.expected.y) << "class " << c.screenClass;
        EXPECT_EQ(offset.z, c.expected.z) << "class " << c.screenClass;
    }
    flowManager->NotePowerUsed();
    EXPECT_TRUE(flowManager->powerUsed);
}

TEST_F(FightBookkeepingTest, PatternsArePreparedAsZerosAndAdvanceByTheModesRule)
{
    StartedScene({});
    struct PatternCase {
        int32_t mode, count, index;
        int32_t expectedIndex;
        bool answer;
    };
    // In mode 0 the advance goes round: from the last index it steps back by 4, held at 0, so 7
    // patterns go from 6 to 2, while 3 patterns would go from 2 to -2 and land on 0. In modes 1
    // and 2 index 2 is the end whatever the count: the answer is false and the index stays, as
    // with 6 patterns at 2 or at 5.
    const PatternCase cases[] = {
        {0, 7, 0, 1, true},  {0, 7, 5, 6, true},  {0, 7, 6, 2, true},  // back by 4 from the last
        {0, 5, 4, 0, true},  {0, 3, 2, 0, true},  {0, 1, 0, 0, true},  // never below the first
        {1, 3, 0, 1, true},  {1, 3, 1, 2, true},  {1, 3, 2, 2, false}, {2, 6, 1, 2, true},
        {2, 6, 2, 2, false}, {2, 6, 5, 5, false},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.count) + " patterns, at " +
                     std::to_string(c.index));
        flowManager->mode = c.mode;
        // The count must be set before the preparation, which makes both lists that long.
        boss->sequencer->patternCount = c.count;
        flowManager->PreparePatterns();
        EXPECT_EQ(Items(flowManager->stepResults), std::vector<int32_t>(c.count, 0));
        EXPECT_EQ(Items(flowManager->stepOutcomes), std::vector<int32_t>(c.count, 0));
        // The pointers are compared, not the contents: with one shared list, writing a step's
        // result would also change its outcome.
        EXPECT_NE(flowManager->stepResults, flowManager->stepOutcomes);
        flowManager->SetPatternIndex(c.index);
        EXPECT_EQ(flowManager->AdvancePattern(), c.answer);
        EXPECT_EQ(flowManager->GetPatternIndex(), c.expectedIndex);
    }
    EXPECT_EQ(game::NextPatternIndex(9, 10), 5) << "ten patterns: the last one's step back by 4 is kept";
}

TEST_F(FightBookkeepingTest, AStepWithoutAHitInMode0ShowsTheBadgeAndStageAndKeepsTheBestSteps)
{
    StartedScene({});
    // The first step only equals the stored best of 1 and the second passes it, so the two halves
    // of the test cover both sides of the comparison.
    Prefs()->SetValue(S(names::kPrefBestSteps), ravlex::BoxValue(int32_t{1}));
    LogCapture log;
    flowManager->OnStepCompleted();
    EXPECT_EQ(log.Count("Exception"), 0) << log.All();
    EXPECT_EQ(flowManager->GetStepsDone(), 1);
    EXPECT_TRUE(RendererOf(badge)->get_enabled());
    EXPECT_TRUE(badgeAnimation->get_isPlaying());
    EXPECT_TRUE(UntouchedSoundPlayed());
    EXPECT_TRUE(flowManager->untouchedStep) << "stays armed after a step without a hit";
    EXPECT_EQ(stagePopupSprite->CurrentSpriteIndex(), 0) << "mode 0 keeps the pop-up's sprite";
    EXPECT_TRUE(RendererOf(ObjectOf(stagePopupSprite))->get_enabled()) << "the stage pops up";
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefBestSteps)), 1) << "not passed yet";

    // A hit in the step: no badge, the flag re-armed for the next step, the best passed and stored.
    RendererOf(badge)->set_enabled(false);
    // The badge and its animation are reset here, otherwise what the first step showed would be
    // taken for the second step's.
    badgeAnimation->Stop();
    flowManager->MarkStepTouched();
    // The check answers for the step just played and sets the flag again in the same call.
    EXPECT_FALSE(flowManager->CheckUntouchedStep());
    EXPECT_TRUE(flowManager->untouchedStep);
    // Marked a second time because the check above has re-armed the flag; without this the step
    // would count as one without a hit and show the badge.
    flowManager->MarkStepTouched();
    flowManager->OnStepCompleted();
    EXPECT_EQ(flowManager->GetStepsDone(), 2);
    EXPECT_FALSE(RendererOf(badge)->get_enabled());
    EXPECT_FALSE(badgeAnimation->get_isPlaying());
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefBestSteps)), 2);
    EXPECT_EQ(Items(flowManager->fightStats->stepFlags), std::vector<int32_t>{}) << "mode 0 flags no step";

    // The pursuit's flag is read and re-armed whatever it was.
    for (bool spoiled : {true, false}) {
        if (spoiled)
            flowManager->MarkPursuitSpoiled();
        // The second pass marks nothing, so the true read here is what the first pass's check put
        // back.
        EXPECT_EQ(flowManager->pursuitClean, !spoiled);
        flowManager->CheckPursuitClean();
        EXPECT_TRUE(flowManager->pursuitClean);
    }
}

TEST_F(FightBookkeepingTest, StepsInModes1And2RecordResultsAndOutcomesAndTheThirdSchedulesTheEnd)
{
    for (int32_t mode : {1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // Each mode gets new objects and emptied preferences, so the stored best, the step flags
        // and the schedule hold nothing from the mode before.
        TearDownScene();
        StartedScene({});
        flowManager->mode = mode;
        // One pattern more than the three steps played, so the last entry of both lists shows that
        // a step not reached keeps its 0.
        boss->sequencer->patternCount = 4;
        flowManager->PreparePatterns();
        // The third step's result is already the clock's (time ran out): the step keeps it.
        flowManager->stepResults->set_Item(2, 2);

        LogCapture log;
        // The results come out as 4 for the step without a hit, 1 for the step after a hit, 2
        // where the entry was filled beforehand, and 0 for the fourth.
        flowManager->OnStepCompleted();  // without a hit
        flowManager->MarkStepTouched();
        flowManager->OnStepCompleted();  // after a hit
        EXPECT_FALSE(Scheduled(names::kGameOverName));
        EXPECT_EQ(flowManager->GetStepsDone(), 2);
        // The index is the sprite's place in the pop-up collection the scene builds: 0 is the
        // unrelated sprite it starts with, 1 to 3 are the stage sprites and 4 is popup A.
        EXPECT_EQ(stagePopupSprite->CurrentSpriteIndex(), 1) << "stage 3's sprite, the second step's";
        flowManager->OnStepCompleted();  // the third, without a hit
        EXPECT_EQ(log.Count("Exception"), 0) << log.All();
        // The boss's energy reads as not used up until the boss's own operations come: outcome 2 throughout.
        EXPECT_EQ(Items(flowManager->stepResults), (std::vector<int32_t>{4, 1, 2, 0}));
        EXPECT_EQ(Items(flowManager->stepOutcomes), (std::vector<int32_t>{2, 2, 2, 0}));
        // One flag for each counted step, 1 whether it was hit or not; the third step adds none.
        EXPECT_EQ(Items(flowManager->fightStats->stepFlags), (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(flowManager->GetStepsDone(), 2) << "the third step is not counted";
        EXPECT_TRUE(Scheduled(names::kGameOverName));
        // Exactly one line is expected, so scheduling the end twice would fail here, as would
        // another delay.
        EXPECT_EQ(log.Count(std::string(names::kLogScheduledPrefix) + names::kGameOverName + names::kLogScheduledMiddle + "6 s"), 1)
            << log.All();
        EXPECT_EQ(stagePopupSprite->CurrentSpriteIndex(), 4) << "popup A";
        // The third step is not counted, so the best stays at 2 although three steps were
        // completed.
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefBestSteps)), 2);
        EXPECT_TRUE(RendererOf(badge)->get_enabled());
    }
}

TEST_F(FightBookkeepingTest, AStepsOutcomeIs1Or2ByTheEnergyAnd4WithoutAHitWhereTheResultWasOpen)
{
    struct OutcomeCase {
        bool depleted, untouched, open;
        int32_t expected;
    };
    // With energy left the outcome is 2 whatever the other two say. With the energy used up it is
    // 4 only if the step was both without a hit and open, else 1: (true, true, true) gives 4,
    // (true, true, false) gives 1.
    const OutcomeCase cases[] = {{false, false, true, 2}, {false, true, true, 2}, {false, true, false, 2},
                                 {true, false, true, 1},  {true, true, true, 4},  {true, true, false, 1}};
    for (const OutcomeCase& c : cases)
        EXPECT_EQ(game::StepOutcomeOf(c.depleted, c.untouched, c.open), c.expected)
            << c.depleted << c.untouched << c.open;
}

TEST_F(FightBookkeepingTest, MoreStepsThanPatternsInMode1IsTheListsIndexErrorAndTheFramesGoOn)
{
    StartedScene({});
    flowManager->mode = 1;
    // One pattern makes lists of one entry: the first step fills index 0 and the second finds no
    // entry at index 1.
    boss->sequencer->patternCount = 1;
    flowManager->PreparePatterns();
    flowManager->OnStepCompleted();
    EXPECT_EQ(flowManager->GetStepsDone(), 1);
    // The step is called directly, so the error reaches the caller and is caught by RaisedBy
    // instead of being read from the log.
    EXPECT_EQ(RaisedBy([&] { flowManager->OnStepCompleted(); }), "System.ArgumentOutOfRangeException");
    EXPECT_EQ(Items(flowManager->stepResults), std::vector<int32_t>{4});
    const size_t before = frameTimes.size();
    RunFrames(3);
    EXPECT_EQ(frameTimes.size(), before + 3);
}

TEST_F(FightBookkeepingTest, ClearingVisitsEveryTaggedUnitLeavesAnEffectAtEachAndDespawnsThem)
{
    StartedScene({});
    // The prefab stands in the scene under the effect tag too; TaggedPositions leaves it out, so
    // the counts below are of copies alone.
    flowManager->clearEffectPrefab = EffectPrefab();
    const uint32_t unitTag = kFirstUserTag + 2, looseTag = kFirstUserTag + 3;
    const std::vector<TavixEngine::Vector3> units = {{31, 140, 0}, {-12, 75, 0}, {250, 18, 0}};
    for (size_t i = 0; i < units.size(); ++i)
        Unit(("Unit" + std::to_string(i)).c_str(), unitTag, units[i]);
    Unit("Loose", looseTag, {402, 9, 0});
    // Four are the three units and the loose one: this clearing goes through both tags.
    EXPECT_EQ(flowManager->ClearUnits(), 4);
    // A frame passes before the tags are searched, so the readings are of the scene once the
    // removals have taken effect.
    RunFrame();
    EXPECT_TRUE(TaggedPositions(names::kUnitTag).empty());
    EXPECT_TRUE(TaggedPositions(names::kLooseUnitTag).empty());
    std::vector<TavixEngine::Vector3> expected = units;
    expected.push_back({402, 9, 0});
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return a.x < b.x; });
    const std::vector<TavixEngine::Vector3> effects = TaggedPositions(kEffectTag);
    // An assertion that ends the test, since the loop indexes the effects by the expected size and
    // would read past the end of a shorter list.
    ASSERT_EQ(effects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(effects[i].x, expected[i].x);
        EXPECT_EQ(effects[i].y, expected[i].y);
    }

    // At a phase's end only the units still under the boss go; the free and the loose ones stay.
    Unit("Late0", unitTag, {5, 6, 0}, ObjectOf(boss));
    Unit("Late1", unitTag, {7, 8, 0}, ObjectOf(boss));
    game::BossUnit* free = Unit("Free", unitTag, {11, 12, 0});
    Unit("LooseLate", looseTag, {9, 10, 0});
    // The answer is 3 although two units go: it matches the three objects under the unit tag, Free
    // among them, and not the number removed. The loose unit is not in it.
    EXPECT_EQ(flowManager->ClearUnitsAtEnd(), 3);
    RunFrame();
    EXPECT_EQ(TaggedPositions(names::kUnitTag).size(), 1u);
    EXPECT_EQ(TaggedPositions(names::kLooseUnitTag).size(), 1u);
    // The four effects of the first clearing are still there, so the two new ones make six; Free
    // gets none.
    EXPECT_EQ(TaggedPositions(kEffectTag).size(), expected.size() + 2);
    // Inactive, Free is no longer found by its tag, so the bare object is the only one the next
    // clearing meets under the unit tag. Found first, Free would leave an effect of its own and
    // upset the count below.
    ObjectOf(free)->SetActive(false);

    // A tagged object without its BossUnit: the error at that unit, so the clearing stops there and the loose unit
    // stays.
    TavixEngine::GameObject* bare = Root("Bare");
    static_cast<::GameObject*>(bare->m_CachedPtr)->SetTag(unitTag);
    EXPECT_EQ(RaisedBy([&] { flowManager->ClearUnits(); }), "System.NullReferenceException");
    RunFrame();
    // The loose unit survives only because the unit tag is gone through first and the error comes
    // before the loose ones' turn.
    EXPECT_EQ(TaggedPositions(names::kLooseUnitTag).size(), 1u);
    EXPECT_EQ(TaggedPositions(kEffectTag).size(), expected.size() + 2);
    EXPECT_TRUE(TavixEngine::Alive(bare));
}

TEST_F(FightBookkeepingTest, SpawnPointsFallInTheActiveZonesRangesAndClass3WidensTheZones)
{
    struct ZoneCase {
        int32_t screenClass;
        bool zoneB;
        float left, right;
    };
    // The left edge is 10, or 65 in class 3, and the range is 210 wide for zone A and 330 for zone
    // B: 10 + 210 = 220, 65 + 330 = 395. These widths are not the boxes' widths set below.
    const ZoneCase cases[] = {{1, false, 10, 220}, {1, true, 10, 340}, {3, false, 65, 275}, {3, true, 65, 395}};
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE("class " + std::to_string(c.screenClass) + (c.zoneB ? " zone B" : " zone A"));
        TearDownScene();
        Services({});
        // The class has to be set before the first frame, in which the selector starts and adjusts
        // the zones by it.
        game::GameServices::Instance()->SetScreenClass(c.screenClass);
        Scene();
        // Zone A at y 100 with a height of 40, zone B at y 230 with a height of 60.
        TransformOf(Find(names::kSpawnZoneAName))->SetPosition({80, 100, 0});
        TransformOf(Find(names::kSpawnZoneBName))->SetPosition({80, 230, 0});
        // Sizes and offsets are set after the scene is made but before its first frame, so the
        // start's widening comes on top of them; set later, they would overwrite it.
        Box(names::kSpawnZoneAName)->set_size({200, 40, 1});
        Box(names::kSpawnZoneBName)->set_size({300, 60, 1});
        zoneAnchors[0]->offset = {4, -6};
        zoneAnchors[1]->offset = {-3, 7};
        RunFrame();
        // In class 3 the widths become 220 and 320 and the anchors' x offsets 39 and 32; in the
        // other class they stay as set.
        const float widened = c.screenClass == 3 ? 20.0f : 0.0f, moved = c.screenClass == 3 ? 35.0f : 0.0f;
        EXPECT_EQ(Box(names::kSpawnZoneAName)->get_size().x, 200 + widened);
        EXPECT_EQ(Box(names::kSpawnZoneBName)->get_size().x, 300 + widened);
        EXPECT_EQ(Box(names::kSpawnZoneAName)->get_size().y, 40) << "the height is kept";
        EXPECT_EQ(zoneAnchors[0]->offset.x, 4 + moved);
        EXPECT_EQ(zoneAnchors[1]->offset.x, -3 + moved);
        EXPECT_EQ(zoneAnchors[0]->offset.y, -6);
        EXPECT_EQ(zones->GetActiveZone(), Box(names::kSpawnZoneAName)) << "zone A active after the start";

        if (c.zoneB)
            flowManager->SelectLayoutSecond();
        const float y = c.zoneB ? 230.0f : 100.0f, height = c.zoneB ? 60.0f : 40.0f;
        // Zone A gives 100 - 20 - 30 = 50 up to 135, zone B 230 - 30 - 30 = 170 up to 255. The
        // span is 85 for both, so the box's height moves the range but does not stretch it.
        const float bottom = y - height / 2 - 30, top = bottom + 85;
        // A fixed seed makes the draws the same on each run, so the checks near the ends cannot
        // pass one time and fail the next.
        TavixEngine::Random::set_seed(20260 + c.screenClass);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        // For even draws the chance that 1000 of them all miss the outer 1 % at one end is about
        // 0.00004, which is why that many are taken.
        for (int32_t i = 0; i < 1000; ++i) {
            const TavixEngine::Vector2 point = zones->RandomSpawnPoint();
            minX = std::min(minX, point.x), maxX = std::max(maxX, point.x);
            minY = std::min(minY, point.y), maxY = std::max(maxY, point.y);
        }
        EXPECT_GE(minX, c.left);
        EXPECT_LE(maxX, c.right);
        EXPECT_GE(minY, bottom);
        EXPECT_LE(maxY, top);
        // Both ends reached to within 1 % of the range.
        EXPECT_LT(minX, c.left + (c.right - c.left) / 100);
        EXPECT_GT(maxX, c.right - (c.right - c.left) / 100);
        EXPECT_LT(minY, bottom + 85.0f / 100);
        EXPECT_GT(maxY, top - 85.0f / 100);
    }
    // Zone B then zone A leaves zone A active.
    flowManager->SelectLayoutSecond();
    // These calls work on the scene the last case left standing, where zone B was already
    // selected, so selecting it again must leave it active.
    EXPECT_EQ(zones->GetActiveZone(), Box(names::kSpawnZoneBName));
    flowManager->SelectLayoutFirst();
    EXPECT_EQ(zones->GetActiveZone(), Box(names::kSpawnZoneAName));
}

TEST_F(FightBookkeepingTest, ASpawnPointIsTheFirstDrawAcrossAndTheSecondUp)
{
    struct PointCase {
        bool zoneB;
        int32_t screenClass;
        float r1, r2;
    };
    // With y 120 and a height of 50 the bottom is 65. The first case gives x = 10 + 210 * 0.25 =
    // 62.5 and y = 65 + 85 * 0.75 = 128.75; the third gives x = 65 + 330 * 0.5 = 230 and y = 65.
    // Class 2 shares the left edge of class 1.
    const PointCase cases[] = {{false, 1, 0.25f, 0.75f}, {true, 2, 0.75f, 0.25f}, {true, 3, 0.5f, 0.0f},
                               {false, 3, 0.0f, 0.5f}};
    for (const PointCase& c : cases) {
        const TavixEngine::Vector2 point = game::SpawnPointOf(c.zoneB, c.screenClass, 120, 50, c.r1, c.r2);
        EXPECT_FLOAT_EQ(point.x, (c.screenClass == 3 ? 65 : 10) + (c.zoneB ? 330 : 210) * c.r1);
        EXPECT_FLOAT_EQ(point.y, 120 - 25 - 30 + 85 * c.r2);
    }
}

TEST_F(FightBookkeepingTest, AMissingZoneIsTheNullReferenceAtTheStart)
{
    Services({});
    Scene();
    TavixEngine::GameObject* zoneB = Find(names::kSpawnZoneBName);
    // Destroyed between the making of the scene and its first frame, so the zone is already gone
    // when the selector's start looks for it.
    DestroyObjectWithChecks(static_cast<::GameObject*>(zoneB->m_CachedPtr), false);
    LogCapture log;
    RunFrame();
    // Raised inside the player loop, the error goes to the log and not to the test. A count of
    // exactly one also shows that the failed start is not run again within the frame.
    EXPECT_EQ(log.Count("NullReferenceException"), 1) << log.All();
    // Zone A still exists but is not active either: the start ends at the error before it has
    // chosen a zone.
    EXPECT_EQ(zones->GetActiveZone(), nullptr);
    const size_t before = frameTimes.size();
    RunFrames(3);
    EXPECT_EQ(frameTimes.size(), before + 3);
}

} // namespace
