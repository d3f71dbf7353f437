// Tests of the OpenGL ES devices on Mesa: creation, frames into the shell's display surfaces, clears, read-back.
#include "gfx/gles/GfxDeviceGLES.h"

#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GfxDeviceGLES30.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// One row per device under test. The same row picks the context to create, the display functions
// to fetch and the log line to expect, so its fields must agree with each other.
struct APICase
{
    const char* name;
    eagl::EAGLRenderingAPI api;
    // Code the device reports from GetRenderer and the key for GetDisplaySurfaceFunctions. It is
    // not the number that SelectGfxDeviceAndCreate takes; ShellAPI converts between the two.
    int32_t renderer;
    // Compared for equality with the last captured text, so the trailing newline belongs to it.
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

// Gives 2 for the ES 2.0 renderer code and 3 for anything else, so a further row in kAPICases with
// another renderer would be created as 3.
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
    // Both surfaces stay null until HandOverDisplay fills them; MakeShellDisplay sets just the
    // three GL names.
    RenderSurfaceBase* colorSurface = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
};

// Needs a current context. The calls go straight to GL and past the device's state cache, and the
// depth renderbuffer is still bound to GL_RENDERBUFFER on return.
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
    // The display is left unbound, so a test that finds it bound later knows that the device did
    // it.
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return display;
}

// Hands the display to the device as the shell does: surfaces, their framebuffer, the back buffer. The caller
// destroys the two surfaces.
void HandOverDisplay(int32_t renderer, ShellDisplay& display, int width, int height)
{
    // ASSERT_* returns from the enclosing function, which must therefore return void. A failure
    // ends this helper but not the test that called it.
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(renderer);
    ASSERT_NE(surfaces, nullptr);
    // The two descriptions differ only in the last flag: true for the colour surface, false for
    // the depth surface.
    const DisplaySurfaceDesc desc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, true};
    const DisplaySurfaceDesc depthDesc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, false};
    display.colorSurface = surfaces->createColorSurface(nullptr, display.color, desc);
    display.depthSurface = surfaces->createDepthSurface(nullptr, display.depth, depthDesc);
    ASSERT_NE(display.colorSurface, nullptr);
    // Ties the pair of surfaces to the shell's own framebuffer. The frame test relies on it when
    // it expects exactly this framebuffer to be bound after EndFrame.
    surfaces->registerFramebuffer(display.colorSurface, display.depthSurface, display.framebuffer);
    surfaces->setBackBuffer(display.colorSurface, display.depthSurface);
}

// Reads from the device's current target, with y counted from the bottom row. The array starts at
// zero, so a refused read-back gives zeros next to the failed expectation rather than random
// bytes. EXPECT is used because ASSERT cannot return from a function with a result.
std::array<uint8_t, 4> ReadOnePixel(GfxDevice& device, int x, int y)
{
    std::array<uint8_t, 4> pixel{};
    EXPECT_TRUE(device.ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
    return pixel;
}

// Allows two steps of 255 per channel for the driver's rounding of float colours: 0.2 is expected
// as 51, and 49 to 53 pass.
void ExpectPixelNear(const std::array<uint8_t, 4>& pixel, std::array<int, 4> expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixel[i], expected[i], 2) << "channel " << i;
}

// Runs each test once per row of kAPICases with a fresh context and device. SetUp makes the
// context current, creates the device and takes ownership of it; TearDown goes the other way,
// surfaces first, then the device, then the context. Tests that use HandOver leave those surfaces
// to TearDown.
class GLESDeviceTest : public ::testing::TestWithParam<APICase>
{
protected:
    void SetUp() override
    {
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        // Has to come before the selection: without a current context no device is created, as
        // NoDeviceWithoutAFittingContext checks.
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        // Starts right before the creation, so that index 0 of creationLines is the first line the
        // creation logs.
        LogCapture capture;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(ShellAPI(GetParam())));
        creationLines = capture.Texts();
        // The fixture owns the device from here on, while the global main device pointer still
        // refers to it. TearDown must therefore clear that pointer as well.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // Runs while device and context still exist, because destroying a surface changes the
        // device's targets and names. gtest calls TearDown even when SetUp failed; the list is
        // then empty and the loop does nothing.
        for (ShellDisplay* display : handedOver)
        {
            GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(display->colorSurface);
            GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(display->depthSurface);
        }
        // The device goes while its context is current, since GL calls need one. Clearing the
        // global pointer next keeps later tests from finding a deleted device.
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
    }

    std::shared_ptr<eagl::EAGLContext> context;
    // Its surfaces are destroyed at the end of the test.
    ShellDisplay& HandOver(int width, int height)
    {
        // Held by unique_ptr so that the returned reference and the pointers in handedOver stay
        // valid when a second call makes the vector grow.
        displays.push_back(std::make_unique<ShellDisplay>(MakeShellDisplay(width, height, GL_RGBA8)));
        HandOverDisplay(GetParam().renderer, *displays.back(), width, height);
        // Being on this list means that TearDown destroys the two surfaces. A test that destroys
        // them itself must build its display without HandOver.
        handedOver.push_back(displays.back().get());
        return *displays.back();
    }

    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<std::string> creationLines;
    std::vector<std::unique_ptr<ShellDisplay>> displays;
    // Non-owning pointers into displays.
    std::vector<ShellDisplay*> handedOver;
};
} // namespace

