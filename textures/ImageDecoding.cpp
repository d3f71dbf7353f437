// ImageDecoding: libjpeg over a memory source and libpng over a memory cursor, both writing straight into the
// texture's level 0 with the picture's top row last.
#include "textures/ImageDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "core/CheckedSize.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "textures/Texture2D.h"

namespace
{
// [SECTION] Texture storage

bool SideInRange(uint64_t side)
{
    return side >= 1 && side <= uint64_t(kMaxDecodedImageSide);
}

// The sides a header declares are only believed when the file's bytes could hold that many pixels: anything
// larger is a damaged or hostile header, refused before the texture is sized for it (a 100-byte file must not
// cost the memory and time of a 10000x10000 picture).
//   PNG: deflate turns one byte into at most 1032 (a 258-byte match in two one-bit codes), and the compressed
//   stream lies inside the file, so the file's pixel bits cannot exceed 1032 x 8 x its size.
//   JPEG: every 8x8 block of every component starts with a DC difference of at least one bit, so the file holds
//   at least one bit per block. Arithmetic coding could in theory go below that; such a picture is refused too.
constexpr uint64_t kMaxDeflateExpansion = 1032;

bool PNGBytesCanHold(uint64_t width, uint64_t height, uint64_t bitsPerPixel, size_t fileBytes)
{
    return SaturatedProduct(width, height, bitsPerPixel) <= SaturatedProduct(fileBytes, 8, kMaxDeflateExpansion);
}

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Also refuses sampling factors outside 1..4, which would make the block count meaningless.
bool JPEGBytesCanHold(const jpeg_decompress_struct& info, size_t fileBytes)
{
    const uint64_t maxH = uint64_t(info.max_h_samp_factor);
    const uint64_t maxV = uint64_t(info.max_v_samp_factor);
    if (maxH < 1 || maxH > 4 || maxV < 1 || maxV > 4)
        return false;
    uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        blocks += CeilDiv(uint64_t(info.image_width) * uint64_t(component.h_samp_factor), 8 * maxH) *
                  CeilDiv(uint64_t(info.image_height) * uint64_t(component.v_samp_factor), 8 * maxV);
    }
    return blocks <= uint64_t(fileBytes) * 8;
}

// Level 0 of image 0 as a view of exactly width x height pixels of the format: the texture is reinitialised when
// its size or format differs (keeping its mip setting) or it holds no pixels. False, writing nothing, when that
// fails or the view is not what the rows need.
bool PrepareTargetImage(Texture2D& texture, int32_t width, int32_t height, int32_t format, PixelImageView& outView)
{
    const bool reuse = texture.GetPixelWidth() == width && texture.GetPixelHeight() == height &&
                       texture.GetTextureFormat() == format && texture.GetRawImageDataSize() != 0;
    if (!reuse && !texture.Reinitialize(width, height, format, texture.HasMips() ? kTextureMipChain : 0, 1, 0))
        return false;
    if (!texture.GetImageReference(outView, 0, 0))
        return false;
    return outView.GetWidth() == width && outView.GetHeight() == height && outView.GetFormat() == format &&
           outView.GetRowBytes() >= width * GetBytesPerPixel(format);
}

// Texture row of a picture row: files start at the top, textures at the bottom.
uint8_t* TextureRowOfPictureRow(const PixelImageView& view, int32_t pictureRow)
{
    return view.GetPixels() + size_t(view.GetHeight() - 1 - pictureRow) * size_t(view.GetRowBytes());
}

// [SECTION] JPEG

struct JPEGErrorManager
{
    jpeg_error_mgr base; // first: the library hands back a pointer to it
    jmp_buf jump;
};

void JPEGErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<JPEGErrorManager*>(info->err)->jump, 1);
}

// A scan's data may end early in its last row of blocks (a missing end marker or last few bytes): what there is
// gets decoded. Ending before that is a truncated file, or a header claiming more than the data holds: an error, so
// it never becomes a texture of filler at the declared size and the decoder's work stops with the bytes there are.
// Before the first scan (no rows yet) the library's own handling applies.
void RefuseEarlyEndOfScan(j_decompress_ptr info)
{
    if (info->input_iMCU_row + 1 < info->total_iMCU_rows)
        ERREXIT(info, JERR_INPUT_EOF);
}

