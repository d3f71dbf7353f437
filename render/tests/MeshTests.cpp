// Tests of Mesh: the setters' checks and texts, layouts and defaults, indices and sub-meshes, bounds and normals,
// the messages and user notifications per operation, copies, physics slots and the sort-ID pool.
#include "render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "core/Vector4.h"
#include "render/tests/MeshTestSupport.h"
#include "serialize/tests/StreamTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
constexpr uint32_t kPosition = 1u << kShaderChannelVertex;
constexpr uint32_t kNormal = 1u << kShaderChannelNormal;
constexpr uint32_t kColor = 1u << kShaderChannelColor;
constexpr uint32_t kUv = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUv2 = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangent = 1u << kShaderChannelTangent;

std::vector<uint8_t> IndexBytes(const Mesh& mesh)
{
    return std::vector<uint8_t>(mesh.GetIndexBuffer().begin(), mesh.GetIndexBuffer().end());
}

std::vector<uint8_t> VertexBytes(const Mesh& mesh)
{
    const VertexData& data = mesh.GetVertexData();
    if (data.GetDataPointer() == nullptr)
        return {};
    return std::vector<uint8_t>(data.GetDataPointer(), data.GetDataPointer() + data.GetDataSize());
}

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << what;
}
} // namespace

// [SECTION] SETTERS

