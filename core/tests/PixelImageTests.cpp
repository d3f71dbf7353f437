// Tests of the image view and owned image: which views keep pixels, sub-views, clear, reformat and conversion, the
// mip-chain builder, the edge fill and the block-row copies of compressed images.
#include "core/PixelImage.h"

#include "core/CompressedBlockRows.h"
#include "core/ImageBlitter.h"
#include "core/TextureFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(PixelImageView, ViewsWithoutACPULayoutOrSizeHaveNoPixelsAndTheirBlitsDoNothing)
{
    // 64 bytes hold a full 4x4 image of four-byte pixels, so a blit that wrongly went ahead would
    // alter the 0x11 pattern.
    std::vector<uint8_t> bytes(64, 0x11);
    // The rows cover formats without a CPU layout, sizes that are zero or negative, a null pointer
    // and format 0. Each must be enough alone to leave the view without pixels.
    const struct
    {
        const char* name;
        int32_t width, height, format;
        void* pixels;
    } cases[] = {
        {"LuminanceAlpha16", 4, 4, kTexFormatLuminanceAlpha16, bytes.data()},
        {"DXT1", 4, 4, kTexFormatDXT1, bytes.data()},
        {"ETC2_RGB4", 4, 4, kTexFormatETC2_RGB4, bytes.data()},
        {"width 0", 0, 4, kTexFormatRGBA32, bytes.data()},
        {"negative height", 4, -1, kTexFormatRGBA32, bytes.data()},
        {"null pixels", 4, 4, kTexFormatRGBA32, nullptr},
        {"format 0", 4, 4, 0, bytes.data()},
    };
    std::vector<uint8_t> other(64, 0x22);
    const PixelImageView valid(4, 4, 16, kTexFormatRGBA32, other.data());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PixelImageView view(c.width, c.height, c.width * 4, c.format, c.pixels);
        EXPECT_FALSE(view.HasPixels());
        EXPECT_EQ(view.GetPixels(), nullptr);
        // The description is stored either way.
        EXPECT_EQ(view.GetWidth(), c.width);
        EXPECT_EQ(view.GetHeight(), c.height);
        EXPECT_EQ(view.GetFormat(), c.format);

        // The view is first the destination and then the source. The first group must leave bytes
        // alone, the second must leave the valid image's buffer alone.
        view.BlitFrom(valid, kBlitCopy);
        view.BlitAt(0, 0, valid);
        view.Clear(1, 2, 3, 4, kClearColor | kClearAlpha);
        view.FlipVertically();
        EXPECT_EQ(bytes, std::vector<uint8_t>(64, 0x11));
        valid.BlitFrom(view, kBlitBilinear);
        valid.BlitAt(0, 0, view);
        EXPECT_EQ(other, std::vector<uint8_t>(64, 0x22));
        // A sub-view of a view without pixels is 0x0 whatever size was asked for, but it still
        // carries the format.
        const PixelImageView sub = view.SubView(0, 0, 2, 2);
        EXPECT_EQ(sub.GetWidth(), 0);
        EXPECT_EQ(sub.GetHeight(), 0);
        EXPECT_EQ(sub.GetFormat(), c.format);
        EXPECT_FALSE(sub.HasPixels());
    }
}

