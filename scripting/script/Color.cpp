// Color: the operations and registration of the float colour.
#include "scripting/script/Color.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

void Color::Construct(float newR, float newG, float newB, float newA)
{
    r = newR;
    g = newG;
    b = newB;
    a = newA;
}

void Color::ConstructOpaque(float newR, float newG, float newB)
{
    r = newR;
    g = newG;
    b = newB;
    a = 1.0f;
}

Color Color::GetRed() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
Color Color::GetWhite() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
Color Color::GetBlack() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
Color Color::GetYellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
Color Color::GetClear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

Color Color::Interpolate(Color from, Color to, float t)
{
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return {(to.r - from.r) * t + from.r, (to.g - from.g) * t + from.g, (to.b - from.b) * t + from.b,
            (to.a - from.a) * t + from.a};
}

Color Color::MultiplyScalar(Color c, float d) { return {c.r * d, c.g * d, c.b * d, c.a * d}; }
bool Color::Equal(Color lhs, Color rhs) { return Vector4::Equal(ToVector4(lhs), ToVector4(rhs)); }
bool Color::NotEqual(Color lhs, Color rhs) { return Vector4::NotEqual(ToVector4(lhs), ToVector4(rhs)); }
Vector4 Color::ToVector4(Color c) { return {c.r, c.g, c.b, c.a}; }

bool Color::EqualsObject(ravlex::Object* other) const
{
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Color>()))
        return false;
    const Color& o = *static_cast<const Color*>(ravlex::UnboxUnchecked(other));
    return MathValue::ComponentEquals(r, o.r) && MathValue::ComponentEquals(g, o.g) &&
           MathValue::ComponentEquals(b, o.b) && MathValue::ComponentEquals(a, o.a);
}

int32_t Color::Hash() const { return ToVector4(*this).Hash(); }

ravlex::String* Color::Format() const
{
    return MathValue::FormatComponents("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", {r, g, b, a});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Color, "TavixEngine.dll", "TavixEngine", "Color")
{
    using T = TavixEngine::Color;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("r", &T::r);
    b.Field("g", &T::g);
    b.Field("b", &T::b);
    b.Field("a", &T::a);
    b.Method("Construct", &T::Construct);
    b.Method("ConstructOpaque", &T::ConstructOpaque);
    b.Method("GetRed", &T::GetRed);
    b.Method("GetWhite", &T::GetWhite);
    b.Method("GetBlack", &T::GetBlack);
    b.Method("GetYellow", &T::GetYellow);
    b.Method("GetClear", &T::GetClear);
    b.Method("Interpolate", &T::Interpolate);
    b.Method("MultiplyScalar", &T::MultiplyScalar);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("ToVector4", &T::ToVector4);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
}
