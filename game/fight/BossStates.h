// BossStates: the boss's states that belong to no one phase (idle, stunned, waiting for a throw to finish), the
// phase transition the sequencer changes to between steps, and the attack phase's recover state the idle state
// looks for. Each has one shared instance; its settings are fields of that instance.
#pragma once

#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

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

// The attack phase's state after an attack group; its behaviour comes with the attack phase.
struct AttackRecoverState : State<FightController> {
    AttackRecoverState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackRecoverState, State<FightController>)

    static AttackRecoverState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController* owner) override;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::BossIdleState)
RAVLEX_DECLARE_CLASS(game::BossStunnedState)
RAVLEX_DECLARE_CLASS(game::BossThrowWaitState)
RAVLEX_DECLARE_CLASS(game::PhaseTransitionState)
RAVLEX_DECLARE_CLASS(game::AttackRecoverState)