TEST_F(MeshTest, RefusedSettersLogTheirTextAndLeaveTheMeshUnchanged)
{
    const std::vector<Vector3f> tooMany(65536);
    const std::vector<Vector3f> three(3);
    const std::vector<Vector2f> threeUvs(3);
    const std::vector<Vector4f> fiveTangents(5);
    const std::vector<ColorRGBAf> twoColors(2);
    const std::vector<PackedColorRGBA> oneColor(1);
    const int32_t seven[] = {0, 1, 2, 0, 2, 3, 1};
    const int32_t atVertexCount[] = {0, 1, 4};
    const struct
    {
        const char* name;
        std::function<void(Mesh&)> operation;
        const char* message;
    } cases[] = {
        {"65,536 vertices", [&](Mesh& m) { m.SetVertices(tooMany.data(), tooMany.size()); },
         "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
        {"shrinking below a used index", [&](Mesh& m) { m.SetVertices(three.data(), three.size()); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
         "triangles array."},
        {"uv of another length", [&](Mesh& m) { m.SetUv(0, threeUvs.data(), threeUvs.size()); },
         "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"uv2 of another length", [&](Mesh& m) { m.SetUv(1, threeUvs.data(), threeUvs.size()); },
         "Mesh.uv2 is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"normals of another length", [&](Mesh& m) { m.SetNormals(three.data(), three.size()); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"tangents of another length", [&](Mesh& m) { m.SetTangents(fiveTangents.data(), fiveTangents.size()); },
         "Mesh.tangents is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"colors of another length", [&](Mesh& m) { m.SetColors(twoColors.data(), twoColors.size()); },
         "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"colors32 of another length", [&](Mesh& m) { m.SetColors32(oneColor.data(), oneColor.size()); },
         "Mesh.colors is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."},
        {"7 triangle indices", [&](Mesh& m) { m.SetTriangles(seven, 7, 0); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"an index at the vertex count", [&](Mesh& m) { m.SetTriangles(atVertexCount, 3, 0); },
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"a sub-mesh beyond the count", [&](Mesh& m) { m.SetTriangles(atVertexCount, 3, 1); },
         "Failed setting triangles. Submesh index is out of bounds."},
        {"null indices", [&](Mesh& m) { m.SetIndices(nullptr, 3, 0, kMeshTopologyTriangles, 0); },
         "failed setting triangles. triangles is NULL"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = NewQuad();
        const std::vector<uint8_t> vertices = VertexBytes(*mesh);
        const std::vector<uint8_t> indices = IndexBytes(*mesh);
        const uint32_t channels = mesh->GetChannelMask();
        LogCapture capture;
        c.operation(*mesh);
        EXPECT_EQ(LogMessages(capture.Texts()), std::vector<std::string>{c.message});
        EXPECT_EQ(mesh->GetVertexCount(), 4u);
        EXPECT_EQ(mesh->GetChannelMask(), channels);
        EXPECT_EQ(VertexBytes(*mesh), vertices);
        EXPECT_EQ(IndexBytes(*mesh), indices);
        EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    }
}

TEST_F(MeshTest, AcceptedVertexCountsAtTheEdges)
{
    LogCapture capture;
    Mesh* large = NewMesh();
    const std::vector<Vector3f> most(65535, Vector3f{1, 2, 3});
    large->SetVertices(most.data(), most.size());
    EXPECT_EQ(large->GetVertexCount(), 65535u);

    // Shrinking is taken when no index refers to a dropped vertex.
    Mesh* mesh = NewQuad();
    const int32_t firstTriangle[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetTriangles(firstTriangle, 3, 0));
    const Vector3f three[] = {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    mesh->SetVertices(three, 3);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    EXPECT_EQ(Positions(*mesh)[2].x, 7.0f);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(MeshTest, TrianglesSetterWithSevenIndicesOnANewMeshLeavesOneEmptySubMesh)
{
    Mesh* mesh = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    mesh->SetVertices(positions, 3);
    const int32_t seven[] = {0, 1, 2, 0, 1, 2, 0};
    LogCapture capture;
    mesh->SetSubMeshCount(1, true);
    EXPECT_FALSE(mesh->SetTriangles(seven, 7, 0));
    EXPECT_EQ(capture.Count("must be a multiple of 3"), 1);
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
}

TEST_F(MeshTest, StreamCompressionMakesTheSettersDoNothingSilently)
{
    Mesh* mesh = NewQuad();
    MeshMessageReceiver* receiver = NewReceiver(*mesh);
    mesh->m_StreamCompression = 1;
    const std::vector<uint8_t> vertices = VertexBytes(*mesh);
    const uint32_t channels = mesh->GetChannelMask();
    const std::vector<Vector3f> moved(4, Vector3f{9, 9, 9});
    const std::vector<Vector3f> tooMany(70000);
    const std::vector<Vector2f> wrongLength(2);
    const std::vector<ColorRGBAf> colors(4, ColorRGBAf{1, 0, 0, 1});
    LogCapture capture;
    mesh->SetVertices(moved.data(), moved.size());
    mesh->SetVertices(tooMany.data(), tooMany.size());
    mesh->SetNormals(moved.data(), moved.size());
    mesh->SetUv(0, wrongLength.data(), wrongLength.size());
    mesh->SetUv(0, nullptr, 0);
    mesh->SetColors(colors.data(), colors.size());
    mesh->RecalculateNormals();
    EXPECT_TRUE(capture.Texts().empty());
    EXPECT_EQ(VertexBytes(*mesh), vertices);
    EXPECT_EQ(mesh->GetChannelMask(), channels);
    EXPECT_EQ(receiver->counts, MeshMessageCounts{});
}

TEST_F(MeshTest, EmptyArrayRemovesTheChannelAndKeepsTheOthers)
{
    Mesh* mesh = NewQuad();
    const std::vector<Vector3f> normals(4, Vector3f{0, 0, 1});
    mesh->SetNormals(normals.data(), normals.size());
    ASSERT_EQ(mesh->GetChannelMask(), kPosition | kNormal | kUv);
    mesh->SetUv(0, nullptr, 0);
    EXPECT_EQ(mesh->GetChannelMask(), kPosition | kNormal);
    mesh->SetNormals(normals.data(), 0);
    EXPECT_EQ(mesh->GetChannelMask(), kPosition);
    EXPECT_EQ(Positions(*mesh)[2].x, 1.0f);
    EXPECT_EQ(Positions(*mesh)[2].y, 1.0f);
}

TEST_F(MeshTest, GrowingGivesNewVerticesTheDefaultsAndKeepsTheOldValues)
{
    Mesh* mesh = NewQuad();
    const std::vector<Vector3f> normals(4, Vector3f{0, 0, 1});
    const std::vector<PackedColorRGBA> colors(4, PackedColorRGBA{10, 20, 30, 40});
    const std::vector<Vector4f> tangents(4, Vector4f{1, 0, 0, -1});
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetColors32(colors.data(), colors.size());
    mesh->SetTangents(tangents.data(), tangents.size());
    const Vector3f six[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 2, 0}};
    mesh->SetVertices(six, 6);
    ASSERT_EQ(mesh->GetVertexCount(), 6u);
    EXPECT_EQ(mesh->GetChannelMask(), kPosition | kNormal | kColor | kUv | kTangent);
    for (uint32_t v = 0; v < 6; ++v)
    {
        SCOPED_TRACE(v);
        const bool added = v >= 4;
        ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, v), added ? Vector3f{} : Vector3f{0, 0, 1},
                         "normal");
        EXPECT_EQ(Element<uint32_t>(*mesh, kShaderChannelColor, v),
                  added ? 0xFFFFFFFFu : PackedColorRGBA(10, 20, 30, 40).GetWord());
        const Vector2f uv = Element<Vector2f>(*mesh, kShaderChannelTexCoord0, v);
        EXPECT_EQ(uv.x, added ? 0.0f : (v == 1 || v == 2 ? 1.0f : 0.0f));
        EXPECT_EQ(Element<Vector4f>(*mesh, kShaderChannelTangent, v).w, added ? 0.0f : -1.0f);
    }
}

TEST_F(MeshTest, FloatColoursClampAndRoundToBytes)
{
    Mesh* mesh = NewQuad();
    const ColorRGBAf colors[] = {{1, 0, 0, 1}, {-1, 2, 0.5f, 0.25f}, {0.1f, 0.2f, 0.3f, 0.4f}, {0, 0, 0, 0}};
    mesh->SetColors(colors, 4);
    const PackedColorRGBA expected[] = {{255, 0, 0, 255}, {0, 255, 128, 64}, {26, 51, 77, 102}, {0, 0, 0, 0}};
    for (uint32_t v = 0; v < 4; ++v)
        EXPECT_EQ(Element<uint32_t>(*mesh, kShaderChannelColor, v), expected[v].GetWord()) << v;
}

// [SECTION] INDICES AND SUB-MESHES

TEST_F(MeshTest, TopologiesReadBackAsTriangleListsOrRefuse)
{
    Mesh* mesh = NewMesh();
    const std::vector<Vector3f> positions(8);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetSubMeshCount(4, false);
    const uint32_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const uint32_t strip[] = {0, 1, 2, 2, 3, 4};
    const uint32_t lines[] = {0, 1};
    ASSERT_TRUE(mesh->SetIndices(quads, 8, 0, kMeshTopologyQuads, 0));
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 1, kMeshTopologyTriangleStrip, 0));
    ASSERT_TRUE(mesh->SetIndices(lines, 2, 2, kMeshTopologyLines, 0));
    ASSERT_TRUE(mesh->SetIndices(nullptr, 0, 3, kMeshTopologyTriangleStrip, 0));

    EXPECT_EQ(Triangles(*mesh, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
    LogCapture capture;
    EXPECT_TRUE(Triangles(*mesh, 2).empty());
    EXPECT_TRUE(Triangles(*mesh, 5).empty());
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{"Failed getting triangles. Submesh topology is lines or points.",
                                        "Failed getting triangles. Submesh index is out of bounds."}));
    // Quads 4, strip 4, lines 1, the empty strip none.
    EXPECT_EQ(mesh->GetPrimitiveCount(), 9u);
    // Sub-meshes follow each other without gaps.
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 16u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 28u);
    EXPECT_EQ(mesh->GetSubMesh(3).firstByte, 32u);
    EXPECT_EQ(mesh->GetIndexCount(), 16u);
}

