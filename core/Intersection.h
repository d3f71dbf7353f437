// Intersection: overlap and containment tests over boxes, spheres and planes; rays, segments and triangles.
#pragma once

#include "core/AABB.h"
#include "core/Plane.h"
#include "core/Ray.h"

#include <cstdint>

// Bounds record of the physics module: a word these helpers ignore, then min and max.
struct BoundsRecord
{
    uint32_t word = 0;
    Vector3f min;
    Vector3f max;
};

// Strict: boxes that only touch do not overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Strict: a sphere that only touches the box does not overlap it.
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
// Plane i is tested when bit i of mask is set; false once the box lies wholly behind a tested plane.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
bool BoundsOverlapAny(const BoundsRecord& record, const AABB* boxes, int32_t count);
MinMaxAABB BoundsOfRecords(const BoundsRecord* records, int32_t count);

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
// No back-face culling; edges and vertices count as hits, hits behind the origin do not.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
// outNear is negative when the origin is inside.
bool IntersectRayAABB(const Ray& ray, const AABB& box);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear, float& outFar);
// outT is written unless the ray is parallel; the result tells whether it is in front of the origin.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
// How far the point lies behind the nearest plane it is behind; 0 when in front of all.
float DistanceBehindPlanes(const Vector3f& point, const Plane* planes, int32_t count);
