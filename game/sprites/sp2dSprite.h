// sp2dSprite: the plain toolkit sprite: a mesh that is exactly the shown record's geometry, scaled and tinted.
#pragma once

#include "game/sprites/sp2dBaseSprite.h"

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

struct sp2dSprite : sp2dBaseSprite {
    sp2dSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSprite, sp2dBaseSprite)

    TavixEngine::Mesh* renderMesh = nullptr;                            // made by the sprite, never stored
    ravlex::ArrayOf<TavixEngine::Vector3>* positionCache = nullptr;     // scaled positions, one per record vertex
    ravlex::ArrayOf<TavixEngine::Vector3>* normalCache = nullptr;       // empty when the record has none
    ravlex::ArrayOf<TavixEngine::Vector4>* tangentCache = nullptr;      // empty when the record has none
    ravlex::ArrayOf<TavixEngine::Color32>* colorCache = nullptr;        // one per record vertex

    void Awake();
    void OnDestroy();
    void BuildMesh() override;
    void RebuildGeometry() override;
    void RefreshVertices() override;
    void RefreshColors() override;
    void RefreshMaterial() override;
    int32_t CurrentVertexCount() override;
    void RebuildAll() override;

    // The creation helpers for the plain sprite (sp2dSpriteCreation.h).
    static sp2dSprite* AddSpriteComponent(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                          int32_t spriteIndex);
    static sp2dSprite* AddSpriteComponentByName(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                                ravlex::String* spriteName);
    static TavixEngine::GameObject* CreateFromTexture(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                      TavixEngine::Rect region, TavixEngine::Vector2 anchor);

private:
    // A new mesh of the sprite's own, never stored, on the object's mesh filter.
    void MakeRenderMesh();
    // The caches and the record's uvs and triangles into the cleared mesh, in the order the mesh checks them; the
    // rebuild after a layout change also sets the scaled bounds.
    void WriteWholeMesh(sp2dSpriteRecord* record, bool withBounds);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSprite)
