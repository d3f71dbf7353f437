// Tests of nearest and bilinear resampling: the fixed-point geometry, the per-layout bilinear weights, float
// resampling and the side limit of the 16.16 arithmetic.
#include "core/ImageBlitter.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Builds the value lowest byte first, whatever the host's byte order, so pixels of one to four
// bytes compare directly with the format masks. Bytes beyond the pixel size leave the upper bits
// zero, and the pointer needs no alignment.
uint32_t ReadLE(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// Owns the pixel storage that its image points into. A copy would get its own bytes while its
// image kept the pointer to the first object's buffer, so the tests pass these by reference or use
// them in place.
struct TestImage
{
    std::vector<uint8_t> bytes;
    BlitImage image;

    TestImage(int32_t width, int32_t height, const PixelFormatDesc& desc, uint8_t fill = 0xCD)
    {
        // Three padding bytes end each row, so code that derives the row step from the width goes
        // astray. A row of 3 four-byte pixels takes 15 bytes, with padding at offsets 12 to 14
        // that must keep the fill value.
        const int32_t rowBytes = width * desc.BytesPerPixel() + 3;
        bytes.assign(size_t(rowBytes) * height, fill);
        image.Init(width, height, rowBytes, desc, bytes.data());
    }
    uint8_t* Pixel(int32_t x, int32_t y) { return bytes.data() + y * image.rowBytes + x * image.desc.BytesPerPixel(); }
    uint32_t Get(int32_t x, int32_t y) { return ReadLE(Pixel(x, y), image.desc.BytesPerPixel()); }
    // Inverse of Get: stores the low byte first and drops value bits above the pixel size.
    void Set(int32_t x, int32_t y, uint32_t value)
    {
        for (int i = 0; i < image.desc.BytesPerPixel(); ++i)
            Pixel(x, y)[i] = uint8_t(value >> (8 * i));
    }
};

// Positions along one side in 16.16 fixed point: pixel i sits at start + i * step, with the source
// index in the high 16 bits and the blend fraction in the low 16.
struct Axis
{
    uint32_t start, step;
};

// Shrinking aligns pixel centres: start is half a step less half a pixel. For 7 to 3 the step is
// 2.333 and the positions are about 0.667, 3.0 and 5.333. The step exceeds 1.0 here, so the
// subtraction cannot wrap. Otherwise the end pixels are aligned: 2 to 3 gives step 0x8000 and
// positions 0, 0.5 and 1. Equal sides give exactly 1.0. A side of 1 on this branch implies a
// source of 1, so the numerator is 0 and the divisor of 1 only avoids dividing by zero.
Axis BilinearAxis(int32_t s, int32_t d)
{
    if (d < s)
    {
        const uint32_t step = (uint32_t(s) << 16) / uint32_t(d);
        return {(step >> 1) - 0x8000, step};
    }
    return {0, ((uint32_t(s) << 16) - 0x10000) / uint32_t(d > 1 ? d - 1 : 1)};
}

// Index of the highest set bit, 15 for 0xF800. The mask must not be zero, because __builtin_clz is
// undefined there.
int Top(uint32_t mask)
{
    return 31 - __builtin_clz(mask);
}

// One bilinear pixel from its four neighbours, as each layout weighs it.
uint32_t RefBilinear(const PixelFormatDesc& d, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                     uint32_t fy)
{
    // A layout blended on its own channel values with weights of k bits. Layouts missing from the
    // table, RGBA4444 among them, take the 8-bit window path below.
    struct Raw
    {
        PixelFormatDesc desc;
        uint32_t k;
        std::vector<uint32_t> masks;
        // Bits taken unblended from the top-left pixel; only ARGB1555 uses this, for its alpha
        // bit.
        uint32_t copy;
    };
    const Raw raws[] = {
        {GetPixelFormatDesc(kTexFormatRGB565), 5, {0xF800, 0x07E0, 0x001F}, 0},
        {GetARGB1555Desc(), 5, {0x7C00, 0x03E0, 0x001F}, 0x8000},
        {GetPixelFormatDesc(kTexFormatARGB4444), 4, {0xF000, 0x0F00, 0x00F0, 0x000F}, 0},
        {GetPixelFormatDesc(kTexFormatBGR24), 8, {0xFF0000, 0x00FF00, 0x0000FF}, 0},
        {GetPixelFormatDesc(kTexFormatBGRA32), 8, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, 0},
    };
    for (const Raw& raw : raws)
    {
        if (!raw.desc.Equals(d))
            continue;
        // Only the top k bits of each fraction count: 0x8000 becomes 16 of 32 when k is 5, and 128
        // of 256 when k is 8. A fraction stays below one, so both weights are never negative.
        const uint32_t one = 1u << raw.k, fxk = fx >> (16 - raw.k), fyk = fy >> (16 - raw.k);
        uint32_t out = p00 & raw.copy;
        for (uint32_t mask : raw.masks)
        {
            const int low = __builtin_ctz(mask);
            const auto c = [&](uint32_t p) { return (p & mask) >> low; };
            // Each row is blended and truncated before the two rows are mixed. Merging the stages
            // into a single sum would keep low bits that the blitter is expected to lose.
            const uint32_t top = (c(p00) * (one - fxk) + c(p01) * fxk) >> raw.k;
            const uint32_t bottom = (c(p10) * (one - fxk) + c(p11) * fxk) >> raw.k;
            out |= ((top * (one - fyk) + bottom * fyk) >> raw.k) << low;
        }
        return out;
    }
    uint32_t out = 0;
    for (uint32_t mask : {d.maskR, d.maskG, d.maskB, d.maskA})
    {
        // An absent channel has a zero mask, which Top cannot take.
        if (mask == 0)
            continue;
        const int t = Top(mask);
        // Takes the eight bits ending at the mask's top bit. For a mask narrower than eight bits
        // the window also holds whatever lies just below it; for 0x000F the top bit is 3, so the
        // pixel moves left by 4 and the window's low half is zero.
        const auto w = [&](uint32_t p) { return (t >= 7 ? p >> (t - 7) : p << (7 - t)) & 0xFF; };
        // Full 16-bit fractions are used here. The sum peaks at 255 * 0x10000, which fits 32 bits.
        const uint32_t top = (w(p00) * (0x10000 - fx) + w(p01) * fx) >> 16;
        const uint32_t bottom = (w(p10) * (0x10000 - fx) + w(p11) * fx) >> 16;
        const uint32_t value = (top * (0x10000 - fy) + bottom * fy) >> 16;
        // Undoes the window shift; the mask then discards the neighbouring bits that took part in
        // the blend.
        out |= (t >= 7 ? value << (t - 7) : value >> (7 - t)) & mask;
    }
    return out;
}
} // namespace