TEST(PixelImageView, SubViewIsClippedToTheImage)
{
    std::vector<uint8_t> bytes(8 * 8 * 3);
    const PixelImageView view(8, 8, 24, kTexFormatRGB24, bytes.data());
    // For the first row, x = -5 becomes 0 and the width 10 is cut to 8, not to 5. The height 100
    // is cut to the 6 rows below y = 2. The third row starts at (6, 7), where 2 columns and 1 row
    // are left.
    const struct
    {
        int32_t x, y, width, height;
        int32_t expectWidth, expectHeight, expectX, expectY;
    } cases[] = {
        {-5, 2, 10, 100, 8, 6, 0, 2}, // a negative x moves the start; the image alone limits the width
        {3, 3, 2, 2, 2, 2, 3, 3},
        {6, 7, 5, 5, 2, 1, 6, 7},
        {2, 2, -3, 4, 0, 4, 2, 2}, // no width left: the view keeps no pixels
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        const PixelImageView sub = view.SubView(c.x, c.y, c.width, c.height);
        EXPECT_EQ(sub.GetWidth(), c.expectWidth);
        EXPECT_EQ(sub.GetHeight(), c.expectHeight);
        // The stride stays that of the whole image, because rows of the sub-view lie 24 bytes
        // apart in the parent's buffer however narrow it is.
        EXPECT_EQ(sub.GetRowBytes(), 24);
        EXPECT_EQ(sub.GetFormat(), kTexFormatRGB24);
        if (c.expectWidth > 0 && c.expectHeight > 0)
            EXPECT_EQ(sub.GetPixels(), bytes.data() + c.expectY * 24 + c.expectX * 3);
        else
            EXPECT_FALSE(sub.HasPixels());
    }
    // Only the sub-view's pixels change when it is cleared.
    view.SubView(6, 7, 5, 5).Clear(9, 8, 7, 6, kClearColor);
    // The requested 5x5 was clipped to 2x1, so 9 may appear only at (6, 7) and (7, 7). The
    // remaining pixels keep the zeros the vector started with.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(bytes[y * 24 + x * 3], (y == 7 && x >= 6) ? 9 : 0) << x << "," << y;
}

