// Tests of the pixel-layout descriptors, the channel rule over every pair of integer layouts, and the copy,
// clear, flip and placed-copy helpers.
#include "core/ImageBlitter.h"
#include "core/PixelConverter.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
// Pairs a descriptor with a printable name, so that a failure inside the pair loops can say which
// two layouts were being converted.
struct NamedLayout
{
    const char* name;
    PixelFormatDesc desc;
};

// Supplies the list that both pair tests walk twice, once as source and once as destination. Nine
// descriptors come from texture format numbers and three from their own getters.
// AllIntegerPairsMatchThePerPixelRule expects 12 * 11 pairs, so that figure has to change along
// with this list.
std::vector<NamedLayout> IntegerLayouts()
{
    return {{"Alpha8", GetPixelFormatDesc(kTexFormatAlpha8)},     {"ARGB4444", GetPixelFormatDesc(kTexFormatARGB4444)},
            {"RGB24", GetPixelFormatDesc(kTexFormatRGB24)},       {"RGBA32", GetPixelFormatDesc(kTexFormatRGBA32)},
            {"ARGB32", GetPixelFormatDesc(kTexFormatARGB32)},     {"RGB565", GetPixelFormatDesc(kTexFormatRGB565)},
            {"BGR24", GetPixelFormatDesc(kTexFormatBGR24)},       {"RGBA4444", GetPixelFormatDesc(kTexFormatRGBA4444)},
            {"BGRA32", GetPixelFormatDesc(kTexFormatBGRA32)},     {"Luminance8", GetLuminance8Desc()},
            {"RGB332", GetRGB332Desc()},                          {"ARGB1555", GetARGB1555Desc()}};
}

