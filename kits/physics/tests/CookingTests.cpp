// Cooking: the cooked bytes, the meshes read back from them, their shapes in scenes and ray hits on them, and the
// reader's refusals of damaged bytes.
#include "kits/physics/Cooking.h"
#include "kits/physics/Queries.h"

#include "PhysicsTestSupport.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace physkit::test
{
namespace
{
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) | (uint32_t(bytes[offset + 2]) << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}

std::vector<uint8_t> CookTriangles(const std::vector<Vec3>& points, const std::vector<uint32_t>& triangles,
                                   uint32_t flags = 0, CookingError* error = nullptr)
{
    TriangleMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(points.size());
    desc.numTriangles = static_cast<uint32_t>(triangles.size() / 3);
    desc.points = points.data();
    desc.triangles = triangles.data();
    desc.flags = flags;
    ByteStream stream;
    if (!cookTriangleMesh(desc, stream, error))
        return {};
    return stream.bytes;
}

std::vector<uint8_t> CookConvex(const std::vector<Vec3>& points, CookingError* error = nullptr)
{
    ConvexMeshDesc desc;
    desc.numVertices = static_cast<uint32_t>(points.size());
    desc.points = points.data();
    desc.flags = kConvexComputeConvex;
    ByteStream stream;
    if (!cookConvexMesh(desc, stream, error))
        return {};
    return stream.bytes;
}

// The octahedron |x| + |y| + |z| <= r turned so that its face towards (-1, -1, -1) faces straight down.
std::vector<Vec3> FaceDownOctahedron(float r)
{
    // Rotation taking n = (-1, -1, -1) / sqrt 3 to (0, -1, 0): about the axis n x (0, -1, 0), by acos(n . down).
    const float s3 = std::sqrt(3.0f);
    const Vec3 n{-1.0f / s3, -1.0f / s3, -1.0f / s3};
    const Vec3 down{0.0f, -1.0f, 0.0f};
    Vec3 axis = Cross(n, down);
    const float sine = std::sqrt(Dot(axis, axis));
    axis = axis * (1.0f / sine);
    const float cosine = Dot(n, down);
    auto rotate = [&](Vec3 v) {
        // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos).
        return v * cosine + Cross(axis, v) * sine + axis * (Dot(axis, v) * (1.0f - cosine));
    };
    std::vector<Vec3> points;
    for (Vec3 v : {Vec3{r, 0, 0}, Vec3{-r, 0, 0}, Vec3{0, r, 0}, Vec3{0, -r, 0}, Vec3{0, 0, r}, Vec3{0, 0, -r}})
        points.push_back(rotate(v));
    return points;
}

uint64_t StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
        {
            std::istringstream fields(line.substr(std::strlen(key)));
            uint64_t value = 0;
            fields >> value;
            return value;
        }
    return 0;
}

class CookingTest : public PhysicsTest
{
protected:
    TriangleMesh* MakeTriangleMesh(const std::vector<uint8_t>& bytes)
    {
        ByteStream stream(bytes);
        return sdk->createTriangleMesh(stream);
    }
    ConvexMesh* MakeConvexMesh(const std::vector<uint8_t>& bytes)
    {
        ByteStream stream(bytes);
        return sdk->createConvexMesh(stream);
    }
    Actor* StaticMesh(TriangleMesh& mesh, const Pose& pose)
    {
        TriangleMeshShapeDesc desc;
        desc.meshData = &mesh;
        return OneShapeActor(*scene, desc, pose);
    }
};

// An asymmetric triangle in the y = 0 plane and a second one beside it.
const std::vector<Vec3> kTwoTriangles = {{0, 0, 0}, {4, 0, 0}, {0, 0, 2}, {10, 0, 0}, {12, 0, 0}, {10, 0, 3}};
const std::vector<uint32_t> kTwoTriangleIndices = {0, 2, 1, 3, 5, 4};
} // namespace

