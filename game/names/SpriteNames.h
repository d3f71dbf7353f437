// SpriteNames: the fixed texts of the sprite toolkit: asset platforms and its settings resource, default clip and
// button sprites, its error and warning texts, the tile maps' and the touch UI's literals.
#pragma once

#include "game/names/NameEntry.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [Collections, sprites, fonts, text, animation, the camera and the legacy button]
#define SPRITE_NAMES_CORE(TEXT, SAME)

// [Sprites made at run time, tile maps and the touch UI]
#define SPRITE_NAMES_UI(TEXT, SAME)

#define SPRITE_NAMES(TEXT, SAME) SPRITE_NAMES_CORE(TEXT, SAME) SPRITE_NAMES_UI(TEXT, SAME)
SPRITE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kSpriteNameTable, SPRITE_NAMES)

} // namespace game::names