// Builds the pixel value byte by byte, lowest address first, so the result doesn't depend on
// alignment or on the machine's byte order. Three-byte pixels work too: bytes 56 34 12 read as
// 0x123456. A pixel may have at most four bytes.
uint32_t ReadLE(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// The inverse of ReadLE. Bits of the value above the pixel's width are dropped, so a 16-bit pixel
// keeps just the low 16 bits.
void WriteLE(uint8_t* p, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// Gives the number of the highest set bit, for example 15 for 0xF800, or -1 for an empty mask.
// RefAlign returns before calling it with an empty mask, so -1 never becomes part of a shift.
int Top(uint32_t mask)
{
    int top = -1;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            top = bit;
    return top;
}

// The channel rule, written out pixel by pixel: the most significant bits of each channel line up.
uint32_t RefAlign(uint32_t pixel, uint32_t from, uint32_t to)
{
    // A channel missing on either side contributes no bits. Opaque alpha for sources without alpha
    // is added later, in RefConvert.
    if (from == 0 || to == 0)
        return 0;
    // For RGB565 red to BGRA32 red this is 23 - 15 = 8: the five bits move up by 8 and the low
    // three bits of the wider channel stay 0.
    const int shift = Top(to) - Top(from);
    if (shift >= 1)
        return (pixel << shift) & to & (from << shift);
    // Both masks are needed. The shifted source mask removes bits of neighbouring channels, and
    // the destination mask cuts low bits that a narrower channel can't hold. Equal top bits also
    // come here, with a shift of 0.
    return (pixel >> -shift) & to & (from >> -shift);
}

uint32_t RefGrey(uint32_t r, uint32_t g, uint32_t b)
{
    // Each product is truncated before the sum, so white gives 76 + 149 + 29 = 254 and not 255.
    // Adding first and truncating once would give other values.
    return uint32_t(float(r) * 0.299f) + uint32_t(float(g) * 0.587f) + uint32_t(float(b) * 0.114f);
}

// Works out the pixel that the blitter has to produce, in the destination's own layout: colour or
// grey first, then alpha, then the fill for a source that has no alpha.
uint32_t RefConvert(const PixelFormatDesc& d, const PixelFormatDesc& s, uint32_t p)
{
    const bool sourceLuminance = (s.flags & kFormatLuminance) != 0;
    // A luminance source keeps its level in the blue mask, so red and green read from there too.
    // Alpha8 has the same flags as Luminance8 but an empty blue mask, which makes its colours come
    // out as 0.
    const uint32_t sR = sourceLuminance ? s.maskB : s.maskR;
    const uint32_t sG = sourceLuminance ? s.maskB : s.maskG;
    const uint32_t sB = s.maskB;
    uint32_t out = 0;
    if (d.flags & kFormatLuminance)
    {
        // The weights expect 8-bit levels, so each channel is first aligned to 0xFF. A 5-bit
        // channel at full value enters as 0xF8, not 0xFF.
        const uint32_t grey = RefGrey(RefAlign(p, sR, 0xFF), RefAlign(p, sG, 0xFF), RefAlign(p, sB, 0xFF));
        out |= RefAlign(grey, 0xFF, d.maskB);
    }
    else
        out |= RefAlign(p, sR, d.maskR) | RefAlign(p, sG, d.maskG) | RefAlign(p, sB, d.maskB);
    // The three pairs whose narrow alpha widens by replication.
    const PixelFormatDesc argb1555 = GetARGB1555Desc();
    // The plain rule would move just the single top bit of an ARGB1555 alpha, giving 0x8000 in
    // ARGB4444 where the blitter gives 0xF000. These pairs are therefore recognised by whole
    // descriptors, before the general alpha case.
    const PixelFormatDesc argb4444 = GetPixelFormatDesc(kTexFormatARGB4444);
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    if (s.Equals(argb1555) && d.Equals(argb4444))
        out |= (p & 0x8000) ? 0xF000 : 0;
    else if (s.Equals(argb1555) && d.Equals(bgra32))
        out |= (p & 0x8000) ? 0xFF000000u : 0;
    else if (s.Equals(argb4444) && d.Equals(bgra32))
        out |= ((p >> 12) & 0xF) * 0x11u << 24;
    else
        out |= RefAlign(p, s.maskA, d.maskA);
    // A source without alpha counts as opaque, so the destination's alpha bits are all set. If the
    // destination has no alpha either, its mask is 0 and nothing changes.
    if (s.maskA == 0)
        out |= d.maskA;
    return out;
}

// An image with padded rows, so writes past a row's pixels show.
struct TestImage
{
    // Owns the memory that image points into, so it must not be resized once the constructor has
    // run.
    std::vector<uint8_t> bytes;
    BlitImage image;

    // The fill byte covers pixels and padding alike. Tests rely on knowing it when they check that
    // some bytes were left alone.
    TestImage(int32_t width, int32_t height, const PixelFormatDesc& desc, uint8_t fill = 0xCD)
    {
        // Five bytes of padding follow each row. A 3-pixel RGBA32 row takes 17 bytes, so later
        // rows also start at addresses that aren't multiples of the pixel size.
        const int32_t rowBytes = width * desc.BytesPerPixel() + 5;
        bytes.assign(size_t(rowBytes) * height, fill);
        image.Init(width, height, rowBytes, desc, bytes.data());
    }
    // Steps by rowBytes rather than by width, which skips the padding. Coordinates are not
    // checked, so callers keep them inside the image.
    uint8_t* Pixel(int32_t x, int32_t y) { return bytes.data() + y * image.rowBytes + x * image.desc.BytesPerPixel(); }
    uint32_t Get(int32_t x, int32_t y) { return ReadLE(Pixel(x, y), image.desc.BytesPerPixel()); }
    void Set(int32_t x, int32_t y, uint32_t value) { WriteLE(Pixel(x, y), image.desc.BytesPerPixel(), value); }
};

// Sends one pixel through the real BlitImages. The destination starts as 0xCD bytes and is read
// back whole, so a byte the conversion failed to write would show in the result.
uint32_t ConvertOne(const PixelFormatDesc& d, const PixelFormatDesc& s, uint32_t pixel)
{
    TestImage source(1, 1, s);
    TestImage destination(1, 1, d);
    source.Set(0, 0, pixel);
    BlitImages(destination.image, source.image, kBlitCopy);
    return destination.Get(0, 0);
}
} // namespace

TEST(ImageBlitter, Descriptors)
{
    const PixelFormatDesc alpha8 = GetPixelFormatDesc(kTexFormatAlpha8);
    // The low part of the flags holds the bits per pixel, here 8. Alpha8 and Luminance8 have
    // identical flags and differ in their masks, which is why Equals must still tell them apart
    // below.
    EXPECT_EQ(alpha8.flags, 0x88000008u);
    EXPECT_EQ(alpha8.maskA, 0xFFu);
    EXPECT_EQ(GetLuminance8Desc().flags, 0x88000008u);
    EXPECT_EQ(GetLuminance8Desc().maskB, 0xFFu);
    EXPECT_FALSE(GetLuminance8Desc().Equals(alpha8));

    const PixelFormatDesc rgb565 = GetPixelFormatDesc(kTexFormatRGB565);
    EXPECT_EQ(rgb565.flags, 16u | kFormatInteger | kFormatRGB);
    EXPECT_EQ(rgb565.BytesPerPixel(), 2);
    // B, G, R, A order; empty masks have top bit 0xFF.
    EXPECT_EQ(rgb565.bitCount[0], 5);
    EXPECT_EQ(rgb565.bitCount[1], 6);
    EXPECT_EQ(rgb565.bitCount[2], 5);
    EXPECT_EQ(rgb565.bitCount[3], 0);
    // For integer layouts topBit is the number of the channel's highest bit: blue 0x001F ends at
    // bit 4, green 0x07E0 at 10 and red 0xF800 at 15.
    EXPECT_EQ(rgb565.topBit[0], 4);
    EXPECT_EQ(rgb565.topBit[1], 10);
    EXPECT_EQ(rgb565.topBit[2], 15);
    EXPECT_EQ(rgb565.topBit[3], 0xFF);

    // In the float and half layouts topBit means something else: the position of the channel among
    // the pixel's elements. The bit count in the flags still gives the size, 128 / 8 = 16 bytes.
    const PixelFormatDesc floats = GetPixelFormatDesc(kTexFormatARGBFloat);
    EXPECT_EQ(floats.flags, 128u | kFormatFloat | kFormatRGB);
    EXPECT_EQ(floats.BytesPerPixel(), 16);
    EXPECT_EQ(floats.topBit[3], 0);  // alpha is element 0
    EXPECT_EQ(floats.topBit[2], 1);
    const PixelFormatDesc halves = GetPixelFormatDesc(kTexFormatRGBAHalf);
    EXPECT_EQ(halves.flags, 64u | kFormatHalf | kFormatRGB);
    EXPECT_EQ(halves.topBit[3], 3);

    // Numbers without a descriptor, negative ones included, give zero flags instead of failing, so
    // a caller can test the flags to find out whether the format is known.
    for (int32_t format : {0, 9, 10, 15, 17 + 1, 59, 60, -1})
        EXPECT_EQ(GetPixelFormatDesc(format).flags, 0u) << format;
    EXPECT_EQ(GetPixelFormatDesc(kTexFormatARGB32).topBit[3], 7);  // byte offset of alpha is 0
}

// The expected values are literals, so these cases check the rule without RefConvert. A mistake
// made in both the blitter and RefConvert would still be caught here.
TEST(ImageBlitter, ChannelRuleExamples)
{
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    const PixelFormatDesc rgb565 = GetPixelFormatDesc(kTexFormatRGB565);
    const PixelFormatDesc alpha8 = GetPixelFormatDesc(kTexFormatAlpha8);
    struct Case
    {
        const char* what;
        PixelFormatDesc destination, source;
        uint32_t in, out;
    };
    // Traced for the first case: 0x2500 has red 4, green 40 and blue 0. Red becomes 4 << 3 = 0x20,
    // green 40 << 2 = 0xA0, and the missing alpha is filled with 0xFF, which gives 0xFF20A000.
    const Case cases[] = {
        {"RGB565 to BGRA32", bgra32, rgb565, 0x2500, 0xFF20A000},
        {"RGB565 white to BGRA32: no replication", bgra32, rgb565, 0xFFFF, 0xFFF8FCF8},
        {"Luminance8 200 to RGB565: 25, 50, 25", rgb565, GetLuminance8Desc(), 200, (25u << 11) | (50u << 5) | 25u},
        {"RGBA4444 alpha A to RGBA32", GetPixelFormatDesc(kTexFormatRGBA32), GetPixelFormatDesc(kTexFormatRGBA4444),
         0x000A, 0xA0000000},
        {"ARGB4444 alpha A to BGRA32 repeats the nibble", bgra32, GetPixelFormatDesc(kTexFormatARGB4444), 0xA000,
         0xAA000000},
        {"ARGB1555 alpha to ARGB4444", GetPixelFormatDesc(kTexFormatARGB4444), GetARGB1555Desc(), 0xFFFF, 0xFFFF},
        {"ARGB1555 alpha to BGRA32", bgra32, GetARGB1555Desc(), 0x8000, 0xFF000000},
        {"BGRA32 white to Luminance8", GetLuminance8Desc(), bgra32, 0xFFFFFFFF, 254},
        {"BGRA32 red to Luminance8", GetLuminance8Desc(), bgra32, 0x00FF0000, 76},
        {"Alpha8 to RGBA32", GetPixelFormatDesc(kTexFormatRGBA32), alpha8, 0x5A, 0x5A000000},
        {"Alpha8 to ARGB32", GetPixelFormatDesc(kTexFormatARGB32), alpha8, 0x5A, 0x0000005A},
        {"Luminance8 to Alpha8: no source alpha", alpha8, GetLuminance8Desc(), 0x12, 0xFF},
        {"BGRA32 to Alpha8 keeps alpha", alpha8, bgra32, 0x7E123456, 0x7E},
        {"RGB24 to Alpha8", alpha8, GetPixelFormatDesc(kTexFormatRGB24), 0x123456, 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertOne(c.destination, c.source, c.in), c.out) << c.what;
}

// Every ordered pair of integer layouts, converted without and with nearest scaling, equals the plain
// per-pixel rule.
TEST(ImageBlitter, AllIntegerPairsMatchThePerPixelRule)
{
    const std::vector<NamedLayout> layouts = IntegerLayouts();
    // The seed is fixed, so each run converts the same pixels and a failure can be repeated.
    std::mt19937 random(1234);
    struct Shape
    {
        int32_t sourceWidth, sourceHeight, destinationWidth, destinationHeight, mode;
    };
    const Shape shapes[] = {
        {9, 5, 9, 5, kBlitCopy},     // kind 2
        {9, 5, 6, 7, kBlitCopy},     // kind 2, shared region only
        {9, 5, 4, 3, kBlitNearest},  // kind 3 shrinking
        {3, 2, 8, 5, kBlitNearest},  // kind 3 enlarging
        {7, 3, 3, 2, kBlitBilinear}, // a format change samples nearest
        {70, 60, 70, 60, kBlitCopy},      // large enough for the per-byte tables
        {33, 3, 33, 3, kBlitCopy},        // vector rows of 16 and 8 pixels with a one-pixel tail
        {16, 2, 16, 2, kBlitCopy},        // vector rows only
        {40, 30, 80, 60, kBlitNearest},   // the same, scaled
    };
    // Counts the pairs that were really compared, so the test can't pass because the list was
    // short or two descriptors had become equal.
    int checkedPairs = 0;
    for (const NamedLayout& from : layouts)
    {
        for (const NamedLayout& to : layouts)
        {
            // Equal layouts are left out because RefConvert describes a change of format. Plain
            // copies have their own test below.
            if (from.desc.Equals(to.desc))
                continue;
            ++checkedPairs;
            for (const Shape& shape : shapes)
            {
                // The padding of the source gets random bytes as well, so a conversion that
                // strayed into it would produce pixels that don't match.
                TestImage source(shape.sourceWidth, shape.sourceHeight, from.desc);
                for (uint8_t& byte : source.bytes)
                    byte = uint8_t(random());
                TestImage destination(shape.destinationWidth, shape.destinationHeight, to.desc);
                // The state before the blit is the reference for the parts that must stay
                // untouched: pixels outside the shared region and row padding.
                const std::vector<uint8_t> before = destination.bytes;
                BlitImages(destination.image, source.image, shape.mode);

                // Scaling needs both a mode that asks for it and sizes that differ. Otherwise
                // pixels correspond one to one and the blit covers the region common to both
                // images.
                const bool scaled = shape.mode != kBlitCopy && (shape.sourceWidth != shape.destinationWidth ||
                                                                shape.sourceHeight != shape.destinationHeight);
                // Source pixels per destination pixel in 16.16 fixed point. Going from 9 to 4
                // columns gives 147456, which stands for 2.25.
                const uint32_t stepX = (uint32_t(shape.sourceWidth) << 16) / shape.destinationWidth;
                const uint32_t stepY = (uint32_t(shape.sourceHeight) << 16) / shape.destinationHeight;
                const int32_t bytes = to.desc.BytesPerPixel();
                for (int32_t y = 0; y < shape.destinationHeight; ++y)
                {
                    for (int32_t x = 0; x < shape.destinationWidth; ++x)
                    {
                        int32_t sx = x, sy = y;
                        if (scaled)
                        {
                            // Starting half a step in samples at the centre of each destination
                            // pixel. With a step of 2.25 the positions are 1.125, 3.375, 5.625 and
                            // 7.875, so columns 1, 3, 5 and 7 are read.
                            sx = int32_t(((stepX >> 1) + x * stepX) >> 16);
                            sy = int32_t(((stepY >> 1) + y * stepY) >> 16);
                        }
                        else if (x >= shape.sourceWidth || y >= shape.sourceHeight)
                        {
                            ASSERT_EQ(0, std::memcmp(destination.Pixel(x, y), &before[destination.Pixel(x, y) -
                                                                                      destination.bytes.data()],
                                                     bytes))
                                << from.name << " -> " << to.name << " outside the shared region at " << x << "," << y;
                            // There is no source pixel to compare with here, and reading one would
                            // go outside the source image.
                            continue;
                        }
                        const uint32_t in = source.Get(sx, sy);
                        ASSERT_EQ(destination.Get(x, y), RefConvert(to.desc, from.desc, in))
                            << from.name << " -> " << to.name << " pixel " << x << "," << y << " from 0x" << std::hex
                            << in << " mode " << shape.mode;
                    }
                    // The row padding stays as it was.
                    const size_t end = size_t(y) * destination.image.rowBytes + size_t(shape.destinationWidth) * bytes;
                    // Runs from the end of the row's pixels to the start of the next row. It
                    // catches a vector store that writes a full register past the last pixel.
                    for (size_t i = end; i < size_t(y + 1) * destination.image.rowBytes; ++i)
                        ASSERT_EQ(destination.bytes[i], before[i]) << from.name << " -> " << to.name;
                }
            }
        }
    }
    // Twelve layouts, each paired with the eleven others, in both directions.
    EXPECT_EQ(checkedPairs, 12 * 11);
}

// The source is wider and the destination taller, so the shared region is 3 x 4. Each source pixel
// holds its row plus one in the top byte and its column below, which makes a misplaced row or
// column visible.
TEST(ImageBlitter, SameLayoutCopyTakesTheSharedTopLeftRegion)
{
    const PixelFormatDesc rgba32 = GetPixelFormatDesc(kTexFormatRGBA32);
    TestImage source(6, 4, rgba32);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            source.Set(x, y, 0x01000000u * (y + 1) + x);
    TestImage destination(3, 9, rgba32, 0x77);
    BlitImages(destination.image, source.image, kBlitCopy);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(destination.Get(x, y), y < 4 ? 0x01000000u * (y + 1) + x : 0x77777777u) << x << "," << y;

    // An unknown mode copies; empty images take part in nothing.
    TestImage other(3, 9, rgba32, 0x11);
    BlitImages(other.image, source.image, 7);
    // Row 3, column 2 of the source: 4 in the top byte and 2 in the lowest.
    EXPECT_EQ(other.Get(2, 3), 0x04000002u);
    BlitImage empty;
    BlitImages(other.image, empty, kBlitCopy);
    BlitImages(empty, source.image, kBlitNearest);
    // Row 8 lies below the four source rows, so it still has the fill value after the copy with
    // mode 7 and both calls with an empty image.
    EXPECT_EQ(other.Get(0, 8), 0x11111111u);
}

// The flags choose which channels are written. Channels not chosen keep their bits, so each case
// states the pixel before as well as after.
TEST(ImageBlitter, ClearImage)
{
    const uint32_t colour = 0xC0804020;  // A C0, R 80, G 40, B 20
    struct Case
    {
        const char* what;
        PixelFormatDesc desc;
        int32_t flags;
        uint32_t before, after;
    };
    // The colour follows the same top-bit rule as a blit. For RGB565, 0x80 becomes 16, 0x40
    // becomes 16 and 0x20 becomes 4, which packs to 0x8204. For Luminance8 the weighted parts are
    // truncated separately to 38, 37 and 3.
    const Case cases[] = {
        {"RGB565 colour", GetPixelFormatDesc(kTexFormatRGB565), kClearColor, 0x0000, 0x8204},
        {"flags 0 change nothing", GetPixelFormatDesc(kTexFormatRGBA32), 0, 0x12345678, 0x12345678},
        {"RGBA32 alpha only", GetPixelFormatDesc(kTexFormatRGBA32), kClearAlpha, 0x12345678, 0xC0345678},
        {"RGBA32 both", GetPixelFormatDesc(kTexFormatRGBA32), kClearColor | kClearAlpha, 0x12345678, 0xC0204080},
        {"Alpha8 alpha", GetPixelFormatDesc(kTexFormatAlpha8), kClearAlpha, 0x11, 0xC0},
        {"Alpha8 colour has no bits", GetPixelFormatDesc(kTexFormatAlpha8), kClearColor, 0x11, 0x11},
        {"Luminance8 grey", GetLuminance8Desc(), kClearColor, 0x00, uint32_t(38 + 37 + 3)},
        {"ARGB4444 colour keeps alpha", GetPixelFormatDesc(kTexFormatARGB4444), kClearColor, 0x5FFF, 0x5842},
        {"RGB24", GetPixelFormatDesc(kTexFormatRGB24), kClearColor | kClearAlpha, 0xFFFFFF, 0x204080},
    };
    for (const Case& c : cases)
    {
        TestImage image(3, 2, c.desc);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                image.Set(x, y, c.before);
        ClearImage(image.image, colour, c.flags);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(image.Get(x, y), c.after) << c.what;
        // The first padding byte after row 0 must keep its fill, so a clear can't treat the whole
        // stride as pixels.
        EXPECT_EQ(image.bytes[3 * c.desc.BytesPerPixel()], 0xCD) << c.what << ": row padding";
    }

    // The capture has to exist before the call whose message it checks. Float images are refused
    // with that message and their values stay as they were.
    LogCapture capture;
    std::vector<float> floats(8, 0.25f);
    BlitImage floatImage;
    floatImage.Init(2, 1, 32, GetPixelFormatDesc(kTexFormatARGBFloat), floats.data());
    ClearImage(floatImage, colour, kClearColor | kClearAlpha);
    EXPECT_TRUE(capture.Contains("Clearing float images not supported in player"));
    EXPECT_EQ(floats, std::vector<float>(8, 0.25f));
}

// The three cases are an odd number of rows, where the middle row stays in place, a single row,
// which must not change at all, and a pixel type that isn't made of bytes.
TEST(ImageBlitter, FlipImageVertically)
{
    const PixelFormatDesc rgb24 = GetPixelFormatDesc(kTexFormatRGB24);
    TestImage image(2, 3, rgb24);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            image.Set(x, y, uint32_t(y * 16 + x));
    FlipImageVertically(image.image);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(image.Get(x, y), uint32_t((2 - y) * 16 + x));
    EXPECT_EQ(image.bytes[6], 0xCD);  // padding is not part of a row

    TestImage single(4, 1, rgb24);
    single.Set(1, 0, 0x123456);
    const std::vector<uint8_t> before = single.bytes;
    FlipImageVertically(single.image);
    EXPECT_EQ(single.bytes, before);

    // The image is one RGBAHalf pixel wide and two rows high, so it covers the first eight
    // elements. The other eight lie behind it to show a swap that runs too far.
    std::vector<uint16_t> halves = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    BlitImage halfImage;
    halfImage.Init(1, 2, 8, GetPixelFormatDesc(kTexFormatRGBAHalf), halves.data());
    FlipImageVertically(halfImage);
    EXPECT_EQ(halves[0], 5);
    EXPECT_EQ(halves[4], 1);
    EXPECT_EQ(halves[8], 9);  // outside the image

    // A descriptor without a type is left alone.
    BlitImage unknown;
    unknown.Init(1, 2, 8, PixelFormatDesc{}, halves.data());
    FlipImageVertically(unknown);
    // Still 5 from the flip before. A second swap would have brought back the 1.
    EXPECT_EQ(halves[0], 5);
}

// The function returns whether the two rectangles share any area, and writes the output just when
// they do. The 9s are markers that show whether it was written.
TEST(ImageBlitter, IntersectPixelRects)
{
    PixelRect out{9, 9, 9, 9};
    // The second rectangle spans x from -2 to 2 and y from -1 to 3. Cut to 0..3 on both axes, that
    // leaves width 2 and height 3.
    EXPECT_TRUE(IntersectPixelRects(out, {0, 0, 3, 3}, {-2, -1, 4, 4}));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.width, 2);
    EXPECT_EQ(out.height, 3);
    out = {9, 9, 9, 9};
    // Rectangles that merely touch share no pixel: the first ends before column 3, where the
    // second begins.
    EXPECT_FALSE(IntersectPixelRects(out, {0, 0, 3, 3}, {3, 0, 2, 2}));
    EXPECT_FALSE(IntersectPixelRects(out, {0, 0, 3, 3}, {0, 0, 0, 3}));
    EXPECT_EQ(out.x, 9);
    EXPECT_TRUE(IntersectPixelRects(out, {0, 0, 3, 3}, {2, 2, 5, 5}));
    EXPECT_EQ(out.width, 1);
    EXPECT_EQ(out.height, 1);
    // The right edge, INT32_MAX - 1 + 10, doesn't fit in 32 bits. If the sum wrapped to a negative
    // number, the comparison of edges could no longer be relied on.
    EXPECT_FALSE(IntersectPixelRects(out, {0, 0, 3, 3}, {INT32_MAX - 1, 0, 10, 3}));
}

TEST(ImageBlitter, BlitImageAtClipsToTheDestination)
{
    const PixelFormatDesc bgra32 = GetPixelFormatDesc(kTexFormatBGRA32);
    TestImage source(4, 4, GetPixelFormatDesc(kTexFormatRGBA32));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.Set(x, y, 0xFF000000u | uint32_t(y << 4 | x));  // red = row, column
    TestImage destination(3, 3, bgra32, 0x00);
    // Destination (x, y) takes source (x + 2, y + 1). Column 2 would need source column 4, which
    // doesn't exist, so it keeps its 0.
    BlitImageAt(destination.image, -2, -1, source.image);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            // RGBA32 red byte lands in BGRA32 bits 16-23.
            const uint32_t expected = x < 2 ? 0xFF000000u | uint32_t((y + 1) << 4 | (x + 2)) << 16 : 0u;
            EXPECT_EQ(destination.Get(x, y), expected) << x << "," << y;
        }

    TestImage untouched(3, 3, bgra32, 0x00);
    // Offset 3 is the first column past the right edge, and -4 pushes all four source columns off
    // the left. Neither leaves anything to copy.
    BlitImageAt(untouched.image, 3, 0, source.image);
    BlitImageAt(untouched.image, -4, 0, source.image);
    EXPECT_EQ(untouched.Get(0, 0), 0u);
    // Just source pixel (0, 0) fits in the corner. Its red is 0, so the result is opaque black.
    BlitImageAt(untouched.image, 2, 2, source.image);
    EXPECT_EQ(untouched.Get(2, 2), 0xFF000000u);
    EXPECT_EQ(untouched.Get(1, 1), 0u);
}