TEST_F(CookingTest, TheSameMeshCooksToTheSameLittleEndianBytes)
{
    const std::vector<uint8_t> first = CookTriangles(kTwoTriangles, kTwoTriangleIndices);
    const std::vector<uint8_t> second = CookTriangles(kTwoTriangles, kTwoTriangleIndices);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Magic, version, kind, flags, point count, triangle count: then 6 points, 2 triangles, the face count.
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "TVXK");
    EXPECT_EQ(WordAt(first, 4), kCookedFormatVersion);
    EXPECT_EQ(WordAt(first, 8), 1u);
    EXPECT_EQ(WordAt(first, 16), 6u);
    EXPECT_EQ(WordAt(first, 20), 2u);
    EXPECT_EQ(first.size(), 24u + 6 * 12 + 2 * 12 + 4);
    float x = 0.0f;
    std::memcpy(&x, &first[24 + 4 * 12], 4);  // point 4's x
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(WordAt(first, 24 + 72 + 12 + 4), 5u);  // triangle 1's second index

    const std::vector<uint8_t> convex = CookConvex(FaceDownOctahedron(1.0f));
    EXPECT_EQ(convex, CookConvex(FaceDownOctahedron(1.0f)));
    EXPECT_EQ(WordAt(convex, 8), 2u);
    EXPECT_EQ(WordAt(convex, 12), 6u);
}

TEST_F(CookingTest, RayHitsReportTheSourceFaceAndItsBarycentricCoordinates)
{
    // A degenerate triangle between the two keeps the second one's source number 2.
    std::vector<Vec3> points = kTwoTriangles;
    points.push_back({20, 0, 0});
    const std::vector<uint32_t> indices = {0, 2, 1, 6, 6, 3, 3, 5, 4};
    TriangleMesh* mesh = MakeTriangleMesh(CookTriangles(points, indices));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    Actor* floor = StaticMesh(*mesh, At(1.0f, -2.0f, 0.0f));
    ASSERT_NE(floor, nullptr);

    struct Case
    {
        Vec3 p0, p1, p2;  // the face's points in stored order (world)
        float u, v;
        uint32_t face;
    };
    const Vec3 offset{1.0f, -2.0f, 0.0f};
    const Case cases[] = {
        {kTwoTriangles[0] + offset, kTwoTriangles[2] + offset, kTwoTriangles[1] + offset, 0.2f, 0.5f, 0},
        {kTwoTriangles[3] + offset, kTwoTriangles[5] + offset, kTwoTriangles[4] + offset, 0.6f, 0.1f, 2},
    };
    for (const Case& c : cases)
    {
        const Vec3 target = c.p0 * (1.0f - c.u - c.v) + c.p1 * c.u + c.p2 * c.v;
        Ray ray{target + Vec3{0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}};
        RaycastHit hit;
        ASSERT_TRUE(RaycastShape(*floor->getShapes()[0], ray, 100.0f, kRaycastFaceIndex | kRaycastUV, hit));
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, 1e-5f);
        EXPECT_NEAR(hit.v, c.v, 1e-5f);
        EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
        EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-6f);
        // From below the normal faces the ray's side.
        ray = {target + Vec3{0.0f, -3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
        ASSERT_TRUE(RaycastShape(*floor->getShapes()[0], ray, 100.0f, 0, hit));
        EXPECT_NEAR(hit.worldNormal.y, -1.0f, 1e-6f);
    }
    // The scene query finds the same face.
    RaycastHit sceneHit;
    const Ray down{Vec3{11.0f, 1.0f, 1.0f} + offset, {0.0f, -1.0f, 0.0f}};
    EXPECT_NE(scene->raycastClosestShape(down, kAllShapes, sceneHit, 0xFFFFFFFFu, 10.0f, kRaycastFaceIndex), nullptr);
    EXPECT_EQ(sceneHit.faceID, 2u);
    // Beyond the maximum distance and between the faces: nothing.
    EXPECT_FALSE(RaycastShape(*floor->getShapes()[0], down, 0.5f, 0, sceneHit));
    const Ray between{Vec3{7.0f, 1.0f, 0.5f} + offset, {0.0f, -1.0f, 0.0f}};
    EXPECT_FALSE(RaycastShape(*floor->getShapes()[0], between, 10.0f, 0, sceneHit));
}

