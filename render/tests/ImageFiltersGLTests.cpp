// Pixel tests of the image filters on Mesa, on both OpenGL ES devices: a camera renders into its intermediate, a
// native filter blits it onto the screen through a material, and the screen shows what the material made of it.
#include "render/ImageFilters.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/RenderLoop.h"
#include "render/tests/GLTestAssets.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/SlotTexture.h"
#include "tests/support/LogCapture.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"
#include "textures/TextureClasses.h"

namespace
{
// The block drawn by RenderUnfilteredImage covers a quarter of this width and half of this height,
// so a flip on either axis or a quarter turn moves it to other pixels.
constexpr int kTargetSize = 16;

// One pass per body: vertex position and first uv in, the fragment expression out (with "_MainTex" sampled as t).
std::string PassText(const char* state, const char* fragment)
{
    // Both subprograms hold the same shader, once in GLSL ES 3.00 and once in the older attribute
    // and varying form, so either device finds one it can compile. Depth test, depth write and
    // culling are off so that neither old depth nor the quad's winding can hide the blit. The
    // state text goes in front of the program, the fragment expression into both variants.
    return std::string("Pass { ZTest Always ZWrite Off Cull Off ") + state +
           " Program \"vp\" {\n"
           "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
           "in vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nout vec2 uv;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nin vec2 uv;\nout vec4 fragColor;\n"
           "void main() { vec4 t = texture(_MainTex, uv); fragColor = " +
           fragment +
           "; }\n#endif\n\" }\n"
           "SubProgram \"gles \" { \"!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
           "attribute vec4 _glesMultiTexCoord0;\nuniform mat4 glstate_matrix_mvp;\nvarying mediump vec2 uv;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying mediump vec2 uv;\n"
           "void main() { vec4 t = texture2D(_MainTex, uv); gl_FragColor = " +
           fragment + "; }\n#endif\n\" }\n} }\n";
}

std::string ShaderText(const char* name, const std::string& passes)
{
    return std::string("Shader \"") + name + "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { " +
           passes + "} }";
}

// The material the native filter draws with, and which pass (-1: all).
Material* gFilterMaterial = nullptr;
int32_t gFilterPass = -1;
// A filter is a plain function without room for parameters of its own, so material and pass reach
// it through the two globals, which a test sets before it runs the filters.
void BlitFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    Blit(source, destination, gFilterMaterial, gFilterPass, kBlitSetDestination);
}

using Colour = std::array<int, 3>;

