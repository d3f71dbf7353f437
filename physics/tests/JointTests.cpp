// JointTests: the joint components' frames, the descriptions they hand the kit, their lifecycle over loading,
// activation and destruction, breaks with "OnJointBreak", motion in the fixed step and the stored forms.
#include "physics/Joint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kits/physics/Actor.h"
#include "kits/physics/Joint.h"
#include "kits/physics/Scene.h"
#include "object/DestroyObject.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
using Tavix::CharacterJoint;
using Tavix::ConfigurableJoint;
using Tavix::FixedJoint;
using Tavix::HingeJoint;
using Tavix::Joint;
using Tavix::SpringJoint;

// Single-precision pi, used to turn degrees into radians and to work out the pendulum's expected
// period.
constexpr float kPi = 3.1415927f;
// The magnitude alone, in metres per second squared. Tests that want gravity pass it to the
// manager negated along y, and reuse it positive when computing a weight such as 4 * 9.81 = 39.24.
constexpr float kG = 9.81f;

// Compares a kit vector with an engine vector, component by component. The checks are non-fatal,
// so one run reports x, y and z even if the first is off. Callers raise the tolerance to 1e-4
// where a value has been carried through a second body's pose and has gathered more rounding.
void ExpectVector(const physkit::Vec3& got, const Vector3f& expected, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

// Builds a rotation from the half angle: the sine scales the axis and the cosine is w. The axis
// must have unit length, because it isn't normalised here. A quarter turn about z gives about (0,
// 0, 0.7071, 0.7071).
Quaternionf AboutAxis(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians / 2.0f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2.0f));
}

// Adds builders for bodies and joints to the shared physics fixture. The tests set component
// fields directly, let attachment build the kit joint, and then read the kit's own copy back to
// see what arrived.
class JointTest : public PhysicsTest
{
protected:
    // Makes an object with a small box, a body and the given mass. The box is tiny so that its own
    // inertia hardly matters beside a lever arm of a metre or so, and the zero angular drag keeps
    // damping out of the swinging and spinning tests. Passing false for active yields an inactive
    // object.
    Rigidbody* Body(const char* name, const Vector3f& position, float mass, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name, position, nullptr, active);
        AddCollider<BoxCollider>(gameObject)->SetSize(Vector3f(0.1f, 0.1f, 0.1f));
        Rigidbody* body = AddBody(gameObject);
        body->SetMass(mass);
        body->SetAngularDrag(0.0f);
        return body;
    }

    // A joint set up as a file gives it, then attached (which finishes loading it).
    template <class T, class Setup>
    T* AddJoint(GameObject* gameObject, Setup setup)
    {
        auto* joint = Create<T>(T::kClassID);
        // The setup has to run before the attachment below, because attaching is what builds the
        // kit joint from the fields. Values set afterwards would need a setter or another
        // OnAfterLoad to reach the kit. Bad fields still return a component, but one whose
        // GetKitJoint() is null, so callers check that first.
        setup(*joint);
        gameObject->AddComponentInternal(joint);
        return joint;
    }

    // Dereferences the manager's scene without a check, so the fixture must have created it by
    // then. The count of joints read through it is live, which lets tests see both leaks and early
    // releases.
    physkit::Scene& Scene() { return *GetPhysicsScene(); }
};

// Runs ComputeLocalFrames by hand on a bare descriptor, so the frame arithmetic is checked apart
// from building a kit joint. Both bodies are rotated, about different axes, so that a frame left
// in the wrong space gives different numbers.
TEST_F(JointTest, FramesFollowTheAxisAnchorAndBodies)
{
    Rigidbody* own = Body("Own", Vector3f(1, 2, 3), 1.0f);
    own->GetGameObjectPtr()->FindTransform()->SetLocalRotation(AboutAxis(Vector3f(0, 0, 1), kPi / 2));
    Rigidbody* other = Body("Other", Vector3f(4, 0, 0), 1.0f);
    other->GetGameObjectPtr()->FindTransform()->SetLocalRotation(AboutAxis(Vector3f(1, 0, 0), kPi / 2));
    struct Case
    {
        const char* name;
        Vector3f axis, anchor;
        // With connected false, the second frame is expressed in world space. With autoConfigure
        // true, the second anchor is derived from the first and overwrites the stored one; with
        // false, the stored one is used as it stands.
        bool connected, autoConfigure;
        // The first two cases put (9, 9, 9) here although auto-configuration is on, so a stale
        // input that slipped through would show at once.
        Vector3f connectedAnchor;
        // Expected: body 0's local anchor, axis and normal; body 1's; the stored connected anchor after.
        Vector3f anchor0, axis0, normal0, anchor1, axis1, normal1, storedConnected;
    };
    // Own turns a quarter about z: local (x, y, z) is world (-y, x, z); Other a quarter about x: world (x, y, z) is
    // its local (x, z, -y). The anchor (1, 0, 0) of Own is the world point (1, 3, 3).
    const std::vector<Case> cases = {
        {"connected, auto", Vector3f(0, 0, 1), Vector3f(1, 0, 0), true, true, Vector3f(9, 9, 9), Vector3f(1, 0, 0),
         Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-3, 3, -3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0),
         Vector3f(-3, 3, -3)},
        {"world, auto", Vector3f(0, 0, 1), Vector3f(1, 0, 0), false, true, Vector3f(9, 9, 9), Vector3f(1, 0, 0),
         Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 3, 3), Vector3f(0, 0, 1), Vector3f(-1, 0, 0),
         Vector3f(1, 3, 3)},
        {"world, given", Vector3f(0, 0, 1), Vector3f(1, 0, 0), false, false, Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0),
         Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0),
         Vector3f(0.5f, 0, 0)},
        {"connected, given", Vector3f(0, 0, 1), Vector3f(1, 0, 0), true, false, Vector3f(0, 1, 2), Vector3f(1, 0, 0),
         Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(0, 1, 2), Vector3f(0, 1, 0), Vector3f(-1, 0, 0),
         Vector3f(0, 1, 2)},
        // An axis shorter than the threshold is x; the anchor at the origin lies on its line: the normal is y.
        {"zero axis", Vector3f(0, 0, 0), Vector3f(0, 0, 0), false, true, Vector3f(), Vector3f(0, 0, 0),
         Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0),
         Vector3f(1, 2, 3)},
        {"short axis", Vector3f(0, 0.003f, 0), Vector3f(0, 0, 0), false, true, Vector3f(), Vector3f(0, 0, 0),
         Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0),
         Vector3f(1, 2, 3)},
        // The anchor on the line of a long axis: it is normalised and the normal is the axis's perpendicular.
        {"anchor on the axis", Vector3f(2, 0, 0), Vector3f(3, 0, 0), false, true, Vector3f(), Vector3f(3, 0, 0),
         Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 5, 3), Vector3f(0, 1, 0), Vector3f(-1, 0, 0),
         Vector3f(1, 5, 3)},
    };
    // A new joint is made for each case, since ComputeLocalFrames writes the connected anchor back
    // into the component and a reused one would carry that value into the next case.
    for (const Case& c : cases)
    {
        auto* joint = Create<HingeJoint>(ClassIDs::HingeJoint);
        joint->m_Axis = c.axis;
        joint->m_Anchor = c.anchor;
        joint->m_AutoConfigureConnectedAnchor = c.autoConfigure;
        joint->m_ConnectedAnchor = c.connectedAnchor;
        if (c.connected)
            joint->m_ConnectedBody = other;
        // The joint needs its game object before the frames are computed, because the first anchor
        // and axis are local to that object and must pass through its transform to reach the
        // second frame.
        own->GetGameObjectPtr()->AttachComponentSilently(joint);
        physkit::RevoluteJointDesc desc;
        // The mask 3 is 1 | 2, so axes and anchors are both filled. In "connected, auto" the
        // anchor's world point (1, 3, 3) less Other's position (4, 0, 0) is (-3, 3, 3), which in
        // Other's local axes (x, z, -y) becomes (-3, 3, -3). The normal, local y of Own, is world
        // (-1, 0, 0) and stays so in Other.
        joint->ComputeLocalFrames(desc, 3);
        ExpectVector(desc.localAnchor[0], c.anchor0, c.name);
        ExpectVector(desc.localAxis[0], c.axis0, c.name);
        ExpectVector(desc.localNormal[0], c.normal0, c.name);
        ExpectVector(desc.localAnchor[1], c.anchor1, c.name, 1e-4f);
        ExpectVector(desc.localAxis[1], c.axis1, c.name);
        ExpectVector(desc.localNormal[1], c.normal1, c.name);
        // The derived anchor must also land in the component, so that what is stored agrees with
        // what the kit was given. The braces turn the engine vector into the kit type that
        // ExpectVector takes.
        ExpectVector({joint->m_ConnectedAnchor.x, joint->m_ConnectedAnchor.y, joint->m_ConnectedAnchor.z},
                     c.storedConnected, c.name, 1e-4f);
        // Mask 1 leaves the anchors, mask 2 the axes.
        physkit::RevoluteJointDesc axesOnly;
        // A new descriptor is used for each partial mask, so whatever the call leaves alone still
        // holds the kit's default and can be told from a written value.
        joint->ComputeLocalFrames(axesOnly, 1);
        ExpectVector(axesOnly.localAnchor[0], Vector3f(0, 0, 0), c.name);
        ExpectVector(axesOnly.localAxis[0], c.axis0, c.name);
        physkit::RevoluteJointDesc anchorsOnly;
        joint->ComputeLocalFrames(anchorsOnly, 2);
        // Just the three cases whose axis resolves to x can tell an untouched axis from a written
        // one here. For the z cases the default and the computed axis are both (0, 0, 1).
        ExpectVector(anchorsOnly.localAxis[0], Vector3f(0, 0, 1), c.name);  // the kit's default stays
        ExpectVector(anchorsOnly.localAnchor[0], c.anchor0, c.name);
        // Own outlives the loop, so the joint is taken off again before the next case attaches its
        // own.
        own->GetGameObjectPtr()->RemoveComponentAtIndex(own->GetGameObjectPtr()->GetComponentIndex(joint));
    }
}

