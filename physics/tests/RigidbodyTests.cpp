// RigidbodyTests: the body's stored form, its settings in the kit, its actor between the scenes, its transform
// messages and the animator's root motion.
#include "physics/Rigidbody.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// The stored body after the component part (an unattached owner: 0, 0).
StoredBytes BodyBytes(float mass, float drag, float angularDrag, bool gravity, bool kinematic, uint8_t interpolate,
                      int32_t constraints, int32_t collisionDetection)
{
    // The chain of calls is the layout itself, so the order must match the order in which the body
    // writes its fields. The three single bytes are followed by Align, so that the two ints after
    // them start on an aligned offset.
    StoredBytes b;
    b.Int(0).Int(0);                                   // m_GameObject
    b.Float(mass).Float(drag).Float(angularDrag);      // m_Mass, m_Drag, m_AngularDrag
    b.Byte(gravity ? 1 : 0).Byte(kinematic ? 1 : 0);   // m_UseGravity, m_IsKinematic
    b.Byte(interpolate).Align();                       // m_Interpolate
    b.Int(constraints).Int(collisionDetection);        // m_Constraints, m_CollisionDetection
    return b;
}

// Equal rotations, whichever sign the quaternion has.
bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // A unit quaternion and its negative turn alike and have a dot product of -1, so the inner
    // fabs folds the sign away and the outer one measures the distance from 1. Two 90 degree turns
    // about x and about y give 0.5 and count as different.
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < 1e-5f;
}

// A tolerance of 0 asks for exact equality, which callers use where a value should pass through
// without arithmetic. A NaN component fails at any tolerance, since no comparison with it holds.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

using RigidbodyTest = PhysicsTest;

