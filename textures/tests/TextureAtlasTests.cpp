// Tests of atlas packing: rectangles of duplicates and nulls, the atlas size and format for mixes of sources,
// pixels and compressed blocks copied into place, reduction of large sources, and the end of the shrinking rounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"
#include "textures/TextureAtlas.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Fixes the device size limit at 4096, no smaller than any maximum the tests pass, so the argument
// of PackTextures is what bounds the atlas. It is set after the base set-up so that nothing there
// can overwrite it.
class TextureAtlasTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    // A source whose every byte is the fill value.
    static Texture2D* Source(int32_t side, int32_t format, bool mips, uint8_t fill)
    {
        Texture2D* texture = NewTexture2D();
        texture->Reinitialize(side, side, format, mips ? kTextureMipChain : 0, 1, 0);
        // For compressed formats the fill sets raw block bytes, not colours, so tests on such
        // sources compare blocks and not pixels.
        memset(texture->GetRawImageData(), fill, texture->GetRawImageDataSize());
        return texture;
    }
};

// Exact float comparison is enough here: the rectangles compared are whole numbers or two results
// for the same source, which have to be identical.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

// Six entries hold four distinct 64x64 sources, one repeat and one null. The four fill a 128x128
// atlas exactly, so giving the repeat its own place would need a larger one.
TEST_F(TextureAtlasTest, FourQuartersDuplicatesShareARectangleAndNullsGetNone)
{
    Texture2D* atlas = NewTexture2D();
    Texture2D* a = Source(64, kTexFormatRGBA32, false, 10);
    Texture2D* b = Source(64, kTexFormatRGBA32, false, 20);
    Texture2D* c = Source(64, kTexFormatRGBA32, false, 30);
    Texture2D* d = Source(64, kTexFormatRGBA32, false, 40);
    Texture2D* const sources[] = {a, b, nullptr, c, b, d};
    Rectf rects[6];
    // A value the packer would not produce, so the zero rectangle checked below must have been
    // written by it.
    rects[2] = Rectf(9, 9, 9, 9);
    ASSERT_TRUE(PackTextures(*atlas, 2048, 6, sources, rects, 0, false, false));
    EXPECT_EQ(atlas->GetPixelWidth(), 128);
    EXPECT_EQ(atlas->GetPixelHeight(), 128);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(SameRect(rects[2], Rectf(0, 0, 0, 0)));
    EXPECT_TRUE(SameRect(rects[1], rects[4]));
    // The four distinct sources take the four quarters, one each.
    std::vector<std::pair<float, float>> corners;
    // Skips index 2, the null, and index 4, the repeat of index 1.
    for (int i : {0, 1, 3, 5})
    {
        EXPECT_FLOAT_EQ(rects[i].width, 0.5f);
        EXPECT_FLOAT_EQ(rects[i].height, 0.5f);
        corners.emplace_back(rects[i].x, rects[i].y);
    }
    // Which source gets which quarter is left open, so the corners are sorted before they are
    // compared.
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<float, float>> quarters = {{0.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}};
    EXPECT_EQ(corners, quarters);

    // Each quarter holds its source's pixels.
    std::vector<PackedColorRGBA> pixels(128 * 128);
    ASSERT_TRUE(atlas->GetPixels32(0, pixels.data()));
    const std::pair<int, uint8_t> expected[] = {{0, 10}, {1, 20}, {3, 30}, {5, 40}};
    for (const auto& [index, fill] : expected)
    {
        // Half of the 64-pixel side is added to sample the middle of the quarter: an x of 0.5
        // gives 64 + 32 = 96.
        const int x = int(rects[index].x * 128) + 32;
        const int y = int(rects[index].y * 128) + 32;
        const uint8_t* pixel = reinterpret_cast<const uint8_t*>(&pixels[size_t(y) * 128 + x]);
        // The fill is the same in all four channels, so the check does not depend on channel
        // order.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(pixel[channel], fill) << "source " << index << " channel " << channel;
    }
}

