// ImagePNG: the PNG encoder over libpng, writing into a labelled byte array.
#include "core/ImagePNG.h"

#include "core/FileUtilities.h"
#include "core/ImageBlitter.h"
#include "core/MemoryLabels.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace
{
// Turns a pixel view into PNG bytes in memory or into a file. The view is first blitted into an
// RGB24 or RGBA32 copy, then WritePNG feeds that copy to libpng row by row, and libpng hands its
// output back through this callback, which appends to the caller's array. A libpng failure,
// including one raised here, jumps back into WritePNG and comes out as false.
void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
    LabeledArray<uint8_t>* out = static_cast<LabeledArray<uint8_t>*>(png_get_io_ptr(png));
    if (out->InsertRange(out->Size(), data, data + length) == nullptr)
        png_error(png, "out of memory");
}

// With a null flush function libpng would install its default one, which treats the io pointer as
// a FILE.
void FlushNothing(png_structp)
{
}

// Everything the encoder needs after an error jump lives in the caller's frame, and nothing here has a destructor
// that a jump could skip.
int PNGFilterFlags(PNGRowFilter filter)
{
    switch (filter)
    {
    case PNGRowFilter::None: return PNG_FILTER_NONE;
    case PNGRowFilter::Sub: return PNG_FILTER_SUB;
    case PNGRowFilter::Up: return PNG_FILTER_UP;
    case PNGRowFilter::Average: return PNG_FILTER_AVG;
    case PNGRowFilter::Paeth: return PNG_FILTER_PAETH;
    case PNGRowFilter::Adaptive: break;
    }
    return PNG_ALL_FILTERS;
}

bool WritePNG(const PixelImage& image, bool rgb, const PNGEncodeSettings& settings, LabeledArray<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // png and info are set before this point and not reassigned after it, so both still hold their
    // values when an error jumps back here. Set-up and writing calls that can raise an error must
    // stay below.
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, &AppendPNGBytes, &FlushNothing);
    // Levels outside the range are pulled in: 12 becomes 9, and -1 becomes 0 rather than zlib's
    // default level.
    png_set_compression_level(png, std::clamp(settings.compressionLevel, 0, 9));
    if (settings.filter != PNGRowFilter::Adaptive)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNGFilterFlags(settings.filter));
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Height 3 writes rows 2, 1, 0. The offset is multiplied in size_t so a large image does not
    // overflow 32 bits.
    for (int32_t y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetPixels() + static_cast<size_t>(y) * image.GetRowBytes());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeImageToPNG(const PixelImageView& image, LabeledArray<uint8_t>& out, const PNGEncodeSettings& settings)
{
    if (!image.HasPixels())
        return false;
    const int32_t format = image.GetFormat();
    const bool rgb = format == kTexFormatRGB24 || format == kTexFormatBGR24 || format == kTexFormatRGB565;
    PixelImage converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (converted.GetPixels() == nullptr)
        return false;
    converted.View().BlitFrom(image, kBlitCopy);
    // Bytes go after whatever out already holds, and a failed encode can leave part of a file
    // there.
    out.Reserve(4096);
    return WritePNG(converted, rgb, settings, out) && !out.Empty();
}

bool WriteImageAsPNGFile(const PixelImageView& image, const std::string& path)
{
    LabeledArray<uint8_t> bytes(kMemDynamicArray);
    // The length is passed on as int32_t, so a larger encoding is refused rather than cut by the
    // cast.
    if (!EncodeImageToPNG(image, bytes) || bytes.Size() > static_cast<uint64_t>(INT32_MAX))
        return false;
    return WriteBufferToFile(bytes.Data(), static_cast<int32_t>(bytes.Size()), path);
}
