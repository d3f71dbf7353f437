// DropAttack: the drop units. A tracking unit rises out of the picture, turns above 550, reappears 300 above its
// landing height at the player's x and falls with its shadow kept on the landing spot; in the minion wave it hangs
// for its drop delay first. The heavy variant holds its delay on the ground and strikes within 40 of the player's
// foot; the falling variant is removed the moment it lands. A unit that does not track falls from its place to its
// fixed height. The player can strike a resting unit once.
#include "game/fight/DropAttack.h"

#include "game/fight/BossUnit.h"
#include "game/fight/FightController.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

#include <cmath>
#include <string>

namespace game {

namespace {

// Update moves the unit through a small state machine: landed is tested first, then waiting, and
// otherwise the unit moves by verticalSpeed, whose sign is the direction. Init must run before the
// rest, since it finds the sprites, unit and boss and sets targetY, the landing height that the
// shadow, the depth key and the landing test share. Launch then gives the speed and schedules
// Detach. Landing starts a hold timer and a clip whose completion leads to the rest clip, and
// Finish hands the unit back to the pool, where OnDespawned restores the fields for the next use.
constexpr int32_t kDropKindHeavy = 6;
constexpr float kDropAbovePlayer = 10.0f;
constexpr float kDropKeyBelowTarget = 50.0f;
constexpr float kDropDetachSeconds = 0.2f;
constexpr float kDropTurnHeight = 550.0f;
constexpr float kDropReappearAbove = 300.0f;
constexpr float kDropStrikeRadius = 40.0f;
constexpr float kDropEffectBelow = 10.0f;
constexpr float kDropSoundVolume = 0.5f;
constexpr float kDropSoundPitch = 1.0f;
constexpr float kDropRestDelay = 1.0f;
constexpr float kDropHoldTime = 2.0f;
// The shadow's place under the unit: a little left, on the landing height less 45, behind it.
constexpr float kDropShadowX = -4.0f;
constexpr float kDropShadowBelowTarget = 45.0f;
constexpr float kDropShadowZ = 200.0f;

using unit_parts::Own;

bool NameHas(DropAttack* drop, const char* word)
{
    return unit_parts::NameOf(drop).find(word) != std::string::npos;
}

bool IsVariantA(DropAttack* drop) { return NameHas(drop, names::kDropWordA); }
// A name holding both words counts as variant A, so the two tests never both hold.
bool IsVariantB(DropAttack* drop) { return !IsVariantA(drop) && NameHas(drop, names::kDropWordB); }

// Reads through boss and unit, so both must be set before the first call.
float DropStat(DropAttack* drop, const char* stat) { return unit_parts::UnitStat(drop->boss, drop->unit, stat); }

TavixEngine::Vector3 PlayerAt(DropAttack* drop)
{
    return player_lookups::TransformOf(player_lookups::Need(drop->player))->GetPosition();
}

void PlayDropClip(DropAttack* drop, const char* clip)
{
    player_lookups::Need(drop->sprite)->PlayClipNamed(ravlex::StringNew(clip));
}

void PlayFallSound(DropAttack* drop)
{
    player_lookups::Need(drop->soundPlayer)
        ->PlaySoundAt(ravlex::StringNew(names::kDropFallSound), player_lookups::TransformOf(drop), false,
                      kDropSoundVolume, kDropSoundPitch);
}

// The key comes from the landing height, not the current one, so the unit keeps one depth for the
// whole fall. A targetY of 120.7 gives 70.7, cut to 70.
void FixDropKey(DropAttack* drop)
{
    DepthSortItem* depth = Own<DepthSortItem>(drop);
    depth->SetFixedKey(true, std::trunc(drop->targetY - kDropKeyBelowTarget));
    depth->SetApplyDepth(true);
}

// The shadow on the landing height under the unit.
void PlaceDropShadow(DropAttack* drop)
{
    unit_parts::ShowRendererOf(player_lookups::Need(drop->shadow), true);
    const float unitHeight = player_lookups::TransformOf(drop)->GetPosition().y;
    // The offset is local to the unit, so the unit's own height is taken off. With the unit at 400
    // and targetY 100 it is 100 - 45 - 400 = -345, which puts the shadow at 55 under an unscaled
    // unit.
    player_lookups::TransformOf(drop->shadow)
        ->SetLocalPosition({kDropShadowX, drop->targetY - kDropShadowBelowTarget - unitHeight, kDropShadowZ});
}

void TeleportAbovePlayer(DropAttack* drop)
{
    player_lookups::TransformOf(drop)->SetPosition({PlayerAt(drop).x, drop->targetY + kDropReappearAbove, 0});
}

void DropLandClipDone(ravlex::Object* target, sp2dAnimatedSprite* clipSprite, int32_t)
{
    static_cast<DropAttack*>(target)->OnLandClipDone(clipSprite);
}

} // namespace

void DropAttack::Awake() { Own<DepthSortItem>(this)->SetApplyDepth(false); }

void DropAttack::Init()
{
    auto* sprites = unit_parts::ChildSprites(this);
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        TavixEngine::Component* child = (*sprites)[i];
        const std::string name = unit_parts::NameOf(child);
        if (name == names::kDropSpriteChildName)
            sprite = unit_parts::AnimatedSprite(child);
        else if (name == names::kDropExtraChildName)
            extra = unit_parts::AnimatedSprite(child);
        else if (name == names::kDropShadowChildName)
            shadow = AsClass<sp2dSprite>(child);
    }
    unit = Own<BossUnit>(this);
    player = player_lookups::TransformOfObject(TavixEngine::GameObject::Find(ravlex::StringNew(names::kPlayerObjectName)));
    boss = unit_parts::BossController();
    if (tracksPlayer) {
        // Outside the wave this height is kept from spawn to landing, and only x is read again
        // when the unit reappears. A player at 90 gives 100.
        targetY = PlayerAt(this).y + kDropAbovePlayer;
    } else {
        targetY = fixedTargetY;
        waiting = false;
    }
    // A tracking unit's shadow stays hidden until PlaceDropShadow, because its landing x is not
    // known yet.
    unit_parts::ShowRendererOf(player_lookups::Need(shadow), !tracksPlayer);
    if (IsVariantA(this)) {
        holdTime = DropStat(this, names::kStatDelay);
        unit_parts::ShowRendererOf(player_lookups::Need(extra), false);
    }
    landed = false;
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    if (boss->IsWavePhaseCurrent()) {
        // This overrides the false set above for a fixed target. The countdown uses the dropDelay
        // already in the field, as only the other branch reads the stat.
        waiting = true;
        if (IsVariantB(this))
            PlayFallSound(this);
    } else {
        dropDelay = DropStat(this, names::kStatDropDelay);
    }
    player_lookups::Need(sprite)->PlayDefaultClip();
}