TEST_P(GLESDeviceTest, CreationLogsItsKindAndReportsItsRendererCode)
{
    // The capability fill identifies the driver first; the device announces itself last.
    ASSERT_GE(creationLines.size(), 4u);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. What
    // follows the prefix depends on the driver and is left open.
    EXPECT_EQ(creationLines[0].rfind("Renderer: ", 0), 0u);
    EXPECT_EQ(creationLines[1].rfind("Vendor:   ", 0), 0u);
    EXPECT_EQ(creationLines[2].rfind("Version:  ", 0), 0u);
    EXPECT_EQ(creationLines.back(), GetParam().creationLine);
    EXPECT_EQ(device->GetRenderer(), GetParam().renderer);
    EXPECT_EQ(GetMainGfxDeviceNoCheck(), device.get());
    EXPECT_EQ(device->GetPresentMode(), 1);
}

TEST_P(GLESDeviceTest, SharesTheBaseOfThreadableDevicesWithTheGLConvention)
{
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_TRUE(device->UsesGLCoordinateConvention());
    // No other device is wrapped around this one, so the real device and the created one are the
    // same object.
    EXPECT_EQ(GetRealGfxDevice(), device.get());
    GLint maxSize = 0;
    // The limit is asked of the driver, so the test holds for whatever maximum it reports.
    eagl::gl2.GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    EXPECT_EQ(device->GetMaxRenderSurfaceSize(), maxSize);
    EXPECT_TRUE(device->IsRenderSurfaceSizeSupported(maxSize, maxSize, 0, 0));
    // One texel too wide is enough for a refusal, even at height 1.
    EXPECT_FALSE(device->IsRenderSurfaceSizeSupported(maxSize + 1, 1, 0, 0));
    // The base's own state works on a real device too.
    device->SetProjectionFlipped(true);
    // The first component carries the sign of the projection: -1 when flipped.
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
    // Red is drawn with raw GL calls, so only the device's own BeginFrame can account for the
    // black pixel read below.
    eagl::gl2.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    eagl::gl2.Clear(GL_COLOR_BUFFER_BIT);
    // The raw calls changed the framebuffer binding and the clear colour without the device
    // knowing. Its cache has to be dropped, or it could skip a call that is now needed.
    device->InvalidateState();

    device->BeginFrame();
    EXPECT_TRUE(device->IsInsideFrame());
    ExpectPixelNear(ReadOnePixel(*device, 3, 3), {0, 0, 0, 255});

    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    // (15, 7) is the last column and row of the 16 by 8 target, so the clear reached the far
    // corner. The colour 0.2, 0.4, 0.6 times 255 gives 51, 102, 153.
    ExpectPixelNear(ReadOnePixel(*device, 15, 7), {51, 102, 153, 255});
    device->EndFrame();
    EXPECT_FALSE(device->IsInsideFrame());

    // Starts at -1, which no framebuffer name made here matches, so a query that writes nothing
    // fails the comparison.
    GLint bound = -1;
    eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), display.framebuffer);
}

TEST_P(GLESDeviceTest, RectanglesStartAtTheBottomRowAndAScissoredClearKeepsTheRest)
{
    // Both devices take the engine's bottom-up rectangles as they are: no flip of rectangles or of the projection
    // into render textures.
    EXPECT_TRUE(device->RenderTexturesNeedNoFlip());
    ShellDisplay& display = HandOver(16, 8);
    (void)display;
    device->BeginFrame();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device->SetViewport(GfxRectInt{0, 0, 16, 8});
    device->Clear(kGfxClearAll, blue, 1.0f, 0);
    // Columns 10 to 15 of rows 5 to 7: the upper right corner.
    device->SetScissorRect(GfxRectInt{10, 5, 6, 3});
    // Only the colour is cleared, and only inside the scissor rectangle; the blue of the full
    // clear has to survive everywhere else.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    // The first three points lie inside, among them the corners (10, 5) and (15, 7). Of the
    // others, (9, 6) is one column to the left and (12, 4) one row below. (12, 2) catches a flip:
    // turned upside down, the rectangle would cover rows 0 to 2 and paint it red.
    const struct
    {
        int x, y;
        std::array<int, 4> expected;
    } pixels[] = {
        {12, 6, {255, 0, 0, 255}}, {15, 7, {255, 0, 0, 255}}, {10, 5, {255, 0, 0, 255}},
        {12, 2, {0, 0, 255, 255}}, {9, 6, {0, 0, 255, 255}}, {3, 6, {0, 0, 255, 255}}, {12, 4, {0, 0, 255, 255}},
    };
    for (const auto& p : pixels)
    {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        ExpectPixelNear(ReadOnePixel(*device, p.x, p.y), p.expected);
    }
    device->EndFrame();
}

