// Tests of the software decoders: hand-built ETC2 blocks of every mode, PVRTC images whose pixels follow from the
// format by hand, the twiddled block order, the destination bounds, and every refusal leaving the destination as it
// was.
#include "core/TextureDecompression.h"

#include "core/PVRTCDecoder.h"
#include "core/TextureFormat.h"
#include "core/tests/ETC2TestBlocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
std::vector<uint8_t> Decode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& source)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, source.data(), source.size(), width, height,
                                              pixels.data()));
    return pixels;
}

std::array<int, 4> PixelAt(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// One PVRTC block: modulation word then colour word, little-endian.
void PutBlock(std::vector<uint8_t>& data, size_t index, uint32_t modulation, uint32_t colour)
{
    for (int i = 0; i < 4; ++i)
    {
        data[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[index * 8 + 4 + i] = static_cast<uint8_t>(colour >> (8 * i));
    }
}

std::vector<uint8_t> UniformPVRTC(size_t blocks, uint32_t colour, std::mt19937& random, bool randomModulation)
{
    std::vector<uint8_t> data(blocks * 8);
    for (size_t i = 0; i < blocks; ++i)
        PutBlock(data, i, randomModulation ? static_cast<uint32_t>(random()) : 0u, colour);
    return data;
}

// Colour halves: opaque (bit 15) 5:5:5 or translucent 3:4:4:4; colour A's lowest bit is the mode bit.
constexpr uint32_t kOpaqueBlack = 0x8000;
constexpr uint32_t kOpaqueWhite = 0xFFFF;
} // namespace

TEST(ETC2Decoder, HandBuiltBlocksGiveTheDefinedColours)
{
    for (const etc2test::Block& block : etc2test::HandBuiltBlocks())
    {
        SCOPED_TRACE(block.name);
        const std::vector<uint8_t> pixels = Decode(block.format, 4, 4, block.bytes);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const etc2test::Pixel& expect = block.expect[y * 4 + x];
                EXPECT_EQ(PixelAt(pixels, 4, x, y), (std::array<int, 4>{expect[0], expect[1], expect[2], expect[3]}))
                    << "pixel " << x << "," << y;
            }
    }
}

TEST(ETC2Decoder, SixBySixWritesOnlyItsPixelsAllOpaque)
{
    // 2x2 blocks of random bits; the destination is exactly 6x6 with a marker after it.
    std::mt19937 random(6);
    std::vector<uint8_t> blocks(4 * 8);
    for (uint8_t& byte : blocks)
        byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> destination(6 * 6 * 4 + 64, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGB4, 6, 6, blocks.data(), blocks.size(), 6, 6,
                                              destination.data()));
    for (size_t i = 3; i < 6 * 6 * 4; i += 4)
        EXPECT_EQ(destination[i], 255) << "pixel " << i / 4;
    EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 6 * 6 * 4, destination.end()), std::vector<uint8_t>(64, 0xEE));

    // Pixel (5, 5) is pixel (1, 1) of block (1, 1), whose decode as a 4x4 image is known.
    std::vector<uint8_t> lastBlock(blocks.begin() + 24, blocks.end());
    const std::vector<uint8_t> alone = Decode(kTexFormatETC2_RGB4, 4, 4, lastBlock);
    EXPECT_EQ(PixelAt(destination, 6, 5, 5), PixelAt(alone, 4, 1, 1));
    EXPECT_EQ(PixelAt(destination, 6, 4, 4), PixelAt(alone, 4, 0, 0));
}

TEST(ETC2Decoder, RowsAreDestinationWidthApartAndClippedToIt)
{
    // A 4x4 ETC2_RGBA8 image into an 8x2 destination: only rows 0-1, columns 0-3 are written.
    const etc2test::Block block = etc2test::HandBuiltBlocks().back();
    std::vector<uint8_t> destination(8 * 2 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatETC2_RGBA8, 4, 4, block.bytes.data(), block.bytes.size(), 8, 2,
                                              destination.data()));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            if (x < 4)
            {
                const etc2test::Pixel& expect = block.expect[y * 4 + x];
                EXPECT_EQ(PixelAt(destination, 8, x, y), (std::array<int, 4>{expect[0], expect[1], expect[2], expect[3]}));
            }
            else
                EXPECT_EQ(PixelAt(destination, 8, x, y), (std::array<int, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
        }
}

