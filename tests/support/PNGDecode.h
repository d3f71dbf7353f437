// PNGDecode: reads PNG bytes back with libpng's own reader, as any viewer would, for tests of what writes them.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedPNG
{
    uint32_t width = 0;
    uint32_t height = 0;
    int colourType = -1;
    int bitDepth = -1;
    std::vector<uint8_t> rows; // the file's rows in file order, as stored (no transformations)
};

namespace png_decode_detail
{
struct ByteCursor
{
    const uint8_t* at;
    size_t left;
};

inline void ReadFromCursor(png_structp png, png_bytep out, png_size_t length)
{
    ByteCursor* cursor = static_cast<ByteCursor*>(png_get_io_ptr(png));
    if (length > cursor->left)
        png_error(png, "read past the end");
    std::copy(cursor->at, cursor->at + length, out);
    cursor->at += length;
    cursor->left -= length;
}
} // namespace png_decode_detail

// A failure to read is a test failure and gives an empty result.
inline DecodedPNG ReadPNG(const uint8_t* bytes, size_t size)
{
    DecodedPNG decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_decode_detail::ByteCursor cursor{bytes, size};
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng could not read the encoded bytes";
        return DecodedPNG{};
    }
    png_set_read_fn(png, &cursor, &png_decode_detail::ReadFromCursor);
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
