// GfxDeviceMetal: creation and capabilities, passes with their load and store actions, clears, frames and
// read-back, against the recording Metal kit.
#include "gfx/metal/tests/MetalTestFixture.h"

#include "core/TextureFormat.h"
#include "kits/metal/RenderCommandEncoder.h"

#include <thread>

namespace
{
// A plain substring search, so a check names only the fields of a recorded line that matter to it
// and the rest of the line goes unchecked.
bool Has(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}
} // namespace

// The body only reads. The device already exists when it starts, and creating that device is what
// filled the record.
TEST_F(MetalDeviceTest, CreationFillsTheCapabilitiesRecordWithTheMetalValues)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.rendererName, s_Kit->name());
    EXPECT_EQ(caps.vendorName, "Apple");
    // The name travels with the value so that a failure in the loop says which field is wrong.
    // Another integer capability needs only another row.
    struct IntCase { const char* name; int32_t value; int32_t expected; };
    const IntCase ints[] = {
        {"shaderLevel", caps.shaderLevel, 30},           {"maxLights", caps.maxLights, 8},
        {"maxAnisotropy", caps.maxAnisotropy, 16},       {"maxTextureUnits", caps.maxTextureUnits, 16},
        {"maxTexCoords", caps.maxTexCoords, 16},         {"maxCombinerUnits", caps.maxCombinerUnits, 16},
        {"maxTextureSize", caps.maxTextureSize, 4096},   {"maxCubeMapSize", caps.maxCubeMapSize, 4096},
        {"maxRenderBufferSize", caps.maxRenderBufferSize, 4096}, {"maxRenderTargets", caps.maxRenderTargets, 4},
        {"npotTextureSupport", caps.npotTextureSupport, 2}, {"npotRenderTextureSupport", caps.npotRenderTextureSupport, 2},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(c.value, c.expected) << c.name;
    // The list holds pointers because an initializer list of the strings themselves would copy
    // each one.
    for (const std::string* text : {&caps.versionString, &caps.reportedVersion, &caps.driverVersion})
        EXPECT_EQ(*text, "Metal");
    EXPECT_FLOAT_EQ(caps.videoMemoryMB, 128.0f);
    for (bool flag : {caps.hasAnisotropicFilter, caps.hasMipLevelBias, caps.hasTextureMaxLevel, caps.hasMultisampleBuffers,
                      caps.hasColorBlendFactors, caps.hasSeparateAlphaBlend, caps.hasBlendSubtract, caps.hasBlendMinMax,
                      caps.has3DTextures, caps.hasSRGBTextures, caps.hasRenderToTexture, caps.hasRenderToCubemap,
                      caps.hasPackedDepthStencil, caps.hasDepthStencilTexture, caps.hasDepthTexture,
                      caps.hasCameraDepthTexture, caps.hasShadowSamplers, caps.clearsDiscardedSurfaces,
                      caps.hasTwoSidedStencil, caps.hasHalfFloatVertices, caps.renderTextureMipSwitch})
        EXPECT_TRUE(flag);
    for (bool flag : {caps.clearsWholeTargetOnly, caps.shadowPathSwitch, caps.lightmapPathSwitch, caps.vertexFormatSwitch,
                      caps.shadowPrecisionSwitch})
        EXPECT_FALSE(flag);
    for (int32_t format : {14, 30, 33, 41, 47})
        EXPECT_TRUE(caps.textureFormatSupported[format]) << format;
    // One unsupported index is checked as well, so a table simply filled with true would fail
    // here.
    EXPECT_FALSE(caps.textureFormatSupported[9]);
    for (int32_t format : {0, 6, 8, 11, 19})
        EXPECT_TRUE(caps.renderTextureFormatSupported[format]) << format;

    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_TRUE(device->IsValidState());
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_FALSE(device->UsesGLCoordinateConvention());
    // Compares addresses: the native device handed out must be the very kit object the fixture
    // holds, not a wrapper or a second device.
    EXPECT_EQ(device->GetNativeGfxDevice(), s_Kit.get());
}

