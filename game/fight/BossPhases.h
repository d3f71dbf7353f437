// BossPhases: the four phases a boss step can name (attack, pursuit, minion wave, set piece), their shared base
// and the phase sequencer that reads the phase script, owns the phases and moves from step to step. The kinds'
// own behaviour (beyond their names and constant answers) is still to come.
#pragma once

#include "game/fight/AttackScript.h"
#include "game/fight/PhaseScript.h"
#include "game/fight/PursuitScript.h"
#include "game/fight/VerticalFollower.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
struct Transform;
} // namespace TavixEngine

namespace game {

struct FightClockLabel;
struct FightController;
struct GameFlowManager;
struct PeriodicSpawner;
struct StageDressingSelector;
struct UnitStatTable;
struct WeightedChooser;

struct BossPhase : ravlex::Object {
    BossPhase();
    RAVLEX_STAMP_CONSTRUCTOR(BossPhase, ravlex::Object)

    ravlex::String* name = nullptr;  // kPhaseNameDefault until Setup
    FightController* fightController = nullptr;
    GameFlowManager* gameFlow = nullptr;
    PeriodicSpawner* spawner = nullptr;
    bool busy = false;  // the transition waits while set

    // The controller, the game flow and the spawner found by their objects' names, then LoadConfig, then Setup.
    void Init();
    bool IsBusy();
    ravlex::String* GetName();
    // In slot order.
    virtual void Setup();
    virtual void LoadConfig();
    virtual void Begin();
    virtual void End();
    virtual void OnEngage();
    virtual void ReleaseBusy();
    virtual void OnCue();
    virtual void OnNextAction();
    virtual float GetTableValue(int32_t kind, int32_t level, ravlex::String* statName);
    virtual int32_t GetGroupSize();
    virtual bool IsGroupMarked();
    virtual bool IsEnergyDepleted();
    virtual float GetEnergy();
    virtual bool CanBeStunned();
    virtual void OnStunned();
    virtual void OnRecovered();
    virtual void OnSequenceReset();
};

struct BossAttackPhase : BossPhase {
    BossAttackPhase() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossAttackPhase, BossPhase)

    ravlex::List<AttackGroup>* groups = nullptr;
    ravlex::List<AttackLevel>* levels = nullptr;
    int32_t groupIndex = 0;
    int32_t stepCounter = 0;
    int32_t groupsStarted = 0;
    AttackStep currentKindAndParam{};
    int32_t currentMove = 0;
    int32_t lastGroupIndex = -1;
    bool stunnable = false;

    void ResumeAttack();
    void PerformStepMove();
    void SelectNextGroup();
    AttackStep PickStep();
    int32_t PickGroupIndex();
    void PerformMove(int32_t move, float time);
    ravlex::List<AttackGroup>* GetGroups();
    void SetLevelValues(int32_t index, float energy, float groupPause);
    void AddGroup(int32_t id, int32_t count, ravlex::List<AttackStep>* steps);

    void Setup() override;
    void LoadConfig() override;
    void Begin() override;
    void End() override;
    void OnEngage() override;
    void ReleaseBusy() override;
    void OnCue() override;
    void OnNextAction() override;
    float GetTableValue(int32_t kind, int32_t level, ravlex::String* statName) override;
    int32_t GetGroupSize() override;
    bool IsGroupMarked() override;
    bool IsEnergyDepleted() override;
    float GetEnergy() override;
    bool CanBeStunned() override;
    void OnStunned() override;
    void OnRecovered() override;
    void OnSequenceReset() override;
};

struct BossPursuitPhase : BossPhase {
    BossPursuitPhase() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossPursuitPhase, BossPhase)

    ravlex::List<PursuitLevel>* levels = nullptr;
    UnitStatTable* defaultTable = nullptr;
    bool extraAllowed = true;

    // The current level's follow configuration at the nearest position to a draw over the list.
    FollowConfig PickFollowConfig();
    void StartStrike();
    float GetRecoverDelay();
    float GetExtraValue();
    void SetExtraAllowed(bool allowed);

    void Setup() override;
    void LoadConfig() override;
    void Begin() override;
    void End() override;
    void OnEngage() override;
    void ReleaseBusy() override;
    void OnCue() override;
    void OnNextAction() override;
    float GetTableValue(int32_t kind, int32_t level, ravlex::String* statName) override;
    int32_t GetGroupSize() override;
    bool IsGroupMarked() override;
    bool IsEnergyDepleted() override;
    float GetEnergy() override;
    bool CanBeStunned() override;
    void OnStunned() override;
    void OnRecovered() override;
    void OnSequenceReset() override;
};

// One wave level per pattern index.
struct WaveLevel {
    int32_t levelId = 0;
    float duration = 0;  // seconds
    UnitStatTable* valueTable = nullptr;
    float spawnPeriod = 0;
    int32_t reservedNumber = 0;
};
static_assert(sizeof(WaveLevel) == 24, "a wave level is 24 bytes");

// A wave template: its child transforms describe the group.
struct WaveGroup {
    int32_t index = 0;  // its position in the document
    int32_t reservedNumber = 0;
    TavixEngine::GameObject* prefab = nullptr;
    int32_t levelId = 0;  // the pattern index it belongs to; -1 for every pattern
    int32_t reservedTail = 0;
};
static_assert(sizeof(WaveGroup) == 24, "a wave group is 24 bytes");

