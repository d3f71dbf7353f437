// The tile map's build on the engine's objects: layers matched by hash, render objects named and placed in depth,
// block meshes of tinted tiles with one sub-mesh per material, tile prefabs spawned once, dirty blocks alone
// rebuilt, the wake's rules, and what a map without its definition, its collection or good ids does.
#include "tests/sprites/SpriteSceneFixture.h"
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMap.h"
#include "game/sprites/TileMapBuilder.h"
#include "game/sprites/TileMapDefinition.h"
#include "game/sprites/TintGrid.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/script/Transform.h"
#include "tests/support/LogCapture.h"

#include "render/Renderer.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using game::LayerDescription;
using game::TileBlock;
using game::TileLayer;
using game::TileMap;
using game::TileMapBuilder;
using game::TileMapDefinition;
using TavixEngine::Color;
using TavixEngine::Vector3;

// The tests fill this by position, as in {"Ground", 11, 0.1f, 3}, so the order of the fields is
// part of its interface: a field inserted in the middle would silently shift values in every list
// that reaches past it. The defaults let a test state just the leading fields it cares about.
struct LayerDesc {
    const char* name = "layer";
    // Layers are matched to their descriptions by this number, so two layers of one definition
    // need different hashes; the default serves just one layer.
    int32_t hash = 1;
    // The depth between this layer and the one before it, in units; it has no effect on the first
    // layer of a map.
    float zSpacing = 0.1f;
    int32_t engineLayer = 0;
    bool useTint = true;
    bool editorOnly = false;
};

// The camera tests' fixture stages the platform code the wake reads (8, a player, until a test changes it).
class TileMapBuildTest : public ToolkitCameraTest
{
protected:
    // Builds the collection that the maps of these tests share. The test framework makes a new
    // fixture object for each test, so a test may change the collection or the materials without
    // touching the next one.
    void SetUp() override
    {
        ToolkitCameraTest::SetUp();
        materialA = NewMaterial("atlasA");
        materialB = NewMaterial("atlasB");
        // Tiles of 2 x 1 units; the sprites are centred on their tile's origin, the third a little smaller.
        std::vector<game::sp2dSpriteRecord*> records = {
            Quad({.name = "red", .x0 = -1, .y0 = -0.5f, .x1 = 1, .y1 = 0.5f}),
            Quad({.name = "blue", .x0 = -1, .y0 = -0.5f, .x1 = 1, .y1 = 0.5f}),
            Quad({.name = "crate", .x0 = -0.5f, .y0 = -0.25f, .x1 = 0.5f, .y1 = 0.25f}),
        };
        // A tile's id is the index of its record here: 0 is red, 1 is blue, 2 is crate. Ids 0 and
        // 2 share material A, so a block that draws all three still needs just two sub-meshes.
        records[0]->material = materialA;
        records[1]->material = materialB;
        records[2]->material = materialA;
        collection = NewCollection(records, {materialA, materialB});
        // A build copies this stamp into the map's CollectionKey, and a later difference between
        // the two forces a full rebuild. The wake tests compare against this very number.
        collection->buildStamp = 4242;
    }

    // Makes a definition with one description for each entry, in the given order; that order
    // decides the layers' order in the map and so their depth.
    static TileMapDefinition* NewDefinition(const std::vector<LayerDesc>& layers)
    {
        auto* definition = static_cast<TileMapDefinition*>(TavixEngine::ScriptableObject::CreateInstanceFromType(
            ravlex::ClassGetTypeObject(ravlex::ClassOf<TileMapDefinition>())));
        // Width and height differ on purpose, so a build that mixed up the axes would give wrong
        // positions: tile (1, 1) lies at (2, 1).
        definition->tileSize = {2, 1, 0};
        for (const LayerDesc& d : layers)
        {
            auto* layer = ravlex::New<LayerDescription>();
            layer->name = Text(d.name);
            layer->hash = d.hash;
            layer->zSpacing = d.zSpacing;
            layer->engineLayer = d.engineLayer;
            layer->useTint = d.useTint;
            layer->editorOnly = d.editorOnly;
            definition->layerDescriptions->Add(layer);
        }
        return definition;
    }

    // A map of 6 x 5 tiles in blocks of 4 x 3: 2 x 2 blocks, the right and top ones partly outside the map.
    TileMap* NewMap(TileMapDefinition* definition, const char* name = "Level")
    {
        ::GameObject* object = MakeGameObject(name);
        // The component starts without layers or tint grid. A test that writes tiles before the
        // first build has to call SyncLayers first, after the sizes below are final.
        auto* map = static_cast<TileMap*>(AddScript(object, ravlex::ClassOf<TileMap>())->GetInstance());
        map->definition = definition;
        map->spriteCollection = collection;
        // Neither size is a multiple of its block size: columns 4 and 5 fall in block column 1 and
        // rows 3 and 4 in block row 1, so block (1, 1) covers only 2 x 2 tiles of the map.
        map->width = 6;
        map->height = 5;
        map->blockWidth = 4;
        map->blockHeight = 3;
        return map;
    }