// Warnings are not printed; the one that says a scan's data ended at a marker is an error unless that happened in
// the scan's last row of blocks.
void JPEGEmitMessage(j_common_ptr info, int level)
{
    if (level == -1 && info->err->msg_code == JWRN_HIT_MARKER && info->is_decompressor)
        RefuseEarlyEndOfScan(reinterpret_cast<j_decompress_ptr>(info));
}

constexpr uint8_t kStartOfImageCode = 0xD8;
const JOCTET kEndOfImageMarker[2] = {0xFF, JPEG_EOI};

void JPEGInitSource(j_decompress_ptr) {}

void JPEGTermSource(j_decompress_ptr) {}

// The data ended: an error but in a scan's last row of blocks (RefuseEarlyEndOfScan), else an end marker is
// supplied, as if the file ended there.
boolean JPEGFillInputBuffer(j_decompress_ptr info)
{
    RefuseEarlyEndOfScan(info);
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEndOfImageMarker;
    info->src->bytes_in_buffer = sizeof(kEndOfImageMarker);
    return TRUE;
}

void JPEGSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    if (static_cast<unsigned long>(count) <= source->bytes_in_buffer)
    {
        source->next_input_byte += count;
        source->bytes_in_buffer -= static_cast<size_t>(count);
        return;
    }
    // The rest is skipped over supplied end markers, two bytes each; worked out at once, so a huge count from a
    // damaged segment length costs no loop.
    const unsigned long remainder = static_cast<unsigned long>(count) - source->bytes_in_buffer;
    JPEGFillInputBuffer(info);
    const size_t intoMarker = size_t((remainder - 1) % sizeof(kEndOfImageMarker)) + 1;
    source->next_input_byte = kEndOfImageMarker + intoMarker;
    source->bytes_in_buffer = sizeof(kEndOfImageMarker) - intoMarker;
}

void JPEGMemorySource(j_decompress_ptr info, const uint8_t* bytes, size_t size)
{
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* source = info->src;
    source->init_source = &JPEGInitSource;
    source->fill_input_buffer = &JPEGFillInputBuffer;
    source->skip_input_data = &JPEGSkipInputData;
    source->resync_to_restart = &jpeg_resync_to_restart;
    source->term_source = &JPEGTermSource;
    source->next_input_byte = bytes;
    source->bytes_in_buffer = size;
}

// The library's work between setjmp and the end; it keeps no object with a destructor, so the jump back skips
// nothing. The caller owns and destroys the decompressor.
bool DecodeJPEGRows(jpeg_decompress_struct& info, JPEGErrorManager& errors, Texture2D& texture, const uint8_t* bytes,
                    size_t size)
{
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_decompress(&info);
    JPEGMemorySource(&info, bytes, size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg_calc_output_dimensions(&info);
    const int components = info.output_components;
    // CMYK and the like go on to the PNG attempt; oversized pictures, and pictures larger than the file's bytes can
    // hold, are refused before anything is allocated.
    if ((components != 1 && components != 3) || !SideInRange(info.output_width) || !SideInRange(info.output_height) ||
        !JPEGBytesCanHold(info, size))
        return false;
    jpeg_start_decompress(&info);
    const int32_t width = static_cast<int32_t>(info.output_width);
    const int32_t height = static_cast<int32_t>(info.output_height);
    JSAMPARRAY sampleRow = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                     JDIMENSION(width * components), 1);
    PixelImageView view;
    if (!PrepareTargetImage(texture, width, height, kTexFormatRGB24, view))
        return false;
    while (info.output_scanline < info.output_height)
    {
        const int32_t pictureRow = static_cast<int32_t>(info.output_scanline);
        if (jpeg_read_scanlines(&info, sampleRow, 1) != 1)
            return false;
        uint8_t* destination = TextureRowOfPictureRow(view, pictureRow);
        const uint8_t* samples = sampleRow[0];
        if (components == 3)
            memcpy(destination, samples, size_t(width) * 3);
        else
            for (int32_t x = 0; x < width; ++x)
                destination[x * 3 + 0] = destination[x * 3 + 1] = destination[x * 3 + 2] = samples[x];
    }
    jpeg_finish_decompress(&info);
    return true;
}

