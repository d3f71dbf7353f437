// TextureAtlas: copies a list of 2D textures into one atlas texture (block-compressed when every source allows
// it) and reports where each one went as a rectangle in the atlas's UV space.
#pragma once

#include <cstdint>

struct Rectf;
class Texture2D;

// Packs count textures (null entries get (0, 0, 0, 0), duplicates share one rectangle) into the atlas, no side
// above maxSize (rounded down to a power of two, at least 8, at most the device's limit). Sources shrink by a
// quarter per round when they do not fit; after 100 rounds the result is false and the atlas is untouched. With
// apply the atlas gets its mips and is uploaded, and with makeNoLongerReadable it keeps no pixels afterwards.
bool PackTextures(Texture2D& atlas, int32_t maxSize, int32_t count, Texture2D* const* textures, Rectf* outRects,
                  int32_t padding, bool apply, bool makeNoLongerReadable);
