// SimulationTests: the integrator, resting contact, thin and zero-size boxes, sleep and wake, CCD.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include "kits/physics/CcdSkeleton.h"

#include <cmath>

namespace physkit::test
{
namespace
{
// Steps small scenes through the physics engine and compares where bodies end up with values
// worked out by hand. Each test builds its bodies through the fixture's helpers, advances the
// scene by calls to Step and then reads pose, velocity or sleep state. The Simulation tests cover
// falling, resting contact and the rules for sleeping and waking. The Ccd tests share one shot at
// a thin wall and vary only the skeleton and the global switch, so the outcome shows what those
// two do.
constexpr float kDt = 1.0f / 60.0f;

class Simulation : public PhysicsTest
{
};

TEST_F(Simulation, FreeFallFollowsTheDocumentedIntegrator)
{
    const float y0 = 3.0f;
    const float g = -9.81f;
    SphereShapeDesc sphere;
    sphere.radius = 0.25f;
    Actor* ball = Dynamic({1.0f, y0, -2.0f}, sphere);
    ASSERT_NE(ball, nullptr);
    for (int n = 1; n <= 40; ++n)
    {
        Step(kDt);
        // Velocity is updated before position, so step k moves the ball by g * kDt^2 * k and n
        // steps sum to n(n + 1) / 2 of them. After two steps that is 3 g kDt^2; updating position
        // first would give 1. Double arithmetic keeps rounding in the expected value well below
        // the 1e-5 tolerance.
        const double expected = y0 + double(g) * kDt * kDt * n * (n + 1) / 2.0;
        ASSERT_NEAR(ball->getGlobalPosition().y, expected, 1e-5) << "after step " << n;
        ASSERT_NEAR(ball->getLinearVelocity().y, double(g) * kDt * n, 1e-5);
    }
    EXPECT_FLOAT_EQ(ball->getGlobalPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(ball->getGlobalPosition().z, -2.0f);
}

TEST_F(Simulation, FixedTimingStepsWholeStepsFromAnAccumulator)
{
    scene->setTiming(1.0f / 60.0f, 4, kTimestepFixed);
    SphereShapeDesc sphere;
    Actor* ball = Dynamic({0, 0, 0}, sphere);
    const float g = -9.81f;
    const float h = 1.0f / 60.0f;
    Step(1.0f / 120.0f);  // half a step: nothing moves yet
    EXPECT_EQ(ball->getGlobalPosition().y, 0.0f);
    Step(1.0f / 120.0f);  // one whole step
    EXPECT_NEAR(ball->getGlobalPosition().y, g * h * h, 1e-7f);
    Step(1.0f / 30.0f);  // two more
    // Three steps have now run in total, and 1 + 2 + 3 = 6.
    EXPECT_NEAR(ball->getGlobalPosition().y, g * h * h * 6.0f, 1e-6f);
    Step(1.0f);  // at most four per call
    // One second holds 60 steps, but the cap of 4 brings the total to 7, and 7 * 8 / 2 = 28.
    EXPECT_NEAR(ball->getGlobalPosition().y, g * h * h * 28.0f, 1e-5f);
}

TEST_F(Simulation, ABoxComesToRestOnAStaticBoxAndSleeps)
{
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});  // top at y = 0
    Actor* box = DynamicBox({0.3f, 1.5f, -0.2f}, {0.5f, 0.5f, 0.5f});
    ASSERT_NE(box, nullptr);
    // 1 m of fall takes 0.45 s; settling, then the sleep delay, well within 2 s.
    float asleepAt = -1.0f;
    for (int i = 0; i < 180 && asleepAt < 0.0f; ++i)
    {
        Step(kDt);
        if (box->isSleeping())
            asleepAt = (i + 1) * kDt;
    }
    EXPECT_GT(asleepAt, 0.45f + kSleepDelaySeconds);
    EXPECT_LT(asleepAt, 0.45f + kSleepDelaySeconds + 1.0f) << "never slept";
    // The floor's top is at 0 and the box's half height is 0.5, so this also bounds how far it may
    // sink in or hover.
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().x, 0.3f, 0.01f);
    EXPECT_NEAR(box->getGlobalPosition().z, -0.2f, 0.01f);
}