TEST_F(MeshTest, ResizingOneSubMeshMovesTheLaterOnesAndKeepsTheirIndices)
{
    Mesh* mesh = NewMesh();
    const std::vector<Vector3f> positions(10);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetSubMeshCount(3, false);
    const int32_t a[] = {0, 1, 2};
    const int32_t b[] = {3, 4, 5, 6, 7, 8};
    const int32_t c[] = {9, 8, 7};
    ASSERT_TRUE(mesh->SetTriangles(a, 3, 0));
    ASSERT_TRUE(mesh->SetTriangles(b, 6, 1));
    ASSERT_TRUE(mesh->SetTriangles(c, 3, 2));
    const int32_t grown[] = {5, 4, 3, 2, 1, 0, 9, 9, 9};
    ASSERT_TRUE(mesh->SetTriangles(grown, 9, 0));
    EXPECT_EQ(Triangles(*mesh, 1), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Triangles(*mesh, 2), (std::vector<uint32_t>{9, 8, 7}));
    EXPECT_EQ(mesh->GetSubMesh(1).firstByte, 18u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstByte, 30u);
    // Vertex range: smallest index and the span.
    EXPECT_EQ(mesh->GetSubMesh(0).firstVertex, 0u);
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 10u);
    EXPECT_EQ(mesh->GetSubMesh(2).firstVertex, 7u);
    EXPECT_EQ(mesh->GetSubMesh(2).vertexCount, 3u);

    // Fewer sub-meshes cut the index buffer at the first dropped one.
    mesh->SetSubMeshCount(2, true);
    EXPECT_EQ(mesh->GetIndexCount(), 15u);
    EXPECT_EQ(mesh->GetSubMeshIndexPointer(2), nullptr);
    mesh->SetSubMeshCount(0, true);
    EXPECT_EQ(mesh->GetIndexCount(), 0u);
    EXPECT_EQ(mesh->GetSubMeshCount(), 0u);
}