TEST(TextureDecompression, RefusalsReturnFalseAndWriteNothing)
{
    const std::vector<uint8_t> source(4096, 0x5A);
    const struct
    {
        const char* name;
        int32_t format, width, height;
        size_t sourceBytes;
    } cases[] = {
        {"DXT1", kTexFormatDXT1, 4, 4, 8},
        {"DXT5", kTexFormatDXT5, 4, 4, 16},
        {"ETC1", kTexFormatETC1_RGB4, 4, 4, 8},
        {"RGBA32", kTexFormatRGBA32, 4, 4, 64},
        {"ASTC", kTexFormatASTC_4x4, 4, 4, 16},
        {"ETC2 one byte short", kTexFormatETC2_RGB4, 8, 8, 31},
        {"ETC2_RGBA8 one block short", kTexFormatETC2_RGBA8, 5, 4, 16},
        {"ETC2 width 0", kTexFormatETC2_RGB4, 0, 4, 4096},
        {"ETC2 negative height", kTexFormatETC2_RGBA1, 4, -4, 4096},
        {"PVRTC width not a power of two", kTexFormatPVRTC_RGB4, 12, 8, 4096},
        {"PVRTC height not a power of two", kTexFormatPVRTC_RGBA2, 16, 6, 4096},
        // Even a 1x1 image is 2x2 blocks.
        {"PVRTC smaller than 2x2 blocks", kTexFormatPVRTC_RGBA4, 1, 1, 31},
        {"PVRTC 2bpp 32x8 one byte short", kTexFormatPVRTC_RGB2, 32, 8, 63},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> destination(64 * 64 * 4, 0xEE);
        EXPECT_FALSE(DecompressNativeTextureFormat(c.format, c.width, c.height, source.data(), c.sourceBytes, 64, 64,
                                                   destination.data()));
        EXPECT_EQ(destination, std::vector<uint8_t>(64 * 64 * 4, 0xEE));
    }
    EXPECT_EQ(GetDecompressionSourceBytes(kTexFormatPVRTC_RGB2, 32, 8), 64u);
    EXPECT_EQ(GetDecompressionSourceBytes(kTexFormatPVRTC_RGBA4, 1, 1), 32u);
    EXPECT_EQ(GetDecompressionSourceBytes(kTexFormatETC2_RGBA8, 5, 4), 32u);
}

TEST(PVRTCDecoder, BlockOrderInterleavesRowAndColumnBits)
{
    // (block rows, block columns, row, column) -> block index.
    const struct
    {
        uint32_t rows, columns, row, column, expect;
    } cases[] = {
        {2, 2, 0, 0, 0}, {2, 2, 1, 0, 1}, {2, 2, 0, 1, 2}, {2, 2, 1, 1, 3},
        {4, 4, 2, 1, 6}, {4, 4, 3, 3, 15}, {8, 8, 5, 2, 0b011001},
        // 16x4 at 4 bpp: 2 rows, 4 columns; the column's second bit lands above the interleaved pair.
        {2, 4, 0, 2, 4}, {2, 4, 1, 3, 7}, {2, 4, 1, 2, 5},
        // Taller than wide: the row's extra bits go above.
        {4, 2, 2, 0, 4}, {4, 2, 3, 1, 7}, {8, 2, 6, 1, 0b1110},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << " block " << c.row << "," << c.column);
        EXPECT_EQ(PVRTCMortonRow(c.rows, c.columns, c.row) + PVRTCMortonColumn(c.rows, c.columns, c.column), c.expect);
    }
}

