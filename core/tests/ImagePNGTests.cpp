// Tests of the PNG encoder: the colour type per source format, the row order, the pixels as libpng reads them back,
// and the file writer's failures.
#include "core/ImagePNG.h"

#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PNGDecode.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Encodes an image whose rows have no padding and decodes it again. The encoder check is an EXPECT
// because the fatal ASSERT form can't be used in a function that returns a value.
DecodedPNG Encode(int32_t width, int32_t height, int32_t format, std::vector<uint8_t> pixels)
{
    LabeledArray<uint8_t> out;
    const PixelImageView view(width, height, GetRowBytes(width, format), format, pixels.data());
    EXPECT_TRUE(EncodeImageToPNG(view, out));
    return ReadPNG(out.Data(), out.Size());
}
} // namespace

// Layouts with alpha become RGBA files and the others RGB, both with 8 bits per channel even if
// the source packs its channels into 16 bits.
TEST(ImagePNG, ColourTypeAndPixelsFollowTheSourceFormat)
{
    // The pixels are given as bytes in memory order, while expect is in the file's R, G, B, A
    // order. For RGB565 the bytes 00 F8 form 0xF800, full red, which reads back as 0xF8 because
    // the conversion doesn't repeat the top bits.
    const struct
    {
        const char* name;
        int32_t format;
        std::vector<uint8_t> pixels; // 2x1
        int colourType;
        std::vector<uint8_t> expect;
    } cases[] = {
        {"RGBA32", kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"RGB24", kTexFormatRGB24, {1, 2, 3, 4, 5, 6}, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}},
        // The colours of the RGB24 image above, stored in BGR order.
        {"BGR24", kTexFormatBGR24, {3, 2, 1, 6, 5, 4}, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6}},
        {"RGB565", kTexFormatRGB565, {0x00, 0xF8, 0x1F, 0x00}, PNG_COLOR_TYPE_RGB, {0xF8, 0, 0, 0, 0, 0xF8}},
        {"ARGB32", kTexFormatARGB32, {4, 1, 2, 3, 8, 5, 6, 7}, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"BGRA32", kTexFormatBGRA32, {3, 2, 1, 4, 7, 6, 5, 8}, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4, 5, 6, 7, 8}},
        // The blitter's copy: an alpha-only layout has no colour channels to carry over.
        {"Alpha8", kTexFormatAlpha8, {9, 200}, PNG_COLOR_TYPE_RGB_ALPHA, {0, 0, 0, 9, 0, 0, 0, 200}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DecodedPNG png = Encode(2, 1, c.format, c.pixels);
        EXPECT_EQ(png.width, 2u);
        EXPECT_EQ(png.height, 1u);
        EXPECT_EQ(png.bitDepth, 8);
        EXPECT_EQ(png.colourType, c.colourType);
        EXPECT_EQ(png.rows, c.expect);
    }
}

TEST(ImagePNG, TheFileStartsWithTheImagesLastRow)
{
    // 1x3 RGB24, row 0 (the bottom of the picture) first in memory.
    const DecodedPNG png = Encode(1, 3, kTexFormatRGB24, {10, 0, 0, 20, 0, 0, 30, 0, 0});
    EXPECT_EQ(png.height, 3u);
    // The three rows differ in red, so this also shows that the middle row stays in place while
    // the outer two change sides.
    EXPECT_EQ(png.rows, (std::vector<uint8_t>{30, 0, 0, 20, 0, 0, 10, 0, 0}));
}

TEST(ImagePNG, RowsWithPaddingAreReadByTheirRowBytes)
{
    // A 2x2 sub-view of a 3x2 RGBA32 image: the third column stays out.
    std::vector<uint8_t> pixels = {1, 1, 1, 1, 2, 2, 2, 2, 9, 9, 9, 9, 3, 3, 3, 3, 4, 4, 4, 4, 9, 9, 9, 9};
    const PixelImageView whole(3, 2, 12, kTexFormatRGBA32, pixels.data());
    LabeledArray<uint8_t> out;
    // The sub-view is 2 pixels wide but keeps the parent's 12-byte stride. An encoder that
    // computed 8 bytes per row would take the 9s for the start of the second row.
    ASSERT_TRUE(EncodeImageToPNG(whole.SubView(0, 0, 2, 2), out));
    const DecodedPNG png = ReadPNG(out.Data(), out.Size());
    EXPECT_EQ(png.rows, (std::vector<uint8_t>{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}));
}

// The file's chunk types in order, and its image data inflated (each row is its filter byte, then the row).
struct PNGChunks
{
    std::vector<std::string> types;
    std::vector<uint8_t> inflated;
};