TEST_F(MeshTest, ThirtyTwoBitIndicesAreStoredTruncatedAndFlagsShapeTheRange)
{
    Mesh* mesh = NewQuad();
    const uint16_t sixteen[] = {3, 2, 1};
    ASSERT_TRUE(mesh->SetIndices(sixteen, 3, 0, kMeshTopologyTriangles, kMeshIndices16Bit));
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{3, 2, 1}));

    // Only resizing: no index is read, new bytes are zero.
    ASSERT_TRUE(mesh->SetIndices(nullptr, 6, 0, kMeshTopologyTriangles, kMeshIndicesOnlyResize));
    EXPECT_EQ(Triangles(*mesh), (std::vector<uint32_t>{3, 2, 1, 0, 0, 0}));

    // The whole-mesh flag takes the mesh bounds and every vertex.
    mesh->SetBounds(AABB({5, 5, 5}, {1, 1, 1}));
    const uint32_t one[] = {0, 1, 2};
    ASSERT_TRUE(mesh->SetIndices(one, 3, 0, kMeshTopologyTriangles, kMeshIndicesWholeMesh));
    EXPECT_EQ(mesh->GetSubMesh(0).vertexCount, 4u);
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, (Vector3f{5, 5, 5}));
}

// [SECTION] BOUNDS AND NORMALS

TEST_F(MeshTest, MovingVerticesKeepsTheBoundsUntilRecalculated)
{
    Mesh* mesh = NewQuad();
    EXPECT_EQ(mesh->GetBounds().m_Center, (Vector3f{0.5f, 0.5f, 0}));
    EXPECT_EQ(mesh->GetBounds().m_Extent, (Vector3f{0.5f, 0.5f, 0}));
    const Vector3f moved[] = {{10, 10, 0}, {12, 10, 0}, {12, 14, 0}, {10, 14, 0}};
    mesh->SetVertices(moved, 4);
    EXPECT_EQ(mesh->GetBounds().m_Center, (Vector3f{0.5f, 0.5f, 0}));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, (Vector3f{0.5f, 0.5f, 0}));
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetBounds().m_Center, (Vector3f{11, 12, 0}));
    EXPECT_EQ(mesh->GetBounds().m_Extent, (Vector3f{1, 2, 0}));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, (Vector3f{11, 12, 0}));

    // A sub-mesh's box covers only the vertices it references; an unreferenced one widens the mesh's box only.
    const Vector3f five[] = {{10, 10, 0}, {12, 10, 0}, {12, 14, 0}, {10, 14, 0}, {-10, 0, 0}};
    mesh->SetVertices(five, 5);
    EXPECT_EQ(mesh->GetBounds().m_Center, (Vector3f{1, 7, 0}));
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Center, (Vector3f{11, 12, 0}));

    Mesh* empty = NewMesh();
    empty->RecalculateBounds();
    EXPECT_EQ(empty->GetBounds().m_Extent, Vector3f());
}

TEST_F(MeshTest, SharedEdgeNormalsAreTheAreaWeightedSum)
{
    Mesh* mesh = NewMesh();
    // Triangle (0 1 2) lies in z = 0 with twice the area of triangle (0 3 1), which lies in y = 0.
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}};
    const int32_t triangles[] = {0, 1, 2, 1, 0, 3};
    mesh->SetVertices(positions, 5);
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
    mesh->RecalculateNormals();
    ASSERT_NE((mesh->GetChannelMask() & kNormal), 0u);
    const float s = 1.0f / std::sqrt(5.0f);
    ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, 0), {0, s, 2 * s}, "shared 0");
    ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, 1), {0, s, 2 * s}, "shared 1");
    ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, 2), {0, 0, 1}, "first only");
    ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, 3), {0, 1, 0}, "second only");
    ExpectVectorNear(Element<Vector3f>(*mesh, kShaderChannelNormal, 4), {0, 0, 0}, "unreferenced");
}

