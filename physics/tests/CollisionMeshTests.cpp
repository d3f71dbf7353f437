// Collision meshes: the byte stream, extraction from a mesh, cooking through the module interface, and the mesh
// collider that shares or owns its cooked data.
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "core/IPhysics.h"
#include "core/Matrix4x4.h"
#include "core/ModuleInterfaces.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Queries.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"
#include "physics/BoxCollider.h"
#include "physics/CollisionMeshData.h"
#include "physics/MemoryStream.h"
#include "physics/MeshCollider.h"
#include "physics/PhysicsRaycast.h"
#include "physics/RaycastHit.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "render/Mesh.h"
#include "object/tests/StoredFormSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// The tests look these texts up in the captured log, so a change of wording in the extraction code
// has to be made here as well.
constexpr const char* kNonTriangle = "Failed to extract collision data: non-triangle mesh.";
constexpr const char* kNotAccessible =
    "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible";
constexpr const char* kOutOfBounds = "Failed getting triangles. Submesh index is out of bounds.";

// Puts the word together byte by byte, lowest byte first, so the offset needs no alignment. Each
// byte is widened to uint32_t before its shift; otherwise a top byte of 0x80 or more would shift
// into the sign bit of an int. Nothing checks the range: the caller must know that offset + 3 lies
// inside the data.
uint32_t WordAt(const uint8_t* bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) | (uint32_t(bytes[offset + 2]) << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}

// Cooked triangle-mesh layout: 24 header bytes, then the points, then the triangles.
uint32_t CookedTriangleCount(const MemoryStream& stream)
{
    // The triangle count is the last word of the header, bytes 20 to 23, directly before the
    // points.
    return WordAt(stream.GetData(), 20);
}

// The index counts corners across the whole triangle list, three to a triangle, so index 4 is the
// second corner of the second triangle. With 3 points of 12 bytes each the triangles start at 24 +
// 36 = 60, and index 4 is read at 60 + 16 = 76.
uint32_t CookedIndex(const MemoryStream& stream, uint32_t index)
{
    const uint32_t points = WordAt(stream.GetData(), 16);
    return WordAt(stream.GetData(), 24 + size_t(points) * 12 + size_t(index) * 4);
}

// MemoryStream ---------------------------------------------------------------------------------------------------

TEST(MemoryStreamTest, GrowthFollowsTheWrittenLength)
{
    // The expected numbers follow one rule: a write that would reach or pass the capacity makes
    // the buffer grow, by 4096 bytes or, for a write longer than 4096, by twice its length. So 10
    // bytes into nothing give 4096, and 5000 more add 10000. With a capacity of 100, 99 bytes stay
    // in place, but the hundredth byte already triggers growth to 4196.
    struct Case
    {
        const char* name;
        uint32_t capacity;
        std::vector<uint32_t> writes;
        std::vector<uint32_t> capacities;  // after each write
    };
    const Case cases[] = {
        {"small into nothing, then large", 0, {10, 5000}, {4096, 4096 + 10000}},
        {"below the capacity stays in place", 100, {99}, {100}},
        {"exactly filling grows", 100, {99, 1}, {100, 100 + 4096}},
        {"a full step at once", 0, {4096, 1}, {4096, 8192}},
        {"just above one step", 0, {4097}, {2 * 4097}},
        {"filled in small writes", 4096, {4000, 95, 1}, {4096, 4096, 8192}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryStream stream(nullptr, c.capacity);
        // A null buffer makes the stream the owner from the start, even at a capacity of 0.
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        uint32_t written = 0;
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            std::vector<uint8_t> bytes(c.writes[i]);
            // Seven is odd, so the pattern passes through all 256 byte values before it repeats,
            // and adding i gives each write of a case a different start. Bytes lost or swapped
            // between writes then show up in the final comparison.
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = uint8_t(b * 7 + i);
            stream.storeBuffer(bytes.data(), c.writes[i]);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            written += c.writes[i];
            EXPECT_EQ(stream.GetCapacity(), c.capacities[i]);
            EXPECT_EQ(stream.GetWrittenLength(), written);
        }
        // Every byte survived the moves into larger buffers.
        EXPECT_EQ(std::memcmp(stream.GetData(), expected.data(), expected.size()), 0);
    }
}

