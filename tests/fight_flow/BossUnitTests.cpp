// Boss units and the walkers on the fight scene's objects, spawned from their pools and placed under a spawn point
// of the boss: the serials and groups they take, the tiers' suffixes, badge and body clips and hit values from the
// current phase's table, the loot only once free, the camera's pixel rectangle, the forwarding by kind, the walk to
// its release at 40 units and on, pause and resume, the walker sent back once, the homing walker's steps toward the
// player's height and the bobbing walker's running sums.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/BossPhases.h"
#include "game/fight/BossUnit.h"
#include "game/fight/BouncingBomb.h"
#include "game/fight/GroundTrap.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/WalkingAttack.h"
#include "game/fight/WeightedChooser.h"
#include "game/services/DepthSortItem.h"
#include "game/services/DepthSorter.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSpriteAnimation.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Random.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace boss_unit_test {

// A stat table whose every value tells the kind, the tier and the stat it was asked for.
inline float StatValue(int32_t kind, int32_t tier, const std::string& stat)
{
    namespace names = game::names;
    if (stat == names::kStatDamage)
        return 5.0f + static_cast<float>(kind) + 0.5f * static_cast<float>(tier);
    if (stat == names::kStatCount)
        return 2.75f + static_cast<float>(tier);
    if (stat == names::kStatSpeed)
        return 80.0f + 16.0f * static_cast<float>(tier) + 2.0f * static_cast<float>(kind);
    if (stat == names::kStatReturnDamage)
        return 30.0f + static_cast<float>(tier);
    if (stat == names::kStatReturnSpeed)
        return 48.0f + 16.0f * static_cast<float>(tier);
    if (stat == names::kStatVerticalSpeed)
        return 24.0f;
    if (stat == names::kStatBobPeriod)
        return 0.5f;
    if (stat == names::kStatBobAmplitude)
        return 2.0f;
    return -100.0f;
}

// The current phase of the tests: the table above and a group size.
struct TablePhase : game::BossPhase {
    TablePhase() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TablePhase, game::BossPhase)

    int32_t groupSize = 2;

    float GetTableValue(int32_t kind, int32_t tier, ravlex::String* stat) override
    {
        return StatValue(kind, tier, ravlex::StringToUtf8(stat));
    }
    int32_t GetGroupSize() override { return groupSize; }
};

} // namespace boss_unit_test

RAVLEX_DECLARE_CLASS(boss_unit_test::TablePhase)
RAVLEX_DEFINE_CLASS(boss_unit_test::TablePhase, "Assembly-CSharp.dll", "", "UnitTestTablePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(groupSize);
}

