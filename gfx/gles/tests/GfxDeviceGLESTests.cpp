// Tests of the OpenGL ES devices on Mesa: creation, frames into the shell's display surfaces, clears, read-back.
#include "gfx/gles/GfxDeviceGLES20.h"

#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES30.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    int32_t renderer;
    const char* creationLine;
};
const APICase kAPICases[] = {
    {"OpenGL ES 2.0", eagl::kEAGLRenderingAPIOpenGLES2, kGfxRendererGLES20, "Creating OpenGLES2.0 graphics device\n"},
    {"OpenGL ES 3.0", eagl::kEAGLRenderingAPIOpenGLES3, kGfxRendererGLES30, "Creating OpenGL ES 3.0 graphics device\n"},
};

// Test names and logs show the API by name; the default printer would show the case's bytes, pointers included.
void PrintTo(const APICase& c, std::ostream* out)
{
    *out << c.name;
}

int32_t ShellAPI(const APICase& c)
{
    return c.renderer == kGfxRendererGLES20 ? 2 : 3;
}

// The shell's display objects: a colour and a depth renderbuffer in a framebuffer of their own.
struct ShellDisplay
{
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
};

ShellDisplay MakeShellDisplay(int width, int height, GLenum colorFormat)
{
    ShellDisplay display;
    eagl::gl2.GenRenderbuffers(1, &display.color);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, display.color);
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, colorFormat, width, height);
    eagl::gl2.GenRenderbuffers(1, &display.depth);
    eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, display.depth);
    eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    eagl::gl2.GenFramebuffers(1, &display.framebuffer);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, display.framebuffer);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, display.color);
    eagl::gl2.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, display.depth);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return display;
}

// Hands the display to the device as the shell does: surfaces, their framebuffer, the back buffer. The caller
// destroys the two surfaces.
void HandOverDisplay(int32_t renderer, ShellDisplay& display, int width, int height)
{
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(renderer);
    ASSERT_NE(surfaces, nullptr);
    const DisplaySurfaceDesc desc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, true};
    const DisplaySurfaceDesc depthDesc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, false};
    display.colorSurface = surfaces->createColorSurface(nullptr, display.color, desc);
    display.depthSurface = surfaces->createDepthSurface(nullptr, display.depth, depthDesc);
    ASSERT_NE(display.colorSurface, nullptr);
    surfaces->registerFramebuffer(display.colorSurface, display.depthSurface, display.framebuffer);
    surfaces->setBackBuffer(display.colorSurface, display.depthSurface);
}

std::array<uint8_t, 4> ReadOnePixel(GfxDevice& device, int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    EXPECT_TRUE(device.ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
    return pixel;
}

void ExpectPixelNear(const std::array<uint8_t, 4>& pixel, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << "channel " << i;
}

class GLESDeviceTest : public ::testing::TestWithParam<APICase>
{
protected:
    void SetUp() override
    {
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        LogCapture capture;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(ShellAPI(GetParam())));
        creationLines = capture.Texts();
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        for (ShellDisplay* display : handedOver)
        {
            GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(display->colorSurface);
            GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(display->depthSurface);
        }
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
    }

    std::shared_ptr<eagl::EAGLContext> context;
    // Its surfaces are destroyed at the end of the test.
    ShellDisplay& HandOver(int width, int height)
    {
        displays.push_back(std::make_unique<ShellDisplay>(MakeShellDisplay(width, height, GL_RGBA8)));
        HandOverDisplay(GetParam().renderer, *displays.back(), width, height);
        handedOver.push_back(displays.back().get());
        return *displays.back();
    }

    std::unique_ptr<GfxDeviceGLES20> device;
    std::vector<std::string> creationLines;
    std::vector<std::unique_ptr<ShellDisplay>> displays;
    std::vector<ShellDisplay*> handedOver;
};
} // namespace

TEST_P(GLESDeviceTest, CreationLogsItsKindAndReportsItsRendererCode)
{
    EXPECT_EQ(creationLines, std::vector<std::string>{GetParam().creationLine});
    EXPECT_EQ(device->GetRenderer(), GetParam().renderer);
    EXPECT_EQ(GetMainGfxDeviceNoCheck(), device.get());
    EXPECT_EQ(device->GetPresentMode(), 1);
}

