// Tests of a display frame as the shell drives it: layer set-up, offscreen and depth/stencil targets, drawable
// acquisition, a cleared pass, present and commit with a completion handler that reports the frame.
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/MetalLayer.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/tests/MetalTestSupport.h"

#include <atomic>
#include <thread>

namespace mtlkit
{
namespace
{

// The fixture builds a layer, a device texture or two and a command queue, then drives one
// clear-only frame through them on the calling thread. SetUp configures the layer, DepthTarget
// makes depth or stencil textures of the drawable's size, and RunFrame acquires, encodes,
// presents, commits and waits. The completion handler stores its result in completedFrame and
// handlerThread, which a test may read once RunFrame has returned. Tests then compare texture
// bytes, the presented frame and the device transcript, whose texture numbers depend on the order
// in which objects are created.
class SurfaceFrameTest : public MetalKitTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because device is used further down.
        MetalKitTest::SetUp();
        layer = CAMetalLayer::layer();
        layer->setPresentsWithTransaction(false);
        layer->setDrawsAsynchronously(true);
        layer->setBackgroundColor(CGColor{0.0, 0.0, 0.0, 1.0});
        layer->setDevice(device);
        ASSERT_TRUE(layer->setPixelFormat(MTLPixelFormatBGRA8Unorm));
        // The drawable's pixels are read back as bytes in the tests; a framebuffer-only texture
        // may serve only as a render target.
        layer->setFramebufferOnly(false);
        // 8 x 4 gives the 32 pixels that the expected byte patterns repeat, and it must agree with
        // the size in DepthTarget.
        layer->setDrawableSize({8.0, 4.0});
        queue = device->newCommandQueue();
    }

    // A depth or stencil target of the target size, multisampled when samples > 1.
    std::shared_ptr<MTLTexture> DepthTarget(MTLPixelFormat format, NSUInteger samples)
    {
        MTLTextureDescriptor descriptor;
        // A count of 0 or 1 yields a plain 2D texture with one sample; 4 yields a multisample
        // texture with four, so type and sampleCount can't disagree.
        descriptor.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        descriptor.pixelFormat = format;
        descriptor.width = 8;
        descriptor.height = 4;
        descriptor.sampleCount = samples > 1 ? samples : 1;
        return device->newTextureWithDescriptor(descriptor);
    }

    // One frame: acquire, clear colour, depth and stencil, present, and commit with a handler reporting the frame.
    void RunFrame(std::shared_ptr<MTLTexture> color, std::shared_ptr<MTLTexture> resolve, std::shared_ptr<MTLTexture> depth,
                  std::shared_ptr<MTLTexture> stencil, uint32_t frame)
    {
        // Each ASSERT here leaves only RunFrame when it fails; the calling test carries on to its
        // own checks.
        std::shared_ptr<CAMetalDrawable> drawable = layer->nextDrawable();
        ASSERT_NE(drawable, nullptr);
        std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
        MTLRenderPassDescriptor pass;
        // With no colour target given, the pass draws straight into the drawable.
        pass.colorAttachments[0].texture = color != nullptr ? color : drawable->texture();
        pass.colorAttachments[0].loadAction = MTLLoadActionClear;
        // As 8-bit values, 0.25 is 63.75 and rounds to 0x40, 0.5 is 127.5 and rounds to 0x80, and
        // 1.0 is 0xFF.
        pass.colorAttachments[0].clearColor = {0.25, 0.5, 1.0, 1.0};
        // A multisampled target needs a single-sample texture to resolve into: the one passed in,
        // or else the drawable. A null color with a null resolve skips this and keeps the default
        // store action.
        if (resolve != nullptr || (color != nullptr && color->sampleCount() > 1))
        {
            pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
            pass.colorAttachments[0].resolveTexture = resolve != nullptr ? resolve : drawable->texture();
        }
        // No clear values are set for depth and stencil, so the attachment defaults apply: 1.0 for
        // depth and 0 for stencil.
        pass.depthAttachment.texture = depth;
        pass.depthAttachment.loadAction = MTLLoadActionClear;
        pass.stencilAttachment.texture = stencil;
        pass.stencilAttachment.loadAction = MTLLoadActionClear;
        std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->renderCommandEncoderWithDescriptor(pass);
        ASSERT_NE(encoder, nullptr);
        ASSERT_TRUE(encoder->endEncoding());
        // Presentation is scheduled on the buffer, so it must come before commit, as must the
        // completion handler.
        ASSERT_TRUE(buffer->presentDrawable(drawable));
        // Dropping the local reference leaves the frame dependent on whatever reference the
        // command buffer holds until it presents.
        drawable.reset();
        ASSERT_TRUE(buffer->addCompletedHandler([this, frame](MTLCommandBuffer&) {
            completedFrame.store(frame);
            handlerThread = std::this_thread::get_id();
        }));
        ASSERT_TRUE(buffer->commit());
        // The tests read the handler's results right after this, so they rely on the wait ending
        // only when the handler has run.
        ASSERT_TRUE(buffer->waitUntilCompleted());
    }

    std::shared_ptr<CAMetalLayer> layer;
    std::shared_ptr<MTLCommandQueue> queue;
    std::atomic<uint32_t> completedFrame{0};
    // Not atomic, unlike completedFrame, so it may be read only after RunFrame has waited for the
    // buffer.
    std::thread::id handlerThread;
};