TEST_F(CookingTest, ReversedWindingSwapsTheStoredOrder)
{
    const std::vector<Vec3> points = {{0, 0, 0}, {4, 0, 0}, {0, 0, 2}};
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 1, 2};
    TriangleMesh* plain = MakeTriangleMesh(CookTriangles(points, indices));
    TriangleMesh* reversed = MakeTriangleMesh(CookTriangles(points, indices, kMeshFlipNormals));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(plain->getTriangles()[1], 1u);
    EXPECT_EQ(plain->getTriangles()[2], 2u);
    EXPECT_EQ(reversed->getTriangles()[1], 2u);
    EXPECT_EQ(reversed->getTriangles()[2], 1u);
    // The same point: (u, v) follow the stored order, so they trade places.
    const Vec3 target = points[0] * 0.5f + points[1] * 0.3f + points[2] * 0.2f;
    for (TriangleMesh* mesh : {plain, reversed})
    {
        Actor* actor = StaticMesh(*mesh, Pose{});
        RaycastHit hit;
        ASSERT_TRUE(RaycastShape(*actor->getShapes()[0], Ray{target + Vec3{0, 1, 0}, {0, -1, 0}}, 5.0f, 0, hit));
        EXPECT_NEAR(hit.u, mesh == plain ? 0.3f : 0.2f, 1e-5f);
        EXPECT_NEAR(hit.v, mesh == plain ? 0.2f : 0.3f, 1e-5f);
        scene->releaseActor(*actor);
    }
}

TEST_F(CookingTest, BadDescriptionsAreRefusedWithTheirReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<Vec3> points;
        std::vector<uint32_t> triangles;
        CookingError triangleError;
        CookingError convexError;
    };
    const Case cases[] = {
        {"coincident", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {0, 1, 2, 1, 2, 3}, CookingError::NoTriangles,
         CookingError::NoHull},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 5, 5}}, {0, 1, 2, 2, 3, 4},
         CookingError::NoTriangles, CookingError::NoHull},
        {"coplanar", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 3}}, {0, 2, 1, 1, 2, 3},
         CookingError::None, CookingError::NoHull},
        {"NaN", {{0, 0, 0}, {1, 0, 0}, {0, nan, 1}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3}, CookingError::NonFinitePoint,
         CookingError::NonFinitePoint},
        {"infinite", {{0, 0, 0}, {inf, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 1, 2, 0, 1, 3}, CookingError::NonFinitePoint,
         CookingError::NonFinitePoint},
        {"index past the points", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 1, 7}, CookingError::InvalidDescription,
         CookingError::None},
        {"no triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {}, CookingError::InvalidDescription,
         CookingError::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CookingError error = CookingError::None;
        const std::vector<uint8_t> triangles = CookTriangles(c.points, c.triangles, 0, &error);
        EXPECT_EQ(error, c.triangleError);
        EXPECT_EQ(triangles.empty(), c.triangleError != CookingError::None);
        error = CookingError::None;
        const std::vector<uint8_t> convex = CookConvex(c.points, &error);
        EXPECT_EQ(error, c.convexError);
        EXPECT_EQ(convex.empty(), c.convexError != CookingError::None);
    }
}

TEST_F(CookingTest, MoreTrianglesThanTheCookedLimitAreRefusedBeforeAnythingIsRead)
{
    // The arrays hold one triangle; the count claims one past the limit: refused without reading past them.
    const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const std::vector<uint32_t> triangle = {0, 2, 1};
    TriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = kMaxCookedTriangles + 1;
    desc.points = points.data();
    desc.triangles = triangle.data();
    ByteStream stream;
    CookingError error = CookingError::None;
    EXPECT_FALSE(cookTriangleMesh(desc, stream, &error));
    EXPECT_EQ(error, CookingError::TooManyTriangles);
    EXPECT_TRUE(stream.bytes.empty());
}

