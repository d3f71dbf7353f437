// Vector4: the operations and registration of the 4-component vector.
#include "scripting/script/Vector4.h"

#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

namespace {

float SquaredLength(Vector4 v)
{
    return ((v.x * v.x + v.y * v.y) + v.z * v.z) + v.w * v.w;
}

} // namespace

void Vector4::Construct(float newX, float newY, float newZ, float newW)
{
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

float Vector4::GetComponent(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: MathValue::RaiseIndexError("Invalid Vector4 index!");
    }
}

void Vector4::SetComponent(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: MathValue::RaiseIndexError("Invalid Vector4 index!");
    }
}

Vector4 Vector4::GetZero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

float Vector4::DotProduct(Vector4 a, Vector4 b)
{
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

float Vector4::LengthSquaredOf(Vector4 v) { return SquaredLength(v); }
float Vector4::GetLengthSquared() const { return SquaredLength(*this); }
Vector4 Vector4::Subtract(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vector4 Vector4::DivideScalar(Vector4 v, float d) { return {v.x / d, v.y / d, v.z / d, v.w / d}; }

bool Vector4::Equal(Vector4 a, Vector4 b) { return MathValue::WithinTolerance(SquaredLength(Subtract(a, b))); }
bool Vector4::NotEqual(Vector4 a, Vector4 b) { return MathValue::BeyondTolerance(SquaredLength(Subtract(a, b))); }

bool Vector4::EqualsObject(ravlex::Object* other) const
{
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Vector4>()))
        return false;
    const Vector4& o = *static_cast<const Vector4*>(ravlex::UnboxUnchecked(other));
    return MathValue::ComponentEquals(x, o.x) && MathValue::ComponentEquals(y, o.y) &&
           MathValue::ComponentEquals(z, o.z) && MathValue::ComponentEquals(w, o.w);
}

int32_t Vector4::Hash() const
{
    return MathValue::FourComponentHash(x, y, z, w);
}

ravlex::String* Vector4::Format() const
{
    return MathValue::FormatComponents(MathValue::kFourComponentText, {x, y, z, w});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Vector4, "TavixEngine.dll", "TavixEngine", "Vector4")
{
    using T = TavixEngine::Vector4;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Field("w", &T::w);
    b.Method("Construct", &T::Construct);
    b.Method("GetComponent", &T::GetComponent);
    b.Method("SetComponent", &T::SetComponent);
    b.Method("GetZero", &T::GetZero);
    b.Method("DotProduct", &T::DotProduct);
    b.Method("LengthSquaredOf", &T::LengthSquaredOf);
    b.Method("GetLengthSquared", &T::GetLengthSquared);
    b.Method("Subtract", &T::Subtract);
    b.Method("DivideScalar", &T::DivideScalar);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
}
