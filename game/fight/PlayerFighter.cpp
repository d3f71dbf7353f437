// PlayerFighter: health, defence and the shield, the lanes and the tweened moves, the hurt, stun, death and revive
// sequences, the power glow and the powers' bar.
#include "game/fight/PlayerFighter.h"

#include "game/fight/FightResults.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerLookups.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/SpawnValueCarrier.h"
#include "game/fight/TouchZones.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/ObjectPool.h"
#include "game/services/PrefsStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace game {

using namespace player_lookups;

// Helpers named apart: the build joins several of the folder's files into one unit.
namespace {

// Holds the player's fight state and runs its timed sequences. Start finds the sprites, glows,
// shield and bar and applies boosts; Configure then takes the rank record and derives health,
// defence and attack damage from it. TakeHit is the hub for damage: it spends the shield first,
// then lowers health and leads to the hurt blink or to Die, which Revive later undoes. Sequences
// end through Invoke timers, tween completions or the sprite's completion handler, and these hand
// back what the start took away: the mover, the busy flag or canAct.
ravlex::String* FighterText(const char* text)
{
    return ravlex::StringNew(text);
}







PrefsStore* FighterPrefs()
{
    return Need(GameServices::Instance()->GetOrCreateManager<PrefsStore>());
}

// The base value times the boost's stat when the boost of that slot is owned.
float FighterBoosted(float value, const char* slot)
{
    // Without the boost the value comes back unchanged. With it, a value of 100 and a stat of 1.5
    // give 150.
    if (!FighterPrefs()->GetSlotFlag(FighterText(names::kPrefBoostSlots), FighterText(slot)))
        return value;
    ItemCatalog* catalog = Need(GameServices::Instance()->GetOrCreateManager<ItemCatalog>());
    return value * catalog->GetStatValue(FighterText(slot));
}

// The lanes' x by screen class: right, then left.
struct FighterLanes {
    float right;
    float left;
};
// Screen classes 4 and 3 have lanes of their own; any other value gets the default pair. In each
// pair the middle, 240, lies between left and right, which the switch move relies on.
FighterLanes FighterLanesOf(int32_t screenClass)
{
    switch (screenClass) {
    case 4: return {290, 60};
    case 3: return {380, 95};
    default: return {270, 80};
    }
}
constexpr float kFighterLaneMiddle = 240;

// A relative move along x on the linear ease; a completion method on the player object when given.
void FighterTweenX(TavixEngine::GameObject* player, float dx, float seconds, const char* completion)
{
    // The array holds names and values in turn, so its length must match the pairs written below:
    // one pair for the move, two more when a completion is wanted.
    auto* items = ravlex::NewArray<ravlex::Object*>(completion != nullptr ? 6 : 2);
    (*items)[0] = FighterText(TweenText::ArgX);
    (*items)[1] = ravlex::BoxValue(dx);
    if (completion != nullptr) {
        (*items)[2] = FighterText(TweenText::ArgOnComplete);
        (*items)[3] = FighterText(completion);
        (*items)[4] = FighterText(TweenText::kOnCompleteTarget.text);
        (*items)[5] = player;
    }
    // Duration and ease are added to the finished table, since they apply with or without a
    // completion.
    TweenEngine::Table* args = TweenEngine::MakeArgs(items);
    args->set_Item(FighterText(TweenText::ArgDuration), ravlex::BoxValue(seconds));
    args->set_Item(FighterText(TweenText::ArgEase), ravlex::BoxValue(EaseKind::Linear));
    TweenEngine::TweenPositionAdd(player, args);
}

// White leaves the sprites' own colours alone, so only the transparency changes, and both halves
// of the shield fade together.
void FighterSetShieldAlpha(PlayerFighter* fighter, float alpha)
{
    for (TavixEngine::Renderer* shield : {fighter->shieldSpriteA, fighter->shieldSpriteB}) {
        auto* sprite = Need(ComponentOn<sp2dBaseSprite>(ObjectOf(Need(shield))));
        sprite->ChangeColor(TavixEngine::Color{1, 1, 1, alpha});
    }
}

// The unchecked cast holds because Die creates this handler with the PlayerFighter itself as
// target; FighterOnReviveDone relies on the same in Revive.
void FighterOnSequenceDone(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t clipIndex)
{
    static_cast<PlayerFighter*>(target)->OnSequenceDone(sprite, clipIndex);
}

void FighterOnReviveDone(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t clipIndex)
{
    static_cast<PlayerFighter*>(target)->OnReviveDone(sprite, clipIndex);
}

} // namespace

