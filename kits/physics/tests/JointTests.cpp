// JointTests: the joints' acceptance checks, hinge, six-degree and distance motion against the formulas, breaks by
// force and by torque, and release with an actor.
#include "kits/physics/tests/PhysicsTestSupport.h"

#include "kits/physics/Joint.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace physkit::test
{
namespace
{
// The tests count in these steps: 60 make one second, so a run of 600 covers 10 seconds.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kG = 9.81f;
constexpr float kPi = 3.1415927f;

// One break report as it arrived. The joint pointer may refer to a joint that has since been
// released, so the tests compare it but do not read through it.
struct Notified
{
    float value;
    Joint* joint;
};

class RecordingNotify : public UserNotify
{
public:
    bool onJointBreak(float value, Joint& joint) override
    {
        breaks.push_back({value, &joint});
        // The answer decides the joint's fate: true lets the scene release it after the break,
        // false leaves it in the scene in the broken state.
        return answer;
    }
    // Only the user data is kept, because the joint is going away; the tests identify released
    // joints by these pointers.
    void onJointReleased(Joint& joint) override { released.push_back(joint.userData); }
    std::vector<Notified> breaks;
    std::vector<void*> released;
    bool answer = true;
};

class Joints : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The base set-up has to come first, since this line already uses the scene. Every test in
        // the fixture then reports to the same recorder.
        scene->setUserNotify(&notify);
    }

    // A small box that swings freely: no damping.
    Actor* Bob(Vec3 position, float mass, float half = 0.05f)
    {
        BoxShapeDesc box;
        // The dimensions are half extents: the default 0.05 gives a cube with sides of 0.1, which
        // is the 2 * half used in the pendulum's inertia.
        box.dimensions = {half, half, half};
        BodyDesc body;
        body.mass = mass;
        body.angularDamping = 0.0f;
        return Body({&box}, body, At(position.x, position.y, position.z));
    }

    // Frames for body 0 at its position p (no rotation) and the world, both at the world point anchor.
    template <class Desc>
    void ToWorld(Desc& desc, Actor* actor, Vec3 anchor, Vec3 axis, Vec3 normal)
    {
        // Slot 0 is the body and slot 1, with a null actor, is the world, so the second anchor is
        // given directly in world coordinates. The actor must already be at its starting position,
        // because its anchor is computed from that.
        desc.actor[0] = actor;
        desc.actor[1] = nullptr;
        desc.localAnchor[0] = anchor - actor->getGlobalPosition();
        desc.localAnchor[1] = anchor;
        // Equal axes and normals on both sides make the pose at creation the joint's zero angle,
        // provided the body is unrotated as it is here.
        desc.localAxis[0] = desc.localAxis[1] = axis;
        desc.localNormal[0] = desc.localNormal[1] = normal;
    }

    RecordingNotify notify;
};

