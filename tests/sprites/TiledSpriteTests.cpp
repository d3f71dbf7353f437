// The tiled sprite on the engine's game objects: its tiles for a size, which changes rebuild it, its box
// collider's depth and lifetime, and sizes that tile nothing or a great deal.
#include "tests/sprites/ShapeSpriteFixture.h"

#include "game/sprites/sp2dTiledSprite.h"

#include "tests/support/LogCapture.h"

#include "physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <limits>

namespace tiled_test {

// Counts its builds.
struct CountingTiledSprite : game::sp2dTiledSprite {
    CountingTiledSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CountingTiledSprite, game::sp2dTiledSprite)

    void BuildMesh() override
    {
        ++builds;
        sp2dTiledSprite::BuildMesh();
    }

    int32_t builds = 0;
};

} // namespace tiled_test

RAVLEX_DECLARE_CLASS(tiled_test::CountingTiledSprite)
RAVLEX_DEFINE_CLASS(tiled_test::CountingTiledSprite, "Assembly-CSharp.dll", "TiledTest", "CountingTiledSprite")
{
    b.Parent<game::sp2dTiledSprite>();
    RAVLEX_FIELD(builds, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
}

namespace {

using tiled_test::CountingTiledSprite;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

class TiledSpriteTest : public ShapeSpriteTest
{
protected:
    // Tiles of 4 x 2 units from (-1, -0.5), 8 x 8 pixels of 0.5 x 0.25 units.
    game::sp2dSpriteCollectionData* TileCollection()
    {
        game::sp2dSpriteRecord* tile = Quad({.name = "tile", .x0 = -1, .y0 = -0.5f, .x1 = 3, .y1 = 1.5f});
        tile->pixelWorldSize = {0.5f, 0.25f};
        return NewCollection({tile});
    }
};

TEST_F(TiledSpriteTest, ASizeOfThreeByTwoTilesGivesTwentyFourVerticesAndTheCountStaysSixteen)
{
    auto* area = AddShape<CountingTiledSprite>(TileCollection(), 0, "area", [](::GameObject*, CountingTiledSprite* s) {
        s->areaSize = {20, 12};
        s->anchor = 4;
    });
    // 20 x 12 pixels are 10 x 3 units: 2.5 by 1.5 tiles, centred on the origin.
    EXPECT_EQ(NativeMesh(area->renderMesh).GetVertexCount(), 24u);
    const std::vector<uint32_t> triangles = Triangles(NativeMesh(area->renderMesh));
    ASSERT_EQ(triangles.size(), 36u);
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin() + 30, triangles.end()),
              (std::vector<uint32_t>{20, 23, 21, 22, 23, 20}));
    EXPECT_EQ(area->CurrentVertexCount(), 16);
    ExpectVector(VertexOf(area->renderMesh, 0), {-5, -1.5f, 0}, "first tile's corner 0");
    ExpectVector(VertexOf(area->renderMesh, 23), {5, 1.5f, 0}, "the cut last tile's corner 3");
    ExpectVector(area->boundsCentre, {0, 0, 0}, "bounds centre");
    ExpectVector(area->boundsExtents, {5, 1.5f, 0.5f}, "bounds extents: no collider, 0.5 deep");

    const int32_t builds = area->builds;
    area->SetSize({20, 12});
    area->SetSize({20.000004f, 12});
    area->SetAnchor(4);
    EXPECT_EQ(area->builds, builds) << "nothing changed past the threshold";
    area->SetSize({16, 8});
    EXPECT_EQ(area->builds, builds + 1);
    EXPECT_EQ(NativeMesh(area->renderMesh).GetVertexCount(), 8u) << "two whole tiles";
    ExpectVector(VertexOf(area->renderMesh, 0), {-4, -1, 0}, "8 x 2 units centred");
    area->SetAnchor(0);
    EXPECT_EQ(area->builds, builds + 2);
    ExpectVector(VertexOf(area->renderMesh, 0), {0, 0, 0}, "from the origin");

    // A tint rewrites the colours and nothing else.
    area->ChangeColor({1, 0.5f, 0, 1});
    EXPECT_EQ(area->builds, builds + 2);
    const Color32 colour = ColourOf(area->renderMesh, 7);
    EXPECT_EQ(colour.r, 255);
    EXPECT_EQ(colour.g, 127);
    EXPECT_EQ(colour.b, 0);
}

