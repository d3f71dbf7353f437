// Frustum: corners and slices, the slice's bounding sphere, polygon clipping and the box-clipped extrusion.
#include "core/Frustum.h"

#include "core/Intersection.h"
#include "core/Matrix4x4.h"

#include <cmath>
#include <utility>

namespace
{
// Derives frustum corners, slices, bounding spheres and clipped hulls for code that works on eight
// corners in a fixed order. Clipping is layered: ClipPolygonAgainstPlane cuts one polygon,
// FrustumClipPolygonSet applies it to a whole set, and the projection and extrusion functions
// build on that. Sets store points back to back with byte counts, which is why a polygon stops at
// 255 points. A plane keeps the side where its distance is zero or positive, so box planes must
// point inward. Results may repeat points, since neighbouring faces share corners.
constexpr uint8_t kFrustumMaxPolygonPoints = 255;

// Determinant of four rows (the points' chosen columns) in double precision.
double FrustumDeterminant(const double rows[4][4])
{
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.Get(r, c) = static_cast<float>(rows[r][c]);
    return m.GetDeterminant();
}

bool FrustumSphereHolds(const Vector3f& center, float sqrRadius, const Vector3f& p)
{
    // Comparing squares avoids a root, and a point exactly on the surface counts as held.
    return SqrMagnitude(p - center) <= sqrRadius;
}

void FrustumClipPolygonSet(const PolygonSet& in, const Plane& plane, PolygonSet& out, std::vector<Vector3f>& cut)
{
    // The output is cleared before the input is read, so the two sets must be different objects.
    // The cut list gathers the crossings of all polygons in the set.
    out.Clear();
    cut.clear();
    std::vector<Vector3f> clipped;
    size_t start = 0;
    for (uint8_t count : in.counts)
    {
        clipped.clear();
        if (ClipPolygonAgainstPlane(count, in.points.data() + start, plane, clipped, cut))
            out.AddPolygon(clipped.data(), clipped.size());
        // The offset advances even when the polygon vanished; otherwise the following ones would
        // read the wrong points.
        start += count;
    }
}
}

void PolygonSet::AddPolygon(const Vector3f* polygonPoints, size_t count)
{
    // The count is limited before both insertions so that the stored points and the byte count
    // agree.
    if (count > kFrustumMaxPolygonPoints)
        count = kFrustumMaxPolygonPoints;
    points.insert(points.end(), polygonPoints, polygonPoints + count);
    counts.push_back(static_cast<uint8_t>(count));
}

void GetFrustumCornersFromInverseMatrix(const Matrix4x4f& inverseMatrix, Vector3f outCorners[8])
{
    static const float kCube[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
        inverseMatrix.PerspectiveMultiplyPoint3({kCube[i][0], kCube[i][1], kCube[i][2]}, outCorners[i]);
}

void GetFrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8])
{
    // The local copy lets the caller pass the same array as input and output: writing a near
    // corner directly would spoil the far interpolation that still needs it. With corners at
    // depths 1 and 101, fractions 0.25 and 0.5 give 26 and 51.
    Vector3f slice[8];
    for (int i = 0; i < 4; ++i)
    {
        slice[i] = Lerp(corners[i], corners[i + 4], nearFraction);
        slice[i + 4] = Lerp(corners[i], corners[i + 4], farFraction);
    }
    for (int i = 0; i < 8; ++i)
        outCorners[i] = slice[i];
}

void GetFrustumCrossSectionCorners(const Matrix4x4f& m, float depth, float ratio, Vector3f outCorners[5])
{
    // The same half extent serves x and y, so the section is square: depth 10 and ratio 2 give
    // corners at -5 and 5. The ratio must not be zero.
    const float h = depth / ratio;
    outCorners[0] = m.GetPosition();
    outCorners[1] = m.MultiplyPoint3({-h, -h, depth});
    outCorners[2] = m.MultiplyPoint3({h, -h, depth});
    outCorners[3] = m.MultiplyPoint3({h, h, depth});
    outCorners[4] = m.MultiplyPoint3({-h, h, depth});
}

