// TileMapBuilder: a tile map's build steps.
#include "game/sprites/TileMapBuilder.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMap.h"
#include "game/sprites/TileMapDefinition.h"
#include "game/sprites/TintGrid.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dSpriteRecord.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Mesh.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/ArraySort.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace game {

namespace {

using TavixEngine::Color;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

// How much further back each visited block of a layer lies than the one before, so blocks drawn later stay behind.
constexpr float kBlockDepthStep = 0.000001f;

// Checked cast to a runtime class. Callers wrap the result in NullCheck where the wrong type must
// raise instead of passing on as null.
template <class C>
C* As(ravlex::Object* object)
{
    return static_cast<C*>(ravlex::IsInstance(object, ravlex::ClassOf<C>()));
}

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return ravlex::NullCheck(As<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform()));
}

template <class C>
C* AddTo(TavixEngine::GameObject* object)
{
    return As<C>(object->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>())));
}

template <class C>
C* FindOn(TavixEngine::GameObject* object)
{
    return As<C>(object->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<C>())));
}

// Resets the whole local pose, so a reused object carries over no earlier offset, rotation or
// scale. It is called after parenting because the values are relative to the parent.
void Place(TavixEngine::GameObject* object, Vector3 localPosition, int32_t engineLayer)
{
    TavixEngine::Transform* transform = TransformOf(object);
    transform->SetLocalPosition(localPosition);
    transform->SetLocalRotation(TavixEngine::Quaternion::GetIdentity());
    transform->SetLocalScale(Vector3::GetOne());
    object->set_layer(engineLayer);
}

TavixEngine::GameObject* NewChild(ravlex::String* name, TavixEngine::GameObject* parent)
{
    TavixEngine::GameObject* child = TavixEngine::GameObject::New(name);
    TransformOf(child)->AssignParent(TransformOf(parent));
    return child;
}

// Accepts a null array as zero layers, which lets SyncLayers count the layers of a map that has
// not been built yet.
int32_t NonEmptyLayerCount(ravlex::ArrayOf<TileLayer*>* layers)
{
    int32_t count = 0;
    if (layers != nullptr)
        for (TileLayer* layer : *layers)
            if (!ravlex::NullCheck(layer)->IsEmpty())
                ++count;
    return count;
}

// The half-tile shift of an isometric map's odd rows, counted over the whole map.
float RowShift(TileMapDefinition* definition, int32_t row)
{
    return definition->tileShape == static_cast<int32_t>(TileShape::Isometric) && (row & 1) != 0 ? 0.5f : 0.0f;
}

// Does not clamp t, unlike the map's own tint lookup; the mesh builder clamps its fractions before
// calling.
Color Mix(Color a, Color b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Both arrays are indexed by the same material index, so the clones must stay parallel to the
// originals. The triangle lists are sized by the originals.
TavixEngine::Material* ListMaterial(sp2dSpriteCollectionData* instance, int32_t materialIndex)
{
    if (instance->cloneMaterials)
        return (*ravlex::NullCheck(instance->materialClones))[materialIndex];
    return (*ravlex::NullCheck(instance->materials))[materialIndex];
}

} // namespace

// Rebuilds the layer array in description order while keeping existing tile data. Layers are
// matched by hash, not position: going from hashes 7, 9 to 9, 7 reorders the same two layers and
// loses no tiles.
bool TileMapBuilder::SyncLayers(TileMap* map)
{
    TileMapDefinition* definition = ravlex::NullCheck(map->definition);
    ravlex::ArrayOf<LayerDescription*>* descriptions = definition->LayerArray();
    const int32_t count = descriptions->Length();
    ravlex::ArrayOf<TileLayer*>* previous = map->layers;
    auto* synced = ravlex::NewArray<TileLayer*>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t hash = ravlex::NullCheck(descriptions->Elements()[i])->hash;
        TileLayer* kept = nullptr;
        if (previous != nullptr)
            for (TileLayer* layer : *previous)
                if (kept == nullptr && layer != nullptr && layer->hash == hash)
                    kept = layer;
        // Only a newly created layer takes the map's present sizes; a kept one retains the sizes
        // it was made with.
        synced->Elements()[i] =
            kept != nullptr ? kept : TileLayer::New(hash, map->width, map->height, map->blockWidth, map->blockHeight);
    }
    const bool hadLayers = previous != nullptr;
    const int32_t nonEmptyBefore = NonEmptyLayerCount(previous);
    map->layers = synced;
    // An existing grid is left alone so its painted colours survive. BuildRenderMeshes raises
    // without a grid, so one is made even for an untinted map.
    if (map->tintGrid == nullptr)
        map->tintGrid = TintGrid::New(map->width, map->height, map->blockWidth, map->blockHeight);
    // True on the first sync, or when the number of layers holding tiles changed. Swapping one
    // filled layer for another leaves the count equal and gives false.
    return !hadLayers || NonEmptyLayerCount(synced) != nonEmptyBefore;
}

