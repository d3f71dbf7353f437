// TileLayer: one layer of a tile map: its tile ids cut into blocks of a fixed size, each block keeping the objects
// and meshes the build made for it, so an edit rebuilds only the blocks it touched.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
struct Mesh;
struct MeshCollider;
} // namespace TavixEngine

namespace game {

// Raises the runtime's index error for a tile, corner or block outside a tile map's grid.
[[noreturn]] void RaiseOutsideTheGrid();

struct TileBlock : ravlex::Object {
    TileBlock();
    RAVLEX_STAMP_CONSTRUCTOR(TileBlock, ravlex::Object)

    bool dirty = false;                          // written since the last build
    ravlex::ArrayOf<int32_t>* tileIds = nullptr; // row-major in the block; empty when it holds nothing; -1 no tile
    TavixEngine::GameObject* blockObject = nullptr;
    TavixEngine::Mesh* renderMesh = nullptr;
    TavixEngine::MeshCollider* meshCollider = nullptr;
    TavixEngine::Mesh* colliderMesh = nullptr;

    bool IsEmpty() { return tileIds == nullptr || tileIds->Length() == 0; }
    bool HasGameObjects();
    // The render mesh and the block object, then the collider.
    void DestroyGameObjects();
    void DestroyCollider();
    // Destroys every child of the block object (the prefab instances builds spawned), all collected first.
    void DestroyChildObjects();
};

struct TileBlockSet : ravlex::Object {
    TileBlockSet();
    RAVLEX_STAMP_CONSTRUCTOR(TileBlockSet, ravlex::Object)

    ravlex::ArrayOf<TileBlock*>* blocks = nullptr; // row-major: bx + by x block columns
};

// Where a tile lives: its block and its place in the block's ids.
struct TileLocation {
    TileBlock* block = nullptr;
    int32_t offset = 0;
};

struct TileLayer : ravlex::Object {
    TileLayer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TileLayer, ravlex::Object)
    // A new block set, then Init.
    static TileLayer* New(int32_t hash, int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight);

    int32_t hash = 0;                  // its description's
    TileBlockSet* blockSet = nullptr;
    int32_t width = 0, height = 0;     // in tiles
    int32_t blockColumns = 0, blockRows = 0;
    int32_t blockWidth = 0, blockHeight = 0; // in tiles
    TavixEngine::GameObject* layerObject = nullptr;

    void Init(int32_t newHash, int32_t newWidth, int32_t newHeight, int32_t newBlockWidth, int32_t newBlockHeight);
    // Block columns x block rows null slots.
    void AllocateBlockArray();
    bool IsEmpty();
    ravlex::ArrayOf<TileBlock*>* Blocks();
    TileBlock* BlockAt(int32_t bx, int32_t by);
    ravlex::ArrayOf<int32_t>* BlockTiles(int32_t bx, int32_t by);
    // A tile outside the layer's width and height raises IndexOutOfRangeException: past the right edge its
    // block and offset would name another tile.
    TileLocation LocateTile(int32_t x, int32_t y);
    int32_t GetTile(int32_t x, int32_t y);
    void SetTile(int32_t x, int32_t y, int32_t id);
    void PrepareBlock(TileBlock* block);
    void CompactBlock(TileBlock* block);
    void Compact();
    void CompactDirty();
    void ClearDirty();
    int32_t ActiveBlockCount();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TileBlock)
RAVLEX_DECLARE_CLASS(game::TileBlockSet)
RAVLEX_DECLARE_CLASS(game::TileLayer)
