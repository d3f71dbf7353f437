// Bounds: the operations and registration of the box; the engine's box queries are reached through the math
// bindings table.
#include "scripting/script/Bounds.h"

#include "scripting/script/MathBindings.h"
#include "scripting/script/MathValueConventions.h"
#include "scripting/script/Ray.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

// One slot per signature, shared with the other files of the math types.
namespace MathCalls {
// Implements a box stored as centre and extents, with its arithmetic, comparison, hashing, text
// and class registration. Minimum, maximum and size are not stored but derived from the two fields
// at each call, so a setter that moves one corner must read the other before it writes.
// Containment, squared distance and ray tests go from a const member through a static Internal_
// function, which turns references into addresses, to the calls expanded here. Nothing in this
// code sorts corners or rejects negative extents; that is left to the caller.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MATH_CALLS)
} // namespace MathCalls

namespace {

// Shared by both text forms; {1} is the extents, so a box of size 2 prints 1.
constexpr const char* kText = "Center: {0}, Extents: {1}";

} // namespace

void Bounds::Construct(Vector3 center, Vector3 size)
{
    m_Center = center;
    // A size of (2, 4, 6) is stored as (1, 2, 3). A negative size component gives a negative
    // extent, which puts the minimum above the maximum on that axis.
    m_Extents = Vector3::MultiplyScalar(size, 0.5f);
}

Vector3 Bounds::GetCenter() const { return m_Center; }
void Bounds::SetCenter(Vector3 value) { m_Center = value; }
Vector3 Bounds::GetExtents() const { return m_Extents; }
void Bounds::SetExtents(Vector3 value) { m_Extents = value; }
Vector3 Bounds::GetSize() const { return Vector3::Add(m_Extents, m_Extents); }
// The centre is left alone, so the box grows or shrinks around its middle.
void Bounds::SetSize(Vector3 value) { m_Extents = Vector3::MultiplyScalar(value, 0.5f); }
Vector3 Bounds::GetMin() const { return Vector3::Subtract(m_Center, m_Extents); }
Vector3 Bounds::GetMax() const { return Vector3::Add(m_Center, m_Extents); }

void Bounds::SetFromMinMax(Vector3 min, Vector3 max)
{
    // The extents come first because the centre is computed from them: min (0, 0, 0) and max (4,
    // 2, 2) give extents (2, 1, 1), then centre (2, 1, 1). Swapped corners are not reordered and
    // give negative extents.
    m_Extents = Vector3::MultiplyScalar(Vector3::Subtract(max, min), 0.5f);
    m_Center = Vector3::Add(min, m_Extents);
}

void Bounds::SetMin(Vector3 value)
{
    // Taken before either field is written, since GetMax derives from both. On one axis, centre 0
    // and extent 1 give max 1; SetMin(-3) then stores extent 2 and centre -1, which keeps the
    // maximum at 1.
    const Vector3 max = GetMax();
    m_Extents = Vector3::MultiplyScalar(Vector3::Subtract(max, value), 0.5f);
    m_Center = Vector3::Add(value, m_Extents);
}

void Bounds::SetMax(Vector3 value)
{
    // The mirror of SetMin: the old minimum has to be read before the extents and the centre
    // change.
    const Vector3 min = GetMin();
    m_Extents = Vector3::MultiplyScalar(Vector3::Subtract(value, min), 0.5f);
    m_Center = Vector3::Add(min, m_Extents);
}

void Bounds::GrowToPoint(Vector3 point)
{
    // Both corners are worked out from the old box before SetFromMinMax writes anything. A point
    // inside moves no face, apart from rounding.
    SetFromMinMax(Vector3::ComponentMin(GetMin(), point), Vector3::ComponentMax(GetMax(), point));
}

void Bounds::GrowToBox(Bounds other)
{
    // Two opposite corners are enough, because growing to a point works on each axis separately.
    // The other box is a copy, so passing this same box is fine.
    GrowToPoint(Vector3::Subtract(other.m_Center, other.m_Extents));
    GrowToPoint(Vector3::Add(other.m_Center, other.m_Extents));
}

void Bounds::InflateBy(float amount)
{
    // Each face moves by half the amount: 2 pushes every face out by 1 and adds 2 to the size. A
    // negative amount shrinks the box and can take the extents below zero.
    const float half = amount * 0.5f;
    m_Extents = Vector3::Add(m_Extents, Vector3{half, half, half});
}

void Bounds::InflateByVector(Vector3 amount)
{
    m_Extents = Vector3::Add(m_Extents, Vector3::MultiplyScalar(amount, 0.5f));
}

bool Bounds::Overlaps(Bounds other) const
{
    const Vector3 min = GetMin(), max = GetMax();
    const Vector3 otherMin = other.GetMin(), otherMax = other.GetMax();
    // The boxes overlap only if their ranges meet on all three axes. The comparisons include
    // equality, so a maximum of 1 meets a minimum of 1; a NaN bound makes its comparison false and
    // the result no overlap.
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
}

bool Bounds::Contains(Vector3 point) const
{
    // This member is const while the internal call takes a mutable reference, so a copy is passed
    // and the box itself cannot be changed.
    Bounds copy = *this;
    return Internal_Contains(copy, point);
}

float Bounds::SqrDistance(Vector3 point) const
{
    Bounds copy = *this;
    return Internal_SqrDistance(copy, point);
}

