// FightController, its attack side: attack kinds become units placed at the spawn points, waiting under the boss
// until a clip's event releases them; the boss's attack clips, the two flashes, the thrown object, the mover's
// vertical moves and the follower, the close-range strike, the extra object and the marker, the clip and timer
// helpers the phases' states use, and the relays to the combo challenge.
#include "game/fight/FightController.h"

#include "game/fight/BossHitReceiver.h"
#include "game/fight/BossPhases.h"
#include "game/fight/BossSoundCues.h"
#include "game/fight/BossStates.h"
#include "game/fight/BossUnit.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/ContactZones.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/FightEnums.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PlayerFighter.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/ThrownObject.h"
#include "game/names/FightNames.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Random.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cmath>

namespace game {

// Named, not anonymous: the fight's sources are compiled in batches, and these names must not meet another file's.
namespace attack_side {

using player_lookups::ComponentNamed;
using player_lookups::ComponentOn;
using player_lookups::Need;
using player_lookups::ObjectOf;
using player_lookups::RendererOf;
using player_lookups::TransformOf;
using player_lookups::TransformOfObject;

// The walking kinds come in triples: the first unit at the first spawn point, the second at the second, the third
// kind both.
constexpr int32_t kTripleBases[] = {
    static_cast<int32_t>(AttackKind::WalkerOne), static_cast<int32_t>(AttackKind::RunnerOne),
    static_cast<int32_t>(AttackKind::HopperOne), static_cast<int32_t>(AttackKind::SeekerOne),
    static_cast<int32_t>(AttackKind::BobberOne), static_cast<int32_t>(AttackKind::ChargerOne),
};

// The kind's place in its triple (0, 1 or 2), or -1 for a kind of no triple.
int32_t TriplePlace(int32_t kind)
{
    for (int32_t base : kTripleBases)
        if (kind >= base && kind < base + 3)
            return kind - base;
    return -1;
}

// The normal and the quick clip of each place in a triple.
constexpr const char* kTripleClips[3][2] = {
    {names::kAnimAttackA, names::kAnimAttackAQuick},
    {names::kAnimAttackB, names::kAnimAttackBQuick},
    {names::kAnimAttackBoth, names::kAnimAttackBothQuick},
};

// How far a random move goes at least, and how close the player must be for the close-range strike.
constexpr float kMoveMinimum = 25.0f;
constexpr float kStrikeReach = 25.0f;
// The player is knocked back by this distance.
constexpr float kStrikeKnockback = -90.0f;
// The thrown bombs land this far above the boss's own height.
constexpr float kGroundAboveBoss = 50.0f;
// Parts sent away go this far along every axis, out of the visible area.
constexpr float kAwayDistance = 1000.0f;

ravlex::String* AttackText(const char* text) { return ravlex::StringNew(text); }

// The mover's vertical bounds: the move area's height about its transform's y.
struct VerticalBounds {
    float bottom;
    float top;
};
VerticalBounds MoveBounds(TavixEngine::BoxCollider* area)
{
    const float y = TransformOfObject(ObjectOf(Need(area)))->GetPosition().y;
    const float half = 0.5f * area->get_size().y;
    return {y - half, y + half};
}

float MoverHeight(TavixEngine::GameObject* mover) { return TransformOfObject(mover)->GetPosition().y; }

void SetEnabledStatesSpeed(TavixEngine::Animation* animation, float speed)
{
    for (int32_t i = 0; i < animation->GetStateCount(); ++i) {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        if (state->get_enabled())
            state->set_speed(speed);
    }
}

void ShowFlash(sp2dAnimatedSprite* flash)
{
    Need(RendererOf(ObjectOf(Need(flash))))->set_enabled(true);
    flash->PlayDefaultClip();
}

void HideFlash(sp2dAnimatedSprite* flash) { Need(RendererOf(ObjectOf(Need(flash))))->set_enabled(false); }

// Every toolkit sprite of the named object and below it moves by the offset on every axis.
void MoveSpritesOf(ravlex::String* name, float offset)
{
    TavixEngine::GameObject* object = Need(TavixEngine::GameObject::Find(name));
    auto* sprites = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        TransformOfObject(object)->GetComponentsInChildrenOfType(TypeOf<sp2dBaseSprite>()));
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        TavixEngine::Transform* transform = TransformOf((*sprites)[i]);
        const TavixEngine::Vector3 at = transform->GetPosition();
        transform->SetPosition({at.x + offset, at.y + offset, at.z + offset});
    }
}

