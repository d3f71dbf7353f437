// The sliced sprite on the engine's game objects: its grid, what a size, anchor, edge, centre or tint change
// rewrites of the mesh, its box collider, and the upgrade of a size kept in the old layout.
#include "tests/sprites/ShapeSpriteFixture.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dSlicedSprite.h"
#include "game/sprites/sp2dSpriteGeometry.h"
#include "tests/support/LogCapture.h"

#include "physics/BoxCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::sp2dSlicedSprite;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

class SlicedSpriteTest : public ShapeSpriteTest
{
protected:
    // A quad of 8 x 4 units that is 32 x 32 atlas pixels (one pixel 0.25 x 0.125 units).
    game::sp2dSpriteCollectionData* PanelCollection()
    {
        game::sp2dSpriteRecord* panel = Quad({.name = "panel", .x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
        panel->pixelWorldSize = {0.25f, 0.125f};
        return NewCollection({panel, Strip("strip", 6)});
    }

    // The grid vertex (row, column) of a panel of size pixels at anchor, from the quad's 8 x 4 units and the edges.
    static Vector3 GridVertex(sp2dSlicedSprite* s, Vector2 size, int32_t anchor, int32_t row, int32_t column)
    {
        const float w = size.x * 0.25f, h = size.y * 0.125f;
        const float xs[4] = {0, 8 * s->edgeLeft, w - 8 * s->edgeRight, w};
        const float ys[4] = {0, 4 * s->edgeBottom, h - 4 * s->edgeTop, h};
        const int32_t col = anchor % 3, rw = anchor / 3;
        const float ox = 0.25f * (col == 0 ? 0 : col == 1 ? -std::trunc(size.x / 2) : -size.x);
        const float oy = 0.125f * (rw == 0 ? 0 : rw == 1 ? -std::trunc(size.y / 2) : -size.y);
        return {(ox + xs[column]) * s->spriteScale.x, (oy + ys[row]) * s->spriteScale.y, 0};
    }
    static void ExpectGrid(sp2dSlicedSprite* s, Vector2 size, int32_t anchor)
    {
        ASSERT_EQ(NativeMesh(s->renderMesh).GetVertexCount(), 16u);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
            {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
                ExpectVector(VertexOf(s->renderMesh, 4 * r + c), GridVertex(s, size, anchor, r, c), "grid vertex");
            }
    }
    static void ExpectColour(sp2dSlicedSprite* s, Color32 want)
    {
        for (uint32_t v = 0; v < 16; ++v)
        {
            const Color32 got = ColourOf(s->renderMesh, v);
            EXPECT_EQ(got.r, want.r) << v;
            EXPECT_EQ(got.g, want.g) << v;
            EXPECT_EQ(got.b, want.b) << v;
            EXPECT_EQ(got.a, want.a) << v;
        }
    }
};

TEST_F(SlicedSpriteTest, AWokenPanelIsTheGridOfItsDefaultSizeWithNineCells)
{
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    EXPECT_FLOAT_EQ(panel->get_PanelSize().x, 50.0f);
    EXPECT_FLOAT_EQ(panel->get_PanelSize().y, 50.0f);
    EXPECT_FLOAT_EQ(panel->edgeTop, 0.2f);
    EXPECT_EQ(panel->get_AnchorPoint(), 0);
    EXPECT_FALSE(panel->get_HollowCentre());
    ExpectGrid(panel, {50, 50}, 0);
    // 50 pixels of 0.25 and of 0.125: a panel of 12.5 x 6.25 units from the origin, borders 1.6 and 0.8 thick.
    ExpectVector(VertexOf(panel->renderMesh, 5), {1.6f, 0.8f, 0}, "inner lower-left corner");
    ExpectVector(VertexOf(panel->renderMesh, 15), {12.5f, 6.25f, 0}, "outer upper-right corner");
    const std::vector<uint32_t> triangles = Triangles(NativeMesh(panel->renderMesh));
    ASSERT_EQ(triangles.size(), 54u);
    for (size_t i = 0; i < 54; ++i)
        EXPECT_EQ(triangles[i], static_cast<uint32_t>(game::sp2dSpriteGeometry::slicedTriangles[i])) << i;
    EXPECT_EQ(panel->CurrentVertexCount(), 16);
    EXPECT_FALSE(TavixEngine::Alive(panel->attachedBoxCollider)) << "no collider unless asked";
    ExpectColour(panel, {255, 255, 255, 255});
}

TEST_F(SlicedSpriteTest, ANewSizeMovesTheVerticesAndTheColliderButNotTheColours)
{
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    panel->set_MakeBoxCollider(true);
    // Changed behind the setters: what rewrites the mesh shows them, what does not leaves the mesh as it was.
    panel->anchorPoint = 5;
    panel->tint = {0, 1, 0, 1};
    panel->ChangeSize({50, 50});
    panel->ChangeSize({50.000004f, 50});
    ExpectGrid(panel, {50, 50}, 0);
    ExpectBox(panel->attachedBoxCollider, {6.25f, 3.125f, 0}, {6.25f, 3.125f, 0.5f});

    panel->ChangeSize({40, 21});
    EXPECT_FLOAT_EQ(panel->get_PanelSize().y, 21.0f);
    ExpectGrid(panel, {40, 21}, 5);
    // Middle right of 40 x 21 pixels: the panel starts 40 and 10 pixels left of and below the origin, and is
    // 10 x 2.625 units.
    ExpectVector(VertexOf(panel->renderMesh, 0), {-10, -1.25f, 0}, "origin at the anchor");
    ExpectBox(panel->attachedBoxCollider, {-5, 0.0625f, 0}, {5, 1.3125f, 0.5f});
    ExpectColour(panel, {255, 255, 255, 255});
    // The tint goes through its own refresh, which writes only the colours.
    panel->anchorPoint = 0;
    panel->ChangeColor({1, 0, 0, 0.5f});
    ExpectColour(panel, {255, 0, 0, 127});
    ExpectGrid(panel, {40, 21}, 5);
}

TEST_F(SlicedSpriteTest, NewEdgesMoveTheVerticesAndLeaveTheCollider)
{
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    panel->set_MakeBoxCollider(true);
    panel->anchorPoint = 8;
    panel->SetEdges(0.2f, 0.2f, 0.2f, 0.2f);
    ExpectGrid(panel, {50, 50}, 0);
    panel->anchorPoint = 0;
    panel->SetEdges(0.1f, 0.2f, 0.375f, 0.5f);
    EXPECT_FLOAT_EQ(panel->edgeRight, 0.375f);
    ExpectGrid(panel, {50, 50}, 0);
    ExpectVector(VertexOf(panel->renderMesh, 6), {12.5f - 3, 0.8f, 0}, "right border 8 * 0.375 wide");
    ExpectVector(VertexOf(panel->renderMesh, 9), {0.8f, 6.25f - 2, 0}, "top border 4 * 0.5 high");
    ExpectBox(panel->attachedBoxCollider, {6.25f, 3.125f, 0}, {6.25f, 3.125f, 0.5f});
}

TEST_F(SlicedSpriteTest, AHollowCentreDropsTheCentreCellAtOnce)
{
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    panel->set_HollowCentre(true);
    std::vector<uint32_t> triangles = Triangles(NativeMesh(panel->renderMesh));
    ASSERT_EQ(triangles.size(), 48u);
    EXPECT_EQ(panel->indexCache->Length(), 48);
    // The centre cell's corners are 5, 6, 9 and 10: no triangle uses all of them any more.
    for (size_t t = 0; t < 48; t += 3)
    {
        const std::set<uint32_t> corners{triangles[t], triangles[t + 1], triangles[t + 2]};
        EXPECT_FALSE(corners == std::set<uint32_t>({5, 10, 6}) || corners == std::set<uint32_t>({9, 10, 5})) << t;
    }
    panel->set_HollowCentre(false);
    EXPECT_EQ(Triangles(NativeMesh(panel->renderMesh)).size(), 54u);

    // Without a mesh only the flag changes; the build at wake takes it.
    sp2dSlicedSprite* asleep =
        AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "asleep", [](::GameObject*, sp2dSlicedSprite* shape) {
            shape->set_HollowCentre(true);
            EXPECT_EQ(shape->indexCache, nullptr);
        });
    EXPECT_EQ(Triangles(NativeMesh(asleep->renderMesh)).size(), 48u);
}

TEST_F(SlicedSpriteTest, TheBoxColliderComesAndGoesWithItsFlagAndKeepsItsDepth)
{
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    panel->spriteScale = {2, 1, 1};
    panel->set_MakeBoxCollider(true);
    ExpectBox(panel->attachedBoxCollider, {6.25f, 3.125f, 0}, {6.25f, 3.125f, 0.5f});
    // Depth is the collider's own: centre z 2, size z 3 survive a rebuild at scale 2 on x.
    panel->attachedBoxCollider->set_center({0, 0, 2});
    panel->attachedBoxCollider->set_size({1, 1, 3});
    panel->BuildMesh();
    ExpectBox(panel->attachedBoxCollider, {12.5f, 3.125f, 2}, {12.5f, 3.125f, 1.5f});
    ExpectVector(VertexOf(panel->renderMesh, 15), {25, 6.25f, 0}, "scaled far corner");

    TavixEngine::BoxCollider* first = panel->attachedBoxCollider;
    panel->set_MakeBoxCollider(false);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(panel->attachedBoxCollider));
    EXPECT_EQ(panel->attachedBoxCollider, first) << "the reference stays on the destroyed collider";
    EXPECT_EQ(NativeObjectOf(panel)->FindComponentDerivedFrom(ClassIDs::BoxCollider), nullptr);
    panel->set_MakeBoxCollider(true);
    ASSERT_TRUE(TavixEngine::Alive(panel->attachedBoxCollider));
    EXPECT_NE(panel->attachedBoxCollider, first);