// Checks the path from the hinge's fields in degrees to the kit's descriptor in radians, including
// limits given in the wrong order or beyond a full turn. The values are read back from the built
// joint, so they prove what the kit holds and not just what the component meant to send.
TEST_F(JointTest, HingeDescriptionsSwapClampAndConvert)
{
    Rigidbody* body = Body("Hinged", Vector3f(0, 0, 0), 1.0f);
    // Radians in one degree, about 0.0174533. Expected angles below are written in degrees and
    // multiplied by this.
    const float rad = 2.0f * kPi / 360.0f;
    struct Case
    {
        const char* name;
        float min, max;
        bool useLimits;
        // When min is above max the ends change places together with their bounces. With min 30
        // and bounce 0.25, max -30 and bounce 0.5, the kit gets low -30 with 0.5 and high 30 with
        // 0.25.
        float low, lowBounce, high, highBounce;  // what the kit receives, degrees
        // One message is logged for each end that is clamped: -400 with 20 gives one, -400 with
        // 500 gives two. The last case shows that clamping and logging happen even while the
        // limits are switched off.
        int messages;
    };
    const std::vector<Case> cases = {
        {"in order", -20, 45, true, -20, 0.25f, 45, 0.5f, 0},
        {"min above max", 30, -30, true, -30, 0.5f, 30, 0.25f, 0},
        {"low end out", -400, 20, true, -360, 0.25f, 20, 0.5f, 1},
        {"both out, limits off", -400, 500, false, -360, 0.25f, 360, 0.5f, 2},
    };
    for (const Case& c : cases)
    {
        // Opened inside the loop and before the joint is built, because the messages are logged
        // during attachment and each case must count just its own.
        LogCapture log;
        HingeJoint* hinge = AddJoint<HingeJoint>(body->GetGameObjectPtr(), [&](HingeJoint& j) {
            j.m_Limits.min = c.min, j.m_Limits.minBounce = 0.25f;
            j.m_Limits.max = c.max, j.m_Limits.maxBounce = 0.5f;
            j.m_UseLimits = c.useLimits;
            j.m_UseMotor = true;
            // In order: target velocity in degrees per second, the largest force, and the free
            // spin flag, as the checks on desc.motor below show.
            j.m_Motor = {90.0f, 12.0f, 1};
            j.m_Spring = {3.0f, 0.5f, 180.0f};
            j.m_BreakForce = 250.0f;
        });
        // This is a fatal check because the next lines call through the pointer; a joint that
        // failed to build would otherwise crash the run instead of naming the case.
        ASSERT_NE(hinge->GetKitJoint(), nullptr) << c.name;
        physkit::RevoluteJointDesc desc;
        ASSERT_TRUE(hinge->GetKitJoint()->saveToDesc(desc));
        EXPECT_FLOAT_EQ(desc.limit.low.value, c.low * rad) << c.name;
        EXPECT_FLOAT_EQ(desc.limit.low.restitution, c.lowBounce) << c.name;
        EXPECT_FLOAT_EQ(desc.limit.high.value, c.high * rad) << c.name;
        EXPECT_FLOAT_EQ(desc.limit.high.restitution, c.highBounce) << c.name;
        EXPECT_FLOAT_EQ(desc.limit.low.hardness, 0.0f);
        EXPECT_EQ(log.Count("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 "
                            "degrees."),
                  c.messages)
            << c.name << log.All();
        // Clamping works on what is sent to the kit. The component keeps -400, so saving the
        // object again doesn't change the user's number.
        EXPECT_FLOAT_EQ(hinge->m_Limits.min, c.min) << "the stored value stays";
        // Bit 1 follows m_UseLimits and bit 2 is set in every case because m_UseMotor is, giving 3
        // or 2. The setup never turns on m_UseSpring, and no further bit is expected, yet the
        // spring's values are still passed along.
        EXPECT_EQ(desc.flags, (c.useLimits ? 1u : 0u) | 2u) << c.name;
        EXPECT_FLOAT_EQ(desc.motor.velTarget, 90.0f * rad);
        EXPECT_FLOAT_EQ(desc.motor.maxForce, 12.0f);
        EXPECT_EQ(desc.motor.freeSpin, 1);
        EXPECT_FLOAT_EQ(desc.spring.targetValue, 180.0f * rad);
        EXPECT_FLOAT_EQ(desc.maxForce, 250.0f);
        // No break torque is set in this test, so the component still has its constructed value of
        // infinity.
        EXPECT_FLOAT_EQ(desc.maxTorque, 3.4028235e38f) << "+infinity reaches the kit as the largest float";
        // The kit joint carries a pointer back to its component. That pointer is valid just as
        // long as the component lives, which is one reason the kit joint must go when the
        // component does.
        EXPECT_EQ(desc.userData, hinge);
        // Destroying the component must release its kit joint. The count of zero also ensures that
        // the next case starts with a body no other joint is holding.
        DestroyObjectWithChecks(hinge, true);
        EXPECT_EQ(Scene().getNbJoints(), 0u) << c.name;
    }
}

