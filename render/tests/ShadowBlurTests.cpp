// The screen-space shadow blur on the recording device: the radius by viewport and shader, the taps scaled by the
// collected texture's texel size, the shader choice, and who owns which texture afterwards.
#include "render/ShadowBlur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/CameraRegistry.h"
#include "render/tests/EffectDrawFixture.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "tests/support/LogCapture.h"

namespace
{
const char* const kBlurPass = "Pass { ZTest Always Program \"vp\" { "
                              "SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } "
                              "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\nvoid main() {}\n\" } } }";

class ShadowBlurTest : public EffectDrawFixture
{
protected:
    void SetUp() override
    {
        EffectDrawFixture::SetUp();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported)
            supported = true;
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        camera->SetFar(50.0f);
    }
    void TearDown() override
    {
        DestroyTempRenderTexturePool();
        EffectDrawFixture::TearDown();
    }
    void PublishBlur(const char* name)
    {
        PublishShaderText(name, std::string("Shader \"") + name + "\" { SubShader { " + kBlurPass + " } }");
    }
    // A collected texture smaller than the camera, wider than tall: texel width and height differ.
    RenderTexture* Collected()
    {
        TempRenderTextureDesc desc;
        desc.width = 64;
        desc.height = 16;
        desc.depthFormat = kRTDepth24;
        RenderTexture* texture = GetTempRenderTexturePool().Get(desc);
        texture->Create();
        return texture;
    }
    static std::vector<float> Offset(Material& material, int tap)
    {
        const std::string name = "_BlurOffsets" + std::to_string(tap);
        const Vector4f* v = material.GetPropertySheet()->FindVector(FastPropertyName(name.c_str()));
        if (v == nullptr)
            return {};
        return {v->x, v->y, v->z, v->w};
    }
};
} // namespace

TEST(ShadowBlurRadius, AreaOfTheViewportAgainst640By480ClampedToOneAndTwo)
{
    struct Case
    {
        float width, height, factor;
    };
    // 1280 x 960: 2 x 2 = 4, clamped to 2; 960 x 640: 1.5 x 1.3333 = 2; 320 x 240: 0.25, raised to 1;
    // 800 x 480: 1.25 x 1 = 1.25.
    const Case cases[] = {{1280, 960, 2.0f}, {960, 640, 2.0f}, {320, 240, 1.0f}, {800, 480, 1.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(ScreenShadowBlurRadius(3.0f, 1.0f, c.width, c.height), 3.0f * c.factor, 1e-4f);
        EXPECT_NEAR(ScreenShadowBlurRadius(3.0f, 0.8f, c.width, c.height), 3.0f * 0.8f * c.factor, 1e-4f);
    }
}

// Without the rotated shader the plain one blurs with factor 1; once the rotated one is there it serves with 0.8.
TEST_F(ShadowBlurTest, TapsAreTheKernelScaledByRadiusAndTexelSizeForEachShader)
{
    PublishBlur(kShadowBlurShaderName);
    struct Case
    {
        const char* name;
        bool rotated;
        int32_t viewportWidth, viewportHeight;
        float factor;   // of the shader times the viewport's
    };
    const Case cases[] = {
        {"plain, 1280 x 960", false, 1280, 960, 1.0f * 2.0f},
        {"plain, 320 x 240", false, 320, 240, 1.0f * 1.0f},
        {"rotated, 960 x 640", true, 960, 640, 0.8f * 2.0f},
        {"rotated, 320 x 240", true, 320, 240, 0.8f * 1.0f},
    };
    const float softness = 2.5f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.rotated)
            PublishBlur(kShadowBlurRotatedShaderName);
        GetCameraRegistry().SetCurrentViewport(GfxRectInt{0, 0, c.viewportWidth, c.viewportHeight});
        RenderTexture* blurred = BlurScreenSpaceShadows(Collected(), 50.0f, softness, 1.0f);
        ASSERT_NE(blurred, nullptr);
        float factor = 0.0f;
        Material* material = GetShadowBlurMaterial(factor);
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetShader()->GetName(),
                     c.rotated ? kShadowBlurRotatedShaderName : kShadowBlurShaderName);
        const float radius = softness * c.factor;
        for (int tap = 0; tap < kShadowBlurTapCount; ++tap)
        {
            const std::vector<float> offset = Offset(*material, tap);
            ASSERT_EQ(offset.size(), 4u) << tap;
            EXPECT_NEAR(offset[0], radius / 64.0f * GetShadowBlurTaps()[tap].x, 1e-6f) << tap;
            EXPECT_NEAR(offset[1], radius / 16.0f * GetShadowBlurTaps()[tap].y, 1e-6f) << tap;
            EXPECT_EQ(offset[2], 0.0f);
            EXPECT_EQ(offset[3], 0.0f);
        }
        GetTempRenderTexturePool().Release(blurred);
    }
    // The kernel's first and last taps, as the table has them.
    EXPECT_FLOAT_EQ(GetShadowBlurTaps()[0].x, -0.957152f);
    EXPECT_FLOAT_EQ(GetShadowBlurTaps()[7].y, 0.317178f);
}

