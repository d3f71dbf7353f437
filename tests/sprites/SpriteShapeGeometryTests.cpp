// The clipped, sliced and tiled geometry writers: counts, positions, uvs, box outputs and index lists written into
// the caller's arrays, every expected value worked out here from the record, the size, the anchor and the borders.
#include "tests/sprites/SpriteSceneFixture.h"

#include "game/sprites/sp2dSpriteGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using game::sp2dSpriteGeometry;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();

class SpriteShapeGeometryTest : public SpriteSceneTest
{
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        ravlex::RunClassConstructor(ravlex::ClassOf<sp2dSpriteGeometry>());
    }

    // A quad of 4 x 2 local units from (-1, -0.5), untrimmed, uvs (0.1, 0.2)-(0.6, 0.9), one pixel 0.5 x 0.25.
    static game::sp2dSpriteRecord* TileQuad(int32_t rotation = 0)
    {
        game::sp2dSpriteRecord* record =
            Quad({.x0 = -1, .y0 = -0.5f, .x1 = 3, .y1 = 1.5f, .u0 = 0.1f, .v0 = 0.2f, .u1 = 0.6f, .v1 = 0.9f});
        record->pixelWorldSize = {0.5f, 0.25f};
        record->atlasRotation = rotation;
        return record;
    }

    // A quad from the origin to (width, height), one pixel one unit.
    static game::sp2dSpriteRecord* PixelQuad(float width, float height)
    {
        game::sp2dSpriteRecord* record = Quad({.x0 = 0, .y0 = 0, .x1 = width, .y1 = height});
        record->pixelWorldSize = {1, 1};
        return record;
    }

    static void ExpectVector(Vector3 got, Vector3 want, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.z, want.z);
    }
    static void ExpectUV(Vector2 got, Vector2 want)
    {
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
    }
};

TEST_F(SpriteShapeGeometryTest, ARecordThatIsNotAQuadGivesNoCountsAndIsNotWritten)
{
    game::sp2dSpriteRecord* strip = Strip("strip", 6);
    int32_t vertices = -1, indices = -1;
    sp2dSpriteGeometry::ClippedCounts(strip, vertices, indices);
    EXPECT_EQ(vertices, 0);
    EXPECT_EQ(indices, 0);
    for (bool borderOnly : {false, true})
    {
        vertices = indices = -1;
        sp2dSpriteGeometry::SlicedCounts(strip, borderOnly, vertices, indices);
        EXPECT_EQ(vertices, 0);
        EXPECT_EQ(indices, 0);
    }

    const Vector3 marker{7, 8, 9};
    auto* positions = ArrayOfValues<Vector3>(std::vector<Vector3>(16, marker));
    auto* uvs = ArrayOfValues<Vector2>(std::vector<Vector2>(16, Vector2{5, 6}));
    auto* triangles = ArrayOfValues<int32_t>(std::vector<int32_t>(54, -3));
    Vector3 centre = marker, halfSize = marker;
    sp2dSpriteGeometry::WriteClippedQuad(positions, uvs, 0, centre, halfSize, strip, {1, 1, 1}, {0, 0}, {1, 1}, 2, 3);
    ExpectVector(centre, {0, 0, 0}, "clipped box centre zeroed");
    ExpectVector(halfSize, {0, 0, 0}, "clipped box half-size zeroed");
    centre = halfSize = marker;
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, strip, 4, {1, 1, 1}, {30, 20},
                                        {0.2f, 0.2f}, {0.2f, 0.2f}, 2, 3);
    ExpectVector(centre, {0, 0, 0}, "sliced box centre zeroed");
    ExpectVector(halfSize, {0, 0, 0}, "sliced box half-size zeroed");
    sp2dSpriteGeometry::WriteClippedIndices(triangles, 0, 0, strip);
    sp2dSpriteGeometry::WriteSlicedIndices(triangles, 0, 0, strip, false);
    for (int32_t i = 0; i < 16; ++i)
    {
        ExpectVector((*positions)[i], marker, "position untouched");
        ExpectUV((*uvs)[i], {5, 6});
    }
    for (int32_t i = 0; i < 54; ++i)
        EXPECT_EQ((*triangles)[i], -3) << i;
}

