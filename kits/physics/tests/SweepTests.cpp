// SweepTests: sphere and capsule sweeps and overlap tests of each primitive against the analytic answer, the scene
// queries' filters, limits and order, and the contact of a swept capsule.
#include "kits/physics/Queries.h"
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <limits>

namespace physkit::test
{
namespace
{
constexpr float kTol = 1e-4f;

void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

Capsule Ball(Vec3 centre, float radius) { return {centre, centre, radius}; }

class Sweeps : public PhysicsTest
{
protected:
    Shape* Static(const ShapeDesc& shape, const Pose& pose)
    {
        Actor* made = OneShapeActor(*scene, shape, pose);
        return made != nullptr ? made->getShapes()[0] : nullptr;
    }

    // The primitives of MakePrimitives.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        const Primitives made = MakePrimitives();
        box = made.box;
        turnedBox = made.turnedBox;
        sphere = made.sphere;
        capsule = made.capsule;
        ASSERT_TRUE(box && turnedBox && sphere && capsule);
    }

public:  // the tables name them by member pointer
    Shape* box = nullptr;
    Shape* turnedBox = nullptr;
    Shape* sphere = nullptr;
    Shape* capsule = nullptr;
};

TEST_F(Sweeps, EachPrimitiveStopsTheSweepAtTheAnalyticFirstTouch)
{
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // Edge of the box top at x = 2.5: a ball of radius 0.25 centred 0.1 beyond it touches with its centre
    // sqrt(0.25^2 - 0.1^2) above the edge.
    const float edgeRise = std::sqrt(0.0625f - 0.01f);
    // Ball of radius 0.5 falling beside the sphere's centre by 0.5: touches with its centre sqrt(2.5^2 - 0.5^2) up.
    const float sphereRise = std::sqrt(6.0f);
    // Beside it by 2.49, a hair inside the 2.5 that the two radii make: a grazing path.
    const float grazeRise = std::sqrt(6.25f - 2.49f * 2.49f);
    struct Row
    {
        const char* name;
        Shape* Sweeps::*shape;
        Capsule query;
        Vec3 motion;
        bool hits;
        float t;
        Vec3 point;
        Vec3 normal;
    };
    const Row rows[] = {
        {"ball onto the box top", &Sweeps::box, Ball({2.2f, 5.0f, 0.3f}, 0.25f), {0, -10, 0}, true, 0.375f,
         {2.2f, 1.0f, 0.3f}, {0, 1, 0}},
        {"ball short of the box top", &Sweeps::box, Ball({2.2f, 5.0f, 0.3f}, 0.25f), {0, -3.7f, 0}, false, 0, {}, {}},
        {"ball onto the box edge", &Sweeps::box, Ball({2.6f, 5.0f, 0.0f}, 0.25f), {0, -10, 0}, true,
         (4.0f - edgeRise) / 10.0f, {2.5f, 1.0f, 0.0f}, {0.4f, edgeRise / 0.25f, 0}},
        {"ball past the box", &Sweeps::box, Ball({2.8f, 5.0f, 0.0f}, 0.25f), {0, -10, 0}, false, 0, {}, {}},
        {"ball onto the turned box's face", &Sweeps::turnedBox, Ball({30.0f, 0.0f, 0.2f}, 0.25f), {-20, 0, 0}, true,
         0.4125f, {21.5f, 0.0f, 0.2f}, {1, 0, 0}},
        {"ball onto the turned box's thin edge", &Sweeps::turnedBox, Ball({30.0f, 0.0f, 0.7f}, 0.25f), {-20, 0, 0},
         true, 0.4175f, {21.5f, 0.0f, 0.5f}, {0.6f, 0, 0.8f}},
        {"ball beside the turned box", &Sweeps::turnedBox, Ball({30.0f, 0.0f, 0.8f}, 0.25f), {-20, 0, 0}, false, 0,
         {}, {}},
        {"ball onto the sphere off its centre", &Sweeps::sphere, Ball({0.5f, 10.0f, 5.0f}, 0.5f), {0, -20, 0}, true,
         (10.0f - sphereRise) / 20.0f, {0.4f, sphereRise * 0.8f, 5.0f}, {0.2f, sphereRise / 2.5f, 0}},
        {"ball grazing the sphere", &Sweeps::sphere, Ball({2.49f, 10.0f, 5.0f}, 0.5f), {0, -20, 0}, true,
         (10.0f - grazeRise) / 20.0f, {2.49f * 0.8f, grazeRise * 0.8f, 5.0f}, {2.49f / 2.5f, grazeRise / 2.5f, 0}},
        {"ball passing the sphere", &Sweeps::sphere, Ball({2.51f, 10.0f, 5.0f}, 0.5f), {0, -20, 0}, false, 0, {}, {}},
        {"ball onto the capsule's side", &Sweeps::capsule, Ball({0.0f, 0.3f, 0.0f}, 0.25f), {-10, 0, 0}, true,
         0.425f, {-4.5f, 0.3f, 0.0f}, {1, 0, 0}},
        // The lower end leads: it touches the top when it has come down 5 - 1.25.
        {"tilted capsule onto the box top", &Sweeps::box, {{2.2f, 5.0f, -0.5f}, {2.2f, 5.4f, 0.5f}, 0.25f},
         {0, -10, 0}, true, 0.375f, {2.2f, 1.0f, -0.5f}, {0, 1, 0}},
        // A capsule lying along z at y = 0.2 closes on the standing capsule's axis until 0.25 + 0.5 apart.
        {"lying capsule onto the standing capsule", &Sweeps::capsule, {{-8.0f, 0.2f, -1.0f}, {-8.0f, 0.2f, 1.0f}, 0.25f},
         {10, 0, 0}, true, 0.225f, {-5.5f, 0.2f, 0.0f}, {-1, 0, 0}},
        {"lying capsule above the standing capsule", &Sweeps::capsule,
         {{-8.0f, 1.8f, -1.0f}, {-8.0f, 1.8f, 1.0f}, 0.25f}, {10, 0, 0}, false, 0, {}, {}},
        {"ball starting inside the box", &Sweeps::box, Ball({2.0f, 0.0f, 0.0f}, 0.25f), {0, -1, 0}, true, 0.0f,
         {2.0f, 0.0f, 0.0f}, {0, 1, 0}},
        {"zero motion apart", &Sweeps::box, Ball({2.2f, 5.0f, 0.3f}, 0.25f), {0, 0, 0}, false, 0, {}, {}},
        {"NaN centre", &Sweeps::box, Ball({nan, 5.0f, 0.3f}, 0.25f), {0, -10, 0}, false, 0, {}, {}},
        {"zero radius", &Sweeps::box, Ball({2.2f, 5.0f, 0.3f}, 0.0f), {0, -10, 0}, false, 0, {}, {}},
        {"infinite motion", &Sweeps::box, Ball({2.2f, 5.0f, 0.3f}, 0.25f), {0, -inf, 0}, false, 0, {}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Shape* target = this->*row.shape;
        SweepHit hit;
        ASSERT_EQ(SweepShape(*target, row.query, row.motion, hit), row.hits);
        if (!row.hits)
            continue;
        EXPECT_EQ(hit.shape, target);
        EXPECT_NEAR(hit.t, row.t, kTol);
        ExpectVec(hit.normal, row.normal);
        if (row.t > 0.0f)
            ExpectVec(hit.point, row.point);
    }
}

TEST_F(Sweeps, OverlapTestsSplitAtTheExactDistance)
{
    // A segment from (0.5, 2, 0) to (3.5, 1.5, 0) passes above the box top and past its edge at (2.5, 1): the
    // nearest approach is at s = 12.5 / 18.25 along it.
    const float s = 12.5f / 18.25f;
    const float boxGap = std::hypot(0.5f + 3.0f * s - 2.5f, 1.0f - 0.5f * s);
    const Capsule overBox{{0.5f, 2.0f, 0.0f}, {3.5f, 1.5f, 0.0f}, 0.0f};
    // A segment from (-6, 3, 0) to (-4, 1.5, 0) is nearest to the standing capsule's top end (-5, 1, 0) at s = 0.8,
    // 1.0 away: 0.5 beyond its surface.
    const Capsule overCapsule{{-6.0f, 3.0f, 0.0f}, {-4.0f, 1.5f, 0.0f}, 0.0f};
    struct Row
    {
        const char* name;
        Shape* Sweeps::*shape;
        Capsule query;
        float gap;  // the query overlaps with a radius above it and not with one below
    };
    const Row rows[] = {
        {"ball above the box top", &Sweeps::box, Ball({2.2f, 1.2f, 0.3f}, 0.0f), 0.2f},
        {"ball beyond the box edge", &Sweeps::box, Ball({2.6f, 1.1f, 0.0f}, 0.0f), std::sqrt(0.02f)},
        {"ball beside the turned box's thin side", &Sweeps::turnedBox, Ball({20.0f, 0.0f, 0.8f}, 0.0f), 0.3f},
        {"segment over the box", &Sweeps::box, overBox, boxGap},
        {"segment above the sphere", &Sweeps::sphere, {{3.0f, 2.3f, 5.0f}, {-3.0f, 2.3f, 5.0f}, 0.0f}, 0.3f},
        {"segment near the capsule's end", &Sweeps::capsule, overCapsule, 0.5f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Shape* target = this->*row.shape;
        Capsule query = row.query;
        query.radius = row.gap + 0.003f;
        EXPECT_TRUE(OverlapShape(*target, query));
        query.radius = row.gap - 0.003f;
        EXPECT_FALSE(OverlapShape(*target, query));
    }
    EXPECT_TRUE(OverlapShape(*box, Ball({2.0f, 0.0f, 0.0f}, 0.01f))) << "inside the box";
    EXPECT_FALSE(OverlapShape(*box, Ball({2.0f, std::nanf(""), 0.0f}, 5.0f)));
    EXPECT_FALSE(OverlapShape(*box, Ball({2.0f, 0.0f, 0.0f}, -1.0f)));
}

TEST_F(Sweeps, SceneOverlapsFilterByKindGroupAndLimitInSceneOrder)
{
    BoxShapeDesc near;
    near.dimensions = {0.5f, 0.5f, 0.5f};
    near.group = 3;
    Shape* grouped = Static(near, At(3.2f, 0.0f, 0.0f));
    Actor* body = DynamicBox({1.0f, 0.0f, -1.0f}, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(grouped && body);
    Shape* bodyShape = body->getShapes()[0];
    // Reaches the first box (x from 1.5), the grouped box (x from 2.7) and the body (z up to -0.5), not the rest.
    const Capsule reach{{1.0f, 0.0f, 0.0f}, {2.2f, 0.0f, 0.0f}, 0.6f};
    Shape* found[8] = {};
    ASSERT_EQ(scene->overlapCapsuleShapes(reach, kAllShapes, 8, found), 3u);
    EXPECT_EQ(found[0], box);
    EXPECT_EQ(found[1], grouped);
    EXPECT_EQ(found[2], bodyShape);
    EXPECT_EQ(scene->overlapCapsuleShapes(reach, kStaticShapes, 8, found), 2u);
    EXPECT_EQ(scene->overlapCapsuleShapes(reach, kDynamicShapes, 8, found), 1u);
    EXPECT_EQ(found[0], bodyShape);
    EXPECT_EQ(scene->overlapCapsuleShapes(reach, kAllShapes, 8, found, ~(1u << 3)), 2u);
    EXPECT_EQ(found[1], bodyShape);
    EXPECT_EQ(scene->overlapCapsuleShapes(reach, kAllShapes, 1, found), 1u);
    EXPECT_EQ(found[0], box);
    EXPECT_EQ(scene->overlapCapsuleShapes(reach, kAllShapes, 0, found), 0u);

    EXPECT_EQ(scene->overlapSphereShapes({{0.0f, 2.0f, 5.0f}, 0.1f}, kAllShapes, 8, found), 1u) << "on the sphere";
    EXPECT_EQ(found[0], sphere);
    EXPECT_TRUE(scene->checkOverlapSphere({{-5.0f, 1.6f, 0.0f}, 0.2f}, kAllShapes));
    EXPECT_FALSE(scene->checkOverlapSphere({{-5.0f, 1.6f, 0.0f}, 0.2f}, kDynamicShapes));
    EXPECT_FALSE(scene->checkOverlapSphere({{-5.0f, 1.8f, 0.0f}, 0.2f}, kAllShapes)) << "0.1 above the capsule";
    EXPECT_TRUE(scene->checkOverlapCapsule(reach, kAllShapes, 1u << 3));
    EXPECT_FALSE(scene->checkOverlapCapsule(reach, kAllShapes, 0));
}

TEST_F(Sweeps, SceneSweepsGiveTheNearestOrAllNearestFirstAndPassTriggers)
{
    // Three boxes on a column above x = 40, made out of their order along the downward sweep.
    StaticBox({40.0f, 0.0f, 0.0f}, {1, 0.5f, 1});
    StaticBox({40.0f, 6.0f, 0.0f}, {1, 0.5f, 1}, 2);
    Actor* middle = DynamicBox({40.0f, 3.0f, 0.0f}, {1, 0.5f, 1});
    BoxShapeDesc triggerDesc;
    triggerDesc.dimensions = {1, 0.5f, 1};
    triggerDesc.shapeFlags = kShapeTriggerEnable;
    Shape* trigger = Static(triggerDesc, At(40.0f, 8.0f, 0.0f));
    ASSERT_TRUE(middle && trigger);
    const uint32_t count = scene->getNbActors();
    Shape* bottom = scene->getActors()[count - 4]->getShapes()[0];
    Shape* top = scene->getActors()[count - 3]->getShapes()[0];
    Shape* middleShape = middle->getShapes()[0];

    // A ball of radius 0.5 from y = 10 down by 10 passes the trigger and touches the top box after 3, the middle
    // after 6, the bottom after 9.
    const Sphere ball{{40.3f, 10.0f, 0.2f}, 0.5f};
    const Vec3 down{0.0f, -10.0f, 0.0f};
    SweepHit hits[4];
    ASSERT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepDynamics, 4, hits), 1u);
    EXPECT_EQ(hits[0].shape, top);
    EXPECT_NEAR(hits[0].t, 0.3f, kTol);
    ASSERT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepDynamics | kSweepAllHits, 4, hits), 3u);
    const Shape* order[] = {top, middleShape, bottom};
    const float ts[] = {0.3f, 0.6f, 0.9f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hits[i].shape, order[i]) << i;
        EXPECT_NEAR(hits[i].t, ts[i], kTol) << i;
    }
    ASSERT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepAllHits, 1, hits), 1u)
        << "the nearest static one kept";
    EXPECT_EQ(hits[0].shape, top);
    ASSERT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepDynamics | kSweepAllHits, 2, hits, ~(1u << 2)),
              2u);
    EXPECT_EQ(hits[0].shape, middleShape);
    EXPECT_EQ(hits[1].shape, bottom);
    EXPECT_EQ(scene->linearSphereSweep(ball, down, kSweepDynamics | kSweepAllHits, 4, hits), 1u);
    EXPECT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepDynamics, 4, hits, 0), 0u);
    EXPECT_EQ(scene->linearSphereSweep(ball, down, kSweepStatics | kSweepDynamics, 0, hits), 0u);

    // A capsule leaning in x, its lower end leading: that end's ball meets the top box's face (y = 6.5).
    const Capsule lying{{39.5f, 9.0f, 0.0f}, {40.5f, 9.5f, 0.0f}, 0.25f};
    ASSERT_EQ(scene->linearCapsuleSweep(lying, down, kSweepStatics, 1, hits), 1u);
    EXPECT_EQ(hits[0].shape, top);
    EXPECT_NEAR(hits[0].t, (9.0f - 0.25f - 6.5f) / 10.0f, kTol);
    ExpectVec(hits[0].point, {39.5f, 6.5f, 0.0f});
}

