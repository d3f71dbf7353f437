// Tests of Texture: storage sized by format, level and slice; uploads and read-backs and the regions they refuse.
#include "kits/metal/Texture.h"

#include "kits/metal/tests/MetalTestSupport.h"

#include <numeric>

namespace mtlkit
{
namespace
{

using MetalTextureTest = MetalKitTest;

// These tests create textures on the fixture's device and check them purely through their bytes:
// how much storage a descriptor needs, where an upload lands, and which regions are refused. Data
// goes in through replaceRegion and comes back through getBytes or the ReadLevel helper, with row
// strides chosen to expose offset mistakes. Several checks rely on new storage starting at zero,
// so any stray write shows up. Sizes follow from the format's pixel or block size, the level, the
// slice and the sample count.
TEST_F(MetalTextureTest, StorageHoldsEveryLevelSliceAndSample)
{
    struct StorageCase
    {
        const char* name;
        MTLTextureDescriptor descriptor;
        size_t bytes;
    };
    MTLTextureDescriptor cube;
    cube.textureType = MTLTextureTypeCube;
    cube.pixelFormat = MTLPixelFormatRGBA8Unorm;
    // Six faces of 16 + 4 + 1 pixels at 4 bytes each make 504 bytes.
    cube.width = cube.height = 4;
    cube.mipmapLevelCount = 3; // 4x4, 2x2, 1x1
    MTLTextureDescriptor volume;
    volume.textureType = MTLTextureType3D;
    volume.pixelFormat = MTLPixelFormatR8Unorm;
    // Depth halves along with width and height in a 3D texture, so level 1 is 2 x 2 x 2 and the
    // total is 64 + 8 = 72 bytes.
    volume.width = volume.height = volume.depth = 4;
    volume.mipmapLevelCount = 2; // 4x4x4, 2x2x2
    MTLTextureDescriptor multisample = MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 640, 360, false);
    multisample.textureType = MTLTextureType2DMultisample;
    // Each pixel stores every sample, so this takes four times the bytes of the single-sample
    // texture.
    multisample.sampleCount = 4;
    // The 8 x 4 mip chain runs 8x4, 4x2, 2x1, 1x1: a side that reaches 1 stays there while the
    // other goes on halving. For PVRTC at 16 x 16, level 0 is 4 x 4 blocks of 8 bytes, or 128; the
    // 8x8, 4x4, 2x2 and 1x1 levels each take 32, because a level never holds fewer than 2 x 2
    // blocks.
    const StorageCase cases[] = {
        {"BGRA8 screen", MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 1334, 750, false), 1334u * 750u * 4u},
        {"depth", MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatDepth32Float, 640, 360, false), 640u * 360u * 4u},
        {"stencil", MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatStencil8, 640, 360, false), 640u * 360u},
        {"mip chain", MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 8, 4, true), (32u + 8u + 2u + 1u) * 4u},
        {"cube", cube, 6u * (16u + 4u + 1u) * 4u},
        {"3D", volume, 64u + 8u},
        {"4 samples", multisample, 640u * 360u * 4u * 4u},
        {"PVRTC 4bpp", MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatPVRTC_RGBA_4BPP, 16, 16, true),
         128u + 32u + 32u + 32u + 32u},
    };
    for (const StorageCase& c : cases)
    {
        // Names the failing row in the message, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        std::shared_ptr<MTLTexture> texture = device->newTextureWithDescriptor(c.descriptor);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->StorageBytes(), c.bytes);
    }
}

TEST_F(MetalTextureTest, FullChainLevelCountFollowsTheLargestSide)
{
    EXPECT_EQ(FullMipmapLevelCount(1, 1, 1), 1u);
    // The count is one more than the number of halvings, rounded down, that bring the largest side
    // to 1: 2048 takes 11 halvings, hence 12 levels.
    EXPECT_EQ(FullMipmapLevelCount(2048, 2048, 1), 12u);
    // Only the larger side counts: 640 goes 320, 160, 80, 40, 20, 10, 5, 2, 1, which is nine
    // halvings and ten levels.
    EXPECT_EQ(FullMipmapLevelCount(640, 360, 1), 10u);
    // Depth counts as a side too: 9, 4, 2, 1.
    EXPECT_EQ(FullMipmapLevelCount(1, 1, 9), 4u);
    EXPECT_EQ(MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 4, 4, false).mipmapLevelCount, 1u);
}

