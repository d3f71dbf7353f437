// sp2dAtlasDescription: the sprite list of an atlas description text, read into the parallel lists a run-time
// collection is built from: names, regions, frames, anchors and rotation flags, with the atlas size.
#pragma once

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace game {

// The text, one entry a line (empty lines skipped), first a header, then the sprite list:
//   w <int>    atlas width in pixels        (header)
//   h <int>    atlas height in pixels       (header)
//   ~          the sprite list begins       (header)
//   n <text>   name of the current sprite
//   r <int>    rotated in the atlas when 1
//   s x y w h  region in pixels, y down from the top-left corner
//   o x y w h  untrimmed frame: where the region lies in the untrimmed sprite, and its size
//   ~          the current sprite ends and is listed
// The character after the first is a separator and is not read; other first characters are skipped.
struct sp2dAtlasDescription : ravlex::Object {
    sp2dAtlasDescription() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dAtlasDescription, ravlex::Object)

    int32_t atlasWidth = 0;  // pixels
    int32_t atlasHeight = 0; // pixels
    ravlex::List<ravlex::String*>* spriteNames = nullptr;
    ravlex::List<TavixEngine::Rect>* regions = nullptr;   // x, y, width, height in atlas pixels
    ravlex::List<TavixEngine::Rect>* frames = nullptr;    // the untrimmed frame, given or the region's own
    ravlex::List<TavixEngine::Vector2>* anchors = nullptr; // the frame's centre in whole pixels
    ravlex::List<bool>* rotatedFlags = nullptr;

    // The description of the text; a field that is not a decimal integer raises the runtime's format error, a
    // region or frame line of fewer than five fields its index error, a null text its null-reference error.
    static sp2dAtlasDescription* Read(ravlex::String* text);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dAtlasDescription)