// Makes the object tree match the tile data: the render root, an object per filled layer and one
// per filled block. Live objects are reused but placed again, so changed spacing, tile size or
// engine layer takes effect without a forced build.
void TileMapBuilder::CreateRenderObjects(TileMap* map, bool editTime)
{
    TileMapDefinition* definition = ravlex::NullCheck(map->definition);
    if (!TavixEngine::Alive(map->renderData))
        map->renderData = TavixEngine::GameObject::New(
            ravlex::StringConcat(map->get_name(), ravlex::StringNew(names::RenderDataSuffix)));
    TavixEngine::Transform* mapTransform = ravlex::NullCheck(As<TavixEngine::Transform>(map->GetTransform()));
    // Only the position is copied from the map. The render root is not parented to the map here,
    // so this is repeated in each build to follow a moved map.
    TransformOf(map->renderData)->SetPosition(mapTransform->GetPosition());

    ravlex::ArrayOf<LayerDescription*>* descriptions = definition->LayerArray();
    float layerZ = 0;
    for (int32_t i = 0; i < ravlex::NullCheck(map->layers)->Length(); ++i)
    {
        LayerDescription* description = (*descriptions)[i];
        TileLayer* layer = ravlex::NullCheck(map->layers->Elements()[i]);
        // Spacing adds up from layer to layer, and the first layer's own value is not used.
        // Spacings of 5, 2 and 3 place the layers at 0, -2 and -5. An empty layer still takes up
        // its spacing.
        if (i > 0)
            layerZ -= description->zSpacing;
        // Creation and removal are kept symmetrical: an object exists only while its layer holds
        // tiles, and one destroyed elsewhere is made again.
        if (layer->IsEmpty() && TavixEngine::Alive(layer->layerObject))
        {
            TavixEngine::Object::DestroyImmediate(layer->layerObject, false);
            layer->layerObject = nullptr;
        }
        else if (!layer->IsEmpty() && !TavixEngine::Alive(layer->layerObject))
            layer->layerObject = NewChild(ravlex::StringEmpty(), map->renderData);
        if (TavixEngine::Alive(layer->layerObject))
        {
            // An edit-time build leaves a hidden layer hidden; a run-time build switches it back
            // on.
            if (!editTime && !layer->layerObject->get_activeSelf())
                layer->layerObject->SetActive(true);
            layer->layerObject->set_name(description->name);
            Place(layer->layerObject, {0, 0, layerZ}, description->engineLayer);
        }

        float blockZ = 0;
        const TileLoops loops = DrawOrderRanges(definition->drawOrder, layer->blockColumns, layer->blockRows);
        for (int32_t by = loops.rows.start; by != loops.rows.end; by += loops.rows.step)
            for (int32_t bx = loops.columns.start; bx != loops.columns.end; bx += loops.columns.step)
            {
                if (layer->IsEmpty())
                    continue;
                TileBlock* block = ravlex::NullCheck(layer->BlockAt(bx, by));
                if (block->IsEmpty())
                {
                    // A block erased since the last build still has its objects, and this is where
                    // they go.
                    if (block->HasGameObjects())
                        block->DestroyGameObjects();
                }
                else
                {
                    // The object gets its filter, renderer and collider together, because the mesh
                    // step expects to find the filter and renderer on it. The render mesh starts
                    // empty and is filled by BuildRenderMeshes.
                    if (!TavixEngine::Alive(block->blockObject))
                    {
                        ravlex::String* name = ravlex::StringConcat(
                            {ravlex::StringNew(names::BlockNamePrefix), ravlex::Int32ToString(by),
                             ravlex::StringNew(names::NameSeparator), ravlex::Int32ToString(bx)});
                        block->blockObject = NewChild(name, layer->layerObject);
                        auto* filter = AddTo<TavixEngine::MeshFilter>(block->blockObject);
                        AddTo<TavixEngine::MeshRenderer>(block->blockObject);
                        block->meshCollider = AddTo<TavixEngine::MeshCollider>(block->blockObject);
                        block->renderMesh = map->NewBlockMesh();
                        ravlex::NullCheck(filter)->set_mesh(block->renderMesh);
                        block->colliderMesh = nullptr;
                    }
                    // The offset is that of the block's first tile, without the isometric shift,
                    // which is added per tile instead. Block column 2 with 32 tiles of width 0.5
                    // starts at x = 32.
                    Vector3 origin = BlockLocalOrigin(map, bx * layer->blockWidth, by * layer->blockHeight);
                    origin.z = blockZ;
                    Place(block->blockObject, origin, description->engineLayer);
                    // Edit-time builds make no colliders, so one left from a run-time build would
                    // no longer follow the edited tiles.
                    if (editTime && TavixEngine::Alive(block->colliderMesh))
                        block->DestroyCollider();
                }
                // Empty blocks take a step too, so a block's depth depends on its place in the
                // visiting order and does not move when a neighbour is filled or erased.
                blockZ -= kBlockDepthStep;
            }
    }
}