// Goes both ways through the stored form: a fresh body is written and compared byte by byte, then
// a body with other settings is read, checked by its getters and written again.
TEST_F(RigidbodyTest, StoredFormIsByteExactAndReadsBack)
{
    auto* body = Create<Rigidbody>(ClassIDs::Rigidbody);
    EXPECT_EQ(WriteStoredForm(*body), BodyBytes(1.0f, 0.0f, 0.05f, true, false, 0, 0, 0).bytes);

    // Each value here differs from the fresh body's, so a field that the read skips would show up
    // as a default.
    const StoredBytes stored = BodyBytes(2.5f, 0.5f, 0.25f, false, true, 2, 0x12, 1);
    auto* read = Create<Rigidbody>(ClassIDs::Rigidbody);
    // The count returned must be the full size: a read that stops early or runs over has lost the
    // layout, and the getters below would prove nothing.
    ASSERT_EQ(ReadStoredForm(*read, stored.bytes), stored.bytes.size());
    EXPECT_FLOAT_EQ(read->GetStoredMass(), 2.5f);
    EXPECT_FLOAT_EQ(read->GetStoredDrag(), 0.5f);
    EXPECT_FLOAT_EQ(read->GetStoredAngularDrag(), 0.25f);
    EXPECT_FALSE(read->GetUseGravity());
    EXPECT_TRUE(read->IsKinematic());
    EXPECT_EQ(read->GetInterpolation(), Rigidbody::kExtrapolate);
    EXPECT_EQ(read->GetConstraints(), 0x12);
    // Writing the body again also covers the collision detection value 1, which no getter above
    // looks at.
    EXPECT_EQ(WriteStoredForm(*read), stored.bytes);

    const std::string tree = DumpStoredTypeTree(*body);
    // With a start position of 0, rfind can match only at the beginning of the text, so this is a
    // prefix test.
    EXPECT_EQ(tree.rfind("Base Rigidbody", 0), 0u) << tree;
    EXPECT_NE(tree.find(" v2\n"), std::string::npos) << tree;
    // Each line is searched for by itself with its type, size and flags. The order of the fields
    // is not tested here; the byte comparison above holds it.
    for (const char* line : {"  m_Mass float 4 0x800\n", "  m_UseGravity bool 1 0x800\n", "  m_IsKinematic bool 1 0x0\n",
                             "  m_Interpolate UInt8 1 0x4000\n", "  m_Constraints int 4 0x400001\n",
                             "  m_CollisionDetection int 4 0x0\n"})
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

// Checks the links between component and actor on a live body, then the mass rules, then damping
// and gravity. The setters are expected to reach the actor at once, as no step runs in this test.
TEST_F(RigidbodyTest, SettingsReachTheActor)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(1, 2, 3));
    Rigidbody* body = AddBody(ball);
    physkit::Actor* actor = body->GetActor();
    ASSERT_NE(actor, nullptr);
    // The actor points back to its component through userData, so code that starts from the kit
    // can find the body.
    EXPECT_EQ(actor->userData, body);
    EXPECT_TRUE(body->IsInMainScene());
    EXPECT_EQ(&actor->getScene(), GetPhysicsScene());
    EXPECT_EQ(actor->getSolverIterationCount(), 6u);
    ExpectNear(body->GetPosition(), Vector3f(1, 2, 3), 0.0f);

    // A stored mass of 0 reads as the least mass there is.
    const StoredBytes massless = BodyBytes(0.0f, 0.0f, 0.05f, true, false, 0, 0, 0);
    auto* read = Create<Rigidbody>(ClassIDs::Rigidbody);
    ReadStoredForm(*read, massless.bytes);
    read->CheckConsistency();
    EXPECT_FLOAT_EQ(read->GetStoredMass(), Rigidbody::kMinMass);

    // Without shapes the body weighs m_Mass, at its origin, with unit inertia.
    actor->setCMassOffsetLocalPosition({0.3f, 0.0f, 0.0f});
    // The centre of mass was just pushed to x = 0.3 directly in the kit. The body still has its
    // automatic mass, so SetMass has to recompute the centre and bring x back to 0, not merely
    // change the mass.
    body->SetMass(3.0f);
    EXPECT_FLOAT_EQ(actor->getMass(), 3.0f);
    EXPECT_EQ(actor->getCMassLocalPosition().x, 0.0f);
    EXPECT_EQ(actor->getMassSpaceInertiaTensor().y, 1.0f);
    // Once the centre is set, mass changes no longer recompute it.
    body->SetCenterOfMass(Vector3f(0.5f, 0.0f, 0.25f));
    // Setting the centre by hand ends the automatic mass. That is why the next SetMass changes the
    // mass to 4 and leaves the centre at (0.5, 0, 0.25), where the earlier one had moved it to the
    // origin.
    EXPECT_FALSE(body->HasAutomaticMass());
    body->SetMass(4.0f);
    EXPECT_FLOAT_EQ(actor->getMass(), 4.0f);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(actor->getCMassLocalPosition().z, 0.25f);

    body->SetDrag(0.75f);
    body->SetUseGravity(false);
    EXPECT_FLOAT_EQ(actor->getLinearDamping(), 0.75f);
    // The flag has the opposite sense to the setting: gravity off on the body means the disabling
    // flag is on in the kit.
    EXPECT_TRUE(actor->readBodyFlag(physkit::kBodyDisableGravity));
}

// The body wakes when a bit that was set before is cleared, because a sleeping body may then be
// free to move. From 0x44 to 0x40 bit 0x04 goes and the body wakes; from 0x04 to 0x44 a bit is
// only added and it sleeps on.
TEST_F(RigidbodyTest, ConstraintsWakeOnlyWhenAnAxisIsFreed)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 0, 0));
    Rigidbody* body = AddBody(ball);
    physkit::Actor* actor = body->GetActor();
    struct ConstraintCase
    {
        const char* name;
        int32_t before;
        int32_t set;
        int32_t stored;
        bool wakes;
    };
    // Bits outside 0x7E are dropped before storing: 0x183 & 0x7E is 0x02, which is what the fourth
    // case expects from both the getter and the actor.
    const ConstraintCase cases[] = {
        {"freezing an axis", 0, 0x04, 0x04, false},
        {"freezing another as well", 0x04, 0x44, 0x44, false},
        {"freeing one of two", 0x44, 0x40, 0x40, true},
        {"bits outside the mask are dropped", 0, 0x183, 0x02, false},
        {"nothing changes", 0x02, 0x02, 0x02, false},
    };
    for (const ConstraintCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One body serves all the cases, so the starting constraints are set first. Sleep has to
        // come after that, since this call may itself free an axis and wake the actor.
        body->SetConstraints(c.before);
        actor->putToSleep();
        ASSERT_TRUE(body->IsSleeping());
        body->SetConstraints(c.set);
        EXPECT_EQ(body->GetConstraints(), c.stored);
        // The constraint bits sit at the same positions in the actor's body flags, so the masked
        // flags can be compared with the stored value directly.
        EXPECT_EQ(actor->getBodyFlags() & 0x7Eu, static_cast<uint32_t>(c.stored));
        EXPECT_EQ(!body->IsSleeping(), c.wakes);
    }
}