void SetBossHits(bool enabled)
{
    Need(ComponentNamed<BossHitReceiver>(names::kBossObjectName))->SetHitsEnabled(enabled);
}

// A pool at its limit (or no pool of that name) gives no object: said once, and the caller places nothing.
void LogNoPooledObject(ravlex::String* poolName)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(AttackText(names::kMsgUnitPoolEmpty), poolName));
}

} // namespace attack_side

namespace atk = attack_side;

TavixEngine::GameObject* FightController::GetUnitPrefab(int32_t kind)
{
    TavixEngine::GameObject* const triples[] = {unitPrefabA, unitPrefabB, unitPrefabC,
                                                unitPrefabD, unitPrefabE, unitPrefabF};
    for (int32_t t = 0; t < 6; ++t)
        if (kind >= atk::kTripleBases[t] && kind < atk::kTripleBases[t] + 3)
            return triples[t];
    switch (static_cast<AttackKind>(kind)) {
    case AttackKind::DropStay:
        return unitPrefab6;
    case AttackKind::DropFall:
        return unitPrefab7;
    case AttackKind::Bomb:
        return unitPrefab8;
    case AttackKind::Throw:
        return TavixEngine::Alive(throwPrefab) ? atk::ObjectOf(throwPrefab) : nullptr;
    default:
        return nullptr;
    }
}

void FightController::LaunchAttack(int32_t kind, int32_t level)
{
    TavixEngine::GameObject* prefab = GetUnitPrefab(kind);
    attackLevel = level;
    const int32_t place = atk::TriplePlace(kind);
    if (place == 0 || place == 2)
        SpawnUnit(prefab, level, atk::TransformOfObject(spawnPointA));
    if (place == 1 || place == 2)
        SpawnUnit(prefab, level, atk::TransformOfObject(spawnPointB));
    if (place >= 0)
        return;
    switch (static_cast<AttackKind>(kind)) {
    case AttackKind::DropStay:
    case AttackKind::DropFall:
    case AttackKind::Throw:
        return;  // placed later by their clips' events
    case AttackKind::Bomb:
        SpawnUnit(prefab, level, atk::TransformOfObject(spawnPointC));
        return;
    default:
        TavixEngine::Debug::Log(atk::AttackText(names::kMsgUnknownAttack));
    }
}

void FightController::PlayAttackAnimation(int32_t kind, float time)
{
    TavixEngine::Animation* animation = atk::Need(bossAnimation);
    const int32_t place = atk::TriplePlace(kind);
    if (place >= 0) {
        animation->PlayNamed(atk::AttackText(atk::kTripleClips[place][time < attackClipLength ? 1 : 0]));
    } else {
        switch (static_cast<AttackKind>(kind)) {
        case AttackKind::DropStay:
        case AttackKind::DropFall:
            pendingPrefab = GetUnitPrefab(kind);
            animation->PlayNamed(atk::AttackText(names::kAnimAttackPending));
            break;
        case AttackKind::Bomb:
            animation->PlayNamed(atk::AttackText(names::kAnimBombAttack));
            break;
        case AttackKind::Throw:
            atk::Need(soundPlayer)->PlaySoundAt(atk::AttackText(names::kSoundStrike), atk::TransformOf(this), false,
                                          1.0f, 1.0f);
            animation->PlayNamed(atk::AttackText(names::kAnimThrowStart));
            break;
        default:
            TavixEngine::Debug::Log(atk::AttackText(names::kMsgUnknownAttack));
        }
    }
    ChangeState(BossIdleState::Instance());
}

BossUnit* FightController::SpawnUnit(TavixEngine::GameObject* prefab, int32_t level, TavixEngine::Transform* point)
{
    ravlex::String* poolName = atk::Need(prefab)->get_name();
    TavixEngine::GameObject* object = ObjectPool::SpawnByName(poolName);
    if (!TavixEngine::Alive(object)) {
        atk::LogNoPooledObject(poolName);
        return nullptr;
    }
    TavixEngine::Transform* transform = atk::TransformOfObject(object);
    transform->SetPosition(atk::Need(point)->GetPosition());
    transform->AssignParent(point);
    // Flat on the spawn point: the depth comes from the point, the unit's own z is 0 in both spaces.
    const TavixEngine::Vector3 at = transform->GetPosition();
    transform->SetPosition({at.x, at.y, 0});
    const TavixEngine::Vector3 local = transform->GetLocalPosition();
    transform->SetLocalPosition({local.x, local.y, 0});
    BossUnit* unit = atk::Need(atk::ComponentOn<BossUnit>(object));
    unit->SetTier(level);
    if (unit->kind != static_cast<int32_t>(AttackKind::DropStay) &&
        unit->kind != static_cast<int32_t>(AttackKind::DropFall))
        liveAttacks->Add(unit);
    return unit;
}

