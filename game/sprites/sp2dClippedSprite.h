// sp2dClippedSprite: the part of one quad record between two corners given as fractions of its untrimmed image
// (a bar that shows more of its sprite as it fills), with an optional box collider around the part shown.
#pragma once

#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dClippedSprite : sp2dBaseSprite {
    sp2dClippedSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dClippedSprite, sp2dBaseSprite)

    TavixEngine::Mesh* renderMesh = nullptr;                        // made by the sprite, never stored
    ravlex::ArrayOf<TavixEngine::Vector2>* uvCache = nullptr;       // 4, in the plain quad's order
    ravlex::ArrayOf<TavixEngine::Vector3>* positionCache = nullptr; // 4
    ravlex::ArrayOf<TavixEngine::Color32>* colorCache = nullptr;    // 4
    TavixEngine::Vector2 clipLow{0, 0};  // lower-left corner of the part shown, fractions of the untrimmed image
    TavixEngine::Vector2 clipHigh{1, 1}; // upper-right corner
    TavixEngine::Rect clipRectCache;     // what the rectangle getter last gave
    bool makeBoxCollider = false;
    TavixEngine::Vector3 colliderCentre;   // the part's box, as the quad writer last gave it
    TavixEngine::Vector3 colliderHalfSize;

    TavixEngine::Vector2 get_ClipLow() { return clipLow; }
    void set_ClipLow(TavixEngine::Vector2 value);
    TavixEngine::Vector2 get_ClipHigh() { return clipHigh; }
    void set_ClipHigh(TavixEngine::Vector2 value);
    TavixEngine::Rect get_ClipRect();
    void set_ClipRect(TavixEngine::Rect value);
    bool get_MakeBoxCollider() { return makeBoxCollider; }
    void set_MakeBoxCollider(bool value);

    void Awake();
    void OnDestroy();
    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override { RefreshClipQuad(); }
    void RebuildGeometry() override { RefreshClipQuad(); }
    int32_t CurrentVertexCount() override { return 4; }
    void BuildMesh() override;
    void RefreshCollider() override;
    void MakeCollider() override { RefreshCollider(); }

    void WriteClipColors(ravlex::ArrayOf<TavixEngine::Color32>* colors);
    void WriteClipQuad(ravlex::ArrayOf<TavixEngine::Vector3>* positions);
    void RefreshClipQuad();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dClippedSprite)