    // The transform comes back under a more general type, so it is checked against Transform
    // before the cast.
    static TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
    {
        return static_cast<TavixEngine::Transform*>(
            ravlex::IsInstance(object->get_transform(), ravlex::ClassOf<TavixEngine::Transform>()));
    }
    static std::string NameOf(TavixEngine::Object* object) { return ravlex::StringToUtf8(object->get_name()); }
    // Takes block coordinates, not tile coordinates: tile (5, 1) is in block (1, 0). The map's
    // layers must exist already, since nothing here checks for null or range.
    static TileBlock* Block(TileMap* map, int32_t layer, int32_t bx, int32_t by)
    {
        return map->layers->Elements()[layer]->BlockAt(bx, by);
    }
    // Reads the vertices from the engine's own mesh in their stored order, so the result also
    // shows the order in which tiles were visited: vertices 0 to 3 belong to the first drawn tile,
    // 4 to 7 to the second.
    static std::vector<Vector3> Positions(TavixEngine::Mesh* mesh)
    {
        const ::Mesh& native = NativeMesh(mesh);
        std::vector<Vector3> out;
        for (uint32_t v = 0; v < native.GetVertexCount(); ++v)
            out.push_back(Element<Vector3>(native, kShaderChannelVertex, v));
        return out;
    }
    // Keeps the order of the children, which the tests compare too, as it shows the order in which
    // they were made.
    static std::vector<std::string> ChildNames(TavixEngine::GameObject* object)
    {
        std::vector<std::string> names;
        TavixEngine::Transform* transform = TransformOf(object);
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
            names.push_back(NameOf(transform->GetChild(i)));
        return names;
    }
    // Marks every built block mesh with bounds no build computes, so a rebuilt mesh shows by its bounds.
    static void MarkMeshes(TileMap* map)
    {
        TavixEngine::Bounds marker;
        marker.Construct({-77, -77, -77}, {1, 1, 1});
        for (TileLayer* layer : *map->layers)
            for (TileBlock* block : *layer->Blocks())
                if (TavixEngine::Alive(block->renderMesh))
                    block->renderMesh->SetBounds(marker);
    }
    // Lists the blocks whose mesh has lost the marker, as "layer:bx,by", by layer, then row, then
    // column. MarkMeshes has to run first, or every live mesh counts as rebuilt. A mark stays
    // until its block is built again, so results add up over several builds until the next
    // marking.
    static std::vector<std::string> RebuiltBlocks(TileMap* map)
    {
        std::vector<std::string> rebuilt;
        for (int32_t l = 0; l < map->layers->Length(); ++l)
            for (int32_t by = 0; by < map->layers->Elements()[l]->blockRows; ++by)
                for (int32_t bx = 0; bx < map->layers->Elements()[l]->blockColumns; ++bx)
                {
                    TileBlock* block = Block(map, l, bx, by);
                    // Comparing floats exactly is fine here: -77 has an exact float form and the
                    // value is stored, not computed. Blocks without a live mesh are left out, so a
                    // block that lost its mesh isn't listed.
                    if (TavixEngine::Alive(block->renderMesh) && block->renderMesh->GetBounds().m_Center.x != -77)
                        rebuilt.push_back(std::to_string(l) + ":" + std::to_string(bx) + "," + std::to_string(by));
                }
        return rebuilt;
    }

    TavixEngine::Material* materialA = nullptr;
    TavixEngine::Material* materialB = nullptr;
    // Tests reach into it after SetUp, for instance to change its stamp or swap a record; a map
    // holds the same object, so it sees the change at its next build.
    game::sp2dSpriteCollectionData* collection = nullptr;
};