// Covers the two joints that map onto a different kit type than the hinge: the spring becomes a
// distance joint, and the fixed joint a six-degree joint with all its motions locked.
TEST_F(JointTest, SpringAndFixedDescriptions)
{
    Rigidbody* a = Body("A", Vector3f(0, 0, 0), 1.0f);
    a->GetGameObjectPtr()->FindTransform()->SetLocalRotation(AboutAxis(Vector3f(0, 1, 0), 0.7f));
    Rigidbody* b = Body("B", Vector3f(2, 1, -1), 1.0f);
    b->GetGameObjectPtr()->FindTransform()->SetLocalRotation(AboutAxis(Vector3f(1, 0, 0), -0.4f));
    // The two rounds give min 3 with max 1, then min 1 with max 3. Both must reach the kit as 1
    // and 3, so a reversed pair is put in order and a correct one is left alone.
    for (float first : {3.0f, 1.0f})
    {
        SpringJoint* spring = AddJoint<SpringJoint>(a->GetGameObjectPtr(), [&](SpringJoint& j) {
            // Reset has to come first, since it writes the default distances, spring and damper
            // and would wipe out the values set below.
            j.Reset();
            j.m_MinDistance = first, j.m_MaxDistance = 4.0f - first;
            j.m_Spring = 7.0f, j.m_Damper = 0.5f;
            j.m_ConnectedBody = b;
        });
        physkit::DistanceJointDesc desc;
        ASSERT_TRUE(spring->GetKitJoint() != nullptr && spring->GetKitJoint()->saveToDesc(desc));
        EXPECT_FLOAT_EQ(desc.minDistance, 1.0f);
        EXPECT_FLOAT_EQ(desc.maxDistance, 3.0f);
        EXPECT_FLOAT_EQ(desc.spring.spring, 7.0f);
        EXPECT_FLOAT_EQ(desc.spring.damper, 0.5f);
        EXPECT_EQ(desc.flags, 7u);
        EXPECT_EQ(desc.actor[0], a->GetActor());
        EXPECT_EQ(desc.actor[1], b->GetActor());
        DestroyObjectWithChecks(spring, true);
    }
    auto* fresh = Create<SpringJoint>(ClassIDs::SpringJoint);
    fresh->Reset();
    // Comparing whole vectors prints all four defaults on a failure. Exact equality is fine here
    // because the values are plain constants that no arithmetic has touched.
    EXPECT_EQ((std::vector<float>{fresh->m_MinDistance, fresh->m_MaxDistance, fresh->m_Spring, fresh->m_Damper}),
              (std::vector<float>{0.0f, 0.5f, 2.0f, 0.2f}));

    // Reset isn't called, so the anchor at the origin and the axis along x are the ones given by
    // construction. The fixed joint still needs them to describe its frames to the kit.
    FixedJoint* fixed = AddJoint<FixedJoint>(a->GetGameObjectPtr(), [&](FixedJoint& j) { j.m_ConnectedBody = b; });
    physkit::D6JointDesc desc;
    ASSERT_TRUE(fixed->GetKitJoint() != nullptr && fixed->GetKitJoint()->saveToDesc(desc));
    for (uint32_t motion : {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion,
                            desc.twistMotion})
        EXPECT_EQ(motion, uint32_t(physkit::kMotionLocked));
    // Both frames name one world anchor, axis and normal: A's origin, A's x and the normal y.
    const physkit::Pose poseA = a->GetActor()->getGlobalPose(), poseB = b->GetActor()->getGlobalPose();
    // The two local frames can't be compared directly, because each is relative to a differently
    // turned body. Carrying both through their actor's pose puts them in world space, where a
    // joint without initial strain must have them coincide.
    const physkit::Vec3 anchorA = physkit::Transform(poseA, desc.localAnchor[0]);
    const physkit::Vec3 anchorB = physkit::Transform(poseB, desc.localAnchor[1]);
    ExpectVector(anchorA, Vector3f(0, 0, 0), "anchor 0");
    ExpectVector(anchorB, Vector3f(0, 0, 0), "anchor 1", 1e-4f);
    const physkit::Vec3 axisA = physkit::Multiply(poseA.M, desc.localAxis[0]);
    const physkit::Vec3 axisB = physkit::Multiply(poseB.M, desc.localAxis[1]);
    // A turn of 0.7 about y takes x to (cos 0.7, 0, -sin 0.7), about (0.765, 0, -0.644). The
    // normal y lies on the turning axis and is therefore unchanged.
    ExpectVector(axisA, Vector3f(std::cos(0.7f), 0, -std::sin(0.7f)), "axis 0");
    ExpectVector(axisB, Vector3f(std::cos(0.7f), 0, -std::sin(0.7f)), "axis 1");
    ExpectVector(physkit::Multiply(poseB.M, desc.localNormal[1]), Vector3f(0, 1, 0), "normal 1");
    EXPECT_EQ(fixed->m_Anchor, Vector3f(0, 0, 0));
    EXPECT_EQ(fixed->m_Axis, Vector3f(1, 0, 0));
}

// Follows one hinge through reloading, a change of connected body, deactivation and destruction.
// The number of joints in the scene is checked along the way, so a replaced joint that was never
// released would be noticed.
TEST_F(JointTest, LifecycleBuildsReleasesAndReplaces)
{
    Rigidbody* own = Body("Own", Vector3f(0, 0, 0), 1.0f);
    Rigidbody* first = Body("First", Vector3f(1, 0, 0), 1.0f);
    Rigidbody* parked = Body("Parked", Vector3f(-1, 0, 0), 1.0f, false);
    GameObject* ownObject = own->GetGameObjectPtr();
    HingeJoint* hinge = AddJoint<HingeJoint>(ownObject, [&](HingeJoint& j) { j.m_ConnectedBody = first; });
    physkit::Joint* built = hinge->GetKitJoint();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 1u);
    // A new load with the same bodies updates in place.
    hinge->m_Spring.spring = 5.0f;
    // OnAfterLoad called on an attached joint pushes the fields to the kit. Since the pair of
    // actors hasn't changed, the kit joint must stay the same object, and the pointer saved in
    // built remains usable.
    hinge->OnAfterLoad(0);
    EXPECT_EQ(hinge->GetKitJoint(), built);
    physkit::RevoluteJointDesc desc;
    ASSERT_TRUE(built->saveToDesc(desc));
    EXPECT_FLOAT_EQ(desc.spring.spring, 5.0f);
    // A body on an inactive object: a joint to the world, which its activation alone does not rebuild.
    hinge->m_ConnectedBody = parked;
    hinge->OnAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), nullptr);
    parked->GetGameObjectPtr()->Activate();
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), nullptr);
    // Activating the parked body didn't touch the hinge, so the connection is picked up just at
    // this next load, when the body's actor can be joined.
    hinge->OnAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), parked->GetActor());
    // The joint has by now been made anew for a different pair of actors. A count of one shows
    // that the earlier ones were released rather than left beside it.
    EXPECT_EQ(Scene().getNbJoints(), 1u);
    // Deactivation releases, activation builds again.
    ownObject->Deactivate(kDeactivateNormal);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 0u);
    ownObject->Activate();
    // The kit joint is a new one after reactivation, so pointers taken before the deactivation,
    // such as built, must not be used from here on.
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(0), own->GetActor());
    // Naming the own body is cleared by the consistency check.
    hinge->m_ConnectedBody = own;
    // A joint from a body to itself would constrain nothing, so the check drops the reference.
    // With the reference null, a later build would join the body to the world.
    hinge->CheckConsistency();
    EXPECT_TRUE(hinge->m_ConnectedBody.IsNull());
    DestroyObjectWithChecks(hinge, true);
    EXPECT_EQ(Scene().getNbJoints(), 0u);
}

// Checks that a kit joint never outlives an actor it refers to. Both ways of losing the connected
// body are tried, deactivation and destruction, each followed by steps that would run into a
// leftover joint.
TEST_F(JointTest, ConnectedBodyGoneOrParkedLeavesNoStaleJoint)
{
    Rigidbody* own = Body("Own", Vector3f(0, 0, 0), 1.0f);
    Rigidbody* other = Body("Other", Vector3f(1, 0, 0), 1.0f);
    HingeJoint* hinge = AddJoint<HingeJoint>(own->GetGameObjectPtr(), [&](HingeJoint& j) { j.m_ConnectedBody = other; });
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    // Parking the other body's actor in the inactive-body scene takes the kit joint with it.
    other->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    // The hinge's own object was not touched. The component must still learn that its kit joint is
    // gone, or it would keep a dangling pointer.
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 0u);
    Step(3);
    hinge->OnAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), nullptr) << "to the world while the other is parked";
    other->GetGameObjectPtr()->Activate();
    // The order matters: the other body is activated first, then the hinge is loaded again.
    // Loading before the activation would give another joint to the world.
    hinge->OnAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), other->GetActor());
    // Destroying the other body's object does the same.
    DestroyObjectWithChecks(other->GetGameObjectPtr(), false);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    Step(3);
    // The component still refers to a body that no longer exists. That reference resolves to
    // nothing, so the load builds a joint to the world instead of failing.
    hinge->OnAfterLoad(0);
    ASSERT_NE(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint()->getActor(1), nullptr);
}

