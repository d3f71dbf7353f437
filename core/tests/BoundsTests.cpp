// Tests of boxes, intersection tests, frustum helpers and vertex welding.
#include "core/AABB.h"
#include "core/Frustum.h"
#include "core/Intersection.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/WeldVertices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Compares each component by absolute difference. An epsilon of 0 asks for equal values.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float epsilon)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}
}

// The two box types number their corners differently, so code that indexes corners must know which
// type filled the array. AABB counts in binary: bit 0 of the index picks the x side, bit 1 y and
// bit 2 z. MinMaxAABB walks around each z face, so its corners 2 and 3 are the AABB's 3 and 2.
TEST(AABB, CornersInBothOrders)
{
    const AABB box({0, 0, 0}, {1, 2, 3});
    Vector3f corners[8];
    box.GetCorners(corners);
    EXPECT_EQ(corners[0], Vector3f(-1, -2, -3));
    EXPECT_EQ(corners[1], Vector3f(1, -2, -3));
    EXPECT_EQ(corners[2], Vector3f(-1, 2, -3));
    EXPECT_EQ(corners[7], Vector3f(1, 2, 3));

    MinMaxAABB(box.GetMin(), box.GetMax()).GetCorners(corners);
    EXPECT_EQ(corners[2], Vector3f(1, 2, -3));
    EXPECT_EQ(corners[3], Vector3f(-1, 2, -3));
    EXPECT_EQ(corners[5], Vector3f(1, -2, 3));
}

TEST(AABB, ContainsEncapsulateAndDistance)
{
    AABB box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(box.Contains({1, -1, 0}));  // faces are inside
    EXPECT_FALSE(box.Contains({1.0001f, 0, 0}));
    // On x the box grows from -1..1 to -1..3, which gives centre 1 and extent 2; y and z already
    // hold the point.
    box.Encapsulate({3, 0, 0});
    EXPECT_EQ(box.m_Center, Vector3f(1, 0, 0));
    EXPECT_EQ(box.m_Extent, Vector3f(2, 1, 1));
    EXPECT_EQ(SqrDistancePointAABB({5, 3, 0}, box), 4.0f * 4.0f / 4.0f + 4.0f);  // 2 beyond x, 2 beyond y
    // A point inside the box has distance 0, not a negative depth.
    EXPECT_EQ(SqrDistancePointAABB({0, 0, 0}, box), 0.0f);
}

TEST(AABB, UnionWithEmptyBoxes)
{
    // A default-constructed box is empty and must act as the neutral element of the union on
    // either side, so that bounds can be gathered starting from it.
    const MinMaxAABB empty;
    const MinMaxAABB b({1, 2, 3}, {4, 5, 6});
    const MinMaxAABB a({-1, 0, 0}, {0, 1, 1});
    const MinMaxAABB fromEmpty = UnionMinMaxAABB(empty, b);
    EXPECT_EQ(fromEmpty.m_Min, b.m_Min);
    EXPECT_EQ(fromEmpty.m_Max, b.m_Max);
    const MinMaxAABB withEmpty = UnionMinMaxAABB(a, empty);
    EXPECT_EQ(withEmpty.m_Min, a.m_Min);
    EXPECT_EQ(withEmpty.m_Max, a.m_Max);
    EXPECT_TRUE(UnionMinMaxAABB(empty, empty).IsEmpty());
    const MinMaxAABB both = UnionMinMaxAABB(a, b);
    EXPECT_EQ(both.m_Min, Vector3f(-1, 0, 0));
    EXPECT_EQ(both.m_Max, Vector3f(4, 5, 6));
}