// Each loop is a start, an exclusive end and a step, so a descending loop over three columns is
// {2, -1, -1}: it visits 2, 1, 0 and stops at -1.
TEST_F(TileMapBuildTest, DrawOrdersGiveTheirLoopDirectionsAndAnUnknownOneRunsAsZero)
{
    struct Case {
        int32_t order;
        game::TileLoop columns, rows;
        int32_t logged;
    };
    // Three columns, two rows; ascending runs 0 .. n-1, descending n-1 .. 0.
    const Case cases[] = {
        {0, {0, 3, 1}, {0, 2, 1}, 0},  {1, {0, 3, 1}, {1, -1, -1}, 0}, {2, {2, -1, -1}, {0, 2, 1}, 0},
        {3, {2, -1, -1}, {1, -1, -1}, 0}, {4, {0, 3, 1}, {0, 2, 1}, 1},  {-1, {0, 3, 1}, {0, 2, 1}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // Made anew for each case, so a message logged for one order can't be counted for the
        // next.
        LogCapture log;
        const game::TileLoops loops = TileMapBuilder::DrawOrderRanges(c.order, 3, 2);
        EXPECT_EQ(loops.columns.start, c.columns.start);
        EXPECT_EQ(loops.columns.end, c.columns.end);
        EXPECT_EQ(loops.columns.step, c.columns.step);
        EXPECT_EQ(loops.rows.start, c.rows.start);
        EXPECT_EQ(loops.rows.end, c.rows.end);
        EXPECT_EQ(loops.rows.step, c.rows.step);
        EXPECT_EQ(log.Count(game::names::UnknownDrawOrderMessage), c.logged);
        // The total equals the count of the expected message, so a known order must log nothing at
        // all and an unknown one nothing beside its single message.
        EXPECT_EQ(static_cast<int>(log.Lines().size()), c.logged);
    }
}

// Checks the tree a build makes: the render root, a layer object under it for each description,
// and block objects whose tiny depth steps follow the draw order.
TEST_F(TileMapBuildTest, LayersAndBlocksArePlacedInDepthAndNamedFromTheRegistry)
{
    TileMapDefinition* definition = NewDefinition({{"Ground", 11, 0.1f, 3}, {"Walls", 22, 0.2f, 4}, {"Roof", 33, 0.3f, 5}});
    struct Case {
        int32_t drawOrder;
        // The blocks (bx, by) in the order a layer visits them.
        std::vector<std::pair<int32_t, int32_t>> visited;
    };
    // Order 0 runs rows outside and columns inside, both ascending. The other three orders reverse
    // one or both loops but keep the rows outside, so two blocks of one row stay next to each
    // other in the list.
    const Case cases[] = {
        {0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {1, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        {2, {{1, 0}, {0, 0}, {1, 1}, {0, 1}}},
        {3, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drawOrder);
        definition->drawOrder = c.drawOrder;
        // A new map for each case, so no object placed under an earlier draw order can be found
        // again.
        TileMap* map = NewMap(definition, "Level");
        TileMapBuilder::SyncLayers(map);
        // One tile in each corner of the map puts a tile in each of the four blocks: (5, 0) is in
        // block (1, 0) and (0, 4) in block (0, 1). A block left empty would get no object to
        // check.
        for (TileLayer* layer : *map->layers)
            for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {5, 0}, {0, 4}, {5, 4}})
                layer->SetTile(x, y, 0);
        map->BuildWithFlags(0);
        ASSERT_TRUE(TavixEngine::Alive(map->renderData));
        EXPECT_EQ(NameOf(map->renderData), std::string("Level") + game::names::RenderDataSuffix);
        // Each layer lies its own spacing behind the one before; the first one's spacing is not used.
        const float layerZ[3] = {0, -0.2f, -0.2f - 0.3f};
        const char* layerNames[3] = {"Ground", "Walls", "Roof"};
        for (int32_t l = 0; l < 3; ++l)
        {
            TileLayer* layer = map->layers->Elements()[l];
            ASSERT_TRUE(TavixEngine::Alive(layer->layerObject));
            EXPECT_EQ(NameOf(layer->layerObject), layerNames[l]);
            EXPECT_EQ(TransformOf(layer->layerObject)->GetParent(), TransformOf(map->renderData));
            EXPECT_FLOAT_EQ(TransformOf(layer->layerObject)->GetLocalPosition().z, layerZ[l]);
            EXPECT_EQ(layer->layerObject->get_layer(), 3 + l);
            // Starts again at 0 for each layer, because a block's position is local to its layer
            // object.
            float blockZ = 0;
            for (auto [bx, by] : c.visited)
            {
                TileBlock* block = layer->BlockAt(bx, by);
                ASSERT_TRUE(TavixEngine::Alive(block->blockObject));
                // The row comes before the column in the name, the reverse of the argument order
                // of BlockAt.
                EXPECT_EQ(NameOf(block->blockObject), std::string(game::names::BlockNamePrefix) + std::to_string(by) +
                                                          game::names::NameSeparator + std::to_string(bx));
                const Vector3 at = TransformOf(block->blockObject)->GetLocalPosition();
                // Block (bx, by) starts at tile (4 bx, 3 by), 2 x 1 units a tile.
                EXPECT_FLOAT_EQ(at.x, 4.0f * bx * 2);
                EXPECT_FLOAT_EQ(at.y, 3.0f * by * 1);
                EXPECT_FLOAT_EQ(at.z, blockZ) << bx << ", " << by;
                EXPECT_EQ(block->blockObject->get_layer(), 3 + l);
                // One step for each visited block: under order 0, block (1, 1) comes fourth and
                // lies at -0.000003. The expected value is summed up step by step, so its rounding
                // stays close to that of a running sum.
                blockZ -= 0.000001f;
            }
        }
    }
}

// The order of the vertices follows the tiles, but the order of the sub-meshes follows the
// collection's materials. The two differ here on purpose, so neither can stand in for the other.
TEST_F(TileMapBuildTest, BlockMeshesHoldOneSubMeshPerUsedMaterialInAscendingOrder)
{
    TileMap* map = NewMap(NewDefinition({{"Ground", 11}}));
    TileMapBuilder::SyncLayers(map);
    TileLayer* layer = map->layers->Elements()[0];
    // Block (0, 0): blue at (1, 0) before red at (2, 1) in draw order, an id past the collection, none at all.
    layer->SetTile(1, 0, 1);
    layer->SetTile(2, 1, 0);
    // The collection has ids 0 to 2, so 3 is the first one past its end.
    layer->SetTile(3, 2, 3);
    layer->SetTile(0, 2, -1);
    // Block (1, 0) holds one blue tile.
    layer->SetTile(4, 0, 1);
    map->BuildWithFlags(0);

    TileBlock* block = Block(map, 0, 0, 0);
    const std::vector<Vector3> positions = Positions(block->renderMesh);
    ASSERT_EQ(positions.size(), 8u) << "two drawn tiles of four vertices; the bad id is skipped";
    // Blue first (tile (1, 0) at (2, 0)), then red (tile (2, 1) at (4, 1)).
    EXPECT_FLOAT_EQ(positions[0].x, 2 - 1.0f);
    EXPECT_FLOAT_EQ(positions[0].y, 0 - 0.5f);
    EXPECT_FLOAT_EQ(positions[4].x, 4 - 1.0f);
    // Vertex 7 is the last of red's four, its top right corner: tile row 1 plus half the sprite's
    // height.
    EXPECT_FLOAT_EQ(positions[7].y, 1 + 0.5f);
    const ::Mesh& native = NativeMesh(block->renderMesh);
    ASSERT_EQ(native.GetSubMeshCount(), 2u);
    std::vector<uint32_t> first, second;
    native.GetTriangles(first, 0);
    native.GetTriangles(second, 1);
    // Material 0 (red's) comes first though blue was visited first; red's vertices start at 4.
    EXPECT_EQ(first, (std::vector<uint32_t>{4, 7, 5, 6, 7, 4}));
    EXPECT_EQ(second, (std::vector<uint32_t>{0, 3, 1, 2, 3, 0}));
    // The script object's cached pointer leads to the engine's object, where the materials the
    // renderer really holds can be read.
    auto* renderer = static_cast<::Renderer*>(
        static_cast<::GameObject*>(block->blockObject->m_CachedPtr)->FindComponentDerivedFrom(ClassIDs::Renderer));
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    // The renderer's slots must run in the same order as the sub-meshes, or each sub-mesh would be
    // drawn with the other's material. Instance ids are compared because one side is an engine
    // reference and the other a script object.
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), materialA->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), materialB->GetInstanceID());

    auto* other = static_cast<::Renderer*>(static_cast<::GameObject*>(Block(map, 0, 1, 0)->blockObject->m_CachedPtr)
                                               ->FindComponentDerivedFrom(ClassIDs::Renderer));
    ASSERT_EQ(other->GetMaterialCount(), 1) << "only the blue list is used there";
    EXPECT_EQ(other->GetMaterial(0).GetInstanceID(), materialB->GetInstanceID());
    // A material without triangles in the block gets neither a slot nor an empty sub-mesh, so
    // blue's triangles are in sub-mesh 0 here, not 1.
    EXPECT_EQ(NativeMesh(Block(map, 0, 1, 0)->renderMesh).GetSubMeshCount(), 1u);
    EXPECT_FALSE(TavixEngine::Alive(Block(map, 0, 0, 1)->blockObject)) << "an empty block gets no object";
    EXPECT_EQ(map->CollectionKey, 4242);
}

