// ToolkitFontSheet: glyphs drawn by FreeType at the platform's size, placed by the base size's metrics, and packed
// on shelves into the smallest sheet that holds them.
#include "tools/ToolkitFontSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace
{
// Hinted outlines, grey coverage; embedded bitmaps are left out so every size draws alike.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
constexpr char32_t kLineFeed = 10;

// Owns the library and the face for one build.
struct FaceSession
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that made it; FT_Done_FreeType would take the face with it
    // and leave FT_Done_Face a dead handle. The early returns of BuildToolkitFontSheet rely on
    // this destructor.
    ~FaceSession()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// At least four hex digits: 0x41 gives U+0041 and 0x1F600 gives U+1F600.
std::string CodeText(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(code));
    return text;
}

// FreeType's 26.6 fixed point counts 64ths of a pixel: 832 becomes 13.0.
float Units(FT_Pos value26_6)
{
    return float(value26_6) / 64.0f;
}

// The glyph at the session's current size, its coverage copied out; false when it does not draw as grey levels.
bool DrawGlyph(FT_Face face, FT_UInt index, int32_t largestSide, ToolkitGlyph& glyph, FT_Int& outLeft,
               FT_Int& outTop, std::string& outError)
{
    if (FT_Load_Glyph(face, index, kGlyphLoadFlags) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    {
        outError = "FreeType cannot draw the glyph of " + CodeText(char32_t(glyph.code));
        return false;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        outError = "the glyph of " + CodeText(char32_t(glyph.code)) + " does not draw as 8-bit coverage";
        return false;
    }
    if (bitmap.width > unsigned(largestSide) || bitmap.rows > unsigned(largestSide))
    {
        outError = "the glyph of " + CodeText(char32_t(glyph.code)) + " is larger than the largest sheet";
        return false;
    }
    glyph.width = int32_t(bitmap.width);
    glyph.height = int32_t(bitmap.rows);
    glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.height), 0);
    // The pitch is the distance in bytes from one row to the next and may exceed the width, so
    // rows are copied one by one. The copy itself is needed because the next FT_Load_Glyph reuses
    // the slot's bitmap.
    const int pitch = std::abs(bitmap.pitch);
    for (int32_t y = 0; y < glyph.height; ++y)
    {
        // A negative pitch stores the bottom row first.
        const int32_t row = bitmap.pitch >= 0 ? y : glyph.height - 1 - y;
        std::copy_n(bitmap.buffer + size_t(row) * size_t(pitch), size_t(glyph.width),
                    glyph.coverage.begin() + ptrdiff_t(size_t(y) * size_t(glyph.width)));
    }
    outLeft = face->glyph->bitmap_left;
    outTop = face->glyph->bitmap_top;
    return true;
}

// Shelves of glyphs, tallest first (then widest, then by code), in the narrowest power-of-two side that holds them;
// a packed sheet fills its blue, green, red and alpha channels in turn before it needs a wider side.
bool PackGlyphs(std::vector<ToolkitGlyph>& glyphs, const ToolkitFontRequest& request, int32_t& outWidth,
                int32_t& outHeight)
{
    // Only indices are sorted; the glyph vector keeps its code order, which the finished sheet
    // promises. The stable sort leaves glyphs of equal size in that order.
    std::vector<size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ToolkitGlyph &l = glyphs[a], &r = glyphs[b];
        return l.height != r.height ? l.height > r.height : l.width > r.width;
    });
    const int32_t pad = request.padding;
    const int32_t channels = request.packed ? 4 : 1;
    for (int32_t side = kToolkitSmallestSheetSide; side <= request.maxSheetSide; side *= 2)
    {
        // Each side starts afresh and overwrites the places that a failed smaller side left in the
        // glyphs.
        int32_t x = pad, y = pad, rowHeight = 0, channel = 0, used = 0;
        bool fits = true;
        for (size_t index : order)
        {
            ToolkitGlyph& g = glyphs[index];
            if (g.width == 0 || g.height == 0)
                continue;
            // Opens a new shelf when the glyph passes the right edge. With side 16, padding 1 and
            // glyphs 6 wide, x runs 1, 8, 15; the third would end at 22, so it starts the next
            // shelf. On an empty shelf (x == pad) a new one would not help, and the check below
            // rejects the side.
            if (x + g.width + pad > side && x > pad)
            {
                x = pad;
                y += rowHeight + pad;
                rowHeight = 0;
            }
            // The bottom is passed: a packed sheet starts again at the top-left in the next
            // channel. An unpacked one has a single channel and falls through to the failure
            // below.
            if (y + g.height + pad > side && channel + 1 < channels)
            {
                ++channel;
                x = pad;
                y = pad;
                rowHeight = 0;
            }
            if (x + g.width + pad > side || y + g.height + pad > side)
            {
                fits = false;
                break;
            }
            g.sheetX = x;
            g.sheetY = y;
            g.channel = channel;
            // The deepest shelf over all channels, bottom padding included, since the channels
            // share one height.
            used = std::max(used, y + g.height + pad);
            x += g.width + pad;
            rowHeight = std::max(rowHeight, g.height);
        }
        if (!fits || used > side)
            continue;
        outWidth = side;
        outHeight = kToolkitSmallestSheetSide;
        // The height may be less than the width: a used of 70 on a side of 256 gives 128. As used
        // is at most side and both sides are 16 doubled, it never exceeds the width.
        while (outHeight < used)
            outHeight *= 2;
        return true;
    }
    return false;
}