// For a kinematic body the transform leads and the body follows, the reverse of a dynamic one. The
// pose flag marks that a transform move has given the body a place to go to.
TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformAndTheStepLeavesItAlone)
{
    GameObject* box = MakeGameObject("Box", Vector3f(0, 0, 0));
    Rigidbody* body = AddBody(box);
    body->SetKinematic(true);
    // Becoming kinematic does not set the flag by itself; the move of the transform below does.
    EXPECT_FALSE(body->HasKinematicPose());
    box->FindTransform()->SetWorldPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(body->HasKinematicPose());
    Step(2);
    EXPECT_EQ(box->FindTransform()->GetWorldPosition(), Vector3f(1, 2, 3));
    ExpectNear(body->GetPosition(), Vector3f(1, 2, 3));
    // Switching back to dynamic clears the flag: the step writes the body again.
    body->SetKinematic(false);
    EXPECT_FALSE(body->HasKinematicPose());
}

// Deactivation moves the body into a scene for inactive bodies and unlinks it from the manager's
// lists. Reactivation has to undo both and keep the motion.
TEST_F(RigidbodyTest, DeactivationParksTheActorAndReactivationBringsItBackWithItsVelocity)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 4, 0));
    Rigidbody* body = AddBody(ball, Rigidbody::kInterpolate);
    body->SetVelocity(Vector3f(0.5f, 3.0f, -1.0f));
    // The node must exist while the body is active, or finding none after deactivation would prove
    // nothing.
    ASSERT_NE(body->GetInterpolationNode(), nullptr);
    ball->SetSelfActive(false);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_FALSE(body->IsInMainScene());
    // The actor lives on in the inactive scene, which is how velocity and pose survive. The main
    // scene must then count no actors, so nothing there can still simulate or hit the body.
    EXPECT_EQ(&body->GetActor()->getScene(), GetInactiveBodyScene());
    EXPECT_EQ(GetPhysicsScene()->getNbActors(), 0u);
    EXPECT_EQ(body->GetInterpolationNode(), nullptr);
    EXPECT_EQ(body->GetOrderNode().next, nullptr);

    ball->SetSelfActive(true);
    EXPECT_TRUE(body->IsInMainScene());
    EXPECT_EQ(GetInactiveBodyScene()->getNbActors(), 0u);
    // No step runs between the two activations, so velocity and position must come back exactly,
    // without a tolerance.
    ExpectNear(body->GetVelocity(), Vector3f(0.5f, 3.0f, -1.0f), 0.0f);
    ExpectNear(body->GetPosition(), Vector3f(0, 4, 0), 0.0f);
    EXPECT_NE(body->GetInterpolationNode(), nullptr);
    // The ball has no parent, so its body belongs to the list of depth 0, and it is the first
    // entry there again.
    EXPECT_EQ(manager->GetDepthList(0).next, &body->GetOrderNode());
}

// Bit 0x1 gives group 2 and wins over bit 0x2, as mask 0x3 shows; 0x2 alone gives group 1, and
// 0x20 or an empty mask gives 0. The same body runs through all the masks, so the group must also
// fall back from 1 to 0.
TEST_F(RigidbodyTest, EventMaskPicksTheActorGroup)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 0, 0));
    Rigidbody* body = AddBody(ball);
    const std::pair<uint32_t, uint16_t> cases[] = {{0x1u, 2}, {0x3u, 2}, {0x2u, 1}, {0x20u, 0}, {0u, 0}};
    for (const auto& [mask, group] : cases)
    {
        SCOPED_TRACE(mask);
        body->OnEventMaskChanged(mask);
        EXPECT_EQ(body->GetActor()->getGroup(), group);
    }
}