TEST_P(GLESDeviceTest, SharesTheBaseOfThreadableDevicesWithTheGLConvention)
{
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_TRUE(device->UsesGLCoordinateConvention());
    EXPECT_EQ(GetRealGfxDevice(), device.get());
    GLint maxSize = 0;
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    EXPECT_EQ(device->GetMaxRenderSurfaceSize(), maxSize);
    EXPECT_TRUE(device->IsRenderSurfaceSizeSupported(maxSize, maxSize, 0, 0));
    EXPECT_FALSE(device->IsRenderSurfaceSizeSupported(maxSize + 1, 1, 0, 0));
    // The base's own state works on a real device too.
    device->SetProjectionFlipped(true);
    EXPECT_EQ(device->GetBuiltinParamValues().Vector(kBuiltinVectorProjectionParams)[0], -1.0f);
    device->AddBatchStats(10, 30, 2);
    EXPECT_EQ(device->GetFrameStats().batchedDrawCalls, 2);
}

TEST_P(GLESDeviceTest, FrameStartClearsTheBackBufferAndClearFillsIt)
{
    ShellDisplay& display = HandOver(16, 8);
    EXPECT_EQ(device->GetBackBufferColorSurface(), display.colorSurface);

    // Stale contents from before the frame.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, display.framebuffer);
    eagl::gl2.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    eagl::gl2.Clear(GL_COLOR_BUFFER_BIT);
    device->InvalidateState();

    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    ExpectPixelNear(ReadOnePixel(*device, 3, 3), {0, 0, 0, 255});

    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    ExpectPixelNear(ReadOnePixel(*device, 15, 7), {51, 102, 153, 255});
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());

    GLint bound = -1;
    eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), display.framebuffer);
}

TEST_P(GLESDeviceTest, ClearCachesTheColorMaskAndAlwaysClears)
{
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    eagl::GLCallTracer tracer;
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    device->Clear(0, color, 1.0f, 0);
    EXPECT_EQ(tracer.CallCount("glColorMask"), 1u);
    const std::vector<std::string> calls = tracer.CallTexts();
    EXPECT_EQ(calls.back(), "glClear(0)");
}

TEST_P(GLESDeviceTest, DepthStatesAreInternedAndOnlyChangesReachGL)
{
    const DepthStateGLES* less = device->CreateDepthState(GfxDepthStateDesc{1, 2});
    EXPECT_EQ(device->CreateDepthState(GfxDepthStateDesc{1, 2}), less);
    eagl::GLCallTracer tracer;
    device->SetDepthState(less); // from (write off, disabled) after the invalidate of creation
    device->SetDepthState(less);
    device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{1, 0}));
    const std::vector<std::string> expected = {
        "glEnable(2929)", "glDepthFunc(513)", "glDepthMask(1)", // GL_DEPTH_TEST, GL_LESS
        "glDisable(2929)"};
    EXPECT_EQ(tracer.CallTexts(), expected);
}

TEST_P(GLESDeviceTest, SameTargetsTwiceBindAndCountOnce)
{
    ShellDisplay& display = HandOver(4, 4);
    ShellDisplay second = MakeShellDisplay(4, 4, GL_RGBA8);
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(GetParam().renderer);
    const DisplaySurfaceDesc desc{4, 4, 1, true};
    RenderSurfaceBase* color = surfaces->createColorSurface(nullptr, second.color, desc);
    surfaces->registerFramebuffer(color, nullptr, second.framebuffer);

    device->GetFrameStats().renderTargetChanges = 0;
    eagl::GLCallTracer tracer;
    for (int i = 0; i < 2; ++i)
    {
        device->SetRenderTargets(1, &color, nullptr, 0, -1);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    }
    EXPECT_EQ(tracer.CallCount("glBindFramebuffer"), 1u);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 1);
    EXPECT_EQ(device->GetActiveColorSurface(0), color);
    surfaces->destroySurface(color);
    EXPECT_EQ(device->GetActiveColorSurface(0), display.colorSurface);
}

TEST_P(GLESDeviceTest, DestroyingTheBackBufferKeepsTheShellsObjects)
{
    ShellDisplay display = MakeShellDisplay(4, 4, GL_RGBA8);
    HandOverDisplay(GetParam().renderer, display, 4, 4);
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(GetParam().renderer);
    surfaces->destroySurface(display.colorSurface);
    surfaces->destroySurface(display.depthSurface);
    EXPECT_EQ(device->GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device->GetBackBufferDepthSurface(), nullptr);
    EXPECT_EQ(eagl::gl2.IsFramebuffer(display.framebuffer), GL_TRUE);
    EXPECT_EQ(eagl::gl2.IsRenderbuffer(display.color), GL_TRUE);
}

