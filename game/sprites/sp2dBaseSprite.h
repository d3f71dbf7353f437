// sp2dBaseSprite: the common base of the toolkit's mesh sprites: which record of which collection is shown, its
// tint and scale, the collider the record asks for, and the geometry helpers the shapes build their meshes with.
#pragma once

#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/Bounds.h"
#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct BoxCollider;
struct GameObject;
struct Mesh;
struct MeshCollider;
struct Texture;
} // namespace TavixEngine

namespace game {

struct sp2dCollectionSizing;

struct sp2dBaseSprite : TavixEngine::MonoBehaviour {
    sp2dBaseSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dBaseSprite, TavixEngine::MonoBehaviour)

    sp2dSpriteCollectionData* sourceCollection = nullptr; // as assigned
    sp2dSpriteCollectionData* activeCollection = nullptr; // its effective collection: records, materials, names
    TavixEngine::Color tint{1, 1, 1, 1};
    TavixEngine::Vector3 spriteScale{1, 1, 1};            // a negative component mirrors on that axis
    int32_t spriteIndex = 0;                              // -1 only inside a collection switch
    TavixEngine::BoxCollider* attachedBoxCollider = nullptr;
    TavixEngine::MeshCollider* attachedMeshCollider = nullptr;
    ravlex::ArrayOf<TavixEngine::Vector3>* colliderMeshPositions = nullptr; // the scaled points the mesh has
    TavixEngine::Mesh* colliderMesh = nullptr;            // made once, reused across rebuilds

    // What the shapes implement, in slot order; the base's first six do nothing.
    virtual void RefreshMaterial() {}
    virtual void RefreshColors() {}
    virtual void RefreshVertices() {}
    virtual void RebuildGeometry() {}
    virtual int32_t CurrentVertexCount() { return 0; }
    virtual void BuildMesh() {}
    virtual bool WantsBoxCollider() { return false; }
    virtual void RefreshCollider();
    virtual void MakeCollider();
    virtual void RebuildAll();

    sp2dSpriteCollectionData* GetCollection() { return sourceCollection; }
    void AssignCollection(sp2dSpriteCollectionData* collection);
    void EnsureActiveCollection();
    void RefreshActiveCollection();
    TavixEngine::Color CurrentColor() { return tint; }
    void ChangeColor(TavixEngine::Color color);
    TavixEngine::Vector3 CurrentScale() { return spriteScale; }
    void ChangeScale(TavixEngine::Vector3 scale);
    // Scales so one texel covers one screen pixel: by the toolkit camera's reference height when one is in use,
    // else by the main camera's size at this depth, else (logged) by 1; each axis keeps its sign.
    void FitPixelPerfect();
    bool IsFlippedX() { return spriteScale.x < 0; }
    bool IsFlippedY() { return spriteScale.y < 0; }
    void SetFlipX(bool flipped);
    void SetFlipY(bool flipped);
    int32_t CurrentSpriteIndex() { return spriteIndex; }
    void SelectSpriteIndex(int32_t value);
    void SwitchSprite(int32_t value) { SelectSpriteIndex(value); }
    bool SelectSpriteByName(ravlex::String* spriteName);
    void SelectCollectionAndSprite(sp2dSpriteCollectionData* collection, int32_t index);
    bool SelectCollectionAndSpriteByName(sp2dSpriteCollectionData* collection, ravlex::String* spriteName);
    int32_t LookupSpriteIndex(ravlex::String* spriteName);
    int32_t RecordVertexCount();
    int32_t RecordIndexCount();
    void FillScaledPositions(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                             ravlex::ArrayOf<TavixEngine::Vector3>* normals,
                             ravlex::ArrayOf<TavixEngine::Vector4>* tangents);
    void FillColors(ravlex::ArrayOf<TavixEngine::Color32>* colors);
    TavixEngine::Bounds ScaledBounds();
    TavixEngine::Bounds ScaledFullBounds();
    sp2dSpriteRecord* CurrentRecord();
    bool UsesCollection(sp2dSpriteCollectionData* collection);

    // Creation of a sprite of shape T (bodies in sp2dSpriteCreation.h): added to an object showing a sprite by
    // index or by name (a missing name is logged and adds nothing), or on a new unnamed object showing a
    // one-sprite collection built from a texture region (null when the build gives none).
    template <class T>
    static T* AddSpriteComponent(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                 int32_t spriteIndex);
    template <class T>
    static T* AddSpriteComponentByName(TavixEngine::GameObject* object, sp2dSpriteCollectionData* collection,
                                       ravlex::String* spriteName);
    template <class T>
    static TavixEngine::GameObject* CreateFromTexture(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                      float regionX, float regionY, float regionWidth,
                                                      float regionHeight, float anchorX, float anchorY);
    // The mesh filter and mesh renderer every mesh sprite draws through, added where the object lacks them.
    static void AddMeshParts(TavixEngine::GameObject* object);
    static void LogMissingSprite(ravlex::String* spriteName, sp2dSpriteCollectionData* collection);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dBaseSprite)
