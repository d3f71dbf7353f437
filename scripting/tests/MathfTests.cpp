// Tests of the script math library: the exact results of its single-precision rules, the smoothing step, the
// double-precision functions within one unit in the last place, and that nothing allocates.
#include "scripting/script/Mathf.h"

#include "scripting/TimeBindings.h"
#include "scripting/tests/AllocationCounter.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

using TavixEngine::Mathf;

// As a maximum speed this means no limit; as an argument to the integer conversions it stands for
// a value far out of range.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Serves both as an input and as an expected result. NaN never equals itself, so a case that
// expects it has to go through Bits.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathfTest : public ScriptManagerTest
{
protected:
    // Runs after each test of the fixture, including those that never install a time source.
    void TearDown() override
    {
        // Tests install sources that read a global or return a fixed number. An empty source put
        // back here, before the base fixture shuts down, keeps a later test from reading those
        // values.
        SetScriptTimeSource({});
        ScriptManagerTest::TearDown();
    }
};

// Bits for exact comparison: tells -0 from +0 and compares NaN by pattern class.
uint32_t Bits(float value)
{
    // Every NaN, whatever its sign or payload, becomes one pattern, so an expected NaN matches any
    // NaN result. Other values keep their own bits: -0 gives 0x80000000 and +0 gives 0, which a
    // plain float comparison would call equal.
    return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value);
}

struct MathfCase
{
    const char* name;
    // The lambdas return float, int32_t or bool, and std::function converts the result to float.
    // The largest int32_t, 2147483647, becomes 2147483648.0f, and so does the literal
    // 2147483647.0f in the table, so the saturated cases compare equal.
    std::function<float()> call;  // int and bool results as floats: every one here is exact
    float expected;
};

