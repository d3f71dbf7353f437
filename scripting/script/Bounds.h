// Bounds: the script API's axis-aligned box, laid out as the engine's AABB: a centre and extents (half the size,
// expected non-negative). The box arithmetic is script code; containment, squared distance and the ray test are
// internal calls into the engine's box functions. Only the text forms and EqualsObject allocate.
#pragma once

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {

struct Ray;

// The stored field names are the script class's own.
struct Bounds {
    Vector3 m_Center;
    Vector3 m_Extents;

    // Extents become size * 0.5.
    void Construct(Vector3 center, Vector3 size);
    Vector3 GetCenter() const;
    void SetCenter(Vector3 value);
    Vector3 GetExtents() const;
    void SetExtents(Vector3 value);
    Vector3 GetSize() const;
    void SetSize(Vector3 value);
    Vector3 GetMin() const;
    Vector3 GetMax() const;
    void SetFromMinMax(Vector3 min, Vector3 max);
    // Moves one corner; the other stays where it was.
    void SetMin(Vector3 value);
    void SetMax(Vector3 value);
    void GrowToPoint(Vector3 point);
    void GrowToBox(Bounds other);
    // Half the amount is added to each extent, so the size grows by the amount.
    void InflateBy(float amount);
    void InflateByVector(Vector3 amount);

    // Touching boxes overlap.
    bool Overlaps(Bounds other) const;
    // Both faces inside; a NaN coordinate never rejects the point.
    bool Contains(Vector3 point) const;
    // 0 inside or on the box.
    float SqrDistance(Vector3 point) const;
    bool IntersectRay(Ray ray) const;
    // The entry distance along the ray on a hit, negative when the ray starts inside; a miss leaves distance as it
    // was.
    bool IntersectRayWithDistance(Ray ray, float& distance) const;
    static bool Internal_Contains(Bounds& box, Vector3& point);
    static float Internal_SqrDistance(Bounds& box, Vector3& point);
    static bool Internal_IntersectRay(Ray& ray, Bounds& box, float& distance);

    // Vector3's tolerance operator on the centres, then on the extents.
    static bool Equal(Bounds a, Bounds b);
    // !Equal, so true when a component is NaN.
    static bool NotEqual(Bounds a, Bounds b);
    // Exactly equal to a boxed Bounds, through Vector3's exact comparison of the centres, then of the extents.
    bool EqualsObject(ravlex::Object* other) const;
    // Vector3 hash of the centre ^ (that of the extents << 2).
    int32_t Hash() const;
    ravlex::String* Format() const;
    ravlex::String* FormatWith(ravlex::String* numericFormat) const;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Bounds)
