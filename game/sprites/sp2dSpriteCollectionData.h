// sp2dSpriteCollectionData: the run-time form of a sprite collection: its sprite records, the materials that draw
// them and the atlas textures, with the lookups every sprite shape makes by index and by name.
#pragma once

#include "game/sprites/sp2dSpriteRecord.h"

#include "scripting/script/MonoBehaviour.h"

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"

#include <cstdint>

namespace TavixEngine {
struct Material;
struct Texture;
struct Texture2D;
} // namespace TavixEngine

namespace game {

struct sp2dCollectionSizing;

struct sp2dSpriteCollectionData : TavixEngine::MonoBehaviour {
    sp2dSpriteCollectionData() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dSpriteCollectionData, TavixEngine::MonoBehaviour)

    int32_t version = 0;                  // data version; the run-time builder writes 3
    bool materialIndicesResolved = false; // on the effective collection, once ResolveMaterialIndices has run
    bool cloneMaterials = false;          // sprites draw with copies of the materials, destroyed with the collection
    ravlex::ArrayOf<sp2dSpriteRecord*>* spriteRecords = nullptr; // a sprite's index is its place here
    ravlex::Dictionary<ravlex::String*, int32_t>* nameIndex = nullptr; // run-time: built on the first name lookup
    bool premultipliedAlpha = false;      // vertex colours carry red, green and blue times alpha
    TavixEngine::Material* primaryMaterial = nullptr;
    ravlex::ArrayOf<TavixEngine::Material*>* materials = nullptr;
    ravlex::ArrayOf<TavixEngine::Material*>* materialClones = nullptr; // run-time: null until prepared
    ravlex::ArrayOf<TavixEngine::Texture*>* textures = nullptr;
    // Stored, read by nothing at run time: the authoring collection and its settings object.
    TavixEngine::Object* authoringCollection = nullptr;
    TavixEngine::Object* authoringSettings = nullptr;
    ravlex::String* collectionName = nullptr;
    ravlex::String* assetName = nullptr;  // stored, read by nothing at run time
    float inverseOrthographicSize = 1;    // 1 / the reference camera's orthographic size; 2 in pixel units
    float halfReferenceHeight = 1;        // half the reference screen height in pixels; 0.5 in pixel units
    int32_t buildStamp = 0;               // drawn anew at each build, so caches notice a rebuild
    ravlex::String* assetGuid = nullptr;  // stored, read by nothing at run time
    bool loadable = false;                // stored, read by nothing at run time
    bool hasPlatformVariants = false;     // a stub: the data lives in one variant per asset platform
    ravlex::ArrayOf<ravlex::String*>* platformNames = nullptr;
    ravlex::ArrayOf<ravlex::String*>* platformAssetKeys = nullptr; // parallel to platformNames; entry 0 the fallback
    sp2dSpriteCollectionData* resolvedVariant = nullptr;            // run-time: the effective collection
    bool ownsResources = false;           // built at run time: the collection destroys its materials

    // The collection that holds the data, its materials prepared.
    sp2dSpriteCollectionData* get_Effective();
    int32_t FindSpriteIndex(ravlex::String* spriteName, int32_t fallback);
    int32_t FindSpriteIndexOrFirst(ravlex::String* spriteName) { return FindSpriteIndex(spriteName, 0); }
    sp2dSpriteRecord* FindSpriteRecord(ravlex::String* spriteName);
    int32_t get_SpriteCount();
    bool IsUsableIndex(int32_t index);
    sp2dSpriteRecord* get_FirstUsableRecord();
    int32_t get_FirstUsableIndex();
    void BuildNameIndex();
    void ResolveMaterialIndices();
    void PrepareMaterials();
    void ForgetVariant();
    void ReleaseTextures();
    bool get_ownsResources() { return ownsResources; }
    void set_ownsResources(bool value) { ownsResources = value; }
    void OnDestroy();

    // The run-time builder's entries (sp2dCollectionBuilder): one sprite of a texture, named sprites from pixel
    // regions of it, and the sprites an atlas description lists.
    static sp2dSpriteCollectionData* BuildFromTexture(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                      TavixEngine::Rect region, TavixEngine::Vector2 anchor);
    static sp2dSpriteCollectionData* BuildFromTextureRegions(TavixEngine::Texture* texture, sp2dCollectionSizing* size,
                                                             ravlex::ArrayOf<ravlex::String*>* names,
                                                             ravlex::ArrayOf<TavixEngine::Rect>* regions,
                                                             ravlex::ArrayOf<TavixEngine::Vector2>* anchors);
    static sp2dSpriteCollectionData* BuildFromAtlasDescription(sp2dCollectionSizing* size, ravlex::String* text,
                                                               TavixEngine::Texture* texture);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dSpriteCollectionData)
