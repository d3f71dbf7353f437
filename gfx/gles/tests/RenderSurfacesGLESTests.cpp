// Tests of render surfaces on both OpenGL ES devices on Mesa: drawing into a texture and sampling it, cube faces,
// mip generation, destroying the target in use, framebuffer completeness, grabs and resolves, and context loss.
#include "core/Matrix4x4.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/DisplaySurfaces.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/GLESContextCalls.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/RenderSurfaceGLES.h"
#include "gfx/gles/tests/GLESTestSupport.h"
#include "kits/eagl/EAGLContext.h"
#include "kits/eagl/ContextLoss.h"
#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES2Functions.h"
#include "tests/support/LogCapture.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Side of the square back buffer in pixels. It is larger than the 8 and 16 pixel targets, so reads
// such as (20, 20) and (5, 27) fit the back buffer but would lie outside those targets.
constexpr int kBackBufferSize = 32;
using Pixel = std::array<uint8_t, 4>;
constexpr uint32_t kReplaceTexture = 0x01010000u;
const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void ExpectPixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 2)
{
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR(actual[channel], expected[channel], tolerance) << "channel " << channel;
}

// Each test runs once per entry of kGLESDeviceCases, with a context, device and back buffer of its
// own. Where the two devices differ, a test branches on IsES3() or skips. The 2.0 device may put
// off binding a requested target until a clear or draw needs it, so many tests clear merely to
// force the binding.
class RenderSurfacesTest : public ::testing::TestWithParam<GLESDeviceCase>
{
protected:
    // The order matters: GL calls need a current context, so that comes before the device, and the
    // back buffer comes after both. A failed ASSERT here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        SetPropertyNameInterner(&InternForTest);
        RegisterGLESDevices();
        context = eagl::EAGLContext::Create(GetParam().api);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(context));
        {
            // The capture ends with this scope, so what device creation logs is not counted by the
            // captures that tests open later.
            LogCapture quiet;
            ASSERT_TRUE(SelectGfxDeviceAndCreate(GetParam().shellAPI));
        }
        // Selection has installed the device as the main one; from here the fixture owns it.
        // TearDown therefore also has to clear the global pointer, which would otherwise outlive
        // the object.
        device.reset(GetMainGLESDevice());
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(MakeTestBackBuffer(GetParam().renderer, kBackBufferSize, backColor, backDepth));
        device->BeginFrame();
        device->SetViewport(GfxRectInt{0, 0, kBackBufferSize, kBackBufferSize});
        // The tests rely on these states and identity matrices throughout and set none of them
        // again. Only targets and viewports change from test to test.
        device->SetDepthState(device->CreateDepthState(GfxDepthStateDesc{0, 0}));
        device->SetRasterState(device->CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f}));
        device->SetBlendState(device->CreateBlendState(GfxBlendStateDesc{}), 0.0f);
        const Matrix4x4f identity;
        device->SetProjectionMatrix(identity);
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
    }
    // Undoes SetUp from the inside out. Surfaces go first because the device destroys them, and
    // the context stays current until the device is gone so that GL objects can still be deleted.
    void TearDown() override
    {
        // Iterates by reference because DestroyRenderSurface takes the pointer by reference and
        // sets it to null.
        for (RenderSurfaceBase*& surface : surfaces)
            device->DestroyRenderSurface(surface);
        // Restores the default calls, so that a recovery query in a later test is not answered
        // from s_Recreated.
        SetGLESContextCalls(GLESContextCalls{});
        DestroyTestBackBuffer(GetParam().renderer, backColor, backDepth);
        device.reset();
        SetMainGfxDevice(nullptr);
        eagl::EAGLContext::SetCurrentContext(nullptr);
        context.reset();
        SetPropertyNameInterner(nullptr);
    }

    bool IsES3() const { return GetParam().renderer == kGfxRendererGLES30; }

    // A colour surface over a new texture ID; kept for tear-down.
    RenderSurfaceBase* NewColor(int32_t size, int32_t format, int32_t dimension = 2, uint32_t flags = 0)
    {
        // Dimension 2 is a plain 2D texture and 4 a cube. The surface gets a new texture ID, which
        // tests later read from textureID to sample what was drawn.
        RenderSurfaceBase* surface =
            device->CreateRenderColorSurface(device->CreateTextureID(), size, size, 1, dimension, format, flags);
        // Creation yields null for a format the device refuses. Null is handed back but not
        // recorded, so callers check the result before using it.
        if (surface != nullptr)
            surfaces.push_back(surface);
        return surface;
    }
    RenderSurfaceBase* NewDepth(int32_t size, int32_t depthFormat, uint32_t flags = 0)
    {
        // Passes an empty texture ID, as the tests use depth surfaces as attachments and do not
        // sample them.
        RenderSurfaceBase* surface = device->CreateRenderDepthSurface(GpuTextureId{}, size, size, 1, 2, depthFormat, flags);
        surfaces.push_back(surface);
        return surface;
    }

    // Requests one colour target with its depth. The viewport is left alone, so callers that draw
    // a quad set it first. For a cube, the default face of -1 means +X.
    void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t mip = 0, int32_t face = -1)
    {
        device->SetRenderTargets(1, &color, depth, mip, face);
    }
    void TargetBackBuffer() { Target(backColor, backDepth); }

    // Clears colour alone: the depth and stencil values are passed but the flag does not select
    // them. It also makes the lazy device bind its pending target.
    void ClearTo(const float color[4])
    {
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    }

    // A full-viewport quad sampling the texture on unit 0, coordinates 0..1 or one direction for a cube.
    void DrawTextured(GpuTextureId id, int32_t dimension, const float* direction = nullptr)
    {
        DrawTexturedQuadForTest(*device, id, dimension, kReplaceTexture, kWhite, direction);
    }

    // The platform answers the device's recovery query with s_Recreated.
    static inline bool s_Recreated = false;
    // The callback captures nothing and reads the flag at each query, so a test can change the
    // answer without installing the calls again. The flag is static and outlives a test, so
    // whoever sets it true must set it back to false.
    static void AnswerRecreatedQueries()
    {
        GLESContextCalls calls;
        calls.queryContextRecreated = [](bool* outRecreated) {
            *outRecreated = s_Recreated;
            return true;
        };
        SetGLESContextCalls(calls);
    }

    // An 8 x 8 colour target cleared to the colour, then sampled over the black back buffer.
    void ClearTargetAndDrawIt(RenderSurfaceBase* color, RenderSurfaceBase* depth, const float clear[4])
    {
        // The target is left before it is sampled, because sampling a texture while rendering into
        // it is undefined in GL.
        Target(color, depth);
        device->SetViewport(GfxRectInt{0, 0, 8, 8});
        ClearTo(clear);
        TargetBackBuffer();
        device->SetViewport(GfxRectInt{0, 0, kBackBufferSize, kBackBufferSize});
        // Black first, so a draw that puts nothing on screen reads as black and not as the colour
        // left by an earlier draw.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ClearTo(black);
        DrawTextured(color->textureID, 2);
    }

    // Reads one pixel of whichever target is current, so the caller selects the target first. If
    // the readback fails without writing, the pixel stays all zero; its alpha of 0 then also fails
    // the comparison, since the tests expect alpha 255.
    Pixel Read(int x, int y)
    {
        Pixel pixel{};
        EXPECT_TRUE(device->ReadbackPixels(GfxRectInt{x, y, 1, 1}, pixel.data()));
        return pixel;
    }

    std::shared_ptr<eagl::EAGLContext> context;
    std::unique_ptr<GfxDeviceGLES> device;
    // Made and released by the test helpers. The device treats them as the shell's surfaces, and
    // DestroyRenderSurface leaves them alone.
    RenderSurfaceBase* backColor = nullptr;
    RenderSurfaceBase* backDepth = nullptr;
    // Surfaces to destroy in TearDown. A test that destroys a surface itself must create it
    // through the device and not through NewColor, or the pointer kept here would be destroyed a
    // second time.
    std::vector<RenderSurfaceBase*> surfaces;
};