bool s_GLESTestContextValid = true;
bool s_GLESTestContextRecreated = false;

TEST_P(GLESDeviceTest, RecreatedContextDropsTheFramebuffersItMade)
{
    GLESContextCalls contextCalls;
    contextCalls.isContextValid = [] { return s_GLESTestContextValid; };
    contextCalls.queryContextRecreated = [](bool* outRecreated) {
        *outRecreated = s_GLESTestContextRecreated;
        return true;
    };
    SetGLESContextCalls(contextCalls);

    ShellDisplay display = MakeShellDisplay(4, 4, GL_RGBA8);
    const DisplaySurfaceDesc desc{4, 4, 1, true};
    RenderSurfaceBase* color = GetDisplaySurfaceFunctions(GetParam().renderer)->createColorSurface(nullptr, display.color, desc);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto drawIntoColor = [&] {
        device->SetRenderTargets(1, &color, nullptr, 0, -1);
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    };

    const struct
    {
        bool valid;
        bool recreated;
        size_t framebuffersMade; // by the recovery and the next draw into the surface
    } cases[] = {{true, false, 0}, {false, false, 0}, {false, true, 1}};
    drawIntoColor(); // the framebuffer of the surface is made once
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.recreated);
        s_GLESTestContextValid = c.valid;
        s_GLESTestContextRecreated = c.recreated;
        EXPECT_EQ(device->IsValidState(), c.valid);
        eagl::GLCallTracer tracer;
        EXPECT_TRUE(device->HandleInvalidState());
        drawIntoColor();
        EXPECT_EQ(tracer.CallCount("glGenFramebuffers"), c.framebuffersMade);
    }
    SetGLESContextCalls(GLESContextCalls{});
    s_GLESTestContextValid = true;
    s_GLESTestContextRecreated = false;
    GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(color);
}

INSTANTIATE_TEST_SUITE_P(BothAPIs, GLESDeviceTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             return info.param.renderer == kGfxRendererGLES20 ? "ES2" : "ES3";
                         });

TEST(GLESDeviceCreation, NoDeviceWithoutAFittingContext)
{
    RegisterGLESDevices();
    eagl::EAGLContext::SetCurrentContext(nullptr);
    EXPECT_FALSE(SelectGfxDeviceAndCreate(2));
    EXPECT_FALSE(IsGfxDevicePresent());

    // An ES 3.0 device needs an ES 3.0 context.
    std::shared_ptr<eagl::EAGLContext> context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    if (context->API() == eagl::kEAGLRenderingAPIOpenGLES2)
    {
        EXPECT_FALSE(SelectGfxDeviceAndCreate(3));
    }
    SetMainGfxDevice(nullptr);
    eagl::EAGLContext::SetCurrentContext(nullptr);
}

TEST(GLESDeviceReadback, ES3RefusesATargetScreenshotsCannotReadFrom)
{
    RegisterGLESDevices();
    std::shared_ptr<eagl::EAGLContext> context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    {
        LogCapture quiet;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
    }
    std::unique_ptr<GfxDeviceGLES20> device(GetMainGLESDevice());

    const struct
    {
        GLenum format;
        bool readable;
    } cases[] = {{GL_RGBA8, true}, {GL_RGB565, true}, {GL_RGBA16F, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        GLuint renderbuffer = 0;
        eagl::gl2.GenRenderbuffers(1, &renderbuffer);
        eagl::gl2.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        eagl::gl2.RenderbufferStorage(GL_RENDERBUFFER, c.format, 4, 4);
        RenderSurfaceGLES surface;
        surface.width = surface.height = 4;
        surface.colorSurface = 1;
        surface.glName = renderbuffer;
        surface.internalFormat = c.format;
        RenderSurfaceBase* colors[] = {&surface};
        device->SetRenderTargets(1, colors, nullptr, 0, -1);

        std::array<uint8_t, 16> pixels{};
        LogCapture capture;
        EXPECT_EQ(device->ReadbackPixels(GfxRectInt{0, 0, 2, 2}, pixels.data()), c.readable);
        if (c.readable)
            EXPECT_TRUE(capture.Texts().empty());
        else
            EXPECT_TRUE(capture.Contains("Active FBO is not compatible with screenshots"));
        device->ForgetRenderSurface(&surface);
        eagl::gl2.DeleteRenderbuffers(1, &renderbuffer);
    }
    device.reset();
    SetMainGfxDevice(nullptr);
    eagl::EAGLContext::SetCurrentContext(nullptr);
}
