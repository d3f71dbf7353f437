// AABB and MinMaxAABB: axis-aligned boxes by centre and half size, or by corners, with their transforms.
#pragma once

#include "core/SerializedValueTraits.h"
#include "core/Vector3.h"

#include <cstddef>
#include <limits>

struct Matrix4x4f;
struct Quaternionf;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;  // half the size on each axis

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corner i takes +extent on x for bit 0 of i, on y for bit 1, on z for bit 2.
    void GetCorners(Vector3f outCorners[8]) const;
    // Faces count as inside.
    bool Contains(const Vector3f& point) const;
    void Encapsulate(const Vector3f& point);
};

static_assert(sizeof(AABB) == 24);
static_assert(offsetof(AABB, m_Center) == 0 && offsetof(AABB, m_Extent) == 12);

template <>
struct SerializedValueTraits<AABB>
{
    static constexpr const char* kTypeName = "AABB";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    static constexpr SerializedFieldDesc kFields[] = {{"m_Center", "Vector3f", kMathValueTypeMetaFlag, 0, 12},
                                                      {"m_Extent", "Vector3f", kMathValueTypeMetaFlag, 12, 12}};
};

// The empty box has min +inf and max -inf on every axis.
struct MinMaxAABB
{
    Vector3f m_Min = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::infinity()};
    Vector3f m_Max = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()};

    constexpr MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    // True when either corner is still empty on every axis (the tests of UnionMinMaxAABB).
    bool IsEmpty() const;
    void Encapsulate(const Vector3f& point);
    // Corners in the frustum order: (-,-), (+,-), (+,+), (-,+) at min z, then the same at max z.
    void GetCorners(Vector3f outCorners[8]) const;
    AABB ToAABB() const { return AABB((m_Min + m_Max) * 0.5f, (m_Max - m_Min) * 0.5f); }
};

float SqrDistancePointAABB(const Vector3f& point, const AABB& box);
MinMaxAABB UnionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// Extent through the absolute upper 3x3: cheap, not tight under rotation.
AABB TransformAABB(const AABB& box, const Matrix4x4f& m);
// Through the 8 transformed corners.
AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& m);
AABB TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