INSTANTIATE_TEST_SUITE_P(Devices, RenderSurfacesTest, ::testing::ValuesIn(kGLESDeviceCases),
                         [](const ::testing::TestParamInfo<GLESDeviceCase>& info) { return std::string(info.param.name); });

// [SECTION] PIXELS

TEST_P(RenderSurfacesTest, DrawnTextureIsSampledByTheNextDraw)
{
    RenderSurfaceBase* color = NewColor(16, 0);
    ASSERT_NE(color, nullptr);
    RenderSurfaceBase* depth = NewDepth(16, 2);
    Target(color, depth);
    device->SetViewport(GfxRectInt{0, 0, 16, 16});
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    ClearTo(orange);
    // Reading the target directly first separates a failed clear from a failed sampling step
    // below.
    ExpectPixelNear(Read(3, 12), {255, 128, 0, 255});

    TargetBackBuffer();
    device->SetViewport(GfxRectInt{0, 0, kBackBufferSize, kBackBufferSize});
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearTo(black);
    DrawTextured(color->textureID, 2);
    ExpectPixelNear(Read(5, 27), {255, 128, 0, 255});
    // Neither the draw nor the readback may change which target is active.
    EXPECT_EQ(device->GetActiveColorSurface(0), backColor);
}

TEST_P(RenderSurfacesTest, CubeFacesAttachInOrderAndFaceSevenIsNegativeZ)
{
    RenderSurfaceBase* cube = NewColor(8, 0, 4);
    ASSERT_NE(cube, nullptr);
    RenderSurfaceBase* depth = NewDepth(8, 0);
    const float faceColors[6][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                    {1, 1, 0, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}};
    for (int32_t face = 0; face < 6; ++face)
    {
        // Faces follow GL's order +X, -X, +Y, -Y, +Z, -Z, so index 2, blue, is later expected in
        // direction (0, 1, 0). The one depth surface serves all six.
        Target(cube, depth, 0, face);
        device->SetViewport(GfxRectInt{0, 0, 8, 8});
        ClearTo(faceColors[face]);
    }
    // Face 7 is past the last face: it lands on -Z; a face below 0 is +X.
    const float gray[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // Both clears overwrite a colour from the loop: magenta on -Z becomes white and red on +X
    // becomes gray. Finding white and gray below thus proves where faces 7 and -1 landed.
    Target(cube, depth, 0, 7);
    ClearTo(kWhite);
    Target(cube, depth, 0, -1);
    ClearTo(gray);

    TargetBackBuffer();
    device->SetViewport(GfxRectInt{0, 0, kBackBufferSize, kBackBufferSize});
    const struct
    {
        float direction[3];
        Pixel expected;
    } cases[] = {
        {{0, 0, -1}, {255, 255, 255, 255}}, {{1, 0, 0}, {128, 128, 128, 255}}, {{0, 1, 0}, {0, 0, 255, 255}},
        {{0, 0, 1}, {0, 255, 255, 255}},    {{-1, 0, 0}, {0, 255, 0, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction[0] << "," << c.direction[1] << "," << c.direction[2]);
        // The whole quad samples a single direction, so the centre pixel stands for all of it.
        DrawTextured(cube->textureID, 4, c.direction);
        ExpectPixelNear(Read(16, 16), c.expected);
    }
}

TEST_P(RenderSurfacesTest, MipmappedTargetGetsItsLevelsWhenAnotherIsApplied)
{
    const uint32_t mips = kSurfaceMipmapped | kSurfaceAutoGenerateMips;
    RenderSurfaceBase* color = NewColor(8, 0, 2, mips);
    ASSERT_NE(color, nullptr);
    RenderSurfaceBase* depth = NewDepth(8, 0);
    Target(color, depth);
    device->SetViewport(GfxRectInt{0, 0, 8, 8});
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    // Only level 0 is written. Green in level 1 can therefore come only from mip generation, which
    // runs when another target is applied.
    ClearTo(green);

    TargetBackBuffer();
    ClearTo(kWhite); // applies the back buffer on the lazy device too

    // Level 1 read through a framebuffer of its own.
    Target(color, depth, 1);
    // Level 1 of an 8 x 8 texture is 4 x 4.
    device->SetViewport(GfxRectInt{0, 0, 4, 4});
    ExpectPixelNear(Read(1, 1), {0, 255, 0, 255});
}

// [SECTION] TARGETS

TEST_P(RenderSurfacesTest, SameTargetsTwiceCountOnceAndCostNoGLCall)
{
    RenderSurfaceBase* color = NewColor(8, 0);
    RenderSurfaceBase* depth = NewDepth(8, 2);
    // Starts from zero, so that target changes made while setting up are not counted.
    device->GetFrameStats().renderTargetChanges = 0;
    Target(color, depth);
    // Makes the lazy device bind now. Otherwise its postponed GL calls would still be outstanding
    // when the second, identical request is traced.
    ClearTo(kWhite);
    eagl::GLCallTracer tracer;
    Target(color, depth);
    EXPECT_EQ(tracer.CallCount(), 0u);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, 1);
}

TEST_P(RenderSurfacesTest, DestroyingThePendingTargetFallsBackToTheBackBuffer)
{
    // Created directly because this test destroys it; NewColor would leave the pointer for
    // TearDown.
    RenderSurfaceBase* color = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 1, 2, 0, 0);
    ASSERT_NE(color, nullptr);
    RenderSurfaceBase* depth = NewDepth(8, 2);
    // No clear follows, so on the 2.0 device the target is still only requested when it is
    // destroyed. That is the case in which it logs the warning.
    Target(color, depth);
    // The GL name has to be fetched now: destroying the surface nulls the pointer that leads to
    // its texture ID.
    const GLuint texture = device->GetNativeTextureID(color->textureID);
    ASSERT_NE(texture, 0u);

    LogCapture capture;
    device->DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(capture.Count("RenderTexture warning: Destroying active render texture. Switching to main context."),
              IsES3() ? 0 : 1);
    EXPECT_EQ(device->GetActiveColorSurface(0), backColor);
    EXPECT_EQ(device->GetActiveDepthSurface(), backDepth);
    EXPECT_EQ(eagl::gl2.IsTexture(texture), GL_FALSE);

    // Drawing goes on into the back buffer.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ClearTo(blue);
    ExpectPixelNear(Read(4, 4), {0, 0, 255, 255});

    // The shell's surfaces are never destroyed here.
    RenderSurfaceBase* shellColor = backColor;
    // Passes a copy, so that backColor itself would survive for TearDown even if the call nulled
    // its argument.
    device->DestroyRenderSurface(shellColor);
    EXPECT_EQ(shellColor, backColor);
}

