// Frustum: corner, slice, bounding-sphere and polygon-clipping helpers of the shadow and culling set-up.
#pragma once

#include "core/AABB.h"
#include "core/Plane.h"

#include <cstdint>
#include <vector>

struct Matrix4x4f;

// Frustum corner order: near plane (-1,-1), (+1,-1), (+1,+1), (-1,+1), then the far plane in the same order.
constexpr int kFrustumCornerCount = 8;

// Corners of the clip-space cube through the matrix, divided by w; a corner with abs(w) <= 1e-7 becomes 0.
void GetFrustumCornersFromInverseMatrix(const Matrix4x4f& inverseMatrix, Vector3f outCorners[8]);
void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction,
                            Vector3f outCorners[8]);
// The matrix's translation, then the four corners at the given depth.
void GetFrustumCrossSectionCorners(const Matrix4x4f& m, float depth, float ratio, Vector3f outCorners[5]);
void BoundingSphereOfFrustumSlice(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);

// A set of polygons: points back to back and one point count (a byte) per polygon.
struct PolygonSet
{
    std::vector<Vector3f> points;
    std::vector<uint8_t> counts;

    void Clear()
    {
        points.clear();
        counts.clear();
    }
    // Adds a polygon of up to 255 points (later points are dropped).
    void AddPolygon(const Vector3f* polygonPoints, size_t count);
};

// Keeps the part in front of the plane, appending it to outPoints; points created on the plane also go to
// cutPoints. A polygon of 2 points or fewer gives nothing. True when any point was emitted.
bool ClipPolygonAgainstPlane(int pointCount, const Vector3f* points, const Plane& plane,
                             std::vector<Vector3f>& outPoints, std::vector<Vector3f>& cutPoints);
// Clips every polygon against the plane, projects the kept points (divide by w) into the box, then limits
// x and y of the box to -1..1.
void ProjectClippedPolygonsBounds(const PolygonSet& polygons, const Plane& plane, const Matrix4x4f& m,
                                  MinMaxAABB& inOutBounds);
// The frustum's hull clipped to the box, each point followed by where it leaves the box along -direction.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                std::vector<Vector3f>& outPoints);
