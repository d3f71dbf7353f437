// The tile map's block colliders (tiles' boxes and meshes welded, shared faces cancelled, one mesh collider a
// block) and its position queries (tile, sprite, properties and tint under a world point, tile to world).
#include "tests/sprites/SpriteSceneFixture.h"
#include "tests/sprites/ToolkitCameraFixture.h"

#include "game/sprites/TileLayer.h"
#include "game/sprites/TileMap.h"
#include "game/sprites/TileMapBuilder.h"
#include "game/sprites/TileMapDefinition.h"
#include "game/sprites/TintGrid.h"

#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/ScriptableObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using game::TileBlock;
using game::TileMap;
using game::TileMapBuilder;
using game::TileMapDefinition;
using TavixEngine::Color;
using TavixEngine::Vector3;

constexpr int32_t kBoxKind = 2;
constexpr int32_t kMeshKind = 3;

// Welds and cancels as a block build does.
struct Welded {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
};

Welded Weld(game::TileColliderGeometry geometry)
{
    Welded out;
    out.vertices = TileMapBuilder::WeldVertices(geometry.vertices, geometry.indices);
    out.indices = TileMapBuilder::RemoveCoincidentTriangles(geometry.indices);
    return out;
}

class TileMapColliderTest : public ToolkitCameraTest
{
protected:
    void SetUp() override
    {
        ToolkitCameraTest::SetUp();
        // Tiles of 2 x 1 units: a box sprite exactly a tile wide (extents 1, 0.5, 0.5), a plain sprite without a
        // collider, and a mesh sprite whose collider a test writes.
        std::vector<game::sp2dSpriteRecord*> records = {
            Quad({.name = "box", .x0 = -1, .y0 = -0.5f, .x1 = 1, .y1 = 0.5f, .colliderKind = kBoxKind}),
            Quad({.name = "plain", .x0 = -1, .y0 = -0.5f, .x1 = 1, .y1 = 0.5f, .colliderKind = 1}),
            Quad({.name = "mesh", .x0 = -1, .y0 = -0.5f, .x1 = 1, .y1 = 0.5f, .colliderKind = kMeshKind}),
        };
        meshRecord = records[2];
        collection = NewCollection(records);
        collection->buildStamp = 77;
    }

    static TileMapDefinition* NewDefinition(const std::vector<bool>& colliderLayers)
    {
        auto* definition = static_cast<TileMapDefinition*>(TavixEngine::ScriptableObject::CreateInstanceFromType(
            ravlex::ClassGetTypeObject(ravlex::ClassOf<TileMapDefinition>())));
        definition->tileSize = {2, 1, 0};
        int32_t hash = 10;
        for (bool collides : colliderLayers)
        {
            auto* layer = ravlex::New<game::LayerDescription>();
            layer->name = Text("layer");
            layer->hash = ++hash;
            layer->makeColliders = collides;
            definition->layerDescriptions->Add(layer);
        }
        return definition;
    }

    // 12 x 5 tiles in blocks of 8 x 3: 2 x 2 blocks.
    TileMap* NewMap(TileMapDefinition* definition)
    {
        ::GameObject* object = MakeGameObject("Level");
        auto* map = static_cast<TileMap*>(AddScript(object, ravlex::ClassOf<TileMap>())->GetInstance());
        map->definition = definition;
        map->spriteCollection = collection;
        map->width = 12;
        map->height = 5;
        map->blockWidth = 8;
        map->blockHeight = 3;
        TileMapBuilder::SyncLayers(map);
        return map;
    }

    static TileBlock* Block(TileMap* map, int32_t layer, int32_t bx, int32_t by)
    {
        return map->layers->Elements()[layer]->BlockAt(bx, by);
    }
    static game::TileLayer* Layer(TileMap* map, int32_t layer) { return map->layers->Elements()[layer]; }
    static size_t VertexCount(TavixEngine::Mesh* mesh) { return NativeMesh(mesh).GetVertexCount(); }
    static size_t IndexCount(TavixEngine::Mesh* mesh) { return Triangles(NativeMesh(mesh)).size(); }
    static TavixEngine::MeshCollider* FoundCollider(TileBlock* block)
    {
        return static_cast<TavixEngine::MeshCollider*>(ravlex::IsInstance(
            block->blockObject->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::MeshCollider>())),
            ravlex::ClassOf<TavixEngine::MeshCollider>()));
    }

    game::sp2dSpriteCollectionData* collection = nullptr;
    game::sp2dSpriteRecord* meshRecord = nullptr;
};