TEST_P(RenderSurfacesTest, UnsupportedFormatMakesNoSurface)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    // Caps are global, so the whole struct is saved and put back right after the creation call.
    // Restoring before the checks matters because a failed ASSERT returns from the test at once.
    caps.renderTextureFormatSupported[4] = false;
    const GpuTextureId id = device->CreateTextureID();
    RenderSurfaceBase* surface = device->CreateRenderColorSurface(id, 8, 8, 1, 2, 4, 0);
    caps = saved;
    if (IsES3())
    {
        // The 3.0 device renders every format it has a row for.
        ASSERT_NE(surface, nullptr);
        device->DestroyRenderSurface(surface);
    }
    else
    {
        EXPECT_EQ(surface, nullptr);
        // A refused creation must leave no GL texture behind the ID.
        EXPECT_EQ(device->GetNativeTextureID(id), 0u);
    }
}

TEST_P(RenderSurfacesTest, ContextLossDropsFramebuffersWithoutDeletingThem)
{
    // Here the loss is only reported, not real: the GL objects still exist. The last test removes
    // them as well.
    AnswerRecreatedQueries();

    RenderSurfaceBase* color = NewColor(8, 0);
    RenderSurfaceBase* depth = NewDepth(8, 2);
    Target(color, depth);
    ClearTo(kWhite);
    TargetBackBuffer();
    ClearTo(kWhite);
    // One framebuffer for the colour target and one for the back buffer. The clears above are what
    // make the lazy device build both.
    ASSERT_GE(device->RenderTargets().CachedFramebufferCount(), 2u);

    s_Recreated = true;
    {
        eagl::GLCallTracer tracer;
        EXPECT_TRUE(device->HandleInvalidState());
        // After a real loss the old names mean nothing, and the new context may have given the
        // same numbers to new objects, which a delete would destroy.
        EXPECT_EQ(tracer.CallCount("glDeleteFramebuffers"), 0u);
    }
    s_Recreated = false;
    // At most the back buffer's again: the lazy device binds its pending target when it invalidates.
    EXPECT_LE(device->RenderTargets().CachedFramebufferCount(), 1u);

    // The next frame builds its framebuffers again and draws where it should.
    device->BeginFrame();
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ClearTargetAndDrawIt(color, depth, red);
    ExpectPixelNear(Read(20, 20), {255, 0, 0, 255});
}