// A capsule of length 1 and radius 0.05 leaning from (0, 0.65, 0) down to (0.6, -0.15, 0) into a floor whose top is
// y = 0. Swept, its ball meets the floor after 0.75 of the path, at x = 0.45, and the path's end lies 0.8 * 0.25 below
// it; plain, the deepest point is the lower end at x = 0.6, 0.2 below.
TEST_F(Sweeps, ASweptCapsuleTouchesWhereItsBallFirstMeetsTheFloor)
{
    struct Row
    {
        const char* name;
        uint32_t capsuleFlags;
        float pointX;
        float tolerance;
    };
    const Row rows[] = {
        {"swept", kCapsuleSweptShape, 0.45f, 1e-3f},
        {"plain", 0, 0.6f, 0.03f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Scene* own = MakeScene();
        ASSERT_NE(own, nullptr);
        own->setActorGroupPairFlags(0, 0, kNotifyOnTouch);
        BoxShapeDesc floorDesc;
        floorDesc.dimensions = {5.0f, 1.0f, 5.0f};
        ASSERT_NE(OneShapeActor(*own, floorDesc, At(0.0f, -1.0f, 0.0f)), nullptr);

        CapsuleShapeDesc leaning;
        leaning.radius = 0.05f;
        leaning.height = 1.0f;
        leaning.capsuleFlags = row.capsuleFlags;
        // Local +y (the path's direction) along (0.6, -0.8, 0): a turn about z.
        Pose pose = At(0.3f, 0.25f, 0.0f);
        pose.M.m[0][0] = -0.8f;
        pose.M.m[0][1] = 0.6f;
        pose.M.m[1][0] = -0.6f;
        pose.M.m[1][1] = -0.8f;
        BodyDesc body;
        body.mass = 1.0f;
        Actor* made = OneShapeActor(*own, leaning, pose, &body);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getShapes()[0]->isCapsule()->getCapsuleFlags(), row.capsuleFlags);

        reports.contacts.clear();
        Step(*own, 1.0f / 60.0f);
        ASSERT_EQ(reports.contacts.size(), 1u);
        const ContactEvent& contact = reports.contacts[0];
        ASSERT_EQ(contact.points.size(), row.capsuleFlags != 0 ? 1u : contact.points.size());
        ASSERT_FALSE(contact.points.empty());
        float deepest = 0.0f, x = 0.0f;
        for (const ContactPoint& point : contact.points)
            if (point.separation < deepest)
            {
                deepest = point.separation;
                x = point.position.x;
            }
        EXPECT_NEAR(x, row.pointX, row.tolerance);
        EXPECT_NEAR(deepest, -0.2f, 0.01f);
        ASSERT_FALSE(contact.patches.empty());
        EXPECT_NEAR(contact.patches[0].normal.y, -1.0f, 1e-3f) << "from the capsule to the floor";
        sdk->releaseScene(*own);
    }
}

TEST(CapsuleShapeDescTest, UnknownCapsuleFlagsAreRefusedByName)
{
    CapsuleShapeDesc desc;
    const char* field = nullptr;
    desc.capsuleFlags = kCapsuleSweptShape;
    EXPECT_TRUE(desc.IsValid(&field));
    desc.capsuleFlags = 2;
    EXPECT_FALSE(desc.IsValid(&field));
    EXPECT_STREQ(field, "CapsuleShapeDesc.capsuleFlags");
}
} // namespace
} // namespace physkit::test
