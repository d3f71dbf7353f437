// GroundTrap: hidden for its appear time, then shown and waiting for the player's trigger at its level; once stepped
// on it strikes after its arming delay (the effect and the removal every time, the damage only within 25 units), or
// withdraws when nobody came and goes back to its pool at the clip's end. Its overlay's clips carry the current stage
// dressing's name.
#include "game/fight/GroundTrap.h"

#include "game/fight/FightController.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/UnitKindParts.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

namespace game {

namespace {

constexpr float kTrapAppearSeconds = 2.0f;
// Init gives this same key to each trap through SetFixedKey, in place of one worked out per trap.
constexpr float kTrapSortKey = -5.0f;
// Strictly within this many sort-key units of the player is the player's level.
constexpr float kTrapLevelBand = 18.0f;
constexpr float kTrapStrikeRadius = 25.0f;
// Once withdrawing, the wait is out of reach.
constexpr float kTrapWithdrawnWait = 99.9f;
const TavixEngine::Vector3 kTrapEffectOffset{2, 32, 0};

using unit_parts::Own;

// The completion handler takes a plain function and a target object, so this one passes the call
// on to the member. The cast is unchecked: it holds because Update creates the handler with the
// trap itself as target.
void TrapWithdrawClipDone(ravlex::Object* target, sp2dAnimatedSprite* clipSprite, int32_t)
{
    static_cast<GroundTrap*>(target)->OnWithdrawClipDone(clipSprite);
}

// Needs boss, which Awake fills in. Init and ResetTimers both call it, so a trap coming back from
// the pool starts with full timers, not the spent ones.
void ReadTrapTimers(GroundTrap* trap)
{
    BossUnit* unit = Own<BossUnit>(trap);
    trap->armDelay = unit_parts::UnitStat(trap->boss, unit, names::kStatDelay);
    trap->waitTimer = unit_parts::UnitStat(trap->boss, unit, names::kStatDuration);
}

// Both sprites change clip together, so the two layers stay in the same phase. The dressing's name
// is looked up on each call, so a changed dressing shows from the next clip on.
void PlayTrapClips(GroundTrap* trap, const char* ownClip, const char* themeSuffix)
{
    player_lookups::Need(trap->sprite)->PlayClipNamed(ravlex::StringNew(ownClip));
    ravlex::String* dressing =
        unit_parts::OnNamed<StageDressingSelector>(names::kStageSelectorObjectName)->GetCurrentName();
    player_lookups::Need(trap->overlay)->PlayClipNamed(GroundTrap::ThemedClipName(dressing, themeSuffix));
}

} // namespace

// Raises only the first letter and leaves the rest as it is: "iceCave" gives the pool name, then
// "IceCave", then the suffix. A null or empty name skips the substring calls, which need at least
// one character, and is joined unchanged.
ravlex::String* GroundTrap::ThemedClipName(ravlex::String* dressingName, const char* suffix)
{
    ravlex::String* theme = dressingName;
    if (dressingName != nullptr && dressingName->Length() > 0)
        theme = ravlex::StringConcat(ravlex::StringToUpperInvariant(ravlex::StringSubstring(dressingName, 0, 1)),
                                     ravlex::StringSubstring(dressingName, 1));
    return ravlex::StringConcat(
        {ravlex::StringNew(names::kPeriodicPoolName), theme, ravlex::StringNew(suffix)});
}

void GroundTrap::Awake() { boss = unit_parts::BossController(); }

void GroundTrap::Init()
{
    ReadTrapTimers(this);
    auto* sprites = unit_parts::ChildSprites(this);
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        TavixEngine::Component* child = (*sprites)[i];
        const std::string name = unit_parts::NameOf(child);
        if (name == names::kMainSpriteChildName)
            sprite = unit_parts::AnimatedSprite(child);
        else if (name == names::kTrapOverlayChildName)
            overlay = unit_parts::AnimatedSprite(child);
    }
    Own<DepthSortItem>(this)->SetFixedKey(false, kTrapSortKey);
    // Both stay hidden until Update's appear phase ends. Need is applied here because the loop
    // above leaves a sprite unset when no child has its name.
    unit_parts::ShowRendererOf(player_lookups::Need(sprite), false);
    unit_parts::ShowRendererOf(player_lookups::Need(overlay), false);
    paused = false;
    BossUnit* unit = Own<BossUnit>(this);
    unit->idle = false;
    Own<SpawnValueCarrier>(this)->SetFloatValue(unit_parts::UnitStat(boss, unit, names::kStatDamage));
}