// Stores one value of each width and reads them back in the same order, then tries reads that are
// longer than what is left.
TEST(MemoryStreamTest, ValuesRoundTripInTheMachinesOrderAndFailedReadsGiveZero)
{
    MemoryStream stream(nullptr, 0);
    stream.storeByte(0xA5);
    stream.storeWord(0xBEEF);
    stream.storeDword(0xDEADBEEFu);
    stream.storeFloat(-3.25f);
    // One third has no exact binary form, so the equality on reading back holds only if the double
    // keeps all its bits.
    stream.storeDouble(1.0 / 3.0);
    const uint8_t tail[3] = {1, 2, 3};
    stream.storeBuffer(tail, 3);
    // The sum is 22: values are packed without padding, which leaves the word at offset 1 and the
    // dword at offset 3.
    ASSERT_EQ(stream.GetWrittenLength(), 1u + 2 + 4 + 4 + 8 + 3);
    // The word sits in memory as the machine keeps it.
    uint16_t word = 0;
    // Offset 1 is odd, so the word is copied out instead of being read through a uint16_t pointer,
    // which would be misaligned.
    std::memcpy(&word, stream.GetData() + 1, 2);
    EXPECT_EQ(word, 0xBEEF);

    EXPECT_EQ(stream.readByte(), 0xA5);
    EXPECT_EQ(stream.readWord(), 0xBEEF);
    EXPECT_EQ(stream.readDword(), 0xDEADBEEFu);
    EXPECT_EQ(stream.readFloat(), -3.25f);
    EXPECT_EQ(stream.readDouble(), 1.0 / 3.0);
    // Three bytes are left: a 4-byte read reads nothing, gives 0 and keeps the position.
    const uint32_t position = stream.GetReadPosition();
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readFloat(), 0.0f);
    EXPECT_EQ(stream.readDouble(), 0.0);
    EXPECT_EQ(stream.GetReadPosition(), position);
    EXPECT_EQ(stream.bytesLeft(), 3u);
    uint8_t back[3] = {};
    // A read of exactly the remaining length succeeds. After it the stream is used up, and even
    // the one-byte read below gives 0.
    stream.readBuffer(back, 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(stream.readByte(), 0);
    EXPECT_EQ(stream.readWord(), 0);
}

TEST(MemoryStreamTest, ReadsStopAtTheWrittenBytesNotTheCapacity)
{
    // The buffer holds 64 bytes, 2 of them written: nothing past those 2 is readable.
    MemoryStream stream(nullptr, 64);
    stream.storeWord(0x1234);
    // Four bytes would fit the capacity but not the 2 written bytes. The failed read must leave
    // the position at 0, or the readWord after it could not return 0x1234.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), 0u);
    EXPECT_EQ(stream.readWord(), 0x1234);
    EXPECT_EQ(stream.readByte(), 0);
}

TEST(MemoryStreamTest, AStreamOverCallerDataReadsItAllAndNeverFreesIt)
{
    // The array lives on the stack and outlasts the inner block, so it can be checked again once
    // the stream has been destroyed.
    uint8_t callerData[6] = {1, 0, 0, 0, 9, 8};
    {
        MemoryStream stream(callerData, sizeof(callerData));
        EXPECT_FALSE(stream.OwnsBuffer());
        // Caller data counts as already written: all 6 bytes are readable at once, and the stream
        // is full from the start.
        EXPECT_EQ(stream.GetWrittenLength(), 6u);
        EXPECT_EQ(stream.readByte(), 1);
        // Growing moves the bytes into a buffer of the stream's own; the caller's array is left alone (freeing it
        // would be a free of stack memory).
        stream.storeDword(0x01020304u);
        // The store appends after the 6 existing bytes, whatever the read position is. 6 + 4
        // passes the capacity of 6, so the buffer grows by one 4096 step, and the old bytes come
        // along, as the 8 at offset 5 shows.
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_NE(stream.GetData(), callerData);
        EXPECT_EQ(stream.GetCapacity(), 6u + 4096);
        EXPECT_EQ(stream.GetData()[5], 8);
    }
    EXPECT_EQ(callerData[4], 9);
    EXPECT_EQ(callerData[5], 8);
}

// Meshes ---------------------------------------------------------------------------------------------------------

class CollisionMeshTest : public PhysicsTest
{
protected:
    // Adds Mesh to the classes the fixture registers, for the tests here that create meshes
    // through Create<Mesh>.
    void RegisterExtraClasses() override
    {
        ClassRegistry::AddClassCallbacks(ClassIDs::Mesh, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    }

    // One submesh: its topology decides how the index list is read, as separate triangles, a strip
    // or lines. Indices are 16 bits wide, so a point past 65535 cannot be named.
    struct SubMeshIndices
    {
        int32_t topology;
        std::vector<uint16_t> indices;
    };

    // Builds a mesh with one submesh per entry. The name matters where a test expects it in a
    // message, as with 'Bad' below.
    Mesh* MakeMesh(const std::vector<Vector3f>& points, const std::vector<SubMeshIndices>& subMeshes,
                   const char* name = "Collision")
    {
        auto* mesh = Create<Mesh>(ClassIDs::Mesh);
        mesh->SetName(name);
        mesh->SetVertices(points.data(), points.size());
        // The count comes before the index lists, because SetIndices addresses each submesh by its
        // number.
        mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
        for (uint32_t i = 0; i < subMeshes.size(); ++i)
            mesh->SetIndices(subMeshes[i].indices.data(), static_cast<uint32_t>(subMeshes[i].indices.size()), i,
                             subMeshes[i].topology, kMeshIndices16Bit);
        return mesh;
    }

    // A 4 x 4 quad at y = 0, its two triangles wound upwards: (0, 2, 1) and (0, 3, 2).
    Mesh* MakeQuad()
    {
        // For (0, 2, 1) the edges from point 0 are (4, 0, 4) and (4, 0, 0); their cross product is
        // (0, 16, 0), so the normal points up. The half width of 2 is what the scaling test later
        // doubles to 4.
        return MakeMesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}, {{kMeshTopologyTriangles, {0, 2, 1, 0, 3, 2}}},
                        "Quad");
    }

    // The octahedron |x| + |y| + |z| <= r, as eight triangles.
    Mesh* MakeOctahedron(float r)
    {
        // The first four triangles meet at the top point 2, the last four at the bottom point 3,
        // all wound outwards. For (0, 2, 4) the edges (-r, r, 0) and (-r, 0, r) give a normal
        // along (1, 1, 1).
        return MakeMesh({{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}},
                        {{kMeshTopologyTriangles,
                          {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 0, 4, 3, 4, 1, 3, 1, 5, 3, 5, 0, 3}}},
                        "Octahedron");
    }

    // Mesh and convex flag are set before the component is added, so the collider builds its shape
    // once, with its final settings. The tests that count cookings rely on this: attaching first
    // would build a triangle shape and then rebuild it as convex.
    MeshCollider* AddMeshCollider(GameObject* gameObject, Mesh* mesh, bool convex = false)
    {
        auto* collider = Create<MeshCollider>(ClassIDs::MeshCollider);
        collider->SetSharedMesh(PPtr<Mesh>(mesh));
        collider->SetConvex(convex);
        gameObject->AddComponentInternal(collider);
        return collider;
    }

    static Transform* TransformOf(GameObject* gameObject) { return gameObject->FindTransform(); }
    // The sum over all threads is a running total. Tests therefore take a value first and compare
    // differences.
    static uint64_t Cookings()
    {
        const CollisionCookingCounts counts = GetCollisionCookingCounts();
        return counts.mainThread + counts.otherThreads;
    }
    static physkit::Sdk& Sdk() { return *GetPhysicsSDK(); }
};