TEST_P(GLESDeviceTest, ClearCachesTheColorMaskAndAlwaysClears)
{
    const float color[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Records from its construction on, so calls made during SetUp do not count.
    eagl::GLCallTracer tracer;
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    device->Clear(kGfxClearColor, color, 1.0f, 0);
    device->Clear(0, color, 1.0f, 0);
    // The first clear sends the mask because creation left the cache unknown. The second finds it
    // already set, and the third has no colour to clear.
    EXPECT_EQ(tracer.CallCount("glColorMask"), 1u);
    const std::vector<std::string> calls = tracer.CallTexts();
    // An empty set of flags still reaches GL as a glClear; the device has no early exit for it.
    EXPECT_EQ(calls.back(), "glClear(0)");
}

TEST_P(GLESDeviceTest, DepthStatesAreInternedAndOnlyChangesReachGL)
{
    // The fields are the write flag and the comparison: 1 becomes glDepthMask(1) and 2 becomes
    // GL_LESS. Equal descriptions give the same pointer, so states can be compared by address.
    const DepthStateGLES* less = device->CreateDepthState(GfxDepthStateDesc{1, 2});
    EXPECT_EQ(device->CreateDepthState(GfxDepthStateDesc{1, 2}), less);
    eagl::GLCallTracer tracer;
    device->SetDepthState(less); // from (write off, disabled) after the invalidate of creation
    device->SetDepthState(less);
    // Comparison 0 turns the test off. The write flag is 1 as before, so neither glDepthMask nor
    // glDepthFunc follows the glDisable.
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
    // Registered for the colour surface with no depth surface, the same combination that
    // SetRenderTargets gets below.
    surfaces->registerFramebuffer(color, nullptr, second.framebuffer);

    // The hand-over may have counted changes already; from zero, the counter shows the loop alone.
    device->GetFrameStats().renderTargetChanges = 0;
    eagl::GLCallTracer tracer;
    for (int i = 0; i < 2; ++i)
    {
        device->SetRenderTargets(1, &color, nullptr, 0, -1);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Drawing something makes sure that the target is really bound, even if SetRenderTargets
        // puts the binding off until it is needed.
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    }
    EXPECT_EQ(tracer.CallCount("glBindFramebuffer"), 1u);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 1);
    EXPECT_EQ(device->GetActiveColorSurface(0), color);
    surfaces->destroySurface(color);
    // Destroying the active target makes the device fall back to the back buffer instead of
    // keeping a pointer to a surface that is gone.
    EXPECT_EQ(device->GetActiveColorSurface(0), display.colorSurface);
}

TEST_P(GLESDeviceTest, DestroyingTheBackBufferKeepsTheShellsObjects)
{
    // Built without HandOver because this test destroys the surfaces itself; TearDown would
    // destroy them a second time.
    ShellDisplay display = MakeShellDisplay(4, 4, GL_RGBA8);
    HandOverDisplay(GetParam().renderer, display, 4, 4);
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(GetParam().renderer);
    // The IDs are copied now, since the surfaces that hold them no longer exist when the names are
    // looked up again.
    const GpuTextureId colorID = display.colorSurface->textureID;
    const GpuTextureId depthID = display.depthSurface->textureID;
    ASSERT_EQ(device->GetNativeTextureID(colorID), display.color);
    // The shell takes the display down one surface at a time: the depth left alone gets no framebuffer of its own
    // (none of the shell's holds it alone), and nothing is reported.
    LogCapture capture;
    eagl::GLCallTracer tracer;
    surfaces->destroySurface(display.colorSurface);
    // Losing the colour surface ends the back buffer as a pair: its depth surface is no longer
    // reported, although that surface itself is destroyed only on the next line.
    EXPECT_EQ(device->GetBackBufferDepthSurface(), nullptr);
    surfaces->destroySurface(display.depthSurface);
    EXPECT_EQ(tracer.CallCount("glGenFramebuffers"), 0u);
    EXPECT_TRUE(capture.Texts().empty()) << capture.All();
    // The device's names for the shell's objects go with the surfaces.
    EXPECT_EQ(device->GetNativeTextureID(colorID), 0u);
    EXPECT_EQ(device->GetNativeTextureID(depthID), 0u);
    EXPECT_EQ(device->GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device->GetBackBufferDepthSurface(), nullptr);
    // The GL objects belong to the shell, so the device may drop its surfaces but must not delete
    // what they refer to. glIsFramebuffer is true only for a name that has been bound once, which
    // MakeShellDisplay did.
    EXPECT_EQ(eagl::gl2.IsFramebuffer(display.framebuffer), GL_TRUE);
    EXPECT_EQ(eagl::gl2.IsRenderbuffer(display.color), GL_TRUE);
}