void BoundingSphereOfFrustumSlice(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    // Only two near and two far corners are examined. The other four are never tested, so the
    // result relies on the slice being symmetric about its axis.
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};

    // The sphere on the diameter P2-P3, then on P0-P1, when it holds the other two points.
    const int diameters[2][2] = {{2, 3}, {0, 1}};
    for (const auto& ends : diameters)
    {
        const Vector3f center = (p[ends[0]] + p[ends[1]]) * 0.5f;
        // A quarter of the squared diameter is the squared radius: length 6 gives 36 * 0.25 = 9,
        // radius 3.
        const float sqrRadius = SqrMagnitude(p[ends[1]] - p[ends[0]]) * 0.25f;
        const int other0 = ends[0] == 2 ? 0 : 2;
        const int other1 = other0 + 1;
        if (FrustumSphereHolds(center, sqrRadius, p[other0]) && FrustumSphereHolds(center, sqrRadius, p[other1]))
        {
            outCenter = center;
            outRadius = std::sqrt(sqrRadius);
            return;
        }
    }

    // The sphere through all four points.
    double rows[4][4];
    double s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<double>(SqrMagnitude(p[i]));
    // Builds a determinant from chosen columns: 0 to 2 are x, y and z, 3 is the squared length and
    // 4 is the constant one. Column order matters, as swapping two flips the sign.
    auto fill = [&](int c0, int c1, int c2, int c3) {
        for (int i = 0; i < 4; ++i)
        {
            const double values[5] = {p[i].x, p[i].y, p[i].z, s[i], 1.0};
            rows[i][0] = values[c0];
            rows[i][1] = values[c1];
            rows[i][2] = values[c2];
            rows[i][3] = values[c3];
        }
        return FrustumDeterminant(rows);
    };
    // This is zero when the four points lie in one plane, and everything below divides by it, so
    // they must span a volume.
    const double a = fill(0, 1, 2, 4);
    const double dx = fill(3, 1, 2, 4);
    const double dy = fill(0, 3, 2, 4);
    const double dz = fill(0, 1, 3, 4);
    // For points on the unit sphere around the origin each squared length is 1, so dx, dy and dz
    // have two equal columns and vanish, while c equals -a and the radius below is 1.
    const double c = fill(3, 0, 1, 2);
    const double cx = dx * 0.5 / a, cy = dy * 0.5 / a, cz = dz * 0.5 / a;
    outCenter = {static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)};
    outRadius = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz - c / a));
}

bool ClipPolygonAgainstPlane(int pointCount, const Vector3f* points, const Plane& plane,
                             std::vector<Vector3f>& outPoints, std::vector<Vector3f>& cutPoints)
{
    if (pointCount <= 2)
        return false;
    const size_t emittedBefore = outPoints.size();
    // Each edge emits its end point if that is inside, preceded by the crossing when the edge
    // enters, which preserves the winding. A triangle with one vertex inside yields three points,
    // two of them cuts.
    for (int k = 0; k < pointCount; ++k)
    {
        const Vector3f& from = points[k];
        const Vector3f& to = points[(k + 1) % pointCount];
        const bool fromInside = plane.GetDistanceToPoint(from) >= 0.0f;
        const bool toInside = plane.GetDistanceToPoint(to) >= 0.0f;
        Vector3f crossing;
        if (fromInside && toInside)
            outPoints.push_back(to);
        else if (fromInside)
        {
            if (IntersectSegmentPlane(from, to, plane, crossing))
            {
                outPoints.push_back(crossing);
                cutPoints.push_back(crossing);
            }
        }
        else if (toInside)
        {
            if (IntersectSegmentPlane(from, to, plane, crossing))
            {
                outPoints.push_back(crossing);
                cutPoints.push_back(crossing);
            }
            outPoints.push_back(to);
        }
    }
    // The caller's vector may already hold points, so only growth counts as output.
    return outPoints.size() > emittedBefore;
}