TEST_F(Simulation, AThinStaticBoxHoldsABoxDroppedFromTenMetres)
{
    StaticBox({0, 0, 0}, {4.0f, 0.01f, 4.0f});  // 0.02 thick
    Actor* box = DynamicBox({0, 10.5f, 0}, {0.5f, 0.5f, 0.5f});
    // The box lands at about 14 m/s, which is 0.23 m per step against a slab 0.02 thick. Its lower
    // face can therefore be well past the slab when contact is first found, and it must still be
    // pushed back up. Four seconds cover the 1.4 s fall and the settling.
    Step(kDt, 240);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.51f, 0.02f);
}

TEST_F(Simulation, AZeroSizeBoxStaysFinite)
{
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    Actor* point = DynamicBox({0, 0.5f, 0}, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(point, nullptr);
    Actor* flat = DynamicBox({2.0f, 0.5f, 0}, {0.5f, 0.0f, 0.5f});
    ASSERT_NE(flat, nullptr);
    Step(kDt, 120);
    for (Actor* actor : {point, flat})
    {
        EXPECT_TRUE(IsFinite(actor->getGlobalPose()));
        EXPECT_TRUE(IsFinite(actor->getLinearVelocity()));
        EXPECT_TRUE(IsFinite(actor->getAngularVelocity()));
        // Zero extents are where an inertia computed from the box's size could degenerate, so the
        // tensor is checked as well as the motion.
        EXPECT_TRUE(IsFinite(actor->getMassSpaceInertiaTensor()));
    }
    // The flat box has no volume but an exact face: it lands on the floor.
    EXPECT_NEAR(flat->getGlobalPosition().y, 0.0f, 0.02f);
}

TEST_F(Simulation, AWokenBodyStaysAwakeForItsWakeCounter)
{
    // The parameter is a squared speed; 1 m/s squared happens to be 1 as well.
    sdk->setParameter(kParamSleepLinearVelocitySq, 1.0f);  // everything below 1 m/s may sleep
    SphereShapeDesc sphere;
    Actor* ball = Dynamic({0, 0, 0}, sphere);
    // Without gravity the ball never gains speed and stays under the sleep threshold throughout,
    // so after wakeUp only the wake counter can hold it awake.
    ball->raiseBodyFlag(kBodyDisableGravity);
    Step(kDt, 60);
    ASSERT_TRUE(ball->isSleeping());
    ball->wakeUp(2.0f);
    EXPECT_FALSE(ball->isSleeping());
    int awakeSteps = 0;
    // The cap of 600 steps, 10 s, ends the loop if the ball never sleeps; the upper bound below
    // then fails.
    while (!ball->isSleeping() && awakeSteps < 600)
    {
        Step(kDt);
        ++awakeSteps;
    }
    EXPECT_GE(awakeSteps * kDt, 2.0f);
    EXPECT_LE(awakeSteps * kDt, 2.0f + kSleepDelaySeconds + 0.1f);
}

TEST_F(Simulation, MovingOrChangingGravityOfASleepingBodyWakesIt)
{
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    Actor* box = DynamicBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    Step(kDt, 120);
    ASSERT_TRUE(box->isSleeping());

    box->setGlobalPosition({0, 2.0f, 0});
    EXPECT_FALSE(box->isSleeping());
    Step(kDt, 10);
    EXPECT_LT(box->getGlobalPosition().y, 2.0f) << "the woken body falls";
    Step(kDt, 150);
    ASSERT_TRUE(box->isSleeping());

    box->raiseBodyFlag(kBodyDisableGravity);
    EXPECT_FALSE(box->isSleeping());
    EXPECT_GE(box->getWakeCounter(), kDefaultWakeCounter);
    Step(kDt, 150);
    ASSERT_TRUE(box->isSleeping());
    // Both directions of the gravity change must wake the body: one left asleep when gravity
    // returns would hang in place if nothing were under it.
    box->clearBodyFlag(kBodyDisableGravity);
    EXPECT_FALSE(box->isSleeping());
}

// Fixture for continuous collision tests. At 200 m/s the ball moves 3.33 m per step, so its steps
// end at x = 3.33 and 6.67 and none of them overlaps the wall between 4.95 and 5.05. Only a check
// along the path can stop it.
class Ccd : public PhysicsTest
{
protected:
    CcdSkeleton* Skeleton(const float* points, uint32_t pointCount, const uint32_t* triangles, uint32_t triangleCount)
    {
        CcdSkeletonDesc desc;
        desc.numVertices = pointCount;
        desc.numTriangles = triangleCount;
        desc.points = points;
        desc.triangles = triangles;
        return sdk->createCCDSkeleton(desc);
    }

    // A sphere of radius 0.05 at 200 m/s towards a static wall 0.1 thick at x = 5.
    Actor* Shoot(CcdSkeleton* skeleton)
    {
        StaticBox({5.0f, 0, 0}, {0.05f, 2.0f, 2.0f});
        SphereShapeDesc sphere;
        sphere.radius = 0.05f;
        sphere.ccdSkeleton = skeleton;
        Actor* ball = Dynamic({0, 0, 0}, sphere);
        ball->raiseBodyFlag(kBodyDisableGravity);
        ball->setLinearVelocity({200.0f, 0, 0});
        return ball;
    }
};

TEST_F(Ccd, AFastSphereTunnelsWithoutASkeletonAndStopsWithOne)
{
    sdk->setParameter(kParamContinuousCollision, 1.0f);
    Actor* ball = Shoot(nullptr);
    Step(kDt, 10);
    EXPECT_GT(ball->getGlobalPosition().x, 6.0f) << "passed through";

    // Only the ball goes; the wall stays, and the second Shoot puts an identical one in the same
    // place.
    scene->releaseActor(*ball);
    // The collider's sphere skeleton: six points at half the radius.
    const float r = 0.5f * 0.05f;
    const float points[] = {0, -r, 0, -r, 0, 0, 0, 0, -r, r, 0, 0, 0, 0, r, 0, r, 0};
    // Points 0 and 5 are the poles on y and 1 to 4 the ring between them: four triangles fan out
    // from each pole and close an octahedron.
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};
    CcdSkeleton* skeleton = Skeleton(points, 6, triangles, 8);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_FLOAT_EQ(skeleton->sweepRadius(), r);
    Actor* stopped = Shoot(skeleton);
    Step(kDt, 10);
    EXPECT_LT(stopped->getGlobalPosition().x, 4.95f) << "stopped at the wall";
    EXPECT_EQ(skeleton->referenceCount(), 1u);
    sdk->releaseCCDSkeleton(*skeleton);  // refused: a shape carries it
    EXPECT_TRUE(ErrorMentions("releaseCCDSkeleton"));
    // Detaching drops the last reference, so the same release call that was refused above now
    // succeeds.
    stopped->getShapes()[0]->setCCDSkeleton(nullptr);
    sdk->releaseCCDSkeleton(*skeleton);
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 0u);
}

TEST_F(Ccd, ASkeletonDoesNothingWhileContinuousCollisionIsOff)
{
    // The continuous collision parameter is not set here, so the test relies on it being off by
    // default.
    const float points[] = {0.02f, 0, 0, -0.02f, 0, 0, 0, 0.02f, 0};
    const uint32_t triangle[] = {0, 1, 2};
    CcdSkeleton* skeleton = Skeleton(points, 3, triangle, 1);
    ASSERT_NE(skeleton, nullptr);
    Actor* ball = Shoot(skeleton);
    Step(kDt, 10);
    EXPECT_GT(ball->getGlobalPosition().x, 6.0f);
}
} // namespace
} // namespace physkit::test