TEST(ImageScaling, NearestSevenToThreeSamplesOddColumns)
{
    const PixelFormatDesc rgba32 = GetPixelFormatDesc(kTexFormatRGBA32);
    TestImage source(7, 1, rgba32);
    // Every nibble of a pixel holds its column number, so a result names the column it came from.
    // The centres of three equal spans over 7 columns lie at 1.17, 3.5 and 5.83, which truncate to
    // 1, 3 and 5.
    for (int32_t x = 0; x < 7; ++x)
        source.Set(x, 0, 0x11111111u * x);
    TestImage destination(3, 1, rgba32);
    BlitImages(destination.image, source.image, kBlitNearest);
    EXPECT_EQ(destination.Get(0, 0), 0x11111111u * 1);
    EXPECT_EQ(destination.Get(1, 0), 0x11111111u * 3);
    EXPECT_EQ(destination.Get(2, 0), 0x11111111u * 5);
    // First padding byte after three 4-byte pixels: the blit must not write past the row.
    EXPECT_EQ(destination.bytes[12], 0xCD);

    // Rows too: 1x7 to 1x3.
    TestImage column(1, 7, rgba32);
    for (int32_t y = 0; y < 7; ++y)
        column.Set(0, y, uint32_t(y));
    TestImage shortColumn(1, 3, rgba32);
    BlitImages(shortColumn.image, column.image, kBlitNearest);
    EXPECT_EQ(shortColumn.Get(0, 0), 1u);
    EXPECT_EQ(shortColumn.Get(0, 2), 5u);
}

TEST(ImageScaling, HalvingBGRA32AveragesInTwoTruncatedStages)
{
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    // The fixed seed, with a generator whose sequence the standard defines, makes a failure
    // repeatable.
    std::mt19937 random(7);
    TestImage source(4, 4, bgra32);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.Set(x, y, random());
    TestImage destination(2, 2, bgra32);
    BlitImages(destination.image, source.image, kBlitBilinear);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            for (int shift = 0; shift < 32; shift += 8)
            {
                // Step 2.0 and start 0.5 place each destination pixel midway inside one 2x2 block,
                // so both weights are 128 of 256 and each stage is a plain halving.
                const auto c = [&](int32_t sx, int32_t sy) { return (source.Get(sx, sy) >> shift) & 0xFF; };
                const uint32_t a = c(2 * x, 2 * y), b = c(2 * x + 1, 2 * y);
                const uint32_t cc = c(2 * x, 2 * y + 1), d = c(2 * x + 1, 2 * y + 1);
                // The order of truncation shows in the result: 3, 0 over 1, 0 gives 1 and 0 per
                // row and then 0, while a single sum of 4 divided by 4 would give 1.
                EXPECT_EQ((destination.Get(x, y) >> shift) & 0xFF, (((a + b) >> 1) + ((cc + d) >> 1)) >> 1)
                    << x << "," << y << " channel at bit " << shift;
            }
}

