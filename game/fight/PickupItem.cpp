// PickupItem: a pooled pickup: it falls from its drop point to its ground with its shadow under it, lands with its
// kind's clip and a label themed by the stage's dressing, waits seven seconds and is collected when the player's
// trigger meets it at its depth (or anywhere while the player's power glows, which also draws coins to the player).
#include "game/fight/PickupItem.h"

#include "game/fight/BossPhases.h"
#include "game/fight/DropPlacer.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEnums.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/SpawnZoneSelector.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/DigitDisplay.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

namespace {

using player_lookups::ComponentNamed;
using player_lookups::ComponentOn;
using player_lookups::Need;
using player_lookups::TransformOf;

constexpr float kPickupLifetime = 7.0f;
constexpr int32_t kPickupHits = 5;
constexpr int32_t kPickupBurstCount = 5;
constexpr float kDropLift = 400.0f;       // a random drop starts this far above its spawn point
constexpr float kPlacedDropHeight = 600.0f;
constexpr float kDropMaxX = 300.0f;
constexpr int32_t kPresetGroundLift = 10;
constexpr int32_t kShadowLift = 10;
constexpr int32_t kLandLift = 15;
constexpr float kFall = 9.8f;             // a frame's fall per second squared since initialisation
constexpr float kMagnetFall = 3.0f;
constexpr float kDepthWindow = 10.0f;
constexpr int32_t kPointsCoin = 100;
constexpr int32_t kPointsOther = 150;
constexpr int32_t kKindBreakable = 9;
constexpr int32_t kKindPremium = 10;

// What collecting each kind gives: its statistic (none past the table's 34) and its sound (none for null).
struct KindRow {
    int32_t stat;
    const char* sound;
};
constexpr int32_t kNoStat = -1;
constexpr KindRow kKinds[] = {
    {15, names::kSoundCoin},  {15, names::kSoundCoin},  {17, names::kSoundHeal},  {18, names::kSoundPower},
    {19, names::kSoundPower}, {22, names::kSoundPower}, {23, names::kSoundPower}, {24, names::kSoundPower},
    {kNoStat, nullptr},       {kNoStat, nullptr},       {16, names::kSoundCoin},
};
constexpr int32_t kKindCount = static_cast<int32_t>(sizeof(kKinds) / sizeof(kKinds[0]));

ravlex::String* PickupText(const char* text)
{
    return ravlex::StringNew(text);
}

const char* SpriteNameOf(int32_t kind)
{
    return kind >= 0 && kind < kKindCount ? names::kPickupSpriteNames[kind] : "";
}

// Kinds 0 and 9 share the first landing clip, kind 10 has the last; kind 8 (and a kind outside the table) none.
const char* LandClipOf(int32_t kind)
{
    if (kind == 0 || kind == kKindBreakable)
        return names::kPickupLandClips[0];
    if (kind >= 1 && kind <= 7)
        return names::kPickupLandClips[kind];
    if (kind == kKindPremium)
        return names::kPickupLandClips[8];
    return nullptr;
}

const char* LabelPrefixOf(int32_t kind)
{
    if (kind == 0 || kind == 1 || kind == kKindPremium)
        return names::kLabelPrefixCoin;
    if (kind == 2)
        return names::kLabelPrefixHeal;
    if (kind == 6)
        return names::kLabelPrefixPower;
    return names::kLabelPrefixOther;
}

template <class T>
T* PartOf(TavixEngine::GameObject* part)
{
    return ComponentOn<T>(part);
}

TavixEngine::Vector3 PositionOf(TavixEngine::Component* component)
{
    return TransformOf(component)->GetPosition();
}

void SetPositionOf(TavixEngine::Component* component, TavixEngine::Vector3 position)
{
    TransformOf(component)->SetPosition(position);
}

void SpawnedCallback(ravlex::Object* target, PooledObject*)
{
    static_cast<PickupItem*>(target)->OnSpawned();
}

DepthSortItem* BodyDepth(PickupItem* item)
{
    return Need(PartOf<DepthSortItem>(item->body));
}

TavixEngine::Renderer* RendererOfPart(TavixEngine::Component* part)
{
    return Need(AsClass<TavixEngine::Renderer>(Need(part)->get_renderer()));
}

} // namespace

