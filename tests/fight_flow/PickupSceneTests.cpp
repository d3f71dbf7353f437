// Pickups on the fight scene's objects, from their pools: the spawner's categories, bags, time bonus, hit and
// premium drops; a pickup's fall by the per-frame rule to its ground, its landing clip and themed label, its
// lifetime, the drop placer's kind, the drop from a unit, the collection by kind inside the depth window or with
// the power's glow (which draws coins), the set piece's burst; and the stage's dressings: the rotation by progress,
// the bag's cycles, the named dressing's renderers, the extra object with its variant, the change effect and the
// labels that follow it, a name that is none of the three, and the slow zone.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/BossHitReceiver.h"
#include "game/fight/BossPhases.h"
#include "game/fight/BossStates.h"
#include "game/fight/DropPlacer.h"
#include "game/fight/FightPanels.h"
#include "game/fight/PickupItem.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/WeightedChooser.h"
#include "game/fight/CategoryBag.h"
#include "game/services/DepthSorter.h"
#include "game/services/DisplayProfile.h"
#include "game/services/ObjectPool.h"
#include "game/services/ShuffleBag.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/SystemMath.h"
#include "kits/ravlex/Xml.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pickup_scene_test {

using game::ObjectPool;
using game::PickupItem;

// Frames of 1/8 s: the times since initialisation are exact binary fractions.
constexpr double kPickupFrame = 0.125;

// The categories' prefabs in the spawner's slot order, by the kinds they carry.
constexpr int32_t kSlotKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 10};

class PickupSceneTest : public GameFlowSceneTest
{
protected:
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
    void TearDown() override
    {
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        GameFlowSceneTest::TearDown();
    }

    // The scene with the stored best progress and premium drops, its sorter, and pooled pickups in the spawner's
    // slots (and the random one of kind 8, and a breakable one of kind 9), six copies each.
    void StartFight(int32_t bestSteps = 0, int32_t premiumDrops = 0)
    {
        Services({});
        Prefs()->SetValue(S(names::kPrefBestSteps), ravlex::BoxValue(bestSteps));
        Prefs()->SetValue(S(names::kPrefPremiumDrops), ravlex::BoxValue(premiumDrops));
        Scene();
        AddScriptOf<game::DepthSorter>(ObjectOf(flowManager));
        std::vector<TavixEngine::GameObject*> prefabs;
        for (int32_t kind : kSlotKinds)
            prefabs.push_back(PickupPrefab("Pooled" + std::to_string(kind), kind, true));
        randomPrefab = PickupPrefab("PooledRandom", 8, true);
        breakablePrefab = PickupPrefab("PooledBreakable", 9, true);
        std::vector<game::PrefabPool*> pools;
        for (TavixEngine::GameObject* prefab : prefabs)
            pools.push_back(PoolOf(prefab));
        pools.push_back(PoolOf(randomPrefab));
        pools.push_back(PoolOf(breakablePrefab));
        TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
        roots.push_back(holder);
        AddScriptOf<ObjectPool>(holder)->pools = ArrayOfValues<game::PrefabPool*>(pools);
        holder->SetActive(true);
        pickupPrefabs = prefabs;
        GivePickupPrefabs(pickups);
        RunFrame(kPickupFrame);
    }
    game::PrefabPool* PoolOf(TavixEngine::GameObject* prefab)
    {
        auto* pool = HeldForTest(ravlex::New<game::PrefabPool>());
        pool->prefab = game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
        pool->preloadAmount = 6;
        return pool;
    }

    // The active pickups of the kind (the prefabs are hidden).
    static int32_t ActivePickups(int32_t kind)
    {
        auto* items = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<PickupItem>()));
        int32_t count = 0;
        for (ravlex::Object* object : *items)
            if (static_cast<PickupItem*>(object)->kind == kind)
                ++count;
        return count;
    }
    PickupItem* Breakable()
    {
        return game::AsClass<PickupItem>(ObjectPool::Spawn(breakablePrefab)->GetComponent(game::TypeOf<PickupItem>()));
    }
    static std::vector<PickupItem*> ActiveOfKind(int32_t kind)
    {
        auto* items = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<PickupItem>()));
        std::vector<PickupItem*> found;
        for (ravlex::Object* object : *items)
            if (static_cast<PickupItem*>(object)->kind == kind)
                found.push_back(static_cast<PickupItem*>(object));
        return found;
    }
    static int32_t AllActivePickups()
    {
        int32_t count = 0;
        for (int32_t kind = 0; kind <= 11; ++kind)
            count += ActivePickups(kind);
        return count;
    }
    static int32_t ObjectsNamedFrom(const std::string& prefix)
    {
        auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<TavixEngine::GameObject>()));
        int32_t count = 0;
        for (ravlex::Object* object : *objects)
            if (U8(static_cast<TavixEngine::GameObject*>(object)->get_name()).rfind(prefix, 0) == 0)
                ++count;
        return count;
    }
    static void DespawnAll()
    {
        auto* items = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            TavixEngine::Object::FindObjectsOfType(game::TypeOf<PickupItem>()));
        for (ravlex::Object* object : *items)
            static_cast<PickupItem*>(object)->Despawn();
    }
    static bool Active(PickupItem* item) { return ObjectOf(item)->get_activeSelf(); }
    static TavixEngine::Vector3 At(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::Transform>(component->GetTransform())->GetPosition();
    }
    static std::string ClipOf(game::sp2dAnimatedSprite* sprite)
    {
        game::sp2dClipRecord* clip = sprite->ActiveClip();
        return clip != nullptr ? U8(clip->clipName) : "<none>";
    }
    // A collider of the name, which the pickups' triggers compare.
    TavixEngine::Collider* Toucher(const char* name)
    {
        TavixEngine::GameObject* object = ScriptObject(name);
        roots.push_back(object);
        return Wrap<TavixEngine::Collider>(AddComponent(static_cast<::GameObject*>(object->m_CachedPtr), ClassIDs::BoxCollider));
    }
    // The next unit value of the engine's generator after the seed, without moving the sequence a test relies on.
    static std::vector<float> ValuesAfter(int32_t seed, int32_t count)
    {
        TavixEngine::Random::set_seed(seed);
        std::vector<float> values;
        for (int32_t i = 0; i < count; ++i)
            values.push_back(TavixEngine::Random::get_value());
        TavixEngine::Random::set_seed(seed);
        return values;
    }
    // The first seed from 1 whose value at the position passes the test.
    template <class F>
    static int32_t SeedWhere(int32_t position, F pass)
    {
        for (int32_t seed = 1;; ++seed)
            if (pass(ValuesAfter(seed, position + 1)[position]))
                return seed;
    }

    TavixEngine::GameObject* randomPrefab = nullptr;
    TavixEngine::GameObject* breakablePrefab = nullptr;
};