TEST_F(ShadowBlurTest, ARotatedShaderThatDoesNotRunHereLeavesThePlainOne)
{
    PublishBlur(kShadowBlurShaderName);
    // Programs for no device of this system only: no subshader runs, and the shader says so.
    PublishShader("Tests/Started");
    auto* unsupported = static_cast<Shader*>(
        Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    {
        LogCapture capture;
        EXPECT_FALSE(unsupported->SetScriptText("Shader \"Hidden/Shadow-ScreenBlurRotated\" { SubShader { Pass { "
                                                "Program \"vp\" { SubProgram \"d3d9 \" { \"ps_2_0\" } } } } }",
                                                false));
        EXPECT_NE(capture.All().find("Shader Unsupported: 'Hidden/Shadow-ScreenBlurRotated'"), std::string::npos);
    }
    ASSERT_FALSE(unsupported->IsSupported());
    mapper->GetShaders().Add(PPtr<Shader>(unsupported->GetInstanceID()), kShadowBlurRotatedShaderName);
    float factor = 0.0f;
    Material* material = GetShadowBlurMaterial(factor);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), kShadowBlurShaderName);
    EXPECT_EQ(factor, 1.0f);
}

// The blurred texture is new, of the camera's pixel size without depth, and the caller's; the collected one goes
// back to the pool; the quad is drawn without wireframe, which comes back afterwards.
TEST_F(ShadowBlurTest, OwnershipTargetClearAndWireframe)
{
    PublishBlur(kShadowBlurShaderName);
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* collected = Collected();
    collected->SetFilterMode(1);
    const InstanceID collectedID = collected->GetInstanceID();
    device->SetWireframe(true);
    bool wireframeAtDraw = true;
    device->SetCallObserver([&](const std::string& call) {
        if (call.rfind("ImmediateEnd", 0) == 0)
            wireframeAtDraw = device->GetWireframe();
    });
    device->ClearCalls();
    RenderTexture* blurred = BlurScreenSpaceShadows(collected, 40.0f, 4.0f, 2.0f);
    device->SetCallObserver(nullptr);
    ASSERT_NE(blurred, nullptr);
    EXPECT_NE(blurred->GetInstanceID(), collectedID);
    // The camera fills the 200 x 100 window.
    EXPECT_EQ(blurred->GetPixelWidth(), 200);
    EXPECT_EQ(blurred->GetPixelHeight(), 100);
    EXPECT_EQ(blurred->GetDepthFormat(), kRTDepthNone);
    EXPECT_EQ(pool.GetTakenCount(), 1);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_EQ(collected->GetSettings().m_FilterMode, 0);
    EXPECT_FALSE(wireframeAtDraw);
    EXPECT_TRUE(device->GetWireframe());
    EXPECT_EQ(CountCalls("Clear 1 (1 0 1 0)"), 1);
    EXPECT_EQ(CountCalls("ImmediateEnd"), 1);
    // Near and far fade of the blur: 0.2 / far and 4 x softness fade / far.
    const Vector4f* params = Shadekiln::GetGlobalProperties()->FindVector(FastPropertyName("tavix_ShadowBlurParams"));
    ASSERT_NE(params, nullptr);
    EXPECT_FLOAT_EQ(params->x, 0.2f / 40.0f);
    EXPECT_FLOAT_EQ(params->y, 8.0f / 40.0f);
    pool.Release(blurred);
}

// Without the plain shader the collected shadows are handed back as they are: hard, but there.
TEST_F(ShadowBlurTest, WithoutThePlainShaderTheShadowsStayUnblurred)
{
    PublishShader("Tests/Other");
    RenderTexture* collected = Collected();
    device->ClearCalls();
    EXPECT_EQ(BlurScreenSpaceShadows(collected, 40.0f, 4.0f, 2.0f), collected);
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 1);
    EXPECT_EQ(CountCalls("ImmediateEnd"), 0);
    GetTempRenderTexturePool().Release(collected);
}
