// HostFrameImage: a presented frame in host memory, and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eagl
{

struct HostFrameImage
{
    int width = 0;             // pixels
    int height = 0;            // pixels
    std::vector<uint8_t> rgba; // width * height * 4 bytes, RGBA8, top row first

    // The pixel's 4 bytes; x, y from the top left corner, inside the image.
    const uint8_t* PixelAt(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Writes the image as an 8-bit RGBA PNG. False with the reason in outError (when given) on a
// malformed image or a file that cannot be written.
bool WriteHostFrameImagePNG(const HostFrameImage& image, const std::string& path, std::string* outError = nullptr);

} // namespace eagl