// Whether a row is shifted depends on its row in the map, not in its block. If each block counted
// from its own first row, the pattern would break at the seam between blocks of odd height.
TEST_F(TileMapBuildTest, IsometricRowsAreShiftedByHalfATileCountedOverTheWholeMap)
{
    struct Case {
        int32_t blockHeight;
        // Local rows of block row 1 that are shifted.
        std::vector<bool> shifted;
    };
    // Block row 1 starts at map row 3 (odd) with blocks 3 high, at map row 2 (even) with blocks 2 high.
    const Case cases[] = {{3, {true, false}}, {2, {false, true}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blockHeight);
        TileMapDefinition* definition = NewDefinition({{"Ground", 11}});
        definition->tileShape = static_cast<int32_t>(game::TileShape::Isometric);
        TileMap* map = NewMap(definition);
        // Has to be set before SyncLayers, which cuts the new layers into blocks of this height.
        map->blockHeight = c.blockHeight;
        TileMapBuilder::SyncLayers(map);
        // The first two rows of block row 1, for either height.
        map->layers->Elements()[0]->SetTile(1, c.blockHeight, 0);
        map->layers->Elements()[0]->SetTile(1, c.blockHeight + 1, 0);
        map->BuildWithFlags(0);
        const std::vector<Vector3> positions = Positions(Block(map, 0, 0, 1)->renderMesh);
        ASSERT_EQ(positions.size(), 8u);
        for (int32_t row = 0; row < 2; ++row)
        {
            // Tile x 1 of 2 units, shifted by half a tile (1 unit); the sprite reaches 1 unit left of its origin.
            const float originX = 2.0f * (1 + (c.shifted[row] ? 0.5f : 0.0f));
            // Each row holds one tile of four vertices, so row 1 starts at vertex 4. Positions are
            // local to the block, which is why y starts again at 0 for map row 2 or 3.
            EXPECT_FLOAT_EQ(positions[4 * row].x, originX - 1) << row;
            EXPECT_FLOAT_EQ(positions[4 * row].y, row * 1.0f - 0.5f) << row;
        }
    }
}

