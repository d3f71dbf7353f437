// Vector3: the operations and registration of the 3-component vector.
#include "scripting/script/Vector3.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Mathf.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace TavixEngine {

namespace {

float SquaredLength(Vector3 v)
{
    return (v.x * v.x + v.y * v.y) + v.z * v.z;
}

Vector3 Difference(Vector3 a, Vector3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

void Vector3::Construct(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

void Vector3::ConstructXY(float newX, float newY)
{
    x = newX;
    y = newY;
    z = 0.0f;
}

void Vector3::Set(float newX, float newY, float newZ)
{
    x = newX;
    y = newY;
    z = newZ;
}

float Vector3::GetComponent(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: MathValue::RaiseIndexError("Invalid Vector3 index!");
    }
}

void Vector3::SetComponent(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: MathValue::RaiseIndexError("Invalid Vector3 index!");
    }
}

Vector3 Vector3::GetZero() { return {0.0f, 0.0f, 0.0f}; }
Vector3 Vector3::GetOne() { return {1.0f, 1.0f, 1.0f}; }
Vector3 Vector3::GetForwardAxis() { return {0.0f, 0.0f, 1.0f}; }
Vector3 Vector3::GetBackAxis() { return {0.0f, 0.0f, -1.0f}; }
Vector3 Vector3::GetUpAxis() { return {0.0f, 1.0f, 0.0f}; }
Vector3 Vector3::GetDownAxis() { return {0.0f, -1.0f, 0.0f}; }
Vector3 Vector3::GetRightAxis() { return {1.0f, 0.0f, 0.0f}; }
Vector3 Vector3::GetLeftAxis() { return {-1.0f, 0.0f, 0.0f}; }

Vector3 Vector3::Interpolate(Vector3 from, Vector3 to, float t)
{
    t = Mathf::ClampToUnit(t);
    return {(to.x - from.x) * t + from.x, (to.y - from.y) * t + from.y, (to.z - from.z) * t + from.z};
}

Vector3 Vector3::MultiplyComponents(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
float Vector3::DotProduct(Vector3 a, Vector3 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
float Vector3::DistanceBetween(Vector3 a, Vector3 b) { return std::sqrt(SquaredLength(Difference(a, b))); }
float Vector3::LengthOf(Vector3 v) { return std::sqrt(SquaredLength(v)); }
float Vector3::GetLength() const { return std::sqrt(SquaredLength(*this)); }
float Vector3::LengthSquaredOf(Vector3 v) { return SquaredLength(v); }
float Vector3::GetLengthSquared() const { return SquaredLength(*this); }

Vector3 Vector3::NormalizedOf(Vector3 v)
{
    const float length = LengthOf(v);
    if (length > MathValue::kNormalizeThreshold)
        return DivideScalar(v, length);
    return GetZero();
}

Vector3 Vector3::GetNormalized() const { return NormalizedOf(*this); }
void Vector3::NormalizeInPlace() { *this = NormalizedOf(*this); }

Vector3 Vector3::ComponentMin(Vector3 a, Vector3 b)
{
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}

Vector3 Vector3::ComponentMax(Vector3 a, Vector3 b)
{
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

Vector3 Vector3::Add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Vector3::Subtract(Vector3 a, Vector3 b) { return Difference(a, b); }
Vector3 Vector3::Negate(Vector3 v) { return {-v.x, -v.y, -v.z}; }
Vector3 Vector3::MultiplyScalar(Vector3 v, float d) { return {v.x * d, v.y * d, v.z * d}; }
Vector3 Vector3::ScalarMultiply(float d, Vector3 v) { return {d * v.x, d * v.y, d * v.z}; }
Vector3 Vector3::DivideScalar(Vector3 v, float d) { return {v.x / d, v.y / d, v.z / d}; }

bool Vector3::Equal(Vector3 a, Vector3 b) { return MathValue::WithinTolerance(SquaredLength(Difference(a, b))); }
bool Vector3::NotEqual(Vector3 a, Vector3 b) { return MathValue::BeyondTolerance(SquaredLength(Difference(a, b))); }

bool Vector3::EqualsObject(ravlex::Object* other) const
{
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Vector3>()))
        return false;
    const Vector3& o = *static_cast<const Vector3*>(ravlex::UnboxUnchecked(other));
    return MathValue::ComponentEquals(x, o.x) && MathValue::ComponentEquals(y, o.y) &&
           MathValue::ComponentEquals(z, o.z);
}

int32_t Vector3::Hash() const
{
    using MathValue::ComponentHash;
    return ComponentHash(x) ^ MathValue::HashShiftLeft(ComponentHash(y), 2) ^ (ComponentHash(z) >> 2);
}

ravlex::String* Vector3::Format() const
{
    return MathValue::FormatComponents("({0:F1}, {1:F1}, {2:F1})", {x, y, z});
}

ravlex::String* Vector3::FormatWith(ravlex::String* numericFormat) const
{
    return MathValue::FormatComponentsWith("({0}, {1}, {2})", {x, y, z}, numericFormat);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Vector3, "TavixEngine.dll", "TavixEngine", "Vector3")
{
    using T = TavixEngine::Vector3;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Method("Construct", &T::Construct);
    b.Method("ConstructXY", &T::ConstructXY);
    b.Method("Set", &T::Set);
    b.Method("GetComponent", &T::GetComponent);
    b.Method("SetComponent", &T::SetComponent);
    b.Method("GetZero", &T::GetZero);
    b.Method("GetOne", &T::GetOne);
    b.Method("GetForwardAxis", &T::GetForwardAxis);
    b.Method("GetBackAxis", &T::GetBackAxis);
    b.Method("GetUpAxis", &T::GetUpAxis);
    b.Method("GetDownAxis", &T::GetDownAxis);
    b.Method("GetRightAxis", &T::GetRightAxis);
    b.Method("GetLeftAxis", &T::GetLeftAxis);
    b.Method("Interpolate", &T::Interpolate);
    b.Method("MultiplyComponents", &T::MultiplyComponents);
    b.Method("DotProduct", &T::DotProduct);
    b.Method("DistanceBetween", &T::DistanceBetween);
    b.Method("LengthOf", &T::LengthOf);
    b.Method("GetLength", &T::GetLength);
    b.Method("LengthSquaredOf", &T::LengthSquaredOf);
    b.Method("GetLengthSquared", &T::GetLengthSquared);
    b.Method("NormalizedOf", &T::NormalizedOf);
    b.Method("GetNormalized", &T::GetNormalized);
    b.Method("NormalizeInPlace", &T::NormalizeInPlace);
    b.Method("ComponentMin", &T::ComponentMin);
    b.Method("ComponentMax", &T::ComponentMax);
    b.Method("Add", &T::Add);
    b.Method("Subtract", &T::Subtract);
    b.Method("Negate", &T::Negate);
    b.Method("MultiplyScalar", &T::MultiplyScalar);
    b.Method("ScalarMultiply", &T::ScalarMultiply);
    b.Method("DivideScalar", &T::DivideScalar);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    b.Method("FormatWith", &T::FormatWith);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
    b.Method("ToString", &T::FormatWith);
}
