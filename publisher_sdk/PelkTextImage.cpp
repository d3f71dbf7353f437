// PelkTextImage: a text line rendered with FreeType into an image.
#include "publisher_sdk/PelkTextImage.h"

#include "kits/ios/Host.h"
#include "kits/ios/Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelk::PelkUtils
{
namespace
{
// The device's system font on this host: the built-in default face.
constexpr char kSystemFontFile[] = TAVIX_SYSTEM_FONT_FILE;

// The text's code points; a byte that starts no valid UTF-8 sequence stands for itself.
std::vector<char32_t> CodePoints(const std::string& text)
{
    std::vector<char32_t> points;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // A sequence cut short by the end of the text also falls back to its lead byte, so the
        // loop below never reads past the end.
        if (length == 0 || i + length > text.size())
        {
            points.push_back(lead);
            ++i;
            continue;
        }
        // The shift keeps just the payload bits of the lead byte: 0x1f for two bytes, 0x0f for
        // three, 0x07 for four. For the bytes C3 A9, C3 leaves 3, and 3 * 64 + 0x29 gives 233, the
        // code point of an e with an acute accent.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        points.push_back(point);
        i += length;
    }
    return points;
}
}

// Goes over the same code points twice: the first pass adds up the advances to size the image, the
// second renders each glyph at the pen. A font that cannot be opened or sized reaches the cleanup
// with the image still null, and so does a text whose glyphs advance by nothing.
std::shared_ptr<ioskit::Image> createImageFromText(const std::string& text)
{
    if (text.empty())
        return nullptr;
    // A scale below 1, zero included, counts as 1, so the glyphs are never set smaller than 20
    // pixels.
    const double scale = std::max(1.0, static_cast<double>(ioskit::GetHostConfig().device.screenScale));
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return nullptr;
    FT_Face face = nullptr;
    std::shared_ptr<ioskit::Image> image;
    // The order matters: the size may be set only on a face that was opened, and the short circuit
    // skips it otherwise.
    if (FT_New_Face(library, kSystemFontFile, 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(kTextImagePoints * scale))) == 0)
    {
        const std::vector<char32_t> points = CodePoints(text);
        // FreeType gives these metrics in 1/64 pixel. The ascender is cut to whole pixels, while
        // the height is rounded up: 1500 becomes (1500 + 63) >> 6 = 24 rows, not 23.
        const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        const int height = static_cast<int>((face->size->metrics.height + 63) >> 6);
        long width = 0;
        for (const char32_t point : points)
        {
            // Each advance is rounded up on its own, exactly as the pen is moved in the drawing
            // pass; if the two differed, the line would no longer fit the width measured here. A
            // code point that fails to load adds nothing here and is skipped there too.
            if (FT_Load_Char(face, point, FT_LOAD_DEFAULT) == 0)
                width += (face->glyph->advance.x + 63) >> 6;
        }
        // A longer line is cut at its right edge: the bounds test in the drawing loop drops the
        // pixels beyond this width.
        width = std::min<long>(width, ioskit::kMaxImageSide);
        if (width > 0 && height > 0)
        {
            // Four zero bytes a pixel make the ground fully transparent before any glyph is drawn.
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
            long penX = 0;
            for (const char32_t point : points)
            {
                if (FT_Load_Char(face, point, FT_LOAD_RENDER) != 0)
                    continue;
                const FT_GlyphSlot glyph = face->glyph;
                const FT_Bitmap& bitmap = glyph->bitmap;
                for (unsigned row = 0; row < bitmap.rows; ++row)
                {
                    // The baseline lies ascender rows below the top, and bitmap_top counts upwards
                    // from it. With an ascender of 38 and a bitmap_top of 30, the glyph's first
                    // row lands on y = 8.
                    const long y = ascender - glyph->bitmap_top + static_cast<long>(row);
                    for (unsigned column = 0; column < bitmap.width; ++column)
                    {
                        const long x = penX + glyph->bitmap_left + static_cast<long>(column);
                        // A glyph may reach left of the pen or outside the line's height, so each
                        // pixel is tested before the buffer is indexed.
                        if (x < 0 || x >= width || y < 0 || y >= height)
                            continue;
                        // Rows are pitch bytes apart, which can be more than the bitmap's width
                        // because of padding.
                        const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
                        uint8_t* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                        pixel[0] = pixel[1] = pixel[2] = 255;
                        // Keeping the larger coverage stops a glyph whose box overlaps its
                        // neighbour from erasing pixels already drawn; the colour stays white and
                        // only alpha varies.
                        pixel[3] = std::max(pixel[3], coverage);
                    }
                }
                penX += (glyph->advance.x + 63) >> 6;
            }
            image = ioskit::Image::WithPixels(static_cast<int32_t>(width), height, scale, std::move(pixels));
        }
    }
    // The face belongs to the library and must go first, since FT_Done_FreeType destroys the faces
    // still open. When the open failed, face is still null and there is nothing to release.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}
}