// The edges matter more than the ordinary values here: ties, NaN, signed zero, reversed bounds and
// integer overflow each have a row that fixes the answer scripts get.
TEST_F(MathfTest, SinglePrecisionRulesGiveExactResults)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Integer conversions saturate
    // when out of range and turn NaN into 0. NearlyEqual scales with its arguments but keeps a
    // floor near zero: 0 and 1e-38 are equal, 0 and 1e-37 are not. MinFloat and MaxFloat give b
    // when either side is NaN, so their argument order matters. AngleDifference answers in degrees
    // up to and including 180: from 0 to -180 is 180, not -180. AbsInt of the smallest int32_t
    // gives it back, as its positive counterpart does not fit.
    const MathfCase cases[] = {
        {"NearlyEqual(1, 1.0000009)", [] { return Mathf::NearlyEqual(1.0f, 1.0000009f); }, 1.0f},
        {"NearlyEqual(1, 1.000002)", [] { return Mathf::NearlyEqual(1.0f, 1.000002f); }, 0.0f},
        {"NearlyEqual(0, 1e-38)", [] { return Mathf::NearlyEqual(0.0f, 1e-38f); }, 1.0f},
        {"NearlyEqual(0, 1e-37)", [] { return Mathf::NearlyEqual(0.0f, 1e-37f); }, 0.0f},
        {"NearlyEqual(NaN, NaN)", [] { return Mathf::NearlyEqual(kNaN, kNaN); }, 0.0f},
        {"RoundToInteger(2.5)", [] { return Mathf::RoundToInteger(2.5f); }, 3.0f},
        {"RoundToInteger(-2.5)", [] { return Mathf::RoundToInteger(-2.5f); }, -3.0f},
        {"RoundToInteger(0.5)", [] { return Mathf::RoundToInteger(0.5f); }, 1.0f},
        {"RoundToInteger(NaN)", [] { return Mathf::RoundToInteger(kNaN); }, 0.0f},
        {"RoundToInteger(3e9)", [] { return Mathf::RoundToInteger(3e9f); }, 2147483647.0f},
        {"FloorToInteger(-3e9)", [] { return Mathf::FloorToInteger(-3e9f); }, -2147483648.0f},
        {"CeilToInteger(+inf)", [] { return Mathf::CeilToInteger(kInfinity); }, 2147483647.0f},
        {"CeilToInteger(-1.5)", [] { return Mathf::CeilToInteger(-1.5f); }, -1.0f},
        {"FloorToInteger(-1.5)", [] { return Mathf::FloorToInteger(-1.5f); }, -2.0f},
        {"RoundValue(-2.5)", [] { return Mathf::RoundValue(-2.5f); }, -3.0f},
        {"SignOf(0)", [] { return Mathf::SignOf(0.0f); }, 1.0f},
        {"SignOf(-0)", [] { return Mathf::SignOf(-0.0f); }, 1.0f},
        {"SignOf(NaN)", [] { return Mathf::SignOf(kNaN); }, -1.0f},
        {"SignOf(-inf)", [] { return Mathf::SignOf(-kInfinity); }, -1.0f},
        {"ClampFloat(5, 10, 0): the lower bound wins", [] { return Mathf::ClampFloat(5.0f, 10.0f, 0.0f); }, 10.0f},
        {"ClampFloat(11, 0, 10)", [] { return Mathf::ClampFloat(11.0f, 0.0f, 10.0f); }, 10.0f},
        {"ClampInt(-4, -3, 7)", [] { return Mathf::ClampInt(-4, -3, 7); }, -3.0f},
        {"ClampToUnit(NaN)", [] { return Mathf::ClampToUnit(kNaN); }, kNaN},
        {"ClampToUnit(-0.5)", [] { return Mathf::ClampToUnit(-0.5f); }, 0.0f},
        {"AbsInt(-2147483648)", [] { return Mathf::AbsInt(std::numeric_limits<int32_t>::min()); }, -2147483648.0f},
        {"AbsInt(-7)", [] { return Mathf::AbsInt(-7); }, 7.0f},
        {"AbsFloat(-0)", [] { return Mathf::AbsFloat(-0.0f); }, 0.0f},
        {"MinFloat(NaN, 1) is b", [] { return Mathf::MinFloat(kNaN, 1.0f); }, 1.0f},
        {"MaxFloat(1, NaN) is b", [] { return Mathf::MaxFloat(1.0f, kNaN); }, kNaN},
        {"MinInt(-2, 3)", [] { return Mathf::MinInt(-2, 3); }, -2.0f},
        {"MaxInt(-2, 3)", [] { return Mathf::MaxInt(-2, 3); }, 3.0f},
        {"AngleDifference(350, 10)", [] { return Mathf::AngleDifference(350.0f, 10.0f); }, 20.0f},
        {"AngleDifference(10, 350)", [] { return Mathf::AngleDifference(10.0f, 350.0f); }, -20.0f},
        {"AngleDifference(0, 540)", [] { return Mathf::AngleDifference(0.0f, 540.0f); }, 180.0f},
        {"AngleDifference(0, -180)", [] { return Mathf::AngleDifference(0.0f, -180.0f); }, 180.0f},
        {"Wrap(-1, 360)", [] { return Mathf::Wrap(-1.0f, 360.0f); }, 359.0f},
        {"Wrap(725, 360)", [] { return Mathf::Wrap(725.0f, 360.0f); }, 5.0f},
        {"Wrap(1, 0)", [] { return Mathf::Wrap(1.0f, 0.0f); }, kNaN},
        {"InverseInterpolate(10, 20, 15)", [] { return Mathf::InverseInterpolate(10.0f, 20.0f, 15.0f); }, 0.5f},
        {"InverseInterpolate(20, 10, 15)", [] { return Mathf::InverseInterpolate(20.0f, 10.0f, 15.0f); }, 0.5f},
        {"InverseInterpolate(10, 10, 10)", [] { return Mathf::InverseInterpolate(10.0f, 10.0f, 10.0f); }, 0.0f},
        {"InverseInterpolate(20, 10, 25)", [] { return Mathf::InverseInterpolate(20.0f, 10.0f, 25.0f); }, 0.0f},
        {"InverseInterpolate(20, 10, 5)", [] { return Mathf::InverseInterpolate(20.0f, 10.0f, 5.0f); }, 1.0f},
        {"InverseInterpolate(NaN, 10, 5)", [] { return Mathf::InverseInterpolate(kNaN, 10.0f, 5.0f); }, 0.0f},
        {"Interpolate(10, 20, 2) clamps t", [] { return Mathf::Interpolate(10.0f, 20.0f, 2.0f); }, 20.0f},
        {"Interpolate(10, 20, 0.25)", [] { return Mathf::Interpolate(10.0f, 20.0f, 0.25f); }, 12.5f},
        {"SquareRoot(2) in single precision", [] { return Mathf::SquareRoot(2.0f); }, 1.41421354f},
        {"LogInBase(1, 10) is +0", [] { return Mathf::LogInBase(1.0f, 10.0f); }, 0.0f},
        {"LogInBase(8, 2)", [] { return Mathf::LogInBase(8.0f, 2.0f); }, 3.0f},
        {"Power(2, 10)", [] { return Mathf::Power(2.0f, 10.0f); }, 1024.0f},
    };
    for (const MathfCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float result = c.call();
        // The comparison is on bits, so the message adds the floats themselves; the patterns alone
        // would be hard to read in a failure.
        EXPECT_EQ(Bits(result), Bits(c.expected)) << result << " != " << c.expected;
    }
}