TEST(PVRTCDecoder, UniformImagesDecodeToTheBlockColourEverywhere)
{
    // Colour A and B equal (opaque 8, 20, 31: A's blue 30 widens to 31), so any modulation gives that colour; a
    // translucent colour A (alpha 5, red 12, green 3, blue 5 in 3:4:4:3 bits) with weight 0 everywhere.
    const uint32_t opaque = (uint32_t(0xA29F) << 16) | 0xA29E;
    const uint32_t translucent = (uint32_t(0x0000) << 16) | 0x5C3A;
    const struct
    {
        const char* name;
        int32_t format, width, height;
        uint32_t colour;
        bool randomModulation;
        std::array<int, 4> expect;
    } cases[] = {
        {"4 bpp 4x4", kTexFormatPVRTC_RGBA4, 4, 4, opaque, true, {66, 165, 255, 255}},
        {"4 bpp 32x16", kTexFormatPVRTC_RGB4, 32, 16, opaque, true, {66, 165, 255, 255}},
        {"2 bpp 8x8", kTexFormatPVRTC_RGB2, 8, 8, opaque, true, {66, 165, 255, 255}},
        {"2 bpp 64x32", kTexFormatPVRTC_RGBA2, 64, 32, opaque, true, {66, 165, 255, 255}},
        {"4 bpp translucent", kTexFormatPVRTC_RGBA4, 16, 16, translucent, false, {206, 49, 181, 170}},
        {"2 bpp translucent", kTexFormatPVRTC_RGBA2, 32, 8, translucent, false, {206, 49, 181, 170}},
    };
    std::mt19937 random(81);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t blocks = GetDecompressionSourceBytes(c.format, c.width, c.height) / 8;
        const std::vector<uint8_t> pixels =
            Decode(c.format, c.width, c.height, UniformPVRTC(blocks, c.colour, random, c.randomModulation));
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_EQ(PixelAt(pixels, c.width, x, y), c.expect) << "pixel " << x << "," << y;
    }
}

TEST(PVRTCDecoder, FourBitModulationWeightsAndPunchThrough)
{
    // Colour A black, B white: a channel is 255 x weight / 8 (rounded down). With the mode bit set, index 2 is
    // half weight and transparent.
    const struct
    {
        const char* name;
        uint32_t modulation;
        bool modeBit;
        std::array<int, 4> expect;
    } cases[] = {
        {"index 0", 0x00000000, false, {0, 0, 0, 255}},
        {"index 1: 3/8", 0x55555555, false, {95, 95, 95, 255}},
        {"index 2: 5/8", 0xAAAAAAAA, false, {159, 159, 159, 255}},
        {"index 3", 0xFFFFFFFF, false, {255, 255, 255, 255}},
        {"punch-through index 1: 4/8", 0x55555555, true, {127, 127, 127, 255}},
        {"punch-through index 2: 4/8, transparent", 0xAAAAAAAA, true, {127, 127, 127, 0}},
        {"punch-through index 3", 0xFFFFFFFF, true, {255, 255, 255, 255}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(4 * 8);
        for (size_t i = 0; i < 4; ++i)
            PutBlock(data, i, c.modulation, (kOpaqueWhite << 16) | kOpaqueBlack | (c.modeBit ? 1u : 0u));
        const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, data);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(PixelAt(pixels, 8, x, y), c.expect) << "pixel " << x << "," << y;
    }
}

TEST(PVRTCDecoder, TwoBitModulationModes)
{
    // Colour A black, B white, 16x8 at 2 bpp (2x2 equal blocks). Direct mode: one bit per pixel. Interpolated mode:
    // stored values (row and column of equal parity) are 3 in rows 0 and 2 and 0 in rows 1 and 3 (0x00FF00FF); the
    // first value's low bit and the centre value's low bit choose how the others are averaged.
    auto weightOf = [](char variant, int x, int y) {
        const bool stored = ((x ^ y) & 1) == 0;
        const int storedWeight = (y % 2 == 0) ? 8 : 0;
        if (stored)
            return storedWeight;
        switch (variant)
        {
        case 'V': return (x % 2 == 0) ? 8 : 0; // above and below: rows of the other parity at this column
        case 'H': return (y % 2 == 0) ? 8 : 0; // left and right: same row
        default: return 4;                      // both: two of each
        }
    };
    const struct
    {
        char variant;
        const char* name;
        uint32_t modulation;
    } cases[] = {
        {'V', "vertical: first value's low bit and bit 20 set", 0x00FF00FF},
        {'H', "horizontal: first value's low bit set, bit 20 clear (its value repeats bit 21)", 0x00EF00FF},
        {'B', "both: first value's low bit clear (its value repeats bit 1)", 0x00FF00FE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data(4 * 8);
        for (size_t i = 0; i < 4; ++i)
            PutBlock(data, i, c.modulation, (kOpaqueWhite << 16) | kOpaqueBlack | 1u);
        const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGB2, 16, 8, data);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 16; ++x)
            {
                const int channel = (255 * weightOf(c.variant, x, y)) >> 3;
                ASSERT_EQ(PixelAt(pixels, 16, x, y), (std::array<int, 4>{channel, channel, channel, 255}))
                    << "pixel " << x << "," << y;
            }
    }

    // Direct mode: bit (y x 8 + x) of the block.
    std::vector<uint8_t> data(4 * 8);
    for (size_t i = 0; i < 4; ++i)
        PutBlock(data, i, 0x0F0F00FF, (kOpaqueWhite << 16) | kOpaqueBlack);
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGBA2, 16, 8, data);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            const bool set = ((0x0F0F00FFu >> ((y % 4) * 8 + (x % 8))) & 1) != 0;
            ASSERT_EQ(PixelAt(pixels, 16, x, y)[0], set ? 255 : 0) << "pixel " << x << "," << y;
        }
}