// For each kind of bad input the component is still created and attached, but it holds no kit
// joint. The missing body is the one case here whose log message is checked.
TEST_F(JointTest, BadInputBuildsNothing)
{
    GameObject* bare = MakeGameObject("Bare", Vector3f(0, 0, 0));
    LogCapture log;
    HingeJoint* lonely = AddJoint<HingeJoint>(bare, [](HingeJoint&) {});
    EXPECT_EQ(lonely->GetKitJoint(), nullptr);
    EXPECT_EQ(log.Count("HingeJoint on 'Bare' needs a Rigidbody on its game object: no joint is built."), 1)
        << log.All();
    Rigidbody* body = Body("Body", Vector3f(0, 0, 0), 1.0f);
    // NaN compares false with everything, so an ordinary range test or swap of limits doesn't
    // catch it. It is tried in an anchor and in a limit because the two reach the kit through
    // different parts of the descriptor.
    const float nan = std::nanf("");
    HingeJoint* bad = AddJoint<HingeJoint>(body->GetGameObjectPtr(), [nan](HingeJoint& j) {
        j.m_Anchor = Vector3f(nan, 0, 0);
    });
    EXPECT_EQ(bad->GetKitJoint(), nullptr);
    HingeJoint* badLimit = AddJoint<HingeJoint>(body->GetGameObjectPtr(), [nan](HingeJoint& j) {
        j.m_Limits.max = nan;
    });
    EXPECT_EQ(badLimit->GetKitJoint(), nullptr);
    // Reset supplies valid values for the rest, which leaves the negative spring as the only
    // reason for refusal.
    SpringJoint* negative = AddJoint<SpringJoint>(body->GetGameObjectPtr(), [](SpringJoint& j) {
        j.Reset();
        j.m_Spring = -1.0f;
    });
    EXPECT_EQ(negative->GetKitJoint(), nullptr);
    EXPECT_EQ(Scene().getNbJoints(), 0u);
    // The refused components are still attached to a live body while the scene runs, so stepping
    // shows that they put up with having no kit joint.
    Step(2);
}

// Covers a break from the kit's report to the message and the removal of the component, in three
// situations: a real overload, an object deactivated before the message goes out, and a listener
// that has the connected body destroyed.
TEST_F(JointTest, AWeightTooHeavyForItsJointBreaksItInTheFirstStep)
{
    manager->SetGravity(Vector3f(0, -kG, 0));
    const float mass = 4.0f;
    Rigidbody* weight = Body("Weight", Vector3f(0, 3, 0), mass);
    ProbeComponent* probe = AddListener(weight->GetGameObjectPtr(), 0);
    // No connected body is named, so the weight hangs from the world. The joint bears 4 * 9.81 =
    // 39.24 but breaks at half of that, 19.62, and so it can't last through the first step.
    FixedJoint* fixed =
        AddJoint<FixedJoint>(weight->GetGameObjectPtr(), [&](FixedJoint& j) { j.m_BreakForce = 0.5f * mass * kG; });
    // The ID is taken now because the step destroys the component, after which the pointer must
    // not be used. Looking the ID up afterwards is a valid way to ask whether the object still
    // exists.
    const InstanceID fixedID = fixed->GetInstanceID();
    ASSERT_NE(fixed->GetKitJoint(), nullptr);
    gPhysicsTestContacts.clear();
    Step(1);
    ASSERT_EQ(gPhysicsTestContacts.size(), 1u);
    EXPECT_EQ(gPhysicsTestContacts[0].receiver, "Weight");
    EXPECT_EQ(gPhysicsTestContacts[0].message, "OnJointBreak");
    // The listener records the breaking force as text. It should be the full load of 39.24, give
    // or take 5 percent (about 1.96), and not the threshold of 19.62.
    EXPECT_NEAR(std::stof(gPhysicsTestContacts[0].other), mass * kG, 0.05f * mass * kG);
    EXPECT_EQ(FindLoadedObject(fixedID), nullptr) << "the component goes after the message";
    EXPECT_EQ(Scene().getNbJoints(), 0u);
    Step(10);
    // Being below 2.9 after starting at 3 shows that the body really is free, and not just that
    // the component has vanished.
    EXPECT_LT(weight->GetPosition().y, 2.9f);
    (void)probe;

    // On an inactive object the joint goes without the message.
    Rigidbody* quiet = Body("Quiet", Vector3f(-5, 3, 0), mass);
    AddListener(quiet->GetGameObjectPtr(), 0);
    FixedJoint* quietJoint =
        AddJoint<FixedJoint>(quiet->GetGameObjectPtr(), [&](FixedJoint& j) { j.m_BreakForce = 1.0f; });
    const InstanceID quietID = quietJoint->GetInstanceID();
    ASSERT_NE(quietJoint->GetKitJoint(), nullptr);
    manager->SetGravity(Vector3f(0, -kG, 0));
    // Saved before the report, because the component lets go of its kit joint while handling it
    // and GetKitJoint() is null afterwards.
    physkit::Joint* kitJoint = quietJoint->GetKitJoint();
    gPhysicsTestContacts.clear();
    // The kit reports the break; the object is deactivated before the queue is sent.
    ASSERT_TRUE(manager->GetBrokenJointMessage()->onJointBreak(20.0f, *kitJoint));
    EXPECT_EQ(quietJoint->GetKitJoint(), nullptr);
    // The component has already dropped the pointer, so nobody else would release this joint. The
    // test does it here, in place of the step that would normally have surrounded the report.
    Scene().releaseJoint(*kitJoint);
    quiet->GetGameObjectPtr()->Deactivate(kDeactivateNormal);
    // Sends the queued breaks without moving the bodies. The inactive object gets no message, but
    // the component is destroyed all the same.
    manager->SimulateZeroTime();
    EXPECT_TRUE(gPhysicsTestContacts.empty());
    EXPECT_EQ(FindLoadedObject(quietID), nullptr);

    // A script that destroys the other body when it hears the break (at the frame's end, as scripts do).
    Rigidbody* other = Body("Other", Vector3f(5, 3, 0), 1.0f);
    // A kinematic body isn't moved by forces, so the joint has to carry the full 39.24 of the
    // weight against a break force of 1.
    other->SetKinematic(true);  // holds the weight
    Rigidbody* held = Body("Held", Vector3f(5, 2, 0), mass);
    AddListener(held->GetGameObjectPtr(), 0);
    AddJoint<FixedJoint>(held->GetGameObjectPtr(), [&](FixedJoint& j) {
        j.m_BreakForce = 1.0f;
        j.m_ConnectedBody = other;
    });
    // Stored as an ID, as the object is looked up again only after the step, when a raw pointer
    // might no longer be good.
    const InstanceID otherObjectID = other->GetGameObjectPtr()->GetInstanceID();
    std::vector<InstanceID> destroyAtFrameEnd;
    // The hook is global and its lambda captures locals of this test by reference. It therefore
    // has to be cleared right after the step, before those locals go out of scope.
    gPhysicsTestContactAction = [&](Object&, const PhysicsTestContact& heard) {
        if (heard.message == "OnJointBreak")
            destroyAtFrameEnd.push_back(otherObjectID);
    };
    gPhysicsTestContacts.clear();
    Step(1);
    gPhysicsTestContactAction = nullptr;
    ASSERT_EQ(destroyAtFrameEnd.size(), 1u);
    for (InstanceID id : destroyAtFrameEnd)
        DestroyObjectWithChecks(FindLoadedObject(id), false);
    EXPECT_EQ(FindLoadedObject(otherObjectID), nullptr);
    // The steps run after the connected body's object has been destroyed, with the broken joint
    // already gone, so a reference left behind in the scene would come to light here.
    Step(3);
}

