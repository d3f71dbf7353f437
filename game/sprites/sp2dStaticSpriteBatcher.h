// sp2dStaticSpriteBatcher: many static toolkit sprites (plain, tiled, sliced, clipped) and text lines drawn as one
// mesh on the batcher's own object, one sub-mesh per run of entries sharing a material, with an optional merged
// mesh collider of every entry's box or collider shape. Stored batches of older data versions are upgraded once.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Material;
struct Mesh;
} // namespace TavixEngine

namespace game {

struct sp2dSpriteCollectionData;
struct sp2dSpriteRecord;
struct sp2dTextSettings;

// One batched item: what it is, where it sits relative to the batcher and what its shape needs.
struct sp2dBatchEntry : ravlex::Object {
    enum Kind : int32_t { Empty = 0, Plain = 1, Tiled = 2, Sliced = 3, Clipped = 4, Text = 5 };
    static constexpr int32_t kBoxColliderFlag = 1; // tiled, sliced and clipped entries
    static constexpr int32_t kBorderOnlyFlag = 2;  // sliced entries leave their centre cell out

    sp2dBatchEntry();
    RAVLEX_STAMP_CONSTRUCTOR(sp2dBatchEntry, ravlex::Object)

    int32_t entryType = Plain;
    ravlex::String* name = nullptr;
    int32_t parentIndex = -1;  // old data only: the entry this one's local transform is relative to
    int32_t spriteIndex = 0;
    int32_t textDataIndex = -1;
    sp2dSpriteCollectionData* collection = nullptr;
    TavixEngine::Quaternion localRotation{0, 0, 0, 1};
    TavixEngine::Vector3 localPosition;
    TavixEngine::Vector3 localScale{1, 1, 1};
    TavixEngine::Color tint{1, 1, 1, 1};
    TavixEngine::Vector3 spriteScale{1, 1, 1};
    TavixEngine::Vector2 bottomLeftPair; // sliced: left and bottom borders; clipped: the clip's lower-left corner
    TavixEngine::Vector2 topRightPair;   // sliced: right and top borders; clipped: the clip's upper-right corner
    TavixEngine::Vector2 pixelSize;      // tiled and sliced
    float boxCentreZ = 0;
    float boxHalfDepth = 1;
    ravlex::String* text = nullptr;
    int32_t entryFlags = 0;
    int32_t anchor = 0;
    TavixEngine::Matrix4x4 relativeMatrix = TavixEngine::Matrix4x4::GetIdentity();
    TavixEngine::Vector3 boxCentre;   // written by the render-mesh build for the collider build
    TavixEngine::Vector3 boxHalfSize;

    float get_boxCentreZ() { return boxCentreZ; }
    void set_boxCentreZ(float value) { boxCentreZ = value; }
    float get_boxHalfDepth() { return boxHalfDepth; }
    void set_boxHalfDepth(float value) { boxHalfDepth = value; }
    ravlex::String* get_text() { return text; }
    void set_text(ravlex::String* value) { text = value; }
    TavixEngine::Vector2 get_pixelSize() { return pixelSize; }
    void set_pixelSize(TavixEngine::Vector2 value) { pixelSize = value; }
    TavixEngine::Vector3 get_boxCentre() { return boxCentre; }
    void set_boxCentre(TavixEngine::Vector3 value) { boxCentre = value; }
    TavixEngine::Vector3 get_boxHalfSize() { return boxHalfSize; }
    void set_boxHalfSize(TavixEngine::Vector3 value) { boxHalfSize = value; }
    // The two readings of the pair fields.
    TavixEngine::Vector2 get_borderLeftBottom() { return bottomLeftPair; }
    void set_borderLeftBottom(TavixEngine::Vector2 value) { bottomLeftPair = value; }
    TavixEngine::Vector2 get_borderRightTop() { return topRightPair; }
    void set_borderRightTop(TavixEngine::Vector2 value) { topRightPair = value; }
    TavixEngine::Vector2 get_clipBottomLeft() { return bottomLeftPair; }
    void set_clipBottomLeft(TavixEngine::Vector2 value) { bottomLeftPair = value; }
    TavixEngine::Vector2 get_clipTopRight() { return topRightPair; }
    void set_clipTopRight(TavixEngine::Vector2 value) { topRightPair = value; }

    bool IsDrawn() { return entryType != Empty; }
    bool CheckEntryFlag(int32_t mask) { return (entryFlags & mask) != 0; }
    void SetEntryFlag(int32_t mask, bool on);
    // The record at spriteIndex of the collection's effective data; null without a collection or for index -1. Any
    // other index outside the records raises the index error.
    sp2dSpriteRecord* EntrySpriteRecord();
};

struct sp2dStaticSpriteBatcher : TavixEngine::MonoBehaviour {
    static constexpr int32_t currentDataVersion = 3;
    static constexpr int32_t kGenerateCollider = 1;
    static constexpr int32_t kFlattenDepth = 2;

    sp2dStaticSpriteBatcher() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dStaticSpriteBatcher, TavixEngine::MonoBehaviour)

    int32_t version = 0;
    ravlex::ArrayOf<sp2dBatchEntry*>* entries = nullptr;
    ravlex::ArrayOf<sp2dTextSettings*>* textData = nullptr;
    sp2dSpriteCollectionData* legacyCollection = nullptr; // version-2 data: every entry's collection
    int32_t batchFlags = kGenerateCollider; // bit 0 build the collider, bit 1 flatten depth
    TavixEngine::Mesh* renderMesh = nullptr;
    TavixEngine::Mesh* colliderMesh = nullptr;
    TavixEngine::Vector3 batchScale{1, 1, 1};

    void Awake() { Build(); }
    void OnDestroy();

    bool CheckFlag(int32_t mask) { return (batchFlags & mask) != 0; }
    // Rebuilds only when the masked bits change.
    void SetFlag(int32_t mask, bool on);
    void Build();
    void RequestRebuild() { Build(); }
    // True when the stored data was of an older version and was brought up to date.
    bool UpgradeData();
    void ConvertLegacyTransforms();

    // Drawn entries of render queue 2000 (or no material) first, then the other drawn ones, then the empty ones,
    // each group in its old order, parent indices following their entries.
    void OrderEntriesByQueue();
    void AssembleRenderMesh();
    void AssembleColliderMesh();
    TavixEngine::Material* EntryMaterial(sp2dBatchEntry* entry);
    bool IsDefaultCollection(sp2dSpriteCollectionData* candidate);
    static int32_t CompareParentIndex(sp2dBatchEntry* a, sp2dBatchEntry* b);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dBatchEntry)
RAVLEX_DECLARE_CLASS(game::sp2dStaticSpriteBatcher)
