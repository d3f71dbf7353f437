// Image: a PNG image read from a file, with the scale its name declares ("@2x", "@3x").
#pragma once

#include "kits/ios/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ioskit
{
class CVPixelBuffer;

class Image
{
public:
    // Null when the file is missing or no PNG we read (files are outside input: sizes are bounded).
    static std::shared_ptr<Image> ContentsOfFile(const std::string& path);
    // An image of RGBA8 pixels, top row first; null when the sizes are out of bounds or do not match the pixels.
    static std::shared_ptr<Image> WithPixels(int32_t width, int32_t height, double scale, std::vector<uint8_t> pixels);

    int32_t PixelWidth() const { return m_Width; }
    int32_t PixelHeight() const { return m_Height; }
    double Scale() const { return m_Scale; }
    // Points: pixels over scale.
    Size GetSize() const { return Size{m_Width / m_Scale, m_Height / m_Scale}; }
    // RGBA8, top row first.
    const std::vector<uint8_t>& Pixels() const { return m_Pixels; }
    // The pixels as the BGRA buffer a view shows; null for an image without pixels.
    std::shared_ptr<CVPixelBuffer> ToPixelBuffer() const;
    // The image encoded as PNG (RGBA, 8 bits a channel); empty when the encoder fails.
    std::vector<uint8_t> PNGRepresentation() const;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    double m_Scale = 1.0;
    std::vector<uint8_t> m_Pixels;
};

constexpr int32_t kMaxImageSide = 16384;
}