// [SECTION] ES3 ONLY

TEST_P(RenderSurfacesTest, ES3MissingAttachmentIsReportedByName)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device uses incomplete framebuffers silently";
    // With no storage on either surface the framebuffer has no image attached, the condition GL
    // calls a missing attachment.
    RenderSurfaceBase* color = NewColor(8, 0, 2, kSurfaceNoStorage);
    RenderSurfaceBase* depth = NewDepth(8, 2, kSurfaceNoStorage);
    LogCapture capture;
    // The message is expected from this call alone, without a clear or draw: the 3.0 device checks
    // completeness as it binds.
    Target(color, depth);
    EXPECT_EQ(capture.Count("Framebuffer is not complete: INCOMPLETE_MISSING_ATTACHMENT"), 1);
}

TEST_P(RenderSurfacesTest, ES3HalfFloatTargetRefusesScreenshots)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device reads whatever is bound";
    // Format 2 is RGBA16F, whose pixels cannot be read back as the 8-bit RGBA data a screenshot
    // needs.
    RenderSurfaceBase* color = NewColor(8, 2);
    ASSERT_NE(color, nullptr);
    Target(color, NewDepth(8, 0));
    std::array<uint8_t, 16> pixels{};
    LogCapture capture;
    EXPECT_FALSE(device->ReadbackPixels(GfxRectInt{0, 0, 2, 2}, pixels.data()));
    EXPECT_EQ(capture.Count("Active FBO is not compatible with screenshots"), 1);
}

