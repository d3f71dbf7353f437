// Tests of PixelFormat: storage sizes by format, clear colours in each renderable format, half floats and mip
// averaging.
#include "kits/metal/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace mtlkit
{
namespace
{

// Checks the pixel format functions against tables of expected bytes, without needing a device or
// any settings. Formats are passed as plain numbers, so the tables can also hold 999, which is no
// known format. The tests cover row and image sizes, the bytes of a clear colour, conversion to
// and from half floats, and the averaging that makes smaller mip levels. Loops over tables name
// the current case with SCOPED_TRACE, so a failure tells which row broke.
struct SizeCase
{
    const char* name;
    NSUInteger format;
    NSUInteger width;
    NSUInteger height;
    // For block-compressed formats this is one row of blocks, not of pixels. ETC2 RGB8 at 5x5
    // needs 2 blocks across at 8 bytes each, so 16, and 2 block rows make an image of 32.
    size_t rowBytes;
    size_t imageBytes;
};

constexpr SizeCase kSizeCases[] = {
    {"BGRA8", 80, 1334, 750, 5336, 5336 * 750},
    {"Depth32Float", 252, 640, 360, 2560, 2560 * 360},
    {"Stencil8", 253, 640, 360, 640, 640 * 360},
    {"RGBA16Float", 115, 3, 2, 24, 48},
    {"B5G6R5", 40, 5, 5, 10, 50},
    {"A8", 1, 7, 3, 7, 21},
    {"RGBA32Float", 125, 2, 2, 32, 64},
    // PVRTC levels never shrink below 2 x 2 blocks: 16 x 8 pixels at 2 bpp, 8 x 8 at 4 bpp.
    {"PVRTC 4bpp 64x64", 162, 64, 64, 128, 2048},
    {"PVRTC 4bpp 1x1", 166, 1, 1, 16, 32},
    {"PVRTC 2bpp 1x1", 160, 1, 1, 16, 32},
    {"PVRTC 2bpp 32x8", 164, 32, 8, 32, 64},
    {"ETC2 RGB8 5x5", 180, 5, 5, 16, 32},
    {"EAC RGBA8 4x4", 178, 4, 4, 16, 16},
    {"EAC RG11 8x4", 174, 8, 4, 32, 32},
    {"unknown", 999, 4, 4, 0, 0},
};

TEST(PixelFormat, SizesFollowTheFormatsBlocks)
{
    for (const SizeCase& c : kSizeCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PixelFormatBytesPerRow(c.format, c.width), c.rowBytes);
        EXPECT_EQ(PixelFormatBytesPerImage(c.format, c.width, c.height), c.imageBytes);
    }
}

struct ClearCase
{
    const char* name;
    NSUInteger format;
    MTLClearColor color;
    // In memory order, lowest address first. The length doubles as the pixel size when the output
    // buffer is made.
    std::vector<uint8_t> bytes;
};

TEST(PixelFormat, ClearColourIsStoredInTheFormatsLayout)
{
    // Packed formats are little-endian words. RGB10A2 red with full alpha is 1023 | 3 << 30 =
    // 0xC00003FF, stored as FF 03 00 C0. In RG11B10 a 1.0 is 0x3C0 for red and green and 0x1E0 for
    // blue, which combine to 0x781E03C0. For 8-bit channels 0.5 * 255 = 127.5 rounds up to 0x80.
    const std::vector<ClearCase> cases = {
        {"BGRA8 stores blue first", 80, {1.0, 0.5, 0.0, 1.0}, {0x00, 0x80, 0xFF, 0xFF}},
        {"RGBA8 stores red first", 70, {1.0, 0.5, 0.0, 1.0}, {0xFF, 0x80, 0x00, 0xFF}},
        {"RGBA8 sRGB encodes colour, not alpha", 71, {0.5, 0.0, 1.0, 0.5}, {0xBC, 0x00, 0xFF, 0x80}},
        {"BGRA8 clamps", 80, {2.0, -1.0, 0.25, 0.0}, {0x40, 0x00, 0xFF, 0x00}},
        {"A8 keeps alpha", 1, {1.0, 1.0, 1.0, 0.5}, {0x80}},
        {"RGBA16Float", 115, {1.0, 0.5, 0.0, -2.0}, {0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0xC0}},
        {"B5G6R5 red high", 40, {1.0, 0.0, 0.0, 1.0}, {0x00, 0xF8}},
        {"B5G6R5 green middle", 40, {0.0, 1.0, 0.0, 1.0}, {0xE0, 0x07}},
        {"ABGR4 alpha low", 42, {0.0, 0.0, 0.0, 1.0}, {0x0F, 0x00}},
        {"ABGR4 red high", 42, {1.0, 0.0, 0.0, 0.0}, {0x00, 0xF0}},
        {"A1BGR5 alpha bit 0", 41, {0.0, 0.0, 1.0, 1.0}, {0x3F, 0x00}},
        {"RGB10A2", 90, {1.0, 0.0, 0.0, 1.0}, {0xFF, 0x03, 0x00, 0xC0}},
        {"RG11B10 ones", 92, {1.0, 1.0, 1.0, 1.0}, {0xC0, 0x03, 0x1E, 0x78}},
        {"R32Uint truncates", 53, {7.9, 0.0, 0.0, 1.0}, {0x07, 0x00, 0x00, 0x00}},
        {"RG32Float", 105, {0.5, -1.0, 0.0, 1.0}, {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF}},
    };
    for (const ClearCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One byte longer than the pixel; the 0xAA at the end must survive the call.
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xAA);
        ASSERT_TRUE(EncodeClearColor(c.format, c.color, out.data()));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes);
        EXPECT_EQ(out.back(), 0xAA) << "wrote past the pixel";
    }
}