// ---- The spawner ----

TEST_F(PickupSceneTest, TheSpawnersBagsGiveTheirTicketsEveryCycleAndCategoriesMapToKinds)
{
    StartFight(0, 4);
    EXPECT_EQ(pickups->gameFlow, flowManager);
    EXPECT_EQ(pickups->premiumDropsAtStart, 4);
    ASSERT_NE(pickups->chooser, nullptr);
    EXPECT_EQ(pickups->chooser->useBag, 1);
    EXPECT_EQ(pickups->chooser->bag->Count(), 200 + 2 + 2 + 1 + 3 + 4);
    TavixEngine::Random::set_seed(5);
    const std::map<int32_t, int32_t> perCycle = {{0, 200}, {1, 2}, {2, 2}, {3, 1}, {4, 3}, {5, 4}};
    for (int32_t cycle = 0; cycle < 2; ++cycle) {
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < 212; ++i)
            ++counts[pickups->chooser->Next()];
        EXPECT_EQ(counts, perCycle) << "cycle " << cycle;
    }
    for (int32_t cycle = 0; cycle < 5; ++cycle) {
        int32_t twos = 0;
        for (int32_t i = 0; i < 3; ++i)
            twos += pickups->rareBag->Next() == 2 ? 1 : 0;
        EXPECT_EQ(twos, 1) << "cycle " << cycle;
    }

    const int32_t kinds[] = {-1, 2, 3, 4, 5, 6, 7, 10};
    for (int32_t category = 1; category <= 7; ++category)
        EXPECT_EQ(game::PickupSpawner::CategoryToPickupKind(category), kinds[category]) << category;
    for (int32_t seed : {SeedWhere(0, [](float v) { return v < 0.5f; }), SeedWhere(0, [](float v) { return v >= 0.5f; })}) {
        const float value = ValuesAfter(seed, 1)[0];
        EXPECT_EQ(game::PickupSpawner::CategoryToPickupKind(0), value >= 0.5f ? 1 : 0) << value;
    }
    LogCapture log;
    EXPECT_EQ(game::PickupSpawner::CategoryToPickupKind(8), game::kPickupKindNone);
    EXPECT_EQ(log.Count(names::kMsgUnknownPickupCategory), 1) << log.All();
}

TEST_F(PickupSceneTest, SpawnTakesTheCategorysPrefabAndNoCategoryOrAnEmptySlotGivesNone)
{
    StartFight();
    for (int32_t category = 1; category <= 7; ++category) {
        PickupItem* item = pickups->Spawn(category);
        ASSERT_TRUE(TavixEngine::Alive(item)) << category;
        EXPECT_EQ(item->kind, kSlotKinds[category + 1]) << category;
        EXPECT_TRUE(Active(item));
    }
    // Category 0: the first coin form below one half, the second from it.
    for (float bound : {0.25f, 0.75f}) {
        const int32_t seed = SeedWhere(0, [&](float v) { return bound < 0.5f ? v < 0.5f : v >= 0.5f; });
        const float value = ValuesAfter(seed, 1)[0];
        EXPECT_EQ(pickups->Spawn(0)->kind, value < 0.5f ? 0 : 1) << value;
    }
    LogCapture log;
    const int32_t before = AllActivePickups();
    EXPECT_EQ(pickups->Spawn(8), nullptr);
    EXPECT_EQ(pickups->Spawn(-3), nullptr);
    EXPECT_EQ(AllActivePickups(), before);
    EXPECT_EQ(log.Count(names::kMsgUnknownPickupCategory), 2) << log.All();
    pickups->prefabCategory4 = nullptr;
    EXPECT_EQ(RaisedBy([&] { pickups->Spawn(4); }), "System.NullReferenceException");
}

