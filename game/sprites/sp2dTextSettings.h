// sp2dTextSettings: what a toolkit text mesh lays out: its font, text, tints, anchor, scale, limits and the
// switches for kerning, inline style codes and the word wrap.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {

struct sp2dFontData;

struct sp2dTextSettings : ravlex::Object {
    sp2dTextSettings();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dTextSettings, ravlex::Object)

    int32_t version = 0;               // 1 once the text mesh's legacy fields were copied in
    sp2dFontData* font = nullptr;      // as assigned
    ravlex::String* text = nullptr;    // unformatted
    TavixEngine::Color color{1, 1, 1, 1};  // the upper vertices, and every vertex without useGradient
    TavixEngine::Color color2{1, 1, 1, 1}; // the lower vertices with useGradient
    bool useGradient = false;
    int32_t textureGradient = 0;       // slot of the font's gradient texture
    int32_t anchor = 6;                // 0 upper left .. 8 lower right, row by row
    TavixEngine::Vector3 scale{1, 1, 1};
    bool kerning = false;
    int32_t maxChars = 16;             // quads allocated; longer texts are cut
    bool inlineStyling = false;        // caret style codes
    bool formatting = false;           // word wrap
    int32_t wordWrapWidth = 0;         // texels of the font (times its snapUnit.x)
    float spacing = 0;                 // extra advance per glyph, font units
    float lineSpacing = 0;             // extra distance between lines, font units
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dTextSettings)