void PlayerFighter::Start()
{
    soundPlayer = GameServices::Instance()->GetSoundPlayer();
    leftZone = ComponentOn<LeftTouchZone>(TavixEngine::GameObject::Find(FighterText(names::kTouchControlsObjectName)));
    animation = ComponentOn<TavixEngine::Animation>(ObjectOf(this));
    animSprite = ComponentOn<sp2dAnimatedSprite>(ChildOrNamed(this, names::kFighterSpriteObjectName));
    powerGlowA = RendererOf(ChildOrNamed(this, names::kPowerGlowAObjectName));
    powerGlowB = RendererOf(ChildOrNamed(this, names::kPowerGlowBObjectName));
    shieldSpriteA = RendererOf(ChildOrNamed(this, names::kShieldAObjectName));
    shieldSpriteB = RendererOf(ChildOrNamed(this, names::kShieldBObjectName));
    effectAnimation =
        ComponentOn<TavixEngine::Animation>(ChildOrNamed(this, names::kFighterEffectObjectName));
    bar = ComponentOn<sp2dSlicedSprite>(ChildOrNamed(this, names::kBarFillObjectName));
    barFrame = ChildOrNamed(this, names::kBarFrameObjectName);
    // The boosts are multiplied into the fields themselves, so running Start twice on one object
    // would apply them twice.
    shieldStrength = FighterBoosted(shieldStrength, names::kSlotName0);
    powerEffectTime = FighterBoosted(powerEffectTime, names::kSlotName1);
}

// The record must be stored first, since GetRankStat reads it. Health is multiplied up in place: a
// base of 100, a rank stat of 1.5 and a boost of 1.2 give 180, and a second call would start from
// 180 instead of 100.
void PlayerFighter::Configure(PlayerRankProgress* record)
{
    rankProgress = record;
    maxHealth *= GetRankStat(FighterText(names::kStatRankValue));
    maxHealth = FighterBoosted(maxHealth, names::kSlotName2);
    // Taken after both factors, so the fight starts with a full bar.
    health = maxHealth;
    defence = GetRankStat(FighterText(names::kItemUpgradeB));
    const float damage = FighterBoosted(GetRankStat(FighterText(names::kItemUpgradeA)), names::kSlotName3);
    // The damage is left on the object of the name PlayerAttack uses for its hit box, not on the
    // player.
    auto* carrier = Need(ComponentOn<SpawnValueCarrier>(
        TavixEngine::GameObject::Find(FighterText(names::kHitNameExempt))));
    carrier->SetFloatValue(damage);
    carrier->SetIntValue(1);
}

void PlayerFighter::MoveToSide(ravlex::String* direction)
{
    // The mover is off while the tween runs, so that the two do not both set the position;
    // OnMoveDone turns it on again.
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(false);
    const FighterLanes lanes = FighterLanesOf(GameServices::Instance()->GetScreenClass());
    // The tween is relative, so the target lane is turned into a distance. On the default lanes, a
    // switch from x 270 is past the middle and gives 80 - 270 = -190; from x 80 it gives +190.
    const float x = TransformOf(this)->GetPosition().x;
    const std::string word = direction != nullptr ? ravlex::StringToUtf8(direction) : std::string();
    // A null or unknown word leaves 0. The tween is still started then, because its completion is
    // what gives the mover back.
    float dx = 0;
    if (word == names::kMoveRight)
        dx = lanes.right - x;
    else if (word == names::kMoveLeft)
        dx = lanes.left - x;
    else if (word == names::kMoveSwitch)
        dx = x >= kFighterLaneMiddle ? lanes.left - x : lanes.right - x;
    FighterTweenX(ObjectOf(this), dx, 0.15f, names::kMoveDoneMethod);
    // Until the tutorial is marked done, it is told of each move so that it can follow the
    // player's steps.
    if (!FighterPrefs()->GetBool(FighterText(names::kPrefTutorialDone))) {
        FightTutorial* tutorial = ComponentOn<FightTutorial>(
            TavixEngine::GameObject::Find(FighterText(names::kGameFlowObjectName)));
        Need(tutorial)->OnLeftZoneMove();
    }
}

void PlayerFighter::OnMoveDone()
{
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(true);
}

// The distance is taken as given and not held within the lanes, so the caller chooses one that
// keeps the player in the field.
void PlayerFighter::KnockBack(float dx)
{
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(false);
    FighterTweenX(ObjectOf(this), dx, 0.4f, names::kMoveDoneMethod);
}