// Answers for the context callbacks below. The lambdas capture nothing and read them from here, so
// a case changes the answers without installing new callbacks.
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
    // No framebuffer is registered for this surface, so the device has to make its own on the
    // first draw. That is what the glGenFramebuffers counts measure.
    RenderSurfaceBase* color = GetDisplaySurfaceFunctions(GetParam().renderer)->createColorSurface(nullptr, display.color, desc);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const auto drawIntoColor = [&] {
        device->SetRenderTargets(1, &color, nullptr, 0, -1);
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    };

    // A valid context keeps its framebuffer, and so does one reported invalid but not recreated.
    // Only a recreated context makes the old name worthless, so the next draw makes one new
    // framebuffer. The real context stays the same throughout; only the reported answers change.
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
        // Starts before the recovery, so a framebuffer made by HandleInvalidState itself would be
        // counted too.
        eagl::GLCallTracer tracer;
        EXPECT_TRUE(device->HandleInvalidState());
        drawIntoColor();
        EXPECT_EQ(tracer.CallCount("glGenFramebuffers"), c.framebuffersMade);
    }
    // The callbacks and flags outlive the test. Left in place, they would answer for the devices
    // of later tests.
    SetGLESContextCalls(GLESContextCalls{});
    s_GLESTestContextValid = true;
    s_GLESTestContextRecreated = false;
    GetDisplaySurfaceFunctions(GetParam().renderer)->destroySurface(color);
}


// Blend states from the factors and operations; mask 15 and no alpha test unless given.
GfxBlendStateDesc BlendDesc(int32_t source, int32_t destination, int32_t operation, uint8_t mask = 15,
                            int32_t alphaTest = 0)
{
    GfxBlendStateDesc desc;
    // Colour and alpha share the factors, so glBlendFuncSeparate shows each pair twice: 5 and 10
    // become 770, 771, 770, 771.
    desc.sourceBlend = desc.sourceBlendAlpha = source;
    desc.destinationBlend = desc.destinationBlendAlpha = destination;
    desc.blendOperation = desc.blendOperationAlpha = operation;
    // The lowest bit is alpha: 14 (binary 1110) becomes glColorMask(1, 1, 1, 0).
    desc.renderTargetWriteMask = mask;
    desc.alphaTest = alphaTest;
    return desc;
}

TEST_P(GLESDeviceTest, EqualBlendStateAndReferenceCostNoGLCall)
{
    const DeviceBlendState* alpha = device->CreateBlendState(BlendDesc(5, 10, 0)); // src alpha, 1 - src alpha
    EXPECT_EQ(device->CreateBlendState(BlendDesc(5, 10, 0)), alpha);
    // A difference in the operation alone is enough for a separate object.
    EXPECT_NE(device->CreateBlendState(BlendDesc(5, 10, 1)), alpha);

    eagl::GLCallTracer tracer;
    device->SetBlendState(alpha, 0.5f);
    // The cache is unknown after creation, so the first state sends everything: mask, factors,
    // equation (32774 is GL_FUNC_ADD) and the enable of GL_BLEND (3042).
    const std::vector<std::string> first = {"glColorMask(1, 1, 1, 1)", "glBlendFuncSeparate(770, 771, 770, 771)",
                                            "glBlendEquationSeparate(32774, 32774)", "glEnable(3042)"};
    EXPECT_EQ(tracer.CallTexts(), first);
    tracer.Clear();
    device->SetBlendState(alpha, 0.5f);
    EXPECT_EQ(tracer.CallCount(), 0u);
    // A new reference re-evaluates the state, and nothing else changed.
    device->SetBlendState(alpha, 0.25f);
    EXPECT_EQ(tracer.CallCount(), 0u);
    EXPECT_EQ(device->StateCache().alphaReference, 0.25f);

    // Another object sends only what differs from the cache.
    device->SetBlendState(device->CreateBlendState(BlendDesc(1, 1, 0)), 0.25f); // additive
    // Mask, equation and enable are the same as for the alpha state, so the factors go out alone.
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glBlendFuncSeparate(1, 1, 1, 1)"});
    tracer.Clear();
    device->SetBlendState(device->CreateBlendState(BlendDesc(1, 0, 0, 14)), 0.25f); // opaque, no alpha writes
    // Factors one and zero with add just replace the destination, so the device switches blending
    // off and does not send the new factors.
    const std::vector<std::string> opaque = {"glColorMask(1, 1, 1, 0)", "glDisable(3042)"};
    EXPECT_EQ(tracer.CallTexts(), opaque);
    tracer.Clear();
    // A null state is ignored and leaves everything as it is.
    device->SetBlendState(nullptr, 0.25f);
    EXPECT_EQ(tracer.CallCount(), 0u);
}