// Creation has to survive a shell that offers no Metal device and report it by returning null. The
// log check shows that the display was still set up on this path, with the size the hook wrote
// into its two reference parameters.
TEST_F(MetalDeviceTest, CreationWithoutAMetalDeviceGivesNoDevice)
{
    MetalShellServices services;
    services.setupMainDisplayRendering = [](int32_t& width, int32_t& height) { width = 8, height = 8; };
    services.metalDevice = [] { return std::shared_ptr<mtlkit::MTLDevice>(); };
    // The services must be in place before the create call, which obtains both the screen size and
    // the Metal device through them.
    SetMetalShellServices(services);
    LogCapture capture;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_TRUE(capture.Contains("Init: screen size 8x8"));
}

// Follows both ways a clear can happen. While the chosen targets have no open pass, the clear
// values become load actions of the pass that Clear itself opens. Once that pass is open its load
// actions are fixed, so a further clear has to be drawn as a quad inside it.
TEST_F(MetalDeviceTest, AClearAfterChoosingTargetsClearsByLoadActionAndASecondClearDrawsAQuad)
{
    RenderSurfaceMetal* color = ColorSurface(8, 4);
    RenderSurfaceMetal* depth = DepthSurface(8, 4);
    Target(color, depth);
    const float red[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    device->Clear(kGfxClearColor | kGfxClearDepth, red, 1.0f, 0);
    // Clear alone produced this pass, since nothing has been drawn and EnsureRenderPass has not
    // been called. The assertion also guards the index used next.
    ASSERT_EQ(Passes().size(), 1u);
    const std::string pass = Passes()[0];
    EXPECT_TRUE(Has(pass, "color0=" + color->texture->Describe())) << pass;
    EXPECT_TRUE(Has(pass, "load=clear(0.2,0.4,0.6,1) store=store")) << pass;
    EXPECT_TRUE(Has(pass, "depth=" + depth->texture->Describe())) << pass;
    EXPECT_TRUE(Has(pass, "load=clear(1) store=store")) << pass;
    // The stencil bit was not given: the stencil loads.
    EXPECT_TRUE(Has(pass, "stencil=" + depth->secondTexture->Describe() + " format=253 8x4 samples=1 load=load")) << pass;
    EXPECT_TRUE(s_QuadClears.empty());

    // The extra bit 8 lies outside the three clear bits. It must neither open another pass nor
    // reach the recorded quad flags.
    device->Clear(kGfxClearColor | 8u, red, 1.0f, 0);
    EXPECT_EQ(Passes().size(), 1u);
    ASSERT_EQ(s_QuadClears.size(), 1u);
    EXPECT_EQ(s_QuadClears[0], kGfxClearColor); // only the colour, depth and stencil bits select the quad's pass

    // The recorded work has to run before the texture holds the cleared pixels, so this must
    // precede the pixel reads below. Each channel is the value times 255: 0.2 gives 51, 0.4 gives
    // 102 and 0.6 gives 153, stored blue first.
    RunFrameWork();
    // BGRA8 of (0.2, 0.4, 0.6, 1) in every pixel, the last one too.
    const std::vector<uint8_t> bgra = {153, 102, 51, 255};
    EXPECT_EQ(Pixel(*color->texture, 0, 0), bgra);
    EXPECT_EQ(Pixel(*color->texture, 7, 3), bgra);
    Destroy(color);
    Destroy(depth);
}

// Touching a surface marks its old contents as not needed, and the mark is spent by the first pass
// that uses the surface. If it stayed set, the second pass would throw away what the first one
// drew.
TEST_F(MetalDeviceTest, ADiscardableSurfaceIsNotLoadedOnceAndTheMarkGoesWithThatPass)
{
    RenderSurfaceMetal* color = ColorSurface(4, 4);
    RenderSurfaceMetal* other = ColorSurface(4, 4);
    device->TouchRenderSurface(color);
    Target(color, nullptr);
    device->EnsureRenderPass();
    // Going to another target and back is needed to get a second pass on the same colour, because
    // setting identical targets keeps the open pass. No pass is ever opened for the other surface,
    // so two are recorded and not three.
    Target(other, nullptr);
    Target(color, nullptr);
    device->EnsureRenderPass();
    const std::vector<std::string> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(Has(passes[0], "load=dontcare store=store")) << passes[0];
    EXPECT_TRUE(Has(passes[1], "load=load store=store")) << passes[1];
    // The mark on the surface itself is back to 0, which is why the second pass loads.
    EXPECT_EQ(color->loadMode, 0);
    Destroy(color);
    Destroy(other);
}

// With 4 samples the colour surface owns two textures: the multisampled one that is drawn into and
// a single-sample one that receives the resolve. Depth has no such use after the pass, so its
// store action is dontcare although nothing marked it for discard.
TEST_F(MetalDeviceTest, AMultisampledColourResolvesIntoItsResolveTextureAndItsDepthIsNeverStored)
{
    RenderSurfaceMetal* color = ColorSurface(4, 4, 4);
    RenderSurfaceMetal* depth = DepthSurface(4, 4, 4);
    ASSERT_NE(color->secondTexture, nullptr);
    EXPECT_EQ(color->texture->textureType(), mtlkit::MTLTextureType2DMultisample);
    EXPECT_EQ(color->secondTexture->textureType(), mtlkit::MTLTextureType2D);
    EXPECT_EQ(color->secondTexture->sampleCount(), 1u);
    // Even when the colour is marked for discard, the resolve happens.
    color->storeDiscard = 1;
    Target(color, depth);
    device->EnsureRenderPass();
    ASSERT_EQ(Passes().size(), 1u);
    const std::string pass = Passes()[0];
    EXPECT_TRUE(Has(pass, "store=resolve->" + color->secondTexture->Describe())) << pass;
    EXPECT_TRUE(Has(pass, "depth=" + depth->texture->Describe() + " format=252 4x4 samples=4 load=load store=dontcare"))
        << pass;
    Destroy(color);
    Destroy(depth);
}

// Mip generation needs both surface flags and happens when the pass on that surface ends, before
// the next pass begins. The second surface has mip levels but not the generating flag, so it must
// stay out of the mip lines.
TEST_F(MetalDeviceTest, EndingAPassOfAMippedAutoGeneratingColourGeneratesItsMipsOnce)
{
    RenderSurfaceMetal* mipped = ColorSurface(8, 8, 1, kSurfaceMipmapped | kSurfaceAutoGenerateMips);
    RenderSurfaceMetal* onlyMips = ColorSurface(8, 8, 1, kSurfaceMipmapped);
    // A full chain for 8 x 8 has the sizes 8, 4, 2 and 1, hence 4 levels.
    EXPECT_EQ(mipped->texture->mipmapLevelCount(), 4u);
    Target(mipped, nullptr);
    device->EnsureRenderPass();
    Target(onlyMips, nullptr);
    device->EnsureRenderPass();
    // Ends the second pass explicitly. Without this, mips wrongly generated for the second surface
    // would not yet be in the transcript and the count below would prove nothing.
    device->EndRenderPass();
    const std::vector<std::string> lines = s_Kit->transcript().Lines();
    // Both kinds of line go into one list so that their relative order can be checked, not just
    // how often each occurs.
    std::vector<std::string> order;
    for (const std::string& line : lines)
        if (Has(line, "generateMipmapsForTexture:") || Has(line, "renderCommandEncoderWithDescriptor:"))
            order.push_back(line);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_TRUE(Has(order[0], "color0=" + mipped->texture->Describe()));
    EXPECT_TRUE(Has(order[1], "generateMipmapsForTexture: " + mipped->texture->Describe()));
    EXPECT_TRUE(Has(order[2], "color0=" + onlyMips->texture->Describe()));
    Destroy(mipped);
    Destroy(onlyMips);
}

TEST_F(MetalDeviceTest, TheSameTargetsTwiceKeepThePassOpenAndCountNoSwitch)
{
    RenderSurfaceMetal* color = ColorSurface(16, 8);
    Target(color, nullptr);
    // Taken after the first Target call, so only switches made from here on show up as a
    // difference.
    const int32_t switches = device->GetFrameStats().renderTargetChanges;
    device->EnsureRenderPass();
    Target(color, nullptr);
    EXPECT_EQ(device->GetContext().passState, kMetalPassOpen);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, switches);
    EXPECT_EQ(Lines("endEncoding").size(), 0u);
    // A new set ends the pass, counts a switch and takes the viewport of its colour at the mip level.
    RenderSurfaceBase* colors[1] = {color};
    // The same colour at mip level 1 counts as a different set of targets. The viewport follows
    // the level: 16 x 8 halves to 8 x 4. The pass is only pending afterwards, because it opens
    // when something needs it.
    device->SetRenderTargets(1, colors, nullptr, 1, 0);
    EXPECT_EQ(device->GetContext().passState, kMetalPassPending);
    EXPECT_EQ(device->GetFrameStats().renderTargetChanges, switches + 1);
    EXPECT_EQ(device->GetViewport(), (GfxRectInt{0, 0, 8, 4}));
    Destroy(color);
}