// Boxes in a row weld to one outline: n boxes give 8 n corners, of which the 4 (n - 1) on shared faces fall
// together (4 (n + 1) left), and 8 n triangles, of which the 2 (n - 1) pairs on shared faces cancel.
TEST_F(TileMapColliderTest, BoxesInARowWeldToOneOutline)
{
    for (int32_t n : {1, 2, 8})
    {
        SCOPED_TRACE(n);
        TileMap* map = NewMap(NewDefinition({true}));
        map->BuildWithFlags(0);
        for (int32_t x = 0; x < n; ++x)
            Layer(map, 0)->SetTile(x, 1, 0);
        TileBlock* block = Block(map, 0, 0, 0);
        const game::TileColliderGeometry geometry = TileMapBuilder::CollectBlockColliderGeometry(map, block, 0);
        ASSERT_EQ(geometry.vertices.size(), static_cast<size_t>(8 * n));
        ASSERT_EQ(geometry.indices.size(), static_cast<size_t>(24 * n));
        // Tile (x, 1) has its box centred on (2 x, 1): the first corner of the last tile.
        EXPECT_FLOAT_EQ(geometry.vertices[static_cast<size_t>(8 * (n - 1))].x, 2.0f * (n - 1) - 1);
        EXPECT_FLOAT_EQ(geometry.vertices[static_cast<size_t>(8 * (n - 1))].y, 1 - 0.5f);
        EXPECT_FLOAT_EQ(geometry.vertices[static_cast<size_t>(8 * (n - 1) + 7)].z, 0.5f);
        // Every face winds outward: (b - a) x (c - a) points away from its box's centre (2 x, 1).
        for (size_t t = 0; t < geometry.indices.size(); t += 3)
        {
            const Vector3 a = geometry.vertices[static_cast<size_t>(geometry.indices[t])];
            const Vector3 b = geometry.vertices[static_cast<size_t>(geometry.indices[t + 1])];
            const Vector3 c = geometry.vertices[static_cast<size_t>(geometry.indices[t + 2])];
            const Vector3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
            const Vector3 normal{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const float centreX = 2.0f * static_cast<float>(t / 24);
            const Vector3 out{(a.x + b.x + c.x) / 3 - centreX, (a.y + b.y + c.y) / 3 - 1, (a.z + b.z + c.z) / 3};
            EXPECT_GT(normal.x * out.x + normal.y * out.y + normal.z * out.z, 0) << "triangle " << t / 3;
        }
        const Welded welded = Weld(geometry);
        EXPECT_EQ(welded.vertices.size(), static_cast<size_t>(4 * (n + 1)));
        EXPECT_EQ(welded.indices.size(), static_cast<size_t>(3 * (8 * n - 4 * (n - 1))));
        // No two left triangles share their three vertices, and every vertex x is a tile edge: -1, 1, 3 ...
        std::set<std::vector<int32_t>> seen;
        for (size_t t = 0; t < welded.indices.size(); t += 3)
        {
            std::vector<int32_t> tri(welded.indices.begin() + static_cast<std::ptrdiff_t>(t),
                                     welded.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
            std::sort(tri.begin(), tri.end());
            EXPECT_TRUE(seen.insert(tri).second);
        }
        for (const Vector3& v : welded.vertices)
            EXPECT_FLOAT_EQ(std::fmod(v.x + 1, 2.0f), 0.0f) << v.x;

        map->BuildWithFlags(0);
        ASSERT_TRUE(TavixEngine::Alive(block->colliderMesh));
        EXPECT_EQ(VertexCount(block->colliderMesh), static_cast<size_t>(4 * (n + 1)));
        EXPECT_EQ(IndexCount(block->colliderMesh), welded.indices.size());
    }
}

TEST_F(TileMapColliderTest, VerticesWeldWithinTheToleranceOnEveryAxis)
{
    struct Case {
        Vector3 a, b;
        int32_t expected;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1.005f, 1.995f, 3.005f}, 0}, {{1.02f, 2, 3}, {1, 2, 3}, 1}, {{1, 2, 3}, {1, 2.02f, 3}, -1},
        {{1, 2, 3.02f}, {1, 2, 3}, 1},             {{0, 5, 5}, {0.02f, -5, -5}, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TileMapBuilder::CompareVerticesWithTolerance(c.a, c.b), c.expected) << c.a.x << " " << c.b.x;
        EXPECT_EQ(TileMapBuilder::CompareVerticesWithTolerance(c.b, c.a), -c.expected);
    }
    // Index 2 lies 0.005 from index 0 and welds to it; index 1 lies 0.02 off on z and stays.
    std::vector<int32_t> indices = {2, 1, 0};
    const std::vector<Vector3> welded =
        TileMapBuilder::WeldVertices({{4, 0, 0}, {4, 0, 0.02f}, {4.005f, 0, 0}}, indices);
    ASSERT_EQ(welded.size(), 2u);
    EXPECT_EQ(indices[0], indices[2]);
    EXPECT_NE(indices[0], indices[1]);
    EXPECT_FLOAT_EQ(welded[static_cast<size_t>(indices[1])].z, 0.02f);
}