TEST(ImageScaling, HalvingRGB565UsesFiveBitWeightsForGreen)
{
    const PixelFormatDesc rgb565 = GetPixelFormatDesc(kTexFormatRGB565);
    TestImage source(2, 2, rgb565);
    // Green 63, 0 / 0, 0: with 5-bit weights (63 * 16) >> 5 = 31 per stage, then 15.
    source.Set(0, 0, 63u << 5);
    source.Set(1, 0, 0);
    source.Set(0, 1, 0);
    source.Set(1, 1, 0);
    TestImage destination(1, 1, rgb565);
    BlitImages(destination.image, source.image, kBlitBilinear);
    // Comparing the whole pixel also proves that red and blue stay zero.
    EXPECT_EQ(destination.Get(0, 0), 15u << 5);
}

// Every integer layout, shrinking and enlarging with uneven fractions, against the per-pixel weights.
TEST(ImageScaling, BilinearMatchesThePerLayoutWeights)
{
    const PixelFormatDesc layouts[] = {
        GetPixelFormatDesc(kTexFormatAlpha8),  GetPixelFormatDesc(kTexFormatARGB4444), GetPixelFormatDesc(kTexFormatRGB24),
        GetPixelFormatDesc(kTexFormatRGBA32),  GetPixelFormatDesc(kTexFormatARGB32),   GetPixelFormatDesc(kTexFormatRGB565),
        GetPixelFormatDesc(kTexFormatBGR24),   GetPixelFormatDesc(kTexFormatRGBA4444), GetPixelFormatDesc(kTexFormatBGRA32),
        GetLuminance8Desc(),                   GetRGB332Desc(),                        GetARGB1555Desc()};
    struct Shape
    {
        int32_t sw, sh, dw, dh;
    };
    // Covers shrinking and enlarging on both axes, single rows, a one-pixel source with step 0,
    // and an unchanged width with a shrinking height. For 3x3 to 1x1 the position is exactly 1.0,
    // so the centre pixel comes through unblended.
    const Shape shapes[] = {{7, 5, 3, 2}, {5, 3, 9, 7}, {2, 1, 3, 1}, {1, 1, 4, 3}, {6, 6, 6, 4}, {3, 3, 1, 1}};
    std::mt19937 random(99);
    for (const PixelFormatDesc& desc : layouts)
    {
        const int32_t bytes = desc.BytesPerPixel();
        for (const Shape& shape : shapes)
        {
            TestImage source(shape.sw, shape.sh, desc);
            for (uint8_t& byte : source.bytes)
                byte = uint8_t(random());
            TestImage destination(shape.dw, shape.dh, desc);
            BlitImages(destination.image, source.image, kBlitBilinear);
            const Axis ax = BilinearAxis(shape.sw, shape.dw), ay = BilinearAxis(shape.sh, shape.dh);
            // Four-byte pixels need their own case, since shifting a 32-bit value by 32 is
            // undefined.
            const uint32_t valueMask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
            for (int32_t y = 0; y < shape.dh; ++y)
            {
                const uint32_t py = ay.start + y * ay.step;
                // The last row is its own lower neighbour, so nothing outside the source is read.
                // Truncated steps may stop just short of it: height 3 to 7 has step 21845, and row
                // 6 lands on 0x1FFFE, row 1 with a fraction of 0xFFFE.
                const int32_t top = int32_t(py >> 16), bottom = top < shape.sh - 1 ? top + 1 : top;
                for (int32_t x = 0; x < shape.dw; ++x)
                {
                    const uint32_t px = ax.start + x * ax.step;
                    const int32_t left = int32_t(px >> 16), right = left < shape.sw - 1 ? left + 1 : left;
                    const uint32_t expected =
                        RefBilinear(desc, source.Get(left, top), source.Get(right, top), source.Get(left, bottom),
                                    source.Get(right, bottom), px & 0xFFFF, py & 0xFFFF) &
                        valueMask;
                    // An assertion that ends the test at the first mismatch, as one wrong weight
                    // would otherwise report nearly every pixel.
                    ASSERT_EQ(destination.Get(x, y), expected)
                        << "flags 0x" << std::hex << desc.flags << " R 0x" << desc.maskR << std::dec << " "
                        << shape.sw << "x" << shape.sh << " -> " << shape.dw << "x" << shape.dh << " at " << x << ","
                        << y;
                }
            }
        }
    }
}