void DropAttack::OnSpawned()
{
    Init();
    // In the attack phase depth stays off until Detach fixes the key. Otherwise the key is fixed
    // now, which needs the targetY that Init has just set.
    if (boss->IsAttackPhaseCurrent()) {
        Own<DepthSortItem>(this)->SetApplyDepth(false);
    } else {
        FixDropKey(this);
        PlayDropClip(this, names::kDropWordB);
    }
}

void DropAttack::OnDespawned()
{
    verticalSpeed = 0;
    restDelay = kDropRestDelay;
    holdTime = kDropHoldTime;
    landed = false;
    unit_parts::ShowRendererOf(player_lookups::Need(shadow), false);
    if (player_lookups::Need(unit)->kind == kDropKindHeavy) {
        unit_parts::ShowRendererOf(player_lookups::Need(extra), true);
        PlayDropClip(this, names::kDropResetClipKindSix);
        // The countdown runs dropDelay below zero and Init does not read it in the wave, so it is
        // renewed here.
        dropDelay = DropStat(this, names::kStatDropDelay);
    } else {
        PlayDropClip(this, player_lookups::Need(boss)->IsAttackPhaseCurrent() ? names::kDropResetClipAttack
                                                                               : names::kDropWordB);
    }
    struck = false;
    waiting = false;
    // Tracking is the default for the next use; a fixed fall needs tracksPlayer cleared and
    // fixedTargetY set before Init reads them.
    tracksPlayer = true;
    // A delayed call left pending would otherwise change the clip or parent of a unit already put
    // away.
    CancelInvoke(ravlex::StringNew(names::kDropRefreshMethod));
    CancelInvoke(ravlex::StringNew(names::kDropDetachMethod));
}