namespace {

using boss_unit_test::StatValue;
using game::BossUnit;
using game::ObjectPool;

// Frames of 1/8 s: every step below is a sum of exact binary fractions.
constexpr double kFrame = 0.125;
const TavixEngine::Vector3 kSpawnPoint{200, 100, 0};
const char* const kTierSuffixes[] = {names::kTierSuffix0, names::kTierSuffix1, names::kTierSuffix2,
                                     names::kTierSuffix3};

class BossUnitTest : public GameFlowSceneTest
{
protected:
    void SetUp() override
    {
        GameFlowSceneTest::SetUp();
        RegisterTag(kFirstUserTag + 4, names::kProjectileTag);
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
    void TearDown() override
    {
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        GameFlowSceneTest::TearDown();
    }

    // The fight scene with the sorter on the flow object, the table phase current (or the attack phase) and a spawn
    // point under the boss.
    void StartFight(bool attackPhaseCurrent = false, int32_t mode = 0)
    {
        StartedScene({});
        flowManager->mode = mode;
        AddScriptOf<game::DepthSorter>(ObjectOf(flowManager));
        phase = ravlex::New<boss_unit_test::TablePhase>();
        boss->sequencer->currentPhase =
            attackPhaseCurrent ? static_cast<game::BossPhase*>(boss->sequencer->GetAttackPhase()) : phase;
        collection = NewCollection({Quad({.name = "a", .x1 = 1}), Quad({.name = "b", .x1 = 2})});
        spawnPoint = ScriptObject("SpawnPointA", ObjectOf(boss));
        TransformOf(spawnPoint)->SetPosition(kSpawnPoint);
        returnEffect = ScriptObject("ReturnFlash");
        roots.push_back(returnEffect);
    }

    static ::GameObject* Native(TavixEngine::GameObject* object)
    {
        return static_cast<::GameObject*>(object->m_CachedPtr);
    }
    game::sp2dClipRecord* SpriteClip(const std::string& name)
    {
        auto* clip = ravlex::New<game::sp2dClipRecord>();
        clip->clipName = S(name.c_str());
        clip->playMode = static_cast<int32_t>(game::ClipPlayMode::PlayOnce);
        clip->framesPerSecond = 4;
        clip->frameList = ravlex::NewArray<game::sp2dFrameRecord*>(2);
        for (int32_t k = 0; k < 2; ++k) {
            auto* frame = ravlex::New<game::sp2dFrameRecord>();
            frame->frameCollection = collection;
            frame->frameSpriteIndex = k;
            clip->frameList->Elements()[k] = frame;
        }
        return clip;
    }
    template <class S>
    S* SpriteChild(const char* name, TavixEngine::GameObject* parent)
    {
        TavixEngine::GameObject* object = ScriptObject(name, parent);
        AddComponent(Native(object), ClassIDs::MeshFilter);
        AddComponent(Native(object), ClassIDs::MeshRenderer);
        S* sprite = AddScriptOf<S>(object);
        sprite->sourceCollection = collection;
        sprite->spriteIndex = 0;
        return sprite;
    }
    // An animated child whose library holds the clips, the first its default.
    game::sp2dAnimatedSprite* AnimatedChild(const char* name, TavixEngine::GameObject* parent,
                                            const std::vector<std::string>& clips)
    {
        auto* sprite = SpriteChild<game::sp2dAnimatedSprite>(name, parent);
        TavixEngine::GameObject* holder = ScriptObject("library");
        roots.push_back(holder);
        auto* library = AddScriptOf<game::sp2dSpriteAnimation>(holder);
        std::vector<game::sp2dClipRecord*> records;
        for (const std::string& clip : clips)
            records.push_back(SpriteClip(clip));
        library->clipList = ArrayOfValues<game::sp2dClipRecord*>(records);
        sprite->legacyLibrary = library;
        sprite->legacyClipIndex = 0;
        return sprite;
    }

    // A hidden unit prefab as the fight's are made: the unit, its kind behaviour, the hit values, the depth item,
    // the box and the pooled object, then the unit's children and the walker's.
    // A still sprite stands for the animated child named stillChild, when one is named.
    TavixEngine::GameObject* UnitPrefab(const char* name, int32_t kind, const ravlex::Class* behaviour,
                                        const std::string& stillChild = "")
    {
        TavixEngine::GameObject* prefab = ScriptObject(name, nullptr, false);
        roots.push_back(prefab);
        AddScriptOf<BossUnit>(prefab)->kind = kind;
        auto* kindBehaviour = AddScript(Native(prefab), const_cast<ravlex::Class*>(behaviour))->GetInstance();
        if (auto* returner = game::AsClass<game::ReturnableWalker>(kindBehaviour))
            returner->returnEffectPrefab = returnEffect;
        AddScriptOf<game::SpawnValueCarrier>(prefab);
        AddScriptOf<game::DepthSortItem>(prefab);
        AddComponent(Native(prefab), ClassIDs::BoxCollider);
        AddScriptOf<game::PooledObject>(prefab);
        game::sp2dSprite* marker = SpriteChild<game::sp2dSprite>(names::kMarkerChildName, prefab);
        AddAnimation(ObjectOf(marker), {MakeClip("MarkerPulse", 0.5f)});
        std::vector<std::string> badges;
        std::vector<std::string> bodies;
        for (const char* suffix : kTierSuffixes) {
            badges.push_back(std::string(suffix) + names::kTierBadgeClip);
            bodies.push_back(std::string(names::kTierBodyClip) + suffix);
        }
        for (const auto& [child, clips] : {std::pair{names::kTierBadgeChildName, badges},
                                           std::pair{names::kTierBodyChildName, bodies}}) {
            if (stillChild == child)
                SpriteChild<game::sp2dSprite>(child, prefab);
            else
                AnimatedChild(child, prefab, clips);
        }
        AnimatedChild(names::kWalkerSpriteChildName, prefab, {names::kWalkerMoveClip, names::kWalkerReturnClip});
        SpriteChild<game::sp2dSprite>(names::kWalkerShadowChildName, prefab);
        return prefab;
    }
    // One pool of one copy per prefab.
    void Pools(const std::vector<TavixEngine::GameObject*>& prefabs)
    {
        std::vector<game::PrefabPool*> pools;
        for (TavixEngine::GameObject* prefab : prefabs) {
            auto* pool = ravlex::New<game::PrefabPool>();
            pool->prefab =
                game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
            pool->preloadAmount = 1;
            pools.push_back(pool);
        }
        TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
        roots.push_back(holder);
        AddScriptOf<ObjectPool>(holder)->pools = ArrayOfValues<game::PrefabPool*>(pools);
        holder->SetActive(true);
    }
    // A unit from its pool placed under the spawn point at local (0, 0, 0), as the boss places its units.
    BossUnit* Placed(const char* pool, TavixEngine::GameObject* point = nullptr)
    {
        if (point == nullptr)
            point = spawnPoint;
        TavixEngine::GameObject* object = ObjectPool::SpawnByName(S(pool));
        EXPECT_TRUE(TavixEngine::Alive(object)) << pool;
        TavixEngine::Transform* transform = TransformOf(object);
        transform->SetPosition(TransformOf(point)->GetPosition());
        transform->AssignParent(TransformOf(point));
        transform->SetLocalPosition({0, 0, 0});
        return Unit(object);
    }
    static BossUnit* Unit(TavixEngine::GameObject* object)
    {
        return game::AsClass<BossUnit>(object->GetComponent(game::TypeOf<BossUnit>()));
    }
    template <class C>
    static C* On(BossUnit* unit)
    {
        return game::AsClass<C>(unit->GetComponent(game::TypeOf<C>()));
    }
    static TavixEngine::Transform* TransformOfUnit(BossUnit* unit)
    {
        return game::AsClass<TavixEngine::Transform>(unit->GetTransform());
    }
    static TavixEngine::Transform* TransformOfSprite(game::sp2dSprite* sprite)
    {
        return game::AsClass<TavixEngine::Transform>(sprite->GetTransform());
    }
    static std::string ActiveClipName(game::sp2dAnimatedSprite* sprite)
    {
        game::sp2dClipRecord* clip = sprite->ActiveClip();
        return clip != nullptr ? U8(clip->clipName) : "<none>";
    }
    static bool Shown(game::sp2dSprite* sprite) { return RendererOf(ObjectOf(sprite))->get_enabled(); }
    static void Despawn(BossUnit* unit) { ObjectPool::Despawn(ObjectOf(unit)); }

    boss_unit_test::TablePhase* phase = nullptr;
    game::sp2dSpriteCollectionData* collection = nullptr;
    TavixEngine::GameObject* spawnPoint = nullptr;
    TavixEngine::GameObject* returnEffect = nullptr;
};

TEST_F(BossUnitTest, TwoInitialisationsInOneSpawnTakeTwoSerialsAndTheGroupOfTheirTime)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    boss->SetGroupCounter(7);
    boss->unitSerial = 3;
    BossUnit* unit = Placed("Foot");
    // The pool's callback initialised it once.
    EXPECT_EQ(unit->GetSerial(), 4);
    unit->Init();
    EXPECT_EQ(unit->GetSerial(), 5);
    EXPECT_EQ(boss->GetUnitSerial(), 5);
    EXPECT_EQ(unit->GetGroupNumber(), 7);
    boss->SetGroupCounter(9);
    unit->Init();
    EXPECT_EQ(unit->GetSerial(), 6);
    EXPECT_EQ(unit->GetGroupNumber(), 9);
    // The children by their names; the badge is hidden at every initialisation.
    EXPECT_EQ(U8(unit->marker->get_name()), names::kMarkerChildName);
    EXPECT_EQ(U8(unit->tierBadge->get_name()), names::kTierBadgeChildName);
    EXPECT_EQ(U8(unit->tierBody->get_name()), names::kTierBodyChildName);
    EXPECT_FALSE(Shown(unit->tierBadge));
    // No combo challenge runs, so the marker is hidden.
    EXPECT_FALSE(Shown(unit->marker));
}

TEST_F(BossUnitTest, EachTierPlaysItsSuffixesClipsAndTakesItsHitValues)
{
    StartFight();
    const int32_t kind = 3;
    Pools({UnitPrefab("Runner", kind, ravlex::ClassOf<game::ReturnableWalker>())});
    BossUnit* unit = Placed("Runner");
    struct TierCase {
        int32_t tier;
        const char* suffix;
        bool badge;
    };
    const TierCase cases[] = {{1, names::kTierSuffix1, true},  {3, names::kTierSuffix3, true},
                              {0, names::kTierSuffix0, false}, {2, names::kTierSuffix2, true},
                              {-1, names::kTierSuffix3, false}};
    for (const TierCase& c : cases) {
        SCOPED_TRACE(c.tier);
        unit->SetTier(c.tier);
        EXPECT_EQ(unit->tier, c.tier);
        EXPECT_EQ(Shown(unit->tierBadge), c.badge);
        if (c.badge)
            EXPECT_EQ(ActiveClipName(unit->tierBadge), std::string(c.suffix) + names::kTierBadgeClip);
        EXPECT_EQ(ActiveClipName(unit->tierBody), std::string(names::kTierBodyClip) + c.suffix);
        auto* carrier = On<game::SpawnValueCarrier>(unit);
        EXPECT_EQ(carrier->GetFloatValue(), StatValue(kind, c.tier, names::kStatDamage));
        EXPECT_EQ(carrier->GetIntValue(),
                  static_cast<int32_t>(std::trunc(StatValue(kind, c.tier, names::kStatCount))));
    }
}

TEST_F(BossUnitTest, AUnitTakenAgainKeepsItsTierUntilSetTierAndComputesItsFirstHitValuesWithIt)
{
    StartFight();
    const int32_t kind = 11;
    Pools({UnitPrefab("Hopper", kind, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Hopper");
    unit->SetTier(2);
    unit->Launch();
    EXPECT_FALSE(unit->IsIdle());
    Despawn(unit);
    EXPECT_TRUE(unit->IsIdle());
    BossUnit* again = Placed("Hopper");
    ASSERT_EQ(again, unit) << "a pool of one copy";
    EXPECT_EQ(again->tier, 2);
    EXPECT_EQ(On<game::SpawnValueCarrier>(again)->GetFloatValue(), StatValue(kind, 2, names::kStatDamage));
    EXPECT_EQ(On<game::SpawnValueCarrier>(again)->GetIntValue(), 4);
}

TEST_F(BossUnitTest, TheDropChooserFollowsTheFightModeAtTheUnitsWakeUp)
{
    StartFight();
    Pools({UnitPrefab("FootA", 0, ravlex::ClassOf<game::WalkingAttack>()),
           UnitPrefab("FootB", 0, ravlex::ClassOf<game::WalkingAttack>())});
    struct ModeCase {
        int32_t mode;
        const char* pool;
        std::vector<float> weights;
    };
    const ModeCase cases[] = {{1, "FootA", {1, 0, 0, 0, 0, 0, 0}},
                              {0, "FootB", {0.95f, 0.01f, 0.01f, 0.005f, 0.01f, 0.15f, 0}}};
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        flowManager->mode = c.mode;
        game::WeightedChooser* chooser = Placed(c.pool)->dropChooser;
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->useBag, 0);
        // In threshold mode, as a chooser made of the mode's seven weights keeps them.
        const std::vector<float>& w = c.weights;
        auto* expected = ravlex::New<game::WeightedChooser>(0, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
        for (int32_t i = 0; i < game::kChooserCategoryCount; ++i)
            EXPECT_EQ(chooser->weights->Elements()[i], expected->weights->Elements()[i]) << i;
    }
}

TEST_F(BossUnitTest, LootIsDrawnOnlyOnceTheUnitHasLeftTheBoss)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    // Weights of nothing: the draw gives no category, so the spawner makes no pickup and takes no value of its own.
    unit->dropChooser = ravlex::New<game::WeightedChooser>(0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The draw of the chooser shows in the random sequence: one value taken, or none.
    auto valuesTakenBy = [](const std::function<void()>& call) {
        TavixEngine::Random::set_seed(41);
        call();
        const float next = TavixEngine::Random::get_value();
        TavixEngine::Random::set_seed(41);
        for (int32_t taken = 0; taken < 4; ++taken)
            if (TavixEngine::Random::get_value() == next)
                return taken;
        return -1;
    };
    EXPECT_FALSE(unit->IsDetached());
    EXPECT_EQ(valuesTakenBy([&] { unit->DropLoot(); }), 0);
    TransformOfUnit(unit)->AssignParent(nullptr);
    EXPECT_TRUE(unit->IsDetached());
    EXPECT_EQ(valuesTakenBy([&] { unit->DropLoot(); }), 1);
}

TEST_F(BossUnitTest, AUnitIsSeenOnlyInsideTheCamerasPixelRectangleAndForgetsItAtItsDespawn)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    TransformOfUnit(unit)->AssignParent(nullptr);
    const TavixEngine::Rect rect = camera->GetPixelRect();
    ASSERT_GT(rect.m_Width, 2);
    // Just outside each edge: the rectangle's maximum edges are outside it.
    const TavixEngine::Vector3 outside[] = {{rect.m_XMin - 1, rect.m_YMin + 1, 0},
                                            {rect.m_XMin + 1, rect.m_YMin + rect.m_Height, 0},
                                            {rect.m_XMin + rect.m_Width, rect.m_YMin + 1, 0}};
    for (const TavixEngine::Vector3& at : outside) {
        TransformOfUnit(unit)->SetPosition(at);
        RunFrame(kFrame);
        EXPECT_FALSE(unit->WasSeen()) << at.x << "," << at.y;
    }
    TransformOfUnit(unit)->SetPosition({rect.m_XMin, rect.m_YMin + rect.m_Height - 1, 0});
    RunFrame(kFrame);
    EXPECT_TRUE(unit->WasSeen());
    TransformOfUnit(unit)->SetPosition(outside[0]);
    RunFrame(kFrame);
    EXPECT_TRUE(unit->WasSeen()) << "only the despawn forgets it";
    Despawn(unit);
    EXPECT_FALSE(unit->WasSeen());
}

TEST_F(BossUnitTest, LaunchingPassesOnByKindAndATrapOnlyLeavesIdle)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>()),
           UnitPrefab("Trap", 10, ravlex::ClassOf<game::GroundTrap>())});
    boss->unitSerial = 20;
    BossUnit* trap = Placed("Trap");
    EXPECT_EQ(trap->GetSerial(), 0) << "a trap takes no serial";
    EXPECT_EQ(boss->GetUnitSerial(), 20);
    trap->Launch();
    EXPECT_FALSE(trap->IsIdle());
    EXPECT_EQ(TransformOfUnit(trap)->GetLocalPosition().x, 0);
    EXPECT_EQ(trap->GetSerial(), 0);

    BossUnit* foot = Placed("Foot");
    foot->SetTier(1);
    auto* walker = On<game::WalkingAttack>(foot);
    EXPECT_EQ(walker->speed, 0);
    foot->Launch();
    EXPECT_FALSE(foot->IsIdle());
    EXPECT_EQ(walker->speed, StatValue(0, 1, names::kStatSpeed));
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerMoveClip);
    EXPECT_TRUE(Shown(walker->shadow));
    EXPECT_TRUE(On<game::DepthSortItem>(foot)->registered);
}

