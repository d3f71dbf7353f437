// BossStates: the shared instances, the idle state's return to the attack, the throw wait's countdown, the phase
// transition, and the registration.
#include "game/fight/BossStates.h"

#include "game/fight/BossPhases.h"
#include "game/fight/FightController.h"
#include "game/fight/WaitingOperation.h"
#include "game/names/FightNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {
namespace {

// Each kept in a registered static field, so the collector sees it.
BossIdleState* s_idle = nullptr;
BossStunnedState* s_stunned = nullptr;
BossThrowWaitState* s_throwWait = nullptr;
PhaseTransitionState* s_transition = nullptr;
AttackRecoverState* s_attackRecover = nullptr;
AttackGroupPauseState* s_groupPause = nullptr;
AttackAnimWaitState* s_animWait = nullptr;
AttackStepPauseState* s_stepPause = nullptr;

// Creates the state on the first request and hands back the same object afterwards. The slot comes
// in by reference, so the new object lands in the static field itself and not in a copy.
template <class S>
S* Shared(S*& slot)
{
    if (slot == nullptr)
        slot = ravlex::New<S>();
    return slot;
}

// Once the finish has run, the wait stays entered with this much left, so the finish runs once.
constexpr float kThrowWaitDone = 9999.9f;

} // namespace

// Since each accessor yields one lasting object, states can be compared by pointer, and values
// left in their fields persist from one entry to the next.
BossIdleState* BossIdleState::Instance() { return Shared(s_idle); }
BossStunnedState* BossStunnedState::Instance() { return Shared(s_stunned); }
BossThrowWaitState* BossThrowWaitState::Instance() { return Shared(s_throwWait); }
PhaseTransitionState* PhaseTransitionState::Instance() { return Shared(s_transition); }
AttackRecoverState* AttackRecoverState::Instance() { return Shared(s_attackRecover); }
AttackGroupPauseState* AttackGroupPauseState::Instance() { return Shared(s_groupPause); }
AttackAnimWaitState* AttackAnimWaitState::Instance() { return Shared(s_animWait); }
AttackStepPauseState* AttackStepPauseState::Instance() { return Shared(s_stepPause); }

// Ignores its owner argument and looks the controller up by the boss object's name on each call.
void BossIdleState::Execute(FightController*)
{
    TavixEngine::GameObject* bossObject = TavixEngine::GameObject::Find(ravlex::StringNew(names::kBossObjectName));
    // Passing a literal null to NullCheck raises the null reference error for a destroyed object
    // too, which a plain pointer test would let through.
    if (!TavixEngine::Alive(bossObject))
        ravlex::NullCheck<TavixEngine::GameObject>(nullptr);
    auto* controller = AsClass<FightController>(bossObject->GetComponent(TypeOf<FightController>()));
    if (!TavixEngine::Alive(controller))
        ravlex::NullCheck<FightController>(nullptr);
    StateMachine<FightController>* machine = ravlex::NullCheck(controller->GetStateMachine());
    // Only an idle entered straight from recovery resumes the attack; from any other previous
    // state this does nothing.
    if (machine->previousState == AttackRecoverState::Instance())
        ravlex::NullCheck(controller->GetSequencer())->GetAttackPhase()->ResumeAttack();
}

void BossThrowWaitState::Enter(FightController* owner)
{
    // The wait is read once on entry, so a later change to the controller's value does not alter a
    // countdown already running.
    remaining = ravlex::NullCheck(owner)->GetThrowWaitTime();
}

void BossThrowWaitState::Execute(FightController* owner)
{
    // Returning before the subtraction freezes the countdown during a pause, and it continues from
    // the same value afterwards.
    if (ravlex::NullCheck(owner)->IsPaused())
        return;
    remaining -= TavixEngine::Time::get_deltaTime();
    // The test is strict, so exactly 0 waits one more frame. With 0.5 s left and frames of 0.2 s,
    // the values run 0.3, 0.1, -0.1 and the throw finishes on the third frame.
    if (remaining < 0) {
        FightController::FinishThrow();
        remaining = kThrowWaitDone;
    }
}

// fromPhase must be set before the machine changes to this state, because it is ended at once on
// entry.
void PhaseTransitionState::Enter(FightController* owner)
{
    ravlex::NullCheck(fromPhase)->End();
    ravlex::NullCheck(owner)->SetTransitionLocked(true);
}

void PhaseTransitionState::Execute(FightController* owner)
{
    // Polled on every call: the lock taken in Enter holds until the ended phase reports that it is
    // no longer busy.
    if (ravlex::NullCheck(fromPhase)->IsBusy())
        return;
    // The lock, energy, damage stages and units are all dealt with before Begin, so the next phase
    // starts on a reset fight. No state change is made here; leaving this state has to come from
    // elsewhere.
    ravlex::NullCheck(owner)->SetTransitionLocked(false);
    owner->SetEnergy(energy);
    owner->ResetDamageStages();
    owner->DespawnUnits();
    if (toPhase != nullptr)
        toPhase->Begin();
}

