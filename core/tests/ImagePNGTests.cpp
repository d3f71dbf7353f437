// Tests of the PNG encoder: the colour type per source format, the row order, the pixels as libpng reads them back,
// and the file writer's failures.
#include "core/ImagePNG.h"

#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
struct DecodedPNG
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;
    int bitDepth = -1;
    std::vector<uint8_t> rows; // the file's rows in file order, as stored (no transformations)
};

struct ByteCursor
{
    const uint8_t* at;
    size_t left;
};

void ReadFromCursor(png_structp png, png_bytep out, png_size_t length)
{
    ByteCursor* cursor = static_cast<ByteCursor*>(png_get_io_ptr(png));
    if (length > cursor->left)
        png_error(png, "read past the end");
    std::copy(cursor->at, cursor->at + length, out);
    cursor->at += length;
    cursor->left -= length;
}

// Reads the bytes back with libpng's own reader.
DecodedPNG ReadPNG(const uint8_t* bytes, size_t size)
{
    DecodedPNG decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ByteCursor cursor{bytes, size};
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng could not read the encoded bytes";
        return DecodedPNG{};
    }
    png_set_read_fn(png, &cursor, &ReadFromCursor);
    png_read_info(png, info);
    decoded.width = png_get_image_width(png, info);
    decoded.height = png_get_image_height(png, info);
    decoded.colourType = png_get_color_type(png, info);
    decoded.bitDepth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    decoded.rows.resize(rowBytes * decoded.height);
    for (uint32_t y = 0; y < decoded.height; ++y)
        png_read_row(png, decoded.rows.data() + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

DecodedPNG Encode(int32_t width, int32_t height, int32_t format, std::vector<uint8_t> pixels)
{
    LabeledArray<uint8_t> out;
    const PixelImageView view(width, height, GetRowBytes(width, format), format, pixels.data());
    EXPECT_TRUE(EncodeImageToPNG(view, out));
    return ReadPNG(out.Data(), out.Size());
}
} // namespace

TEST(ImagePNG, ColourTypeAndPixelsFollowTheSourceFormat)
{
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
    EXPECT_EQ(png.rows, (std::vector<uint8_t>{30, 0, 0, 20, 0, 0, 10, 0, 0}));
}

TEST(ImagePNG, RowsWithPaddingAreReadByTheirRowBytes)
{
    // A 2x2 sub-view of a 3x2 RGBA32 image: the third column stays out.
    std::vector<uint8_t> pixels = {1, 1, 1, 1, 2, 2, 2, 2, 9, 9, 9, 9, 3, 3, 3, 3, 4, 4, 4, 4, 9, 9, 9, 9};
    const PixelImageView whole(3, 2, 12, kTexFormatRGBA32, pixels.data());
    LabeledArray<uint8_t> out;
    ASSERT_TRUE(EncodeImageToPNG(whole.SubView(0, 0, 2, 2), out));
    const DecodedPNG png = ReadPNG(out.Data(), out.Size());
    EXPECT_EQ(png.rows, (std::vector<uint8_t>{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}));
}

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

    const std::string path = ::testing::TempDir() + "tavix_png_test_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(WriteImageAsPNGFile(view, path));
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    EXPECT_EQ(written, std::vector<uint8_t>(encoded.begin(), encoded.end()));

    LogCapture capture;
    EXPECT_FALSE(WriteImageAsPNGFile(view, "/nonexistent-folder/shot.png"));
    EXPECT_EQ(capture.Count("Failed to open file at path: /nonexistent-folder/shot.png"), 1);
    EXPECT_FALSE(WriteImageAsPNGFile(PixelImageView(2, 1, 8, kTexFormatDXT5, pixels.data()), path));
    EXPECT_FALSE(std::ifstream(path).good());
}