TEST(PixelImageView, ClearTakesTheColourAsRGBABytes)
{
    // The arguments are red, green, blue, alpha in every case, and the format decides where each
    // byte lands: ARGB32 stores 40 first, BGRA32 stores 30 first. With kClearAlpha alone the three
    // colour bytes must survive.
    const struct
    {
        int32_t format;
        int32_t flags;
        std::vector<uint8_t> expect;
    } cases[] = {
        {kTexFormatRGBA32, kClearColor | kClearAlpha, {10, 20, 30, 40}},
        {kTexFormatARGB32, kClearColor | kClearAlpha, {40, 10, 20, 30}},
        {kTexFormatBGRA32, kClearColor | kClearAlpha, {30, 20, 10, 40}},
        {kTexFormatRGB24, kClearColor, {10, 20, 30}},
        {kTexFormatRGBA32, kClearAlpha, {0xEE, 0xEE, 0xEE, 40}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The 0xEE filling makes bytes that Clear leaves alone visible. The buffer is one pixel
        // long, so its size is also the row stride passed below.
        std::vector<uint8_t> pixel(c.expect.size(), 0xEE);
        PixelImageView(1, 1, static_cast<int32_t>(pixel.size()), c.format, pixel.data()).Clear(10, 20, 30, 40, c.flags);
        EXPECT_EQ(pixel, c.expect);
    }
}

TEST(PixelImage, AllocatesPaddedAlignedRowsOnlyForCPULayouts)
{
    PixelImage rgb(5, 3, kTexFormatRGB24);
    ASSERT_NE(rgb.GetPixels(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rgb.GetPixels()) % 16, 0u);
    // Rows are tightly packed, 5 x 3 = 15 bytes; the extra room lies behind the last row and not
    // between rows.
    EXPECT_EQ(rgb.GetRowBytes(), 15);
    // The pixels take bytes 0 to 44, so index 60 is the 16th byte past them.
    rgb.GetPixels()[15 * 3 + 15] = 1; // the padding is there to write

    // Formats without a CPU layout and images without area get no buffer, so callers must check
    // GetPixels for null.
    EXPECT_EQ(PixelImage(4, 4, kTexFormatDXT5).GetPixels(), nullptr);
    EXPECT_EQ(PixelImage(4, 4, kTexFormatLuminanceAlpha16).GetPixels(), nullptr);
    EXPECT_EQ(PixelImage(0, 4, kTexFormatRGBA32).GetPixels(), nullptr);
    EXPECT_NE(PixelImage(1, 1, kTexFormatRGBAHalf).GetPixels(), nullptr);
}

TEST(PixelImage, ReformatKeepsTheBufferOnlyWhenItIsBigEnough)
{
    // The starting image has 68 bytes. A 2x2 image fits and keeps them unless exact is set, which
    // demands equal size. 5x4 needs 80 bytes for its pixels alone and so always gets a new buffer.
    // BGRA32 at 4x4 needs the same 68 and keeps the buffer even when exact.
    const struct
    {
        const char* name;
        int32_t width, height, format;
        bool exact;
        bool keeps;
    } cases[] = {
        // From 4x4 RGBA32: 64 + 4 bytes by the size rule.
        {"smaller, not exact", 2, 2, kTexFormatRGBA32, false, true},
        {"smaller, exact", 2, 2, kTexFormatRGBA32, true, false},
        {"same size in another layout", 8, 4, kTexFormatARGB4444, false, true},
        {"bigger", 5, 4, kTexFormatRGBA32, false, false},
        {"equal by the size rule, exact", 4, 4, kTexFormatBGRA32, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PixelImage image(4, 4, kTexFormatRGBA32);
        image.GetPixels()[0] = 0x5C;
        const uint8_t* before = image.GetPixels();
        image.Reformat(c.width, c.height, c.format, c.exact);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetFormat(), c.format);
        // The stride follows the new width and format even when the old buffer is kept, so the old
        // bytes are then read in a different arrangement.
        EXPECT_EQ(image.GetRowBytes(), c.width * GetBytesPerPixel(c.format));
        ASSERT_NE(image.GetPixels(), nullptr);
        // Cases that reallocate are checked only for a non-null buffer: an allocator may hand out
        // the freed address again, so comparing pointers would prove nothing.
        if (c.keeps)
        {
            EXPECT_EQ(image.GetPixels(), before);
            EXPECT_EQ(image.GetPixels()[0], 0x5C); // kept, not converted
        }
    }
}

TEST(PixelImage, ReformatOfAnImageWithoutPixelsAllocatesThem)
{
    // A 0x0 RGBA32 image "has room" for a 1x1 Alpha8 one by the size rule, but no buffer at all.
    PixelImage image(0, 0, kTexFormatRGBA32);
    // This must hold first, otherwise the Reformat below would not start from a missing buffer.
    ASSERT_EQ(image.GetPixels(), nullptr);
    image.Reformat(1, 1, kTexFormatAlpha8, false);
    ASSERT_NE(image.GetPixels(), nullptr);
    image.GetPixels()[0] = 7;

    // A compressed image has no buffer either, so moving it to a CPU layout must allocate even
    // though the new size is smaller.
    PixelImage compressed(4, 4, kTexFormatDXT1);
    compressed.Reformat(2, 2, kTexFormatRGB24, false);
    EXPECT_NE(compressed.GetPixels(), nullptr);
}

TEST(PixelImage, ConvertToConvertsAndRescales)
{
    PixelImage image(2, 1, kTexFormatRGBA32);
    const uint8_t pixels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::copy(std::begin(pixels), std::end(pixels), image.GetPixels());

    // Unlike Reformat, ConvertTo carries the pixels over: {10, 20, 30, 40} becomes {40, 10, 20,
    // 30} as alpha moves to the front.
    image.ConvertTo(2, 1, kTexFormatARGB32, kBlitCopy);
    EXPECT_EQ(image.GetRowBytes(), 8);
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + 8),
              (std::vector<uint8_t>{40, 10, 20, 30, 80, 50, 60, 70}));

    // Nearest sampling from 2 to 4 columns doubles each pixel, and RGB24 drops the alpha byte that
    // ARGB32 held first. The stride becomes 4 x 3 = 12, and the check below compares the first of
    // the two rows.
    image.SetFormatAndSize(4, 2, kTexFormatRGB24, kBlitNearest);
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetRowBytes(), 12);
    EXPECT_EQ(std::vector<uint8_t>(image.GetPixels(), image.GetPixels() + 12),
              (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 50, 60, 70, 50, 60, 70}));

    // With size and format unchanged the call must return early enough to keep the buffer, so
    // pointers taken before it stay valid.
    const uint8_t* before = image.GetPixels();
    image.SetFormatAndSize(4, 2, kTexFormatRGB24, kBlitBilinear); // nothing changes
    EXPECT_EQ(image.GetPixels(), before);
}

