// sp2dSpriteFromTexture: shows one whole texture as a sprite without an authored collection, through a one-sprite
// collection built on its own object, and builds it again when it wakes or is asked.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Texture;
}

namespace game {

struct sp2dBaseSprite;
struct sp2dCollectionSizing;
struct sp2dSpriteCollectionData;

struct sp2dSpriteFromTexture : TavixEngine::MonoBehaviour {
    sp2dSpriteFromTexture();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteFromTexture, TavixEngine::MonoBehaviour)

    TavixEngine::Texture* sourceTexture = nullptr;
    sp2dCollectionSizing* sizing = nullptr;  // its own copy: a caller's record is never kept
    int32_t anchor = 4;                      // 0 to 8 as the sprite geometry numbers them; 4 the middle centre
    sp2dSpriteCollectionData* generatedCollection = nullptr; // what the last build made, on this object
    sp2dBaseSprite* spriteComponent = nullptr;               // the object's sprite, once looked up

    void Awake();
    void OnDestroy();
    // Destroys the previous build first, so a component owns at most one collection and one material.
    void CreateSprite(sp2dCollectionSizing* size, TavixEngine::Texture* texture, int32_t anchorIndex);
    void RebuildSprite();
    void DiscardCollection();
    bool HasCollection();
    sp2dBaseSprite* SpriteComponent();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSpriteFromTexture)
