// Pixels of skinned mesh renderers on Mesa through both OpenGL ES devices, drawn by the test camera after the
// frame's skinning pass: a quad whose right edge follows a bone moved by (0.5, 0, 0) draws stretched to it, on the
// ES3 device with GPU skinning through transform feedback too (the same pixels, no CPU job); a quad that has only
// a blend shape draws its target at weight 100; a mesh with neither logs at every draw and draws nothing.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/VBO.h"
#include "object/DestroyObject.h"
#include "persistence/PlayerSettings.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/tests/RendererPixelsFixture.h"

namespace
{
const std::array<int, 3> kRed = {255, 0, 0};
const std::array<int, 3> kBlue = {0, 0, 255};

// The renderer fixture with the player settings (for gpuSkinning) and a red material.
class SkinnedPixelsTest : public RendererPixelsTest
{
protected:
    void SetUp() override
    {
        RendererPixelsTest::SetUp();
        if (HasFatalFailure())
            return;
        settings = std::make_unique<PlayerSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kPlayerSettingsSlot, settings.get());
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
        settings.reset();
        // Renderers and meshes give their device buffers back as the base takes the objects down.
        RendererPixelsTest::TearDown();
    }

    // The quad x, y in -0.5..0.5; with bones, the left edge follows bone 0 and the right edge bone 1 (identity
    // bind poses).
    static Mesh* NewQuad(bool withBones)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const int32_t triangles[] = {0, 2, 1, 0, 3, 2};
        mesh->SetVertices(positions, 4);
        mesh->SetTriangles(triangles, 6, 0);
        if (withBones)
        {
            mesh->m_Skin.resize(4);
            for (size_t v = 0; v < 4; ++v)
            {
                mesh->m_Skin[v].weight[0] = 1.0f;
                mesh->m_Skin[v].boneIndex[0] = v == 1 || v == 2 ? 1 : 0;
            }
            mesh->m_BindPose.assign(2, Matrix4x4f());
        }
        mesh->RecalculateBounds();
        return mesh;
    }
    static Transform* NewBone(const char* name, const Vector3f& position)
    {
        Transform* bone = CreateGameObjectWithComponents(name, {"Transform"})->FindTransform();
        bone->SetLocalPosition(position);
        return bone;
    }
    SkinnedMeshRenderer* NewRenderer(Mesh* mesh, std::initializer_list<Transform*> bones)
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Skinned", {"Transform", "SkinnedMeshRenderer"});
        auto* renderer =
            static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer));
        renderer->SetQuality(2);
        renderer->SetMesh(PPtr<Mesh>(mesh));
        SkinnedMeshRenderer::BoneArray boneArray;
        for (Transform* bone : bones)
            boneArray.push_back(PPtr<Transform>(bone));
        renderer->SetBones(boneArray);
        renderer->StoreMaterialSlot(PPtr<Material>(material), 0);
        // Takes the device's GPU skinning record when it has one.
        renderer->OnAfterLoad(0);
        renderer->BecameVisible();
        return renderer;
    }
    // The frame as the player runs it: the skinning pass, then the camera draws the renderer.
    void DrawFrame(SkinnedMeshRenderer& renderer)
    {
        const float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
        device->GetFrameStats().ResetCounters();
        SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
        TestCamera camera;
        camera.Begin();
        camera.RenderRenderer(renderer);
    }
    std::vector<uint8_t> ReadAll()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kTargetSize * kTargetSize * 4));
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        return pixels;
    }
    // Left edge at x -0.5 (column 8) kept by the still bone, right edge at 0.5 + 0.5 = 1 (column 32).
    void ExpectStretchedQuad()
    {
        ExpectPixel(4, 16, kBlue, "left of the quad");
        ExpectPixel(10, 16, kRed, "inside, near the still edge");
        ExpectPixel(20, 16, kRed, "inside, where the unskinned quad ended");
        ExpectPixel(29, 16, kRed, "inside, near the moved edge");
        ExpectPixel(29, 27, kBlue, "above the quad");
    }

    std::unique_ptr<PlayerSettings> settings;
};

TEST_P(SkinnedPixelsTest, AQuadOnTwoBonesDrawsStretchedToTheMovedBone)
{
    SkinnedMeshRenderer* renderer =
        NewRenderer(NewQuad(true), {NewBone("Still", Vector3f(0, 0, 0)), NewBone("Moved", Vector3f(0.5f, 0, 0))});
    LogCapture capture;
    DrawFrame(*renderer);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    EXPECT_EQ(device->GetFrameStats().cpuSkinnedMeshes, 1);
    EXPECT_EQ(device->GetFrameStats().gpuSkinnedMeshes, 0);
    ExpectStretchedQuad();
}

