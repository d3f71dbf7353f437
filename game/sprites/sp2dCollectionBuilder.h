// sp2dCollectionBuilder: makes a whole sprite collection while the game runs from one texture and pixel
// rectangles in it, or from a texture and an atlas description text: its material, records, quads and boxes.
#pragma once

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
struct Texture;
} // namespace TavixEngine

namespace game {

struct sp2dCollectionSizing;
struct sp2dSpriteCollectionData;
struct sp2dSpriteRecord;

// Rectangles are (x, y, width, height) in pixels, y down from the texture's top-left corner; an anchor is a pixel
// point of the untrimmed sprite, y down, that becomes the sprite's local origin. The builder checks only what it
// must to build nothing on bad input: a null texture or argument raises the runtime's null-reference error, a
// parallel array shorter than the regions its index error, before any object is made.
struct sp2dCollectionBuilder : ravlex::Object {
    static sp2dSpriteCollectionData* BuildSingleSprite(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                       TavixEngine::Rect region, TavixEngine::Vector2 anchor);
    static sp2dSpriteCollectionData* BuildFromRegions(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                      ravlex::ArrayOf<ravlex::String*>* names,
                                                      ravlex::ArrayOf<TavixEngine::Rect>* regions,
                                                      ravlex::ArrayOf<TavixEngine::Vector2>* anchors);
    static sp2dSpriteCollectionData* BuildFromRegionsFull(
        TavixEngine::Texture* texture, sp2dCollectionSizing* size, ravlex::ArrayOf<ravlex::String*>* names,
        ravlex::ArrayOf<TavixEngine::Rect>* regions, ravlex::ArrayOf<TavixEngine::Rect>* frames,
        ravlex::ArrayOf<TavixEngine::Vector2>* anchors, ravlex::ArrayOf<bool>* rotatedFlags, int32_t textureWidth,
        int32_t textureHeight);
    // Frames and rotation flags may be null (no frames: the region's own size, swapped when rotated).
    static sp2dSpriteCollectionData* BuildCollection(
        TavixEngine::GameObject* parent, TavixEngine::Texture* texture, sp2dCollectionSizing* size,
        ravlex::ArrayOf<ravlex::String*>* names, ravlex::ArrayOf<TavixEngine::Rect>* regions,
        ravlex::ArrayOf<TavixEngine::Rect>* frames, ravlex::ArrayOf<TavixEngine::Vector2>* anchors,
        int32_t textureWidth, int32_t textureHeight, ravlex::ArrayOf<bool>* rotatedFlags);
    static sp2dSpriteRecord* BuildRecord(ravlex::String* name, bool rotated, int32_t textureWidth,
                                         int32_t textureHeight, float unitsPerPixel, TavixEngine::Rect region,
                                         TavixEngine::Rect frame, TavixEngine::Vector2 anchor);
    static sp2dSpriteCollectionData* BuildFromAtlasDescription(sp2dCollectionSizing* size, ravlex::String* text,
                                                               TavixEngine::Texture* texture);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dCollectionBuilder)
