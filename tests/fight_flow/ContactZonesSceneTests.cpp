// The fight's contact zones on the fight scene fixture: the player's strike zone (units by name, idle and out of
// reach, the kills' pay, points and step), the player's body (the widths by contact, the damage with and without a
// knock-back, the boss's strike counted once until it leaves, what never hurts), the miss zone (seen units, the
// counted zone's segment) and the boss's extra object (its start, its fall frame by frame and the landing, the
// boss's strike after it landed).
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/BossUnit.h"
#include "game/fight/ContactZones.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/BossStates.h"
#include "game/fight/VerticalFollower.h"
#include "game/fight/WalkingAttack.h"
#include "game/fight/WeightedChooser.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/DepthSorter.h"
#include "game/services/FightTracker.h"

#include "scripting/script/Random.h"

#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

class ContactZonesTest : public GameFlowSceneTest
{
protected:
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        RegisterTag(kFirstUserTag + 4, names::kProjectileTag);
        RegisterTag(kFirstUserTag + 5, names::kIgnoredHitTag);
    }

    // The fight started, a segment in play, the player's depth key at 112 and the zones. The key is the player's y
    // plus the feet offset its mover gives the item (never registered here, so no y at registration adds to it).
    void StartZones()
    {
        StartedScene({});
        AddScriptOf<game::FightTutorial>(ObjectOf(flowManager));
        game::AnalyticsEvents* analytics = flowManager->analytics;
        analytics->fightTracker = ravlex::New<game::FightTracker>();
        analytics->fightTracker->analytics = analytics;
        segment = analytics->AddFightItem();
        flowManager->multiplier = 3;
        zone = AddScriptOf<game::PlayerStrikeZone>(Find(names::kHitNameExempt));
        zone->effectPrefab = Root("KillEffect");
        body = AddScriptOf<game::PlayerHitReceiver>(ScriptObject(names::kPlayerTriggerName, ObjectOf(fighter)));
        body->effectPrefab = Root("HurtEffect");
        TransformOf(ObjectOf(fighter))->SetPosition({120, 112 - playerDepth->keyValue, 0});
        RunFrame();
        ASSERT_FLOAT_EQ(playerDepth->GetSortKey(), 112);
    }
    // A launched unit of the name at the depth key, its pay 4 and damage 0.25, with the kind behaviour given.
    template <class Kind = game::BossUnit>
    TavixEngine::Collider* Unit(const std::string& name, float key, bool idle = false, const char* tag = nullptr)
    {
        TavixEngine::GameObject* object = Root(name.c_str(), false);
        TransformOf(object)->set_tag(S(tag != nullptr ? tag : names::kUnitTag));
        TransformOf(object)->SetPosition({200, 100, 0});
        auto* unit = AddScriptOf<game::BossUnit>(object);
        unit->groupNumber = 3;
        unit->serial = 17;
        Kind* kind = nullptr;
        if constexpr (std::is_same_v<Kind, game::ReturnableWalker>)
            kind = AddScriptOf<Kind>(object);
        auto* item = Asleep<game::DepthSortItem>(object);
        item->fixedKey = true;
        item->keyValue = key;
        auto* carrier = AddScriptOf<game::SpawnValueCarrier>(object);
        carrier->SetIntValue(4);
        carrier->SetFloatValue(0.25f);
        auto* box = game::AsClass<TavixEngine::Collider>(
            Wrap<TavixEngine::Object>(AddComponent(static_cast<::GameObject*>(object->m_CachedPtr), ClassIDs::BoxCollider)));
        object->SetActive(true);
        // What a struck loot unit drops is the units' own tests' (the fixture's pickups are no pooled copies): a
        // chooser of no category drops nothing here.
        unit->dropChooser = ravlex::New<game::WeightedChooser>(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        unit->idle = idle;
        if constexpr (std::is_same_v<Kind, game::ReturnableWalker>) {
            // What the walker's turn plays and shows: its effect, its sound player and a sprite with its clips.
            kind->returnEffectPrefab = Root("ReturnEffect");
            kind->soundPlayer = game::GameServices::Instance()->GetSoundPlayer();
            game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "walker"})});
            kind->sprite = AddAnimated("WalkerSprite", object,
                                       {PlayerClip(names::kWalkerReturnClip, 3, 10, 2, collection),
                                        PlayerClip(names::kWalkerMoveClip, 2, 10, 0, collection)},
                                       collection);
        }
        return box;
    }
    int32_t Balance() { return flowManager->fightStats->balance; }

    game::PlayerStrikeZone* zone = nullptr;
    game::PlayerHitReceiver* body = nullptr;
    game::FightItemRecord* segment = nullptr;
};

