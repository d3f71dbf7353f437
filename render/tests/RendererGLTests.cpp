// Pixels of intermediate renderers on Mesa through both OpenGL ES devices: a quad mesh drawn with a "_Color"
// material through the test camera lands where its matrix puts it in the material's colour (or the colour of its
// per-draw properties), and a renderer's property block copies the values a pass reads into a material. Mesh
// renderers: three quads of one material handed to RenderBatcher as one run draw in one draw call (three with
// dynamic batching off, same pixels), and a quad on a non-uniformly scaled transform covers its scaled rectangle.
#include "render/tests/PixelCameraSupport.h"
#include "render/tests/RendererPixelsFixture.h"

namespace
{
TEST_P(RendererPixelsTest, AnIntermediateQuadDrawsTheMaterialsColourWhereItsMatrixPutsIt)
{
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
    // One quad on the right half in the material's colour; one on the left whose per-draw colour wins.
    ASSERT_NE(DrawQuadAt(0.5f), nullptr);
    MeshIntermediateRenderer* tinted = DrawQuadAt(-0.5f);
    ASSERT_NE(tinted, nullptr);
    tinted->EditProperties().SetVector(FastPropertyName("_Color"), Vector4f(1, 0, 0, 1));
    tinted->UpdateCustomPropertiesHash();

    const float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
    LogCapture capture;
    TestCamera camera;
    EXPECT_EQ(camera.Render(GetCullingScene().GetIntermediateRenderers()), 2);
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();

    ExpectPixel(24, 16, {51, 153, 102}, "right quad");
    ExpectPixel(8, 16, {255, 0, 0}, "left quad");
    ExpectPixel(24, 2, {0, 0, 255}, "below the right quad");
    ExpectPixel(8, 30, {0, 0, 255}, "above the left quad");
    // The material itself kept its colour: the per-draw values served one draw.
    const ColorRGBAf kept = material->GetColor(FastPropertyName("_Color"));
    EXPECT_NEAR(kept.r, 0.2f, 1e-4f);

    // Cleared after the frame, nothing is drawn any more.
    GetCullingScene().ClearIntermediateRenderers();
    device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
    EXPECT_EQ(camera.Render(GetCullingScene().GetIntermediateRenderers()), 0);
    ExpectPixel(24, 16, {0, 0, 255}, "after the clear");
}

TEST_P(RendererPixelsTest, APropertyBlockCopiesWhatThePassReadsIntoTheMaterialByShape)
{
    MeshIntermediateRenderer* renderer = DrawQuadAt(0.0f);
    ASSERT_NE(renderer, nullptr);
    const FastPropertyName color("_Color"), gloss("_Gloss"), matrixName("_Mat"), unused("_Unused");
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CustomPropertyBlock& block = renderer->EditProperties();
    block.SetVector(color, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    block.SetFloat(gloss, 0.75f);
    block.AddMatrix(matrixName, matrix);
    block.SetFloat(unused, 9.0f);
    renderer->UpdateCustomPropertiesHash();

    Shader* shader = material->GetShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->GetIntShader(), nullptr);
    renderer->ApplyPropertiesToMaterial(*material, *shader->GetIntShader(), 0);

    const ColorRGBAf applied = material->GetColor(color);
    EXPECT_NEAR(applied.r, 0.1f, 1e-5f);
    EXPECT_NEAR(applied.a, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(material->GetFloat(gloss), 0.75f);
    int32_t count = 0;
    const float* stored = material->GetPropertySheet()->FindArray(matrixName, count);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(std::vector<float>(stored, stored + 16), std::vector<float>(matrix, matrix + 16));
    // A value the pass does not read stays out of the material.
    EXPECT_FALSE(material->HasProperty(unused));

    // The applied values draw: colour times gloss.
    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
    renderer->EditProperties().Clear();
    TestCamera camera;
    camera.Render(GetCullingScene().GetIntermediateRenderers());
    ExpectPixel(16, 16, {19, 38, 57}, "applied colour");
}

INSTANTIATE_TEST_SUITE_P(BothDevices, RendererPixelsTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });
class MeshRendererPixelsTest : public RendererPixelsTest
{
protected:
    void SetUp() override
    {
        RendererPixelsTest::SetUp();
        if (HasFatalFailure())
            return;
        settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        GetManagerContext().SetManager(kBuildSettingsSlot, settings.get());
        material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        settings.reset();
        // Scaled copies give their device buffers back while the device is there.
        std::vector<Object*> meshes;
        FindObjectsOfClass(ClassIDs::Mesh, &meshes, true);
        for (Object* mesh : meshes)
            if (mesh != quad)
                DeleteObjectNow(mesh);
        RendererPixelsTest::TearDown();
    }

