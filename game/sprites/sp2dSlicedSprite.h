// sp2dSlicedSprite: a nine-sliced sprite: one quad record stretched to a panel of any size in pixels while its four
// borders keep their own size, the centre cell optional, with an optional box collider around the panel.
#pragma once

#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dSlicedSprite : sp2dBaseSprite {
    sp2dSlicedSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSlicedSprite, sp2dBaseSprite)

    TavixEngine::Mesh* renderMesh = nullptr;                        // made by the sprite, never stored
    ravlex::ArrayOf<TavixEngine::Vector2>* uvCache = nullptr;       // 16, the grid row by row from the bottom
    ravlex::ArrayOf<TavixEngine::Vector3>* positionCache = nullptr; // 16
    ravlex::ArrayOf<TavixEngine::Color32>* colorCache = nullptr;    // 16
    ravlex::ArrayOf<int32_t>* indexCache = nullptr;                 // 54, or 48 without the centre cell
    TavixEngine::Vector2 panelSize{50, 50};                         // in texels of the sprite
    int32_t anchorPoint = 0;          // the panel's point on the object's origin: 0 lower left .. 8 upper right
    bool hollowCentre = false;
    bool needsLegacyUpgrade = false;  // the size still lies in the scale and the record's placement
    float edgeTop = 0.2f;             // border sizes as fractions of the record's quad
    float edgeBottom = 0.2f;
    float edgeLeft = 0.2f;
    float edgeRight = 0.2f;
    bool makeBoxCollider = false;
    TavixEngine::Vector3 colliderCentre;   // the panel's box, as the grid writer last gave it
    TavixEngine::Vector3 colliderHalfSize;

    bool get_HollowCentre() { return hollowCentre; }
    void set_HollowCentre(bool value);
    TavixEngine::Vector2 get_PanelSize() { return panelSize; }
    void ChangeSize(TavixEngine::Vector2 size);
    int32_t get_AnchorPoint() { return anchorPoint; }
    void set_AnchorPoint(int32_t value);
    void SetEdges(float left, float bottom, float right, float top);
    bool get_MakeBoxCollider() { return makeBoxCollider; }
    void set_MakeBoxCollider(bool value);

    void Awake();
    void OnDestroy();
    void RefreshMaterial() override;
    void RefreshColors() override;
    void RefreshVertices() override { RefreshGrid(); }
    void RebuildGeometry() override { RefreshGrid(); }
    int32_t CurrentVertexCount() override { return 16; }
    void BuildMesh() override;
    void RefreshCollider() override;
    void MakeCollider() override { RefreshCollider(); }

    void WriteGridColors(ravlex::ArrayOf<TavixEngine::Color32>* colors);
    void WriteGrid(ravlex::ArrayOf<TavixEngine::Vector3>* positions);
    void UpdateIndexCache();
    void UpdateIndexBuffer();
    void RefreshGrid();
    // Turns a size kept in the scale and the record's placement into the panel size and the anchor, once.
    void UpgradeLegacyLayout();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSlicedSprite)