TEST_F(SpriteShapeGeometryTest, AQuadCountsFourAndSixClippedAndSixteenVerticesSliced)
{
    game::sp2dSpriteRecord* quad = TileQuad();
    int32_t vertices = 0, indices = 0;
    sp2dSpriteGeometry::ClippedCounts(quad, vertices, indices);
    EXPECT_EQ(vertices, 4);
    EXPECT_EQ(indices, 6);
    sp2dSpriteGeometry::SlicedCounts(quad, false, vertices, indices);
    EXPECT_EQ(vertices, 16);
    EXPECT_EQ(indices, 54);
    sp2dSpriteGeometry::SlicedCounts(quad, true, vertices, indices);
    EXPECT_EQ(vertices, 16);
    EXPECT_EQ(indices, 48);
    auto* triangles = ravlex::NewArray<int32_t>(8);
    sp2dSpriteGeometry::WriteClippedIndices(triangles, 1, 20, quad);
    const int32_t expected[8] = {0, 20, 23, 21, 22, 23, 20, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ((*triangles)[i], expected[i]) << i;
}

TEST_F(SpriteShapeGeometryTest, TheClippedQuadCutsTheUntrimmedImageByFractions)
{
    // Record quad (-2, -1)-(4, 3), uvs (0.1, 0.2)-(0.6, 0.9), drawn at scale (2, 3, 1).
    struct Case {
        const char* name;
        int32_t rotation;
        Vector2 low, high;
        Vector3 bottomLeft, topRight; // scaled corners of the quad written
        Vector2 uvA, uvB, uv1, uv2;   // uvs of corners 0 and 3, then of 1 and 2
    };
    const Case cases[] = {
        // The whole image: the record's own corners and uvs.
        {"whole", 0, {0, 0}, {1, 1}, {-4, -3, 0}, {8, 9, 0}, {0.1f, 0.2f}, {0.6f, 0.9f}, {0.6f, 0.2f}, {0.1f, 0.9f}},
        // Past the bounds on every side: as the bounds themselves.
        {"outside", 0, {-0.5f, -3}, {1.5f, 7}, {-4, -3, 0}, {8, 9, 0}, {0.1f, 0.2f}, {0.6f, 0.9f}, {0.6f, 0.2f},
         {0.1f, 0.9f}},
        // x from -2 + 6 * 0.25 = -0.5 to -2 + 6 * 0.75 = 2.5, y from -1 + 4 * 0.5 = 1 to 3; u 0.1 + 0.5 * 0.25 ...
        {"upper middle", 0, {0.25f, 0.5f}, {0.75f, 1}, {-1, 3, 0}, {5, 9, 0}, {0.225f, 0.55f}, {0.475f, 0.9f},
         {0.475f, 0.55f}, {0.225f, 0.9f}},
        // Rotated in the atlas: u follows the vertical fractions (0.5, 1), v the horizontal ones (0.25, 0.75), and
        // corners 1 and 2 take the other mix.
        {"upper middle rotated", 1, {0.25f, 0.5f}, {0.75f, 1}, {-1, 3, 0}, {5, 9, 0}, {0.35f, 0.375f}, {0.6f, 0.725f},
         {0.35f, 0.725f}, {0.6f, 0.375f}},
        // Corners out of order: the quad turns inside out (low x 2.5, high x -0.5).
        {"out of order", 0, {0.75f, 0}, {0.25f, 1}, {5, -3, 0}, {-1, 9, 0}, {0.475f, 0.2f}, {0.225f, 0.9f},
         {0.225f, 0.2f}, {0.475f, 0.9f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dSpriteRecord* record =
            Quad({.x0 = -2, .y0 = -1, .x1 = 4, .y1 = 3, .u0 = 0.1f, .v0 = 0.2f, .u1 = 0.6f, .v1 = 0.9f});
        record->atlasRotation = c.rotation;
        auto* positions = ravlex::NewArray<Vector3>(6);
        auto* uvs = ravlex::NewArray<Vector2>(6);
        Vector3 centre, halfSize;
        sp2dSpriteGeometry::WriteClippedQuad(positions, uvs, 1, centre, halfSize, record, {2, 3, 1}, c.low, c.high,
                                             -0.75f, 1.5f);
        const Vector3 bl = c.bottomLeft, tr = c.topRight;
        ExpectVector((*positions)[1], bl, "corner 0");
        ExpectVector((*positions)[2], {tr.x, bl.y, 0}, "corner 1");
        ExpectVector((*positions)[3], {bl.x, tr.y, 0}, "corner 2");
        ExpectVector((*positions)[4], tr, "corner 3");
        ExpectVector((*positions)[0], {0, 0, 0}, "before the offset");
        ExpectVector((*positions)[5], {0, 0, 0}, "after the quad");
        ExpectUV((*uvs)[1], c.uvA);
        ExpectUV((*uvs)[2], c.uv1);
        ExpectUV((*uvs)[3], c.uv2);
        ExpectUV((*uvs)[4], c.uvB);
        ExpectVector(centre, {(bl.x + tr.x) / 2, (bl.y + tr.y) / 2, -0.75f}, "box centre");
        ExpectVector(halfSize, {(tr.x - bl.x) / 2, (tr.y - bl.y) / 2, 1.5f}, "box half-size");
    }
}

TEST_F(SpriteShapeGeometryTest, AClipInsideATrimmedAwayMarginCollapsesOntoTheTrimmedEdge)
{
    // The image spans x -4..4 and y -2..2; only x -1..4 of it was kept. A clip of its left quarter (x -4..-2) lies
    // wholly in the cut margin: both edges land on the kept quad's left edge, x = -1.
    game::sp2dSpriteRecord* record = Quad({.x0 = -1, .y0 = -2, .x1 = 4, .y1 = 2, .u0 = 0.3f, .v0 = 0, .u1 = 1, .v1 = 1});
    record->fullBox = ArrayOfValues<Vector3>({{0, 0, 0}, {8, 4, 0}});
    auto* positions = ravlex::NewArray<Vector3>(4);
    auto* uvs = ravlex::NewArray<Vector2>(4);
    Vector3 centre, halfSize;
    sp2dSpriteGeometry::WriteClippedQuad(positions, uvs, 0, centre, halfSize, record, {1, 1, 1}, {0, 0}, {0.25f, 1},
                                         0, 0.5f);
    ExpectVector((*positions)[0], {-1, -2, 0}, "corner 0");
    ExpectVector((*positions)[1], {-1, -2, 0}, "corner 1");
    ExpectVector((*positions)[2], {-1, 2, 0}, "corner 2");
    ExpectVector((*positions)[3], {-1, 2, 0}, "corner 3");
    ExpectUV((*uvs)[1], {0.3f, 0});
    ExpectUV((*uvs)[3], {0.3f, 1});
    ExpectVector(halfSize, {0, 2, 0.5f}, "a box of no width");
    // Half the image from its centre (x 0..4) is x 0..4 of the kept quad: fractions 0.2 to 1.
    sp2dSpriteGeometry::WriteClippedQuad(positions, uvs, 0, centre, halfSize, record, {1, 1, 1}, {0.5f, 0}, {1, 1},
                                         0, 0.5f);
    ExpectVector((*positions)[0], {0, -2, 0}, "right half corner 0");
    ExpectVector((*positions)[3], {4, 2, 0}, "right half corner 3");
    ExpectUV((*uvs)[0], {0.3f + 0.7f * 0.2f, 0});
}

TEST_F(SpriteShapeGeometryTest, TheSlicedGridKeepsItsBordersAndSitsAtItsAnchorInWholePixels)
{
    // Quad 8 x 4 local units, one pixel 0.5 x 0.25, a panel of 20 x 12 pixels (10 x 3 units) at scale (2, 1, 1);
    // borders left 0.1, bottom 0.25, right 0.2, top 0.125 of the quad: columns 0, 0.8, 10 - 1.6, 10 and rows 0, 1,
    // 3 - 0.5, 3 before the anchor's offset.
    const float xs[4] = {0, 0.8f, 8.4f, 10};
    const float ys[4] = {0, 1, 2.5f, 3};
    const float columnFractions[4] = {0, 0.1f, 0.8f, 1};
    const float rowFractions[4] = {0, 0.25f, 0.875f, 1};
    for (int32_t rotation : {0, 1})
        for (int32_t anchor = 0; anchor <= 9; ++anchor)
        {
            SCOPED_TRACE(testing::Message() << "anchor " << anchor << " rotation " << rotation);
            game::sp2dSpriteRecord* record = Quad({.x0 = 0, .y0 = 0, .x1 = 8, .y1 = 4});
            record->pixelWorldSize = {0.5f, 0.25f};
            // Rotated in the atlas: the quad's bottom edge runs up v, its left edge back along u.
            const Vector2 uv0 = rotation == 0 ? Vector2{0.1f, 0.2f} : Vector2{0.6f, 0.2f};
            const Vector2 alongBottom = rotation == 0 ? Vector2{0.5f, 0} : Vector2{0, 0.7f};
            const Vector2 alongLeft = rotation == 0 ? Vector2{0, 0.7f} : Vector2{-0.5f, 0};
            record->vertexUVs = ArrayOfValues<Vector2>(
                {uv0, {uv0.x + alongBottom.x, uv0.y + alongBottom.y}, {uv0.x + alongLeft.x, uv0.y + alongLeft.y},
                 {uv0.x + alongBottom.x + alongLeft.x, uv0.y + alongBottom.y + alongLeft.y}});
            record->atlasRotation = rotation;
            // Columns left, centre, right move the panel by 0, -10 or -20 pixels; rows lower, middle, upper by 0,
            // -6 or -12; anchor 9 is placed as 0.
            const int32_t column = anchor > 8 ? 0 : anchor % 3;
            const int32_t row = anchor > 8 ? 0 : anchor / 3;
            const float originX = 0.5f * (column == 0 ? 0 : column == 1 ? -10 : -20);
            const float originY = 0.25f * (row == 0 ? 0 : row == 1 ? -6 : -12);
            auto* positions = ravlex::NewArray<Vector3>(17);
            auto* uvs = ravlex::NewArray<Vector2>(17);
            Vector3 centre, halfSize;
            sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 1, centre, halfSize, record, anchor, {2, 1, 1}, {20, 12},
                                                {0.1f, 0.25f}, {0.2f, 0.125f}, 0.5f, 2);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c)
                {
                    SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
                    ExpectVector((*positions)[1 + 4 * r + c], {(originX + xs[c]) * 2, originY + ys[r], 0}, "vertex");
                    ExpectUV((*uvs)[1 + 4 * r + c],
                             {uv0.x + alongLeft.x * rowFractions[r] + alongBottom.x * columnFractions[c],
                              uv0.y + alongLeft.y * rowFractions[r] + alongBottom.y * columnFractions[c]});
                }
            ExpectVector((*positions)[0], {0, 0, 0}, "before the offset");
            ExpectVector(centre, {(5 + originX) * 2, 1.5f + originY, 0.5f}, "box centre");
            ExpectVector(halfSize, {10, 1.5f, 2}, "box half-size");
        }
}

TEST_F(SpriteShapeGeometryTest, SlicedAnchorsTruncateToWholePixelsWhileTiledOnesTakeTheExactHalf)
{
    // A panel of 5 x 3 pixels of one unit each, middle centre: the sliced origin is (-2, -1), the tiled area
    // starts at (-2.5, -1.5).
    game::sp2dSpriteRecord* record = PixelQuad(5, 3);
    auto* positions = ravlex::NewArray<Vector3>(16);
    auto* uvs = ravlex::NewArray<Vector2>(16);
    Vector3 centre, halfSize;
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, record, 4, {1, 1, 1}, {5, 3}, {0, 0},
                                        {0, 0}, 0, 0.5f);
    ExpectVector((*positions)[0], {-2, -1, 0}, "sliced origin");
    ExpectVector((*positions)[15], {3, 2, 0}, "sliced far corner");
    ExpectVector(centre, {0.5f, 0.5f, 0}, "sliced box centre");
    // Borders of 0 and 0: the border lines fall on the outline, not an error.
    ExpectVector((*positions)[1], (*positions)[0], "left border line on the left edge");
    ExpectVector((*positions)[3], (*positions)[2], "right border line on the right edge");
    ExpectVector((*positions)[4], (*positions)[0], "bottom border line on the bottom edge");
    ExpectVector((*positions)[12], (*positions)[8], "top border line on the top edge");

    sp2dSpriteGeometry::WriteTiles(positions, uvs, 0, centre, halfSize, record, 4, {1, 1, 1}, {5, 3}, 0, 0.5f);
    ExpectVector((*positions)[0], {-2.5f, -1.5f, 0}, "tiled origin");
    ExpectVector((*positions)[3], {2.5f, 1.5f, 0}, "tiled far corner");
    ExpectVector(centre, {0, 0, 0}, "tiled box centre");
    ExpectVector(halfSize, {2.5f, 1.5f, 0.5f}, "tiled box half-size");
}

