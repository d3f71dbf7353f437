// Tests of the tween engine's easing curves, angle step and punch decay against their formulas, written out again
// here in single precision: one table per family, ends above, below and equal to the start, values inside and
// outside 0..1, the exact endpoint and branch rules, and non-finite input.
#include "game/tween/TweenEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using game::TweenEngine;

using Curve = float (*)(float, float, float);
using Formula = std::function<float(float s, float c, float t)>;

// Float constants keep the reference formulas in single precision; double ones would promote the
// expressions and round them differently from the float arithmetic they stand for.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// Period of the elastic sine. kQ is a quarter of it, so the shift by kQ makes the sine exactly a
// quarter turn late: at v = 0 it is sin(-pi/2) = -1.
constexpr float kP = 0.3f;
constexpr float kQ = 0.075f;

// Distance in units in the last place between two finite floats of any sign.
int64_t UlpDistance(float a, float b)
{
    // Maps the bit pattern to an integer that rises with the float's value. Negative floats have
    // bits that grow with magnitude, so they are mirrored: -0.0 becomes 0, the same as +0.0, and
    // the next float below it becomes -1.
    auto ordered = [](float f) {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits < 0 ? int64_t{INT32_MIN} - bits : int64_t{bits};
    };
    // Held in 64 bits because the distance between a large positive and a large negative float
    // exceeds the int32_t range.
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// NaN gets its own branch because it has no meaningful place on the integer scale of UlpDistance.
// Otherwise 2 units in the last place are allowed, which absorbs a small difference in rounding
// but not a different formula.
void ExpectClose(float actual, float expected, const std::string& what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else
        EXPECT_LE(UlpDistance(actual, expected), 2) << what << ": " << actual << " expected " << expected;
}

// One curve with its reference. The two take different second arguments: the curve gets the end
// value, the formula gets the change c = end - start.
struct CurveRow {
    const char* name;
    Curve curve;
    Formula formula;
};

// 0.5 is where the in-out curves switch halves: 2t is then exactly 1, which is not below 1, so the
// second half is used.
const float kValues[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.5f, 1.5f};
// End above, below and equal to the start.
const std::pair<float, float> kEnds[] = {{0.0f, 1.0f}, {2.0f, -3.0f}, {-1.5f, 6.25f}, {4.0f, 4.0f}};

// Runs 4 pairs of ends by 7 values, 28 comparisons a row. Failures are not fatal, so one run
// reports every mismatch with the call that gave it.
void CheckFamily(const std::vector<CurveRow>& rows)
{
    for (const CurveRow& row : rows)
        for (const auto& [s, e] : kEnds)
            for (float t : kValues)
                ExpectClose(row.curve(s, e, t), row.formula(s, e - s, t),
                            std::string(row.name) + "(" + std::to_string(s) + ", " + std::to_string(e) + ", " +
                                std::to_string(t) + ")");
}

// Both arguments are float, so the float overload of pow is chosen and the result is not computed
// in double.
float Pow2(float x)
{
    return std::pow(2.0f, x);
}

TEST(TweenEasing, PolynomialCurvesFollowTheirFormulas)
{
    CheckFamily({
        {"QuadIn", &TweenEngine::QuadIn, [](float s, float c, float t) { return c * t * t + s; }},
        {"QuadOut", &TweenEngine::QuadOut, [](float s, float c, float t) { return -c * t * (t - 2) + s; }},
        {"QuadInOut", &TweenEngine::QuadInOut,
         [](float s, float c, float t) {
             // Doubling t gives the two halves the ranges 0..1 and 1..2. They meet at s + c/2: at
             // t = 0.5, v is 0 and -c/2 * (0 - 1) is c/2.
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * u * u + s;
             const float v = u - 1;
             return -c / 2 * (v * (v - 2) - 1) + s;
         }},
        {"CubicIn", &TweenEngine::CubicIn, [](float s, float c, float t) { return c * t * t * t + s; }},
        {"CubicOut", &TweenEngine::CubicOut,
         [](float s, float c, float t) {
             // v runs from -1 to 0, so the cube plus 1 runs from 0 to 1.
             const float v = t - 1;
             return c * (v * v * v + 1) + s;
         }},
        {"CubicInOut", &TweenEngine::CubicInOut,
         [](float s, float c, float t) {
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * u * u * u + s;
             // Shifting by 2 rather than 1 makes v run from -1 to 0 over the second half. At t =
             // 0.5 this gives c/2 * (-1 + 2) = c/2, where the first half leaves off.
             const float v = u - 2;
             return c / 2 * (v * v * v + 2) + s;
         }},
        {"QuartIn", &TweenEngine::QuartIn, [](float s, float c, float t) { return c * t * t * t * t + s; }},
        {"QuartOut", &TweenEngine::QuartOut,
         [](float s, float c, float t) {
             // An even power loses the sign of v, so the bracket falls from 0 to -1 and needs the
             // leading minus, unlike the cubic and quintic forms.
             const float v = t - 1;
             return -c * (v * v * v * v - 1) + s;
         }},
        {"QuartInOut", &TweenEngine::QuartInOut,
         [](float s, float c, float t) {
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * u * u * u * u + s;
             const float v = u - 2;
             return -c / 2 * (v * v * v * v - 2) + s;
         }},
        {"QuintIn", &TweenEngine::QuintIn, [](float s, float c, float t) { return c * t * t * t * t * t + s; }},
        {"QuintOut", &TweenEngine::QuintOut,
         [](float s, float c, float t) {
             const float v = t - 1;
             return c * (v * v * v * v * v + 1) + s;
         }},
        {"QuintInOut", &TweenEngine::QuintInOut,
         [](float s, float c, float t) {
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * u * u * u * u * u + s;
             const float v = u - 2;
             return c / 2 * (v * v * v * v * v + 2) + s;
         }},
    });
    // No clamping: QuadIn at 2 is s + 4c.
    EXPECT_EQ(TweenEngine::QuadIn(1.0f, 3.0f, 2.0f), 9.0f);
    // Here c is -2, so the result is 3 - 8 = -5. Small whole numbers are exact in float, which
    // allows the equality check.
    EXPECT_EQ(TweenEngine::QuadIn(3.0f, 1.0f, 2.0f), -5.0f);
}

// The value list leaves the domain of two circular roots: CircIn at 1.5 takes the root of 1 -
// 2.25, and so does CircOut at -0.5. The formula gives NaN there and the curve has to as well.
TEST(TweenEasing, SineExponentialAndCircularCurvesFollowTheirFormulas)
{
    CheckFamily({
        {"SineIn", &TweenEngine::SineIn, [](float s, float c, float t) { return c - c * std::cos(t * kHalfPi) + s; }},
        {"SineOut", &TweenEngine::SineOut, [](float s, float c, float t) { return c * std::sin(t * kHalfPi) + s; }},
        {"SineInOut", &TweenEngine::SineInOut,
         [](float s, float c, float t) { return -c / 2 * (std::cos(kPi * t) - 1) + s; }},
        {"ExpoIn", &TweenEngine::ExpoIn, [](float s, float c, float t) { return c * Pow2(10 * (t - 1)) + s; }},
        {"ExpoOut", &TweenEngine::ExpoOut, [](float s, float c, float t) { return c * (1 - Pow2(-10 * t)) + s; }},
        {"ExpoInOut", &TweenEngine::ExpoInOut,
         [](float s, float c, float t) {
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * Pow2(10 * (u - 1)) + s;
             // At t = 1 this leaves 1/2048 of the change missing, half the gap of ExpoOut, because
             // the term is scaled by c/2.
             return c / 2 * (2 - Pow2(-10 * (u - 1))) + s;
         }},
        {"CircIn", &TweenEngine::CircIn, [](float s, float c, float t) { return -c * (std::sqrt(1 - t * t) - 1) + s; }},
        {"CircOut", &TweenEngine::CircOut,
         [](float s, float c, float t) {
             const float v = t - 1;
             return c * std::sqrt(1 - v * v) + s;
         }},
        {"CircInOut", &TweenEngine::CircInOut,
         [](float s, float c, float t) {
             // The outside values still give finite results here: at -0.5, u is -1, and at 1.5, v
             // is 1, so both roots are of exactly 0.
             const float u = 2 * t;
             if (u < 1)
                 return -c / 2 * (std::sqrt(1 - u * u) - 1) + s;
             const float v = u - 2;
             return c / 2 * (std::sqrt(1 - v * v) + 1) + s;
         }},
    });
    // The exponential curves do not reach their ends: 1/1024 of the change is missing.
    for (const auto& [s, e] : kEnds)
    {
        const float c = e - s;
        // 2^-10 is a power of two and exact in float, so equality can be asked for. From 0 to 1
        // the curve starts at 1/1024, not at 0.
        EXPECT_EQ(TweenEngine::ExpoIn(s, e, 0.0f), c / 1024.0f + s);
        EXPECT_EQ(TweenEngine::ExpoOut(s, e, 1.0f), c * (1.0f - 1.0f / 1024.0f) + s);
        // With equal ends there is no change and so no gap; the inequalities would fail for the
        // pair 4, 4.
        if (c != 0.0f)
        {
            EXPECT_NE(TweenEngine::ExpoIn(s, e, 0.0f), s);
            EXPECT_NE(TweenEngine::ExpoOut(s, e, 1.0f), e);
        }
    }
}

// Four parabolas of equal steepness, with low points at 0, 0.75, 0.9375 and 0.984375 of the
// change. The distance from the end shrinks by a factor of four from one arc to the next.
float RefBounceOut(float s, float c, float t)
{
    if (t < 0.36363637f)
        return c * (7.5625f * t * t) + s;
    if (t < 0.72727275f)
    {
        // Centres the arc: v is 0 midway between the two thresholds, and the arc comes back to
        // about 1 at both of them.
        const float v = t - 0.54545456f;
        return c * (7.5625f * v * v + 0.75f) + s;
    }
    // Compared in double because the threshold lies between two neighbouring floats: 0.90909088
    // belongs to this arc, 0.90909094 to the last.
    if (static_cast<double>(t) < 0.9090909090909091)
    {
        const float v = t - 0.8181818f;
        return c * (7.5625f * v * v + 0.9375f) + s;
    }
    const float v = t - 0.95454544f;
    return c * (7.5625f * v * v + 0.984375f) + s;
}

TEST(TweenEasing, BounceCurvesFollowTheirFormulasAndThresholds)
{
    CheckFamily({
        {"BounceOut", &TweenEngine::BounceOut, &RefBounceOut},
        {"BounceIn", &TweenEngine::BounceIn,
         [](float s, float c, float t) { return c - RefBounceOut(0, c, 1 - t) + s; }},
        {"BounceInOut", &TweenEngine::BounceInOut,
         [](float s, float c, float t) {
             // The inner calls start from 0 so that they return the bare change, which can be
             // halved before s is added. At t = 0.5 the second half gives 0 + c/2.
             if (t < 0.5f)
                 return (c - RefBounceOut(0, c, 1 - 2 * t)) * 0.5f + s;
             return RefBounceOut(0, c, 2 * t - 1) * 0.5f + c * 0.5f + s;
         }},
    });
    // Each threshold: the float at it takes the later branch, the float below it the earlier one.
    const float above = 0.90909094f;
    const float below = std::nextafter(above, 0.0f);
    // These premises are fatal if wrong: unless the two neighbouring floats lie on opposite sides
    // of the threshold, the branch checks below prove nothing.
    ASSERT_EQ(below, 0.90909088f);
    ASSERT_GT(static_cast<double>(above), 2.5 / 2.75);
    ASSERT_LT(static_cast<double>(below), 2.5 / 2.75);
    // Both arcs come to about 1 at this threshold, so a tolerance would hide which branch was
    // taken. The checks therefore compare exactly.
    const auto third = [](float t) { return 7.5625f * (t - 0.8181818f) * (t - 0.8181818f) + 0.9375f; };
    const auto fourth = [](float t) { return 7.5625f * (t - 0.95454544f) * (t - 0.95454544f) + 0.984375f; };
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, above), fourth(above));
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, below), third(below));
    const float first = 0.36363637f, second = 0.72727275f;
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, std::nextafter(first, 0.0f)),
              7.5625f * std::nextafter(first, 0.0f) * std::nextafter(first, 0.0f));
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, first),
              7.5625f * (first - 0.54545456f) * (first - 0.54545456f) + 0.75f);
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, std::nextafter(second, 0.0f)),
              7.5625f * (std::nextafter(second, 0.0f) - 0.54545456f) * (std::nextafter(second, 0.0f) - 0.54545456f) +
                  0.75f);
    EXPECT_EQ(TweenEngine::BounceOut(0.0f, 1.0f, second), third(second));
    EXPECT_NEAR(TweenEngine::BounceOut(2.0f, -3.0f, 1.0f), -3.0f, 1e-6f);
}

