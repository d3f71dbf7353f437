// Pixel tests of the quad clear on Mesa, on both OpenGL ES devices: with plain clears turned off, clearing a partial
// viewport draws the built-in clear shader's pass for the flags (no GL clear), which changes colour and depth inside
// the viewport only, and only what the flags name.
#include "render/ImmediateDrawing.h"

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Matrix4x4.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "object/ClassRegistry.h"
#include "render/RenderClasses.h"
#include "render/tests/ClearShaderSupport.h"
#include "render/tests/GLTestAssets.h"
#include "shaders/IntShader.h"
#include "shaders/ShaderErrorList.h"
#include "shaders/ShaderParseTree.h"
#include "shaders/ShaderRunTime.h"
#include "tests/support/LogCapture.h"

namespace
{
// One row of the test parameter: `api` picks the context, `shellAPI` the device created on it, and
// `renderer` the back buffer and the build of the probe shader. SetUp uses all of them together,
// so a row has to name the same ES version in each.
struct ClearAPICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    int32_t shellAPI;
};

const ClearAPICase kClearAPICases[] = {
    {"ES2", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, 2},
    {"ES3", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, 3},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ClearAPICase; without it a failing parameter is printed as raw bytes.
void PrintTo(const ClearAPICase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr int kTargetSize = 16;
// The cleared viewport: away from every edge of the target.
constexpr GfxRectInt kViewport{4, 6, 8, 5};

using Colour = std::array<int, 3>;
// Channels run from 0 to 255 like the bytes read back. Two of these colours differ by 255 in two
// channels, so the small tolerance in ExpectPixels cannot mistake one for another.
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};

// A green pass drawn only where the depth buffer holds at least its depth.
const char* const kProbeShader = R"(Shader "Test/DepthProbe" { SubShader { Pass {
    ZTest LEqual ZWrite Off Cull Off
    Program "vp" {
        SubProgram "gles3 " { "!!GLES3#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out vec4 fragColor;
void main() { fragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" }
        SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
" }
    }
} } })";

// SetUp builds the object system, context, device and back buffer in that order, and TearDown
// takes them down by hand, since each step relies on the earlier ones. The helpers share one
// target: ClearTarget gives the known start, DrawProbe turns the depth result into colour, and
// ExpectPixels reads the colour back.
class ClearWithQuadPixelTest : public ::testing::TestWithParam<ClearAPICase>
{
protected:
    void SetUp() override
    {
        TestClearShaderSource::HandOverShaderClasses();
        InitializeObjectSystem();
        RecordMainThread();
        HandOverRenderClassCallbacks();
        RegisterAllClassCallbacks();
        InitializeClasses();
        // An ASSERT inside Install returns from Install only; the wrapper makes such a failure end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(TestClearShaderSource::Install());
        // Has to follow Install, which empties the text. While the text is empty the loader
        // returns null for the clear shader.
        TestClearShaderSource::SetText(ReadBuiltinShaderText("Internal-Clear.shader"));
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        // GL calls act on the context current on this thread, so it is made current before the
        // device and the back buffer are created.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // The fixture now owns the device that is also registered as the main one; TearDown
        // therefore resets the main pointer after deleting it.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kTargetSize, colorSurface, depthSurface));
        Shadekiln::InitializeRunTime();
        device->BeginFrame();
        // The ES devices clear with GL whatever the viewport; these tests turn that off.
        savedCaps = GetGraphicsCaps();
        GetGraphicsCaps().clearsWholeTargetOnly = false;

        std::vector<std::string> dependencies;
        ShaderErrorList errors;
        // The probe is built directly from its text, not through the object system, so the sweep
        // over live objects in TearDown does not reach it; it and its parse tree are deleted there
        // separately.
        probe = Shadekiln::ParseAndBuildShader(kProbeShader, strlen(kProbeShader), dependencies, false, probeTree,
                                               errors, GetParam().renderer);
        ASSERT_NE(probe, nullptr);
        ASSERT_FALSE(errors.HasErrors());
        probe->PostLoadSetup();
    }
    void TearDown() override
    {
        // The shaders go while the run-time and the device they were built for are still there.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, true);
        for (Object* object : live)
            DeleteObjectNow(object);
        delete probe;
        delete probeTree;
        TestClearShaderSource::Uninstall();
        Shadekiln::CleanupRunTime();
        // The capabilities are global, so the changed flag would otherwise carry over into later
        // tests.
        GetGraphicsCaps() = savedCaps;
        DestroyTestBackBuffer(GetParam().renderer, colorSurface, depthSurface);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
        CleanupClasses();
        CleanupObjectSystem();
        TestClearShaderSource::ForgetShaderClasses();
    }

