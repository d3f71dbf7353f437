// Tests of the Metal display surfaces: the automatic choice with Metal present, the surface's textures in the
// transcript, a cleared frame reaching the drawable, the offscreen copy, and completion off the main thread.
#include "shell/MetalHelper.h"

#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/MetalLayer.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/Texture.h"
#include "kits/ios/Screen.h"
#include "shell/tests/DisplayFixture.h"

#include <algorithm>

namespace
{

// SetUp picks Metal before a test starts graphics, so the screen size, target size and
// antiAliasing that a test sets must come before its StartGraphics call. The surface is built from
// them there, and RunClearedFrameMTL then drives whole frames through it.
class MetalSurfaceTest : public DisplayFixture
{
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        UseMetal();
    }

    // Dereferences the main display and its surface without a check, so the tests call it only
    // after StartGraphics.
    TavixDisplaySurfaceMTL& Surface() { return *main->surfaceMTL(); }
    mtlkit::Transcript& DeviceTranscript() { return GetMetalDevice()->transcript(); }

    // One Metal frame: the shell prepares, the device begins (every display takes its drawable), the engine clears
    // its render target, the shell presents and tears down; waits for the GPU.
    void RunClearedFrameMTL(double red, double green, double blue)
    {
        DisplayManager::Instance().prepareFrameRendering();
        StartFrameRenderingOnAllDisplays();
        // The targets are read only once the displays have begun the frame. When the render size
        // equals the system size there is no offscreen texture, so the colour target depends on
        // the drawable just taken.
        TestRenderSurface* color = AsTestSurface(TestEngine().targetColor);
        TestRenderSurface* depth = AsTestSurface(TestEngine().targetDepth);
        // A failed ASSERT returns from this helper only; the calling test carries on with its own
        // checks.
        ASSERT_NE(color, nullptr);
        ASSERT_NE(depth, nullptr);
        mtlkit::MTLRenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color->texture;
        pass.colorAttachments[0].loadAction = mtlkit::MTLLoadActionClear;
        pass.colorAttachments[0].clearColor = {red, green, blue, 1.0};
        // For a colour surface, second is the single-sample texture that a multisampled one
        // resolves into, and null means no resolve is needed.
        if (color->second != nullptr)
        {
            pass.colorAttachments[0].storeAction = mtlkit::MTLStoreActionMultisampleResolve;
            pass.colorAttachments[0].resolveTexture = color->second;
        }
        pass.depthAttachment.texture = depth->texture;
        pass.depthAttachment.loadAction = mtlkit::MTLLoadActionClear;
        // For the depth surface, second holds the stencil texture instead of a resolve target.
        pass.stencilAttachment.texture = depth->second;
        pass.stencilAttachment.loadAction = mtlkit::MTLLoadActionClear;
        // The shared pointer keeps the buffer alive through present and teardown, so it can still
        // be waited on at the end.
        std::shared_ptr<mtlkit::MTLCommandBuffer> commandBuffer = TestEngine().commandBuffer;
        ASSERT_NE(commandBuffer, nullptr);
        std::shared_ptr<mtlkit::MTLRenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
        // Metal allows one open encoder per command buffer and no commit while it is open, so
        // encoding ends before the present.
        ASSERT_TRUE(encoder->endEncoding());
        DisplayManager::Instance().present();
        DisplayManager::Instance().teardownRendering();
        // Completion arrives on another thread. Without this wait the tests could read the
        // presented frame or the completion lists too early.
        ASSERT_TRUE(commandBuffer->waitUntilCompleted());
    }

    // Builds the expected contents of a uniformly coloured frame. Four bytes repeated 32 times
    // give the 128 bytes of an 8x4 drawable.
    static std::vector<uint8_t> Repeat(std::vector<uint8_t> pixel, size_t count)
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < count; ++i)
            bytes.insert(bytes.end(), pixel.begin(), pixel.end());
        return bytes;
    }
};

TEST_F(MetalSurfaceTest, WithMetalPresentTheAutomaticChoiceTakesMetal)
{
    EXPECT_EQ(SelectRenderingAPI(), apiMetal);
    EXPECT_NE(GetMetalDevice(), nullptr);
    ASSERT_NE(GetMetalBundle(), nullptr);
    EXPECT_TRUE(GetMetalBundle()->isLoaded());
    EXPECT_EQ(GetMainGLESContext(), nullptr);
}