// The Back coefficients differ by exactly 1, as 2.70158 and 1.70158 do, so BackIn ends at s + c.
// Before that it dips behind the start: at t = 0.25 it is at about -0.064 of the change.
TEST(TweenEasing, BackElasticLinearAndSpringFollowTheirFormulas)
{
    CheckFamily({
        {"BackIn", &TweenEngine::BackIn, [](float s, float c, float t) { return c * t * t * (2.70158f * t - 1.70158f) + s; }},
        {"BackOut", &TweenEngine::BackOut,
         [](float s, float c, float t) {
             const float v = t - 1;
             return c * (v * v * (2.70158f * v + 1.70158f) + 1) + s;
         }},
        {"BackInOut", &TweenEngine::BackInOut,
         [](float s, float c, float t) {
             const float u = 2 * t;
             if (u < 1)
                 return c / 2 * (u * u * (3.5949094f * u - 2.5949094f)) + s;
             const float v = u - 2;
             return c / 2 * (v * v * (3.5949094f * v + 2.5949094f) + 2) + s;
         }},
        {"ElasticIn", &TweenEngine::ElasticIn,
         [](float s, float c, float t) {
             // Without this case the oscillation would leave a remainder at t = 0: 2^-10 * sin is
             // then about 0.0005, so the result would miss s by that share of c.
             if (t == 0)
                 return s;
             if (t == 1)
                 return c + s;
             const float v = t - 1;
             return s - c * Pow2(10 * v) * std::sin((v - kQ) * kTwoPi / kP);
         }},
        {"ElasticOut", &TweenEngine::ElasticOut,
         [](float s, float c, float t) {
             if (t == 0)
                 return s;
             // The remainder of ElasticOut is at this end instead; at t = 0 its sine is -1 and
             // cancels c by itself.
             if (t == 1)
                 return c + s;
             return c * Pow2(-10 * t) * std::sin((t - kQ) * kTwoPi / kP) + c + s;
         }},
        {"ElasticInOut", &TweenEngine::ElasticInOut,
         [](float s, float c, float t) {
             if (t == 0)
                 return s;
             const float u = 2 * t;
             // The same test as t == 1, since doubling a float is exact here.
             if (u == 2)
                 return c + s;
             // v is negative in the first half and positive in the second. At v = 0 the sine is
             // -1, and both expressions give s + c/2.
             const float v = u - 1;
             if (u < 1)
                 return s - 0.5f * c * Pow2(10 * v) * std::sin((v - kQ) * kTwoPi / kP);
             return s + c + 0.5f * c * Pow2(-10 * v) * std::sin((v - kQ) * kTwoPi / kP);
         }},
        {"Linear", &TweenEngine::Linear,
         [](float s, float c, float t) { return s + c * (t < 0 ? 0.0f : t > 1 ? 1.0f : t); }},
        {"Spring", &TweenEngine::Spring,
         [](float s, float c, float t) {
             // The clamp also keeps the power defined: above 1 the base 1 - w would be negative,
             // and a fractional power of it is NaN.
             const float w = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
             // At w = 1 the power is 0 and the last factor is 1, leaving exactly s + c. Below 1
             // that factor exceeds 1 and causes the overshoot.
             return s + c * (w + std::sin(kPi * w * (0.2f + 2.5f * w * w * w)) * std::pow(1 - w, 2.2f)) *
                            (1 + 1.2f * (1 - w));
         }},
    });
    for (const auto& [s, e] : kEnds)
    {
        const float c = e - s;
        // The elastic ends are exact, without the oscillation term.
        for (Curve curve : {&TweenEngine::ElasticIn, &TweenEngine::ElasticOut, &TweenEngine::ElasticInOut})
        {
            EXPECT_EQ(curve(s, e, 0.0f), s);
            // Written as c + s rather than e, because in float (e - s) + s need not give back e
            // for other ends.
            EXPECT_EQ(curve(s, e, 1.0f), c + s);
        }
        // Linear clamps exactly onto its ends.
        EXPECT_EQ(TweenEngine::Linear(s, e, -0.5f), s);
        EXPECT_EQ(TweenEngine::Linear(s, e, 1.5f), c + s);
        EXPECT_EQ(TweenEngine::Linear(s, e, 7.0f), TweenEngine::Linear(s, e, 1.0f));
        // Spring lands on the end.
        EXPECT_EQ(TweenEngine::Spring(s, e, 1.0f), s + c);
    }
    // Spring overshoots the end shortly before 1, on either side of the start.
    for (float t : {0.9f, 0.95f, 0.98f})
    {
        // At 0.9 the bracket is about 0.8966 and the factor 1.12, which gives about 1.0042.
        EXPECT_GT(TweenEngine::Spring(0.0f, 1.0f, t), 1.0f) << t;
        EXPECT_LT(TweenEngine::Spring(2.0f, -3.0f, t), -3.0f) << t;
    }
    // Only Linear among these stops at its end: BackOut and ElasticOut at 1.5 lie elsewhere.
    EXPECT_NE(TweenEngine::BackOut(0.0f, 1.0f, 1.5f), 1.0f);
    // The difference is tiny: at 1.5 the oscillation is 2^-15 with a sine of about -1, so the
    // curve is near 0.99997. A tolerance would miss it.
    EXPECT_NE(TweenEngine::ElasticOut(0.0f, 1.0f, 1.5f), TweenEngine::ElasticOut(0.0f, 1.0f, 1.0f));
}