// The interpolation mode is set while the object is inactive, when the actor already exists but
// sits outside the main scene. The node has to wait for activation, which must then create and
// link it without the mode being set again.
TEST_F(RigidbodyTest, InterpolationOnAnInactiveObjectMakesNoNodeUntilTheBodyIsInTheMainScene)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 0, 0), nullptr, false);
    Rigidbody* body = AddBody(ball, Rigidbody::kInterpolate);
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_FALSE(body->IsInMainScene());
    EXPECT_EQ(body->GetInterpolationNode(), nullptr);
    // The list is a ring through its own head, so a head whose next is itself means an empty list.
    EXPECT_EQ(manager->GetInterpolationList().next, &manager->GetInterpolationList());
    ball->Activate();
    ASSERT_NE(body->GetInterpolationNode(), nullptr);
    EXPECT_EQ(manager->GetInterpolationList().next, body->GetInterpolationNode());
    EXPECT_EQ(body->GetInterpolationNode()->skip, 1);
}

// A kinematic body takes the record's movement as a change of position. A dynamic body keeps its
// position and takes the movement divided by the frame time as velocity. Both take the new
// rotation, unless the record arrives already handled.
TEST_F(RigidbodyTest, AnimatorRootMotionMovesTheBody)
{
    const float half = std::sqrt(0.5f);
    const Quaternionf aboutX{half, 0.0f, 0.0f, half};          // 90 degrees about x: local y is world z
    const Quaternionf turned{0.0f, half, 0.0f, half};          // the record's new rotation
    gPhysicsTestClock.deltaTime = 0.02f;
    struct MotionCase
    {
        const char* name;
        bool kinematic;
        // Weight 1 keeps the body's own speed along its local y, in the frame it had before the
        // turn. Taken in the new frame, whose y is world y, the result would be (10, -3, 20) and
        // not (10, 5, 0). The kinematic case has weight 0.5 and still moves by the full delta.
        float gravityWeight;
        int32_t handled;
        // A frame time of 0 would make the division by it infinite. In that case the old velocity
        // stays, while the rotation is still applied.
        float deltaTime;
        Vector3f expectPosition;
        Vector3f expectVelocity;
        bool expectTurned;
    };
    // The record moves by (0.2, 0.1, 0.4) in 0.02 s, (10, 5, 20) per second; the body moves at (0, -3, 0), which
    // is (0, 0, 3) in its own frame. Weight 1 keeps the body's own local y (0): (10, 0, -5) local is (10, 5, 0).
    const MotionCase cases[] = {
        {"kinematic", true, 0.5f, 0, 0.02f, Vector3f(1.2f, 2.1f, 3.4f), Vector3f(0, 0, 0), true},
        {"dynamic, gravity weight 0", false, 0.0f, 0, 0.02f, Vector3f(1, 2, 3), Vector3f(10, 5, 20), true},
        {"dynamic, gravity weight 1", false, 1.0f, 0, 0.02f, Vector3f(1, 2, 3), Vector3f(10, 5, 0), true},
        {"already handled", false, 0.0f, 1, 0.02f, Vector3f(1, 2, 3), Vector3f(0, -3, 0), false},
        {"a frame of no time", false, 0.0f, 0, 0.0f, Vector3f(1, 2, 3), Vector3f(0, -3, 0), true},
    };
    for (const MotionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gPhysicsTestClock.deltaTime = c.deltaTime;
        // Each case gets a new object at (1, 2, 3), as the pose and velocity left by one case
        // would spoil the next.
        GameObject* object = MakeGameObject("Walker", Vector3f(1, 2, 3));
        object->FindTransform()->SetWorldRotation(aboutX);
        Rigidbody* body = AddBody(object);
        body->SetKinematic(c.kinematic);
        if (!c.kinematic)
            body->SetVelocity(Vector3f(0, -3, 0));
        RootMotionMessageData motion;
        motion.deltaPosition = Vector3f(0.2f, 0.1f, 0.4f);
        motion.rotation = turned;
        motion.gravityWeight = c.gravityWeight;
        motion.handled = c.handled;
        // The message carries a pointer to the local record, and the handler answers by writing
        // into it. The record has to live until the dispatch returns; its handled field is read
        // right after.
        MessageData data;
        data.kind = kMessageParameterAnimatorMove;
        data.pointerValue = &motion;
        object->DispatchMessageToComponents(kOnAnimatorMoveBuiltinMessage, data);
        EXPECT_EQ(motion.handled, 1);
        ExpectNear(body->GetPosition(), c.expectPosition);
        ExpectNear(body->GetVelocity(), c.expectVelocity);
        EXPECT_TRUE(IsFiniteVector(body->GetVelocity()));
        EXPECT_EQ(SameRotation(body->GetRotation(), turned), c.expectTurned);
        // Not being turned is too weak a result for a record that was handled before: the body
        // must still have the rotation it started with.
        if (!c.expectTurned)
        {
            EXPECT_TRUE(SameRotation(body->GetRotation(), aboutX));
        }
    }
}

