// PelkTextImage: an image of a text line drawn in the device's system font at 20 points, sized to the text.
#pragma once

#include <memory>
#include <string>

namespace ioskit
{
class Image;
}

namespace pelk::PelkUtils
{
inline constexpr double kTextImagePoints = 20.0;

// White glyphs on a clear ground, at the device's screen scale; the width is the line's advance and the height the
// font's line height. Null for an empty text or when the font cannot be read.
std::shared_ptr<ioskit::Image> createImageFromText(const std::string& text);
}
