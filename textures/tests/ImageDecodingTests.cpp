// Tests of image decoding into 2D textures: every PNG kind and JPEG kind to exact (or, for JPEG, near) pixels with
// row 0 at the bottom, storage kept or reinitialised, and bad or oversized files refused without touching memory
// they do not own.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "textures/ImageDecoding.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// [SECTION] Writers of test files through the libraries' own encoders

struct PNGDesc
{
    // The defaults describe a 2x2 RGB picture of 8 bits a channel, so a case sets only what
    // differs. The rows have no default and must hold height times PNGRowBytes bytes, because
    // WritePNG points the encoder straight at them.
    int width = 2;
    int height = 2;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> rows;            // as the file stores them, top row first, rows packed to whole bytes
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;    // transparency chunk of a palette image
    // Negative means no chunk, which leaves 0, black, usable as a transparent value.
    int transparentGrey = -1;             // transparency chunk of a grey image
    double gamma = 0.0;                   // gAMA chunk when above 0
};

// The encoder hands over the file in pieces, so each call appends. The vector is the pointer that
// WritePNG registered with png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, size_t size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

size_t PNGRowBytes(const PNGDesc& desc)
{
    const int channels = desc.colorType == PNG_COLOR_TYPE_RGB         ? 3
                         : desc.colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : desc.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
    // Rows start on a whole byte, so the bits are rounded up: two palette pixels of 2 bits take (2
    // * 1 * 2 + 7) / 8 = 1 byte, and one RGB pixel of 16 bits takes 6.
    return (size_t(desc.width) * channels * desc.bitDepth + 7) / 8;
}

std::vector<uint8_t> WritePNG(const PNGDesc& desc)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must be in place before the calls that
    // can fail. The caller then gets an empty vector and the test is marked as failed.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "the test PNG could not be written";
        return {};
    }
    png_set_write_fn(png, &out, &AppendToVector, nullptr);
    // The header settings come first because the palette, transparency and gamma set below are
    // interpreted by its colour type and depth, and png_write_info then writes them all ahead of
    // the pixels.
    png_set_IHDR(png, info, desc.width, desc.height, desc.bitDepth, desc.colorType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty())
        png_set_PLTE(png, info, desc.palette.data(), int(desc.palette.size()));
    // A palette image stores one alpha for each entry, from entry 0 on. The list may be shorter
    // than the palette, and the entries past its end are opaque.
    if (!desc.paletteAlpha.empty())
        png_set_tRNS(png, info, desc.paletteAlpha.data(), int(desc.paletteAlpha.size()), nullptr);
    if (desc.transparentGrey >= 0)
    {
        // A grey image has no list of alphas but one grey value that counts as transparent, given
        // at the image's own bit depth.
        png_color_16 grey{};
        grey.gray = png_uint_16(desc.transparentGrey);
        png_set_tRNS(png, info, nullptr, 0, &grey);
    }
    if (desc.gamma > 0.0)
        png_set_gAMA(png, info, desc.gamma);
    png_write_info(png, info);
    const size_t rowBytes = PNGRowBytes(desc);
    std::vector<png_bytep> rows(desc.height);
    // A copy, because the encoder takes non-const row pointers and the description is const.
    std::vector<uint8_t> data = desc.rows;
    for (int y = 0; y < desc.height; ++y)
        rows[y] = data.data() + size_t(y) * rowBytes;
    // Takes whole rows for interlaced pictures too and runs the interlace passes itself, so the
    // rows need no special order.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct JPEGDesc
{
    int width = 16;
    int height = 16;
    int components = 3;
    // Must fit the number of components: RGB goes with 3, greyscale with 1 and CMYK with 4.
    J_COLOR_SPACE space = JCS_RGB;
    bool progressive = false;
    std::vector<uint8_t> pixels;  // top row first
};

std::vector<uint8_t> WriteJPEG(const JPEGDesc& desc)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be set before jpeg_create_compress, which may already report
    // through it. The standard handler ends the process on a fatal error, so a broken description
    // stops the test run instead of returning.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0 makes the library allocate the memory and grow it as
    // needed. Both variables hold their final values only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = desc.width;
    info.image_height = desc.height;
    info.input_components = desc.components;
    info.in_color_space = desc.space;
    // Chooses the file's components from in_color_space, so the space must be set before it. The
    // quality, sampling and progressive settings must follow it, or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // No chroma subsampling, so flat 8x8 blocks come back within a step or two.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (desc.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    // jpeg_write_scanlines moves next_scanline on, which is what ends the loop. Each row is copied
    // first because the library wants a non-const pointer.
    while (info.next_scanline < info.image_height)
    {
        row.assign(desc.pixels.begin() + size_t(info.next_scanline) * desc.width * desc.components,
                   desc.pixels.begin() + size_t(info.next_scanline + 1) * desc.width * desc.components);
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    // The library allocated this buffer with malloc and jpeg_destroy_compress does not release it.
    // The bytes have to be copied out before this.
    free(buffer);
    return out;
}