// Writes a whole state through the interface and reads it back with no step between. Position must
// return exactly; the velocities get the small default tolerance, and the rotation may come back
// with its sign flipped.
TEST_F(RigidbodyTest, BodyStateThroughThePhysicsInterface)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 0, 0));
    Rigidbody* body = AddBody(ball);
    IPhysics* physics = GetPhysicsInterface();
    ASSERT_NE(physics, nullptr);
    BodyState state;
    state.position = Vector3f(1, -2, 3);
    state.rotation = Quaternionf{0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    state.velocity = Vector3f(4, 5, -6);
    state.angularVelocity = Vector3f(0.1f, -0.2f, 0.3f);
    physics->SetBodyState(*body, state);
    BodyState read;
    physics->GetBodyState(*body, read);
    ExpectNear(read.position, state.position, 0.0f);
    EXPECT_TRUE(SameRotation(read.rotation, state.rotation));
    ExpectNear(read.velocity, state.velocity);
    ExpectNear(read.angularVelocity, state.angularVelocity);
    ExpectNear(physics->GetVelocity(*body), state.velocity);
}

// Bad numbers come in by two ways: from stored data when the actor is built, and from a transform
// moved later. Either way the kit logs its refusal and keeps its own finite value, so the
// following steps stay finite.
TEST_F(RigidbodyTest, NonFiniteValuesAreRefusedByTheKitAndTheBodyStaysFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct BadCase
    {
        const char* name;
        float mass, drag, angularDrag;
        // A part of the kit's log line: the name of the setter that refuses the value.
        const char* kitLine;
    };
    const BadCase cases[] = {
        {"NaN mass", nan, 0.0f, 0.05f, "setMass"},
        {"infinite mass", inf, 0.0f, 0.05f, "setMass"},
        {"NaN drag", 1.0f, nan, 0.05f, "setLinearDamping"},
        {"infinite angular drag", 1.0f, 0.0f, inf, "setAngularDamping"},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* ball = MakeGameObject("Ball", Vector3f(0, 1, 0));
        auto* body = Create<Rigidbody>(ClassIDs::Rigidbody);
        const StoredBytes stored = BodyBytes(c.mass, c.drag, c.angularDrag, true, false, 0, 0, 0);
        // The values are read before the body has an owner, so they first meet the kit when the
        // component is added below. The log capture starts in between and holds the lines of that
        // build.
        ReadStoredForm(*body, stored.bytes);
        LogCapture log;
        ball->AddComponentInternal(body);
        ASSERT_NE(body->GetActor(), nullptr);
        EXPECT_GE(log.Count(c.kitLine), 1) << log.All();
        EXPECT_TRUE(std::isfinite(body->GetActor()->getMass()));
        EXPECT_TRUE(std::isfinite(body->GetActor()->getLinearDamping()));
        Step(2);
        EXPECT_TRUE(IsFiniteVector(body->GetPosition()));
        EXPECT_TRUE(IsFiniteVector(ball->FindTransform()->GetWorldPosition()));
    }

    // A transform moved to a position that is not finite: the kit keeps the body where it was.
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 1, 0));
    Rigidbody* body = AddBody(ball);
    LogCapture log;
    // The move reaches the body at once, so the refusal can be looked for in the log before any
    // step runs.
    ball->FindTransform()->SetWorldPosition(Vector3f(nan, 0, inf));
    EXPECT_GE(log.Count("invalid pose"), 1) << log.All();
    ExpectNear(body->GetPosition(), Vector3f(0, 1, 0), 0.0f);
    Step(1);
    EXPECT_TRUE(IsFiniteVector(body->GetPosition()));
}
} // namespace

