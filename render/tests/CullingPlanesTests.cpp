// Tests of the cull list's plane test against the one-box plane test, box for box, over random and edge boxes.
#include "render/CullingPlanes.h"

#include "core/AABB.h"
#include "core/Intersection.h"
#include "core/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<int32_t> KeptOneByOne(const std::vector<AABB>& boxes, const std::vector<Plane>& planes)
{
    const uint32_t mask = planes.size() >= 32 ? 0xFFFFFFFFu : (1u << planes.size()) - 1u;
    std::vector<int32_t> kept;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (IntersectAABBPlanesMasked(boxes[i], planes.data(), mask))
            kept.push_back(static_cast<int32_t>(i));
    return kept;
}

std::vector<int32_t> KeptByList(const std::vector<AABB>& boxes, const std::vector<Plane>& planes)
{
    // One spare slot past the end shows a write beyond the kept count.
    std::vector<int32_t> out(boxes.size() + 1, -7);
    const int32_t count = CullBoundsByPlanes(boxes.data(), boxes.size(), planes.data(),
                                             static_cast<int32_t>(planes.size()), out.data());
    EXPECT_EQ(out[boxes.size()], -7);
    out.resize(static_cast<size_t>(count));
    return out;
}

Vector3f RandomVector(std::mt19937& random, float range)
{
    std::uniform_real_distribution<float> along(-range, range);
    return Vector3f(along(random), along(random), along(random));
}
} // namespace

TEST(CullingPlanes, KeepsTheBoxesTheOneBoxTestKeepsOverRandomScenes)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> size(0.0f, 3.0f);
    // Box counts around the four- and eight-box steps, plane counts from none to past a frustum.
    const size_t counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 33, 257};
    for (const size_t count : counts)
    {
        for (int32_t planeCount = 0; planeCount <= 8; ++planeCount)
        {
            SCOPED_TRACE(testing::Message() << count << " boxes, " << planeCount << " planes");
            std::vector<AABB> boxes;
            for (size_t i = 0; i < count; ++i)
                boxes.emplace_back(RandomVector(random, 20.0f), Vector3f(size(random), size(random), size(random)));
            std::vector<Plane> planes;
            for (int32_t p = 0; p < planeCount; ++p)
                planes.emplace_back(RandomVector(random, 1.0f), std::uniform_real_distribution<float>(-5, 5)(random));
            EXPECT_EQ(KeptByList(boxes, planes), KeptOneByOne(boxes, planes));
        }
    }
}

TEST(CullingPlanes, EdgeBoxesFollowTheOneBoxTest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The plane x >= 1 and, second, y <= 4 (normal pointing at the kept side).
    const std::vector<Plane> planes = {Plane(Vector3f(1, 0, 0), -1.0f), Plane(Vector3f(0, -1, 0), 4.0f)};
    const std::vector<AABB> boxes = {
        AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),          // touches x = 1: kept
        AABB(Vector3f(0, 0, 0), Vector3f(0.99f, 1, 1)),      // just short of it: gone
        AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)),        // no comparison holds: kept
        AABB(Vector3f(5, 0, 0), Vector3f(0, 0, 0)),          // a point in front of both: kept
        AABB(Vector3f(5, 9, 0), Vector3f(0, 0, 0)),          // a point behind the second: gone
        AABB(Vector3f(-infinity, 0, 0), Vector3f(0, 0, 0)),  // infinitely far behind: gone
        AABB(Vector3f(-1000, 0, 0), Vector3f(infinity, 0, 0)),  // reaches everywhere: kept
        AABB(Vector3f(1, 4, 0), Vector3f(0, 0, 0)),          // on both planes: kept
        AABB(Vector3f(-2, 0, 0), Vector3f(0.5f, 0, 0)),      // gone
    };
    const std::vector<int32_t> expected = {0, 2, 3, 6, 7};
    EXPECT_EQ(KeptOneByOne(boxes, planes), expected);
    EXPECT_EQ(KeptByList(boxes, planes), expected);
}

TEST(CullingPlanes, BoxReachesPlaneIsTheOneBoxTestOfOnePlane)
{
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        const AABB box(RandomVector(random, 10.0f), RandomVector(random, 2.0f));
        const Plane plane(RandomVector(random, 1.0f), std::uniform_real_distribution<float>(-10, 10)(random));
        ASSERT_EQ(BoxReachesPlane(box, plane), IntersectAABBPlanesMasked(box, &plane, 1u)) << i;
    }
}