TEST_F(MetalSurfaceTest, OffscreenTargetAndDepthStencilTexturesAppearInTheTranscript)
{
    // 667x375 points at scale 2 make a 1334x750 drawable. The 640x360 target set below differs
    // from that, which forces a separate offscreen colour texture.
    UseScreen(667, 375, 2.0f);
    TestEngine().targetWidth = 640;
    TestEngine().targetHeight = 360;
    StartGraphics();
    ASSERT_EQ(api, apiMetal);

    TavixDisplaySurfaceMTL& surface = Surface();
    EXPECT_EQ(surface.colorPixelFormat, 80u);
    ASSERT_NE(surface.layer, nullptr);
    EXPECT_EQ(surface.layer->pixelFormat(), mtlkit::MTLPixelFormatBGRA8Unorm);
    // A framebufferOnly layer hands out textures that serve as render attachments only, not for
    // reading or blitting.
    EXPECT_FALSE(surface.layer->framebufferOnly());
    EXPECT_TRUE(surface.layer->drawsAsynchronously());
    EXPECT_EQ(surface.layer->drawableSize().width, 1334.0);
    ASSERT_NE(surface.targetColorRT, nullptr);
    EXPECT_EQ(surface.targetColorRT->label(), "targetColorRT");
    EXPECT_EQ(surface.targetAAColorRT, nullptr);
    EXPECT_EQ(surface.depthTexture->pixelFormat(), mtlkit::MTLPixelFormatDepth32Float);
    EXPECT_EQ(surface.stencilTexture->pixelFormat(), mtlkit::MTLPixelFormatStencil8);

    const std::vector<std::string> created = DeviceTranscript().LinesContaining("device newTextureWithDescriptor:");
    // One colour, one depth and one stencil texture, with no multisampled one. The lines are
    // checked in creation order and tied to the surface's fields by object id.
    ASSERT_EQ(created.size(), 3u);
    const std::string color = "texture#" + std::to_string(surface.targetColorRT->ObjectId());
    const std::string depth = "texture#" + std::to_string(surface.depthTexture->ObjectId());
    const std::string stencil = "texture#" + std::to_string(surface.stencilTexture->ObjectId());
    // Formats 80, 252 and 253 are the raw values of the BGRA8Unorm, Depth32Float and Stencil8
    // formats checked above.
    EXPECT_EQ(created[0], "device newTextureWithDescriptor: type=2 640x360x1 format=80 levels=1 samples=1 array=1 -> " + color);
    EXPECT_EQ(created[1], "device newTextureWithDescriptor: type=2 640x360x1 format=252 levels=1 samples=1 array=1 -> " + depth);
    EXPECT_EQ(created[2], "device newTextureWithDescriptor: type=2 640x360x1 format=253 levels=1 samples=1 array=1 -> " + stencil);

    RunClearedFrameMTL(0.25, 0.5, 1.0);
    const std::vector<std::string> passes = DeviceTranscript().LinesContaining("renderCommandEncoderWithDescriptor:");
    // Only the clear runs as a render pass; the copy to the drawable shows up as the engine's blit
    // call instead.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NE(passes[0].find(color + " \"targetColorRT\" format=80 640x360"), std::string::npos) << passes[0];
    EXPECT_NE(passes[0].find("format=252 640x360"), std::string::npos) << passes[0];
    EXPECT_NE(passes[0].find("format=253 640x360"), std::string::npos) << passes[0];
    // The target is copied onto the drawable's system-sized surface before the present.
    EXPECT_EQ(TestEngine().targetColor, surface.systemColorBuffer);
    EXPECT_NE(std::find(TestEngine().calls.begin(), TestEngine().calls.end(), "blit 640x360 -> 1334x750"),
              TestEngine().calls.end());
    EXPECT_EQ(surface.layer->PresentedDrawableCount(), 1u);
    // Present and teardown let go of the drawable, so the next frame has to take a new one.
    EXPECT_EQ(surface.drawable, nullptr);
    EXPECT_EQ(surface.drawableTexture, nullptr);
}

TEST_F(MetalSurfaceTest, ClearedFrameLeavesTheClearColourInTheDrawableAndCompletesOffTheMainThread)
{
    // At scale 1 with no target size set, rendering goes straight into the 8x4 drawable, so
    // neither an offscreen texture nor separate system buffers exist.
    UseScreen(8, 4, 1.0f);
    StartGraphics();
    EXPECT_EQ(Surface().targetColorRT, nullptr);
    EXPECT_EQ(Surface().systemColorBuffer, nullptr);
    EXPECT_EQ(Surface().systemDepthBuffer, nullptr);

    // Two frames with different colours show that the last presented frame is the second one and
    // not a leftover of the first.
    RunClearedFrameMTL(0.25, 0.5, 1.0);
    RunClearedFrameMTL(1.0, 0.0, 0.0);
    const mtlkit::CAMetalPresentedFrame presented = Surface().layer->LastPresentedFrame();
    EXPECT_EQ(presented.width, 8u);
    EXPECT_EQ(presented.height, 4u);
    EXPECT_EQ(presented.bytes, Repeat({0x00, 0x00, 0xFF, 0xFF}, 32)); // BGRA of (1, 0, 0, 1)
    // After two frames the counter names the latest, so the completions must be counter - 1 and
    // then counter, in that order, each reported off the main thread.
    EXPECT_EQ(TestEngine().completedFrames, (std::vector<uint32_t>{GetMetalFrameCounter() - 1, GetMetalFrameCounter()}));
    EXPECT_EQ(TestEngine().completedOnMainThread, (std::vector<bool>{false, false}));
}