namespace
{
// Here the bad place is the one the body starts at, so there is no earlier pose to keep. Each
// component that is not finite becomes 0 and the others stay: (nan, 2, 0) starts at (0, 2, 0).
TEST_F(RigidbodyTest, ABodyStoredAtAPlaceThatIsNotFiniteKeepsItsFiniteComponents)
{
    // Without gravity the body stays where it starts, so five steps later its place can still be
    // compared exactly.
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        Vector3f stored;
        Vector3f start;
        const char* line;
    } cases[] = {
        {"NaN x", Vector3f(nan, 2.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f),
         "The Rigidbody of 'NaN x' is stored at a position or rotation that is not finite (nan, 2, 0); it starts at "
         "(0, 2, 0)"},
        {"infinite z", Vector3f(1.5f, -3.0f, -inf), Vector3f(1.5f, -3.0f, 0.0f),
         "The Rigidbody of 'infinite z' is stored at a position or rotation that is not finite (1.5, -3, -inf); it "
         "starts at (1.5, -3, 0)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* ball = MakeGameObject(c.name, c.stored);
        LogCapture log;
        Rigidbody* body = AddBody(ball);
        Step(5);
        // One warning for the body, not one for each step.
        EXPECT_EQ(log.Count(c.line), 1) << log.All();
        // A second line would mean that the bad pose got as far as the kit and was refused there
        // as well.
        EXPECT_EQ(log.Lines().size(), 1u) << "the kit refused nothing: " << log.All();
        ExpectNear(body->GetPosition(), c.start, 0.0f);
        // The transform must be finite too: it held the bad place first, and the body's start has
        // to be written back to it.
        ExpectNear(ball->FindTransform()->GetWorldPosition(), c.start, 0.0f);
    }
}

TEST_F(RigidbodyTest, AColliderListedAsABodyInADamagedFileStaysAStaticCollider)
{
    // A component list read from a file names the floor's box collider under the body's class: the collider's
    // search for a body to attach to must not take the collider for one.
    GameObject* floor = MakeGameObject("Floor", Vector3f(0, -0.5f, 0));
    auto* collider = Create<BoxCollider>(ClassIDs::BoxCollider);
    collider->Reset();
    floor->AddComponentInternal(collider);
    std::vector<ComponentEntry> entries(2);
    entries[0].classID = ClassIDs::Transform;
    entries[0].component.SetObject(floor->FindTransform());
    entries[1].classID = ClassIDs::Rigidbody;
    entries[1].component.SetObject(collider);
    ASSERT_TRUE(floor->SetComponentListFromStorage(entries.data(), 2));
    // The shape built when the collider was added is dropped, so that OnAfterLoad has to build a
    // new one and search the damaged list for a body.
    collider->ReleasePhysicsShape();

    LogCapture capture;
    // The collider's load step runs before the game object's own, so its search is the first to
    // meet the wrong entry and has to check the list itself.
    collider->OnAfterLoad(1);
    EXPECT_EQ(capture.Count("GameObject 'Floor' lists a component (instance ID " +
                            std::to_string(collider->GetInstanceID()) +
                            ") as class 54, but it is a BoxCollider; the entry takes its class."),
              1);
    // The entry is corrected in place, so later lookups by class no longer find a body here.
    EXPECT_EQ(floor->GetComponentClassIDAtIndex(1), ClassIDs::BoxCollider);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_FALSE(collider->GetShape()->getActor().isDynamic());
    EXPECT_EQ(collider->GetAttachedRigidbody(), nullptr);
    // The game object's own step finds the list checked already.
    floor->OnAfterLoad(1);
    EXPECT_EQ(capture.Count("the entry takes its class"), 1);
}

// The body normally gives its actor back to the kit when it goes. With the kit already gone, the
// delete must leave out every such call, and the interpolation mode puts the body on one more list
// to leave.
TEST_F(RigidbodyTest, ABodyOutlivingThePhysicsShutdownGoesWithoutTouchingTheKit)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 1, 0));
    Rigidbody* body = AddBody(ball, Rigidbody::kInterpolate);
    ASSERT_NE(body->GetActor(), nullptr);
    // The kit and its scenes go first, as when a tool keeps objects past the engine's class cleanup.
    PhysicsManager::CleanupClass();
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    DeleteObjectNow(body);
    // The pointer is dead after the delete, so the check goes through the last entry in created.
    EXPECT_EQ(FindLoadedObject(created.back()), nullptr);
}
} // namespace