TEST_F(CollisionMeshTest, StripsBecomeTriangleListsAndPositionsWeldByTheirBits)
{
    // Strip 4 4 5 6 7: triangle (4 4 5) is degenerate and dropped, (4 5 6) is second (odd position) and turns to
    // (5 4 6), (5 6 7) stays. Point 3 repeats point 0's bits; point 6 is -0.0 where point 1 has 0.0.
    const std::vector<Vector3f> points = {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                          {2, 0, 0}, {3, 1, 0}, {-0.0f, 0, 0}, {4, 4, 0}};
    // The list's second triangle (3, 2, 1) comes out as (0, 2, 1), since point 3 is welded onto
    // point 0. From the strip, (5, 4, 6) comes out as (4, 3, 5) and (5, 6, 7) as (4, 5, 6).
    Mesh* mesh = MakeMesh(points, {{kMeshTopologyTriangles, {0, 1, 2, 3, 2, 1}},
                                   {kMeshTopologyTriangleStrip, {4, 4, 5, 6, 7}}});
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<int32_t> remap;
    ASSERT_TRUE(ExtractCollisionData(*mesh, vertices, indices, remap));
    // The remap has one entry per source point and gives its number after welding: 8 points become
    // 7, and each point after the repeated one moves down by one.
    const std::vector<int32_t> expectedRemap = {0, 1, 2, 0, 3, 4, 5, 6};
    EXPECT_EQ(remap, expectedRemap);
    ASSERT_EQ(vertices.size(), 7u);
    // -0.0 == 0.0 is true, so comparing values could not tell the two points apart. The sign bit
    // shows that both were kept, source point 6 as vertex 5.
    EXPECT_TRUE(std::signbit(vertices[5].x));
    EXPECT_FALSE(std::signbit(vertices[1].x));
    // List first, then the strip's one triangle, all through the remap.
    const std::vector<uint16_t> expectedIndices = {0, 1, 2, 0, 2, 1, 4, 3, 5, 4, 5, 6};
    EXPECT_EQ(indices, expectedIndices);
}

TEST_F(CollisionMeshTest, ExtractionFailuresReportTheirTexts)
{
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<int32_t> remap;
    {
        LogCapture log;
        // The line submesh sits between two valid ones, so the whole extraction has to fail, not
        // just skip that part, and it has to report this once.
        Mesh* lines = MakeMesh(points, {{kMeshTopologyTriangles, {0, 1, 2}}, {kMeshTopologyLines, {0, 1, 2, 3}},
                                        {kMeshTopologyTriangles, {1, 3, 2}}});
        EXPECT_FALSE(ExtractCollisionData(*lines, vertices, indices, remap));
        EXPECT_EQ(log.Count(kNonTriangle), 1) << log.All();
        // The mesh has submeshes 0 to 2, which makes 3 the first number out of bounds.
        EXPECT_FALSE(AppendSubMeshTriangles(*lines, 3, indices));
        EXPECT_EQ(log.Count(kOutOfBounds), 1) << log.All();
    }
    {
        LogCapture log;
        Mesh* hidden = MakeMesh(points, {{kMeshTopologyTriangles, {0, 1, 2}}});
        // The mesh has valid points and triangles, so the cleared flag is the one reason left for
        // the refusal.
        hidden->m_IsReadable = false;
        EXPECT_FALSE(ExtractCollisionData(*hidden, vertices, indices, remap));
        EXPECT_EQ(log.Count(kNotAccessible), 1) << log.All();
        // No vertices: false without a word.
        log.Clear();
        Mesh* empty = MakeMesh({}, {{kMeshTopologyTriangles, {}}});
        EXPECT_FALSE(ExtractCollisionData(*empty, vertices, indices, remap));
        EXPECT_TRUE(log.Lines().empty()) << log.All();
    }
}