void GroundTrap::ResetTimers()
{
    if (TavixEngine::Alive(sprite)) {
        // Left in place, the withdraw callback would fire at the end of a later clip on the reused
        // sprite and despawn the trap in the middle of its next use.
        sprite->onCompleted = nullptr;
        sprite->StopAnimation();
    }
    ReadTrapTimers(this);
    appearTimer = kTrapAppearSeconds;
    appeared = false;
    triggered = false;
}

// The callback and the clip are let go in ResetTimers, as the despawn asks.
void GroundTrap::OnDespawned() { ResetTimers(); }

void GroundTrap::OnTriggerEnter(TavixEngine::Collider* other)
{
    if (unit_parts::NameOf(player_lookups::Need(other)) != names::kPlayerTriggerName || !IsPlayerLevel())
        return;
    triggered = true;
    PlayTrapClips(this, names::kTrapTriggerClip, names::kTrapTriggerSuffix);
}

// Both bounds are strict: with a trap key of 10, a player key of 27 is on the level, while 28 or
// -8 is not.
bool GroundTrap::IsPlayerLevel()
{
    const float k = unit_parts::OnNamed<DepthSortItem>(names::kPlayerObjectName)->GetSortKey();
    const float t = Own<DepthSortItem>(this)->GetSortKey();
    return k - kTrapLevelBand < t && t < k + kTrapLevelBand;
}

void GroundTrap::Despawn()
{
    auto* first = AsClass<TavixEngine::Renderer>(GetComponentInChildrenOfType(TypeOf<TavixEngine::Renderer>()));
    player_lookups::Need(first)->set_enabled(false);
    ObjectPool::Despawn(player_lookups::ObjectOf(this));
}

void GroundTrap::OnWithdrawClipDone(sp2dAnimatedSprite*) { Despawn(); }

// The flag stops all the countdowns in Update. Holding the clip matters too, since a withdraw clip
// that ran to its end would despawn the trap during the pause.
void GroundTrap::Pause()
{
    paused = true;
    player_lookups::Need(sprite)->HoldAnimation();
}

void GroundTrap::Resume()
{
    paused = false;
    player_lookups::Need(sprite)->ContinueAnimation();
}

// Runs one phase per frame: appearing, then armed or waiting. The early returns keep a frame's
// time from being counted in two phases.
void GroundTrap::Update()
{
    if (paused)
        return;
    const float frameSeconds = TavixEngine::Time::get_deltaTime();
    if (!appeared) {
        appearTimer -= frameSeconds;
        // The timer must fall below zero, not just reach it: with frames of 0.5 seconds, 2.0 is at
        // 0 after the fourth frame and the trap shows on the fifth.
        if (appearTimer < 0) {
            PlayTrapClips(this, names::kTrapAppearClip, names::kTrapAppearSuffix);
            unit_parts::ShowRendererOf(sprite, true);
            unit_parts::ShowRendererOf(overlay, true);
            appeared = true;
        }
        return;
    }
    if (triggered) {
        armDelay -= frameSeconds;
        if (armDelay < 0) {
            const TavixEngine::Vector3 at = player_lookups::TransformOf(player_lookups::Need(sprite))->GetPosition();
            unit_parts::StrikePlayerWithin(this, unit_parts::PlayerFoot(), at, kTrapStrikeRadius);
            // The effect is placed from the trap object, while the strike distance is measured
            // from the sprite. An object at (100, 50, 0) gets its effect at (102, 82, 0).
            const TavixEngine::Vector3 own = player_lookups::TransformOf(this)->GetPosition();
            unit_parts::PlaceEffect(strikeEffectPrefab, {own.x + kTrapEffectOffset.x, own.y + kTrapEffectOffset.y,
                                                         own.z + kTrapEffectOffset.z});
            Despawn();
            // Clears triggered and appeared, so a further Update cannot strike a second time with
            // the spent delay.
            ResetTimers();
        }
        return;
    }
    waitTimer -= frameSeconds;
    if (waitTimer < 0) {
        PlayTrapClips(this, names::kTrapWithdrawClip, names::kTrapWithdrawSuffix);
        // Without the large value the next frame would enter this branch again and restart the
        // withdraw clip, which would then never reach its end.
        waitTimer = kTrapWithdrawnWait;
        // Set only for this clip, so the ends of the appear and trigger clips don't send the trap
        // to the pool.
        sprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &TrapWithdrawClipDone);
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GroundTrap, "Assembly-CSharp.dll", "TavixGame", "GroundTrap")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(appearTimer, armDelay, waitTimer, boss, strikeEffectPrefab, appeared, sprite, overlay, paused, triggered);
    RAVLEX_METHODS(Awake, Init, ResetTimers, OnDespawned, OnTriggerEnter, IsPlayerLevel, Despawn, OnWithdrawClipDone, Pause, Resume, Update);
}
