// TweenEasing: the easing curves, the angle step and the punch decay, all in single precision.
#include "game/tween/TweenEngine.h"

#include "scripting/script/Mathf.h"

#include <cmath>

namespace game {

namespace {

// Turns a progress value into an eased value between start and end, or for the punch decay into an
// offset around zero. The curves keep no state, so they can be called in any order and with any
// progress. The In forms start slowly, the Out forms are their mirror image, and the InOut forms
// double the progress and join two half-height arcs at 0.5. BounceIn and BounceInOut are built
// from BounceOut, and the elastic curves share one damped sine. Outside 0..1 the polynomial curves
// simply carry on past their ends.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kElasticPeriod = 0.3f;
// A quarter period, 0.3 / 4 = 0.075, puts the sine at -1 when v is 0. That makes the elastic
// halves meet their end values and each other without a jump.
constexpr float kElasticShift = kElasticPeriod / 4.0f;

// Both arguments are float, which selects the single-precision std::pow; a double literal here
// would change the last digits of the exponential and elastic curves.
float PowerOfTwo(float x)
{
    return std::pow(2.0f, x);
}

// The elastic oscillation of period 0.3: amplitude * 2^(exponent * v) * sin((v - 0.075) * 2 pi / 0.3).
float ElasticWave(float amplitude, float exponent, float v)
{
    return amplitude * PowerOfTwo(exponent * v) * std::sin((v - kElasticShift) * kTwoPi / kElasticPeriod);
}

} // namespace

float TweenEngine::Linear(float start, float end, float value)
{
    return TavixEngine::Mathf::Interpolate(start, end, value);
}

float TweenEngine::QuadIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value + start;
}

float TweenEngine::QuadOut(float start, float end, float value)
{
    const float c = end - start;
    // The parabola peaks at value 2 - 1 = 1, so the speed is zero on arrival. At 0.5 it gives -c *
    // 0.5 * -1.5 = 0.75c.
    return -c * value * (value - 2.0f) + start;
}

float TweenEngine::QuadInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * u * u + start;
    // Restarts u at 0 for the second half. For value 0.75, u is 0.5 and the result is -c / 2 *
    // (0.5 * -1.5 - 1) = 0.875c.
    u -= 1.0f;
    return -c / 2.0f * (u * (u - 2.0f) - 1.0f) + start;
}

float TweenEngine::CubicIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value + start;
}

float TweenEngine::CubicOut(float start, float end, float value)
{
    const float c = end - start;
    const float v = value - 1.0f;
    return c * (v * v * v + 1.0f) + start;
}

float TweenEngine::CubicInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * u * u * u + start;
    // Shifts u to -1..0, so the odd power is negative and the 2 added to it lifts the arc from c /
    // 2 up to c.
    u -= 2.0f;
    return c / 2.0f * (u * u * u + 2.0f) + start;
}

float TweenEngine::QuartIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value * value + start;
}

float TweenEngine::QuartOut(float start, float end, float value)
{
    const float c = end - start;
    const float v = value - 1.0f;
    // An even power loses the sign of v, hence the negated form where the cubic and quintic curves
    // add 1: at value 0.5, -c * (0.0625 - 1) = 0.9375c.
    return -c * (v * v * v * v - 1.0f) + start;
}

float TweenEngine::QuartInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * u * u * u * u + start;
    u -= 2.0f;
    return -c / 2.0f * (u * u * u * u - 2.0f) + start;
}

float TweenEngine::QuintIn(float start, float end, float value)
{
    const float c = end - start;
    return c * value * value * value * value * value + start;
}

float TweenEngine::QuintOut(float start, float end, float value)
{
    const float c = end - start;
    const float v = value - 1.0f;
    return c * (v * v * v * v * v + 1.0f) + start;
}

float TweenEngine::QuintInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * u * u * u * u * u + start;
    u -= 2.0f;
    return c / 2.0f * (u * u * u * u * u + 2.0f) + start;
}

float TweenEngine::SineIn(float start, float end, float value)
{
    const float c = end - start;
    return c - c * std::cos(value * kHalfPi) + start;
}

float TweenEngine::SineOut(float start, float end, float value)
{
    const float c = end - start;
    return c * std::sin(value * kHalfPi) + start;
}

float TweenEngine::SineInOut(float start, float end, float value)
{
    const float c = end - start;
    return -c / 2.0f * (std::cos(kPi * value) - 1.0f) + start;
}

float TweenEngine::ExpoIn(float start, float end, float value)
{
    const float c = end - start;
    // At value 0 the power is 2^-10, so the curve begins about 0.001c beyond start, not exactly on
    // it; at 1 it is exactly c.
    return c * PowerOfTwo(10.0f * (value - 1.0f)) + start;
}

float TweenEngine::ExpoOut(float start, float end, float value)
{
    const float c = end - start;
    return c * (1.0f - PowerOfTwo(-10.0f * value)) + start;
}

float TweenEngine::ExpoInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * PowerOfTwo(10.0f * (u - 1.0f)) + start;
    u -= 1.0f;
    return c / 2.0f * (2.0f - PowerOfTwo(-10.0f * u)) + start;
}

float TweenEngine::CircIn(float start, float end, float value)
{
    const float c = end - start;
    // Above value 1 the root's argument turns negative and the result is NaN, unlike the
    // polynomial curves.
    return -c * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}

