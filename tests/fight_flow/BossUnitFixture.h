// BossUnitTest: the fight scene with a table phase current and a spawn point under the boss, the units' prefabs
// as the fight's are made (the unit, its kind behaviour, the hit values, the depth item, the box, the pooled object
// and the named children), one pool per prefab, and units placed under a spawn point as the boss places them.
#pragma once

#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/BossPhases.h"
#include "game/fight/BossUnit.h"
#include "game/fight/BouncingBomb.h"
#include "game/fight/DropAttack.h"
#include "game/fight/GroundTrap.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/ThrownObject.h"
#include "game/fight/TimedHitZone.h"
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
    // The traps' arming delay and wait.
    if (stat == names::kStatDelay)
        return 0.25f + 0.125f * static_cast<float>(tier);
    if (stat == names::kStatDuration)
        return 1.0f + 0.5f * static_cast<float>(tier);
    // The drops' hanging time.
    if (stat == names::kStatDropDelay)
        return 0.375f + 0.25f * static_cast<float>(tier);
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


namespace {

using boss_unit_test::StatValue;
using game::BossUnit;
using game::ObjectPool;

// Frames of 1/8 s: every step below is a sum of exact binary fractions.
constexpr double kFrame = 0.125;
const TavixEngine::Vector3 kSpawnPoint{200, 100, 0};
const char* const kTierSuffixes[] = {names::kTierSuffix0, names::kTierSuffix1, names::kTierSuffix2,
                                     names::kTierSuffix3};
const char* const kThrownParts[] = {names::kThrownPartName1, names::kThrownPartName2, names::kThrownPartName3,
                                    names::kThrownPartName4};
const char* const kThrownPrefixes[] = {names::kThrownPartPrefix1, names::kThrownPartPrefix2, names::kThrownPartPrefix3};
const char* const kThrownSuffixes[] = {names::kThrownTierSuffix0, names::kThrownTierSuffix1, names::kThrownTierSuffix2};
constexpr float kOpenLength = 0.5f;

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
    // The drop's parts: its sprite with the drop's clips (the first its default), the extra part with its legacy
    // landing clip, the shadow.
    void DropParts(TavixEngine::GameObject* prefab)
    {
        AnimatedChild(names::kDropSpriteChildName, prefab,
                      {"DropIdle", names::kDropWordB, names::kDropLandClip, names::kDropRestClip, names::kDropStruckClip,
                       names::kDropResetClipKindSix, names::kDropResetClipAttack});
        game::sp2dAnimatedSprite* extra = AnimatedChild(names::kDropExtraChildName, prefab, {"ExtraIdle"});
        AddAnimation(ObjectOf(extra), {MakeClip(names::kDropExtraLandClip, 0.5f)});
        SpriteChild<game::sp2dSprite>(names::kDropShadowChildName, prefab);
    }
    // The thrown object's prefab: its opening clip and its four parts, whose sprites (as the unit's other children)
    // come from a collection holding every tier's sprite of every part after the two the clips show.
    TavixEngine::GameObject* ThrownPrefab()
    {
        std::vector<game::sp2dSpriteRecord*> quads = {Quad({.name = "a", .x1 = 1}), Quad({.name = "b", .x1 = 2})};
        for (const char* prefix : kThrownPrefixes)
            for (const char* suffix : kThrownSuffixes)
                quads.push_back(Quad({.name = (std::string(prefix) + suffix).c_str(), .x1 = 3}));
        collection = NewCollection(quads);
        TavixEngine::GameObject* prefab = UnitPrefab(names::kThrownObjectName, 9, ravlex::ClassOf<game::ThrownObject>());
        AddAnimation(prefab, {MakeClip(names::kThrownOpenClip, kOpenLength)});
        for (const char* part : kThrownParts)
            SpriteChild<game::sp2dSprite>(part, prefab);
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

} // namespace
