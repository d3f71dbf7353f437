// ToolkitFontSheet: a toolkit bitmap font rendered from a TrueType face through FreeType: glyph quads, the packed
// glyph sheet, kerning pairs and line height, before any of it becomes description fields.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Codes below this bound make a glyph array indexed by code; a set with any code at or above it makes a
// dictionary font.
constexpr int32_t kToolkitGlyphArrayBound = 256;
constexpr int32_t kToolkitSmallestSheetSide = 16;
constexpr int32_t kToolkitLargestSheetSide = 4096;
// Bounds a face's character set before it sizes the kerning search (count squared look-ups).
constexpr size_t kToolkitMaxCharacters = 2048;

struct ToolkitFontRequest
{
    int32_t sizePixels = 0;          // the base size: advances, kerning and line height come from it
    int32_t scale = 1;               // the platform's scale: glyphs are drawn at sizePixels x scale
    std::vector<char32_t> characters; // ascending, unique, none below U+0020
    int32_t padding = 1;             // clear pixels around every glyph in the sheet
    bool kerning = true;
    bool packed = false;             // each glyph in one channel of the sheet
    int32_t maxSheetSide = 2048;
};

// Quads in font units (pixels of the base size) from the pen at the line's bottom, y up; sheet places in sheet
// pixels from its top-left, y down.
struct ToolkitGlyph
{
    int32_t code = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    float advance = 0;
    int32_t channel = 0;             // packed sheets: 0 blue, 1 green, 2 red, 3 alpha
    int32_t sheetX = 0, sheetY = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage;   // width x height, row 0 the top
};

struct ToolkitKerning
{
    int32_t first = 0, second = 0;
    float amount = 0;                // font units
};

struct ToolkitFontSheet
{
    float lineHeight = 0;            // the face's line height at the base size
    float baseline = 0;              // above the line's bottom: minus the face's descender
    // Entry 0 (the face's missing glyph), the empty line feed, then the set's characters the face has, ascending.
    std::vector<ToolkitGlyph> glyphs;
    std::vector<ToolkitKerning> kerning; // first, then second ascending
    std::vector<char32_t> lacking;   // characters of the set the face has no glyph for
    int32_t sheetWidth = 0, sheetHeight = 0;
    std::vector<uint8_t> pixels;     // RGBA32, row 0 the bottom
};

// False with the fault ("FreeType cannot open it as a font", "the glyphs do not fit ...") for the caller to place.
bool BuildToolkitFontSheet(std::span<const uint8_t> faceBytes, const ToolkitFontRequest& request,
                           ToolkitFontSheet& outSheet, std::string& outError);