TEST_F(JointTest, HingePendulumSwingsWithItsPeriod)
{
    manager->SetGravity(Vector3f(0, -kG, 0));
    // The same 0.01 appears as a literal in the crossing times below. The two must be changed
    // together, or the measured period is scaled wrongly.
    gPhysicsTestClock.fixedDeltaTime = 0.01f;
    const float L = 1.2f, start = 5.0f * kPi / 180.0f;
    // The bob hangs L below the world anchor at the origin, swung 5 degrees about z.
    Rigidbody* bob = Body("Bob", Vector3f(L * std::sin(start), -L * std::cos(start), 0), 1.0f);
    AddJoint<HingeJoint>(bob->GetGameObjectPtr(), [&](HingeJoint& j) {
        j.m_Axis = Vector3f(0, 0, 1);
        // The anchor is local to the bob, which is unrotated, so the negated position puts it at
        // the world origin: (0.105, -1.195, 0) plus (-0.105, 1.195, 0).
        j.m_Anchor = Vector3f(-L * std::sin(start), L * std::cos(start), 0);
    });
    std::vector<float> crossings;
    float previous = bob->GetPosition().x;
    // 500 steps of 0.01 make 5 seconds. Starting from the right, the bob passes the middle
    // leftwards at about 0.55, 2.75 and 4.94 seconds, which is enough for two whole periods.
    for (int n = 1; n <= 500; ++n)
    {
        Step(1);
        const float x = bob->GetPosition().x;
        // Just the passes from positive to non-positive x count, so neighbouring crossings are a
        // full period apart and not half of one. The time within the step is interpolated: with
        // previous 0.003 and x -0.001 the crossing lies 0.75 of the way through.
        if (previous > 0.0f && x <= 0.0f)
            crossings.push_back(0.01f * (n - 1 + previous / (previous - x)));
        previous = x;
    }
    ASSERT_GE(crossings.size(), 2u);
    // The number of periods is one less than the number of crossings. Dividing the whole span by
    // it averages out the error of a single crossing.
    const float period = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
    const float expected = 2.0f * kPi * std::sqrt(L / kG);
    EXPECT_NEAR(period, expected, 0.02f * expected);
}

