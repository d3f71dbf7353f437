// Tests of the script generator: its seeding, its sequence, the ranges drawn from it and the steps each draw
// takes, through TavixEngine.Random as game code calls it.
#include "scripting/RandomBindings.h"

#include "scripting/script/Random.h"
#include "scripting/tests/AllocationCounter.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

using RandomBindingsTest = ScriptManagerTest;
using TavixEngine::Random;

// Compares the generator's four-word state, which lets the tests check each draw for two things:
// the value it returns and the number of steps it takes. The table test works out the expected
// state with StateAfterSteps, sets the start state again, draws and compares. The generator has
// one current state, replaced by SetScriptRandomState and set_seed and advanced by draws, so a
// test must set it before relying on it.
bool operator==(const ScriptRandomState& a, const ScriptRandomState& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// The state after the given number of steps from start, stepped by the generator itself.
ScriptRandomState StateAfterSteps(const ScriptRandomState& start, int steps)
{
    // Overwrites the current state and leaves it advanced, so a caller has to set its own start
    // state afterwards.
    SetScriptRandomState(start);
    for (int i = 0; i < steps; ++i)
        static_cast<void>(Random::get_value());
    return GetScriptRandomState();
}

// Each word is the one before it times 1812433253 plus 1, modulo 2^32: from 0 come 1, 1812433254
// and 1900727103.
constexpr ScriptRandomState kSeedZero{0u, 1u, 1812433254u, 1900727103u};
// x = 0 makes the step w ^ (w >> 19), which turns 0x7FFFF0 into the largest mantissa 0x7FFFFF.
constexpr ScriptRandomState kLargestMantissaNext{0u, 0u, 0u, 0x007FFFF0u};
// Between the two int limits the span is 2^32 - 1, so the first word after seed 0, 1900725526,
// passes the modulo unchanged and the draw gives -2147483648 + 1900725526 = -246758122.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

struct RandomCase
{
    const char* name;
    ScriptRandomState start;
    std::function<double()> draw;
    // A double holds the int32, uint32 and float results exactly, so one type serves the whole
    // table and the comparison needs no tolerance.
    double expected;
    int steps;  // generator steps the draw takes
};

TEST_F(RandomBindingsTest, SeedsSequenceAndRangesFollowTheGenerator)
{
    // The fraction comes from the low 23 bits of the new word: for 1900725526 they are 4900118,
    // and 4900118 / 8388607 is about 0.58413964.
    const RandomCase cases[] = {
        {"get_value after seed 0, first", kSeedZero, [] { return Random::get_value(); }, 0.58413964509963989, 1},
        {"get_value after seed 0, second", kSeedZero,
         [] {
             static_cast<void>(Random::get_value());
             return Random::get_value();
         },
         0.58408242464065552, 2},
        {"largest mantissa gives exactly 1", kLargestMantissaNext, [] { return Random::get_value(); }, 1.0, 1},
        {"all-zero state gives exactly 0", ScriptRandomState{}, [] { return Random::get_value(); }, 0.0, 1},
        {"RandomRangeInt(5, 5) is 5 without a step", kSeedZero, [] { return Random::RandomRangeInt(5, 5); }, 5, 0},
        {"RangeInt is RandomRangeInt", kSeedZero, [] { return Random::RangeInt(5, 2); }, 4, 1},
        // The first word after seed 0 is 1900725526, which is 1 modulo 3.
        {"RandomRangeInt(5, 2) counts down from 5", kSeedZero, [] { return Random::RandomRangeInt(5, 2); }, 4, 1},
        {"RandomRangeInt(0, 1) is always 0", kSeedZero,
         [] {
             // Counts the draws that were not 0; the expected 0 means there were none, since the
             // upper limit is exclusive.
             int32_t sum = 0;
             for (int i = 0; i < 1000; ++i)
                 sum += Random::RandomRangeInt(0, 1) == 0 ? 0 : 1;
             return sum;
         },
         0, 1000},
        {"RandomRangeInt(5, 2) lies in {3, 4, 5} and reaches each", kSeedZero,
         [] {
             uint32_t seen = 0;
             for (int i = 0; i < 1000; ++i)
             {
                 const int32_t value = Random::RandomRangeInt(5, 2);
                 // Bit n stands for value n. Anything outside 0 to 30 sets bit 31, which keeps the
                 // shift in range and makes the mask differ from the expected 8 + 16 + 32 = 56.
                 seen |= value >= 0 && value < 31 ? 1u << value : 1u << 31;
             }
             return seen;
         },
         (1u << 3) | (1u << 4) | (1u << 5), 1000},
        {"RandomRangeInt over the whole int range", kSeedZero,
         [] { return Random::RandomRangeInt(kIntMin, kIntMax); }, -2147483648.0 + 1900725526.0, 1},
        {"RandomRangeInt over the whole int range, reversed", kSeedZero,
         [] { return Random::RandomRangeInt(kIntMax, kIntMin); }, 2147483647.0 - 1900725526.0, 1},
        // f * min + (1 - f) * max with f = 0.58413965 after seed 0.
        {"Range(2, 1) is f * min + (1 - f) * max", kSeedZero, [] { return Random::Range(2.0f, 1.0f); },
         1.5841395854949951, 1},
        {"Range(2, 1) at f = 1 is min", kLargestMantissaNext, [] { return Random::Range(2.0f, 1.0f); }, 2.0, 1},
        {"Range(2, 1) at f = 0 is max", ScriptRandomState{}, [] { return Random::Range(2.0f, 1.0f); }, 1.0, 1},
        {"Range(2, 1) stays within [1, 2]", kSeedZero,
         [] {
             int32_t outside = 0;
             for (int i = 0; i < 1000; ++i)
             {
                 const float value = Random::Range(2.0f, 1.0f);
                 // Written as a test for being inside, so a NaN would count as outside as well.
                 outside += value >= 1.0f && value <= 2.0f ? 0 : 1;
             }
             return outside;
         },
         0, 1000},
    };
    for (const RandomCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Worked out first because it runs the real generator; the next line puts the start state
        // back for the draw under test.
        const ScriptRandomState after = StateAfterSteps(c.start, c.steps);
        SetScriptRandomState(c.start);
        EXPECT_EQ(c.draw(), c.expected);
        EXPECT_TRUE(GetScriptRandomState() == after) << "the draw took other than " << c.steps << " steps";
    }
}

TEST_F(RandomBindingsTest, SetSeedFillsTheStateFromTheSeed)
{
    struct SeedCase
    {
        int32_t seed;
        ScriptRandomState expected;
    };
    const SeedCase cases[] = {
        {0, kSeedZero},
        {12345, {0x3039u, 0x7770877Eu, 0x3459E2B7u, 0x28CB6134u}},
        // Negative seeds are their 32-bit pattern; the folded forms give w = s * 1790253981 + 1900727103.
        {-1, {0xFFFFFFFFu, 0x93F8769Cu, 0x66C4478Du, 0xFFFFFFFFu * 1790253981u + 1900727103u}},
    };
    for (const SeedCase& c : cases)
    {
        SCOPED_TRACE(c.seed);
        // Clears the state, so the words compared below must come from set_seed and not from the
        // case before.
        SetScriptRandomState(ScriptRandomState{});
        Random::set_seed(c.seed);
        EXPECT_TRUE(GetScriptRandomState() == c.expected);
        // Building the state directly has to give the same words from the seed's unsigned bit
        // pattern; -1 is passed as 4294967295.
        EXPECT_TRUE(MakeScriptRandomState(static_cast<uint32_t>(c.seed)) == c.expected);
    }
}

TEST_F(RandomBindingsTest, DrawsAllocateNothing)
{
    Random::set_seed(7);
    static_cast<void>(Random::get_value());  // every wrapper's slot resolved before counting
    static_cast<void>(Random::Range(0.0f, 1.0f));
    static_cast<void>(Random::RandomRangeInt(0, 10));
    // Created after the calls above, so whatever a first call sets up is not counted against the
    // draws.
    const AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 10000; ++i)
    {
        sum += Random::get_value() + Random::Range(-1.0f, 1.0f);
        sum += static_cast<float>(Random::RandomRangeInt(-5, 5) + Random::RangeInt(9, 3));
        // Reseeding inside the loop holds set_seed to the same rule as the draws.
        Random::set_seed(i);
    }
    EXPECT_EQ(counter.ScriptBytes(), 0u);
    EXPECT_EQ(counter.NativeBlocks(), 0u);
    EXPECT_TRUE(std::isfinite(sum));
    // The counter sees a script allocation when there is one.
    static_cast<void>(ravlex::StringNew("an allocation the counter must see"));
    // Backs up the zero checks above, which a counter that never moved would also pass.
    EXPECT_GT(counter.ScriptBytes(), 0u);
}

} // namespace
