// FightStates: the states of the game flow's fight machine: IdleState, left on the first update for ScoringState,
// which adds a point every interval while the fight runs, and SpareFightState, which does nothing. One shared
// instance of each.
#pragma once

#include "game/fight/GameFlowManager.h"
#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct IdleState : State<GameFlowManager> {
    IdleState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(IdleState, State<GameFlowManager>)

    static IdleState* Instance();

    void Enter(GameFlowManager*) override {}
    void Execute(GameFlowManager* owner) override;
    void Exit(GameFlowManager*) override {}
};

struct ScoringState : State<GameFlowManager> {
    ScoringState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ScoringState, State<GameFlowManager>)

    float interval = 0.3f;  // seconds a point
    float timer = 0;

    static ScoringState* Instance();

    void Enter(GameFlowManager*) override { timer = interval; }
    void Execute(GameFlowManager* owner) override;
    void Exit(GameFlowManager*) override {}
};

struct SpareFightState : State<GameFlowManager> {
    SpareFightState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SpareFightState, State<GameFlowManager>)

    static SpareFightState* Instance();

    void Enter(GameFlowManager*) override {}
    void Execute(GameFlowManager*) override {}
    void Exit(GameFlowManager*) override {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::IdleState)
RAVLEX_DECLARE_CLASS(game::ScoringState)
RAVLEX_DECLARE_CLASS(game::SpareFightState)
