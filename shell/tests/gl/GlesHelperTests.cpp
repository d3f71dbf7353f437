// Tests of the OpenGL ES display surfaces: the main display's framebuffer on the EAGL kit, exact presents, the
// offscreen target and its blit, multisampling, depth formats, rebuild decisions and the GL error report.
#include "shell/GlesHelper.h"

#include "kits/eagl/GLCallTracer.h"
#include "kits/eagl/GLCapabilityOverride.h"
#include "kits/eagl/GLES3Functions.h"
#include "kits/eagl/HostFrameImage.h"
#include "shell/tests/DisplayFixture.h"
#include "tests/support/LogCapture.h"

#include <fstream>
#include <iterator>

namespace
{

using Pixel = std::array<uint8_t, 4>;

// Limits the API choice to OpenGL ES 2.0 (the player setting asks for 2).
void AllowOnlyES2()
{
    // The current table is copied and one entry replaced, so the fixture's other calls stay in
    // place. Call this after SetUp and before StartGraphics, which makes the API choice.
    EngineCalls calls = GetEngineCalls();
    calls.isRenderingAPIAllowed = [](int32_t candidate) { return candidate <= apiOpenGLES2; };
    SetEngineCalls(calls);
}

// The object attached to a point of a framebuffer, and whether anything is.
GLint AttachedObject(GLuint framebuffer, GLenum attachment)
{
    // The query works on the bound framebuffer, so the binding is saved here and put back
    // afterwards. Framebuffer names belong to one context, so the caller must first make the
    // framebuffer's own context current.
    GLint previous = 0;
    eagl::gl2.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint type = GL_NONE;
    GLint name = 0;
    eagl::gl2.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // With nothing attached, OpenGL ES 2.0 answers a query for the name with an error, which would
    // stay pending and show up in a later error check.
    if (type != GL_NONE)
        eagl::gl2.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // -1 stands for an empty attachment point, which keeps it distinct from every object name a
    // caller compares with, 0 included.
    return type == GL_NONE ? -1 : name;
}

// Surface() dereferences the main display's surface without a check, so tests call it only after
// StartGraphics.
class GlesSurfaceTest : public DisplayFixture
{
protected:
    TavixDisplaySurfaceGLES& Surface() { return *main->surfaceGLES(); }

    void ExpectWholeFrame(const eagl::HostFrameImage& frame, Pixel pixel)
    {
        // Mismatches are counted so that a wrong frame gives one failure; a 320x180 frame would
        // otherwise report up to 57600. A frame without pixels also counts zero, so the size needs
        // its own check.
        size_t mismatches = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                mismatches += PixelOf(frame, x, y) != pixel;
        EXPECT_EQ(mismatches, 0u);
    }
};

TEST_F(GlesSurfaceTest, MainDisplayPresentsAClearedFrameExactlyOnBothAPIs)
{
    struct Case
    {
        const char* name;
        bool onlyES2;
        int32_t expectedAPI;
    };
    for (const Case& c : {Case{"OpenGL ES 3.0", false, apiOpenGLES3}, Case{"OpenGL ES 2.0", true, apiOpenGLES2}})
    {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once for the test. Each case tears that down and
        // starts afresh, and the framework's closing TearDown pairs with the last SetUp.
        // AllowOnlyES2 has to follow SetUp, as it edits the table in force.
        TearDown();
        SetUp();
        UseScreen(160, 90, 2.0f);
        if (c.onlyES2)
            AllowOnlyES2();
        StartGraphics();
        ASSERT_EQ(api, c.expectedAPI);

        // The layer's own framebuffer is drawn into directly; the depth buffer hangs on it.
        TavixDisplaySurfaceGLES& surface = Surface();
        // 160x90 points at scale 2 give 320x180 pixels. With no target size requested, the target
        // equals the system size, so neither an offscreen framebuffer nor separate system surfaces
        // are needed.
        EXPECT_EQ(surface.systemWidth, 320u);
        EXPECT_EQ(surface.systemHeight, 180u);
        EXPECT_EQ(surface.targetWidth, 320u);
        EXPECT_EQ(surface.targetHeight, 180u);
        EXPECT_NE(surface.layerFramebuffer, 0u);
        EXPECT_EQ(surface.offscreenFramebuffer, 0u);
        EXPECT_EQ(surface.multisampleFramebuffer, 0u);
        EXPECT_EQ(surface.systemColorBuffer, nullptr);
        EXPECT_EQ(surface.systemDepthBuffer, nullptr);
        EXPECT_EQ(surface.colorInternalFormat, 0x8058u);
        {
            ScopedCurrentContext scope(surface.context);
            EXPECT_EQ(AttachedObject(surface.layerFramebuffer, GL_DEPTH_ATTACHMENT), static_cast<GLint>(surface.depthRenderbuffer));
        }
        TestRenderSurface* color = AsTestSurface(surface.renderColorBuffer);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->glObject, surface.layerColorRenderbuffer);
        EXPECT_EQ(color->framebuffer, surface.layerFramebuffer);
        EXPECT_EQ(TestEngine().backBufferColor, surface.renderColorBuffer);

        RunClearedFrameGLES(0.2f, 0.4f, 0.6f);
        const eagl::HostFrameImage& frame = PresentedFrame();
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.height, 180);
        // The colours are chosen to land on whole bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 *
        // 255 = 153. The comparison can therefore be exact on both APIs.
        ExpectWholeFrame(frame, Pixel{51, 102, 153, 255});
        EXPECT_EQ(View().EAGLLayer()->PresentedFrameCount(), 1u);
    }
}