// Covers the three sources of a vertex's colour: a mix of the tile's four corner tints, the clear
// colour where no tint was written, and white on a layer that ignores the tint.
TEST_F(TileMapBuildTest, VertexColoursAreTheBilinearMixOfTheirTilesCorners)
{
    TileMapDefinition* definition = NewDefinition({{"Ground", 11, 0, 0, true}, {"Plain", 22, 0.1f, 0, false}});
    // A sprite whose bounds centre is off its quad: r.x = x - 0.5 + 1 gives 0 and 1.5 (tx 0, 0.75), r.y = y + 0.5
    // gives 0 and 1.5 (ty 0, clamped to 1 from 1.5).
    game::sp2dSpriteRecord* record = Quad({.name = "odd", .x0 = -0.5f, .y0 = -0.5f, .x1 = 1, .y1 = 1});
    record->trimmedBox->Elements()[0] = {0.5f, 0, 0};
    record->material = materialA;
    // Replaces the crate, so tiles with id 2 use this quad in this test.
    collection->spriteRecords->Elements()[2] = record;
    TileMap* map = NewMap(definition);
    TileMapBuilder::SyncLayers(map);
    // The grid is made by SyncLayers and is still null before that call.
    game::TintGrid* grid = map->tintGrid;
    grid->clearColor = {0.3f, 0.6f, 0.9f, 1};
    // Corners of tile (1, 1): (1, 1), (2, 1), (1, 2), (2, 2).
    grid->SetTint(1, 1, {1, 0, 0, 1});
    grid->SetTint(2, 1, {0, 1, 0, 1});
    grid->SetTint(1, 2, {0, 0, 1, 0.5f});
    grid->SetTint(2, 2, {1, 1, 0, 1});
    for (int32_t l = 0; l < 2; ++l)
    {
        // Both layers get the same tiles, so the use of the tint is the only thing that can make
        // their colours differ.
        map->layers->Elements()[l]->SetTile(1, 1, 2);
        map->layers->Elements()[l]->SetTile(5, 1, 2); // block (1, 0): a tint block without colours
    }
    map->BuildWithFlags(0);

    // The corners are read back from the grid, not repeated as numbers, so any rounding in how it
    // keeps colours is part of the expected value too.
    const auto corner = [&](int32_t x, int32_t y) { return grid->GetTint(x, y); };
    const auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    // The sprite is 1.5 units wide on a tile of 2, so its right edge takes three quarters of the
    // right corners: 1.5 / 2 = 0.75.
    const float txs[4] = {0, 0.75f, 0, 0.75f}; // bottom-left, bottom-right, top-left, top-right
    const float tys[4] = {0, 0, 1, 1};
    const ::Mesh& tinted = NativeMesh(Block(map, 0, 0, 0)->renderMesh);
    ASSERT_EQ(tinted.GetVertexCount(), 4u);
    for (uint32_t v = 0; v < 4; ++v)
    {
        const Color bottom = mix(corner(1, 1), corner(2, 1), txs[v]);
        const Color top = mix(corner(1, 2), corner(2, 2), txs[v]);
        // Vertex 3, with 0.75 and 1, takes its colour from the upper corners alone: blue at half
        // alpha mixed with yellow gives (0.75, 0.75, 0.25, 0.875).
        const Color expected = mix(bottom, top, tys[v]);
        const TavixEngine::Color32 got = Element<TavixEngine::Color32>(tinted, kShaderChannelColor, v);
        // One step of tolerance, since a byte colour may be cut off or rounded: 0.75 x 255 is
        // 191.25.
        EXPECT_NEAR(got.r, expected.r * 255, 1) << v;
        EXPECT_NEAR(got.g, expected.g * 255, 1) << v;
        EXPECT_NEAR(got.b, expected.b * 255, 1) << v;
        EXPECT_NEAR(got.a, expected.a * 255, 1) << v;
    }
    // The clear colour through bytes where the tint block has no colours: 0.3 x 255 = 76.5 -> 76, 153, 229.5 -> 229.
    const TavixEngine::Color32 clear =
        Element<TavixEngine::Color32>(NativeMesh(Block(map, 0, 1, 0)->renderMesh), kShaderChannelColor, 2);
    EXPECT_NEAR(clear.r, 76, 1);
    EXPECT_NEAR(clear.g, 153, 1);
    EXPECT_NEAR(clear.b, 229, 1);
    // A layer that does not use the tint is white.
    const TavixEngine::Color32 white =
        Element<TavixEngine::Color32>(NativeMesh(Block(map, 1, 0, 0)->renderMesh), kShaderChannelColor, 1);
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 255);
    EXPECT_EQ(white.b, 255);
}

// A block is built again when one of its tiles or tints was written. A changed collection stamp or
// a forced build overrides that and takes all blocks.
TEST_F(TileMapBuildTest, OnlyDirtyBlocksAreRebuiltUnlessTheCollectionChanged)
{
    TileMap* map = NewMap(NewDefinition({{"Ground", 11}, {"Top", 22}}));
    TileMapBuilder::SyncLayers(map);
    for (TileLayer* layer : *map->layers)
        for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {5, 0}, {0, 4}, {5, 4}})
            layer->SetTile(x, y, 0);
    map->BuildWithFlags(0);

    MarkMeshes(map);
    map->Rebuild();
    EXPECT_TRUE(RebuiltBlocks(map).empty()) << "nothing was written since the last build";

    // Tile (4, 3) is the first tile of block (1, 1). The marks from before the idle rebuild still
    // stand, so this write alone can show in the list.
    map->layers->Elements()[1]->SetTile(4, 3, 1);
    map->Rebuild();
    EXPECT_EQ(RebuiltBlocks(map), std::vector<std::string>{"1:1,1"});

    // A tint on the corner shared by all four blocks redraws every block of both layers that use the tint.
    MarkMeshes(map);
    // Tile corner (4, 3) touches tiles (3, 2), (4, 2), (3, 3) and (4, 3), one in each block. Four
    // blocks on two layers make 8.
    map->tintGrid->SetTint(4, 3, {0, 0, 0, 1});
    map->Rebuild();
    EXPECT_EQ(RebuiltBlocks(map).size(), 8u);

    MarkMeshes(map);
    // No tile is written here: the difference between this stamp and the stored 4242 is the whole
    // reason for the rebuild.
    collection->buildStamp = 99;
    map->Rebuild();
    EXPECT_EQ(RebuiltBlocks(map).size(), 8u) << "a rebuilt collection forces every block";
    EXPECT_EQ(map->CollectionKey, 99);

    MarkMeshes(map);
    map->ForceRebuild();
    EXPECT_EQ(RebuiltBlocks(map).size(), 8u);
}

