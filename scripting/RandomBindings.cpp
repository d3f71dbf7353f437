// RandomBindings: the generator and the engine's implementations of TavixEngine.Random's internal calls.
#include "scripting/RandomBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/script/RandomBindings.h"

#include <ctime>

namespace {

constexpr uint32_t kSeedMultiplier = 1812433253u;
// 2^-23 x (1 + 2^-23): the float nearest 1 / 8388607, so the largest mantissa 0x7FFFFF gives exactly 1.
constexpr float kUnitScale = 0x1.000002p-23f;
static_assert(static_cast<float>(0x7FFFFF) * kUnitScale == 1.0f, "both ends of the unit range are reachable");

ScriptRandomState gScriptRandomState = MakeScriptRandomState(static_cast<uint32_t>(std::time(nullptr)));

uint32_t NextRandomWord()
{
    return StepRandomState(gScriptRandomState);
}

float NextUnitFloat()
{
    return static_cast<float>(NextRandomWord() & 0x7FFFFFu) * kUnitScale;
}

} // namespace

uint32_t StepRandomState(ScriptRandomState& s)
{
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

ScriptRandomState MakeScriptRandomState(uint32_t seed)
{
    ScriptRandomState state;
    state.x = seed;
    state.y = state.x * kSeedMultiplier + 1u;
    state.z = state.y * kSeedMultiplier + 1u;
    state.w = state.z * kSeedMultiplier + 1u;
    return state;
}

void SeedScriptRandom(int32_t seed)
{
    gScriptRandomState = MakeScriptRandomState(static_cast<uint32_t>(seed));
}

ScriptRandomState GetScriptRandomState()
{
    return gScriptRandomState;
}

void SetScriptRandomState(const ScriptRandomState& state)
{
    gScriptRandomState = state;
}

namespace RandomBindings {

void Random_set_seed(int32_t seed)
{
    SeedScriptRandom(seed);
}

float Random_Range(float min, float max)
{
    const float f = NextUnitFloat();
    return f * min + (1.0f - f) * max;
}

// The second argument is excluded and the first included, whichever is larger; the arithmetic is unsigned, so
// the full int range neither overflows nor divides by zero.
int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    if (min == max)
        return min;
    const uint32_t from = static_cast<uint32_t>(min);
    const uint32_t to = static_cast<uint32_t>(max);
    if (min < max)
        return static_cast<int32_t>(from + NextRandomWord() % (to - from));
    return static_cast<int32_t>(from - NextRandomWord() % (from - to));
}

float Random_get_value()
{
    return NextUnitFloat();
}

} // namespace RandomBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_RANDOM_CALLS, RandomBindings, RegisterRandomBindings)