TEST_F(TiledSpriteTest, TheBoxColliderTakesTheAreaAndKeepsItsOwnDepth)
{
    auto* area = AddShape<game::sp2dTiledSprite>(TileCollection(), 0, "area", [](::GameObject*, game::sp2dTiledSprite* s) {
        s->areaSize = {20, 12};
        s->anchor = 2;
    });
    EXPECT_FALSE(TavixEngine::Alive(area->attachedBoxCollider));
    area->SetBoxColliderEnabled(true);
    ASSERT_TRUE(TavixEngine::Alive(area->attachedBoxCollider));
    // Lower right: the 10 x 3 units end at the origin; the depth 0.5 each way makes a size z of 1.
    ExpectVector(area->attachedBoxCollider->get_center(), {-5, 1.5f, 0}, "centre");
    ExpectVector(area->attachedBoxCollider->get_size(), {10, 3, 1}, "size");

    area->attachedBoxCollider->set_center({0, 0, 2});
    area->attachedBoxCollider->set_size({1, 1, 3});
    area->SetSize({10, 12});
    ExpectVector(area->attachedBoxCollider->get_center(), {-2.5f, 1.5f, 2}, "centre after a rebuild");
    ExpectVector(area->attachedBoxCollider->get_size(), {5, 3, 3}, "depth 3 kept");

    TavixEngine::BoxCollider* first = area->attachedBoxCollider;
    area->SetBoxColliderEnabled(false);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(area->attachedBoxCollider));
    area->SetBoxColliderEnabled(true);
    ASSERT_TRUE(TavixEngine::Alive(area->attachedBoxCollider));
    EXPECT_NE(area->attachedBoxCollider, first) << "a new collider";
    ExpectVector(area->attachedBoxCollider->get_size(), {5, 3, 3}, "the bounds of the last rebuild");
}

TEST_F(TiledSpriteTest, SizesThatTileNothingOrAHundredThousandTilesBuildWithoutFault)
{
    // The caches are sized once from the counts; the engine's mesh takes at most 65000 vertices and refuses more
    // with its own errors, staying empty.
    struct Case {
        const char* name;
        Vector2 size;
        int32_t cached;
        uint32_t meshVertices;
        int32_t refusals;
    };
    const Case cases[] = {
        {"zero", {0, 12}, 0, 0, 0},
        {"negative", {-20, 12}, 0, 0, 0},
        // 8000 pixels are 1000 tiles across, 800 are 100 up.
        {"a hundred thousand tiles", {8000, 800}, 400000, 0, 1},
        {"back to three by two", {20, 12}, 24, 24, 0},
    };
    auto* area = AddShape<game::sp2dTiledSprite>(TileCollection(), 0, "area");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        area->SetSize(c.size);
        EXPECT_EQ(area->positionCache->Length(), c.cached);
        EXPECT_EQ(area->uvCache->Length(), c.cached);
        EXPECT_EQ(area->indexCache->Length(), c.cached / 4 * 6);
        EXPECT_EQ(NativeMesh(area->renderMesh).GetVertexCount(), c.meshVertices);
        EXPECT_EQ(log.Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), c.refusals);
    }
    // Not a number is never at least the threshold away from the size: it is not taken, nothing is rebuilt.
    area->SetSize({20, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_FLOAT_EQ(area->GetSize().y, 12.0f);
    EXPECT_EQ(NativeMesh(area->renderMesh).GetVertexCount(), 24u);
}

} // namespace
