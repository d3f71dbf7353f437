// Image: a PNG image read from a file, with the scale its name declares ("@2x", "@3x").
#include "kits/ios/Image.h"

#include "kits/ios/FileSystem.h"
#include "kits/ios/PixelBuffer.h"

#include <png.h>

#include <cstring>

namespace ioskit
{
namespace
{
// Decodes PNG files into tightly packed RGBA8 pixels and turns such pixels into a BGRA buffer or
// PNG bytes. ContentsOfFile and WithPixels check everything before they fill an Image, so one they
// return has positive sides and four bytes per pixel. The two conversions check that again,
// because a default-constructed Image has no pixels, and they leave the stored pixels untouched.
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
    // libpng's simplified API expects a zeroed structure with only the version set before reading
    // begins.
    std::memset(&decoder, 0, sizeof(decoder));
    decoder.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoder, bytes.data(), bytes.size()))
        return nullptr;
    // The header alone decides here, before memory is sized from it. A 100-byte file may declare
    // at most 100 * 8 * 1032 = 825,600 pixels. The product is taken in 64 bits so that it cannot
    // wrap.
    if (decoder.width == 0 || decoder.height == 0 || decoder.width > kMaxImageSide || decoder.height > kMaxImageSide ||
        uint64_t(decoder.width) * decoder.height > uint64_t(bytes.size()) * 8 * kMaxDeflateExpansion)
    {
        png_image_free(&decoder);
        return nullptr;
    }
    decoder.format = PNG_FORMAT_RGBA;
    auto image = std::make_shared<Image>();
    image->m_Pixels.resize(PNG_IMAGE_SIZE(decoder));
    // A row stride of 0 means rows without padding, top row first, which matches the size reserved
    // above.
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
    // Writing the test as !(scale > 0.0) also refuses NaN, which scale <= 0.0 would let through. A
    // 2 x 3 image must come with exactly 24 bytes.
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

std::shared_ptr<CVPixelBuffer> Image::ToPixelBuffer() const
{
    if (m_Width <= 0 || m_Height <= 0 || m_Pixels.size() != static_cast<size_t>(m_Width) * m_Height * 4)
        return nullptr;
    CVPixelBufferAttributes attributes;
    attributes.width = static_cast<uint32_t>(m_Width);
    attributes.height = static_cast<uint32_t>(m_Height);
    auto buffer = std::make_shared<CVPixelBuffer>(attributes);
    std::vector<uint8_t> bgra(m_Pixels.size());
    for (size_t i = 0; i < m_Pixels.size(); i += 4)
    {
        // Red and blue change places, green and alpha stay: 10, 20, 30, 255 becomes 30, 20, 10,
        // 255.
        bgra[i] = m_Pixels[i + 2];
        bgra[i + 1] = m_Pixels[i + 1];
        bgra[i + 2] = m_Pixels[i];
        bgra[i + 3] = m_Pixels[i + 3];
    }
    buffer->ReplaceBytes(bgra);
    return buffer;
}

std::vector<uint8_t> Image::PNGRepresentation() const
{
    if (m_Width <= 0 || m_Height <= 0 || m_Pixels.size() != static_cast<size_t>(m_Width) * m_Height * 4)
        return {};
    png_image encoder;
    std::memset(&encoder, 0, sizeof encoder);
    encoder.version = PNG_IMAGE_VERSION;
    encoder.width = static_cast<png_uint_32>(m_Width);
    encoder.height = static_cast<png_uint_32>(m_Height);
    encoder.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer this call only reports the size needed; the second call does the
    // writing.
    if (!png_image_write_to_memory(&encoder, nullptr, &size, 0, m_Pixels.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&encoder, bytes.data(), &size, 0, m_Pixels.data(), 0, nullptr))
        return {};
    // The second call sets size to the bytes actually written, so the vector is cut to that.
    bytes.resize(size);
    return bytes;
}
}
