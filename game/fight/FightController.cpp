// FightController: the constructor and the registration; every other operation waits for its behaviour.
#include "game/fight/FightController.h"

#include "game/fight/BossPhases.h"
#include "game/fight/BossUnit.h"
#include "game/fight/ComboChallenge.h"
#include "game/fight/FightClockLabel.h"
#include "game/fight/PickupSpawner.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/WaitingOperation.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

namespace game {

// The lists start empty; the sequencer, and with it the four phases, lives as long as the controller.
FightController::FightController()
    : liveAttacks(ravlex::New<ravlex::List<BossUnit*>>()), sequencer(ravlex::New<BossPhaseSequencer>()),
      damageStages(ravlex::New<ravlex::List<DamageStage*>>()), remarks(ravlex::New<ravlex::List<ravlex::String*>>())
{
}

GAME_WAITING(bool, DamageStage, TryReach, (float))
GAME_WAITING(void, DamageStage, Reset, ())
GAME_WAITING(void, FightController, Start, ())
GAME_WAITING(void, FightController, Update, ())
GAME_WAITING(void, FightController, ChangeState, (State<FightController>*))
GAME_WAITING(State<FightController>*, FightController, GetCurrentState, ())
GAME_WAITING(StateMachine<FightController>*, FightController, GetStateMachine, ())
GAME_WAITING(void, FightController, SetTransitionLocked, (bool))
GAME_WAITING(bool, FightController, IsTransitionLocked, ())
GAME_WAITING(void, FightController, PlayIdleAnimation, ())
GAME_WAITING(void, FightController, SetEnergy, (float))
GAME_WAITING(void, FightController, TakeDamage, (float))
GAME_WAITING(void, FightController, BuildDamageStages, ())
GAME_WAITING(void, FightController, ResetDamageStages, ())
GAME_WAITING(void, FightController, RestartPuffs, (float))
GAME_WAITING(void, FightController, EmitPuff, ())
GAME_WAITING(float, FightController, GetEnergy, ())
GAME_WAITING(bool, FightController, IsEnergyDepleted, ())
GAME_WAITING(bool, FightController, AdvanceIfDepleted, ())
GAME_WAITING(void, FightController, SetTint, (TavixEngine::Color))
GAME_WAITING(void, FightController, FlashHurt, ())
GAME_WAITING(void, FightController, RestoreTint, ())
GAME_WAITING(void, FightController, BlinkFrozenTint, ())
GAME_WAITING(void, FightController, ClearTint, ())
GAME_WAITING(bool, FightController, IsTintable, (ravlex::String*))
GAME_WAITING(void, FightController, ShowNamedRenderers, (ravlex::List<ravlex::String*>*))
GAME_WAITING(void, FightController, HideNamedRenderers, (ravlex::List<ravlex::String*>*))
GAME_WAITING(void, FightController, Freeze, (float))
GAME_WAITING(void, FightController, Unfreeze, ())
GAME_WAITING(void, FightController, PauseAnimations, ())
GAME_WAITING(void, FightController, ResumeAnimations, ())
GAME_WAITING(bool, FightController, IsPaused, ())
GAME_WAITING(void, FightController, Stun, (float))
GAME_WAITING(void, FightController, KnockDown, ())
GAME_WAITING(void, FightController, Recover, ())
GAME_WAITING(void, FightController, SetStunnedAndStop, ())
GAME_WAITING(bool, FightController, IsStunned, ())
GAME_WAITING(void, FightController, AdvanceSequencer, ())
GAME_WAITING(void, FightController, StopTimers, ())
GAME_WAITING(void, FightController, EnableRemarks, ())
GAME_WAITING(void, FightController, DisableRemarks, ())
GAME_WAITING(void, FightController, OnEngage, ())
GAME_WAITING(void, FightController, ReleaseBusy, ())
GAME_WAITING(void, FightController, OnCue, ())
GAME_WAITING(void, FightController, RelayCue, ())
GAME_WAITING(void, FightController, OnNextAction, ())
GAME_WAITING(float, FightController, GetTableValue, (int32_t, int32_t, ravlex::String*))
GAME_WAITING(int32_t, FightController, GetGroupSize, ())
GAME_WAITING(bool, FightController, IsGroupMarked, ())
GAME_WAITING(bool, FightController, IsAttackPhaseCurrent, ())
GAME_WAITING(bool, FightController, IsPursuitPhaseCurrent, ())
GAME_WAITING(bool, FightController, IsWavePhaseCurrent, ())
GAME_WAITING(bool, FightController, IsNotWavePhaseCurrent, ())
GAME_WAITING(BossPhaseSequencer*, FightController, GetSequencer, ())
GAME_WAITING(BossAttackPhase*, FightController, GetAttackPhase, ())
GAME_WAITING(BossPursuitPhase*, FightController, GetPursuitPhase, ())
GAME_WAITING(MinionWavePhase*, FightController, GetWavePhase, ())
GAME_WAITING(SetPiecePhase*, FightController, GetSetPiecePhase, ())
GAME_WAITING(void, FightController, SetProfileValues, (int32_t, float, float))
GAME_WAITING(int32_t, FightController, GetClockOffset, ())
GAME_WAITING(float, FightController, GetStrikeFactor, ())
GAME_WAITING(float, FightController, GetDefenceFactor, ())
GAME_WAITING(TavixEngine::Color, FightController, GetGroupColour, ())
GAME_WAITING(float, FightController, GetThrowWaitTime, ())
GAME_WAITING(TavixEngine::Animation*, FightController, GetBossAnimation, ())
GAME_WAITING(TavixEngine::GameObject*, FightController, GetMoverObject, ())
GAME_WAITING(ComboChallenge*, FightController, GetComboChallenge, ())
GAME_WAITING(void, FightController, ResetGroupColour, ())
GAME_WAITING(PickupSpawner*, FightController, GetReactionSpawner, ())
GAME_WAITING(void, FightController, SetGroupCounter, (int32_t))
GAME_WAITING(int32_t, FightController, GetGroupCounter, ())
GAME_WAITING(void, FightController, NextUnitSerial, ())
GAME_WAITING(int32_t, FightController, GetUnitSerial, ())
GAME_WAITING(TavixEngine::GameObject*, FightController, GetUnitPrefab, (int32_t))
GAME_WAITING(void, FightController, LaunchAttack, (int32_t, int32_t))
GAME_WAITING(void, FightController, PlayAttackAnimation, (int32_t, float))
GAME_WAITING(BossUnit*, FightController, SpawnUnit, (TavixEngine::GameObject*, int32_t, TavixEngine::Transform*))
GAME_WAITING(void, FightController, FirePending, ())
GAME_WAITING(void, FightController, ReleaseUnits, ())
GAME_WAITING(void, FightController, ReleaseUnitsAgain, ())
GAME_WAITING(void, FightController, DespawnUnits, ())
GAME_WAITING(void, FightController, ClearLiveAttacks, ())
GAME_WAITING(void, FightController, ThrowObject, ())
GAME_WAITING(void, FightController, FinishThrow, ())
GAME_WAITING(void, FightController, EnableThrownCollider, ())
GAME_WAITING(void, FightController, CancelThrow, ())
GAME_WAITING(void, FightController, BlendIn, (ravlex::String*))
GAME_WAITING(void, FightController, PlayThrowEnd, ())
GAME_WAITING(void, FightController, ShowFlashA, ())
GAME_WAITING(void, FightController, ShowFlashB, ())
GAME_WAITING(void, FightController, ShowBothFlashes, ())
GAME_WAITING(void, FightController, HideFlashA, (sp2dAnimatedSprite*))
GAME_WAITING(void, FightController, HideFlashB, (sp2dAnimatedSprite*))
GAME_WAITING(void, FightController, DisableBlockCollider, ())
GAME_WAITING(void, FightController, MoveRandomly, (float))
GAME_WAITING(void, FightController, MoveVertically, (bool, float, float))
GAME_WAITING(void, FightController, StartFollower, (FollowConfig))
GAME_WAITING(bool, FightController, IsFollowerActive, ())
GAME_WAITING(void, FightController, StopFollower, ())
GAME_WAITING(void, FightController, StopFollowing, ())
GAME_WAITING(void, FightController, RunSecondBody, ())
GAME_WAITING(void, FightController, CloseRangeStrike, (float))
GAME_WAITING(float, FightController, GetGroundReference, ())
GAME_WAITING(void, FightController, CreateExtraObject, ())
GAME_WAITING(void, FightController, DestroyExtraObject, ())
GAME_WAITING(void, FightController, RemoveExtraOnContact, ())
GAME_WAITING(void, FightController, FinishExtraObject, ())
GAME_WAITING(void, FightController, ForgetExtraObject, ())
GAME_WAITING(FightClockLabel*, FightController, SpawnMarker, ())
GAME_WAITING(void, FightController, PlayMarker, ())
GAME_WAITING(void, FightController, PlayUnlessStunned, (ravlex::String*))
GAME_WAITING(void, FightController, PlayEngage, ())
GAME_WAITING(void, FightController, PlayWindUp, ())
GAME_WAITING(void, FightController, PlayGroupPause, ())
GAME_WAITING(bool, FightController, IsBossAnimationPlaying, (ravlex::String*))
GAME_WAITING(void, FightController, PlayBossAnimationAtSpeed, (ravlex::String*, float))
GAME_WAITING(void, FightController, StopSecondAnimation, ())
GAME_WAITING(void, FightController, PlaySecondAnimation, (ravlex::String*))
GAME_WAITING(void, FightController, PlaySecondAnimationAtSpeed, (ravlex::String*, float))
GAME_WAITING(bool, FightController, IsSecondAnimationPlaying, (ravlex::String*))
GAME_WAITING(void, FightController, InvokeUnlessStunned, (ravlex::String*, float))
GAME_WAITING(void, FightController, CancelTimer, (ravlex::String*))
GAME_WAITING(void, FightController, EnterStepPause, ())
GAME_WAITING(void, FightController, SendChildrenAway, (ravlex::String*))
GAME_WAITING(void, FightController, BringChildrenBack, (ravlex::String*))
GAME_WAITING(void, FightController, EnableBossHits, ())
GAME_WAITING(void, FightController, DisableBossHits, ())
GAME_WAITING(void, FightController, ComboHit, (int32_t, int32_t))
GAME_WAITING(void, FightController, ComboMiss, (int32_t, int32_t))
GAME_WAITING(bool, FightController, ComboContains, (int32_t))
GAME_WAITING(void, FightController, ComboCountDown, ())
GAME_WAITING(bool, FightController, IsComboActive, ())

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