// [SECTION] MESSAGES AND USERS

TEST_F(MeshTest, EachOperationSendsExactlyItsMessagesAndNotifications)
{
    const std::vector<Vector3f> four(4, Vector3f{1, 1, 1});
    const std::vector<Vector3f> five(5, Vector3f{1, 1, 1});
    const std::vector<Vector2f> wrong(3);
    const int32_t triangles[] = {0, 1, 2};
    const int32_t bad[] = {0, 1, 9};
    const struct
    {
        const char* name;
        std::function<void(Mesh&)> operation;
        MeshMessageCounts expected;
    } cases[] = {
        {"vertices, same count", [&](Mesh& m) { m.SetVertices(four.data(), 4); }, {1, 0, 0, 0, 0}},
        {"vertices, new count", [&](Mesh& m) { m.SetVertices(five.data(), 5); }, {1, 1, 0, 1, 0}},
        {"normals", [&](Mesh& m) { m.SetNormals(four.data(), 4); }, {1, 0, 0, 0, 0}},
        {"uv2", [&](Mesh& m) { m.SetUv(1, reinterpret_cast<const Vector2f*>(four.data()), 4); }, {1, 0, 0, 0, 0}},
        {"uv refused", [&](Mesh& m) { m.SetUv(0, wrong.data(), 3); }, {0, 0, 0, 0, 0}},
        {"triangles", [&](Mesh& m) { m.SetTriangles(triangles, 3, 0); }, {1, 1, 0, 1, 0}},
        {"triangles refused", [&](Mesh& m) { m.SetTriangles(bad, 3, 0); }, {0, 0, 0, 0, 0}},
        {"indices without bounds", [&](Mesh& m) { m.SetIndices(triangles, 3, 0, 0, kMeshIndicesNoBounds); },
         {1, 0, 0, 0, 0}},
        {"recalculate bounds", [&](Mesh& m) { m.RecalculateBounds(); }, {0, 1, 0, 1, 0}},
        {"set bounds", [&](Mesh& m) { m.SetBounds(AABB()); }, {0, 1, 0, 1, 0}},
        {"recalculate normals", [&](Mesh& m) { m.RecalculateNormals(); }, {1, 0, 0, 0, 0}},
        {"clear", [&](Mesh& m) { m.Clear(true); }, {1, 0, 0, 0, 0}},
        {"more sub-meshes, notify", [&](Mesh& m) { m.SetSubMeshCount(3, true); }, {0, 1, 0, 1, 0}},
        {"more sub-meshes, quietly", [&](Mesh& m) { m.SetSubMeshCount(3, false); }, {0, 0, 0, 0, 0}},
        {"release", [&](Mesh& m) { m.FreeMainThreadResources(); }, {0, 0, 1, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = NewQuad();
        MeshMessageReceiver* receiver = NewReceiver(*mesh);
        CountingMeshUser user;
        mesh->GetUsers().Add(user.node);
        {
            LogCapture quiet;
            c.operation(*mesh);
        }
        MeshMessageCounts got = receiver->counts;
        got.changed = user.changed;
        got.destroyed = user.destroyed;
        EXPECT_EQ(got, c.expected);
        for (size_t i = 0; i < receiver->dataKinds.size(); ++i)
        {
            EXPECT_EQ(receiver->dataKinds[i], ClassIDs::Mesh);
            EXPECT_EQ(receiver->dataObjects[i], mesh);
        }
    }
}

TEST_F(MeshTest, DestroyingTheMeshTellsUsersAndReceiversOnceAndUnlinksThem)
{
    Mesh* mesh = NewQuad();
    MeshMessageReceiver* receiver = NewReceiver(*mesh);
    CountingMeshUser user;
    mesh->GetUsers().Add(user.node);
    mesh->FreeMainThreadResources();
    DeleteObjectNow(mesh);
    EXPECT_EQ(receiver->counts.deleted, 1);
    EXPECT_EQ(user.destroyed, 1);
    EXPECT_FALSE(user.node.IsLinked());
    EXPECT_FALSE(receiver->node.IsLinked());

    // Without the release step the destructor still tells them.
    Mesh* other = NewQuad();
    MeshMessageReceiver* otherReceiver = NewReceiver(*other);
    CountingMeshUser otherUser;
    other->GetUsers().Add(otherUser.node);
    DeleteObjectNow(other);
    EXPECT_EQ(otherReceiver->counts.deleted, 1);
    EXPECT_EQ(otherUser.destroyed, 1);
    EXPECT_FALSE(otherReceiver->node.IsLinked());
}

TEST_F(MeshTest, AReceiverDestroyedByAnEarlierOneIsSkipped)
{
    Mesh* mesh = NewQuad();
    MeshMessageReceiver* first = NewReceiver(*mesh);
    MeshMessageReceiver* second = NewReceiver(*mesh);
    MeshMessageReceiver* third = NewReceiver(*mesh);
    const InstanceID secondID = second->GetInstanceID();
    first->destroyOnMessage = secondID;
    const std::vector<Vector3f> four(4);
    mesh->SetNormals(four.data(), 4);
    EXPECT_EQ(FindLoadedObject(secondID), nullptr);
    EXPECT_EQ(first->counts.modified, 1);
    EXPECT_EQ(third->counts.modified, 1);
}

TEST(ObjectUserList, NotifyToleratesUsersLeavingDuringTheWalk)
{
    struct Leaver : ObjectUser
    {
        ObjectUserNode node{this};
        ObjectUserNode* unlinkOnCall = nullptr;
        int calls = 0;
        void OnAssetDeleted() override { OnAssetChanged(); }
        void OnAssetChanged() override
        {
            ++calls;
            if (unlinkOnCall != nullptr)
                unlinkOnCall->Unlink();
        }
    };
    ObjectUserList list;
    Leaver a, b, c;
    list.Add(a.node);
    list.Add(b.node);
    list.Add(c.node);
    a.unlinkOnCall = &b.node;   // a takes b out before b's turn
    c.unlinkOnCall = &c.node;   // c leaves in its own call
    list.Notify(kObjectUserChanged);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(list.Count(), 1);
    list.Notify(7);
    EXPECT_EQ(a.calls, 1);
    list.Notify(kObjectUserDestroyed);
    EXPECT_EQ(a.calls, 2);
    list.UnlinkAll();
    EXPECT_FALSE(a.node.IsLinked());
    EXPECT_TRUE(list.IsEmpty());
}

// [SECTION] CLEAR AND COPIES

TEST_F(MeshTest, ClearLeavesOneEmptySubMeshAndKeepsOrDropsTheLayout)
{
    for (bool keep : {true, false})
    {
        SCOPED_TRACE(keep);
        Mesh* mesh = NewQuad();
        mesh->Clear(keep);
        EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh->GetIndexCount(), 0u);
        EXPECT_EQ(mesh->GetVertexCount(), 0u);
        EXPECT_EQ(mesh->GetChannelMask(), keep ? (kPosition | kUv) : 0u);
    }
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndRenormalisesDirections)
{
    Mesh* source = NewQuad();
    const std::vector<Vector3f> normals(4, Vector3f{1, 1, 0});
    source->SetNormals(normals.data(), normals.size());
    Mesh* copy = NewMesh();
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f{2, 1, 1});
    matrix.m_Data[12] = 10;   // translate x by 10
    copy->CopyTransformed(*source, matrix);
    ASSERT_EQ(copy->GetVertexCount(), 4u);
    EXPECT_EQ(copy->GetChannelMask(), source->GetChannelMask());
    ExpectVectorNear(Positions(*copy)[2], {12, 1, 0}, "position");
    // The inverse transpose halves x before the normal is made unit length again.
    const float s = 1.0f / std::sqrt(1.25f);
    ExpectVectorNear(Element<Vector3f>(*copy, kShaderChannelNormal, 0), {0.5f * s, s, 0}, "normal");
    EXPECT_EQ(Element<Vector2f>(*copy, kShaderChannelTexCoord0, 2).y, 1.0f);
    EXPECT_EQ(Triangles(*copy), Triangles(*source));
    // The bounds come over as they were.
    EXPECT_EQ(copy->GetBounds().m_Center, source->GetBounds().m_Center);
}