// Works through the shield, then health. An unshielded hit is divided by the defence: damage 20
// against a defence of 2 costs 10 health.
void PlayerFighter::TakeHit(float damage)
{
    if (shieldActive) {
        // A shielded hit costs one point whatever its damage. With a strength of 3, the alpha goes
        // to 2/3, 1/3 and 0, and the third hit drops the shield.
        shieldRemaining -= 1;
        FighterSetShieldAlpha(this, shieldRemaining / shieldStrength);
        if (shieldRemaining <= 0)
            DropShield();
        // The fighter is busy for a second even though no health was lost; the return keeps the
        // hit from reaching health or the hurt clip.
        busy = true;
        Invoke(FighterText("ClearBusy"), 1.0f);
        return;
    }
    // A dead fighter has nothing left to lose: a second death would slide it on and restart its clip.
    if (health <= 0)
        return;
    // The armour's levels are divisors from 1 up; a defence of 0 (damaged data) would make every hit a death.
    health -= damage / (defence > 0 ? defence : 1.0f);
    // The hurt or death clip is about to replace any attack clip, so the attack's box is cleared
    // before it can touch anything more.
    Need(ComponentOn<PlayerAttack>(ObjectOf(this)))->ResetHitBox();
    if (health > 0) {
        Need(animSprite)->PlayClipNamed(FighterText(names::kHurtClip));
        StartHurt();
    } else {
        Die();
    }
}

// Restores a fifth of the maximum and stops at the maximum: with 100, a health of 50 becomes 70
// and one of 90 becomes 100.
void PlayerFighter::Heal()
{
    health = std::min(maxHealth, health + 0.2f * maxHealth);
}

void PlayerFighter::RaiseShield()
{
    Need(shieldSpriteA)->set_enabled(true);
    Need(shieldSpriteB)->set_enabled(true);
    // Earlier hits may have faded the sprites, so full alpha is restored along with the full
    // count. Raising a shield that is already up simply refills it.
    FighterSetShieldAlpha(this, 1);
    shieldRemaining = shieldStrength;
    shieldActive = true;
}

void PlayerFighter::DropShield()
{
    Need(shieldSpriteA)->set_enabled(false);
    Need(shieldSpriteB)->set_enabled(false);
    Need(soundPlayer)->PlaySoundAtAnchor(FighterText(names::kShieldDownSound), false, 1.0f);
    // This is the same Animation component that plays the hurt blink.
    Need(animation)->Stop();
    shieldActive = false;
}

void PlayerFighter::StartPowerEffect()
{
    // A second call while the glow is on neither extends it nor queues another stop, so the first
    // timer decides when it ends.
    if (powerEffectOn)
        return;
    powerEffectOn = true;
    Need(powerGlowA)->set_enabled(true);
    Need(powerGlowB)->set_enabled(true);
    Invoke(FighterText("StopPowerEffect"), powerEffectTime);
    Need(soundPlayer)->PlaySoundAt(FighterText(names::kPowerEffectSound), TransformOf(this), false, 1.0f,
                                          1.0f);
}

void PlayerFighter::StopPowerEffect()
{
    Need(powerGlowA)->set_enabled(false);
    Need(powerGlowB)->set_enabled(false);
    powerEffectOn = false;
}

// Stops a living fighter from acting for a second: PlayerAttack::Attack refuses while canAct is
// false, and EnableCanAct lifts it by timer.
void PlayerFighter::Stun()
{
    if (!(health > 0))
        return;
    canAct = false;
    Need(animSprite)->PlayClipNamed(FighterText(names::kStunClip));
    Need(soundPlayer)->PlaySoundAtAnchor(FighterText(names::kStunSound), false, 1.0f);
    Invoke(FighterText("EnableCanAct"), 1.0f);
    // The effect is placed where the player stands now and is not moved along by this code.
    TavixEngine::GameObject* effect = Need(ObjectPool::Spawn(Need(stunEffectPrefab)));
    Need(AsClass<TavixEngine::Transform>(effect->get_transform()))->SetPosition(TransformOf(this)->GetPosition());
}

// Reverses Die: touch zone on, health full, and the mover off until the revive clip completes. The
// hurt box that Die disabled is not touched in this body; EnableHurtBox turns it on.
void PlayerFighter::Revive()
{
    Need(ComponentOn<LeftTouchZone>(TavixEngine::GameObject::Find(FighterText(names::kTouchControlsObjectName))))
        ->SetEnabled(true);
    health = maxHealth;
    sp2dAnimatedSprite* sprite = Need(animSprite);
    sprite->PlayClipNamed(FighterText(names::kReviveClip));
    // Replaces whatever handler the death clip left, so one completion handler is in force at a
    // time.
    sprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &FighterOnReviveDone);
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(false);
    Need(soundPlayer)->PlaySoundAtAnchor(FighterText(names::kReviveSound), false, 1.0f);
    Invoke(FighterText(names::kReviveFollowUpA), 1.0f);
    Invoke(FighterText(names::kReviveFollowUpB), 1.0f);
}