void PickupItem::Awake()
{
    // The set pieces' breakable pickups have neither parts nor a pool: they only wait to be struck.
    sprite = PartOf<sp2dAnimatedSprite>(body);
    label = PartOf<sp2dAnimatedSprite>(labelObject);
    shadow = PartOf<sp2dSprite>(shadowObject);
    bodyAnimation = PartOf<TavixEngine::Animation>(body);
    if (auto* pooled = AsClass<PooledObject>(GetComponent(TypeOf<PooledObject>())); TavixEngine::Alive(pooled))
        pooled->onSpawned = PooledObjectCallback::Create(this, &SpawnedCallback);
    fixedGround = false;
    GameFlowManager* flow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    if (TavixEngine::Alive(flow))
        levelProgress = flow->GetLevelProgress();
    spawnArea = ComponentNamed<SpawnZoneSelector>(names::kLayoutObjectName);
}

void PickupItem::OnSpawned()
{
    // A pickup a boss unit once dropped on its own ground falls on a random one when the pool gives it out again.
    fixedGround = false;
    SetPositionOf(this, RandomDropPoint());
    landed = false;
    TavixEngine::Transform* bodyTransform = player_lookups::TransformOfObject(body);
    bodyTransform->SetPosition(TavixEngine::Vector3{0, 0, 0});
    bodyTransform->SetLocalPosition(TavixEngine::Vector3{0, 0, 0});
    RefreshSprite();
    collected = false;
    Need(AsClass<TavixEngine::Collider>(GetComponent(TypeOf<TavixEngine::Collider>())))->set_enabled(true);
    Initialize();
}

void PickupItem::Initialize()
{
    spawnTime = TavixEngine::Time::get_time();
    groundY = fixedGround ? presetGroundY + kPresetGroundLift
                          : static_cast<int32_t>(std::trunc(Need(spawnArea)->RandomSpawnPoint().y));
    landed = false;
    BodyDepth(this)->SetFixedKey(true, static_cast<float>(groundY));
    gameFlow = ComponentNamed<GameFlowManager>(names::kGameFlowObjectName);
    player = ComponentNamed<PlayerFighter>(names::kPlayerObjectName);
    levelProgress = Need(gameFlow)->GetLevelProgress();
    const TavixEngine::Vector3 at = PositionOf(Need(sprite));
    SetPositionOf(Need(shadow), TavixEngine::Vector3{at.x, static_cast<float>(groundY), at.z});
    SetPositionOf(Need(label), TavixEngine::Vector3{at.x, static_cast<float>(groundY), at.z});
    RendererOfPart(label)->set_enabled(false);
    if (kind == 3) {
        // The multiplier it would give, where the prefab carries digits to show it (a random pickup that drew
        // this kind has none).
        auto* display = AsClass<DigitDisplay>(GetComponentInChildrenOfType(TypeOf<DigitDisplay>()));
        if (TavixEngine::Alive(display)) {
            ravlex::NullCheck(display->digits)->Clear();  // collected anew: the pooled copy's own sprites
            display->CollectDigits();
            display->ShowNumber(gameFlow->GetMultiplier() + 1);
        }
    }
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    if (kind == 8) {
        Need(AsClass<DropPlacer>(GetComponent(TypeOf<DropPlacer>())))->Place();
        if (kind == 8)
            return;  // no kind drawn: the placer gave it back to its pool
    } else {
        const TavixEngine::Vector3 own = PositionOf(this);
        if (own.x == 0 && own.y == 0 && own.z == 0)
            SetPositionOf(this, RandomDropPoint());
    }
    boss = ComponentNamed<FightController>(names::kBossObjectName);
    // A boss whose phases are not made yet has no set-piece phase to give.
    setPiecePhase = TavixEngine::Alive(boss) && boss->GetSequencer() != nullptr ? boss->GetSetPiecePhase() : nullptr;
    lifetime = kPickupLifetime;
    hitsLeft = kPickupHits;
    RefreshSprite();
}

