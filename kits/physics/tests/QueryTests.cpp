// QueryTests: ray tests of each primitive against the analytic answer, and the scene queries' filters and order.
#include "kits/physics/Queries.h"
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <limits>

namespace physkit::test
{
namespace
{
constexpr float kTol = 1e-4f;

// Compares each component on its own, so a failure shows which axis is off.
void ExpectVec(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

// Straight down, so the hit distance is simply y minus the height of the surface: from 10 to a top
// at 1 it is 9.
Ray Down(float x, float z, float y = 10.0f) { return {{x, y, z}, {0.0f, -1.0f, 0.0f}}; }

class Queries : public PhysicsTest
{
};

// One ray and its expected answer. Point, normal and distance are compared only when a hit is
// expected, so rows for misses leave them empty.
struct ShapeCase
{
    const char* name;
    Ray ray;
    float maxDistance;
    bool hits;
    Vec3 point;
    Vec3 normal;
    float distance;
};

TEST_F(Queries, PrimitivesAnswerTheAnalyticHit)
{
    const Primitives shapes = MakePrimitives();
    ASSERT_TRUE(shapes.box && shapes.turnedBox && shapes.sphere && shapes.capsule);
    Shape* boxShape = shapes.box;
    Shape* turnedShape = shapes.turnedBox;
    Shape* sphereShape = shapes.sphere;
    Shape* capsuleShape = shapes.capsule;
    // The ray passes 0.5 beside the centre of a sphere of radius 2, so it meets the surface at y =
    // sqrt(4 - 0.25) = about 1.936. The normal is the offset from the centre divided by 2, which
    // gives (0.25, 0.968, 0).
    const float sphereY = std::sqrt(4.0f - 0.25f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    struct Row
    {
        Shape* shape;
        ShapeCase c;
    };
    // A ray that starts inside the box hits at its own origin, with distance 0 and a normal
    // against its direction. The thin-way ray at z = 0.6 misses the turned box's 0.5 half width,
    // though it would hit the unturned 1.5. The capsule's height leaves out its caps, so its top
    // is at 1 + 0.5 = 1.5. Negative, NaN and infinite inputs must give a miss, except an infinite
    // maximum distance, which is valid.
    const Row rows[] = {
        {boxShape, {"box top", Down(2.2f, 0.3f), 100.0f, true, {2.2f, 1.0f, 0.3f}, {0, 1, 0}, 9.0f}},
        {boxShape, {"box short of the top", Down(2.2f, 0.3f), 8.99f, false, {}, {}, 0}},
        {boxShape, {"box side", {{-3.0f, 0.5f, 1.0f}, {1, 0, 0}}, 100.0f, true, {1.5f, 0.5f, 1.0f}, {-1, 0, 0}, 4.5f}},
        {boxShape, {"box beside", Down(2.6f, 0.0f), 100.0f, false, {}, {}, 0}},
        {boxShape, {"box from inside", {{2.1f, 0.2f, 0.0f}, {0, 0, 1}}, 100.0f, true, {2.1f, 0.2f, 0.0f}, {0, 0, -1}, 0}},
        {turnedShape, {"turned box", {{30.0f, 0.0f, 0.2f}, {-1, 0, 0}}, 100.0f, true, {21.5f, 0, 0.2f}, {1, 0, 0}, 8.5f}},
        {turnedShape, {"turned box, thin way", {{20.0f, 0.0f, 0.6f}, {-1, 0, 0}}, 100.0f, false, {}, {}, 0}},
        {sphereShape, {"sphere", Down(0.5f, 5.0f), 100.0f, true, {0.5f, sphereY, 5.0f}, {0.25f, sphereY / 2, 0},
                       10.0f - sphereY}},
        {sphereShape, {"sphere behind", {{0.0f, 3.0f, 5.0f}, {0, 1, 0}}, 100.0f, false, {}, {}, 0}},
        {capsuleShape, {"capsule cap", Down(-5.0f, 0.0f), 100.0f, true, {-5.0f, 1.5f, 0}, {0, 1, 0}, 8.5f}},
        {capsuleShape, {"capsule side", {{0.0f, 0.3f, 0.0f}, {-1, 0, 0}}, 100.0f, true, {-4.5f, 0.3f, 0}, {1, 0, 0},
                        4.5f}},
        {capsuleShape, {"capsule, infinite distance", Down(-5.0f, 0.0f), inf, true, {-5.0f, 1.5f, 0}, {0, 1, 0},
                        8.5f}},
        {capsuleShape, {"negative distance", Down(-5.0f, 0.0f), -1.0f, false, {}, {}, 0}},
        {capsuleShape, {"NaN distance", Down(-5.0f, 0.0f), nan, false, {}, {}, 0}},
        {capsuleShape, {"NaN origin", {{nan, 10.0f, 0.0f}, {0, -1, 0}}, 100.0f, false, {}, {}, 0}},
        {capsuleShape, {"infinite direction", {{-5.0f, 10.0f, 0.0f}, {0, -inf, 0}}, 100.0f, false, {}, {}, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.c.name);
        RaycastHit hit;
        // Asks for the impact point and the normal because both are compared below. A wrong hit or
        // miss ends the whole test here, before the remaining rows.
        ASSERT_EQ(row.shape->raycast(row.c.ray, row.c.maxDistance, kRaycastImpact | kRaycastNormal, hit, false),
                  row.c.hits);
        if (!row.c.hits)
            continue;
        EXPECT_EQ(hit.shape, row.shape);
        ExpectVec(hit.worldImpact, row.c.point);
        ExpectVec(hit.worldNormal, row.c.normal);
        EXPECT_NEAR(hit.distance, row.c.distance, kTol);
    }
}

// Keeps the hits in the order reported and ends the cast by returning false once stopAfter have
// arrived. With stopAfter 1 the very first hit ends it; the default is far above what these scenes
// can report.
class Collect : public UserRaycastReport
{
public:
    bool onHit(const RaycastHit& hit) override
    {
        hits.push_back(hit);
        return static_cast<int>(hits.size()) < stopAfter;
    }
    std::vector<RaycastHit> hits;
    int stopAfter = 1000;
};

TEST_F(Queries, SceneCastsFilterByGroupKindAndHiddenFlag)
{
    // Made top first: the creation order is not the order along the ray.
    Actor* top = StaticBox({0.0f, 6.0f, 0.0f}, {1, 0.5f, 1}, 2);
    // The boxes are 0.5 in half height, so their tops are at 6.5, 3.5 and 0.5. From y = 10 the
    // distances are 3.5, 6.5 and 9.5.
    Actor* bottom = StaticBox({0.0f, 0.0f, 0.0f}, {1, 0.5f, 1}, 0);
    Actor* middle = DynamicBox({0.0f, 3.0f, 0.0f}, {1, 0.5f, 1});
    ASSERT_TRUE(top && bottom && middle);
    Shape* topShape = top->getShapes()[0];
    Shape* middleShape = middle->getShapes()[0];
    Shape* bottomShape = bottom->getShapes()[0];

    RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(Down(0.2f, 0.1f), kAllShapes, hit), topShape);
    EXPECT_NEAR(hit.distance, 3.5f, kTol);
    // Bit g of the mask lets group g through. Clearing bit 2 removes the top box, so the next one
    // down is the closest.
    EXPECT_EQ(scene->raycastClosestShape(Down(0.2f, 0.1f), kAllShapes, hit, ~(1u << 2)), middleShape);
    // Leaving out dynamic shapes as well removes the middle box, and the ray reaches the bottom
    // one.
    EXPECT_EQ(scene->raycastClosestShape(Down(0.2f, 0.1f), kStaticShapes, hit, ~(1u << 2)), bottomShape);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    EXPECT_EQ(scene->raycastClosestShape(Down(0.2f, 0.1f), kAllShapes, hit, 0), nullptr);
    EXPECT_FALSE(scene->raycastAnyShape(Down(0.2f, 0.1f), kAllShapes, 0));
    // The two limits lie just either side of the top box's 3.5, so the first cast falls short and
    // the second hits.
    EXPECT_FALSE(scene->raycastAnyShape(Down(0.2f, 0.1f), kAllShapes, 0xFFFFFFFFu, 3.49f));
    EXPECT_TRUE(scene->raycastAnyShape(Down(0.2f, 0.1f), kAllShapes, 0xFFFFFFFFu, 3.51f));

    Collect all;
    EXPECT_EQ(scene->raycastAllShapes(Down(0.2f, 0.1f), all, kAllShapes), 3u);
    ASSERT_EQ(all.hits.size(), 3u);
    EXPECT_EQ(all.hits[0].shape, topShape);  // creation order, not distance
    EXPECT_EQ(all.hits[1].shape, bottomShape);
    EXPECT_EQ(all.hits[2].shape, middleShape);
    EXPECT_NEAR(all.hits[1].distance, 9.5f, kTol);
    Collect first;
    first.stopAfter = 1;
    // The hit at which the report stops the cast is still counted.
    EXPECT_EQ(scene->raycastAllShapes(Down(0.2f, 0.1f), first, kAllShapes), 1u);

    // Hiding both upper boxes shows that the flag works on dynamic and static shapes alike; only
    // the bottom one is left to find.
    middleShape->setFlag(kShapeDisableRaycasting, true);
    topShape->setFlag(kShapeDisableRaycasting, true);
    EXPECT_EQ(scene->raycastClosestShape(Down(0.2f, 0.1f), kAllShapes, hit), bottomShape);
    RaycastHit own;
    EXPECT_TRUE(middleShape->raycast(Down(0.2f, 0.1f), 100.0f, 0, own, false)) << "the shape's own test ignores it";
}

TEST_F(Queries, OverlapStopsAtTheLimitAndFiltersKind)
{
    // The centres are at x = 0, 3, 6, 9 and 12, and each box has its own group from 0 to 4 for the
    // mask check below.
    for (int i = 0; i < 5; ++i)
        StaticBox({float(i) * 3.0f, 0.0f, 0.0f}, {1, 1, 1}, uint16_t(i));
    Actor* body = DynamicBox({3.0f, 3.0f, 0.0f}, {1, 1, 1});
    Shape* found[8] = {};
    // Reaches x = 12.5, into the last static box, which starts at 11, and y = 2.5, into the
    // dynamic box, which starts at 2. All six shapes overlap it.
    const Bounds3 box{{-0.5f, -0.5f, -0.5f}, {12.5f, 2.5f, 0.5f}};
    EXPECT_EQ(scene->overlapAABBShapes(box, kAllShapes, 8, found), 6u);
    // The body was created last, so it fills the sixth entry.
    EXPECT_EQ(found[5], body->getShapes()[0]);
    EXPECT_EQ(scene->overlapAABBShapes(box, kStaticShapes, 8, found), 5u);
    // Six shapes match, but the result is capped at the limit, and the entries written are the
    // first in actor order.
    EXPECT_EQ(scene->overlapAABBShapes(box, kAllShapes, 2, found), 2u);
    EXPECT_EQ(found[1], scene->getActors()[1]->getShapes()[0]);
    // Bits 1 and 3 pick the boxes at x = 3 and x = 9. The dynamic box keeps its default group and
    // is filtered out.
    EXPECT_EQ(scene->overlapAABBShapes(box, kAllShapes, 8, found, (1u << 1) | (1u << 3)), 2u);
    // Lies above the static boxes, which end at y = 1, and above the dynamic one, which ends at y
    // = 4, so nothing is found.
    const Bounds3 beside{{-0.5f, 5.0f, -0.5f}, {0.5f, 6.0f, 0.5f}};
    EXPECT_EQ(scene->overlapAABBShapes(beside, kAllShapes, 8, found), 0u);
}
} // namespace
} // namespace physkit::test
