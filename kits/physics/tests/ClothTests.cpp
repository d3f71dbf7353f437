// Cloth: cooked cloth meshes, the receive buffers, hanging, draping, pressure, two-way contact, tearing, sleep and
// the refusals of bad values.
#include "kits/physics/Cloth.h"

#include "PhysicsTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace physkit::test
{
namespace
{
// A square sheet of (n + 1) x (n + 1) vertices, side `size`, starting at `corner`, spanned by the axes u and v.
struct Sheet
{
    // Stored row by row: the vertex i steps along u and j steps along v has index j * side + i,
    // which the tests use to pick out edges and the middle.
    std::vector<Vec3> points;
    std::vector<uint16_t> triangles;
    uint32_t side = 0;  // vertices per row
};

// n must be at least 1, as 0 would divide zero by zero, and (n + 1) * (n + 1) must fit in 16-bit
// indices.
Sheet MakeSheet(uint32_t n, float size, Vec3 corner, Vec3 u, Vec3 v)
{
    Sheet sheet;
    sheet.side = n + 1;
    for (uint32_t j = 0; j <= n; ++j)
        for (uint32_t i = 0; i <= n; ++i)
            sheet.points.push_back(corner + u * (size * float(i) / float(n)) + v * (size * float(j) / float(n)));
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
        {
            // The quad's corners: b is one step along u from a, c one step along v, d both. With n
            // = 1 they are 0, 1, 2, 3 and give the triangles 0, 1, 3 and 0, 3, 2, both wound from
            // u towards v.
            const uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                           d = uint16_t(c + 1);
            sheet.triangles.insert(sheet.triangles.end(), {a, b, d, a, d, c});
        }
    return sheet;
}

// A closed box surface: the six faces of a cube of half side h around the origin, wound outwards.
Sheet MakeClosedCube(float h)
{
    // side stays 0 here, so the row arithmetic used on sheets does not apply to the cube.
    Sheet cube;
    for (int z = -1; z <= 1; z += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int x = -1; x <= 1; x += 2)
                cube.points.push_back({h * float(x), h * float(y), h * float(z)});
    // Corner index = x + 2y + 4z with 0 for -h, 1 for +h.
    cube.triangles = {0, 2, 3, 0, 3, 1,  4, 5, 7, 4, 7, 6,  0, 1, 5, 0, 5, 4,
                      2, 6, 7, 2, 7, 3,  0, 4, 6, 0, 6, 2,  1, 3, 7, 1, 7, 5};
    return cube;
}

// Fixture that owns the receive buffers the cloths write into. A test calls SizeBuffers, then
// Describe on a cooked mesh, then createCloth; after that each Step refreshes the buffers, and the
// test reads results from them or from the cloth itself.
class ClothTest : public PhysicsTest
{
protected:
    // Goes through the byte stream and back, so each cloth built from it also exercises the cooked
    // format. A failed cook gives nullptr, which createCloth refuses when it reaches the
    // description.
    ClothMesh* Cook(const Sheet& sheet, bool tearable = false)
    {
        ClothMeshDesc desc;
        desc.numVertices = uint32_t(sheet.points.size());
        desc.numTriangles = uint32_t(sheet.triangles.size() / 3);
        desc.points = sheet.points.data();
        desc.triangles = sheet.triangles.data();
        // Three 16-bit indices per triangle, packed without gaps.
        desc.triangleStrideBytes = 6;
        desc.flags = kClothMesh16BitIndices | (tearable ? uint32_t(kClothMeshTearable) : 0u);
        ByteStream stream;
        if (!cookClothMesh(desc, stream))
            return nullptr;
        return sdk->createClothMesh(stream);
    }

    // Receive buffers for up to `multiplier` times the sheet's vertices and indices.
    void SizeBuffers(const Sheet& sheet, uint32_t multiplier)
    {
        // Must run before Describe, which stores the addresses and sizes of these vectors. Growing
        // them while a cloth lives could move the storage and leave the cloth writing through old
        // pointers.
        positions.assign(sheet.points.size() * multiplier, Vec3{});
        normals.assign(sheet.points.size() * multiplier, Vec3{});
        indices.assign(sheet.triangles.size() * multiplier, 0);
        parents.assign(sheet.points.size() * multiplier, 0);
    }

    // The description points at the fixture's own buffers and counters, so two cloths made from it
    // share them. A test that reads the vertices of a second cloth has to redirect meshData first.
    ClothDesc Describe(ClothMesh* mesh)
    {
        ClothDesc desc;
        desc.clothMesh = mesh;
        desc.thickness = 0.02f;
        // No damping and no bending by default, so a sheet moves by the applied accelerations and
        // its links alone; tests that need the motion to settle turn damping on.
        desc.dampingCoefficient = 0.0f;
        desc.bendingStiffness = 0.0f;
        MeshData& data = desc.meshData;
        data.verticesPosBegin = positions.data();
        data.verticesNormalBegin = normals.data();
        // The limits are numbers of elements, not bytes; the strides beside them are in bytes.
        data.maxVertices = uint32_t(positions.size());
        data.numVerticesPtr = &vertexCount;
        data.indicesBegin = indices.data();
        data.indicesByteStride = 2;
        data.maxIndices = uint32_t(indices.size());
        data.numIndicesPtr = &indexCount;
        data.parentIndicesBegin = parents.data();
        data.parentIndicesByteStride = 2;
        data.maxParentIndices = uint32_t(parents.size());
        data.numParentIndicesPtr = &parentCount;
        data.flags = kMeshData16BitIndices;
        return desc;
    }

    // Scans only the vertices the cloth reported. With none reported it returns the largest float,
    // so a test expecting a low value fails instead of passing on an empty buffer.
    float LowestY() const
    {
        float lowest = std::numeric_limits<float>::max();
        for (uint32_t i = 0; i < vertexCount; ++i)
            lowest = std::min(lowest, positions[i].y);
        return lowest;
    }

    // Checks positions and normals alike. It is true when no vertex was reported, so it says
    // something only after a cloth has filled the buffers.
    bool AllFinite() const
    {
        for (uint32_t i = 0; i < vertexCount; ++i)
            if (!IsFinite(positions[i]) || !IsFinite(normals[i]))
                return false;
        return true;
    }

    std::vector<Vec3> positions, normals;
    std::vector<uint16_t> indices, parents;
    // Written by the cloth through the pointers in meshData; vertexCount and parentCount grow when
    // a sheet tears.
    uint32_t vertexCount = 0, indexCount = 0, parentCount = 0;
};

// Pins the byte layout of a cooked mesh on the smallest sheet, one quad, then checks that neither
// bad descriptions nor damaged bytes yield a mesh.
TEST_F(ClothTest, CookedClothMeshBytesAndRefusals)
{
    const Sheet sheet = MakeSheet(1, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    ClothMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = sheet.points.data();
    desc.triangles = sheet.triangles.data();
    desc.triangleStrideBytes = 6;
    desc.flags = kClothMesh16BitIndices | kClothMeshTearable;
    ByteStream stream;
    ASSERT_TRUE(cookClothMesh(desc, stream));
    // Header 12, flags, counts 12, 4 points of 12, 2 triangles of 12.
    ASSERT_EQ(stream.bytes.size(), 12u + 12u + 48u + 24u);
    EXPECT_EQ(std::memcmp(stream.bytes.data(), "TVXK", 4), 0);
    // Covers bytes 4 to 27: the rest of the header, the flags and the two counts. The sixth word
    // is already the x of the first point and is not checked.
    uint32_t words[6];
    std::memcpy(words, stream.bytes.data() + 4, sizeof(words));
    EXPECT_EQ(words[0], kCookedFormatVersion);
    EXPECT_EQ(words[1], 3u);
    // Only the tearable flag survives cooking. The 16-bit flag describes the input; the output
    // stores 32-bit indices, which is why a triangle takes 12 bytes.
    EXPECT_EQ(words[2], uint32_t(kClothMeshTearable));
    EXPECT_EQ(words[3], 4u);
    EXPECT_EQ(words[4], 2u);
    uint32_t lastTriangle[3];
    // The triangles start at byte 72 = 12 + 12 + 48, and 12 more skips the first one.
    std::memcpy(lastTriangle, stream.bytes.data() + 72 + 12, sizeof(lastTriangle));
    EXPECT_EQ(lastTriangle[0], 0u);  // the second triangle a, d, c of the first quad
    EXPECT_EQ(lastTriangle[1], 3u);
    EXPECT_EQ(lastTriangle[2], 2u);
    ClothMesh* mesh = sdk->createClothMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbPoints(), 4u);
    EXPECT_EQ(mesh->getNbTriangles(), 2u);
    EXPECT_EQ(mesh->getFlags(), uint32_t(kClothMeshTearable));

    // Each case spoils one thing in an otherwise good description, so the error code can be traced
    // to it.
    struct Case
    {
        const char* name;
        // These replace the counts in the description, while the arrays behind the pointers keep
        // their full size.
        uint32_t vertices, triangles;
        bool badIndex, badPoint;
        CookingError expected;
    };
    const Case cases[] = {
        {"vertices without triangles", 4, 0, false, false, CookingError::NoTriangles},
        {"no vertices", 0, 2, false, false, CookingError::InvalidDescription},
        {"index past the points", 4, 2, true, false, CookingError::InvalidDescription},
        {"point not finite", 4, 2, false, true, CookingError::NonFinitePoint},
    };
    for (const Case& c : cases)
    {
        // A fresh copy per case, so one case's damage does not carry over into the next.
        Sheet bad = sheet;
        if (c.badIndex)
            bad.triangles[4] = 4;
        if (c.badPoint)
            bad.points[2].y = std::numeric_limits<float>::quiet_NaN();
        ClothMeshDesc badDesc = desc;
        badDesc.numVertices = c.vertices;
        badDesc.numTriangles = c.triangles;
        badDesc.points = bad.points.data();
        badDesc.triangles = bad.triangles.data();
        ByteStream out;
        // Starts at None, so a refusal that forgets to report its reason fails the comparison
        // below.
        CookingError error = CookingError::None;
        EXPECT_FALSE(cookClothMesh(badDesc, out, &error)) << c.name;
        EXPECT_EQ(error, c.expected) << c.name;
        EXPECT_TRUE(out.bytes.empty()) << c.name;
    }
    // Bytes cut short, or with an index past the points, make no mesh.
    std::vector<uint8_t> cut(stream.bytes.begin(), stream.bytes.end() - 4);
    // Without its last 4 bytes the stream lacks the final index, while its header still promises
    // two triangles.
    ByteStream shortStream(cut);
    EXPECT_EQ(sdk->createClothMesh(shortStream), nullptr);
    std::vector<uint8_t> damaged = stream.bytes;
    // Byte 72 belongs to the first index of the first triangle, which was 0; the change makes it
    // name a vertex far beyond the 4 points.
    damaged[72] = 9;
    ByteStream damagedStream(damaged);
    EXPECT_EQ(sdk->createClothMesh(damagedStream), nullptr);
    // Only the good mesh is counted: the two failed creations left nothing registered.
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);
}

// The buffers must be filled by createCloth itself, before any step, with vertices already moved
// by the global pose.
TEST_F(ClothTest, TheReceiveBuffersHoldTheMeshAtCreation)
{
    const Sheet sheet = MakeSheet(2, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    // Twice the needed room, so the counts checked below must come from the mesh and not from the
    // buffer capacity.
    SizeBuffers(sheet, 2);
    ClothMesh* mesh = Cook(sheet);
    ClothDesc desc = Describe(mesh);
    desc.globalPose = At(1.0f, 2.0f, 3.0f);
    Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(scene->getNbCloths(), 1u);
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    ASSERT_EQ(vertexCount, 9u);
    EXPECT_EQ(indexCount, 24u);
    EXPECT_EQ(parentCount, 9u);
    for (uint32_t i = 0; i < 9; ++i)
    {
        EXPECT_FLOAT_EQ(positions[i].x, sheet.points[i].x + 1.0f);
        EXPECT_FLOAT_EQ(positions[i].y, 2.0f);
        EXPECT_FLOAT_EQ(positions[i].z, sheet.points[i].z + 3.0f);
        // Before any tear each vertex is its own parent.
        EXPECT_EQ(parents[i], i);
        // Wound from x towards z: the normals point down (-y) or up consistently.
        EXPECT_NEAR(std::fabs(normals[i].y), 1.0f, 1e-5f);
    }
    for (uint32_t i = 0; i < 24; ++i)
        EXPECT_EQ(indices[i], sheet.triangles[i]);
    // 9 is the sheet's number of vertices and 8 its number of triangles.
    EXPECT_EQ(cloth->getNbElements(), 9u + 8u);
    // The mesh is in use while the cloth lives.
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);
    // Releasing the cloth gives up its reference, so the same mesh release that had no effect
    // above succeeds afterwards.
    scene->releaseCloth(*cloth);
    EXPECT_EQ(scene->getNbCloths(), 0u);
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);
}

