// TileMap: the component that draws a definition's layers of sprite indices from one collection: it keeps the
// runtime layers and the tint grid, its builds make and reuse the objects, meshes and colliders that show them,
// and it answers which tile, sprite and tint lie under a world point.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
struct Mesh;
} // namespace TavixEngine

namespace game {

struct sp2dSpriteCollectionData;
struct TileLayer;
struct TileMapDefinition;
struct TilePropertyRecord;
struct TintGrid;

// Bits of a build's flags.
enum TileMapBuildFlags : int32_t {
    kBuildEditTime = 1, // no colliders, no prefabs, every layer drawn, existing block colliders removed
    kBuildForce = 2,    // every block rebuilt, spawned prefabs removed first
};

struct TileMap : TavixEngine::MonoBehaviour {
    TileMap() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TileMap, TavixEngine::MonoBehaviour)

    ravlex::String* editorNote = nullptr;                    // stored, read by nothing at run time
    TileMapDefinition* definition = nullptr;
    TavixEngine::GameObject* renderData = nullptr;           // root of every built object, made by the build
    sp2dSpriteCollectionData* spriteCollection = nullptr;    // as assigned
    sp2dSpriteCollectionData* collectionInstance = nullptr;  // its effective collection
    int32_t CollectionKey = 0;                               // the instance's build stamp at the last build
    int32_t width = 128, height = 128;                       // in tiles
    int32_t blockWidth = 32, blockHeight = 32;               // in tiles
    ravlex::ArrayOf<TileLayer*>* layers = nullptr;           // in description order
    TintGrid* tintGrid = nullptr;
    int32_t BuildSerial = 0;                                 // drawn anew by every build
    bool RebuildOnAwake = false;
    bool BuildNormals = false;                               // recalculate the block meshes' normals

    sp2dSpriteCollectionData* GetSpriteCollection() { return spriteCollection; }
    void SetSpriteCollection(sp2dSpriteCollectionData* collection);
    sp2dSpriteCollectionData* ResolvedCollection();
    bool UsesCollection(sp2dSpriteCollectionData* collection);

    void Awake();
    void Rebuild() { BuildWithFlags(0); }
    void ForceRebuild() { BuildWithFlags(kBuildForce); }
    void BuildWithFlags(int32_t flags);
    // Destroys every child of every block object: the prefab instances earlier builds spawned.
    void RemoveSpawnedPrefabs();

    ravlex::ArrayOf<TileLayer*>* GetLayers() { return layers; }
    TintGrid* GetTintGrid() { return tintGrid; }
    bool get_RebuildOnAwake() { return RebuildOnAwake; }
    void set_RebuildOnAwake(bool value) { RebuildOnAwake = value; }
    // Through the map transform's full matrices. The fraction and tile queries are true when the point lies on the
    // map; an isometric map picks the diamond the point is in.
    bool TileFractionAtPosition(TavixEngine::Vector3 position, float& x, float& y);
    bool TileAtPosition(TavixEngine::Vector3 position, int32_t& x, int32_t& y);
    TavixEngine::Vector3 TileWorldPosition(int32_t x, int32_t y);
    // -1 for a layer index outside the layers or a point off the map.
    int32_t TileIdAtPosition(TavixEngine::Vector3 position, int32_t layer);
    TilePropertyRecord* TilePropertyForId(int32_t id);
    // The tint grid's corners mixed across the tile under the point.
    TavixEngine::Color TintAtPosition(TavixEngine::Vector3 position);

    TavixEngine::Mesh* NewBlockMesh();
    void ReleaseMesh(TavixEngine::Mesh* mesh);
    void TouchMesh(TavixEngine::Mesh*) {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TileMap)
