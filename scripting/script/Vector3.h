// Vector3: the script API's 3-component vector, laid out as the engine's Vector3f. Every operation is script code
// in single precision, sums of products formed left to right ((x*x + y*y) + z*z); none calls the engine, and only
// the text forms allocate.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector3 {
    float x = 0, y = 0, z = 0;

    void Construct(float newX, float newY, float newZ);
    // z becomes 0.
    void ConstructXY(float newX, float newY);
    void Set(float newX, float newY, float newZ);
    // Index 0 to 2; any other raises IndexOutOfRangeException and a write then changes nothing.
    float GetComponent(int32_t index) const;
    void SetComponent(int32_t index, float value);

    static Vector3 GetZero();
    static Vector3 GetOne();
    static Vector3 GetForwardAxis();
    static Vector3 GetBackAxis();
    static Vector3 GetUpAxis();
    static Vector3 GetDownAxis();
    static Vector3 GetRightAxis();
    static Vector3 GetLeftAxis();

    // t clamped to [0, 1] first; each component (to - from) * t + from.
    static Vector3 Interpolate(Vector3 from, Vector3 to, float t);
    static Vector3 MultiplyComponents(Vector3 a, Vector3 b);
    static float DotProduct(Vector3 a, Vector3 b);
    static float DistanceBetween(Vector3 a, Vector3 b);
    static float LengthOf(Vector3 v);
    float GetLength() const;
    static float LengthSquaredOf(Vector3 v);
    float GetLengthSquared() const;
    // Each component divided by the length; a length not above 1e-5 gives the zero vector instead.
    static Vector3 NormalizedOf(Vector3 v);
    Vector3 GetNormalized() const;
    void NormalizeInPlace();
    // Per component a's when it is less (greater) than b's, else b's.
    static Vector3 ComponentMin(Vector3 a, Vector3 b);
    static Vector3 ComponentMax(Vector3 a, Vector3 b);

    static Vector3 Add(Vector3 a, Vector3 b);
    static Vector3 Subtract(Vector3 a, Vector3 b);
    static Vector3 Negate(Vector3 v);
    static Vector3 MultiplyScalar(Vector3 v, float d);
    static Vector3 ScalarMultiply(float d, Vector3 v);
    static Vector3 DivideScalar(Vector3 v, float d);

    // Within the tolerance: the squared length of a - b below 9.99999944e-11. Both are false when a
    // component is NaN.
    static bool Equal(Vector3 a, Vector3 b);
    static bool NotEqual(Vector3 a, Vector3 b);

    // Exactly equal to a boxed Vector3, component by component by float equality: NaN equals NaN.
    bool EqualsObject(ravlex::Object* other) const;
    // h(x) ^ (h(y) << 2) ^ (h(z) >> 2) over the components' float hashes.
    int32_t Hash() const;
    ravlex::String* Format() const;
    // Each component under the numeric format ("F3", "G", ...).
    ravlex::String* FormatWith(ravlex::String* numericFormat) const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Vector3)