void DropAttack::Launch()
{
    Invoke(ravlex::StringNew(names::kDropDetachMethod), kDropDetachSeconds);
    verticalSpeed = DropStat(this, names::kStatSpeed);
    if (tracksPlayer)
        return;
    // A speed stat of 500 sends a tracking unit up at 500 and a fixed one down at -500, so the
    // fixed one needs no turn.
    verticalSpeed = -verticalSpeed;
    PlaceDropShadow(this);
    if (IsVariantA(this))
        unit_parts::ShowRendererOf(player_lookups::Need(extra), true);
    else
        PlayDropClip(this, names::kDropWordB);
}

void DropAttack::Detach()
{
    player_lookups::TransformOf(this)->AssignParent(nullptr);
    FixDropKey(this);
}

void DropAttack::Update()
{
    if (paused)
        return;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    if (landed) {
        holdTimer -= frameSeconds;
        // The delay has to drop below zero; at exactly zero the unit still holds for another
        // frame.
        if (holdTimer >= 0)
            return;
        // The strike point takes the sprite's x but the sort key as its height, so the distance is
        // measured on the depth scale.
        const TavixEngine::Vector3 at{player_lookups::TransformOf(player_lookups::Need(sprite))->GetPosition().x,
                                      Own<DepthSortItem>(this)->GetSortKey(), 0};
        unit_parts::StrikePlayerWithin(this, unit_parts::PlayerFoot(), at, kDropStrikeRadius);
        boss->ComboMiss(unit->GetGroupNumber(), unit->GetSerial());
        Finish();
        return;
    }
    TavixEngine::Transform* transform = player_lookups::TransformOf(this);
    if (waiting) {
        dropDelay -= frameSeconds;
        if (dropDelay < 0) {
            waiting = false;
            if (boss->IsWavePhaseCurrent() && tracksPlayer) {
                TeleportAbovePlayer(this);
                // Launch left a tracking unit with an upward speed, and this flip starts its fall.
                // A fixed unit already points down and must not be flipped.
                verticalSpeed = -verticalSpeed;
                // The teleport used the earlier landing height; the refreshed one applies to the
                // shadow and the landing test that follow.
                targetY = PlayerAt(this).y + kDropAbovePlayer;
                if (IsVariantB(this))
                    PlayFallSound(this);
            }
            PlaceDropShadow(this);
        }
    } else {
        const float step = verticalSpeed * frameSeconds;
        transform->MoveByLocal({0, step, 0});
        // The opposite step cancels the unit's movement, so the shadow stays on the landing spot:
        // the unit goes down 5, the shadow up 5 within it.
        player_lookups::TransformOf(player_lookups::Need(shadow))->MoveByLocal({0, -step, 0});
    }
    // With targetY 100 the unit reappears at 400, below the turn height, so this does not fire
    // again on the way down. That holds for landing heights up to 250.
    if (!boss->IsWavePhaseCurrent() && transform->GetPosition().y > kDropTurnHeight && tracksPlayer) {
        verticalSpeed = -verticalSpeed;
        if (IsVariantA(this)) {
            // Variant A hangs at the reappearance height until dropDelay runs out, then falls with
            // the speed already reversed.
            waiting = true;
            unit_parts::ShowRendererOf(player_lookups::Need(extra), true);
        } else {
            PlayDropClip(this, names::kDropWordB);
        }
        TeleportAbovePlayer(this);
        PlaceDropShadow(this);
    }
    TavixEngine::Vector3 position = transform->GetPosition();
    // The speed test keeps a unit that starts below targetY from landing while it rises. An
    // overshoot is snapped back: from 103 a step of -10 gives 93, and the unit is set to 100.
    if (position.y < targetY && verticalSpeed < 0) {
        landed = true;
        unit_parts::ShowRendererOf(shadow, false);
        position.y = targetY;
        transform->SetPosition(position);
        sprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &DropLandClipDone);
        PlayDropClip(this, names::kDropLandClip);
        // OnLandClipDone restarts this timer. With a hold of 2 and a land clip of 0.5 seconds, the
        // unit finishes about 2.5 seconds after landing.
        holdTimer = holdTime;
        if (IsVariantA(this)) {
            auto* animation = AsClass<TavixEngine::Animation>(player_lookups::Need(extra)->get_animation());
            player_lookups::Need(animation)->PlayNamed(ravlex::StringNew(names::kDropExtraLandClip));
        } else if (IsVariantB(this)) {
            Finish();
        }
    }
}