TEST(PVRTCDecoder, ColoursBlendBetweenBlockCentresInTwiddledOrder)
{
    // 8x8 at 4 bpp: blocks in column 0 have colour A red 31, those in column 1 red 0 (weight 0 everywhere, so the
    // pixels show colour A). Block (row, column) lies at index row | column << 1.
    std::vector<uint8_t> data(4 * 8);
    const uint32_t red = 0x8000 | (31u << 10);
    PutBlock(data, 0, 0, red);
    PutBlock(data, 1, 0, red);
    PutBlock(data, 2, 0, kOpaqueBlack);
    PutBlock(data, 3, 0, kOpaqueBlack);
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGBA4, 8, 8, data);
    // Centres at x = 2 (column 0) and x = 6 (column 1); the image wraps around between x = 7 and x = 0.
    const int expectRed[8] = {127, 191, 255, 191, 127, 63, 0, 63};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(PixelAt(pixels, 8, x, y), (std::array<int, 4>{expectRed[x], 0, 0, 255})) << x << "," << y;
}

TEST(PVRTCDecoder, NonSquareImageFindsItsExtraColumnsAboveTheInterleavedBits)
{
    // 16x4 at 4 bpp: 4 block columns, 2 rows. Each block's colour A has red = 2 x its column + 1 (plus 16 in row 1);
    // a block centre (x = 4c + 2, y = 2) shows block (0, c) alone.
    std::vector<uint8_t> data(8 * 8);
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t column = 0; column < 4; ++column)
        {
            const uint32_t red = 2 * column + 1 + 16 * row;
            PutBlock(data, PVRTCMortonRow(2, 4, row) + PVRTCMortonColumn(2, 4, column), 0, 0x8000 | (red << 10));
        }
    const std::vector<uint8_t> pixels = Decode(kTexFormatPVRTC_RGB4, 16, 4, data);
    for (int column = 0; column < 4; ++column)
    {
        const int red5 = 2 * column + 1;
        EXPECT_EQ(PixelAt(pixels, 16, 4 * column + 2, 2)[0], 8 * red5 + (8 * red5 >> 5)) << column;
    }
    // Block (0, 2) sits at index 4: bit 1 of the column above the interleaved row and column bits.
    EXPECT_EQ(PVRTCMortonRow(2, 4, 0) + PVRTCMortonColumn(2, 4, 2), 4u);
}

TEST(PVRTCDecoder, WritesOnlyInsideTheDestination)
{
    std::mt19937 random(3);
    std::vector<uint8_t> data(GetDecompressionSourceBytes(kTexFormatPVRTC_RGBA4, 16, 16));
    for (uint8_t& byte : data)
        byte = static_cast<uint8_t>(random());
    const std::vector<uint8_t> full = Decode(kTexFormatPVRTC_RGBA4, 16, 16, data);
    // Rows 20 pixels apart, only 10 rows: columns 16-19 and everything past row 9 stay untouched.
    std::vector<uint8_t> destination(20 * 12 * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 16, 16, data.data(), data.size(), 20, 10,
                                              destination.data()));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x)
        {
            const std::array<int, 4> got = PixelAt(destination, 20, x, y);
            if (x < 16 && y < 10)
                ASSERT_EQ(got, PixelAt(full, 16, x, y)) << x << "," << y;
            else
                ASSERT_EQ(got, (std::array<int, 4>{0xEE, 0xEE, 0xEE, 0xEE})) << x << "," << y;
        }
}