void AttackRecoverState::Execute(FightController* owner)
{
    // Depletion is checked ahead of the timer, so a boss out of energy advances and does not
    // resume its attack in the same call.
    if (ravlex::NullCheck(owner)->AdvanceIfDepleted())
        return;
    remaining -= TavixEngine::Time::get_deltaTime();
    // As remaining starts at 0, the first frame with a positive delta, say 0.02 s, gives -0.02 and
    // resumes at once.
    if (remaining < 0)
        ravlex::NullCheck(phase)->ResumeAttack();
}

// remaining must hold the pause length before entry, since the wind-up's delay is worked out from
// it here.
void AttackGroupPauseState::Enter(FightController* owner)
{
    TavixEngine::Animation* animation = ravlex::NullCheck(ravlex::NullCheck(owner)->GetBossAnimation());
    TavixEngine::AnimationState* windUp = ravlex::NullCheck(animation->get_Item(ravlex::StringNew(names::kAnimWindUp)));
    // Starts the wind-up one clip length before the pause ends: a 3 s pause and a 1.2 s clip give
    // a delay of 1.8 s. The call goes by method name, so that name has to match a method on the
    // controller.
    owner->Invoke(ravlex::StringNew(names::kWindUpMethodName), remaining - windUp->get_length());
}

void AttackGroupPauseState::Execute(FightController* owner)
{
    remaining -= TavixEngine::Time::get_deltaTime();
    // Goes through recovery and not straight to the attack, so the energy check there comes first.
    if (remaining < 0)
        ravlex::NullCheck(owner)->ChangeState(AttackRecoverState::Instance());
}

// The clip starts on entry because Execute takes a wind-up that is not playing as one that has
// finished.
void AttackAnimWaitState::Enter(FightController* owner) { ravlex::NullCheck(owner)->PlayWindUp(); }

void AttackAnimWaitState::Execute(FightController* owner)
{
    if (ravlex::NullCheck(owner)->IsBossAnimationPlaying(ravlex::StringNew(names::kAnimWindUp)))
        return;
    // Runs on each call for as long as this state stays current after the clip ends.
    ravlex::NullCheck(owner->GetAttackPhase())->PerformStepMove();
}

// Counts down a value set before entry, with no wind-up; the attack phase is reached only through
// the recovery state.
void AttackStepPauseState::Execute(FightController* owner)
{
    remaining -= TavixEngine::Time::get_deltaTime();
    if (remaining < 0)
        ravlex::NullCheck(owner)->ChangeState(AttackRecoverState::Instance());
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossIdleState, "Assembly-CSharp.dll", "TavixGame", "BossIdleState")
{
    b.Parent<game::State<game::FightController>>();
    // The address must be the slot this class's Instance() fills, as that is the reference the
    // collector follows.
    b.StaticField("instance", &game::s_idle, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::BossStunnedState, "Assembly-CSharp.dll", "TavixGame", "BossStunnedState")
{
    b.Parent<game::State<game::FightController>>();
    b.StaticField("instance", &game::s_stunned, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::BossThrowWaitState, "Assembly-CSharp.dll", "TavixGame", "BossThrowWaitState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(remaining);
    b.StaticField("instance", &game::s_throwWait, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::PhaseTransitionState, "Assembly-CSharp.dll", "TavixGame", "PhaseTransitionState")
{
    b.Parent<game::State<game::FightController>>();
    // These are set on the shared instance before a transition and stay there until overwritten.
    RAVLEX_FIELDS(fromPhase, toPhase, energy);
    b.StaticField("instance", &game::s_transition, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::AttackRecoverState, "Assembly-CSharp.dll", "TavixGame", "AttackRecoverState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, remaining);
    b.StaticField("instance", &game::s_attackRecover, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::AttackGroupPauseState, "Assembly-CSharp.dll", "TavixGame", "AttackGroupPauseState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(phase, remaining);
    b.StaticField("instance", &game::s_groupPause, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

// No fields are registered because the wait is measured by the clip itself, not by a timer.
RAVLEX_DEFINE_CLASS(game::AttackAnimWaitState, "Assembly-CSharp.dll", "TavixGame", "AttackAnimWaitState")
{
    b.Parent<game::State<game::FightController>>();
    b.StaticField("instance", &game::s_animWait, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}

RAVLEX_DEFINE_CLASS(game::AttackStepPauseState, "Assembly-CSharp.dll", "TavixGame", "AttackStepPauseState")
{
    b.Parent<game::State<game::FightController>>();
    RAVLEX_FIELDS(remaining);
    b.StaticField("instance", &game::s_stepPause, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Instance, Enter, Execute, Exit);
}
