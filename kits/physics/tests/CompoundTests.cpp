// CompoundTests: one body of several children: its pose apart from its centre of mass, per-child mass, groups.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <cstring>

namespace physkit::test
{
namespace
{
constexpr float kDt = 1.0f / 60.0f;

Pose Turned(float angleY, Vec3 position)
{
    Pose pose;
    const float c = std::cos(angleY), s = std::sin(angleY);
    pose.M.m[0][0] = c;
    pose.M.m[0][2] = s;
    pose.M.m[2][0] = -s;
    pose.M.m[2][2] = c;
    pose.t = position;
    return pose;
}

// Two solid boxes offset from the origin (materials 0 and a second one), and a trigger sphere child.
class Compound : public PhysicsTest
{
protected:
    Actor* Build(uint16_t groupA = 0, uint16_t groupB = 0)
    {
        MaterialDesc rubber;
        rubber.dynamicFriction = 0.9f;
        rubber.staticFriction = 0.9f;
        Material* second = scene->createMaterial(rubber);
        a.dimensions = {0.5f, 0.25f, 0.5f};
        a.localPose = At(1.0f, 0.0f, 0.0f);
        a.group = groupA;
        b.dimensions = {0.25f, 0.25f, 0.25f};  // a quarter of a's volume
        b.localPose = At(-1.0f, 0.0f, 0.5f);
        b.group = groupB;
        b.materialIndex = second->getMaterialIndex();
        trigger.radius = 3.0f;  // large: would dominate mass and inertia if it counted
        trigger.localPose = At(0.0f, 4.0f, 0.0f);
        trigger.shapeFlags = kShapeTriggerEnable;
        BodyDesc body;
        body.mass = 2.0f;
        return Body({&a, &b, &trigger}, body, Turned(0.7f, {3.0f, 5.0f, -1.0f}));
    }

