// Rect: the operations and registration of the rectangle.
#include "scripting/script/Rect.h"

#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

namespace {

// Each comparison is written so that it fails for NaN: a NaN coordinate is outside.
bool RectContains(const Rect& rect, float x, float y)
{
    // Holds a rectangle as one corner and an extent, and works out the far edges, the centre and
    // containment from those four floats whenever they are asked for. Nothing is cached, so a
    // setter takes effect at once and needs no follow-up call. The operators compare plainly,
    // while the boxed comparison and the hash use the shared component rules of the math types.
    return x >= rect.m_XMin && x < rect.m_XMin + rect.m_Width && y >= rect.m_YMin && y < rect.m_YMin + rect.m_Height;
}

} // namespace

void Rect::Construct(float x, float y, float width, float height)
{
    m_XMin = x;
    m_YMin = y;
    m_Width = width;
    m_Height = height;
}

// Same effect as Construct, as is Set below: all four fields are overwritten, and a negative
// extent is kept as given.
void Rect::Assign(float x, float y, float width, float height) { Construct(x, y, width, height); }
void Rect::Set(float x, float y, float width, float height) { Construct(x, y, width, height); }

Rect Rect::FromMinMax(float xMin, float yMin, float xMax, float yMax)
{
    // (1, 2, 4, 6) gives the corner (1, 2) and the extent (3, 4). The maximum itself is not
    // stored; GetXMax adds it up again, so rounding can make it differ slightly from the xMax
    // passed in.
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

float Rect::GetX() const { return m_XMin; }
// Moves the whole rectangle, because the width stays: x from 1 to 5 with width 3 takes the far
// edge from 4 to 8. SetWidth moves the far edge alone.
void Rect::SetX(float value) { m_XMin = value; }
float Rect::GetY() const { return m_YMin; }
void Rect::SetY(float value) { m_YMin = value; }
float Rect::GetWidth() const { return m_Width; }
void Rect::SetWidth(float value) { m_Width = value; }
float Rect::GetHeight() const { return m_Height; }
void Rect::SetHeight(float value) { m_Height = value; }
Vector2 Rect::GetPosition() const { return {m_XMin, m_YMin}; }
Vector2 Rect::GetSize() const { return {m_Width, m_Height}; }
// Also the midpoint for a negative extent: x = 4 with width -3 gives 2.5.
Vector2 Rect::GetCenter() const { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }
float Rect::GetXMin() const { return m_XMin; }
float Rect::GetYMin() const { return m_YMin; }
// Not sorted against GetXMin: with x = 4 and width -3 this returns 1, below the 4 that GetXMin
// reports.
float Rect::GetXMax() const { return m_Width + m_XMin; }
float Rect::GetYMax() const { return m_Height + m_YMin; }

// For the rectangle (0, 0, 10, 5), the point (0, 0) is inside and (10, 2) is outside, so
// rectangles that share an edge do not both claim a point on it.
bool Rect::ContainsPoint(Vector2 point) const { return RectContains(*this, point.x, point.y); }
bool Rect::ContainsPoint3(Vector3 point) const { return RectContains(*this, point.x, point.y); }

bool Rect::Equal(Rect lhs, Rect rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}

bool Rect::NotEqual(Rect lhs, Rect rhs)
{
    // Joined with || so that it stays the exact opposite of Equal, NaN fields included.
    return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width ||
           lhs.m_Height != rhs.m_Height;
}

bool Rect::EqualsObject(ravlex::Object* other) const
{
    // Guards the unchecked unboxing below, which takes the object's bytes for a Rect.
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Rect>()))
        return false;
    const Rect& o = *static_cast<const Rect*>(ravlex::UnboxUnchecked(other));
    // Differs from Equal on NaN: a rectangle with a NaN width equals its own boxed copy here,
    // though Equal(r, r) is false.
    return MathValue::ComponentEquals(m_XMin, o.m_XMin) && MathValue::ComponentEquals(m_YMin, o.m_YMin) &&
           MathValue::ComponentEquals(m_Width, o.m_Width) && MathValue::ComponentEquals(m_Height, o.m_Height);
}

int32_t Rect::Hash() const
{
    using MathValue::ComponentHash;
    // The width, not y, takes the left shift, so the fields are not mixed in declaration order.
    // Exchanging the shifts would change the hash values.
    return ComponentHash(m_XMin) ^ MathValue::HashShiftLeft(ComponentHash(m_Width), 2) ^
           (ComponentHash(m_YMin) >> 2) ^ (ComponentHash(m_Height) >> 1);
}

ravlex::String* Rect::Format() const
{
    // F2 rounds to two decimals, so widths 1.001 and 1.002 both print as 1.00; equal texts do not
    // prove equal rectangles.
    return MathValue::FormatComponents("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})",
                                       {m_XMin, m_YMin, m_Width, m_Height});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Rect, "TavixEngine.dll", "TavixEngine", "Rect")
{
    using T = TavixEngine::Rect;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_XMin", &T::m_XMin, ravlex::FieldAttributes::Private);
    b.Field("m_YMin", &T::m_YMin, ravlex::FieldAttributes::Private);
    b.Field("m_Width", &T::m_Width, ravlex::FieldAttributes::Private);
    b.Field("m_Height", &T::m_Height, ravlex::FieldAttributes::Private);
    b.Method("Construct", &T::Construct);
    b.Method("Assign", &T::Assign);
    b.Method("Set", &T::Set);
    b.Method("FromMinMax", &T::FromMinMax);
    b.Method("GetX", &T::GetX);
    b.Method("SetX", &T::SetX);
    b.Method("GetY", &T::GetY);
    b.Method("SetY", &T::SetY);
    b.Method("GetWidth", &T::GetWidth);
    b.Method("SetWidth", &T::SetWidth);
    b.Method("GetHeight", &T::GetHeight);
    b.Method("SetHeight", &T::SetHeight);
    b.Method("GetPosition", &T::GetPosition);
    b.Method("GetSize", &T::GetSize);
    b.Method("GetCenter", &T::GetCenter);
    b.Method("GetXMin", &T::GetXMin);
    b.Method("GetYMin", &T::GetYMin);
    b.Method("GetXMax", &T::GetXMax);
    b.Method("GetYMax", &T::GetYMax);
    b.Method("ContainsPoint", &T::ContainsPoint);
    b.Method("ContainsPoint3", &T::ContainsPoint3);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    // Must agree with Equals above: fields that EqualsObject treats as equal have to produce the
    // same hash.
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
}