// Walks the file without libpng, because the filter bytes are gone once the decoder has undone
// them. Checksums are not tested here. inflatedSize must be the exact size, filter bytes included.
PNGChunks ReadChunks(const LabeledArray<uint8_t>& file, size_t inflatedSize)
{
    PNGChunks chunks;
    std::vector<uint8_t> compressed;
    // Chunks start after the 8-byte signature. Each one has 12 bytes besides its data: 4 for the
    // length, 4 for the type and 4 for the checksum.
    for (size_t at = 8; at + 12 <= file.Size();)
    {
        const uint8_t* p = file.Data() + at;
        // PNG stores lengths with the highest byte first.
        const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
        chunks.types.emplace_back(reinterpret_cast<const char*>(p + 4), 4);
        // The IDAT chunks together form a single zlib stream, so their data is joined before it is
        // inflated.
        if (chunks.types.back() == "IDAT")
            compressed.insert(compressed.end(), p + 8, p + 8 + length);
        at += 12 + length;
    }
    chunks.inflated.resize(inflatedSize);
    // uncompress reads this as the room available and writes back the number of bytes produced.
    // Data that is too long fails the call, and data that is too short shows in the size check.
    uLongf size = uLongf(inflatedSize);
    EXPECT_EQ(uncompress(chunks.inflated.data(), &size, compressed.data(), uLong(compressed.size())), Z_OK);
    EXPECT_EQ(size, inflatedSize);
    return chunks;
}

TEST(ImagePNG, FixedSettingsGiveEveryRowTheFilterAndOnlyTheImageChunks)
{
    // 3x4 RGBA32 with rows that differ, so an adaptive encoder would have reasons to choose per row.
    std::vector<uint8_t> pixels(3 * 4 * 4);
    // 37 and 251 have no common factor, so the 48 bytes all differ and a swapped or shifted row
    // can't pass for the right one.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 37 % 251);
    const PixelImageView view(3, 4, 12, kTexFormatRGBA32, pixels.data());
    const struct
    {
        PNGRowFilter filter;
        uint8_t filterByte; // the PNG format's filter type numbers
    } cases[] = {{PNGRowFilter::None, 0}, {PNGRowFilter::Sub, 1}, {PNGRowFilter::Up, 2}, {PNGRowFilter::Average, 3},
                 {PNGRowFilter::Paeth, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.filterByte));
        LabeledArray<uint8_t> out;
        ASSERT_TRUE(EncodeImageToPNG(view, out, PNGEncodeSettings{9, c.filter}));
        // One filter byte plus three 4-byte pixels, so the filter byte of row 2 is at offset 26 of
        // the inflated data.
        const size_t rowBytes = 1 + 3 * 4;
        const PNGChunks chunks = ReadChunks(out, rowBytes * 4);
        // One IDAT and no optional chunks. The exact list would fail if the encoder added metadata
        // or split the data.
        EXPECT_EQ(chunks.types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        for (size_t row = 0; row < 4; ++row)
            EXPECT_EQ(chunks.inflated[row * rowBytes], c.filterByte) << "row " << row;
        // The pixels still read back whole, last image row first.
        const DecodedPNG png = ReadPNG(out.Data(), out.Size());
        // Checked with ASSERT because the loop below forms iterators from fixed offsets, which
        // would be invalid if fewer rows came back.
        ASSERT_EQ(png.rows.size(), pixels.size());
        for (size_t row = 0; row < 4; ++row)
            EXPECT_TRUE(std::equal(png.rows.begin() + row * 12, png.rows.begin() + row * 12 + 12,
                                   pixels.begin() + (3 - row) * 12));
    }
}

// The three views are a compressed format, a width of 0 and a null pixel pointer. Each must be
// refused with the output array still empty.
TEST(ImagePNG, ViewsWithoutPixelsEncodeNothing)
{
    std::vector<uint8_t> bytes(64);
    for (const PixelImageView& view : {PixelImageView(4, 4, 8, kTexFormatDXT1, bytes.data()),
                                       PixelImageView(0, 1, 0, kTexFormatRGBA32, bytes.data()),
                                       PixelImageView(2, 2, 8, kTexFormatRGBA32, nullptr)})
    {
        LabeledArray<uint8_t> out;
        EXPECT_FALSE(EncodeImageToPNG(view, out));
        EXPECT_TRUE(out.Empty());
    }
}

TEST(ImagePNG, WriteImageAsPNGFileWritesTheEncodedBytesOrFails)
{
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    const PixelImageView view(2, 1, 8, kTexFormatRGBA32, pixels.data());
    LabeledArray<uint8_t> encoded;
    ASSERT_TRUE(EncodeImageToPNG(view, encoded));

    // The process id in the name keeps test processes running at the same time from using the same
    // file.
    const std::string path = ::testing::TempDir() + "tavix_png_test_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(WriteImageAsPNGFile(view, path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Removed before the comparison, so a failed check leaves no file behind. The last check also
    // depends on this, since it expects the path not to exist.
    std::remove(path.c_str());
    EXPECT_EQ(written, std::vector<uint8_t>(encoded.begin(), encoded.end()));

    LogCapture capture;
    EXPECT_FALSE(WriteImageAsPNGFile(view, "/nonexistent-folder/shot.png"));
    // A folder that doesn't exist makes the open fail. The message must appear once and contain
    // the path.
    EXPECT_EQ(capture.Count("Failed to open file at path: /nonexistent-folder/shot.png"), 1);
    EXPECT_FALSE(WriteImageAsPNGFile(PixelImageView(2, 1, 8, kTexFormatDXT5, pixels.data()), path));
    // A view that can't be encoded must not leave an empty file, so encoding has to succeed before
    // the file is created.
    EXPECT_FALSE(std::ifstream(path).good());
}