TEST_F(Joints, DescriptionsAreCheckedBeforeAJointIsMade)
{
    Actor* a = Bob({0, 0, 0}, 1.0f);
    Actor* b = Bob({2, 0, 0}, 1.0f);
    Actor* ground = StaticBox({0, -5, 0}, {1, 1, 1});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // Each change is applied to a description that is valid by itself, so a refusal can be put
        // down to that one change. The first row changes nothing and proves the starting point is
        // accepted.
        std::function<void(RevoluteJointDesc&)> change;
        bool accepted;
    };
    // Some rows come in pairs around a tolerance: a normal of length 1.04 passes and one of 1.06
    // does not. The tilted axis is scaled back to unit length, since 0.2 squared plus 1 is 1.04,
    // so it fails for its dot product of about 0.196 with the normal and not for its length.
    const std::vector<Case> cases = {
        {"as given", [](RevoluteJointDesc&) {}, true},
        {"same actors", [&](RevoluteJointDesc& d) { d.actor[1] = a; }, false},
        {"both world", [&](RevoluteJointDesc& d) { d.actor[0] = nullptr, d.actor[1] = nullptr; }, false},
        {"static actor", [&](RevoluteJointDesc& d) { d.actor[1] = ground; }, false},
        {"one world", [&](RevoluteJointDesc& d) { d.actor[1] = nullptr; }, true},
        {"type 10", [](RevoluteJointDesc& d) { d.type = 10; }, false},
        {"normal too long", [](RevoluteJointDesc& d) { d.localNormal[1] = {0, 1.06f, 0}; }, false},
        {"normal nearly unit", [](RevoluteJointDesc& d) { d.localNormal[1] = {0, 1.04f, 0}; }, true},
        {"axis not across", [](RevoluteJointDesc& d) { d.localAxis[0] = Vec3{0, 0.2f, 1} * (1 / std::sqrt(1.04f)); }, false},
        {"NaN anchor", [nan](RevoluteJointDesc& d) { d.localAnchor[0] = {nan, 0, 0}; }, false},
        {"NaN axis", [nan](RevoluteJointDesc& d) { d.localAxis[1] = {0, 0, nan}; }, false},
        {"NaN limit", [nan](RevoluteJointDesc& d) { d.limit.high.value = nan; }, false},
        {"force 0", [](RevoluteJointDesc& d) { d.maxForce = 0.0f; }, false},
        {"torque -1", [](RevoluteJointDesc& d) { d.maxTorque = -1.0f; }, false},
        {"extrapolation 0.4", [](RevoluteJointDesc& d) { d.solverExtrapolationFactor = 0.4f; }, false},
        {"extrapolation 2", [](RevoluteJointDesc& d) { d.solverExtrapolationFactor = 2.0f; }, true},
        {"acceleration spring 2", [](RevoluteJointDesc& d) { d.useAccelerationSpring = 2; }, false},
        {"projection angle 0.01", [](RevoluteJointDesc& d) { d.projectionAngle = 0.01f; }, false},
        {"projection distance -1", [](RevoluteJointDesc& d) { d.projectionDistance = -1.0f; }, false},
        {"bounce 1.5", [](RevoluteJointDesc& d) { d.limit.low.restitution = 1.5f; }, false},
        {"hardness -0.1", [](RevoluteJointDesc& d) { d.limit.high.hardness = -0.1f; }, false},
        {"low above high", [](RevoluteJointDesc& d) { d.limit.low.value = 0.5f, d.limit.high.value = 0.4f; }, false},
        {"motor force -1", [](RevoluteJointDesc& d) { d.motor.maxForce = -1.0f; }, false},
        {"damper -1", [](RevoluteJointDesc& d) { d.spring.damper = -1.0f; }, false},
    };
    for (const Case& c : cases)
    {
        RevoluteJointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        desc.localAxis[0] = desc.localAxis[1] = {0, 0, 1};
        desc.localNormal[0] = desc.localNormal[1] = {0, 1, 0};
        desc.limit.low.value = -0.5f;
        desc.limit.high.value = 0.5f;
        c.change(desc);
        // Emptied for each case, so that the check below sees only what this createJoint call
        // reported.
        errors.errors.clear();
        Joint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.accepted) << c.name;
        // A refusal must come with an error and an accepted description must stay silent; a null
        // result alone is not enough.
        EXPECT_EQ(errors.errors.empty(), c.accepted) << c.name;
        if (joint != nullptr)
            scene->releaseJoint(*joint);
        // A refused description must leave nothing behind in the scene, and an accepted joint has
        // just been released, so both paths end at zero.
        EXPECT_EQ(scene->getNbJoints(), 0u) << c.name;
    }
}