TEST_F(GlesSurfaceTest, PresentedFrameSavesAsPNG)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    RunClearedFrameGLES(1.0f, 0.0f, 0.0f);
    const std::string path = root + "/frame.png";
    ASSERT_TRUE(eagl::WriteHostFrameImagePNG(PresentedFrame(), path));

    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
    // so more than 33 bytes means that further chunks follow.
    ASSERT_GT(bytes.size(), 33u);
    // Signature, then the IHDR chunk: width 320, height 180, 8 bits, colour type 6 (RGBA).
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 26);
    // PNG stores sizes with the high byte first: 0x01 0x40 is 256 + 64 = 320, and 0xB4 is 180.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                          0, 0, 0x01, 0x40, 0, 0, 0, 0xB4, 8, 6}));
}

TEST_F(GlesSurfaceTest, TargetResolutionRendersOffscreenAndBlitsToTheSystemSize)
{
    UseScreen(667, 375, 2.0f);
    // The target must be set before StartGraphics, which builds the surface from it. The system
    // size is 667 * 2 = 1334 by 375 * 2 = 750, so 640x360 differs and forces the offscreen path.
    TestEngine().targetWidth = 640;
    TestEngine().targetHeight = 360;
    StartGraphics();

    TavixDisplaySurfaceGLES& surface = Surface();
    EXPECT_EQ(surface.systemWidth, 1334u);
    EXPECT_EQ(surface.systemHeight, 750u);
    EXPECT_EQ(surface.targetWidth, 640u);
    EXPECT_EQ(surface.targetHeight, 360u);
    ASSERT_NE(surface.offscreenFramebuffer, 0u);
    ASSERT_NE(surface.offscreenColorTexture, 0u);
    TestRenderSurface* render = AsTestSurface(surface.renderColorBuffer);
    TestRenderSurface* system = AsTestSurface(surface.systemColorBuffer);
    TestRenderSurface* systemDepth = AsTestSurface(surface.systemDepthBuffer);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(systemDepth, nullptr);
    EXPECT_EQ(render->glObject, surface.offscreenColorTexture);
    EXPECT_EQ(render->framebuffer, surface.offscreenFramebuffer);
    EXPECT_EQ(render->desc.width, 640u);
    EXPECT_EQ(system->glObject, surface.layerColorRenderbuffer);
    EXPECT_EQ(system->framebuffer, surface.layerFramebuffer);
    EXPECT_EQ(system->desc.width, 1334u);
    EXPECT_EQ(system->desc.samples, 1);
    // The system depth surface exists for the engine but has no GL object behind it. The real
    // depth buffer hangs on the offscreen framebuffer, as the attachment checks below confirm.
    EXPECT_EQ(systemDepth->glObject, 0u);
    {
        ScopedCurrentContext scope(surface.context);
        EXPECT_EQ(AttachedObject(surface.offscreenFramebuffer, GL_DEPTH_ATTACHMENT), static_cast<GLint>(surface.depthRenderbuffer));
        EXPECT_EQ(AttachedObject(surface.layerFramebuffer, GL_DEPTH_ATTACHMENT), -1);
    }

    // The engine draws the target red with a green top-left quadrant (GL rows count from the bottom).
    DisplayManager::Instance().prepareFrameRendering();
    EXPECT_EQ(TestEngine().targetColor, surface.renderColorBuffer);
    {
        ScopedCurrentContext scope(GetMainDisplayGLContext());
        eagl::gl2.BindFramebuffer(GL_FRAMEBUFFER, AsTestSurface(TestEngine().targetColor)->framebuffer);
        eagl::gl2.Viewport(0, 0, 640, 360);
        eagl::gl2.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        eagl::gl2.Clear(GL_COLOR_BUFFER_BIT);
        eagl::gl2.Enable(GL_SCISSOR_TEST);
        // The scissor limits the second clear to x 0 to 319 and y 180 to 359, the upper left
        // quarter when rows count from the bottom.
        eagl::gl2.Scissor(0, 180, 320, 180);
        eagl::gl2.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        eagl::gl2.Clear(GL_COLOR_BUFFER_BIT);
        // The scissor test is context state; left on, it would also clip later clears and draws in
        // this context.
        eagl::gl2.Disable(GL_SCISSOR_TEST);
    }
    DisplayManager::Instance().present();
    // prepareFrameRendering pointed the engine at the offscreen surface; present() switches it to
    // the system surface and asks for exactly one blit between the two sizes.
    EXPECT_EQ(TestEngine().targetColor, surface.systemColorBuffer);
    ASSERT_EQ(TestEngine().calls, (std::vector<std::string>{"blit 640x360 -> 1334x750"}));

    const eagl::HostFrameImage& frame = PresentedFrame();
    ASSERT_EQ(frame.width, 1334);
    ASSERT_EQ(frame.height, 750);
    // Presented rows count from the top. The green quarter of the target scales to 667x375 pixels,
    // so (100, 100) lies inside it and the other three samples lie outside.
    EXPECT_EQ(PixelOf(frame, 100, 100), (Pixel{0, 255, 0, 255}));   // top left
    EXPECT_EQ(PixelOf(frame, 1234, 100), (Pixel{255, 0, 0, 255}));  // top right
    EXPECT_EQ(PixelOf(frame, 100, 650), (Pixel{255, 0, 0, 255}));   // bottom left
    EXPECT_EQ(PixelOf(frame, 1333, 749), (Pixel{255, 0, 0, 255}));  // the last pixel is covered too
}

