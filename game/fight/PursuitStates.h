// PursuitStates: the pursuit phase's two boss states: following the player with a follow configuration, then the
// two-part strike, whose parts alternate until a cue picks the next follow. Each has one shared instance.
#pragma once

#include "game/fight/VerticalFollower.h"
#include "game/services/StateMachine.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct BossPursuitPhase;
struct FightController;

struct PursuitFollowState : State<FightController> {
    PursuitFollowState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PursuitFollowState, State<FightController>)

    BossPursuitPhase* phase = nullptr;
    FollowConfig config{};

    static PursuitFollowState* Instance();

    void Enter(FightController* owner) override;
    // The step ends when the boss's energy ran out; else the strike once the follower let go.
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

struct PursuitStrikeState : State<FightController> {
    PursuitStrikeState() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PursuitStrikeState, State<FightController>)

    BossPursuitPhase* phase = nullptr;
    bool secondPartShown = false;
    float secondSpeed = 0;
    float strikeSpeed = 0;

    static PursuitStrikeState* Instance();

    void Enter(FightController* owner) override;
    void Execute(FightController* owner) override;
    void Exit(FightController*) override {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PursuitFollowState)
RAVLEX_DECLARE_CLASS(game::PursuitStrikeState)