TEST_F(TileMapColliderTest, CoincidentTrianglesCancelInPairsAndTheRestKeepTheirWinding)
{
    struct Case {
        std::vector<int32_t> input, expected;
    };
    const Case cases[] = {
        // Three over vertices 0, 1, 2 in any winding leave one; the one after a cancelled pair is kept as written.
        {{2, 1, 0, 0, 1, 2, 1, 2, 0}, {1, 2, 0}},
        // Two coincident ones vanish, the others come out in the order of their sorted vertices.
        {{5, 4, 3, 1, 0, 2, 3, 5, 4, 2, 3, 0}, {1, 0, 2, 2, 3, 0}},
        {{9, 7, 8}, {9, 7, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileMapBuilder::RemoveCoincidentTriangles(c.input), c.expected);
    const int32_t sorted[] = {0, 1, 5, 0, 2, 3, 0, 1, 5};
    EXPECT_EQ(TileMapBuilder::CompareSortedTriangles(sorted, 0, 3), 1 - 2);
    EXPECT_EQ(TileMapBuilder::CompareSortedTriangles(sorted, 3, 0), 2 - 1);
    EXPECT_EQ(TileMapBuilder::CompareSortedTriangles(sorted, 0, 6), 0);
}

TEST_F(TileMapColliderTest, MeshTilesAreTakenAsGivenAndShiftedOnOddIsometricRows)
{
    // A two-triangle mesh is used as collected: 6 indices are neither welded nor cancelled.
    meshRecord->colliderPoints = ArrayOfValues<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.004f, 0, 0}});
    meshRecord->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 1, 2, 3, 1, 2});
    TileMapDefinition* definition = NewDefinition({true});
    definition->tileShape = static_cast<int32_t>(game::TileShape::Isometric);
    TileMap* map = NewMap(definition);
    map->BuildWithFlags(0);
    // Map row 4 is block row 1's local row 1 (even: no shift); map row 3 is block row 1's local row 0 (odd).
    Layer(map, 0)->SetTile(1, 3, 2);
    map->BuildWithFlags(0);
    TileBlock* block = Block(map, 0, 0, 1);
    ASSERT_TRUE(TavixEngine::Alive(block->colliderMesh));
    ASSERT_EQ(VertexCount(block->colliderMesh), 4u);
    EXPECT_EQ(Triangles(NativeMesh(block->colliderMesh)), (std::vector<uint32_t>{0, 1, 2, 3, 1, 2}));
    const Vector3 first = Element<Vector3>(NativeMesh(block->colliderMesh), kShaderChannelVertex, 0);
    EXPECT_FLOAT_EQ(first.x, 2.0f * (1 + 0.5f));
    EXPECT_FLOAT_EQ(first.y, 0);

    const game::TileColliderGeometry even = TileMapBuilder::CollectBlockColliderGeometry(map, block, 2);
    EXPECT_FLOAT_EQ(even.vertices[0].x, 2.0f * 1) << "row 0 of a block starting at map row 2 is even";
}