TEST_F(CookingTest, TheHullOfACubeWithInnerPointsHasTheCubesCorners)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : -2.0f, (i & 4) ? 0.5f : -0.5f});
    for (Vec3 inner : {Vec3{0, 0, 0}, Vec3{0.5f, 1.0f, 0.1f}, Vec3{-0.9f, -1.9f, 0.4f}, Vec3{0.2f, -0.3f, -0.4f}})
        points.push_back(inner);
    ConvexMesh* mesh = MakeConvexMesh(CookConvex(points));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbPoints(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
    {
        const Vec3 p = mesh->getPoints()[i];
        EXPECT_EQ(std::fabs(p.x), 1.0f);
        EXPECT_EQ(std::fabs(p.y), 2.0f);
        EXPECT_EQ(std::fabs(p.z), 0.5f);
    }
    EXPECT_EQ(mesh->getNbFaces(), 6u);
    // Box of 2 x 4 x 1: volume 8, inertia per mass (b^2 + c^2) / 12 per axis.
    EXPECT_NEAR(mesh->getVolume(), 8.0f, 1e-4f);
    EXPECT_NEAR(mesh->getInertiaPerMass().x, (16.0f + 1.0f) / 12.0f, 1e-4f);
    EXPECT_NEAR(mesh->getInertiaPerMass().y, (4.0f + 1.0f) / 12.0f, 1e-4f);
    EXPECT_NEAR(mesh->getInertiaPerMass().z, (4.0f + 16.0f) / 12.0f, 1e-4f);

    // A ray from +x off-centre enters the x = 1 face.
    ConvexShapeDesc desc;
    desc.meshData = mesh;
    Actor* actor = OneShapeActor(*scene, desc, At(10.0f, 0.0f, 0.0f));
    ASSERT_NE(actor, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(RaycastShape(*actor->getShapes()[0], Ray{{20.0f, 0.5f, 0.25f}, {-1.0f, 0.0f, 0.0f}}, 50.0f, 0, hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
    EXPECT_NEAR(hit.worldNormal.x, 1.0f, 1e-5f);
    // Inside: distance 0.
    ASSERT_TRUE(RaycastShape(*actor->getShapes()[0], Ray{{10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, 50.0f, 0, hit));
    EXPECT_EQ(hit.distance, 0.0f);
}

TEST_F(CookingTest, MoreHullVerticesThanTheLimitAreCutDown)
{
    // Points on a sphere: every one is a hull vertex.
    std::vector<Vec3> points;
    for (int i = 0; i < 600; ++i)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / 600.0f;
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = 2.399963f * i;
        points.push_back({ring * std::cos(angle), y, ring * std::sin(angle)});
    }
    ConvexMesh* mesh = MakeConvexMesh(CookConvex(points));
    ASSERT_NE(mesh, nullptr);
    EXPECT_LE(mesh->getNbPoints(), kMaxConvexVertices);
    EXPECT_GT(mesh->getNbPoints(), 100u);
}

TEST_F(CookingTest, AConvexOctahedronRestsOnAFaceAndABoxOnAMeshFloor)
{
    const float r = 0.8f;
    ConvexMesh* hull = MakeConvexMesh(CookConvex(FaceDownOctahedron(r)));
    ASSERT_NE(hull, nullptr);
    // Floor: a 40 x 40 quad at y = 0 made of two triangles.
    const std::vector<Vec3> quad = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
    TriangleMesh* floorMesh = MakeTriangleMesh(CookTriangles(quad, {0, 2, 1, 0, 3, 2}));
    ASSERT_NE(floorMesh, nullptr);
    ASSERT_NE(StaticMesh(*floorMesh, Pose{}), nullptr);

    ConvexShapeDesc convex;
    convex.meshData = hull;
    BodyDesc body;
    body.mass = 1.0f;
    Actor* octahedron = Body({&convex}, body, At(0.0f, r / std::sqrt(3.0f) + 0.2f, 0.0f));
    // The box lands on the second triangle alone (z > x), the octahedron on the diagonal between both.
    Actor* box = DynamicBox({-5.0f, 1.0f, 3.0f}, {0.5f, 0.25f, 0.75f});
    ASSERT_NE(octahedron, nullptr);
    ASSERT_NE(box, nullptr);
    // The centre of mass of the octahedron is its centre.
    EXPECT_NEAR(octahedron->getCMassLocalPosition().y, 0.0f, 1e-5f);
    Step(1.0f / 60.0f, 240);
    // Contacts with the floor name its triangles, not a child of the compound: every one maps to the mesh shape.
    EXPECT_TRUE(errors.asserts.empty()) << errors.asserts.front();
    // A face's distance from the centre is r / sqrt 3.
    EXPECT_NEAR(octahedron->getGlobalPosition().y, r / std::sqrt(3.0f), 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.25f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, -5.0f, 0.01f);
}

TEST_F(CookingTest, SweepsAndOverlapsMeetMeshSurfacesAndHulls)
{
    // The two-triangle floor moved to (1, -2, 0): faces at y = -2, over x 1..5 and 11..13.
    TriangleMesh* mesh = MakeTriangleMesh(CookTriangles(kTwoTriangles, kTwoTriangleIndices));
    ASSERT_NE(mesh, nullptr);
    Actor* floor = StaticMesh(*mesh, At(1.0f, -2.0f, 0.0f));
    Shape& surface = *floor->getShapes()[0];
    // A sphere of radius 0.5 at height 3 moved down by 10 first touches when its centre is 0.5 above the face.
    SweepHit hit;
    const Capsule ball{{2.0f, 3.0f, 0.5f}, {2.0f, 3.0f, 0.5f}, 0.5f};
    ASSERT_TRUE(SweepShape(surface, ball, {0.0f, -10.0f, 0.0f}, hit));
    EXPECT_NEAR(hit.t, (3.0f - (-2.0f + 0.5f)) / 10.0f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, -2.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // Between the two faces the sweep passes through; a lying capsule reaching over to the second face meets its
    // edge x = 11 at the capsule's end.
    EXPECT_FALSE(SweepShape(surface, Capsule{{8.0f, 3.0f, 0.5f}, {8.0f, 3.0f, 0.5f}, 0.5f}, {0, -10, 0}, hit));
    ASSERT_TRUE(SweepShape(surface, Capsule{{8.0f, 3.0f, 0.5f}, {10.7f, 3.0f, 0.5f}, 0.5f}, {0, -10, 0}, hit));
    // The end (10.7, y) is 0.3 from the edge: it touches when 0.5^2 = 0.3^2 + (y + 2)^2, y = -2 + 0.4.
    EXPECT_NEAR(hit.t, (3.0f - (-2.0f + 0.4f)) / 10.0f, 1e-4f);
    // Overlaps: just touching a face, just apart from it.
    EXPECT_TRUE(OverlapShape(surface, Capsule{{4.0f, -1.55f, 0.2f}, {4.0f, -1.55f, 0.2f}, 0.5f}));
    EXPECT_FALSE(OverlapShape(surface, Capsule{{4.0f, -1.45f, 0.2f}, {4.0f, -1.45f, 0.2f}, 0.5f}));
    // The scene sweep finds it among the statics.
    SweepHit sceneHits[4];
    EXPECT_EQ(scene->linearSphereSweep(Sphere{{2.0f, 3.0f, 0.5f}, 0.5f}, {0.0f, -10.0f, 0.0f}, kSweepStatics, 4,
                                       sceneHits, 0xFFFFFFFFu),
              1u);
    EXPECT_EQ(sceneHits[0].shape, &surface);

    // A convex hull: the octahedron |x| + |y| + |z| <= 1 at (0, 10, 0); a sphere dropped on its top vertex.
    std::vector<Vec3> octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    ConvexShapeDesc hullDesc;
    hullDesc.meshData = MakeConvexMesh(CookConvex(octahedron));
    ASSERT_NE(hullDesc.meshData, nullptr);
    Shape& hull = *OneShapeActor(*scene, hullDesc, At(0.0f, 10.0f, 0.0f))->getShapes()[0];
    ASSERT_TRUE(SweepShape(hull, Capsule{{0.0f, 15.0f, 0.0f}, {0.0f, 15.0f, 0.0f}, 0.25f}, {0, -10, 0}, hit));
    EXPECT_NEAR(hit.t, (15.0f - 11.25f) / 10.0f, 1e-4f);
    // Inside the hull counts as overlapping; a point 0.15 out from a face's centre overlaps with radius 0.2, not 0.1.
    EXPECT_TRUE(OverlapShape(hull, Capsule{{0.1f, 10.1f, 0.0f}, {0.1f, 10.1f, 0.0f}, 0.05f}));
    const float faceDistance = 0.15f;  // from the face x + y + z = 1 along its normal
    const float n = 1.0f / std::sqrt(3.0f);
    const Vec3 beside = Vec3{n, n, n} * (n + faceDistance) + Vec3{0.0f, 10.0f, 0.0f};
    EXPECT_FALSE(OverlapShape(hull, Capsule{beside, beside, 0.1f}));
    EXPECT_TRUE(OverlapShape(hull, Capsule{beside, beside, 0.2f}));
}

TEST_F(CookingTest, TriangleMeshesGoOnlyOnStaticAndKinematicActors)
{
    TriangleMesh* mesh = MakeTriangleMesh(CookTriangles(kTwoTriangles, kTwoTriangleIndices));
    ASSERT_NE(mesh, nullptr);
    TriangleMeshShapeDesc desc;
    desc.meshData = mesh;
    BodyDesc dynamicBody;
    dynamicBody.mass = 1.0f;
    EXPECT_EQ(Body({&desc}, dynamicBody, Pose{}), nullptr);
    EXPECT_TRUE(ErrorMentions("TriangleMeshShapeDesc"));
    Actor* dynamicActor = DynamicBox({0, 5, 0}, {1, 1, 1});
    errors.errors.clear();
    EXPECT_EQ(dynamicActor->createShape(desc), nullptr);
    EXPECT_TRUE(ErrorMentions("TriangleMeshShapeDesc"));

    BodyDesc kinematic;
    kinematic.mass = 1.0f;
    kinematic.flags |= kBodyKinematic;
    Actor* moving = Body({&desc}, kinematic, Pose{});
    ASSERT_NE(moving, nullptr);
    errors.errors.clear();
    moving->clearBodyFlag(kBodyKinematic);
    EXPECT_TRUE(moving->isKinematic());
    EXPECT_TRUE(ErrorMentions("TriangleMeshShapeDesc"));
    EXPECT_NE(StaticMesh(*mesh, Pose{}), nullptr);
    EXPECT_EQ(mesh->getReferenceCount(), 2u);
}

TEST_F(CookingTest, SharedMeshesAreCountedAndKeptWhileShapesUseThem)
{
    TriangleMesh* mesh = MakeTriangleMesh(CookTriangles(kTwoTriangles, kTwoTriangleIndices));
    ConvexMesh* hull = MakeConvexMesh(CookConvex(FaceDownOctahedron(1.0f)));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 1u);
    Actor* first = StaticMesh(*mesh, Pose{});
    Actor* second = StaticMesh(*mesh, At(0, 5, 0));
    ConvexShapeDesc convex;
    convex.meshData = hull;
    convex.meshFlags = kMeshSmoothSphereCollisions;
    Actor* third = OneShapeActor(*scene, convex, At(0, 10, 0));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(mesh->getReferenceCount(), 2u);
    EXPECT_EQ(hull->getReferenceCount(), 1u);
    ConvexShapeDesc back;
    third->getShapes()[0]->isConvexMesh()->saveToDesc(back);
    EXPECT_EQ(back.meshData, hull);
    EXPECT_EQ(back.meshFlags, kMeshSmoothSphereCollisions);

    sdk->releaseTriangleMesh(*mesh);
    EXPECT_TRUE(ErrorMentions("2 shapes still use it"));
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    scene->releaseActor(*first);
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    // The other shape still stands on the shared tree.
    RaycastHit hit;
    EXPECT_TRUE(RaycastShape(*second->getShapes()[0], Ray{{1, 8, 0.5f}, {0, -1, 0}}, 10.0f, 0, hit));
    scene->releaseActor(*second);
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    // The convex mesh and its actor go with the SDK (TearDown checks nothing is left).
}

TEST_F(CookingTest, HeightFieldsCopyTheirSamplesAndRefuseBadDescriptions)
{
    HeightFieldSample samples[6];
    for (int i = 0; i < 6; ++i)
    {
        samples[i].height = static_cast<int16_t>(100 * i - 250);
        samples[i].materialIndex0 = static_cast<uint8_t>(i);
    }
    HeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 3;
    desc.samples = samples;
    desc.verticalExtent = -1.0f;
    HeightField* field = sdk->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    samples[4].height = 0;  // copied: later changes do not reach it
    EXPECT_EQ(field->getHeight(1, 1), 150);
    EXPECT_EQ(field->getHeight(0, 2), -50);
    EXPECT_EQ(field->getSample(1, 2).materialIndex0, 5);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);

    HeightFieldDesc bad = desc;
    bad.nbRows = 1;
    EXPECT_EQ(sdk->createHeightField(bad), nullptr);
    bad = desc;
    bad.samples = nullptr;
    EXPECT_EQ(sdk->createHeightField(bad), nullptr);
    bad = desc;
    bad.thickness = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(sdk->createHeightField(bad), nullptr);
    EXPECT_TRUE(ErrorMentions("createHeightField"));
}

TEST_F(CookingTest, DamagedCookedBytesAreRefused)
{
    const std::vector<uint8_t> good = CookTriangles(kTwoTriangles, kTwoTriangleIndices);
    const std::vector<uint8_t> goodConvex = CookConvex(FaceDownOctahedron(1.0f));
    auto with = [](std::vector<uint8_t> bytes, size_t offset, uint32_t word) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(word >> (8 * i));
        return bytes;
    };
    const uint32_t nanBits = 0x7FC00000u;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool convex;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 10), false},
        {"wrong magic", with(good, 0, 0x12345678u), false},
        {"newer version", with(good, 4, kCookedFormatVersion + 1), false},
        {"convex bytes read as triangles", goodConvex, false},
        {"triangle bytes read as convex", good, true},
        {"point count past the bytes", with(good, 16, 0x10000000u), false},
        {"triangle count past the bytes", with(good, 20, 0xFFFFFFFFu), false},
        {"index past the points", with(good, 24 + 72, 6), false},
        {"NaN point", with(good, 24 + 12, nanBits), false},
        {"cut before the face count", std::vector<uint8_t>(good.begin(), good.end() - 4), false},
        {"face table past the bytes", with(good, good.size() - 4, 9), false},
        {"convex count past the bytes", with(goodConvex, 12, 200), true},
        {"convex NaN point", with(goodConvex, 16, nanBits), true},
        {"flat convex points", with(with(with(with(with(with(goodConvex, 20, 0), 32, 0), 44, 0), 56, 0), 68, 0), 80, 0),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        errors.errors.clear();
        if (c.convex)
            EXPECT_EQ(MakeConvexMesh(c.bytes), nullptr);
        else
            EXPECT_EQ(MakeTriangleMesh(c.bytes), nullptr);
        EXPECT_FALSE(errors.errors.empty());
    }
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 0u);
}

