// ImagePNG: CPU images encoded as PNG files (screenshots and tools).
#pragma once

#include "core/LabeledArray.h"

#include <cstdint>
#include <string>

class PixelImageView;

// 8-bit RGB for RGB24, BGR24 and RGB565 images, 8-bit RGBA for every other format; the image's last row becomes
// the file's first (texture rows start at the bottom of the picture). False for a view without pixels and on any
// encoder failure.
bool EncodeImageToPNG(const PixelImageView& image, LabeledArray<uint8_t>& out);
// Encodes and replaces the file whole; false when either step fails.
bool WriteImageAsPNGFile(const PixelImageView& image, const std::string& path);