void DropAttack::OnLandClipDone(sp2dAnimatedSprite*)
{
    sp2dAnimatedSprite* own = player_lookups::Need(sprite);
    // Cleared before the next clip starts, so that clip's completion cannot run this handler
    // again.
    own->onCompleted = nullptr;
    // Its first frame stays shown.
    PlayDropClip(this, names::kDropRestClip);
    own->StopAnimation();
    Invoke(ravlex::StringNew(names::kDropRefreshMethod), restDelay);
    holdTimer = holdTime;
}

// Runs restDelay after the land clip and, unlike the steps that freeze a first frame, leaves the
// chosen clip playing.
void DropAttack::RefreshRestClip() { PlayDropClip(this, struck ? names::kDropStruckClip : names::kDropRestClip); }

void DropAttack::OnStruck()
{
    // Read before the new clip starts, since playing it would change the answer. A frozen unit
    // stays frozen on the struck clip's first frame, and a moving one keeps moving.
    const bool wasAnimating = player_lookups::Need(sprite)->get_IsAnimating();
    PlayDropClip(this, names::kDropStruckClip);
    if (!wasAnimating)
        sprite->StopAnimation();
    struck = true;
}

bool DropAttack::IsStruck() { return struck; }

// Turns false once OnStruck has switched the clip, and is false when no clip is active.
bool DropAttack::IsShowingRestClip()
{
    sp2dClipRecord* clip = player_lookups::Need(sprite)->ActiveClip();
    return clip != nullptr && ravlex::StringToUtf8(clip->clipName) == names::kDropRestClip;
}

void DropAttack::Finish()
{
    // The position is taken before the unit goes back to the pool; at height 100 the effect
    // appears at 90.
    const TavixEngine::Vector3 at = player_lookups::TransformOf(this)->GetPosition();
    unit_parts::PlaceEffect(strikeEffectPrefab, {at.x, at.y - kDropEffectBelow, at.z});
    CancelInvoke(ravlex::StringNew(names::kDropRefreshMethod));
    ObjectPool::Despawn(player_lookups::ObjectOf(this));
}

// The flag stops Update at its first line, so the fall, dropDelay and holdTimer all keep their
// values until Resume.
void DropAttack::Pause()
{
    paused = true;
    player_lookups::Need(sprite)->HoldAnimation();
    // The extra sprite is optional here, while the main sprite is required.
    if (TavixEngine::Alive(extra))
        extra->HoldAnimation();
}

void DropAttack::Resume()
{
    paused = false;
    player_lookups::Need(sprite)->ContinueAnimation();
    if (TavixEngine::Alive(extra))
        extra->ContinueAnimation();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::DropAttack, "Assembly-CSharp.dll", "TavixGame", "DropAttack")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sprite, extra, shadow, unit, player, boss, targetY, landed, verticalSpeed, restDelay, holdTime, waiting, holdTimer, strikeEffectPrefab, paused, struck, soundPlayer, tracksPlayer, fixedTargetY, dropDelay);
    RAVLEX_METHODS(Awake, Init, OnSpawned, OnDespawned, Launch, Detach, Update, OnLandClipDone, RefreshRestClip, OnStruck, IsStruck, IsShowingRestClip, Finish, Pause, Resume);
}