TEST_F(PickupSceneTest, TheTimeBonusGivesACoinPerWholeTwentySecondsAndHitsDropByTheMode)
{
    StartFight();
    struct BonusCase {
        float seconds;
        int32_t coins;
    };
    for (const BonusCase& c : {BonusCase{59, 59 / 20}, BonusCase{19, 0}, BonusCase{40, 2}, BonusCase{-25, 0}}) {
        SCOPED_TRACE(c.seconds);
        const int32_t before = ActivePickups(0) + ActivePickups(1);
        pickups->SpawnTimeBonus(c.seconds);
        EXPECT_EQ(ActivePickups(0) + ActivePickups(1) - before, c.coins);
        DespawnAll();
    }

    // A hit drops with probability 0.75: a coin in modes 1 and 2, the chooser's pickup in mode 0.
    for (int32_t mode : {1, 2, 0}) {
        flowManager->mode = mode;
        for (bool drops : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (drops ? " drops" : " none"));
            const int32_t seed = SeedWhere(0, [&](float v) { return (v < 0.75f) == drops; });
            const int32_t before = AllActivePickups();
            const int32_t coinsBefore = ActivePickups(0) + ActivePickups(1);
            ValuesAfter(seed, 1);
            pickups->MaybeSpawnOnHit();
            EXPECT_EQ(AllActivePickups() - before, drops ? 1 : 0);
            if (drops && mode != 0)
                EXPECT_EQ(ActivePickups(0) + ActivePickups(1) - coinsBefore, 1);
            if (drops && mode == 0) {
                const int32_t category = pickups->chooser->bag->current;
                const int32_t kinds[] = {0, 2, 3, 4, 5, 6, 7, 10};
                if (category == 0)
                    EXPECT_EQ(ActivePickups(0) + ActivePickups(1) - coinsBefore, 1);
                else
                    EXPECT_GE(ActivePickups(kinds[category]), 1);
            }
        }
    }
}

TEST_F(PickupSceneTest, RareAndPremiumDropsFollowTheBagTheStoredDropsAndTheFightsFlags)
{
    StartFight(0, 7);
    // Every cycle of three completed steps gives one premium pickup while drops are left.
    const int32_t before = ActivePickups(10);
    for (int32_t step = 0; step < 6; ++step)
        pickups->MaybeSpawnRarePickup();
    EXPECT_EQ(ActivePickups(10) - before, 2);
    EXPECT_TRUE(pickups->premiumSpawned);
    // More than five used since the start, or none left: nothing, whatever the bag holds.
    for (int32_t left : {1, 0}) {
        Prefs()->SetValue(S(names::kPrefPremiumDrops), ravlex::BoxValue(left));
        const int32_t count = ActivePickups(10);
        for (int32_t step = 0; step < 3; ++step)
            pickups->MaybeSpawnRarePickup();
        EXPECT_EQ(ActivePickups(10), count) << left;
    }
    Prefs()->SetValue(S(names::kPrefPremiumDrops), ravlex::BoxValue(2));
    const int32_t count = ActivePickups(10);
    for (int32_t step = 0; step < 3; ++step)
        pickups->MaybeSpawnRarePickup();
    EXPECT_EQ(ActivePickups(10) - count, 1) << "7 - 2 = 5 used: still allowed";

    // By chance: at most once a fight, with a value below a quarter, and only while drops are left.
    pickups->premiumSpawned = false;
    const int32_t low = SeedWhere(0, [](float v) { return v < 0.25f; });
    const int32_t high = SeedWhere(0, [](float v) { return v >= 0.25f; });
    int32_t premium = ActivePickups(10);
    ValuesAfter(high, 1);
    pickups->MaybeSpawnPremiumByChance();
    EXPECT_EQ(ActivePickups(10), premium);
    EXPECT_FALSE(pickups->premiumSpawned);
    Prefs()->SetValue(S(names::kPrefPremiumDrops), ravlex::BoxValue(0));
    ValuesAfter(low, 1);
    pickups->MaybeSpawnPremiumByChance();
    EXPECT_EQ(ActivePickups(10), premium);
    Prefs()->SetValue(S(names::kPrefPremiumDrops), ravlex::BoxValue(3));
    ValuesAfter(low, 1);
    pickups->MaybeSpawnPremiumByChance();
    EXPECT_EQ(ActivePickups(10), premium + 1);
    EXPECT_TRUE(pickups->premiumSpawned);
    ValuesAfter(low, 1);
    pickups->MaybeSpawnPremiumByChance();
    EXPECT_EQ(ActivePickups(10), premium + 1) << "once a fight";

    pickups->OnPremiumCollected();
    EXPECT_TRUE(pickups->premiumCollected);
    EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumDrops)), 2);
}

TEST_F(PickupSceneTest, DownloadedWeightsOfNoNumberBelowZeroOrHugeGiveNoPickupOrTheFirstWithoutAFault)
{
    StartFight();
    auto* document = ravlex::New<ravlex::XmlDocument>();
    struct WeightCase {
        const char* xml;
        bool pickup;  // a draw below every threshold but NaN's finds category 0
    };
    const WeightCase cases[] = {
        {"<c a='NaN' b='0.5' c='0.5' d='0' e='0' f='0' g='0'/>", false},
        {"<c a='-2' b='-1' c='0' d='0' e='0' f='0' g='0'/>", false},
        {"<c a='1000000000' b='0' c='0' d='0' e='0' f='0' g='0'/>", true},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.xml);
        document->LoadXml(S(c.xml));
        game::WeightedChooser* chooser = game::WeightedChooser::FromXml(document->FirstChild());
        for (int32_t draw = 0; draw < 20; ++draw) {
            const int32_t before = AllActivePickups();
            const int32_t category = chooser->Next();
            PickupItem* item = pickups->Spawn(category);
            EXPECT_EQ(TavixEngine::Alive(item), c.pickup) << category;
            EXPECT_EQ(AllActivePickups() - before, c.pickup ? 1 : 0);
            if (c.pickup)
                EXPECT_TRUE(item->kind == 0 || item->kind == 1);
        }
        DespawnAll();
    }
}