TEST(ImageScaling, BilinearEnlargingEndsOnTheLastSourcePixel)
{
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    TestImage source(2, 1, bgra32);
    source.Set(0, 0, 0x10203040);
    source.Set(1, 0, 0x90A0B0C1);
    TestImage destination(3, 1, bgra32);
    BlitImages(destination.image, source.image, kBlitBilinear);
    EXPECT_EQ(destination.Get(0, 0), 0x10203040u);
    // Position 0.5 averages each byte and truncates: 0x40 and 0xC1 sum to 257, giving 0x80.
    EXPECT_EQ(destination.Get(1, 0), 0x50607080u);
    EXPECT_EQ(destination.Get(2, 0), 0x90A0B0C1u);

    // A single pixel spreads over any width: step 0.
    TestImage dot(1, 1, bgra32);
    dot.Set(0, 0, 0xDEADBEEF);
    TestImage row(5, 2, bgra32);
    BlitImages(row.image, dot.image, kBlitBilinear);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(row.Get(x, y), 0xDEADBEEFu);
}

TEST(ImageScaling, BilinearWithAFormatChangeSamplesNearest)
{
    TestImage source(4, 1, GetPixelFormatDesc(kTexFormatRGB565));
    source.Set(0, 0, 0xF800);
    source.Set(1, 0, 0x0000);
    source.Set(2, 0, 0x001F);
    source.Set(3, 0, 0x07E0);
    TestImage destination(2, 1, GetPixelFormatDesc(kTexFormatBGRA32));
    BlitImages(destination.image, source.image, kBlitBilinear);
    // Nearest: step 2, start 1 -> columns 1 and 3, no blending.
    EXPECT_EQ(destination.Get(0, 0), 0xFF000000u);
    // Green 63 widens to 0xFC by a shift of two, without filling the low bits, and the alpha that
    // RGB565 lacks becomes 0xFF.
    EXPECT_EQ(destination.Get(1, 0), 0xFF00FC00u);
}

TEST(ImageScaling, ARGB1555AlphaFollowsTheTopLeftPixel)
{
    const PixelFormatDesc argb1555 = GetARGB1555Desc();
    TestImage source(2, 2, argb1555);
    // Three of the four neighbours have alpha set, yet the result must follow the clear one at the
    // top left.
    source.Set(0, 0, 0x0000);
    source.Set(1, 0, 0x8000);
    source.Set(0, 1, 0x8000);
    source.Set(1, 1, 0x8000);
    TestImage destination(1, 1, argb1555);
    BlitImages(destination.image, source.image, kBlitBilinear);
    EXPECT_EQ(destination.Get(0, 0), 0x0000u);
    // The reverse case: only the top-left pixel carries alpha and colour.
    source.Set(0, 0, 0xFFFF);
    source.Set(1, 0, 0x0000);
    source.Set(0, 1, 0x0000);
    source.Set(1, 1, 0x0000);
    BlitImages(destination.image, source.image, kBlitBilinear);
    // Colour 31 -> 15 -> 7 per channel, alpha kept whole.
    EXPECT_EQ(destination.Get(0, 0), 0x8000u | (7u << 10) | (7u << 5) | 7u);
}

TEST(ImageScaling, RGBA4444RedWindowIncludesGreen)
{
    const PixelFormatDesc rgba4444 = GetPixelFormatDesc(kTexFormatRGBA4444);
    // Windows 0x1F and 0x01 (red 1 green F, red 0 green 1) average to 0x10: red 1, where the 4-bit red
    // values alone (1 and 0) would give 0.
    TestImage source(2, 1, rgba4444);
    source.Set(0, 0, 0x1F00);
    source.Set(1, 0, 0x0100);
    TestImage destination(1, 1, rgba4444);
    BlitImages(destination.image, source.image, kBlitBilinear);
    // Shifting by 12 leaves the red nibble alone, so the blended green does not matter here.
    EXPECT_EQ(destination.Get(0, 0) >> 12, 1u);
    // Without green the windows 0x10 and 0 average to 0x08: red 0.
    source.Set(0, 0, 0x1000);
    source.Set(1, 0, 0x0000);
    BlitImages(destination.image, source.image, kBlitBilinear);
    // The window value 0x08 lies wholly below the red mask once shifted back, so masking leaves 0.
    EXPECT_EQ(destination.Get(0, 0) >> 12, 0u);
}