TEST_F(GlesSurfaceTest, FourSamplesResolveIntoTheLayerOnES3)
{
    UseScreen(160, 90, 2.0f);
    TestEngine().antiAliasing = 4;
    StartGraphics();
    TavixDisplaySurfaceGLES& surface = Surface();
    EXPECT_EQ(surface.msaaSamples, 4);
    ASSERT_NE(surface.multisampleFramebuffer, 0u);
    EXPECT_EQ(surface.offscreenFramebuffer, 0u);
    // The engine draws into the multisampled renderbuffer, not the layer's. The blue frame below
    // can reach the layer only through the resolve in present(), and the target size equals the
    // system size, so no offscreen target takes part.
    EXPECT_EQ(AsTestSurface(surface.renderColorBuffer)->glObject, surface.multisampleColorRenderbuffer);
    EXPECT_EQ(AsTestSurface(surface.renderColorBuffer)->desc.samples, 4);

    RunClearedFrameGLES(0.0f, 0.0f, 1.0f);
    ExpectWholeFrame(PresentedFrame(), Pixel{0, 0, 255, 255});
}

TEST_F(GlesSurfaceTest, FourSamplesOnES2WithoutTheMultisampleExtensionMakeNone)
{
    eagl::GLCapabilityOverride capabilities;
    // The extension has to be gone before StartGraphics, where the capabilities are determined.
    // The request for 4 samples then ends as 0 and no multisample objects are made.
    capabilities.RemoveExtension("GL_APPLE_framebuffer_multisample");
    UseScreen(160, 90, 2.0f);
    AllowOnlyES2();
    TestEngine().antiAliasing = 4;
    StartGraphics();
    EXPECT_FALSE(GetRenderingCapabilities().multisampleSupported);
    EXPECT_EQ(Surface().msaaSamples, 0);
    EXPECT_EQ(Surface().multisampleFramebuffer, 0u);
    EXPECT_EQ(Surface().multisampleColorRenderbuffer, 0u);
}