// Turns a draw order code into start, end and step for both axes, used for blocks in a layer and
// for tiles in a block. Code 2 with 4 columns and 3 rows runs the columns 3, 2, 1, 0 and the rows
// 0, 1, 2.
TileLoops TileMapBuilder::DrawOrderRanges(int32_t drawOrder, int32_t columns, int32_t rows)
{
    // An unknown code logs an error and falls back to order 0, so the build still completes.
    if (drawOrder < 0 || drawOrder > 3)
    {
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::UnknownDrawOrderMessage));
        drawOrder = 0;
    }
    const auto loop = [](bool descending, int32_t n) {
        // The ends are exclusive and meant for a != test: a descending loop stops at -1. A count
        // of zero makes start equal end in both directions, so nothing runs.
        return descending ? TileLoop{n - 1, -1, -1} : TileLoop{0, n, 1};
    };
    // Codes 2 and 3 run the columns down, codes 1 and 3 the rows.
    return {loop(drawOrder >= 2, columns), loop((drawOrder & 1) != 0, rows)};
}

Vector3 TileMapBuilder::BlockLocalOrigin(TileMap* map, int32_t tileX, int32_t tileY)
{
    const Vector3 size = ravlex::NullCheck(map->definition)->tileSize;
    return {static_cast<float>(tileX) * size.x, static_cast<float>(tileY) * size.y, 0};
}

// Refills the render meshes of blocks whose tiles or tint changed, or of every block on a filled
// layer when forced. It relies on CreateRenderObjects having made the block objects.
void TileMapBuilder::BuildRenderMeshes(TileMap* map, bool editTime, bool force)
{
    ravlex::ArrayOf<LayerDescription*>* descriptions = ravlex::NullCheck(map->definition)->LayerArray();
    TintGrid* tint = ravlex::NullCheck(map->tintGrid);
    // Raises here, before a mesh has been cleared, if the grid has no block array.
    ravlex::NullCheck(tint->blocks);
    for (int32_t i = 0; i < ravlex::NullCheck(map->layers)->Length(); ++i)
    {
        TileLayer* layer = ravlex::NullCheck(map->layers->Elements()[i]);
        if (layer->IsEmpty())
            continue;
        LayerDescription* description = ravlex::NullCheck((*descriptions)[i]);
        const bool useTint = !tint->IsEmpty() && description->useTint;
        for (int32_t by = 0; by < layer->blockRows; ++by)
            for (int32_t bx = 0; bx < layer->blockColumns; ++bx)
            {
                TileBlock* block = ravlex::NullCheck(layer->BlockAt(bx, by));
                TintBlock* tintBlock = tint->BlockAt(bx, by);
                // A tint edit alone is enough to rebuild, since the tint is baked into the vertex
                // colours.
                if (!force && !(tintBlock != nullptr && tintBlock->dirty) && !block->dirty)
                    continue;
                // Cleared before the emptiness and editor-only tests, so a block that is no longer
                // drawn does not keep its old picture.
                if (TavixEngine::Alive(block->renderMesh))
                    block->renderMesh->Clear(true);
                // Editor-only layers get geometry in edit-time builds alone. Tiles with prefabs
                // are skipped at run time, where the spawned instance stands in for the sprite.
                if (!block->IsEmpty() && (editTime || !description->editorOnly))
                    BuildBlockRenderMesh(map, block, tintBlock, useTint, !editTime, by * layer->blockHeight);
            }
    }
}

