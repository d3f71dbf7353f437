// MaterialTests: friction and restitution combined per pair of shapes, the bounce threshold, the material table.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <algorithm>

namespace physkit::test
{
namespace
{
constexpr float kDt = 1.0f / 60.0f;
// Has to equal the size of the gravity that MakeScene sets, because the expected sliding distance
// is computed from it.
constexpr float kG = 9.81f;

class Materials : public PhysicsTest
{
protected:
    // Hands back the index instead of the pointer, since shape descs refer to a material by index.
    // Static and dynamic friction get the same value, so a pair has one coefficient whether it
    // sticks or slides. If creation fails, the test is marked as failed and index 0, the default
    // material, lets it run on.
    uint16_t Make(float friction, float restitution, int32_t frictionMode, int32_t restitutionMode)
    {
        MaterialDesc desc;
        desc.dynamicFriction = friction;
        desc.staticFriction = friction;
        desc.restitution = restitution;
        desc.frictionCombineMode = frictionMode;
        desc.restitutionCombineMode = restitutionMode;
        Material* material = scene->createMaterial(desc);
        EXPECT_NE(material, nullptr);
        return material != nullptr ? material->getMaterialIndex() : 0;
    }
};

// One pairing of combine modes, with the coefficient that a floor of 0.2 and a box of 0.6 should
// end up with.
struct FrictionCase
{
    const char* name;
    int32_t floorMode;
    int32_t boxMode;
    float combined;
};

TEST_F(Materials, SlidingDistanceFollowsTheCombinedFriction)
{
    // 0.2 on the floor and 0.6 on the box; the larger mode of the two decides.
    const FrictionCase cases[] = {
        {"average", kCombineAverage, kCombineAverage, 0.4f},
        {"minimum", kCombineMin, kCombineAverage, 0.2f},
        {"multiply", kCombineAverage, kCombineMultiply, 0.12f},
        {"maximum", kCombineMax, kCombineMin, 0.6f},
    };
    // Fast enough that the step's own share of the distance stays small.
    const float speed = 5.0f;
    // The expected values are (0.2 + 0.6) / 2 = 0.4, min 0.2, 0.2 * 0.6 = 0.12 and max 0.6. The
    // last three rows give the two materials different modes, so they check which mode wins as
    // well as the arithmetic.
    for (const FrictionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint16_t floorMaterial = Make(0.2f, 0.0f, c.floorMode, kCombineAverage);
        const uint16_t boxMaterial = Make(0.6f, 0.0f, c.boxMode, kCombineAverage);
        Actor* floor = StaticBox({0, -1.0f, 0}, {40.0f, 1.0f, 40.0f}, 0, floorMaterial);
        Actor* box = DynamicBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, boxMaterial);
        box->setAngularDamping(0.0f);
        Step(kDt, 5);  // settle onto the floor
        // Read after settling, so that any shift while landing is not counted as sliding.
        const float startX = box->getGlobalPosition().x;
        box->setLinearVelocity({speed, 0, 0});
        // 480 steps are 8 s. The slipperiest row needs the longest to stop, 5 / (0.12 * 9.81) =
        // about 4.2 s.
        Step(kDt, 480);
        EXPECT_LT(std::fabs(box->getLinearVelocity().x), 0.01f) << "has stopped";
        // Friction takes away the kinetic energy over the distance v^2 / (2 * mu * g). For mu =
        // 0.4 that is 25 / 7.848 = about 3.19 m, and for 0.12 about 10.6 m, well inside the
        // floor's 40 m half extent.
        const float expected = speed * speed / (2.0f * c.combined * kG);
        EXPECT_NEAR(box->getGlobalPosition().x - startX, expected, 0.05f * expected);
        // The next row builds its floor and box in the same places, so these must go first. Actors
        // are released before the materials that their shapes name by index.
        scene->releaseActor(*box);
        scene->releaseActor(*floor);
        scene->releaseMaterial(*scene->getMaterialFromIndex(boxMaterial));
        scene->releaseMaterial(*scene->getMaterialFromIndex(floorMaterial));
    }
}

// The highest point of the sphere's bottom after its first bounce, stepped finely so that the impact step's own
// error stays small.
float BounceHeight(Scene& scene, Actor& ball, float radius)
{
    const float dt = 1.0f / 240.0f;
    bool bounced = false;
    float highest = -1.0f;
    // A ball at rest starts with 0 here, so a bounce can't be seen before the ball has been
    // falling for a step.
    float previousVelocity = ball.getLinearVelocity().y;
    for (int i = 0; i < 960; ++i)
    {
        scene.simulate(dt);
        scene.fetchResults();
        const float velocity = ball.getLinearVelocity().y;
        // A bounce is a change from falling to rising between two successive steps. A ball that
        // merely comes to rest, with velocity 0, does not count.
        if (!bounced && previousVelocity < 0.0f && velocity > 0.0f)
            bounced = true;
        if (bounced)
        {
            // Subtracting the radius turns the centre's height into that of the lowest point. This
            // equals the gap to the floor only because the callers' floors have their top at y =
            // 0.
            highest = std::max(highest, ball.getGlobalPosition().y - radius);
            // Falling again means the peak has passed; stopping here keeps later bounces out. The
            // loop otherwise ends after 960 steps, 4 s.
            if (velocity < 0.0f)
                break;
        }
        previousVelocity = velocity;
    }
    // Without a bounce the result is 0 and not the starting value -1, so it reads as no height
    // gained.
    return bounced ? highest : 0.0f;
}

TEST_F(Materials, ASphereBouncesToTheSquareOfTheCombinedRestitution)
{
    struct BounceCase
    {
        const char* name;
        int32_t mode;
        float combined;
    };
    // The materials hold 0.8 and 0.4. Average gives 0.6; in the second row the floor's maximum
    // mode outranks the ball's average mode and gives 0.8.
    const BounceCase cases[] = {{"average", kCombineAverage, 0.6f}, {"maximum", kCombineMax, 0.8f}};
    const float h = 2.0f;
    const float radius = 0.25f;
    for (const BounceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint16_t floorMaterial = Make(0.5f, 0.8f, c.mode, c.mode);
        const uint16_t ballMaterial = Make(0.5f, 0.4f, kCombineAverage, kCombineAverage);
        Actor* floor = StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f}, 0, floorMaterial);
        SphereShapeDesc sphere;
        sphere.radius = radius;
        sphere.materialIndex = ballMaterial;
        // The radius is added so that the bottom of the sphere, not its centre, falls the height
        // h.
        Actor* ball = Dynamic({0, h + radius, 0}, sphere);
        const float height = BounceHeight(*scene, *ball, radius);
        // The rebound speed is e times the impact speed and height grows with the square of speed,
        // so the peak is e^2 * h: 0.36 * 2 = 0.72 m and 0.64 * 2 = 1.28 m.
        const float expected = c.combined * c.combined * h;
        EXPECT_NEAR(height, expected, 0.05f * expected);
        scene->releaseActor(*ball);
        scene->releaseActor(*floor);
    }
}

