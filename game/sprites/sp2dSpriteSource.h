// sp2dSpriteSource: the stored source settings of one sprite of an authored collection, with its collider
// outlines (sp2dOutlineIsland), and their copy and compare rules.
#pragma once

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Object;
}

namespace game {

struct sp2dOutlineIsland : ravlex::Object {
    sp2dOutlineIsland() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dOutlineIsland, ravlex::Object)

    bool closedLoop = true;
    ravlex::ArrayOf<TavixEngine::Vector2>* outlinePoints = nullptr; // in source pixels

    // A closed loop needs 3 points, an open one 2.
    bool IsUsableOutline();
    // The loop flag and a new array of the same points.
    void CopyOutline(sp2dOutlineIsland* source);
    // Same loop flag and point count, each pair of points within the vector equality's tolerance.
    bool SameOutline(sp2dOutlineIsland* other);
};

// Stored fields in their stored order; object links compare by engine equality (a destroyed object equals null).
struct sp2dSpriteSource : ravlex::Object {
    sp2dSpriteSource();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteSource, ravlex::Object)

    ravlex::String* sourceName = nullptr;
    bool editorSelected = false; // an editing state, not a setting: the comparison skips it
    bool extractRegion = false;
    TavixEngine::Vector3 sourceScale{1, 1, 1};
    TavixEngine::Object* sourceTexture = nullptr;
    int32_t anchorMode = 0;
    int32_t anchorIndex = 4;
    float anchorX = 0;
    float anchorY = 0;
    TavixEngine::Object* overrideMaterial = nullptr;
    bool mergeVertices = false;
    bool diceImage = false;
    ravlex::ArrayOf<sp2dOutlineIsland*>* colliderIslands = nullptr; // an empty array when new
    bool convexCollider = false;
    int32_t diceWidth = 64;
    int32_t diceHeight = 0;
    int32_t diceOffsetX = 0;
    int32_t diceOffsetY = 0;
    int32_t colliderKind = 0;
    bool padBorder = false;
    bool extendColours = false;
    int32_t paddingMode = 0;
    int32_t regionX = 0;
    int32_t regionY = 0;
    bool trimmed = false;
    float borderLeft = 0;
    float borderRight = 0;
    float borderTop = 0;
    float borderBottom = 0;
    int32_t colliderDepthMode = 0;
    int32_t colliderSmoothing = 0;
    TavixEngine::Vector2 boxColliderMin;
    TavixEngine::Vector2 boxColliderMax;
    ravlex::ArrayOf<sp2dOutlineIsland*>* geometryIslands = nullptr;
    int32_t geometryMode = 1;
    bool regionInPixels = false;
    bool customGeometry = false;
    int32_t sourceFormat = 0;

    // Every field; both outline arrays become new arrays of new islands.
    void CopySettings(sp2dSpriteSource* source);
    sp2dSpriteSource* Clone();
    // Every field but the editing state; texts ordinally, vectors within the equality's tolerance, outline arrays
    // island by island (two arrays of equal islands compare equal).
    bool SameSettings(sp2dSpriteSource* other);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dOutlineIsland)
RAVLEX_DECLARE_CLASS(game::sp2dSpriteSource)