TEST(ImageScaling, SidesAbove32767DoNothing)
{
    const PixelFormatDesc alpha8 = GetPixelFormatDesc(kTexFormatAlpha8);
    // Both scaling modes must refuse the same sides: 32768 << 16 is 0x80000000, beyond a signed
    // 16.16 number, while 32767 still fits.
    for (int32_t mode : {int32_t(kBlitNearest), int32_t(kBlitBilinear)})
    {
        std::vector<uint8_t> wide(32768, 0x40);
        BlitImage source;
        source.Init(32768, 1, 32768, alpha8, wide.data());
        // The fill differs from the source's 0x40, so any write would be seen.
        TestImage destination(2, 1, alpha8, 0x11);
        BlitImages(destination.image, source, mode);
        EXPECT_EQ(destination.Get(0, 0), 0x11u) << mode;
        // A differing destination format must be refused as well, not only a same-format blit.
        TestImage converted(2, 1, GetPixelFormatDesc(kTexFormatRGBA32), 0x11);
        BlitImages(converted.image, source, mode);
        EXPECT_EQ(converted.Get(1, 0), 0x11111111u) << mode;

        // 32,767 is still scaled.
        source.Init(32767, 1, 32767, alpha8, wide.data());
        BlitImages(destination.image, source, mode);
        EXPECT_EQ(destination.Get(0, 0), 0x40u) << mode;

        // A tall destination the same.
        std::vector<uint8_t> tall(32768, 0x11);
        BlitImage tallImage;
        tallImage.Init(1, 32768, 1, alpha8, tall.data());
        // The destination now serves as source and holds 0x40 from the blit above, so a stray
        // write into the tall image would replace its 0x11.
        BlitImages(tallImage, destination.image, mode);
        EXPECT_EQ(tall[0], 0x11) << mode;
        EXPECT_EQ(tall[32767], 0x11) << mode;
    }
    // Copy has no fixed-point positions: it still takes the shared region.
    std::vector<uint8_t> wide(40000, 0x40);
    BlitImage source;
    source.Init(40000, 1, 40000, alpha8, wide.data());
    TestImage destination(2, 1, alpha8, 0x11);
    // The shared region is 2x1, so the oversized source width does not matter.
    BlitImages(destination.image, source, kBlitCopy);
    EXPECT_EQ(destination.Get(1, 0), 0x40u);
}

TEST(ImageScaling, FloatBilinear)
{
    const PixelFormatDesc floats = GetPixelFormatDesc(kTexFormatARGBFloat);
    std::vector<float> source = {0.0f, 0.0f, 1.0f, 4.0f, 1.0f, 2.0f, 3.0f, 8.0f};
    BlitImage sourceImage;
    // Row sizes are in bytes: two pixels of four 4-byte floats make 32.
    sourceImage.Init(2, 1, 32, floats, source.data());
    std::vector<float> destination(12, -1.0f);
    BlitImage destinationImage;
    destinationImage.Init(3, 1, 48, floats, destination.data());
    BlitImages(destinationImage, sourceImage, kBlitBilinear);
    // The middle pixel lies at 0.5. These halves are exact in binary, so whole vectors can be
    // compared without a tolerance.
    const std::vector<float> expected = {0.0f, 0.0f, 1.0f, 4.0f, 0.5f, 1.0f, 2.0f, 6.0f, 1.0f, 2.0f, 3.0f, 8.0f};
    EXPECT_EQ(destination, expected);

    // A single column from a single column: fraction 0, nothing read beside it.
    std::vector<float> column = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    BlitImage columnImage;
    columnImage.Init(1, 3, 16, floats, column.data());
    std::vector<float> shortColumn(8, 0.0f);
    BlitImage shortImage;
    shortImage.Init(1, 2, 16, floats, shortColumn.data());
    BlitImages(shortImage, columnImage, kBlitBilinear);
    // Shrinking 3 -> 2: positions 0.25 and 1.75.
    EXPECT_FLOAT_EQ(shortColumn[0], 0.75f * 1 + 0.25f * 5);
    EXPECT_FLOAT_EQ(shortColumn[4], 0.25f * 5 + 0.75f * 9);

    // Too large a side does nothing here either.
    std::vector<float> wide(size_t(32768) * 4, 0.5f);
    BlitImage wideImage;
    wideImage.Init(32768, 1, 32768 * 16, floats, wide.data());
    // The destination still holds the first blit's result, so equality with expected shows nothing
    // was written.
    BlitImages(destinationImage, wideImage, kBlitBilinear);
    EXPECT_EQ(destination, expected);
}
