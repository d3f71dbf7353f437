// CullingPlanes: the frustum plane test of a cull list, four boxes at a time.
#pragma once

#include "core/AABB.h"
#include "core/Plane.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

// The box reaches the plane's front side: not wholly behind it (centre.n + d + extents.|n| >= 0, NaN included).
inline bool BoxReachesPlane(const AABB& box, const Plane& plane)
{
    const Vector3f absNormal(std::fabs(plane.normal.x), std::fabs(plane.normal.y), std::fabs(plane.normal.z));
    return !(plane.GetDistanceToPoint(box.m_Center) + Dot(absNormal, box.m_Extent) < 0.0f);
}

// Writes, in ascending order, the index of every box not wholly behind one of the first planeCount planes (0 to
// 32) and returns how many there are: the same boxes IntersectAABBPlanesMasked keeps, to the bit.
int32_t CullBoundsByPlanes(const AABB* bounds, size_t count, const Plane* planes, int32_t planeCount,
                           int32_t* outIndices);