TEST_F(TextureAtlasTest, AtlasFormatFollowsTheSources)
{
    // With ARGB4444 unsupported and RGBA4444 supported, the row of 16-bit sources has to end in
    // the second format even though its first source uses the other.
    GetGraphicsCaps().textureFormatSupported[kTexFormatARGB4444] = false;
    GetGraphicsCaps().textureFormatSupported[kTexFormatRGBA4444] = true;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int32_t, bool>> sources;   // format, mips
        int32_t atlasFormat;
        bool atlasMips;
    };
    // A compressed atlas needs sources that are all DXT and agree on mips; a single DXT5 source
    // raises it to DXT5. In the row with and without mips, one source with mips is enough to give
    // the atlas mips, but the disagreement costs it the compression.
    const Case cases[] = {
        {"DXT1 with mips", {{kTexFormatDXT1, true}, {kTexFormatDXT1, true}}, kTexFormatDXT1, true},
        {"one DXT5 more", {{kTexFormatDXT1, true}, {kTexFormatDXT1, true}, {kTexFormatDXT5, true}}, kTexFormatDXT5,
         true},
        {"one RGBA32 more", {{kTexFormatDXT1, true}, {kTexFormatDXT5, true}, {kTexFormatRGBA32, true}},
         kTexFormatARGB32, true},
        {"DXT1 with and without mips", {{kTexFormatDXT1, true}, {kTexFormatDXT1, false}}, kTexFormatARGB32, true},
        {"16-bit sources", {{kTexFormatARGB4444, false}, {kTexFormatRGBA4444, false}}, kTexFormatRGBA4444, false},
        {"16-bit and 565", {{kTexFormatARGB4444, false}, {kTexFormatRGB565, false}}, kTexFormatARGB32, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* atlas = NewTexture2D();
        std::vector<Texture2D*> sources;
        for (const auto& [format, mips] : c.sources)
            sources.push_back(Source(16, format, mips, 0x11));
        std::vector<Rectf> rects(sources.size());
        ASSERT_TRUE(PackTextures(*atlas, 2048, int32_t(sources.size()), sources.data(), rects.data(), 0, false, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.atlasFormat);
        EXPECT_EQ(atlas->HasMips(), c.atlasMips);
    }
}

// A DXT5 block is 8 bytes of alpha followed by 8 bytes of colour, and a DXT1 block is the colour
// half alone. A DXT1 source can therefore enter a DXT5 atlas without recompression once alpha
// bytes are put before it.
TEST_F(TextureAtlasTest, ADXT1BlockInADXT5AtlasFollowsAnOpaqueAlphaBlock)
{
    Texture2D* atlas = NewTexture2D();
    Texture2D* dxt5 = Source(8, kTexFormatDXT5, false, 0x55);
    Texture2D* dxt1 = Source(4, kTexFormatDXT1, false, 0);
    // A 4x4 DXT1 texture is one block of 8 bytes, and distinct values show whether their order is
    // kept.
    for (int i = 0; i < 8; ++i)
        dxt1->GetRawImageData()[i] = static_cast<uint8_t>(i + 1);
    Texture2D* const sources[] = {dxt5, dxt1};
    Rectf rects[2];
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT5);
    const int32_t width = atlas->GetPixelWidth();
    // The rectangle is a fraction of the atlas, so it is scaled to texels and then divided by the
    // block side of 4. In an atlas 16 wide, an x of 0.5 is texel 8 and block 2.
    const int32_t blockX = int32_t(rects[1].x * width) / 4;
    const int32_t blockY = int32_t(rects[1].y * atlas->GetPixelHeight()) / 4;
    const uint8_t* block = atlas->GetRawImageData() + (size_t(blockY) * (width / 4) + blockX) * 16;
    // Both alpha endpoints are 255 and every index is 7. With equal endpoints index 7 means 255,
    // so the block is fully opaque.
    const uint8_t expected[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(memcmp(block, expected, 16), 0);
    // The DXT5 source's blocks are copied unchanged.
    const int32_t dxt5X = int32_t(rects[0].x * width) / 4;
    const int32_t dxt5Y = int32_t(rects[0].y * atlas->GetPixelHeight()) / 4;
    // Byte 3 lies in the alpha half of the block, where an opaque block written by mistake would
    // show 0xFF.
    EXPECT_EQ(atlas->GetRawImageData()[(size_t(dxt5Y) * (width / 4) + dxt5X) * 16 + 3], 0x55);
}

// One halving takes 4096 to the maximum of 2048, and the source then fills the whole atlas. The
// reduced source is not placed as DXT1 blocks, so the atlas is ARGB32 although its one source is
// compressed.
TEST_F(TextureAtlasTest, ALargeSourceIsHalvedAndTheAtlasIsNotCompressed)
{
    Texture2D* atlas = NewTexture2D();
    Texture2D* big = Source(4096, kTexFormatDXT1, false, 0);
    Texture2D* const sources[] = {big};
    Rectf rect;
    ASSERT_TRUE(PackTextures(*atlas, 2048, 1, sources, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetPixelWidth(), 2048);
    EXPECT_EQ(atlas->GetPixelHeight(), 2048);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(SameRect(rect, Rectf(0, 0, 1, 1)));
}

TEST_F(TextureAtlasTest, SourcesThatNeverFitEndTheShrinkingRoundsWithTheAtlasUntouched)
{
    Texture2D* atlas = NewTexture2D();
    // Gives the atlas contents that a failed call could damage: 2x2 pixels of 4 bytes, so index 15
    // below is the last byte.
    ASSERT_TRUE(atlas->Reinitialize(2, 2, kTexFormatRGBA32, 0, 1, 0));
    memset(atlas->GetRawImageData(), 7, 16);
    // Twenty 8x8 sources stop shrinking at 4x4; an 8x8 atlas holds four of them.
    std::vector<Texture2D*> sources;
    for (int i = 0; i < 20; ++i)
        sources.push_back(Source(8, kTexFormatRGBA32, false, uint8_t(i)));
    std::vector<Rectf> rects(sources.size(), Rectf(3, 3, 3, 3));
    // Uploading is requested here, so the empty upload list below shows that a failure returns
    // before that step.
    EXPECT_FALSE(PackTextures(*atlas, 8, 20, sources.data(), rects.data(), 0, true, false));
    EXPECT_EQ(atlas->GetPixelWidth(), 2);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(atlas->GetRawImageData()[15], 7);
    EXPECT_TRUE(SameRect(rects[0], Rectf(3, 3, 3, 3)));
    EXPECT_TRUE(CallsNamed("UploadTexture2D").empty());
}

TEST_F(TextureAtlasTest, AMaximumThatIsNotAPowerOfTwoIsRoundedDown)
{
    // 96 fits under 100, but the atlas grows only in powers of two: under 64 the source is halved to 48.
    for (const int32_t maximum : {100, 64, 5})
    {
        SCOPED_TRACE(maximum);
        Texture2D* atlas = NewTexture2D();
        Texture2D* source = Source(96, kTexFormatRGBA32, false, 9);
        Texture2D* const sources[] = {source};
        Rectf rect;
        ASSERT_TRUE(PackTextures(*atlas, maximum, 1, sources, &rect, 0, false, false));
        // For 5 the source is halved from 96 through 48, 24 and 12 to 6, the first size that fits
        // into 8.
        const int32_t side = maximum == 5 ? 8 : 64;   // a maximum below 8 counts as 8
        EXPECT_EQ(atlas->GetPixelWidth(), side);
        EXPECT_EQ(atlas->GetPixelHeight(), side);
    }
}

TEST_F(TextureAtlasTest, ApplyUploadsAndCanDropThePixels)
{
    Texture2D* atlas = NewTexture2D();
    Texture2D* const sources[] = {Source(16, kTexFormatRGBA32, true, 3), Source(16, kTexFormatRGBA32, true, 4)};
    Rectf rects[2];
    // Clears earlier calls, so the single upload counted below is the one for the atlas.
    device->ClearCalls();
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, true, true));
    EXPECT_EQ(CallsNamed("UploadTexture2D").size(), 1u);
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_FALSE(atlas->IsReadable());
    // Dropping the pixels after an upload makes the atlas unreadable but does not mark it as
    // GPU-only; the two states are separate.
    EXPECT_FALSE(atlas->IsGpuOnly());
    EXPECT_EQ(atlas->GetRawImageData(), nullptr);
}