TEST_F(MetalTextureTest, ReplacedRegionReadsBackAndLeavesTheRestZero)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 3);
    // A 2 x 2 region at (1, 1) from rows padded to 12 bytes.
    std::vector<uint8_t> source(24);
    // Distinct values 1 to 24 show where each byte came from; the last four bytes of each 12-byte
    // row are padding that must not be copied.
    std::iota(source.begin(), source.end(), uint8_t{1});
    ASSERT_TRUE(texture->replaceRegion(MTLRegionMake2D(1, 1, 2, 2), 0, source.data(), 12));

    const std::vector<uint8_t> all = ReadLevel(*texture);
    std::vector<uint8_t> expected(48, 0);
    // Each region row is 8 bytes, placed one row down (16 bytes) and one pixel in (4 bytes):
    // values 1 to 8 land at offset 20 and 13 to 20 at offset 36.
    for (int row = 0; row < 2; ++row)
        std::copy_n(source.begin() + row * 12, 8, expected.begin() + (row + 1) * 16 + 4);
    EXPECT_EQ(all, expected);

    // The filler in the upper half shows that reading one pixel writes just four bytes.
    std::vector<uint8_t> corner(8, 0xEE);
    // Pixel (2, 2) is the second pixel of the region's second row, so it holds source bytes 16 to
    // 19, with values 17 to 20.
    ASSERT_TRUE(texture->getBytes(corner.data(), 4, MTLRegionMake2D(2, 2, 1, 1), 0));
    EXPECT_EQ(corner, (std::vector<uint8_t>{17, 18, 19, 20, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(MetalTextureTest, SlicesAndLevelsAreSeparateImages)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = MTLTextureTypeCube;
    descriptor.pixelFormat = MTLPixelFormatR8Unorm;
    descriptor.width = descriptor.height = 2;
    descriptor.mipmapLevelCount = 2;
    std::shared_ptr<MTLTexture> texture = device->newTextureWithDescriptor(descriptor);
    const uint8_t face[4] = {1, 2, 3, 4};
    const uint8_t small = 9;
    ASSERT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, 5, face, 2, 4));
    // Level 1 of a 2 x 2 face is a single pixel, so row and image size are both 1.
    ASSERT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 1, 1), 1, 5, &small, 1, 1));
    EXPECT_EQ(ReadLevel(*texture, 0, 5), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ReadLevel(*texture, 1, 5), (std::vector<uint8_t>{9}));
    // The neighbouring face must stay zero, which would fail if the slice offset were wrong.
    EXPECT_EQ(ReadLevel(*texture, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(MetalTextureTest, CompressedLevelsMoveWholeBlocks)
{
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatETC2_RGB8, 8, 8);
    std::vector<uint8_t> blocks(32); // 2 x 2 blocks of 8 bytes
    std::iota(blocks.begin(), blocks.end(), uint8_t{0});
    // Row size counts rows of blocks: two blocks of 8 bytes make 16.
    ASSERT_TRUE(texture->replaceRegion(MTLRegionMake2D(0, 0, 8, 8), 0, blocks.data(), 16));
    std::vector<uint8_t> block(8);
    // Texel (4, 4) starts the block at column 1, row 1, the fourth in storage, so its bytes begin
    // at 3 * 8 = 24.
    ASSERT_TRUE(texture->getBytes(block.data(), 8, MTLRegionMake2D(4, 4, 4, 4), 0));
    EXPECT_EQ(block, (std::vector<uint8_t>{24, 25, 26, 27, 28, 29, 30, 31}));

    // PVRTC data comes with no row size; a 4 x 4 level still occupies 2 x 2 blocks.
    std::shared_ptr<MTLTexture> pvrtc = MakeTexture(MTLPixelFormatPVRTC_RGB_4BPP, 4, 4);
    std::vector<uint8_t> pvrtcBlocks(32, 0x5A);
    ASSERT_TRUE(pvrtc->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, 0, pvrtcBlocks.data(), 0, 0));
    EXPECT_EQ(ReadLevel(*pvrtc), pvrtcBlocks);
}

TEST_F(MetalTextureTest, RefusedRegionsWriteNothing)
{
    // Two levels, so valid levels are 0 and 1, and level 1 is only 2 x 2.
    std::shared_ptr<MTLTexture> texture = MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, 1, 2);
    std::shared_ptr<MTLTexture> compressed = MakeTexture(MTLPixelFormatETC2_RGB8, 8, 8);
    std::shared_ptr<MTLTexture> multisample = MakeTexture(MTLPixelFormatBGRA8Unorm, 4, 4, 4);
    // Nonzero filler, so that a refused upload that wrote anyway would show against the zeroed
    // textures.
    std::vector<uint8_t> bytes(256, 0xFF);
    struct RefusedCase
    {
        const char* name;
        // Borrowed; the shared pointers above keep the textures alive for the whole loop.
        MTLTexture* texture;
        MTLRegion region;
        NSUInteger level;
        NSUInteger slice;
        NSUInteger bytesPerRow;
    };
    // Each row breaks one rule. For example, a row of four RGBA8 pixels needs 16 bytes but gets
    // 12, and x = 2 does not fall on a 4-pixel block edge.
    const RefusedCase cases[] = {
        {"level past the chain", texture.get(), MTLRegionMake2D(0, 0, 1, 1), 2, 0, 4},
        {"slice past the texture", texture.get(), MTLRegionMake2D(0, 0, 1, 1), 0, 1, 4},
        {"region past the right edge", texture.get(), MTLRegionMake2D(3, 0, 2, 1), 0, 0, 8},
        {"region past the level's edge", texture.get(), MTLRegionMake2D(0, 0, 4, 4), 1, 0, 16},
        {"empty region", texture.get(), MTLRegionMake2D(0, 0, 0, 1), 0, 0, 4},
        {"rows shorter than the region", texture.get(), MTLRegionMake2D(0, 0, 4, 1), 0, 0, 12},
        {"off the block grid", compressed.get(), MTLRegionMake2D(2, 0, 4, 4), 0, 0, 8},
        {"multisample", multisample.get(), MTLRegionMake2D(0, 0, 1, 1), 0, 0, 4},
    };
    for (const RefusedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.texture->replaceRegion(c.region, c.level, c.slice, bytes.data(), c.bytesPerRow, 0));
        EXPECT_FALSE(c.texture->getBytes(bytes.data(), c.bytesPerRow, 0, c.region, c.level, c.slice));
    }
    // The multisample texture is not read back, since getBytes refuses it as the loop has just
    // shown.
    EXPECT_EQ(ReadLevel(*texture), std::vector<uint8_t>(64, 0));
    EXPECT_EQ(ReadLevel(*compressed), std::vector<uint8_t>(32, 0));
}

} // namespace
} // namespace mtlkit
