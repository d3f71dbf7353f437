// The geometry's collider writers: a box's eight corners and twelve outward triangles through a sprite matrix and
// scale, and a record's collider shape, each at an offset into the caller's arrays. This suite never runs the
// geometry class's constructor, as compiled callers do not: the box tables must be there without it.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/sprites/sp2dSpriteGeometry.h"

#include "scripting/script/Quaternion.h"

#include <gtest/gtest.h>

namespace {

using game::sp2dSpriteGeometry;
using TavixEngine::Matrix4x4;
using TavixEngine::Quaternion;
using TavixEngine::Vector3;

// Works out the expected corners and triangles by its own arithmetic and compares them with what
// the two writers put into the arrays. Each point is scaled first and then sent through the
// matrix; each triangle entry is a local corner number plus the caller's first vertex. The arrays
// are larger than needed in the geometry tests, so untouched slots around the written range show a
// wrong offset, and exactly sized or too short in the error test. The writers differ in when they
// switch triangle lists: the box looks at matrix and scale, the shape at the matrix alone.
class SpriteColliderAppendTest : public SpriteSceneTest
{
protected:
    static Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 Cross(Vector3 a, Vector3 b)
    {
        // The operand order sets the sign: swapping a and b flips the normal, and with it the
        // outward check.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static void ExpectNear(Vector3 got, Vector3 want)
    {
        // An absolute tolerance, since the writer may round its steps differently from the
        // expectation.
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
    }
};

TEST_F(SpriteColliderAppendTest, ABoxGoesThroughTheMatrixAndFacesOutEvenWhenTheMatrixOrScaleMirrors)
{
    struct Case {
        const char* name;
        Matrix4x4 matrix;
        Vector3 scale;
        bool mirroredList; // the diagonal's product times the scale's is negative
    };
    // A 30 degree turn about z leaves cos 30, about 0.87, on the first two diagonal entries, so
    // their signs still tell that nothing is mirrored.
    const Quaternion turn = Quaternion::EulerFromDegrees(0, 0, 30);
    // The sign decides: "matrix mirrors" gives (1 * -2 * 1) * (1 * 1 * 3) = -6 and takes the
    // mirrored list, while "both mirror" gives -1 * -2 = 2, where the two flips cancel and the
    // plain list is right again.
    const Case cases[] = {
        {"plain", Matrix4x4::TRS({3, -2, 5}, Quaternion::GetIdentity(), {2, 1, 0.5f}), {1, 1, 1}, false},
        {"turned", Matrix4x4::TRS({-1, 4, 0}, turn, {1, 3, 1}), {2, 0.5f, 1}, false},
        {"scale mirrors", Matrix4x4::TRS({1, 1, 1}, Quaternion::GetIdentity(), {1, 2, 1}), {-1, 1, 1}, true},
        {"matrix mirrors", Matrix4x4::TRS({0, 2, -3}, Quaternion::GetIdentity(), {1, -2, 1}), {1, 1, 3}, true},
        {"both mirror", Matrix4x4::TRS({2, 0, 0}, Quaternion::GetIdentity(), {-1, 1, 1}), {1, 1, -2}, false},
    };
    // An off-origin centre and three different half sizes make a swapped axis or a forgotten
    // centre visible.
    const Vector3 centre{0.5f, -1.5f, 0.25f};
    const Vector3 half{2.0f, 0.75f, 1.25f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Room before and after what is written, at a vertex offset other than the first vertex given.
        auto* vertices = ravlex::NewArray<Vector3>(11);
        // The 36 entries go to 3 through 38, leaving 2 and 39 as guards; the eight vertices go to
        // 2 through 9, with 1 and 10 as guards.
        auto* indices = ravlex::NewArray<int32_t>(40);
        // Where vertices are written (2) and the number added to the triangle entries (7) are
        // independent arguments; using one for the other would fail.
        const int32_t firstVertex = 7;
        sp2dSpriteGeometry::AppendBoxCollider(vertices, indices, 2, 3, firstVertex, c.matrix, centre, half, c.scale);
        for (int32_t i = 0; i < 8; ++i)
        {
            // The corner order is a contract with the triangle tables: bit 0 picks z, bit 1 picks
            // x and bit 2 picks y. Corner 5 is therefore (-1, 1, 1).
            const Vector3 corner{(i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, (i & 1) ? 1.0f : -1.0f};
            // Corner 0 in the "plain" case is (-1.5, -2.25, -1) after centre and half size, and
            // the matrix takes it to (0, -4.25, 4.5).
            const Vector3 local{(centre.x + corner.x * half.x) * c.scale.x, (centre.y + corner.y * half.y) * c.scale.y,
                                (centre.z + corner.z * half.z) * c.scale.z};
            SCOPED_TRACE(i);
            ExpectNear((*vertices)[2 + i], c.matrix.ApplyToPoint(local));
        }
        // New arrays start zeroed, so a value other than zero in a guard slot means a write
        // outside the range.
        EXPECT_FLOAT_EQ((*vertices)[1].x, 0.0f);
        EXPECT_FLOAT_EQ((*vertices)[10].x, 0.0f);
        EXPECT_EQ((*indices)[2], 0);
        EXPECT_EQ((*indices)[39], 0);
        const int32_t* table = c.mirroredList ? sp2dSpriteGeometry::boxTrianglesMirrored
                                              : sp2dSpriteGeometry::boxTriangles;
        for (int32_t j = 0; j < 36; ++j)
            EXPECT_EQ((*indices)[3 + j], firstVertex + table[j]) << j;
        // Whatever list was taken, every triangle's normal by the quads' rule points away from the box's centre
        // where the matrix put it, and the twelve use all eight corners.
        const Vector3 middle = c.matrix.ApplyToPoint(
            {centre.x * c.scale.x, centre.y * c.scale.y, centre.z * c.scale.z});
        // One bit per corner, set as the triangles are walked.
        int32_t used = 0;
        for (int32_t t = 0; t < 12; ++t)
        {
            SCOPED_TRACE(t);
            Vector3 p[3];
            for (int32_t k = 0; k < 3; ++k)
            {
                // Takes firstVertex off again to get back to a corner number from 0 to 7.
                const int32_t vertex = (*indices)[3 + 3 * t + k] - firstVertex;
                // These must stop the test, as the number is next used as a shift count and an
                // array offset.
                ASSERT_GE(vertex, 0);
                ASSERT_LT(vertex, 8);
                used |= 1 << vertex;
                p[k] = (*vertices)[2 + vertex];
            }
            // Not normalised, because only the sign of the dot product below is used.
            const Vector3 normal = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
            const Vector3 centroid{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                                   (p[0].z + p[1].z + p[2].z) / 3};
            // In a convex box the line from the centre to a face's triangle leans the same way as
            // the outward normal, so a reversed triangle gives a negative value.
            EXPECT_GT(Dot(normal, Sub(centroid, middle)), 0.0f);
        }
        // Bits 0 to 7 all set; a table that left out a corner would miss one.
        EXPECT_EQ(used, 0xff);
    }
}

TEST_F(SpriteColliderAppendTest, AShapeSwitchesToItsBackTrianglesOnlyWhenTheMatrixMirrors)
{
    game::sp2dSpriteRecord* record = Quad({});
    record->colliderKind = static_cast<int32_t>(game::ColliderKind::Mesh);
    record->colliderPoints = ArrayOfValues<Vector3>({{0, 0, 0}, {2, 0, 1}, {0, 3, -1}, {2, 3, 0.5f}});
    record->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 2, 1, 2, 3, 1});
    // The same two triangles in reverse order: 0-2-1 becomes 1-2-0 and 2-3-1 becomes 1-3-2, so
    // they face the other way.
    record->colliderTrianglesBack = ArrayOfValues<int32_t>({1, 2, 0, 1, 3, 2});
    struct Case {
        const char* name;
        Matrix4x4 matrix;
        Vector3 scale;
        bool back;
    };
    const Case cases[] = {
        {"plain", Matrix4x4::TRS({1, -2, 3}, Quaternion::GetIdentity(), {2, 1, 1}), {1, 0.5f, 2}, false},
        // The box writer would switch here; the shape keeps its front list.
        {"scale mirrors", Matrix4x4::TRS({0, 1, 0}, Quaternion::GetIdentity(), {1, 1, 1}), {-1, 2, 1}, false},
        {"matrix mirrors", Matrix4x4::TRS({4, 0, 0}, Quaternion::GetIdentity(), {-2, 1, 1}), {1, 1, 1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Four points go to 1 through 4 and six entries to 1 through 6, which leaves guard slots
        // at the ends.
        auto* vertices = ravlex::NewArray<Vector3>(6);
        auto* indices = ravlex::NewArray<int32_t>(8);
        sp2dSpriteGeometry::AppendMeshCollider(vertices, indices, 1, 1, 5, record, c.matrix, c.scale);
        for (int32_t i = 0; i < 4; ++i)
        {
            const Vector3 point = record->colliderPoints->Elements()[i];
            SCOPED_TRACE(i);
            // In "scale mirrors" the point (2, 0, 1) becomes (-2, 0, 1) by scale and (-2, 1, 1) by
            // the matrix: the scale still moves the points, though it has no say in the triangle
            // list.
            ExpectNear((*vertices)[1 + i],
                       c.matrix.ApplyToPoint({point.x * c.scale.x, point.y * c.scale.y, point.z * c.scale.z}));
        }
        EXPECT_FLOAT_EQ((*vertices)[5].x, 0.0f);
        ravlex::ArrayOf<int32_t>* list = c.back ? record->colliderTrianglesBack : record->colliderTrianglesFront;
        // With first vertex 5 the front list starts 5, 7, 6 and the back list 6, 7, 5.
        for (int32_t j = 0; j < 6; ++j)
            EXPECT_EQ((*indices)[1 + j], 5 + list->Elements()[j]) << j;
        EXPECT_EQ((*indices)[0], 0);
        EXPECT_EQ((*indices)[7], 0);
    }
}

TEST_F(SpriteColliderAppendTest, AnAppendPastTheCallersArraysRaisesTheIndexError)
{
    game::sp2dSpriteRecord* record = Quad({});
    record->colliderPoints = ArrayOfValues<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    record->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 2, 1});
    record->colliderTrianglesBack = ArrayOfValues<int32_t>({1, 2, 0});
    const Matrix4x4 identity = Matrix4x4::GetIdentity();
    // Eight corners from offset 2 need ten vertices and there are nine; the 36 triangle entries
    // fit exactly, so the vertex array alone causes the error.
    EXPECT_EQ(RaisedKind([&] {
                  sp2dSpriteGeometry::AppendBoxCollider(ravlex::NewArray<Vector3>(9), ravlex::NewArray<int32_t>(36),
                                                        2, 0, 0, identity, {}, {1, 1, 1}, {1, 1, 1});
              }),
              "index");
    // The reverse: the vertices fit, but 36 entries from offset 1 need 37 places.
    EXPECT_EQ(RaisedKind([&] {
                  sp2dSpriteGeometry::AppendBoxCollider(ravlex::NewArray<Vector3>(8), ravlex::NewArray<int32_t>(36),
                                                        0, 1, 0, identity, {}, {1, 1, 1}, {1, 1, 1});
              }),
              "index");
    // The three points fit, while the one triangle needs three entries and finds two.
    EXPECT_EQ(RaisedKind([&] {
                  sp2dSpriteGeometry::AppendMeshCollider(ravlex::NewArray<Vector3>(3), ravlex::NewArray<int32_t>(2),
                                                         0, 0, 0, record, identity, {1, 1, 1});
              }),
              "index");
    // Both arrays are large enough here, so the missing record is what raises, and it is reported
    // as a null error rather than an index error.
    EXPECT_EQ(RaisedKind([&] {
                  sp2dSpriteGeometry::AppendMeshCollider(ravlex::NewArray<Vector3>(3), ravlex::NewArray<int32_t>(3),
                                                         0, 0, 0, nullptr, identity, {1, 1, 1});
              }),
              "null");
}

} // namespace
