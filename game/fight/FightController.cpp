// FightController: the constructor, the state gate, the energy's setting and reading, the relays to the sequencer's
// phases, the remarks' switch, the profile values and the getters, and the registration; the other operations wait
// for their behaviour.
#include "game/fight/FightController.h"

#include "game/fight/BossPhases.h"
#include "game/fight/BossStates.h"
#include "game/fight/BossUnit.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/FightHud.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/ProfileFightSetup.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/BossHitReceiver.h"
#include "game/fight/WaitingOperation.h"
#include "game/names/FightNames.h"
#include "game/services/DepthSortItem.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/ObjectPool.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dAnimatedSprite.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/tween/TweenEngine.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Random.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

// The running attack group's colour at the start and at each new group.
constexpr TavixEngine::Color kGroupColour{0.28f, 0.37f, 0.98f, 1};

// Without a current phase (no script loaded, or the script ended) the relays reach no one, and the answers are those
// of a phase without groups or table.
constexpr float kNoPhaseTableValue = -1.0f;

// Every named object must be there with its renderer.
void SetNamedRenderers(ravlex::List<ravlex::String*>* objectNames, bool enabled)
{
    // The names are handled in list order, so a missing object raises at its own name, with the
    // ones before it already switched and the ones after it untouched.
    for (int32_t i = 0; i < ravlex::NullCheck(objectNames)->Count(); ++i) {
        TavixEngine::GameObject* object = TavixEngine::GameObject::Find(objectNames->get_Item(i));
        // A destroyed object can still be a non-null pointer, so the test is Alive, and the null
        // check on a plain nullptr is there just to raise the null reference.
        if (!TavixEngine::Alive(object))
            ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
        auto* renderer = AsClass<TavixEngine::Renderer>(object->get_renderer());
        if (!TavixEngine::Alive(renderer))
            ravlex::NullCheck<TavixEngine::Renderer>(nullptr);
        renderer->set_enabled(enabled);
    }
}

// The idle clip runs a little faster than it was made.
constexpr float kIdleSpeed = 1.2f;

// The scene object of that name; a missing one raises the runtime's null reference, as the fight has no fallbacks.
TavixEngine::GameObject* BossSceneObject(const char* name)
{
    return RequireAlive(TavixEngine::GameObject::Find(ravlex::StringNew(name)));
}

// The component on a live object; a missing object or component raises the null reference.
template <class T>
T* BossComponentOn(TavixEngine::GameObject* object)
{
    return RequireAlive(AsClass<T>(RequireAlive(object)->GetComponent(TypeOf<T>())));
}

template <class T>
T* BossOwnComponent(TavixEngine::Component* self)
{
    // Looks the component up afresh through the object that carries self, and raises when it is
    // missing. Start keeps several of the results in fields, while Update repeats the lookup each
    // frame.
    return BossComponentOn<T>(AsClass<TavixEngine::GameObject>(self->GetGameObject()));
}

TavixEngine::Transform* BossTransformOf(TavixEngine::GameObject* object)
{
    return RequireAlive(AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform()));
}

FightHud* BossHudOf(TavixEngine::GameObject* hudObject)
{
    return BossComponentOn<FightHud>(hudObject);
}

// Every toolkit sprite on the boss object and below it, inactive objects left out.
ravlex::ArrayOf<TavixEngine::Component*>* BossSprites(FightController* boss)
{
    // The search asks for sp2dBaseSprite, which is why SetTint may cast the elements down to that
    // type without a check.
    return static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        boss->GetComponentsInChildrenOfType(TypeOf<sp2dBaseSprite>()));
}

bool BossNameIn(ravlex::String* name, const char* const* list, int32_t count)
{
    // Compares by content and matches whole names. A runtime string is made for each entry tried,
    // so a long list costs allocations on every call.
    for (int32_t i = 0; i < count; ++i)
        if (ravlex::StringEquals(name, ravlex::StringNew(list[i])))
            return true;
    return false;
}

// Names that keep their own colours: the units' parts, the frost overlays, the eyes and the tier badge.
constexpr const char* kUntintedNames[] = {
    names::kMarkerChildName,      names::kWalkerSpriteChildName, names::kTierBodyChildName,
    names::kWalkerShadowChildName, names::kDropSpriteChildName,  names::kDropExtraChildName,
    names::kDropShadowChildName,  names::kExcludedTintName,      names::kTierBadgeChildName,
};

TavixEngine::Animation* BossLiveAnimation(TavixEngine::Animation* animation)
{
    return RequireAlive(animation);
}

// The flashes hide themselves when their clip completes.
void BossFlashAFinished(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t)
{
    // The cast holds because Start creates this handler with the controller itself as its target.
    static_cast<FightController*>(target)->HideFlashA(sprite);
}
void BossFlashBFinished(ravlex::Object* target, sp2dAnimatedSprite* sprite, int32_t)
{
    static_cast<FightController*>(target)->HideFlashB(sprite);
}