TEST_F(Joints, DistanceAndSixDegreeChecks)
{
    Actor* a = Bob({0, 0, 0}, 1.0f);
    struct DistanceCase
    {
        float minDistance, maxDistance, spring;
        uint32_t flags;
        bool accepted;
    };
    // Rows two and three both put the minimum 3 above the maximum 1, yet only the row with flags 3
    // and no spring is refused. The last three rows each make one of maximum, minimum and spring
    // negative.
    for (const DistanceCase& c : std::vector<DistanceCase>{{0, 1, 2, 7, true},
                                                            {3, 1, 2, 7, true},  // only flags 3 check the order
                                                            {3, 1, 0, 3, false},
                                                            {0, -1, 2, 7, false},
                                                            {-1, 1, 2, 7, false},
                                                            {0, 1, -2, 7, false}})
    {
        DistanceJointDesc desc;
        // Only one body is named; the accepted rows show that this is enough for a joint.
        desc.actor[0] = a;
        desc.minDistance = c.minDistance, desc.maxDistance = c.maxDistance;
        desc.spring.spring = c.spring;
        desc.flags = c.flags;
        Joint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.accepted) << c.minDistance << " " << c.maxDistance << " " << c.flags;
        if (joint != nullptr)
            scene->releaseJoint(*joint);
    }
    struct SixCase
    {
        uint32_t twist, swing1;
        uint32_t flags;
        bool accepted;
    };
    // The slerp drive is refused as soon as the twist or swing 1 is locked. The fourth row locks
    // both without the drive and passes, so it is the combination that is wrong. The last row uses
    // 3, which is not an accepted motion value.
    for (const SixCase& c : std::vector<SixCase>{{kMotionFree, kMotionFree, kD6SlerpDrive, true},
                                                  {kMotionLocked, kMotionFree, kD6SlerpDrive, false},
                                                  {kMotionFree, kMotionLocked, kD6SlerpDrive, false},
                                                  {kMotionLocked, kMotionLocked, 0, true},
                                                  {3, kMotionFree, 0, false}})
    {
        D6JointDesc desc;
        desc.actor[0] = a;
        desc.twistMotion = c.twist, desc.swing1Motion = c.swing1;
        desc.flags = c.flags;
        Joint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.accepted) << c.twist << " " << c.swing1 << " " << c.flags;
        if (joint != nullptr)
            scene->releaseJoint(*joint);
    }
    struct LimitCase
    {
        const char* name;
        std::function<void(D6JointDesc&)> change;
        bool accepted;
    };
    // A swing limit of 2 is accepted only while the other swing is limited as well; alone, 1.5
    // still passes. No swing or twist limit may go beyond pi, hence 3.2 and -3.2. Limits count
    // only on an axis whose motion is limited, so 5 on a free swing does no harm. The orientation
    // (0, 0, 0.5, 0.5) has length 0.707 and is refused for that.
    const std::vector<LimitCase> limits = {
        {"swing 1 limited to 2 with swing 2 limited", [](D6JointDesc& d) { d.swing1Motion = d.swing2Motion = kMotionLimited, d.swing1Limit.value = 2.0f; }, true},
        {"swing 1 limited to 2 with swing 2 free", [](D6JointDesc& d) { d.swing1Motion = kMotionLimited, d.swing1Limit.value = 2.0f; }, false},
        {"swing 2 limited to 2 with swing 1 free", [](D6JointDesc& d) { d.swing2Motion = kMotionLimited, d.swing2Limit.value = 2.0f; }, false},
        {"swing 1 limited to 1.5 with swing 2 free", [](D6JointDesc& d) { d.swing1Motion = kMotionLimited, d.swing1Limit.value = 1.5f; }, true},
        {"swing limit beyond pi", [](D6JointDesc& d) { d.swing1Motion = d.swing2Motion = kMotionLimited, d.swing2Limit.value = 3.2f; }, false},
        {"a free swing's limit is not checked", [](D6JointDesc& d) { d.swing1Limit.value = 5.0f; }, true},
        {"twist low above high", [](D6JointDesc& d) { d.twistMotion = kMotionLimited, d.twistLimit.low.value = 0.5f, d.twistLimit.high.value = 0.2f; }, false},
        {"twist beyond -pi", [](D6JointDesc& d) { d.twistMotion = kMotionLimited, d.twistLimit.low.value = -3.2f; }, false},
        {"gear with a locked twist", [](D6JointDesc& d) { d.flags = kD6GearEnabled, d.twistMotion = kMotionLocked; }, false},
        {"gear with a free twist", [](D6JointDesc& d) { d.flags = kD6GearEnabled; }, true},
        {"not a unit orientation", [](D6JointDesc& d) { d.driveOrientation = {0, 0, 0.5f, 0.5f}; }, false},
    };
    for (const LimitCase& c : limits)
    {
        D6JointDesc desc;
        desc.actor[0] = a;
        // Nothing but the actor is set before the change, so the accepted rows also rely on the
        // description's defaults being valid.
        c.change(desc);
        Joint* joint = scene->createJoint(desc);
        EXPECT_EQ(joint != nullptr, c.accepted) << c.name;
        if (joint != nullptr)
            scene->releaseJoint(*joint);
    }
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

