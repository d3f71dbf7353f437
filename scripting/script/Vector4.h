// Vector4: the script API's 4-component vector, laid out as the engine's Vector4f; also a column or row of
// Matrix4x4. Every operation is script code in single precision; only the text form allocates.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    void Construct(float newX, float newY, float newZ, float newW);
    // Index 0 to 3; any other raises IndexOutOfRangeException and a write then changes nothing.
    float GetComponent(int32_t index) const;
    void SetComponent(int32_t index, float value);

    static Vector4 GetZero();
    // ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w
    static float DotProduct(Vector4 a, Vector4 b);
    static float LengthSquaredOf(Vector4 v);
    float GetLengthSquared() const;
    static Vector4 Subtract(Vector4 a, Vector4 b);
    static Vector4 DivideScalar(Vector4 v, float d);

    // Within the tolerance over four components; both false when a component is NaN.
    static bool Equal(Vector4 a, Vector4 b);
    static bool NotEqual(Vector4 a, Vector4 b);

    bool EqualsObject(ravlex::Object* other) const;
    // h(x) ^ (h(y) << 2) ^ (h(z) >> 2) ^ (h(w) >> 1)
    int32_t Hash() const;
    // The same composite text as Quaternion's.
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Vector4)