TEST_F(ContactZonesTest, TheStrikeZoneStrikesByNameWithinReach)
{
    StartZones();
    const std::string returner = std::string("Runner") + names::kWalkerName + names::kHitNameA;
    const std::string loot = std::string(names::kLootUnitA) + "Plain";
    const std::string trap = names::kPeriodicPoolName;
    struct Case {
        std::string name;
        float offset;  // the unit's key less the player's
        bool idle;
        bool downAttack;
        bool sentBack;
        bool killed;
        int32_t pay;
    };
    const Case cases[] = {
        {returner, 0, true, false, false, false, 0},  {returner, 17, false, false, true, false, 4},
        {returner, -17, false, false, true, false, 4}, {returner, 18, false, false, false, false, 0},
        {loot, -10, false, false, false, true, 4},    {loot, 18, false, false, false, false, 0},
        {trap, 5, false, false, false, false, 0},     {trap, 5, false, true, false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.offset) + (c.idle ? " idle" : "") + (c.downAttack ? " down" : ""));
        fighterSprite->PlayClipNamed(S(c.downAttack ? names::AttackClip2 : names::AttackClip0));
        TavixEngine::Collider* unit = c.name == returner ? Unit<game::ReturnableWalker>(c.name, 112 + c.offset, c.idle)
                                                         : Unit(c.name, 112 + c.offset, c.idle);
        TavixEngine::GameObject* unitObject = ObjectOf(unit);
        auto* walker = game::AsClass<game::ReturnableWalker>(unitObject->GetComponent(game::TypeOf<game::ReturnableWalker>()));
        const int32_t balance = Balance();
        const int64_t score = flowManager->GetScore();
        const float z = TransformOf(ObjectOf(zone))->GetPosition().z;
        zone->OnTriggerEnter(unit);
        if (walker != nullptr)
            EXPECT_EQ(walker->returned, c.sentBack);
        EXPECT_EQ(Balance(), balance + c.pay);
        EXPECT_EQ(flowManager->GetScore(), score + (c.killed ? 200 * 3 : 0));
        EXPECT_FLOAT_EQ(TransformOf(ObjectOf(zone))->GetPosition().z, z - (c.killed ? 0.5f : 0));
        RunFrame();
        EXPECT_EQ(!TavixEngine::Alive(unitObject), c.killed);
    }
}

// Two hundred units entering the zone in one physics step: each contact resolves on its own, in order, and the
// totals are the sums of the single cases above.
TEST_F(ContactZonesTest, TwoHundredUnitsEnteringInOneStepEachResolveOnce)
{
    StartZones();
    const std::string returner = std::string("Runner") + names::kWalkerName + names::kHitNameA;
    const std::string loot = std::string(names::kLootUnitA) + "Plain";
    fighterSprite->PlayClipNamed(S(names::AttackClip0));
    struct Entered {
        TavixEngine::Collider* box;
        bool walker;
        bool inReach;
    };
    std::vector<Entered> entered;
    // 100 returnable walkers at every offset from -17 to 17; 60 loot units in reach (-10) and 40 out of it (18).
    for (int i = 0; i < 100; ++i)
        entered.push_back({Unit<game::ReturnableWalker>(returner, 112.0f + static_cast<float>(i % 35 - 17)), true, true});
    for (int i = 0; i < 100; ++i)
        entered.push_back({Unit(loot, i < 60 ? 102.0f : 130.0f), false, i < 60});
    const int32_t balance = Balance();
    const int64_t score = flowManager->GetScore();
    const float z = TransformOf(ObjectOf(zone))->GetPosition().z;
    std::vector<TavixEngine::GameObject*> objects;
    for (const Entered& e : entered)
        objects.push_back(ObjectOf(e.box));
    for (const Entered& e : entered)
        zone->OnTriggerEnter(e.box);
    // Pay 4 for each of the 160 in reach; 200 points times the multiplier 3 and a step of -0.5 for each of the 60
    // kills.
    EXPECT_EQ(Balance(), balance + 4 * 160);
    EXPECT_EQ(flowManager->GetScore(), score + 60 * 200 * 3);
    EXPECT_FLOAT_EQ(TransformOf(ObjectOf(zone))->GetPosition().z, z - 60 * 0.5f);
    RunFrame();
    for (size_t i = 0; i < entered.size(); ++i) {
        SCOPED_TRACE(i);
        if (entered[i].walker) {
            ASSERT_TRUE(TavixEngine::Alive(objects[i]));
            auto* walker = game::AsClass<game::ReturnableWalker>(objects[i]->GetComponent(game::TypeOf<game::ReturnableWalker>()));
            EXPECT_TRUE(walker->returned);
        } else {
            EXPECT_EQ(TavixEngine::Alive(objects[i]), !entered[i].inReach);
        }
    }
}

