// Tests of the texture-format tables and the image, row and mip-chain sizes.
#include "core/TextureFormat.h"

#include <gtest/gtest.h>

// Checks the format queries and size calculations against tables worked out by hand, calling free
// functions with no shared state, so the tests can run in any order. The first tests pin what each
// format number means: whether it is valid, compressed, and how many bytes a pixel takes. Later
// ones build on that with block sizes, the size of one image, and the sum over a mip chain. Render
// texture formats are a separate numbering and are checked last.
TEST(TextureFormat, ValidityAndCompression)
{
    for (int32_t format = -3; format < 70; ++format)
    {
        // The range runs past both ends, so the gaps at 15, 16, 18 to 29 and 37 are tested as well
        // as the numbers below 1 and above 59.
        const bool valid = (format >= 1 && format <= 14) || format == 17 || (format >= 30 && format <= 36) ||
                           (format >= 38 && format <= 59);
        EXPECT_EQ(IsValidTextureFormat(format), valid) << format;
        // Of the numbers up to 17, only 10 to 12 are compressed; everything valid from 30 on is.
        const bool compressed = (format >= 10 && format <= 12) || (format >= 30 && format <= 36) ||
                                (format >= 38 && format <= 59);
        EXPECT_EQ(IsCompressedTextureFormat(format), compressed) << format;
    }
    EXPECT_FALSE(IsValidTextureFormat(15));
    EXPECT_FALSE(IsValidTextureFormat(37));
    EXPECT_TRUE(IsValidTextureFormat(38));
    // Being valid does not promise a usable size: 38 passes both predicates, yet its image size is
    // 0 and it has no family name. Callers need to handle a zero size even after a validity check.
    EXPECT_EQ(CalculateImageSize(64, 64, 38), 0);
    EXPECT_STREQ(GetCompressionFamilyName(38), "UNKNOWN");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatDXT5), "DXT");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatPVRTC_RGBA4), "PVRTC");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatETC1_RGB4), "ETC1");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatATC_RGBA8), "ATC");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatEAC_RG_SIGNED), "EAC");
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatETC2_RGBA8), "ETC2");
    // ASTC shares the UNKNOWN answer with 38, so that text cannot be taken as a sign of a bad
    // format.
    EXPECT_STREQ(GetCompressionFamilyName(kTexFormatASTC_4x4), "UNKNOWN");
}

TEST(TextureFormat, BytesPerPixelTableAndOutOfRangeNumbers)
{
    // Indexed by format number. Zero stands both for invalid numbers (0, 15, 16) and for the
    // compressed ones (10 to 12), which have no whole number of bytes per pixel.
    const int32_t expected[18] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 0, 0, 8};
    for (int32_t format = 0; format < 18; ++format)
        EXPECT_EQ(GetBytesPerPixel(format), expected[format]) << format;
    for (int32_t format = 18; format < 60; ++format)
        EXPECT_EQ(GetBytesPerPixel(format), 0) << format;
    // Numbers from files and scripts outside the table are invalid, not read past it.
    for (int32_t format : {-1, 60, 61, 1000, INT32_MIN, INT32_MAX})
    {
        EXPECT_EQ(GetBytesPerPixel(format), 0) << format;
        EXPECT_EQ(GetRowBytes(10, format), 0) << format;
        EXPECT_EQ(CalculateImageSize(8, 8, format), 0) << format;
        EXPECT_FALSE(IsValidTextureFormat(format)) << format;
        EXPECT_FALSE(IsCompressedTextureFormat(format)) << format;
    }
    // Ten pixels of three bytes, with no rounding of the row up to a multiple of four.
    EXPECT_EQ(GetRowBytes(10, kTexFormatRGB24), 30);
    EXPECT_EQ(GetImageDataPadding(), 16);
}

TEST(TextureFormat, BlockSizesAndMinimumSides)
{
    // PVRTC reports a block of 1 and expresses its limit through the minimum side instead. ASTC
    // reports 1 for both, although ImageSizes shows its data counted in whole blocks, so its size
    // cannot be derived from these two queries.
    struct Case
    {
        int32_t format, block, minSide;
    };
    const Case cases[] = {{kTexFormatDXT1, 4, 4},         {kTexFormatDXT5, 4, 4},         {kTexFormatPVRTC_RGB2, 1, 16},
                          {kTexFormatPVRTC_RGBA2, 1, 16}, {kTexFormatPVRTC_RGB4, 1, 8},   {kTexFormatPVRTC_RGBA4, 1, 8},
                          {kTexFormatETC1_RGB4, 4, 4},    {kTexFormatATC_RGBA8, 4, 4},    {kTexFormatEAC_R, 4, 4},
                          {kTexFormatETC2_RGBA8, 4, 4},   {kTexFormatASTC_8x8, 1, 1},     {kTexFormatASTC_12x12_ALT, 1, 1},
                          {kTexFormatRGBA32, 1, 1},       {38, 1, 1},                     {0, 1, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetTextureFormatBlockSize(c.format), c.block) << c.format;
        EXPECT_EQ(GetTextureFormatMinDimension(c.format), c.minSide) << c.format;
    }
}

