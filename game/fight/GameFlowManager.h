// GameFlowManager: the fight's flow on the game-flow object: scoring, pauses, the player's powers and the fight's end.
// Registered so the fight's classes and the scene can refer to it, with the operations other objects reach by name
// declared and waiting; its stored fields come with its behaviour.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace game {

struct GameFlowManager : TavixEngine::MonoBehaviour {
    GameFlowManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GameFlowManager, TavixEngine::MonoBehaviour)

    // The operations other objects reach by name: timers, buttons and tween callbacks.
    void FinishFight();
    void OfferContinue();
    void QuitFight();
    void RevivePlayer();
    void ClosePauseMenu();
    void CloseControlPopup();
    void ResetCameraPosition();

    // What the HUD and its countdown ask of the flow.
    int32_t GetMode();
    int32_t GetPowerCharges();
    void NotePowerUsed();
    bool UsePower(int32_t kind);  // true when the power was launched
    void OnTimeUp();
    void ShowBanner(ravlex::String* text);

    // What the continue offer asks of the flow: the continues taken in this fight and the premium currency
    // collected in it.
    int32_t GetContinuesUsed();
    int32_t GetPremiumCollected();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GameFlowManager)
