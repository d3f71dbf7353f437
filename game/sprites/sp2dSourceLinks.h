// sp2dSourceLinks: the smaller stored settings records of an authored collection: a scale entry, a texture source,
// a linked source and a named platform link, with their copy, compare and label rules.
#pragma once

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Object;
}

namespace game {

struct sp2dSourceScale : ravlex::Object {
    sp2dSourceScale() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSourceScale, ravlex::Object)

    float scaleFactor = 0;
    TavixEngine::Vector3 scaleVector{1, 1, 1};
    int32_t scaleAnchor = 4;
};

struct sp2dTextureSource : ravlex::Object {
    sp2dTextureSource() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dTextureSource, ravlex::Object)

    TavixEngine::Object* texture = nullptr;
    int32_t regionX = 0;
    int32_t regionY = 0;
    int32_t regionWidth = 0;
    int32_t anchorIndex = 4;
    int32_t colliderKind = 0;
    TavixEngine::Vector3 scale{1, 1, 1};
    uint8_t editorState = 0; // not a setting: the copy leaves it
    uint8_t padding = 0;
    int32_t regionHeight = 0;
    int32_t borderLeft = 0;
    int32_t borderRight = 0;
    int32_t borderTop = 0;
    int32_t borderBottom = 0;
    int32_t diceWidth = 0;
    int32_t diceHeight = 0;
    int32_t sliceMode = 0;
    int32_t sourceFormat = 0;

    void CopySettings(sp2dTextureSource* source);
    bool SameSettings(sp2dTextureSource* other);
    ravlex::String* SourceLabel();
};

struct sp2dLinkedSource : ravlex::Object {
    sp2dLinkedSource() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dLinkedSource, ravlex::Object)

    bool active = false;
    TavixEngine::Object* sourceObject = nullptr;
    TavixEngine::Object* sourceData = nullptr;
    bool useFirstSprite = false;
    bool keepScale = false;
    int32_t spriteIndex = 0;
    TavixEngine::Object* linkedMaterial = nullptr;
    TavixEngine::Object* linkedTexture = nullptr;
    int32_t materialIndex = 0;
    bool shareMaterial = false;
    TavixEngine::Object* fallbackObject = nullptr;
    int32_t linkVersion = 1;

    void CopySettings(sp2dLinkedSource* source);
    // The first link's name; a fixed text when either of the first two links is absent, a suffix when the
    // third is.
    ravlex::String* SourceLabel();
    bool IsComplete();
};

struct sp2dNamedLink : ravlex::Object {
    sp2dNamedLink();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dNamedLink, ravlex::Object)

    ravlex::String* linkName = nullptr;
    TavixEngine::Object* linkTarget = nullptr;

    void CopySettings(sp2dNamedLink* source);
    bool IsUsableLink();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSourceScale)
RAVLEX_DECLARE_CLASS(game::sp2dTextureSource)
RAVLEX_DECLARE_CLASS(game::sp2dLinkedSource)
RAVLEX_DECLARE_CLASS(game::sp2dNamedLink)