// The distance between two floats of one sign in units in the last place.
int64_t UlpDistance(float a, float b)
{
    // Floats of one sign are ordered like their bit patterns, so neighbours differ by 1: 1.0f is
    // 0x3F800000 and the next float 0x3F800001. Widening to 64 bits first keeps the subtraction
    // from overflowing. Values of opposite sign, even +0 and -0, come out far apart.
    return std::abs(static_cast<int64_t>(std::bit_cast<int32_t>(a)) - static_cast<int64_t>(std::bit_cast<int32_t>(b)));
}

// Each function is held against the standard library's double version, narrowed to float only at
// the end.
TEST_F(MathfTest, TrigonometryPowerAndLogarithmPassThroughDoublePrecision)
{
    struct PrecisionCase
    {
        const char* name;
        // Both columns are plain function pointers, so the lambdas may not capture. Functions of
        // one argument ignore the second.
        float (*call)(float, float);
        // Where a row scales an argument, the reference repeats that step in float before
        // widening. Otherwise the two sides would start from slightly different inputs and the
        // one-unit limit would measure the scaling instead of the function.
        double (*reference)(double, double);
    };
    const PrecisionCase cases[] = {
        {"Sine", [](float f, float) { return Mathf::Sine(f); }, [](double f, double) { return std::sin(f); }},
        {"Cosine", [](float f, float) { return Mathf::Cosine(f); }, [](double f, double) { return std::cos(f); }},
        {"Tangent", [](float f, float) { return Mathf::Tangent(f); }, [](double f, double) { return std::tan(f); }},
        {"ArcSine", [](float f, float) { return Mathf::ArcSine(f / 1000.0f); },
         [](double f, double) { return std::asin(static_cast<double>(static_cast<float>(f) / 1000.0f)); }},
        {"ArcTangent2", [](float y, float x) { return Mathf::ArcTangent2(y, x); },
         [](double y, double x) { return std::atan2(y, x); }},
        {"Power", [](float f, float p) { return Mathf::Power(f, p / 100.0f); },
         [](double f, double p) { return std::pow(f, static_cast<double>(static_cast<float>(p) / 100.0f)); }},
        {"LogInBase", [](float f, float p) { return Mathf::LogInBase(f, p + 1.5f); },
         [](double f, double p) { return std::log(f) / std::log(static_cast<double>(static_cast<float>(p) + 1.5f)); }},
    };
    // Arguments where a single-precision library would drift from the double result: large angles, values near
    // the poles of the tangent, and a spread of ordinary ones.
    const float arguments[] = {0.5f, 1.0f, 1.5707963f, 3.0f, 10.0f, 100.0f, 1000.0f, 12345.678f, 0.001f, 7.25f};
    for (const PrecisionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All 100 ordered pairs are tried, so one-argument functions simply repeat the same check
        // ten times.
        for (float a : arguments)
            for (float b : arguments)
            {
                // The float arguments widen exactly to double. A power too large even for double,
                // such as 1000 to the 123.45678, is infinite here, and a matching infinite result
                // has distance 0.
                const float expected = static_cast<float>(c.reference(a, b));
                const float result = c.call(a, b);
                // A distance in bits says nothing about NaN. This branch is reached by ArcSine,
                // where 12345.678 / 1000 is about 12.3 and lies outside the domain.
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(result)) << a << ", " << b;
                else
                    EXPECT_LE(UlpDistance(result, expected), 1) << a << ", " << b << ": " << result << " vs " << expected;
            }
    }
    // The widening shows where it matters: sin of a large float argument in double precision, not float.
    EXPECT_EQ(Mathf::Sine(12345.678f), static_cast<float>(std::sin(static_cast<double>(12345.678f))));
}