TEST_P(RenderSurfacesTest, ES3GrabCopiesBlitsOrRefusesByFormat)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device always copies";
    // A copy may drop channels but cannot supply missing ones. RGBA8 into RGB565 therefore copies,
    // while RGB565 into RGBA8 lacks alpha and has to blit. Integer to non-integer allows neither,
    // so that row expects no call at all.
    const struct
    {
        const char* name;
        int32_t sourceFormat;      // -1: the RGBA8 back buffer
        int32_t destinationFormat;
        size_t copies;
        size_t blits;
        bool refused;
        bool readable;             // the destination can be read back as RGBA8 pixels
    } cases[] = {
        {"back buffer into RGB565", -1, 4, 1, 0, false, true},
        {"back buffer into RGBA16F", -1, 2, 1, 0, false, false},
        {"RGB565 into RGBA8", 4, 0, 0, 1, false, true},
        {"R32I into RGBA8", 19, 0, 0, 0, true, true},
    };
    const float yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceBase* destination = NewColor(8, c.destinationFormat);
        ASSERT_NE(destination, nullptr);
        RenderSurfaceBase* depth = NewDepth(8, 0);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // The black start matters only where the result is read back, and the RGBA16F row is not.
        if (c.destinationFormat != 2)
        {
            Target(destination, depth);
            ClearTo(black);
        }
        if (c.sourceFormat < 0)
        {
            TargetBackBuffer();
            ClearTo(yellow);
        }
        else
        {
            RenderSurfaceBase* source = NewColor(8, c.sourceFormat);
            ASSERT_NE(source, nullptr);
            Target(source, depth);
            // Format 19 holds integers, and glClear on an integer buffer has undefined results.
            // Its contents do not matter, as the grab is refused.
            if (c.sourceFormat != 19)
                ClearTo(yellow);
        }
        LogCapture capture;
        {
            eagl::GLCallTracer tracer;
            device->GrabIntoRenderSurface(destination, 0, 0, 8, 8);
            EXPECT_EQ(tracer.CallCount("glCopyTexSubImage2D"), c.copies);
            EXPECT_EQ(tracer.CallCount("glBlitFramebuffer"), c.blits);
        }
        // Catches a copy or blit that was issued but that GL rejected for the pair of formats.
        EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(capture.Count("GrabIntoRenderTexture(): Conversion between integer and non-integer RenderSurfaces "
                                "is not supported"),
                  c.refused ? 1 : 0);
        if (c.readable)
        {
            Target(destination, depth);
            // A refused grab must leave the destination's black untouched; any other must have
            // brought in the yellow.
            const Pixel expected = c.refused ? Pixel{0, 0, 0, 255} : Pixel{255, 255, 0, 255};
            ExpectPixelNear(Read(3, 3), expected, 4);
        }
        TargetBackBuffer();
    }
}