// ---- The pickup ----

TEST_F(PickupSceneTest, APickupFallsByTheFrameRuleLandsWithItsClipAndLabelAndLeavesAfterSevenSeconds)
{
    StartFight();
    PickupItem* item = pickups->Spawn(1);  // kind 2
    ASSERT_TRUE(TavixEngine::Alive(item));
    const float spawnTime = item->spawnTime;
    const TavixEngine::Vector3 drop = At(item);
    const int32_t ground = item->groundY;
    EXPECT_EQ(item->lifetime, 7.0f);
    EXPECT_EQ(item->hitsLeft, 5);
    EXPECT_FALSE(RendererOf(item->labelObject)->get_enabled());
    EXPECT_EQ(item->body->GetComponent(game::TypeOf<game::DepthSortItem>()) != nullptr, true);
    EXPECT_EQ(game::AsClass<game::DepthSortItem>(item->body->GetComponent(game::TypeOf<game::DepthSortItem>()))
                  ->GetSortKey(),
              static_cast<float>(ground));
    // The body starts at the pickup's drop point, 400 above a spawn point.
    float y = At(item->sprite).y;
    EXPECT_EQ(y, drop.y);
    int32_t frames = 0;
    bool landed = false;
    while (!landed && frames < 200) {
        RunFrame(kPickupFrame);
        ++frames;
        const float t = frameTimes.back() - spawnTime;
        y = y - 9.8f * t * t;
        if (y < static_cast<float>(ground + 15)) {
            landed = true;
            y = static_cast<float>(ground + 15);
        }
        SCOPED_TRACE(frames);
        EXPECT_EQ(item->landed, landed);
        EXPECT_FLOAT_EQ(At(item->sprite).y, y);
        EXPECT_EQ(At(item->sprite).x, drop.x);
        EXPECT_EQ(RendererOf(item->shadowObject)->get_enabled(), !landed);
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(ClipOf(item->sprite), names::kPickupLandClip2);
    EXPECT_TRUE(RendererOf(item->labelObject)->get_enabled());
    EXPECT_EQ(ClipOf(item->label), std::string(names::kLabelPrefixHeal) + Capitalised(names::kDressingFirst));
    // The shadow and the label stand at the ground, the label a half before its body's whole depth.
    RunFrame(kPickupFrame);
    ++frames;
    EXPECT_EQ(At(item->shadowObject->get_transform()).y, static_cast<float>(ground + 10));
    EXPECT_EQ(At(item->labelObject->get_transform()).y, static_cast<float>(ground + 15));
    // Seven seconds of frames after its initialisation it goes back to its pool, not a frame before.
    const int32_t leaveFrame = static_cast<int32_t>(7.0 / kPickupFrame) + 1;
    while (frames < leaveFrame - 1) {
        RunFrame(kPickupFrame);
        ++frames;
    }
    EXPECT_TRUE(Active(item));
    RunFrame(kPickupFrame);
    EXPECT_FALSE(Active(item));
}

TEST_F(PickupSceneTest, TheDropPlacerDrawsAKindDropsFrom600AndGivesBackANoCategoryDraw)
{
    StartFight();
    // The pool's wake takes two values for the drop point and two for the ground; the placer's draw is the fifth.
    const int32_t seed = SeedWhere(4, [](float v) { return v < 0.4f; });
    ValuesAfter(seed, 1);
    TavixEngine::GameObject* object = ObjectPool::Spawn(randomPrefab);
    auto* item = game::AsClass<PickupItem>(object->GetComponent(game::TypeOf<PickupItem>()));
    EXPECT_TRUE(item->kind == 0 || item->kind == 1) << item->kind;
    EXPECT_EQ(At(item).y, 600.0f);
    EXPECT_TRUE(Active(item));

    // Weights summing to 0.7: a fifth value past it is no category, and the pickup goes back. The same copy comes
    // out of its pool again, its kind set back to 8.
    auto* placer = game::AsClass<game::DropPlacer>(object->GetComponent(game::TypeOf<game::DropPlacer>()));
    for (float* w : {&placer->weight0, &placer->weight1, &placer->weight2, &placer->weight3, &placer->weight4,
                     &placer->weight5, &placer->weight6})
        *w = 0.1f;
    ObjectPool::Despawn(object);
    item->kind = 8;
    const int32_t past = SeedWhere(4, [](float v) { return v > 0.71f; });
    ValuesAfter(past, 1);
    LogCapture log;
    ASSERT_EQ(ObjectPool::Spawn(randomPrefab), object);
    EXPECT_EQ(item->kind, 8);
    EXPECT_FALSE(Active(item));
    EXPECT_EQ(log.Count(names::kMsgUnknownPickupCategory), 1) << log.All();
}

TEST_F(PickupSceneTest, ADropFromAUnitStopsAt300AndLandsTenAboveItsGround)
{
    StartFight();
    PickupItem* item = pickups->Spawn(2);
    item->DropFrom(40, 450, 220, 3);
    EXPECT_EQ(At(item).x, 300.0f);
    EXPECT_EQ(At(item).y, 220.0f);
    EXPECT_EQ(item->groundY, 50);
    item->DropFrom(40, 120, 220, 3);
    EXPECT_EQ(At(item).x, 120.0f);
    // Given out again by its pool, it takes a random ground.
    ObjectPool::Despawn(ObjectOf(item));
    PickupItem* again = pickups->Spawn(2);
    ASSERT_EQ(again, item);
    EXPECT_FALSE(again->fixedGround);
}

TEST_F(PickupSceneTest, CollectingGivesEachKindsPointsEffectAndCountInsideTheDepthWindow)
{
    StartFight(0, 3);
    // The boss's clips and state machine, which the freeze reads (its own start sleeps here).
    boss->bossAnimation =
        game::AsClass<TavixEngine::Animation>(ObjectOf(boss)->GetComponent(game::TypeOf<TavixEngine::Animation>()));
    boss->secondAnimation = boss->bossAnimation;
    boss->stateMachine = ravlex::New<game::StateMachine<game::FightController>>();
    boss->stateMachine->Configure(boss, game::BossIdleState::Instance());
    TavixEngine::Collider* trigger = Toucher(names::kPlayerTriggerName);
    struct KindCase {
        int32_t category;
        int32_t kind;
        int32_t points;
        int32_t collected;
        int32_t multiplier;
        int32_t premium;
        int32_t effects;
    };
    const KindCase cases[] = {
        {1, 2, 150, 0, 0, 0, 1}, {2, 3, 150, 0, 1, 0, 0}, {3, 4, 150, 0, 0, 0, 1}, {4, 5, 150, 0, 0, 0, 1},
        {6, 7, 150, 0, 0, 0, 1}, {7, 10, 150, 0, 0, 1, 0}, {5, 6, 150, 0, 0, 0, 1},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        PickupItem* item = pickups->Spawn(c.category);
        ASSERT_EQ(item->kind, c.kind);
        // The player's depth key 9 above the pickup's (its y less the feet offset its mover keeps): inside the window.
        TransformOf(ObjectOf(fighter))->SetPosition({100, item->groundY + 9 - playerDepth->keyValue, 0});
        ASSERT_FLOAT_EQ(playerDepth->GetSortKey(), static_cast<float>(item->groundY + 9));
        const int64_t score = flowManager->GetScore();
        const int32_t multiplier = flowManager->GetMultiplier();
        const int32_t collected = flowManager->GetCollected();
        const int32_t premium = flowManager->fightStats->premiumCollected;
        const int32_t effects = ObjectsNamedFrom("CollectEffect");
        const int32_t drops = Prefs()->GetInt(S(names::kPrefPremiumDrops));
        item->OnTriggerEnter(trigger);
        EXPECT_TRUE(item->collected);
        EXPECT_FALSE(Active(item));
        EXPECT_EQ(flowManager->GetScore() - score, static_cast<int64_t>(c.points) * multiplier);
        EXPECT_EQ(flowManager->GetMultiplier() - multiplier, c.multiplier);
        EXPECT_EQ(flowManager->GetCollected() - collected, c.collected);
        EXPECT_EQ(flowManager->fightStats->premiumCollected - premium, c.premium);
        EXPECT_EQ(Prefs()->GetInt(S(names::kPrefPremiumDrops)), drops - c.premium);
        EXPECT_EQ(ObjectsNamedFrom("CollectEffect") - effects, c.effects);
    }
    EXPECT_TRUE(fighter->IsPowerEffectOn()) << "kind 6 started the power's glow";
    EXPECT_TRUE(boss->frozen) << "kind 7 froze the boss";

    // A coin counts 100 times the multiplier and one collected.
    fighter->powerEffectOn = false;
    PickupItem* coin = pickups->Spawn(0);
    TransformOf(ObjectOf(fighter))->SetPosition({100, coin->groundY - 9 - playerDepth->keyValue, 0});
    const int64_t score = flowManager->GetScore();
    const int32_t collected = flowManager->GetCollected();
    coin->OnTriggerEnter(trigger);
    EXPECT_EQ(flowManager->GetScore() - score, 100 * static_cast<int64_t>(flowManager->GetMultiplier()));
    EXPECT_EQ(flowManager->GetCollected() - collected, 1);

    // Ten or more depth units away: refused, unless the power glows; another collider or a set piece's name never.
    PickupItem* heal = pickups->Spawn(1);
    TransformOf(ObjectOf(fighter))->SetPosition({100, heal->groundY + 10 - playerDepth->keyValue, 0});
    heal->OnTriggerEnter(trigger);
    EXPECT_FALSE(heal->collected);
    heal->OnTriggerEnter(Toucher("SomethingElse"));
    EXPECT_FALSE(heal->collected);
    fighter->powerEffectOn = true;
    ObjectOf(heal)->set_name(S((std::string("Crate") + names::kSetPieceTag).c_str()));
    heal->OnTriggerEnter(trigger);
    EXPECT_FALSE(heal->collected);
    ObjectOf(heal)->set_name(S("Heal"));
    heal->OnTriggerEnter(trigger);
    EXPECT_TRUE(heal->collected);
    heal->OnTriggerEnter(trigger);  // once only
    EXPECT_FALSE(Active(heal));
}

TEST_F(PickupSceneTest, AGlowingPlayerDrawsFallingCoinsTowardItByTheStepsRule)
{
    StartFight();
    fighter->powerEffectOn = true;
    TransformOf(ObjectOf(fighter))->SetPosition({40, 60, 0});
    PickupItem* coin = pickups->Spawn(0);
    PickupItem* heal = pickups->Spawn(1);
    const float spawnTime = coin->spawnTime;
    TavixEngine::Vector3 at = At(coin->sprite);
    float ground = static_cast<float>(coin->groundY);
    const float healX = At(heal->sprite).x;
    for (int32_t frame = 0; frame < 3 && !coin->landed; ++frame) {
        RunFrame(kPickupFrame);
        SCOPED_TRACE(frame);
        const float dt = static_cast<float>(kPickupFrame);
        const float t = frameTimes.back() - spawnTime;
        const TavixEngine::Vector3 player = At(fighter);
        const float key = playerDepth->GetSortKey();
        const float stepX = TavixEngine::Mathf::Interpolate(0, player.x - at.x, dt * 5);
        const float stepY = TavixEngine::Mathf::Interpolate(0, player.y - at.y, dt * 3);
        ground += static_cast<float>(static_cast<int32_t>(TavixEngine::Mathf::Interpolate(0, key - ground, dt * 100)));
        at = {at.x + stepX, at.y + stepY - 3 * t * t, at.z};
        if (at.y < ground + 15)
            break;
        EXPECT_EQ(static_cast<float>(coin->groundY), ground);
        EXPECT_FLOAT_EQ(At(coin->sprite).x, at.x);
        EXPECT_FLOAT_EQ(At(coin->sprite).y, at.y);
        EXPECT_EQ(At(heal->sprite).x, healX) << "only coins are drawn";
    }
    // The box follows the drawn coin across (set at the next frame's start), so it is taken where it is drawn; the
    // heal's stays above its own x.
    RunFrame(kPickupFrame);
    auto boxOf = [](PickupItem* item) {
        return game::AsClass<TavixEngine::BoxCollider>(item->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
    };
    const TavixEngine::Vector3 drawn = At(coin->sprite);
    RunFrame(kPickupFrame);
    EXPECT_NE(drawn.x, At(coin).x) << "the coin was drawn across";
    EXPECT_FLOAT_EQ(boxOf(coin)->get_center().x, drawn.x - At(coin).x);
    EXPECT_FLOAT_EQ(boxOf(heal)->get_center().x, 0.0f);
    // At any depth it is collected while the glow lasts.
    TransformOf(ObjectOf(fighter))->SetPosition({40, static_cast<float>(coin->groundY + 300), 0});
    coin->OnTriggerEnter(Toucher(names::kPlayerTriggerName));
    EXPECT_TRUE(coin->collected);
}

TEST_F(PickupSceneTest, TheFifthHitBurstsABreakablePickupIntoFiveFromTheSetPiecesChooser)
{
    StartFight();
    auto* receiver = Asleep<game::BossHitReceiver>(ObjectOf(boss));
    receiver->reactionSpawner = pickups;
    boss->sequencer = ravlex::New<game::BossPhaseSequencer>();
    game::SetPiecePhase* piece = boss->sequencer->GetSetPiecePhase();
    piece->gameFlow = flowManager;  // the current level is read at the flow's pattern index
    piece->levels = ravlex::New<ravlex::List<game::SetPieceLevel>>();
    game::SetPieceLevel level;
    // Categories 1 and 2 only, by one draw each.
    level.spawnConfig = ravlex::New<game::WeightedChooser>(0, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
    piece->levels->Add(level);
    flowManager->SetPatternIndex(0);
    TavixEngine::GameObject* object = ObjectPool::Spawn(breakablePrefab);
    auto* crate = game::AsClass<PickupItem>(object->GetComponent(game::TypeOf<PickupItem>()));
    const int32_t before = AllActivePickups();
    for (int32_t hit = 1; hit <= 4; ++hit) {
        crate->TakeHit();
        EXPECT_EQ(crate->hitsLeft, 5 - hit);
        EXPECT_TRUE(Active(crate));
    }
    const int32_t heals = ActivePickups(2), multipliers = ActivePickups(3);
    crate->TakeHit();
    EXPECT_FALSE(Active(crate));
    EXPECT_EQ(AllActivePickups() - (before - 1), 5);
    EXPECT_EQ(ActivePickups(2) - heals + ActivePickups(3) - multipliers, 5);
    // Kind 9 outlives the others' seven seconds.
    TavixEngine::GameObject* again = ObjectPool::Spawn(breakablePrefab);
    RunFrames(static_cast<int32_t>(8.0 / kDelta));
    EXPECT_TRUE(again->get_activeSelf());
}

// The burst draws from the chooser of the set piece's current level: the pattern's own, the last for a pattern past
// the list; a set piece without levels bursts into nothing.
TEST_F(PickupSceneTest, ABreakablePickupsBurstDrawsFromTheCurrentSetPieceLevelsChooser)
{
    StartFight();
    auto* receiver = Asleep<game::BossHitReceiver>(ObjectOf(boss));
    receiver->reactionSpawner = pickups;
    boss->sequencer = ravlex::New<game::BossPhaseSequencer>();
    game::SetPiecePhase* piece = boss->sequencer->GetSetPiecePhase();
    piece->gameFlow = flowManager;
    piece->levels = ravlex::New<ravlex::List<game::SetPieceLevel>>();
    // Level 0 draws category 1 only (kind 2), level 1 category 2 only (kind 3).
    for (int32_t category = 1; category <= 2; ++category) {
        game::SetPieceLevel level;
        level.spawnConfig = ravlex::New<game::WeightedChooser>(0, 0.0f, category == 1 ? 1.0f : 0.0f,
                                                               category == 2 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        piece->levels->Add(level);
    }
    const struct {
        int32_t pattern;
        int32_t kind;
    } cases[] = {{0, 2}, {1, 3}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        flowManager->SetPatternIndex(c.pattern);
        PickupItem* crate = Breakable();
        const int32_t heals = ActivePickups(2), multipliers = ActivePickups(3);
        for (int32_t hit = 0; hit < 5; ++hit)
            crate->TakeHit();
        EXPECT_FALSE(Active(crate));
        EXPECT_EQ(ActivePickups(2) - heals, c.kind == 2 ? 5 : 0);
        EXPECT_EQ(ActivePickups(3) - multipliers, c.kind == 3 ? 5 : 0);
        for (int32_t kind : {2, 3})
            for (PickupItem* item : ActiveOfKind(kind))
                item->Despawn();
    }
    piece->levels->Clear();
    PickupItem* crate = Breakable();
    const int32_t before = AllActivePickups();
    for (int32_t hit = 0; hit < 5; ++hit)
        crate->TakeHit();
    EXPECT_FALSE(Active(crate));
    EXPECT_EQ(AllActivePickups(), before - 1);
}

// ---- The dressings ----

TEST_F(PickupSceneTest, TheBestProgressUnlocksTheDressingsAndWeighsTheirRotation)
{
    struct ProgressCase {
        int32_t progress;
        std::map<std::string, int32_t> perCycle;
        bool secondUnlocked;
        bool thirdUnlocked;
    };
    const ProgressCase cases[] = {
        {5, {{names::kDressingFirst, 2}}, false, false},
        {8, {{names::kDressingFirst, 3}, {names::kDressingSecond, 1}}, true, false},
        {12, {{names::kDressingFirst, 5}, {names::kDressingSecond, 2}, {names::kDressingThird, 1}}, false, true},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.progress);
        StartFight(c.progress);
        ASSERT_EQ(selector->dressings->Count(), 3);
        EXPECT_EQ(U8(selector->GetCurrentName()), names::kDressingFirst);
        EXPECT_FALSE(changeEffect->get_activeSelf());
        int32_t copies = 0;
        for (const auto& [name, n] : c.perCycle)
            copies += n;
        EXPECT_EQ(selector->bag->Count(), copies);
        for (int32_t cycle = 0; cycle < 3; ++cycle) {
            std::map<std::string, int32_t> counts;
            for (int32_t i = 0; i < copies; ++i)
                ++counts[U8(selector->bag->Next()->name)];
            EXPECT_EQ(counts, c.perCycle) << "cycle " << cycle;
        }
        auto unlocked = [&](const char* name) {
            for (int32_t i = 0; i < selector->dressings->Count(); ++i)
                if (U8(selector->dressings->get_Item(i)->name) == name)
                    return selector->dressings->get_Item(i)->unlocked;
            return false;
        };
        EXPECT_TRUE(unlocked(names::kDressingFirst));
        EXPECT_EQ(unlocked(names::kDressingSecond), c.secondUnlocked);
        EXPECT_EQ(unlocked(names::kDressingThird), c.thirdUnlocked);
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

TEST_F(PickupSceneTest, TheBagsDrawsFollowItsGeneratorAndTheLastOfACycleIsAtPositionZero)
{
    StartFight(12);
    game::WeightedBag* bag = selector->bag;
    bag->random = ravlex::New<ravlex::Random>(77);
    auto* model = ravlex::New<ravlex::Random>(77);
    std::vector<game::StageDressing*> items;
    for (int32_t i = 0; i < bag->Count(); ++i)
        items.push_back(bag->items->get_Item(i));
    int32_t cursor = bag->Count() - 1;
    for (int32_t draw = 0; draw < 3 * 8; ++draw) {
        SCOPED_TRACE(draw);
        game::StageDressing* expected = nullptr;
        if (cursor < 1) {
            cursor = static_cast<int32_t>(items.size()) - 1;
            expected = items[0];
            EXPECT_EQ(bag->items->get_Item(0), expected);
        } else {
            const int32_t i = model->Next(cursor);
            expected = items[i];
            items[i] = items[cursor];
            items[cursor] = expected;
            --cursor;
        }
        EXPECT_EQ(bag->Next(), expected);
        EXPECT_EQ(bag->cursor, cursor);
    }
}

TEST_F(PickupSceneTest, ANamedDressingShowsItsRenderersMakesOrRemovesTheExtraObjectAndRethemesTheLabels)
{
    StartFight();
    std::vector<bool> shown;
    auto shownOf = [&](int32_t dressing) {
        return dressingRenderers[2 * dressing]->get_enabled() && dressingRenderers[2 * dressing + 1]->get_enabled();
    };
    auto hiddenOthers = [&](int32_t dressing) {
        for (int32_t d = 0; d < 3; ++d)
            if (d != dressing && (dressingRenderers[2 * d]->get_enabled() || dressingRenderers[2 * d + 1]->get_enabled()))
                return false;
        return true;
    };
    // The current name does nothing, also announced.
    for (bool announce : {false, true}) {
        selector->ShowNamed(S(names::kDressingFirst), announce);
        EXPECT_FALSE(changeEffect->get_activeSelf());
        for (TavixEngine::Renderer* renderer : dressingRenderers)
            EXPECT_TRUE(renderer->get_enabled());
    }
    // A landed pickup shows the first dressing's label.
    PickupItem* item = pickups->Spawn(5);  // kind 6
    for (int32_t frame = 0; frame < 100 && !item->landed; ++frame)
        RunFrame(kPickupFrame);
    ASSERT_TRUE(item->landed);
    EXPECT_EQ(ClipOf(item->label), std::string(names::kLabelPrefixPower) + Capitalised(names::kDressingFirst));

    // The second: its renderers only (the change effect's left alone), a fresh extra object at the screen's middle
    // less 240, the offset's height and depth 799, one variant shown.
    RendererOf(changeEffect)->set_enabled(true);
    selector->ShowNamed(S(names::kDressingSecond), false);
    EXPECT_TRUE(shownOf(1));
    EXPECT_TRUE(hiddenOthers(1));
    EXPECT_TRUE(RendererOf(changeEffect)->get_enabled());
    TavixEngine::GameObject* extra = selector->extraInstance;
    ASSERT_TRUE(TavixEngine::Alive(extra));
    EXPECT_EQ(U8(extra->get_name()), names::kDressingExtraName);
    const float scale = game::GameServices::Instance()->GetDisplayProfile()->GetContentScale();
    const TavixEngine::Vector3 at = TransformOf(extra)->GetPosition();
    EXPECT_EQ(at.x, static_cast<float>(TavixEngine::Screen::get_width()) / scale * 0.5f - 240.0f);
    EXPECT_EQ(at.y, flowManager->GetScreenOffset().y);
    EXPECT_EQ(at.z, 799.0f);
    auto* variants = game::AsClass<game::DressingVariantSwitch>(extra->GetComponent(game::TypeOf<game::DressingVariantSwitch>()));
    const int32_t active = (variants->variantA->get_activeSelf() ? 1 : 0) + (variants->variantB->get_activeSelf() ? 1 : 0) +
                           (variants->variantC->get_activeSelf() ? 1 : 0);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(ClipOf(item->label), std::string(names::kLabelPrefixPower) + Capitalised(names::kDressingSecond));

    // Announced, the third waits for the change effect's event, which then applies it and removes the extra object.
    selector->ShowNamed(S(names::kDressingThird), true);
    EXPECT_TRUE(changeEffect->get_activeSelf());
    EXPECT_TRUE(changeAnimation->get_isPlaying());
    EXPECT_TRUE(shownOf(1)) << "not yet";
    EXPECT_EQ(U8(selector->GetCurrentName()), names::kDressingThird);
    AddScriptOf<game::StageDressingTrigger>(changeEffect)->Apply();
    EXPECT_TRUE(shownOf(2));
    EXPECT_TRUE(hiddenOthers(2));
    RunFrame(kPickupFrame);
    EXPECT_FALSE(TavixEngine::Alive(extra));
    EXPECT_EQ(ClipOf(item->label), std::string(names::kLabelPrefixPower) + Capitalised(names::kDressingThird));

    // A name that is none of the three keeps the dressing and says so once, naming it.
    LogCapture log;
    selector->ShowNamed(S("volcano"), false);
    EXPECT_EQ(U8(selector->GetCurrentName()), names::kDressingThird);
    EXPECT_TRUE(shownOf(2));
    EXPECT_EQ(log.Count(names::kMsgUnknownDressing), 1) << log.All();
    EXPECT_EQ(log.Count("volcano"), 1) << log.All();
}

TEST_F(PickupSceneTest, TheVariantSwitchShowsOneFormAndTheSlowZonePlaysWhileThePlayerIsInIt)
{
    StartFight();
    TavixEngine::GameObject* holder = Root("Extra");
    auto* variants = AddScriptOf<game::DressingVariantSwitch>(holder);
    variants->variantA = ScriptObject("A", holder);
    variants->variantB = ScriptObject("B", holder);
    variants->variantC = ScriptObject("C", holder);
    for (int32_t index : {2, 0, 1, 7, -1}) {
        SCOPED_TRACE(index);
        variants->Show(index);
        const int32_t shown = index >= 0 && index <= 2 ? index : 1;  // another index keeps the last
        EXPECT_EQ(variants->variantA->get_activeSelf(), shown == 0);
        EXPECT_EQ(variants->variantB->get_activeSelf(), shown == 1);
        EXPECT_EQ(variants->variantC->get_activeSelf(), shown == 2);
    }
    TavixEngine::GameObject* zoneObject = ScriptObject("SlowZone", holder);
    TavixEngine::Animation* animation = AddAnimation(zoneObject, {MakeClip("Ripple", 0.5f)});
    auto* zone = AddScriptOf<game::DressingSlowZone>(zoneObject);
    RunFrame(kPickupFrame);
    EXPECT_EQ(zone->animation, animation);
    zone->OnTriggerEnter(Toucher("SomethingElse"));
    EXPECT_FALSE(animation->get_isPlaying());
    TavixEngine::Collider* trigger = Toucher(names::kPlayerTriggerName);
    zone->OnTriggerEnter(trigger);
    EXPECT_TRUE(animation->get_isPlaying());
    // A contact whose shape was released (the wave's barrier switched off) leaves without its collider.
    EXPECT_EQ(RaisedBy([&] { zone->OnTriggerExit(nullptr); }), "nothing");
    EXPECT_TRUE(animation->get_isPlaying());
    zone->OnTriggerExit(trigger);
    EXPECT_FALSE(animation->get_isPlaying());
    // A collider destroyed inside the zone leaves without an object: not the player's, and no fault.
    zone->OnTriggerEnter(trigger);
    TavixEngine::Collider* crate = Toucher("Crate1");
    TavixEngine::Object::Destroy(crate->GetGameObject(), 0.0f);
    RunFrame(kPickupFrame);
    ASSERT_FALSE(TavixEngine::Alive(crate));
    EXPECT_EQ(RaisedBy([&] { zone->OnTriggerExit(crate); }), "nothing");
    EXPECT_EQ(RaisedBy([&] { zone->OnTriggerExit(nullptr); }), "nothing");
    EXPECT_TRUE(animation->get_isPlaying());
}

} // namespace pickup_scene_test
