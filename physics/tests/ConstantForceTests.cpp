// ConstantForceTests: the fixed-step push of a rigid body (world and body-relative), what a kinematic body, a
// missing body and a disabled component do, and the stored form.
#include "physics/ConstantForce.h"

#include <cmath>
#include <limits>

#include "object/BehaviourManager.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
// Matched against the captured log, so it has to agree with the text the component logs, spelling
// included.
const char* const kNoBody = "ConstantForce requires a Rigidbody component, but non is present.";

// Each test attaches a force to a body, sets its fields afterwards, and runs both halves of the
// fixed step by hand. Fields set after attaching still have to take effect in the next step.
class ConstantForceTest : public PhysicsTest
{
protected:
    // Reset runs before the component is attached, so the tests start from default values and set
    // only the fields they need.
    ConstantForce* AddForce(GameObject* gameObject)
    {
        auto* force = Create<ConstantForce>(ClassIDs::ConstantForce);
        force->Reset();
        gameObject->AddComponentInternal(force);
        return force;
    }

    Rigidbody* Body(const char* name, const Vector3f& position, float mass)
    {
        GameObject* gameObject = MakeGameObject(name, position);
        AddCollider<BoxCollider>(gameObject);
        Rigidbody* body = AddBody(gameObject);
        body->SetMass(mass);
        return body;
    }

    // The player's fixed step: behaviours first, then the physics step.
    void FixedSteps(int count)
    {
        // The order matters: a push added by the behaviours is integrated by the Step of the same
        // round. The other way round, n rounds would leave only n - 1 pushes in the velocity, and
        // the expected speeds below would be one step short.
        for (int i = 0; i < count; ++i)
        {
            FixedBehaviourManager::Instance()->Update();
            Step();
        }
    }
};

TEST_F(ConstantForceTest, AnUpwardForceOfTheBodysWeightHoldsItsHeight)
{
    manager->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    Rigidbody* body = Body("Held", Vector3f(1.0f, 5.0f, -2.0f), 2.0f);
    ConstantForce* force = AddForce(body->GetGameObjectPtr());
    force->m_Force = Vector3f(0.0f, 2.0f * 9.81f, 0.0f);
    // The control body stands 9 units away along x, clear of the held one. A 5 unit drop from rest
    // at 9.81 takes about 1.01 s, so the hundred steps must cover more than that.
    Rigidbody* falling = Body("Falling", Vector3f(10.0f, 5.0f, -2.0f), 2.0f);
    FixedSteps(100);
    EXPECT_NEAR(body->GetPosition().y, 5.0f, 1e-4f);
    EXPECT_NEAR(body->GetPosition().x, 1.0f, 1e-4f);
    EXPECT_LT(falling->GetPosition().y, 0.0f) << "the same body without the force falls";
}

TEST_F(ConstantForceTest, RelativeForceAndTorqueTurnWithTheBody)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* body = Body("Turned", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    // A quarter turn about z: the body's x axis points along world y.
    const float h = std::sqrt(0.5f);
    body->SetRotation(Quaternionf(0.0f, 0.0f, h, h));
    ConstantForce* force = AddForce(body->GetGameObjectPtr());
    force->m_RelativeForce = Vector3f(4.0f, 0.0f, 0.0f);  // 2 m/s^2 along world y
    const int steps = 10;
    FixedSteps(steps);
    // Speed from rest is a * t with a = 4 / 2 = 2; a fixed step of 0.02 s, for example, gives 2 *
    // 0.02 * 10 = 0.4.
    const float expected = 2.0f * gPhysicsTestClock.fixedDeltaTime * steps;
    EXPECT_NEAR(body->GetVelocity().y, expected, 1e-4f);
    EXPECT_NEAR(body->GetVelocity().x, 0.0f, 1e-4f);
    // The push acts without a lever arm; any spin would also turn the body's x axis away from
    // world y during the ten steps.
    EXPECT_NEAR(body->GetAngularVelocity().z, 0.0f, 1e-5f);

    force->m_RelativeForce = Vector3f(0.0f, 0.0f, 0.0f);
    force->m_RelativeTorque = Vector3f(0.0f, 0.0f, 1.0f);  // about the body's z, which stays world z
    FixedSteps(1);
    // Only the sign is checked, which keeps the test independent of the box's inertia.
    EXPECT_GT(body->GetAngularVelocity().z, 0.0f);
    EXPECT_NEAR(body->GetAngularVelocity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngularVelocity().y, 0.0f, 1e-5f);
}