TEST_F(BossUnitTest, ADespawnLeavesTheSorterAndPassesOnByKind)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>()),
           UnitPrefab("Bomb", 8, ravlex::ClassOf<game::BouncingBomb>())});
    BossUnit* foot = Placed("Foot");
    BossUnit* bomb = Placed("Bomb");
    foot->Launch();
    bomb->Launch();
    RunFrame(kFrame);
    auto* walker = On<game::WalkingAttack>(foot);
    ASSERT_GT(walker->walked, 0);
    for (BossUnit* unit : {foot, bomb})
        ASSERT_TRUE(On<game::DepthSortItem>(unit)->registered);
    struct DespawnCase {
        BossUnit* unit;
        int bombLines;
    };
    // The walker deactivates (its walk forgotten) and logs nothing; the bomb logs its line once.
    const DespawnCase cases[] = {{foot, 0}, {bomb, 1}};
    for (const DespawnCase& c : cases) {
        SCOPED_TRACE(c.unit->kind);
        LogCapture log;
        Despawn(c.unit);
        EXPECT_EQ(log.Count(names::kBombDespawnLog), c.bombLines) << log.All();
        EXPECT_TRUE(c.unit->IsIdle());
        EXPECT_FALSE(On<game::DepthSortItem>(c.unit)->registered);
    }
    EXPECT_EQ(walker->walked, 0);
    EXPECT_EQ(walker->speed, 0);
}