TEST(TextureFormat, ImageSizes)
{
    struct Case
    {
        int32_t width, height, format, bytes;
    };
    // Partial blocks round up: 5x5 in DXT1 is 2x2 blocks of 8 bytes, 32 in all. PVRTC raises small
    // sides first: 1x1 at two bits counts as 16x8 and at four bits as 8x8, both 32 bytes. An ASTC
    // block is 16 bytes whatever its footprint, so 13x12 in 6x6 blocks is 3x2 blocks, 96 bytes.
    const Case cases[] = {
        {1, 1, kTexFormatDXT1, 8},
        {1, 1, kTexFormatDXT5, 16},
        {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatPVRTC_RGB2, 32},
        {1, 1, kTexFormatPVRTC_RGBA4, 32},
        {32, 16, kTexFormatPVRTC_RGBA2, 128},
        {16, 16, kTexFormatPVRTC_RGB4, 128},
        {1, 1, kTexFormatETC1_RGB4, 8},
        {1, 1, kTexFormatEAC_RG, 16},
        {8, 8, kTexFormatETC2_RGB4, 32},
        // ETC and EAC count whole blocks: 50x30 is 13x8 blocks.
        {50, 30, kTexFormatETC1_RGB4, 13 * 8 * 8},
        {50, 30, kTexFormatEAC_R_SIGNED, 13 * 8 * 8},
        {50, 30, kTexFormatETC2_RGBA1, 13 * 8 * 8},
        {50, 30, kTexFormatEAC_RG_SIGNED, 13 * 8 * 16},
        {50, 30, kTexFormatETC2_RGBA8, 13 * 8 * 16},
        {6, 5, kTexFormatATC_RGB4, 2 * 2 * 8},
        {6, 5, kTexFormatATC_RGBA8, 2 * 2 * 16},
        {17, 17, kTexFormatASTC_4x4, 5 * 5 * 16},
        {17, 17, kTexFormatASTC_5x5_ALT, 4 * 4 * 16},
        {13, 12, kTexFormatASTC_6x6, 3 * 2 * 16},
        {17, 8, kTexFormatASTC_8x8_ALT, 3 * 1 * 16},
        {21, 1, kTexFormatASTC_10x10, 3 * 1 * 16},
        {24, 25, kTexFormatASTC_12x12_ALT, 2 * 3 * 16},
        {3, 2, kTexFormatRGB24, 18},
        {3, 2, kTexFormatARGBFloat, 96},
        {3, 2, kTexFormatRGBAHalf, 48},
        {3, 2, kTexFormatLuminanceAlpha16, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
    // The upload size of 24-bit formats is four bytes per pixel, 6 * 4 = 24, where
    // CalculateImageSize gives 18. RGB565 keeps its two bytes, and its 6-byte rows are not padded.
    EXPECT_EQ(CalculateUploadImageSize(3, 2, kTexFormatRGB24), 24);
    EXPECT_EQ(CalculateUploadImageSize(3, 2, kTexFormatBGR24), 24);
    EXPECT_EQ(CalculateUploadImageSize(3, 2, kTexFormatRGB565), 12);
}

TEST(TextureFormat, MipCountsAndChains)
{
    // The largest side decides: 100, 50, 25, 12, 6, 3, 1 is seven levels, each halving rounded
    // down.
    EXPECT_EQ(CalculateMipCount(100, 60, 1), 7);
    EXPECT_EQ(CalculateMipCount(256, 256, 1), 9);
    EXPECT_EQ(CalculateMipCount(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipCount(0, 0, 0), 0);
    // The third dimension counts too: 300 halves down to 1 in nine levels, while 4x4 alone would
    // give three.
    EXPECT_EQ(CalculateMipCount(4, 4, 300), 9);
    // A side of 2^30 takes 30 halvings, plus the top level.
    EXPECT_EQ(CalculateMipCount(0x40000000, 1, 1), 31);

    // Nine levels hold (4^9 - 1) / 3 = 87381 pixels, at four bytes each.
    EXPECT_EQ(CalculateFullMipChainSize(256, 256, kTexFormatARGB32), 349524);
    // 100x1 keeps height 1: 100 + 50 + 25 + 12 + 6 + 3 + 1 pixels.
    EXPECT_EQ(CalculateFullMipChainSize(100, 1, kTexFormatAlpha8), 197);
    // The offset of level m is the size of the first m levels.
    EXPECT_EQ(CalculateMipChainSize(64, 32, kTexFormatRGB565, 1), 64 * 32 * 2);
    EXPECT_EQ(CalculateMipChainSize(64, 32, kTexFormatRGB565, 2), 64 * 32 * 2 + 32 * 16 * 2);
    // The 4x4, 2x2 and 1x1 levels each still cost one whole 8-byte block.
    EXPECT_EQ(CalculateMipChainSize(8, 8, kTexFormatDXT1, 4), 32 + 8 + 8 + 8);
    // An empty side makes the whole chain empty; it is not raised to 1 as a side that shrinks
    // during halving is.
    EXPECT_EQ(CalculateMipChainSize(0, 8, kTexFormatRGBA32, 4), 0);
    EXPECT_EQ(CalculateMipChainSize(8, 8, kTexFormatRGBA32, 0), 0);
    EXPECT_EQ(CalculateMipChainSize(8, 8, kTexFormatRGBA32, -1), 0);
    // A count beyond the useful levels adds 1x1 levels.
    EXPECT_EQ(CalculateMipChainSize(2, 2, kTexFormatRGBA32, 40), 16 + 39 * 4);
}

TEST(TextureFormat, RenderTextureFormatPredicates)
{
    for (int32_t format = 0; format < 20; ++format)
    {
        EXPECT_EQ(IsDepthRenderTextureFormat(format), format == 1 || format == 3) << format;
        // Both depth formats, 1 and 3, are also unfilterable, so the two predicates overlap and
        // cannot be used as alternatives.
        EXPECT_EQ(IsUnfilterableFloatRenderTextureFormat(format),
                  format == 1 || format == 2 || format == 3 || format == 13 || format == 15)
            << format;
    }
}