    // A collider the object already has is destroyed at the first collider refresh when none is wanted.
    sp2dSlicedSprite* other =
        AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "other", [this](::GameObject* object, sp2dSlicedSprite*) {
            AddComponent(object, ClassIDs::BoxCollider);
        });
    EXPECT_NE(NativeObjectOf(other)->FindComponentDerivedFrom(ClassIDs::BoxCollider), nullptr) << "until frame end";
    RunDelayedDestroys();
    EXPECT_EQ(NativeObjectOf(other)->FindComponentDerivedFrom(ClassIDs::BoxCollider), nullptr);
}

TEST_F(SlicedSpriteTest, TheLegacyUpgradeReadsTheAnchorFromTheRecordsPlacement)
{
    // The untrimmed image of 8 x 4 units placed by its centre; the old layout's scale (3, 2) held the size.
    struct Case {
        const char* name;
        Vector2 centre;
        int32_t anchor;
        int32_t errors;
    };
    const Case cases[] = {
        {"top edge and horizontal centre on the origin", {0, -2}, 7, 0},
        {"right edge and bottom edge", {-4, 2}, 2, 0},
        {"left edge and vertical middle", {4.02f, 0.03f}, 3, 0},
        {"a third of the way across", {8.0f / 3, 2}, 4, 1},
        {"between the rows", {0, 1}, 4, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dSpriteCollectionData* collection = PanelCollection();
        (*(*collection->spriteRecords)[0]->fullBox)[0] = {c.centre.x, c.centre.y, 0};
        LogCapture log;
        sp2dSlicedSprite* panel =
            AddShape<sp2dSlicedSprite>(collection, 0, "OldPanel", [](::GameObject*, sp2dSlicedSprite* shape) {
                shape->needsLegacyUpgrade = true;
                shape->spriteScale = {3, 2, 1};
            });
        EXPECT_EQ(log.Count(std::string(game::names::SlicedUpgradeErrorPrefix) + "OldPanel" +
                            game::names::SlicedUpgradeErrorSuffix),
                  c.errors);
        EXPECT_EQ(panel->get_AnchorPoint(), c.anchor);
        // 8 units of 0.25 are 32 pixels, 4 of 0.125 are 32, times the old scale.
        EXPECT_FLOAT_EQ(panel->get_PanelSize().x, 96.0f);
        EXPECT_FLOAT_EQ(panel->get_PanelSize().y, 64.0f);
        EXPECT_FLOAT_EQ(panel->spriteScale.x, 1.0f);
        EXPECT_FLOAT_EQ(panel->spriteScale.y, 1.0f);
        EXPECT_FALSE(panel->needsLegacyUpgrade);
        ExpectGrid(panel, {96, 64}, c.anchor);
    }
}

TEST_F(SlicedSpriteTest, ARecordThatIsNoQuadCollapsesTheGridOnTheOrigin)
{
    sp2dSlicedSprite* strip = AddShape<sp2dSlicedSprite>(PanelCollection(), 1, "strip");
    ASSERT_EQ(NativeMesh(strip->renderMesh).GetVertexCount(), 16u);
    for (uint32_t v = 0; v < 16; ++v)
        ExpectVector(VertexOf(strip->renderMesh, v), {0, 0, 0}, "collapsed");
    EXPECT_EQ(strip->indexCache->Length(), 54);
    // A switch to the quad builds its grid; the vertex count never changes.
    strip->SelectSpriteIndex(0);
    EXPECT_EQ(strip->CurrentVertexCount(), 16);
    ExpectGrid(strip, {50, 50}, 0);
}

TEST_F(SlicedSpriteTest, BadSizesAndBordersBuildWhatTheGridArithmeticGives)
{
    // Default edges 0.2 of the 8 x 4 unit quad: borders 1.6 wide and 0.8 high whatever the size.
    sp2dSlicedSprite* panel = AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "panel");
    panel->set_MakeBoxCollider(true);
    struct Case {
        const char* name;
        Vector2 size;
        Vector3 innerLowerLeft, farCorner, halfSize;
    };
    const Case cases[] = {
        // No size: the outer lines on the origin, the border lines still out at their own size.
        {"zero", {0, 0}, {1.6f, 0.8f, 0}, {0, 0, 0}, {0, 0, 0.5f}},
        // Negative: the panel turns inside out to the lower left (-40 pixels of 0.25, -16 of 0.125).
        {"negative", {-40, -16}, {1.6f, 0.8f, 0}, {-10, -2, 0}, {-5, -1, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        panel->ChangeSize(c.size);
        ASSERT_EQ(NativeMesh(panel->renderMesh).GetVertexCount(), 16u);
        ExpectVector(VertexOf(panel->renderMesh, 5), c.innerLowerLeft, "inner lower-left corner");
        ExpectVector(VertexOf(panel->renderMesh, 15), c.farCorner, "far corner");
        ExpectBox(panel->attachedBoxCollider, {c.halfSize.x, c.halfSize.y, 0}, c.halfSize);
    }
    // Not a number is never at least the threshold away: the size is not taken and nothing moves.
    panel->ChangeSize({std::numeric_limits<float>::quiet_NaN(), 16});
    EXPECT_FLOAT_EQ(panel->get_PanelSize().x, -40.0f);
    ExpectVector(VertexOf(panel->renderMesh, 15), {-10, -2, 0}, "far corner kept");
    // A stored size that is not a number is built as it is: the far column and the box's width are not numbers.
    sp2dSlicedSprite* stored =
        AddShape<sp2dSlicedSprite>(PanelCollection(), 0, "stored", [](::GameObject*, sp2dSlicedSprite* shape) {
            shape->panelSize = {std::numeric_limits<float>::quiet_NaN(), 16};
            shape->makeBoxCollider = true;
        });
    EXPECT_TRUE(std::isnan(VertexOf(stored->renderMesh, 15).x));
    EXPECT_FLOAT_EQ(VertexOf(stored->renderMesh, 15).y, 2.0f);
    EXPECT_FLOAT_EQ(VertexOf(stored->renderMesh, 12).x, 0.0f);
    ASSERT_TRUE(TavixEngine::Alive(stored->attachedBoxCollider));
    EXPECT_TRUE(std::isnan(stored->attachedBoxCollider->get_extents().x));
    EXPECT_FLOAT_EQ(stored->attachedBoxCollider->get_extents().y, 1.0f);
    // Borders above 1 cross the lines: left 8 * 1.5 = 12 units in, right 12.5 - 8 * 1.25 = 2.5.
    panel->ChangeSize({50, 50});
    panel->SetEdges(1.5f, 0.2f, 1.25f, 0.2f);
    ExpectVector(VertexOf(panel->renderMesh, 1), {12, 0, 0}, "left border line");
    ExpectVector(VertexOf(panel->renderMesh, 2), {2.5f, 0, 0}, "right border line");
}

} // namespace