TEST_P(GLESDeviceTest, MinMaxWithoutTheExtensionKeepsTheEquationOnES2Only)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so the old value is kept here and put back at the
    // end.
    const bool hadMinMax = caps.hasBlendMinMax;
    caps.hasBlendMinMax = false;
    // Puts GL_FUNC_ADD into the cache before tracing, so the next state differs in its equation
    // only.
    device->SetBlendState(device->CreateBlendState(BlendDesc(1, 1, 0)), 0.0f);
    eagl::GLCallTracer tracer;
    device->SetBlendState(device->CreateBlendState(BlendDesc(1, 1, 3)), 0.0f); // MIN
    const bool es3 = GetParam().renderer == kGfxRendererGLES30;
    // ES 3.0 has MIN in its core and sends it whatever the flag says. The 2.0 device sends no
    // equation, and its cache must keep GL_FUNC_ADD: recording MIN would make it disagree with GL.
    EXPECT_EQ(tracer.CallCount("glBlendEquationSeparate"), es3 ? 1u : 0u);
    EXPECT_EQ(device->StateCache().blendOperation, es3 ? GL_MIN : GL_FUNC_ADD);
    tracer.Clear();
    // The cache still holds the last equation sent, so a supported one goes through.
    device->SetBlendState(device->CreateBlendState(BlendDesc(1, 1, 1)), 0.0f); // subtract
    // 32778 is GL_FUNC_SUBTRACT. It differs from the cached add on ES 2.0 and from the cached MIN
    // on ES 3.0, so both send exactly one call.
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glBlendEquationSeparate(32778, 32778)"});
    caps.hasBlendMinMax = hadMinMax;
}

TEST_P(GLESDeviceTest, AColorClearMakesTheNextBlendStateSendItsMaskAgain)
{
    const DeviceBlendState* noAlpha = device->CreateBlendState(BlendDesc(1, 0, 0, 14));
    // Leaves alpha writes off in GL, which the colour clear below has to undo for itself.
    device->SetBlendState(noAlpha, 0.0f);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    eagl::GLCallTracer tracer;
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    const std::vector<std::string> clearCalls = tracer.CallTexts();
    // glClear obeys the colour mask. Without opening all four channels first, the clear would keep
    // the old alpha.
    EXPECT_EQ(std::count(clearCalls.begin(), clearCalls.end(), "glColorMask(1, 1, 1, 1)"), 1);
    tracer.Clear();
    device->SetBlendState(noAlpha, 0.0f);
    // The same object and reference as before, yet the mask is sent: the clear changed it, so
    // comparing the state pointer alone would leave alpha writes on.
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glColorMask(1, 1, 1, 0)"});
    // A depth clear leaves the colour mask alone.
    tracer.Clear();
    device->Clear(kGfxClearDepth, black, 1.0f, 0);
    device->SetBlendState(noAlpha, 0.0f);
    EXPECT_EQ(tracer.CallCount("glColorMask"), 0u);
}

// What the fake alpha-test entry was last called with.
int s_AlphaFuncCalls = 0;
GLenum s_AlphaFuncFunction = 0;
float s_AlphaFuncReference = 0.0f;
// Takes the place of the driver's entry point and must have its signature and calling convention.
// It makes no GL call, so the tracer does not see it and the three statics keep the record.
void GL_APIENTRY CountingAlphaFuncQCOM(GLenum function, GLclampf reference)
{
    ++s_AlphaFuncCalls;
    s_AlphaFuncFunction = function;
    s_AlphaFuncReference = reference;
}