void FightController::FirePending()
{
    BossUnit* unit = SpawnUnit(pendingPrefab, attackLevel, atk::TransformOfObject(pendingSpawnPoint));
    if (TavixEngine::Alive(unit))
        unit->Launch();
}

void FightController::ReleaseUnits()
{
    // A unit destroyed while it waited (the scene's end) is passed over.
    for (int32_t i = 0; i < liveAttacks->Count(); ++i) {
        BossUnit* unit = liveAttacks->get_Item(i);
        if (TavixEngine::Alive(unit))
            unit->Launch();
    }
    liveAttacks->Clear();
}

void FightController::ReleaseUnitsAgain() { ReleaseUnits(); }

void FightController::DespawnUnits()
{
    for (int32_t i = 0; i < liveAttacks->Count(); ++i) {
        BossUnit* unit = liveAttacks->get_Item(i);
        if (TavixEngine::Alive(unit))
            ObjectPool::Despawn(atk::ObjectOf(unit));
    }
    liveAttacks->Clear();
}

void FightController::ClearLiveAttacks() { liveAttacks->Clear(); }

void FightController::ThrowObject()
{
    TavixEngine::GameObject* prefab = atk::ObjectOf(atk::Need(throwPrefab));
    TavixEngine::GameObject* thrown = ObjectPool::Spawn(prefab);
    if (!TavixEngine::Alive(thrown)) {
        atk::LogNoPooledObject(prefab->get_name());
        return;
    }
    atk::TransformOfObject(thrown)->SetPosition(atk::TransformOfObject(throwPoint)->GetPosition());
    atk::Need(atk::ComponentOn<BossUnit>(thrown))->SetTier(attackLevel);
    ChangeState(BossThrowWaitState::Instance());
    atk::Need(bossAnimation)->PlayNamed(atk::AttackText(names::kAnimThrow));
}

void FightController::FinishThrow()
{
    auto* thrown = atk::ComponentNamed<game::ThrownObject>(names::kThrownObjectName);
    if (TavixEngine::Alive(thrown))
        thrown->Finish();
}

void FightController::EnableThrownCollider()
{
    auto* thrown = atk::ComponentNamed<game::ThrownObject>(names::kThrownObjectName);
    if (TavixEngine::Alive(thrown))
        thrown->EnableCollider();
}

void FightController::CancelThrow()
{
    TavixEngine::GameObject* thrown = TavixEngine::GameObject::Find(atk::AttackText(names::kThrownObjectName));
    if (TavixEngine::Alive(thrown)) {
        // Back to its pool, as its own close does: destroying a pooled copy would leave it counted as out.
        ObjectPool::Despawn(thrown);
        atk::Need(bossAnimation)->Blend(atk::AttackText(names::kAnimThrowCancel), 1.0f, 0.0f);
    }
    atk::Need(comboChallenge)->Close();
}

void FightController::BlendIn(ravlex::String* name) { atk::Need(bossAnimation)->Blend(name, 1.0f, 0.0f); }

void FightController::PlayThrowEnd()
{
    TavixEngine::Animation* animation = atk::Need(bossAnimation);
    if (animation->IsPlaying(atk::AttackText(names::kAnimThrow)))
        animation->PlayNamed(atk::AttackText(names::kAnimThrowCancel));
}

void FightController::ShowFlashA()
{
    ReleaseUnits();
    atk::ShowFlash(flashA);
}

void FightController::ShowFlashB()
{
    ReleaseUnits();
    atk::ShowFlash(flashB);
}

void FightController::ShowBothFlashes()
{
    ReleaseUnits();
    atk::ShowFlash(flashA);
    atk::ShowFlash(flashB);
}

void FightController::HideFlashA(sp2dAnimatedSprite*) { atk::HideFlash(flashA); }
void FightController::HideFlashB(sp2dAnimatedSprite*) { atk::HideFlash(flashB); }
void FightController::DisableBlockCollider() { atk::Need(blockCollider)->set_enabled(false); }