TEST(BuildMipChain, EightByTwoWritesFourByOneTwoByOneAndOneByOne)
{
    // Level 0: 8x2 of one colour; the other levels and one pixel past the chain start out as a marker.
    const int32_t chainBytes = CalculateFullMipChainSize(8, 2, kTexFormatRGBA32);
    // The levels are 8x2, 4x1, 2x1 and 1x1: each side halves but stops at 1, giving 23 pixels of
    // four bytes.
    ASSERT_EQ(chainBytes, (16 + 4 + 2 + 1) * 4);
    std::vector<uint8_t> bytes(chainBytes + 4, 0xEE);
    for (int32_t i = 0; i < 16; ++i)
    {
        const uint8_t colour[] = {100, 150, 200, 250};
        std::copy(std::begin(colour), std::end(colour), bytes.begin() + i * 4);
    }
    BuildMipChain(bytes.data(), 8, 2, 1, kTexFormatRGBA32);
    // Pixels 16 to 22 are the three smaller levels. Averaging equal colours returns the same
    // colour, so a marker byte read or left in one of them would show.
    for (int32_t pixel = 16; pixel < 23; ++pixel)
    {
        SCOPED_TRACE(pixel);
        EXPECT_EQ(bytes[pixel * 4 + 0], 100);
        EXPECT_EQ(bytes[pixel * 4 + 1], 150);
        EXPECT_EQ(bytes[pixel * 4 + 2], 200);
        EXPECT_EQ(bytes[pixel * 4 + 3], 250);
    }
    // The four bytes after the chain must still hold the marker, which catches a write past the
    // 1x1 level.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0xEE));
}

TEST(BuildMipChain, EachLevelIsTheBilinearReductionOfTheLevelBefore)
{
    // 4x1 Alpha8 -> 2x1 -> 1x1, each compared with the blitter's own reduction of the level before it.
    std::vector<uint8_t> chain = {0, 60, 200, 255, 0xEE, 0xEE, 0xEE, 0xEE};
    // The levels follow each other without gaps: bytes 0 to 3 are 4x1, bytes 4 and 5 are 2x1, byte
    // 6 is 1x1 and byte 7 is the marker.
    BuildMipChain(chain.data(), 4, 1, 1, kTexFormatAlpha8);

    std::vector<uint8_t> level0 = {0, 60, 200, 255};
    std::vector<uint8_t> level1(2 + 1);
    std::vector<uint8_t> level2(1 + 1);
    PixelImageView(2, 1, 2, kTexFormatAlpha8, level1.data())
        .BlitFrom(PixelImageView(4, 1, 4, kTexFormatAlpha8, level0.data()), kBlitBilinear);
    // This reduction reads level1, so it has to come after the blit that fills it.
    PixelImageView(1, 1, 1, kTexFormatAlpha8, level2.data())
        .BlitFrom(PixelImageView(2, 1, 2, kTexFormatAlpha8, level1.data()), kBlitBilinear);
    EXPECT_EQ(chain[4], level1[0]);
    EXPECT_EQ(chain[5], level1[1]);
    EXPECT_EQ(chain[6], level2[0]);
    EXPECT_EQ(chain[7], 0xEE);
    // If both pixels of level 1 were equal, the comparisons above could not notice swapped or
    // repeated pixels.
    EXPECT_NE(level1[0], level1[1]);
}

TEST(BuildMipChain, VolumeSlicesAreAveragedInPairs)
{
    // 2x2x2 Alpha8: slice 0 all 100, slice 1 all 200 -> the 1x1x1 level is their average.
    std::vector<uint8_t> bytes = {100, 100, 100, 100, 200, 200, 200, 200, 0xEE, 0xEE};
    // The third size is the depth, which halves along with width and height. The eight source
    // bytes are followed by one result byte, (100 + 200) / 2 = 150, and then by the marker.
    BuildMipChain(bytes.data(), 2, 2, 2, kTexFormatAlpha8);
    EXPECT_EQ(bytes[8], 150);
    EXPECT_EQ(bytes[9], 0xEE);
}

TEST(FillImageEdges, RepeatsTheLastUsedColumnAndRow)
{
    // 4x3 Alpha8 with the first 2x2 pixels used (row 0 first).
    std::vector<uint8_t> bytes = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    FillImageEdges(PixelImageView(4, 3, 4, kTexFormatAlpha8, bytes.data()), 2, 2);
    // Row 0 repeats its 2 and row 1 its 4 to the right. Row 2 copies the extended row 1, so the
    // unused corner takes the last used pixel, 4, and not a leftover 0.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4}));

    // Nothing used, or more than the image: nothing changes.
    std::vector<uint8_t> untouched = bytes;
    // A used width of 0 leaves no column to repeat, and 5 lies beyond the 4 columns; both calls
    // must return without writing.
    FillImageEdges(PixelImageView(4, 3, 4, kTexFormatAlpha8, bytes.data()), 0, 2);
    FillImageEdges(PixelImageView(4, 3, 4, kTexFormatAlpha8, bytes.data()), 5, 2);
    EXPECT_EQ(bytes, untouched);
}

