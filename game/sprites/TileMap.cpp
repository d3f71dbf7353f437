// TileMap: the tile map component: its collection, its wake and its builds.
#include "game/sprites/TileMap.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMapBuilder.h"
#include "game/sprites/TileMapDefinition.h"
#include "game/sprites/TintGrid.h"
#include "game/sprites/sp2dSpriteCollectionData.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Random.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {

namespace {

// The platform codes of the two editors; every other code is a player.
constexpr int32_t kEditorPlatformA = 0;
constexpr int32_t kEditorPlatformB = 7;
// Hidden from the scene and never saved with it: a block's mesh belongs to its map.
constexpr int32_t kDontSave = 4;

// A float to a whole number as the runtime converts it: toward zero, and NaN or a value past the range gives the
// smallest int.
int32_t TruncateTileCoordinate(float value)
{
    // The negated test also sends NaN to the fallback, since each comparison with NaN is false.
    // The upper bound is exclusive because 2147483648.0f is exactly one more than the largest int.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return INT32_MIN;
    // Dropping the fraction moves negatives up: -0.4 becomes 0, not -1. Callers that must reject
    // points just left of or below the map therefore test the float first.
    return static_cast<int32_t>(value);
}

TavixEngine::Transform* MapTransform(TileMap* map)
{
    return static_cast<TavixEngine::Transform*>(ravlex::NullCheck(
        ravlex::IsInstance(map->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>())));
}

// Clamping t keeps a point slightly outside a tile at the edge colour instead of extrapolating
// past it.
TavixEngine::Color TintLerp(TavixEngine::Color a, TavixEngine::Color b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool RunsInPlayer()
{
    const int32_t platform = TavixEngine::Application::get_platform();
    return platform != kEditorPlatformA && platform != kEditorPlatformB;
}

} // namespace

// Drops the old effective collection before resolving the new one, so a null or destroyed argument
// leaves no stale instance. Nothing is built here; CollectionKey keeps the last build's stamp,
// which the next build compares with the new instance.
void TileMap::SetSpriteCollection(sp2dSpriteCollectionData* collection)
{
    spriteCollection = collection;
    collectionInstance = nullptr;
    if (TavixEngine::Alive(collection))
        collectionInstance = collection->get_Effective();
}

// Resolves lazily: a live cached instance is returned as it is, and the assigned collection is
// asked again only once the cache is gone. With neither alive the result is whatever dead or null
// pointer is cached, so callers test it.
sp2dSpriteCollectionData* TileMap::ResolvedCollection()
{
    if (!TavixEngine::Alive(collectionInstance) && TavixEngine::Alive(spriteCollection))
        collectionInstance = spriteCollection->get_Effective();
    return collectionInstance;
}

bool TileMap::UsesCollection(sp2dSpriteCollectionData* collection)
{
    return TavixEngine::Object::EqualityOperator(collection, spriteCollection) ||
           TavixEngine::Object::EqualityOperator(collectionInstance, collection);
}

// Decides whether the saved build can be kept. A player and an editor follow different rules, but
// each rebuild here is a forced one.
void TileMap::Awake()
{
    if (TavixEngine::Alive(spriteCollection))
        collectionInstance = spriteCollection->get_Effective();
    // A map with no live collection counts as up to date, so a missing collection alone does not
    // start a build that would raise a null reference.
    const bool upToDate = !TavixEngine::Alive(collectionInstance) || collectionInstance->buildStamp == CollectionKey;
    if (RunsInPlayer())
    {
        // In a player the flag rebuilds even a current map, and logs an error naming the map
        // because of it. A stale stamp rebuilds without the message.
        if (RebuildOnAwake)
        {
            TavixEngine::Debug::LogAsError(ravlex::StringConcat({ravlex::StringNew(names::AwakeRebuildMessage1),
                                                                 get_name(),
                                                                 ravlex::StringNew(names::AwakeRebuildMessage2)}));
            BuildWithFlags(kBuildForce);
        }
        else if (!upToDate)
            BuildWithFlags(kBuildForce);
        return;
    }
    // In an editor the flag counts only while playing, so opening a scene does not rebuild a
    // current map. A stamp mismatch rebuilds in either mode.
    if ((TavixEngine::Application::get_isPlaying() && RebuildOnAwake) || !upToDate)
        BuildWithFlags(kBuildForce);
}

// Runs the build steps in dependency order: layers, then objects, then meshes, then colliders and
// prefabs. The dirty flags and the collection stamp are settled last.
void TileMap::BuildWithFlags(int32_t flags)
{
    if (TavixEngine::Alive(spriteCollection))
        collectionInstance = spriteCollection->get_Effective();
    // Without a live definition the build stops before anything is changed except the resolved
    // instance.
    if (!TavixEngine::Alive(definition))
        return;
    // A map without a collection has nothing to size its prefabs by: the null reference is raised here.
    sp2dSpriteCollectionData* instance =
        TavixEngine::Alive(collectionInstance) ? collectionInstance : ravlex::NullCheck<sp2dSpriteCollectionData>(nullptr);
    const int32_t spriteCount = instance->get_SpriteCount();
    // Sprite ids index the prefab array as well as the sprite records, so its length must follow
    // the collection. Growing from 10 to 12 keeps ten entries and adds two nulls; shrinking from
    // 12 to 10 drops the last two.
    if (definition->tilePrefabs == nullptr || definition->tilePrefabs->Length() != spriteCount)
    {
        auto* sized = ravlex::NewArray<TavixEngine::GameObject*>(spriteCount);
        const int32_t kept = definition->tilePrefabs == nullptr ? 0 : definition->tilePrefabs->Length();
        for (int32_t i = 0; i < kept && i < spriteCount; ++i)
            sized->Elements()[i] = definition->tilePrefabs->Elements()[i];
        definition->tilePrefabs = sized;
    }
    // The later steps read map->layers and the tint grid without creating them, so this must come
    // first.
    TileMapBuilder::SyncLayers(this);
    instance->ResolveMaterialIndices();
    const bool editTime = (flags & kBuildEditTime) != 0;
    // A changed collection stamp turns even a plain Rebuild into a forced one, because unedited
    // blocks would still hold geometry made from the old sprites.
    const bool force = (flags & kBuildForce) != 0 || instance->buildStamp != CollectionKey;
    // This pass also reaches blocks that SpawnAllPrefabs skips, such as those on editor-only
    // layers, and it covers edit-time builds, which spawn nothing.
    if (force)
        RemoveSpawnedPrefabs();
    TileMapBuilder::CreateRenderObjects(this, editTime);
    TileMapBuilder::BuildRenderMeshes(this, editTime, force);
    if (!editTime)
    {
        TileMapBuilder::BuildColliders(this, force);
        TileMapBuilder::SpawnAllPrefabs(this);
    }
    // Cleared after the mesh and collider steps, since both read the same block flag to choose
    // what to rebuild.
    for (TileLayer* layer : *layers)
        ravlex::NullCheck(layer)->ClearDirty();
    if (tintGrid != nullptr)
        tintGrid->ClearDirty();
    BuildSerial = TavixEngine::Random::RandomRangeInt(0, 2147483647);
    // Stored last: if a step raises, the old key stays and a stamp mismatch still forces the next
    // build.
    CollectionKey = instance->buildStamp;
}

void TileMap::RemoveSpawnedPrefabs()
{
    if (layers == nullptr)
        return;
    for (TileLayer* layer : *layers)
        for (TileBlock* block : *ravlex::NullCheck(layer)->Blocks())
            if (block != nullptr)
                block->DestroyChildObjects();
}

// Gives fractional tile coordinates for a rectangular map, but whole ones for an isometric map,
// where the result is the chosen diamond. Another shape returns false with both outputs at 0.
bool TileMap::TileFractionAtPosition(TavixEngine::Vector3 position, float& x, float& y)
{
    TileMapDefinition* described = ravlex::NullCheck(definition);
    const TavixEngine::Vector3 size = described->tileSize;
    const TavixEngine::Vector3 origin = described->tileOrigin;
    x = 0;
    y = 0;
    if (described->tileShape == static_cast<int32_t>(TileShape::Rectangular))
    {
        const TavixEngine::Vector3 p = MapTransform(this)->GetWorldToLocalMatrix().ApplyToPoint(position);
        x = (p.x - origin.x) / size.x;
        y = (p.y - origin.y) / size.y;
        // Tested on the floats, before truncation could turn -0.5 into column 0. The upper edge is
        // exclusive: with width 128, x = 128 is off the map.
        return x >= 0 && x < static_cast<float>(width) && y >= 0 && y < static_cast<float>(height);
    }
    if (described->tileShape != static_cast<int32_t>(TileShape::Isometric) || size.x == 0)
        return false;
    // The slope of a diamond's edge, measured over half a tile's width. A tile of 2 by 1 gives
    // atan2(1, 1), or 45 degrees.
    const float angle = std::atan2(size.y, size.x * 0.5f);
    const TavixEngine::Vector3 p = MapTransform(this)->GetWorldToLocalMatrix().ApplyToPoint(position);
    const float fx0 = (p.x - origin.x) / size.x;
    const float fy0 = (p.y - origin.y) / size.y;
    const float fx = std::fmod(fx0, 1.0f);
    int32_t column = TruncateTileCoordinate(fx0);
    // Rows are handled in pairs, an even row and the shifted odd row above it. For fy0 = 5.0 the
    // pair is 2, fy is 0.5 and the starting row is 4.
    const int32_t r = TruncateTileCoordinate(fy0 * 0.5f);
    const float fy = fy0 * 0.5f - static_cast<float>(r);
    // Wrapping arithmetic: a point far off the map must not overflow while it is placed.
    const auto add = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    int32_t row = add(r, r);
    // Starts from the even row's diamond and moves to an odd neighbour if the point lies beyond an
    // edge. With a 45 degree edge, fx = 0.9 and fy = 0.8 give about 14 degrees, so the point
    // belongs to the row above.
    if (fx > 0.5f)
    {
        if (fy > 0.5f && std::atan2(1 - fy, 2 * (fx - 0.5f)) < angle)
            row = add(row, 1);
        else if (fy < 0.5f && std::atan2(fy, 2 * (fx - 0.5f)) < angle)
            row = add(row, -1);
    }
    else if (fx < 0.5f)
    {
        // Left of the middle, the odd-row neighbours belong to the previous column, because odd
        // rows are shifted right by half a tile. That is why the column drops along with the row
        // change.
        if (fy > 0.5f && std::atan2(fy - 0.5f, 2 * fx) > angle)
        {
            row = add(row, 1);
            column = add(column, -1);
        }
        else if (fy < 0.5f && std::atan2(fy, 2 * (0.5f - fx)) < angle)
        {
            row = add(row, -1);
            column = add(column, -1);
        }
    }
    x = static_cast<float>(column);
    y = static_cast<float>(row);
    return column >= 0 && column < width && row >= 0 && row < height;
}

bool TileMap::TileAtPosition(TavixEngine::Vector3 position, int32_t& x, int32_t& y)
{
    float fx = 0, fy = 0;
    const bool onMap = TileFractionAtPosition(position, fx, fy);
    // The outputs are written even when the point is off the map, and truncation can make them
    // look valid. The returned flag decides whether they may be used.
    x = TruncateTileCoordinate(fx);
    y = TruncateTileCoordinate(fy);
    return onMap;
}

// Inverse of the tile queries, giving a tile's origin corner without checking its range. With
// origin 0 and size 2 by 1, isometric tile (3, 1) lands at local (7, 1), while a rectangular one
// lands at (6, 1).
TavixEngine::Vector3 TileMap::TileWorldPosition(int32_t x, int32_t y)
{
    TileMapDefinition* described = ravlex::NullCheck(definition);
    const bool shifted = described->tileShape == static_cast<int32_t>(TileShape::Isometric) && (y & 1) != 0;
    const float column = static_cast<float>(x) + (shifted ? 0.5f : 0.0f);
    const TavixEngine::Vector3 local{described->tileOrigin.x + described->tileSize.x * column,
                                     described->tileOrigin.y + described->tileSize.y * static_cast<float>(y), 0};
    return MapTransform(this)->GetLocalToWorldMatrix().ApplyToPoint(local);
}

int32_t TileMap::TileIdAtPosition(TavixEngine::Vector3 position, int32_t layer)
{
    if (layer < 0 || layer >= ravlex::NullCheck(layers)->Length())
        return -1;
    int32_t x = 0, y = 0;
    // Must precede GetTile, which raises for a tile outside the layer.
    if (!TileAtPosition(position, x, y))
        return -1;
    return ravlex::NullCheck(layers->Elements()[layer])->GetTile(x, y);
}

TilePropertyRecord* TileMap::TilePropertyForId(int32_t id)
{
    return ravlex::NullCheck(definition)->TilePropertyForSprite(id);
}

// Falls back in two stages: white when there is no definition or grid, then the grid's clear
// colour when the point or its block has no stored corners.
TavixEngine::Color TileMap::TintAtPosition(TavixEngine::Vector3 position)
{
    if (!TavixEngine::Alive(definition) || tintGrid == nullptr)
        return {1, 1, 1, 1};
    const TavixEngine::Color clear = tintGrid->clearColor;
    if (tintGrid->IsEmpty())
        return clear;
    const TavixEngine::Vector3 size = definition->tileSize;
    const TavixEngine::Vector3 origin = definition->tileOrigin;
    const TavixEngine::Vector3 p = MapTransform(this)->GetWorldToLocalMatrix().ApplyToPoint(position);
    // A point less than one tile left of the map still gives column 0 here; its negative fraction
    // is then clamped, so it takes the edge colour.
    const int32_t column = TruncateTileCoordinate((p.x - origin.x) / size.x);
    const int32_t row = TruncateTileCoordinate((p.y - origin.y) / size.y);
    // The block sizes are tested before they serve as divisors below.
    if (column < 0 || column >= width || row < 0 || row >= height || blockWidth <= 0 || blockHeight <= 0)
        return clear;
    TintBlock* block = tintGrid->BlockAt(column / blockWidth, row / blockHeight);
    if (block == nullptr || !block->HasColors())
        return clear;
    const int32_t lx = column % blockWidth;
    const int32_t ly = row % blockHeight;
    // A block stores one more corner than tiles along a row, so its last tile finds its right-hand
    // corners in the same block. With 32 tiles the stride is 33, and column 70 is tile 6 of block
    // 2.
    const int32_t stride = blockWidth + 1;
    const auto corner = [&](int32_t cx, int32_t cy) {
        return TavixEngine::Color32::ToColor((*block->cornerColors)[cx + cy * stride]);
    };
    const float tx = (p.x - (static_cast<float>(column) * size.x + origin.x)) / size.x;
    const float ty = (p.y - (static_cast<float>(row) * size.y + origin.y)) / size.y;
    return TintLerp(TintLerp(corner(lx, ly), corner(lx + 1, ly), tx), TintLerp(corner(lx, ly + 1), corner(lx + 1, ly + 1), tx),
                ty);
}

// The builder takes both its render meshes and its collider meshes from here. The map keeps no
// list of them; the block that receives one holds it.
TavixEngine::Mesh* TileMap::NewBlockMesh()
{
    auto* mesh = ravlex::New<TavixEngine::Mesh>();
    mesh->Construct();
    mesh->set_hideFlags(kDontSave);
    return mesh;
}

void TileMap::ReleaseMesh(TavixEngine::Mesh* mesh)
{
    if (TavixEngine::Alive(mesh))
        TavixEngine::Object::DestroyImmediate(mesh, false);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TileMap, "Assembly-CSharp.dll", "Game", "TileMap")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(editorNote, definition, renderData, spriteCollection, collectionInstance, CollectionKey, width,
                  height, blockWidth, blockHeight, layers, tintGrid, BuildSerial, RebuildOnAwake, BuildNormals);
    RAVLEX_METHODS(GetSpriteCollection, SetSpriteCollection, ResolvedCollection, UsesCollection, Awake, Rebuild,
                   ForceRebuild, BuildWithFlags, RemoveSpawnedPrefabs, GetLayers, GetTintGrid, get_RebuildOnAwake,
                   set_RebuildOnAwake, TileFractionAtPosition, TileAtPosition, TileWorldPosition, TileIdAtPosition,
                   TilePropertyForId, TintAtPosition, NewBlockMesh, ReleaseMesh, TouchMesh);
}