void DrawSheet(ToolkitFontSheet& sheet, bool packed)
{
    const size_t W = size_t(sheet.sheetWidth), H = size_t(sheet.sheetHeight);
    sheet.pixels.assign(W * H * 4, 0);
    // An unpacked sheet is white everywhere and carries the coverage in alpha, so the clear pixels
    // around a glyph are transparent white, not black.
    if (!packed)
        for (size_t i = 0; i < W * H; ++i)
            std::fill_n(sheet.pixels.begin() + ptrdiff_t(i * 4), 3, uint8_t(255));
    // Channel n's coverage in the byte its vertex colour picks: blue, green, red, alpha.
    constexpr size_t kChannelByte[4] = {2, 1, 0, 3};
    for (const ToolkitGlyph& g : sheet.glyphs)
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x)
            {
                // Glyph places count down from the top, the rows of pixels up from the bottom:
                // with H 64, sheet row 0 lands in pixel row 63.
                const size_t row = H - 1 - size_t(g.sheetY + y);
                const size_t at = (row * W + size_t(g.sheetX + x)) * 4 + (packed ? kChannelByte[g.channel] : 3);
                sheet.pixels[at] = g.coverage[size_t(y) * size_t(g.width) + size_t(x)];
            }
}
} // namespace

bool BuildToolkitFontSheet(std::span<const uint8_t> faceBytes, const ToolkitFontRequest& request,
                           ToolkitFontSheet& outSheet, std::string& outError)
{
    const int32_t drawSize = request.sizePixels * request.scale;
    if (request.sizePixels < 1 || request.scale < 1 || drawSize > kToolkitLargestSheetSide ||
        request.maxSheetSide < kToolkitSmallestSheetSide || request.maxSheetSide > kToolkitLargestSheetSide)
    {
        outError = "the size must be 1 to " + std::to_string(kToolkitLargestSheetSide) + " pixels at the scale";
        return false;
    }
    if (request.characters.empty())
    {
        outError = "the character set holds no character to draw";
        return false;
    }
    FaceSession session;
    if (FT_Init_FreeType(&session.library) != 0)
    {
        outError = "FreeType cannot start";
        return false;
    }
    // FT_New_Memory_Face reads from the given bytes without copying them, so faceBytes must
    // outlive the session, which ends with this function. Index 0 takes the first face of a
    // collection.
    if (faceBytes.empty() ||
        FT_New_Memory_Face(session.library, faceBytes.data(), FT_Long(faceBytes.size()), 0, &session.face) != 0 ||
        !FT_IS_SCALABLE(session.face))
    {
        outError = "FreeType cannot open it as a scalable font";
        return false;
    }
    FT_Face face = session.face;
    ToolkitFontSheet sheet;
    std::vector<FT_UInt> indices;
    std::vector<char32_t> codes;
    // Entry 0 is the face's missing glyph under code 0; the set's characters start at 1, which is
    // why the kerning loops do too.
    codes.push_back(0);
    indices.push_back(0);
    for (char32_t c : request.characters)
    {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
        // 0 is FreeType's answer for a character the face lacks; it is listed for the caller and
        // does not fail the build.
        if (index == 0)
            sheet.lacking.push_back(c);
        else
        {
            codes.push_back(c);
            indices.push_back(index);
        }
    }
    // The base size first: the layout's advances, kerning and line height are the same on every platform.
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(request.sizePixels)) != 0)
    {
        outError = "FreeType cannot size the face to " + std::to_string(request.sizePixels) + " pixels";
        return false;
    }
    sheet.lineHeight = Units(face->size->metrics.height);
    // FreeType gives a descender below the baseline as negative: -256 is -4 pixels, so the
    // baseline sits 4 above the line's bottom.
    sheet.baseline = -Units(face->size->metrics.descender);
    std::vector<float> advances(codes.size(), 0.0f);
    // Advances must be read now: a face holds one current size, and the glyphs are loaded again
    // later at the drawing size.
    for (size_t i = 0; i < codes.size(); ++i)
    {
        if (FT_Load_Glyph(face, indices[i], kGlyphLoadFlags) != 0)
        {
            outError = "FreeType cannot load the glyph of " + CodeText(codes[i]);
            return false;
        }
        advances[i] = Units(face->glyph->advance.x);
    }
    // Asks for every ordered pair, as A before V differs from V before A, and keeps only non-zero
    // amounts. It must run while the base size is set, since the amounts are scaled to the current
    // size.
    if (request.kerning && FT_HAS_KERNING(face))
        for (size_t a = 1; a < codes.size(); ++a)
            for (size_t b = 1; b < codes.size(); ++b)
            {
                FT_Vector amount{0, 0};
                if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_DEFAULT, &amount) == 0 && amount.x != 0)
                    sheet.kerning.push_back({int32_t(codes[a]), int32_t(codes[b]), Units(amount.x)});
            }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(drawSize)) != 0)
    {
        outError = "FreeType cannot size the face to " + std::to_string(drawSize) + " pixels";
        return false;
    }
    const float s = float(request.scale);
    for (size_t i = 0; i < codes.size(); ++i)
    {
        ToolkitGlyph glyph;
        glyph.code = int32_t(codes[i]);
        FT_Int left = 0, top = 0;
        if (!DrawGlyph(face, indices[i], request.maxSheetSide, glyph, left, top, outError))
            return false;
        glyph.advance = advances[i];
        // Back to pixels of the base size. At scale 2 with baseline 4, a glyph with left 3, top
        // 24, width 20 and height 28 gets left 1.5, right 11.5, top 16 and bottom 2.
        glyph.left = float(left) / s;
        glyph.right = float(left + glyph.width) / s;
        glyph.top = sheet.baseline + float(top) / s;
        glyph.bottom = glyph.top - float(glyph.height) / s;
        // No ink: the quad shrinks to a point on the baseline while the advance stays, so a space
        // still moves the pen.
        if (glyph.width == 0 || glyph.height == 0)
        {
            glyph.width = glyph.height = 0;
            glyph.coverage.clear();
            glyph.right = glyph.left;
            glyph.top = glyph.bottom = sheet.baseline;
        }
        sheet.glyphs.push_back(std::move(glyph));
        // Placed straight after entry 0, code 10 keeps the list ascending, since the set starts at
        // U+0020.
        if (i == 0)
        {
            // The line feed has no ink and no advance: the layout only needs the font to hold it.
            ToolkitGlyph lineFeed;
            lineFeed.code = int32_t(kLineFeed);
            lineFeed.top = lineFeed.bottom = sheet.baseline;
            sheet.glyphs.push_back(std::move(lineFeed));
        }
    }
    if (!PackGlyphs(sheet.glyphs, request, sheet.sheetWidth, sheet.sheetHeight))
    {
        const std::string side = std::to_string(request.maxSheetSide);
        outError = "the glyphs do not fit in a sheet of " + side + " x " + side + " pixels";
        return false;
    }
    DrawSheet(sheet, request.packed);
    outSheet = std::move(sheet);
    return true;
}