// Writes each component and compares it with bytes laid out by hand, then reads those bytes into a
// new component. Field order, widths and padding are thus pinned down, and a reordered field fails
// here before it can break saved files.
TEST_F(JointTest, StoredFormsAreByteExact)
{
    auto* other = Create<Rigidbody>(ClassIDs::Rigidbody);
    (void)other;
    // Appends the part the forms have in common. The hinge stores anchor and axis, the spring
    // stores the anchor but no axis, and the fixed joint stops after the two references; the two
    // flags select between these.
    auto head = [](StoredBytes& bytes, bool frames, bool axis) {
        bytes.Int(0).Int(0);  // m_GameObject
        bytes.Int(0).Int(0);  // m_ConnectedBody
        if (!frames)
            return;
        bytes.Float(0.5f).Float(-1.0f).Float(2.0f);  // m_Anchor
        if (axis)
            bytes.Float(0.0f).Float(0.0f).Float(1.0f);  // m_Axis
        // A bool takes one byte, and the padding after it brings the next float back to an aligned
        // offset. Leaving out the Align would shift everything that follows.
        bytes.Byte(0).Align();                          // m_AutoConfigureConnectedAnchor
        bytes.Float(3.0f).Float(4.0f).Float(-5.0f);     // m_ConnectedAnchor
    };
    // Break force, break torque and the collision flag close each form. The torque is infinity
    // because setCommon doesn't set it, and the final byte has no padding after it.
    auto tail = [](StoredBytes& bytes) { bytes.Float(100.0f).Float(std::numeric_limits<float>::infinity()).Byte(1); };
    // The vector components differ from one another and the bools are the opposite of their
    // constructed values, so a field that is swapped or skipped changes the result.
    auto setCommon = [](Joint& j) {
        j.m_Anchor = Vector3f(0.5f, -1.0f, 2.0f);
        j.m_Axis = Vector3f(0, 0, 1);
        j.m_AutoConfigureConnectedAnchor = false;
        j.m_ConnectedAnchor = Vector3f(3.0f, 4.0f, -5.0f);
        j.m_BreakForce = 100.0f;
        j.m_EnableCollision = true;
    };

    auto* hinge = Create<HingeJoint>(ClassIDs::HingeJoint);
    setCommon(*hinge);
    hinge->m_UseSpring = true;
    hinge->m_Spring = {1.5f, 2.5f, 30.0f};
    hinge->m_Motor = {45.0f, 9.0f, 1};
    hinge->m_UseLimits = true;
    hinge->m_Limits.min = -10.0f, hinge->m_Limits.minBounce = 0.1f;
    hinge->m_Limits.max = 20.0f, hinge->m_Limits.maxBounce = 0.2f;
    StoredBytes hingeBytes;
    head(hingeBytes, true, true);
    hingeBytes.Byte(1).Align().Float(1.5f).Float(2.5f).Float(30.0f);
    // m_UseMotor was never set and is stored as 0, but the motor's values are written anyway. The
    // form has the same length whichever features are switched on.
    hingeBytes.Byte(0).Align().Float(45.0f).Float(9.0f).Int(1);
    // The stored order is min, max, min bounce, max bounce, which is not the order in which the
    // lines above assign them.
    hingeBytes.Byte(1).Align().Float(-10.0f).Float(20.0f).Float(0.1f).Float(0.2f);
    tail(hingeBytes);
    EXPECT_EQ(WriteStoredForm(*hinge), hingeBytes.bytes);
    auto* hingeRead = Create<HingeJoint>(ClassIDs::HingeJoint);
    // The reader returns how many bytes it consumed. Matching the full size shows that it neither
    // stopped early nor ran past the end.
    ASSERT_EQ(ReadStoredForm(*hingeRead, hingeBytes.bytes), hingeBytes.bytes.size());
    EXPECT_EQ(WriteStoredForm(*hingeRead), hingeBytes.bytes);
    EXPECT_FLOAT_EQ(hingeRead->m_Limits.maxBounce, 0.2f);

    auto* fixed = Create<FixedJoint>(ClassIDs::FixedJoint);
    setCommon(*fixed);
    StoredBytes fixedBytes;
    // The anchor, axis and connected anchor were set on this component too, but none of them may
    // appear in the fixed joint's bytes.
    head(fixedBytes, false, false);
    tail(fixedBytes);
    EXPECT_EQ(WriteStoredForm(*fixed), fixedBytes.bytes);
    auto* fixedRead = Create<FixedJoint>(ClassIDs::FixedJoint);
    ASSERT_EQ(ReadStoredForm(*fixedRead, fixedBytes.bytes), fixedBytes.bytes.size());
    EXPECT_EQ(fixedRead->m_Anchor, Vector3f(0, 0, 0)) << "not stored: construction's value stays";
    EXPECT_EQ(fixedRead->m_Axis, Vector3f(1, 0, 0));
    EXPECT_TRUE(fixedRead->m_AutoConfigureConnectedAnchor);
    EXPECT_TRUE(fixedRead->m_EnableCollision);

    auto* spring = Create<SpringJoint>(ClassIDs::SpringJoint);
    setCommon(*spring);
    spring->m_Spring = 6.0f, spring->m_Damper = 0.75f, spring->m_MinDistance = 0.25f, spring->m_MaxDistance = 2.0f;
    StoredBytes springBytes;
    head(springBytes, true, false);
    springBytes.Float(6.0f).Float(0.75f).Float(0.25f).Float(2.0f);
    tail(springBytes);
    EXPECT_EQ(WriteStoredForm(*spring), springBytes.bytes);
    auto* springRead = Create<SpringJoint>(ClassIDs::SpringJoint);
    ASSERT_EQ(ReadStoredForm(*springRead, springBytes.bytes), springBytes.bytes.size());
    // The writer's axis was z. Finding x after reading confirms that the spring's form doesn't
    // carry the axis, so it is lost on saving.
    EXPECT_EQ(springRead->m_Axis, Vector3f(1, 0, 0));
    EXPECT_FLOAT_EQ(springRead->m_MaxDistance, 2.0f);
}
// Goes from the defaults through the clamping and the descriptor to real motion, where a spinning
// limb has to be stopped by its twist limit.
TEST_F(JointTest, CharacterJointResetsClampsAndLimitsTheTwist)
{
    auto* fresh = Create<CharacterJoint>(ClassIDs::CharacterJoint);
    fresh->Reset();
    EXPECT_EQ((std::vector<float>{fresh->m_LowTwistLimit.limit, fresh->m_HighTwistLimit.limit, fresh->m_Swing1Limit.limit,
                                  fresh->m_Swing2Limit.limit, fresh->rotationDriveSpring, fresh->rotationDriveDamper,
                                  fresh->rotationDriveMaximumForce}),
              (std::vector<float>{-20, 70, 40, 0, 50, 5, 20}));
    EXPECT_EQ(fresh->m_SwingAxis, Vector3f(0, 1, 0));
    struct Clamp
    {
        float low, high, swing1, swing2;
        float lowAfter, highAfter, swing1After, swing2After;
    };
    // Twist limits are held within -180 to 180 and swing limits within 0 to 180. So -200 becomes
    // -180, 190 and 200 become 180, and a swing of -10 becomes 0. The second row lies inside the
    // ranges and must come back unchanged.
    for (const Clamp& c : std::vector<Clamp>{{-200, 190, 200, -10, -180, 180, 180, 0}, {10, 20, 30, 40, 10, 20, 30, 40}})
    {
        fresh->m_LowTwistLimit.limit = c.low, fresh->m_HighTwistLimit.limit = c.high;
        fresh->m_Swing1Limit.limit = c.swing1, fresh->m_Swing2Limit.limit = c.swing2;
        fresh->CheckConsistency();
        EXPECT_EQ((std::vector<float>{fresh->m_LowTwistLimit.limit, fresh->m_HighTwistLimit.limit,
                                      fresh->m_Swing1Limit.limit, fresh->m_Swing2Limit.limit}),
                  (std::vector<float>{c.lowAfter, c.highAfter, c.swing1After, c.swing2After}));
    }

    const float rad = 2.0f * kPi / 360.0f;
    Rigidbody* limb = Body("Limb", Vector3f(0, 0, 0), 1.0f);
    // Without gravity the spin given below is the only thing that sets the limb moving.
    limb->SetUseGravity(false);
    CharacterJoint* joint = AddJoint<CharacterJoint>(limb->GetGameObjectPtr(), [](CharacterJoint& j) {
        j.Reset();
        // The low twist limit is deliberately above the high one. Unlike CheckConsistency, which
        // only clamps here, building the descriptor puts the two in order, and each whole record
        // moves, bounce included.
        j.m_LowTwistLimit = {30.0f, 0.1f, 0.0f, 0.0f};
        j.m_HighTwistLimit = {-30.0f, 0.2f, 0.0f, 0.0f};
        j.m_Swing1Limit = {25.0f, 0.0f, 0.0f, 0.0f};
        j.m_Swing2Limit = {15.0f, 0.0f, 0.0f, 0.0f};
    });
    ASSERT_NE(joint->GetKitJoint(), nullptr);
    physkit::D6JointDesc desc;
    ASSERT_TRUE(joint->GetKitJoint()->saveToDesc(desc));
    // The three motions are unsigned numbers and locked is 0, so a sum of zero means that all
    // three linear directions are locked.
    EXPECT_EQ(desc.xMotion + desc.yMotion + desc.zMotion, 0u);
    EXPECT_EQ(desc.twistMotion, uint32_t(physkit::kMotionLimited));
    EXPECT_EQ(desc.swing1Motion, uint32_t(physkit::kMotionLimited));
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -30.0f * rad);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.restitution, 0.2f) << "the records change places";
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 30.0f * rad);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.restitution, 0.1f);
    EXPECT_FLOAT_EQ(desc.swing1Limit.value, 25.0f * rad);
    EXPECT_FLOAT_EQ(desc.swing2Limit.value, 15.0f * rad);
    EXPECT_EQ(desc.flags, uint32_t(physkit::kD6SlerpDrive));
    EXPECT_EQ(desc.slerpDrive.driveType, 0u);
    EXPECT_FLOAT_EQ(desc.slerpDrive.spring, 50.0f);
    // The force limit comes from rotationDriveMaximumForce, which Reset sets to 20. It is written
    // to the twist drive too, although the flags select the slerp drive.
    EXPECT_FLOAT_EQ(desc.twistDrive.forceLimit, 20.0f);
    // Unrotated, with the frame of axis x and swing axis y: the drive orientation is the identity.
    EXPECT_NEAR(desc.driveOrientation.w, 1.0f, 1e-6f);
    // Spun about the twist axis (x), it stops at the 30 degree limit.
    limb->SetAngularVelocity(Vector3f(6.0f, 0, 0));
    // Keeps the largest angle of the whole run, because the limb may bounce off the limit and be
    // well inside it by the last step.
    float widest = 0.0f;
    for (int n = 0; n < 100; ++n)
    {
        Step(1);
        const Quaternionf q = limb->GetRotation();
        // Recovers the angle from the half-angle form, which works because the limb turns about x
        // alone. At 30 degrees x is 0.2588 and w 0.9659, giving 0.5236 radians.
        widest = std::max(widest, std::fabs(2.0f * std::atan2(q.x, q.w)));
    }
    // The limit is soft enough in a stepped simulation to be overshot a little, so 2 degrees are
    // allowed. The lower bound shows that the limb did get near the limit; a limb that hardly
    // moved would pass the first check on its own.
    EXPECT_LT(widest, 32.0f * rad);
    EXPECT_GT(widest, 25.0f * rad);
}