// Covers the path from mesh to cooked bytes to kit mesh to ray hit, and then the results of a
// cooking that fails.
TEST_F(CollisionMeshTest, CookingThroughTheModuleInterface)
{
    IPhysics* physics = GetPhysicsInterface();
    ASSERT_NE(physics, nullptr);
    const std::vector<Vector3f> triangle = {{0, 0, 0}, {3, 0, 0}, {0, 0, 1}};
    Mesh* one = MakeMesh(triangle, {{kMeshTopologyTriangles, {0, 2, 1}}});
    // One triangle cooks as the same triangle twice.
    MemoryStream* cooked = physics->CookMeshToNewStream(*one, false);
    ASSERT_NE(cooked, nullptr);
    // There must be more than the 24 header bytes before the helpers read the counts and the
    // triangles behind them.
    ASSERT_GT(cooked->GetWrittenLength(), 24u);
    EXPECT_EQ(CookedTriangleCount(*cooked), 2u);
    // Index 4 is the middle corner of the second copy. It holds 2, as in the first triangle (0, 2,
    // 1), so the copy keeps the winding and is not a back face.
    EXPECT_EQ(CookedIndex(*cooked, 4), 2u);
    // Mirroring reverses a triangle mesh's winding; without the mirror bit the matrix alone keeps it.
    Matrix4x4f mirror;
    // Negates x, which turns the point (3, 0, 0) into (-3, 0, 0).
    mirror.Get(0, 0) = -1.0f;
    MemoryStream mirrored(nullptr, 0), plain(nullptr, 0);
    ASSERT_TRUE(physics->CookMesh(*one, false, mirror, kCollisionTransformMirrors | 1, mirrored));
    ASSERT_TRUE(physics->CookMesh(*one, false, mirror, 1, plain));
    // The unmirrored order is (0, 2, 1), so index 1 holds 2. With the mirror bit the last two
    // corners trade places to give (0, 1, 2), which the next two checks read.
    EXPECT_EQ(CookedIndex(plain, 1), 2u);
    EXPECT_EQ(CookedIndex(mirrored, 1), 1u);
    EXPECT_EQ(CookedIndex(mirrored, 2), 2u);
    float x = 0.0f;
    // Skips the header and the first point to reach the x of the second one. It must be -3, which
    // shows that the matrix was applied to the points and not just to the winding.
    std::memcpy(&x, mirrored.GetData() + 24 + 12, 4);
    EXPECT_EQ(x, -3.0f);
    // A convex mesh ignores the mirror bit: the same bytes either way.
    Mesh* octahedron = MakeOctahedron(1.0f);
    MemoryStream convexMirrored(nullptr, 0), convexPlain(nullptr, 0);
    ASSERT_TRUE(physics->CookMesh(*octahedron, true, mirror, kCollisionTransformMirrors | 1, convexMirrored));
    ASSERT_TRUE(physics->CookMesh(*octahedron, true, mirror, 1, convexPlain));
    // The lengths are compared first, with an ASSERT, so that memcmp cannot run past the shorter
    // stream.
    ASSERT_EQ(convexMirrored.GetWrittenLength(), convexPlain.GetWrittenLength());
    EXPECT_EQ(std::memcmp(convexMirrored.GetData(), convexPlain.GetData(), convexPlain.GetWrittenLength()), 0);

    // The same mesh cooks to the same bytes; read back, a ray hits the face at the (u, v) of the stored order.
    MemoryStream again(nullptr, 0);
    // A default matrix with flags 0 has to give the same bytes as CookMeshToNewStream, which takes
    // neither argument.
    ASSERT_TRUE(physics->CookMesh(*one, false, Matrix4x4f(), 0, again));
    ASSERT_EQ(again.GetWrittenLength(), cooked->GetWrittenLength());
    EXPECT_EQ(std::memcmp(again.GetData(), cooked->GetData(), again.GetWrittenLength()), 0);
    // The cast is unchecked, so its type has to agree with the first argument: false asks for a
    // triangle mesh.
    auto* mesh = static_cast<physkit::TriangleMesh*>(physics->CreateCookedMesh(false, again));
    ASSERT_NE(mesh, nullptr);
    physkit::TriangleMeshShapeDesc desc;
    desc.meshData = mesh;
    const physkit::ShapeDesc* shapes[] = {&desc};
    physkit::ActorDesc actorDesc;
    actorDesc.shapes = shapes;
    actorDesc.shapeCount = 1;
    physkit::Actor* actor = GetPhysicsScene()->createActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    // Stored order (0, 2, 1): p0 = (0, 0, 0), p1 = (0, 0, 1), p2 = (3, 0, 0).
    const float u = 0.3f, v = 0.45f;
    // The hit point is p0 + u * (p1 - p0) + v * (p2 - p0) = (1.35, 0, 0.3). u + v is 0.75, below
    // 1, so it lies inside the triangle. The two values differ, so a swapped (u, v) would fail.
    const physkit::Vec3 target{3.0f * v, 0.0f, 1.0f * u};
    physkit::RaycastHit hit;
    ASSERT_TRUE(physkit::RaycastShape(*actor->getShapes()[0], physkit::Ray{target + physkit::Vec3{0, 2, 0}, {0, -1, 0}},
                                      5.0f, 0, hit));
    // The triangle is stored twice in the same place, and the hit has to name the first copy.
    EXPECT_EQ(hit.faceID, 0u);
    EXPECT_NEAR(hit.u, u, 1e-5f);
    EXPECT_NEAR(hit.v, v, 1e-5f);
    // The actor goes first because its shape still uses the mesh released next.
    GetPhysicsScene()->releaseActor(*actor);
    physics->ReleaseTriangleMesh(mesh);
    physics->DeleteStream(cooked);
    // Deleting a null stream has to be accepted and do nothing.
    physics->DeleteStream(nullptr);

    // A failed cooking: false, null, and an empty stream that is still returned.
    Mesh* lines = MakeMesh(triangle, {{kMeshTopologyLines, {0, 1}}});
    LogCapture log;
    EXPECT_EQ(physics->CreateMeshFromMesh(*lines, false, Matrix4x4f(), 0), nullptr);
    MemoryStream* failed = physics->CookMeshToNewStream(*lines, true);
    ASSERT_NE(failed, nullptr);
    // The empty stream is how CookMeshToNewStream reports failure. The caller still has to hand it
    // back to DeleteStream.
    EXPECT_EQ(failed->GetWrittenLength(), 0u);
    physics->DeleteStream(failed);
    // Two lines, one from each of the two failing calls above.
    EXPECT_EQ(log.Count(kNonTriangle), 2) << log.All();
}

