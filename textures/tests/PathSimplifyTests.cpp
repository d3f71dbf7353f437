// Tests of outline simplification: how far a path is reduced, refused crossing removals, clipping of outer paths
// only, and the points whose neighbours cannot move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Vector2.h"
#include "textures/PathSimplify.h"

namespace
{
void Fill(LabeledArray<OutlinePoint>& points, const std::vector<Vector2f>& positions)
{
    points.ResizeDown(0);
    for (const Vector2f& p : positions)
    {
        OutlinePoint point;
        point.x = p.x;
        point.y = p.y;
        points.PushBack(point);
    }
}

std::vector<Vector2f> Positions(const LabeledArray<OutlinePoint>& points)
{
    std::vector<Vector2f> out;
    for (const OutlinePoint& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

void SetBounds(OutlinePath& path, float minX, float minY, float maxX, float maxY)
{
    path.bounds[0] = minX;
    path.bounds[1] = minY;
    path.bounds[2] = maxX;
    path.bounds[3] = maxY;
}

// A 10x10 counterclockwise square with extra points on its right and top edges, which cost nothing to remove.
const std::vector<Vector2f> kSquareWithEdgePoints = {{0, 0},   {10, 0},   {10, 2.5f}, {10, 5},   {10, 7.5f},
                                                     {10, 10}, {7.5f, 10}, {5, 10},   {2.5f, 10}, {0, 10}};
} // namespace

TEST(PathSimplify, ToleranceSetsHowManyPointsRemain)
{
    struct Case
    {
        const char* name;
        float tolerance;
        size_t remaining;
    };
    const Case cases[] = {
        {"tolerance 1 reduces to 4", 1.0f, 4},
        {"tolerance above 1 is 1", 3.0f, 4},
        {"tolerance 0 removes exactly one", 0.0f, 9},
        {"negative tolerance is 0", -0.5f, 9},
        {"NaN tolerance is 0", std::nanf(""), 9},
        {"tolerance 0.5: limit 5, ends at 4", 0.5f, 4},
        {"tolerance 0.25: limit trunc(7.5) = 7, ends at 6", 0.25f, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OutlinePath path;
        path.width = path.height = 10;
        Fill(path.smoothedPoints, kSquareWithEdgePoints);
        SetBounds(path, 0, 0, 10, 10);
        SimplifyPath(path, 1, c.tolerance);
        EXPECT_EQ(path.points.Size(), c.remaining);
    }
    // Reduced to 4, only the corners are left, in order; repeating starts again from the smoothed points.
    OutlinePath path;
    Fill(path.smoothedPoints, kSquareWithEdgePoints);
    SetBounds(path, 0, 0, 10, 10);
    SimplifyPath(path, 1, 1.0f);
    EXPECT_EQ(Positions(path.points), (std::vector<Vector2f>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    SimplifyPath(path, 1, 0.0f);
    EXPECT_EQ(path.points.Size(), 9u);
}

TEST(PathSimplify, PathOfFewerThanFivePointsKeepsThemAll)
{
    OutlinePath path;
    Fill(path.smoothedPoints, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    SetBounds(path, 0, 0, 4, 4);
    SimplifyPath(path, 1, 1.0f);
    EXPECT_EQ(Positions(path.points), Positions(path.smoothedPoints));
}

TEST(PathSimplify, CrossingRemovalIsRefusedAndTheNextCheapestTaken)
{
    // A square with a slot cut in from the left (y 4..6, to x 8) and a tooth (tip 3, 5.5) rising from the slot's
    // floor. The chord that would remove the slot's upper inner corner (8, 6) runs through the tooth.
    const std::vector<Vector2f> shape = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 6}, {8, 6},
                                         {8, 4}, {4, 4},  {3, 5.5f}, {2, 4},  {0, 4}};
    for (bool withTooth : {true, false})
    {
        SCOPED_TRACE(withTooth ? "with the tooth" : "tooth flattened");
        std::vector<Vector2f> positions = shape;
        if (!withTooth)
            positions[8] = Vector2f(3, 4);
        OutlinePath path;
        Fill(path.points, positions);
        for (uint64_t i = 0; i < path.points.Size(); ++i)
        {
            ComputeVertexNormal(path.points, i);
            ComputeConvexity(path.points, i);
            path.points[i].removalCost = -1.0f;
        }
        ASSERT_EQ(path.points[5].convexity, 1);
        ASSERT_EQ(path.points[6].convexity, 1);
        // Only the two inner corners of the slot may go, (8, 6) first.
        path.points[5].removalCost = 1.0f;
        path.points[6].removalCost = 2.0f;
        ASSERT_TRUE(RemoveCheapestPoint(path));
        const std::vector<Vector2f> left = Positions(path.points);
        const Vector2f kept = withTooth ? Vector2f(8, 6) : Vector2f(8, 4);
        const Vector2f removed = withTooth ? Vector2f(8, 4) : Vector2f(8, 6);
        EXPECT_NE(std::find(left.begin(), left.end(), kept), left.end());
        EXPECT_EQ(std::find(left.begin(), left.end(), removed), left.end());
        if (withTooth)
        {
            EXPECT_EQ(path.points[5].removalCost, -1.0f);
        }
        // The removed point's neighbours carry its cost and are listed for an update.
        const float cost = withTooth ? 2.0f : 1.0f;
        const uint64_t prev = withTooth ? 5 : 4;
        EXPECT_EQ(path.points[prev].accumulatedCost, cost);
        EXPECT_EQ(path.points[prev + 1].accumulatedCost, cost);
        EXPECT_EQ(std::vector<int32_t>(path.updateList.begin(), path.updateList.end()),
                  (std::vector<int32_t>{int32_t(prev), int32_t(prev + 1)}));
    }
}

TEST(PathSimplify, OuterPathsAreClippedToTheirBoundsAndHolesNever)
{
    // The points stand out of the bounds by 1 on every side, as smoothing leaves a path at the region's edge.
    const std::vector<Vector2f> shape = {{-1, -1}, {5, -1}, {5, 5}, {-1, 5}};
    for (int32_t sign : {int32_t(kOutlineOuter), int32_t(kOutlineHole)})
    {
        SCOPED_TRACE(char(sign));
        OutlinePath path;
        path.sign = sign;
        Fill(path.smoothedPoints, sign == kOutlineHole ? std::vector<Vector2f>(shape.rbegin(), shape.rend()) : shape);
        SetBounds(path, 0, 0, 4, 4);
        SimplifyPath(path, 1, 1.0f);
        for (const OutlinePoint& p : path.points)
        {
            const bool inBounds = p.x >= 0 && p.x <= 4 && p.y >= 0 && p.y <= 4;
            EXPECT_EQ(inBounds, sign == kOutlineOuter) << p.x << ", " << p.y;
        }
        if (sign == kOutlineOuter)
        {
            EXPECT_EQ(Positions(path.points), (std::vector<Vector2f>{{4, 4}, {0, 4}, {0, 0}, {4, 0}}));
        }
    }
}

TEST(PathSimplify, ClippingCutsSlantedEdgesWhereTheyLeaveTheBounds)
{
    OutlinePath path;
    Fill(path.points, {{0, 0}, {6, 0}, {0, 6}});
    SetBounds(path, 0, 0, 4, 4);
    ClipPathToBounds(path);
    // Each side's pass starts its output at the end of the first edge.
    EXPECT_EQ(Positions(path.points), (std::vector<Vector2f>{{0, 4}, {0, 0}, {4, 0}, {4, 2}, {2, 4}}));
}

TEST(PathSimplify, PointWhoseNeighboursCannotMoveStays)
{
    // A point bending out of the solid side, its neighbours' normals set by hand.
    struct Case
    {
        const char* name;
        Vector2f prevNormal, nextNormal;
        bool removable;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {"parallel normals", {0, -1}, {0, -1}, false},
        {"perpendicular normals", {-1, 0}, {0, -1}, false},
        {"opposed normals", {-1, 0}, {1, 0}, false},
        {"normals 45 degrees apart", {-d, -d}, {0, -1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabeledArray<OutlinePoint> points;
        Fill(points, {{0, 4}, {0, 0}, {2, -1}, {4, 0}, {4, 4}});
        points[1].normalX = c.prevNormal.x;
        points[1].normalY = c.prevNormal.y;
        points[3].normalX = c.nextNormal.x;
        points[3].normalY = c.nextNormal.y;
        points[2].removalCost = 123.0f;
        ComputeMoveCost(points, 2);
        if (c.removable)
        {
            EXPECT_GE(points[2].removalCost, 0.0f);
            EXPECT_GT(points[2].moveDistance, 0.0f);
        }
        else
            EXPECT_EQ(points[2].removalCost, -1.0f);
    }
}

TEST(PathSimplify, ConvexityTellsWhichSideAPointBendsTo)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> threePoints;
        int32_t convexity;
    };
    const Case cases[] = {
        {"left turn of a counterclockwise outline bends out of the solid", {{0, 0}, {2, 0}, {2, 2}}, -1},
        {"right turn bends into the solid", {{0, 0}, {2, 0}, {2, -2}}, 1},
        {"straight, going up", {{0, 0}, {0, 1}, {0, 2}}, 1},
        {"straight, going down", {{0, 2}, {0, 1}, {0, 0}}, -1},
        {"straight, going left", {{2, 0}, {1, 0}, {0, 0}}, 1},
        {"straight, going right", {{0, 0}, {1, 0}, {2, 0}}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabeledArray<OutlinePoint> points;
        Fill(points, c.threePoints);
        ComputeConvexity(points, 1);
        EXPECT_EQ(points[1].convexity, c.convexity);
    }
}
