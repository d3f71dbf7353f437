// BossPhases: the sequencer's constructor and the registration; every other operation waits for its behaviour.
#include "game/fight/BossPhases.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/FightController.h"
#include "game/fight/GameFlowManager.h"
#include "game/fight/PeriodicSpawner.h"
#include "game/fight/StageDressingSelector.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/WaitingOperation.h"
#include "game/fight/WeightedChooser.h"

#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

namespace game {

BossPhaseSequencer::BossPhaseSequencer()
    : patterns(ravlex::New<ravlex::List<PhasePattern>>()), attackPhase(ravlex::New<BossAttackPhase>()),
      pursuitPhase(ravlex::New<BossPursuitPhase>()), wavePhase(ravlex::New<MinionWavePhase>()),
      setPiecePhase(ravlex::New<SetPiecePhase>())
{
}

GAME_WAITING(void, BossPhase, Init, ())
GAME_WAITING(bool, BossPhase, IsBusy, ())
GAME_WAITING(ravlex::String*, BossPhase, GetName, ())
GAME_WAITING(void, BossPhase, Setup, ())
GAME_WAITING(void, BossPhase, LoadConfig, ())
GAME_WAITING(void, BossPhase, Begin, ())
GAME_WAITING(void, BossPhase, End, ())
GAME_WAITING(void, BossPhase, OnEngage, ())
GAME_WAITING(void, BossPhase, ReleaseBusy, ())
GAME_WAITING(void, BossPhase, OnCue, ())
GAME_WAITING(void, BossPhase, OnNextAction, ())
GAME_WAITING(float, BossPhase, GetTableValue, (int32_t, int32_t, ravlex::String*))
GAME_WAITING(int32_t, BossPhase, GetGroupSize, ())
GAME_WAITING(bool, BossPhase, IsGroupMarked, ())
GAME_WAITING(bool, BossPhase, IsEnergyDepleted, ())
GAME_WAITING(float, BossPhase, GetEnergy, ())
GAME_WAITING(bool, BossPhase, CanBeStunned, ())
GAME_WAITING(void, BossPhase, OnStunned, ())
GAME_WAITING(void, BossPhase, OnRecovered, ())
GAME_WAITING(void, BossPhase, OnSequenceReset, ())
GAME_WAITING(float, BossPursuitPhase, GetRecoverDelay, ())
GAME_WAITING(void, BossPursuitPhase, SetExtraAllowed, (bool))
GAME_WAITING(void, BossPhaseSequencer, Init, (GameFlowManager*, FightController*, StageDressingSelector*))
GAME_WAITING(void, BossPhaseSequencer, StartCurrentPhase, ())
GAME_WAITING(void, BossPhaseSequencer, AdvanceStep, ())
GAME_WAITING(BossPhase*, BossPhaseSequencer, FindPhase, (ravlex::String*))
GAME_WAITING(void, BossPhaseSequencer, SetFirstStepParams, (ravlex::List<ravlex::String*>*))
GAME_WAITING(void, BossPhaseSequencer, LoadPatterns, ())

} // namespace game

RAVLEX_DEFINE_CLASS(game::BossPhase, "Assembly-CSharp.dll", "TavixGame", "BossPhase")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(name, fightController, gameFlow, spawner, busy);
    RAVLEX_METHODS(Init, IsBusy, GetName);
    RAVLEX_VIRTUAL_METHOD(Setup);
    RAVLEX_VIRTUAL_METHOD(LoadConfig);
    RAVLEX_VIRTUAL_METHOD(Begin);
    RAVLEX_VIRTUAL_METHOD(End);
    RAVLEX_VIRTUAL_METHOD(OnEngage);
    RAVLEX_VIRTUAL_METHOD(ReleaseBusy);
    RAVLEX_VIRTUAL_METHOD(OnCue);
    RAVLEX_VIRTUAL_METHOD(OnNextAction);
    RAVLEX_VIRTUAL_METHOD(GetTableValue);
    RAVLEX_VIRTUAL_METHOD(GetGroupSize);
    RAVLEX_VIRTUAL_METHOD(IsGroupMarked);
    RAVLEX_VIRTUAL_METHOD(IsEnergyDepleted);
    RAVLEX_VIRTUAL_METHOD(GetEnergy);
    RAVLEX_VIRTUAL_METHOD(CanBeStunned);
    RAVLEX_VIRTUAL_METHOD(OnStunned);
    RAVLEX_VIRTUAL_METHOD(OnRecovered);
    RAVLEX_VIRTUAL_METHOD(OnSequenceReset);
}

RAVLEX_DEFINE_CLASS(game::BossAttackPhase, "Assembly-CSharp.dll", "TavixGame", "BossAttackPhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(groups, levels, groupIndex, stepCounter, groupsStarted, currentKindAndParam, currentMove,
                  lastGroupIndex, stunnable);
}

RAVLEX_DEFINE_CLASS(game::BossPursuitPhase, "Assembly-CSharp.dll", "TavixGame", "BossPursuitPhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, defaultTable, extraAllowed);
    RAVLEX_METHODS(GetRecoverDelay, SetExtraAllowed);
}

RAVLEX_DEFINE_CLASS(game::WaveLevel, "Assembly-CSharp.dll", "TavixGame", "WaveLevel")
{
    RAVLEX_FIELDS(levelId, duration, valueTable, spawnPeriod, reservedNumber);
}

RAVLEX_DEFINE_CLASS(game::WaveGroup, "Assembly-CSharp.dll", "TavixGame", "WaveGroup")
{
    RAVLEX_FIELDS(index, reservedNumber, prefab, levelId, reservedTail);
}

RAVLEX_DEFINE_CLASS(game::MinionWavePhase, "Assembly-CSharp.dll", "TavixGame", "MinionWavePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, groups, countdownDisplay);
}

RAVLEX_DEFINE_CLASS(game::SetPieceLevel, "Assembly-CSharp.dll", "TavixGame", "SetPieceLevel")
{
    RAVLEX_FIELDS(levelId, duration, prefab, spawnConfig);
}

RAVLEX_DEFINE_CLASS(game::SetPiecePhase, "Assembly-CSharp.dll", "TavixGame", "SetPiecePhase")
{
    b.Parent<game::BossPhase>();
    RAVLEX_FIELDS(levels, countdownDisplay);
}

RAVLEX_DEFINE_CLASS(game::BossPhaseSequencer, "Assembly-CSharp.dll", "TavixGame", "BossPhaseSequencer")
{
    b.Parent<ravlex::Object>();
    RAVLEX_FIELDS(patterns, stepIndex, patternCount, currentPhase, previousPhase, attackPhase, pursuitPhase, wavePhase,
                  setPiecePhase, gameFlow, fightController, stageSelector);
    RAVLEX_METHODS(Init, StartCurrentPhase, AdvanceStep, FindPhase, SetFirstStepParams, LoadPatterns);
}