void FightController::MoveRandomly(float time)
{
    const float c = static_cast<float>(
        TavixEngine::Mathf::RoundToInteger(TavixEngine::Random::get_value() * moveRange + atk::kMoveMinimum));
    float s = TavixEngine::Random::get_value() < 0.5f ? c : -c;
    const float h = atk::MoverHeight(atk::Need(moverObject)) + s;
    const atk::VerticalBounds bounds = atk::MoveBounds(moveArea);
    // Past the top it turns down; past the bottom it turns round.
    if (h > bounds.top)
        s = -c;
    else if (h < bounds.bottom)
        s = -s;
    MoveVertically(false, time, s);
}

void FightController::MoveVertically(bool absolute, float time, float y)
{
    TavixEngine::GameObject* mover = atk::Need(moverObject);
    if (!absolute)
        y = atk::MoverHeight(mover) + y;
    const atk::VerticalBounds bounds = atk::MoveBounds(moveArea);
    y = TavixEngine::Mathf::ClampFloat(y, bounds.bottom, bounds.top);
    auto* items = ravlex::NewArray<ravlex::Object*>(6);
    (*items)[0] = atk::AttackText(TweenText::ArgY);
    (*items)[1] = ravlex::BoxValue(y);
    (*items)[2] = atk::AttackText(TweenText::ArgDuration);
    (*items)[3] = ravlex::BoxValue(time);
    (*items)[4] = atk::AttackText(TweenText::ArgEase);
    (*items)[5] = ravlex::BoxValue(EaseKind::Linear);
    TweenEngine::TweenPositionTo(mover, TweenEngine::MakeArgs(items));
}

void FightController::StartFollower(FollowConfig config) { atk::Need(follower)->Setup(config); }
bool FightController::IsFollowerActive() { return atk::Need(follower)->IsActive(); }
void FightController::StopFollower() { atk::Need(follower)->set_enabled(false); }
void FightController::StopFollowing() { StopFollower(); }

void FightController::CloseRangeStrike(float amount)
{
    const TavixEngine::Vector3 player = atk::TransformOf(atk::Need(playerHitArea))->GetPosition();
    const TavixEngine::Vector3 target =
        atk::TransformOfObject(TavixEngine::GameObject::Find(atk::AttackText(names::kStrikeTargetObjectName)))->GetPosition();
    const float dx = player.x - target.x;
    const float dy = player.y - target.y;
    if (std::sqrt(dx * dx + dy * dy) >= atk::kStrikeReach)
        return;
    PlayerFighter* fighter = atk::Need(atk::ComponentNamed<PlayerFighter>(names::kPlayerObjectName));
    if (fighter->GetHealth() <= 0)
        return;
    GameFlowManager* gameFlow = atk::Need(sequencer->gameFlow);
    gameFlow->DamagePlayer(true, strikeFactor * amount, atk::kStrikeKnockback);
    fighter->Stun();
    gameFlow->ClearUnitsAtEnd();
}

float FightController::GetGroundReference() { return atk::TransformOf(this)->GetPosition().y + atk::kGroundAboveBoss; }

void FightController::CreateExtraObject()
{
    extraObject = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(atk::Need(extraPrefab)));
}

void FightController::DestroyExtraObject()
{
    if (TavixEngine::Alive(extraObject))
        TavixEngine::Object::Destroy(extraObject, 0.0f);
    extraObject = nullptr;
}

void FightController::RemoveExtraOnContact()
{
    DestroyExtraObject();
    // Only the pursuit phase has an extra object.
    if (!sequencer->IsPursuitPhaseCurrent())
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    sequencer->GetPursuitPhase()->SetExtraAllowed(true);
}

void FightController::FinishExtraObject()
{
    if (auto* extra = atk::ComponentOn<ExtraObject>(extraObject); TavixEngine::Alive(extra))
        extra->Finish();
}

void FightController::ForgetExtraObject() { extraObject = nullptr; }

FightClockLabel* FightController::SpawnMarker()
{
    markerObject = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(atk::Need(markerPrefab)));
    if (!TavixEngine::Alive(markerObject)) {
        TavixEngine::Debug::LogAsError(atk::AttackText(names::kMsgMarkerNotObject));
        return nullptr;
    }
    return atk::ComponentOn<FightClockLabel>(markerObject);
}

// The marker's closing clip.
void FightController::PlayMarker() { atk::Need(atk::ComponentOn<FightClockLabel>(markerObject))->PlayClipB(); }

void FightController::PlayUnlessStunned(ravlex::String* name)
{
    if (GetCurrentState() != BossStunnedState::Instance())
        atk::Need(bossAnimation)->PlayNamed(name);
}