// Appends the sprites' vertices in draw order, sorts their triangles into lists by material, then
// uploads one submesh per material used. Positions are relative to the block object.
void TileMapBuilder::BuildBlockRenderMesh(TileMap* map, TileBlock* block, TintBlock* tintBlock, bool useTint,
                                          bool skipPrefabTiles, int32_t baseRow)
{
    TileMapDefinition* definition = ravlex::NullCheck(map->definition);
    sp2dSpriteCollectionData* instance = ravlex::NullCheck(map->collectionInstance);
    ravlex::ArrayOf<sp2dSpriteRecord*>* records = ravlex::NullCheck(instance->spriteRecords);
    // Passing through Color32 and back puts the uniform colour through the same rounding as the
    // stored corner colours, so plain and painted blocks match.
    const Color plain = Color32::ToColor(
        Color32::FromColor(useTint && map->tintGrid != nullptr ? map->tintGrid->clearColor : Color{1, 1, 1, 1}));
    // A block without stored corners is filled with the uniform colour rather than read from a
    // missing array.
    const bool interpolate = useTint && tintBlock != nullptr && tintBlock->HasColors();
    const Vector3 tileSize = definition->tileSize;
    const int32_t blockWidth = map->blockWidth;
    const int32_t stride = blockWidth + 1;

    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(ravlex::NullCheck(instance->materials)->Length()));
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    const TileLoops loops = DrawOrderRanges(definition->drawOrder, blockWidth, map->blockHeight);
    for (int32_t y = loops.rows.start; y != loops.rows.end; y += loops.rows.step)
        for (int32_t x = loops.columns.start; x != loops.columns.end; x += loops.columns.step)
        {
            const int32_t id = (*block->tileIds)[y * blockWidth + x];
            // Skips the -1 of a missing tile and ids beyond the collection, which can remain after
            // the collection has shrunk.
            if (id < 0 || id >= records->Length())
                continue;
            if (skipPrefabTiles && TavixEngine::Alive((*ravlex::NullCheck(definition->tilePrefabs))[id]))
                continue;
            sp2dSpriteRecord* record = ravlex::NullCheck(records->Elements()[id]);
            // Odd rows are counted over the map, hence baseRow. With a block height of 5, local
            // row 0 of the second block is map row 5 and must be shifted although 0 is even.
            const Vector3 tileOrigin{tileSize.x * (static_cast<float>(x) + RowShift(definition, y + baseRow)),
                                     tileSize.y * static_cast<float>(y), 0};
            Color c00{}, c10{}, c01{}, c11{};
            if (interpolate)
            {
                const auto corner = [&](int32_t cx, int32_t cy) {
                    return Color32::ToColor((*tintBlock->cornerColors)[cx + cy * stride]);
                };
                // With 32 tiles to a row the stride is 33: for tile (31, 0) the right corner is
                // entry 32 and the one above the tile's left corner is entry 64.
                c00 = corner(x, y);
                c10 = corner(x + 1, y);
                c01 = corner(x, y + 1);
                c11 = corner(x + 1, y + 1);
            }
            const Vector3 centre = (*ravlex::NullCheck(record->trimmedBox))[0];
            ravlex::ArrayOf<Vector3>* vertices = ravlex::NullCheck(record->vertexPositions);
            // Taken before the sprite's vertices are added, since it is the offset that the
            // sprite's own triangle indices need.
            const int32_t firstVertex = static_cast<int32_t>(positions.size());
            for (int32_t v = 0; v < vertices->Length(); ++v)
            {
                const Vector3 local = vertices->Elements()[v];
                Color color = plain;
                if (interpolate)
                {
                    // The fraction is measured across a tile-sized square around the sprite's box
                    // centre. With tile width 2 and centre 0.5, a vertex at x = 0.5 gives 0.5 and
                    // one at 1.5 gives 1. Clamping stops sprites larger than a tile from
                    // overshooting the corner colours.
                    const float tx =
                        std::clamp((local.x - centre.x + tileSize.x * 0.5f) / tileSize.x, 0.0f, 1.0f);
                    const float ty =
                        std::clamp((local.y - centre.y + tileSize.y * 0.5f) / tileSize.y, 0.0f, 1.0f);
                    color = Mix(Mix(c00, c10, tx), Mix(c01, c11, tx), ty);
                }
                colors.push_back(color);
                positions.push_back({tileOrigin.x + local.x, tileOrigin.y + local.y, tileOrigin.z + local.z});
                // UVs are read by vertex number, so a record needs at least as many UVs as
                // vertices; colours, positions and UVs then stay the same length.
                uvs.push_back((*ravlex::NullCheck(record->vertexUVs))[v]);
            }
            // The lists are a plain vector with unchecked indexing, so the material index is
            // tested by hand. Raising here happens before the new arrays are uploaded.
            if (record->materialIndex < 0 || record->materialIndex >= static_cast<int32_t>(lists.size()))
                RaiseOutsideTheGrid();
            std::vector<int32_t>& list = lists[static_cast<size_t>(record->materialIndex)];
            // Sprite indices start at 0 for each sprite. After one four-vertex sprite, index 2 of
            // the next becomes 6.
            for (int32_t index : *ravlex::NullCheck(record->triangleIndices))
                list.push_back(index + firstVertex);
        }

    // The cached mesh may have been destroyed since the block object was made, so it is replaced
    // here and attached to the filter at the end.
    if (!TavixEngine::Alive(block->renderMesh))
        block->renderMesh = map->NewBlockMesh();
    TavixEngine::Mesh* mesh = block->renderMesh;
    const auto toArray = [](const auto& values) {
        using E = typename std::decay_t<decltype(values)>::value_type;
        auto* array = ravlex::NewArray<E>(static_cast<int32_t>(values.size()));
        std::copy(values.begin(), values.end(), array->Elements());
        return array;
    };
    // Vertices are set before the triangles that refer to them.
    mesh->set_vertices(toArray(positions));
    mesh->set_uv(toArray(uvs));
    mesh->set_colors(toArray(colors));
    // Materials without triangles are left out, which closes gaps in the numbering. If lists 0 and
    // 3 have triangles, they become submeshes 0 and 1, drawn with materials 0 and 3.
    std::vector<int32_t> drawn;
    for (size_t m = 0; m < lists.size(); ++m)
        if (!lists[m].empty())
            drawn.push_back(static_cast<int32_t>(m));
    // A block can hold tiles and still draw nothing, for example when each one is replaced by a
    // prefab. The renderer then keeps its materials and the mesh gets no triangles.
    if (!drawn.empty())
    {
        mesh->set_subMeshCount(static_cast<int32_t>(drawn.size()));
        auto* materials = ravlex::NewArray<TavixEngine::Material*>(static_cast<int32_t>(drawn.size()));
        for (size_t k = 0; k < drawn.size(); ++k)
            materials->Elements()[k] = ListMaterial(instance, drawn[k]);
        auto* renderer = As<TavixEngine::Renderer>(ravlex::NullCheck(block->blockObject)->get_renderer());
        ravlex::NullCheck(renderer)->set_materials(materials);
        // Uses the same k as the material array, so submesh and material stay paired.
        for (size_t k = 0; k < drawn.size(); ++k)
            mesh->SetTriangles(toArray(lists[static_cast<size_t>(drawn[k])]), static_cast<int32_t>(k));
    }
    mesh->RecalculateBounds();
    if (map->BuildNormals)
        mesh->RecalculateNormals();
    // Attached again even when the mesh was reused, because the filter may still refer to one that
    // had to be replaced.
    auto* filter = FindOn<TavixEngine::MeshFilter>(ravlex::NullCheck(block->blockObject));
    ravlex::NullCheck(filter)->set_sharedMesh(mesh);
}