TEST_F(ContactZonesTest, StruckUnitsCountInTheSegmentByTheirNames)
{
    StartZones();
    for (const std::string& name : {std::string(names::kLootUnitA) + names::kCueKindMarker,
                                    std::string(names::kLootUnitB) + names::kCounterNameB,
                                    std::string(names::kLootUnitB) + names::kCounterNameB})
        zone->OnTriggerEnter(Unit(name, 112));
    EXPECT_EQ(segment->number1, 1);
    EXPECT_EQ(segment->number2, 2);
    // What carries no unit tag is no unit: nothing, unless it is a breakable pickup's part (whose item takes it).
    const int32_t balance = Balance();
    zone->OnTriggerEnter(Unit(std::string(names::kLootUnitA) + "Stray", 112, false, names::kProjectileTag));
    EXPECT_EQ(Balance(), balance);
    // A unit-tagged object without its unit is the null reference where it is read.
    TavixEngine::GameObject* bare = Root("Stray");
    TransformOf(bare)->set_tag(S(names::kUnitTag));
    auto* box = game::AsClass<TavixEngine::Collider>(
        Wrap<TavixEngine::Object>(AddComponent(static_cast<::GameObject*>(bare->m_CachedPtr), ClassIDs::BoxCollider)));
    EXPECT_EQ(RaisedBy([&] { zone->OnTriggerEnter(box); }), "System.NullReferenceException");
}

TEST_F(ContactZonesTest, TheBodyIsHurtAtItsDepthByTheContactsWidth)
{
    StartZones();
    Asleep<game::DepthSortItem>(ObjectOf(boss));
    struct Case {
        std::string name;
        float offset;  // the contact's key (the boss's for the strike) less the player's
        bool hurts;
    };
    const std::string melee = std::string(names::kLootUnitB) + names::kHitNameC;
    const std::string wide = std::string("Roller") + names::kHitNameWide;
    const Case cases[] = {
        {melee, 12, true},    {melee, -12, true},  {melee, 12.5f, false}, {wide, 24, true},   {wide, -25, false},
        {names::kStrikeTargetObjectName, 19.5f, true}, {names::kStrikeTargetObjectName, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.offset));
        fighter->health = 1;
        RunFrames(40);  // past any hurt blink
        TavixEngine::Collider* contact = nullptr;
        if (c.name == names::kStrikeTargetObjectName) {
            // The boss's strike is measured by the boss's depth.
            TransformOf(ObjectOf(boss))->SetPosition({300, 112 + c.offset, 0});
            contact = Unit(c.name, 0);
        } else {
            contact = Unit(c.name, 112 + c.offset);
        }
        TavixEngine::GameObject* contactObject = ObjectOf(contact);
        body->OnTriggerEnter(contact);
        EXPECT_FLOAT_EQ(fighter->GetHealth(), c.hurts ? 0.75f : 1.0f);
        if (c.hurts && c.name == melee) {
            RunFrame();
            EXPECT_FALSE(TavixEngine::Alive(contactObject)) << "spent on the player";
        }
    }
    EXPECT_FLOAT_EQ(segment->damageTotal, 0.25f * 2);
    EXPECT_EQ(segment->number4, 2);
}

