// PhysicsStepTests: the fixed step with its pose write-back, the interpolation and extrapolation between steps, the
// pre-step restore and the zero-time step.
#include "physics/PhysicsManager.h"

#include <cmath>
#include <string>

#include "kits/physics/Actor.h"
#include "kits/physics/Scene.h"
#include "object/BuiltinMessages.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Runs a real physics manager against a clock the tests set by hand, then compares the transform,
// the body and the depth lists with values worked out in the test. Step calls FixedUpdate and then
// moves fixedTime on by fixedDeltaTime, but leaves curTime alone. A test of the poses between
// steps therefore sets curTime relative to fixedTime before it calls Interpolate. Bodies come from
// AddBody, with gravity acting on them, or from Floating, where the given rates alone move them.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f)
{
    // For unit quaternions q and -q are the same rotation, so a dot product near either 1 or -1
    // passes. The absolute dot is the cosine of half the angle between them: 1e-5 allows about
    // 0.009 radians, 1e-4 about 0.028.
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) < tolerance;
}

// The tolerance applies to each component by itself, and a tolerance of 0 demands equal values.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PhysicsStepTest : public PhysicsTest
{
protected:
    // A body that floats (gravity off) and moves and turns at the given rates.
    Rigidbody* Floating(const char* name, const Vector3f& position, const Vector3f& velocity,
                        const Vector3f& angularVelocity, uint8_t interpolation, Transform* parent = nullptr)
    {
        // The position is in world space even under a parent, because MakeGameObject sets the
        // parent first and the world position after it.
        GameObject* object = MakeGameObject(name, position, parent);
        Rigidbody* body = AddBody(object, interpolation);
        body->SetUseGravity(false);
        body->SetVelocity(velocity);
        body->SetAngularVelocity(angularVelocity);
        return body;
    }
    Transform* TransformOf(Rigidbody* body) { return body->GetGameObjectPtr()->FindTransform(); }
};

TEST_F(PhysicsStepTest, AFreeBodyFallsAsTheFixedStepSays)
{
    manager->SetGravity(Vector3f(0.0f, -4.5f, 0.0f));
    // Has to be set before the first Step, which both simulates with it and adds it to fixedTime.
    gPhysicsTestClock.fixedDeltaTime = 0.025f;
    const float y0 = 7.0f;
    GameObject* ball = MakeGameObject("Ball", Vector3f(2, y0, -1));
    AddBody(ball);
    const float g = -4.5f;
    const float dt = 0.025f;
    for (int n = 1; n <= 12; ++n)
    {
        Step();
        SCOPED_TRACE(n);
        const Vector3f position = ball->FindTransform()->GetWorldPosition();
        // The speed is updated before the position, so step k moves the ball by g * dt * dt * k
        // and the sum over n steps has n * (n + 1) / 2. One step gives 7 - 0.0028125, and twelve
        // give 7 - 78 * 0.0028125 = 6.780625.
        EXPECT_NEAR(position.y, y0 + g * dt * dt * n * (n + 1) / 2.0f, 1e-4f);
        EXPECT_EQ(position.x, 2.0f);
        EXPECT_EQ(position.z, -1.0f);
    }
}

TEST_F(PhysicsStepTest, AParentBodyIsWrittenBeforeItsChildAndTheChildKeepsItsOwnPose)
{
    // Made child first, so list order alone would write it first; the depth lists put the parent ahead.
    GameObject* parentObject = MakeGameObject("Parent", Vector3f(0, 10, 0));
    Rigidbody* child = Floating("Child", Vector3f(1, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0),
                                Rigidbody::kInterpolateNone, parentObject->FindTransform());
    Rigidbody* parent = AddBody(parentObject);
    parent->SetUseGravity(false);
    parent->SetVelocity(Vector3f(2, 0, 0));
    // A body is listed under the number of parents its transform has: 0 for the root, 1 for its
    // child.
    EXPECT_EQ(manager->GetDepthList(0).next, &parent->GetOrderNode());
    EXPECT_EQ(manager->GetDepthList(1).next, &child->GetOrderNode());
    Step();
    // 2 units a second over a step of 0.02 is 0.04. A child that merely followed its parent's
    // transform would end at x = 1.04 instead of 1.
    ExpectNear(TransformOf(parent)->GetWorldPosition(), Vector3f(0.04f, 10, 0), 1e-5f);
    // Written after its parent, the child stands where its actor is, not where the parent's move took it.
    ExpectNear(TransformOf(child)->GetWorldPosition(), child->GetPosition(), 1e-6f);
    ExpectNear(TransformOf(child)->GetWorldPosition(), Vector3f(1, 10, 0), 1e-5f);
}

TEST_F(PhysicsStepTest, SleepingBodiesAreNotWritten)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 3, 0));
    Rigidbody* body = AddBody(ball);
    // Gravity is still on for this body, so sleep is what keeps it from falling and having its
    // pose written over the (5, 5, 5) set below.
    body->GetActor()->putToSleep();
    ball->FindTransform()->SetWorldPositionSilently(Vector3f(5, 5, 5));
    Step(3);
    EXPECT_EQ(ball->FindTransform()->GetWorldPosition(), Vector3f(5, 5, 5));
}