// With gravity off, no damping and equal acceleration everywhere, the links stay at rest length
// and each vertex follows the integrator exactly, which lets the test compare against a closed
// formula.
TEST_F(ClothTest, ExternalAccelerationMovesAFreeSheetByTheIntegratorsLaw)
{
    const Sheet sheet = MakeSheet(2, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    desc.flags = 0;  // no gravity
    desc.externalAcceleration = {2.0f, 0.0f, -1.0f};
    ASSERT_NE(scene->createCloth(desc), nullptr);
    const float dt = 0.02f;
    const int n = 10;
    Step(dt, n);
    // The velocity is updated before the position, so step k moves a vertex by k * a * dt * dt and
    // n steps add up to n(n + 1)/2 such parts. Here that is 0.0004 * 55 = 0.022 per unit of
    // acceleration; the continuous law would give 0.02, which the tolerance of 1e-4 tells apart.
    const float travel = dt * dt * float(n * (n + 1)) / 2.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        EXPECT_NEAR(positions[i].x, sheet.points[i].x + 2.0f * travel, 1e-4f) << i;
        EXPECT_NEAR(positions[i].y, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(positions[i].z, sheet.points[i].z - travel, 1e-4f) << i;
    }
}

TEST_F(ClothTest, ASheetPinnedAlongItsTopEdgeHangsItsLengthBelowThePin)
{
    // Horizontal at first, pinned along its z = 0 edge inside a static box: it swings down and hangs.
    const float length = 1.0f;
    const Sheet sheet = MakeSheet(10, length, {-0.5f, 2.0f, 0.0f}, {1, 0, 0}, {0, 0, 1});
    // The half depth of 0.03 is less than the row spacing of 0.1, so only the row at z = 0 lies
    // inside the box, and the half width of 0.6 covers its whole length.
    Actor* pin = StaticBox({0.0f, 2.0f, 0.0f}, {0.6f, 0.05f, 0.03f});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    desc.dampingCoefficient = 0.05f;
    desc.flags = kClothGravity | kClothDamping;
    // Links are solved iteratively, so a hanging sheet keeps some stretch; more iterations keep it
    // inside the 5 % allowed at the bottom edge.
    desc.solverIterations = 10;
    Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    // The call returns how many vertices it attached: 11, one full row. The shape is only used as
    // a volume to select them.
    EXPECT_EQ(cloth->attachToShape(*pin->getShapes()[0], 0), sheet.side);
    // Five seconds, with damping, for the swing to die down.
    Step(1.0f / 60.0f, 300);
    ASSERT_TRUE(AllFinite());
    for (uint32_t i = 0; i < sheet.side; ++i)
    {
        EXPECT_NEAR(positions[i].y, 2.0f, 1e-4f) << "pinned vertex " << i;
        EXPECT_NEAR(positions[i].z, 0.0f, 1e-4f) << "pinned vertex " << i;
        // First index of the last row plus i: 10 * 11 = 110 for the left corner.
        const uint32_t bottom = (sheet.side - 1) * sheet.side + i;
        EXPECT_NEAR(positions[bottom].y, 2.0f - length, 0.05f * length) << "bottom vertex " << i;
    }
}

TEST_F(ClothTest, ADroppedSheetDrapesOverABox)
{
    Actor* box = StaticBox({0.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f});
    // The sheet reaches 0.6 from the middle and the box 0.25, so 0.35 is left to hang over on each
    // side. The spacing of 0.075 puts several vertices on the top face.
    const Sheet sheet = MakeSheet(16, 1.2f, {-0.6f, 0.5f, -0.6f}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    desc.thickness = 0.03f;
    desc.flags = kClothGravity | kClothDamping;
    desc.dampingCoefficient = 0.02f;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    Step(1.0f / 60.0f, 180);
    ASSERT_TRUE(AllFinite());
    (void)box;
    // Starts at 0, so vertices outside the box, whose depth is negative, do not count.
    float deepest = 0.0f;
    float topMost = -1.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vec3 p = positions[i];
        // Depth below the nearest face, positive only when the point is inside along all three
        // axes. For (0.24, 0, 0) it is the smallest of 0.01, 0.25 and 0.25, so 0.01.
        const float inside = std::min({0.25f - std::fabs(p.x), 0.25f - std::fabs(p.y), 0.25f - std::fabs(p.z)});
        deepest = std::max(deepest, inside);
        topMost = std::max(topMost, p.y);
    }
    EXPECT_LE(deepest, desc.thickness) << "a vertex sank into the box";
    // The middle rests on the top face; the corners hang down past it.
    EXPECT_NEAR(topMost, 0.25f + desc.thickness, desc.thickness + 0.02f);
    // Below the height of the box's centre, so the edges must have folded down instead of staying
    // level with the top.
    EXPECT_LT(LowestY(), 0.0f);
}

TEST_F(ClothTest, TheGroupTableDecidesWhichShapesTheClothMeets)
{
    StaticBox({0.0f, 0.0f, 0.0f}, {1.0f, 0.25f, 1.0f});
    StaticBox({5.0f, 0.0f, 0.0f}, {1.0f, 0.25f, 1.0f});
    // Groups 3 and 0 no longer collide; the boxes are in group 0. Group 4 is left alone, so the
    // second sheet shows the normal behaviour.
    scene->setGroupCollisionFlag(3, 0, false);
    const Sheet sheet = MakeSheet(4, 0.8f, {-0.4f, 0.5f, -0.4f}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    desc.collisionGroup = 3;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    // Sized before its address goes into the description below, and not resized afterwards.
    std::vector<Vec3> kept(sheet.points.size());
    uint32_t keptCount = 0;
    desc.collisionGroup = 4;
    desc.globalPose = At(5.0f, 0.0f, 0.0f);
    // Clears all the fixture's pointers at once, so the second sheet cannot write over the first
    // one's buffers or counters; only positions and their count are then asked for.
    desc.meshData = {};
    desc.meshData.verticesPosBegin = kept.data();
    desc.meshData.maxVertices = uint32_t(kept.size());
    desc.meshData.numVerticesPtr = &keptCount;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    Step(1.0f / 60.0f, 60);
    // Group 3 does not meet the box's group 0: it falls through; group 4 lands on its box's top at y = 0.25.
    EXPECT_LT(LowestY(), -1.0f);
    ASSERT_EQ(keptCount, kept.size());
    // Rest height is the box top plus the cloth thickness: 0.25 + 0.02 = 0.27.
    for (const Vec3& p : kept)
        EXPECT_NEAR(p.y, 0.25f + desc.thickness, 0.02f);
}

TEST_F(ClothTest, AResizedBoxIsMetAtItsNewSize)
{
    // The sheet rests on a box that then grows by 0.25 upwards on each side: it ends on the new top. (Kept awake:
    // a sleeping cloth would not move.)
    Actor* box = StaticBox({0.0f, 0.0f, 0.0f}, {1.0f, 0.25f, 1.0f});
    const Sheet sheet = MakeSheet(4, 0.8f, {-0.4f, 0.5f, -0.4f}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    // Far longer than the two seconds stepped here, so the sheet is still awake when the box
    // changes.
    desc.wakeUpCounter = 100.0f;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    Step(1.0f / 60.0f, 60);
    for (uint32_t i = 0; i < vertexCount; ++i)
        ASSERT_NEAR(positions[i].y, 0.25f + desc.thickness, 0.02f) << i;
    // The box grows around its centre, so its top jumps from 0.25 to 0.5 and the sheet resting at
    // 0.27 is suddenly 0.23 inside it. The contact must push it out upwards.
    box->getShapes()[0]->isBox()->setDimensions({1.0f, 0.5f, 1.0f});
    Step(1.0f / 60.0f, 60);
    for (uint32_t i = 0; i < vertexCount; ++i)
        EXPECT_NEAR(positions[i].y, 0.5f + desc.thickness, 0.03f) << i;
}

TEST_F(ClothTest, PressureInflatesAClosedMesh)
{
    // Without gravity only the pressure can change the shape, so the cube without pressure serves
    // as the control.
    scene->setGravity({0, 0, 0});
    const Sheet cube = MakeClosedCube(0.5f);
    SizeBuffers(cube, 1);
    ClothMesh* mesh = Cook(cube);
    ClothDesc desc = Describe(mesh);
    // Softer than full stiffness, so the links can give way and the volume can grow.
    desc.stretchingStiffness = 0.5f;
    desc.pressure = 2.0f;
    desc.flags = kClothPressure;
    Cloth* inflated = scene->createCloth(desc);
    // The pressure value stays in the description; clearing the flag is what switches it off. This
    // cube also writes into the same receive buffers as the first, which does no harm because both
    // are judged by getVolume alone.
    desc.flags = 0;
    desc.globalPose = At(5.0f, 0.0f, 0.0f);
    Cloth* plain = scene->createCloth(desc);
    ASSERT_NE(inflated, nullptr);
    ASSERT_NE(plain, nullptr);
    // A cube of half side 0.5 has volume 1, and a positive result also depends on its faces being
    // wound outwards.
    EXPECT_NEAR(inflated->getVolume(), 1.0f, 1e-5f);
    // An open sheet encloses nothing: pressure leaves it as it is (and finite).
    const Sheet open = MakeSheet(2, 1.0f, {10, 0, 0}, {1, 0, 0}, {0, 0, 1});
    std::vector<Vec3> openPositions(open.points.size());
    uint32_t openCount = 0;
    ClothDesc openDesc = Describe(Cook(open));
    // The fixture's buffers belong to the cubes, so the open sheet gets a position buffer and
    // counter of its own.
    openDesc.meshData = {};
    openDesc.meshData.verticesPosBegin = openPositions.data();
    openDesc.meshData.maxVertices = uint32_t(openPositions.size());
    openDesc.meshData.numVerticesPtr = &openCount;
    openDesc.pressure = 2.0f;
    openDesc.flags = kClothPressure;
    ASSERT_NE(scene->createCloth(openDesc), nullptr);
    Step(1.0f / 60.0f, 30);
    EXPECT_GT(inflated->getVolume(), 1.02f);
    EXPECT_NEAR(plain->getVolume(), 1.0f, 1e-4f);
    ASSERT_EQ(openCount, open.points.size());
    for (uint32_t i = 0; i < openCount; ++i)
    {
        EXPECT_FLOAT_EQ(openPositions[i].x, open.points[i].x) << i;
        EXPECT_FLOAT_EQ(openPositions[i].y, 0.0f) << i;
    }
}

TEST_F(ClothTest, TwoWayCollisionPushesALightBody)
{
    // A light floating box under two sheets falling on it: only the two-way one moves its box.
    BodyDesc floating;
    floating.mass = 0.05f;
    // The bodies float, so any motion of theirs must come from the cloth.
    floating.flags = kBodyDisableGravity;
    BoxShapeDesc shape;
    shape.dimensions = {0.2f, 0.2f, 0.2f};
    Actor* pushed = Body({&shape}, floating, At(0.0f, 0.0f, 0.0f));
    Actor* kept = Body({&shape}, floating, At(5.0f, 0.0f, 0.0f));
    // Starts 0.1 above the top of the box and falls onto it.
    const Sheet sheet = MakeSheet(6, 0.6f, {-0.3f, 0.3f, -0.3f}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    desc.flags = kClothGravity | kClothCollisionTwoway;
    desc.collisionResponseCoefficient = 1.0f;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    std::vector<Vec3> otherPositions(positions.size());
    uint32_t otherCount = 0;
    desc.meshData.verticesPosBegin = otherPositions.data();
    // Null streams keep the second sheet from overwriting the normals, indices and parents of the
    // first.
    desc.meshData.verticesNormalBegin = nullptr;
    desc.meshData.indicesBegin = nullptr;
    desc.meshData.parentIndicesBegin = nullptr;
    desc.meshData.numVerticesPtr = &otherCount;
    desc.globalPose = At(5.0f, 0.0f, 0.0f);
    desc.flags = kClothGravity;
    ASSERT_NE(scene->createCloth(desc), nullptr);
    Step(1.0f / 60.0f, 40);
    EXPECT_LT(pushed->getGlobalPosition().y, -0.01f);
    // The tight limit shows that a cloth without the two-way flag passes no push on to the body,
    // even while resting on it.
    EXPECT_NEAR(kept->getGlobalPosition().y, 0.0f, 1e-6f);
    // The one-way sheet still rests on its box: its middle vertex on the top face.
    ASSERT_EQ(otherCount, 49u);
    // The sheet has 7 x 7 vertices, so the middle one is 3 * 7 + 3 = 24. It rests at 0.2 + 0.02 =
    // 0.22.
    EXPECT_NEAR(otherPositions[24].y, 0.2f + desc.thickness, 0.01f);
}

TEST_F(ClothTest, ASheetPulledApartTearsWithinItsBuffers)
{
    // Held at its left and right edges by two kinematic boxes that move apart.
    scene->setGravity({0, 0, 0});
    const Sheet sheet = MakeSheet(6, 1.2f, {-0.6f, 0.0f, -0.6f}, {1, 0, 0}, {0, 0, 1});
    BodyDesc kinematic;
    kinematic.mass = 1.0f;
    kinematic.flags = kBodyKinematic;
    BoxShapeDesc shape;
    // The half width of 0.05 is below the vertex spacing of 0.2, so each box holds only its edge
    // column of 7 vertices; the half depth of 0.8 covers the whole edge.
    shape.dimensions = {0.05f, 0.1f, 0.8f};
    Actor* left = Body({&shape}, kinematic, At(-0.6f, 0.0f, 0.0f));
    Actor* right = Body({&shape}, kinematic, At(0.6f, 0.0f, 0.0f));
    // Room for 49 + 4 = 53 vertices, few enough that the pull uses them all up.
    const uint32_t room = uint32_t(sheet.points.size()) + 4;
    // The vectors hold 98 vertices while the description below admits only 53, so a cloth that
    // overran its limit would show up in the counts without writing past the memory.
    SizeBuffers(sheet, 2);
    // Tearing is asked for twice: the mesh is cooked as tearable and the cloth gets
    // kClothTearable.
    ClothDesc desc = Describe(Cook(sheet, true));
    desc.meshData.maxVertices = room;
    desc.meshData.maxParentIndices = room;
    desc.flags = kClothTearable;
    desc.tearFactor = 1.3f;
    Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->attachToShape(*left->getShapes()[0], 0), sheet.side);
    EXPECT_EQ(cloth->attachToShape(*right->getShapes()[0], 0), sheet.side);
    // Taken before the first step: indices below it are original vertices, those from it on were
    // added by tears.
    const uint32_t before = vertexCount;
    // Each box moves 0.02 per step, 1.2 in all, so the gap grows from 1.2 to 3.6. That is three
    // times the rest width, well past the tear factor of 1.3.
    for (int i = 1; i <= 60; ++i)
    {
        left->moveGlobalPosition({-0.6f - 0.02f * float(i), 0.0f, 0.0f});
        right->moveGlobalPosition({0.6f + 0.02f * float(i), 0.0f, 0.0f});
        Step(1.0f / 60.0f);
        // Checked after each step, since the limit has to hold throughout and not just at the end.
        ASSERT_LE(vertexCount, room);
        ASSERT_EQ(parentCount, vertexCount);
    }
    ASSERT_TRUE(AllFinite());
    // It tore until the buffers were full, and no further.
    EXPECT_EQ(vertexCount, room);
    // A tear adds vertices and redirects triangles to them; it adds and removes no triangle.
    EXPECT_EQ(indexCount, uint32_t(sheet.triangles.size()));
    for (uint32_t i = 0; i < before; ++i)
        EXPECT_EQ(parents[i], i);
    // Holds for a copy of a copy too: the parent is the vertex of the cooked mesh, not the torn
    // vertex it came from.
    for (uint32_t i = before; i < vertexCount; ++i)
        EXPECT_LT(parents[i], before) << "a torn vertex names an original parent";
    // The new vertices are used by triangles, and the triangles still name vertices that exist.
    std::vector<bool> used(vertexCount, false);
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        // Asserted before the index is used to address the vector below.
        ASSERT_LT(indices[i], vertexCount);
        used[indices[i]] = true;
    }
    for (uint32_t i = before; i < vertexCount; ++i)
        EXPECT_TRUE(used[i]) << i;
}

TEST_F(ClothTest, SleepStopsTheClothAndWakingGoesOn)
{
    const Sheet sheet = MakeSheet(2, 1.0f, {0, 5, 0}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothDesc desc = Describe(Cook(sheet));
    Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    cloth->putToSleep();
    EXPECT_TRUE(cloth->isSleeping());
    Step(1.0f / 60.0f, 10);
    // Ten steps of free fall would lower the sheet by roughly 0.15, so an unchanged height shows
    // that the step skipped it.
    EXPECT_FLOAT_EQ(positions[0].y, 5.0f);
    cloth->wakeUp(0.4f);
    EXPECT_FALSE(cloth->isSleeping());
    EXPECT_FLOAT_EQ(cloth->getWakeCounter(), 0.4f);
    Step(1.0f / 60.0f, 10);
    EXPECT_LT(positions[0].y, 5.0f);
    EXPECT_FALSE(cloth->isSleeping()) << "a falling cloth stays awake";

    // A cloth resting on the ground falls asleep once its counter ran out.
    StaticBox({0.0f, -0.5f, 0.0f}, {5.0f, 0.5f, 5.0f});
    const Sheet low = MakeSheet(2, 1.0f, {0, 0.05f, 0}, {1, 0, 0}, {0, 0, 1});
    std::vector<Vec3> lowPositions(low.points.size());
    ClothDesc lowDesc = Describe(Cook(low));
    // No receive buffers at all: the cloth is simulated without them and is asked for its state
    // directly.
    lowDesc.meshData = {};
    // Strong damping takes the remaining motion out quickly, so the counter can run out within the
    // two seconds stepped below.
    lowDesc.dampingCoefficient = 0.5f;
    lowDesc.flags = kClothGravity | kClothDamping;
    Cloth* resting = scene->createCloth(lowDesc);
    ASSERT_NE(resting, nullptr);
    Step(1.0f / 60.0f, 120);
    EXPECT_TRUE(resting->isSleeping());
}

// Checks both ways in for bad values: a description must be refused as a whole, and a setter must
// report the value and keep the old one.
TEST_F(ClothTest, BadValuesAreRefusedAndLeaveNoNaN)
{
    const Sheet sheet = MakeSheet(2, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    ClothMesh* mesh = Cook(sheet);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct DescCase
    {
        const char* field;
        // A plain function pointer, so the lambdas cannot capture; they spell out NaN and infinity
        // themselves.
        void (*spoil)(ClothDesc&);
    };
    const DescCase descCases[] = {
        {"ClothDesc.thickness", [](ClothDesc& d) { d.thickness = 0.0f; }},
        {"ClothDesc.density", [](ClothDesc& d) { d.density = std::numeric_limits<float>::quiet_NaN(); }},
        {"ClothDesc.stretchingStiffness", [](ClothDesc& d) { d.stretchingStiffness = 0.0f; }},
        {"ClothDesc.tearFactor", [](ClothDesc& d) { d.tearFactor = 1.0f; }},
        {"ClothDesc.externalAcceleration",
         [](ClothDesc& d) { d.externalAcceleration.y = std::numeric_limits<float>::infinity(); }},
        {"ClothDesc.clothMesh", [](ClothDesc& d) { d.clothMesh = nullptr; }},
    };
    for (const DescCase& c : descCases)
    {
        // A fresh description each time, so the field named in the refusal can only be the one
        // just spoiled.
        ClothDesc desc = Describe(mesh);
        c.spoil(desc);
        const char* field = nullptr;
        EXPECT_FALSE(desc.IsValid(&field)) << c.field;
        EXPECT_STREQ(field, c.field);
        // Cleared so that the count below covers this one refusal.
        errors.errors.clear();
        EXPECT_EQ(scene->createCloth(desc), nullptr) << c.field;
        ASSERT_EQ(errors.errors.size(), 1u) << c.field;
        EXPECT_NE(errors.errors[0].message.find(c.field), std::string::npos);
    }
    Cloth* cloth = scene->createCloth(Describe(mesh));
    ASSERT_NE(cloth, nullptr);
    errors.errors.clear();
    cloth->setThickness(nan);
    cloth->setStretchingStiffness(nan);
    // A finite value can be refused too: 2 for the bending stiffness and -1 for the damping lie
    // outside their ranges.
    cloth->setBendingStiffness(2.0f);
    cloth->setDampingCoefficient(-1.0f);
    cloth->setPressure(nan);
    cloth->setTearFactor(nan);
    cloth->setExternalAcceleration({nan, 0, 0});
    cloth->setFriction(nan);
    cloth->wakeUp(nan);
    // Nine bad calls and one report for each, so none was swallowed and none reported twice.
    EXPECT_EQ(errors.errors.size(), 9u);
    // 0.02 and the zeros come from Describe, while the stretching stiffness of 1 is the
    // description's default.
    EXPECT_FLOAT_EQ(cloth->getThickness(), 0.02f);
    EXPECT_FLOAT_EQ(cloth->getStretchingStiffness(), 1.0f);
    EXPECT_FLOAT_EQ(cloth->getBendingStiffness(), 0.0f);
    EXPECT_FLOAT_EQ(cloth->getExternalAcceleration().x, 0.0f);
    // Stepping would spread a NaN that had slipped into the cloth's state, and AllFinite would
    // then find it.
    Step(1.0f / 60.0f, 20);
    EXPECT_TRUE(AllFinite());
}

TEST_F(ClothTest, ReleasingTheBodyOfAnAttachmentFreesTheVertices)
{
    // The rows are 0.25 apart and the box reaches only 0.05 in z, so it holds the first row of 5
    // vertices.
    Actor* pin = StaticBox({0.0f, 0.0f, 0.0f}, {0.6f, 0.05f, 0.05f});
    const Sheet sheet = MakeSheet(4, 1.0f, {-0.5f, 0.0f, 0.0f}, {1, 0, 0}, {0, 0, 1});
    SizeBuffers(sheet, 1);
    Cloth* cloth = scene->createCloth(Describe(Cook(sheet)));
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->attachToShape(*pin->getShapes()[0], kAttachmentTwoway | kAttachmentTearable), 5u);
    EXPECT_EQ(cloth->attachToShape(*pin->getShapes()[0], 0), 0u) << "a vertex is attached once";
    Step(1.0f / 60.0f, 5);
    EXPECT_NEAR(positions[0].y, 0.0f, 1e-5f);
    // The cloth must drop its attachments together with the actor, otherwise the next step would
    // follow a shape that is gone.
    scene->releaseActor(*pin);
    EXPECT_EQ(cloth->getNbAttachedVertices(), 0u);
    Step(1.0f / 60.0f, 5);
    // Vertex 0 was held at 0 until the release, so going below -0.01 within five steps shows that
    // it is free.
    EXPECT_LT(positions[0].y, -0.01f);
}
} // namespace
} // namespace physkit::test

// [SECTION] SKINNED CONSTRAINTS

namespace physkit::test
{
namespace
{
// A flat 3 x 3 sheet (side 1, in the xz plane) whose constraint targets are its rest points and whose normals point
// up; rows along z get the row's coefficients.
class SkinnedConstraintTest : public ClothTest
{
protected:
    // Builds the sheet and gives it its constraints. The cloth is left to the caller, who has to
    // release it before calling again, because each call refills the buffers it writes into.
    // Returns nullptr when the cloth cannot be created.
    Cloth* MakeConstrained(const ConstrainCoefficients (&rows)[3])
    {
        sheet = MakeSheet(2, 1.0f, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
        SizeBuffers(sheet, 1);
        ClothDesc desc = Describe(Cook(sheet));
        // With a threshold of zero a slow sheet does not pass for a resting one and go to sleep in
        // the middle of a test.
        desc.sleepLinearVelocity = 0.0f;
        Cloth* cloth = scene->createCloth(desc);
        if (cloth == nullptr)
            return nullptr;
        coefficients.clear();
        // i / side is the row: vertices 0 to 2 get rows[0], 3 to 5 rows[1] and 6 to 8 rows[2].
        for (uint32_t i = 0; i < sheet.points.size(); ++i)
            coefficients.push_back(rows[i / sheet.side]);
        const std::vector<Vec3> up(sheet.points.size(), Vec3{0, 1, 0});
        const uint32_t count = uint32_t(sheet.points.size());
        EXPECT_TRUE(cloth->setConstrainPositions(sheet.points.data(), count));
        EXPECT_TRUE(cloth->setConstrainNormals(up.data(), count));
        EXPECT_TRUE(cloth->setConstrainCoefficients(coefficients.data(), count));
        return cloth;
    }

    // Kept after setup because its points are the targets the tests measure against.
    Sheet sheet;
    std::vector<ConstrainCoefficients> coefficients;
};
} // namespace

TEST_F(SkinnedConstraintTest, EveryStepEndsWithEachVertexWithinItsMaximumDistanceOfItsTarget)
{
    scene->setGravity({0.0f, -9.81f, 0.0f});
    // Row 0 is pinned to the skin; row 1 may stray 0.1; row 2 may stray 0.4 but its sphere sits 0.2 below the skin.
    const ConstrainCoefficients rows[3] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f, 0.0f},
                                           {0.4f, -0.5f, 0.0f, 0.0f}};
    Cloth* cloth = MakeConstrained(rows);
    ASSERT_NE(cloth, nullptr);
    ASSERT_TRUE(cloth->hasConstraints());
    for (int step = 0; step < 60; ++step)
    {
        Step(1.0f / 60.0f);
        for (uint32_t i = 0; i < cloth->getNbVertices(); ++i)
        {
            const ConstrainCoefficients& c = coefficients[i];
            const Vec3 at = cloth->getPosition(i);
            const Vec3 target = sheet.points[i];
            // The bias shifts the allowed sphere along the normal by a fraction of maxDistance,
            // and the radius shrinks by the same amount. For row 2 the centre is 0.4 * 0.5 = 0.2
            // below the target and the radius 0.2, so the vertex may be anywhere from the target
            // down to 0.4 below.
            const Vec3 centre = target + Vec3{0, 1, 0} * (c.maxDistanceBias * c.maxDistance);
            const float radius = c.maxDistance * (1.0f - std::fabs(c.maxDistanceBias));
            ASSERT_LE(Length(at - centre), radius + 1e-5f) << "vertex " << i << " step " << step;
            // Follows from the check above, because shift and radius add up to maxDistance; it is
            // tested on its own as the promise a user relies on.
            ASSERT_LE(Length(at - target), c.maxDistance + 1e-5f) << "vertex " << i << " step " << step;
            // A maximum distance of 0 must put the vertex on its target bit for bit, so these
            // compare without tolerance.
            if (c.maxDistance == 0.0f)
            {
                ASSERT_EQ(at.x, target.x) << i;
                ASSERT_EQ(at.y, target.y) << i;
                ASSERT_EQ(at.z, target.z) << i;
            }
        }
    }
    // Gravity took the free rows down as far as their spheres let them: row 2 below what row 1 may reach.
    for (uint32_t i = 2 * sheet.side; i < 3 * sheet.side; ++i)
        EXPECT_LT(cloth->getPosition(i).y, -0.1f) << i;
    for (uint32_t i = sheet.side; i < 2 * sheet.side; ++i)
        EXPECT_LT(cloth->getPosition(i).y, -0.05f) << i;
    // The receive buffers hold the projected positions.
    for (uint32_t i = 0; i < sheet.side; ++i)
        EXPECT_EQ(positions[i].y, 0.0f) << i;
}

TEST_F(SkinnedConstraintTest, AFallingSheetRestsOnItsCollisionSphereOrItsMaximumDistance)
{
    scene->setGravity({0.0f, -9.81f, 0.0f});
    struct Case
    {
        // In order: maximum distance, bias, radius of the collision sphere, distance of the
        // sphere. In the last case the centre moves 0.15 up and the radius is 0.15, so the lowest
        // point is at 0.
        ConstrainCoefficients coefficients;
        // Measured from the targets, which lie at y = 0.
        float restingY;  // every vertex falls alike: links keep their length
    } const cases[] = {
        // Sphere of radius 0.5 centred 0.2 + 0.5 below the target: its top is 0.2 below.
        {{1.0f, 0.0f, 0.5f, 0.2f}, -0.2f},
        // No sphere distance: no sphere; the full maximum distance.
        {{1.0f, 0.0f, 0.5f, 0.0f}, -1.0f},
        // The maximum distance holds before the sphere's top is reached.
        {{0.25f, 0.0f, 0.5f, 0.5f}, -0.25f},
        // A positive bias moves the allowed sphere up: the lowest allowed point is the target itself.
        {{0.3f, 0.5f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.restingY);
        // The same values for all rows keep the sheet level, so no link pulls on a vertex and the
        // height depends on the constraint alone.
        const ConstrainCoefficients rows[3] = {c.coefficients, c.coefficients, c.coefficients};
        Cloth* cloth = MakeConstrained(rows);
        ASSERT_NE(cloth, nullptr);
        // Long enough to fall the full distance (0.45 s), short of the slide off the sphere's top, which holds a
        // vertex only in balance.
        Step(1.0f / 60.0f, 40);
        for (uint32_t i = 0; i < cloth->getNbVertices(); ++i)
            EXPECT_NEAR(cloth->getPosition(i).y, c.restingY, 1e-4f) << i;
        // Released before the next round, which refills the receive buffers this cloth still
        // points to.
        scene->releaseCloth(*cloth);
    }
}

TEST_F(SkinnedConstraintTest, SetPositionsPlacesTheVerticesAtRest)
{
    const ConstrainCoefficients rows[3] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    Cloth* cloth = MakeConstrained(rows);
    ASSERT_NE(cloth, nullptr);
    cloth->setFlags(cloth->getFlags() & ~uint32_t(kClothGravity));
    // Moved and turned: (x, y, z) -> (0.5 + z, 0.25, x), an asymmetric place within the maximum distance.
    std::vector<Vec3> moved;
    // x and z are swapped and also halved: (1, 0, 0) goes to (0.5, 0.25, 0.5). A mix-up of axes
    // would therefore show.
    for (const Vec3& p : sheet.points)
        moved.push_back({0.5f + p.z * 0.5f, 0.25f, p.x * 0.5f});
    std::vector<Vec3> constrainTo = moved;
    // The targets move along with the vertices, so the new places start at distance 0 from their
    // limits.
    ASSERT_TRUE(cloth->setConstrainPositions(constrainTo.data(), uint32_t(constrainTo.size())));
    ASSERT_TRUE(cloth->setPositions(moved.data(), uint32_t(moved.size())));
    // Read before any step, to see the positions as they were set and not as the solver leaves
    // them.
    for (uint32_t i = 0; i < moved.size(); ++i)
        EXPECT_EQ(cloth->getPosition(i).x, moved[i].x) << i;
    Step(1.0f / 60.0f, 5);
    // Links were made at the rest shape: the half-size sheet is pulled apart, but never past a vertex's limit.
    for (uint32_t i = 0; i < moved.size(); ++i)
        EXPECT_LE(Length(cloth->getPosition(i) - moved[i]), 1.0f + 1e-5f) << i;
}

TEST_F(SkinnedConstraintTest, BadConstraintsAreRefusedAndTheOldOnesStay)
{
    const ConstrainCoefficients rows[3] = {{0.1f, 0, 0, 0}, {0.2f, 0, 0, 0}, {0.3f, 0, 0, 0}};
    Cloth* cloth = MakeConstrained(rows);
    ASSERT_NE(cloth, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const uint32_t count = cloth->getNbVertices();
    struct Case
    {
        const char* what;
        // The NaN comes in as a parameter because a lambda turned into a function pointer cannot
        // capture it.
        void (*spoil)(ConstrainCoefficients&, float nan);
    } const cases[] = {
        {"maxDistance NaN", [](ConstrainCoefficients& c, float n) { c.maxDistance = n; }},
        {"maxDistance negative", [](ConstrainCoefficients& c, float) { c.maxDistance = -0.5f; }},
        {"bias NaN", [](ConstrainCoefficients& c, float n) { c.maxDistanceBias = n; }},
        {"radius NaN", [](ConstrainCoefficients& c, float n) { c.collisionSphereRadius = n; }},
        {"radius negative", [](ConstrainCoefficients& c, float) { c.collisionSphereRadius = -1.0f; }},
        {"sphere distance infinite",
         [](ConstrainCoefficients& c, float) { c.collisionSphereDistance = std::numeric_limits<float>::infinity(); }},
    };
    for (const Case& c : cases)
    {
        // All entries are valid at 0.5 and only the last is spoiled. Code that stored values while
        // still checking them would leave 0.5 at vertex 0, and the check for the old 0.1 would
        // catch it.
        std::vector<ConstrainCoefficients> spoiled(count, ConstrainCoefficients{0.5f, 0, 0, 0});
        c.spoil(spoiled[count - 1], nan);
        errors.errors.clear();
        EXPECT_FALSE(cloth->setConstrainCoefficients(spoiled.data(), count)) << c.what;
        EXPECT_EQ(errors.errors.size(), 1u) << c.what;
        EXPECT_EQ(cloth->getConstrainCoefficient(0).maxDistance, 0.1f) << c.what;
    }
    // Starts a new count for the six refusals that follow: a count too small, a null pointer, NaN
    // in the targets, NaN in the positions, a count too large and a stride too small.
    errors.errors.clear();
    EXPECT_FALSE(cloth->setConstrainCoefficients(coefficients.data(), count - 1));
    EXPECT_FALSE(cloth->setConstrainCoefficients(nullptr, count));
    std::vector<Vec3> points = sheet.points;
    points[4].y = nan;
    EXPECT_FALSE(cloth->setConstrainPositions(points.data(), count));
    EXPECT_FALSE(cloth->setPositions(points.data(), count));
    // The array has only count entries, so this must be refused by its count before anything is
    // read.
    EXPECT_FALSE(cloth->setConstrainNormals(sheet.points.data(), count + 1));
    // A stride of 8 bytes is less than the 12 that a point of three floats takes up.
    EXPECT_FALSE(cloth->setConstrainPositions(sheet.points.data(), count, 8));
    EXPECT_EQ(errors.errors.size(), 6u);
    // Vertex 4 was the one with NaN, and its target is still the old one.
    EXPECT_EQ(cloth->getConstrainPosition(4).y, 0.0f);
    Step(1.0f / 60.0f, 10);
    EXPECT_TRUE(AllFinite());
}
} // namespace physkit::test