// The boss is drawn at this depth key among the fight's sorted objects.
constexpr int32_t kBossDepthKey = 80;
// Seconds between remarks, and after a hit.
constexpr float kRemarkPeriod = 10.0f;
// A hurt flash lasts this long; the frost tint blinks at this period for the last part of a freeze.
constexpr float kHurtFlashTime = 0.2f;
// The time between two changes of the tint, so a full blink of frost and normal takes 0.2 seconds.
constexpr float kFrozenBlinkPeriod = 0.1f;
// With a freeze of 5 seconds the blinking starts 3.5 seconds in and has about 15 changes before
// the freeze ends.
constexpr float kFrozenBlinkLead = 1.5f;
// The second stun timer comes this much before the first.
constexpr float kStunEndSoonLead = 0.2f;

// Takes the array by reference, so its length is known to the compiler; a plain pointer does not
// compile here instead of giving a wrong count.
template <size_t N>
constexpr int32_t NameCount(const char* const (&)[N])
{
    return static_cast<int32_t>(N);
}

} // namespace

// The lists start empty; the sequencer, and with it the four phases, lives as long as the controller.
FightController::FightController()
    : liveAttacks(ravlex::New<ravlex::List<BossUnit*>>()), sequencer(ravlex::New<BossPhaseSequencer>()),
      damageStages(ravlex::New<ravlex::List<DamageStage*>>()), remarks(ravlex::New<ravlex::List<ravlex::String*>>())
{
}

// Answers true once per stage until Reset. With a threshold of 0.75, a fraction of 0.8 gives
// false, 0.75 gives true, and a later 0.6 gives false again. The negated comparison also keeps a
// fraction that is no number from reaching the stage.
bool DamageStage::TryReach(float fraction)
{
    if (reached || !(fraction <= threshold))
        return false;
    reached = true;
    return true;
}

