// Quaternion: the operations and registration of the rotation; conversions go through the math bindings table.
#include "scripting/script/Quaternion.h"

#include "scripting/script/MathBindings.h"
#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// One slot per signature, shared with the other files of the math types.
namespace MathCalls {
// Computes products, dot products and vector rotation here in single precision, and hands the
// inverse and Euler conversions to the engine by pointer. Angles are degrees in GetEulerAngles and
// the two EulerFrom functions, and radians in the Internal_ pair they call. Two notions of
// equality live side by side: NotEqual has a tolerance, while EqualsObject, which goes with Hash,
// has none.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MATH_CALLS)
} // namespace MathCalls

namespace {

// Pi / 180, so 90 degrees becomes about 1.5707963. The constant below is its reciprocal up to
// rounding, so a trip through both can change the last bits.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// 0.999999 in single precision: 0.999998987.
constexpr float kNotEqualThreshold = 0.999999f;

} // namespace

void Quaternion::Construct(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

Quaternion Quaternion::GetIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

float Quaternion::DotProduct(Quaternion a, Quaternion b)
{
    // The grouping is part of the result: float addition is not associative, and another order
    // could tip a value near NotEqual's threshold.
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

Quaternion Quaternion::Multiply(Quaternion a, Quaternion b)
{
    // The order of the operands matters: (1, 0, 0, 0) times (0, 1, 0, 0) gives (0, 0, 1, 0), and
    // swapping them gives (0, 0, -1, 0).
    return {((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
            ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

Vector3 Quaternion::RotateVector(Quaternion q, Vector3 v)
{
    // The doubled products are the terms of the rotation matrix, with no division by the length,
    // so a q that is not unit length distorts v. For q = (0, 0, 1, 0), zz is 2 and (1, 0, 0) turns
    // into (-1, 0, 0); an all-zero q returns a finite v unchanged.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
            ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
            ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z};
}

// For unit rotations the tolerance is an angle of roughly 0.16 degrees. Lengths are not divided
// out, so an all-zero quaternion differs even from itself: its dot product is 0.
bool Quaternion::NotEqual(Quaternion a, Quaternion b) { return DotProduct(a, b) <= kNotEqualThreshold; }

Quaternion Quaternion::Inverse(Quaternion q) { return MathCalls::Quaternion_INTERNAL_CALL_Inverse(&q); }

Vector3 Quaternion::GetEulerAngles() const
{
    return Vector3::MultiplyScalar(Internal_ToEulerRad(*this), kRadiansToDegrees);
}

Quaternion Quaternion::EulerFromVector(Vector3 degrees)
{
    return Internal_FromEulerRad(Vector3::MultiplyScalar(degrees, kDegreesToRadians));
}

Quaternion Quaternion::EulerFromDegrees(float xDegrees, float yDegrees, float zDegrees)
{
    return Internal_FromEulerRad(
        Vector3{xDegrees * kDegreesToRadians, yDegrees * kDegreesToRadians, zDegrees * kDegreesToRadians});
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion q)
{
    // q is this function's own copy, so the pointer is good for the duration of the call and no
    // longer.
    return MathCalls::Quaternion_INTERNAL_CALL_Internal_ToEulerRad(&q);
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 radians)
{
    return MathCalls::Quaternion_INTERNAL_CALL_Internal_FromEulerRad(&radians);
}

bool Quaternion::EqualsObject(ravlex::Object* other) const
{
    // Has to come before the cast below, which reads the boxed bytes as four floats whatever they
    // are.
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Quaternion>()))
        return false;
    const Quaternion& o = *static_cast<const Quaternion*>(ravlex::UnboxUnchecked(other));
    return MathValue::ComponentEquals(x, o.x) && MathValue::ComponentEquals(y, o.y) &&
           MathValue::ComponentEquals(z, o.z) && MathValue::ComponentEquals(w, o.w);
}

int32_t Quaternion::Hash() const
{
    return MathValue::FourComponentHash(x, y, z, w);
}

ravlex::String* Quaternion::Format() const
{
    return MathValue::FormatComponents(MathValue::kFourComponentText, {x, y, z, w});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Quaternion, "TavixEngine.dll", "TavixEngine", "Quaternion")
{
    using T = TavixEngine::Quaternion;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Field("w", &T::w);
    b.Method("Construct", &T::Construct);
    b.Method("GetIdentity", &T::GetIdentity);
    b.Method("DotProduct", &T::DotProduct);
    b.Method("Multiply", &T::Multiply);
    b.Method("RotateVector", &T::RotateVector);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("Inverse", &T::Inverse);
    b.Method("GetEulerAngles", &T::GetEulerAngles);
    b.Method("EulerFromVector", &T::EulerFromVector);
    b.Method("EulerFromDegrees", &T::EulerFromDegrees);
    b.Method("Internal_ToEulerRad", &T::Internal_ToEulerRad);
    b.Method("Internal_FromEulerRad", &T::Internal_FromEulerRad);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    // Belongs with Equals: boxed values that compare equal must hash alike, so a change to
    // EqualsObject needs a matching one in Hash.
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
}