void PlayerFighter::Die()
{
    // Touch input goes first and stays off until Revive, even though OnSequenceDone gives the
    // mover back when the death clip ends.
    Need(leftZone)->SetEnabled(false);
    sp2dAnimatedSprite* sprite = Need(animSprite);
    sprite->StopAnimation();
    sprite->PlayClipNamed(FighterText(names::kDeathClip));
    sprite->onCompleted = sp2dAnimationCompletedHandler::Create(this, &FighterOnSequenceDone);
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(false);
    TavixEngine::GameObject* hurtBox = Need(ChildOrNamed(this, names::kHurtBoxName));
    // With this collider off, nothing can touch the hurt box while the death plays out.
    Need(AsClass<TavixEngine::Collider>(hurtBox->get_collider()))->set_enabled(false);
    Invoke(FighterText(names::kDeathFollowUpMethod), 0.3f);
    // Slides the body 50 to the left over a second. No completion is passed, since the clip's own
    // handler gives back the mover.
    FighterTweenX(ObjectOf(this), -50, 1.0f, nullptr);
}

// TakeHit calls this after a hit that the fighter survives; EndHurt closes it a second later.
void PlayerFighter::StartHurt()
{
    Need(animation)->PlayNamed(FighterText(names::kHurtBlinkClip));
    Invoke(FighterText("EndHurt"), 1.0f);
    busy = true;
}

void PlayerFighter::EndHurt()
{
    // The blink steps the fighter sprite's renderer: the player object draws nothing of its own.
    Need(RendererOf(ObjectOf(Need(animSprite))))->set_enabled(true);
    // A blink halted in its hidden phase would leave the fighter unseen, which is why the renderer
    // is switched on as well as the clip stopped.
    Need(animation)->Stop();
    busy = false;
}

// Sets no timer, so the flag stays until ClearBusy or EndHurt runs. A timer queued by an earlier
// hit clears it too, because all of them share the one flag.
void PlayerFighter::SetBusy()
{
    busy = true;
}

void PlayerFighter::ClearBusy()
{
    busy = false;
}

void PlayerFighter::EnableHurtBox()
{
    TavixEngine::GameObject* hurtBox = Need(ChildOrNamed(this, names::kHurtBoxName));
    Need(AsClass<TavixEngine::Collider>(hurtBox->get_collider()))->set_enabled(true);
}

void PlayerFighter::PlayEffectAnimation()
{
    Need(effectAnimation)->PlayNamed(FighterText(names::kFighterEffectClip));
}

void PlayerFighter::PlayFighterSound()
{
    Need(soundPlayer)->PlaySoundAtAnchor(FighterText(names::kFighterSound), false, 1.0f);
}

void PlayerFighter::PlayClip(ravlex::String* name)
{
    Need(animSprite)->PlayClipNamed(name);
}

// The position is local and is not put back afterwards, so a later PlayClip plays at the same
// place.
void PlayerFighter::PlayClipAt(ravlex::String* name, float x, float y, float z)
{
    TransformOf(Need(animSprite))->SetLocalPosition({x, y, z});
    animSprite->PlayClipNamed(name);
}

void PlayerFighter::ShowSprite()
{
    Need(RendererOf(ObjectOf(Need(animSprite))))->set_enabled(true);
}

// Hides the drawing alone; colliders and timers carry on. EndHurt shows the sprite again, so
// hiding it during a blink does not last.
void PlayerFighter::HideSprite()
{
    Need(RendererOf(ObjectOf(Need(animSprite))))->set_enabled(false);
}

void PlayerFighter::ShowBar(float max)
{
    // Must be stored before SetBar, which divides by it; the bar therefore opens at a scale of 1.
    barMax = max;
    Need(RendererOf(ObjectOf(Need(bar))))->set_enabled(true);
    Need(RendererOf(Need(barFrame)))->set_enabled(true);
    SetBar(max);
}