// Lets the stage be reached again. It leaves the stage's objects as they are, so ResetDamageStages
// hides them itself.
void DamageStage::Reset() { reached = false; }
// Gathers the scene's objects and the boss's own components, then starts the first phase. The
// order matters: later steps use fields filled by earlier ones, and a missing object raises on the
// spot, leaving everything after it unset.
void FightController::Start()
{
    stateMachine = ravlex::New<StateMachine<FightController>>();
    // Comes first because PlayIdleAnimation, called below, asks for the current state, and that
    // raises without a state machine.
    stateMachine->Configure(this, BossIdleState::Instance());

    // SetEnergy and TakeDamage write the boss's health to this object's HUD, so it has to be found
    // before the first phase starts.
    hudObject = BossSceneObject(names::kTouchControlsObjectName);
    moverObject = BossSceneObject(names::kBossMoverObjectName);
    secondBody = BossSceneObject(names::kSecondBodyObjectName);
    // Read here, before RunSecondBody can move the body along x.
    secondBodyStartX = BossTransformOf(secondBody)->GetPosition().x;

    bossAnimation = BossOwnComponent<TavixEngine::Animation>(this);
    secondAnimation = BossComponentOn<TavixEngine::Animation>(secondBody);

    // Needs both the state machine and bossAnimation, so it cannot move above either of them.
    PlayIdleAnimation();

    moveArea = BossComponentOn<TavixEngine::BoxCollider>(BossSceneObject(names::kBossAreaObjectName));
    comboChallenge = BossOwnComponent<ComboChallenge>(this);

    groupColour = kGroupColour;

    auto* gameFlow = BossComponentOn<GameFlowManager>(BossSceneObject(names::kGameFlowObjectName));
    auto* selector = BossComponentOn<StageDressingSelector>(BossSceneObject(names::kStageSelectorObjectName));
    sequencer->Init(gameFlow, this, selector);

    // Modes 1 and 2 apply the profile between the sequencer's Init and the first phase's start, so
    // what it sets is in place when that phase begins.
    if (gameFlow->GetMode() == 1 || gameFlow->GetMode() == 2)
        BossOwnComponent<ProfileFightSetup>(this)->ApplyProfile();

    sequencer->StartCurrentPhase();

    // A refused script leaves no phase: the boss keeps its default energy.
    if (BossPhase* phase = sequencer->GetCurrentPhase()) {
        // Written straight to the fields, without SetEnergy's write to the HUD. Energy and maximum
        // start equal, so the first hit is measured against a full bar.
        energy = phase->GetEnergy();
        maxEnergy = energy;
    }

    follower = BossOwnComponent<VerticalFollower>(this);
    // The follower stays off until StartFollower sets it up; KnockDown and SetStunnedAndStop
    // switch it off again.
    follower->set_enabled(false);

    blockCollider = BossComponentOn<TavixEngine::BoxCollider>(BossSceneObject(names::kBlockObjectName));
    playerHitArea = BossComponentOn<PlayerHitArea>(BossSceneObject(names::kPlayerObjectName));

    // PlayAttackAnimation compares an attack's time with this length: with a clip of 2 seconds, a
    // time of 1.5 picks the quick clip and a time of 2 the normal one. The length of this one clip
    // decides for all three places of a triple.
    attackClipLength =
        RequireAlive(ravlex::NullCheck(bossAnimation->get_Item(ravlex::StringNew(names::kAnimAttackA)))->get_clip())
            ->get_length();

    flashA = BossComponentOn<sp2dAnimatedSprite>(BossSceneObject(names::kFlashAObjectName));
    // ShowFlashA only switches the renderer on and plays the clip; without this handler the flash
    // would stay visible after its clip.
    flashA->onCompleted = sp2dAnimationCompletedHandler::Create(this, &BossFlashAFinished);
    flashB = BossComponentOn<sp2dAnimatedSprite>(BossSceneObject(names::kFlashBObjectName));
    flashB->onCompleted = sp2dAnimationCompletedHandler::Create(this, &BossFlashBFinished);

    soundPlayer = GameServices::Instance()->GetSoundPlayer();

    BuildDamageStages();

    remarkTimer = kRemarkPeriod;
    for (const char* remark : {names::kRemarkA, names::kRemarkB, names::kRemarkC})
        remarks->Add(ravlex::StringNew(remark));
}
// Keeps the boss's depth key, runs the current state and counts down to the next remark. A pause
// or a freeze stops the last two, while the depth key is still set each frame.
void FightController::Update()
{
    BossOwnComponent<DepthSortItem>(this)->SetKeyValue(kBossDepthKey);
    if (paused || frozen)
        return;
    ravlex::NullCheck(stateMachine)->Update();
    if (!remarksEnabled)
        return;
    remarkTimer -= TavixEngine::Time::get_deltaTime();
    // TakeDamage puts the timer back to its full period, so a remark comes after 10 seconds
    // without a hit, not every 10 seconds of the fight. Paused and frozen time does not count.
    if (remarkTimer < 0) {
        remarkTimer = kRemarkPeriod;
        // Scaling by the count less one keeps the rounded index inside the list. With three
        // remarks the draw is scaled to 0 to 2: 0.1 gives index 0, 0.5 gives 1 and 0.9 gives 2.
        // The middle remark covers draws from about 0.25 to 0.75, so it comes about twice as often
        // as either of the others.
        const int32_t index = TavixEngine::Mathf::RoundToInteger(TavixEngine::Random::get_value() *
                                                                 static_cast<float>(remarks->Count() - 1));
        RequireAlive(sequencer->gameFlow)->ShowBanner(remarks->get_Item(index));
    }
}
// The gate for the controller's state changes. While the lock is on, a request is logged and
// dropped, not kept for later, and the caller is not told.
void FightController::ChangeState(State<FightController>* state)
{
    if (transitionLocked) {
        TavixEngine::Debug::Log(ravlex::StringNew(names::kMsgStateChangeRefused));
        return;
    }
    ravlex::NullCheck(stateMachine)->ChangeState(state);
}
State<FightController>* FightController::GetCurrentState()
{
    return ravlex::NullCheck(stateMachine)->currentState;
}
StateMachine<FightController>* FightController::GetStateMachine() { return stateMachine; }
// The lock also holds back OnNextAction, so a locked boss neither changes state here nor passes
// that call to its phase.
void FightController::SetTransitionLocked(bool locked) { transitionLocked = locked; }
bool FightController::IsTransitionLocked() { return transitionLocked; }
// Does nothing in the stunned state, so a late call cannot replace the stun clip.
void FightController::PlayIdleAnimation()
{
    if (GetCurrentState() == BossStunnedState::Instance())
        return;
    ravlex::String* idle = ravlex::StringNew(names::kAnimIdle);
    if (!TavixEngine::Alive(bossAnimation))
        ravlex::NullCheck<TavixEngine::Animation>(nullptr);
    bossAnimation->PlayNamed(idle);
    // The speed belongs to this clip's own state, so the boss's other clips keep theirs.
    ravlex::NullCheck(bossAnimation->get_Item(idle))->set_speed(kIdleSpeed);
}
// Starts a new full bar: the value becomes the maximum too, and later hits are shown as a fraction
// of it. Needs hudObject from Start. The depleted flag is not touched here; AdvanceIfDepleted
// clears it.
void FightController::SetEnergy(float value)
{
    energy = value;
    maxEnergy = value;
    if (!TavixEngine::Alive(hudObject))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    auto* hud = AsClass<FightHud>(hudObject->GetComponent(TypeOf<FightHud>()));
    if (!TavixEngine::Alive(hud))
        ravlex::NullCheck<FightHud>(nullptr);
    hud->SetBossHealth(1.0f);
}
// Takes the amount as it comes, without applying defenceFactor, updates the HUD and then shows the
// damage stages this hit has reached.
void FightController::TakeDamage(float amount)
{
    // Set before the early return, so a hit that does no damage still puts off the next remark.
    remarkTimer = kRemarkPeriod;
    // The boss takes no damage during a minion wave.
    if (energy <= 0 || sequencer->IsWavePhaseCurrent())
        return;
    // Held at zero: a hit of 50 on 30 energy leaves 0, so the fraction for the HUD and the stages
    // does not go negative.
    energy = TavixEngine::Mathf::MaxFloat(0.0f, energy - amount);
    FightHud* hud = BossHudOf(hudObject);
    hud->SetBossHealth(energy / maxEnergy);
    // Runs once per bar, since the early return above turns away hits on an empty one. The phase
    // does not advance here; the flag waits for AdvanceIfDepleted.
    if (energy <= 0) {
        energyDepleted = true;
        hud->StopCountdownTicking();
    }
    // One hit can reach several stages; the deepest one reached sets the puffs' period.
    const float fraction = energy / maxEnergy;
    // With a maximum of 100, a hit of 40 at 80 energy gives a fraction of 0.4. The 0.75 and 0.5
    // stages are both reached, the puffs restart at 0.5 and then at 0.4 seconds, and the last
    // restart stays. This relies on the list running from the highest threshold to the lowest.
    for (int32_t i = 0; i < damageStages->Count(); ++i) {
        DamageStage* stage = damageStages->get_Item(i);
        if (stage->TryReach(fraction)) {
            ShowNamedRenderers(stage->objectNames);
            RestartPuffs(stage->puffPeriod);
        }
    }
}
void FightController::BuildDamageStages()
{
    // The name arrays can differ in length, so each row carries a pointer together with its count.
    struct StageLook {
        float threshold;
        const char* const* objectNames;
        int32_t nameCount;
        float puffPeriod;
    };
    // The deeper the damage, the more objects show and the faster the puffs come.
    const StageLook looks[] = {
        {0.75f, names::kDamage1ObjectNames, NameCount(names::kDamage1ObjectNames), 0.5f},
        {0.5f, names::kDamage2ObjectNames, NameCount(names::kDamage2ObjectNames), 0.4f},
        {0.25f, names::kDamage3ObjectNames, NameCount(names::kDamage3ObjectNames), 0.3f},
        {0.1f, names::kDamage4ObjectNames, NameCount(names::kDamage4ObjectNames), 0.1f},
    };
    // Built anew, so a second build still leaves four stages.
    damageStages = ravlex::New<ravlex::List<DamageStage*>>();
    // Copies the rows in table order, which TakeDamage needs so that the deepest stage sets the
    // puffs last. Nothing is shown or hidden while building.
    for (const StageLook& look : looks) {
        auto* stage = ravlex::New<DamageStage>();
        stage->threshold = look.threshold;
        stage->objectNames = ravlex::New<ravlex::List<ravlex::String*>>();
        for (int32_t i = 0; i < look.nameCount; ++i)
            stage->objectNames->Add(ravlex::StringNew(look.objectNames[i]));
        stage->puffPeriod = look.puffPeriod;
        damageStages->Add(stage);
    }
}
// Puts the stages back to unreached, hides their objects, including those of stages not yet
// reached, and ends the puffs. The energy stays as it is.
void FightController::ResetDamageStages()
{
    for (int32_t i = 0; i < damageStages->Count(); ++i) {
        DamageStage* stage = damageStages->get_Item(i);
        stage->Reset();
        HideNamedRenderers(stage->objectNames);
    }
    CancelInvoke(ravlex::StringNew(names::kEmitPuffMethodName));
}
// Cancels before starting, since each InvokeRepeating adds its own timer: without the cancel the
// old and the new period would run side by side. The zero delay brings the first puff without
// waiting a whole period.
void FightController::RestartPuffs(float period)
{
    ravlex::String* method = ravlex::StringNew(names::kEmitPuffMethodName);
    CancelInvoke(method);
    InvokeRepeating(method, 0.0f, period);
}
void FightController::EmitPuff()
{
    const TavixEngine::Vector3 at = BossTransformOf(AsClass<TavixEngine::GameObject>(GetGameObject()))->GetPosition();
    const float r1 = TavixEngine::Random::get_value();
    const float r2 = TavixEngine::Random::get_value();
    // A pool at its limit gives no puff this time.
    TavixEngine::GameObject* puff = ObjectPool::Spawn(puffPrefab);
    if (!TavixEngine::Alive(puff))
        return;
    TavixEngine::Transform* placed = BossTransformOf(puff);
    // With both draws between 0 and 1, the puff lands 190 to 310 to the right of the boss's
    // position and 90 to 210 above it, at a fixed depth of -80.
    placed->SetPosition(TavixEngine::Vector3{at.x - 60 + r1 * 120 + 250, at.y - 60 + r2 * 120 + 150, -80});
    // Parented after it is placed, with the world position kept, so the puff stays where it was
    // put and then moves along with the mover.
    placed->SetParent(BossTransformOf(moverObject), true);
}
float FightController::GetEnergy() { return energy; }
bool FightController::IsEnergyDepleted() { return energyDepleted; }
// Turns an emptied bar into one step of the sequencer and answers true once for it. The flag is
// cleared after the step, so one raised while AdvanceStep runs is cleared as well.
bool FightController::AdvanceIfDepleted()
{
    if (!energyDepleted)
        return false;
    sequencer->AdvanceStep();
    energyDepleted = false;
    return true;
}
// Colours the boss's active sprites, passing over the names IsTintable excludes. A sprite that is
// inactive now keeps its old colour when it comes back, until the next tint.
void FightController::SetTint(TavixEngine::Color colour)
{
    // BlinkFrozenTint reads this to know which of its two colours is showing.
    currentTint = colour;
    ravlex::ArrayOf<TavixEngine::Component*>* sprites = BossSprites(this);
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* sprite = static_cast<sp2dBaseSprite*>((*sprites)[i]);
        if (IsTintable(AsClass<TavixEngine::GameObject>(sprite->GetGameObject())->get_name()))
            sprite->ChangeColor(colour);
    }
}
void FightController::FlashHurt()
{
    SetTint(hurtTint);
    // The timer runs RestoreTint, which looks at frozen when it fires. A freeze that began during
    // the flash therefore gets its frost tint back, not white.
    Invoke(ravlex::StringNew(names::kRestoreTintMethodName), kHurtFlashTime);
}
void FightController::RestoreTint() { SetTint(frozen ? frozenTint : TavixEngine::Color::GetWhite()); }
void FightController::BlinkFrozenTint()
{
    // Any colour other than the frost tint, such as the hurt tint, turns to frost at the next
    // change, so the blinking falls back into step by itself.
    SetTint(TavixEngine::Color::Equal(currentTint, frozenTint) ? normalTint : frozenTint);
}
void FightController::ClearTint() { SetTint(TavixEngine::Color::GetWhite()); }
bool FightController::IsTintable(ravlex::String* name)
{
    return !BossNameIn(name, kUntintedNames, NameCount(kUntintedNames)) &&
           !BossNameIn(name, names::kFrostOverlayNames, NameCount(names::kFrostOverlayNames));
}
void FightController::ShowNamedRenderers(ravlex::List<ravlex::String*>* objectNames)
{
    SetNamedRenderers(objectNames, true);
}
void FightController::HideNamedRenderers(ravlex::List<ravlex::String*>* objectNames)
{
    SetNamedRenderers(objectNames, false);
}
// Holds the boss for the duration: tweens pause, the playing clip and the state are saved, the
// frozen clip plays in the idle state, and a timer calls Unfreeze to put it all back.
void FightController::Freeze(float duration)
{
    TavixEngine::Animation* animation = BossLiveAnimation(bossAnimation);
    // A second freeze is lost, and the phases' start and end clips are not interrupted.
    if (frozen || animation->IsPlaying(ravlex::StringNew(names::kAnimPhaseStart)) ||
        animation->IsPlaying(ravlex::StringNew(names::kAnimPhaseEnd)) ||
        animation->IsPlaying(ravlex::StringNew(names::kAnimPursuitEnd)))
        return;
    // This pauses tweens in general, not just the boss's own; Unfreeze resumes them the same way.
    TweenEngine::PauseAll();
    frozen = true;
    SetTint(frozenTint);

    // The last enabled state is the clip to come back to; with none playing (the wave's boss stands still) there is
    // none, and no earlier freeze's clip either (an empty name found no state and raised).
    savedClipName = nullptr;
    for (int32_t i = 0; i < animation->GetStateCount(); ++i) {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        if (state->get_enabled())
            savedClipName = RequireAlive(state->get_clip())->get_name();
    }
    if (savedClipName != nullptr) {
        // Read before the frozen clip is played below, while the saved clip is still the one
        // running. The normalized time is a share of the clip: 0.5 is halfway, whatever its
        // length.
        TavixEngine::AnimationState* saved = ravlex::NullCheck(animation->get_Item(savedClipName));
        savedNormalizedTime = saved->get_normalizedTime();
        savedNormalizedSpeed = saved->get_normalizedSpeed();
    }

    animation->PlayNamed(ravlex::StringNew(names::kAnimFrozen));
    Invoke(ravlex::StringNew(names::kUnfreezeMethodName), duration);
    BossLiveAnimation(secondAnimation)->Stop();

    // Saved before the change to idle; the other way round, Unfreeze would bring back the idle
    // state instead of the interrupted one.
    savedState = GetCurrentState();
    ChangeState(BossIdleState::Instance());

    InvokeRepeating(ravlex::StringNew(names::kBlinkFrozenTintMethodName), duration - kFrozenBlinkLead,
                    kFrozenBlinkPeriod);
}
// Undoes Freeze when its timer fires: tweens resume, the frost overlays are hidden, the saved clip
// goes on from its saved place, and the phase is told before the saved state returns.
void FightController::Unfreeze()
{
    TweenEngine::ResumeAll();
    ravlex::ArrayOf<TavixEngine::Component*>* sprites = BossSprites(this);
    for (int32_t i = 0; i < sprites->Length(); ++i) {
        auto* object = AsClass<TavixEngine::GameObject>((*sprites)[i]->GetGameObject());
        if (BossNameIn(object->get_name(), names::kFrostOverlayNames, NameCount(names::kFrostOverlayNames)))
            RequireAlive(AsClass<TavixEngine::Renderer>(object->get_renderer()))->set_enabled(false);
    }
    // Until this is false, Update skips the state machine and a new Freeze is turned away. It is
    // cleared before the phase is called, so the phase already finds the boss unfrozen.
    frozen = false;

    TavixEngine::Animation* animation = BossLiveAnimation(bossAnimation);
    for (int32_t i = 0; i < animation->GetStateCount(); ++i) {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        if (state->get_enabled()) {
            state->set_normalizedTime(savedNormalizedTime);
            state->set_normalizedSpeed(savedNormalizedSpeed);
        }
    }
    // Playing a stopped clip starts it from its beginning, so the saved clip gets its place back once it plays.
    if (savedClipName != nullptr && animation->PlayNamed(savedClipName)) {
        TavixEngine::AnimationState* saved = ravlex::NullCheck(animation->get_Item(savedClipName));
        saved->set_normalizedTime(savedNormalizedTime);
        saved->set_normalizedSpeed(savedNormalizedSpeed);
    }

    ClearTint();
    if (BossPhase* phase = sequencer->GetCurrentPhase())
        phase->OnSequenceReset();
    // Goes through the same gate as other changes, so a lock set during the freeze keeps the saved
    // state from coming back.
    ChangeState(savedState);
    // A repeating timer runs until it is cancelled; left alone, it would go on switching the tint
    // after the freeze.
    CancelInvoke(ravlex::StringNew(names::kBlinkFrozenTintMethodName));
}
// Stops the clips where they are by setting their states' speed to zero; the paused flag keeps
// Update from running the boss's state.
void FightController::PauseAnimations()
{
    paused = true;
    // One saved speed: the last state's.
    TavixEngine::Animation* animation = BossOwnComponent<TavixEngine::Animation>(this);
    for (int32_t i = 0; i < animation->GetStateCount(); ++i) {
        TavixEngine::AnimationState* state = animation->GetStateAtIndex(i);
        // Overwritten on each pass. With states at speeds 1, 1 and 1.2 the saved value is 1.2, and
        // ResumeAnimations hands on that single value.
        savedAnimationSpeed = state->get_speed();
        state->set_speed(0.0f);
    }
}
void FightController::ResumeAnimations()
{
    paused = false;
    SetAnimationSpeed(BossOwnComponent<TavixEngine::Animation>(this), savedAnimationSpeed);
}
bool FightController::IsPaused() { return paused; }
// Stuns the boss if there is a current phase that allows it and no stun is already running; a
// second stun neither restarts nor lengthens the first.
void FightController::Stun(float duration)
{
    BossPhase* phase = sequencer->GetCurrentPhase();
    if (phase == nullptr || !phase->CanBeStunned() || stunned)
        return;
    Invoke(ravlex::StringNew(names::kTimerStunEnd), duration);
    // For a stun of 3 seconds this timer fires at 2.8 and the one above at 3.
    Invoke(ravlex::StringNew(names::kTimerStunEndSoon), duration - kStunEndSoonLead);
    if (GetCurrentState() != BossStunnedState::Instance())
        BossLiveAnimation(bossAnimation)->PlayNamed(ravlex::StringNew(names::kAnimStunned));
    ChangeState(BossStunnedState::Instance());
    // The phase is told before the flag is set, so IsStunned still answers false during this call.
    phase->OnStunned();
    stunned = true;
}
// Sets the stun flag but asks for the idle state, not the stunned one. IsStunned then answers true
// and Stun is refused, while checks on the state itself, as in PlayUnlessStunned, let clips
// through once the boss is idle.
void FightController::KnockDown()
{
    stunned = true;
    BossLiveAnimation(secondAnimation)->Stop();
    if (GetCurrentState() != BossStunnedState::Instance())
        BossLiveAnimation(bossAnimation)->PlayNamed(ravlex::StringNew(names::kAnimStunned));
    ChangeState(BossIdleState::Instance());
    // The delay comes from the pursuit phase whichever phase is current.
    Invoke(ravlex::StringNew(names::kTimerKnockDownEnd), sequencer->GetPursuitPhase()->GetRecoverDelay());
    RequireAlive(follower)->set_enabled(false);
    BossComponentOn<LevelProgress>(BossSceneObject(names::kGameFlowObjectName))->AddStat(StatKind::Stat26, 1);
}
// Ends a stun: hides the stun effects, clears the flag and tells the current phase, if there is
// one. It changes no state itself.
void FightController::Recover()
{
    auto* effects = ravlex::New<ravlex::List<ravlex::String*>>();
    for (const char* name : names::kStunEffectObjectNames)
        effects->Add(ravlex::StringNew(name));
    HideNamedRenderers(effects);
    // Cleared before the phase is told, so the phase can stun the boss again from within that
    // call.
    stunned = false;
    if (BossPhase* phase = sequencer->GetCurrentPhase())
        phase->OnRecovered();
}
// Does part of what KnockDown does, without the clip, the state change or the recovery timer, so
// the flag stays set until another call, such as Recover, clears it.
void FightController::SetStunnedAndStop()
{
    stunned = true;
    BossLiveAnimation(secondAnimation)->Stop();
    RequireAlive(follower)->set_enabled(false);
}
bool FightController::IsStunned() { return stunned; }
void FightController::AdvanceSequencer() { sequencer->AdvanceStep(); }
// Advances the sequencer as well as stopping timers. The advance comes first, so a timer of one of
// these four names started during it is cancelled too.
void FightController::StopTimers()
{
    AdvanceSequencer();
    for (const char* method : {names::kWindUpMethodName, names::kTimerStunEnd, names::kTimerStunEndSoon,
                               names::kTimerKnockDownEnd})
        CancelInvoke(ravlex::StringNew(method));
}
// Starts from a full period, so the first remark comes 10 seconds after this call at the earliest.
void FightController::EnableRemarks()
{
    remarksEnabled = true;
    remarkTimer = 10.0f;
}
void FightController::DisableRemarks()
{
    remarksEnabled = false;
    remarkTimer = 10.0f;
}
void FightController::OnEngage()
{
    if (BossPhase* phase = sequencer->GetCurrentPhase())
        phase->OnEngage();
}
// Goes to the previous phase, unlike the relays around it, so a call that arrives after the
// sequencer has moved on still reaches the phase that was left.
void FightController::ReleaseBusy()
{
    if (BossPhase* phase = sequencer->GetPreviousPhase())
        phase->ReleaseBusy();
}
void FightController::OnCue()
{
    if (BossPhase* phase = sequencer->GetCurrentPhase())
        phase->OnCue();
}
void FightController::RelayCue() { OnCue(); }
// Dropped while the transition lock is on or without a current phase; nothing repeats the call
// later.
void FightController::OnNextAction()
{
    BossPhase* phase = sequencer->GetCurrentPhase();
    if (!transitionLocked && phase != nullptr)
        phase->OnNextAction();
}
float FightController::GetTableValue(int32_t kind, int32_t level, ravlex::String* name)
{
    BossPhase* phase = sequencer->GetCurrentPhase();
    return phase != nullptr ? phase->GetTableValue(kind, level, name) : kNoPhaseTableValue;
}
int32_t FightController::GetGroupSize()
{
    BossPhase* phase = sequencer->GetCurrentPhase();
    return phase != nullptr ? phase->GetGroupSize() : -1;
}
bool FightController::IsGroupMarked()
{
    BossPhase* phase = sequencer->GetCurrentPhase();
    return phase != nullptr && phase->IsGroupMarked();
}
bool FightController::IsAttackPhaseCurrent() { return sequencer->IsAttackPhaseCurrent(); }
bool FightController::IsPursuitPhaseCurrent() { return sequencer->IsPursuitPhaseCurrent(); }
bool FightController::IsWavePhaseCurrent() { return sequencer->IsWavePhaseCurrent(); }
bool FightController::IsNotWavePhaseCurrent() { return !sequencer->IsWavePhaseCurrent(); }
BossPhaseSequencer* FightController::GetSequencer() { return sequencer; }
BossAttackPhase* FightController::GetAttackPhase() { return sequencer->GetAttackPhase(); }
BossPursuitPhase* FightController::GetPursuitPhase() { return sequencer->GetPursuitPhase(); }
MinionWavePhase* FightController::GetWavePhase() { return sequencer->GetWavePhase(); }
SetPiecePhase* FightController::GetSetPiecePhase() { return sequencer->GetSetPiecePhase(); }
void FightController::SetProfileValues(int32_t newClockOffset, float newStrikeFactor, float newDefenceFactor)
{
    clockOffset = newClockOffset;
    strikeFactor = newStrikeFactor;
    defenceFactor = newDefenceFactor;
}
int32_t FightController::GetClockOffset() { return clockOffset; }
float FightController::GetStrikeFactor() { return strikeFactor; }
float FightController::GetDefenceFactor() { return defenceFactor; }
TavixEngine::Color FightController::GetGroupColour() { return groupColour; }
float FightController::GetThrowWaitTime() { return throwWaitTime; }
TavixEngine::Animation* FightController::GetBossAnimation() { return bossAnimation; }
TavixEngine::GameObject* FightController::GetMoverObject() { return moverObject; }
ComboChallenge* FightController::GetComboChallenge() { return comboChallenge; }
void FightController::ResetGroupColour() { groupColour = kGroupColour; }
PickupSpawner* FightController::GetReactionSpawner()
{
    return BossOwnComponent<BossHitReceiver>(this)->reactionSpawner;
}
void FightController::SetGroupCounter(int32_t count) { groupCounter = count; }
int32_t FightController::GetGroupCounter() { return groupCounter; }
void FightController::NextUnitSerial() { unitSerial += 1; }
int32_t FightController::GetUnitSerial() { return unitSerial; }

} // namespace game