TEST_F(Materials, NoBounceBelowTheBounceThreshold)
{
    // With a restitution of 1 the ball would come back to nearly its full drop height, so staying
    // on the floor can be put down to the threshold.
    const uint16_t bouncy = Make(0.5f, 1.0f, kCombineMax, kCombineMax);
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f}, 0, bouncy);
    SphereShapeDesc sphere;
    sphere.radius = 0.25f;
    sphere.materialIndex = bouncy;
    // From 0.1 m it lands at 1.4 m/s, below the default threshold of 2 m/s.
    Actor* ball = Dynamic({0, 0.35f, 0}, sphere);
    // Tracked only once the ball has landed, because it starts 0.1 m up and would break the 0.01 m
    // limit while still falling.
    float highestAfterLanding = 0.0f;
    bool landed = false;
    for (int i = 0; i < 120; ++i)
    {
        Step(kDt);
        if (ball->getGlobalPosition().y < 0.26f)
            landed = true;
        if (landed)
            highestAfterLanding = std::max(highestAfterLanding, ball->getGlobalPosition().y - 0.25f);
    }
    // If the ball never landed, the height would still be 0 and the next check would pass without
    // testing anything.
    ASSERT_TRUE(landed);
    EXPECT_LT(highestAfterLanding, 0.01f);

    // With the threshold lowered to 1 m/s the same drop bounces.
    sdk->setParameter(kParamBounceThreshold, -1.0f);
    ball->setGlobalPosition({0, 0.35f, 0});
    ball->setLinearVelocity({0, 0, 0});
    // Landing at 1.4 m/s is now above the threshold. Half of the 0.1 m drop is enough to tell a
    // bounce from resting.
    EXPECT_GT(BounceHeight(*scene, *ball, 0.25f), 0.05f);
}

TEST_F(Materials, IndicesAreReusedAndTheDefaultStays)
{
    // A new scene already holds the default material at index 0, which is why the first two
    // created here get 1 and 2.
    EXPECT_EQ(scene->getNbMaterials(), 1u);
    const uint16_t first = Make(0.1f, 0.0f, 0, 0);
    const uint16_t second = Make(0.2f, 0.0f, 0, 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    scene->releaseMaterial(*scene->getMaterialFromIndex(first));
    EXPECT_EQ(scene->getMaterialFromIndex(first), nullptr);
    // The freed index 1 is given out again before a new index 3 would be.
    EXPECT_EQ(Make(0.3f, 0.0f, 0, 0), first);
    // Releasing the default must be refused: it stays in the table and the attempt is reported.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr);
    EXPECT_TRUE(ErrorMentions("releaseMaterial"));

    MaterialDesc saved;
    scene->getMaterialFromIndex(second)->saveToDesc(saved);
    EXPECT_FLOAT_EQ(saved.dynamicFriction, 0.2f);
    // Starting from the valid saved desc leaves restitution as the only value that can cause the
    // refusal.
    MaterialDesc bad = saved;
    bad.restitution = 1.5f;
    EXPECT_FALSE(scene->getMaterialFromIndex(second)->loadFromDesc(bad));
    EXPECT_TRUE(ErrorMentions("MaterialDesc.restitution"));
    // Reads the material back to show that a refused load changes nothing: restitution is still 0,
    // not 1.5.
    scene->getMaterialFromIndex(second)->saveToDesc(saved);
    EXPECT_FLOAT_EQ(saved.restitution, 0.0f);
}
} // namespace
} // namespace physkit::test