TEST(PixelFormat, FormatsThatCannotBeRenderedToTakeNoClearColour)
{
    uint8_t out[16] = {};
    // Covers the invalid format, two compressed ones, depth, stencil and an unknown number.
    for (NSUInteger format : {NSUInteger{0}, NSUInteger{162}, NSUInteger{180}, NSUInteger{252}, NSUInteger{253}, NSUInteger{999}})
    {
        SCOPED_TRACE(format);
        EXPECT_FALSE(EncodeClearColor(format, MTLClearColor{}, out));
    }
}

TEST(PixelFormat, HalfFloatsRoundAndSaturate)
{
    struct HalfCase
    {
        float value;
        uint16_t half;
    };
    // The edges of the half range: 65504 is the largest finite value and 1e6 becomes infinity,
    // 0x7C00. 6.1035156e-05 is the smallest normal value, 2^-14, and 5.9604645e-08 the smallest
    // subnormal, 2^-24.
    const HalfCase cases[] = {
        {0.0f, 0x0000}, {-0.0f, 0x8000},   {1.0f, 0x3C00},    {-2.0f, 0xC000},   {65504.0f, 0x7BFF},
        {1e6f, 0x7C00}, {6.1035156e-05f, 0x0400}, {5.9604645e-08f, 0x0001}, {1.0009766f, 0x3C01},
        {1.00048828125f, 0x3C00}, // halfway rounds to even
    };
    for (const HalfCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToHalf(c.value), c.half);
        // Starts from the half, which a float holds exactly, so even the rounded cases must come
        // back unchanged. Infinity is left out.
        if (c.half != 0x7C00)
        {
            EXPECT_EQ(FloatToHalf(HalfToFloat(c.half)), c.half);
        }
    }
    EXPECT_FLOAT_EQ(HalfToFloat(0x3555), 0.33325195f);
}

TEST(PixelFormat, DownsamplingAveragesEachTwoByTwoBlock)
{
    // 3 x 2 RGBA8: the odd column repeats the edge pixel.
    const uint8_t source[] = {0, 0, 0, 0,     100, 200, 40, 255, 10, 10, 10, 10,
                              100, 0, 0, 255, 0, 0, 0, 255,      30, 30, 30, 30};
    uint8_t destination[8] = {};
    ASSERT_TRUE(DownsamplePixels(70, source, 3, 2, destination, 2, 1));
    // First pixel: red (0 + 100 + 100 + 0) / 4 = 50, and alpha (0 + 255 + 255 + 255) / 4 = 191.25,
    // stored as 191. Second, with its column counted twice: (10 + 10 + 30 + 30) / 4 = 20.
    const uint8_t expected[8] = {50, 50, 10, 191, 20, 20, 20, 20};
    EXPECT_EQ(std::memcmp(destination, expected, 8), 0);
}

TEST(PixelFormat, SrgbLevelsAverageInLinearSpace)
{
    // Black and white average to linear 0.5, stored as sRGB 188.
    const uint8_t source[] = {0, 0, 0, 0, 255, 255, 255, 255};
    uint8_t destination[4] = {};
    ASSERT_TRUE(DownsamplePixels(81, source, 2, 1, destination, 1, 1));
    // Alpha is averaged as it stands, 127.5 rounding to 128. Colour would also give 128 if it were
    // averaged without first being made linear.
    const uint8_t expected[4] = {188, 188, 188, 128};
    EXPECT_EQ(std::memcmp(destination, expected, 4), 0);
}

TEST(PixelFormat, CompressedLevelsCannotBeDownsampled)
{
    uint8_t bytes[32] = {};
    EXPECT_FALSE(DownsamplePixels(162, bytes, 8, 8, bytes, 4, 4));
}

} // namespace
} // namespace mtlkit