RAVLEX_DEFINE_CLASS(game::DamageStage, "Assembly-CSharp.dll", "TavixGame", "DamageStage")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(reached, threshold, objectNames, puffPeriod);
    RAVLEX_METHODS(TryReach, Reset);
}

RAVLEX_DEFINE_CLASS(game::FightController, "Assembly-CSharp.dll", "TavixGame", "FightController")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(stateMachine, transitionLocked, groupCounter, groupColour, unitSerial, comboChallenge, playerHitArea,
                  moverObject, secondBody, secondAnimation, bossAnimation, liveAttacks, pendingPrefab, soundPlayer,
                  hudObject, sequencer, energyDepleted, unitPrefabA, unitPrefabB, unitPrefabC, unitPrefabD, unitPrefabE,
                  unitPrefabF, spawnPointA, spawnPointB, unitPrefab6, unitPrefab7, pendingSpawnPoint, unitPrefab8,
                  spawnPointC, throwPrefab, throwPoint, follower, moveRange, moveArea, savedAnimationSpeed,
                  throwWaitTime, paused, hurtTint, secondBodyStartX, attackClipLength, attackLevel, flashA, flashB,
                  normalTint, currentTint, frozen, frozenTint, savedNormalizedTime, savedNormalizedSpeed, savedClipName,
                  savedState, maxEnergy, energy, extraPrefab, extraObject, stunned, blockCollider, markerPrefab,
                  markerObject, damageStages, puffPrefab, strikeFactor, defenceFactor, clockOffset, remarkTimer,
                  remarks, remarksEnabled);
    // The controller's timers name their methods by text, so the compiler does not notice when a
    // method is renamed; its name constant has to change with it.
    RAVLEX_METHODS(Start, Update, ChangeState, GetCurrentState, GetStateMachine, SetTransitionLocked,
                   IsTransitionLocked, PlayIdleAnimation, SetEnergy, TakeDamage, BuildDamageStages, ResetDamageStages,
                   RestartPuffs, EmitPuff, GetEnergy, IsEnergyDepleted, AdvanceIfDepleted, SetTint, FlashHurt,
                   RestoreTint, BlinkFrozenTint, ClearTint, IsTintable, ShowNamedRenderers, HideNamedRenderers, Freeze,
                   Unfreeze, PauseAnimations, ResumeAnimations, IsPaused, Stun, KnockDown, Recover, SetStunnedAndStop,
                   IsStunned, AdvanceSequencer, StopTimers, EnableRemarks, DisableRemarks, OnEngage, ReleaseBusy, OnCue,
                   RelayCue, OnNextAction, GetTableValue, GetGroupSize, IsGroupMarked, IsAttackPhaseCurrent,
                   IsPursuitPhaseCurrent, IsWavePhaseCurrent, IsNotWavePhaseCurrent, GetSequencer, GetAttackPhase,
                   GetPursuitPhase, GetWavePhase, GetSetPiecePhase, SetProfileValues, GetClockOffset, GetStrikeFactor,
                   GetDefenceFactor, GetGroupColour, GetThrowWaitTime, GetBossAnimation, GetMoverObject,
                   GetComboChallenge, ResetGroupColour, GetReactionSpawner, SetGroupCounter, GetGroupCounter,
                   NextUnitSerial, GetUnitSerial, GetUnitPrefab, LaunchAttack, PlayAttackAnimation, SpawnUnit,
                   FirePending, ReleaseUnits, ReleaseUnitsAgain, DespawnUnits, ClearLiveAttacks, ThrowObject,
                   FinishThrow, EnableThrownCollider, CancelThrow, BlendIn, PlayThrowEnd, ShowFlashA, ShowFlashB,
                   ShowBothFlashes, HideFlashA, HideFlashB, DisableBlockCollider, MoveRandomly, MoveVertically,
                   StartFollower, IsFollowerActive, StopFollower, StopFollowing, RunSecondBody, CloseRangeStrike,
                   GetGroundReference, CreateExtraObject, DestroyExtraObject, RemoveExtraOnContact, FinishExtraObject,
                   ForgetExtraObject, SpawnMarker, PlayMarker, PlayUnlessStunned, PlayEngage, PlayWindUp,
                   PlayGroupPause, IsBossAnimationPlaying, PlayBossAnimationAtSpeed, StopSecondAnimation,
                   PlaySecondAnimation, PlaySecondAnimationAtSpeed, IsSecondAnimationPlaying, InvokeUnlessStunned,
                   CancelTimer, EnterStepPause, SendChildrenAway, BringChildrenBack, EnableBossHits, DisableBossHits,
                   ComboHit, ComboMiss, ComboContains, ComboCountDown, IsComboActive);
}
