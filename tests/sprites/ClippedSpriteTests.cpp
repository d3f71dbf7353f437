// The clipped sprite on the engine's game objects: its quad between the clip corners, which corner changes
// rebuild it, its box collider, and a record that is no quad.
#include "tests/sprites/ShapeSpriteFixture.h"

#include "game/sprites/sp2dClippedSprite.h"

#include "physics/BoxCollider.h"

#include <gtest/gtest.h>

namespace clipped_test {

// Counts its builds.
struct CountingClippedSprite : game::sp2dClippedSprite {
    CountingClippedSprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(CountingClippedSprite, game::sp2dClippedSprite)

    void BuildMesh() override
    {
        ++builds;
        sp2dClippedSprite::BuildMesh();
    }

    int32_t builds = 0;
};

} // namespace clipped_test

RAVLEX_DECLARE_CLASS(clipped_test::CountingClippedSprite)
RAVLEX_DEFINE_CLASS(clipped_test::CountingClippedSprite, "Assembly-CSharp.dll", "ClippedTest", "CountingClippedSprite")
{
    b.Parent<game::sp2dClippedSprite>();
    RAVLEX_FIELD(builds, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_VIRTUAL_METHOD(BuildMesh);
}

namespace {

using clipped_test::CountingClippedSprite;
using TavixEngine::Color32;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

class ClippedSpriteTest : public ShapeSpriteTest
{
protected:
    // A bar of 6 x 4 units from (-2, -1), uvs (0.1, 0.2)-(0.6, 0.9), and a record of six vertices.
    game::sp2dSpriteCollectionData* BarCollection()
    {
        return NewCollection({Quad({.name = "bar", .x0 = -2, .y0 = -1, .x1 = 4, .y1 = 3, .u0 = 0.1f, .v0 = 0.2f,
                                    .u1 = 0.6f, .v1 = 0.9f}),
                              Strip("strip", 6)});
    }

    // Corners 0 and 3 of the quad shown, and the uvs of corners 0 and 3.
    static void ExpectQuad(game::sp2dClippedSprite* s, Vector3 low, Vector3 high, Vector2 uvLow, Vector2 uvHigh)
    {
        ASSERT_EQ(NativeMesh(s->renderMesh).GetVertexCount(), 4u);
        ExpectVector(VertexOf(s->renderMesh, 0), low, "corner 0");
        ExpectVector(VertexOf(s->renderMesh, 1), {high.x, low.y, low.z}, "corner 1");
        ExpectVector(VertexOf(s->renderMesh, 2), {low.x, high.y, low.z}, "corner 2");
        ExpectVector(VertexOf(s->renderMesh, 3), high, "corner 3");
        EXPECT_FLOAT_EQ(UVOf(s->renderMesh, 0).x, uvLow.x);
        EXPECT_FLOAT_EQ(UVOf(s->renderMesh, 0).y, uvLow.y);
        EXPECT_FLOAT_EQ(UVOf(s->renderMesh, 3).x, uvHigh.x);
        EXPECT_FLOAT_EQ(UVOf(s->renderMesh, 3).y, uvHigh.y);
    }
};

TEST_F(ClippedSpriteTest, OnlyACornerThatChangesRebuildsTheQuad)
{
    auto* bar = AddShape<CountingClippedSprite>(BarCollection(), 0, "bar");
    EXPECT_EQ(bar->builds, 1) << "the build at wake";
    ExpectQuad(bar, {-2, -1, 0}, {4, 3, 0}, {0.1f, 0.2f}, {0.6f, 0.9f});
    EXPECT_EQ(Triangles(NativeMesh(bar->renderMesh)), (std::vector<uint32_t>{0, 3, 1, 2, 3, 0}));
    EXPECT_EQ(bar->CurrentVertexCount(), 4);

    TavixEngine::Rect whole;
    whole.Set(0, 0, 1, 1);
    bar->set_ClipRect(whole);
    EXPECT_EQ(bar->builds, 1) << "both corners at their defaults";
    TavixEngine::Rect leftHalf;
    leftHalf.Set(0, 0, 0.5f, 1);
    bar->set_ClipRect(leftHalf);
    EXPECT_EQ(bar->builds, 2) << "only the upper corner changed";
    // Half of 6 units from x = -2; u halfway from 0.1 to 0.6.
    ExpectQuad(bar, {-2, -1, 0}, {1, 3, 0}, {0.1f, 0.2f}, {0.35f, 0.9f});

    bar->set_ClipLow({0.25f, 0});
    bar->set_ClipHigh({0.75f, 1});
    EXPECT_EQ(bar->builds, 4);
    bar->set_ClipHigh({0.75f + 1e-6f, 1});
    EXPECT_EQ(bar->builds, 4) << "closer than the threshold";
    const TavixEngine::Rect rect = bar->get_ClipRect();
    EXPECT_FLOAT_EQ(rect.m_XMin, 0.25f);
    EXPECT_FLOAT_EQ(rect.m_YMin, 0.0f);
    EXPECT_FLOAT_EQ(rect.m_Width, 0.5f);
    EXPECT_FLOAT_EQ(rect.m_Height, 1.0f);
    EXPECT_FLOAT_EQ(bar->clipRectCache.m_Width, 0.5f);
}

TEST_F(ClippedSpriteTest, EachCornerChangeMovesTheBoxColliderWithThePartShown)
{
    auto* bar = AddShape<CountingClippedSprite>(BarCollection(), 0, "bar", [](::GameObject*, CountingClippedSprite* s) {
        s->makeBoxCollider = true;
        s->spriteScale = {2, 1, 1};
    });
    ExpectBox(bar->attachedBoxCollider, {2, 1, 0}, {6, 2, 0.5f});
    // The upper right quarter at scale 2: x from (-2 + 3) * 2 to 8, y from 1 to 3.
    bar->set_ClipLow({0.5f, 0.5f});
    ExpectQuad(bar, {2, 1, 0}, {8, 3, 0}, {0.35f, 0.55f}, {0.6f, 0.9f});
    ExpectBox(bar->attachedBoxCollider, {5, 2, 0}, {3, 1, 0.5f});
    // The collider's own depth is kept: centre z -1, size z 4.
    bar->attachedBoxCollider->set_center({0, 0, -1});
    bar->attachedBoxCollider->set_size({1, 1, 4});
    bar->set_ClipHigh({0.75f, 1});
    ExpectBox(bar->attachedBoxCollider, {3.5f, 2, -1}, {1.5f, 1, 2});

    // A tint rewrites only the colours.
    bar->ChangeColor({0, 0, 1, 1});
    EXPECT_EQ(bar->builds, 3);
    EXPECT_EQ(ColourOf(bar->renderMesh, 2).b, 255);
    EXPECT_EQ(ColourOf(bar->renderMesh, 2).r, 0);

    bar->set_MakeBoxCollider(false);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(bar->attachedBoxCollider));
}

TEST_F(ClippedSpriteTest, CornersOutOfOrderTurnTheQuadInsideOut)
{
    auto* bar = AddShape<game::sp2dClippedSprite>(BarCollection(), 0, "bar", [](::GameObject*, game::sp2dClippedSprite* s) {
        s->makeBoxCollider = true;
    });
    TavixEngine::Rect backwards;
    backwards.Set(0.75f, 0, -0.5f, 1);
    bar->set_ClipRect(backwards);
    // The low corner at 0.75 of the 6 units (x 2.5), the high one at 0.25 (x -0.5): a quad of width -3.
    ExpectQuad(bar, {2.5f, -1, 0}, {-0.5f, 3, 0}, {0.475f, 0.2f}, {0.225f, 0.9f});
    ExpectBox(bar->attachedBoxCollider, {1, 1, 0}, {-1.5f, 2, 0.5f});
    const TavixEngine::Rect rect = bar->get_ClipRect();
    EXPECT_FLOAT_EQ(rect.m_Width, -0.5f);
}

TEST_F(ClippedSpriteTest, ARecordThatIsNoQuadCollapsesToTheOriginWithoutColours)
{
    auto* strip = AddShape<game::sp2dClippedSprite>(BarCollection(), 1, "strip",
                                                    [](::GameObject*, game::sp2dClippedSprite* s) {
                                                        s->tint = {1, 0.5f, 0.25f, 1};
                                                    });
    ASSERT_EQ(NativeMesh(strip->renderMesh).GetVertexCount(), 4u);
    for (uint32_t v = 0; v < 4; ++v)
    {
        ExpectVector(VertexOf(strip->renderMesh, v), {0, 0, 0}, "collapsed");
        const Color32 colour = ColourOf(strip->renderMesh, v);
        EXPECT_EQ(colour.r + colour.g + colour.b + colour.a, 0) << "colours left unwritten";
    }
    // The quad of the same sprite collection is whole again.
    strip->SelectSpriteIndex(0);
    ExpectQuad(strip, {-2, -1, 0}, {4, 3, 0}, {0.1f, 0.2f}, {0.6f, 0.9f});
}

} // namespace
