// TileMapDefinition: a tile map's settings asset: tile size and origin, shape, draw order, tile prefabs and
// properties by sprite index, and the descriptions of its layers.
#pragma once

#include "scripting/script/ScriptableObject.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
}

namespace game {

enum class TileShape : int32_t { Rectangular = 0, Isometric = 1 };

// Loop directions over a grid's columns and rows; any other code is logged and laid out as 0.
enum class TileDrawOrder : int32_t {
    ColumnsUpRowsUp = 0,
    ColumnsUpRowsDown = 1,
    ColumnsDownRowsUp = 2,
    ColumnsDownRowsDown = 3,
};

struct LayerDescription : ravlex::Object {
    LayerDescription() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LayerDescription, ravlex::Object)

    ravlex::String* name = nullptr;
    int32_t hash = 0;           // the layer's identity across edits of the list
    bool useTint = true;        // the layer is coloured by the map's tint grid
    bool makeColliders = true;  // the layer's blocks get colliders
    float zSpacing = 0.1f;      // distance behind the previous layer, in local units
    int32_t engineLayer = 0;    // engine layer number of the layer's objects
    bool editorOnly = false;    // drawn by edit-time builds only, and given no prefabs
};

struct TilePropertyRecord : ravlex::Object {
    TilePropertyRecord() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TilePropertyRecord, ravlex::Object)

    ravlex::String* value = nullptr; // empty when made
};

// A stored integer array of its own; nothing of the tile map reads it.
struct TileIndexArrayRecord : ravlex::Object {
    TileIndexArrayRecord();
    RAVLEX_STAMP_CONSTRUCTOR(TileIndexArrayRecord, ravlex::Object)

    ravlex::ArrayOf<int32_t>* indices = nullptr;
};

struct TileMapDefinition : TavixEngine::ScriptableObject {
    TileMapDefinition();
    RAVLEX_STAMP_CONSTRUCTOR(TileMapDefinition, TavixEngine::ScriptableObject)

    TavixEngine::Vector3 tileSize;   // one tile in the map's local units (x and y lay out)
    TavixEngine::Vector3 tileOrigin; // local position of tile (0, 0)
    int32_t tileShape = 0;           // a TileShape
    int32_t drawOrder = 0;           // a TileDrawOrder
    ravlex::ArrayOf<TavixEngine::GameObject*>* tilePrefabs = nullptr;  // by sprite index; null: a drawn tile
    ravlex::ArrayOf<TilePropertyRecord*>* tileProperties = nullptr;    // by sprite index
    ravlex::List<LayerDescription*>* layerDescriptions = nullptr;      // in layer order

    // The one default layer, replacing whatever the list held.
    void ResetLayers();
    // Both reset a missing or empty list first; the array is a copy of the list.
    int32_t LayerCount();
    ravlex::ArrayOf<LayerDescription*>* LayerArray();
    TilePropertyRecord* TilePropertyForSprite(int32_t spriteIndex);
    // Sized to count (entries kept), every null slot filled with a new record.
    ravlex::ArrayOf<TilePropertyRecord*>* EnsureTileProperties(int32_t count);
    // Where a tile's centre sits from its origin, in tiles: half a tile across on isometric maps.
    TavixEngine::Vector2 TileCenterOffset();
    // The layer list as it stands, made empty when missing.
    ravlex::List<LayerDescription*>* Layers();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TileShape)
RAVLEX_DECLARE_CLASS(game::TileDrawOrder)
RAVLEX_DECLARE_CLASS(game::LayerDescription)
RAVLEX_DECLARE_CLASS(game::TilePropertyRecord)
RAVLEX_DECLARE_CLASS(game::TileIndexArrayRecord)
RAVLEX_DECLARE_CLASS(game::TileMapDefinition)