// The vector rows against the converter's own scalar rows, over every pair of layouts and row lengths around the
// vector widths, exact to the byte (row padding included).
TEST(ImageBlitter, VectorRowsMatchTheScalarRowsOnEveryPair)
{
    const std::vector<NamedLayout> layouts = IntegerLayouts();
    // A fixed seed again, so both runs of a pair can be repeated with the same source bytes.
    std::mt19937 random(99);
    const int32_t widths[] = {1, 7, 8, 9, 15, 16, 17, 31, 40, 100};
    for (const NamedLayout& from : layouts)
    {
        for (const NamedLayout& to : layouts)
        {
            if (from.desc.Equals(to.desc))
                continue;
            for (const int32_t width : widths)
            {
                // 70 rows keep the larger images above the size where the scalar rows use per-byte tables.
                const int32_t height = width >= 40 ? 70 : 3;
                TestImage source(width, height, from.desc);
                for (uint8_t& byte : source.bytes)
                    byte = uint8_t(random());
                // Both destinations start with the same fill, so the whole buffers can be
                // compared, padding as well as pixels.
                TestImage vector(width, height, to.desc);
                TestImage scalar(width, height, to.desc);
                BlitImages(vector.image, source.image, kBlitCopy);
                // The switch outlives the call, so it is turned on again before the assertion. A
                // failing ASSERT leaves the test at once and would otherwise leave the vector rows
                // off for the tests that follow.
                SetConvertSimdEnabled(false);
                BlitImages(scalar.image, source.image, kBlitCopy);
                SetConvertSimdEnabled(true);
                ASSERT_EQ(vector.bytes, scalar.bytes) << from.name << " -> " << to.name << " width " << width;
            }
        }
    }
}

