// ActorTests: force modes, frozen axes, kinematic moves, mass from shapes, live shapes.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>

namespace physkit::test
{
namespace
{
constexpr float kDt = 1.0f / 50.0f;

class Actors : public PhysicsTest
{
};

TEST_F(Actors, ForceModesChangeVelocityAsDocumented)
{
    struct ModeCase
    {
        const char* name;
        ForceMode mode;
        float scale;  // velocity change per unit of the vector, for mass 2 over one step
    };
    const float mass = 2.0f;
    // For the push's x of 3 the four cases expect 0.03, 1.5, 3 and 0.06 m/s.
    const ModeCase cases[] = {
        {"force", kForce, kDt / mass},
        {"impulse", kImpulse, 1.0f / mass},
        {"velocity change", kVelocityChange, 1.0f},
        {"acceleration", kAcceleration, kDt},
    };
    const Vec3 push{3.0f, -1.0f, 0.5f};
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SphereShapeDesc sphere;
        Actor* ball = Dynamic({0, 10, 0}, sphere, mass);
        // Gravity would add to the y velocity, and angular damping would shrink the spin compared
        // below.
        ball->raiseBodyFlag(kBodyDisableGravity);
        ball->setAngularDamping(0.0f);
        ball->addForce(push, c.mode);
        Step(kDt);
        EXPECT_NEAR(ball->getLinearVelocity().x, push.x * c.scale, 1e-5f);
        EXPECT_NEAR(ball->getLinearVelocity().y, push.y * c.scale, 1e-5f);
        EXPECT_NEAR(ball->getLinearVelocity().z, push.z * c.scale, 1e-5f);
        // Torques the same way, through the inertia 0.4 m r^2 = 0.8 (velocity change needs none).
        ball->addTorque({0.0f, 0.0f, 1.0f}, c.mode);
        Step(kDt);
        // The scales of force and impulse already hold 1 / mass, so mass / 0.8 swaps the mass for
        // the inertia: an impulse gives 0.5 x 2.5 = 1.25 rad/s.
        const float inertiaScale = c.mode == kVelocityChange || c.mode == kAcceleration ? 1.0f : mass / 0.8f;
        EXPECT_NEAR(ball->getAngularVelocity().z, c.scale * inertiaScale, 1e-4f);
        // Every case starts at the same place, so the old ball must go before the next one is made
        // there.
        scene->releaseActor(*ball);
    }
}

TEST_F(Actors, AngularSpeedIsCappedByParameterSevenOrTheBodysOwnLimit)
{
    SphereShapeDesc sphere;
    Actor* ball = Dynamic({0, 10, 0}, sphere);
    ball->raiseBodyFlag(kBodyDisableGravity);
    ball->setAngularDamping(0.0f);
    ball->setAngularVelocity({0.0f, 30.0f, 40.0f});  // 50 rad/s
    Step(kDt);
    const Vec3 spin = ball->getAngularVelocity();
    EXPECT_NEAR(Length(spin), 7.0f, 1e-4f);
    // The ratio 30 / 40 = 0.75 survives only if the cap scales the whole vector instead of
    // clamping each component.
    EXPECT_NEAR(spin.y / spin.z, 0.75f, 1e-5f) << "the axis stays";
    // The body's own limit is set below the 7 already reached, so the next step has to slow the
    // ball further.
    ball->setMaxAngularVelocity(2.0f);
    Step(kDt);
    EXPECT_NEAR(Length(ball->getAngularVelocity()), 2.0f, 1e-4f);
}

TEST_F(Actors, LocalForcesTurnWithTheActorAndFrozenAxesHold)
{
    SphereShapeDesc sphere;
    Actor* ball = Dynamic({0, 10, 0}, sphere, 1.0f);
    // A quarter turn about Y: local +X is world -Z.
    ball->setGlobalOrientationQuat({0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)});
    // Gravity stays on here, so an unchanged height shows that the frozen axis holds.
    ball->raiseBodyFlag(kBodyFrozenPosY);
    ball->addLocalForce({1.0f, 0.0f, 0.0f}, kVelocityChange);
    Step(kDt, 10);
    EXPECT_NEAR(ball->getLinearVelocity().z, -1.0f, 1e-5f);
    EXPECT_NEAR(ball->getLinearVelocity().x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(ball->getGlobalPosition().y, 10.0f) << "frozen against gravity";
    // Ten steps at 1 m/s along -Z cover 0.2 m.
    EXPECT_NEAR(ball->getGlobalPosition().z, -10.0f * kDt, 1e-4f);
}

TEST_F(Actors, AKinematicActorReachesItsTargetAndPushesWhatIsInTheWay)
{
    StaticBox({0, -1.0f, 0}, {20.0f, 1.0f, 20.0f});
    BoxShapeDesc paddle;
    paddle.dimensions = {0.5f, 0.5f, 0.5f};
    BodyDesc body;
    body.mass = 1.0f;
    body.flags |= kBodyKinematic;
    Actor* pusher = Body({&paddle}, body, At(-2.0f, 0.5f, 0));
    ASSERT_NE(pusher, nullptr);
    ASSERT_TRUE(pusher->isKinematic());
    // The paddle's front face starts at x = -1.5 and the box's near face at -0.5, so the paddle
    // moves 1 m, half its path, before it touches.
    Actor* box = DynamicBox({0.0f, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    for (int i = 1; i <= 50; ++i)
    {
        // Steps of 0.04 m in 0.02 s end at x = 0 on step 50.
        const float x = -2.0f + 0.04f * i;  // 2 m/s
        pusher->moveGlobalPosition({x, 0.5f, 0});
        Step(kDt);
        ASSERT_FLOAT_EQ(pusher->getGlobalPosition().x, x);
        ASSERT_NEAR(pusher->getLinearVelocity().x, 2.0f, 1e-3f);
    }
    // Touching boxes have centres 0.5 + 0.5 = 1 m apart; 0.95 leaves room for a slight overlap.
    EXPECT_GT(box->getGlobalPosition().x, pusher->getGlobalPosition().x + 0.95f) << "pushed ahead of the paddle";
    EXPECT_GT(box->getGlobalPosition().x, 0.9f);
    box->addForce({1, 0, 0});
    // Emptied after the push on the dynamic box, so the message checked next can only come from
    // the kinematic one.
    errors.errors.clear();
    pusher->addForce({1, 0, 0});
    EXPECT_TRUE(ErrorMentions("addForce: the actor is not dynamic"));
    // This step has no new moveGlobalPosition call, so the velocity of the last move must not
    // carry over.
    Step(kDt);
    EXPECT_FLOAT_EQ(pusher->getLinearVelocity().x, 0.0f) << "no target, no motion";
}

TEST_F(Actors, WithoutMassiveShapesTheMassFallsBackToUnitInertia)
{
    SphereShapeDesc sensor;
    sensor.shapeFlags = kShapeTriggerEnable;
    // Both shapes sit off the actor's origin, so if either were given mass the centre of mass
    // would leave 0 in x or y.
    sensor.localPose = At(2.0f, 0, 0);
    BoxShapeDesc ghost;
    ghost.shapeFlags = kShapeMassless;
    ghost.localPose = At(0, 3.0f, 0);
    BodyDesc body;
    body.mass = 5.0f;
    Actor* actor = Body({&sensor, &ghost}, body, Pose{});
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->updateMassFromShapes(0.0f, 5.0f));
    EXPECT_FLOAT_EQ(actor->getMass(), 5.0f);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().y, 0.0f);
    const Vec3 inertia = actor->getMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(inertia.x, 1.0f);
    EXPECT_FLOAT_EQ(inertia.y, 1.0f);
    EXPECT_FLOAT_EQ(inertia.z, 1.0f);
}

TEST_F(Actors, LiveShapesChangeSizeAndComeAndGo)
{
    StaticBox({0, -1.0f, 0}, {5.0f, 1.0f, 5.0f});
    Actor* box = DynamicBox({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    // One second lets the box come to rest before its shape is changed.
    Step(1.0f / 60.0f, 60);
    BoxShape* shape = box->getShapes()[0]->isBox();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(box->getShapes()[0]->isSphere(), nullptr);
    // The actor's origin stays at about 0.5 while the half height grows to 1, so the box starts
    // about 0.5 m deep in the ground and has to be pushed out.
    shape->setDimensions({0.5f, 1.0f, 0.5f});
    EXPECT_FLOAT_EQ(shape->getDimensions().y, 1.0f);
    Step(1.0f / 60.0f, 120);
    EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.02f) << "stands on its taller box";
    Bounds3 bounds;
    shape->getWorldBounds(bounds);
    EXPECT_NEAR(bounds.min.y, 0.0f, 0.02f);
    EXPECT_NEAR(bounds.max.y, 2.0f, 0.02f);
    EXPECT_NEAR(bounds.max.x - bounds.min.x, 1.0f, 0.01f);

    // A capsule leg added below: it now stands on the leg's lower hemisphere.
    CapsuleShapeDesc leg;
    leg.radius = 0.2f;
    leg.height = 1.0f;
    // The leg's lowest point is 1.7 + 0.5 + 0.2 = 2.4 below the actor's origin, well under the
    // box's bottom at 1.
    leg.localPose = At(0, -1.7f, 0);
    Shape* added = box->createShape(leg);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(box->getNbShapes(), 2u);
    // The huge inertia keeps the body from toppling while it balances on one rounded foot.
    box->setMassSpaceInertiaTensor({1e6f, 1e6f, 1e6f});
    Step(1.0f / 60.0f, 120);
    EXPECT_NEAR(box->getGlobalPosition().y, 1.7f + 0.5f + 0.2f, 0.02f);
    // Half the new height is 0.3, so the expected rest height drops from 2.4 to 2.2.
    added->isCapsule()->setHeight(0.6f);
    Step(1.0f / 60.0f, 120);
    EXPECT_NEAR(box->getGlobalPosition().y, 1.7f + 0.3f + 0.2f, 0.02f);
    box->releaseShape(*added);
    Step(1.0f / 60.0f, 120);
    // Without the leg the body must come down onto the box again, whose half height is still 1.
    EXPECT_NEAR(box->getGlobalPosition().y, 1.0f, 0.02f);
}
} // namespace
} // namespace physkit::test