// Gives the fields differing values where it can, so that a value copied into the wrong slot of
// the six-degree descriptor is noticed.
TEST_F(JointTest, ConfigurableJointMapsEveryField)
{
    const float rad = 2.0f * kPi / 360.0f;
    Rigidbody* body = Body("Configured", Vector3f(1, 0, 0), 1.0f);
    ConfigurableJoint* joint = AddJoint<ConfigurableJoint>(body->GetGameObjectPtr(), [](ConfigurableJoint& j) {
        j.Reset();
        j.m_XMotion = 0, j.m_YMotion = 1, j.m_ZMotion = 2;
        // Angular X becomes the twist, Y the first swing and Z the second. The setup 1, 2, 1 is
        // therefore expected in the last three places of the motion check.
        j.m_AngularXMotion = 1, j.m_AngularYMotion = 2, j.m_AngularZMotion = 1;
        j.m_LinearLimit = {0.5f, 0.1f, 3.0f, 0.3f};
        j.m_LowAngularXLimit = {45.0f, 0.4f, 0.0f, 0.0f};
        j.m_HighAngularXLimit = {-45.0f, 0.6f, 0.0f, 0.0f};
        j.m_AngularZLimit = {60.0f, 0.0f, 2.0f, 1.0f};
        j.m_XDrive = {1, 10.0f, 1.0f, 100.0f};
        // One drive serves both Y and Z and arrives as the swing drive, while the X drive arrives
        // as the twist drive.
        j.m_AngularYZDrive = {2, 0.0f, 4.0f, 50.0f};
        j.m_AngularXDrive = {3, 7.0f, 0.7f, 70.0f};
        j.m_TargetPosition = Vector3f(0.1f, 0.2f, 0.3f);
        j.m_TargetVelocity = Vector3f(-1, 0, 1);
        j.m_TargetAngularVelocity = Vector3f(0, 2, 0);
        j.m_ProjectionMode = 1;
        j.m_ProjectionDistance = 0.25f;
    });
    ASSERT_NE(joint->GetKitJoint(), nullptr);
    physkit::D6JointDesc d;
    ASSERT_TRUE(joint->GetKitJoint()->saveToDesc(d));
    EXPECT_EQ((std::vector<uint32_t>{d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion}),
              (std::vector<uint32_t>{0, 1, 2, 1, 2, 1}));
    EXPECT_FLOAT_EQ(d.linearLimit.value, 0.5f);
    EXPECT_FLOAT_EQ(d.linearLimit.spring, 3.0f);
    EXPECT_FLOAT_EQ(d.twistLimit.low.value, -45.0f * rad);
    // The reversed limits of 45 with bounce 0.4 and -45 with bounce 0.6 are sorted as whole
    // records, so the low end has 0.6.
    EXPECT_FLOAT_EQ(d.twistLimit.low.restitution, 0.6f);
    EXPECT_FLOAT_EQ(d.twistLimit.high.value, 45.0f * rad);
    EXPECT_FLOAT_EQ(d.swing2Limit.value, 60.0f * rad);
    EXPECT_FLOAT_EQ(d.swing2Limit.damping, 1.0f);
    EXPECT_EQ(d.xDrive.driveType, 1u);
    EXPECT_FLOAT_EQ(d.xDrive.spring, 10.0f);
    EXPECT_EQ(d.swingDrive.driveType, 2u);
    EXPECT_FLOAT_EQ(d.swingDrive.forceLimit, 50.0f);
    EXPECT_EQ(d.twistDrive.driveType, 3u);
    // The Y drive isn't set by the test, so this is the default from Reset: a finite largest float
    // rather than infinity.
    EXPECT_FLOAT_EQ(d.yDrive.forceLimit, 3.4028235e38f);
    EXPECT_FLOAT_EQ(d.drivePosition.z, 0.3f);
    EXPECT_FLOAT_EQ(d.driveLinearVelocity.x, -1.0f);
    EXPECT_FLOAT_EQ(d.driveAngularVelocity.y, 2.0f);
    EXPECT_EQ(d.projectionMode, 1u);
    EXPECT_FLOAT_EQ(d.projectionDistance, 0.25f);
    // The angle also comes from Reset. It is 5 degrees, converted: 5 * pi / 180 = 0.0872665.
    EXPECT_NEAR(d.projectionAngle, 0.0872665f, 1e-6f);
    EXPECT_EQ(d.flags, 0u);

    // The slerp drive with a locked angular motion is refused: no joint.
    ConfigurableJoint* refused = AddJoint<ConfigurableJoint>(body->GetGameObjectPtr(), [](ConfigurableJoint& j) {
        j.Reset();
        j.m_RotationDriveMode = 1;
        j.m_AngularXMotion = 0;
    });
    EXPECT_EQ(refused->GetKitJoint(), nullptr);
    // The count is one, not zero, because the first joint is still alive on the same body. The
    // refused one neither added a joint nor disturbed it.
    EXPECT_EQ(Scene().getNbJoints(), 1u);
}

// Covers two options that change how the frames are read: axes given in world space, and the two
// bodies trading slots in the descriptor. The body is turned so that local and world axes can't be
// confused.
TEST_F(JointTest, ConfigurableFramesInWorldSpaceAndSwapped)
{
    Rigidbody* body = Body("Turned", Vector3f(2, 1, 0), 1.0f);
    const Quaternionf turn = AboutAxis(Vector3f(0, 1, 0), kPi / 2);  // local x is world -z, local z world x
    body->GetGameObjectPtr()->FindTransform()->SetLocalRotation(turn);
    ConfigurableJoint* world = AddJoint<ConfigurableJoint>(body->GetGameObjectPtr(), [](ConfigurableJoint& j) {
        j.Reset();
        // This flag affects the axes but not the anchor, which stays local to the body even when
        // it is set.
        j.m_ConfiguredInWorldSpace = true;
        j.m_Axis = Vector3f(0, 0, 1);
        j.m_SecondaryAxis = Vector3f(0, 1, 0);
        j.m_Anchor = Vector3f(1, 0, 0);
    });
    physkit::D6JointDesc d;
    ASSERT_TRUE(world->GetKitJoint() != nullptr && world->GetKitJoint()->saveToDesc(d));
    // The inverse turn of world z is local -x; the anchor stays local (1, 0, 0), the world point (2, 1, -1).
    ExpectVector(d.localAxis[0], Vector3f(-1, 0, 0), "axis");
    ExpectVector(d.localNormal[0], Vector3f(0, 1, 0), "normal");
    ExpectVector(d.localAnchor[0], Vector3f(1, 0, 0), "anchor");
    ExpectVector(d.localAnchor[1], Vector3f(2, 1, -1), "world anchor", 1e-5f);
    ExpectVector(d.localAxis[1], Vector3f(0, 0, 1), "world axis");
    DestroyObjectWithChecks(world, true);

    // Swapped: the world takes slot 0, the body slot 1, each with its own frame, also after an update in place.
    ConfigurableJoint* swapped = AddJoint<ConfigurableJoint>(body->GetGameObjectPtr(), [](ConfigurableJoint& j) {
        j.Reset();
        j.m_SwapBodies = true;
        j.m_Axis = Vector3f(1, 0, 0);
        j.m_Anchor = Vector3f(0, 0.5f, 0);
    });
    ASSERT_NE(swapped->GetKitJoint(), nullptr);
    // The first round checks the joint as built, the second checks it after OnAfterLoad has
    // updated it. An update that forgot the swap would put the body's frame into the world's slot
    // in the second round.
    for (int round = 0; round < 2; ++round)
    {
        physkit::D6JointDesc s;
        ASSERT_TRUE(swapped->GetKitJoint()->saveToDesc(s));
        EXPECT_EQ(s.actor[0], nullptr) << round;
        EXPECT_EQ(s.actor[1], body->GetActor()) << round;
        ExpectVector(s.localAnchor[1], Vector3f(0, 0.5f, 0), "body's anchor");
        ExpectVector(s.localAxis[1], Vector3f(1, 0, 0), "body's axis");
        // The turn is about y, so the local offset (0, 0.5, 0) isn't changed by it, and adding the
        // position (2, 1, 0) gives (2, 1.5, 0).
        ExpectVector(s.localAnchor[0], Vector3f(2, 1.5f, 0), "world's anchor", 1e-5f);
        ExpectVector(s.localAxis[0], Vector3f(0, 0, -1), "world's axis");
        physkit::Joint* live = swapped->GetKitJoint();
        swapped->OnAfterLoad(0);  // updates the live joint in place
        EXPECT_EQ(swapped->GetKitJoint(), live);
    }
    // The setter works on the live joint and must respect the swap as well. Local z is world x
    // after the turn, so the body's slot gets (0, 0, 1) and the world's slot (1, 0, 0). Just the
    // axes are recomputed; the anchors keep their values.
    swapped->SetSecondaryAxis(Vector3f(0, 0, 1));
    physkit::D6JointDesc after;
    ASSERT_TRUE(swapped->GetKitJoint()->saveToDesc(after));
    ExpectVector(after.localNormal[1], Vector3f(0, 0, 1), "body's new normal");
    ExpectVector(after.localNormal[0], Vector3f(1, 0, 0), "world's new normal");
    ExpectVector(after.localAnchor[1], Vector3f(0, 0.5f, 0), "anchors untouched");
}

