// Font: a font asset as scripts see it: its material, size, whether it is dynamic and which characters it has.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

struct Material;

// Every member raises NullReferenceException (empty message) for a destroyed font.
struct Font : Object {
    Font() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Font, Object)

    // The material text drawn with the font uses; null when it has none.
    Material* get_material();
    // A dynamic font has every character from 32 up; a static one those of its glyph table.
    bool HasCharacter(char16_t c);
    bool get_dynamic();
    // The nominal size in pixels.
    int32_t get_fontSize();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Font)