TEST_P(GLESDeviceTest, AlphaTestGoesThroughTheVendorEntryAndOnlyWhenItChanges)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The entry and the capability flag are set together and both taken back at the end, because
    // the pointer and the caps outlive this device.
    ActiveGLESExtensions().AlphaFuncQCOM = &CountingAlphaFuncQCOM;
    caps.hasAlphaTestQCOM = true;
    s_AlphaFuncCalls = 0;
    // The last argument is the alpha test; 5 reaches the entry as GL_GREATER.
    const DeviceBlendState* greater = device->CreateBlendState(BlendDesc(1, 0, 0, 15, 5));
    eagl::GLCallTracer tracer;
    device->SetBlendState(greater, 0.5f);
    EXPECT_EQ(s_AlphaFuncCalls, 1);
    EXPECT_EQ(s_AlphaFuncFunction, static_cast<GLenum>(GL_GREATER));
    EXPECT_EQ(s_AlphaFuncReference, 0.5f);
    // Factors one and zero leave blending disabled, so the single glEnable can only be that of the
    // alpha test.
    EXPECT_EQ(tracer.CallCount("glEnable"), 1u); // GL_ALPHA_TEST_QCOM

    // Only the reference changed: the test alone is sent again.
    tracer.Clear();
    device->SetBlendState(greater, 0.75f);
    EXPECT_EQ(s_AlphaFuncCalls, 2);
    // glEnable(3008) goes out again although the test was on already: the device resends enable
    // and function together.
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{"glEnable(3008)"});

    // A tiny "greater" reference is no test on the 2.0 device's forced PowerVR path.
    tracer.Clear();
    device->SetBlendState(greater, 0.005f);
    const bool es3 = GetParam().renderer == kGfxRendererGLES30;
    // The 2.0 device treats "greater than 0.005" as no test: it disables it, leaves the entry's
    // count at 2 and caches function 0. The 3.0 device passes the reference on as a third call and
    // keeps function 5.
    EXPECT_EQ(s_AlphaFuncCalls, es3 ? 3 : 2);
    EXPECT_EQ(tracer.CallTexts(), std::vector<std::string>{es3 ? "glEnable(3008)" : "glDisable(3008)"});
    EXPECT_EQ(device->StateCache().alphaFunction, es3 ? 5 : 0);

    caps.hasAlphaTestQCOM = false;
    ActiveGLESExtensions().AlphaFuncQCOM = nullptr;
}

TEST_P(GLESDeviceTest, RasterStatesCacheCullModeAndDepthBias)
{
    const DeviceRasterState* back = device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
    EXPECT_EQ(device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f}), back);
    eagl::GLCallTracer tracer;
    device->SetRasterState(back);
    // Cull mode 2 becomes GL_BACK (1029) with culling enabled (2884). Both bias values are zero,
    // so the offset is sent as zero and its fill mode (32823) disabled.
    const std::vector<std::string> first = {"glCullFace(1029)", "glEnable(2884)", "glPolygonOffset(0, 0)",
                                            "glDisable(32823)"};
    EXPECT_EQ(tracer.CallTexts(), first);
    tracer.Clear();
    device->SetRasterState(back);
    EXPECT_EQ(tracer.CallCount(), 0u);

    // An unknown cull mode reaches no GL call but is remembered.
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{3, 0, 0.0f}));
    EXPECT_EQ(tracer.CallCount(), 0u);
    EXPECT_EQ(device->StateCache().cullMode, 3);
    device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 2, 1.5f}));
    // The third field, 1.5, is the factor and comes first in glPolygonOffset; the second field, 2,
    // is the units. Cull mode 0 disables culling and needs no glCullFace.
    const std::vector<std::string> offFaces = {"glDisable(2884)", "glPolygonOffset(1.5, 2)", "glEnable(32823)"};
    EXPECT_EQ(tracer.CallTexts(), offFaces);
    tracer.Clear();
    device->SetRasterState(nullptr);
    EXPECT_EQ(tracer.CallCount(), 0u);
}

TEST_P(GLESDeviceTest, WindingFollowsBothFlags)
{
    eagl::GLCallTracer tracer;
    device->SetInvertWinding(true);
    device->SetInvertWinding(true);
    device->SetTransformFlags(0, true);
    device->SetTransformFlags(1, true);
    device->SetInvertWinding(false);
    // Five calls, three changes. Inverting gives GL_CCW; repeating it and passing flags 0 change
    // nothing. Flags 1 on top of the inversion give GL_CW, and dropping the inversion leaves flags
    // 1 alone, which is GL_CCW again. Either one set by itself gives GL_CCW; both together cancel
    // out.
    const std::vector<std::string> expected = {"glFrontFace(2305)", "glFrontFace(2304)", "glFrontFace(2305)"};
    EXPECT_EQ(tracer.CallTexts(), expected); // GL_CCW, GL_CW, GL_CCW
}