TEST_F(GlesSurfaceTest, DepthFormatFollowsTheFlagAndPackedDepthStencil)
{
    struct Case
    {
        const char* name;
        bool onlyES2;
        bool packedRemoved;
        bool use24Bit;
        uint32_t format;
        bool stencilAttached;
    };
    const Case cases[] = {
        {"ES3 24-bit", false, false, true, 0x88F0, true},
        {"ES3 16-bit", false, false, false, 0x81A5, false},
        {"ES2 24-bit without packed depth-stencil", true, true, true, 0x81A6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The override is made anew in each pass, after SetUp and before StartGraphics, so an
        // extension removed for one case is chosen by that case alone.
        eagl::GLCapabilityOverride capabilities;
        if (c.packedRemoved)
            capabilities.RemoveExtension("GL_OES_packed_depth_stencil");
        UseScreen(64, 32, 1.0f);
        if (c.onlyES2)
            AllowOnlyES2();
        TestEngine().use24Bit = c.use24Bit;
        StartGraphics();
        TavixDisplaySurfaceGLES& surface = Surface();
        EXPECT_EQ(surface.depthInternalFormat, c.format);
        ScopedCurrentContext scope(surface.context);
        // Packed depth and stencil share one renderbuffer, so the stencil point must name the
        // depth renderbuffer. In the 16-bit case and in the case without the extension the point
        // is empty, which AttachedObject reports as -1.
        EXPECT_EQ(AttachedObject(surface.layerFramebuffer, GL_STENCIL_ATTACHMENT),
                  c.stencilAttached ? static_cast<GLint>(surface.depthRenderbuffer) : -1);
        EXPECT_EQ(AsTestSurface(surface.renderDepthBuffer)->glObject, surface.depthRenderbuffer);
    }
}

TEST_F(GlesSurfaceTest, RebuildWithUnchangedValuesMakesNoGLObjects)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    // This is a copy, not a reference, so it keeps the object names from before the rebuild for
    // the comparison at the end.
    const TavixDisplaySurfaceGLES before = Surface();
    RenderingSurfaceParams same;
    same.colorIs32Bit = true;
    same.depthIs24Bit = true;
    {
        // The block keeps the tracer's life to the rebuild alone. Zero calls is stricter than
        // unchanged names: the rebuild must not even bind or query anything.
        eagl::GLCallTracer tracer;
        main->recreateSurface(same);
        EXPECT_EQ(tracer.CallCount(), 0u);
    }
    EXPECT_EQ(Surface().layerFramebuffer, before.layerFramebuffer);
    EXPECT_EQ(Surface().depthRenderbuffer, before.depthRenderbuffer);
}

