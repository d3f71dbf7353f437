// UIClock: the touch UI's own frame time, which keeps running while the game's time scale is 0.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace game {

// Static members only.
struct UIClock : ravlex::Object {
    static double lastRealTime;  // seconds: real time since start-up at the previous tick
    static float deltaTime;      // seconds: 1/60 until Start runs

    // The step becomes the engine's maximum frame time.
    static void Start();
    // Below a time scale of 0.001 the step is the real time passed, at most 1/15 s; else the frame time
    // divided by the time scale.
    static void Tick();
    static float DeltaTime() { return deltaTime; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::UIClock)