float TweenEngine::CircOut(float start, float end, float value)
{
    const float c = end - start;
    const float v = value - 1.0f;
    return c * std::sqrt(1.0f - v * v) + start;
}

float TweenEngine::CircInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return -c / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f) + start;
    u -= 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f) + start;
}

float TweenEngine::Spring(float start, float end, float value)
{
    // The clamp also protects the power below: 1 - w would be negative past 1, and a negative base
    // with exponent 2.2 gives NaN.
    const float w = TavixEngine::Mathf::ClampFloat(value, 0.0f, 1.0f);
    const float c = end - start;
    return start + c * (w + std::sin(kPi * w * (0.2f + 2.5f * w * w * w)) * std::pow(1.0f - w, 2.2f)) *
                       (1.0f + 1.2f * (1.0f - w));
}

float TweenEngine::BounceOut(float start, float end, float value)
{
    const float c = end - start;
    // Four parabolas of one steepness, 7.5625 = 2.75 * 2.75, each reaching c where it hands over
    // to the next. The first ends at 1 / 2.75; the later ones are centred in their intervals and
    // dip to 0.75c, 0.9375c and 0.984375c.
    if (value < 0.36363637f)
        return c * (7.5625f * value * value) + start;
    if (value < 0.72727275f)
    {
        const float v = value - 0.54545456f;
        return c * (7.5625f * v * v + 0.75f) + start;
    }
    // This one threshold is compared in double precision: the float nearest 2.5/2.75 lies above it.
    if (static_cast<double>(value) < 2.5 / 2.75)
    {
        const float v = value - 0.8181818f;
        return c * (7.5625f * v * v + 0.9375f) + start;
    }
    const float v = value - 0.95454544f;
    return c * (7.5625f * v * v + 0.984375f) + start;
}

float TweenEngine::BounceIn(float start, float end, float value)
{
    const float c = end - start;
    // Runs BounceOut backwards from a zero start and takes it from c; start is added once, at the
    // end.
    return c - BounceOut(0.0f, c, 1.0f - value) + start;
}

float TweenEngine::BounceInOut(float start, float end, float value)
{
    const float c = end - start;
    if (value < 0.5f)
        return (c - BounceOut(0.0f, c, 1.0f - value * 2.0f)) * 0.5f + start;
    return BounceOut(0.0f, c, value * 2.0f - 1.0f) * 0.5f + c * 0.5f + start;
}

float TweenEngine::BackIn(float start, float end, float value)
{
    const float c = end - start;
    // The two factors differ by exactly 1, so value 1 yields c. In between the curve dips about
    // 0.1c below start, near value 0.42.
    return c * value * value * (2.70158f * value - 1.70158f) + start;
}

float TweenEngine::BackOut(float start, float end, float value)
{
    const float c = end - start;
    const float v = value - 1.0f;
    return c * (v * v * (2.70158f * v + 1.70158f) + 1.0f) + start;
}

float TweenEngine::BackInOut(float start, float end, float value)
{
    const float c = end - start;
    float u = value * 2.0f;
    if (u < 1.0f)
        return c / 2.0f * (u * u * (3.5949094f * u - 2.5949094f)) + start;
    u -= 2.0f;
    return c / 2.0f * (u * u * (3.5949094f * u + 2.5949094f) + 2.0f) + start;
}

float TweenEngine::ElasticIn(float start, float end, float value)
{
    const float c = end - start;
    if (value == 0.0f)
        return start;
    if (value == 1.0f)
        return c + start;
    // At value 1 the sine is -1, so this tends to start + c. At 0 it would leave about 0.0005c,
    // which the test above removes.
    return start - ElasticWave(c, 10.0f, value - 1.0f);
}

float TweenEngine::ElasticOut(float start, float end, float value)
{
    const float c = end - start;
    if (value == 0.0f)
        return start;
    if (value == 1.0f)
        return c + start;
    return ElasticWave(c, -10.0f, value) + c + start;
}

float TweenEngine::ElasticInOut(float start, float end, float value)
{
    const float c = end - start;
    if (value == 0.0f)
        return start;
    const float u = value * 2.0f;
    // Doubling a float is exact, so this matches value 1 and nothing else.
    if (u == 2.0f)
        return c + start;
    if (u < 1.0f)
        return start - ElasticWave(0.5f * c, 10.0f, u - 1.0f);
    return start + c + ElasticWave(0.5f * c, -10.0f, u - 1.0f);
}

float TweenEngine::AngleLerp(float start, float end, float value)
{
    const float d = end - start;
    // From 350 to 10, d is -340 and the step becomes 360 - 350 + 10 = 20, ending at 370. The
    // result is not wrapped back into 0..360.
    if (d < -180.0f)
        return start + (360.0f - start + end) * value;
    if (d > 180.0f)
        return start - (360.0f - end + start) * value;
    return start + d * value;
}

float TweenEngine::PunchDecay(float amplitude, float value)
{
    // Exactly 0 at both ends, without evaluating the sine.
    if (value == 0.0f || value == 1.0f)
        return 0.0f;
    const float e = PowerOfTwo(value * -10.0f);
    // asin(0) is 0, so the phase term vanishes and the angle is value * 2 pi / 0.3. At value 0.075
    // the sine is 1 and the result about 0.59 of the amplitude.
    const float angle = ((value + std::asin(0.0f) * -0.047746483f) * kTwoPi) / kElasticPeriod;
    return e * amplitude * std::sin(angle);
}

} // namespace game