TEST_P(GLESDeviceTest, StencilStatesUseBothFacesWithTwoSidedStencil)
{
    // Front and back get different functions and operations, so a mix-up of the faces shows in the
    // traced numbers. Operations not set here appear as 7680, GL_KEEP.
    GfxStencilStateDesc desc;
    desc.stencilEnable = 1;
    desc.readMask = 0x0f;
    desc.writeMask = 0xf0;
    desc.stencilFuncFront = 3;    // equal
    desc.stencilPassOpFront = 2;  // replace
    desc.stencilFuncBack = 6;     // not equal
    desc.stencilFailOpBack = 7;   // decrement and wrap
    const DeviceStencilState* state = device->CreateStencilState(desc);
    EXPECT_EQ(device->CreateStencilState(desc), state);

    GraphicsCaps& caps = GetGraphicsCaps();
    const bool hadTwoSided = caps.hasTwoSidedStencil;
    // With two-sided stencil, front (1028) and back (1029) are sent separately. Without it the
    // front values serve both faces and the back ones are dropped. The masks 0x0f and 0xf0 appear
    // as 15 and 240.
    const struct
    {
        bool twoSided;
        std::vector<std::string> calls;
    } cases[] = {
        {true,
         {"glEnable(2960)", "glStencilFuncSeparate(1028, 514, 1, 15)", "glStencilOpSeparate(1028, 7680, 7680, 7681)",
          "glStencilFuncSeparate(1029, 517, 1, 15)", "glStencilOpSeparate(1029, 34056, 7680, 7680)",
          "glStencilMask(240)"}},
        {false, {"glEnable(2960)", "glStencilFunc(514, 1, 15)", "glStencilOp(7680, 7680, 7681)", "glStencilMask(240)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.twoSided);
        caps.hasTwoSidedStencil = c.twoSided;
        // The same state object is used in both cases. Without forgetting it, the second case
        // could skip calls because the state seems to be set already.
        device->InvalidateState();
        eagl::GLCallTracer tracer;
        device->SetStencilState(state, 1);
        EXPECT_EQ(tracer.CallTexts(), c.calls);
        tracer.Clear();
        device->SetStencilState(state, 1);
        EXPECT_EQ(tracer.CallCount(), 0u);
        device->SetStencilState(state, 2); // a new reference sends the state again
        // The whole list is sent again for a new reference, including the enable and the write
        // mask, which did not change.
        EXPECT_EQ(tracer.CallCount(), c.calls.size());
    }
    caps.hasTwoSidedStencil = hadTwoSided;
}

TEST_P(GLESDeviceTest, InvalidateForgetsEveryCachedValue)
{
    const DeviceBlendState* alpha = device->CreateBlendState(BlendDesc(5, 10, 0));
    const DeviceRasterState* back = device->CreateRasterState(GfxRasterStateDesc{2, 0, 0.0f});
    device->SetBlendState(alpha, 0.5f);
    device->SetRasterState(back);
    device->SetScissorRect(GfxRectInt{0, 0, 2, 2});
    device->InvalidateState();
    // -1 is a value no real state has, so the next comparison must differ and send its call. The
    // alpha reference uses -1.0 in the same way.
    EXPECT_EQ(device->StateCache().colorMask, -1);
    EXPECT_EQ(device->StateCache().blendEnabled, -1);
    EXPECT_EQ(device->StateCache().cullMode, -1);
    EXPECT_EQ(device->StateCache().scissorEnabled, -1);
    EXPECT_EQ(device->StateCache().alphaReference, -1.0f);
    // The depth state has no unknown marker; it goes back to the interned state with writes off
    // and the test disabled.
    EXPECT_EQ(device->GetDepthState(), device->CreateDepthState(GfxDepthStateDesc{0, 0}));

    eagl::GLCallTracer tracer;
    // The same objects and reference as before the invalidate: the calls counted below show that
    // the shortcut for an unchanged state was forgotten too.
    device->SetBlendState(alpha, 0.5f);
    device->SetRasterState(back);
    EXPECT_EQ(tracer.CallCount("glBlendFuncSeparate"), 1u);
    EXPECT_EQ(tracer.CallCount("glCullFace"), 1u);
}

TEST_P(GLESDeviceTest, AScissoredClearColorsExactlyItsRectangle)
{
    HandOver(16, 8);
    device->BeginFrame();
    device->SetViewport(GfxRectInt{0, 0, 16, 8});
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    device->SetScissorRect(GfxRectInt{4, 2, 6, 3});
    EXPECT_TRUE(device->IsScissorEnabled());
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, red, 1.0f, 0);

    std::vector<uint8_t> pixels(16 * 8 * 4);
    ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, 16, 8}, pixels.data()));
    // Mismatches are counted and checked once, so a wrong rectangle gives one failure instead of
    // up to 128.
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            // The rectangle {4, 2, 6, 3} covers columns 4 to 9 and rows 2 to 4; its far edges, 10
            // and 5, are outside.
            const bool inside = x >= 4 && x < 10 && y >= 2 && y < 5;
            // Four bytes per pixel, rows packed from the bottom up: pixel (4, 2) starts at (2 * 16
            // + 4) * 4 = 144.
            const uint8_t* pixel = &pixels[(y * 16 + x) * 4];
            const int expectedRed = inside ? 255 : 0;
            if (std::abs(pixel[0] - expectedRed) > 2 || pixel[1] > 2 || pixel[2] > 2 || pixel[3] < 253)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    device->DisableScissor();
    EXPECT_FALSE(device->IsScissorEnabled());
    device->EndFrame();
}