TEST_F(BossUnitTest, ABadgeOrBodyThatIsNoAnimatedSpriteIsABrokenPrefab)
{
    StartFight();
    Pools({UnitPrefab("StillBadge", 0, ravlex::ClassOf<game::WalkingAttack>(), names::kTierBadgeChildName),
           UnitPrefab("StillBody", 0, ravlex::ClassOf<game::WalkingAttack>(), names::kTierBodyChildName),
           UnitPrefab("Animated", 0, ravlex::ClassOf<game::WalkingAttack>())});
    for (const char* pool : {"StillBadge", "StillBody"})
        EXPECT_EQ(RaisedBy([&] { ObjectPool::SpawnByName(S(pool)); }), "System.InvalidCastException") << pool;
    EXPECT_EQ(RaisedBy([&] { ObjectPool::SpawnByName(S("Animated")); }), "nothing");
}

// 96 units a second (kind 0, tier 1) at 1/8 s a frame: 12 units a frame, the mark crossed in the fourth at 48; 100 a
// second (kind 2, tier 1) at 0.1 s: 10 a frame, the fourth frame reaching 40 exactly.
TEST_F(BossUnitTest, AWalkerLeavesTheBossInTheFrameItCrossesFortyAndIsNotPutBackOnTheMark)
{
    struct WalkCase {
        int32_t kind;
        double frameSeconds;
        float perFrame;
    };
    const WalkCase cases[] = {{0, kFrame, 12}, {2, 0.1, 10}};
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.kind);
        StartFight();
        Pools({UnitPrefab("Foot", c.kind, ravlex::ClassOf<game::WalkingAttack>())});
        BossUnit* unit = Placed("Foot");
        unit->SetTier(1);
        unit->Launch();
        auto* walker = On<game::WalkingAttack>(unit);
        ASSERT_EQ(walker->speed, StatValue(c.kind, 1, names::kStatSpeed));
        ASSERT_EQ(walker->speed * static_cast<float>(c.frameSeconds), c.perFrame);
        auto* depth = On<game::DepthSortItem>(unit);
        for (int32_t frame = 1; frame <= 6; ++frame) {
            SCOPED_TRACE(frame);
            RunFrame(c.frameSeconds);
            EXPECT_EQ(walker->walked, static_cast<float>(std::min(frame, 4)) * c.perFrame);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - static_cast<float>(frame) * c.perFrame);
            EXPECT_EQ(TransformOfUnit(unit)->GetPosition().y, kSpawnPoint.y);
            EXPECT_EQ(unit->IsDetached(), frame >= 4);
            if (frame >= 4) {
                EXPECT_EQ(depth->keyValue, -35.0f);
                EXPECT_FALSE(depth->fixedKey);
                EXPECT_TRUE(depth->GetApplyDepth());
            } else {
                EXPECT_FALSE(depth->GetApplyDepth());
            }
        }
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

