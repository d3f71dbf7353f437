// FightCountdown: the fight's countdown in whole seconds on the HUD, ticking once a second by name, with a warning
// in its last seconds and the time-up call to the game flow. Declared with its stored fields; the behaviour is
// still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
} // namespace TavixEngine

namespace game {

struct DigitDisplay;
struct GameFlowManager;

struct FightCountdown : TavixEngine::MonoBehaviour {
    FightCountdown() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightCountdown, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;
    DigitDisplay* display = nullptr;  // kCountdownDigitsName
    int32_t count = 0;                // seconds left
    GameFlowManager* gameFlow = nullptr;
    bool noTimeUp = false;  // reaching 0 does not end the fight
    TavixEngine::Animation* warning = nullptr;  // kCountdownWarningName

    void Start();
    void Restart(int32_t seconds);
    void Tick();
    void ExtraTick();
    void StartTicking();
    void StopTicking();
    void AddTime(int32_t seconds);
    int32_t GetCount();
    void PlayEndClip();
    void DestroySelf();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightCountdown)
