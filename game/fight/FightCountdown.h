// FightCountdown: the fight's countdown in whole seconds on the HUD, ticking once a second by name, with a warning
// in its last seconds and the time-up call to the game flow.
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

// The count from which the warning plays.
inline constexpr int32_t kCountdownWarningFrom = 14;

// What a tick does once the count is lowered and shown.
enum class CountdownStep : int32_t { Quiet, TimeUp, Warn };
CountdownStep CountdownAfterTick(int32_t count, bool noTimeUp);

struct FightCountdown : TavixEngine::MonoBehaviour {
    FightCountdown() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightCountdown, TavixEngine::MonoBehaviour)

    TavixEngine::Animation* animation = nullptr;
    DigitDisplay* display = nullptr;  // kCountdownDigitsName
    int32_t count = 0;                // seconds left
    GameFlowManager* gameFlow = nullptr;
    bool noTimeUp = false;  // reaching 0 does not end the fight
    TavixEngine::Animation* warning = nullptr;  // kCountdownWarningName

    // Its own animation, the digits and the warning among its children, the game flow by its object's name.
    void Start();
    // The warning hidden and stopped, the count set, and one tick at once: 60 shows 59.
    void Restart(int32_t seconds);
    // One second less, shown; the warning from kCountdownWarningFrom down, the time-up once the count reaches 0.
    void Tick();
    // Two seconds less while the count is at least 2, without a time-up; below that it cancels its own calls.
    void ExtraTick();
    // A second start while ticking adds no second series of ticks.
    void StartTicking();
    void StopTicking();
    void AddTime(int32_t seconds);
    int32_t GetCount();
    void PlayEndClip();
    void DestroySelf();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::FightCountdown)
