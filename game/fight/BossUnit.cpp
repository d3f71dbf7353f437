// BossUnit: the common part of every attack unit: the serial and group from the boss, the children found by name,
// the combo marker, the hit values from the current phase's stat table, the tier's clips, the loot, whether the
// camera has seen it, and spawn, despawn, launch, pause and resume passed on to the kind behaviour on the object.
#include "game/fight/BossUnit.h"

#include "game/fight/BouncingBomb.h"
#include "game/fight/DropAttack.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/GroundTrap.h"
#include "game/fight/PickupItem.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/ThrownObject.h"
#include "game/fight/WalkingAttack.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// The kinds that are no walkers; every other value walks.
constexpr int32_t kUnitKindDropStay = 6;
constexpr int32_t kUnitKindDropFall = 7;
constexpr int32_t kUnitKindBomb = 8;
constexpr int32_t kUnitKindThrow = 9;
constexpr int32_t kUnitKindTrap = 10;

// Loot in the normal fight: mostly coins, now and then a power, rarely the others; every other mode drops coins.
constexpr float kUnitNormalDropWeights[7] = {0.95f, 0.01f, 0.01f, 0.005f, 0.01f, 0.15f, 0};
constexpr float kUnitOtherDropWeights[7] = {1, 0, 0, 0, 0, 0, 0};

// Loot lands a little below the unit's sort key and a little behind it.
constexpr int32_t kUnitLootGroundBelowKey = 10;
constexpr float kUnitLootBehindX = 15.0f;

bool IsDropKind(int32_t kind) { return kind == kUnitKindDropStay || kind == kUnitKindDropFall; }
bool IsWalkerKind(int32_t kind) { return kind < kUnitKindDropStay || kind > kUnitKindTrap; }

template <class C>
C* UnitComponentOnNamed(const char* objectName)
{
    TavixEngine::GameObject* object = TavixEngine::GameObject::Find(ravlex::StringNew(objectName));
    if (!TavixEngine::Alive(object))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    return AsClass<C>(object->GetComponent(TypeOf<C>()));
}

// The behaviour of class C on the unit's object; a missing one is the null reference at its use.
template <class C>
C* UnitOwn(BossUnit* unit)
{
    return ravlex::NullCheck(AsClass<C>(unit->GetComponent(TypeOf<C>())));
}

TavixEngine::Renderer* UnitRendererOf(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Renderer>(ravlex::NullCheck(component)->get_renderer()));
}

// The badge and the body play clips: a child of that name that is a still sprite is a broken prefab.
sp2dAnimatedSprite* UnitAnimatedChild(sp2dSprite* sprite)
{
    return static_cast<sp2dAnimatedSprite*>(ravlex::CastClass(sprite, ravlex::ClassOf<sp2dAnimatedSprite>()));
}

const char* UnitTierSuffix(int32_t tier)
{
    switch (tier) {
    case 0:
        return names::kTierSuffix0;
    case 1:
        return names::kTierSuffix1;
    case 2:
        return names::kTierSuffix2;
    default:
        return names::kTierSuffix3;
    }
}

TavixEngine::Transform* UnitTransform(TavixEngine::Component* component)
{
    return ravlex::NullCheck(AsClass<TavixEngine::Transform>(component->GetTransform()));
}

// The damage and count the unit deals, from the current phase's table for its kind and tier.
void SetUnitHitValues(BossUnit* unit)
{
    FightController* controller = ravlex::NullCheck(unit->boss);
    SpawnValueCarrier* carrier = UnitOwn<SpawnValueCarrier>(unit);
    carrier->SetFloatValue(controller->GetTableValue(unit->kind, unit->tier, ravlex::StringNew(names::kStatDamage)));
    carrier->SetIntValue(static_cast<int32_t>(
        std::trunc(controller->GetTableValue(unit->kind, unit->tier, ravlex::StringNew(names::kStatCount)))));
}

