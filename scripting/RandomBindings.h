// RandomBindings: the engine's one pseudo-random generator for script code (xorshift128 over four words),
// behind TavixEngine.Random's internal calls. Main thread only; the state is shared without a lock.
#pragma once

#include <cstdint>

struct ScriptRandomState
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t w = 0;
};

// x = seed, and each next word is the previous one times 1812433253 plus 1 (modulo 2^32).
ScriptRandomState MakeScriptRandomState(uint32_t seed);
// One xorshift128 step of a state; yields the new w.
uint32_t StepRandomState(ScriptRandomState& state);
// The process-wide state: seeded from the calendar clock at start, again at every set_seed; never saved.
// SeedScriptRandom seeds it as set_seed does.
void SeedScriptRandom(int32_t seed);
ScriptRandomState GetScriptRandomState();
void SetScriptRandomState(const ScriptRandomState& state);
