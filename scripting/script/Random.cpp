// Random: each call forwards to the engine's generator through the bindings table.
#include "scripting/script/Random.h"

#include "scripting/script/RandomBindings.h"

namespace TavixEngine {

namespace {
// Passes each draw straight to the engine and keeps no state here, so the sequence depends on the
// engine's generator and the last seed given to it.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_RANDOM_CALLS)
} // namespace

void Random::set_seed(int32_t seed) { Random_set_seed(seed); }
float Random::Range(float min, float max) { return Random_Range(min, max); }
int32_t Random::RandomRangeInt(int32_t min, int32_t max) { return Random_RandomRangeInt(min, max); }
// Goes to the same internal call as RandomRangeInt, so the two names share bounds and sequence and
// can be interchanged.
int32_t Random::RangeInt(int32_t min, int32_t max) { return Random_RandomRangeInt(min, max); }
float Random::get_value() { return Random_get_value(); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Random, "TavixEngine.dll", "TavixEngine", "Random")
{
    using TavixEngine::Random;
    b.Method("set_seed", &Random::set_seed);
    b.Method("Range", &Random::Range);
    b.Method("RandomRangeInt", &Random::RandomRangeInt);
    b.Method("RangeInt", &Random::RangeInt);
    b.Method("get_value", &Random::get_value);
}
