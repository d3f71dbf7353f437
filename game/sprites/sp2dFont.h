// sp2dFont: the build-time source of a toolkit bitmap font; nothing reads it at run time.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dFont : TavixEngine::MonoBehaviour {
    sp2dFont() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dFont, TavixEngine::MonoBehaviour)

    int32_t sheetSize = 640;  // edge of the glyph sheet the build tools make, texels
    float sizeFactor = 1.0f;  // glyph scale the build tools apply
    int32_t charPadding = 1;  // texels between glyphs in the sheet
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dFont)