TEST_F(PhysicsStepTest, VelocityChangeGoesToComponentsThatAskForIt)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 3, 0));
    Rigidbody* body = AddBody(ball);
    body->SetVelocity(Vector3f(1, 0, 0));
    auto* probe = Create<ProbeComponent>(ClassIDs::MeshFilter);
    ball->AddComponentInternal(probe);
    Step();
    EXPECT_TRUE(gPhysicsTestVelocities.empty());
    // The game object has to gather its components' masks again after a probe changes its own,
    // hence the UpdateEventMask call that follows.
    probe->eventMask = 0x20;
    ball->UpdateEventMask();
    Step();
    // Two steps have run, but just the one after the mask was set is heard.
    ASSERT_EQ(gPhysicsTestVelocities.size(), 1u);
    ExpectNear(gPhysicsTestVelocities[0], body->GetVelocity(), 0.0f);
    // The unheard first step accelerated the body too, so the speed is that of two steps: -9.81 *
    // 0.02 * 2 = -0.3924.
    EXPECT_NEAR(gPhysicsTestVelocities[0].y, -9.81f * 0.02f * 2.0f, 1e-5f);
}

TEST_F(PhysicsStepTest, ABodyTooDeepIsOrderedWithTheDeepestAndSaysSo)
{
    Transform* parent = nullptr;
    // Depth 0 is the root, made with a null parent, so the 71 links leave the last one with 70
    // parents.
    for (int depth = 0; depth <= 70; ++depth)
        parent = MakeGameObject("Link", Vector3f(0, 0, 0), parent)->FindTransform();
    ASSERT_EQ(parent->CountParents(), 70u);
    GameObject* shallow = MakeGameObject("Shallow", Vector3f(0, 1, 0));
    AddBody(shallow);
    // The capture starts before the deep body is added, since adding it is what logs the message,
    // and after the shallow body, which is not part of the count.
    LogCapture log;
    Rigidbody* deep = AddBody(parent->GetGameObjectPtr());
    EXPECT_EQ(log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 1)
        << log.All();
    // With 70 parents the body goes into list 63 rather than a list of its own depth.
    EXPECT_EQ(manager->GetDepthList(63).next, &deep->GetOrderNode());
    Step();
    // Being capped changes the order only: the body is still simulated and written, falling 9.81 *
    // 0.02 * 0.02 = 0.003924 in one step like the shallow one.
    EXPECT_NEAR(parent->GetWorldPosition().y, -9.81f * 0.02f * 0.02f, 1e-6f);
    EXPECT_NEAR(shallow->FindTransform()->GetWorldPosition().y, 1.0f - 9.81f * 0.02f * 0.02f, 1e-6f);
}

TEST_F(PhysicsStepTest, AnAwakeBodyIgnoresItsOwnTransformWhileThePosesAreWritten)
{
    Rigidbody* body = Floating("Ball", Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Rigidbody::kInterpolate);
    const int32_t message = kOnTransformChangedMessage.messageIndex;
    Step();
    // Its own write-back would have marked the node moved; it was not heard.
    EXPECT_EQ(body->GetInterpolationNode()->skip, 0);
    // Interpolate writes poses as well, so the same silence is checked there, halfway through a
    // step of 0.02.
    gPhysicsTestClock.curTime = gPhysicsTestClock.fixedTime + 0.01;
    manager->Interpolate();
    EXPECT_EQ(body->GetInterpolationNode()->skip, 0);
    // Hearing is switched off only for the duration of the writes. If either the callback or the
    // manager's flag stayed off, later moves of the transform would never reach the body.
    EXPECT_TRUE(GetMessageHandlerTable().HasMessageCallback(ClassIDs::Rigidbody, message));
    EXPECT_TRUE(manager->IsTransformMessageEnabled());
    // Afterwards a move of the transform reaches the body again.
    TransformOf(body)->SetWorldPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(body->GetInterpolationNode()->skip, 1);
    ExpectNear(body->GetPosition(), Vector3f(4, 0, 0), 0.0f);
}

