// BossStates: the boss's states that belong to no one phase (idle, stunned, waiting for a throw to finish), the
// phase transition the sequencer changes to between steps, and the attack phase's recover state the idle state
// looks for. Each has one shared instance; its settings are fields of that instance.
#pragma once

#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct BossAttackPhase;
struct BossPhase;
struct FightController;

struct BossIdleState : State<FightController> {
    BossIdleState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossIdleState, State<FightController>)

    static BossIdleState* Instance();

    void Enter(FightController*) override {}
    // Back from the attack phase's recovery, the attack goes on.
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// The controller asks whether it is current to hold clips and timed calls back; the state itself does nothing.
struct BossStunnedState : State<FightController> {
    BossStunnedState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossStunnedState, State<FightController>)

    static BossStunnedState* Instance();

    void Enter(FightController*) override {}
    void Execute(FightController*) override {}
    void Exit(FightController*) override {}
};

struct BossThrowWaitState : State<FightController> {
    BossThrowWaitState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(BossThrowWaitState, State<FightController>)

    float remaining = 0;  // seconds to the throw's finish

    static BossThrowWaitState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// Between two steps: the old phase ended and the controller locked until the old phase is no longer busy, then the
// energy refilled, the damage stages and the waiting units cleared and the next phase begun.
struct PhaseTransitionState : State<FightController> {
    PhaseTransitionState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PhaseTransitionState, State<FightController>)

    BossPhase* fromPhase = nullptr;
    BossPhase* toPhase = nullptr;  // none once the script has ended
    float energy = 0;

    static PhaseTransitionState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// The attack phase's state after a pause: the step ends when the energy ran out, else the attack goes on.
struct AttackRecoverState : State<FightController> {
    AttackRecoverState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackRecoverState, State<FightController>)

    BossAttackPhase* phase = nullptr;
    float remaining = 0;  // starts at 0 and is set nowhere else

    static AttackRecoverState* Instance();

    void Enter(FightController*) override {}
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// After a group: the wind-up is timed to end with the pause, then the recovery.
struct AttackGroupPauseState : State<FightController> {
    AttackGroupPauseState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackGroupPauseState, State<FightController>)

    BossAttackPhase* phase = nullptr;
    float remaining = 0;

    static AttackGroupPauseState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// The wind-up clip plays out, then the step's move.
struct AttackAnimWaitState : State<FightController> {
    AttackAnimWaitState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackAnimWaitState, State<FightController>)

    static AttackAnimWaitState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

// Between two steps of a group.
struct AttackStepPauseState : State<FightController> {
    AttackStepPauseState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackStepPauseState, State<FightController>)

    float remaining = 0;

    static AttackStepPauseState* Instance();

    void Enter(FightController*) override {}
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossIdleState)
RAVLEX_DECLARE_CLASS(game::BossStunnedState)
RAVLEX_DECLARE_CLASS(game::BossThrowWaitState)
RAVLEX_DECLARE_CLASS(game::PhaseTransitionState)
RAVLEX_DECLARE_CLASS(game::AttackRecoverState)
RAVLEX_DECLARE_CLASS(game::AttackGroupPauseState)
RAVLEX_DECLARE_CLASS(game::AttackAnimWaitState)
RAVLEX_DECLARE_CLASS(game::AttackStepPauseState)
