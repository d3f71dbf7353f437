// Tests of both tessellators on the same contours: triangles use only contour points and cover exactly the
// non-zero winding area, whatever the order of the contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "textures/Tessellation.h"
#include "textures/tests/OutlineTestSupport.h"

namespace
{
using Contour = std::vector<Vector2f>;

// One input for both tessellators: the contours in the order they are passed, and the area their
// non-zero winding fills. The area is positive whichever way the contours run.
struct TessellationCase
{
    const char* name;
    std::vector<Contour> contours;
    double area;
};

const Contour kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// Running against kSquare, it brings the winding inside it from 1 to 0, which removes 3 x 3 = 9
// from the filled area.
const Contour kHole = {{3, 3}, {3, 6}, {6, 6}, {6, 3}};   // clockwise
// 6 x 2 for the foot and 2 x 4 for the upright make 20.
const Contour kLShape = {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}};
const Contour kFarSquare = {{20, 20}, {24, 20}, {24, 24}, {20, 24}};
// Its winding is -1, which is still not zero, so it is filled like kSquare.
const Contour kSquareClockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// Lies at y 1 to 2, clear of kHole, which starts at y 3. With both holes the area is 100 - 9 - 8 =
// 83.
const Contour kWideHole = {{1, 1}, {1, 2}, {9, 2}, {9, 1}};

// The entries copy the contours above, so those must stay defined earlier in this file: globals
// are initialised in order of definition.
const TessellationCase kCases[] = {
    {"square", {kSquare}, 100.0},
    {"clockwise square", {kSquareClockwise}, 100.0},
    {"square with a hole", {kSquare, kHole}, 91.0},
    {"hole given first", {kHole, kSquare}, 91.0},
    {"square with two holes", {kSquare, kHole, kWideHole}, 83.0},
    {"holes first, then the square", {kWideHole, kHole, kSquare}, 83.0},
    {"concave L", {kLShape}, 20.0},
    {"two separate squares", {kFarSquare, kSquare}, 116.0},
};

class TessellationTest : public testing::TestWithParam<Tessellator>
{
protected:
    void SetUp() override
    {
        if (!IsTessellatorAvailable(GetParam()))
            GTEST_SKIP() << "this tessellator is not linked in this build";
    }
};
} // namespace

TEST_P(TessellationTest, TrianglesUseContourPointsAndCoverTheWindingArea)
{
    for (const TessellationCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TessellationContour> contours;
        // The tessellator gets pointers into the case's own vectors, which must stay unchanged
        // until the call returns.
        for (const Contour& contour : c.contours)
            contours.push_back({contour.data(), static_cast<uint32_t>(contour.size())});
        LabeledArray<Vector2f> corners;
        ASSERT_TRUE(TessellateNonZero(GetParam(), contours.data(), contours.size(), corners));
        ASSERT_FALSE(corners.Empty());
        ASSERT_EQ(corners.Size() % 3, 0u);
        for (const Vector2f& corner : corners)
        {
            // The contours of a case never cross, so no intersection points are needed and each
            // corner must be an input point.
            const bool onAContour = std::any_of(c.contours.begin(), c.contours.end(), [&](const Contour& contour) {
                return std::find(contour.begin(), contour.end(), corner) != contour.end();
            });
            EXPECT_TRUE(onAContour) << corner.x << ", " << corner.y;
        }
        double area = 0.0;
        for (size_t t = 0; t < corners.Size(); t += 3)
        {
            const Vector2f triangle[3] = {corners[t], corners[t + 1], corners[t + 2]};
            // Triangles may wind either way, hence the absolute value. An overlap raises the sum
            // and a gap lowers it.
            area += std::fabs(SignedArea(triangle, 3));
        }
        EXPECT_NEAR(area, c.area, 1e-3);
    }
}

TEST_P(TessellationTest, NothingToTessellateGivesNoTriangles)
{
    LabeledArray<Vector2f> corners;
    // A leftover corner shows that the output is replaced, not appended to.
    corners.PushBack(Vector2f(1, 1));
    const Contour line = {{0, 0}, {5, 0}};
    const TessellationContour contour{line.data(), 2};
    // Two points enclose no area. That counts as success with an empty result, not as a failure.
    EXPECT_TRUE(TessellateNonZero(GetParam(), &contour, 1, corners));
    EXPECT_TRUE(corners.Empty());
}

INSTANTIATE_TEST_SUITE_P(Tessellators, TessellationTest, testing::Values(Tessellator::Libtess2, Tessellator::GLU),
                         [](const testing::TestParamInfo<Tessellator>& info) {
                             return info.param == Tessellator::Libtess2 ? "Libtess2" : "GLU";
                         });

TEST(Tessellation, DefaultIsLibtess2WhenLinked)
{
    EXPECT_EQ(DefaultTessellator(),
              IsTessellatorAvailable(Tessellator::Libtess2) ? Tessellator::Libtess2 : Tessellator::GLU);
    // Whichever one is chosen must be usable, so this also fails in a build with neither
    // tessellator.
    EXPECT_TRUE(IsTessellatorAvailable(DefaultTessellator()));
}