INSTANTIATE_TEST_SUITE_P(BothAPIs, GLESDeviceTest, ::testing::ValuesIn(kAPICases),
                         [](const ::testing::TestParamInfo<APICase>& info) {
                             // gtest allows only letters, digits and underscores in these
                             // suffixes, so the case's name with its spaces and dots cannot be
                             // used.
                             return info.param.renderer == kGfxRendererGLES20 ? "ES2" : "ES3";
                         });

// Stands outside the fixture, whose SetUp would already have made a context current and created a
// device.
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
    // The refusal is expected only if the context really reports ES 2.0; the check is skipped when
    // the one returned has another API.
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
        // The block ends this capture before the cases start their own, which must see nothing of
        // the creation.
        LogCapture quiet;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(3));
    }
    std::unique_ptr<GfxDeviceGLES> device(GetMainGLESDevice());

    // The two normalised formats can be read back; the half-float one must be refused with a
    // logged reason.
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
        // Filled in by hand instead of through the display functions, so that each case can set
        // the internal format itself.
        RenderSurfaceGLES surface;
        surface.width = surface.height = 4;
        surface.colorSurface = 1;
        surface.glName = renderbuffer;
        surface.internalFormat = c.format;
        RenderSurfaceBase* colors[] = {&surface};
        device->SetRenderTargets(1, colors, nullptr, 0, -1);

        std::array<uint8_t, 16> pixels{};
        // Opened after the target is set, so the log checks concern the read-back alone.
        LogCapture capture;
        EXPECT_EQ(device->ReadbackPixels(GfxRectInt{0, 0, 2, 2}, pixels.data()), c.readable);
        if (c.readable)
            EXPECT_TRUE(capture.Texts().empty());
        else
            EXPECT_TRUE(capture.Contains("Active FBO is not compatible with screenshots"));
        // The surface is a local and its renderbuffer is deleted next. The device has to let go of
        // both first, or it would keep a target that no longer exists.
        device->ForgetRenderSurface(&surface);
        eagl::gl2.DeleteRenderbuffers(1, &renderbuffer);
    }
    device.reset();
    SetMainGfxDevice(nullptr);
    eagl::EAGLContext::SetCurrentContext(nullptr);
}

TEST(GLESDeviceTargets, ES2ClearAfterSetRenderTargetsLandsInTheNewTargetOnly)
{
    RegisterGLESDevices();
    std::shared_ptr<eagl::EAGLContext> context = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
    {
        LogCapture quiet;
        ASSERT_TRUE(SelectGfxDeviceAndCreate(2));
    }
    std::unique_ptr<GfxDeviceGLES> device(GetMainGLESDevice());
    ASSERT_EQ(device->GetRenderer(), kGfxRendererGLES20);

    ShellDisplay backBuffer = MakeShellDisplay(8, 8, GL_RGBA8);
    HandOverDisplay(kGfxRendererGLES20, backBuffer, 8, 8);
    ShellDisplay other = MakeShellDisplay(8, 8, GL_RGBA8);
    const DisplaySurfaceFunctions* surfaces = GetDisplaySurfaceFunctions(kGfxRendererGLES20);
    RenderSurfaceBase* otherColor = surfaces->createColorSurface(nullptr, other.color, DisplaySurfaceDesc{8, 8, 1, true});
    // Registers the second framebuffer without a depth surface, matching the targets set after the
    // first clear.
    surfaces->registerFramebuffer(otherColor, nullptr, other.framebuffer);

    device->BeginFrame();
    device->SetViewport(GfxRectInt{0, 0, 8, 8});
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    device->Clear(kGfxClearColor, blue, 1.0f, 0); // the back buffer
    device->SetRenderTargets(1, &otherColor, nullptr, 0, -1);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    // Checks that the clear followed the switch: had the old framebuffer stayed bound, green would
    // have gone into the back buffer.
    ExpectPixelNear(ReadOnePixel(*device, 5, 5), {0, 255, 0, 255});

    RenderSurfaceBase* backColor = backBuffer.colorSurface;
    device->SetRenderTargets(1, &backColor, backBuffer.depthSurface, 0, -1);
    // The back buffer is still blue, so the green clear touched the other target alone.
    ExpectPixelNear(ReadOnePixel(*device, 5, 5), {0, 0, 255, 255});
    device->EndFrame();

    // All three surfaces go before the device, the order the fixture's TearDown uses too.
    surfaces->destroySurface(otherColor);
    surfaces->destroySurface(backBuffer.colorSurface);
    surfaces->destroySurface(backBuffer.depthSurface);
    device.reset();
    SetMainGfxDevice(nullptr);
    eagl::EAGLContext::SetCurrentContext(nullptr);
}