TEST_F(BossUnitTest, APausedWalkerKeepsItsDistanceAndResumesFromIt)
{
    StartFight();
    Pools({UnitPrefab("Foot", 0, ravlex::ClassOf<game::WalkingAttack>())});
    BossUnit* unit = Placed("Foot");
    unit->SetTier(1);
    unit->Launch();
    auto* walker = On<game::WalkingAttack>(unit);
    RunFrame(kFrame);
    RunFrame(kFrame);
    ASSERT_EQ(walker->walked, 24.0f);
    unit->Pause();
    EXPECT_EQ(walker->speed, 0);
    EXPECT_EQ(walker->savedSpeed, 96.0f);
    EXPECT_TRUE(walker->sprite->get_IsHeld());
    RunFrame(kFrame);
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 24.0f);
    EXPECT_FALSE(unit->IsDetached());
    unit->Resume();
    EXPECT_EQ(walker->speed, 96.0f);
    EXPECT_FALSE(walker->sprite->get_IsHeld());
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 36.0f);
    EXPECT_FALSE(unit->IsDetached());
    RunFrame(kFrame);
    EXPECT_EQ(walker->walked, 48.0f);
    EXPECT_TRUE(unit->IsDetached());
    EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - 48.0f);
}

TEST_F(BossUnitTest, AWalkerIsSentBackOnceAndWalksLeftAgainAfterItsRespawn)
{
    StartFight();
    const int32_t kind = 3;
    Pools({UnitPrefab("Runner", kind, ravlex::ClassOf<game::ReturnableWalker>())});
    BossUnit* unit = Placed("Runner");
    RunFrame(kFrame);  // the walker's start takes the sound player
    unit->Launch();
    auto* walker = On<game::ReturnableWalker>(unit);
    EXPECT_EQ(walker->returnDamage, StatValue(kind, 0, names::kStatReturnDamage));
    EXPECT_EQ(walker->returnSpeed, StatValue(kind, 0, names::kStatReturnSpeed));
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), StatValue(kind, 0, names::kStatDamage));
    RunFrames(3);
    TransformOfUnit(unit)->AssignParent(nullptr);
    TransformOfUnit(unit)->SetPosition({120, 90, 0});

    walker->SendBack();
    EXPECT_TRUE(walker->returned);
    EXPECT_EQ(walker->speed, -StatValue(kind, 0, names::kStatReturnSpeed));
    EXPECT_EQ(U8(unit->get_tag()), names::kProjectileTag);
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), StatValue(kind, 0, names::kStatReturnDamage));
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerReturnClip);
    const std::string cloneName = std::string("ReturnFlash") + "(Clone)";
    TavixEngine::GameObject* effect = TavixEngine::GameObject::Find(S(cloneName.c_str()));
    ASSERT_TRUE(TavixEngine::Alive(effect));
    roots.push_back(effect);
    EXPECT_EQ(TransformOf(effect)->GetPosition().x, 120);
    EXPECT_EQ(TransformOf(effect)->GetPosition().y, 90);
    effect->set_name(S("FirstFlash"));

    // The second strike changes nothing, not even a speed set since.
    walker->speed = 7;
    On<game::SpawnValueCarrier>(unit)->SetFloatValue(1.5f);
    walker->SendBack();
    EXPECT_EQ(walker->speed, 7);
    EXPECT_EQ(On<game::SpawnValueCarrier>(unit)->GetFloatValue(), 1.5f);
    EXPECT_FALSE(TavixEngine::Alive(TavixEngine::GameObject::Find(S(cloneName.c_str()))));

    Despawn(unit);
    EXPECT_FALSE(walker->returned);
    EXPECT_EQ(U8(unit->get_tag()), names::kUnitTag);
    EXPECT_EQ(ActiveClipName(walker->sprite), names::kWalkerMoveClip);
    EXPECT_EQ(walker->speed, 0);
    EXPECT_EQ(walker->walked, 0);

    BossUnit* again = Placed("Runner");
    ASSERT_EQ(again, unit);
    again->Launch();
    EXPECT_EQ(walker->speed, StatValue(kind, 0, names::kStatSpeed));
    RunFrame(kFrame);
    EXPECT_EQ(TransformOfUnit(again)->GetPosition().x,
              kSpawnPoint.x - StatValue(kind, 0, names::kStatSpeed) * static_cast<float>(kFrame));
}

