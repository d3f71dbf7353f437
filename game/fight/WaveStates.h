// WaveStates: the minion wave's boss state: the countdown ticks every frame; while minions are out it only waits,
// else it spawns the next group while time remains and ends the step when the time is out. One shared instance.
#pragma once

#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct FightController;
struct MinionWavePhase;

struct WaveCountdownState : State<FightController> {
    WaveCountdownState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WaveCountdownState, State<FightController>)

    MinionWavePhase* phase = nullptr;
    float remaining = 0;  // seconds

    static WaveCountdownState* Instance();

    void Enter(FightController*) override {}
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::WaveCountdownState)