// The fill's x scale is the share of barMax: 5 of 20 gives 0.25. The share is not clamped, so a
// value of 30 would stretch the fill to 1.5; callers keep it between 0 and the maximum.
void PlayerFighter::SetBar(float value)
{
    TavixEngine::Transform* fill = TransformOf(Need(bar));
    const TavixEngine::Vector3 scale = fill->GetLocalScale();
    // A bar with nothing to fill stays empty rather than taking an endless or undefined width.
    fill->SetLocalScale({barMax > 0 ? value / barMax : 0.0f, scale.y, scale.z});
}

void PlayerFighter::HideBar()
{
    Need(RendererOf(ObjectOf(Need(bar))))->set_enabled(false);
    Need(RendererOf(Need(barFrame)))->set_enabled(false);
}

void PlayerFighter::DelayFollowUp()
{
    Invoke(FighterText(names::kFighterFollowUpMethod), 0.3f);
}

void PlayerFighter::OnSequenceDone(sp2dAnimatedSprite*, int32_t)
{
    // The handler is removed first, so that the end of a later clip, such as the hurt one, does
    // not switch the mover on by accident.
    Need(animSprite)->onCompleted = nullptr;
    Need(ComponentOn<PlayerMover>(ObjectOf(this)))->set_enabled(true);
}

// A revive ends as a death clip does: the handler is cleared and the mover returned.
void PlayerFighter::OnReviveDone(sp2dAnimatedSprite* sprite, int32_t clipIndex)
{
    OnSequenceDone(sprite, clipIndex);
}

void PlayerFighter::EnableCanAct()
{
    canAct = true;
}

float PlayerFighter::GetHealth()
{
    return health;
}

float PlayerFighter::GetMaxHealth()
{
    return maxHealth;
}

// Tests above 0 rather than unequal to 0, since a heavy hit can take health below it.
bool PlayerFighter::IsAlive()
{
    return health > 0;
}

bool PlayerFighter::CanAct()
{
    return canAct;
}

// True after a shielded hit, during the hurt blink or after SetBusy; the flag does not tell which.
bool PlayerFighter::IsBusy()
{
    return busy;
}

bool PlayerFighter::IsShieldActive()
{
    return shieldActive;
}

bool PlayerFighter::IsPowerEffectOn()
{
    return powerEffectOn;
}

int32_t PlayerFighter::GetCounter()
{
    return counter;
}

void PlayerFighter::SetCounter(int32_t value)
{
    counter = value;
}

sp2dAnimatedSprite* PlayerFighter::GetAnimSprite()
{
    return animSprite;
}

PlayerRankProgress* PlayerFighter::GetRankProgress()
{
    return rankProgress;
}

// Configure must have supplied the record before any stat is asked for, and Configure itself calls
// this right after storing it.
float PlayerFighter::GetRankStat(ravlex::String* name)
{
    return ravlex::NullCheck(rankProgress)->GetStat(name);
}

// A factor of 1 leaves whatever it multiplies unchanged; GetSpareFactorB answers the same.
float PlayerFighter::GetSpareFactorA()
{
    return 1.0f;
}

float PlayerFighter::GetSpareFactorB()
{
    return 1.0f;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PlayerFighter, "Assembly-CSharp.dll", "TavixGame", "PlayerFighter")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(soundPlayer, maxHealth, health, defence, canAct, animSprite, animation, shieldStrength,
                  shieldRemaining, shieldActive, busy, powerEffectTime, counter, effectAnimation, powerGlowA,
                  powerGlowB, powerEffectOn, shieldSpriteA, shieldSpriteB, bar, barFrame, barMax, rankProgress,
                  leftZone, stunEffectPrefab);
    // Invoke is given method names as text, such as EndHurt, ClearBusy, StopPowerEffect and
    // EnableCanAct. Renaming one means changing that text as well as this list, and the compiler
    // does not check the text.
    RAVLEX_METHODS(Start, Configure, MoveToSide, OnMoveDone, KnockBack, TakeHit, Heal, RaiseShield, DropShield,
                   StartPowerEffect, StopPowerEffect, Stun, Revive, Die, StartHurt, EndHurt, SetBusy, ClearBusy,
                   EnableHurtBox, PlayEffectAnimation, PlayFighterSound, PlayClip, PlayClipAt, ShowSprite,
                   HideSprite, ShowBar, SetBar, HideBar, DelayFollowUp, OnSequenceDone, OnReviveDone, EnableCanAct,
                   GetHealth, GetMaxHealth, IsAlive, CanAct, IsBusy, IsShieldActive, IsPowerEffectOn, GetCounter,
                   SetCounter, GetAnimSprite, GetRankProgress, GetRankStat, GetSpareFactorA, GetSpareFactorB);
}