TEST(AABB, Transforms)
{
    const AABB box({1, 0, 0}, {1, 2, 3});
    // A quarter turn about z, in radians. It takes the centre (1, 0, 0) to (0, 1, 0), which the
    // translation moves to (10, 1, 0), and it swaps the x and y extents from (1, 2, 3) to (2, 1,
    // 3).
    const Quaternionf quarterZ = EulerToQuaternion({0, 0, 1.5707964f});
    Matrix4x4f m;
    m.SetTR({10, 0, 0}, quarterZ);

    const AABB fast = TransformAABB(box, m);
    ExpectNear(fast.m_Center, {10, 1, 0}, 1e-6f);
    ExpectNear(fast.m_Extent, {2, 1, 3}, 1e-6f);
    // The matrix, corner and position-rotation routes must give the same box within rounding.
    const AABB byCorners = TransformAABBByCorners(box, m);
    ExpectNear(byCorners.m_Center, fast.m_Center, 1e-6f);
    ExpectNear(byCorners.m_Extent, fast.m_Extent, 1e-6f);
    const AABB byRotation = TransformAABBByPositionRotation(box, {10, 0, 0}, quarterZ);
    ExpectNear(byRotation.m_Center, fast.m_Center, 1e-6f);
    // The way back restores the original box because a quarter turn maps axes onto axes. With an
    // oblique rotation the enclosing box would grow in each direction.
    const AABB back = InverseTransformAABBByPositionRotation(byRotation, {10, 0, 0}, quarterZ);
    ExpectNear(back.m_Center, box.m_Center, 1e-6f);
    ExpectNear(back.m_Extent, box.m_Extent, 1e-6f);
}