struct MinionWavePhase : BossPhase {
    MinionWavePhase() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MinionWavePhase, BossPhase)

    ravlex::List<WaveLevel>* levels = nullptr;
    ravlex::List<WaveGroup>* groups = nullptr;
    FightClockLabel* countdownDisplay = nullptr;

    // The first group of the pattern's candidates (its own and every pattern's) at the nearest position to a draw
    // over them; -1 when there is none.
    int32_t PickGroupIndex();
    // The picked group's minions from the pools its template's children name (a child that gives none is a
    // sub-group whose children name them).
    void SpawnGroup();
    void PlaceSpawned(TavixEngine::GameObject* spawned, TavixEngine::Transform* templateChild);
    void UpdateCountdown(float seconds);
    static bool AnyMinionLeft();

    void Setup() override;
    void LoadConfig() override;
    void Begin() override;
    void End() override;
    void OnEngage() override;
    void ReleaseBusy() override;
    void OnCue() override;
    void OnNextAction() override;
    float GetTableValue(int32_t kind, int32_t level, ravlex::String* statName) override;
    int32_t GetGroupSize() override;
    bool IsGroupMarked() override;
    bool IsEnergyDepleted() override;
    float GetEnergy() override;
    bool CanBeStunned() override;
    void OnStunned() override;
    void OnRecovered() override;
    void OnSequenceReset() override;
};

struct SetPieceLevel {
    int32_t levelId = 0;
    float duration = 0;  // seconds
    TavixEngine::GameObject* prefab = nullptr;
    WeightedChooser* spawnConfig = nullptr;  // threshold mode
};

struct SetPiecePhase : BossPhase {
    SetPiecePhase() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SetPiecePhase, BossPhase)

    ravlex::List<SetPieceLevel>* levels = nullptr;
    FightClockLabel* countdownDisplay = nullptr;

    // The countdown's seconds on the marker's clock label (a marker that gave no label shows nothing).
    void UpdateCountdown(float seconds);
    // The current level's chooser, which a breakable pickup of the piece draws its burst from.
    WeightedChooser* GetSpawnConfig();

    void Setup() override;
    void LoadConfig() override;
    void Begin() override;
    void End() override;
    void OnEngage() override;
    void ReleaseBusy() override;
    void OnCue() override;
    void OnNextAction() override;
    float GetTableValue(int32_t kind, int32_t level, ravlex::String* statName) override;
    int32_t GetGroupSize() override;
    bool IsGroupMarked() override;
    bool IsEnergyDepleted() override;
    float GetEnergy() override;
    bool CanBeStunned() override;
    void OnStunned() override;
    void OnRecovered() override;
    void OnSequenceReset() override;
};

struct BossPhaseSequencer : ravlex::Object {
    // The empty pattern list and the four phases, in the order attack, pursuit, wave, set piece.
    BossPhaseSequencer();
    RAVLEX_STAMP_CONSTRUCTOR(BossPhaseSequencer, ravlex::Object)

    ravlex::List<PhasePattern>* patterns = nullptr;
    int32_t stepIndex = 0;
    int32_t patternCount = 0;
    BossPhase* currentPhase = nullptr;
    BossPhase* previousPhase = nullptr;
    BossAttackPhase* attackPhase = nullptr;
    BossPursuitPhase* pursuitPhase = nullptr;
    MinionWavePhase* wavePhase = nullptr;
    SetPiecePhase* setPiecePhase = nullptr;
    GameFlowManager* gameFlow = nullptr;
    FightController* fightController = nullptr;
    StageDressingSelector* stageSelector = nullptr;

    // A script that cannot be loaded is logged and left out: the fight goes on without boss phases.
    void Init(GameFlowManager* flow, FightController* controller, StageDressingSelector* selector);
    void StartCurrentPhase();
    // After the script's end (no current phase) only logs.
    void AdvanceStep();
    BossPhase* FindPhase(ravlex::String* phaseName);
    void SetFirstStepParams(ravlex::List<ravlex::String*>* values);
    // Raises the runtime's error for a document that cannot be read, and for a start pattern or a pattern count the
    // game flow's stepping would take outside the patterns.
    void LoadPatterns();

    ravlex::List<PhasePattern>* GetPatterns() { return patterns; }
    int32_t GetPatternCount() { return patternCount; }
    BossPhase* GetCurrentPhase() { return currentPhase; }
    BossPhase* GetPreviousPhase() { return previousPhase; }
    BossAttackPhase* GetAttackPhase() { return attackPhase; }
    BossPursuitPhase* GetPursuitPhase() { return pursuitPhase; }
    MinionWavePhase* GetWavePhase() { return wavePhase; }
    SetPiecePhase* GetSetPiecePhase() { return setPiecePhase; }
    bool IsAttackPhaseCurrent() { return currentPhase == attackPhase; }
    bool IsPursuitPhaseCurrent() { return currentPhase == pursuitPhase; }
    bool IsWavePhaseCurrent() { return currentPhase == wavePhase; }

private:
    // The step's dressing: the named one, or the selector's next one for a step without a parameter.
    void ShowStepParam(int32_t step, bool announce);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossPhase)
RAVLEX_DECLARE_CLASS(game::BossAttackPhase)
RAVLEX_DECLARE_CLASS(game::BossPursuitPhase)
RAVLEX_DECLARE_CLASS(game::WaveLevel)
RAVLEX_DECLARE_CLASS(game::WaveGroup)
RAVLEX_DECLARE_CLASS(game::MinionWavePhase)
RAVLEX_DECLARE_CLASS(game::SetPieceLevel)
RAVLEX_DECLARE_CLASS(game::SetPiecePhase)
RAVLEX_DECLARE_CLASS(game::BossPhaseSequencer)
