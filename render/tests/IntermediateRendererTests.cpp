// Tests of intermediate renderers: sub-mesh and layer repair, the bounds they start with, a mesh destroyed before
// its renderer, truncation of their lists, per-draw properties, and pool blocks reused from frame to frame.
#include "render/IntermediateRenderer.h"

#include <string>
#include <vector>

#include "core/BlockPool.h"
#include "gfx/VertexChannelBindings.h"
#include "render/CullingScene.h"
#include "render/tests/MeshTestSupport.h"

namespace
{
class IntermediateRendererTest : public MeshTest
{
protected:
    // Two sub-meshes of one triangle each, over vertices 0-2 and 3-5.
    Mesh* TwoSubMeshes()
    {
        Mesh* mesh = NewMesh();
        std::vector<Vector3f> vertices(6);
        for (int i = 0; i < 6; ++i)
            vertices[i] = Vector3f(static_cast<float>(i), static_cast<float>(i % 2), 0);
        mesh->SetVertices(vertices.data(), vertices.size());
        mesh->SetSubMeshCount(2, false);
        for (int32_t s = 0; s < 2; ++s)
        {
            const int32_t triangle[] = {3 * s, 3 * s + 1, 3 * s + 2};
            EXPECT_TRUE(mesh->SetTriangles(triangle, 3, static_cast<uint32_t>(s)));
        }
        return mesh;
    }
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        for (const std::string& call : device->Calls())
            if (call.rfind("DrawVBO", 0) == 0 || call.rfind("SetMaterialProperties", 0) == 0)
                draws.push_back(call);
        return draws;
    }
    static VertexChannelBindings Positions()
    {
        VertexChannelBindings bindings;
        bindings.Bind(kShaderChannelVertex, 0);
        return bindings;
    }
    static IntermediateRendererList& SceneList() { return GetCullingScene().GetIntermediateRenderers(); }
    static MeshIntermediateRenderer* Draw(Mesh* mesh, int32_t subMesh, IntermediateRendererList* list = nullptr)
    {
        MeshIntermediateRendererDesc desc;
        desc.mesh = mesh;
        desc.subMeshIndex = subMesh;
        desc.list = list;
        return MeshIntermediateRenderer::Create(desc);
    }
};
} // namespace

TEST_F(IntermediateRendererTest, ASubMeshIndexOutsideTheMeshDrawsSubMeshZero)
{
    Mesh* mesh = TwoSubMeshes();
    const struct
    {
        int32_t requested;
        int32_t drawn;
        const char* draw;
    } cases[] = {
        {5, 0, "DrawVBO 0 3 0 0 3"},
        {-1, 0, "DrawVBO 0 3 0 0 3"},
        {2, 0, "DrawVBO 0 3 0 0 3"},
        {1, 1, "DrawVBO 6 3 0 3 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        MeshIntermediateRenderer* renderer = Draw(mesh, c.requested);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetSubsetIndex(0), c.drawn);
        device->ClearCalls();
        renderer->Render(renderer->GetSubsetIndex(0), Positions());
        EXPECT_EQ(Draws(), std::vector<std::string>{c.draw});
    }
    EXPECT_EQ(SceneList().Size(), 4u);
}

TEST_F(IntermediateRendererTest, ARendererStartsVisibleWithItsWorldBoundsAndASafeLayer)
{
    Mesh* mesh = TwoSubMeshes();
    MeshIntermediateRendererDesc desc;
    desc.mesh = mesh;
    desc.matrix.SetTranslate(Vector3f(10, 0, 0));
    desc.layer = 40;
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(desc);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->IsVisibleInScene());
    EXPECT_FALSE(renderer->IsTransformDirty());
    EXPECT_FALSE(renderer->IsBoundsDirty());
    EXPECT_EQ(renderer->GetLayer(), 0);
    EXPECT_EQ(renderer->GetLayerMask(), 1u);
    EXPECT_EQ(renderer->GetRendererKind(), kRendererIntermediate);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    const AABB expected = TransformAABB(mesh->GetBounds(), desc.matrix);
    ASSERT_EQ(SceneList().Size(), 1u);
    EXPECT_EQ(SceneList().GetNodes()[0].renderer, static_cast<BaseRenderer*>(renderer));
    EXPECT_EQ(SceneList().GetNodes()[0].lodGroupIndex, -1);
    const AABB& listed = SceneList().GetBounds()[0];
    EXPECT_FLOAT_EQ(listed.m_Center.x, expected.m_Center.x);
    EXPECT_FLOAT_EQ(listed.m_Extent.x, expected.m_Extent.x);
    EXPECT_FLOAT_EQ(listed.m_Center.x, 12.5f);

    // A uniformly scaled matrix keeps its scale; the renderer reports its inverse.
    desc.matrix.SetScale(Vector3f(4, 4, 4));
    desc.layer = 31;
    MeshIntermediateRenderer* scaled = MeshIntermediateRenderer::Create(desc);
    EXPECT_EQ(scaled->GetTransformKind(), 1);
    EXPECT_FLOAT_EQ(scaled->GetInverseScale(), 0.25f);
    EXPECT_EQ(scaled->GetLayer(), 31);
}