// A shell surface over a 4 x 3 BGRA8 texture whose Metal rows (top first) hold B = 10r + 1, G = 10r + 2, R = 10r + 3.
class MetalReadbackTest : public MetalDeviceTest
{
protected:
    // The base set-up comes first because the texture is created through its kit. Each test then
    // starts inside shell frame 1, with the surface below as back buffer.
    void SetUp() override
    {
        MetalDeviceTest::SetUp();
        backTexture = s_Kit->newTextureWithDescriptor(
            mtlkit::MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(mtlkit::MTLPixelFormatBGRA8Unorm, 4, 3, false));
        std::vector<uint8_t> rows(4 * 3 * 4);
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < 4; ++x)
            {
                // Rows are tightly packed at 4 bytes a pixel, so pixel (x, r) starts at (r * 4 +
                // x) * 4. For example, x = 1 in row 2 starts at byte 36.
                uint8_t* p = &rows[(r * 4 + x) * 4];
                p[0] = static_cast<uint8_t>(10 * r + 1), p[1] = static_cast<uint8_t>(10 * r + 2);
                p[2] = static_cast<uint8_t>(10 * r + 3), p[3] = 255;
            }
        // The last argument is the row pitch: 4 pixels of 4 bytes make 16.
        ASSERT_TRUE(backTexture->replaceRegion(mtlkit::MTLRegionMake2D(0, 0, 4, 3), 0, rows.data(), 16));
        shellColor = MetalCreateSurfaceForTexture(nullptr, true, backTexture, nullptr, DisplaySurfaceDesc{4, 3, 1, true});
        MetalBeginFrameRendering(shellColor, nullptr, 1);
    }
    // The surface is freed while the base fixture is still up. The texture pointer is a member, so
    // it is released later, with the fixture object.
    void TearDown() override
    {
        MetalFreeSurface(shellColor);
        MetalDeviceTest::TearDown();
    }

    std::shared_ptr<mtlkit::MTLTexture> backTexture;
    RenderSurfaceBase* shellColor = nullptr;
};