TEST_F(ContactZonesTest, TheBossStrikeCountsOnceUntilItLeavesAndWhatNeverHurtsPasses)
{
    StartZones();
    Asleep<game::DepthSortItem>(ObjectOf(boss));
    TransformOf(ObjectOf(boss))->SetPosition({300, 112, 0});
    TavixEngine::Collider* strike = Unit(names::kStrikeTargetObjectName, 0);
    ASSERT_TRUE(flowManager->pursuitClean);
    body->OnTriggerEnter(strike);
    EXPECT_TRUE(body->firstStrikeSeen);
    EXPECT_FALSE(flowManager->pursuitClean);
    body->OnTriggerExit(Unit("Bystander", 112));
    EXPECT_TRUE(body->firstStrikeSeen) << "only the strike's own end clears it";
    body->OnTriggerExit(nullptr);  // a released shape's end names no collider
    EXPECT_TRUE(body->firstStrikeSeen);
    body->OnTriggerExit(strike);
    EXPECT_FALSE(body->firstStrikeSeen);
    // Ignored: the projectile and ignored tags, a pad button's name, an idle unit.
    const std::string melee = std::string(names::kLootUnitB) + names::kHitNameC;
    for (TavixEngine::Collider* contact : {Unit(melee, 112, false, names::kProjectileTag),
                                           Unit(melee, 112, false, names::kIgnoredHitTag),
                                           Unit(names::kDirectionNames[0], 112), Unit(melee, 112, true)}) {
        fighter->health = 1;
        RunFrames(40);
        body->OnTriggerEnter(contact);
        EXPECT_FLOAT_EQ(fighter->GetHealth(), 1.0f);
        RunFrame();
        EXPECT_TRUE(TavixEngine::Alive(ObjectOf(contact)));
    }
}

TEST_F(ContactZonesTest, TheMissZoneTakesSeenUnitsAndTheCountedOneCountsThem)
{
    StartZones();
    auto* counted = AddScriptOf<game::MissZone>(Root(names::kMissZoneCountedName));
    auto* other = AddScriptOf<game::MissZone>(Root("MissZoneSide"));
    RunFrame();
    struct Case {
        game::MissZone* zone;
        bool seen;
        bool gone;
        int32_t misses;
    };
    const Case cases[] = {{counted, true, true, 1}, {counted, false, false, 0}, {other, true, true, 0}};
    for (const Case& c : cases) {
        TavixEngine::Collider* unit = Unit(std::string(names::kLootUnitA) + "Past", 50);
        game::AsClass<game::BossUnit>(ObjectOf(unit)->GetComponent(game::TypeOf<game::BossUnit>()))->seen = c.seen;
        const int32_t misses = segment->number6;
        TavixEngine::GameObject* unitObject = ObjectOf(unit);
        c.zone->OnTriggerEnter(unit);
        RunFrame();
        EXPECT_EQ(!TavixEngine::Alive(unitObject), c.gone);
        EXPECT_EQ(segment->number6, misses + c.misses);
    }
    // The counter's label and clip.
    counted->animation = AddAnimation(ObjectOf(counted), {MakeClip(names::kMissZoneClip, 0.5f)});
    counted->label = NewText(NewFont(), "", {}, "MissLabel");
    counted->AddFour();
    counted->AddToCounter(3);
    EXPECT_EQ(counted->counter, 27);
    EXPECT_EQ(U8(counted->label->CurrentText()), "27");
    EXPECT_TRUE(counted->animation->IsPlaying(S(names::kMissZoneClip)));
}