// Runs each mesh through both ways of cooking, by a collider and through a stream as on loading,
// and expects the same outcome and the same messages from both.
TEST_F(CollisionMeshTest, BadMeshesMakeNoShape)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<Vector3f> points;
        std::vector<uint16_t> indices;
        bool convex;
        bool shape;
        const char* message;  // null: no message at all
    };
    // Two kinds of bad input are told apart. Meshes without a usable triangle or volume give no
    // shape and no message, while NaN or infinite coordinates are reported by mesh name. One
    // collinear triangle among good ones is no failure: (0, 1, 2) has no area, but (0, 3, 1) still
    // makes a shape.
    const Case cases[] = {
        {"no triangles", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, false, false, nullptr},
        {"coincident convex", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 1, 2, 1, 2, 3}, true, false, nullptr},
        {"collinear convex", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3}, true, false, nullptr},
        {"collinear triangles", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3}, false, false,
         nullptr},
        {"one degenerate among good ones", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 3, 1}, false,
         true, nullptr},
        {"NaN triangles", {{0, 0, 0}, {1, nan, 0}, {0, 0, 1}}, {0, 2, 1}, false, false, "'Bad' couldn't be cooked"},
        {"infinite convex", {{0, 0, 0}, {inf, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 2, 1, 0, 1, 3}, true, false,
         "'Bad' couldn't be cooked"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeMesh(c.points, {{kMeshTopologyTriangles, c.indices}}, "Bad");
        GameObject* gameObject = MakeGameObject(c.name, Vector3f(0, 0, 0));
        // Capturing starts after the mesh and the object are made and covers both ways of cooking,
        // which is why a reported case expects two lines below.
        LogCapture log;
        MeshCollider* collider = AddMeshCollider(gameObject, mesh, c.convex);
        EXPECT_EQ(collider->GetShape() != nullptr, c.shape);
        // As a mesh stored with its usage flags loads: cooked into a stream on the loading thread, made into the
        // kit's mesh after it, with no more lines than the collider's cooking gave.
        IPhysics* physics = GetPhysicsInterface();
        MemoryStream* stream = physics->CookMeshToNewStream(*mesh, c.convex);
        ASSERT_NE(stream, nullptr);
        // After a failed cooking the stream is empty, and this call has to return null for it
        // without adding a line to the log.
        void* loaded = physics->CreateCookedMesh(c.convex, *stream);
        EXPECT_EQ(loaded != nullptr, c.shape);
        // The loaded pointer is untyped, so the release call has to be chosen by the same flag
        // that was used to create the mesh.
        if (loaded != nullptr && c.convex)
            physics->ReleaseConvexMesh(loaded);
        else if (loaded != nullptr)
            physics->ReleaseTriangleMesh(loaded);
        physics->DeleteStream(stream);
        if (c.message == nullptr)
            EXPECT_TRUE(log.Lines().empty()) << log.All();
        else
        {
            EXPECT_EQ(log.Count(c.message), 2) << log.All();
            // The total is checked as well, so an extra line with some other text fails the case
            // too.
            EXPECT_EQ(log.Lines().size(), 2u) << log.All();
        }
    }
}