// Two conversions are checked together: the vertical flip, Metal row = 3 - 1 - y, and the swap
// from BGRA to RGBA. Engine row 0 reads Metal row 2, stored as 21, 22, 23, and returns 23, 22, 21.
// The two-row case also fixes the order in which rows are written out.
TEST_F(MetalReadbackTest, ReadPixelsCountsRowsFromTheBottomOfTheBackBuffer)
{
    struct ReadCase { GfxRectInt rect; std::vector<uint8_t> expected; };
    // RGBA rows, bottom row first: engine row 0 is Metal row 2.
    const ReadCase cases[] = {
        {{0, 0, 1, 1}, {23, 22, 21, 255}},
        {{3, 2, 1, 1}, {3, 2, 1, 255}},
        {{1, 1, 1, 2}, {13, 12, 11, 255, 3, 2, 1, 255}},
    };
    for (const ReadCase& c : cases)
    {
        // The buffer has exactly the expected size, 4 bytes a pixel, so the rows are returned
        // without padding between them.
        std::vector<uint8_t> out(c.expected.size(), 0);
        EXPECT_TRUE(device->ReadbackPixels(c.rect, out.data()));
        EXPECT_EQ(out, c.expected) << c.rect.x << "," << c.rect.y;
    }
}

// A rectangle that leaves the surface is refused as a whole and is not clipped. The three cases
// leave it at the top (rows 2 and 3 of a height of 3), at the left (x = -1) and at the right (3 +
// 2 is more than 4).
TEST_F(MetalReadbackTest, AReadBackOutsideTheSurfaceReadsNothingAndSaysSo)
{
    for (const GfxRectInt rect : {GfxRectInt{0, 2, 4, 2}, GfxRectInt{-1, 0, 2, 1}, GfxRectInt{3, 0, 2, 1}})
    {
        LogCapture capture;
        // Filled with 7 so that even a partial write shows. 32 bytes hold the largest rectangle of
        // the loop, 4 x 2 pixels.
        std::vector<uint8_t> out(4 * 4 * 2, 7);
        EXPECT_FALSE(device->ReadbackPixels(rect, out.data()));
        EXPECT_EQ(out, std::vector<uint8_t>(4 * 4 * 2, 7));
        EXPECT_TRUE(capture.Contains("is not inside the 4x3 surface")) << capture.All();
    }
}