// A bob on a massless rod of length L swung 5 degrees: T = 2 pi sqrt(I / (m g L)), I = m L^2 + the box's own.
TEST_F(Joints, HingePendulumHasThePendulumPeriod)
{
    // The formula holds for small swings. At 5 degrees the true period is longer by only about
    // 0.05 percent, far inside the 2 percent allowed below.
    const float L = 1.5f, half = 0.05f, mass = 2.0f, start = 5.0f * kPi / 180.0f;
    // The bob starts at rest on the positive x side, at about (0.131, -1.494), so its first pass
    // through x = 0 goes from positive to negative.
    Actor* bob = Bob({L * std::sin(start), -L * std::cos(start), 0}, mass, half);
    RevoluteJointDesc desc;
    ToWorld(desc, bob, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    ASSERT_NE(scene->createJoint(desc), nullptr);
    std::vector<float> crossings;  // times the bob passes x = 0 going the same way
    float previousX = bob->getGlobalPosition().x;
    for (int n = 1; n <= 600; ++n)
    {
        Step(kDt);
        const float x = bob->getGlobalPosition().x;
        // Only passes from positive to negative count, which gives one per period. The time is
        // interpolated within the step: from 0.03 to -0.01 the crossing lies 0.75 of the way
        // through. The condition also keeps the divisor above zero.
        if (previousX > 0.0f && x <= 0.0f)
            crossings.push_back(kDt * (n - 1 + previousX / (previousX - x)));
        previousX = x;
    }
    // The expected period is about 2.46 s, so 10 s hold four crossings. The check also protects
    // front(), back() and the division by size() - 1 below.
    ASSERT_GE(crossings.size(), 3u);
    // A solid cube of side s adds m s^2 / 6 about its centre: here 0.0033 to the 4.5 of the point
    // mass.
    const float inertia = mass * L * L + mass * (2 * half) * (2 * half) / 6.0f;
    const float expected = 2.0f * kPi * std::sqrt(inertia / (mass * kG * L));
    // Averaging over all whole periods between the first and last crossing spreads the timing
    // error of a single step.
    const float measured = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
    EXPECT_NEAR(measured, expected, 0.02f * expected);
    const Vec3 p = bob->getGlobalPosition();
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), L, 1e-2f) << "the rod keeps its length";
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
}

