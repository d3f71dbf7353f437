// Tests of BlitCommandEncoder: texture copies and mip generation on the bytes, and the blits Metal would refuse.
#include "kits/metal/BlitCommandEncoder.h"

#include "kits/metal/CommandBuffer.h"
#include "kits/metal/CommandQueue.h"
#include "kits/metal/tests/MetalTestSupport.h"

#include <numeric>

namespace mtlkit
{
namespace
{

// Records blits on small textures, runs them through a real queue and compares the resulting
// bytes. The fixture opens one blit encoder per test, so the queue, buffer and encoder take object
// ids 1 to 3 and a test's first texture is number 4. Tests that check bytes call Run, which ends
// encoding, commits and waits, in that order; the refusal test never runs its buffer, because
// refusals are reported while encoding.
class BlitTest : public MetalKitTest
{
protected:
    void SetUp() override
    {
        MetalKitTest::SetUp();
        queue = device->newCommandQueue();
        buffer = queue->commandBuffer();
        encoder = buffer->blitCommandEncoder();
        ASSERT_NE(encoder, nullptr);
    }

    void Run()
    {
        ASSERT_TRUE(encoder->endEncoding());
        ASSERT_TRUE(buffer->commit());
        ASSERT_TRUE(buffer->waitUntilCompleted());
    }

    std::shared_ptr<MTLCommandQueue> queue;
    std::shared_ptr<MTLCommandBuffer> buffer;
    std::shared_ptr<MTLBlitCommandEncoder> encoder;
};

TEST_F(BlitTest, CopyMovesABoxBetweenTextures)
{
    std::shared_ptr<MTLTexture> source = MakeTexture(MTLPixelFormatR8Unorm, 4, 4);
    std::vector<uint8_t> bytes(16);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    source->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, bytes.data(), 4);
    std::shared_ptr<MTLTexture> destination = MakeTexture(MTLPixelFormatR8Unorm, 3, 3);
    // The source rows are 1-4, 5-8, 9-12 and 13-16. The 2x2 box at (1,2) therefore holds 10, 11
    // and 14, 15, which land at column 0 of rows 1 and 2 of the 3x3 destination; the rest keeps
    // its zeros.
    ASSERT_TRUE(encoder->copyFromTexture(source, 0, 0, {1, 2, 0}, {2, 2, 1}, destination, 0, 0, {0, 1, 0}));
    EXPECT_EQ(Lines().back(),
              "blitEncoder#3 copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toTexture:destinationSlice:"
              "destinationLevel:destinationOrigin: texture#4 0 0 (1,2,0) (2,2,1) texture#5 0 0 (0,1,0)");
    Run();
    EXPECT_EQ(ReadLevel(*destination), (std::vector<uint8_t>{0, 0, 0, 10, 11, 0, 14, 15, 0}));
}

TEST_F(BlitTest, CopiesMetalWouldRefuseAreRefused)
{
    std::shared_ptr<MTLTexture> rgba = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4);
    std::shared_ptr<MTLTexture> bgra = MakeTexture(MTLPixelFormatBGRA8Unorm, 4, 4);
    std::shared_ptr<MTLTexture> other = MakeTexture(MTLPixelFormatRGBA8Unorm, 2, 2);
    std::shared_ptr<MTLTexture> multisample = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
    EXPECT_FALSE(encoder->copyFromTexture(rgba, 0, 0, {}, {4, 4, 1}, bgra, 0, 0, {}));
    EXPECT_NE(Lines().back().find("refused (pixel formats differ)"), std::string::npos);
    EXPECT_FALSE(encoder->copyFromTexture(rgba, 0, 0, {}, {4, 4, 1}, other, 0, 0, {}));
    EXPECT_NE(Lines().back().find("refused (region outside a texture)"), std::string::npos);
    EXPECT_FALSE(encoder->copyFromTexture(multisample, 0, 0, {}, {4, 4, 1}, rgba, 0, 0, {}));
    EXPECT_NE(Lines().back().find("refused (multisample textures cannot be copied)"), std::string::npos);
    // The 1x1 box fits both textures; only source slice 1 is wrong, as a plain 2D texture has just
    // slice 0.
    EXPECT_FALSE(encoder->copyFromTexture(rgba, 1, 0, {}, {1, 1, 1}, other, 0, 0, {}));
    EXPECT_FALSE(encoder->generateMipmapsForTexture(MakeTexture(MTLPixelFormatETC2_RGB8, 8, 8)));
    EXPECT_NE(Lines().back().find("refused (the texture cannot be filtered)"), std::string::npos);
}

TEST_F(BlitTest, MipmapsAverageDownTheChain)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 2, 1, 3);
    const std::vector<uint8_t> top = {
        0,   0,   0,   0,   200, 100, 0,   255, 40, 40, 40, 40, 60, 60, 60, 60,
        100, 100, 100, 255, 100, 100, 100, 255, 40, 40, 40, 40, 60, 60, 60, 60,
    };
    texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 2), 0, top.data(), 16);
    ASSERT_TRUE(encoder->generateMipmapsForTexture(texture));
    Run();
    // The left pixel averages a 2x2 block: red (0+200+100+100)/4 = 100, alpha 765/4 = 191.25,
    // stored as 191.
    EXPECT_EQ(ReadLevel(*texture, 1), (std::vector<uint8_t>{100, 75, 50, 191, 50, 50, 50, 50}));
    // Level 2 is made from level 1, with halves rounded up: green (75+50)/2 = 62.5 gives 63, alpha
    // (191+50)/2 = 120.5 gives 121.
    EXPECT_EQ(ReadLevel(*texture, 2), (std::vector<uint8_t>{75, 63, 50, 121}));
}

} // namespace
} // namespace mtlkit