// Follows the block's own dirty flag and ignores tint edits, which do not change shape. Empty
// blocks need no work, as CreateRenderObjects has already removed their objects.
void TileMapBuilder::BuildColliders(TileMap* map, bool force)
{
    ravlex::ArrayOf<LayerDescription*>* descriptions = ravlex::NullCheck(map->definition)->LayerArray();
    for (int32_t i = 0; i < ravlex::NullCheck(map->layers)->Length(); ++i)
    {
        TileLayer* layer = ravlex::NullCheck(map->layers->Elements()[i]);
        if (layer->IsEmpty() || !ravlex::NullCheck((*descriptions)[i])->makeColliders)
            continue;
        for (int32_t by = 0; by < layer->blockRows; ++by)
            for (int32_t bx = 0; bx < layer->blockColumns; ++bx)
            {
                TileBlock* block = ravlex::NullCheck(layer->BlockAt(bx, by));
                if ((force || block->dirty) && !block->IsEmpty())
                    BuildBlockCollider(map, block, by * layer->blockHeight);
            }
    }
}

// Collects the block's collider shapes, joins touching vertices and removes the walls between
// neighbouring tiles, then swaps in a new mesh.
void TileMapBuilder::BuildBlockCollider(TileMap* map, TileBlock* block, int32_t baseRow)
{
    TileColliderGeometry geometry = CollectBlockColliderGeometry(map, block, baseRow);
    // A block of at most two triangles has nothing to weld or cancel.
    if (geometry.indices.size() > 6)
    {
        // Welding must come first because coincident triangles are recognised by equal vertex
        // numbers, and touching boxes bring separate copies of their shared corners. Vertices left
        // without a triangle stay in the list.
        geometry.vertices = WeldVertices(geometry.vertices, geometry.indices);
        geometry.indices = RemoveCoincidentTriangles(geometry.indices);
    }
    // Happens when none of the tiles has a box or mesh shape, or those that do are replaced by
    // prefabs. An earlier collider is then removed instead of kept with outdated geometry.
    if (geometry.vertices.empty())
    {
        block->DestroyCollider();
        return;
    }
    // The block owns its collider mesh, so the old one is destroyed before its pointer is
    // overwritten.
    if (TavixEngine::Alive(block->colliderMesh))
        TavixEngine::Object::DestroyImmediate(block->colliderMesh, false);
    block->colliderMesh = nullptr;
    if (!TavixEngine::Alive(block->meshCollider))
    {
        TavixEngine::GameObject* object = ravlex::NullCheck(block->blockObject);
        // Looks on the object before adding, so that a lost pointer does not lead to a second
        // collider component.
        block->meshCollider = FindOn<TavixEngine::MeshCollider>(object);
        if (!TavixEngine::Alive(block->meshCollider))
            block->meshCollider = AddTo<TavixEngine::MeshCollider>(object);
    }
    TavixEngine::Mesh* mesh = map->NewBlockMesh();
    auto* vertices = ravlex::NewArray<Vector3>(static_cast<int32_t>(geometry.vertices.size()));
    std::copy(geometry.vertices.begin(), geometry.vertices.end(), vertices->Elements());
    auto* triangles = ravlex::NewArray<int32_t>(static_cast<int32_t>(geometry.indices.size()));
    std::copy(geometry.indices.begin(), geometry.indices.end(), triangles->Elements());
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->RecalculateBounds();
    block->colliderMesh = mesh;
    // Assigned after the mesh has been filled, so the collider receives the finished shape.
    ravlex::NullCheck(block->meshCollider)->set_sharedMesh(mesh);
}