TEST_F(TileMapColliderTest, RebuildsReplaceTheMeshReuseTheColliderAndTouchOnlyDirtyColliderBlocks)
{
    TileMap* map = NewMap(NewDefinition({true, false}));
    for (int32_t l = 0; l < 2; ++l)
    {
        Layer(map, l)->SetTile(0, 0, 0);
        Layer(map, l)->SetTile(9, 4, 0);
    }
    map->BuildWithFlags(0);
    TileBlock* a = Block(map, 0, 0, 0);
    TileBlock* b = Block(map, 0, 1, 1);
    ASSERT_TRUE(TavixEngine::Alive(a->colliderMesh));
    ASSERT_TRUE(TavixEngine::Alive(b->colliderMesh));
    EXPECT_EQ(FoundCollider(a)->get_sharedMesh(), a->colliderMesh);
    for (TileBlock* plain : {Block(map, 1, 0, 0), Block(map, 1, 1, 1)})
    {
        EXPECT_FALSE(TavixEngine::Alive(plain->colliderMesh)) << "a layer without the collider flag gets none";
        if (TavixEngine::Alive(plain->meshCollider)) {
            EXPECT_FALSE(TavixEngine::Alive(plain->meshCollider->get_sharedMesh()));
        }
    }

    const int32_t aMesh = a->colliderMesh->GetInstanceID();
    const int32_t bMesh = b->colliderMesh->GetInstanceID();
    const int32_t aCollider = a->meshCollider->GetInstanceID();
    TavixEngine::Mesh* oldA = a->colliderMesh;
    // A second tile in block a: only a is rebuilt, with a new mesh on the same collider.
    Layer(map, 0)->SetTile(1, 0, 0);
    map->Rebuild();
    ASSERT_TRUE(TavixEngine::Alive(a->colliderMesh));
    EXPECT_NE(a->colliderMesh->GetInstanceID(), aMesh);
    EXPECT_FALSE(TavixEngine::Alive(oldA)) << "the previous mesh is destroyed";
    EXPECT_EQ(a->meshCollider->GetInstanceID(), aCollider);
    EXPECT_EQ(FoundCollider(a)->get_sharedMesh(), a->colliderMesh);
    EXPECT_EQ(VertexCount(a->colliderMesh), 12u);
    EXPECT_EQ(b->colliderMesh->GetInstanceID(), bMesh) << "a clean block is left alone";

    map->ForceRebuild();
    EXPECT_NE(b->colliderMesh->GetInstanceID(), bMesh) << "a forced build rebuilds every collider block";

    map->BuildWithFlags(game::kBuildEditTime);
    EXPECT_FALSE(TavixEngine::Alive(a->colliderMesh));
    EXPECT_FALSE(TavixEngine::Alive(b->meshCollider));
    EXPECT_EQ(FoundCollider(a), nullptr) << "an edit-time build removes the block colliders";
}

