// sp2dGlyph: one glyph of a toolkit bitmap font (its quad, texture corners, advance and channel) and a kerning pair.
#pragma once

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dGlyph : ravlex::Object {
    sp2dGlyph() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dGlyph, ravlex::Object)

    TavixEngine::Vector3 quadCorner0;  // font units from the pen position; z unused
    TavixEngine::Vector3 quadCorner1;  // the opposite corner
    TavixEngine::Vector3 uvCorner0;    // texture coordinate of quadCorner0 when upright
    TavixEngine::Vector3 uvCorner1;
    bool uvRotated = false;            // stored turned in the texture: the uv corners go crosswise
    ravlex::ArrayOf<TavixEngine::Vector2>* gradientUvs = nullptr; // four, one per quad vertex, on gradient fonts
    float advance = 0;                 // pen advance after the glyph, font units
    int32_t channel = 0;               // packed fonts: 0 blue, 1 green, 2 red, 3 alpha
};

struct sp2dKerningPair : ravlex::Object {
    sp2dKerningPair() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dKerningPair, ravlex::Object)

    int32_t first = 0;   // character code on the left
    int32_t second = 0;  // character code on the right
    float amount = 0;    // extra pen advance between them, font units
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dGlyph)
RAVLEX_DECLARE_CLASS(game::sp2dKerningPair)
