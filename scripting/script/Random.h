// Random: the engine's one pseudo-random generator, as script code draws from it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

// Static members only; the empty constructor game code may call does nothing. Every draw advances the
// process-wide generator by one step; nothing allocates.
struct Random : ravlex::Object {
    static void set_seed(int32_t seed);
    // f * min + (1 - f) * max for a unit float f in [0, 1]: both ends can come out, and min > max is allowed.
    static float Range(float min, float max);
    // min <= result < max, or max < result <= min; min itself when the two are equal, without a draw.
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    static int32_t RangeInt(int32_t min, int32_t max);
    // A unit float in [0, 1], both ends included.
    static float get_value();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Random)