// 108 units a second (kind 14): 13.5 a frame, the mark crossed in the third frame at 40.5; 24 up or down a second.
TEST_F(BossUnitTest, AHomingWalkerStepsTowardThePlayersHeightOnlyOnceFree)
{
    StartFight();
    struct HomingCase {
        const char* pool;
        float spawnY;
        float step;
    };
    // The player at the middle height: the lower walker climbs, the level one keeps its height, the upper descends.
    const HomingCase cases[] = {{"SeekerLow", 70, 3}, {"SeekerLevel", 100, 0}, {"SeekerHigh", 130, -3}};
    std::vector<TavixEngine::GameObject*> prefabs;
    for (const HomingCase& c : cases)
        prefabs.push_back(UnitPrefab(c.pool, 14, ravlex::ClassOf<game::HomingWalker>()));
    Pools(prefabs);
    TransformOf(ObjectOf(fighter))->SetPosition({40, 100, 0});
    std::vector<BossUnit*> units;
    for (const HomingCase& c : cases) {
        TavixEngine::GameObject* point = ScriptObject(c.pool, ObjectOf(boss));
        TransformOf(point)->SetPosition({kSpawnPoint.x, c.spawnY, 0});
        units.push_back(Placed(c.pool, point));
        units.back()->Launch();
        EXPECT_EQ(On<game::HomingWalker>(units.back())->verticalSpeed, 24.0f);
        EXPECT_EQ(On<game::HomingWalker>(units.back())->target, ObjectOf(fighter));
    }
    for (int32_t frame = 1; frame <= 5; ++frame) {
        RunFrame(kFrame);
        for (size_t i = 0; i < units.size(); ++i) {
            SCOPED_TRACE(cases[i].pool);
            const TavixEngine::Vector3 at = TransformOfUnit(units[i])->GetPosition();
            EXPECT_EQ(at.x, kSpawnPoint.x - 13.5f * static_cast<float>(frame)) << frame;
            // Steering starts in the frame after the release.
            EXPECT_EQ(at.y, cases[i].spawnY + cases[i].step * static_cast<float>(std::max(frame - 3, 0))) << frame;
        }
    }
}