// Follows the number of cookings, the reference count and the kit's mesh count while two colliders
// of one mesh first share its data and then part.
TEST_F(CollisionMeshTest, MeshCollidersShareCookedDataAndCookPrivatelyUnderScale)
{
    Mesh* quad = MakeQuad();
    GameObject* a = MakeGameObject("A", Vector3f(0, 0, 0));
    GameObject* b = MakeGameObject("B", Vector3f(10, 0, 0));
    const uint64_t before = Cookings();

    // Two unscaled colliders: one shared cooking.
    MeshCollider* first = AddMeshCollider(a, quad);
    MeshCollider* second = AddMeshCollider(b, quad);
    ASSERT_NE(first->GetShape(), nullptr);
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_EQ(Cookings() - before, 1u);
    EXPECT_TRUE(first->UsesSharedData());
    EXPECT_EQ(first->GetBuiltFromMesh(), quad->GetInstanceID());
    // The shared kit mesh is kept on the Mesh itself, where the second collider finds it.
    auto* shared = static_cast<physkit::TriangleMesh*>(quad->GetPhysicsData().triangleMesh);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(&first->GetShape()->isTriangleMesh()->getTriangleMesh(), shared);
    // The count is 2 for the two shapes; the Mesh holding the data does not add to it.
    EXPECT_EQ(shared->getReferenceCount(), 2u);
    EXPECT_TRUE(first->IsLinkedToMesh());

    // Moving and turning rebuild nothing; setting the built-from mesh again changes nothing.
    physkit::Shape* shapeBefore = second->GetShape();
    TransformOf(b)->SetWorldPosition(Vector3f(11, 2, 0));
    // The values are the sine and cosine of 22.5 degrees, a turn of 45 degrees about y. A turn,
    // unlike a scale, leaves the cooked points valid.
    TransformOf(b)->SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    second->SetSharedMesh(PPtr<Mesh>(quad));
    EXPECT_EQ(second->GetShape(), shapeBefore);
    EXPECT_EQ(Cookings() - before, 1u);
    EXPECT_NEAR(second->GetShape()->getGlobalPose().t.x, 11.0f, 1e-5f);

    // Scaling cooks a private copy, through the scale.
    TransformOf(b)->SetLocalScale(Vector3f(2, 1, 1));
    ASSERT_NE(second->GetShape(), nullptr);
    EXPECT_FALSE(second->UsesSharedData());
    EXPECT_EQ(Cookings() - before, 2u);
    physkit::TriangleMesh& own = second->GetShape()->isTriangleMesh()->getTriangleMesh();
    EXPECT_NE(&own, shared);
    // The x extent of 2 becomes 4, so the scale is baked into the cooked points. The bounds are
    // local, so the object's position and rotation do not show in them.
    EXPECT_EQ(own.getLocalBounds().max.x, 4.0f);
    EXPECT_EQ(shared->getReferenceCount(), 1u);
    EXPECT_EQ(Sdk().getNbTriangleMeshes(), 2u);

    // Destroying one leaves the other's shape.
    DeleteObjectNow(second);
    // The private copy goes away with its collider. The shared mesh stays, since the first
    // collider still uses it.
    EXPECT_EQ(Sdk().getNbTriangleMeshes(), 1u);
    ASSERT_NE(first->GetShape(), nullptr);
    physkit::RaycastHit hit;
    // The ray comes down at x = 1, z = -1, inside the quad and away from the diagonal edge its two
    // triangles share.
    EXPECT_TRUE(physkit::RaycastShape(*first->GetShape(), physkit::Ray{{1.0f, 3.0f, -1.0f}, {0, -1, 0}}, 5.0f, 0, hit));

    // A mesh flagged for private cooking gets a copy of its own even unscaled.
    Mesh* flagged = MakeQuad();
    // The flag has to be set before the collider is added, as the shape is cooked at that moment.
    flagged->m_CookCollisionPrivately = true;
    MeshCollider* third = AddMeshCollider(MakeGameObject("C", Vector3f(0, 5, 0)), flagged);
    ASSERT_NE(third->GetShape(), nullptr);
    EXPECT_FALSE(third->UsesSharedData());
    // The private copy must not end up on the mesh, where later colliders would take it as shared
    // data.
    EXPECT_EQ(flagged->GetPhysicsData().triangleMesh, nullptr);
}