TEST_F(GlesSurfaceTest, SystemSizedRequestAfterAnExplicitTargetRebuildsTargetAndDepth)
{
    UseScreen(160, 90, 2.0f);
    StartGraphics();
    RenderingSurfaceParams params;
    params.colorIs32Bit = true;
    params.depthIs24Bit = true;
    params.targetWidth = 800;
    params.targetHeight = 600;
    main->recreateSurface(params);
    ASSERT_NE(Surface().offscreenFramebuffer, 0u);
    EXPECT_EQ(Surface().targetWidth, 800u);
    // The four surfaces are the render colour and depth plus the system colour and depth. Back at
    // the system size, the last two are gone and two remain.
    const int32_t surfacesWithOffscreen = TestEngine().liveSurfaces;
    EXPECT_EQ(surfacesWithOffscreen, 4);

    // A size of -1 asks for the system size. The 800x600 depth buffer no longer fits, so a depth
    // buffer must end up attached to the layer's framebuffer again, which the attachment check
    // below covers.
    params.targetWidth = -1;
    params.targetHeight = -1;
    main->recreateSurface(params);
    TavixDisplaySurfaceGLES& surface = Surface();
    EXPECT_EQ(surface.offscreenFramebuffer, 0u);
    EXPECT_EQ(surface.offscreenColorTexture, 0u);
    EXPECT_EQ(surface.targetWidth, 320u);
    EXPECT_EQ(surface.targetHeight, 180u);
    EXPECT_EQ(surface.systemColorBuffer, nullptr);
    EXPECT_EQ(TestEngine().liveSurfaces, 2);
    ScopedCurrentContext scope(surface.context);
    EXPECT_EQ(AttachedObject(surface.layerFramebuffer, GL_DEPTH_ATTACHMENT), static_cast<GLint>(surface.depthRenderbuffer));

    RunClearedFrameGLES(0.0f, 1.0f, 0.0f);
    ExpectWholeFrame(PresentedFrame(), Pixel{0, 255, 0, 255});
}

TEST_F(GlesSurfaceTest, DestroyingTheSystemSurfaceKeepsAnOffscreenTargetsDepth)
{
    for (const bool offscreen : {true, false})
    {
        SCOPED_TRACE(offscreen ? "offscreen" : "layer only");
        TearDown();
        SetUp();
        UseScreen(160, 90, 2.0f);
        // Any target other than 320x180 gives an offscreen framebuffer; 100x100 does so here.
        // Without it the depth buffer belongs to the layer's framebuffer.
        if (offscreen)
            TestEngine().targetWidth = TestEngine().targetHeight = 100;
        StartGraphics();
        ASSERT_NE(Surface().depthRenderbuffer, 0u);
        DestroySystemRenderingSurfaceGLES(&Surface());
        EXPECT_EQ(Surface().layerFramebuffer, 0u);
        EXPECT_EQ(Surface().layerColorRenderbuffer, 0u);
        // The depth buffer follows the framebuffer it serves: it survives with an offscreen target
        // and is destroyed along with the layer's framebuffer otherwise.
        EXPECT_EQ(Surface().depthRenderbuffer != 0, offscreen);
    }
}

TEST_F(GlesSurfaceTest, GLErrorsArePrintedAndExecutionGoesOn)
{
    UseScreen(64, 32, 1.0f);
    StartGraphics();
    ScopedCurrentContext scope(Surface().context);
    LogCapture capture;
    // This is not a valid texture target, so GL records an error and holds it until it is read.
    // The check at 42 reads and clears it, which is why the check at 43 prints nothing.
    eagl::gl2.BindTexture(0x1234, 0);
    GLESCheckError("GlesHelper", 42);
    GLESCheckError("GlesHelper", 43);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"OpenGLES error 0x0500 in GlesHelper:42\n"}));
}

TEST_F(GlesSurfaceTest, SurfaceCallsRestoreTheCurrentContext)
{
    UseScreen(64, 32, 1.0f);
    StartGraphics();
    std::shared_ptr<eagl::EAGLContext> other = eagl::EAGLContext::Create(eagl::kEAGLRenderingAPIOpenGLES3);
    // A context that is not the display's is made current on purpose, so that any call leaving its
    // own context behind shows in the final check.
    ASSERT_TRUE(eagl::EAGLContext::SetCurrentContext(other));
    RunClearedFrameGLES(0.0f, 0.0f, 0.0f);
    RenderingSurfaceParams params;
    params.targetWidth = 32;
    params.targetHeight = 16;
    // 32x16 differs from the 64x32 screen, so this rebuild has real GL work to do in the surface's
    // context before the caller's is restored.
    main->recreateSurface(params);
    EXPECT_EQ(eagl::EAGLContext::CurrentContext(), other.get());
}

} // namespace
