// Image: a PNG image read from a file, with the scale its name declares ("@2x", "@3x").
#include "kits/ios/Image.h"

#include "kits/ios/FileSystem.h"

#include <png.h>

#include <cstring>

namespace ioskit
{
namespace
{
constexpr size_t kImageMaxFileBytes = 64u << 20;
// Deflate turns one byte into at most 1032 and every pixel takes at least one bit, so a header declaring more
// pixels than 8 x 1032 per file byte is damaged or hostile; it is refused before the pixels are sized.
constexpr uint64_t kMaxDeflateExpansion = 1032;

double ImageScaleOfName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.find("@3x") != std::string::npos)
        return 3.0;
    if (name.find("@2x") != std::string::npos)
        return 2.0;
    return 1.0;
}
}

std::shared_ptr<Image> Image::ContentsOfFile(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kImageMaxFileBytes))
        return nullptr;
    png_image decoder;
    std::memset(&decoder, 0, sizeof(decoder));
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoder, bytes.data(), bytes.size()))
        return nullptr;
    if (decoder.width == 0 || decoder.height == 0 || decoder.width > kMaxImageSide || decoder.height > kMaxImageSide ||
        uint64_t(decoder.width) * decoder.height > uint64_t(bytes.size()) * 8 * kMaxDeflateExpansion)
    {
        png_image_free(&decoder);
        return nullptr;
    }
    decoder.format = PNG_FORMAT_RGBA;
    auto image = std::make_shared<Image>();
    image->m_Pixels.resize(PNG_IMAGE_SIZE(decoder));
    if (!png_image_finish_read(&decoder, nullptr, image->m_Pixels.data(), 0, nullptr))
    {
        png_image_free(&decoder);
        return nullptr;
    }
    image->m_Width = static_cast<int32_t>(decoder.width);
    image->m_Height = static_cast<int32_t>(decoder.height);
    image->m_Scale = ImageScaleOfName(path);
    return image;
}

std::shared_ptr<Image> Image::WithPixels(int32_t width, int32_t height, double scale, std::vector<uint8_t> pixels)
{
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || !(scale > 0.0) ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    auto image = std::make_shared<Image>();
    image->m_Width = width;
    image->m_Height = height;
    image->m_Scale = scale;
    image->m_Pixels = std::move(pixels);
    return image;
}
}