TEST_F(Joints, HingeLimitsStopTheSwing)
{
    const float L = 1.0f, limit = 30.0f * kPi / 180.0f;
    Actor* bob = Bob({0, -L, 0}, 1.0f);
    bob->setLinearVelocity({4.0f, 0, 0});  // enough for about 80 degrees without the limit
    RevoluteJointDesc desc;
    // The bob hangs straight down when the joint is made, so angle zero is the vertical and the
    // two limits lie evenly on either side.
    ToWorld(desc, bob, {0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    desc.flags = kRevoluteLimitEnabled;
    desc.limit.low.value = -limit;
    desc.limit.high.value = limit;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    float widest = 0.0f, widestAngle = 0.0f;
    for (int n = 0; n < 240; ++n)
    {
        Step(kDt);
        const Vec3 p = bob->getGlobalPosition();
        // With y negated, atan2 gives zero for a bob hanging straight down and 30 degrees at (0.5,
        // -0.866). Taking the absolute value catches an overshoot at either limit.
        widest = std::max(widest, std::fabs(std::atan2(p.x, -p.y)));
        widestAngle = std::max(widestAngle, std::fabs(joint->getAngle()));
    }
    EXPECT_LT(widest, limit + kPi / 180.0f);
    // Without this lower bound a hinge that did not move at all would pass the check above.
    EXPECT_GT(widest, limit - kPi / 180.0f) << "the swing reaches the limit";
    EXPECT_NEAR(widestAngle, widest, 2e-2f) << "the joint's angle is the swing's";
}

TEST_F(Joints, HingeMotorReachesItsSpeedInItsSense)
{
    Actor* wheel = Bob({0, 0, 0}, 1.0f, 0.5f);
    RevoluteJointDesc desc;
    // The anchor is the wheel's centre, so its weight has no lever arm about the hinge either.
    ToWorld(desc, wheel, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});  // a vertical axis: gravity does not turn it
    desc.flags = kRevoluteMotorEnabled;
    desc.motor.velTarget = 3.0f;
    // For a hinge this cap is a torque, in N m.
    desc.motor.maxForce = 5.0f;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    // I = m (2h)^2 / 6 = 1/6: at 5 N m the motor needs 0.1 s.
    Step(kDt, 3);
    // 5 / (1/6) is 30 rad/s^2, so after three steps, 0.05 s, the wheel turns at about 1.5 rad/s. A
    // motor that ignored its cap would already be at 3.
    EXPECT_LT(wheel->getAngularVelocity().y, 3.0f * 0.98f) << "the torque is capped";
    Step(kDt, 60);
    // The sign matters here: a positive target must turn body 0 positively about the axis, and the
    // joint must report its speed in the same sense.
    EXPECT_NEAR(wheel->getAngularVelocity().y, 3.0f, 0.02f * 3.0f);
    EXPECT_NEAR(joint->getVelocity(), 3.0f, 0.02f * 3.0f);
}

// Past the maximum distance the spring pulls with k (d - max): it holds m g at d = max + m g / k.
TEST_F(Joints, DistanceSpringHoldsAHangingWeight)
{
    const float mass = 2.0f, k = 400.0f, maxDistance = 1.0f;
    Actor* weight = Bob({0.0f, -1.2f, 0.0f}, mass);
    DistanceJointDesc desc;
    ToWorld(desc, weight, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // ToWorld put the body's anchor at the world origin, which would make the starting distance
    // zero. Moving it to the body's centre makes the joint measure the 1.2 m down to the weight.
    desc.localAnchor[0] = {0, 0, 0};
    desc.maxDistance = maxDistance;
    desc.minDistance = 0.0f;
    desc.spring.spring = k;
    desc.spring.damper = 10.0f;
    desc.flags = kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    // The weight starts 0.2 m past the maximum and bounces. With damper 10 and mass 2 the swing
    // decays with a time constant of 2 m / c = 0.4 s, so 10 s is ample for it to settle.
    Step(kDt, 600);
    // 2 * 9.81 / 400 is 0.049 m, so the weight should rest about 1.049 m below the anchor, to
    // within 1 mm.
    const float extension = mass * kG / k;
    EXPECT_NEAR(-weight->getGlobalPosition().y - maxDistance, extension, 0.02f * extension);
    EXPECT_NEAR(weight->getGlobalPosition().x, 0.0f, 1e-4f);
}

TEST_F(Joints, DistanceWithoutSpringIsAHardStop)
{
    Actor* weight = Bob({0.0f, -0.5f, 0.0f}, 1.0f);
    DistanceJointDesc desc;
    ToWorld(desc, weight, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // As in the spring test, the distance has to run from the body's centre, starting at 0.5.
    desc.localAnchor[0] = {0, 0, 0};
    desc.maxDistance = 2.0f;
    desc.flags = kDistanceMaxEnabled;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Step(kDt, 20);  // falls freely inside the bound: 0.5 + g t^2 / 2 with t = 1/3 s
    // The weight should be at about 1.05 m now, well short of the bound.
    EXPECT_LT(-weight->getGlobalPosition().y, 2.0f);
    Step(kDt, 200);
    // Free fall covers the 1.5 m to the bound in about 0.55 s, or 33 steps, so most of this run is
    // spent on stopping and staying there.
    EXPECT_NEAR(-weight->getGlobalPosition().y, 2.0f, 0.02f);
}

TEST_F(Joints, FixedJointKeepsTheRelativePose)
{
    scene->setGravity({0, -kG, 0});
    Actor* a = Bob({0, 5, 0}, 1.0f, 0.25f);
    // b sits off a's centre and turned, so a mirrored or shifted frame would show.
    Pose bPose = At(1.0f, 5.5f, -0.25f);
    // The quaternion holds half the angle, so 0.3 turns b by 0.6 rad about z.
    bPose.M = MatrixFromQuat({0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)});
    BoxShapeDesc box;
    box.dimensions = {0.2f, 0.1f, 0.3f};
    BodyDesc body;
    body.mass = 0.5f;
    Actor* b = Body({&box}, body, bPose);
    // Only a is given a spin, so the joint has to pass motion on to b for the pose to hold.
    a->setAngularVelocity({0.0f, 0.0f, 1.0f});
    D6JointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    desc.xMotion = desc.yMotion = desc.zMotion = kMotionLocked;
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kMotionLocked;
    // One world anchor (0.5, 5.25, 0) with the world axis x and normal y, in each body's frame.
    const Vec3 anchor = {0.5f, 5.25f, 0.0f};
    desc.localAnchor[0] = anchor - a->getGlobalPosition();
    // b is turned, so subtracting its position is not enough: the offset (-0.5, -0.25, 0.25) must
    // also be rotated back into b's frame, for which the transpose of a rotation serves as its
    // inverse. The axis and normal below need the same rotation, or the locked joint would try to
    // turn b by 0.6 rad.
    desc.localAnchor[1] = MultiplyTransposed(bPose.M, anchor - bPose.t);
    desc.localAxis[0] = {1, 0, 0};
    desc.localNormal[0] = {0, 1, 0};
    desc.localAxis[1] = MultiplyTransposed(bPose.M, {1, 0, 0});
    desc.localNormal[1] = MultiplyTransposed(bPose.M, {0, 1, 0});
    ASSERT_NE(scene->createJoint(desc), nullptr);
    // b's pose seen from a, taken before the first step. It does not change when the pair moves as
    // one rigid body, so it can be compared directly after the fall.
    const Pose relative = Multiply(Inverse(a->getGlobalPose()), bPose);
    Step(kDt, 200);
    const Pose now = Multiply(Inverse(a->getGlobalPose()), b->getGlobalPose());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(now.M.m[i][j], relative.M.m[i][j], 1e-3f) << i << j;
    EXPECT_NEAR(now.t.x, relative.t.x, 1e-3f);
    EXPECT_NEAR(now.t.y, relative.t.y, 1e-3f);
    EXPECT_NEAR(now.t.z, relative.t.z, 1e-3f);
    // Guards against a false pass: two bodies that had not moved would also have kept their
    // relative pose.
    EXPECT_LT(a->getGlobalPosition().y, 0.0f) << "the pair fell";
}

TEST_F(Joints, ForceAndTorqueBreakSeparately)
{
    const float mass = 10.0f, weight = mass * kG, twist = 40.0f;
    struct Case
    {
        const char* name;
        float maxForce, maxTorque;
        float torque;       // pushed on the body about z during the step
        float breakValue;   // < 0: holds
    };
    // The weight is 98.1 N. The force rows put the torque limit out of reach, and the torque rows
    // allow 147 N, so in each row just one limit is under test. The expected break value is the
    // load the joint carried, 98.1 N or 40 N m, and not the limit it exceeded.
    const std::vector<Case> cases = {
        {"force below the weight", 0.5f * weight, kLargestFloat, 0.0f, weight},
        {"force above the weight", 1.5f * weight, kLargestFloat, 0.0f, -1.0f},
        {"torque above the limit", 1.5f * weight, 0.5f * twist, twist, twist},
        {"torque below the limit", 1.5f * weight, 1.5f * twist, twist, -1.0f},
    };
    for (const Case& c : cases)
    {
        // The recorder is shared by all cases, so reports from the case before must go.
        notify.breaks.clear();
        Actor* body = Bob({3, 1, 0}, mass, 0.5f);
        D6JointDesc desc;
        // With the anchor at the body's centre the weight puts no torque on the joint and the
        // added torque no force, which keeps the two loads apart.
        ToWorld(desc, body, body->getGlobalPosition(), {1, 0, 0}, {0, 1, 0});
        desc.xMotion = desc.yMotion = desc.zMotion = kMotionLocked;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = kMotionLocked;
        desc.maxForce = c.maxForce;
        desc.maxTorque = c.maxTorque;
        desc.userData = body;
        Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr) << c.name;
        body->addTorque({0, 0, c.torque});
        Step(kDt);
        if (c.breakValue >= 0.0f)
        {
            ASSERT_EQ(notify.breaks.size(), 1u) << c.name;
            // Only the address is compared: the joint has already been released at this point.
            EXPECT_EQ(notify.breaks[0].joint, joint) << c.name;
            EXPECT_NEAR(notify.breaks[0].value, c.breakValue, 0.05f * c.breakValue) << c.name;
            EXPECT_EQ(scene->getNbJoints(), 0u) << c.name << ": the answer true released it";
            Step(kDt, 10);
            // Ten steps are 1/6 s, in which a free body falls about 0.14 m from its height of 1.
            EXPECT_LT(body->getGlobalPosition().y, 0.9f) << c.name << ": it falls once broken";
        }
        else
        {
            // This must be read before the further steps, because the torque was added for a
            // single step. The tolerance comes from twist, not c.torque, which is 0 in one of the
            // holding rows and would leave no margin.
            EXPECT_NEAR(Length(joint->getLastTorque()), c.torque, 0.05f * twist) << c.name;
            Step(kDt, 30);
            EXPECT_TRUE(notify.breaks.empty()) << c.name;
            EXPECT_NEAR(body->getGlobalPosition().y, 1.0f, 1e-2f) << c.name;
            EXPECT_NEAR(Length(joint->getLastForce()), weight, 0.05f * weight) << c.name;
            // Only the joint that held is released by hand; in the other branch the scene has
            // already done it.
            scene->releaseJoint(*joint);
        }
        // The next case puts its body in the same place, so this one has to be gone first.
        scene->releaseActor(*body);
    }
}

TEST_F(Joints, ABrokenJointKeptByTheUserRefusesNewSettings)
{
    notify.answer = false;
    Actor* body = Bob({0, 0, 0}, 1.0f);
    D6JointDesc desc;
    ToWorld(desc, body, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    desc.xMotion = desc.yMotion = desc.zMotion = kMotionLocked;
    // The body weighs 9.81 N, so the first step is enough to break the joint.
    desc.maxForce = 1.0f;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getState(), uint32_t(kJointSimulating));
    Step(kDt);
    ASSERT_EQ(notify.breaks.size(), 1u);
    EXPECT_EQ(joint->getState(), uint32_t(kJointBroken));
    EXPECT_EQ(scene->getNbJoints(), 1u);
    errors.errors.clear();
    // The description is the very one the joint was made from, so its broken state is the reason
    // for the refusal.
    EXPECT_FALSE(joint->loadFromDesc(desc));
    EXPECT_TRUE(ErrorMentions("broken"));
    Step(kDt, 3);
    EXPECT_EQ(notify.breaks.size(), 1u) << "a broken joint reports once";
    // Having answered false, the user still has the joint and has to release it.
    scene->releaseJoint(*joint);
}

TEST_F(Joints, SettingsRoundTripAndApplyInPlace)
{
    Actor* a = Bob({0, 0, 0}, 1.0f);
    Actor* b = Bob({1, 0, 0}, 1.0f);
    RevoluteJointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    desc.localAnchor[0] = {0.5f, 0, 0};
    desc.localAnchor[1] = {-0.5f, 0, 0};
    desc.flags = kRevoluteLimitEnabled | kRevoluteSpringEnabled;
    // The low and high ends get different numbers, so that swapping them on the way in or out
    // would show in the values read back. The second number is the restitution.
    desc.limit.low = {-0.25f, 0.5f, 0.0f};
    desc.limit.high = {0.75f, 0.1f, 0.0f};
    desc.spring = {10.0f, 1.0f, 0.3f};
    desc.maxForce = 7.0f;
    desc.jointFlags = kJointCollisionEnabled;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    RevoluteJointDesc read;
    ASSERT_TRUE(joint->saveToDesc(read));
    D6JointDesc other;
    // A joint writes itself only into a description of its own type.
    EXPECT_FALSE(joint->saveToDesc(other));
    EXPECT_EQ(read.actor[0], a);
    EXPECT_EQ(read.actor[1], b);
    EXPECT_FLOAT_EQ(read.limit.high.value, 0.75f);
    EXPECT_FLOAT_EQ(read.limit.low.restitution, 0.5f);
    EXPECT_FLOAT_EQ(read.spring.targetValue, 0.3f);
    EXPECT_FLOAT_EQ(read.localAnchor[1].x, -0.5f);
    EXPECT_FLOAT_EQ(read.maxForce, 7.0f);
    EXPECT_EQ(read.jointFlags, uint32_t(kJointCollisionEnabled));

    read.maxForce = 9.0f;
    // 1.0 is above the stored high limit of 0.75, so the whole load is refused. Correcting this
    // one value is enough for the same description to be accepted.
    read.limit.low.value = 1.0f;  // above the high limit
    EXPECT_FALSE(joint->loadFromDesc(read));
    read.limit.low.value = -0.5f;
    EXPECT_TRUE(joint->loadFromDesc(read));
    RevoluteJointDesc again;
    ASSERT_TRUE(joint->saveToDesc(again));
    EXPECT_FLOAT_EQ(again.maxForce, 9.0f);
    EXPECT_FLOAT_EQ(again.limit.low.value, -0.5f);
    // With an actor set, the description is no longer refused for lacking one, which leaves its
    // type as the reason.
    other.actor[0] = a;
    EXPECT_FALSE(joint->loadFromDesc(other)) << "another type";
    // Loading settings changes the existing joint and does not add another.
    EXPECT_EQ(scene->getNbJoints(), 1u);
}

TEST_F(Joints, ReleasingAnActorReleasesItsJointsFirst)
{
    Actor* a = Bob({0, 0, 0}, 1.0f);
    Actor* b = Bob({1, 0, 0}, 1.0f);
    Actor* c = Bob({2, 0, 0}, 1.0f);
    // Only the addresses matter: each serves as the user data that identifies one joint.
    int tags[3] = {0, 1, 2};
    auto make = [&](Actor* first, Actor* second, int* tag) {
        D6JointDesc desc;
        desc.actor[0] = first;
        desc.actor[1] = second;
        desc.userData = tag;
        return scene->createJoint(desc);
    };
    ASSERT_NE(make(a, b, &tags[0]), nullptr);
    // This joint shares c with the next one but does not involve b, so it must outlive b's
    // release.
    Joint* kept = make(c, nullptr, &tags[1]);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(make(c, b, &tags[2]), nullptr);
    scene->releaseActor(*b);
    // Exactly the two joints that name b are reported, in the order they were made.
    EXPECT_EQ(notify.released, (std::vector<void*>{&tags[0], &tags[2]}));
    ASSERT_EQ(scene->getNbJoints(), 1u);
    EXPECT_EQ(scene->getJoints()[0], kept);
    Step(kDt, 2);  // nothing left points at the released actor
    EXPECT_EQ(scene->getNbJoints(), 1u);
}
} // namespace
} // namespace physkit::test
