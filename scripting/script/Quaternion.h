// Quaternion: the script API's rotation, laid out as the engine's Quaternionf; w is the scalar part and the identity
// is (0, 0, 0, 1). Its arithmetic is script code in single precision; the Euler conversions and the inverse are
// internal calls into the engine's math. Only the text form allocates.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Vector3;

// Rotations are expected to be unit length; only the conversion to Euler angles normalises.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;

    void Construct(float newX, float newY, float newZ, float newW);
    static Quaternion GetIdentity();
    // ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w
    static float DotProduct(Quaternion a, Quaternion b);
    // The Hamilton product: rotating by a * b applies b first.
    static Quaternion Multiply(Quaternion a, Quaternion b);
    static Vector3 RotateVector(Quaternion q, Vector3 v);
    // True when the dot product is at most 0.999999, so q and -q differ; false when it is NaN.
    static bool NotEqual(Quaternion a, Quaternion b);
    // The conjugate (-x, -y, -z, w): the inverse of a unit rotation only.
    static Quaternion Inverse(Quaternion q);

    // Degrees in [0, 360) up to a tolerance of 1e-4 radians; a rotation of length below 1e-5 gives (0, 0, 0).
    Vector3 GetEulerAngles() const;
    // Rotate by z about Z, then by x about X, then by y about Y (fixed axes); angles in degrees.
    static Quaternion EulerFromVector(Vector3 degrees);
    static Quaternion EulerFromDegrees(float xDegrees, float yDegrees, float zDegrees);
    static Vector3 Internal_ToEulerRad(Quaternion q);
    static Quaternion Internal_FromEulerRad(Vector3 radians);

    // Exactly equal to a boxed Quaternion, component by component by float equality: NaN equals NaN.
    bool EqualsObject(ravlex::Object* other) const;
    // h(x) ^ (h(y) << 2) ^ (h(z) >> 2) ^ (h(w) >> 1)
    int32_t Hash() const;
    // The composite text Vector4 uses.
    ravlex::String* Format() const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Quaternion)