// Gathers unwelded geometry in the block's local space, with the same tile placement as the render
// mesh. Tiles with a live prefab are left out, and collider kinds other than box and mesh add
// nothing.
TileColliderGeometry TileMapBuilder::CollectBlockColliderGeometry(TileMap* map, TileBlock* block, int32_t baseRow)
{
    // The four faces around the tile's z axis (left, right, bottom, top), each cut along the same diagonal as the
    // face it meets on the neighbouring box, so the two cancel once welded; every face winds outward.
    static constexpr int32_t kBoxFaces[24] = {0, 1, 5, 0, 5, 4, 2, 7, 3, 2, 6, 7,
                                              0, 2, 3, 0, 3, 1, 4, 7, 6, 4, 5, 7};
    TileMapDefinition* definition = ravlex::NullCheck(map->definition);
    sp2dSpriteCollectionData* instance = ravlex::NullCheck(map->collectionInstance);
    ravlex::ArrayOf<sp2dSpriteRecord*>* records = ravlex::NullCheck(instance->spriteRecords);
    ravlex::ArrayOf<TavixEngine::GameObject*>* prefabs = ravlex::NullCheck(definition->tilePrefabs);
    ravlex::ArrayOf<int32_t>* ids = ravlex::NullCheck(block->tileIds);
    const Vector3 tileSize = definition->tileSize;
    TileColliderGeometry geometry;
    for (int32_t y = 0; y < map->blockHeight; ++y)
        for (int32_t x = 0; x < map->blockWidth; ++x)
        {
            const int32_t id = (*ids)[y * map->blockWidth + x];
            if (id < 0 || id >= records->Length() || TavixEngine::Alive((*prefabs)[id]))
                continue;
            const Vector3 origin{tileSize.x * (static_cast<float>(x) + RowShift(definition, y + baseRow)),
                                 tileSize.y * static_cast<float>(y), 0};
            sp2dSpriteRecord* record = ravlex::NullCheck(records->Elements()[id]);
            const int32_t base = static_cast<int32_t>(geometry.vertices.size());
            if (record->colliderKind == static_cast<int32_t>(ColliderKind::Box))
            {
                ravlex::ArrayOf<Vector3>* points = ravlex::NullCheck(record->colliderPoints);
                // For a box the first point is the centre and the second holds half sizes, which
                // are added and subtracted to get the two opposite corners.
                const Vector3 centre = (*points)[0];
                const Vector3 extents = (*points)[1];
                const Vector3 c{centre.x + origin.x, centre.y + origin.y, centre.z + origin.z};
                const Vector3 lo{c.x - extents.x, c.y - extents.y, c.z - extents.z};
                const Vector3 hi{c.x + extents.x, c.y + extents.y, c.z + extents.z};
                // The bits of the corner number choose the side: 1 for z, 2 for x, 4 for y. Corner
                // 5 is thus low x, high y, high z. The face table depends on this numbering.
                for (int32_t corner = 0; corner < 8; ++corner)
                    geometry.vertices.push_back({(corner & 2) != 0 ? hi.x : lo.x, (corner & 4) != 0 ? hi.y : lo.y,
                                                 (corner & 1) != 0 ? hi.z : lo.z});
                // Each box adds 8 vertices and 8 triangles. The faces across z are open, so two
                // boxes side by side differ from one long box only by the two walls between them.
                for (int32_t entry : kBoxFaces)
                    geometry.indices.push_back(base + entry);
            }
            else if (record->colliderKind == static_cast<int32_t>(ColliderKind::Mesh))
            {
                for (const Vector3& v : *ravlex::NullCheck(record->colliderPoints))
                    geometry.vertices.push_back({v.x + origin.x, v.y + origin.y, v.z + origin.z});
                for (int32_t index : *ravlex::NullCheck(record->colliderTrianglesFront))
                    geometry.indices.push_back(base + index);
            }
        }
    return geometry;
}

// Merges vertices that lie within the tolerance of each other on all three axes and rewrites the
// indices in place to match. Sorting brings near-equal vertices together, so one pass over
// neighbours is enough to form the groups.
std::vector<Vector3> TileMapBuilder::WeldVertices(const std::vector<Vector3>& vertices, std::vector<int32_t>& indices)
{
    const int32_t count = static_cast<int32_t>(vertices.size());
    std::vector<int32_t> order(vertices.size());
    for (int32_t i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    // The runtime's own sort: which vertex stands for a group depends on the order it leaves equal ones in.
    ravlex::IntrospectiveSort(order.data(), count, [&vertices](int32_t a, int32_t b) {
        return CompareVerticesWithTolerance(vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)]);
    });
    std::vector<Vector3> welded;
    auto* remap = ravlex::NewArray<int32_t>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3 v = vertices[static_cast<size_t>(order[static_cast<size_t>(i)])];
        // Compared with the group's first vertex, not the previous one, so a group cannot creep.
        // For x values 1.000, 1.008 and 1.016 the third starts a new group, being 0.016 from the
        // first.
        if (welded.empty() || CompareVerticesWithTolerance(v, welded.back()) != 0)
            welded.push_back(v);
        // Maps the vertex's old number to its group's; the group just opened or joined is the last
        // in the list.
        remap->Elements()[order[static_cast<size_t>(i)]] = static_cast<int32_t>(welded.size()) - 1;
    }
    // An index past the vertices raises the runtime's index error here.
    for (int32_t& index : indices)
        index = (*remap)[index];
    return welded;
}

