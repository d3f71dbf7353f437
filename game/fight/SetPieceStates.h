// SetPieceStates: the set piece's boss state: the countdown ticks every frame on the marker's clock, and the step
// ends on the frame the time drops below zero. One shared instance.
#pragma once

#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct FightController;
struct SetPiecePhase;

struct SetPieceCountdownState : State<FightController> {
    SetPieceCountdownState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SetPieceCountdownState, State<FightController>)

    SetPiecePhase* phase = nullptr;
    float remaining = 10.0f;  // seconds

    static SetPieceCountdownState* Instance();

    // The phase is the sequencer's set piece.
    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SetPieceCountdownState)