TEST(CompressedBlockRows, CopiesBlockRowsAndZeroFillsTheRest)
{
    // 8x4 DXT1 (two 8-byte blocks) into 16x8: the destination's block rows are 32 bytes apart.
    std::vector<uint8_t> source(16);
    // Values start at 1 so that no copied byte can be mistaken for the zero fill.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    for (bool zeroFill : {false, true})
    {
        SCOPED_TRACE(zeroFill);
        std::vector<uint8_t> destination(64, 0xCD);
        // The source row is two blocks, 16 bytes, and the destination row four blocks, 32 bytes.
        // Only the first half of the first destination row receives data.
        CopyBlockRows(kTexFormatDXT1, source.data(), 8, 4, destination.data(), 16, 8, zeroFill);
        EXPECT_EQ(std::vector<uint8_t>(destination.begin(), destination.begin() + 16), source);
        const uint8_t rest = zeroFill ? 0 : 0xCD;
        // The 48 bytes are the right half of the first block row and the whole second one, so the
        // fill must cover both missing columns and missing rows.
        EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 16, destination.end()), std::vector<uint8_t>(48, rest));
    }

    // ETC2_RGBA8 blocks are 16 bytes: 5x5 is 2x2 blocks.
    std::vector<uint8_t> etc(64);
    for (size_t i = 0; i < etc.size(); ++i)
        etc[i] = static_cast<uint8_t>(i);
    // Partial blocks count as whole ones: 9 pixels need three blocks across and 5 pixels two down,
    // so the destination takes 96 bytes.
    std::vector<uint8_t> wide(3 * 16 * 2, 0xCD);
    CopyBlockRows(kTexFormatETC2_RGBA8, etc.data(), 5, 5, wide.data(), 9, 5, true);
    EXPECT_EQ(std::vector<uint8_t>(wide.begin(), wide.begin() + 32), std::vector<uint8_t>(etc.begin(), etc.begin() + 32));
    EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 32, wide.begin() + 48), std::vector<uint8_t>(16, 0));
    // The second block row starts at byte 48 in the destination but at byte 32 in the source, as
    // each side steps by its own width.
    EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 48, wide.begin() + 80), std::vector<uint8_t>(etc.begin() + 32, etc.end()));
}

TEST(CompressedBlockRows, DXT1BlocksGainAnOpaqueAlphaHalf)
{
    // 8x8 DXT1 (2x2 blocks) into a destination 12 pixels wide (three 16-byte blocks per row).
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i);
    // 12 pixels are three blocks of 16 bytes, so block rows lie 48 bytes apart and two of them
    // fill the 96 bytes.
    std::vector<uint8_t> destination(96, 0xCD);
    ExpandDXT1ToOpaqueAlphaBlocks(source.data(), 8, 8, destination.data(), 12);
    for (int row = 0; row < 2; ++row)
        for (int block = 0; block < 3; ++block)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " block " << block);
            const uint8_t* to = destination.data() + row * 48 + block * 16;
            // The source has only two blocks per row. The third destination block is skipped and
            // not cleared, so it keeps the marker.
            if (block == 2)
            {
                EXPECT_EQ(std::vector<uint8_t>(to, to + 16), std::vector<uint8_t>(16, 0xCD));
                continue;
            }
            // Each 8-byte source block grows to 16: eight 0xFF bytes for the alpha half, then the
            // original block unchanged.
            EXPECT_EQ(std::vector<uint8_t>(to, to + 8), std::vector<uint8_t>(8, 0xFF));
            // Source block rows are 2 x 8 = 16 bytes apart, so row 1, block 1 reads from byte 24
            // and lands at byte 64.
            const uint8_t* from = source.data() + row * 16 + block * 8;
            EXPECT_EQ(std::vector<uint8_t>(to + 8, to + 16), std::vector<uint8_t>(from, from + 8));
        }
}