TEST_F(ConstantForceTest, KinematicMissingAndDisabled)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody* kinematic = Body("Kinematic", Vector3f(0.0f, 1.0f, 0.0f), 1.0f);
    kinematic->SetKinematic(true);
    AddForce(kinematic->GetGameObjectPtr())->m_Force = Vector3f(100.0f, 0.0f, 0.0f);
    GameObject* lonely = MakeGameObject("NoBody", Vector3f(5.0f, 0.0f, 0.0f));
    ConstantForce* orphan = AddForce(lonely);
    // Capturing starts after the set-up, so the counts cover the steps alone: one message per step
    // from the object without a body.
    LogCapture log;
    FixedSteps(3);
    EXPECT_NEAR(kinematic->GetPosition().x, 0.0f, 1e-6f);
    EXPECT_EQ(log.Count(kNoBody), 3) << log.All();
    EXPECT_EQ(log.Lines().size(), 3u) << "the kinematic body logs nothing: " << log.All();

    log.Clear();
    orphan->SetEnabled(false);
    FixedSteps(2);
    EXPECT_EQ(log.Count(kNoBody), 0) << log.All();
}

TEST_F(ConstantForceTest, AStoredForceThatIsNotFiniteLosesThoseComponentsOnceWhenItLoads)
{
    manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Rigidbody* body = Body("Pushed", Vector3f(0.0f, 1.0f, 0.0f), 2.0f);
    // Force (NaN, 4, 0), relative force (0, 0, inf), no torque: only the world force's y is left, 2 m/s^2.
    auto* force = Create<ConstantForce>(ClassIDs::ConstantForce);
    StoredBytes stored;
    stored.Int(0).Int(0).Byte(1).Align();  // m_GameObject, m_Enabled
    // Stored order is force, relative force, torque, relative torque, three floats each; the sixth
    // value, inf, is therefore the relative force's z.
    for (float value : {nan, 4.0f, 0.0f, 0.0f, 0.0f, inf, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        stored.Float(value);
    ASSERT_EQ(ReadStoredForm(*force, stored.bytes), stored.bytes.size());
    // The capture opens after the read and before attaching, and one message in total is expected
    // across attaching and all ten steps.
    LogCapture log;
    body->GetGameObjectPtr()->AddComponentInternal(force);
    const int steps = 10;
    FixedSteps(steps);
    EXPECT_EQ(log.Count("The ConstantForce of 'Pushed' holds a force or torque that is not finite; its components "
                        "that are not finite are 0"),
              1)
        << log.All();
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_EQ(force->m_Force, Vector3f(0.0f, 4.0f, 0.0f));
    EXPECT_EQ(force->m_RelativeForce, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(body->GetVelocity().y, 2.0f * gPhysicsTestClock.fixedDeltaTime * steps, 1e-4f);
    // Exact comparison works here because nothing pushes along x; a NaN that got through would
    // fail it, as NaN equals nothing.
    EXPECT_EQ(body->GetVelocity().x, 0.0f);
    EXPECT_EQ(body->GetVelocity().z, 0.0f);
}

TEST_F(ConstantForceTest, StoredFormIsByteExact)
{
    auto* force = Create<ConstantForce>(ClassIDs::ConstantForce);
    force->Reset();
    force->m_Force = Vector3f(1.0f, 2.0f, 3.0f);
    force->m_RelativeForce = Vector3f(-4.0f, 5.5f, 0.0f);
    force->m_Torque = Vector3f(0.0f, 0.0f, 7.0f);
    force->m_RelativeTorque = Vector3f(8.0f, -0.25f, 9.0f);
    StoredBytes expected;
    expected.Int(0).Int(0).Byte(1).Align();  // m_GameObject, m_Enabled
    // The nonzero values all differ, so swapped fields or axes change the bytes, and each is exact
    // in binary, so equality needs no tolerance.
    for (float value : {1.0f, 2.0f, 3.0f, -4.0f, 5.5f, 0.0f, 0.0f, 0.0f, 7.0f, 8.0f, -0.25f, 9.0f})
        expected.Float(value);
    EXPECT_EQ(WriteStoredForm(*force), expected.bytes);

    // No Reset here: the fields checked below have to come from the bytes, and writing them again
    // must give the same bytes.
    auto* read = Create<ConstantForce>(ClassIDs::ConstantForce);
    ASSERT_EQ(ReadStoredForm(*read, expected.bytes), expected.bytes.size());
    EXPECT_EQ(read->m_RelativeTorque.y, -0.25f);
    EXPECT_EQ(read->m_RelativeForce.y, 5.5f);
    EXPECT_EQ(WriteStoredForm(*read), expected.bytes);
    const std::string tree = DumpStoredTypeTree(*force);
    EXPECT_NE(tree.find("m_RelativeTorque Vector3f"), std::string::npos) << tree;
}
} // namespace
