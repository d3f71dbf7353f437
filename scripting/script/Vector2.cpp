// Vector2: the operations and registration of the 2-component vector.
#include "scripting/script/Vector2.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace TavixEngine {

namespace {

// The normalisation rule: each field divided by the length, or both 0 at a length not above 1e-5.
Vector2 NormalizedVector2(Vector2 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > MathValue::kNormalizeThreshold)
        return {v.x / length, v.y / length};
    return {};
}

float SquaredDistance(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

void Vector2::Construct(float newX, float newY)
{
    x = newX;
    y = newY;
}

void Vector2::Set(float newX, float newY)
{
    x = newX;
    y = newY;
}

float Vector2::GetComponent(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: MathValue::RaiseIndexError("Invalid Vector2 index!");
    }
}

void Vector2::SetComponent(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: MathValue::RaiseIndexError("Invalid Vector2 index!");
    }
}

Vector2 Vector2::GetZero() { return {0.0f, 0.0f}; }
Vector2 Vector2::GetOne() { return {1.0f, 1.0f}; }
Vector2 Vector2::GetUpAxis() { return {0.0f, 1.0f}; }

float Vector2::GetLength() const { return std::sqrt(x * x + y * y); }
float Vector2::GetLengthSquared() const { return x * x + y * y; }
float Vector2::LengthSquaredOf(Vector2 v) { return v.x * v.x + v.y * v.y; }

void Vector2::NormalizeInPlace() { *this = NormalizedVector2(*this); }
Vector2 Vector2::GetNormalized() const { return NormalizedVector2(*this); }

Vector2 Vector2::ClampLength(Vector2 v, float maxLength)
{
    if (v.x * v.x + v.y * v.y > maxLength * maxLength)
    {
        const Vector2 unit = NormalizedVector2(v);
        return {unit.x * maxLength, unit.y * maxLength};
    }
    return v;
}

Vector2 Vector2::MultiplyComponents(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

void Vector2::MultiplyComponentsInPlace(Vector2 scale)
{
    x = x * scale.x;
    y = y * scale.y;
}

Vector2 Vector2::Add(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
Vector2 Vector2::Subtract(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
Vector2 Vector2::Negate(Vector2 v) { return {-v.x, -v.y}; }
Vector2 Vector2::MultiplyScalar(Vector2 v, float d) { return {v.x * d, v.y * d}; }
Vector2 Vector2::DivideScalar(Vector2 v, float d) { return {v.x / d, v.y / d}; }

bool Vector2::op_Equality(Vector2 a, Vector2 b) { return MathValue::WithinTolerance(SquaredDistance(a, b)); }
bool Vector2::NotEqual(Vector2 a, Vector2 b) { return MathValue::BeyondTolerance(SquaredDistance(a, b)); }

Vector2 Vector2::FromVector3(Vector3 v) { return {v.x, v.y}; }
Vector3 Vector2::ToVector3(Vector2 v) { return {v.x, v.y, 0.0f}; }

bool Vector2::EqualsObject(ravlex::Object* other) const
{
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Vector2>()))
        return false;
    const Vector2& o = *static_cast<const Vector2*>(ravlex::UnboxUnchecked(other));
    return MathValue::ComponentEquals(x, o.x) && MathValue::ComponentEquals(y, o.y);
}

ravlex::String* Vector2::Format() const
{
    return MathValue::FormatComponents("({0:F1}, {1:F1})", {x, y});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Vector2, "TavixEngine.dll", "TavixEngine", "Vector2")
{
    using T = TavixEngine::Vector2;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Method("Construct", &T::Construct);
    b.Method("Set", &T::Set);
    b.Method("GetComponent", &T::GetComponent);
    b.Method("SetComponent", &T::SetComponent);
    b.Method("GetZero", &T::GetZero);
    b.Method("GetOne", &T::GetOne);
    b.Method("GetUpAxis", &T::GetUpAxis);
    b.Method("GetLength", &T::GetLength);
    b.Method("GetLengthSquared", &T::GetLengthSquared);
    b.Method("LengthSquaredOf", &T::LengthSquaredOf);
    b.Method("NormalizeInPlace", &T::NormalizeInPlace);
    b.Method("GetNormalized", &T::GetNormalized);
    b.Method("ClampLength", &T::ClampLength);
    b.Method("MultiplyComponents", &T::MultiplyComponents);
    b.Method("MultiplyComponentsInPlace", &T::MultiplyComponentsInPlace);
    b.Method("Add", &T::Add);
    b.Method("Subtract", &T::Subtract);
    b.Method("Negate", &T::Negate);
    b.Method("MultiplyScalar", &T::MultiplyScalar);
    b.Method("DivideScalar", &T::DivideScalar);
    b.Method("op_Equality", &T::op_Equality);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("FromVector3", &T::FromVector3);
    b.Method("ToVector3", &T::ToVector3);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Format", &T::Format);
    // The class library's equality and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    b.VirtualMethod("ToString", &T::Format);
}