// The two conversions the texture paths run most, by hand: RGB565 to BGRA32 (5- and 6-bit channels in the top
// bits, opaque alpha) and RGBA32 to ARGB32 (bytes rotated), over a row long enough for the vector rows.
TEST(ImageBlitter, RGB565ToBGRA32AndRGBA32ToARGB32ByHand)
{
    // Not a multiple of 8, so after the vector rows some pixels are left for the scalar tail.
    const int32_t width = 37;
    TestImage rgb565(width, 1, GetPixelFormatDesc(kTexFormatRGB565));
    TestImage bgra(width, 1, GetPixelFormatDesc(kTexFormatBGRA32));
    TestImage rgba(width, 1, GetPixelFormatDesc(kTexFormatRGBA32));
    TestImage argb(width, 1, GetPixelFormatDesc(kTexFormatARGB32));
    for (int32_t x = 0; x < width; ++x)
    {
        // At x = 36 the product passes 16 bits and WriteLE drops the carry. That is why the check
        // below reads the pixel back with Get and doesn't repeat this formula.
        rgb565.Set(x, 0, uint32_t(x) * 0x0741u + 0x1F);
        rgba.Set(x, 0, 0x11223344u + uint32_t(x) * 0x01020304u);
    }
    BlitImages(bgra.image, rgb565.image, kBlitCopy);
    BlitImages(argb.image, rgba.image, kBlitCopy);
    for (int32_t x = 0; x < width; ++x)
    {
        SCOPED_TRACE(x);
        const uint32_t p = rgb565.Get(x, 0);
        const uint32_t red = ((p >> 11) & 0x1F) << 3;
        const uint32_t green = ((p >> 5) & 0x3F) << 2;
        const uint32_t blue = (p & 0x1F) << 3;
        EXPECT_EQ(bgra.Get(x, 0), 0xFF000000u | red << 16 | green << 8 | blue);
        // RGBA32 holds R in byte 0; ARGB32 holds A in byte 0 and R in byte 1.
        const uint32_t q = rgba.Get(x, 0);
        // A rotation by one byte: 0x11223344 becomes 0x22334411, with alpha 0x11 now lowest and
        // red 0x44 next to it.
        EXPECT_EQ(argb.Get(x, 0), (q >> 24) | (q << 8));
    }
}
