// Vector2: the script API's 2-component vector, laid out as the engine's Vector2f. Every operation is script code
// in single precision; none calls the engine, and only the text form allocates.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector3;

struct Vector2 {
    float x = 0, y = 0;

    void Construct(float newX, float newY);
    void Set(float newX, float newY);
    // Index 0 is x, 1 is y; any other raises IndexOutOfRangeException and a write then changes nothing.
    float GetComponent(int32_t index) const;
    void SetComponent(int32_t index, float value);

    static Vector2 GetZero();
    static Vector2 GetOne();
    static Vector2 GetUpAxis();

    float GetLength() const;
    float GetLengthSquared() const;
    static float LengthSquaredOf(Vector2 v);
    // Each field divided by the length; a length not above 1e-5 gives the zero vector instead.
    void NormalizeInPlace();
    Vector2 GetNormalized() const;
    // v unchanged unless it is longer than maxLength, else v normalised times maxLength.
    static Vector2 ClampLength(Vector2 v, float maxLength);

    static Vector2 MultiplyComponents(Vector2 a, Vector2 b);
    void MultiplyComponentsInPlace(Vector2 scale);
    static Vector2 Add(Vector2 a, Vector2 b);
    static Vector2 Subtract(Vector2 a, Vector2 b);
    static Vector2 Negate(Vector2 v);
    static Vector2 MultiplyScalar(Vector2 v, float d);
    static Vector2 DivideScalar(Vector2 v, float d);

    // Within the tolerance: the squared length of a - b below 9.99999944e-11. Both are false when a
    // component is NaN.
    static bool op_Equality(Vector2 a, Vector2 b);
    static bool NotEqual(Vector2 a, Vector2 b);

    static Vector2 FromVector3(Vector3 v);
    static Vector3 ToVector3(Vector2 v);

    // Exactly equal to a boxed Vector2 (not a boxed value of any other type), component by component by float
    // equality: NaN equals NaN.
    bool EqualsObject(ravlex::Object* other) const;
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Vector2)