    // The unit quad scaled to 0.4 (times the extra scale) at the position, through filter and renderer.
    BaseRenderer* QuadAt(const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = CreateGameObjectWithComponents("Quad", {"Transform", "MeshFilter", "MeshRenderer"});
        gameObject->FindTransform()->SetLocalPosition(position);
        gameObject->FindTransform()->SetLocalScale(Vector3f(0.4f * scale.x, 0.4f * scale.y, 0.4f * scale.z));
        static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
            ->SetSharedMesh(PPtr<Mesh>(quad->GetInstanceID()));
        auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshRenderer));
        renderer->StoreMaterialSlot(PPtr<Material>(material), 0);
        return renderer;
    }
    void ClearToBlue()
    {
        const float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, clearColor, 1.0f, 0);
    }

    std::unique_ptr<BuildSettings> settings;
};

TEST_P(MeshRendererPixelsTest, ThreeQuadsOfOneMaterialDrawInOneCallAndInThreeWithBatchingOff)
{
    const std::vector<BaseRenderer*> renderers = {QuadAt(Vector3f(-0.6f, 0, 0)), QuadAt(Vector3f(0, 0, 0)),
                                                  QuadAt(Vector3f(0.6f, 0, 0))};
    TestCamera camera;
    for (bool batching : {true, false})
    {
        SCOPED_TRACE(batching ? "batching on" : "batching off");
        settings->enableDynamicBatching = batching;
        ClearToBlue();
        device->GetFrameStats().ResetCounters();
        LogCapture capture;
        camera.RenderBatched(renderers, *material);
        EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
        EXPECT_EQ(device->GetFrameStats().drawCalls, batching ? 1 : 3);
        ExpectPixel(6, 16, {255, 0, 0}, "left quad");
        ExpectPixel(16, 16, {255, 0, 0}, "middle quad");
        ExpectPixel(25, 16, {255, 0, 0}, "right quad");
        ExpectPixel(11, 16, {0, 0, 255}, "between the left and middle quads");
        ExpectPixel(16, 24, {0, 0, 255}, "above the middle quad");
    }
}

TEST_P(MeshRendererPixelsTest, ANonUniformlyScaledQuadCoversTheScaledRectangle)
{
    // 1.2 wide and 0.4 high around (0, 0.5): pixels 6.4 to 25.6 across, 21.6 to 27.2 up.
    BaseRenderer* wide = QuadAt(Vector3f(0, 0.5f, 0), Vector3f(3, 1, 1));
    TestCamera camera;
    ClearToBlue();
    camera.RenderBatched({wide}, *material);
    EXPECT_NE(static_cast<MeshRenderer*>(wide)->GetScaledMeshID(), 0);
    ExpectPixel(8, 24, {255, 0, 0}, "inside, left end");
    ExpectPixel(24, 24, {255, 0, 0}, "inside, right end");
    ExpectPixel(4, 24, {0, 0, 255}, "left of it");
    ExpectPixel(28, 24, {0, 0, 255}, "right of it");
    ExpectPixel(16, 29, {0, 0, 255}, "above it");
    ExpectPixel(16, 19, {0, 0, 255}, "below it");
}

// A camera's render loop: the opaque quad first, then the alpha-blended one over it and over the clear colour.
TEST_P(MeshRendererPixelsTest, ACamerasLoopDrawsAnOpaqueAndABlendedQuadOverTheClearColour)
{
    std::string blendedText = kColorShader;
    blendedText.replace(blendedText.find("ZWrite Off"), 10, "ZWrite Off Blend SrcAlpha OneMinusSrcAlpha");
    auto* blendedShader = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(blendedShader->SetScriptText(blendedText, false));
    Material* blended = Material::CreateWithShader(blendedShader, 0);
    blended->SetCustomRenderQueue(3000);
    blended->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f));
    // Unit quads: the opaque one over x in [-1, 0], the blended one over [-0.5, 0.5]; drawn transparent first in
    // the scene to show the lists decide the order.
    BaseRenderer* glass = QuadAt(Vector3f(0, 0, 0), Vector3f(2.5f, 2.5f, 1));
    static_cast<MeshRenderer*>(glass)->StoreMaterialSlot(PPtr<Material>(blended), 0);
    QuadAt(Vector3f(-0.5f, 0, 0), Vector3f(2.5f, 2.5f, 1));
    Renderer::FlushPendingSceneRegistrations();
    Camera* camera = NewPixelTestCamera();
    camera->SetCullingMask(0xFFFFFFFFu);
    ClearToBlue();
    device->SetProjectionMatrix(camera->GetProjectionMatrix());
    LogCapture capture;
    CullResults cull1;
    CullCameraForRender(*camera, cull1);
    RenderSceneRenderers(*camera, cull1);
    FinishCameraRender(*camera);
    EXPECT_EQ(capture.Count("GLSL error"), 0) << capture.All();
    // 16 pixels per unit; world x 0 is column 16.
    ExpectPixel(4, 16, {255, 0, 0}, "opaque only");
    ExpectPixel(12, 16, {128, 128, 0}, "blended over the opaque quad");
    ExpectPixel(20, 16, {0, 128, 128}, "blended over the clear colour");
    ExpectPixel(28, 16, {0, 0, 255}, "clear colour");
}

INSTANTIATE_TEST_SUITE_P(BothDevices, MeshRendererPixelsTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             return info.param.renderer == kGfxRendererGLES30 ? std::string("ES3")
                                                                              : std::string("ES2");
                         });
} // namespace
