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

namespace game {

namespace {

// The platform codes of the two editors; every other code is a player.
constexpr int32_t kEditorPlatformA = 0;
constexpr int32_t kEditorPlatformB = 7;
// Hidden from the scene and never saved with it: a block's mesh belongs to its map.
constexpr int32_t kDontSave = 4;

bool RunsInPlayer()
{
    const int32_t platform = TavixEngine::Application::get_platform();
    return platform != kEditorPlatformA && platform != kEditorPlatformB;
}

} // namespace

void TileMap::SetSpriteCollection(sp2dSpriteCollectionData* collection)
{
    spriteCollection = collection;
    collectionInstance = nullptr;
    if (TavixEngine::Alive(collection))
        collectionInstance = collection->get_Effective();
}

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

void TileMap::Awake()
{
    if (TavixEngine::Alive(spriteCollection))
        collectionInstance = spriteCollection->get_Effective();
    const bool upToDate = !TavixEngine::Alive(collectionInstance) || collectionInstance->buildStamp == CollectionKey;
    if (RunsInPlayer())
    {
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
    if ((TavixEngine::Application::get_isPlaying() && RebuildOnAwake) || !upToDate)
        BuildWithFlags(kBuildForce);
}

void TileMap::BuildWithFlags(int32_t flags)
{
    if (TavixEngine::Alive(spriteCollection))
        collectionInstance = spriteCollection->get_Effective();
    if (!TavixEngine::Alive(definition))
        return;
    // A map without a collection has nothing to size its prefabs by: the null reference is raised here.
    sp2dSpriteCollectionData* instance =
        TavixEngine::Alive(collectionInstance) ? collectionInstance : ravlex::NullCheck<sp2dSpriteCollectionData>(nullptr);
    const int32_t spriteCount = instance->get_SpriteCount();
    if (definition->tilePrefabs == nullptr || definition->tilePrefabs->Length() != spriteCount)
    {
        auto* sized = ravlex::NewArray<TavixEngine::GameObject*>(spriteCount);
        const int32_t kept = definition->tilePrefabs == nullptr ? 0 : definition->tilePrefabs->Length();
        for (int32_t i = 0; i < kept && i < spriteCount; ++i)
            sized->Elements()[i] = definition->tilePrefabs->Elements()[i];
        definition->tilePrefabs = sized;
    }
    TileMapBuilder::SyncLayers(this);
    instance->ResolveMaterialIndices();
    const bool editTime = (flags & kBuildEditTime) != 0;
    const bool force = (flags & kBuildForce) != 0 || instance->buildStamp != CollectionKey;
    if (force)
        RemoveSpawnedPrefabs();
    TileMapBuilder::CreateRenderObjects(this, editTime);
    TileMapBuilder::BuildRenderMeshes(this, editTime, force);
    // The colliders of the blocks are built here, before the prefabs, once the tile map builds colliders.
    if (!editTime)
        TileMapBuilder::SpawnAllPrefabs(this);
    for (TileLayer* layer : *layers)
        ravlex::NullCheck(layer)->ClearDirty();
    if (tintGrid != nullptr)
        tintGrid->ClearDirty();
    BuildSerial = TavixEngine::Random::RandomRangeInt(0, 2147483647);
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
                   set_RebuildOnAwake, NewBlockMesh, ReleaseMesh, TouchMesh);
}