TEST_F(SpriteShapeGeometryTest, TheSlicedIndexListWindsNineCellsWithTheCentreLast)
{
    game::sp2dSpriteRecord* record = TileQuad();
    auto* triangles = ArrayOfValues<int32_t>(std::vector<int32_t>(56, -1));
    sp2dSpriteGeometry::WriteSlicedIndices(triangles, 1, 100, record, false);
    // Cell (row, column) has its bottom-left vertex at 4 * row + column; the border cells go row by row from the
    // bottom, then the centre (1, 1).
    const int32_t cells[9][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 1}};
    for (int32_t cell = 0; cell < 9; ++cell)
    {
        SCOPED_TRACE(cell);
        const int32_t b = 100 + 4 * cells[cell][0] + cells[cell][1];
        const int32_t want[6] = {b, b + 5, b + 1, b + 4, b + 5, b};
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ((*triangles)[1 + 6 * cell + k], want[k]) << k;
    }
    EXPECT_EQ((*triangles)[0], -1);
    EXPECT_EQ((*triangles)[55], -1);
    // Border only: the first 48 again, the centre's six left as they were.
    auto* border = ArrayOfValues<int32_t>(std::vector<int32_t>(54, -1));
    sp2dSpriteGeometry::WriteSlicedIndices(border, 0, 0, record, true);
    for (int32_t i = 0; i < 48; ++i)
        EXPECT_EQ((*border)[i], (*triangles)[1 + i] - 100) << i;
    for (int32_t i = 48; i < 54; ++i)
        EXPECT_EQ((*border)[i], -1) << i;
}