// Takes colliders through activation, a convex switch, a new parent, the loss of their mesh and a
// refused shape, checking after each step whether a shape exists.
TEST_F(CollisionMeshTest, MeshColliderLifecycle)
{
    Mesh* quad = MakeQuad();
    Mesh* octahedron = MakeOctahedron(1.0f);

    // Assigned while inactive: built on activation.
    GameObject* inactive = MakeGameObject("Inactive", Vector3f(0, 0, 0), nullptr, false);
    MeshCollider* waiting = AddMeshCollider(inactive, quad);
    EXPECT_EQ(waiting->GetShape(), nullptr);
    inactive->Activate();
    EXPECT_NE(waiting->GetShape(), nullptr);

    // Switching convex rebuilds a live collider; without a shape only the flag changes.
    GameObject* live = MakeGameObject("Live", Vector3f(0, 3, 0));
    MeshCollider* collider = AddMeshCollider(live, octahedron);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_NE(collider->GetShape()->isTriangleMesh(), nullptr);
    collider->SetConvex(true);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_NE(collider->GetShape()->isConvexMesh(), nullptr);
    auto* shapeless = Create<MeshCollider>(ClassIDs::MeshCollider);
    shapeless->SetConvex(true);
    EXPECT_TRUE(shapeless->GetConvex());
    EXPECT_EQ(shapeless->GetShape(), nullptr);

    // Re-parenting under a body re-attaches the same cooked data without cooking.
    GameObject* bodyObject = MakeGameObject("Body", Vector3f(0, 10, 0));
    AddBody(bodyObject);
    // The address of the cooked data is kept because the re-attached collider has to point at this
    // same object.
    physkit::ConvexMesh* cooked = &collider->GetShape()->isConvexMesh()->getConvexMesh();
    const uint64_t before = Cookings();
    // Keeping local values moves the object in the world but leaves its scale at 1, so the cooked
    // data still fits.
    TransformOf(live)->SetParent(TransformOf(bodyObject), kSetParentKeepLocalValues);
    ASSERT_NE(collider->GetShape(), nullptr);
    // The shape now belongs to the body's actor, no longer to a static one.
    EXPECT_TRUE(collider->GetShape()->getActor().isDynamic());
    EXPECT_EQ(&collider->GetShape()->isConvexMesh()->getConvexMesh(), cooked);
    EXPECT_EQ(Cookings(), before);

    // Deleting the mesh releases the shape; the collider waits for a new one.
    DeleteObjectNow(octahedron);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->IsLinkedToMesh());
    // Moving the object must not make the collider try to build again from the deleted mesh.
    TransformOf(live)->SetWorldPosition(Vector3f(1, 10, 0));
    EXPECT_EQ(collider->GetShape(), nullptr);
    collider->SetSharedMesh(PPtr<Mesh>(MakeOctahedron(0.5f)));
    EXPECT_NE(collider->GetShape(), nullptr);

    // Null from a script: no shape.
    waiting->SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(waiting->GetShape(), nullptr);
    // An id of 0 means that the collider is built from no mesh.
    EXPECT_EQ(waiting->GetBuiltFromMesh(), 0);

    // A triangle mesh on a dynamic body is refused with the kit's line naming it.
    GameObject* falling = MakeGameObject("Falling", Vector3f(0, 20, 0));
    // The body is added before the collider, so the triangle shape is offered to a dynamic actor
    // right away. The convex collider under a body above was accepted.
    AddBody(falling);
    LogCapture log;
    MeshCollider* refused = AddMeshCollider(falling, quad);
    EXPECT_EQ(refused->GetShape(), nullptr);
    EXPECT_EQ(log.Count("TriangleMeshShapeDesc"), 1) << log.All();
}

TEST_F(CollisionMeshTest, AConvexOctahedronRestsOnAFaceOfAMeshFloor)
{
    const float r = 0.6f;
    MeshCollider* floor = AddMeshCollider(MakeGameObject("Floor", Vector3f(0, 0, 0)), MakeQuad());
    ASSERT_NE(floor->GetShape(), nullptr);
    // Turned so that the face towards (-1, -1, -1) looks down: about the axis (1, 0, -1) / sqrt 2 by acos(1 / sqrt 3).
    GameObject* body = MakeGameObject("Octahedron", Vector3f(0.3f, 1.0f, -0.2f));
    // The cosine of the angle between the face normal (-1, -1, -1) / sqrt 3 and straight down is 1
    // / sqrt 3, which gives about 54.7 degrees.
    const float angle = std::acos(1.0f / std::sqrt(3.0f));
    // A quaternion holds the axis times the sine of half the angle. The axis is (1, 0, -1) / sqrt
    // 2, so s goes into x and -s into z.
    const float s = std::sin(angle / 2) / std::sqrt(2.0f);
    TransformOf(body)->SetLocalRotation(Quaternionf(s, 0.0f, -s, std::cos(angle / 2)));
    AddBody(body);
    MeshCollider* hull = AddMeshCollider(body, MakeOctahedron(r), true);
    ASSERT_NE(hull->GetShape(), nullptr);
    Step(200);
    // The centre of the octahedron is r / sqrt 3 from each face, here about 0.346. Balanced on an
    // edge it would be at 0.424 and on a corner at 0.6, both far outside the tolerance of 0.01.
    EXPECT_NEAR(TransformOf(body)->GetWorldPosition().y, r / std::sqrt(3.0f), 0.01f);
}

