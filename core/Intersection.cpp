// Intersection: box, sphere, plane, ray, segment and triangle tests.
#include "core/Intersection.h"

#include <cmath>
#include <limits>

namespace
{
// Absolute bound below which a divisor counts as zero. The dot products compared with it are not
// normalised, so they scale with the lengths of the inputs.
constexpr float kIntersectionParallelEpsilon = 1e-6f;

template <class Compare>
bool IntersectionBoxesOverlap(const AABB& a, const AABB& b, Compare compare)
{
    // One axis with a gap is enough to separate the boxes. With centres 0 and 3 and extents 1 and
    // 2, distance and reach are both 3: the strict comparison fails, the inclusive one passes.
    for (int axis = 0; axis < 3; ++axis)
        if (!compare(std::fabs(a.m_Center[axis] - b.m_Center[axis]), a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectionBoxBehindPlane(const AABB& box, const Plane& plane)
{
    // The second term is the box's greatest reach along the normal, so the sum is the signed
    // distance of its foremost corner. A box that just touches the plane gives 0 and is not
    // behind.
    return plane.GetDistanceToPoint(box.m_Center) + Dot(Abs(plane.normal), box.m_Extent) < 0.0f;
}
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    return IntersectionBoxesOverlap(a, b, [](float d, float e) { return d < e; });
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    return IntersectionBoxesOverlap(a, b, [](float d, float e) { return d <= e; });
}

bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius)
{
    // Comparing squares avoids a square root. A radius of 0 overlaps nothing, even with the centre
    // inside the box.
    return SqrDistancePointAABB(center, box) < radius * radius;
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The loop stops after the highest set bit, so planes must reach only that far: mask 5 tests
    // planes 0 and 2. A zero mask reads no plane and returns true.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) && IntersectionBoxBehindPlane(box, planes[i]))
            return false;
    // True means no single tested plane rejects the box; near a corner where planes meet, a box
    // outside them all together can still pass.
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanesMasked(box, planes, 0x3F);
}

bool BoundsOverlapAny(const BoundsRecord& record, const AABB* boxes, int32_t count)
{
    const AABB bounds = MinMaxAABB(record.min, record.max).ToAABB();
    for (int32_t i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(bounds, boxes[i]))
            return true;
    return false;
}

MinMaxAABB BoundsOfRecords(const BoundsRecord* records, int32_t count)
{
    // With a count of 0 the result is this default-constructed value.
    MinMaxAABB bounds;
    for (int32_t i = 0; i < count; ++i)
    {
        bounds.Encapsulate(records[i].min);
        bounds.Encapsulate(records[i].max);
    }
    return bounds;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.direction, edge2);
    const float determinant = Dot(edge1, p);
    // The determinant nears 0 when the ray runs parallel to the triangle or the triangle has no
    // area. Its sign tells which face is hit, and fabs drops it so that both faces count.
    if (std::fabs(determinant) < kIntersectionParallelEpsilon)
        return false;
    const float invDeterminant = 1.0f / determinant;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, p) * invDeterminant;
    // u is the weight of b and v that of c, leaving 1 - u - v for a; the hit is inside while none
    // is negative.
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.direction, q) * invDeterminant;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(edge2, q) * invDeterminant;
    if (t < 0.0f)
        return false;
    // Written on a hit only, in multiples of the direction's length.
    outT = t;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float nearT, farT;
    return IntersectRayAABB(ray, box, nearT, farT);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear)
{
    float farT;
    return IntersectRayAABB(ray, box, outNear, farT);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear, float& outFar)
{
    float nearT = -std::numeric_limits<float>::infinity();
    float farT = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component gives an infinite inverse: an origin strictly between the two faces
        // leaves the interval unchanged, while one outside them pushes both values to the same
        // infinity and leads to a miss.
        const float inv = 1.0f / ray.direction[axis];
        const float offset = box.m_Center[axis] - ray.origin[axis];
        const float t1 = inv * (offset + box.m_Extent[axis]);
        const float t2 = inv * (offset - box.m_Extent[axis]);
        // The direction's sign decides which face comes first, hence the min and max. Origin 0,
        // direction 2, centre 5 and extent 1 give t1 = 3 and t2 = 2, so this axis spans 2 to 3.
        nearT = std::fmax(nearT, std::fmin(t1, t2));
        farT = std::fmin(farT, std::fmax(t1, t2));
        // Either the axis intervals share no point, or the box lies wholly behind the origin.
        if (farT < nearT || farT < 0.0f)
            return false;
    }
    outNear = nearT;
    outFar = farT;
    return true;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float d = Dot(plane.normal, ray.direction);
    if (std::fabs(d) < kIntersectionParallelEpsilon)
        return false;
    // Solves dot(normal, point) + distance = 0 along the ray. An origin on the plane gives 0,
    // which the result below reports as no hit.
    outT = (-Dot(plane.normal, ray.origin) - plane.distance) / d;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f ab = b - a;
    const float d = Dot(plane.normal, ab);
    // d is the change in plane distance from a to b, so this also rejects a zero-length segment
    // and one lying in the plane.
    if (std::fabs(d) < kIntersectionParallelEpsilon)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / d;
    // t is the fraction of the way from a to b; both end points count as hits.
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = a + ab * t;
    return true;
}

float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int32_t count)
{
    float closest = 0.0f;
    bool behindAny = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(point);
        // Among negative distances the largest is the nearest plane: -5, -2 and 3 keep -2,
        // returned as 2.
        if (distance < 0.0f && (!behindAny || distance > closest))
        {
            closest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -closest : 0.0f;
}