TEST_F(SpriteShapeGeometryTest, TilesRepeatTheUntrimmedImageAndCutTheLastOnesToTheirLowerLeft)
{
    // Tiles of 4 x 2 units; 20 x 8 pixels of 0.5 x 0.25 is an area of 10 x 2 units: 2.5 tiles by 1. Corner 0 of
    // the record sits at (-1, -0.5), so tile origins are offset by (1, 0.5) and the first tile spans 0..4.
    struct Case {
        const char* name;
        int32_t rotation;
        Vector2 size;
        int32_t columns, rows;
        Vector2 cutUV1, cutUV2, cutUV3; // uvs of corners 1, 2 and 3 of the cut third tile
    };
    const Case cases[] = {
        // Cut to half its width: u runs to 0.1 + 0.5 * 0.5 = 0.35.
        {"two and a half upright", 0, {20, 8}, 3, 1, {0.35f, 0.2f}, {0.1f, 0.9f}, {0.35f, 0.9f}},
        // Rotated: the cut moves v instead, to 0.2 + 0.7 * 0.5 = 0.55.
        {"two and a half rotated", 2, {20, 8}, 3, 1, {0.1f, 0.55f}, {0.6f, 0.2f}, {0.6f, 0.55f}},
        {"exactly two", 0, {16, 8}, 2, 1, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::sp2dSpriteRecord* record = TileQuad(c.rotation);
        int32_t vertices = 0, indices = 0;
        sp2dSpriteGeometry::TiledCounts(record, c.size, vertices, indices);
        ASSERT_EQ(vertices, 4 * c.columns * c.rows);
        ASSERT_EQ(indices, 6 * c.columns * c.rows);
        auto* positions = ravlex::NewArray<Vector3>(vertices);
        auto* uvs = ravlex::NewArray<Vector2>(vertices);
        Vector3 centre, halfSize;
        sp2dSpriteGeometry::WriteTiles(positions, uvs, 0, centre, halfSize, record, 0, {1, 1, 1}, c.size, 0.25f, 0.5f);
        const float areaX = c.size.x * 0.5f;
        ExpectVector(centre, {areaX / 2, 1, 0.25f}, "box centre");
        ExpectVector(halfSize, {areaX / 2, 1, 0.5f}, "box half-size");
        for (int32_t tile = 0; tile < 2; ++tile)
        {
            SCOPED_TRACE(tile);
            const float x = 4.0f * tile;
            ExpectVector((*positions)[4 * tile + 0], {x, 0, 0}, "whole tile corner 0");
            ExpectVector((*positions)[4 * tile + 1], {x + 4, 0, 0}, "whole tile corner 1");
            ExpectVector((*positions)[4 * tile + 2], {x, 2, 0}, "whole tile corner 2");
            ExpectVector((*positions)[4 * tile + 3], {x + 4, 2, 0}, "whole tile corner 3");
            for (int32_t k = 0; k < 4; ++k)
                ExpectUV((*uvs)[4 * tile + k], (*record->vertexUVs)[k]);
        }
        if (c.columns < 3)
            continue;
        ExpectVector((*positions)[8], {8, 0, 0}, "cut tile corner 0");
        ExpectVector((*positions)[9], {10, 0, 0}, "cut tile corner 1");
        ExpectVector((*positions)[10], {8, 2, 0}, "cut tile corner 2");
        ExpectVector((*positions)[11], {10, 2, 0}, "cut tile corner 3");
        ExpectUV((*uvs)[8], {0.1f, 0.2f});
        ExpectUV((*uvs)[9], c.cutUV1);
        ExpectUV((*uvs)[10], c.cutUV2);
        ExpectUV((*uvs)[11], c.cutUV3);
    }
}

TEST_F(SpriteShapeGeometryTest, TilesCutBothWaysRunRowByRowFromTheBottomAtTheirAnchor)
{
    // 20 x 12 pixels: 10 x 3 units, 3 columns by 2 rows, the top row cut to half (fmod(3, 2) / 2) and the last
    // column to half; upper-right anchor at scale (1, 2, 1): the area of 10 x 6 ends at the origin.
    game::sp2dSpriteRecord* record = TileQuad();
    record->triangleIndices = ArrayOfValues<int32_t>({0, 3, 1, 2, 3, 0, 9, 9});
    int32_t vertices = 0, indices = 0;
    sp2dSpriteGeometry::TiledCounts(record, {20, 12}, vertices, indices);
    ASSERT_EQ(vertices, 24);
    ASSERT_EQ(indices, 36);
    auto* positions = ravlex::NewArray<Vector3>(25);
    auto* uvs = ravlex::NewArray<Vector2>(25);
    Vector3 centre, halfSize;
    sp2dSpriteGeometry::WriteTiles(positions, uvs, 1, centre, halfSize, record, 8, {1, 2, 1}, {20, 12}, 0, 0.5f);
    ExpectVector(centre, {-5, -3, 0}, "box centre");
    ExpectVector(halfSize, {5, 3, 0.5f}, "box half-size");
    // Tile steps 4 x 4 after the scale; tile (row, column) starts at (-10 + 4 column, -6 + 4 row).
    const float widths[3] = {4, 4, 2};
    const float heights[2] = {4, 2};
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const int32_t v = 1 + 4 * (3 * row + column);
            const float x = -10.0f + 4 * column, y = -6.0f + 4 * row;
            ExpectVector((*positions)[v], {x, y, 0}, "corner 0");
            ExpectVector((*positions)[v + 3], {x + widths[column], y + heights[row], 0}, "corner 3");
            ExpectUV((*uvs)[v + 3], {0.1f + 0.5f * widths[column] / 4, 0.2f + 0.7f * heights[row] / 4});
        }
    auto* triangles = ArrayOfValues<int32_t>(std::vector<int32_t>(38, -1));
    sp2dSpriteGeometry::WriteTiledIndices(triangles, 1, 50, record, {20, 12});
    const int32_t quad[6] = {0, 3, 1, 2, 3, 0};
    for (int32_t tile = 0; tile < 6; ++tile)
        for (int32_t k = 0; k < 6; ++k)
            EXPECT_EQ((*triangles)[1 + 6 * tile + k], 50 + 4 * tile + quad[k]) << tile << " " << k;
    EXPECT_EQ((*triangles)[0], -1);
    EXPECT_EQ((*triangles)[37], -1);
}