// The corners' box as its definition gives it: the eight corners through the matrix, folded in corner order.
AABB CornersBoxByDefinition(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    // Starting from inverted infinities lets the first real corner replace both bounds.
    Vector3f low(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity());
    Vector3f high = -low;
    for (const Vector3f& corner : corners)
    {
        const Vector3f p = m.MultiplyPoint3(corner);
        for (int axis = 0; axis < 3; ++axis)
        {
            // fmin and fmax return the other operand when one is NaN, so a NaN coordinate is
            // skipped. If an axis is NaN at all eight corners, low stays +inf and high -inf: the
            // centre becomes NaN and the extent -inf.
            low[axis] = std::fmin(low[axis], p[axis]);
            high[axis] = std::fmax(high[axis], p[axis]);
        }
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// Compares the production routine with the plain corner walk bit for bit, so a faster way of
// computing the box must also keep its rounding, its signed zeros and its treatment of NaN.
TEST(AABB, CornersBoxMatchesTheCornerWalkToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Matrix4x4f turned;
    turned.SetTRS({3, -7, 0.5f}, EulerToQuaternion({0.3f, -1.1f, 2.0f}), {1.5f, -0.25f, 4});
    Matrix4x4f flat;   // no depth and no height: corners tie, some at signed zeros
    flat.SetTRS({0, 0, 0}, Quaternionf::Identity(), {1, 0, -0.0f});
    Matrix4x4f broken = turned;
    // Entry 5 scales y into y, so the y of every transformed corner is NaN while x and z stay
    // finite.
    broken.m_Data[5] = nan;
    Matrix4x4f far = turned;
    far.m_Data[12] = inf;
    const struct
    {
        AABB box;
        const Matrix4x4f* matrix;
    } cases[] = {
        {AABB({1, 2, 3}, {0.5f, 4, 0.125f}), &turned},
        {AABB({-8, 8, 0}, {8, 8, 0.5f}), &turned},
        {AABB({-8, 8, 0}, {8, 8, 0.5f}), &flat},
        {AABB({0, 0, 0}, {0, 0, 0}), &flat},
        {AABB({1, 2, 3}, {0.5f, 4, 0.125f}), &broken},
        {AABB({1, 2, 3}, {0.5f, 4, 0.125f}), &far},
        {AABB({nan, 0, 0}, {1, 1, 1}), &turned},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const AABB got = TransformAABBByCorners(cases[i].box, *cases[i].matrix);
        const AABB expected = CornersBoxByDefinition(cases[i].box, *cases[i].matrix);
        for (int axis = 0; axis < 3; ++axis)
        {
            // NaN is unequal to itself and its payload bits may differ, so for NaN the test asks
            // just that both sides have one. Other values are compared as bits, because == would
            // accept +0 for -0.
            if (std::isnan(expected.m_Center[axis]))
                EXPECT_TRUE(std::isnan(got.m_Center[axis])) << i << " " << axis;
            else
                EXPECT_EQ(std::bit_cast<uint32_t>(got.m_Center[axis]),
                          std::bit_cast<uint32_t>(expected.m_Center[axis])) << i << " " << axis;
            if (std::isnan(expected.m_Extent[axis]))
                EXPECT_TRUE(std::isnan(got.m_Extent[axis])) << i << " " << axis;
            else
                EXPECT_EQ(std::bit_cast<uint32_t>(got.m_Extent[axis]),
                          std::bit_cast<uint32_t>(expected.m_Extent[axis])) << i << " " << axis;
        }
    }
    // The flat box's centre is a signed zero where the corners tie at zeros of both signs.
    const AABB flatBox = TransformAABBByCorners(AABB({-8, 8, 0}, {8, 8, 0.5f}), flat);
    // Scale 1 leaves x as it was, and scale 0 flattens the y range 0..16 to a single value.
    EXPECT_EQ(flatBox.m_Center.x, -8.0f);
    EXPECT_EQ(flatBox.m_Extent.x, 8.0f);
    EXPECT_EQ(flatBox.m_Extent.y, 0.0f);
}

TEST(Intersection, TouchingBoxesAndSpheres)
{
    const AABB a({0, 0, 0}, {1, 1, 1});
    // The boxes cover x from -1 to 1 and from 1 to 3, so they share just the face x = 1. The plain
    // test calls that a miss, the inclusive one a hit.
    const AABB touching({2, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(IntersectAABBAABB(a, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, touching));
    EXPECT_TRUE(IntersectAABBAABB(a, AABB({1.9f, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(IntersectAABBAABBInclusive(a, AABB({2.1f, 0, 0}, {1, 1, 1})));

    EXPECT_FALSE(IntersectAABBSphere(a, {3, 0, 0}, 2.0f));  // squared distance equals squared radius
    EXPECT_TRUE(IntersectAABBSphere(a, {3, 0, 0}, 2.01f));

    BoundsRecord record;
    // The record begins at x = 1, where box a ends, so this overlap test counts touching as a hit.
    record.min = {1, -1, -1};
    record.max = {4, 1, 1};
    const AABB boxes[2] = {AABB({10, 0, 0}, {1, 1, 1}), a};
    EXPECT_TRUE(BoundsOverlapAny(record, boxes, 2));
    // With a count of 1 just the far box is looked at, and it starts at x = 9.
    EXPECT_FALSE(BoundsOverlapAny(record, boxes, 1));
    const BoundsRecord records[2] = {record, {0, {-5, 0, 0}, {-4, 9, 0}}};
    const MinMaxAABB bounds = BoundsOfRecords(records, 2);
    EXPECT_EQ(bounds.m_Min, Vector3f(-5, -1, -1));  // the record's word takes no part
    EXPECT_EQ(bounds.m_Max, Vector3f(4, 9, 1));
    // No records give the empty box, which can still be joined with others.
    EXPECT_TRUE(BoundsOfRecords(records, 0).IsEmpty());
}

TEST(Intersection, PlaneMasks)
{
    const AABB box({0, 0, 0}, {1, 1, 1});
    // Plane 1 has the box wholly behind it; planes 0 and 2 keep it in front.
    const Plane planes[3] = {Plane({1, 0, 0}, 5), Plane({1, 0, 0}, -5), Plane({0, 1, 0}, 0)};
    // Bit i of the mask switches plane i on. Mask 0 tests nothing and passes, 5 takes planes 0 and
    // 2, 2 takes plane 1 alone, and 7 takes all three. Plane 2 cuts through the box, which still
    // counts as in front.
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(box, planes, 5));
    EXPECT_FALSE(IntersectAABBPlanesMasked(box, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanesMasked(box, planes, 7));
    // The last plane keeps z <= -1.5. The box reaches z = -1, which is 0.5 behind it; moved to
    // centre z = -1 it reaches -2 and is partly in front.
    const Plane frustum[6] = {planes[0], planes[2], planes[0], planes[2], planes[0], Plane({0, 0, -1}, -1.5f)};
    EXPECT_FALSE(IntersectAABBFrustum(box, frustum));
    EXPECT_TRUE(IntersectAABBFrustum(AABB({0, 0, -1}, {1, 1, 1}), frustum));
}

TEST(Intersection, RaysAgainstBoxesPlanesAndTriangles)
{
    const AABB box({0, 0, 0}, {1, 1, 1});
    float nearT = 0, farT = 0;
    ASSERT_TRUE(IntersectRayAABB(Ray({0, 0, 0}, {1, 0, 0}), box, nearT, farT));
    EXPECT_EQ(nearT, -1.0f);  // origin inside
    EXPECT_EQ(farT, 1.0f);
    // Distances are counted in lengths of the direction vector: from x = -5 to the face at -1 is 4
    // units, and a direction of length 2 gives t = 2.
    ASSERT_TRUE(IntersectRayAABB(Ray({-5, 0.5f, 0}, {2, 0, 0}), box, nearT));
    EXPECT_EQ(nearT, 2.0f);
    // Here the box lies behind the origin, at t = -4 to -6. In the next case the ray runs parallel
    // to the y faces but outside them, at y = 3.
    EXPECT_FALSE(IntersectRayAABB(Ray({-5, 0, 0}, {-1, 0, 0}), box));
    EXPECT_FALSE(IntersectRayAABB(Ray({-5, 3, 0}, {1, 0, 0}), box));

    const Plane floor({0, 1, 0}, 0);
    float t = 0;
    EXPECT_FALSE(IntersectRayPlane(Ray({0, 1, 0}, {1, 0, 0}), floor, t));  // parallel
    EXPECT_FALSE(IntersectRayPlane(Ray({0, 1, 0}, {0, 1, 0}), floor, t));  // away: a distance, no hit
    // The distance is written even though the call returned false, so callers must go by the
    // return value and not by t.
    EXPECT_EQ(t, -1.0f);
    EXPECT_TRUE(IntersectRayPlane(Ray({0, 2, 0}, {0, -1, 0}), floor, t));
    EXPECT_EQ(t, 2.0f);

    Vector3f point;
    // The ends lie on opposite sides, at heights 1 and -3, so the crossing is a quarter of the way
    // along. In the second case both ends are in front and there is no crossing.
    EXPECT_TRUE(IntersectSegmentPlane({0, 1, 0}, {0, -3, 0}, floor, point));
    EXPECT_EQ(point, Vector3f(0, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane({0, 1, 0}, {0, 0.5f, 0}, floor, point));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_EQ(TriangleArea(a, b, c), 0.5f);
    // Edges belong to the triangle, so a ray through an edge shared by two triangles cannot slip
    // between them.
    EXPECT_TRUE(IntersectRayTriangle(Ray({0, 0.5f, 1}, {0, 0, -1}), a, b, c, t));  // on edge u = 0
    EXPECT_EQ(t, 1.0f);
    EXPECT_TRUE(IntersectRayTriangle(Ray({0.5f, 0.5f, 1}, {0, 0, -1}), a, b, c));  // on edge u + v = 1
    EXPECT_TRUE(IntersectRayTriangle(Ray({0.2f, 0.2f, -1}, {0, 0, -1}), a, b, c) == false);  // behind
    EXPECT_TRUE(IntersectRayTriangle(Ray({0.2f, 0.2f, -1}, {0, 0, 1}), a, b, c));  // back face
    EXPECT_FALSE(IntersectRayTriangle(Ray({0.2f, 0.2f, 1}, {1, 0, 0}), a, b, c));  // parallel

    const Plane planes[2] = {Plane({1, 0, 0}, 0), Plane({0, 1, 0}, 0)};
    // The point is 3 behind the first plane and 1 behind the second, and the result is 1. In front
    // of both planes, or with no planes, it is 0.
    EXPECT_EQ(DistanceBehindPlanes({-3, -1, 0}, planes, 2), 1.0f);
    EXPECT_EQ(DistanceBehindPlanes({3, 1, 0}, planes, 2), 0.0f);
    EXPECT_EQ(DistanceBehindPlanes({-3, -1, 0}, planes, 0), 0.0f);
}

TEST(Frustum, CornersSlicesAndCrossSections)
{
    Matrix4x4f projection, inverse;
    // At 90 degrees and aspect 1 the half size equals the depth: 1 at the near plane and 10 at the
    // far plane. The view looks along -z.
    projection.SetPerspective(90, 1, 1, 10);
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(projection, inverse));
    Vector3f corners[8];
    GetFrustumCornersFromInverseMatrix(inverse, corners);
    ExpectNear(corners[0], {-1, -1, -1}, 1e-5f);
    ExpectNear(corners[2], {1, 1, -1}, 1e-5f);
    ExpectNear(corners[6], {10, 10, -10}, 1e-4f);

    Vector3f slice[8];
    // The two fractions run from the near corner to the far corner of the same edge, i to i + 4.
    // Half way from (-1, -1, -1) to (-10, -10, -10) is (-5.5, -5.5, -5.5).
    GetFrustumSliceCorners(corners, 0.0f, 0.5f, slice);
    ExpectNear(slice[0], corners[0], 0.0f);
    ExpectNear(slice[4], (corners[0] + corners[4]) * 0.5f, 1e-5f);

    Matrix4x4f zero;
    zero.SetScale({1, 1, 1});
    zero[15] = 0.0f;  // w of every corner is 0
    // Dividing by that w would give infinities or NaN; the corner comes back as the origin
    // instead.
    GetFrustumCornersFromInverseMatrix(zero, corners);
    EXPECT_EQ(corners[3], Vector3f(0, 0, 0));

    Matrix4x4f m;
    m.SetTranslate({0, 0, 5});
    Vector3f section[5];
    // Point 0 is the apex, at the matrix's position. The other four lie at distance 4 along its z
    // axis, z = 5 + 4 = 9, and 2 to each side.
    GetFrustumCrossSectionCorners(m, 4, 2, section);
    EXPECT_EQ(section[0], Vector3f(0, 0, 5));
    EXPECT_EQ(section[1], Vector3f(-2, -2, 9));
    EXPECT_EQ(section[3], Vector3f(2, 2, 9));
}

TEST(Frustum, BoundingSphereOfSlice)
{
    // A box-like slice: the far diagonal P2-P3 does not hold P0, P1, so the sphere runs through all four.
    const MinMaxAABB cube({-1, -1, -1}, {1, 1, 1});
    Vector3f corners[8];
    // MinMaxAABB corners go around each face, the order the slice function expects. A sphere on
    // the far diagonal alone would have radius sqrt(2), while the near corners are sqrt(6) from
    // its centre.
    cube.GetCorners(corners);
    Vector3f center;
    float radius;
    BoundingSphereOfFrustumSlice(corners, center, radius);
    ExpectNear(center, {0, 0, 0}, 1e-5f);
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-5f);

    // A wide far plane: the sphere on the far diagonal holds the near points.
    Vector3f wide[8] = {{-0.1f, -0.1f, 0}, {0.1f, -0.1f, 0}, {0.1f, 0.1f, 0}, {-0.1f, 0.1f, 0},
                        {-10, -10, 1},     {10, -10, 1},     {10, 10, 1},     {-10, 10, 1}};
    // The far diagonal gives centre (0, 0, 1) and radius about 14.14; the near points are about
    // 1.01 from that centre.
    BoundingSphereOfFrustumSlice(wide, center, radius);
    ExpectNear(center, (wide[5] + wide[7]) * 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(radius, 10.0f * std::sqrt(2.0f));
}

TEST(Frustum, ClipPolygonAgainstPlane)
{
    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    std::vector<Vector3f> out, cut;
    // The plane keeps x >= 0. Walking the edges, 0 to 1 enters at (0, -1, 0), corners 1 and 2 are
    // kept, and 2 to 3 leaves at (0, 1, 0). The two crossings also go to cut, which can later
    // close the hole.
    ASSERT_TRUE(ClipPolygonAgainstPlane(4, square, Plane({1, 0, 0}, 0), out, cut));
    const std::vector<Vector3f> expected = {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_EQ(out, expected);
    const std::vector<Vector3f> expectedCut = {{0, -1, 0}, {0, 1, 0}};
    EXPECT_EQ(cut, expectedCut);

    out.clear();
    EXPECT_FALSE(ClipPolygonAgainstPlane(4, square, Plane({1, 0, 0}, -5), out, cut));
    // Two points are no polygon, so the call fails even though this plane has both in front.
    EXPECT_FALSE(ClipPolygonAgainstPlane(2, square, Plane({1, 0, 0}, 5), out, cut));
    EXPECT_TRUE(out.empty());

    PolygonSet polygons;
    polygons.AddPolygon(square, 4);
    Matrix4x4f scale;
    scale.SetScale({3, 0.5f, 1});
    MinMaxAABB bounds;
    // Clipping leaves x 0..1 and y -1..1. The scale makes that 0..3 and -0.5..0.5, and then x is
    // cut off at 1.
    ProjectClippedPolygonsBounds(polygons, Plane({1, 0, 0}, 0), scale, bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(0, -0.5f, 0));
    EXPECT_EQ(bounds.m_Max, Vector3f(1, 0.5f, 0));  // x limited to 1
}

TEST(Frustum, ClipFrustumToBoxAndExtrude)
{
    // A unit cube frustum inside a larger box, extruded along -z: every corner gets its exit point on z min.
    const MinMaxAABB frustum({-1, -1, -1}, {1, 1, 1});
    Vector3f corners[8];
    frustum.GetCorners(corners);
    std::vector<Vector3f> points;
    ClipFrustumToBoxAndExtrude(corners, {0, 0, 1}, MinMaxAABB({-5, -5, -5}, {5, 5, 5}), points);
    ASSERT_EQ(points.size(), 48u);  // 6 faces x 4 points, each followed by its exit point
    // Points come in pairs, the clipped point at the even index and its exit point after it.
    for (size_t i = 0; i < points.size(); i += 2)
    {
        EXPECT_EQ(points[i + 1].x, points[i].x);
        EXPECT_EQ(points[i + 1].z, -5.0f);
    }

    // A box that misses the frustum entirely leaves nothing.
    ClipFrustumToBoxAndExtrude(corners, {0, 0, 1}, MinMaxAABB({10, 10, 10}, {11, 11, 11}), points);
    EXPECT_TRUE(points.empty());
}

TEST(WeldVertices, MergesLaterDuplicatesIntoTheFirst)
{
    std::vector<Vector3f> vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2};
    std::vector<int32_t> remap;
    // False means that nothing was merged, and vertices and indices stay as they were.
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 3u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2}));

    vertices = {{5, 5, 5}, {1, 0, 0}, {5, 5, 5}, {2, 0, 0}, {1, 0, 0}};
    indices = {0, 1, 2, 2, 3, 4};
    // Old vertices 2 and 4 equal 0 and 1, so old 3 moves down to slot 2. The remap holds the new
    // index of each old vertex and rewrites the indices. Triangle 0, 1, 2 becomes 0, 1, 0: it has
    // collapsed but stays in the list.
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices, (std::vector<Vector3f>{{5, 5, 5}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(remap, (std::vector<int32_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 0, 0, 2, 1}));
}

TEST(WeldVertices, SignedZerosShareABucketAndMerge)
{
    // +0 and -0 differ only in the sign bit, which the hash masks off (11 and -17 are odd, so the bit stays
    // in place): they always land in one bucket, and the value comparison merges them.
    for (int axis = 0; axis < 3; ++axis)
    {
        SCOPED_TRACE(axis);
        Vector3f positive(1, 2, 3), negative(1, 2, 3);
        positive[axis] = 0.0f;
        negative[axis] = -0.0f;
        std::vector<Vector3f> vertices = {{7, 7, 7}, positive, {8, 8, 8}, negative};
        std::vector<uint16_t> indices = {3, 2, 1, 0};
        std::vector<int32_t> remap;
        // The vertex with -0 at index 3 merges into index 1, and {8, 8, 8} keeps index 2, so 3, 2,
        // 1, 0 becomes 1, 2, 1, 0.
        ASSERT_TRUE(WeldVertices(vertices, indices, remap));
        EXPECT_EQ(vertices.size(), 3u);
        EXPECT_EQ(indices, (std::vector<uint16_t>{1, 2, 1, 0}));
    }
}