void ProjectClippedPolygonsBounds(const PolygonSet& polygons, const Plane& plane, const Matrix4x4f& m,
                                  MinMaxAABB& inOutBounds)
{
    PolygonSet clipped;
    std::vector<Vector3f> cut;
    FrustumClipPolygonSet(polygons, plane, clipped, cut);
    for (const Vector3f& point : clipped.points)
    {
        Vector3f projected;
        m.PerspectiveMultiplyPoint3(point, projected);
        // The caller's box is extended, not reset, so it must hold a valid starting value.
        inOutBounds.Encapsulate(projected);
    }
    // Limiting can leave min above max: a box spanning x 2 to 3 ends with min 2 and max 1.
    inOutBounds.m_Min.x = std::fmax(inOutBounds.m_Min.x, -1.0f);
    inOutBounds.m_Min.y = std::fmax(inOutBounds.m_Min.y, -1.0f);
    inOutBounds.m_Max.x = std::fmin(inOutBounds.m_Max.x, 1.0f);
    inOutBounds.m_Max.y = std::fmin(inOutBounds.m_Max.y, 1.0f);
}

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                std::vector<Vector3f>& outPoints)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    PolygonSet polygons;
    for (const auto& face : kFaces)
    {
        const Vector3f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        polygons.AddPolygon(quad, 4);
    }

    // Inward planes: y >= min y, y <= max y, x >= min x, x <= max x, z >= min z, z <= max z.
    const Plane planes[6] = {Plane({0, 1, 0}, -box.m_Min.y), Plane({0, -1, 0}, box.m_Max.y),
                             Plane({1, 0, 0}, -box.m_Min.x), Plane({-1, 0, 0}, box.m_Max.x),
                             Plane({0, 0, 1}, -box.m_Min.z), Plane({0, 0, -1}, box.m_Max.z)};
    PolygonSet clipped;
    std::vector<Vector3f> cut;
    for (int i = 0; i < 6; ++i)
    {
        FrustumClipPolygonSet(polygons, planes[i], clipped, cut);
        // The cut points close the hull with a new face that later planes clip in turn. Without
        // it, a box wholly inside the frustum would lose its corners, since no frustum face
        // reaches them. After the last plane nothing more is clipped, and the cut points are
        // already in the faces.
        if (i < 5 && !cut.empty())
            clipped.AddPolygon(cut.data(), cut.size());
        // The result becomes the next plane's input, and the old input is reused as the output
        // buffer.
        std::swap(polygons, clipped);
    }
    // Clearing before the early return leaves an empty result when the frustum misses the box.
    outPoints.clear();
    if (polygons.counts.empty())
        return;

    outPoints.reserve(polygons.points.size() * 2);
    const Vector3f rayDirection = -direction;
    for (const Vector3f& p : polygons.points)
    {
        outPoints.push_back(p);
        float entry = -1e30f;
        float exit = 1e30f;
        bool inside = true;
        for (int axis = 0; axis < 3 && inside; ++axis)
        {
            // A ray nearly parallel to this pair of planes never crosses them usefully, and
            // dividing could give huge values or NaN, so the point only has to lie between them.
            if (std::fabs(rayDirection[axis]) <= 1e-10f)
            {
                inside = p[axis] >= box.m_Min[axis] && p[axis] <= box.m_Max[axis];
                continue;
            }
            const float t1 = (box.m_Min[axis] - p[axis]) / rayDirection[axis];
            const float t2 = (box.m_Max[axis] - p[axis]) / rayDirection[axis];
            // The ray is inside the box from the latest entry to the earliest exit over the axes.
            // For a side 0 to 10, a point at 4 and a ray step of -2, t1 is 2 and t2 is -3, so the
            // exit is at 2, where the coordinate is 0.
            entry = std::fmax(entry, std::fmin(t1, t2));
            exit = std::fmin(exit, std::fmax(t1, t2));
        }
        if (!inside || entry > exit)
            continue;
        if (exit >= 0.0f)
            outPoints.push_back(p + rayDirection * exit);
        else if (entry >= 0.0f)
            outPoints.push_back(p + rayDirection * entry);
    }
}