// [SECTION] PHYSICS AND SORT IDS

namespace
{
class RecordingPhysics : public IPhysics
{
public:
    void* CreateCookedMesh(bool convex, MemoryStream& stream) override
    {
        calls.push_back(std::string("CreateCookedMesh ") + (convex ? "convex" : "triangles"));
        (void)stream;
        return convex ? &convexMesh : &triangleMesh;
    }
    void ReleaseTriangleMesh(void* kitMesh) override
    {
        calls.push_back(kitMesh == &triangleMesh ? "ReleaseTriangleMesh" : "ReleaseTriangleMesh ?");
    }
    void ReleaseConvexMesh(void* kitMesh) override
    {
        calls.push_back(kitMesh == &convexMesh ? "ReleaseConvexMesh" : "ReleaseConvexMesh ?");
    }
    void* CreateMeshFromMesh(Mesh&, bool convex, const Matrix4x4f&, int32_t) override
    {
        calls.push_back(std::string("CreateMeshFromMesh ") + (convex ? "convex" : "triangles"));
        return convex ? &convexMesh : &triangleMesh;
    }
    MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) override
    {
        calls.push_back(std::string("CookMeshToNewStream ") + (convex ? "convex " : "triangles ") +
                        std::to_string(mesh.GetVertexCount()));
        return reinterpret_cast<MemoryStream*>(&streamBytes[convex ? 1 : 0]);
    }
    void DeleteStream(MemoryStream* stream) override
    {
        if (stream != nullptr)
            calls.push_back("DeleteStream");
    }
    std::vector<std::string> calls;
    int triangleMesh = 0;
    int convexMesh = 0;
    char streamBytes[2] = {};
};
} // namespace