TEST_F(CookingTest, MeshesPastOneTreePartAreSplitAndNumberTheirFaces)
{
    // A 255 x 255 grid of quads over 65,280 points, its triangles repeated until there are more than 2^21, then one
    // raised triangle over three spare points at the end.
    constexpr uint32_t kSide = 256, kRows = 255;
    std::vector<Vec3> points;
    for (uint32_t row = 0; row < kRows; ++row)
        for (uint32_t column = 0; column < kSide; ++column)
            points.push_back({float(column), 0.0f, float(row)});
    std::vector<uint16_t> grid;
    for (uint32_t row = 0; row + 1 < kRows; ++row)
        for (uint32_t column = 0; column + 1 < kSide; ++column)
        {
            const uint16_t a = uint16_t(row * kSide + column), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                           d = uint16_t(c + 1);
            grid.insert(grid.end(), {a, c, b, b, c, d});
        }
    std::vector<uint16_t> indices;
    while (indices.size() / 3 <= kTrianglesPerPart)
        indices.insert(indices.end(), grid.begin(), grid.end());
    const uint16_t spare = uint16_t(points.size());
    points.push_back({10.0f, 1.0f, 10.0f});
    points.push_back({10.0f, 1.0f, 12.0f});
    points.push_back({14.0f, 1.0f, 10.0f});
    indices.insert(indices.end(), {spare, uint16_t(spare + 1), uint16_t(spare + 2)});
    const uint32_t triangleCount = uint32_t(indices.size() / 3);

    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(points.size());
    desc.numTriangles = triangleCount;
    desc.triangleStrideBytes = 6;
    desc.points = points.data();
    desc.triangles = indices.data();
    desc.flags = kMesh16BitIndices;
    ByteStream stream;
    ASSERT_TRUE(cookTriangleMesh(desc, stream));
    EXPECT_EQ(stream.bytes.size(), 24u + size_t(points.size()) * 12 + size_t(triangleCount) * 12 + 4);
    TriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbParts(), (triangleCount + kTrianglesPerPart - 1) / kTrianglesPerPart);
    EXPECT_EQ(mesh->getNbParts(), 2u);
    Actor* actor = StaticMesh(*mesh, Pose{});
    ASSERT_NE(actor, nullptr);
    RaycastHit hit;
    // The raised triangle, last of the second part.
    ASSERT_TRUE(RaycastShape(*actor->getShapes()[0], Ray{{11.0f, 5.0f, 10.5f}, {0, -1, 0}}, 10.0f, 0, hit));
    EXPECT_EQ(hit.faceID, triangleCount - 1);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    // Its (u, v): the point is p0 + u (p1 - p0) + v (p2 - p0) with p1 - p0 = (0, 0, 2), p2 - p0 = (4, 0, 0).
    EXPECT_NEAR(hit.u, 0.25f, 1e-5f);
    EXPECT_NEAR(hit.v, 0.25f, 1e-5f);
    // A grid triangle: quad (3, 7) lower triangle (a, c, b) of the first copy or a later one, all in the grid range.
    ASSERT_TRUE(RaycastShape(*actor->getShapes()[0], Ray{{3.2f, 5.0f, 7.2f}, {0, -1, 0}}, 10.0f, 0, hit));
    EXPECT_EQ(hit.faceID % uint32_t(grid.size() / 3), (7u * (kSide - 1) + 3u) * 2u);
}