TEST_F(SurfaceFrameTest, ClearedFrameReachesTheDrawableAndReportsOffTheMainThread)
{
    // Depth and stencil are created before the frame acquires its drawable, which is why the
    // transcript numbers them 2 and 3 and the drawable's texture 4.
    std::shared_ptr<MTLTexture> depth = DepthTarget(MTLPixelFormatDepth32Float, 1);
    std::shared_ptr<MTLTexture> stencil = DepthTarget(MTLPixelFormatStencil8, 1);
    RunFrame(nullptr, nullptr, depth, stencil, 7);

    EXPECT_EQ(completedFrame.load(), 7u);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    const CAMetalPresentedFrame presented = layer->LastPresentedFrame();
    EXPECT_EQ(presented.bytes, Repeat({0xFF, 0x80, 0x40, 0xFF}, 32)); // BGRA of (0.25, 0.5, 1, 1)
    // 1.0f is 0x3F800000, stored with its lowest byte first.
    EXPECT_EQ(ReadLevel(*depth), Repeat({0x00, 0x00, 0x80, 0x3F}, 32)); // 1.0f
    EXPECT_EQ(ReadLevel(*stencil), Repeat({0x00}, 32));

    const std::vector<std::string> passes = device->transcript().LinesContaining("renderCommandEncoderWithDescriptor:");
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NE(passes[0].find("color0=texture#4 format=80 8x4"), std::string::npos) << passes[0];
    EXPECT_NE(passes[0].find("depth=texture#2 format=252 8x4"), std::string::npos) << passes[0];
    EXPECT_NE(passes[0].find("stencil=texture#3 format=253 8x4"), std::string::npos) << passes[0];
}

TEST_F(SurfaceFrameTest, MultisampledOffscreenTargetResolvesIntoTargetColorRT)
{
    MTLTextureDescriptor colorDescriptor;
    colorDescriptor.textureType = MTLTextureType2D;
    colorDescriptor.width = 8;
    colorDescriptor.height = 4;
    colorDescriptor.depth = 1;
    colorDescriptor.pixelFormat = MTLPixelFormatBGRA8Unorm;
    colorDescriptor.arrayLength = 1;
    colorDescriptor.mipmapLevelCount = 1;
    std::shared_ptr<MTLTexture> target = device->newTextureWithDescriptor(colorDescriptor);
    ASSERT_NE(target, nullptr);
    target->setLabel("targetColorRT");
    // Copying the descriptor keeps size and format equal, which a resolve requires; only the type
    // and sample count differ.
    MTLTextureDescriptor aaDescriptor = colorDescriptor;
    aaDescriptor.textureType = MTLTextureType2DMultisample;
    aaDescriptor.sampleCount = 4;
    std::shared_ptr<MTLTexture> targetAA = device->newTextureWithDescriptor(aaDescriptor);
    ASSERT_NE(targetAA, nullptr);
    targetAA->setLabel("targetAAColorRT");
    std::shared_ptr<MTLTexture> depth = DepthTarget(MTLPixelFormatDepth32Float, 4);
    std::shared_ptr<MTLTexture> stencil = DepthTarget(MTLPixelFormatStencil8, 4);

    // Since a resolve texture is given, the drawable is presented without being drawn into, and
    // the pixels to check are in target.
    RunFrame(targetAA, target, depth, stencil, 1);
    // All four samples of a pixel hold the same clear colour, so averaging them gives that colour
    // unchanged.
    EXPECT_EQ(ReadLevel(*target), Repeat({0xFF, 0x80, 0x40, 0xFF}, 32));
    EXPECT_EQ(completedFrame.load(), 1u);

    const std::vector<std::string> lines = Lines();
    // Index 0 is an entry logged before these textures, so the four creations start at index 1 and
    // follow the order of the calls above.
    EXPECT_EQ(lines[1], "device newTextureWithDescriptor: type=2 8x4x1 format=80 levels=1 samples=1 array=1 -> texture#2");
    EXPECT_EQ(lines[2], "device newTextureWithDescriptor: type=4 8x4x1 format=80 levels=1 samples=4 array=1 -> texture#3");
    EXPECT_EQ(lines[3], "device newTextureWithDescriptor: type=4 8x4x1 format=252 levels=1 samples=4 array=1 -> texture#4");
    EXPECT_EQ(lines[4], "device newTextureWithDescriptor: type=4 8x4x1 format=253 levels=1 samples=4 array=1 -> texture#5");
    const std::vector<std::string> passes = device->transcript().LinesContaining("renderCommandEncoderWithDescriptor:");
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NE(passes[0].find("color0=texture#3 \"targetAAColorRT\" format=80 8x4 samples=4 load=clear(0.25,0.5,1,1) "
                             "store=resolve->texture#2 \"targetColorRT\""),
              std::string::npos)
        << passes[0];
}

TEST_F(SurfaceFrameTest, NoDrawableMeansNothingIsPresented)
{
    // A zero-sized layer has nothing to hand out, so nextDrawable returns null; a buffer with no
    // passes must still commit and complete.
    layer->setDrawableSize({0.0, 0.0});
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());
    EXPECT_EQ(layer->PresentedDrawableCount(), 0u);
}

} // namespace
} // namespace mtlkit
