// sp2dTiledSprite: one sprite of a collection repeated across a rectangle of a chosen size in pixels, the last
// tiles cut, at a chosen anchor, with an optional box collider matching the rectangle.
#pragma once

#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dTiledSprite : sp2dBaseSprite {
    sp2dTiledSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dTiledSprite, sp2dBaseSprite)

    TavixEngine::Mesh* renderMesh = nullptr;                        // made by the sprite, never stored
    ravlex::ArrayOf<TavixEngine::Vector2>* uvCache = nullptr;       // 4 a tile, reused while the count fits
    ravlex::ArrayOf<TavixEngine::Vector3>* positionCache = nullptr;
    ravlex::ArrayOf<TavixEngine::Color32>* colorCache = nullptr;
    ravlex::ArrayOf<int32_t>* indexCache = nullptr;                 // 6 a tile
    TavixEngine::Vector2 areaSize{50, 50};                          // the rectangle to fill, in texels of the sprite
    int32_t anchor = 0;            // the rectangle's point on the object's origin: 0 lower left .. 8 upper right
    bool boxColliderEnabled = false;
    TavixEngine::Vector3 boundsCentre;  // the rectangle's box, written by every rebuild
    TavixEngine::Vector3 boundsExtents; // half sizes

    TavixEngine::Vector2 GetSize() { return areaSize; }
    void SetSize(TavixEngine::Vector2 value);
    int32_t GetAnchor() { return anchor; }
    void SetAnchor(int32_t value);
    bool GetBoxColliderEnabled() { return boxColliderEnabled; }
    void SetBoxColliderEnabled(bool value);

    void Awake();
    void OnDestroy();
    void RefreshMaterial() override;
    void RefreshColors() override;
    // Every change of the geometry rebuilds the whole mesh: the tile count may change with it.
    void RefreshVertices() override { BuildMesh(); }
    void RebuildGeometry() override { BuildMesh(); }
    int32_t CurrentVertexCount() override { return 16; }
    void BuildMesh() override;
    void RefreshCollider() override;
    void MakeCollider() override { RefreshCollider(); }

    // The tiles' vertex count of colours, the tint as bytes (times alpha when the collection is premultiplied).
    void FillColors(ravlex::ArrayOf<TavixEngine::Color32>* colors);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dTiledSprite)