TEST_F(PhysicsStepTest, InterpolationBlendsThePreviousAndTheSimulatedPose)
{
    const Vector3f spin(0, 0, 3);
    Rigidbody* body = Floating("Ball", Vector3f(1, 2, 0), Vector3f(5, 0, -2), spin, Rigidbody::kInterpolate);
    Step();   // the node learns the pose the next step starts from
    const Vector3f previousPosition = body->GetPosition();
    const Quaternionf previousRotation = body->GetRotation();
    Step();
    const Vector3f position = body->GetPosition();
    const Quaternionf rotation = body->GetRotation();
    // Without a real turn between the two poses, the rotation checks below would pass for any
    // blend factor. At 3 radians a second the poses are about 0.06 radians apart.
    ASSERT_FALSE(SameRotation(previousRotation, rotation));
    struct TimeCase
    {
        const char* name;
        double elapsed;
        float t;
    };
    // The factor t is elapsed / 0.02 held between 0 and 1: 0.01 gives 0.5, -0.05 gives -2.5 and so
    // 0, and 0.09 gives 4.5 and so 1.
    const TimeCase cases[] = {{"halfway", 0.01, 0.5f}, {"before the step", -0.05, 0.0f}, {"long after", 0.09, 1.0f}};
    for (const TimeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gPhysicsTestClock.curTime = gPhysicsTestClock.fixedTime + c.elapsed;
        manager->Interpolate();
        // Along x the body goes from 1.1 to 1.2 in the second step, so halfway is 1.15.
        ExpectNear(TransformOf(body)->GetWorldPosition(), position * c.t + previousPosition * (1.0f - c.t), 1e-5f);
        EXPECT_TRUE(SameRotation(TransformOf(body)->GetWorldRotation(),
                                 QuaternionSlerp(previousRotation, rotation, c.t), 1e-4f));
    }

    // The pre-step restore gives FixedUpdate the simulated pose back.
    manager->RestoreBodyPoses();
    ExpectNear(TransformOf(body)->GetWorldPosition(), position, 1e-6f);

    // A body moved since the step is left where it was put until the next step.
    body->SetPosition(Vector3f(-3, 0, 0));
    TransformOf(body)->SetWorldPositionSilently(Vector3f(-3, 0, 0));
    // Halfway through the step a blend would pull the transform away from (-3, 0, 0), so staying
    // there shows that the body was passed over.
    gPhysicsTestClock.curTime = gPhysicsTestClock.fixedTime + 0.01;
    manager->Interpolate();
    EXPECT_EQ(TransformOf(body)->GetWorldPosition(), Vector3f(-3, 0, 0));
}

TEST_F(PhysicsStepTest, ExtrapolationMovesByTheVelocityAndTurnsByTheAngularVelocity)
{
    struct SpinCase
    {
        const char* name;
        Vector3f angularVelocity;
        bool turns;
    };
    const SpinCase cases[] = {{"turning", Vector3f(0, 2, 1), true}, {"barely turning", Vector3f(0, 1e-6f, 0), false}};
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Floating("Ball", Vector3f(1, 2, 3), Vector3f(4, -1, 0.5f), c.angularVelocity,
                                   Rigidbody::kExtrapolate);
        Step();
        const double elapsed = 0.015;
        gPhysicsTestClock.curTime = gPhysicsTestClock.fixedTime + elapsed;
        // Each time is narrowed to float before the subtraction, so e carries the rounding of both
        // and may differ slightly from 0.015. The clock runs on from one case to the next.
        const float e = static_cast<float>(gPhysicsTestClock.curTime) - static_cast<float>(gPhysicsTestClock.fixedTime);
        manager->Interpolate();
        // On x the step ends at 1 + 4 * 0.02 = 1.08, and extrapolation adds 4 * 0.015 for 1.14.
        ExpectNear(TransformOf(body)->GetWorldPosition(), body->GetPosition() + body->GetVelocity() * e, 1e-5f);
        const Vector3f w = body->GetAngularVelocity();
        const float speed = Magnitude(w);
        Quaternionf expected = body->GetRotation();
        if (c.turns)
        {
            // Dividing by the speed makes the axis a unit vector, and the sine takes half the
            // angle turned in e seconds, as a quaternion needs. For (0, 2, 1) the speed is about
            // 2.236 and the half angle about 0.0168 radians.
            const Vector3f axis = w * (std::sin(e * speed * 0.5f) / speed);
            // Multiplying from the left applies the extra turn after the body's own rotation,
            // about world axes.
            expected = Quaternionf{axis.x, axis.y, axis.z, std::cos(e * speed * 0.5f)} * body->GetRotation();
            EXPECT_FALSE(SameRotation(expected, body->GetRotation()));
        }
        EXPECT_TRUE(SameRotation(TransformOf(body)->GetWorldRotation(), expected, 1e-4f));
        // Removes the body before the next case adds its own. Its id stays in the created list,
        // which is fine because StopEngine looks each id up and passes over objects that are gone.
        DeleteObjectNow(body);
    }
}

TEST_F(PhysicsStepTest, AZeroTimeStepWritesNoPose)
{
    GameObject* ball = MakeGameObject("Ball", Vector3f(0, 3, 0));
    Rigidbody* body = AddBody(ball);
    // Both this velocity and gravity would move the ball in a step of any length, so an unchanged
    // pose means that no time passed.
    body->SetVelocity(Vector3f(0, -2, 0));
    manager->SimulateZeroTime();
    manager->SimulateZeroTime();
    EXPECT_EQ(ball->FindTransform()->GetWorldPosition(), Vector3f(0, 3, 0));
    EXPECT_EQ(body->GetPosition().y, 3.0f);
}
} // namespace