struct SpringCase
{
    const char* name;
    // The velocity is the one before the step; SpringDamp replaces it with the one after.
    float current, target, velocity, smoothTime, maxSpeed, deltaTime;
    float expectedOutput, expectedVelocity;
    float tolerance;  // 0: exact
};

// The last row is the first one scaled by a tenth: the limit cuts the change from 10 to 1, so
// 0.17263 becomes 0.017263 and 3.27579 becomes 0.327579.
TEST_F(MathfTest, SpringDampStepsTowardsTheTargetWithoutPassingIt)
{
    const SpringCase cases[] = {
        {"one step from rest", 0.0f, 10.0f, 0.0f, 1.0f, kInfinity, 0.1f, 0.17263f, 3.27579f, 1e-5f},
        {"a step that would pass the target ends on it", 9.99f, 10.0f, 50.0f, 1.0f, kInfinity, 0.1f, 10.0f, 0.0f,
         0.0f},
        {"passing from above ends on it too", 10.01f, 10.0f, -50.0f, 1.0f, kInfinity, 0.1f, 10.0f, 0.0f, 0.0f},
        // A paused frame that sits on the target keeps a speed of 0 rather than 0 / 0.
        {"no time on the target", 5.0f, 5.0f, 3.0f, 0.3f, kInfinity, 0.0f, 5.0f, 0.0f, 0.0f},
        {"no time off the target changes nothing", 2.0f, 5.0f, 3.0f, 0.3f, kInfinity, 0.0f, 2.0f, 3.0f, 0.0f},
        // maxSpeed 1 x smoothTime 1 lets change be at most 1: the step aims at 1, not 10.
        {"the speed limit bounds the change", 0.0f, 10.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.017263f, 0.327579f, 1e-6f},
    };
    for (const SpringCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SpringDamp writes the new velocity through this argument, so it works on a copy and the
        // table stays constant.
        float velocity = c.velocity;
        const float output = Mathf::SpringDamp(c.current, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
        // Rows that land on the target or do not move must be exact. A NaN velocity from dividing
        // by a zero frame time would fail the equality too.
        if (c.tolerance == 0.0f)
        {
            EXPECT_EQ(output, c.expectedOutput);
            EXPECT_EQ(velocity, c.expectedVelocity);
        }
        else
        {
            EXPECT_NEAR(output, c.expectedOutput, c.tolerance);
            // The velocities in the approximate rows are about 19 times the outputs, so they get
            // ten times the allowance: 1e-4 in the first row.
            EXPECT_NEAR(velocity, c.expectedVelocity, c.tolerance * 10.0f);
        }
    }
}

// Zero, negative and merely tiny smooth times must all give the very step that 1e-4 gives.
TEST_F(MathfTest, SpringDampTreatsSmoothTimesBelowTheMinimumAsTheMinimum)
{
    for (float smoothTime : {0.0f, -1.0f, 1e-5f})
    {
        SCOPED_TRACE(smoothTime);
        float velocity = 0.0f;
        float minimumVelocity = 0.0f;
        // The frame time is a tenth of the 1e-4 minimum, the same ratio as 0.1 to 1 in the first
        // spring case. A longer frame could put both calls on the target and make them agree
        // without showing the minimum.
        const float output = Mathf::SpringDamp(0.0f, 10.0f, velocity, smoothTime, kInfinity, 0.00001f);
        const float minimum = Mathf::SpringDamp(0.0f, 10.0f, minimumVelocity, 1e-4f, kInfinity, 0.00001f);
        EXPECT_EQ(output, minimum);
        EXPECT_EQ(velocity, minimumVelocity);
        EXPECT_GT(output, 0.0f);  // a real step, not one that jumps onto the target
        EXPECT_LT(output, 10.0f);
    }
}

// Lives outside the test so that a lambda without captures can read it. Changing it takes effect
// on the next read, with no new source to install.
float gScriptDeltaTime = 0.0f;

TEST_F(MathfTest, DefaultSmoothingReadsTheFrameDeltaTime)
{
    ScriptTimeSource source;
    source.getDeltaTime = [] { return gScriptDeltaTime; };
    SetScriptTimeSource(source);
    for (float deltaTime : {0.1f, 0.02f, 0.5f})
    {
        SCOPED_TRACE(deltaTime);
        gScriptDeltaTime = deltaTime;
        // Both velocities start equal and are passed to separate calls, so comparing them
        // afterwards also checks what each call wrote back.
        float velocity = 1.0f;
        float explicitVelocity = 1.0f;
        EXPECT_EQ(Mathf::SpringDampDefault(0.0f, 10.0f, velocity, 1.0f),
                  Mathf::SpringDamp(0.0f, 10.0f, explicitVelocity, 1.0f, kInfinity, deltaTime));
        EXPECT_EQ(velocity, explicitVelocity);
        velocity = explicitVelocity = 0.0f;
        // 350 to 10 degrees goes the short way: towards 370.
        const float angle = Mathf::SpringDampAngleDefault(350.0f, 10.0f, velocity, 1.0f);
        // AngleDifference(350, 10) is 20, so the target becomes 350 + 20 = 370. The result is not
        // wrapped back into 0 to 360.
        EXPECT_EQ(angle, Mathf::SpringDamp(350.0f, 370.0f, explicitVelocity, 1.0f, kInfinity, deltaTime));
        // The long way round would head down to 10 and give less than 350.
        EXPECT_GT(angle, 350.0f);
        EXPECT_EQ(velocity, explicitVelocity);
    }
}

TEST_F(MathfTest, FunctionsAllocateNothing)
{
    ScriptTimeSource source;
    source.getDeltaTime = [] { return 0.02f; };
    SetScriptTimeSource(source);
    float velocity = 0.0f;
    // Must follow the installed source and precede the counter, so that work done only on the
    // first call is not counted.
    static_cast<void>(Mathf::SpringDampDefault(0.0f, 1.0f, velocity, 0.5f));  // the delta-time slot resolved
    const AllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
    {
        const float f = static_cast<float>(i) * 0.37f;
        // The largest f is 999 * 0.37 = 369.63, so f / 400 stays below 1 and within the domain of
        // ArcSine. One argument outside it would turn the whole sum into NaN.
        sum += Mathf::Sine(f) + Mathf::Cosine(f) + Mathf::Tangent(f) + Mathf::ArcSine(f / 400.0f);
        // Adding 1 keeps the logarithm away from zero in the first round, where f is 0.
        sum += Mathf::ArcTangent2(f, 3.0f) + Mathf::Power(f, 0.5f) + Mathf::LogInBase(f + 1.0f, 3.0f);
        sum += Mathf::SquareRoot(f) + Mathf::RoundValue(f) + Mathf::FloorValue(f) + Mathf::CeilingValue(f);
        sum += static_cast<float>(Mathf::RoundToInteger(f) + Mathf::AbsInt(-i) + Mathf::ClampInt(i, 3, 9));
        sum += Mathf::InverseInterpolate(0.0f, 400.0f, f) + Mathf::AngleDifference(f, 2.0f * f);
        sum += Mathf::NearlyEqual(f, f + 1e-3f) ? 1.0f : 0.0f;
        // Both calls share one velocity, carried from round to round; only the absence of
        // allocations and NaN is checked, not the motion.
        sum += Mathf::SpringDampDefault(f, 100.0f, velocity, 0.3f) + Mathf::SpringDampAngleDefault(f, 90.0f, velocity, 0.3f);
    }
    EXPECT_EQ(counter.ScriptBytes(), 0u);
    EXPECT_EQ(counter.NativeBlocks(), 0u);
    // Checking the sum also puts every result to use, so the calls cannot be dropped as having no
    // effect.
    EXPECT_FALSE(std::isnan(sum));
    // The counter sees a script allocation when there is one.
    static_cast<void>(ravlex::StringNew("an allocation the counter must see"));
    // Comes last because the same counter is still running and would spoil the zero checks above.
    EXPECT_GT(counter.ScriptBytes(), 0u);
}

} // namespace