// Pause (hold) or resume the kind behaviour.
void HoldUnitKind(BossUnit* unit, bool hold)
{
    const int32_t kind = unit->kind;
    if (IsDropKind(kind)) {
        DropAttack* drop = UnitOwn<DropAttack>(unit);
        hold ? drop->Pause() : drop->Resume();
    } else if (kind == kUnitKindBomb) {
        BouncingBomb* bomb = UnitOwn<BouncingBomb>(unit);
        hold ? bomb->Pause() : bomb->Resume();
    } else if (kind == kUnitKindThrow) {
        UnitOwn<ThrownObject>(unit)->SetPaused(hold);
    } else if (kind == kUnitKindTrap) {
        GroundTrap* trap = UnitOwn<GroundTrap>(unit);
        hold ? trap->Pause() : trap->Resume();
    } else {
        WalkingAttack* walker = UnitOwn<WalkingAttack>(unit);
        hold ? walker->Pause() : walker->Resume();
    }
}

// The pooled part keeps these callbacks after the unit component itself is destroyed: a copy without its unit
// still comes and goes through its pool, so a gone unit hears nothing.
void UnitSpawnedCallback(ravlex::Object* target, PooledObject*)
{
    auto* unit = static_cast<BossUnit*>(target);
    if (TavixEngine::Alive(unit))
        unit->OnSpawned();
}
void UnitDespawnedCallback(ravlex::Object* target, PooledObject*)
{
    auto* unit = static_cast<BossUnit*>(target);
    if (TavixEngine::Alive(unit))
        unit->OnDespawned();
}

} // namespace