TEST_F(TileMapColliderTest, BlocksWithNothingToCollideEndWithoutMeshOrCollider)
{
    struct Case {
        const char* what;
        int32_t id;
        bool prefab;
    };
    const Case cases[] = {{"no collider kind", 1, false}, {"a prefab tile", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TileMapDefinition* definition = NewDefinition({true});
        TileMap* map = NewMap(definition);
        if (c.prefab)
        {
            definition->tilePrefabs = ravlex::NewArray<TavixEngine::GameObject*>(3);
            definition->tilePrefabs->Elements()[0] = TavixEngine::GameObject::New(Text("crate"));
        }
        Layer(map, 0)->SetTile(2, 1, c.id);
        Layer(map, 0)->SetTile(3, 1, c.id);
        map->BuildWithFlags(0);
        TileBlock* block = Block(map, 0, 0, 0);
        ASSERT_TRUE(TavixEngine::Alive(block->blockObject));
        EXPECT_FALSE(TavixEngine::Alive(block->colliderMesh));
        EXPECT_FALSE(TavixEngine::Alive(block->meshCollider));
        EXPECT_EQ(FoundCollider(block), nullptr);
    }
}

// A 12 x 5 map of 2 x 1 tiles whose tile (0, 0) sits at (0.5, -0.25), on a map object that is moved, turned a
// quarter about z and scaled (2, 3) unless a test says otherwise.
class TileMapQueryTest : public TileMapColliderTest
{
protected:
    TileMap* QueryMap(int32_t shape, bool moved)
    {
        TileMapDefinition* definition = NewDefinition({true, false});
        definition->tileShape = shape;
        definition->tileOrigin = {0.5f, -0.25f, 0};
        TileMap* map = NewMap(definition);
        if (moved)
        {
            auto* transform = static_cast<TavixEngine::Transform*>(
                ravlex::IsInstance(map->GetTransform(), ravlex::ClassOf<TavixEngine::Transform>()));
            transform->SetLocalPosition({10, -3, 0});
            transform->SetLocalRotation(TavixEngine::Quaternion::EulerFromDegrees(0, 0, 90));
            transform->SetLocalScale({2, 3, 1});
        }
        return map;
    }
    // Where the moved map object puts a local point: scaled, turned (x, y) -> (-y, x), then moved.
    static Vector3 World(Vector3 local, bool moved)
    {
        if (!moved)
            return local;
        return {10 - 3 * local.y, -3 + 2 * local.x, local.z};
    }
    // The local point of tile fractions (fx, fy) with the test map's origin and tile size.
    static Vector3 Local(float fx, float fy) { return {0.5f + 2 * fx, -0.25f + 1 * fy, 0}; }
};

TEST_F(TileMapQueryTest, PointsFindTheirTilesOnRectangularAndIsometricMaps)
{
    constexpr int32_t kRect = 0, kIso = 1;
    struct Case {
        const char* what;
        int32_t shape;
        float fx, fy;       // where the point lies, in tiles from tile (0, 0)
        bool onMap;
        int32_t x, y;       // the tile the query answers
        bool exactFraction; // the fraction query answers fx, fy themselves
        bool exactHalf = false; // a fraction part of exactly 0.5, which only the unmoved map keeps exact
    };
    // On the isometric map the angle is atan2(1, 2 x 0.5) = 45 degrees; with r = trunc(fy / 2) and row 2 r, a
    // point with fraction parts (fx', fy') of (fx, fy / 2 - r) moves as its branch says.
    const Case cases[] = {
        {"inside", kRect, 3.25f, 4.5f, true, 3, 4, true},
        {"last column", kRect, 11.75f, 0.5f, true, 11, 0, true},
        {"past the right edge", kRect, 12.25f, 0.5f, false, 12, 0, true},
        {"left of the map truncates to 0", kRect, -0.5f, 1.5f, false, 0, 1, true},
        {"below the map", kRect, 1.5f, -0.75f, false, 1, 0, true},
        {"fx' .75 fy' .75: up a row", kIso, 3.75f, 3.5f, true, 3, 3, false},
        {"fx' .6 fy' .6: steep, stays", kIso, 3.6f, 3.2f, true, 3, 2, false},
        {"fx' .9 fy' .1: down a row", kIso, 3.9f, 2.2f, true, 3, 1, false},
        {"fx' .1 fy' .9: up and left", kIso, 3.1f, 3.8f, true, 2, 3, false},
        {"fx' .1 fy' .1: down and left", kIso, 3.1f, 2.2f, true, 2, 1, false},
        {"fx' .4 fy' .4: steep, stays", kIso, 3.4f, 2.8f, true, 3, 2, false},
        {"fx' exactly .5", kIso, 3.5f, 3.8f, true, 3, 2, false, true},
        {"fy' exactly .5", kIso, 3.9f, 3.0f, true, 3, 2, false, true},
        {"down and left off the map", kIso, 0.1f, 0.2f, false, -1, -1, false},
    };
    for (bool moved : {false, true})
        for (const Case& c : cases)
        {
            if (moved && c.exactHalf)
                continue;
            SCOPED_TRACE(std::string(c.what) + (moved ? " (moved map)" : ""));
            TileMap* map = QueryMap(c.shape, moved);
            const Vector3 at = World(Local(c.fx, c.fy), moved);
            float fx = -9, fy = -9;
            EXPECT_EQ(map->TileFractionAtPosition(at, fx, fy), c.onMap);
            EXPECT_NEAR(fx, c.exactFraction ? c.fx : static_cast<float>(c.x), 1e-4);
            EXPECT_NEAR(fy, c.exactFraction ? c.fy : static_cast<float>(c.y), 1e-4);
            int32_t x = -9, y = -9;
            EXPECT_EQ(map->TileAtPosition(at, x, y), c.onMap);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
}

TEST_F(TileMapQueryTest, ShapesWithoutAnAnswerAndBadPointsAreOffTheMap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t shape : {0, 1})
        for (Vector3 bad : {Vector3{nan, 1, 0}, Vector3{1, nan, 0}, Vector3{inf, 1, 0}, Vector3{1, -inf, 0},
                            Vector3{1, 1, nan}})
        {
            SCOPED_TRACE(shape);
            TileMap* map = QueryMap(shape, false);
            float fx = 0, fy = 0;
            int32_t x = 0, y = 0;
            EXPECT_FALSE(map->TileFractionAtPosition(bad, fx, fy));
            EXPECT_FALSE(map->TileAtPosition(bad, x, y));
            EXPECT_EQ(map->TileIdAtPosition(bad, 0), -1);
            const Color tint = map->TintAtPosition(bad);
            EXPECT_EQ(tint.r, map->tintGrid->clearColor.r);
        }

    struct Case {
        int32_t shape;
        float tileSizeX;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 2}, Case{-1, 2}})
    {
        SCOPED_TRACE(c.shape);
        TileMap* map = QueryMap(c.shape, false);
        map->definition->tileSize.x = c.tileSizeX;
        float fx = -9, fy = -9;
        EXPECT_FALSE(map->TileFractionAtPosition({3, 2, 0}, fx, fy));
        EXPECT_EQ(fx, 0);
        EXPECT_EQ(fy, 0);
    }
}