// [SECTION] PNG

struct PNGMemoryCursor
{
    const uint8_t* bytes = nullptr;
    size_t remaining = 0;
};

void PNGReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* cursor = static_cast<PNGMemoryCursor*>(png_get_io_ptr(png));
    // A short read would leave the library working on bytes that were never filled in.
    if (count > cursor->remaining)
        png_error(png, "Read Error");
    memcpy(out, cursor->bytes, count);
    cursor->bytes += count;
    cursor->remaining -= count;
}

void PNGIgnoreWarning(png_structp, png_const_charp) {}

struct PNGDecodeState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    PNGMemoryCursor cursor;
    size_t fileBytes = 0;
    std::vector<png_bytep> rows; // lives in the caller's frame, so a jump back frees it normally
};

// As for JPEG: no object with a destructor lives in this frame; the caller destroys the structures.
bool DecodePNGRows(PNGDecodeState& state, Texture2D& texture)
{
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, &state.cursor, &PNGReadFromMemory);
    // The library refuses larger sides while it reads the header.
    png_set_user_limits(png, kMaxDecodedImageSide, kMaxDecodedImageSide);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!SideInRange(width) || !SideInRange(height) ||
        !PNGBytesCanHold(width, height, uint64_t(png_get_channels(png, info)) * uint64_t(bitDepth), state.fileBytes))
        return false;

    // Every kind arrives as 8-bit A, R, G, B.
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_swap_alpha(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparencyChunk)
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma) != 0)
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;

    PixelImageView view;
    if (!PrepareTargetImage(texture, int32_t(width), int32_t(height), kTexFormatARGB32, view))
        return false;
    state.rows.resize(height);
    for (png_uint_32 row = 0; row < height; ++row)
        state.rows[row] = TextureRowOfPictureRow(view, int32_t(row));
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, state.rows.data(), nullptr, height);
    png_read_end(png, nullptr);
    return true;
}

// [SECTION] Placeholder

// A red question mark on white, rows as stored (row 0 the bottom of the picture).
const char* const kPlaceholderRows[8] = {
    "...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR..",
};

void SetPlaceholderImage(Texture2D& texture)
{
    PixelImageView view;
    if (!texture.Reinitialize(8, 8, kTexFormatRGB24, 0, 1, 0) || !texture.GetImageReference(view, 0, 0))
        return;
    for (int32_t y = 0; y < 8; ++y)
    {
        uint8_t* row = view.GetPixels() + size_t(y) * size_t(view.GetRowBytes());
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool red = kPlaceholderRows[y][x] == 'R';
            row[x * 3 + 0] = 255;
            row[x * 3 + 1] = red ? 0 : 255;
            row[x * 3 + 2] = red ? 0 : 255;
        }
    }
}
} // namespace

bool DecodeJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    // Without the start-of-image marker the library would only report that this is no JPEG.
    if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != kStartOfImageCode)
        return false;
    jpeg_decompress_struct info;
    JPEGErrorManager errors;
    memset(&info, 0, sizeof(info));
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = &JPEGErrorExit;
    errors.base.emit_message = &JPEGEmitMessage;
    const bool decoded = DecodeJPEGRows(info, errors, texture, bytes, size);
    jpeg_destroy_decompress(&info);
    return decoded;
}

bool DecodePNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return false;
    PNGDecodeState state;
    state.cursor = {bytes, size};
    state.fileBytes = size;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &PNGIgnoreWarning);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    bool decoded = false;
    if (state.info != nullptr)
        decoded = DecodePNGRows(state, texture);
    png_destroy_read_struct(&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
    return decoded;
}

bool LoadImageFromMemory(Texture2D& texture, const uint8_t* bytes, size_t size, bool compress,
                         bool makeNoLongerReadable)
{
    (void)compress;
    const bool decoded = DecodeJPEGIntoTexture(texture, bytes, size) || DecodePNGIntoTexture(texture, bytes, size);
    if (!decoded)
        SetPlaceholderImage(texture);
    texture.ApplyPixels(true, makeNoLongerReadable);
    return decoded;
}
