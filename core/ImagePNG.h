// ImagePNG: CPU images encoded as PNG files (screenshots and tools).
#pragma once

#include "core/LabeledArray.h"

#include <cstdint>
#include <string>

class PixelImageView;

// The row filter every row of the file takes; Adaptive leaves the choice per row to libpng.
enum class PNGRowFilter : int32_t
{
    Adaptive,
    None,
    Sub,
    Up,
    Average,
    Paeth,
};

// How the encoder compresses: zlib level 0-9 and the row filter. Generated files fix both so their bytes repeat.
struct PNGEncodeSettings
{
    int32_t compressionLevel = 1;
    PNGRowFilter filter = PNGRowFilter::Adaptive;
};

// 8-bit RGB for RGB24, BGR24 and RGB565 images, 8-bit RGBA for every other format; the image's last row becomes
// the file's first (texture rows start at the bottom of the picture). False for a view without pixels and on any
// encoder failure.
bool EncodeImageToPNG(const PixelImageView& image, LabeledArray<uint8_t>& out, const PNGEncodeSettings& settings = {});
// Encodes and replaces the file whole; false when either step fails.
bool WriteImageAsPNGFile(const PixelImageView& image, const std::string& path);