TEST_F(TileMapQueryTest, SpritesPropertiesAndWorldPositionsOfTiles)
{
    for (bool moved : {false, true})
    {
        SCOPED_TRACE(moved);
        TileMap* map = QueryMap(0, moved);
        Layer(map, 0)->SetTile(3, 4, 2);
        Layer(map, 1)->SetTile(3, 4, 0);
        const Vector3 at = World(Local(3.25f, 4.5f), moved);
        EXPECT_EQ(map->TileIdAtPosition(at, 0), 2);
        EXPECT_EQ(map->TileIdAtPosition(at, 1), 0);
        for (int32_t layer : {2, -1, 1000000})
            EXPECT_EQ(map->TileIdAtPosition(at, layer), -1) << layer;
        EXPECT_EQ(map->TileIdAtPosition(World(Local(4.25f, 4.5f), moved), 0), -1) << "an empty tile";
        EXPECT_EQ(map->TileIdAtPosition(World(Local(13, 1), moved), 0), -1) << "off the map";

        const Vector3 corner = map->TileWorldPosition(3, 4);
        const Vector3 expected = World(Local(3, 4), moved);
        EXPECT_NEAR(corner.x, expected.x, 1e-4);
        EXPECT_NEAR(corner.y, expected.y, 1e-4);
    }

    TileMap* iso = QueryMap(1, true);
    for (auto [y, shift] : {std::pair{3, 0.5f}, std::pair{4, 0.0f}})
    {
        const Vector3 tile = iso->TileWorldPosition(5, y);
        const Vector3 expected = World(Local(5 + shift, static_cast<float>(y)), true);
        EXPECT_NEAR(tile.x, expected.x, 1e-4) << y;
        EXPECT_NEAR(tile.y, expected.y, 1e-4) << y;
    }

    TileMap* map = QueryMap(0, false);
    EXPECT_EQ(map->TilePropertyForId(0), nullptr) << "no property array yet";
    ravlex::ArrayOf<game::TilePropertyRecord*>* properties = map->definition->EnsureTileProperties(3);
    EXPECT_EQ(map->TilePropertyForId(2), properties->Elements()[2]);
    EXPECT_EQ(map->TilePropertyForId(3), nullptr);
    EXPECT_EQ(map->TilePropertyForId(-1), nullptr);
}

