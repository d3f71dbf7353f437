// Time: the engine's clocks as script code reads them, and the time scale it sets.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

// Static members only; the empty constructor game code may call does nothing.
struct Time : ravlex::Object {
    // Seconds of the frame (of the fixed step while one runs), scaled.
    static float get_time();
    // Seconds since the last frame (the fixed timestep while a fixed step runs), scaled.
    static float get_deltaTime();
    // Real seconds since the time manager started, sampled at the start of the frame.
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    // The most game time one frame may advance.
    static float get_maximumDeltaTime();
    static float get_timeScale();
    // 0 to 100, both included; anything else is refused with an error and the old scale stays.
    static void set_timeScale(float value);
    // Real seconds since the time manager started, read from the clock at the call.
    static float get_realtimeSinceStartup();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Time)