TEST_F(TextureAtlasTest, ACompressedSourceWithoutPixelsIsNamedAndLeftBlank)
{
    Texture2D* atlas = NewTexture2D();
    Texture2D* kept = Source(8, kTexFormatDXT1, false, 0x22);
    Texture2D* dropped = Source(8, kTexFormatDXT1, false, 0x33);
    dropped->SetName("Grass");
    // Has to come before the upload, because the upload is the step that releases the pixels of an
    // unreadable texture. The assertion below confirms they are gone before packing starts.
    dropped->SetIsReadable(false);
    dropped->UploadWithoutMipRegeneration();
    ASSERT_EQ(dropped->GetRawImageData(), nullptr);
    Texture2D* const sources[] = {kept, dropped};
    Rectf rects[2];
    LogCapture log;
    // A source without pixels is not a failure: it still gets a rectangle and the call succeeds.
    ASSERT_TRUE(PackTextures(*atlas, 2048, 2, sources, rects, 0, false, false));
    EXPECT_EQ(log.Count("Could not read texture data for texture 'Grass'"), 1);
    // The dropped source still counts as DXT1 when the format is chosen, so the atlas stays
    // compressed.
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatDXT1);
    // The dropped source's first block stays zero.
    const int32_t width = atlas->GetPixelWidth();
    const int32_t x = int32_t(rects[1].x * width) / 4;
    const int32_t y = int32_t(rects[1].y * atlas->GetPixelHeight()) / 4;
    // DXT1 blocks take 8 bytes, half of the DXT5 stride used earlier.
    const uint8_t* block = atlas->GetRawImageData() + (size_t(y) * (width / 4) + x) * 8;
    const uint8_t zero[8] = {};
    // Neither source holds zeros, so a stray copy would show as 0x33 from the dropped one or 0x22
    // from its neighbour.
    EXPECT_EQ(memcmp(block, zero, 8), 0);
}