void BossUnit::Awake()
{
    boss = UnitComponentOnNamed<FightController>(names::kBossObjectName);
    dropSpawner = UnitComponentOnNamed<PickupSpawner>(names::kGameFlowObjectName);
    GameFlowManager* flow = ravlex::NullCheck(UnitComponentOnNamed<GameFlowManager>(names::kGameFlowObjectName));
    const float* w = flow->GetMode() == 0 ? kUnitNormalDropWeights : kUnitOtherDropWeights;
    dropChooser = ravlex::New<WeightedChooser>(0, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    PooledObject* pooled = UnitOwn<PooledObject>(this);
    pooled->onSpawned = PooledObjectCallback::Create(this, &UnitSpawnedCallback);
    pooled->onDespawned = PooledObjectCallback::Create(this, &UnitDespawnedCallback);
}

void BossUnit::OnSpawned()
{
    if (kind == kUnitKindTrap)
        UnitOwn<GroundTrap>(this)->ResetTimers();
    else if (kind == kUnitKindThrow)
        UnitOwn<ThrownObject>(this)->OnSpawned();
    else if (IsDropKind(kind))
        UnitOwn<DropAttack>(this)->OnSpawned();
    Init();
}

void BossUnit::OnDespawned()
{
    idle = true;
    seen = false;
    UnitOwn<DepthSortItem>(this)->Unregister();
    if (kind == kUnitKindBomb)
        TavixEngine::Debug::Log(ravlex::StringNew(names::kBombDespawnLog));
    else if (kind == kUnitKindThrow)
        UnitOwn<ThrownObject>(this)->OnDespawned();
    else if (kind == kUnitKindTrap)
        UnitOwn<GroundTrap>(this)->OnDespawned();
    else if (IsDropKind(kind))
        UnitOwn<DropAttack>(this)->OnDespawned();
    else
        UnitOwn<WalkingAttack>(this)->Deactivate();
}

void BossUnit::Init()
{
    if (kind != kUnitKindThrow && kind != kUnitKindTrap) {
        FightController* controller = ravlex::NullCheck(boss);
        groupNumber = controller->GetGroupCounter();
        controller->NextUnitSerial();
        serial = controller->GetUnitSerial();
    }

    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        GetComponentsInChildrenOfType(TypeOf<sp2dSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* sprite = AsClass<sp2dSprite>((*sprites)[i]);
        const std::string name = ravlex::StringToUtf8(sprite->get_name());
        if (name == names::kMarkerChildName)
            marker = sprite;
        if (name == names::kTierBadgeChildName)
            tierBadge = UnitAnimatedChild(sprite);
        if (name == names::kTierBodyChildName)
            tierBody = UnitAnimatedChild(sprite);
    }

    if (TavixEngine::Alive(marker)) {
        FightController* controller = ravlex::NullCheck(boss);
        auto* animation = AsClass<TavixEngine::Animation>(marker->get_animation());
        if (controller->GetGroupSize() != 1 && controller->ComboContains(serial)) {
            UnitRendererOf(marker)->set_enabled(true);
            ravlex::NullCheck(animation)->Play();
            controller->ComboCountDown();
        } else {
            UnitRendererOf(marker)->set_enabled(false);
            ravlex::NullCheck(animation)->Stop();
        }
    }

    if (kind == kUnitKindBomb)
        UnitOwn<BouncingBomb>(this)->Setup();
    else if (kind == kUnitKindTrap)
        UnitOwn<GroundTrap>(this)->Init();
    else if (IsDropKind(kind))
        UnitOwn<DropAttack>(this)->Init();
    else if (kind != kUnitKindThrow)
        UnitOwn<WalkingAttack>(this)->Init();

    SetUnitHitValues(this);
    if (TavixEngine::Alive(tierBadge))
        UnitRendererOf(tierBadge)->set_enabled(false);
}

void BossUnit::Launch()
{
    idle = false;
    if (kind == kUnitKindBomb)
        UnitOwn<BouncingBomb>(this)->Launch();
    else if (IsDropKind(kind))
        UnitOwn<DropAttack>(this)->Launch();
    else if (IsWalkerKind(kind))
        UnitOwn<WalkingAttack>(this)->Launch();
}

void BossUnit::SetTier(int32_t newTier)
{
    tier = newTier;
    const std::string suffix = UnitTierSuffix(newTier);
    if (TavixEngine::Alive(tierBadge)) {
        if (newTier <= 0) {
            UnitRendererOf(tierBadge)->set_enabled(false);
        } else {
            UnitRendererOf(tierBadge)->set_enabled(true);
            tierBadge->PlayClipNamed(ravlex::StringNew((suffix + names::kTierBadgeClip).c_str()));
        }
    }
    if (TavixEngine::Alive(tierBody)) {
        tierBody->StopAnimation();
        tierBody->PlayClipNamed(ravlex::StringNew((std::string(names::kTierBodyClip) + suffix).c_str()));
    }
    SetUnitHitValues(this);
    if (kind == kUnitKindThrow)
        UnitOwn<ThrownObject>(this)->SetTier(newTier);
}

void BossUnit::Pause() { HoldUnitKind(this, true); }
void BossUnit::Resume() { HoldUnitKind(this, false); }

void BossUnit::DropLoot()
{
    if (!IsDetached())
        return;
    const int32_t category = ravlex::NullCheck(dropChooser)->Next();
    PickupItem* item = ravlex::NullCheck(dropSpawner)->Spawn(category);
    // A spawner with nothing to give (no prefab, a pool at its limit) drops nothing.
    if (!TavixEngine::Alive(item))
        return;
    const TavixEngine::Vector3 position = UnitTransform(this)->GetPosition();
    const int32_t ground =
        static_cast<int32_t>(std::trunc(UnitOwn<DepthSortItem>(this)->GetSortKey())) - kUnitLootGroundBelowKey;
    item->DropFrom(ground, position.x - kUnitLootBehindX, position.y, position.z);
}

void BossUnit::Update()
{
    TavixEngine::Camera* camera = TavixEngine::Camera::get_main();
    if (!TavixEngine::Alive(camera))
        return;
    if (camera->GetPixelRect().ContainsPoint3(UnitTransform(this)->GetPosition()))
        seen = true;
}

int32_t BossUnit::GetGroupNumber() { return groupNumber; }
int32_t BossUnit::GetSerial() { return serial; }
bool BossUnit::IsIdle() { return idle; }
bool BossUnit::IsDetached() { return !TavixEngine::Alive(UnitTransform(this)->GetParent()); }
bool BossUnit::WasSeen() { return seen; }

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossUnit, "Assembly-CSharp.dll", "TavixGame", "BossUnit")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(tier, kind, groupNumber, idle, boss, seen, serial, dropChooser, dropSpawner, marker, tierBadge,
                  tierBody);
    RAVLEX_METHODS(Awake, OnSpawned, OnDespawned, Init, Launch, SetTier, Pause, Resume, DropLoot, Update,
                   GetGroupNumber, GetSerial, IsIdle, IsDetached, WasSeen);
}