void PickupItem::Update()
{
    lifetime -= TavixEngine::Time::get_deltaTime();
    if (lifetime < 0 && kind != kKindBreakable) {
        Despawn();
        return;
    }
    if (!TavixEngine::Alive(sprite))
        return;  // a set piece's breakable pickup: nothing falls
    const TavixEngine::Vector3 own = PositionOf(this);
    TavixEngine::Vector3 at = PositionOf(sprite);
    if (auto* box = AsClass<TavixEngine::BoxCollider>(GetComponent(TypeOf<TavixEngine::BoxCollider>()));
        TavixEngine::Alive(box))
        // Across too: a coin drawn toward the glowing player is taken where it is drawn, not where it was dropped
        // (without the drift the body stands above its own x and this is 0).
        box->set_center(TavixEngine::Vector3{at.x - own.x, at.y - own.y, at.z});
    SetPositionOf(Need(shadow), TavixEngine::Vector3{at.x, static_cast<float>(groundY + kShadowLift), at.z});
    SetPositionOf(Need(label), TavixEngine::Vector3{at.x, static_cast<float>(groundY + kLandLift),
                                                    static_cast<float>(static_cast<int32_t>(at.z)) - 0.5f});
    if (landed)
        return;
    const float t = TavixEngine::Time::get_time() - spawnTime;
    if (Need(player)->IsPowerEffectOn() && kind < 2) {
        const float dt = TavixEngine::Time::get_deltaTime();
        const TavixEngine::Vector3 target = PositionOf(player);
        const float stepX = TavixEngine::Mathf::Interpolate(0, target.x - at.x, dt * 5);
        const float stepY = TavixEngine::Mathf::Interpolate(0, target.y - at.y, dt * 3);
        const float playerKey = Need(PartOf<DepthSortItem>(player_lookups::ObjectOf(player)))->GetSortKey();
        groundY += static_cast<int32_t>(
            TavixEngine::Mathf::Interpolate(0, playerKey - static_cast<float>(groundY), dt * 100));
        BodyDepth(this)->SetKeyValue(groundY);
        at = TavixEngine::Vector3{at.x + stepX, at.y + stepY - kMagnetFall * t * t, at.z};
    } else {
        at = TavixEngine::Vector3{at.x, at.y - kFall * t * t, at.z};
    }
    SetPositionOf(sprite, at);
    if (TavixEngine::Alive(bodyAnimation))
        bodyAnimation->Stop();
    if (at.y < static_cast<float>(groundY + kLandLift)) {
        SetPositionOf(sprite, TavixEngine::Vector3{at.x, static_cast<float>(groundY + kLandLift), 0});
        landed = true;
        RendererOfPart(shadow)->set_enabled(false);
        ShowLabel(0);
        if (const char* clip = LandClipOf(kind))
            sprite->PlayClipNamed(PickupText(clip));
    }
}

void PickupItem::OnTriggerEnter(TavixEngine::Collider* other)
{
    // A set piece's breakable pickup, which has no falling body and was never initialised, is only struck.
    if (collected || !ravlex::StringEquals(Need(other)->get_name(), PickupText(names::kPlayerTriggerName)) ||
        ravlex::StringIndexOf(get_name(), PickupText(names::kSetPieceTag)) >= 0 || !TavixEngine::Alive(sprite))
        return;
    if (!InPlayerWindow() && !Need(player)->IsPowerEffectOn())
        return;
    collected = true;
    GameFlowManager* flow = Need(gameFlow);
    flow->AddScore(kind > 1 ? kPointsOther : kPointsCoin);
    Need(AsClass<TavixEngine::Collider>(GetComponent(TypeOf<TavixEngine::Collider>())))->set_enabled(false);
    bool collectEffect = false;
    switch (kind) {
    case 0:
    case 1: flow->AddCollected(); break;
    case 2: flow->HealPlayer(); collectEffect = true; break;
    case 3: flow->AddMultiplier(1); break;
    case 4: flow->RaisePlayerShield(); collectEffect = true; break;
    case 5:
        Need(levelProgress)->AddStat(StatKind::Stat29, flow->ClearUnits());
        collectEffect = true;
        break;
    case 6: flow->StartPlayerPowerEffect(); collectEffect = true; break;
    case 7: flow->FreezeBoss(4.0f); collectEffect = true; break;
    case kKindPremium:
        flow->AddPremiumCollected();
        Need(ComponentNamed<PickupSpawner>(names::kGameFlowObjectName))->OnPremiumCollected();
        break;
    default: break;  // 8, 9 and a kind outside the table give nothing
    }
    if (collectEffect)
        TavixEngine::Object::InstantiateAtValues(collectEffectPrefab, PositionOf(Need(sprite)),
                                                 TavixEngine::Quaternion::GetIdentity());
    const KindRow row = kind >= 0 && kind < kKindCount ? kKinds[kind] : KindRow{kNoStat, nullptr};
    if (row.sound != nullptr)
        Need(soundPlayer)->PlaySoundAtAnchor(PickupText(row.sound), false, 1.0f);
    // Kinds 8 and 9 count under 34, one past the statistics: they count nothing rather than raise.
    if (row.stat != kNoStat)
        Need(levelProgress)->AddStat(static_cast<StatKind>(row.stat), 1);
    Despawn();
}