bool Bounds::IntersectRay(Ray ray) const
{
    Bounds copy = *this;
    // The call needs somewhere to write the distance; this overload drops it.
    float distance = 0.0f;
    return Internal_IntersectRay(ray, copy, distance);
}

bool Bounds::IntersectRayWithDistance(Ray ray, float& distance) const
{
    Bounds copy = *this;
    // The caller's variable goes straight through with no local in between, which is how a miss
    // can leave it untouched.
    return Internal_IntersectRay(ray, copy, distance);
}

bool Bounds::Internal_Contains(Bounds& box, Vector3& point)
{
    return MathCalls::Bounds_INTERNAL_CALL_Internal_Contains(&box, &point);
}

float Bounds::Internal_SqrDistance(Bounds& box, Vector3& point)
{
    return MathCalls::Bounds_INTERNAL_CALL_Internal_SqrDistance(&box, &point);
}

bool Bounds::Internal_IntersectRay(Ray& ray, Bounds& box, float& distance)
{
    // The ray comes before the box here, unlike the other two calls, where the box is first.
    return MathCalls::Bounds_INTERNAL_CALL_Internal_IntersectRay(&ray, &box, &distance);
}

bool Bounds::Equal(Bounds a, Bounds b)
{
    return Vector3::Equal(a.m_Center, b.m_Center) && Vector3::Equal(a.m_Extents, b.m_Extents);
}

bool Bounds::NotEqual(Bounds a, Bounds b) { return !Equal(a, b); }

bool Bounds::EqualsObject(ravlex::Object* other) const
{
    // The unboxing below does no check of its own, so the exact type has to be established first.
    if (!ravlex::IsExactInstance(other, ravlex::ClassOf<Bounds>()))
        return false;
    const Bounds& o = *static_cast<const Bounds*>(ravlex::UnboxUnchecked(other));
    // Vector3's exact comparison takes an object, so each stored vector is boxed for it; the
    // extents are boxed only if the centres match.
    return m_Center.EqualsObject(ravlex::BoxValue(o.m_Center)) &&
           m_Extents.EqualsObject(ravlex::BoxValue(o.m_Extents));
}

// The shift makes the order of the two vectors count: hashes 5 and 3 give 5 ^ 12 = 9, while
// swapped they give 3 ^ 20 = 23.
int32_t Bounds::Hash() const { return m_Center.Hash() ^ MathValue::HashShiftLeft(m_Extents.Hash(), 2); }

ravlex::String* Bounds::Format() const
{
    return MathValue::FormatObjects(kText, {ravlex::BoxValue(m_Center), ravlex::BoxValue(m_Extents)});
}

ravlex::String* Bounds::FormatWith(ravlex::String* numericFormat) const
{
    // The same numeric format is applied to both vectors, whose finished strings then fill the
    // placeholders.
    return MathValue::FormatObjects(kText, {m_Center.FormatWith(numericFormat), m_Extents.FormatWith(numericFormat)});
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Bounds, "TavixEngine.dll", "TavixEngine", "Bounds")
{
    using T = TavixEngine::Bounds;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    // The fields keep their declared order, centre then extents, because the struct is laid out as
    // the engine's AABB.
    b.Field("m_Center", &T::m_Center, ravlex::FieldAttributes::Private);
    b.Field("m_Extents", &T::m_Extents, ravlex::FieldAttributes::Private);
    b.Method("Construct", &T::Construct);
    b.Method("GetCenter", &T::GetCenter);
    b.Method("SetCenter", &T::SetCenter);
    b.Method("GetExtents", &T::GetExtents);
    b.Method("SetExtents", &T::SetExtents);
    b.Method("GetSize", &T::GetSize);
    b.Method("SetSize", &T::SetSize);
    b.Method("GetMin", &T::GetMin);
    b.Method("GetMax", &T::GetMax);
    b.Method("SetFromMinMax", &T::SetFromMinMax);
    b.Method("SetMin", &T::SetMin);
    b.Method("SetMax", &T::SetMax);
    b.Method("GrowToPoint", &T::GrowToPoint);
    b.Method("GrowToBox", &T::GrowToBox);
    b.Method("InflateBy", &T::InflateBy);
    b.Method("InflateByVector", &T::InflateByVector);
    b.Method("Overlaps", &T::Overlaps);
    b.Method("Contains", &T::Contains);
    b.Method("SqrDistance", &T::SqrDistance);
    b.Method("IntersectRay", &T::IntersectRay);
    b.Method("IntersectRayWithDistance", &T::IntersectRayWithDistance);
    b.Method("Internal_Contains", &T::Internal_Contains);
    b.Method("Internal_SqrDistance", &T::Internal_SqrDistance);
    b.Method("Internal_IntersectRay", &T::Internal_IntersectRay);
    b.Method("Equal", &T::Equal);
    b.Method("NotEqual", &T::NotEqual);
    b.Method("EqualsObject", &T::EqualsObject);
    b.Method("Hash", &T::Hash);
    b.Method("Format", &T::Format);
    b.Method("FormatWith", &T::FormatWith);
    // The class library's equality, hash and text reach the same operations.
    b.VirtualMethod("Equals", &T::EqualsObject);
    // Goes together with Equals: boxes that compare equal there must hash alike, so change the two
    // operations together.
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Format);
    // This overload takes a format argument, so it is registered as an ordinary method beside the
    // virtual ToString.
    b.Method("ToString", &T::FormatWith);
}
