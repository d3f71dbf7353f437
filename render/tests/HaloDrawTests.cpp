// Tests of drawing halos on a recording device: the strip in the device's dynamic buffer (vertex order, near fade,
// culling mask, the cap), and none for a camera rendered with a replacement shader.
#include "render/HaloManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/tests/EffectDrawFixture.h"

namespace
{
class HaloDrawTest : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        ASSERT_NE(PublishShader("Hidden/Internal-Halo"), nullptr);
        halos = static_cast<HaloManager*>(
            Object::CreateFromClassID(ClassIDs::HaloManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetManagerContext().SetManager(kHaloManagerSlot, halos);
        halos->OnAfterLoad(0);
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
    }
    // A halo of radius 1 at (x, y) and `depth` in front of the camera (which stands at z = -10).
    void AddHalo(float x, float y, float depth, PackedColorRGBA color, uint32_t layer = 0)
    {
        halos->UpdateHalo(halos->AddHalo(), color, 1u << layer, Vector3f(x, y, depth - 10.0f), 1.0f);
    }
    HaloVertex VertexAt(uint32_t index) const
    {
        HaloVertex vertex;
        std::memcpy(&vertex, device->dynamic.vertices.data() + index * sizeof(HaloVertex), sizeof(HaloVertex));
        return vertex;
    }

    HaloManager* halos = nullptr;
};
} // namespace

TEST_F(HaloDrawTest, StripHoldsTheDrawnHalosInOrderFadedNearTheCamera)
{
    const PackedColorRGBA color(255, 128, 64, 255);
    AddHalo(1, 2, 2, color);            // 2r in front: full colour
    AddHalo(0, 0, 1, color);            // exactly r in front: the channels times 1/256
    AddHalo(0, 0, 0.5f, color);         // nearer than r: not drawn
    AddHalo(0, 0, 5, color, 3);         // on a layer outside the culling mask
    AddHalo(-1, 0, 1.5f, color);        // 1.5 r: k = 255 x 1.5 - 255 + 0.5 = 128, channels times 129 / 256
    camera->SetCullingMask(~(1u << 3));
    CullResults cull;
    halos->RenderHalos(&cull);

    const MemoryDynamicVBO& dynamic = device->dynamic;
    ASSERT_EQ(dynamic.draws, 1);
    EXPECT_EQ(dynamic.mode, kDynamicTriangleStrip);
    EXPECT_EQ(dynamic.stride, sizeof(HaloVertex));
    ASSERT_EQ(dynamic.releasedVertices, 3u * 21u);

    // The first halo in camera space: centre (1, 2, -2), raised a third of r; the rim at depth -2 from the left
    // point counter-clockwise round to the left point again, each after the centre.
    const struct
    {
        uint32_t vertex;
        float x, y, z, u, v;
    } strip[] = {
        {0, 1, 2, -2 + 0.333f, 0.5f, 0.5f}, {1, 1, 2, -2 + 0.333f, 0.5f, 0.5f}, {2, 0, 2, -2, 0, 0.5f},
        {4, 0, 1, -2, 0, 0},                {6, 1, 1, -2, 0.5f, 0},            {8, 2, 1, -2, 1, 0},
        {10, 2, 2, -2, 1, 0.5f},            {12, 2, 3, -2, 1, 1},              {14, 1, 3, -2, 0.5f, 1},
        {16, 0, 3, -2, 0, 1},               {18, 0, 2, -2, 0, 0.5f},           {19, 1, 2, -2 + 0.333f, 0.5f, 0.5f},
        {20, 1, 2, -2 + 0.333f, 0.5f, 0.5f},
    };
    for (const auto& s : strip)
    {
        const HaloVertex vertex = VertexAt(s.vertex);
        SCOPED_TRACE(s.vertex);
        EXPECT_NEAR(vertex.position.x, s.x, 1e-5f);
        EXPECT_NEAR(vertex.position.y, s.y, 1e-5f);
        EXPECT_NEAR(vertex.position.z, s.z, 1e-5f);
        EXPECT_EQ(vertex.u, s.u);
        EXPECT_EQ(vertex.v, s.v);
        EXPECT_EQ(vertex.color, color);
    }
    EXPECT_EQ(VertexAt(21).color, PackedColorRGBA(0, 0, 0, 0)) << "255 / 256 truncates to 0";
    EXPECT_NEAR(VertexAt(21).position.z, -1 + 0.333f, 1e-5f);
    // 255 x 129 >> 8 = 128, 128 x 129 >> 8 = 64, 64 x 129 >> 8 = 32.
    EXPECT_EQ(VertexAt(42).color, PackedColorRGBA(128, 64, 32, 128));
    EXPECT_NEAR(VertexAt(42).position.x, -1.0f, 1e-5f);
}

TEST_F(HaloDrawTest, OnlyTheFirst3120HalosReachTheStrip)
{
    for (int i = 0; i < HaloManager::kMaxHalos + 1; ++i)
        AddHalo(0, 0, 5, PackedColorRGBA(10, 20, 30, 255));
    // The last one stands out: it would be the 3121st.
    halos->UpdateHalo(halos->GetEntries().back().id, PackedColorRGBA(200, 0, 0, 255), 1, Vector3f(3, 0, -5), 1.0f);
    CullResults cull;
    halos->RenderHalos(&cull);
    const MemoryDynamicVBO& dynamic = device->dynamic;
    EXPECT_EQ(dynamic.releasedVertices, 3120u * 21u);
    EXPECT_EQ(dynamic.vertices.size(), 3120u * 21u * sizeof(HaloVertex));
    for (uint32_t vertex = 0; vertex < 3120u * 21u; vertex += 21u * 97u)
        EXPECT_EQ(VertexAt(vertex).color, PackedColorRGBA(10, 20, 30, 255)) << vertex;
}

TEST_F(HaloDrawTest, ReplacementShaderCameraDrawsNoHalos)
{
    AddHalo(1, 2, 5, PackedColorRGBA(255, 255, 255, 255));
    Shader* replacement = PublishShader("Tests/Replacement");
    CullResults cull;
    cull.replacementShader = replacement;
    halos->RenderHalos(&cull);
    EXPECT_EQ(device->dynamic.chunks, 0);

    // Through the camera's render: the halo's queue runs with the scene, and not for a replacement shader.
    NewRenderer(NewQuad(), Vector3f(0, 0, 3))->StoreMaterialSlot(PPtr<Material>(NewMaterial(2000)->GetInstanceID()), 0);
    Renderer::FlushPendingSceneRegistrations();
    RenderCamera();
    EXPECT_EQ(device->dynamic.draws, 1);
    EXPECT_EQ(device->dynamic.releasedVertices, 21u);
    RenderCamera(replacement);
    EXPECT_EQ(device->dynamic.draws, 1);
}
