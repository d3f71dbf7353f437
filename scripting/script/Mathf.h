// Mathf: the script API's scalar math library, in single precision but for the trigonometric, power and
// logarithm functions, which pass through double precision. Nothing allocates and nothing raises.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct Mathf : ravlex::Object {
    static constexpr float kRelativeTolerance = 1e-6f;
    // Eight times the smallest normal float (2 to the power -123).
    static constexpr float kAbsoluteTolerance = 0x1p-123f;
    static constexpr float kMinSmoothTime = 1e-4f;

    // The class library's double-precision functions of the widened argument, narrowed back.
    static float Sine(float f);
    static float Cosine(float f);
    static float Tangent(float f);
    static float ArcSine(float f);
    static float ArcTangent2(float y, float x);
    static float Power(float f, float p);
    // ln(f) / ln(p); a zero quotient is +0.
    static float LogInBase(float f, float p);
    static float SquareRoot(float f);

    // Clears the sign bit.
    static float AbsFloat(float f);
    // The most negative int comes back unchanged.
    static int32_t AbsInt(int32_t value);
    static float MinFloat(float a, float b);
    static float MaxFloat(float a, float b);
    static int32_t MinInt(int32_t a, int32_t b);
    static int32_t MaxInt(int32_t a, int32_t b);

    static float CeilingValue(float f);
    static float FloorValue(float f);
    // Halves away from zero: 2.5 gives 3, -2.5 gives -3.
    static float RoundValue(float f);
    // The same rounding, then to int: values past the int range give the nearest limit, NaN gives 0.
    static int32_t CeilToInteger(float f);
    static int32_t FloorToInteger(float f);
    static int32_t RoundToInteger(float f);
    // 1 for f >= 0 (-0 included), else -1; NaN gives -1.
    static float SignOf(float f);

    // min when value < min, else max when value > max: with min above max the lower bound wins.
    static float ClampFloat(float value, float min, float max);
    static int32_t ClampInt(int32_t value, int32_t min, int32_t max);
    // Into [0, 1]; NaN stays NaN.
    static float ClampToUnit(float value);
    static float Interpolate(float a, float b, float t);
    // The parameter in [0, 1] at which value lies between a and b; 0 when a equals b or either is NaN.
    static float InverseInterpolate(float a, float b, float value);
    // t - floor(t / length) * length: in [0, length) for a positive length; a zero length gives NaN.
    static float Wrap(float t, float length);
    // target - current in degrees, in (-180, 180].
    static float AngleDifference(float current, float target);
    // |b - a| < max(1e-6 * max(|a|, |b|), 8 * the smallest normal float).
    static bool NearlyEqual(float a, float b);

    // One critically damped step from current towards target: returns the new value and updates velocity. A
    // step that would pass the target ends exactly on it with velocity 0. smoothTime below 1e-4 counts as 1e-4.
    static float SpringDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // Unbounded speed over the frame's delta time.
    static float SpringDampDefault(float current, float target, float& velocity, float smoothTime);
    // SpringDamp in degrees towards the nearest turn of target.
    static float SpringDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                 float deltaTime);
    static float SpringDampAngleDefault(float current, float target, float& velocity, float smoothTime);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Mathf)