TEST_F(TileMapQueryTest, TintsMixTheTilesOwnBlockCorners)
{
    using TavixEngine::Color32;
    const auto lerp = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    };
    const auto expectColor = [](Color got, Color want) {
        EXPECT_NEAR(got.r, want.r, 1e-5);
        EXPECT_NEAR(got.g, want.g, 1e-5);
        EXPECT_NEAR(got.b, want.b, 1e-5);
        EXPECT_NEAR(got.a, want.a, 1e-5);
    };
    for (bool moved : {false, true})
    {
        SCOPED_TRACE(moved);
        TileMap* map = QueryMap(0, moved);
        const Vector3 inTile = World(Local(8.25f, 1.5f), moved);
        expectColor(map->TintAtPosition(inTile), {1, 1, 1, 1});
        const Color clear{0.2f, 0.4f, 0.6f, 1};
        map->tintGrid->clearColor = clear;
        // A grid without blocks answers its clear colour.
        expectColor(map->TintAtPosition(inTile), clear);

        // Tile (8, 1) is block (1, 0)'s first column: its corners (8, 1) .. (9, 2).
        const Color c00 = Color32::ToColor({255, 0, 0, 255}), c10 = Color32::ToColor({0, 255, 0, 255});
        const Color c01 = Color32::ToColor({0, 0, 255, 255}), c11 = Color32::ToColor({255, 255, 255, 51});
        map->tintGrid->SetTint(8, 1, c00);
        map->tintGrid->SetTint(9, 1, c10);
        map->tintGrid->SetTint(8, 2, c01);
        map->tintGrid->SetTint(9, 2, c11);
        // Block 0's copies of the shared corners get another colour: the tile must read its own block's.
        game::TintBlock* left = map->tintGrid->BlockAt(0, 0);
        left->cornerColors->Elements()[8 + 1 * 9] = {9, 9, 9, 9};
        left->cornerColors->Elements()[8 + 2 * 9] = {9, 9, 9, 9};
        expectColor(map->TintAtPosition(inTile), lerp(lerp(c00, c10, 0.25f), lerp(c01, c11, 0.25f), 0.5f));
        // Past the tile's own corner the mix is clamped; off the map and in a block without colours, clear.
        expectColor(map->TintAtPosition(World(Local(8.75f, 1.9f), moved)),
                    lerp(lerp(c00, c10, 0.75f), lerp(c01, c11, 0.75f), 0.9f));
        expectColor(map->TintAtPosition(World(Local(12.5f, 1.5f), moved)), clear);
        expectColor(map->TintAtPosition(World(Local(1.5f, 3.5f), moved)), clear);
        expectColor(map->TintAtPosition(World(Local(-1.5f, 1.5f), moved)), clear);

        map->definition = nullptr;
        expectColor(map->TintAtPosition(inTile), {1, 1, 1, 1});
    }
}

TEST_F(TileMapColliderTest, BadTilesRaiseTheIndexErrorAndALargeBlockWeldsOnce)
{
    // A mesh tile whose indices run past its vertices: the weld raises the runtime's index error.
    meshRecord->colliderPoints = ArrayOfValues<Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    meshRecord->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 1, 2, 0, 2, 1, 0, 1, 7});
    TileMap* bad = NewMap(NewDefinition({true}));
    Layer(bad, 0)->SetTile(0, 0, 2);
    EXPECT_EQ(RaisedKind([&] { bad->BuildWithFlags(0); }), "index");

    // An id inside the collection but past the prefab array.
    meshRecord->colliderTrianglesFront = ArrayOfValues<int32_t>({0, 1, 2});
    TileMap* shortPrefabs = NewMap(NewDefinition({true}));
    Layer(shortPrefabs, 0)->SetTile(0, 0, 0);
    Layer(shortPrefabs, 0)->SetTile(1, 0, 2);
    shortPrefabs->BuildWithFlags(0);
    shortPrefabs->definition->tilePrefabs = ravlex::NewArray<TavixEngine::GameObject*>(2);
    EXPECT_EQ(RaisedKind([&] { TileMapBuilder::BuildColliders(shortPrefabs, true); }), "index");

    // 32 x 32 boxes in one block: (32 + 1) x (32 + 1) columns of corners, front and back, and only the outline's
    // faces: 4 x 32 sides of two triangles.
    TileMap* big = NewMap(NewDefinition({true}));
    big->width = big->height = big->blockWidth = big->blockHeight = 32;
    big->layers = nullptr;
    big->tintGrid = nullptr;
    TileMapBuilder::SyncLayers(big);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            Layer(big, 0)->SetTile(x, y, 0);
    big->BuildWithFlags(0);
    TileBlock* block = Block(big, 0, 0, 0);
    ASSERT_TRUE(TavixEngine::Alive(block->colliderMesh));
    const game::TileColliderGeometry geometry = TileMapBuilder::CollectBlockColliderGeometry(big, block, 0);
    const Welded welded = Weld(geometry);
    EXPECT_EQ(welded.vertices.size(), static_cast<size_t>(33 * 33 * 2));
    EXPECT_EQ(welded.indices.size(), static_cast<size_t>(3 * 2 * 4 * 32));
    EXPECT_EQ(VertexCount(block->colliderMesh), welded.vertices.size());
}

} // namespace
