// Tests of the outline generator on RGBA buffers: traced areas and orientation, integer points after
// simplification, and the collinear-point clean-up of returned paths.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Rect.h"
#include "textures/SpriteOutlineGenerator.h"
#include "textures/tests/OutlineTestSupport.h"

TEST(SpriteOutlineGenerator, TracesOuterBoundaryAndHoleWithTheirAreas)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        bool (*solid)(int32_t, int32_t);
        std::vector<float> areas;   // '+' positive, '-' negative, in the order found
    };
    const Case cases[] = {
        // The extrusion shrinks the 6x6 centre to 4x4 pixels, whose free lattice points span 2x2 units.
        {"12x12 with a 6x6 transparent centre", 12, 12,
         [](int32_t x, int32_t y) { return !(x >= 3 && x < 9 && y >= 3 && y < 9); }, {144.0f, -4.0f}},
        // The plus the extrusion makes, as a lattice octagon.
        {"one pixel in 5x5", 5, 5, [](int32_t x, int32_t y) { return x == 2 && y == 2; }, {7.0f}},
        {"9x9 with a 3x3 centre", 9, 9, [](int32_t x, int32_t y) { return !(x >= 3 && x < 6 && y >= 3 && y < 6); },
         {81.0f}},
        {"one pixel in 1x1", 1, 1, [](int32_t, int32_t) { return true; }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<PackedColorRGBA> pixels = MaskWhere(c.width, c.height, c.solid);
        SpriteOutlineGenerator generator;
        generator.Build(pixels.data(), c.width, c.height, 200, 1, 1, 1, 0.0f, 1.0f);
        ASSERT_EQ(generator.GetPathCount(), c.areas.size());
        for (size_t i = 0; i < c.areas.size(); ++i)
        {
            const OutlinePath& path = generator.GetOutlinePath(i);
            EXPECT_EQ(path.sign, c.areas[i] > 0 ? kOutlineOuter : kOutlineHole);
            EXPECT_EQ(path.area, std::fabs(c.areas[i]));
            // Outer paths run counterclockwise, holes clockwise; rounding may flatten a small hole to nothing.
            std::vector<Vector2f> smoothed, simplified;
            for (const OutlinePoint& p : path.smoothedPoints)
                smoothed.emplace_back(p.x, p.y);
            for (const OutlinePoint& p : path.points)
            {
                simplified.emplace_back(p.x, p.y);
                EXPECT_EQ(p.x, std::floor(p.x));
                EXPECT_EQ(p.y, std::floor(p.y));
            }
            EXPECT_GT(SignedArea(smoothed, smoothed.size()) * c.areas[i], 0.0);
            EXPECT_GE(SignedArea(simplified, simplified.size()) * c.areas[i], 0.0);
        }
    }
}

TEST(SpriteOutlineGenerator, AlphaAtTheThresholdIsNotSolid)
{
    const std::vector<PackedColorRGBA> pixels = MaskFromRows({"++++", "++++", "++++", "++++"});
    SpriteOutlineGenerator generator;
    generator.Build(pixels.data(), 4, 4, 200, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 0u);
    Rectf bounds;
    EXPECT_FALSE(generator.GetBounds(bounds));
    LabeledArray<Vector2f> vertices;
    LabeledArray<int32_t> indices;
    vertices.PushBack(Vector2f(5, 5));
    generator.Tessellate(vertices, indices);
    EXPECT_EQ(vertices.Size(), 1u);   // nothing to do: the outputs are not touched

    generator.Build(pixels.data(), 4, 4, 199, 1, 1, 1, 0.0f, 1.0f);
    EXPECT_EQ(generator.GetPathCount(), 1u);
    // Without extrusion the 4x4 block is a 4x4 lattice square; smoothing puts it one unit out, clamped to the region.
    generator.Build(pixels.data(), 4, 4, 199, 1, 0, 1, 0.0f, 1.0f);
    ASSERT_TRUE(generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 4, 4));
}

TEST(SpriteOutlineGenerator, RemoveCollinearPointsKeepsOnlyCorners)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> in;
        std::vector<Vector2f> out;
    };
    const Case cases[] = {
        {"points along the edges", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"first point on the closing edge", {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
        {"a point 0.00005 off the line counts as on it", {{0, 0}, {1, 0.00005f}, {2, 0}, {2, 2}},
         {{0, 0}, {2, 0}, {2, 2}}},
        {"a point 0.01 off the line stays", {{0, 0}, {1, 0.01f}, {2, 0}, {2, 2}}, {{0, 0}, {1, 0.01f}, {2, 0}, {2, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabeledArray<Vector2f> points;
        for (const Vector2f& p : c.in)
            points.PushBack(p);
        RemoveCollinearPoints(points);
        EXPECT_EQ(std::vector<Vector2f>(points.begin(), points.end()), c.out);
    }
}