// Emptying a block must also take away its engine objects, or a cleared area would go on being
// drawn.
TEST_F(TileMapBuildTest, AClearedAndCompactedBlockLosesItsObjectAtTheNextBuild)
{
    TileMap* map = NewMap(NewDefinition({{"Ground", 11}}));
    TileMapBuilder::SyncLayers(map);
    TileLayer* layer = map->layers->Elements()[0];
    layer->SetTile(1, 1, 0);
    layer->SetTile(5, 1, 0);
    map->BuildWithFlags(0);
    // The object and the mesh are kept here because the block lets go of its own references when
    // it loses them; these pointers can still be asked whether the engine's side is alive.
    TavixEngine::GameObject* object = Block(map, 0, 0, 0)->blockObject;
    TavixEngine::Mesh* mesh = Block(map, 0, 0, 0)->renderMesh;
    ASSERT_TRUE(TavixEngine::Alive(object));

    layer->SetTile(1, 1, -1);
    // The order matters: the tile is cleared, then the block compacted, and the build after that
    // finds the block empty.
    layer->CompactDirty();
    map->Rebuild();
    EXPECT_FALSE(TavixEngine::Alive(object));
    EXPECT_FALSE(TavixEngine::Alive(mesh));
    EXPECT_FALSE(Block(map, 0, 0, 0)->HasGameObjects());
    EXPECT_TRUE(TavixEngine::Alive(Block(map, 0, 1, 0)->blockObject)) << "the other block keeps its object";
    // The remaining child is block (1, 0), named by row 0 and then column 1.
    EXPECT_EQ(ChildNames(layer->layerObject), std::vector<std::string>{"Block0_1"});
}

