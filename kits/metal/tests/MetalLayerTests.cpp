// Tests of MetalLayer: drawables by size and format, the limit of three in use, and what a present shows.
#include "kits/metal/MetalLayer.h"

#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/RenderPass.h"
#include "kits/metal/tests/MetalTestSupport.h"

namespace mtlkit
{
namespace
{

using MetalLayerTest = MetalKitTest;

// Takes a layer from configuration to a shown frame: it needs a device and a usable drawable size
// before nextDrawable gives anything, and later changes of size or format apply to the next
// drawable. Holding the shared pointer is what keeps a drawable in use. To show one, a test
// renders into its texture through a command buffer, records the present, commits and waits, after
// which the layer reports the frame. Refusals come back as null or false, and the device's
// transcript gives the reason.
TEST_F(MetalLayerTest, NoDrawableWithoutDeviceOrSize)
{
    std::shared_ptr<CAMetalLayer> layer = CAMetalLayer::layer();
    layer->setDrawableSize({4.0, 4.0});
    // The size is already valid here, so the missing device is the one thing left to cause the
    // null.
    EXPECT_EQ(layer->nextDrawable(), nullptr) << "no device";
    layer->setDevice(device);
    layer->setDrawableSize({0.0, 4.0});
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    EXPECT_EQ(Lines().back(), "layer nextDrawable -> nil (drawable size 0x4)");
    // The height stays valid at 4, so the width of 8193 alone gets this size refused.
    layer->setDrawableSize({8193.0, 4.0});
    EXPECT_EQ(layer->nextDrawable(), nullptr);
}

TEST_F(MetalLayerTest, DrawablesFollowTheLayersSizeAndFormat)
{
    std::shared_ptr<CAMetalLayer> layer = CAMetalLayer::layer();
    layer->setDevice(device);
    EXPECT_EQ(layer->pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_TRUE(layer->framebufferOnly());
    // A refused format leaves the current one in place, which the BGRA8 texture checked below
    // confirms.
    EXPECT_FALSE(layer->setPixelFormat(MTLPixelFormatRGBA8Unorm));
    EXPECT_FALSE(layer->setPixelFormat(MTLPixelFormatDepth32Float));
    layer->setDrawableSize({1334.0, 750.0});
    std::shared_ptr<CAMetalDrawable> drawable = layer->nextDrawable();
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->layer(), layer);
    const MTLTexture& texture = *drawable->texture();
    EXPECT_EQ(texture.pixelFormat(), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(texture.width(), 1334u);
    EXPECT_EQ(texture.height(), 750u);
    // Rows carry no padding: 1334 * 4 = 5336 bytes a row, times 750 rows is 4002000 bytes.
    EXPECT_EQ(texture.StorageBytes(), 1334u * 750u * 4u);
    // Textures and drawables draw their numbers from one sequence, and the texture is made first.
    // Creating another numbered object earlier in the test would shift both numbers.
    EXPECT_EQ(Lines().back(), "layer nextDrawable -> drawable#2 (texture#1 format=80 1334x750)");

    ASSERT_TRUE(layer->setPixelFormat(MTLPixelFormatRGBA16Float));
    layer->setDrawableSize({640.0, 360.0});
    // The old drawable is still held while nextDrawable runs, as the assignment releases it
    // afterwards, so this one cannot be the 1334x750 drawable handed out again.
    drawable = layer->nextDrawable();
    ASSERT_NE(drawable, nullptr);
    EXPECT_EQ(drawable->texture()->pixelFormat(), MTLPixelFormatRGBA16Float);
    EXPECT_EQ(drawable->texture()->width(), 640u);
}

TEST_F(MetalLayerTest, AtMostThreeDrawablesAreInUse)
{
    std::shared_ptr<CAMetalLayer> layer = CAMetalLayer::layer();
    layer->setDevice(device);
    layer->setDrawableSize({2.0, 2.0});
    std::vector<std::shared_ptr<CAMetalDrawable>> held;
    for (int i = 0; i < 3; ++i)
    {
        held.push_back(layer->nextDrawable());
        ASSERT_NE(held.back(), nullptr);
    }
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    EXPECT_EQ(Lines().back(), "layer nextDrawable -> nil (all drawables in use)");
    // Kept as a bare address for comparison, because a second shared pointer would keep the
    // drawable in use. Erasing the middle entry also shows that release need not follow the order
    // of acquisition.
    const CAMetalDrawable* released = held[1].get();
    held.erase(held.begin() + 1);
    EXPECT_EQ(layer->nextDrawable().get(), released) << "a released drawable is handed out again";
}

TEST_F(MetalLayerTest, PresentShowsTheDrawablesContentsOnceTheBufferRuns)
{
    std::shared_ptr<CAMetalLayer> layer = CAMetalLayer::layer();
    layer->setDevice(device);
    layer->setDrawableSize({2.0, 1.0});
    std::shared_ptr<CAMetalDrawable> drawable = layer->nextDrawable();
    std::shared_ptr<MTLCommandQueue> queue = device->newCommandQueue();
    std::shared_ptr<MTLCommandBuffer> buffer = queue->commandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = drawable->texture();
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].clearColor = {0.0, 1.0, 0.0, 1.0};
    // The pass has no draws; its clear alone writes the pixels that are checked later.
    buffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
    ASSERT_TRUE(buffer->presentDrawable(drawable));
    EXPECT_FALSE(buffer->presentDrawable(nullptr));
    // Recording a present shows nothing yet; the count moves once the buffer has been committed
    // and has run.
    EXPECT_EQ(layer->PresentedDrawableCount(), 0u);
    // The test lets go of its drawable before the commit, so the frame below appears only if the
    // command buffer keeps the drawable alive itself.
    drawable.reset();
    ASSERT_TRUE(buffer->commit());
    ASSERT_TRUE(buffer->waitUntilCompleted());

    EXPECT_EQ(layer->PresentedDrawableCount(), 1u);
    const CAMetalPresentedFrame frame = layer->LastPresentedFrame();
    EXPECT_EQ(frame.width, 2u);
    EXPECT_EQ(frame.height, 1u);
    EXPECT_EQ(frame.pixelFormat, MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(frame.bytes, Repeat({0x00, 0xFF, 0x00, 0xFF}, 2));
    EXPECT_NE(layer->nextDrawable(), nullptr) << "a presented drawable is free again";
}

} // namespace
} // namespace mtlkit
