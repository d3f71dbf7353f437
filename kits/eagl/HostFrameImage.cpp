// HostFrameImage: a presented frame in host memory, and its PNG file.
#include "kits/eagl/HostFrameImage.h"

#include <png.h>

#include <cstring>

namespace eagl
{

// Checks that the pixel buffer fits the stated size, then hands it to libpng's simplified API,
// which writes the file in one call.
bool WriteHostFrameImagePNG(const HostFrameImage& image, const std::string& path, std::string* outError)
{
    // libpng gets no buffer length, so a short buffer would be read past its end; 320 x 480 needs
    // exactly 614400 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    {
        if (outError != nullptr)
            *outError = "frame image is empty or its size does not match its pixels";
        return false;
    }
    png_image writer;
    std::memset(&writer, 0, sizeof writer);
    writer.version = PNG_IMAGE_VERSION;
    writer.width = static_cast<png_uint_32>(image.width);
    writer.height = static_cast<png_uint_32>(image.height);
    writer.format = PNG_FORMAT_RGBA;
    // The zeros mean no conversion to 8 bits and rows packed without gaps.
    if (!png_image_write_to_file(&writer, path.c_str(), 0, image.rgba.data(), 0, nullptr))
    {
        if (outError != nullptr)
            *outError = writer.message;
        png_image_free(&writer);
        return false;
    }
    return true;
}

} // namespace eagl