// A tile with a prefab is drawn as a sprite in an edit-time build, while a run-time build leaves
// it out of the mesh and puts an instance of the prefab under the block object.
TEST_F(TileMapBuildTest, PrefabTilesAreDrawnAtEditTimeAndSpawnedOnceAtRunTime)
{
    TileMapDefinition* definition = NewDefinition({{"Ground", 11}});
    TileMap* map = NewMap(definition);
    ::GameObject* prefab = MakeGameObject("Crate");
    TileMapBuilder::SyncLayers(map);
    TileLayer* layer = map->layers->Elements()[0];
    layer->SetTile(3, 1, 2);
    layer->SetTile(0, 2, 2);
    layer->SetTile(1, 0, 0);
    layer->SetTile(4, 4, 2); // block (1, 1), map row 4
    map->BuildWithFlags(0);  // sizes the prefab array to the three sprites
    ASSERT_EQ(definition->tilePrefabs->Length(), 3);
    // Must follow the first build, which gives the array its length; index 2 ties the prefab to
    // the crate's tile id.
    definition->tilePrefabs->Elements()[2] = Wrap<TavixEngine::GameObject>(prefab);

    // Assigning a prefab writes no tile and marks no block, so the build has to be forced to draw
    // the blocks again.
    map->BuildWithFlags(game::kBuildEditTime | game::kBuildForce);
    // Three tiles of four vertices each: (3, 1), (0, 2) and (1, 0).
    EXPECT_EQ(Positions(Block(map, 0, 0, 0)->renderMesh).size(), 12u) << "edit time draws the prefab tiles";
    EXPECT_TRUE(ChildNames(Block(map, 0, 0, 0)->blockObject).empty()) << "and spawns nothing";

    map->ForceRebuild();
    // Just the red tile at (1, 0) is left in the mesh.
    EXPECT_EQ(Positions(Block(map, 0, 0, 0)->renderMesh).size(), 4u) << "run time leaves the prefab tiles out";
    const std::string crate = std::string("Crate") + game::names::NameSeparator;
    // Rows outer, columns inner: (3, 1) before (0, 2); counted from 1 in each block.
    EXPECT_EQ(ChildNames(Block(map, 0, 0, 0)->blockObject), (std::vector<std::string>{crate + "1", crate + "2"}));
    EXPECT_EQ(ChildNames(Block(map, 0, 1, 1)->blockObject), (std::vector<std::string>{crate + "1"}));
    // The second instance belongs to tile (0, 2), so it stands at x 0 and y 2.
    TavixEngine::Transform* second = TransformOf(Block(map, 0, 0, 0)->blockObject)->GetChild(1);
    EXPECT_FLOAT_EQ(second->GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(second->GetLocalPosition().y, 2.0f);
    // Instances are placed relative to their block: map row 4 is row 1 of a block that starts at
    // row 3.
    EXPECT_FLOAT_EQ(TransformOf(Block(map, 0, 1, 1)->blockObject)->GetChild(0)->GetLocalPosition().y, 1.0f);

    // Builds that are not forced spawn the prefabs again, each block's earlier instances removed first.
    map->Rebuild();
    // (2, 2) is visited after (0, 2), so the new crate takes number 3 and the earlier two keep
    // theirs.
    layer->SetTile(2, 2, 2);
    map->Rebuild();
    EXPECT_EQ(ChildNames(Block(map, 0, 0, 0)->blockObject),
              (std::vector<std::string>{crate + "1", crate + "2", crate + "3"}));
    EXPECT_EQ(ChildNames(Block(map, 0, 1, 1)->blockObject), (std::vector<std::string>{crate + "1"}));

    // Takes away the instances alone: the block object is still there to be asked for its
    // children.
    map->RemoveSpawnedPrefabs();
    EXPECT_TRUE(ChildNames(Block(map, 0, 0, 0)->blockObject).empty());
}

// Layers hold the painted tiles, so a sync has to carry the same layer objects over when
// descriptions move; a layer made anew would come back empty.
TEST_F(TileMapBuildTest, SyncingKeepsLayersByHashAndTellsWhenTheNonEmptyCountChanged)
{
    TileMapDefinition* definition = NewDefinition({{"A", 11}, {"B", 22}});
    TileMap* map = NewMap(definition);
    EXPECT_TRUE(TileMapBuilder::SyncLayers(map)) << "a map without layers";
    TileLayer* a = map->layers->Elements()[0];
    TileLayer* b = map->layers->Elements()[1];
    ASSERT_NE(map->tintGrid, nullptr);
    // Rounded up in both directions: 6 columns in blocks of 4 and 5 rows in blocks of 3 give 2 x
    // 2.
    EXPECT_EQ(map->tintGrid->blockColumns, 2);
    EXPECT_EQ(map->tintGrid->blockRows, 2);
    // The definition hasn't changed since the last sync, so the layers stay as they are and there
    // is nothing to report.
    EXPECT_FALSE(TileMapBuilder::SyncLayers(map));
    EXPECT_EQ(map->layers->Elements()[0], a);

    // Reordered with a new layer between: the kept layers follow their descriptions.
    auto* c = ravlex::New<LayerDescription>();
    c->hash = 33;
    // Inserting gives 11, 33, 22, and reversing turns that into 22, 33, 11. Both old layers
    // therefore change their index, which a match by position would get wrong.
    definition->layerDescriptions->Insert(1, c);
    definition->layerDescriptions->Reverse();
    EXPECT_TRUE(TileMapBuilder::SyncLayers(map));
    ASSERT_EQ(map->layers->Length(), 3);
    // Compares pointers, not hashes: it has to be the very same layer object, with its tiles.
    EXPECT_EQ(map->layers->Elements()[0], b);
    EXPECT_EQ(map->layers->Elements()[1]->hash, 33);
    EXPECT_EQ(map->layers->Elements()[2], a);
    // The added layer gets its full set of 2 x 2 blocks at once, before any tile is written to it.
    EXPECT_EQ(map->layers->Elements()[1]->Blocks()->Length(), 4);
}

// Clearing destroys the layer objects and block meshes under the root but leaves the tiles, so a
// forced build can make everything again.
TEST_F(TileMapBuildTest, ClearingRenderDataKeepsTheRootAndCountsTheSerialUp)
{
    TileMap* map = NewMap(NewDefinition({{"Ground", 11}}));
    TileMapBuilder::SyncLayers(map);
    map->layers->Elements()[0]->SetTile(1, 1, 0);
    map->BuildWithFlags(0);
    TavixEngine::Mesh* mesh = Block(map, 0, 0, 0)->renderMesh;
    // Read after the build and just before clearing, so the step of one below belongs to
    // ClearRenderData alone.
    const int32_t serial = map->BuildSerial;
    TileMapBuilder::ClearRenderData(map);
    EXPECT_TRUE(TavixEngine::Alive(map->renderData));
    EXPECT_TRUE(ChildNames(map->renderData).empty());
    EXPECT_FALSE(TavixEngine::Alive(mesh));
    EXPECT_EQ(map->BuildSerial, serial + 1);
    // Forced, as no tile was written since the last build.
    map->ForceRebuild();
    EXPECT_EQ(ChildNames(map->renderData), std::vector<std::string>{"Ground"});
}

// A wake builds when the map asks for it or when its stored key differs from the collection's
// stamp, 4242. Only the first reason is announced in the log.
TEST_F(TileMapBuildTest, WakingBuildsByThePlayerAndEditorRules)
{
    struct Case {
        int32_t platform;
        bool rebuildOnAwake;
        int32_t storedKey;
        bool builds;
        bool logs;
    };
    const Case cases[] = {
        {8, true, 4242, true, true},   // a player always builds a map that asks, and says so
        {8, false, 4242, false, false}, // an up-to-date map is left alone
        {8, false, 17, true, false},    // a stale collection key builds
        {0, false, 17, true, false},    // so it does in the editor
        {7, false, 4242, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.rebuildOnAwake << " " << c.storedKey);
        // Set before Awake, which reads it to choose its rules.
        camera_test::g_platform = c.platform;
        TileMap* map = NewMap(NewDefinition({{"Ground", 11}}), "Castle");
        map->RebuildOnAwake = c.rebuildOnAwake;
        map->CollectionKey = c.storedKey;
        // Starts after the map is set up, so it holds just what the wake itself logs.
        LogCapture log;
        map->Awake();
        // The map has no tiles, so no block object could show that a build ran; the render root
        // and the layers do, as a build makes them even for an empty map. No test code calls
        // SyncLayers here, so the layers come from the build.
        EXPECT_EQ(TavixEngine::Alive(map->renderData), c.builds);
        EXPECT_EQ(map->layers != nullptr, c.builds);
        const std::string message =
            std::string(game::names::AwakeRebuildMessage1) + "Castle" + game::names::AwakeRebuildMessage2;
        EXPECT_EQ(log.Count(message), c.logs ? 1 : 0);
        // A build brings the stored key up to the collection's stamp; without a build it stays as
        // it was.
        EXPECT_EQ(map->CollectionKey, c.builds ? 4242 : c.storedKey);
    }
}

// The two gaps are treated differently: without a definition a build returns quietly, without a
// collection a forced one raises a null error.
TEST_F(TileMapBuildTest, AMapWithoutDefinitionOrCollectionBuildsNothing)
{
    TileMap* bare = NewMap(nullptr, "Bare");
    bare->BuildWithFlags(0);
    EXPECT_FALSE(TavixEngine::Alive(bare->renderData));
    EXPECT_EQ(bare->layers, nullptr);

    TileMap* lost = NewMap(NewDefinition({{"Ground", 11}}), "Lost");
    lost->spriteCollection = nullptr;
    EXPECT_EQ(RaisedKind([&] { lost->ForceRebuild(); }), "null");
    // The error comes before any object is made, so a failed build leaves no half-built root
    // behind.
    EXPECT_FALSE(TavixEngine::Alive(lost->renderData));

    TileMap* copy = NewMap(NewDefinition({{"Ground", 11}}), "Copy");
    EXPECT_TRUE(copy->UsesCollection(collection));
    // Setting the collection to null also clears the resolved instance, so the map can't go on
    // drawing from the old one. Setting it again fills both.
    copy->SetSpriteCollection(nullptr);
    EXPECT_EQ(copy->collectionInstance, nullptr);
    EXPECT_EQ(copy->ResolvedCollection(), nullptr);
    copy->SetSpriteCollection(collection);
    EXPECT_EQ(copy->collectionInstance, collection);
}

} // namespace