    BoxShapeDesc a;
    BoxShapeDesc b;
    SphereShapeDesc trigger;
};

TEST_F(Compound, CentreOfMassComesFromTheSolidChildrenOnly)
{
    Actor* actor = Build();
    ASSERT_NE(actor, nullptr);
    // Volumes 0.5 and 0.125: the centre is their weighted mean, the trigger adds nothing.
    const float wa = 0.5f / 0.625f, wb = 0.125f / 0.625f;
    const Vec3 centre = a.localPose.t * wa + b.localPose.t * wb;
    EXPECT_NEAR(actor->getCMassLocalPosition().x, centre.x, 1e-5f);
    EXPECT_NEAR(actor->getCMassLocalPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(actor->getCMassLocalPosition().z, centre.z, 1e-5f);
    EXPECT_FLOAT_EQ(actor->getMass(), 2.0f);

    // The same body without the trigger child has the same inertia.
    const Vec3 withTrigger = actor->getMassSpaceInertiaTensor();
    Shape* triggerShape = actor->getShapes()[2];
    ASSERT_TRUE(triggerShape->isTrigger());
    actor->releaseShape(*triggerShape);
    ASSERT_TRUE(actor->updateMassFromShapes(0.0f, 2.0f));
    const Vec3 without = actor->getMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(withTrigger.x, without.x);
    EXPECT_FLOAT_EQ(withTrigger.y, without.y);
    EXPECT_FLOAT_EQ(withTrigger.z, without.z);
    // The principal moments sum to 2 x the polar moment about the centre, by the parallel-axis rule.
    const float ma = 2.0f * wa, mb = 2.0f * wb;
    auto box = [](float m, Vec3 h) { return m / 3.0f * (h.x * h.x + h.y * h.y + h.z * h.z) * 2.0f; };
    auto offset = [&](float m, Vec3 p) { return 2.0f * m * Dot(p - centre, p - centre); };
    const float trace = box(ma, a.dimensions) + box(mb, b.dimensions) + offset(ma, a.localPose.t) +
                        offset(mb, b.localPose.t);
    EXPECT_NEAR(without.x + without.y + without.z, trace, 1e-4f);
}

TEST_F(Compound, PoseReadsBackExactlyAndStaysWithoutForces)
{
    Actor* actor = Build();
    ASSERT_NE(actor, nullptr);
    actor->raiseBodyFlag(kBodyDisableGravity);
    const Pose set = Turned(-1.1f, {0.25f, 7.5f, 2.0f});
    actor->setGlobalPose(set);
    Pose read = actor->getGlobalPose();
    EXPECT_EQ(std::memcmp(&read, &set, sizeof(Pose)), 0);
    Step(kDt, 5);
    read = actor->getGlobalPose();
    EXPECT_EQ(std::memcmp(&read, &set, sizeof(Pose)), 0);
}

TEST_F(Compound, ASpinAboutTheCentreOfMassMovesTheOriginOnACircle)
{
    Actor* actor = Build();
    actor->raiseBodyFlag(kBodyDisableGravity);
    actor->setAngularDamping(0.0f);
    const Vec3 centre = actor->getCMassGlobalPose().t;
    const Vec3 start = actor->getGlobalPosition();
    const float radius = Length(start - centre);
    ASSERT_GT(radius, 0.5f);
    actor->setAngularVelocity({0.0f, 2.0f, 0.0f});
    float turned = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        Step(kDt);
        const Vec3 origin = actor->getGlobalPosition();
        ASSERT_NEAR(Length(origin - centre), radius, 1e-4f);
        ASSERT_NEAR(origin.y, start.y, 1e-5f);
        ASSERT_NEAR(actor->getCMassGlobalPose().t.x, centre.x, 1e-5f);
        ASSERT_NEAR(actor->getCMassGlobalPose().t.z, centre.z, 1e-5f);
        turned += 2.0f * kDt;
    }
    // Turned by 1 rad about +Y: the offset from the centre turned with it (x' = x cos + z sin, z' = -x sin + z cos).
    const Vec3 before = start - centre;
    const Vec3 after = actor->getGlobalPosition() - centre;
    EXPECT_NEAR(after.x, before.x * std::cos(turned) + before.z * std::sin(turned), 1e-3f);
    EXPECT_NEAR(after.z, -before.x * std::sin(turned) + before.z * std::cos(turned), 1e-3f);
}

TEST_F(Compound, ChildGroupsDecideWhatTheBodyRestsOn)
{
    // Floor on group 3; child a on group 1 collides with it, child b on group 2 does not.
    StaticBox({0, -1.0f, 0}, {10.0f, 1.0f, 10.0f}, 3);
    scene->setGroupCollisionFlag(2, 3, false);
    a.dimensions = {0.5f, 0.5f, 0.5f};
    a.localPose = At(1.0f, 0.0f, 0.0f);
    a.group = 1;
    b.dimensions = {0.5f, 0.5f, 0.5f};
    b.localPose = At(-1.0f, -0.75f, 0.0f);  // hangs lower: it would hold the body 0.75 higher
    b.group = 2;
    BodyDesc body;
    body.mass = 1.0f;
    body.massSpaceInertia = {1e6f, 1e6f, 1e6f};  // keeps it level
    Actor* actor = Body({&a, &b}, body, At(0, 1.0f, 0));
    ASSERT_NE(actor, nullptr);
    Step(kDt, 120);
    EXPECT_NEAR(actor->getGlobalPosition().y, 0.5f, 0.02f) << "rests on child a";
    ASSERT_TRUE(actor->isSleeping());

    scene->setGroupCollisionFlag(1, 3, false);
    Step(kDt, 30);
    EXPECT_LT(actor->getGlobalPosition().y, 0.0f) << "falls through once neither child collides";

    scene->setGroupCollisionFlag(2, 3, true);
    actor->setGlobalPosition({0, 3.0f, 0});
    actor->setLinearVelocity({0, 0, 0});
    Step(kDt, 120);
    EXPECT_NEAR(actor->getGlobalPosition().y, 1.25f, 0.02f) << "now rests on child b";
}
} // namespace
} // namespace physkit::test