TEST_P(RenderSurfacesTest, GrabIntoATextureCopiesTheBackBuffer)
{
    RenderSurfaceBase* destination = NewColor(8, 0);
    ASSERT_NE(destination, nullptr);
    const float cyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    TargetBackBuffer();
    ClearTo(cyan);
    device->GrabIntoRenderSurface(destination, 2, 2, 8, 8);
    Target(destination, NewDepth(8, 0));
    // The grab takes x and y from 2 up to 9 of the back buffer. Pixel (7, 7) is the far corner of
    // the destination, so it shows that the full 8 x 8 area was filled.
    ExpectPixelNear(Read(7, 7), {0, 255, 255, 255});
}
// [SECTION] BACK-BUFFER FORMAT, DISCARD AND CONTEXT LOSS

TEST_P(RenderSurfacesTest, BackBufferFormatComesFromItsBitDepths)
{
    // RGB8 keeps its own internal format but shares render texture format 0 with RGBA8. Bit depths
    // with no match, such as 10, 10, 10, 2, give internal format 0 and fall back to render texture
    // format 0.
    const struct
    {
        GLint red, green, blue, alpha;
        int32_t renderTextureFormat;
        uint32_t internalFormat;
    } cases[] = {
        {8, 8, 8, 8, 0, 0x8058 /* GL_RGBA8 */}, {5, 6, 5, 0, 4, 0x8D62 /* GL_RGB565 */},
        {4, 4, 4, 4, 5, 0x8056 /* GL_RGBA4 */}, {5, 5, 5, 1, 6, 0x8057 /* GL_RGB5_A1 */},
        {8, 8, 8, 0, 0, 0x8051 /* GL_RGB8 */},  {10, 10, 10, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Packs the depths into one number for the failure message: 5, 6, 5, 0 shows as 5650.
        SCOPED_TRACE(c.red * 1000 + c.green * 100 + c.blue * 10 + c.alpha);
        {
            // The override covers only the detection. The device stores what it found, so the
            // getters below still answer for the faked depths.
            eagl::GLCapabilityOverride bits;
            bits.SetIntegers(GL_RED_BITS, {c.red});
            bits.SetIntegers(GL_GREEN_BITS, {c.green});
            bits.SetIntegers(GL_BLUE_BITS, {c.blue});
            bits.SetIntegers(GL_ALPHA_BITS, {c.alpha});
            device->DetectBackBufferFormat();
        }
        EXPECT_EQ(device->GetBackBufferRenderTextureFormat(), c.renderTextureFormat);
        EXPECT_EQ(device->GetBackBufferInternalFormat(), c.internalFormat);
        // The 2.0 device renders into textures of the back buffer's format where it can; the 3.0 device's default
        // is always format 0.
        const bool supported = GetGraphicsCaps().renderTextureFormatSupported[c.renderTextureFormat];
        // The condition reads as (2.0 device and supported) ? format : 0. For RGB565 the 2.0
        // device gives 4 if it can render to it, and the 3.0 device gives 0.
        EXPECT_EQ(device->GetDefaultRenderTextureFormat(), !IsES3() && supported ? c.renderTextureFormat : 0);
    }
    // The test's own back buffer is RGBA8.
    device->DetectBackBufferFormat();
    EXPECT_EQ(device->GetBackBufferInternalFormat(), 0x8058u);
}

TEST_P(RenderSurfacesTest, ES3GrabFromTheBackBufferCopiesOrBlitsByTheDetectedFormat)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device always copies";
    // The choice again turns on missing channels: a back buffer detected as RGB565 has no alpha,
    // so destinations with alpha, RGBA8 and RGBA16F, need a blit.
    const struct
    {
        const char* name;
        GLint green, alpha;        // red and blue bits follow: 8 with green 8, else 5
        int32_t destinationFormat;
        size_t copies;
        size_t blits;
    } cases[] = {
        {"RGBA8 back buffer into RGBA8", 8, 8, 0, 1, 0},
        {"RGB565 back buffer into RGB565", 6, 0, 4, 1, 0},
        {"RGB565 back buffer into RGBA8: fewer channels, no alpha", 6, 0, 0, 0, 1},
        {"RGB565 back buffer into RGBA16F", 6, 0, 2, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderSurfaceBase* destination = NewColor(8, c.destinationFormat);
        ASSERT_NE(destination, nullptr);
        const GLint redBlue = c.green == 8 ? 8 : 5;
        {
            eagl::GLCapabilityOverride bits;
            bits.SetIntegers(GL_RED_BITS, {redBlue});
            bits.SetIntegers(GL_GREEN_BITS, {c.green});
            bits.SetIntegers(GL_BLUE_BITS, {redBlue});
            bits.SetIntegers(GL_ALPHA_BITS, {c.alpha});
            // Changes only what the device believes. The real back buffer stays RGBA8, so the test
            // checks which call is chosen and not the pixels.
            device->DetectBackBufferFormat();
        }
        TargetBackBuffer();
        {
            eagl::GLCallTracer tracer;
            device->GrabIntoRenderSurface(destination, 0, 0, 8, 8);
            EXPECT_EQ(tracer.CallCount("glCopyTexSubImage2D"), c.copies);
            EXPECT_EQ(tracer.CallCount("glBlitFramebuffer"), c.blits);
        }
        EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Detects again without the override, so the device ends with the true format.
    device->DetectBackBufferFormat();
}

TEST_P(RenderSurfacesTest, TouchedSurfaceIsDiscardedWhenItsTargetIsLeftOrBound)
{
    RenderSurfaceBase* color = NewColor(8, 0);
    RenderSurfaceBase* depth = NewDepth(8, 2);
    auto* colorGLES = static_cast<RenderSurfaceGLES*>(color);
    Target(color, depth);
    ClearTo(kWhite);
    if (IsES3())
    {
        // Bound: invalidated at once, the colour attachment only.
        eagl::GLCallTracer tracer;
        device->TouchRenderSurface(color);
        // An ASSERT, because the first recorded call is indexed just below.
        ASSERT_EQ(tracer.CallCount(), 1u);
        EXPECT_EQ(tracer.CallCount("glInvalidateFramebuffer"), 1u);
        // 36160 is GL_FRAMEBUFFER and 1 the number of attachments. Only this prefix is compared,
        // as the argument after it is a pointer.
        EXPECT_EQ(tracer.Calls()[0].arguments.rfind("36160, 1, ", 0), 0u);
        EXPECT_EQ(colorGLES->discardPending, 0);
        // Not bound: marked, and invalidated when a target holding it is bound.
        TargetBackBuffer();
        tracer.Clear();
        device->TouchRenderSurface(color);
        EXPECT_EQ(tracer.CallCount(), 0u);
        EXPECT_EQ(colorGLES->discardPending, 1);
        Target(color, depth);
        EXPECT_EQ(tracer.CallCount("glInvalidateFramebuffer"), 1u);
        EXPECT_EQ(colorGLES->discardPending, 0);
        EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        return;
    }
    // The 2.0 device marks the requested target's surface and drops its contents when the target changes.
    const bool discards = GetGraphicsCaps().hasDiscardFramebuffer;
    device->TouchRenderSurface(color);
    // Without the discard extension the 2.0 device has nothing to do later, so it does not mark
    // the surface.
    EXPECT_EQ(colorGLES->discardPending, discards ? 1 : 0);
    device->TouchRenderSurface(backColor);   // not the requested target: left alone
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(backColor)->discardPending, 0);
    TargetBackBuffer();
    // Leaving the target must clear the mark, or the surface could be discarded again after new
    // contents were drawn.
    EXPECT_EQ(colorGLES->discardPending, 0);
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(RenderSurfacesTest, ES3DepthResolveBlitsOnlyDepth)
{
    if (!IsES3())
        GTEST_SKIP() << "the 2.0 device cannot copy depth";
    RenderSurfaceBase* sourceColor = NewColor(8, 0);
    RenderSurfaceBase* sourceDepth = NewDepth(8, 2);
    RenderSurfaceBase* destinationColor = NewColor(8, 0);
    RenderSurfaceBase* destinationDepth = NewDepth(8, 2);
    Target(sourceColor, sourceDepth);
    device->Clear(kGfxClearDepth, kWhite, 0.25f, 0);
    eagl::GLCallTracer tracer;
    device->ResolveRenderTexture(destinationColor, destinationDepth);
    std::vector<std::string> blits;
    for (const std::string& call : tracer.CallTexts())
        if (call.rfind("glBlitFramebuffer", 0) == 0)
            blits.push_back(call);
    // 256 is the depth buffer bit and 9728 is GL_NEAREST, the filter GL requires for depth blits.
    // A colour blit would show up as a further entry or another mask.
    EXPECT_EQ(blits, std::vector<std::string>{"glBlitFramebuffer(0, 0, 8, 8, 0, 0, 8, 8, 256, 9728)"});
    EXPECT_EQ(tracer.CallCount("glReadBuffer"), 1u);
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The source target is bound again for the draws that follow.
    EXPECT_EQ(device->GetActiveColorSurface(0), sourceColor);
}

TEST_P(RenderSurfacesTest, RenderTextureDrawsAgainAfterItsContextLostEveryObject)
{
    AnswerRecreatedQueries();

    RenderSurfaceBase* color = NewColor(8, 0);
    RenderSurfaceBase* depth = NewDepth(8, 2);
    const GpuTextureId colorID = color->textureID;
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearTargetAndDrawIt(color, depth, green);
    ExpectPixelNear(Read(20, 20), {0, 255, 0, 255});

    // Everything but the test's back buffer goes, as with a lost context.
    eagl::ContextLossKeepList keep;
    // The test helpers made the back buffer, so the device's recovery is not expected to rebuild
    // it. Its two renderbuffers and its framebuffer have to survive the simulated loss.
    keep.renderbuffers = {static_cast<RenderSurfaceGLES*>(backColor)->glName,
                          static_cast<RenderSurfaceGLES*>(backDepth)->glName};
    keep.framebuffers = {device->RenderTargets().FramebufferOf(device->RenderTargets().BackBufferSetup())};
    const uint32_t oldName = device->GetNativeTextureID(colorID);
    EXPECT_GT(eagl::LoseCurrentContextObjects(keep), 3u);
    EXPECT_EQ(eagl::gl2.IsTexture(oldName), GL_FALSE);
    s_Recreated = true;
    // Recovery runs because the query now reports a recreated context. It must give the existing
    // surface records new GL objects while the texture ID stays the same.
    EXPECT_TRUE(device->HandleInvalidState());
    s_Recreated = false;
    // The colour and depth surfaces of this test; the back buffer is not counted.
    EXPECT_EQ(device->LiveRenderSurfaceCount(), 2u);
    const uint32_t newName = device->GetNativeTextureID(colorID);
    // Compared with zero and not with the old name, since GL may hand out the same number again.
    EXPECT_NE(newName, 0u);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(color)->glName, newName);

    // The same records draw and sample as before; the rebuilt fixed-function program samples the new texture.
    device->BeginFrame();
    // A different colour from the green before the loss, so an old image cannot pass for a new
    // one.
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ClearTargetAndDrawIt(color, depth, blue);
    ExpectPixelNear(Read(20, 20), {0, 0, 255, 255});
    EXPECT_EQ(eagl::gl2.GetError(), static_cast<GLenum>(GL_NO_ERROR));
}
} // namespace