TEST_F(ContactZonesTest, TheExtraObjectFallsFasterEachFrameLandsBelowItsHeightAndStunsTheBossOnce)
{
    StartZones();
    AddScriptOf<game::DepthSorter>(ObjectOf(flowManager));
    auto* bossDepth = Asleep<game::DepthSortItem>(ObjectOf(boss));
    TavixEngine::GameObject* extra = Root("ExtraObject", false);
    TransformOf(extra)->SetPosition({200, 400, 0});
    game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "extra"})});
    game::sp2dSprite* rest = NewSprite(collection, 0, names::kExtraRestChild);
    TransformOf(ObjectOf(rest))->SetParent(TransformOf(extra), false);
    AddAnimated(names::kExtraLandChild, extra, {PlayerClip("Land", 2, 10, 2, collection)}, collection);
    game::sp2dAnimatedSprite* fall = AddAnimated(
        names::kExtraFallChild, extra, {PlayerClip(names::kExtraLandClip, 3, 10, 2, collection)}, collection);
    AddScriptOf<game::DepthSortItem>(extra);
    AddComponent(static_cast<::GameObject*>(extra->m_CachedPtr), ClassIDs::BoxCollider);
    auto* object = AddScriptOf<game::ExtraObject>(extra);
    // The start's two draws, from the seed.
    TavixEngine::Random::set_seed(9);
    const float dropY = 60 * TavixEngine::Random::get_value();
    const int32_t landing = static_cast<int32_t>(30 * TavixEngine::Random::get_value() + 190);
    TavixEngine::Random::set_seed(9);
    const float offsetX = flowManager->GetScreenOffset().x;
    extra->SetActive(true);
    RunFrame();
    EXPECT_EQ(object->landingY, landing);
    EXPECT_GE(object->landingY, 190);
    EXPECT_LE(object->landingY, 219);
    auto* own = game::AsClass<game::DepthSortItem>(extra->GetComponent(game::TypeOf<game::DepthSortItem>()));
    EXPECT_TRUE(own->fixedKey);
    EXPECT_FLOAT_EQ(own->keyValue, landing - 70.0f);
    EXPECT_FALSE(RendererOf(ObjectOf(rest))->get_enabled());
    // The start moved it by the screen's offset and the drop; its first update fell by the first frame's step.
    float y = 400 + dropY;
    float t = 0;
    const float dt = static_cast<float>(kDelta);
    t += dt;
    y -= 0.5f * 100.8f * t * t;
    EXPECT_FLOAT_EQ(TransformOf(extra)->GetPosition().x, 200 + offsetX);
    EXPECT_NEAR(TransformOf(extra)->GetPosition().y, y, 1e-3f);
    int32_t frames = 1;
    while (y >= landing) {
        ASSERT_FALSE(object->landed) << "landed above its height at frame " << frames;
        RunFrame();
        ++frames;
        t += dt;
        y -= 0.5f * 100.8f * t * t;
        EXPECT_NEAR(TransformOf(extra)->GetPosition().y, y, 1e-2f) << frames;
    }
    EXPECT_TRUE(object->landed) << "the first frame below its height";
    EXPECT_TRUE(fall->get_IsAnimating());
    const float landedAt = TransformOf(extra)->GetPosition().y;
    RunFrames(3);
    EXPECT_FLOAT_EQ(TransformOf(extra)->GetPosition().y, landedAt) << "no fall after the landing";
    // The landing clip's end shows the rest and hides the fall.
    RunFrames(20);
    EXPECT_TRUE(RendererOf(ObjectOf(rest))->get_enabled());
    EXPECT_FALSE(RendererOf(ObjectOf(fall))->get_enabled());
    // The boss's strike within its depth window stuns the boss once; the pursuit phase, whose object it is, then
    // allows the next one.
    boss->sequencer->currentPhase = boss->sequencer->pursuitPhase;
    // What the boss's own start would have made and found: its idle machine, its clips (the second body's stand
    // in) and its follower.
    boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
    boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
    boss->bossAnimation = game::AsClass<TavixEngine::Animation>(ObjectOf(boss)->get_animation());
    boss->secondAnimation = boss->bossAnimation;
    boss->follower = Asleep<game::VerticalFollower>(ObjectOf(boss));
    TransformOf(ObjectOf(boss))->SetPosition({300, landing - 70.0f - 10, 0});
    bossDepth->keyValue = 0;
    TavixEngine::Collider* strike = Unit(names::kStrikeTargetObjectName, 0);
    object->OnTriggerEnter(Unit("Bystander", 0));
    EXPECT_FALSE(boss->stunned);
    object->OnTriggerEnter(strike);
    EXPECT_TRUE(boss->stunned);
    // Out of its window it would not have: a new object far from the boss's depth.
    boss->stunned = false;
    TransformOf(ObjectOf(boss))->SetPosition({300, landing - 70.0f - 22, 0});
    object->OnTriggerEnter(strike);
    EXPECT_FALSE(boss->stunned);
}

} // namespace
