// Mathf: scalar functions in script code; only the Default smoothing steps call the engine (the delta time).
#include "scripting/script/Mathf.h"

#include "scripting/script/Time.h"

#include "kits/ravlex/SystemMath.h"

#include <bit>
#include <cmath>
#include <limits>

namespace TavixEngine {

namespace {

// Provides scalar maths, rounding to integers, clamping, interpolation, angle wrapping and
// spring-like smoothing. The functions keep no state between calls; the smoothing steps carry
// their speed in the caller's velocity variable, which must be passed back in on the next step.
// Angle smoothing moves the target to the nearest equivalent angle and then uses the plain step,
// and the Default forms add an unlimited speed and the frame's delta time.
constexpr float kFullTurn = 360.0f;
constexpr float kHalfTurn = 180.0f;

// Rounded float to int, saturating at the int range; NaN gives 0.
int32_t SaturatingToInt(float rounded)
{
    // NaN has to be caught first: it fails both range tests below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(rounded))
        return 0;
    // 2^31 is exactly representable; every float below it converts without overflow.
    if (rounded >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    // -2^31 is itself the smallest int, so including it in the test loses nothing.
    if (rounded <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

} // namespace

// The trigonometric, power and logarithm functions go through ravlex::Math and are then narrowed
// to float.
float Mathf::Sine(float f) { return static_cast<float>(ravlex::Math::Sin(f)); }
float Mathf::Cosine(float f) { return static_cast<float>(ravlex::Math::Cos(f)); }
float Mathf::Tangent(float f) { return static_cast<float>(ravlex::Math::Tan(f)); }
float Mathf::ArcSine(float f) { return static_cast<float>(ravlex::Math::Asin(f)); }
float Mathf::ArcTangent2(float y, float x) { return static_cast<float>(ravlex::Math::Atan2(y, x)); }
float Mathf::Power(float f, float p) { return static_cast<float>(ravlex::Math::Pow(f, p)); }
float Mathf::LogInBase(float f, float p) { return static_cast<float>(ravlex::Math::Log(f, p)); }
float Mathf::SquareRoot(float f) { return std::sqrt(f); }

float Mathf::AbsFloat(float f)
{
    // Clearing the sign bit also turns -0 into +0 and leaves a NaN a NaN.
    return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu);
}

int32_t Mathf::AbsInt(int32_t value)
{
    // Negated in unsigned arithmetic, which wraps the most negative value onto itself.
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

// A comparison with NaN is false, so b is returned: (NaN, 1) gives 1, but (1, NaN) gives NaN.
// MaxFloat behaves alike.
float Mathf::MinFloat(float a, float b) { return a < b ? a : b; }
float Mathf::MaxFloat(float a, float b) { return a > b ? a : b; }
int32_t Mathf::MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Mathf::MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }

float Mathf::CeilingValue(float f) { return std::ceil(f); }
float Mathf::FloorValue(float f) { return std::floor(f); }
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. RoundToInteger follows the same rule.
float Mathf::RoundValue(float f) { return std::round(f); }
int32_t Mathf::CeilToInteger(float f) { return SaturatingToInt(std::ceil(f)); }
int32_t Mathf::FloorToInteger(float f) { return SaturatingToInt(std::floor(f)); }
int32_t Mathf::RoundToInteger(float f) { return SaturatingToInt(std::round(f)); }

// Zero of either sign counts as positive; NaN gives -1.
float Mathf::SignOf(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

float Mathf::ClampFloat(float value, float min, float max)
{
    // The lower bound is tested first, so it wins if the bounds are crossed: value 5 with min 10
    // and max 0 gives 10. NaN passes through unchanged.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

int32_t Mathf::ClampInt(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

float Mathf::ClampToUnit(float value)
{
    const float belowOne = value > 1.0f ? 1.0f : value;
    return belowOne < 0.0f ? 0.0f : belowOne;
}

float Mathf::Interpolate(float a, float b, float t)
{
    // Clamping t keeps the result from running past the ends: from 10 to 20 with t = 1.5 gives 20.
    return (b - a) * ClampToUnit(t) + a;
}

float Mathf::InverseInterpolate(float a, float b, float value)
{
    if (a < b)
    {
        if (value < a)
            return 0.0f;
        if (value > b)
            return 1.0f;
        return (value - a) / (b - a);
    }
    if (a > b)
    {
        if (value < b)
            return 1.0f;
        if (value > a)
            return 0.0f;
        // A falling range is measured from its lower end and turned round: a = 10, b = 0, value =
        // 2.5 gives 1 - 0.25 = 0.75.
        return 1.0f - (value - b) / (a - b);
    }
    // Reached when a equals b, where a division would be by zero, or when either is NaN.
    return 0.0f;
}

float Mathf::Wrap(float t, float length)
{
    // Flooring, unlike a remainder, brings negative input into the range too: Wrap(-30, 360) is
    // -30 + 360 = 330. A length of 0 gives NaN.
    return t - std::floor(t / length) * length;
}

float Mathf::AngleDifference(float current, float target)
{
    // Gives the shortest signed turn: 350 to 10 is -340, wrapped to 20, while 10 to 350 is 340,
    // then -20. Exactly half a turn stays +180.
    float difference = Wrap(target - current, kFullTurn);
    if (difference > kHalfTurn)
        difference += -kFullTurn;
    return difference;
}

bool Mathf::NearlyEqual(float a, float b)
{
    // The tolerance grows with the larger magnitude; the absolute one takes over near zero, where
    // the scaled one would shrink to nothing.
    const float scaled = kRelativeTolerance * MaxFloat(AbsFloat(a), AbsFloat(b));
    return AbsFloat(b - a) < MaxFloat(scaled, kAbsoluteTolerance);
}

float Mathf::SpringDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Must come before the division below. A positive smoothTime also keeps the limit infinite
    // when maxSpeed is infinite, since infinity times 0 is NaN.
    if (smoothTime < kMinSmoothTime)
        smoothTime = kMinSmoothTime;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial close to e^-x over the range a frame covers.
    const float decay = 1.0f / (((1.0f + x) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    const float requestedTarget = target;
    float change = current - target;
    // Caps the distance the spring sees, and so its pull. The target is then moved to match the
    // capped distance, which is why the requested one was saved.
    const float limit = maxSpeed * smoothTime;
    if (change < -limit)
        change = -limit;
    else if (change > limit)
        change = limit;
    target = current - change;
    // From 0 towards 10 at rest, with smoothTime 1 and a step of 0.02: omega is 2, decay about
    // 0.9608, temp -0.4, the new speed about 0.769 and the output about 0.0075.
    const float temp = (velocity + omega * change) * deltaTime;
    float newVelocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // One comparison covers both directions: rising and now above the target, or not rising and
    // now not above it. Either way the output is set to the requested target, so it does not
    // overshoot.
    if ((requestedTarget - current > 0.0f) == (output > requestedTarget))
    {
        output = requestedTarget;
        // A step of no time (a paused game) that lands on the target keeps a speed of 0, not 0 / 0.
        newVelocity = deltaTime != 0.0f ? (output - requestedTarget) / deltaTime : 0.0f;
    }
    velocity = newVelocity;
    return output;
}

float Mathf::SpringDampDefault(float current, float target, float& velocity, float smoothTime)
{
    return SpringDamp(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}

float Mathf::SpringDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime)
{
    // Current 350 and target 10 become 350 and 370, so the step goes 20 degrees forward. The
    // result is not wrapped and may pass 360.
    target = current + AngleDifference(current, target);
    return SpringDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::SpringDampAngleDefault(float current, float target, float& velocity, float smoothTime)
{
    return SpringDampAngle(current, target, velocity, smoothTime, std::numeric_limits<float>::infinity(),
                           Time::get_deltaTime());
}

} // namespace TavixEngine

// The velocity parameter stays a reference in the registered SpringDamp methods, since the step
// writes the new speed back through it.
RAVLEX_DEFINE_CLASS(TavixEngine::Mathf, "TavixEngine.dll", "TavixEngine", "Mathf")
{
    using TavixEngine::Mathf;
    b.Method("Sine", &Mathf::Sine);
    b.Method("Cosine", &Mathf::Cosine);
    b.Method("Tangent", &Mathf::Tangent);
    b.Method("ArcSine", &Mathf::ArcSine);
    b.Method("ArcTangent2", &Mathf::ArcTangent2);
    b.Method("Power", &Mathf::Power);
    b.Method("LogInBase", &Mathf::LogInBase);
    b.Method("SquareRoot", &Mathf::SquareRoot);
    b.Method("AbsFloat", &Mathf::AbsFloat);
    b.Method("AbsInt", &Mathf::AbsInt);
    b.Method("MinFloat", &Mathf::MinFloat);
    b.Method("MaxFloat", &Mathf::MaxFloat);
    b.Method("MinInt", &Mathf::MinInt);
    b.Method("MaxInt", &Mathf::MaxInt);
    b.Method("CeilingValue", &Mathf::CeilingValue);
    b.Method("FloorValue", &Mathf::FloorValue);
    b.Method("RoundValue", &Mathf::RoundValue);
    b.Method("CeilToInteger", &Mathf::CeilToInteger);
    b.Method("FloorToInteger", &Mathf::FloorToInteger);
    b.Method("RoundToInteger", &Mathf::RoundToInteger);
    b.Method("SignOf", &Mathf::SignOf);
    b.Method("ClampFloat", &Mathf::ClampFloat);
    b.Method("ClampInt", &Mathf::ClampInt);
    b.Method("ClampToUnit", &Mathf::ClampToUnit);
    b.Method("Interpolate", &Mathf::Interpolate);
    b.Method("InverseInterpolate", &Mathf::InverseInterpolate);
    b.Method("Wrap", &Mathf::Wrap);
    b.Method("AngleDifference", &Mathf::AngleDifference);
    b.Method("NearlyEqual", &Mathf::NearlyEqual);
    b.Method("SpringDamp", &Mathf::SpringDamp);
    b.Method("SpringDampDefault", &Mathf::SpringDampDefault);
    b.Method("SpringDampAngle", &Mathf::SpringDampAngle);
    b.Method("SpringDampAngleDefault", &Mathf::SpringDampAngleDefault);
}