// 114 units a second (kind 17): 14.25 a frame, free in the third frame; then the bob's terms add up.
TEST_F(BossUnitTest, ABobbingWalkerBobsItsSpriteAndBoxByTheRunningSumOfItsTerms)
{
    StartFight();
    Pools({UnitPrefab("Bobber", 17, ravlex::ClassOf<game::BobbingWalker>())});
    BossUnit* unit = Placed("Bobber");
    RunFrame(kFrame);  // the walker's first start reads its bob values
    auto* walker = On<game::BobbingWalker>(unit);
    EXPECT_EQ(walker->bobPeriod, 0.5f);
    EXPECT_EQ(walker->bobAmplitude, 2.0f);
    const TavixEngine::Vector3 home = walker->spriteHome;
    unit->Launch();
    frameTimes.clear();
    float sum = 0;
    for (int32_t frame = 1; frame <= 6; ++frame) {
        SCOPED_TRACE(frame);
        RunFrame(kFrame);
        if (frame == 3)
            EXPECT_EQ(walker->bobStart, frameTimes[2]);
        if (frame > 3)
            sum += std::sin((frameTimes[static_cast<size_t>(frame - 1)] - frameTimes[2]) / 0.5f) * 2.0f;
        EXPECT_NEAR(TransformOfSprite(walker->sprite)->GetLocalPosition().y, home.y + sum, 1e-5);
        EXPECT_NEAR(walker->box->get_center().y, sum, 1e-5);
        EXPECT_EQ(TransformOfUnit(unit)->GetPosition().x, kSpawnPoint.x - 14.25f * static_cast<float>(frame));
    }
    ASSERT_GT(sum, 1.0f);
    Despawn(unit);
    EXPECT_EQ(walker->bobStart, 0);
    EXPECT_EQ(TransformOfSprite(walker->sprite)->GetLocalPosition().y, home.y);
    EXPECT_EQ(walker->box->get_center().y, 0);
}

TEST_F(BossUnitTest, InTheAttackPhaseTheShadowShowsOnlyFromTheLaunchToTheDeactivation)
{
    for (const bool attack : {true, false}) {
        SCOPED_TRACE(attack);
        StartFight(attack);
        const char* pool = attack ? "FootAttack" : "FootOther";
        Pools({UnitPrefab(pool, 0, ravlex::ClassOf<game::WalkingAttack>())});
        BossUnit* unit = Placed(pool);
        auto* walker = On<game::WalkingAttack>(unit);
        EXPECT_EQ(Shown(walker->shadow), !attack);
        unit->Launch();
        EXPECT_TRUE(Shown(walker->shadow));
        walker->Deactivate();
        EXPECT_EQ(Shown(walker->shadow), !attack);
        TearDownScene();
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
    }
}

} // namespace
