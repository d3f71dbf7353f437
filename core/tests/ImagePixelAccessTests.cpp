// Tests of the pixel readers and the block writer: decoding per format, coordinates outside the image, the
// bilinear weights, and every refusal with its exact message and nothing written.
#include "core/ImagePixelAccess.h"

#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The refusal tests look for these texts in the captured log, so a change to a message in the
// library must be made here too.
const char kUnsupportedRead[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kUnsupportedWrite[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Turns the channels into ints first, so a failed comparison prints numbers instead of characters.
std::string Text(PackedColorRGBA c)
{
    return testing::PrintToString(std::vector<int>{c.r, c.g, c.b, c.a});
}

// A 4x2 RGBA32 image: pixel (x, y) has red 10 x + 1, green 100 + y, blue 7, alpha 255.
std::vector<uint8_t> FourByTwo()
{
    std::vector<uint8_t> bytes;
    // Rows are the outer loop, so row 1 starts at byte 16. With red telling the column and green
    // the row, tests can work out which pixel was read.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            bytes.insert(bytes.end(), {static_cast<uint8_t>(10 * x + 1), static_cast<uint8_t>(100 + y), 7, 255});
    return bytes;
}
} // namespace

// Narrow channels widen here by repeating their top bits, so full 5-bit red reads as 255. The
// blitter's conversions leave those low bits 0 and give 0xF8. The two must not be swapped for one
// another.
TEST(GetImagePixel32, DecodesEveryReadableFormat)
{
    const struct
    {
        const char* name;
        int32_t format;
        std::vector<uint8_t> bytes;
        PackedColorRGBA expect;
    } cases[] = {
        {"Alpha8", kTexFormatAlpha8, {0x42}, {255, 255, 255, 0x42}},
        {"RGB24", kTexFormatRGB24, {1, 2, 3}, {1, 2, 3, 255}},
        {"RGBA32", kTexFormatRGBA32, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"ARGB32", kTexFormatARGB32, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {"BGRA32", kTexFormatBGRA32, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"RGB565 magenta", kTexFormatRGB565, {0x1F, 0xF8}, {255, 0, 255, 255}},
        {"RGB565 green", kTexFormatRGB565, {0xE0, 0x07}, {0, 255, 0, 255}},
        // r5 = 16, g6 = 32, b5 = 1: top bits repeated into the low ones.
        {"RGB565 mixed", kTexFormatRGB565, {0x01, 0x84}, {132, 130, 8, 255}},
        // 4-bit channels widen as n x 17, wherever the nibble lies in its byte.
        {"ARGB4444 all set", kTexFormatARGB4444, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"ARGB4444 0x1234", kTexFormatARGB4444, {0x34, 0x12}, {2 * 17, 3 * 17, 4 * 17, 1 * 17}},
        {"RGBA4444 all set", kTexFormatRGBA4444, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {"RGBA4444 0x1234", kTexFormatRGBA4444, {0x34, 0x12}, {1 * 17, 2 * 17, 3 * 17, 4 * 17}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_EQ(Text(GetImagePixel32(c.bytes.data(), 1, 1, c.format, true, 0, 0)), Text(c.expect));
        // A readable format must not log anything, even if its value is right.
        EXPECT_TRUE(capture.Lines().empty());
    }
}

// Clamping takes the nearest edge and wrapping takes the remainder, made non-negative: -5 in a
// width of 4 gives 3, and 9 gives 1. The smallest int32 is a multiple of 4, so it wraps to 0. It
// can't be negated without overflow.
TEST(GetImagePixel32, CoordinatesOutsideAreClampedOrWrapped)
{
    const std::vector<uint8_t> image = FourByTwo();
    const struct
    {
        int32_t x, y;
        bool clamp;
        int expectX, expectY;
    } cases[] = {
        {-1, 0, false, 3, 0}, {-1, 0, true, 0, 0},  {4, 0, false, 0, 0},  {4, 0, true, 3, 0},
        {-5, 0, false, 3, 0}, {9, 1, false, 1, 1},  {2, -1, false, 2, 1}, {2, -1, true, 2, 0},
        {2, 7, true, 2, 1},   {std::numeric_limits<int32_t>::min(), 0, false, 0, 0},
        {std::numeric_limits<int32_t>::max(), 0, true, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.clamp ? " clamp" : " wrap"));
        const PackedColorRGBA pixel = GetImagePixel32(image.data(), 4, 2, kTexFormatRGBA32, c.clamp, c.x, c.y);
        EXPECT_EQ(pixel.r, 10 * c.expectX + 1);
        EXPECT_EQ(pixel.g, 100 + c.expectY);
    }
}

TEST(GetImagePixel32, UnsupportedAndCompressedFormatsReadOpaqueWhiteWithAnError)
{
    // DXT data has no decoder behind the readers, so it reads like any unsupported format, never as raw bytes.
    const std::vector<uint8_t> bytes(64, 0x13);
    const int32_t formats[] = {kTexFormatBGR24, kTexFormatARGBFloat, kTexFormatLuminanceAlpha16, kTexFormatRGBAHalf,
                               kTexFormatDXT1,  kTexFormatDXT3,      kTexFormatDXT5,             kTexFormatPVRTC_RGBA4,
                               kTexFormatETC2_RGB4, kTexFormatASTC_4x4, 0, 99};
    for (int32_t format : formats)
    {
        SCOPED_TRACE(format);
        LogCapture capture;
        // The bytes are 0x13, so a reader that treated them as plain pixels couldn't return white.
        EXPECT_EQ(Text(GetImagePixel32(bytes.data(), 4, 4, format, false, 1, 1)), Text({255, 255, 255, 255}));
        EXPECT_EQ(capture.Count(kUnsupportedRead), 1);
        // Together with the count above, this means one error per read and no other message.
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

// The position is u times the width, with nothing subtracted. For u = 0.125 it is 0.5, halfway
// between red 1 and red 11, which gives 6. At 3.5 the right neighbour is column 3 again when
// clamped, or column 0 when wrapped: (31 + 1) / 2 = 16.
TEST(GetImagePixelBilinear, WeightsNeighboursWithoutAHalfPixelOffset)
{
    const std::vector<uint8_t> image = FourByTwo();
    const struct
    {
        const char* name;
        float u, v;
        bool clamp;
        float expectRed, expectGreen;
    } cases[] = {
        {"u = 0 is pixel 0", 0.0f, 0.0f, true, 1.0f, 100.0f},
        {"half a pixel mixes pixels 0 and 1 evenly", 0.5f / 4, 0.0f, true, 6.0f, 100.0f},
        {"a quarter pixel", 0.25f / 4, 0.0f, true, 3.5f, 100.0f},
        {"half a row mixes rows 0 and 1", 0.0f, 0.5f / 2, true, 1.0f, 100.5f},
        {"past the right edge clamps", 3.5f / 4, 0.0f, true, 31.0f, 100.0f},
        {"past the right edge wraps to pixel 0", 3.5f / 4, 0.0f, false, 16.0f, 100.0f},
        {"u = 1 clamps to the last pixel", 1.0f, 0.0f, true, 31.0f, 100.0f},
        {"negative u wraps", -0.5f / 4, 0.0f, false, 16.0f, 100.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ColorRGBAf colour = GetImagePixelBilinear(image.data(), 4, 2, kTexFormatRGBA32, c.clamp, c.u, c.v);
        // The result is in the range 0 to 1, so it is scaled back to byte levels to compare it
        // with the image.
        EXPECT_FLOAT_EQ(colour.r * 255.0f, c.expectRed);
        EXPECT_FLOAT_EQ(colour.g * 255.0f, c.expectGreen);
        EXPECT_FLOAT_EQ(colour.b * 255.0f, 7.0f);
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
    }
}

TEST(GetImagePixelBilinear, CoordinatesNoImageReachesStayInside)
{
    const std::vector<uint8_t> image = FourByTwo();
    // None of these can be turned into an int32 directly: NaN and infinity have no integer value,
    // and the other two are out of range. The test asks for a colour within range, not for a
    // particular pixel.
    for (float u : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0e30f, 3.0e9f})
    {
        SCOPED_TRACE(u);
        for (bool clamp : {true, false})
        {
            const ColorRGBAf colour = GetImagePixelBilinear(image.data(), 4, 2, kTexFormatRGBA32, clamp, u, u);
            EXPECT_TRUE(std::isfinite(colour.r));
            EXPECT_GE(colour.r, 0.0f);
            EXPECT_LE(colour.r, 1.0f);
        }
    }
}

// A refused format gives opaque white and one error, as the single-pixel reader does, though the
// set of formats is smaller.
TEST(GetImagePixelBilinear, OnlyByteLayoutsAreSampled)
{
    // RGB565 is read by the single-pixel reader but not sampled.
    const std::vector<uint8_t> bytes(64, 0);
    const int32_t formats[] = {kTexFormatRGB565, kTexFormatARGB4444, kTexFormatBGR24,
                               kTexFormatDXT1,   kTexFormatDXT5,     kTexFormatETC2_RGBA8};
    for (int32_t format : formats)
    {
        SCOPED_TRACE(format);
        LogCapture capture;
        const ColorRGBAf colour = GetImagePixelBilinear(bytes.data(), 4, 4, format, true, 0.5f, 0.5f);
        EXPECT_EQ(colour, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(capture.Count(kUnsupportedRead), 1);
    }
    // A fresh capture checks that Alpha8 is accepted quietly. Position 0.25 * 2 = 0.5 mixes alpha
    // 0 and 255 evenly, and the colour is white because the layout stores none.
    LogCapture capture;
    const uint8_t alpha[] = {0, 255};
    const ColorRGBAf colour = GetImagePixelBilinear(alpha, 2, 1, kTexFormatAlpha8, true, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(GetImagePixelBlock, ReadsRowsFromRowYUp)
{
    // 3x2 RGB565: pixel (x, y) has blue x and green y (in their own bit widths).
    std::vector<uint8_t> bytes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // The low byte goes first. Pixel (2, 1) is (1 << 5) | 2 = 0x22, stored as 22 00.
            const uint16_t word = static_cast<uint16_t>((y << 5) | x);
            bytes.insert(bytes.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)});
        }
    ColorRGBAf out[4];
    // The block starts at column 1, so columns 1 and 2 of both rows are read. The output is packed
    // by the block's width: out[2] is pixel (1, 1) of the image.
    ASSERT_TRUE(GetImagePixelBlock(bytes.data(), 3, 2, kTexFormatRGB565, 1, 0, 2, 2, out));
    const float blue[] = {8.0f, 16.0f, 8.0f, 16.0f};  // 5-bit x widened
    const float green[] = {0.0f, 0.0f, 4.0f, 4.0f};   // 6-bit y widened
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(out[i].b * 255.0f, blue[i]);
        EXPECT_FLOAT_EQ(out[i].g * 255.0f, green[i]);
        EXPECT_FLOAT_EQ(out[i].r, 0.0f);
        EXPECT_FLOAT_EQ(out[i].a, 1.0f);
    }
}

// Several tests can fail at once, and just the last one is reported: with x = -1 and y = -2 the
// message names -2. Code that returned at the first failure would log a different text.
TEST(GetImagePixelBlock, RefusalsNameTheLastFailingTestAndWriteNothing)
{
    const std::vector<uint8_t> image(8 * 8 * 4, 0);
    // In the huge width case 1 + 2147483647 doesn't fit in an int32, so the bounds test must not
    // depend on that sum. The message prints the two numbers separately.
    const struct
    {
        const char* name;
        int32_t format, x, y, width, height;
        const char* message;
    } cases[] = {
        {"empty", kTexFormatRGBA32, 0, 0, 0, 2, "Width and height must be positive"},
        {"negative height", kTexFormatRGBA32, 0, 0, 2, -1, "Width and height must be positive"},
        {"negative x", kTexFormatRGBA32, -1, 0, 2, 2, "Texture rectangle is out of bounds (-1 < 0)"},
        {"negative x and y", kTexFormatRGBA32, -1, -2, 2, 2, "Texture rectangle is out of bounds (-2 < 0)"},
        {"past the right", kTexFormatRGBA32, 7, 0, 2, 2, "Texture rectangle is out of bounds (7 + 2 > 8)"},
        {"x below 0, y past the top", kTexFormatRGBA32, -1, 10, 2, 2,
         "Texture rectangle is out of bounds (10 + 2 > 8)"},
        {"huge width", kTexFormatRGBA32, 1, 0, 2147483647, 1,
         "Texture rectangle is out of bounds (1 + 2147483647 > 8)"},
        {"ARGB4444", kTexFormatARGB4444, 0, 0, 2, 2, kUnsupportedRead},
        {"DXT5", kTexFormatDXT5, 0, 0, 4, 4, kUnsupportedRead},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // -1 is not a value any decoded pixel has, so an element that was written would show.
        std::vector<ColorRGBAf> out(4, ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f));
        LogCapture capture;
        EXPECT_FALSE(GetImagePixelBlock(image.data(), 8, 8, c.format, c.x, c.y, c.width, c.height, out.data()));
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Count(c.message), 1);
        EXPECT_EQ(out, std::vector<ColorRGBAf>(4, ColorRGBAf(-1.0f, -1.0f, -1.0f, -1.0f)));
    }
}

// Channels are limited to 0..1, scaled and rounded by adding 0.5: 0.5 * 255 = 127.5 becomes 128.
// NaN is written as 0.
TEST(SetImagePixelBlock, ClampsAndRoundsEachChannelIntoTheLayout)
{
    const ColorRGBAf colour(1.2f, -0.1f, 0.5f, 1.0f);
    const ColorRGBAf nan(std::numeric_limits<float>::quiet_NaN(), 0.2f, 0.0f, 0.0f);
    const struct
    {
        const char* name;
        int32_t format;
        ColorRGBAf colour;
        std::vector<uint8_t> expect;
    } cases[] = {
        {"RGBA32", kTexFormatRGBA32, colour, {255, 0, 128, 255}},
        {"ARGB32", kTexFormatARGB32, colour, {255, 255, 0, 128}},
        {"RGB24", kTexFormatRGB24, colour, {255, 0, 128, 0xEE}},
        {"Alpha8 takes alpha only", kTexFormatAlpha8, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), {102, 0xEE, 0xEE, 0xEE}},
        // r 31, g 0, b trunc(15.5 + 0.5) = 16
        {"RGB565", kTexFormatRGB565, colour, {0x10, 0xF8, 0xEE, 0xEE}},
        {"NaN writes 0", kTexFormatRGBA32, nan, {0, 51, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The buffer is four bytes for each format. Where the pixel is narrower, the 0xEE bytes
        // behind it must survive.
        std::vector<uint8_t> pixel(4, 0xEE);
        LogCapture capture;
        EXPECT_TRUE(SetImagePixelBlock(pixel.data(), 1, 1, c.format, 0, 0, 1, 1, 1, &c.colour));
        EXPECT_EQ(pixel, c.expect);
        EXPECT_TRUE(capture.Lines().empty());
    }
}

TEST(SetImagePixelBlock, WritesTheRectangleRowByRowAndReadsBack)
{
    // 3x3 RGBA32; a 2x2 block at (1, 1) with red = index / 10.
    std::vector<uint8_t> image(3 * 3 * 4, 0);
    const ColorRGBAf colours[] = {{0.0f, 0, 0, 1}, {0.1f, 0, 0, 1}, {0.2f, 0, 0, 1}, {0.3f, 0, 0, 1}};
    // The colours are taken in row order, so indexes 0 and 1 go to row 1 and indexes 2 and 3 to
    // row 2. The count of 4 is the least a 2 x 2 block accepts.
    ASSERT_TRUE(SetImagePixelBlock(image.data(), 3, 3, kTexFormatRGBA32, 1, 1, 2, 2, 4, colours));
    // 0.1 gives 25.5 + 0.5 = 26, 0.2 gives 51, and 0.3 gives 76.5 + 0.5 = 77. Row 0 and column 0
    // lie outside the block and stay 0.
    const int expectRed[3][3] = {{0, 0, 0}, {0, 0, 26}, {0, 51, 77}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image[(y * 3 + x) * 4], expectRed[y][x]) << x << "," << y;
    ColorRGBAf back[4];
    ASSERT_TRUE(GetImagePixelBlock(image.data(), 3, 3, kTexFormatRGBA32, 1, 1, 2, 2, back));
    // Rounding to the nearest of 255 steps moves a value by at most half a step, which sets the
    // tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(back[i].r, colours[i].r, 0.5f / 255.0f) << i;
}

// Unlike the block reader, the writer reports the first test that fails. A compressed format comes
// first, then an empty rectangle, then a short array, then the bounds. The first three cases each
// break several of these at once to fix that order.
TEST(SetImagePixelBlock, RefusalsComeInOrderAndWriteNothing)
{
    const ColorRGBAf colours[4] = {};
    const struct
    {
        const char* name;
        int32_t format, x, y, width, height, count;
        const char* message;
    } cases[] = {
        {"compressed before anything else", kTexFormatDXT1, -1, 0, 0, 2, 0, kUnsupportedWrite},
        {"empty before the count", kTexFormatRGBA32, -1, 0, 0, 2, 0, "Width and height must be positive"},
        {"short array before bounds", kTexFormatRGBA32, -1, 0, 2, 2, 3, "Array size must be at least width*height"},
        {"outside", kTexFormatRGBA32, 3, 0, 2, 2, 4, "Texture rectangle is out of bounds"},
        {"negative y", kTexFormatRGBA32, 0, -1, 1, 1, 4, "Texture rectangle is out of bounds"},
        {"BGRA32", kTexFormatBGRA32, 0, 0, 2, 2, 4, kUnsupportedWrite},
        {"ARGB4444", kTexFormatARGB4444, 0, 0, 2, 2, 4, kUnsupportedWrite},
        {"RGBAHalf", kTexFormatRGBAHalf, 0, 0, 1, 1, 4, kUnsupportedWrite},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sixteen bytes for each of the 4 x 4 pixels is more than any format in the list needs, so
        // a stray write would land inside the buffer and be seen below.
        std::vector<uint8_t> image(4 * 4 * 16, 0xEE);
        LogCapture capture;
        EXPECT_FALSE(SetImagePixelBlock(image.data(), 4, 4, c.format, c.x, c.y, c.width, c.height, c.count, colours));
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Count(c.message), 1);
        EXPECT_EQ(image, std::vector<uint8_t>(4 * 4 * 16, 0xEE));
    }
}