// A 16x16 picture: its top 8 rows one colour, its bottom 8 rows another.
JPEGDesc TwoBandJPEG(int components, J_COLOR_SPACE space, const std::vector<uint8_t>& top,
                     const std::vector<uint8_t>& bottom, bool progressive)
{
    // The default 16x16 size is kept, and the colours must have as many values as there are
    // components. The change at row 8 falls on the edge of the 8x8 blocks, so no block mixes the
    // two colours and each comes back nearly exact.
    JPEGDesc desc;
    desc.components = components;
    desc.space = space;
    desc.progressive = progressive;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            desc.pixels.insert(desc.pixels.end(), (y < 8 ? top : bottom).begin(), (y < 8 ? top : bottom).end());
    return desc;
}

// A PNG chunk with its length and checksum, for headers the encoder would refuse to write.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // PNG numbers are stored with the high byte first: 300 becomes 0, 0, 1, 44.
    auto word = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(v >> shift));
    };
    word(uint32_t(data.size()));
    // The checksum covers the chunk's type and data but not its length, so its start is noted
    // after the length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    word(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Makes a file whose checksums are right and whose size claim is the only thing that varies. The
// whole file is 66 bytes for any width and height, so a large claim cannot be backed by its data.
std::vector<uint8_t> PNGWithHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.push_back(uint8_t(v >> shift));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    AppendChunk(out, "IHDR", header);
    AppendChunk(out, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    AppendChunk(out, "IEND", {});
    return out;
}

