// UIClock: ticks on the engine's real and scaled clocks.
#include "game/sprites/UIClock.h"

#include "scripting/script/Time.h"

#include <algorithm>

namespace game {

namespace {

// Gives a frame step that the game's time scale does not slow down, from real time while paused
// and from the engine's scaled step otherwise. Start takes the first real-time reading, and each
// Tick measures against the one before.
constexpr float kPausedTimeScale = 0.001f;
constexpr float kLongestPausedStep = 1.0f / 15.0f;  // seconds

} // namespace

double UIClock::lastRealTime = 0.0;
float UIClock::deltaTime = 1.0f / 60.0f;

void UIClock::Start()
{
    lastRealTime = TavixEngine::Time::get_realtimeSinceStartup();
    deltaTime = TavixEngine::Time::get_maximumDeltaTime();
}

void UIClock::Tick()
{
    const double realTime = TavixEngine::Time::get_realtimeSinceStartup();
    const float timeScale = TavixEngine::Time::get_timeScale();
    // This branch also keeps a scale of 0 out of the division below, where a step of 0.01 at scale
    // 0.5 gives 0.02.
    if (timeScale < kPausedTimeScale)
        deltaTime = std::min(kLongestPausedStep, static_cast<float>(realTime - lastRealTime));
    else
        deltaTime = TavixEngine::Time::get_deltaTime() / timeScale;
    // Stored in both branches, so the first paused step does not include the running time before
    // it.
    lastRealTime = realTime;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::UIClock, "Assembly-CSharp.dll", "Game", "UIClock")
{
    b.StaticField("lastRealTime", &game::UIClock::lastRealTime);
    b.StaticField("deltaTime", &game::UIClock::deltaTime);
    RAVLEX_METHODS(Start, Tick, DeltaTime);
}