TEST_F(MeshTest, CookingGoesThroughThePhysicsSlotsAndNothingWithoutAModule)
{
    Mesh* plain = NewQuad();
    plain->m_MeshUsageFlags = 3;
    plain->OnAfterLoadThreaded();
    plain->OnAfterLoad(2);
    EXPECT_FALSE(plain->GetPhysicsData().HasShape());
    EXPECT_EQ(plain->GetSharedTriangleMesh(), nullptr);

    RecordingPhysics physics;
    SetPhysicsInterface(&physics);
    Mesh* mesh = NewQuad();
    mesh->m_MeshUsageFlags = 2;
    mesh->OnAfterLoadThreaded();
    mesh->OnAfterLoad(3);
    EXPECT_FALSE(mesh->GetPhysicsData().dirty);
    EXPECT_EQ(mesh->GetSharedTriangleMesh(), &physics.triangleMesh);
    EXPECT_EQ(mesh->GetSharedConvexMesh(), &physics.convexMesh);
    // Moving a vertex makes the shapes stale.
    const std::vector<Vector3f> four(4);
    mesh->SetVertices(four.data(), 4);
    EXPECT_TRUE(mesh->GetPhysicsData().dirty);
    mesh->FreeMainThreadResources();
    EXPECT_EQ(physics.calls,
              (std::vector<std::string>{"CookMeshToNewStream triangles 4", "CreateCookedMesh triangles", "DeleteStream",
                                        "CreateMeshFromMesh convex", "ReleaseTriangleMesh", "ReleaseConvexMesh"}));
    EXPECT_FALSE(mesh->GetPhysicsData().HasShape());
    SetPhysicsInterface(nullptr);
}

TEST_F(MeshTest, SortIDsAreHandedOutOnLoadAndTheLastReturnedComesBackFirst)
{
    Mesh* a = NewQuad();
    Mesh* b = NewQuad();
    a->OnAfterLoad(0);
    b->OnAfterLoad(0);
    EXPECT_NE(a->GetSortID(), 0u);
    EXPECT_NE(b->GetSortID(), 0u);
    EXPECT_NE(a->GetSortID(), b->GetSortID());
    const uint32_t first = a->GetSortID();
    a->OnAfterLoad(0);
    EXPECT_EQ(a->GetSortID(), first);
    a->FreeMainThreadResources();
    DeleteObjectNow(a);
    Mesh* c = NewQuad();
    c->OnAfterLoad(0);
    EXPECT_EQ(c->GetSortID(), first);
}