TEST_F(CookingTest, MillionsOfTrianglesCookWithinAStatedMemoryBound)
{
#if defined(TAVIX_THREAD_SANITIZER)
    // The thread sanitizer's shadow memory grows the resident size with every byte touched: no bound holds.
    GTEST_SKIP() << "resident size is not measurable under the thread sanitizer";
#endif
    // 3,000,000 triangles over 65,535 points: the cooked bytes are 12 per point and 12 per triangle; cooking may
    // hold the cooked bytes, its own copy of the triangles and points and the stream's spare capacity: the resident
    // growth stays below four times the cooked size.
    constexpr uint32_t kPoints = 65535, kTriangles = 3000000;
    std::vector<Vec3> points(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
        points[i] = {float(i % 256), float((i * 7) % 13), float(i / 256)};
    std::vector<uint16_t> indices(size_t(kTriangles) * 3);
    for (uint32_t t = 0; t < kTriangles; ++t)
    {
        const uint32_t a = (t * 3) % (kPoints - 300);
        indices[size_t(t) * 3] = uint16_t(a);
        indices[size_t(t) * 3 + 1] = uint16_t(a + 256);
        indices[size_t(t) * 3 + 2] = uint16_t(a + 1);
    }
    TriangleMeshDesc desc;
    desc.numVertices = kPoints;
    desc.numTriangles = kTriangles;
    desc.triangleStrideBytes = 6;
    desc.points = points.data();
    desc.triangles = indices.data();
    desc.flags = kMesh16BitIndices;
    ByteStream stream;
    const uint64_t cookedBytes = 24 + uint64_t(kPoints) * 12 + uint64_t(kTriangles) * 12 + 4;
    stream.bytes.reserve(cookedBytes);
    // Writing 5 to clear_refs starts the peak afresh from the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const uint64_t before = StatusKilobytes("VmRSS:");
    ASSERT_TRUE(cookTriangleMesh(desc, stream));
    const uint64_t peak = StatusKilobytes("VmHWM:");
    EXPECT_EQ(stream.bytes.size(), cookedBytes);
    if (before > 0 && peak > 0)
        EXPECT_LT((peak - before) * 1024, 4 * cookedBytes);
}
} // namespace physkit::test
