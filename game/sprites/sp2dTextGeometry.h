// sp2dTextGeometry: lays a formatted text out in a toolkit font as one quad per drawn character (positions, uvs,
// gradient uvs, 8-bit colours, indices) in arrays the caller sized, measuring lines, placing them by the anchor and
// following the caret style codes that change colours and the gradient part-way through a text.
#pragma once

#include "scripting/script/Color32.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {

struct sp2dFontData;
struct sp2dTextSettings;

struct sp2dTextLayoutInput : ravlex::Object {
    sp2dTextLayoutInput();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dTextLayoutInput, ravlex::Object)

    sp2dTextSettings* settings = nullptr;
    sp2dFontData* font = nullptr;               // the effective font
    ravlex::String* formattedText = nullptr;    // already wrapped
};

// Not reentrant: one layout at a time, as the shared colours below carry a fill's state.
struct sp2dTextGeometry : ravlex::Object {
    static constexpr char16_t kCaret = u'^';     // starts a style code; two draw one caret
    static constexpr char16_t kLineFeed = u'\n';

    static sp2dTextLayoutInput* sharedInput;    // what MakeInput fills and returns
    // Packed fonts: the vertex colour that selects a glyph's channel, by the glyph's channel number.
    static ravlex::ArrayOf<TavixEngine::Color32>* channelColors;
    static TavixEngine::Color32 topColor;       // the two upper vertices of the next quads
    static TavixEngine::Color32 bottomColor;    // the two lower vertices
    static float gradientOffset;                // added to u of the gradient uvs
    static int32_t gradientSlots;               // the font's gradientCount at the fill's start
    static TavixEngine::Color32 errorColor;     // a colour code that cannot be read

    // Characters a style code takes after its caret, the code letter included: 0 for anything but c, C, g, G.
    static int32_t StyleCodeLength(char16_t code);

    static sp2dTextLayoutInput* MakeInput(sp2dTextSettings* settings, sp2dFontData* font, ravlex::String* text);
    static void BufferSizes(sp2dTextLayoutInput* input, int32_t& outVertexCount, int32_t& outIndexCount);
    // (width of the widest line, minus the height of all lines).
    static TavixEngine::Vector2 Measure(ravlex::String* text, sp2dTextLayoutInput* input);
    static float FirstBaselineY(sp2dTextLayoutInput* input, float measuredHeight);
    static float LineOffsetX(sp2dTextLayoutInput* input, float lineWidth);
    static void ShiftLine(ravlex::ArrayOf<TavixEngine::Vector3>* positions, int32_t vertexOffset, int32_t firstQuad,
                          int32_t endQuad, float dx);
    // The number of quads drawn; the rest up to maxChars collapse to the origin.
    static int32_t FillGeometry(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                ravlex::ArrayOf<TavixEngine::Vector2>* uvs, ravlex::ArrayOf<TavixEngine::Vector2>* uv2s,
                                ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t vertexOffset,
                                sp2dTextLayoutInput* input);
    static void FillIndices(ravlex::ArrayOf<int32_t>* indices, int32_t indexOffset, int32_t vertexOffset,
                            sp2dTextLayoutInput* input);
    // The text after a caret: characters consumed after the caret.
    static int32_t ApplyStyleCode(ravlex::String* rest);
    static int32_t ApplyColorCode(ravlex::String* arguments, bool twoColors, bool eightDigits);
    // 0 when the colour was read, 1 (colour unchanged) when not.
    static int32_t ParseColor(ravlex::String* text, bool eightDigits, TavixEngine::Color32& color);
    static void SelectGradient(char16_t digit);
    static int32_t HexPair(char16_t high, char16_t low);
    static int32_t HexDigit17(char16_t digit);

    // The same over a span of units, so a long text's codes cost no copies.
    static int32_t ApplyStyleCodeAt(const char16_t* rest, int32_t length);
    static int32_t ApplyColorCodeAt(const char16_t* arguments, int32_t length, bool twoColors, bool eightDigits);
    static int32_t ParseColorAt(const char16_t* text, int32_t length, bool eightDigits, TavixEngine::Color32& color);

    static void StaticConstructor();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dTextLayoutInput)
RAVLEX_DECLARE_CLASS(game::sp2dTextGeometry)