// A read-back interrupts the frame's pass. Drawing that continues afterwards must load what is
// already there; repeating the clear or not loading would lose it.
TEST_F(MetalReadbackTest, AfterAReadBackTheNextDrawLoadsTheTarget)
{
    // The frame's clear pass first.
    const float black[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    std::vector<uint8_t> out(4);
    ASSERT_TRUE(device->ReadbackPixels(GfxRectInt{0, 0, 1, 1}, out.data()));
    // The read-back ended the clear pass but left the targets chosen, so the next draw can open a
    // pass on them again.
    EXPECT_EQ(device->GetContext().passState, kMetalPassPending);
    device->EnsureRenderPass();
    const std::vector<std::string> passes = Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(Has(passes[0], "load=clear(0,0,0,1)")) << passes[0];
    EXPECT_TRUE(Has(passes[1], "color0=" + backTexture->Describe())) << passes[1];
    EXPECT_TRUE(Has(passes[1], "load=load store=store")) << passes[1];
}

// The shell is asked to start rendering by the first BeginFrame after MetalBeginFrameRendering,
// and further engine frames within the same shell frame do not ask again. The set-up began shell
// frame 1, so the count is 1 until frame 2 is announced below.
TEST_F(MetalReadbackTest, BeginFrameAsksTheShellToStartRenderingOncePerShellFrame)
{
    device->BeginFrame();
    device->EndFrame();
    device->BeginFrame();
    EXPECT_EQ(s_StartFrameCalls, 1);
    EXPECT_TRUE(device->IsInsideFrame());
    MetalBeginFrameRendering(shellColor, nullptr, 2);
    device->BeginFrame();
    EXPECT_EQ(s_StartFrameCalls, 2);
}

// At the start of a shell frame the back buffer's old contents are not loaded. Presenting closes
// the encoder and leaves the command buffer current, so that the shell can take it and add its own
// present.
TEST_F(MetalReadbackTest, TheFrameBeginsWithTheBackBufferNotLoadedAndTheShellPresentsOnTheFramesBuffer)
{
    device->EnsureRenderPass();
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_TRUE(Has(Passes()[0], "color0=" + backTexture->Describe() + " format=80 4x3 samples=1 load=dontcare"))
        << Passes()[0];
    device->PresentToScreen();
    EXPECT_EQ(Lines("endEncoding").size(), 1u);
    // Read before the take, since taking hands the buffer over and leaves no current one.
    std::shared_ptr<mtlkit::MTLCommandBuffer> current = MetalCurrentCommandBuffer();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(MetalTakeFrameCommandBuffer(), current);
    EXPECT_EQ(MetalCurrentCommandBuffer(), nullptr);
}

// The handler runs on another thread than the caller, so the completed frame index it records is
// written on one thread and read on another.
TEST_F(MetalReadbackTest, TheCompletionHandlerRecordsTheFrameIndexOnTheKitsWorker)
{
    std::shared_ptr<mtlkit::MTLCommandBuffer> buffer = MetalTakeFrameCommandBuffer();
    ASSERT_NE(buffer, nullptr);
    std::thread::id handlerThread;
    // Metal wants handlers added before the commit. Capturing the local by reference works because
    // the test waits for completion before it reads the variable or leaves its scope.
    buffer->addCompletedHandler([&handlerThread](mtlkit::MTLCommandBuffer&) {
        handlerThread = std::this_thread::get_id();
        MetalFrameCompleted(41);
    });
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    // Only the handler passes 41 on, so this also shows that it really ran.
    EXPECT_EQ(MetalCompletedFrameIndex(), 41u);
}