// The JPEG with the sides in its frame header replaced.
std::vector<uint8_t> WithJPEGSides(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height)
{
    // Starts behind the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. After the marker come two bytes of length and one of precision, then the
    // height at offset 5 and the width at offset 7. The bound keeps offset 8 inside the file.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    // The bytes come back unchanged in this case, and the recorded failure keeps the test from
    // passing with them.
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The placeholder as stored, row 0 (the bottom of the picture) first.
std::vector<uint8_t> PlaceholderBytes()
{
    // Listed in storage order, so the figure reads upside down here: the last string is the top
    // row of the picture. R is pure red and a dot is white, which makes 8 * 8 * 3 = 192 bytes.
    const char* rows[8] = {"...RR...", "...RR...", "........", "...RR...",
                           "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};
    std::vector<uint8_t> bytes;
    for (const char* row : rows)
        for (int x = 0; x < 8; ++x)
            bytes.insert(bytes.end(), {255, uint8_t(row[x] == 'R' ? 0 : 255), uint8_t(row[x] == 'R' ? 0 : 255)});
    return bytes;
}

std::vector<uint8_t> TextureBytes(const Texture2D& texture)
{
    // Takes the whole storage, with any smaller levels, so comparing it also catches a wrong size
    // or extra mips. Level0Bytes stops after the full-size level.
    return std::vector<uint8_t>(texture.GetRawImageData(), texture.GetRawImageData() + texture.GetRawImageDataSize());
}

std::vector<uint8_t> Level0Bytes(const Texture2D& texture)
{
    const size_t size = size_t(texture.GetPixelWidth()) * texture.GetPixelHeight() *
                        GetBytesPerPixel(texture.GetTextureFormat());
    return std::vector<uint8_t>(texture.GetRawImageData(), texture.GetRawImageData() + size);
}

// An interlaced 5x5 RGBA picture with a distinct value in every byte, and the ARGB texture it becomes.
void InterlacedCase(PNGDesc& desc, std::vector<uint8_t>& expected)
{
    // Five is the smallest side at which all seven interlace passes hold pixels: the second starts
    // at column 4 and the third at row 4.
    desc.width = 5;
    desc.height = 5;
    desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    desc.interlaced = true;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            desc.rows.insert(desc.rows.end(), {uint8_t(x * 40), uint8_t(y * 40), uint8_t(x + 10 * y), uint8_t(100 + x)});
    expected.clear();
    for (int textureRow = 0; textureRow < 5; ++textureRow)
        for (int x = 0; x < 5; ++x)
        {
            // Flips the rows and moves alpha to the front. For texture row 0 and x 2 this is
            // picture row 4, byte 88, and the RGBA pixel (80, 160, 42, 102) becomes 102, 80, 160,
            // 42.
            const uint8_t* p = desc.rows.data() + (size_t(4 - textureRow) * 5 + x) * 4;
            expected.insert(expected.end(), {p[3], p[0], p[1], p[2]});
        }
}
} // namespace

TEST_F(TextureTest, EveryPNGKindDecodesToARGBWithTheBottomRowFirst)
{
    struct Case
    {
        const char* name;
        PNGDesc desc;
        std::vector<uint8_t> expected;  // ARGB, texture row 0 (the picture's bottom row) first
    };
    std::vector<Case> cases;
    {
        Case c{"RGB 8-bit", {}, {}};
        c.desc.rows = {10, 20, 30, 40, 50, 60, /* bottom */ 70, 80, 90, 100, 110, 120};
        // The file has no alpha, so each pixel gets 255 in front.
        c.expected = {255, 70, 80, 90, 255, 100, 110, 120, /* top */ 255, 10, 20, 30, 255, 40, 50, 60};
        cases.push_back(c);
    }
    {
        Case c{"RGBA 8-bit", {}, {}};
        c.desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        c.desc.rows = {1, 2, 3, 4, 5, 6, 7, 8, /* bottom */ 9, 10, 11, 12, 13, 14, 15, 16};
        c.expected = {12, 9, 10, 11, 16, 13, 14, 15, /* top */ 4, 1, 2, 3, 8, 5, 6, 7};
        cases.push_back(c);
    }
    {
        Case c{"palette 2-bit with transparency", {}, {}};
        c.desc.colorType = PNG_COLOR_TYPE_PALETTE;
        c.desc.bitDepth = 2;
        c.desc.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
        c.desc.paletteAlpha = {0, 128};
        // Two bits a pixel from the high end: 0x10 is 00 01, entries 0 and 1, and 0xB0 is 10 11,
        // entries 2 and 3. Entries 0 and 1 take their alphas 0 and 128 from the list, and entry 0
        // keeps its red although it is fully transparent.
        c.desc.rows = {0x10, /* bottom: entries 2, 3 */ 0xB0};
        c.expected = {255, 0, 0, 255, 255, 9, 9, 9, /* top: entries 0, 1 */ 0, 255, 0, 0, 128, 0, 255, 0};
        cases.push_back(c);
    }
    {
        Case c{"grey 1-bit", {}, {}};
        c.desc.colorType = PNG_COLOR_TYPE_GRAY;
        c.desc.bitDepth = 1;
        // The leftmost pixel is the highest bit: 0x80 is white then black and 0x40 black then
        // white. A set bit must widen to 255, not stay 1.
        c.desc.rows = {0x80, /* bottom */ 0x40};
        c.expected = {255, 0, 0, 0, 255, 255, 255, 255, /* top */ 255, 255, 255, 255, 255, 0, 0, 0};
        cases.push_back(c);
    }
    {
        Case c{"grey 16-bit with a transparent value", {}, {}};
        c.desc.colorType = PNG_COLOR_TYPE_GRAY;
        c.desc.bitDepth = 16;
        c.desc.transparentGrey = 0xABCD;
        // Each 16-bit value is cut to its high byte, so 0x1234 gives 0x12. Both pixels equal to
        // 0xABCD get alpha 0, while the black one stays opaque.
        c.desc.rows = {0x12, 0x34, 0xAB, 0xCD, /* bottom */ 0xAB, 0xCD, 0x00, 0x00};
        c.expected = {0, 0xAB, 0xAB, 0xAB, 255, 0, 0, 0, /* top */ 255, 0x12, 0x12, 0x12, 0, 0xAB, 0xAB, 0xAB};
        cases.push_back(c);
    }
    {
        Case c{"grey with alpha 8-bit", {}, {}};
        c.desc.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.desc.rows = {50, 200, 60, 0, /* bottom */ 70, 255, 80, 10};
        c.expected = {255, 70, 70, 70, 10, 80, 80, 80, /* top */ 200, 50, 50, 50, 0, 60, 60, 60};
        cases.push_back(c);
    }
    {
        Case c{"RGB 16-bit", {}, {}};
        c.desc.width = 1;
        c.desc.height = 1;
        c.desc.bitDepth = 16;
        // The high bytes 0x11, 0x33 and 0x55 are kept and the low ones dropped. Mixing up the byte
        // order would give 0x22, 0x44 and 0x66.
        c.desc.rows = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
        c.expected = {255, 0x11, 0x33, 0x55};
        cases.push_back(c);
    }
    {
        Case c{"interlaced RGBA 5x5", {}, {}};
        InterlacedCase(c.desc, c.expected);
        cases.push_back(c);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = WritePNG(c.desc);
        Texture2D* texture = NewTexture2D();
        ASSERT_TRUE(DecodePNGIntoTexture(*texture, file.data(), file.size()));
        EXPECT_EQ(texture->GetPixelWidth(), c.desc.width);
        EXPECT_EQ(texture->GetPixelHeight(), c.desc.height);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
        EXPECT_EQ(TextureBytes(*texture), c.expected);
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, PNGGammaChunkCorrectsTowardsScreenGamma)
{
    PNGDesc desc;
    desc.width = 3;
    desc.height = 1;
    // A file gamma of about 0.4545. With a single row the flip plays no part, so the three pixels
    // stay in file order.
    desc.gamma = 1.0 / 2.2;
    desc.rows = {0, 0, 0, 128, 128, 128, 255, 255, 255};
    const std::vector<uint8_t> file = WritePNG(desc);
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(DecodePNGIntoTexture(*texture, file.data(), file.size()));
    const uint8_t* argb = texture->GetRawImageData();
    // 255 * (v / 255) ^ (1 / (2.0 * 0.4545)): 0 and 255 stay, 128 falls to about 119.
    EXPECT_EQ(argb[1], 0);
    // Byte 0 of each ARGB pixel is alpha, so byte 5 is the red of the second pixel. 128 / 255 is
    // 0.502, and raised to the power 1.1 it is about 0.4685, or 119.5 of 255.
    EXPECT_NEAR(argb[5], 119, 1);
    EXPECT_EQ(argb[9], 255);
}

TEST_F(TextureTest, EveryJPEGKindDecodesToRGBWithTheBottomRowFirst)
{
    struct Case
    {
        const char* name;
        JPEGDesc desc;
        // One colour for each half instead of full pixels, since JPEG is lossy and the comparison
        // allows 3 steps. The grey case expects its single value repeated in all three channels.
        std::vector<uint8_t> top;     // expected RGB of the picture's top half
        std::vector<uint8_t> bottom;
    };
    const Case cases[] = {
        {"baseline colour", TwoBandJPEG(3, JCS_RGB, {200, 30, 40}, {20, 60, 220}, false), {200, 30, 40}, {20, 60, 220}},
        {"progressive colour", TwoBandJPEG(3, JCS_RGB, {200, 30, 40}, {20, 60, 220}, true), {200, 30, 40},
         {20, 60, 220}},
        {"grey", TwoBandJPEG(1, JCS_GRAYSCALE, {200}, {50}, false), {200, 200, 200}, {50, 50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = WriteJPEG(c.desc);
        Texture2D* texture = NewTexture2D();
        ASSERT_TRUE(DecodeJPEGIntoTexture(*texture, file.data(), file.size()));
        ASSERT_EQ(texture->GetPixelWidth(), 16);
        ASSERT_EQ(texture->GetPixelHeight(), 16);
        ASSERT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        const uint8_t* rgb = texture->GetRawImageData();
        for (int row = 0; row < 16; ++row)
            for (int x = 0; x < 16; ++x)
                for (int channel = 0; channel < 3; ++channel)
                {
                    // Texture row 0 is the bottom of the picture, so rows 0 to 7 must show the
                    // bottom colour.
                    const uint8_t expected = (row < 8 ? c.bottom : c.top)[channel];
                    ASSERT_NEAR(rgb[(row * 16 + x) * 3 + channel], expected, 3)
                        << "row " << row << " x " << x << " channel " << channel;
                }
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, JPEGCutShortStillLoadsWhatItHas)
{
    const std::vector<uint8_t> whole = WriteJPEG(TwoBandJPEG(3, JCS_RGB, {200, 30, 40}, {20, 60, 220}, false));
    // Without its end marker and the last bytes of its scan.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 6);
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(DecodeJPEGIntoTexture(*texture, cut.data(), cut.size()));
    EXPECT_EQ(texture->GetPixelWidth(), 16);
    EXPECT_EQ(texture->GetPixelHeight(), 16);
    // The picture's first row, decoded before the data ran out, is the texture's last.
    const uint8_t* topLeft = texture->GetRawImageData() + 15 * 16 * 3;
    // Row 15 starts at byte 15 * 16 * 3 = 720 and carries the colour of the picture's top half.
    EXPECT_NEAR(topLeft[0], 200, 3);
    EXPECT_NEAR(topLeft[1], 30, 3);
    EXPECT_NEAR(topLeft[2], 40, 3);
}

TEST_F(TextureTest, JPEGCutBeforeItsLastRowOfBlocksGivesThePlaceholder)
{
    // 16 x 160 in 8x8 blocks: twenty rows of blocks, top half reddish, bottom half bluish, with a fine pattern so
    // that the scan's data, not the tables, makes up most of the file.
    auto tall = [](bool progressive) {
        JPEGDesc desc;
        desc.height = 160;
        desc.progressive = progressive;
        for (int y = 0; y < desc.height; ++y)
            for (int x = 0; x < desc.width; ++x)
            {
                // Lies between 0 and 4, so the largest channel is 220 + 4 and nothing wraps. The
                // pixel at x 1, y 0 gets 7 mod 5 = 2.
                const uint8_t grain = uint8_t((x * 7 + y * 13) % 5);
                desc.pixels.insert(desc.pixels.end(), {uint8_t((y < 80 ? 200 : 20) + grain), uint8_t(30 + grain),
                                                       uint8_t((y < 80 ? 40 : 220) + grain)});
            }
        return WriteJPEG(desc);
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> whole;
        size_t keptBytes;  // 0: all of it
    };
    const std::vector<uint8_t> baseline = tall(false);
    const std::vector<uint8_t> progressive = tall(true);
    // Three bytes into the first scan's data: a progressive file cut between scans is a whole picture of less
    // detail, but one cut inside its first scan has rows of nothing.
    size_t firstScanData = 0;
    // Finds the first scan header and skips it. Its two-byte length counts itself but not the
    // marker, so the data starts at i + 2 + length. The search ends once a position is found,
    // because a progressive file has several scans.
    for (size_t i = 2; i + 3 < progressive.size() && firstScanData == 0; ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xDA)
            firstScanData = i + 2 + (size_t(progressive[i + 2]) << 8 | progressive[i + 3]);
    ASSERT_NE(firstScanData, 0u);
    const Case cases[] = {
        {"baseline cut in half", baseline, baseline.size() / 2},
        {"baseline cut a tenth from its end", baseline, baseline.size() - baseline.size() / 10},
        {"progressive cut inside its first scan", progressive, firstScanData + 3},
        // A header claiming 640 x 160: the data, whole, covers two of the claimed picture's 80 blocks a row.
        {"baseline claiming a wider picture", WithJPEGSides(baseline, 640, 160), 0},
    };
    const std::vector<uint8_t> placeholder = PlaceholderBytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> cut(c.whole.begin(), c.whole.begin() + (c.keptBytes != 0 ? c.keptBytes : c.whole.size()));
        Texture2D* texture = NewTexture2D();
        // The decoder alone only reports failure. LoadImageFromMemory reports it too and then
        // fills the texture with the placeholder, which the two checks below look for.
        EXPECT_FALSE(DecodeJPEGIntoTexture(*texture, cut.data(), cut.size()));
        EXPECT_FALSE(LoadImageFromMemory(*texture, cut.data(), cut.size(), false, false));
        EXPECT_EQ(texture->GetPixelWidth(), 8);
        EXPECT_EQ(TextureBytes(*texture), placeholder);
        DeleteObjectNow(texture);
    }
    // Without only its end marker the picture is whole, and loads.
    const std::vector<uint8_t> noEnd(baseline.begin(), baseline.end() - 2);
    Texture2D* texture = NewTexture2D();
    EXPECT_TRUE(LoadImageFromMemory(*texture, noEnd.data(), noEnd.size(), false, false));
    // The placeholder is 8 high, so 160 shows that the real picture was loaded.
    EXPECT_EQ(texture->GetPixelHeight(), 160);
    const uint8_t* bottomLeft = texture->GetRawImageData();
    // The picture's last row (159) at x 0: grain (159 x 13) mod 5 = 2.
    EXPECT_NEAR(bottomLeft[0], 22, 4);
    EXPECT_NEAR(bottomLeft[2], 222, 4);
    DeleteObjectNow(texture);
}

TEST_F(TextureTest, PicturesLargerThanTheirBytesCanHoldAreRefusedBeforeAnythingIsSized)
{
    const std::vector<uint8_t> jpeg = WriteJPEG(TwoBandJPEG(3, JCS_RGB, {1, 2, 3}, {4, 5, 6}, false));
    // Flat pictures compress about as far as the formats allow; they must still decode.
    PNGDesc flatGrey;
    // 2,100,000 equal pixels shrink to a very small file. A decoder that refuses pictures by
    // comparing their size with their bytes must set its limit beyond what deflate can really
    // reach, or this valid file would be lost.
    flatGrey.width = 1500;
    flatGrey.height = 1400;
    flatGrey.colorType = PNG_COLOR_TYPE_GRAY;
    flatGrey.rows.assign(size_t(1500) * 1400, 90);
    JPEGDesc flatJPEG;
    // The JPEG counterpart: 128 x 128 = 16,384 blocks, each of which costs very few bits because
    // all have the same grey.
    flatJPEG.width = flatJPEG.height = 1024;
    flatJPEG.components = 1;
    flatJPEG.space = JCS_GRAYSCALE;
    flatJPEG.pixels.assign(size_t(1024) * 1024, 90);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Points at one of the decoders instead of LoadImageFromMemory, which would overwrite the
        // texture with its placeholder and hide whether the decoder had touched it.
        bool (*decode)(Texture2D&, const uint8_t*, size_t);
        bool decodes;
    };
    const Case cases[] = {
        // Header, one tiny data chunk, end: under 100 bytes.
        {"PNG 9999x9999", PNGWithHeaderOnly(9999, 9999), &DecodePNGIntoTexture, false},
        {"PNG 300x200", PNGWithHeaderOnly(300, 200), &DecodePNGIntoTexture, false},
        {"JPEG 9999x9999", WithJPEGSides(jpeg, 9999, 9999), &DecodeJPEGIntoTexture, false},
        {"JPEG 2000x200", WithJPEGSides(jpeg, 2000, 200), &DecodeJPEGIntoTexture, false},
        {"flat grey PNG 1500x1400", WritePNG(flatGrey), &DecodePNGIntoTexture, true},
        {"flat grey JPEG 1024x1024", WriteJPEG(flatJPEG), &DecodeJPEGIntoTexture, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture2D();
        ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatARGB32, 0, 1, 0));
        // A known pattern in the old 4x4 storage shows whether a refused decode resized the
        // texture or wrote to it before giving up.
        memset(texture->GetRawImageData(), 0x5A, texture->GetRawImageDataSize());
        const std::vector<uint8_t> before = TextureBytes(*texture);
        EXPECT_EQ(c.decode(*texture, c.bytes.data(), c.bytes.size()), c.decodes) << c.bytes.size() << " bytes";
        if (!c.decodes)
        {
            EXPECT_EQ(texture->GetPixelWidth(), 4);
            EXPECT_EQ(TextureBytes(*texture), before);
        }
        else  // the red channel: ARGB's second byte, RGB's first
            EXPECT_NEAR(texture->GetRawImageData()[texture->GetTextureFormat() == kTexFormatARGB32 ? 1 : 0], 90, 2);
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, LoadingAnImageKeepsOrReinitialisesStorageAndRebuildsMips)
{
    auto flatPNG = [](int side, std::vector<uint8_t> rgba) {
        PNGDesc desc;
        desc.width = desc.height = side;
        desc.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        for (int i = 0; i < side * side; ++i)
            desc.rows.insert(desc.rows.end(), rgba.begin(), rgba.end());
        return WritePNG(desc);
    };
    Texture2D* texture = NewTexture2D();
    // A 64x64 chain has seven levels, 64 down to 1, so level 6 read below is the single last
    // pixel.
    ASSERT_TRUE(texture->Reinitialize(64, 64, kTexFormatARGB32, kTextureMipChain, 1, 0));
    const uint8_t* storage = texture->GetRawImageData();

    // Same size and format: the pixels go into the storage there is, and every level is rebuilt from them.
    const std::vector<uint8_t> same = flatPNG(64, {10, 20, 30, 40});
    EXPECT_TRUE(LoadImageFromMemory(*texture, same.data(), same.size(), false, false));
    // The same address shows that the storage was reused and not allocated anew with equal
    // contents.
    EXPECT_EQ(texture->GetRawImageData(), storage);
    PixelImageView smallest;
    // A flat picture averages to itself on each level, so the last pixel must match exactly: RGBA
    // 10, 20, 30, 40 is stored as ARGB 40, 10, 20, 30. An old level left in place would not match.
    ASSERT_TRUE(texture->GetImageReference(smallest, 0, 6));
    EXPECT_EQ(std::vector<uint8_t>(smallest.GetPixels(), smallest.GetPixels() + 4),
              (std::vector<uint8_t>{40, 10, 20, 30}));

    // A smaller picture: 32x32, still with mips, every level rebuilt.
    const std::vector<uint8_t> smaller = flatPNG(32, {1, 2, 3, 4});
    EXPECT_TRUE(LoadImageFromMemory(*texture, smaller.data(), smaller.size(), false, false));
    EXPECT_EQ(texture->GetPixelWidth(), 32);
    EXPECT_EQ(texture->GetPixelHeight(), 32);
    EXPECT_TRUE(texture->HasMips());
    EXPECT_EQ(texture->DataMipCount(), 6);
    // Fetched again because the earlier view was taken from the 64x64 chain. At 32x32 there are
    // six levels, and the single pixel is now level 5.
    ASSERT_TRUE(texture->GetImageReference(smallest, 0, 5));
    EXPECT_EQ(std::vector<uint8_t>(smallest.GetPixels(), smallest.GetPixels() + 4),
              (std::vector<uint8_t>{4, 1, 2, 3}));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_TRUE(texture->IsReadable());

    // A JPEG makes it RGB24; made no longer readable, the upload takes the CPU pixels.
    const std::vector<uint8_t> jpeg = WriteJPEG(TwoBandJPEG(1, JCS_GRAYSCALE, {90}, {90}, false));
    // The last argument is what gives up readability. Afterwards the pixels can no longer be
    // compared, so the checks below look at the format and the state flags.
    EXPECT_TRUE(LoadImageFromMemory(*texture, jpeg.data(), jpeg.size(), false, true));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    EXPECT_TRUE(texture->HasMips());
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_TRUE(texture->IsGpuOnly());
    EXPECT_TRUE(texture->IsUploaded());
}

TEST_F(TextureTest, UndecodableBytesGiveThePlaceholderAndFalse)
{
    const std::vector<uint8_t> png = WritePNG([] {
        PNGDesc desc;
        desc.width = desc.height = 8;
        desc.rows.assign(8 * 8 * 3, 77);
        return desc;
    }());
    std::vector<uint8_t> badChecksum = png;
    // The signature takes 8 bytes, the chunk's length and type 8 and its data 13, so the checksum
    // starts at byte 29. Changing one bit there leaves the width, height and format intact.
    badChecksum[29] ^= 0x01;  // inside the header chunk's checksum
    std::vector<uint8_t> badData = png;
    // The header chunk ends at byte 33 and the next chunk's length and type take 8 more, so its
    // data starts at 41.
    for (size_t i = 41; i < 51 && i < badData.size(); ++i)  // inside the compressed data
        badData[i] ^= 0xA5;
    const std::vector<uint8_t> jpeg = WriteJPEG(TwoBandJPEG(3, JCS_RGB, {1, 2, 3}, {4, 5, 6}, false));
    std::vector<uint8_t> cmyk(16 * 16 * 4, 100);
    JPEGDesc cmykDesc;
    cmykDesc.components = 4;
    cmykDesc.space = JCS_CMYK;
    cmykDesc.pixels = cmyk;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Cutting 20 bytes from the PNG's end removes the 12-byte end chunk, the data chunk's checksum
    // and the last 4 bytes of its data. Cutting it to 20 bytes leaves the width but not the
    // height.
    const Case cases[] = {
        {"no bytes", {}},
        {"three bytes", {1, 2, 3}},
        {"PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"PNG cut inside its header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
        {"PNG cut inside its data", std::vector<uint8_t>(png.begin(), png.begin() + png.size() - 20)},
        {"PNG with a wrong checksum", badChecksum},
        {"PNG with damaged data", badData},
        {"JPEG cut after its start marker", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4)},
        {"CMYK JPEG", WriteJPEG(cmykDesc)},
        {"PNG header of 20000x20000", PNGWithHeaderOnly(20000, 20000)},
        {"PNG header 2^31-1 wide", PNGWithHeaderOnly(0x7FFFFFFF, 1)},
        {"JPEG header of 20000x20000", WithJPEGSides(jpeg, 20000, 20000)},
    };
    const std::vector<uint8_t> placeholder = PlaceholderBytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture2D();
        // The case without bytes passes an explicit null pointer and size 0, as an empty vector's
        // data() need not be null.
        EXPECT_FALSE(LoadImageFromMemory(*texture, c.bytes.empty() ? nullptr : c.bytes.data(), c.bytes.size(),
                                         false, false));
        EXPECT_EQ(texture->GetPixelWidth(), 8);
        EXPECT_EQ(texture->GetPixelHeight(), 8);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
        EXPECT_EQ(TextureBytes(*texture), placeholder);
        // A failed load still leaves something to draw: the placeholder is sent to the device like
        // a decoded picture.
        EXPECT_TRUE(texture->IsUploaded());
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, OversizedHeadersLeaveTheTextureUntouched)
{
    const std::vector<uint8_t> jpeg = WriteJPEG(TwoBandJPEG(3, JCS_RGB, {1, 2, 3}, {4, 5, 6}, false));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (*decode)(Texture2D&, const uint8_t*, size_t);
    };
    // Besides squares, the cases have one long and one short side. At 2^31 - 1 pixels, a row of
    // 4-byte pixels needs more than 32 bits, so size arithmetic done in 32 bits would wrap to a
    // small number.
    const Case cases[] = {
        {"PNG 20000x20000", PNGWithHeaderOnly(20000, 20000), &DecodePNGIntoTexture},
        {"PNG 10001x1", PNGWithHeaderOnly(10001, 1), &DecodePNGIntoTexture},
        {"PNG 2^31-1 wide", PNGWithHeaderOnly(0x7FFFFFFF, 1), &DecodePNGIntoTexture},
        {"JPEG 20000x20000", WithJPEGSides(jpeg, 20000, 20000), &DecodeJPEGIntoTexture},
        {"JPEG 10001x16", WithJPEGSides(jpeg, 10001, 16), &DecodeJPEGIntoTexture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = NewTexture2D();
        ASSERT_TRUE(texture->Reinitialize(4, 4, kTexFormatARGB32, 0, 1, 0));
        memset(texture->GetRawImageData(), 0x5A, texture->GetRawImageDataSize());
        const std::vector<uint8_t> before = TextureBytes(*texture);
        // The decoder is called directly, since the placeholder from LoadImageFromMemory would
        // replace the pattern and the 4x4 size checked below.
        EXPECT_FALSE(c.decode(*texture, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(texture->GetPixelWidth(), 4);
        EXPECT_EQ(texture->GetPixelHeight(), 4);
        EXPECT_EQ(TextureBytes(*texture), before);
        DeleteObjectNow(texture);
    }
}

TEST_F(TextureTest, DecodingIntoATextureOfTheSameSizeAndFormatKeepsItsStorage)
{
    const std::vector<uint8_t> jpeg = WriteJPEG(TwoBandJPEG(3, JCS_RGB, {200, 30, 40}, {20, 60, 220}, false));
    Texture2D* texture = NewTexture2D();
    ASSERT_TRUE(texture->Reinitialize(16, 16, kTexFormatRGB24, 0, 1, 0));
    const uint8_t* storage = texture->GetRawImageData();
    ASSERT_TRUE(DecodeJPEGIntoTexture(*texture, jpeg.data(), jpeg.size()));
    EXPECT_EQ(texture->GetRawImageData(), storage);
    // The first byte is red in the bottom row, 20 in the bottom colour, so the kept storage does
    // hold the new picture and not its old bytes.
    EXPECT_NEAR(Level0Bytes(*texture)[0], 20, 3);

    // Another format of the same size is reinitialised, not overwritten in its old layout.
    ASSERT_TRUE(texture->Reinitialize(16, 16, kTexFormatAlpha8, 0, 1, 0));
    ASSERT_TRUE(DecodeJPEGIntoTexture(*texture, jpeg.data(), jpeg.size()));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGB24);
    // The Alpha8 storage had 256 bytes and the RGB picture needs 768. Comparing only width and
    // height before reuse would have written past its end.
    EXPECT_EQ(texture->GetRawImageDataSize(), 16u * 16u * 3u);
}