// Every test runs once for each GLES device case. The fixture's camera owns a single filter,
// BlitFilter, so a test only chooses the material and pass, fills the intermediate and checks the
// screen.
class ImageFilterPixelsTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    void SetUp() override
    {
        // The device comes first: the shaders, textures and camera set up below all work on it.
        ASSERT_TRUE(target.Create(GetParam(), kTargetSize));
        StartRenderClassesWithMaterials(&HandOverTextureClassCallbacks);
        GetManagerContext().InitializeClassIDs();
        Shadekiln::InitializeRunTime();
        SetSlotTextureLookup(&FindSlotTextureObject);
        device = target.DevicePointer();
        // The window has the size of the target, so one pixel of the camera's image lands on one
        // pixel of the screen.
        GetCameraRegistry().SetWindowRect(Rectf(0, 0, kTargetSize, kTargetSize));
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetClearFlags(kCameraClearSolidColor);
        // The pool sizes the camera's temporaries from the current camera, so SetupRender would
        // get no intermediates without this.
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        ImageFilter filter;
        filter.object = camera->GetInstanceID();
        filter.renderFunction = &BlitFilter;
        camera->AddImageFilter(filter);
    }
    void TearDown() override
    {
        // The material ends with the render classes below, so the global must not carry its
        // pointer into the next test.
        gFilterMaterial = nullptr;
        // The pooled textures go while the device still exists; the target that owns the device is
        // destroyed last.
        DeleteTempRenderTexturePool();
        SetSlotTextureLookup(nullptr);
        StopRenderClassesWithMaterials();
        Shadekiln::CleanupRunTime();
        target.Destroy();
    }

    Material* NewMaterial(const std::string& text)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        LogCapture capture;
        // A parse error appears in the failure message through the captured log.
        EXPECT_TRUE(shader->SetScriptText(text, false)) << capture.All();
        return Material::CreateWithShader(shader, 0);
    }

    // The camera's image in its intermediate: the background colour over all of it, the other colour in the
    // lower-left block of 4 x 8 pixels (so a mirrored or turned copy shows).
    void RenderUnfilteredImage(const Colour& background, const Colour& block)
    {
        camera->SetBackgroundColor(ColorRGBAf(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 1));
        // Takes the intermediates from the pool and makes the first one active. The assertions
        // after it matter: if the screen were still active, the clears would draw there and the
        // filter's work would not be tested.
        camera->SetupRender(kCameraRenderSetupViewport | kCameraRenderPrepareImageFilters);
        RenderTexture* first = camera->GetRenderLoop().GetImageFilters().GetFirstIntermediate();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(device->GetActiveRenderTextureID(0), first->GetInstanceID());
        camera->Clear();
        const float colour[4] = {block[0] / 255.0f, block[1] / 255.0f, block[2] / 255.0f, 1};
        // The scissor limits the second clear to the block. It is switched off again afterwards,
        // since it would otherwise cut the filter's quad to the same 4 x 8 pixels.
        device->SetScissorRect(GfxRectInt{0, 0, 4, 8});
        device->Clear(kGfxClearColor, colour, 1.0f, 0);
        device->DisableScissor();
    }

    // Compares the whole screen with the two colours the filter should have made of block and
    // background. Row 0 is the bottom row, as in the scissor rectangle.
    void ExpectScreen(const Colour& inBlock, const Colour& elsewhere)
    {
        std::array<uint8_t, kTargetSize * kTargetSize * 4> pixels{};
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        int wrong = 0;
        for (int y = 0; y < kTargetSize; ++y)
            for (int x = 0; x < kTargetSize; ++x)
            {
                const Colour& expected = x < 4 && y < 8 ? inBlock : elsewhere;
                // Four bytes per pixel, rows without padding: pixel 3, 7 starts at (7 * 16 + 3) *
                // 4 = 460.
                const uint8_t* got = &pixels[(y * kTargetSize + x) * 4];
                // Alpha is not compared. A difference of up to 2 passes as rounding; beyond that
                // every wrong channel is counted, but only the first four are printed, so a wholly
                // wrong image does not flood the log.
                for (int c = 0; c < 3; ++c)
                    if (std::abs(got[c] - expected[c]) > 2 && wrong++ < 4)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << ": " << int(got[c])
                                      << " instead of " << expected[c];
            }
        EXPECT_EQ(wrong, 0);
    }

    GLESTestTarget target;
    GfxDeviceGLES* device = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_P(ImageFilterPixelsTest, AnInvertingFilterShowsTheComplementOfTheCamerasImage)
{
    gFilterMaterial = NewMaterial(ShaderText("Tests/Invert", PassText("", "vec4(1.0 - t.rgb, 1.0)")));
    const Colour background{40, 160, 220};
    const Colour block{250, 10, 100};
    // An ASSERT in a helper leaves only the helper, so the caller has to stop on it explicitly.
    ASSERT_NO_FATAL_FAILURE(RenderUnfilteredImage(background, block));
    ASSERT_TRUE(camera->GetRenderLoop().RenderImageFilters(nullptr, false));
    EXPECT_EQ(device->GetActiveRenderTextureID(0), 0);
    // The background 40, 160, 220 should show as 215, 95, 35 and the block 250, 10, 100 as 5, 245,
    // 155.
    ExpectScreen({255 - block[0], 255 - block[1], 255 - block[2]},
                 {255 - background[0], 255 - background[1], 255 - background[2]});
    EXPECT_EQ(GetTempRenderTexturePool().GetTakenCount(), 0);
}

TEST_P(ImageFilterPixelsTest, BlittingOnePassDrawsOnlyThatPass)
{
    // Each pass adds its own share of the source onto the cleared screen: red from the first, green from the second.
    const std::string passes = PassText("Blend One One", "vec4(t.r * 0.5, 0.0, 0.0, 1.0)") +
                               PassText("Blend One One", "vec4(0.0, t.g * 0.5, 0.0, 1.0)");
    gFilterMaterial = NewMaterial(ShaderText("Tests/TwoShares", passes));
    // Pass 1 exists only if both passes were parsed and supported.
    ASSERT_EQ(gFilterMaterial->GetPassCount(), 2);
    const Colour background{200, 200, 0};
    const Colour block{100, 240, 0};
    const float black[4] = {0, 0, 0, 1};

    for (int32_t pass : {1, -1})
    {
        SCOPED_TRACE(pass);
        gFilterPass = pass;
        // The passes add to what is on the screen, and RenderUnfilteredImage clears only the
        // intermediate. The screen is therefore made active and blackened before each round, or
        // the second would add to the first.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        ASSERT_NO_FATAL_FAILURE(RenderUnfilteredImage(background, block));
        ASSERT_TRUE(camera->GetRenderLoop().RenderImageFilters(nullptr, false));
        // Pass 1 alone leaves red at 0, so the block 100, 240, 0 shows as 0, 120, 0. With -1 both
        // passes draw and it shows as 50, 120, 0.
        const int redShare = pass == 1 ? 0 : 1;
        ExpectScreen({redShare * block[0] / 2, block[1] / 2, 0}, {redShare * background[0] / 2, background[1] / 2, 0});
    }
}

INSTANTIATE_TEST_SUITE_P(BothDevices, ImageFilterPixelsTest, ::testing::ValuesIn(kGLESDeviceCases));