TEST_F(CollisionMeshTest, TheStoredFormIsByteExact)
{
    struct Case
    {
        bool trigger, enabled, smooth, convex;
    };
    // The two cases are opposites in all four flags, and within each case neighbouring flags
    // differ, so two swapped fields cannot go unnoticed.
    for (const Case& c : {Case{true, false, true, false}, Case{false, true, false, true}})
    {
        StoredBytes b;
        b.Int(0).Int(0);                                                  // m_GameObject
        b.Int(0).Int(0);                                                  // m_Material
        b.Byte(c.trigger ? 1 : 0).Byte(c.enabled ? 1 : 0).Align();        // m_IsTrigger, m_Enabled
        b.Byte(c.smooth ? 1 : 0).Byte(c.convex ? 1 : 0).Align();          // m_SmoothSphereCollisions, m_Convex
        b.Int(0).Int(0);                                                  // m_Mesh
        auto* collider = Create<MeshCollider>(ClassIDs::MeshCollider);
        // The returned count must equal the size: a field too many or too few would shift it.
        ASSERT_EQ(ReadStoredForm(*collider, b.bytes), b.bytes.size());
        EXPECT_EQ(collider->GetSmoothSphereCollisions(), c.smooth);
        EXPECT_EQ(collider->GetConvex(), c.convex);
        EXPECT_EQ(collider->IsTrigger(), c.trigger);
        EXPECT_TRUE(collider->GetSharedMesh().IsNull());
        // Writing back has to give the same bytes. This is also what checks the enabled flag,
        // which is not read through a getter here.
        EXPECT_EQ(WriteStoredForm(*collider), b.bytes);
    }
}
TEST_F(CollisionMeshTest, LevelMeshesCookOnTheLoadingThreadWhileTheSceneSteps)
{
    Mesh* levelMesh = MakeOctahedron(1.0f);
    levelMesh->m_MeshUsageFlags = 3;  // convex and triangles
    // A body falls in the main scene while the loading thread cooks.
    GameObject* falling = MakeGameObject("Falling", Vector3f(0, 50, 0));
    AddBody(falling);
    AddCollider<BoxCollider>(falling);
    const CollisionCookingCounts before = GetCollisionCookingCounts();
    // The thread works on a raw pointer, so the mesh has to outlive the join. Until then the main
    // thread leaves this mesh alone and steps a scene that does not use it.
    std::thread loading([levelMesh] { levelMesh->OnAfterLoadThreaded(); });
    Step(30);
    // The join comes before the counters and streams are read; it guarantees that the loading
    // thread's writes are complete and visible here.
    loading.join();
    CollisionCookingCounts after = GetCollisionCookingCounts();
    // Two cookings, one for the triangles and one for the convex hull, both counted for the other
    // thread and none for the main one.
    EXPECT_EQ(after.otherThreads - before.otherThreads, 2u);
    EXPECT_EQ(after.mainThread, before.mainThread);
    ASSERT_NE(levelMesh->GetPhysicsData().triangleStream, nullptr);
    ASSERT_NE(levelMesh->GetPhysicsData().convexStream, nullptr);

    // Finishing the load makes the kit meshes and drops the streams.
    levelMesh->OnAfterLoad(3);
    EXPECT_EQ(levelMesh->GetPhysicsData().triangleStream, nullptr);
    EXPECT_NE(levelMesh->GetPhysicsData().triangleMesh, nullptr);
    EXPECT_NE(levelMesh->GetPhysicsData().convexMesh, nullptr);
    // Colliders of the mesh take them: nothing more is cooked.
    MeshCollider* floor = AddMeshCollider(MakeGameObject("Floor", Vector3f(0, 0, 0)), levelMesh);
    MeshCollider* hull = AddMeshCollider(MakeGameObject("Hull", Vector3f(0, 5, 0)), levelMesh, true);
    ASSERT_NE(floor->GetShape(), nullptr);
    ASSERT_NE(hull->GetShape(), nullptr);
    EXPECT_EQ(&floor->GetShape()->isTriangleMesh()->getTriangleMesh(), levelMesh->GetPhysicsData().triangleMesh);
    after = GetCollisionCookingCounts();
    // The main-thread count still matches the start, so neither finishing the load nor adding the
    // two colliders cooked anything there.
    EXPECT_EQ(after.mainThread, before.mainThread);
    EXPECT_EQ(after.otherThreads - before.otherThreads, 2u);
}
TEST_F(CollisionMeshTest, FinishingALoadRebuildsAShapeThatNoLongerMatchesItsFields)
{
    Mesh* octahedron = MakeOctahedron(1.0f);
    GameObject* gameObject = MakeGameObject("Loaded", Vector3f(0, 0, 0));
    MeshCollider* collider = AddMeshCollider(gameObject, octahedron);
    ASSERT_NE(collider->GetShape(), nullptr);
    ASSERT_NE(collider->GetShape()->isTriangleMesh(), nullptr);
    // The stored form ends with smooth sphere, convex, two alignment bytes and the 8-byte mesh reference.
    struct Case
    {
        const char* name;
        bool smooth, convex;
    };
    // The passes build on each other, since each starts from the shape the last one left: plain
    // triangles, convex, smooth convex, smooth triangles. The second pass changes just the smooth
    // flag, so a rebuild that looked at the convex flag alone would fail there.
    for (const Case& c : {Case{"convex", false, true}, Case{"smooth and convex", true, true},
                          Case{"smooth triangles", true, false}})
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = WriteStoredForm(*collider);
        // Counts back from the end: 8 bytes of mesh reference, then the 4 bytes holding the two
        // flags and their padding. Smooth is the first byte of that group and convex the second.
        const size_t flags = bytes.size() - 8 - 4;
        bytes[flags] = c.smooth ? 1 : 0;
        bytes[flags + 1] = c.convex ? 1 : 0;
        ASSERT_EQ(ReadStoredForm(*collider, bytes), bytes.size());
        // Reading changes the fields of a collider that already has a shape. This call has to
        // notice the mismatch and rebuild.
        collider->OnAfterLoad(0);
        ASSERT_NE(collider->GetShape(), nullptr);
        EXPECT_EQ(collider->GetShape()->isConvexMesh() != nullptr, c.convex);
        const uint32_t meshFlags = c.convex ? collider->GetShape()->isConvexMesh()->getMeshFlags()
                                            : collider->GetShape()->isTriangleMesh()->getMeshFlags();
        // Compares the whole flag word, so a flag left over from an earlier pass fails too.
        EXPECT_EQ(meshFlags, c.smooth ? physkit::kMeshSmoothSphereCollisions : 0u);
        EXPECT_EQ(collider->GetBuiltFromMesh(), octahedron->GetInstanceID());
    }
}
} // namespace