TEST_F(SpriteShapeGeometryTest, BadSizesBordersAndHugeTilingsGiveThePlainArithmeticsOutcome)
{
    game::sp2dSpriteRecord* record = TileQuad();
    // A size of no, negative or not-a-number extent tiles nothing; nor does one whose index count would not fit
    // the index range (4e5 x 3.2e4 tiles).
    struct Count {
        const char* name;
        Vector2 size;
        int32_t vertices;
    };
    const Count counts[] = {
        {"zero width", {0, 8}, 0},
        {"negative height", {20, -8}, 0},
        {"not a number", {kNotANumber, 8}, 0},
        {"beyond the index range", {3.2e6f, 2.56e5f}, 0},
        // 8000 pixels of 0.5 are 1000 tiles of 4 units, 800 of 0.25 are 100 of 2.
        {"a hundred thousand tiles", {8000, 800}, 4 * 1000 * 100},
    };
    for (const Count& c : counts)
    {
        SCOPED_TRACE(c.name);
        int32_t vertices = -1, indices = -1;
        sp2dSpriteGeometry::TiledCounts(record, c.size, vertices, indices);
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(indices, c.vertices / 4 * 6);
        // Sized once from the counts, the writers stay inside the arrays.
        auto* positions = ravlex::NewArray<Vector3>(vertices);
        auto* uvs = ravlex::NewArray<Vector2>(vertices);
        auto* triangles = ravlex::NewArray<int32_t>(indices);
        Vector3 centre, halfSize;
        EXPECT_NO_THROW(sp2dSpriteGeometry::WriteTiles(positions, uvs, 0, centre, halfSize, record, 0, {1, 1, 1},
                                                       c.size, 0, 0.5f));
        EXPECT_NO_THROW(sp2dSpriteGeometry::WriteTiledIndices(triangles, 0, 0, record, c.size));
    }
    {
        int32_t vertices = 0, indices = 0;
        sp2dSpriteGeometry::TiledCounts(record, {8000, 800}, vertices, indices);
        auto* positions = ravlex::NewArray<Vector3>(vertices);
        auto* uvs = ravlex::NewArray<Vector2>(vertices);
        Vector3 centre, halfSize;
        sp2dSpriteGeometry::WriteTiles(positions, uvs, 0, centre, halfSize, record, 0, {1, 1, 1}, {8000, 800}, 0, 0.5f);
        ExpectVector((*positions)[vertices - 1], {4000, 200, 0}, "the last tile's far corner");
    }

    // The sliced grid does what its arithmetic says: a zero size puts the outer lines on the origin with the
    // borders still out at their own size; a negative one mirrors the anchor's whole-pixel step (-(-5 * 0.5)
    // truncated is 2); not a number spreads to every coordinate; borders above 1 cross the far lines.
    game::sp2dSpriteRecord* quad = PixelQuad(8, 4);
    auto* positions = ravlex::NewArray<Vector3>(16);
    auto* uvs = ravlex::NewArray<Vector2>(16);
    Vector3 centre, halfSize;
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, quad, 0, {1, 1, 1}, {0, 0}, {0.25f, 0.5f},
                                        {0.25f, 0.5f}, 0, 0.5f);
    ExpectVector((*positions)[1], {2, 0, 0}, "zero size: left border line at 8 * 0.25");
    ExpectVector((*positions)[2], {-2, 0, 0}, "zero size: right border line at 0 - 8 * 0.25");
    ExpectVector((*positions)[15], {0, 0, 0}, "zero size: far corner on the origin");
    ExpectVector(halfSize, {0, 0, 0.5f}, "zero size: a box of nothing");
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, quad, 4, {1, 1, 1}, {-5, -3}, {0, 0},
                                        {0, 0}, 0, 0.5f);
    ExpectVector((*positions)[0], {2, 1, 0}, "negative size: origin");
    ExpectVector((*positions)[15], {-3, -2, 0}, "negative size: far corner");
    ExpectVector(halfSize, {-2.5f, -1.5f, 0.5f}, "negative size: half-size");
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, quad, 0, {1, 1, 1}, {kNotANumber, 10}, {0, 0},
                                        {0, 0}, 0, 0.5f);
    EXPECT_TRUE(std::isnan((*positions)[3].x));
    EXPECT_FLOAT_EQ((*positions)[12].y, 10.0f);
    sp2dSpriteGeometry::WriteSlicedGrid(positions, uvs, 0, centre, halfSize, quad, 0, {1, 1, 1}, {10, 10}, {1.5f, 0},
                                        {1.25f, 0}, 0, 0.5f);
    ExpectVector((*positions)[1], {12, 0, 0}, "border above 1: left line at 8 * 1.5");
    ExpectVector((*positions)[2], {0, 0, 0}, "border above 1: right line at 10 - 8 * 1.25");
    ExpectUV((*uvs)[1], {1.5f, 0});
    ExpectUV((*uvs)[2], {-0.25f, 0});
}

} // namespace