TEST_F(MetalSurfaceTest, FourSamplesAtTheSystemSizeResolveIntoTheDrawable)
{
    UseScreen(8, 4, 1.0f);
    TestEngine().antiAliasing = 4;
    StartGraphics();
    TavixDisplaySurfaceMTL& surface = Surface();
    EXPECT_EQ(surface.msaaSamples, 4);
    // The multisampled texture resolves directly into the drawable, so no single-sample offscreen
    // target is made.
    EXPECT_EQ(surface.targetColorRT, nullptr);
    ASSERT_NE(surface.targetAAColorRT, nullptr);
    EXPECT_EQ(surface.targetAAColorRT->label(), "targetAAColorRT");
    // Metal requires the attachments of a pass to share one sample count, so depth follows colour.
    EXPECT_EQ(surface.depthTexture->sampleCount(), 4u);

    RunClearedFrameMTL(0.0, 1.0, 0.0);
    // Every sample of a pixel holds the same green, so the resolve leaves it unchanged: 00 FF 00
    // FF in BGRA order.
    EXPECT_EQ(Surface().layer->LastPresentedFrame().bytes, Repeat({0x00, 0xFF, 0x00, 0xFF}, 32));
}

TEST_F(MetalSurfaceTest, ExternalDisplayTakesItsOwnDrawableEveryFrame)
{
    UseScreen(8, 4, 1.0f);
    StartGraphics();
    ioskit::ScreenDesc desc;
    desc.boundsPoints = {6.0, 2.0};
    ioskit::Screen* external = ioskit::Screen::Connect(desc);
    uint32_t width = 0;
    uint32_t height = 0;
    // After this size query the external display has a surface with its own layer, which the lines
    // below rely on.
    ASSERT_TRUE(GetDisplaySystemSize(external, width, height));
    EXPECT_EQ(width, 6u);
    EXPECT_EQ(height, 2u);
    TavixDisplaySurfaceMTL& externalSurface = *DisplayManager::Instance().display(external)->surfaceMTL();
    ASSERT_NE(externalSurface.layer, nullptr);
    EXPECT_NE(externalSurface.layer, Surface().layer);
    EXPECT_EQ(externalSurface.commandQueue != nullptr, true);
    EXPECT_EQ(externalSurface.layer->drawableSize().width, 6.0);
    // The activation started the main display's frame again; the frame between does not keep it.
    DisplayManager::Instance().teardownRendering();

    RunClearedFrameMTL(0.0, 0.0, 1.0);
    // A single frame presents exactly once on each layer, although the helper encodes just one
    // clear pass.
    EXPECT_EQ(Surface().layer->PresentedDrawableCount(), 1u);
    EXPECT_EQ(externalSurface.layer->PresentedDrawableCount(), 1u);
    EXPECT_EQ(externalSurface.drawable, nullptr);
}

TEST_F(MetalSurfaceTest, NoDrawableSkipsTheFrameSilently)
{
    UseScreen(8, 4, 1.0f);
    StartGraphics();
    // A zero-sized layer has no drawable to give, which stands in for a frame where none is
    // available.
    Surface().layer->setDrawableSize(mtlkit::CGSize{0.0, 0.0});
    // The steps are spelled out because RunClearedFrameMTL asserts a colour target and encodes a
    // pass into it.
    DisplayManager::Instance().prepareFrameRendering();
    StartFrameRenderingOnAllDisplays();
    EXPECT_EQ(Surface().drawable, nullptr);
    DisplayManager::Instance().present();
    DisplayManager::Instance().teardownRendering();
    // The command buffer still completes and the frame is still counted as completed, though
    // nothing was presented.
    ASSERT_TRUE(TestEngine().commandBuffer->waitUntilCompleted());
    EXPECT_EQ(Surface().layer->PresentedDrawableCount(), 0u);
    EXPECT_EQ(DeviceTranscript().LinesContaining("presentDrawable:").size(), 0u);
    EXPECT_EQ(TestEngine().completedFrames.size(), 1u);
}

} // namespace
