// FightTutorial: the guided first fight on the game-flow object: an animated overlay and seven steps, each waiting
// for one kind of action the fight reports, then the fight's end.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct FightController;

struct FightTutorial : TavixEngine::MonoBehaviour {
    FightTutorial() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightTutorial, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* overlay = nullptr;        // the overlay in use, from overlayObject at start
    TavixEngine::GameObject* overlayObject = nullptr;  // set in the scene; its clips show each step's instruction
    TavixEngine::GameObject* player = nullptr;
    FightController* fightController = nullptr;
    int32_t rightHitCount = 0;  // counted at step 4
    int32_t contactCount = 0;   // counted at step 2
    int32_t moveFrames = 0;     // counted at step 0
    int32_t step = 0;           // 0 to 6

    void Start();
    void Update();
    void AdvanceStep();
    // The three invoked by name after a delay.
    void ShowStep();
    void EnableLeftZone();
    void Finish();
    void PauseOverlay();
    // What the fight reports while the tutorial runs.
    void OnLeftZoneMove();
    void NotifyContactA();
    void NotifyContactB();
    void OnRightZoneHit();
    void OnTargetsCleared();
    int32_t GetStep();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightTutorial)