TEST_F(IntermediateRendererTest, AMeshDestroyedFirstLeavesARendererThatDrawsNothingAndStillFreesItsBlock)
{
    Mesh* mesh = TwoSubMeshes();
    MeshIntermediateRenderer* renderer = Draw(mesh, 1);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(mesh->GetUsers().Count(), 1);
    mesh->FreeMainThreadResources();
    DeleteObjectNow(mesh);
    EXPECT_EQ(renderer->GetMesh(), nullptr);
    device->ClearCalls();
    renderer->Render(renderer->GetSubsetIndex(0), Positions());
    EXPECT_TRUE(Draws().empty());

    // The freed block is the next one handed out.
    SceneList().Clear();
    EXPECT_EQ(SceneList().Size(), 0u);
    MeshIntermediateRenderer* next = Draw(nullptr, 0);
    EXPECT_EQ(static_cast<void*>(next), static_cast<void*>(renderer));
    EXPECT_EQ(next->GetMesh(), nullptr);
}

TEST_F(IntermediateRendererTest, TruncatingAListToThreeDestroysOnlyTheRenderersFromTheFourthOn)
{
    Mesh* mesh = TwoSubMeshes();
    IntermediateRendererList cameraList;
    std::vector<MeshIntermediateRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(Draw(mesh, 0, &cameraList));
    EXPECT_EQ(SceneList().Size(), 0u);
    ASSERT_EQ(cameraList.Size(), 5u);
    EXPECT_EQ(mesh->GetUsers().Count(), 5);
    const uint64_t capacity = cameraList.GetNodes().Capacity();

    cameraList.Truncate(3);
    EXPECT_EQ(cameraList.Size(), 3u);
    EXPECT_EQ(cameraList.GetBounds().Size(), 3u);
    // The destroyed ones left the mesh's users; the others stay.
    EXPECT_EQ(mesh->GetUsers().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cameraList.GetNodes()[i].renderer, static_cast<BaseRenderer*>(renderers[i]));
    EXPECT_EQ(cameraList.GetNodes().Capacity(), capacity);
}

TEST_F(IntermediateRendererTest, PerDrawPropertiesReachTheDeviceBeforeTheDraw)
{
    Mesh* mesh = TwoSubMeshes();
    MeshIntermediateRenderer* plain = Draw(mesh, 0);
    MeshIntermediateRenderer* tinted = Draw(mesh, 0);
    tinted->EditProperties().SetFloat(FastPropertyName("_Gloss"), 0.5f);
    tinted->UpdateCustomPropertiesHash();
    EXPECT_NE(tinted->GetCustomPropertiesHash(), 0u);

    device->ClearCalls();
    plain->Render(0, Positions());
    tinted->Render(0, Positions());
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawVBO 0 3 0 0 3", "SetMaterialProperties", "DrawVBO 0 3 0 0 3"}));
}

TEST_F(IntermediateRendererTest, TenThousandRenderersAFrameComeFromBubblesThatAreReused)
{
    BlockPool* pool = GetMeshIntermediateRendererPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetBubbleSize(), 65536);
    EXPECT_GE(pool->GetBlockSize(), sizeof(MeshIntermediateRendererWithDistanceSortingOrder));
    EXPECT_EQ(GetMeshIntermediateRendererWithDistanceSortingOrderPool()->GetBlockSize(), pool->GetBlockSize());
    Mesh* mesh = TwoSubMeshes();
    const uint64_t perBubble = static_cast<uint64_t>(pool->GetBlocksPerBubble());
    ASSERT_GT(perBubble, 1u);
    const uint64_t bubbles = (10000 + perBubble - 1) / perBubble;
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        for (int i = 0; i < 10000; ++i)
            ASSERT_NE(Draw(mesh, 0), nullptr);
        // Every renderer of every frame sits in the same few bubbles.
        EXPECT_EQ(pool->GetBubbleCount(), bubbles);
        GetCullingScene().ClearIntermediateRenderers();
        EXPECT_EQ(mesh->GetUsers().Count(), 0);
    }
}

TEST_F(IntermediateRendererTest, TheDistanceVariantKeepsItsSortingOrderAndItsOwnPool)
{
    Mesh* mesh = TwoSubMeshes();
    MeshIntermediateRendererDesc desc;
    desc.mesh = mesh;
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        MeshIntermediateRendererWithDistanceSortingOrder::Create(desc, -7);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetDistanceSortOrder(), -7);
    EXPECT_EQ(GetMeshIntermediateRendererWithDistanceSortingOrderPool()->GetBubbleCount(), 1u);
    EXPECT_EQ(GetMeshIntermediateRendererPool()->GetBubbleCount(), 0u);
    SceneList().Clear();
    EXPECT_EQ(Draw(mesh, 0)->GetDistanceSortOrder(), 0);
}