// Results are not wrapped into 0..360: a full step from 350 to 10 gives 370, and the reverse gives
// -10.
TEST(TweenEasing, AngleLerpGoesTheShorterWayRound)
{
    struct Case {
        float start, end, value, expected;
    };
    // Across the seam the distance is what is left up to 360 plus the other angle: from 350 to 10
    // it is 10 + 10 = 20, and half of that is added to 350.
    const Case cases[] = {
        // Through 360 upwards and through 0 downwards.
        {350, 10, 0.5f, 350 + ((360 - 350) + 10) * 0.5f},  // 360
        {10, 350, 0.5f, 10 - ((360 - 350) + 10) * 0.5f},   // 0
        {350, 10, 1.0f, 370},
        {10, 350, 1.0f, -10},
        {300, 20, 0.25f, 300 + ((360 - 300) + 20) * 0.25f},
        // Within 180 the plain difference, both ways; 180 itself is not beyond.
        {10, 40, 0.5f, 25},
        {40, 10, 0.5f, 25},
        {0, 180, 0.5f, 90},
        {180, 0, 0.5f, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TweenEngine::AngleLerp(c.start, c.end, c.value), c.expected)
            << c.start << " " << c.end << " " << c.value;
    // Repeats the first two cases as plain numbers, so the check does not rest on the formula
    // written in the table.
    EXPECT_EQ(TweenEngine::AngleLerp(350, 10, 0.5f), 360.0f);
    EXPECT_EQ(TweenEngine::AngleLerp(10, 350, 0.5f), 0.0f);
}

TEST(TweenEasing, PunchDecayFollowsItsDampedSine)
{
    // The sine has a period of 0.3. It is 1 at 0.075, leaving the decay alone, 2^-0.75 = 0.5946,
    // and it crosses 0 at 0.15. The decay puts the highest sample earlier, at 0.05.
    const std::pair<float, float> samples[] = {{0.025f, 0.4204f}, {0.05f, 0.6124f}, {0.075f, 0.5946f},
                                               {0.1f, 0.4330f},   {0.15f, 0.0f},    {0.25f, -0.1531f},
                                               {0.5f, -0.0271f}};
    for (const auto& [v, expected] : samples)
        EXPECT_NEAR(TweenEngine::PunchDecay(1.0f, v), expected, 1e-4f) << v;
    // Late in the run the decay bounds it: at most 2^(-10 v), about 0 at 0.75 (five half periods).
    EXPECT_LT(std::fabs(TweenEngine::PunchDecay(1.0f, 0.75f)), 1e-4f);
    // The sine is at most 1 in size, so with amplitude 1 the decay factor alone is the bound.
    for (float v : {0.8f, 0.9f, 0.99f})
        EXPECT_LE(std::fabs(TweenEngine::PunchDecay(1.0f, v)), std::pow(2.0f, -10.0f * v)) << v;
    for (float v : {0.025f, 0.3f, 0.6f})
    {
        const float e = std::pow(2.0f, v * -10.0f);
        const float angle = (v * kTwoPi) / 0.3f;
        ExpectClose(TweenEngine::PunchDecay(2.5f, v), e * 2.5f * std::sin(angle), "PunchDecay(2.5)");
        // Linear in the amplitude, and mirrored exactly for a negative one.
        EXPECT_NEAR(TweenEngine::PunchDecay(2.5f, v), 2.5f * TweenEngine::PunchDecay(1.0f, v), 1e-6f);
        // Changing the sign of one factor changes only the sign of a rounded product, so this can
        // be exact, while scaling by 2.5 above needs a tolerance.
        EXPECT_EQ(TweenEngine::PunchDecay(-2.5f, v), -TweenEngine::PunchDecay(2.5f, v));
    }
    // Exactly 0 at both ends, whatever the amplitude: the sine is not evaluated.
    for (float amplitude : {1.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        // The NaN amplitude shows that the ends are handled apart: a product with NaN would be NaN
        // even if the other factor were 0.
        EXPECT_EQ(TweenEngine::PunchDecay(amplitude, 0.0f), 0.0f);
        // The formula alone would not give 0 here: at v = 1 it leaves about 0.00085 of the
        // amplitude.
        EXPECT_EQ(TweenEngine::PunchDecay(amplitude, 1.0f), 0.0f);
    }
}

TEST(TweenEasing, NonFiniteInputGivesFloatResultsWithoutRaising)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The macro list expands to one function pointer for each name in it, so this test follows the
    // list without naming the curves again.
    const Curve curves[] = {
#define TAVIX_TEST_CURVE(name) &TweenEngine::name,
        TAVIX_TWEEN_CURVES(TAVIX_TEST_CURVE)
#undef TAVIX_TEST_CURVE
    };
    // Matches the 12 + 9 + 3 + 8 rows of the tables above. A curve added to the list fails here
    // until the count is changed, which points to the formula row it needs too.
    ASSERT_EQ(std::size(curves), 32u);
    const float odd[] = {kNaN, kInf, -kInf};
    for (Curve curve : curves)
        for (float x : odd)
        {
            // NaN anywhere but a clamped value stays NaN; no call raises or traps.
            EXPECT_TRUE(std::isnan(curve(0.0f, 1.0f, kNaN)) || curve == &TweenEngine::Spring);
            (void)curve(x, 1.0f, 0.5f);
            (void)curve(0.0f, x, 0.5f);
            (void)curve(0.0f, 1.0f, x);
            // A NaN start has to come through every curve, Spring included, since no clamp applies
            // to the start.
            EXPECT_TRUE(std::isnan(curve(kNaN, 1.0f, 0.5f)));
        }
    EXPECT_TRUE(std::isnan(TweenEngine::AngleLerp(kNaN, 10, 0.5f)));
    // NaN equals neither 0 nor 1, so it passes the exact ends and reaches the formula.
    EXPECT_TRUE(std::isnan(TweenEngine::PunchDecay(1.0f, kNaN)));
    // The decay goes to 0 at infinity, but the sine of infinity is NaN, and 0 times NaN is still
    // NaN.
    EXPECT_TRUE(std::isnan(TweenEngine::PunchDecay(1.0f, kInf)));
}

} // namespace