TavixEngine::Vector3 PickupItem::RandomDropPoint()
{
    const TavixEngine::Vector2 point = Need(spawnArea)->RandomSpawnPoint();
    return TavixEngine::Vector3{point.x, point.y + kDropLift, 0};
}

void PickupItem::RefreshSprite()
{
    sp2dAnimatedSprite* shown = Need(sprite);
    shown->SelectSpriteIndex(shown->LookupSpriteIndex(PickupText(SpriteNameOf(kind))));
}

void PickupItem::DropFrom(int32_t ground, float x, float y, float z)
{
    SetPositionOf(this, TavixEngine::Vector3{std::fmin(x, kDropMaxX), y, z});
    fixedGround = true;
    presetGroundY = ground;
    Initialize();
}

void PickupItem::PlaceForDrop(float x, float y)
{
    SetPositionOf(this, TavixEngine::Vector3{x, kPlacedDropHeight, 0});
    groundY = static_cast<int32_t>(y);
}

void PickupItem::ShowLabel(float time)
{
    RendererOfPart(Need(label))->set_enabled(true);
    auto* selector = ComponentNamed<StageDressingSelector>(names::kStageSelectorObjectName);
    ravlex::String* dressing = Need(selector)->GetCurrentName();
    ravlex::String* themed = ravlex::StringIsNullOrEmpty(dressing)
                                 ? dressing
                                 : ravlex::StringConcat(
                                       ravlex::StringToUpperInvariant(ravlex::StringSubstring(dressing, 0, 1)),
                                       ravlex::StringSubstring(dressing, 1));
    label->PlayClipNamedAt(ravlex::StringConcat(PickupText(LabelPrefixOf(kind)), themed), time);
    Need(soundPlayer)->PlaySoundAt(PickupText(names::kSoundLabel), TransformOf(this), false, 1.0f, 1.0f);
}

void PickupItem::RefreshLabel()
{
    if (!TavixEngine::Alive(label) || !RendererOfPart(label)->get_enabled())
        return;
    ShowLabel(label->ClipSeconds());
}

void PickupItem::TakeHit()
{
    const int32_t before = hitsLeft;
    hitsLeft -= 1;
    if (before != 1)
        return;
    Despawn();
    // A set piece's pickup was never initialised: the boss and its phase are looked up here.
    if (!TavixEngine::Alive(boss))
        boss = ComponentNamed<FightController>(names::kBossObjectName);
    if (setPiecePhase == nullptr)  // raw null test: a plain phase object
        setPiecePhase = ravlex::NullCheck(Need(boss)->GetSequencer())->GetSetPiecePhase();
    // The current level's chooser; a set piece without levels has none, and the burst gives nothing.
    WeightedChooser* chooser = ravlex::NullCheck(setPiecePhase)->GetSpawnConfig();
    if (chooser == nullptr)
        return;
    PickupSpawner* spawner = Need(boss->GetReactionSpawner());
    for (int32_t i = 0; i < kPickupBurstCount; ++i)
        spawner->Spawn(chooser->Next());
}

void PickupItem::Despawn()
{
    ObjectPool::Despawn(player_lookups::ObjectOf(this));
}

bool PickupItem::InPlayerWindow()
{
    const float own = BodyDepth(this)->GetSortKey();
    const float other = Need(PartOf<DepthSortItem>(player_lookups::ObjectOf(Need(player))))->GetSortKey();
    return std::fabs(own - other) < kDepthWindow;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PickupItem, "Assembly-CSharp.dll", "TavixGame", "PickupItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(kind, body, labelObject, shadowObject, sprite, label, shadow, bodyAnimation, spawnTime, groundY,
                  landed, gameFlow, player, lifetime, collectEffectPrefab, soundPlayer, fixedGround, presetGroundY,
                  hitsLeft, boss, setPiecePhase, levelProgress, spawnArea, collected);
    RAVLEX_METHODS(Awake, OnSpawned, Initialize, Update, OnTriggerEnter, RandomDropPoint, RefreshSprite, DropFrom,
                   PlaceForDrop, ShowLabel, RefreshLabel, TakeHit, Despawn, InPlayerWindow);
}