// Drops triangles in pairs when they use the same three vertices, whatever their winding. This
// removes both walls between adjacent boxes, leaving one outline for the run of tiles.
std::vector<int32_t> TileMapBuilder::RemoveCoincidentTriangles(const std::vector<int32_t>& indices)
{
    const int32_t triangles = static_cast<int32_t>(indices.size() / 3);
    std::vector<int32_t> sorted(indices.size());
    std::vector<int32_t> order(static_cast<size_t>(triangles));
    for (int32_t t = 0; t < triangles; ++t)
    {
        const size_t start = static_cast<size_t>(t) * 3;
        std::copy(indices.begin() + static_cast<std::ptrdiff_t>(start),
                  indices.begin() + static_cast<std::ptrdiff_t>(start + 3),
                  sorted.begin() + static_cast<std::ptrdiff_t>(start));
        // Sorting the copy makes winding irrelevant to the comparison: 5, 2, 9 and 9, 2, 5 both
        // become 2, 5, 9.
        std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(start),
                  sorted.begin() + static_cast<std::ptrdiff_t>(start + 3));
        // Stores where the triangle starts in the index list, not its number; the comparison and
        // the copying below both use that offset.
        order[static_cast<size_t>(t)] = t * 3;
    }
    ravlex::IntrospectiveSort(order.data(), triangles, [&sorted](int32_t a, int32_t b) {
        return CompareSortedTriangles(sorted.data(), a, b);
    });
    std::vector<int32_t> kept;
    for (int32_t i = 0; i < triangles; ++i)
    {
        const int32_t start = order[static_cast<size_t>(i)];
        // Equal triangles are adjacent after the sort, and both of a pair are skipped. Of three
        // equal ones the first two cancel and the third is kept.
        if (i + 1 < triangles && CompareSortedTriangles(sorted.data(), start, order[static_cast<size_t>(i + 1)]) == 0)
        {
            ++i;
            continue;
        }
        // Copied from the original indices, not the sorted ones, so the triangle keeps its winding
        // and still faces outward. The triangles come out in sorted order.
        for (int32_t k = 0; k < 3; ++k)
            kept.push_back(indices[static_cast<size_t>(start + k)]);
    }
    return kept;
}

// Orders by x, then y, then z, ignoring differences up to the tolerance. If x differs by 0.005 and
// y by -0.5, x is passed over and the result is -1.
int32_t TileMapBuilder::CompareVerticesWithTolerance(Vector3 a, Vector3 b)
{
    constexpr float kWeldTolerance = 0.01f;
    for (const float d : {a.x - b.x, a.y - b.y, a.z - b.z})
        if (std::fabs(d) > kWeldTolerance)
            return d > 0 ? 1 : -1;
    return 0;
}

// Takes two offsets into the sorted list and compares three entries at each. The indices come from
// welding and are not negative, so the subtraction cannot overflow.
int32_t TileMapBuilder::CompareSortedTriangles(const int32_t* sorted, int32_t a, int32_t b)
{
    for (int32_t k = 0; k < 3; ++k)
        if (sorted[a + k] != sorted[b + k])
            return sorted[a + k] - sorted[b + k];
    return 0;
}

// Visits filled blocks whether or not they are dirty, so even an unforced run-time build replaces
// the instances. Editor-only layers spawn nothing.
void TileMapBuilder::SpawnAllPrefabs(TileMap* map)
{
    ravlex::ArrayOf<LayerDescription*>* descriptions = ravlex::NullCheck(map->definition)->LayerArray();
    for (int32_t i = 0; i < ravlex::NullCheck(map->layers)->Length(); ++i)
    {
        TileLayer* layer = ravlex::NullCheck(map->layers->Elements()[i]);
        if (layer->IsEmpty() || ravlex::NullCheck((*descriptions)[i])->editorOnly)
            continue;
        for (int32_t by = 0; by < layer->blockRows; ++by)
            for (int32_t bx = 0; bx < layer->blockColumns; ++bx)
            {
                TileBlock* block = ravlex::NullCheck(layer->BlockAt(bx, by));
                if (!block->IsEmpty())
                    SpawnBlockPrefabs(map, block, by * layer->blockHeight);
            }
    }
}