namespace {

// Follows one block from a run-time build to an edit-time one and back, with the layer switched
// off in between to show which of the two builds wakes it.
TEST_F(TileMapBuildTest, EditTimeBuildsDropBlockCollidersAndRunTimeBuildsWakeLayers)
{
    TileMapDefinition* definition = NewDefinition({{"Ground", 11}});
    // These sprites have no collider: on a collider layer the run-time build would remove the block's collider.
    definition->LayerArray()->Elements()[0]->makeColliders = false;
    TileMap* map = NewMap(definition);
    TileMapBuilder::SyncLayers(map);
    map->layers->Elements()[0]->SetTile(1, 1, 0);
    map->BuildWithFlags(0);
    TileBlock* block = Block(map, 0, 0, 0);
    ASSERT_TRUE(TavixEngine::Alive(block->meshCollider)) << "a new block carries a mesh collider";
    EXPECT_FALSE(TavixEngine::Alive(block->meshCollider->get_sharedMesh())) << "with no mesh yet";
    EXPECT_FALSE(TavixEngine::Alive(block->colliderMesh));

    TavixEngine::GameObject* layerObject = map->layers->Elements()[0]->layerObject;
    layerObject->SetActive(false);
    // Both pointers are kept because the edit-time build clears the block's fields, and the old
    // objects must still be checked afterwards.
    TavixEngine::MeshCollider* collider = block->meshCollider;
    // The first build made no collider mesh, so one is put in place by hand to give the next build
    // something to destroy.
    block->colliderMesh = map->NewBlockMesh();
    TavixEngine::Mesh* colliderMesh = block->colliderMesh;
    // Neither forced nor preceded by a tile write, so the collider has to go even from a block
    // whose mesh needs no rebuild.
    map->BuildWithFlags(game::kBuildEditTime);
    EXPECT_FALSE(TavixEngine::Alive(colliderMesh)) << "an edit-time build removes the block's collider";
    EXPECT_FALSE(TavixEngine::Alive(collider));
    EXPECT_EQ(block->meshCollider, nullptr);
    EXPECT_TRUE(TavixEngine::Alive(block->blockObject));
    EXPECT_FALSE(layerObject->get_activeSelf()) << "edit-time builds leave a layer's activation alone";

    map->BuildWithFlags(0);
    EXPECT_TRUE(layerObject->get_activeSelf()) << "run-time builds activate the layer";
}

} // namespace

namespace {

// The renderers must hold the collection's clones, or a change to a clone would not show on the
// map.
TEST_F(TileMapBuildTest, ACollectionThatClonesItsMaterialsDrawsBlocksWithTheClones)
{
    collection->cloneMaterials = true;
    collection->ForgetVariant();
    TileMap* map = NewMap(NewDefinition({{"Ground", 11}}));
    TileMapBuilder::SyncLayers(map);
    // Blue is visited before red, yet the slots follow the collection's order. Both materials are
    // in use, so slot m of the renderer matches clone m and original m in the loop below.
    map->layers->Elements()[0]->SetTile(0, 0, 1);
    map->layers->Elements()[0]->SetTile(1, 0, 0);
    map->BuildWithFlags(0);
    ASSERT_NE(collection->materialClones, nullptr);
    auto* renderer = static_cast<::Renderer*>(static_cast<::GameObject*>(Block(map, 0, 0, 0)->blockObject->m_CachedPtr)
                                                  ->FindComponentDerivedFrom(ClassIDs::Renderer));
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    for (int32_t m = 0; m < 2; ++m)
    {
        TavixEngine::Material* clone = collection->materialClones->Elements()[m];
        ASSERT_TRUE(TavixEngine::Alive(clone));
        EXPECT_EQ(renderer->GetMaterial(m).GetInstanceID(), clone->GetInstanceID()) << m;
        // Rules out that the collection handed back its originals in the clone array, which the
        // check before this one would not notice.
        EXPECT_NE(clone->GetInstanceID(), collection->materials->Elements()[m]->GetInstanceID());
    }
}

} // namespace