void FightController::PlayEngage() { PlayUnlessStunned(atk::AttackText(names::kAnimEngage)); }
void FightController::PlayWindUp() { PlayUnlessStunned(atk::AttackText(names::kAnimWindUp)); }
void FightController::PlayGroupPause() { PlayUnlessStunned(atk::AttackText(names::kAnimGroupPause)); }
bool FightController::IsBossAnimationPlaying(ravlex::String* name) { return atk::Need(bossAnimation)->IsPlaying(name); }

void FightController::PlayBossAnimationAtSpeed(ravlex::String* name, float speed)
{
    atk::Need(bossAnimation)->PlayNamed(name);
    atk::SetEnabledStatesSpeed(bossAnimation, speed);
}

void FightController::StopSecondAnimation() { atk::Need(secondAnimation)->Stop(); }
void FightController::PlaySecondAnimation(ravlex::String* name) { atk::Need(secondAnimation)->PlayNamed(name); }

void FightController::PlaySecondAnimationAtSpeed(ravlex::String* name, float speed)
{
    atk::Need(secondAnimation)->PlayNamed(name);
    atk::SetEnabledStatesSpeed(secondAnimation, speed);
}

bool FightController::IsSecondAnimationPlaying(ravlex::String* name) { return atk::Need(secondAnimation)->IsPlaying(name); }

void FightController::InvokeUnlessStunned(ravlex::String* method, float delay)
{
    if (GetCurrentState() != BossStunnedState::Instance())
        Invoke(method, delay);
}

void FightController::CancelTimer(ravlex::String* method) { CancelInvoke(method); }
void FightController::SendChildrenAway(ravlex::String* name) { atk::MoveSpritesOf(name, -atk::kAwayDistance); }
void FightController::BringChildrenBack(ravlex::String* name) { atk::MoveSpritesOf(name, atk::kAwayDistance); }
void FightController::EnableBossHits() { atk::SetBossHits(true); }
void FightController::DisableBossHits() { atk::SetBossHits(false); }

void FightController::ComboHit(int32_t key, int32_t serial)
{
    if (sequencer->IsAttackPhaseCurrent())
        atk::Need(comboChallenge)->RegisterHit(key, serial);
}

void FightController::ComboMiss(int32_t key, int32_t serial) { atk::Need(comboChallenge)->RegisterMiss(key, serial); }
bool FightController::ComboContains(int32_t serial) { return atk::Need(comboChallenge)->Contains(serial); }
void FightController::ComboCountDown() { atk::Need(comboChallenge)->markersToPlace -= 1; }
bool FightController::IsComboActive() { return atk::Need(comboChallenge)->active; }

void FightController::EnterStepPause() { ChangeState(AttackStepPauseState::Instance()); }

// The second body runs to the run's target in the pursuit level's extra time; the tween's end releases the boss (the
// completion method on the boss object). The run clears the stun the extra object's hit set.
void FightController::RunSecondBody()
{
    PlayUnlessStunned(atk::AttackText(names::kAnimSecondRun));
    stunned = false;
    TavixEngine::GameObject* target = TavixEngine::GameObject::Find(atk::AttackText(names::kSecondRunTargetObjectName));
    auto* items = ravlex::NewArray<ravlex::Object*>(10);
    (*items)[0] = atk::AttackText(TweenText::ArgX);
    (*items)[1] = ravlex::BoxValue(atk::TransformOfObject(atk::Need(target))->GetPosition().x);
    (*items)[2] = atk::AttackText(TweenText::ArgDuration);
    // A negative time would run the tween's progress backwards: the body would leave the other way, never to arrive.
    (*items)[3] = ravlex::BoxValue(std::max(0.0f, ravlex::NullCheck(sequencer->GetPursuitPhase())->GetExtraValue()));
    (*items)[4] = atk::AttackText(TweenText::ArgEase);
    (*items)[5] = ravlex::BoxValue(EaseKind::Linear);
    (*items)[6] = atk::AttackText(TweenText::ArgOnComplete);
    (*items)[7] = atk::AttackText(names::kSecondRunDoneMethodName);
    (*items)[8] = atk::AttackText(TweenText::kOnCompleteTarget.text);
    (*items)[9] = atk::ObjectOf(this);
    TweenEngine::TweenPositionTo(atk::Need(secondBody), TweenEngine::MakeArgs(items));
    atk::Need(atk::ComponentOn<BossSoundCues>(atk::ObjectOf(this)))->StopLoopC();
}

} // namespace game