// Spawns an instance for each tile whose id has a live prefab and parents it to the block object,
// so that DestroyChildObjects can find it later.
void TileMapBuilder::SpawnBlockPrefabs(TileMap* map, TileBlock* block, int32_t baseRow)
{
    TileMapDefinition* definition = ravlex::NullCheck(map->definition);
    TavixEngine::Transform* parent = TransformOf(block->blockObject);
    // The block's earlier instances go first: a build that is not forced spawns the block's prefabs again.
    block->DestroyChildObjects();

    ravlex::ArrayOf<TavixEngine::GameObject*>* prefabs = definition->tilePrefabs;
    // Instances are counted per prefab object (by instance ID), so two ids sharing one prefab share its count.
    std::vector<std::pair<int32_t, int32_t>> counts;
    const Vector3 tileSize = definition->tileSize;
    for (int32_t y = 0; y < map->blockHeight; ++y)
        for (int32_t x = 0; x < map->blockWidth; ++x)
        {
            const int32_t id = (*block->tileIds)[y * map->blockWidth + x];
            if (prefabs == nullptr || id < 0 || id >= prefabs->Length())
                continue;
            TavixEngine::GameObject* prefab = prefabs->Elements()[id];
            if (!TavixEngine::Alive(prefab))
                continue;
            // The pointer is looked up afresh for each tile because adding an entry can move the
            // vector's storage.
            int32_t* count = nullptr;
            for (auto& entry : counts)
                if (entry.first == prefab->GetInstanceID())
                    count = &entry.second;
            if (count == nullptr)
                count = &counts.emplace_back(prefab->GetInstanceID(), 0).second;
            // Numbers start at 1 in each block, so the third tile using a prefab gets number 3.
            // The count rises before the instance is made, so a failed one leaves a gap.
            const int32_t number = ++*count;
            auto* instance = As<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAtValues(
                prefab, Vector3::GetZero(), TavixEngine::Quaternion::GetIdentity()));
            if (!TavixEngine::Alive(instance))
                continue;
            instance->set_name(ravlex::StringConcat(
                {prefab->get_name(), ravlex::StringNew(names::NameSeparator), ravlex::Int32ToString(number)}));
            TavixEngine::Transform* transform = TransformOf(instance);
            // The instance is created at the world origin and parented before its local values are
            // set, so its final place depends on the block alone.
            transform->AssignParent(parent);
            transform->SetLocalPosition(
                {tileSize.x * (static_cast<float>(x) + RowShift(definition, y + baseRow)),
                 tileSize.y * static_cast<float>(y), 0});
            transform->SetLocalRotation(TavixEngine::Quaternion::GetIdentity());
            // Replaces the root rotation and scale that the prefab itself may carry.
            transform->SetLocalScale(Vector3::GetOne());
        }
}

// Empties the render root of layers, blocks and spawned instances, along with the meshes they
// show. Layers and blocks keep their pointers to the destroyed objects, which is why the build
// tests them with Alive.
void TileMapBuilder::ClearRenderData(TileMap* map)
{
    if (!TavixEngine::Alive(map->renderData))
        return;
    // Breadth first from the root; destroyed from the deepest entry back, the root kept.
    auto* found = ravlex::New<ravlex::List<TavixEngine::Transform*>>();
    found->Add(TransformOf(map->renderData));
    // The count is read again on each pass because the loop extends the list it walks. A root with
    // two layers of one block each is listed as root, two layers, two blocks.
    for (int32_t next = 0; next < found->Count(); ++next)
    {
        TavixEngine::Transform* transform = found->get_Item(next);
        for (int32_t c = 0; c < transform->GetChildCount(); ++c)
            found->Add(transform->GetChild(c));
    }
    // Going backwards reaches children before their parents, so no entry has already gone with its
    // parent. Stopping at 1 spares the root in slot 0.
    for (int32_t i = found->Count() - 1; i >= 1; --i)
    {
        auto* object = As<TavixEngine::GameObject>(found->get_Item(i)->GetGameObject());
        if (auto* filter = FindOn<TavixEngine::MeshFilter>(object); TavixEngine::Alive(filter))
        {
            // The mesh is detached before it is released, so the filter is not left holding a
            // destroyed one. The collider has its own mesh and gets the same treatment.
            TavixEngine::Mesh* mesh = filter->get_sharedMesh();
            filter->set_sharedMesh(nullptr);
            map->ReleaseMesh(mesh);
        }
        if (auto* collider = FindOn<TavixEngine::MeshCollider>(object); TavixEngine::Alive(collider))
        {
            TavixEngine::Mesh* mesh = collider->get_sharedMesh();
            collider->set_sharedMesh(nullptr);
            map->ReleaseMesh(mesh);
        }
        TavixEngine::Object::DestroyImmediate(object, false);
    }
    // Marks the cleared state with a different serial; a build draws a random one instead.
    map->BuildSerial += 1;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TileMapBuilder, "Assembly-CSharp.dll", "Game", "TileMapBuilder")
{
    RAVLEX_METHODS(SyncLayers, CreateRenderObjects, BlockLocalOrigin, BuildRenderMeshes, BuildBlockRenderMesh,
                   BuildColliders, BuildBlockCollider, CompareVerticesWithTolerance, SpawnAllPrefabs,
                   SpawnBlockPrefabs, ClearRenderData);
}