// Does the same as the test of the simpler joints for the two six-degree components, starting from
// Reset so that the expected bytes also record the defaults.
TEST_F(JointTest, SixDegreeStoredFormsAreByteExact)
{
    auto head = [](StoredBytes& bytes) {
        bytes.Int(0).Int(0).Int(0).Int(0);                        // m_GameObject, m_ConnectedBody
        bytes.Float(0).Float(1).Float(0);                         // m_Anchor
        bytes.Float(1).Float(0).Float(0);                         // m_Axis
        bytes.Byte(1).Align();                                    // m_AutoConfigureConnectedAnchor
        bytes.Float(0).Float(0).Float(0);                         // m_ConnectedAnchor
    };
    // Break force is left at infinity, the break torque is the 50 that both components set, and
    // collision is off.
    auto tail = [](StoredBytes& bytes) {
        bytes.Float(std::numeric_limits<float>::infinity()).Float(50.0f).Byte(0);
    };
    auto* character = Create<CharacterJoint>(ClassIDs::CharacterJoint);
    character->Reset();
    character->m_Anchor = Vector3f(0, 1, 0);
    character->m_BreakTorque = 50.0f;
    character->m_Swing2Limit = {5.0f, 0.5f, 2.0f, 0.25f};
    StoredBytes bytes;
    head(bytes);
    bytes.Float(0).Float(1).Float(0);  // m_SwingAxis
    // Four limits of four floats each: low twist, high twist, first swing, second swing. The tail
    // follows directly, so the character joint's rotation drive values are not part of the stored
    // form.
    for (float v : {-20.0f, 0.0f, 0.0f, 0.0f, 70.0f, 0.0f, 0.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.5f, 2.0f, 0.25f})
        bytes.Float(v);
    tail(bytes);
    EXPECT_EQ(WriteStoredForm(*character), bytes.bytes);
    auto* characterRead = Create<CharacterJoint>(ClassIDs::CharacterJoint);
    ASSERT_EQ(ReadStoredForm(*characterRead, bytes.bytes), bytes.bytes.size());
    EXPECT_FLOAT_EQ(characterRead->m_Swing2Limit.damper, 0.25f);

    auto* configurable = Create<ConfigurableJoint>(ClassIDs::ConfigurableJoint);
    configurable->Reset();
    configurable->m_Anchor = Vector3f(0, 1, 0);
    configurable->m_BreakTorque = 50.0f;
    configurable->m_YMotion = 1;
    configurable->m_AngularYLimit = {30.0f, 0.0f, 1.0f, 0.0f};
    configurable->m_ZDrive = {1, 2.0f, 3.0f, 4.0f};
    configurable->m_TargetRotation = Quaternionf(0, 0.6f, 0, 0.8f);
    configurable->m_SwapBodies = true;
    StoredBytes c;
    head(c);
    c.Float(0).Float(1).Float(0);                            // m_SecondaryAxis
    // Reset leaves the six motions at 2, and the test changes just Y to 1, the second number. The
    // linear three come before the angular three.
    c.Int(2).Int(1).Int(2).Int(2).Int(2).Int(2);             // motions
    for (int i = 0; i < 3; ++i)
        c.Float(0).Float(0).Float(0).Float(0);               // linear, low and high twist limits
    c.Float(30).Float(0).Float(1).Float(0);                  // m_AngularYLimit
    c.Float(0).Float(0).Float(0).Float(0);                   // m_AngularZLimit
    c.Float(0).Float(0).Float(0).Float(0).Float(0).Float(0); // target position and velocity
    const float big = 3.4028235e38f;
    // Each drive is stored as mode, spring, damper and largest force. An untouched drive is all
    // zeros except for the force, which defaults to the largest finite float.
    c.Int(0).Float(0).Float(0).Float(big).Int(0).Float(0).Float(0).Float(big);  // x and y drives
    c.Int(1).Float(2).Float(3).Float(4);                     // z drive
    c.Float(0).Float(0.6f).Float(0).Float(0.8f);             // m_TargetRotation
    c.Float(0).Float(0).Float(0);                            // m_TargetAngularVelocity
    c.Int(0);                                                // m_RotationDriveMode
    for (int i = 0; i < 3; ++i)
        c.Int(0).Float(0).Float(0).Float(big);               // angular x, yz and slerp drives
    // Mode, distance and angle. The angle is stored in degrees and is converted to radians only
    // for the kit.
    c.Int(0).Float(0.1f).Float(5.0f);                        // projection
    // The two bools sit next to each other and share one padding. Aligning after the first would
    // move the second one to a different offset.
    c.Byte(0).Byte(1).Align();                               // world space, swap bodies
    tail(c);
    EXPECT_EQ(WriteStoredForm(*configurable), c.bytes);
    auto* configurableRead = Create<ConfigurableJoint>(ClassIDs::ConfigurableJoint);
    ASSERT_EQ(ReadStoredForm(*configurableRead, c.bytes), c.bytes.size());
    EXPECT_TRUE(configurableRead->m_SwapBodies);
    EXPECT_EQ(configurableRead->m_ZDrive.mode, 1);
}
// Checks that a setter works in both states: with a kit joint it changes that joint at once, and
// without one it just keeps the value for the next build.
TEST_F(JointTest, SettersUpdateTheLiveJointOrOnlyStore)
{
    Rigidbody* body = Body("Set", Vector3f(0, 0, 0), 1.0f);
    GameObject* gameObject = body->GetGameObjectPtr();
    HingeJoint* hinge = AddJoint<HingeJoint>(gameObject, [](HingeJoint& j) { j.m_Axis = Vector3f(0, 0, 1); });
    physkit::RevoluteJointDesc d;
    hinge->SetEnableCollision(true);
    hinge->SetAxis(Vector3f(0, 1, 0));
    ASSERT_TRUE(hinge->GetKitJoint() != nullptr && hinge->GetKitJoint()->saveToDesc(d));
    // The flags are masked because the check concerns the collision bit alone and other bits may
    // be set.
    EXPECT_EQ(d.jointFlags & physkit::kJointCollisionEnabled, uint32_t(physkit::kJointCollisionEnabled));
    ExpectVector(d.localAxis[0], Vector3f(0, 1, 0), "the new axis");
    // While inactive the setters only store; the next activation builds with the values.
    gameObject->Deactivate(kDeactivateNormal);
    hinge->SetAxis(Vector3f(1, 0, 0));
    hinge->SetEnableCollision(false);
    // A setter called while the object is inactive must not build a joint, as the body isn't
    // taking part in the main scene then.
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    gameObject->Activate();
    ASSERT_TRUE(hinge->GetKitJoint() != nullptr && hinge->GetKitJoint()->saveToDesc(d));
    ExpectVector(d.localAxis[0], Vector3f(1, 0, 0), "the axis set while inactive");
    EXPECT_EQ(d.jointFlags & physkit::kJointCollisionEnabled, 0u);

    // A character joint's live update keeps its angular motions limited.
    CharacterJoint* character = AddJoint<CharacterJoint>(gameObject, [](CharacterJoint& j) { j.Reset(); });
    // Both setters change one part of a live six-degree joint. If such an update sent a descriptor
    // with the motions left at its defaults, the limits would be lost; the value 1 for all three
    // shows they are still limited.
    character->SetSwingAxis(Vector3f(0, 0, 1));
    character->SetEnableCollision(true);
    physkit::D6JointDesc c;
    ASSERT_TRUE(character->GetKitJoint() != nullptr && character->GetKitJoint()->saveToDesc(c));
    ExpectVector(c.localNormal[0], Vector3f(0, 0, 1), "the new swing axis");
    EXPECT_EQ((std::vector<uint32_t>{c.twistMotion, c.swing1Motion, c.swing2Motion}),
              (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(c.jointFlags & physkit::kJointCollisionEnabled, uint32_t(physkit::kJointCollisionEnabled));
}
} // namespace