TEST_P(SkinnedPixelsTest, ABlendShapeOnlyQuadDrawsItsTargetAtWeightOneHundred)
{
    // One channel, one frame at full weight 100, moving every vertex by (0.5, 0, 0).
    Mesh* mesh = NewQuad(false);
    for (uint32_t v = 0; v < 4; ++v)
    {
        BlendShapeVertex vertex;
        vertex.vertex = Vector3f(0.5f, 0, 0);
        vertex.index = v;
        mesh->m_Shapes.vertices.push_back(vertex);
    }
    mesh->m_Shapes.shapes.push_back({0, 4, false, false});
    MeshBlendShapeChannel channel;
    channel.name = "slide";
    channel.frameIndex = 0;
    channel.frameCount = 1;
    mesh->m_Shapes.channels.push_back(channel);
    mesh->m_Shapes.fullWeights.push_back(100.0f);
    SkinnedMeshRenderer* renderer = NewRenderer(mesh, {});
    renderer->SetBlendShapeWeight(0, 100.0f);

    LogCapture capture;
    DrawFrame(*renderer);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    // The target spans x 0..1: columns 16 to 32.
    ExpectPixel(12, 16, kBlue, "where the base quad was");
    ExpectPixel(18, 16, kRed, "inside the target, left");
    ExpectPixel(29, 16, kRed, "inside the target, right");

    // At weight 50 half the offset applies: x -0.25..0.75, columns 12 to 28.
    renderer->SetBlendShapeWeight(0, 50.0f);
    DrawFrame(*renderer);
    ExpectPixel(10, 16, kBlue, "left of the half-way quad");
    ExpectPixel(14, 16, kRed, "inside the half-way quad");
    ExpectPixel(30, 16, kBlue, "right of the half-way quad");
}

TEST_P(SkinnedPixelsTest, AMeshWithNeitherBonesNorShapesLogsAtEachDrawAndDrawsNothing)
{
    SkinnedMeshRenderer* renderer = NewRenderer(NewQuad(false), {});
    LogCapture capture;
    DrawFrame(*renderer);
    DrawFrame(*renderer);
    EXPECT_EQ(capture.Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."), 2)
        << capture.All();
    EXPECT_EQ(renderer->GetVertexBuffer(), nullptr);
    ExpectPixel(16, 16, kBlue, "where the quad would be");
}

INSTANTIATE_TEST_SUITE_P(BothDevices, SkinnedPixelsTest, ::testing::ValuesIn(kAPICases), APICaseName);

// The ES3 device skins through transform feedback when the player setting asks for it: no CPU job, and the same
// pixels as the CPU path of the same frame.
class GPUSkinnedPixelsTest : public SkinnedPixelsTest
{
};

TEST_P(GPUSkinnedPixelsTest, TransformFeedbackDrawsTheSamePixelsAsTheCPUWithNoCPUJob)
{
    Transform* still = NewBone("Still", Vector3f(0, 0, 0));
    Transform* moved = NewBone("Moved", Vector3f(0.5f, 0, 0));
    SkinnedMeshRenderer* cpuRenderer = NewRenderer(NewQuad(true), {still, moved});
    DrawFrame(*cpuRenderer);
    ASSERT_EQ(device->GetFrameStats().cpuSkinnedMeshes, 1);
    const std::vector<uint8_t> cpuPixels = ReadAll();
    DestroyGameObjectHierarchy(*cpuRenderer->GetGameObjectPtr());

    settings->gpuSkinning = true;
    SkinnedMeshRenderer* gpuRenderer = NewRenderer(NewQuad(true), {still, moved});
    LogCapture capture;
    DrawFrame(*gpuRenderer);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    EXPECT_EQ(device->GetFrameStats().cpuSkinnedMeshes, 0);
    EXPECT_EQ(device->GetFrameStats().gpuSkinnedMeshes, 1);
    ASSERT_NE(gpuRenderer->GetVertexBuffer(), nullptr);
    EXPECT_EQ(gpuRenderer->GetVertexBuffer()->GetStreamMode(0), kStreamModeStatic);
    ExpectStretchedQuad();
    const std::vector<uint8_t> gpuPixels = ReadAll();
    ASSERT_EQ(gpuPixels.size(), cpuPixels.size());
    int differing = 0;
    for (size_t i = 0; i < gpuPixels.size(); ++i)
        if (std::abs(static_cast<int>(gpuPixels[i]) - static_cast<int>(cpuPixels[i])) > 2)
            ++differing;
    EXPECT_EQ(differing, 0);

    // The next frame with the bone back in place: the quad follows it on the GPU again.
    moved->SetLocalPosition(Vector3f(0, 0, 0));
    DrawFrame(*gpuRenderer);
    EXPECT_EQ(device->GetFrameStats().gpuSkinnedMeshes, 1);
    ExpectPixel(20, 16, kRed, "inside the unmoved quad");
    ExpectPixel(26, 16, kBlue, "right of the unmoved quad");
}

INSTANTIATE_TEST_SUITE_P(ES3, GPUSkinnedPixelsTest, ::testing::Values(kAPICases[1]), APICaseName);
} // namespace
