// Tests of half-float rounding, byte/float conversion and the blits between integer, float and half images.
#include "core/FloatImageConversion.h"
#include "core/ImageBlitter.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

TEST(FloatImageConversion, FloatToHalfRoundsToNearest)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    // At the top of the range halves are 32 apart, so 65520 is half way between 65504 (0x7BFF) and
    // 65536, and the tie goes up to infinity. Negative values that round to zero lose their sign
    // and give 0x0000, while -2^-24 is still representable and keeps it as 0x8001.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-1.0f, 0xBC00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},  // rounds up into infinity
        {-65520.0f, 0xFC00},
        {1.0e6f, 0x7C00},
        {-0.0f, 0x0000},
        {0.0f, 0x0000},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0001},  // half way rounds up
        {std::ldexp(1.0f, -26), 0x0000},
        {-std::ldexp(1.0f, -26), 0x0000},
        {-std::ldexp(1.0f, -24), 0x8001},
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal half
        {std::ldexp(1023.5f, -24), 0x0400},  // a subnormal that rounds into the smallest normal
        {0.1f, 0x2E66},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},  // a tie rounds away from zero
        {65519.0f, 0x7BFF},  // just below the tie
        {40000.0f, 0x78E2},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {std::bit_cast<float>(0x7FC00000u), 0x7E00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(FloatImageConversion, HalfToFloatRoundTripsEveryHalf)
{
    InitHalfTables();
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    // The largest subnormal half: 1023 steps of 2^-24.
    EXPECT_EQ(HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    // Compared as bits, because -0.0f == 0.0f holds and would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint32_t>(HalfToFloat(0x8000)), 0x80000000u);
    EXPECT_TRUE(std::isinf(HalfToFloat(0xFC00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E01)));
    // The counter is wider than a half; a uint16_t would wrap to 0 and never reach 65536. The loop
    // includes the NaNs, so their payload bits must survive both conversions.
    for (uint32_t h = 0; h < 65536; ++h)
    {
        if (h == 0x8000)
            continue;  // negative zero becomes positive zero
        ASSERT_EQ(FloatToHalf(HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
}

TEST(FloatImageConversion, BytesAndFloats)
{
    struct Case
    {
        float value;
        uint8_t byte;
    };
    // Values are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.997
    // gives 254.2 and so 254, 0.999 gives 254.7 and so 255. NaN becomes 0.
    const Case cases[] = {{0.5f, 128}, {0.997f, 254}, {0.999f, 255}, {-0.1f, 0}, {1.5f, 255},
                          {0.0f, 0},   {1.0f, 255},   {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(FloatToByte(c.value), c.byte) << c.value;
    EXPECT_EQ(ByteToFloat(255), 1.0f);
    // This is 1/255 as a float; the blit tests below multiply by the same constant.
    EXPECT_EQ(ByteToFloat(1), 0.003921569f);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(FloatToByte(ByteToFloat(uint8_t(byte))), byte);
}

namespace
{
// image points into values, so the two must stay together. Tests may assign new values only in the
// same number, which reuses the storage; growing the vector would leave the image with a stale
// pointer.
struct FloatImage
{
    std::vector<float> values;
    BlitImage image;
    // No blit here produces -7, so an element that still holds it was not written.
    FloatImage(int32_t width, int32_t height, float fill = -7.0f) : values(size_t(width) * height * 4, fill)
    {
        // Four 4-byte floats make 16 bytes per pixel, with no padding between rows.
        image.Init(width, height, width * 16, GetPixelFormatDesc(kTexFormatARGBFloat), values.data());
    }
    // A, R, G, B
    const float* Pixel(int32_t x, int32_t y) const { return values.data() + (size_t(y) * image.width + x) * 4; }
};

// Built like FloatImage, but with four 2-byte halves, 8 bytes per pixel, and alpha last instead of
// first. The 0x1234 fill marks untouched elements.
struct HalfImage
{
    std::vector<uint16_t> values;
    BlitImage image;
    HalfImage(int32_t width, int32_t height, uint16_t fill = 0x1234) : values(size_t(width) * height * 4, fill)
    {
        image.Init(width, height, width * 8, GetPixelFormatDesc(kTexFormatRGBAHalf), values.data());
    }
    // R, G, B, A
    const uint16_t* Pixel(int32_t x, int32_t y) const { return values.data() + (size_t(y) * image.width + x) * 4; }
};

// Takes its row size from the format's bytes per pixel, so one helper serves layouts of 1 to 4
// bytes. As above, bytes may be reassigned only at the same size.
struct ByteImage
{
    std::vector<uint8_t> bytes;
    BlitImage image;
    ByteImage(int32_t width, int32_t height, int32_t format, uint8_t fill = 0xCD)
    {
        const PixelFormatDesc desc = GetPixelFormatDesc(format);
        bytes.assign(size_t(width) * height * desc.BytesPerPixel(), fill);
        image.Init(width, height, width * desc.BytesPerPixel(), desc, bytes.data());
    }
};
} // namespace

TEST(FloatImageConversion, IntegerToFloatAndBack)
{
    ByteImage rgb(2, 1, kTexFormatRGB24);
    rgb.bytes = {255, 0, 128, 1, 2, 3};
    FloatImage floats(2, 1);
    // The destination comes first, the source second.
    BlitImages(floats.image, rgb.image, kBlitCopy);
    const float* p = floats.Pixel(0, 0);
    EXPECT_EQ(p[0], 1.0f);  // RGB24 has no alpha
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(p[2], 0.0f);
    // The expected value is a product, like the conversion itself; 128.0f / 255.0f could differ in
    // the last bit and fail the exact comparison.
    EXPECT_EQ(p[3], 128.0f * 0.003921569f);
    EXPECT_EQ(floats.Pixel(1, 0)[1], 0.003921569f);

    // Two pixels in A, R, G, B order, with values below 0 and above 1 to exercise the clamp.
    floats.values = {0.25f, 0.5f, 0.997f, -3.0f, 0.0f, 2.0f, 0.999f, 0.1f};
    ByteImage back(2, 1, kTexFormatRGB24);
    BlitImages(back.image, floats.image, kBlitCopy);
    // Only R, G, B remain: 0.5, 0.997, -3 give 128, 254, 0, and 2, 0.999, 0.1 give 255, 255, 26
    // (25.5 rounded up).
    EXPECT_EQ(back.bytes, (std::vector<uint8_t>{128, 254, 0, 255, 255, 26}));  // alpha dropped

    ByteImage bgra(1, 1, kTexFormatBGRA32);
    BlitImages(bgra.image, floats.image, kBlitCopy);
    // The same first pixel in B, G, R, A order, with alpha 0.25 x 255 = 63.75 rounded to 64. The
    // source is two pixels wide, and only the one that fits is copied.
    EXPECT_EQ(bgra.bytes, (std::vector<uint8_t>{0, 254, 128, 64}));
}

TEST(FloatImageConversion, NonByteLayoutsGoThroughBGRA32)
{
    // Alpha8 to half: colour 0, alpha from the byte.
    ByteImage alpha(1, 1, kTexFormatAlpha8);
    alpha.bytes = {255};
    HalfImage halves(1, 1);
    BlitImages(halves.image, alpha.image, kBlitCopy);
    EXPECT_EQ(std::vector<uint16_t>(halves.Pixel(0, 0), halves.Pixel(0, 0) + 4),
              (std::vector<uint16_t>{0, 0, 0, 0x3C00}));

    // Half to RGB565: bytes first, then truncated to 5 and 6 bits.
    halves.values = {FloatToHalf(1.0f), FloatToHalf(0.5f), FloatToHalf(0.25f), FloatToHalf(1.0f)};
    ByteImage rgb565(1, 1, kTexFormatRGB565);
    BlitImages(rgb565.image, halves.image, kBlitCopy);
    // The low byte comes first in memory; red ends up in the top five bits.
    const uint32_t pixel = rgb565.bytes[0] | rgb565.bytes[1] << 8;
    // 255 -> 31, 128 -> 32, 64 -> 8
    EXPECT_EQ(pixel, (31u << 11) | (32u << 5) | 8u);

    // RGBA4444 source: 0xA in every channel becomes 0xA0 before the float step.
    ByteImage rgba4444(1, 1, kTexFormatRGBA4444);
    rgba4444.bytes = {0xAA, 0xAA};
    FloatImage floats(1, 1);
    BlitImages(floats.image, rgba4444.image, kBlitCopy);
    // The four bits are only shifted up, giving 160. Repeating them in the low half would give
    // 0xAA = 170.
    EXPECT_EQ(floats.Pixel(0, 0)[0], 160.0f * 0.003921569f);
}

TEST(FloatImageConversion, FloatAndHalfLayoutsReorderAndRound)
{
    FloatImage floats(1, 1);
    floats.values = {1.0f, 0.1f, -2.0f, 65520.0f};  // A, R, G, B
    HalfImage halves(1, 1);
    BlitImages(halves.image, floats.image, kBlitCopy);
    // Alpha moves from first to last, and 65520 overflows to infinity (0x7C00).
    EXPECT_EQ(std::vector<uint16_t>(halves.Pixel(0, 0), halves.Pixel(0, 0) + 4),
              (std::vector<uint16_t>{0x2E66, 0xC000, 0x7C00, 0x3C00}));
    FloatImage back(1, 1);
    BlitImages(back.image, halves.image, kBlitCopy);
    EXPECT_EQ(back.values[0], 1.0f);
    // The trip through half loses precision, so 0.1 comes back as the float value of 0x2E66, not
    // as 0.1f.
    EXPECT_EQ(back.values[1], HalfToFloat(0x2E66));
    EXPECT_EQ(back.values[2], -2.0f);
    EXPECT_TRUE(std::isinf(back.values[3]));

    // Same element type copies the bits, NaN payloads included.
    FloatImage copy(1, 1);
    floats.values[1] = std::bit_cast<float>(0x7FC01234u);
    BlitImages(copy.image, floats.image, kBlitCopy);
    // A NaN never equals itself, so the bits are compared.
    EXPECT_EQ(std::bit_cast<uint32_t>(copy.values[1]), 0x7FC01234u);
}

TEST(FloatImageConversion, OnlyTheSharedRegionIsConverted)
{
    // The source is 3x1 and the destination 2x2, so they share 2x1: pixel (1, 0) is converted and
    // row 1 keeps its fill.
    ByteImage bytes(3, 1, kTexFormatBGRA32, 0xFF);
    FloatImage floats(2, 2, -7.0f);
    BlitImages(floats.image, bytes.image, kBlitCopy);
    for (int e = 0; e < 4; ++e)
    {
        EXPECT_EQ(floats.Pixel(1, 0)[e], 1.0f);
        EXPECT_EQ(floats.Pixel(0, 1)[e], -7.0f);
    }
    // Nearest and bilinear with equal sizes convert too.
    FloatImage same(3, 1, -7.0f);
    BlitImages(same.image, bytes.image, kBlitBilinear);
    EXPECT_EQ(same.Pixel(2, 0)[3], 1.0f);
}

TEST(FloatImageConversion, ScalingWithFloatChannels)
{
    LogCapture capture;
    // Halving RGBAHalf, as a mip step does: refused, destination unchanged.
    HalfImage large(4, 4, 0x3C00);
    HalfImage small(2, 2, 0x1234);
    BlitImages(small.image, large.image, kBlitBilinear);
    EXPECT_EQ(capture.Count("Bilinear floating-point blitter is only supported for RGBA float formats"), 1);
    EXPECT_EQ(small.values, std::vector<uint16_t>(16, 0x1234));

    // Half and float differ: the different-formats message.
    capture.Clear();
    FloatImage floats(2, 2, -7.0f);
    // Nearest is requested here, yet the refusal is the same message that names the bilinear
    // blitter.
    BlitImages(floats.image, large.image, kBlitNearest);
    EXPECT_EQ(capture.Count("Bilinear floating-point blitter is not supported for different pixel formats"), 1);
    EXPECT_EQ(floats.values, std::vector<float>(16, -7.0f));
    capture.Clear();
    // The temporary image lives until the end of the full statement, so its pixels are valid
    // throughout the blit.
    BlitImages(small.image, FloatImage(4, 4).image, kBlitBilinear);
    EXPECT_EQ(capture.Count("Bilinear floating-point blitter is not supported for different pixel formats"), 1);

    // Integer to and from half: refused the same way.
    capture.Clear();
    ByteImage bytes(4, 4, kTexFormatBGRA32, 0x80);
    BlitImages(small.image, bytes.image, kBlitBilinear);
    ByteImage smallBytes(2, 2, kTexFormatBGRA32, 0x11);
    BlitImages(smallBytes.image, large.image, kBlitBilinear);
    // One refusal for each direction, integer to half and half to integer.
    EXPECT_EQ(capture.Count("Bilinear floating-point blitter is only supported for RGBA float formats"), 2);
    EXPECT_EQ(small.values, std::vector<uint16_t>(16, 0x1234));
    EXPECT_EQ(smallBytes.bytes, std::vector<uint8_t>(16, 0x11));

    // Integer to float: converted, then resampled.
    capture.Clear();
    ByteImage row(2, 1, kTexFormatRGB24);
    row.bytes = {0, 0, 0, 255, 255, 255};
    FloatImage wide(3, 1);
    BlitImages(wide.image, row.image, kBlitBilinear);
    EXPECT_EQ(wide.Pixel(0, 0)[1], 0.0f);
    // The middle output pixel falls half way between black and white. Exactly 0.5 shows that the
    // conversion came first: resampled bytes could give only 127/255 or 128/255.
    EXPECT_EQ(wide.Pixel(1, 0)[1], 0.5f);
    EXPECT_EQ(wide.Pixel(2, 0)[1], 1.0f);
    EXPECT_EQ(wide.Pixel(1, 0)[0], 1.0f);  // no source alpha

    // Float to integer: resampled, then converted.
    ByteImage wideBytes(3, 1, kTexFormatRGB24);
    BlitImages(wideBytes.image, wide.image, kBlitNearest);
    // The sizes match, so each pixel keeps its own value, and 0.5 becomes 127.5 and so 128.
    EXPECT_EQ(wideBytes.bytes, (std::vector<uint8_t>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
    ByteImage narrow565(1, 1, kTexFormatRGB565);
    BlitImages(narrow565.image, wide.image, kBlitBilinear);
    // One output pixel samples the middle of the three, 0.5, which becomes 128: 128 >> 3 = 16 for
    // red and blue, 128 >> 2 = 32 for green.
    EXPECT_EQ(narrow565.bytes[0] | narrow565.bytes[1] << 8, (16u << 11) | (32u << 5) | 16u);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(FloatImageConversion, PlacedCopyIntoAFloatImageKeepsPixelsAdjacent)
{
    // A 2x1 byte image placed at (1, 1) of a 4x2 float image: the part's row bytes are the whole image's.
    ByteImage bytes(2, 1, kTexFormatBGRA32);
    bytes.bytes = {0, 0, 0, 255, 255, 255, 255, 255};  // black, white (opaque)
    FloatImage floats(4, 2, -7.0f);
    // The part is 2 pixels wide but its rows are 4 x 16 = 64 bytes apart. A pixel step worked out
    // as 64 / 2 = 32 bytes would put white in column 3 instead of column 2.
    BlitImageAt(floats.image, 1, 1, bytes.image);
    for (int32_t x = 0; x < 4; ++x)
        for (int e = 0; e < 4; ++e)
        {
            EXPECT_EQ(floats.Pixel(x, 0)[e], -7.0f);
            // Columns 0 and 3 lie outside the part. Column 2 is white, all ones; column 1 is
            // black, where only element 0, the alpha, is 1.
            const float expected = x == 0 || x == 3 ? -7.0f : (x == 2 || e == 0) ? 1.0f : 0.0f;
            EXPECT_EQ(floats.Pixel(x, 1)[e], expected) << x << " element " << e;
        }
}
