// GameFlowManager: the fight's flow on the game-flow object: scoring, pauses, the player's powers and the fight's end.
// Registered so the fight's classes and the scene can refer to it; its stored fields and operations come with its
// behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

struct GameFlowManager : TavixEngine::MonoBehaviour {
    GameFlowManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GameFlowManager, TavixEngine::MonoBehaviour)
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GameFlowManager)
