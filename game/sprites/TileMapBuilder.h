// TileMapBuilder: the steps of a tile map's build: its layers matched to the definition, the render objects of its
// layers and blocks placed in depth, the blocks' meshes of tinted tiles, the blocks' welded colliders, the tile
// prefabs' instances, and the removal of everything built.
#pragma once

#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>
#include <vector>

namespace game {

struct TileBlock;
struct TileMap;
struct TintBlock;

// Loop bounds of one axis: start, end (exclusive) and step.
struct TileLoop {
    int32_t start = 0, end = 0, step = 1;
};

struct TileLoops {
    TileLoop columns, rows;
};

// The collider shapes of a block's tiles, in block-local units, before welding.
struct TileColliderGeometry {
    std::vector<TavixEngine::Vector3> vertices;
    std::vector<int32_t> indices;
};

struct TileMapBuilder : ravlex::Object {
    TileMapBuilder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TileMapBuilder, ravlex::Object)

    // True when the number of non-empty layers changed (or the map had no layers yet).
    static bool SyncLayers(TileMap* map);
    static void CreateRenderObjects(TileMap* map, bool editTime);
    // An unknown draw order is logged and laid out as order 0.
    static TileLoops DrawOrderRanges(int32_t drawOrder, int32_t columns, int32_t rows);
    static TavixEngine::Vector3 BlockLocalOrigin(TileMap* map, int32_t tileX, int32_t tileY);
    static void BuildRenderMeshes(TileMap* map, bool editTime, bool force);
    static void BuildBlockRenderMesh(TileMap* map, TileBlock* block, TintBlock* tintBlock, bool useTint,
                                     bool skipPrefabTiles, int32_t baseRow);
    // Collider layers only; dirty blocks alone unless forced; blocks without ids are left as they are.
    static void BuildColliders(TileMap* map, bool force);
    // A new collider mesh each time; the block's mesh collider is reused, and removed when nothing collides.
    static void BuildBlockCollider(TileMap* map, TileBlock* block, int32_t baseRow);
    static TileColliderGeometry CollectBlockColliderGeometry(TileMap* map, TileBlock* block, int32_t baseRow);
    // Vertices within the tolerance of each other become one; the indices are rewritten in place.
    static std::vector<TavixEngine::Vector3> WeldVertices(const std::vector<TavixEngine::Vector3>& vertices,
                                                          std::vector<int32_t>& indices);
    // Every pair of triangles over the same three vertices goes; the rest keep their winding, in sorted order.
    static std::vector<int32_t> RemoveCoincidentTriangles(const std::vector<int32_t>& indices);
    static int32_t CompareVerticesWithTolerance(TavixEngine::Vector3 a, TavixEngine::Vector3 b);
    static int32_t CompareSortedTriangles(const int32_t* sorted, int32_t a, int32_t b);
    static void SpawnAllPrefabs(TileMap* map);
    // Removes the block's earlier instances first, so no build leaves two of one tile's prefab.
    static void SpawnBlockPrefabs(TileMap* map, TileBlock* block, int32_t baseRow);
    static void ClearRenderData(TileMap* map);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::TileMapBuilder)