    // The whole target blue at depth 0.5.
    void ClearTarget()
    {
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearAll, blue, 0.5f, 0);
    }

    // The probe over the whole target at depth 0.75: it passes only where the depth buffer was cleared to the far
    // plane.
    void DrawProbe()
    {
        device->SetViewport(GfxRectInt{0, 0, kTargetSize, kTargetSize});
        // With identity matrices the vertex program passes positions through unchanged, so corners
        // at -1 and 1 span the whole viewport.
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        ASSERT_NE(probe->GetActiveSubShader().passes[0]->ApplyPass(0, nullptr, nullptr), nullptr);
        device->ImmediateBegin(kGfxImmediateQuads);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Depth 0.5 in clip space becomes (0.5 + 1) / 2 = 0.75 in the depth buffer's range. LEqual
        // then fails against the 0.5 of ClearTarget and passes against a cleared 1.0.
        for (const auto& corner : corners)
            device->ImmediateVertex(corner[0], corner[1], 0.5f);
        device->ImmediateEnd();
    }

    // Each pixel: `inside` within the cleared viewport, blue elsewhere.
    void ExpectPixels(const Colour& inside, const std::string& when)
    {
        std::vector<uint8_t> pixels(kTargetSize * kTargetSize * 4);
        ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, kTargetSize, kTargetSize}, pixels.data()));
        for (int y = 0; y < kTargetSize; ++y)
            for (int x = 0; x < kTargetSize; ++x)
            {
                // The upper bounds are exclusive: x runs from 4 to 11 and y from 6 to 10. Six rows
                // lie below the rectangle and five above, so a vertically flipped viewport would
                // also fail.
                const bool within = x >= kViewport.x && x < kViewport.x + kViewport.width && y >= kViewport.y &&
                                    y < kViewport.y + kViewport.height;
                const Colour& expected = within ? inside : kBlue;
                // Four bytes are stored per pixel, so pixel (4, 6) starts at (6 * 16 + 4) * 4 =
                // 400. Alpha is not compared.
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(pixels[(y * kTargetSize + x) * 4 + channel], expected[channel], 2)
                        << when << ": pixel (" << x << ", " << y << "), channel " << channel;
            }
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    GraphicsCaps savedCaps;
    // Null until built, so the deletes in TearDown, which GoogleTest runs even when SetUp fails,
    // do nothing if SetUp stopped earlier.
    Shadekiln::IntShader* probe = nullptr;
    Shadekiln::ParserShader* probeTree = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothDevices, ClearWithQuadPixelTest, ::testing::ValuesIn(kClearAPICases),
                         [](const ::testing::TestParamInfo<ClearAPICase>& info) {
                             return std::string(info.param.name);
                         });
} // namespace

TEST_P(ClearWithQuadPixelTest, APartialViewportClearDrawsTheFlagsPassInsideTheViewportOnly)
{
    // With colour alone the depth stays 0.5, the probe fails and red remains. With depth alone the
    // colour stays blue until the probe paints it green. Outside the viewport the depth is 0.5 in
    // each case, so blue must survive the probe too.
    const struct
    {
        const char* name;
        uint32_t flags;
        Colour afterClear;   // inside the viewport
        Colour afterProbe;   // green where the depth went to the far plane
    } cases[] = {
        {"colour", kGfxClearColor, kRed, kRed},
        {"depth", kGfxClearDepth, kBlue, kGreen},
        {"colour and depth", kGfxClearColor | kGfxClearDepth, kRed, kGreen},
    };
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearTarget();
        // Set after ClearTarget, which leaves the viewport at the whole target.
        device->SetViewport(kViewport);
        {
            // Starts after ClearTarget, so that the full clear there is not counted against the
            // quad clear.
            eagl::GLCallTracer tracer;
            ClearViewport(c.flags, red, 1.0f, 0);
            EXPECT_EQ(tracer.CallCount("glClear"), 0u);
            EXPECT_GT(tracer.CallCount("glDrawArrays") + tracer.CallCount("glDrawElements"), 0u);
        }
        // Checked before the probe, whose green would hide whether the combined clear wrote red.
        ExpectPixels(c.afterClear, "after the clear");
        DrawProbe();
        ExpectPixels(c.afterProbe, "after the depth probe");
    }
}
