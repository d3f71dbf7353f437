// WheelColliderTests: the wheel component on a vehicle body: scaled sizes, the mass rules, the missing body and its
// later arrival, waking on each setter, refused descriptions, the material refusal, the stored form, and a body
// carried by four wheels on a floor.
#include "physics/WheelCollider.h"

#include <functional>
#include <limits>

#include "kits/physics/Actor.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Wheel.h"
#include "object/tests/StoredFormSupport.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicMaterial.h"
#include "physics/Rigidbody.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const char* const kNoBody = "WheelCollider requires an attached Rigidbody to function.";
const char* const kIllegal =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";

// Gives null when the collider has no shape, which is how the tests see a refused or missing
// build. It asks the collider anew on each call, so a shape that was rebuilt in between is not
// reached through an old pointer.
physkit::WheelShape* KitWheel(const WheelCollider& wheel)
{
    return wheel.GetShape() != nullptr ? wheel.GetShape()->isWheel() : nullptr;
}

// Supplies a car at height 5 with a wheel on a child object, the arrangement in which the wheel
// has to find its body on a parent.
class WheelColliderTest : public PhysicsTest
{
public:
    // A body with one wheel on a child at the offset; the wheel built when the child is activated.
    WheelCollider* WheelOnBody(const Vector3f& offset, GameObject** outCar = nullptr)
    {
        GameObject* car = MakeGameObject("Car", Vector3f(0, 5, 0));
        // The body comes before the wheel is activated, because a wheel that finds no body builds
        // no shape and logs an error.
        AddBody(car);
        // The position is in world space although a parent is given, so the car's own height is
        // added to the offset. The child starts inactive, which holds the build back until the
        // collider is on it.
        GameObject* child = MakeGameObject("Wheel", Vector3f(0, 5, 0) + offset, car->FindTransform(), false);
        auto* wheel = AddCollider<WheelCollider>(child);
        child->Activate();
        if (outCar != nullptr)
            *outCar = car;
        return wheel;
    }
};

// Checks the scaling rule by itself first, then on a live wheel whose transform is scaled after
// the build.
TEST_F(WheelColliderTest, RadiusAndTravelFollowOnlyTheYScale)
{
    struct Case
    {
        Vector3f scale;
        float radius;
        float travel;
    };
    // m_Radius 0.5 and m_SuspensionDistance 0.2, times |scale.y|, at least 1e-5.
    const Case cases[] = {
        {Vector3f(3, 2, 3), 1.0f, 0.4f},
        {Vector3f(1, 2, 7), 1.0f, 0.4f},
        {Vector3f(5, 0.5f, 5), 0.25f, 0.1f},
        {Vector3f(1, -2, 1), 1.0f, 0.4f},
        {Vector3f(1, 1e-7f, 1), 1e-5f, 1e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        EXPECT_FLOAT_EQ(WheelCollider::ScaledSize(0.5f, c.scale), c.radius);
        EXPECT_FLOAT_EQ(WheelCollider::ScaledSize(0.2f, c.scale), c.travel);
    }
    WheelCollider* wheel = WheelOnBody(Vector3f(1, 0, 0));
    wheel->SetRadius(0.5f);
    wheel->SetSuspensionDistance(0.2f);
    Transform* transform = wheel->GetGameObjectPtr()->FindTransform();
    // The wheel was built at scale 1. The new scale has to reach the kit from the transform change
    // alone, as the test neither steps nor asks for a rebuild.
    transform->SetLocalScale(Vector3f(3, 2, 3));
    ASSERT_NE(KitWheel(*wheel), nullptr);
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getSuspensionTravel(), 0.4f);
}

TEST_F(WheelColliderTest, TheShapeSitsAroundTheCentreOnTheBodyWithTheBuildSettings)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(1, 0, -2));
    wheel->SetCenter(Vector3f(0, -0.25f, 0.5f));
    physkit::WheelShape* kit = KitWheel(*wheel);
    ASSERT_NE(kit, nullptr);
    // The child has no body of its own, so a dynamic actor shows that the shape was put on the
    // car's.
    EXPECT_TRUE(kit->getActor().isDynamic());
    // Nothing is rotated or scaled, so the world position is a plain sum of car, offset and
    // centre: y = 5 + 0 - 0.25 = 4.75 and z = -2 + 0.5 = -1.5.
    const physkit::Vec3 at = kit->getGlobalPosition();
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 5.0f - 0.25f, 1e-5f);
    EXPECT_NEAR(at.z, -2.0f + 0.5f, 1e-5f);
    EXPECT_EQ(kit->getMaterial(), 2);
    EXPECT_EQ(kit->getWheelFlags(), 0x6u);
    EXPECT_FALSE(kit->isTrigger());
    EXPECT_FALSE(wheel->IsTrigger());
    EXPECT_EQ(kit->getMotorTorque(), 0.0f);
    EXPECT_EQ(kit->getSteerAngle(), 0.0f);
    // This is the value that Reset gives. A collider straight from Create still has 0.02 here.
    EXPECT_EQ(kit->getLongitudalTireForceFunction().extremumValue, 20000.0f);
    EXPECT_EQ(kit->getSuspension().spring, 1.0f);
}

// There are two rules for a mass of 0. The setter raises it to 1e-5 and stores that; data read
// from storage keeps its 0, and just the inverse handed to the kit is replaced by 100000.
TEST_F(WheelColliderTest, TheMassRulesOfTheSetterAndOfTheBuild)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(0, 0, 0));
    wheel->SetMass(0.0f);
    EXPECT_EQ(wheel->GetMass(), 1e-5f);
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getInverseWheelMass(), 1.0f / 1e-5f);
    wheel->SetMass(4.0f);
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getInverseWheelMass(), 0.25f);
    EXPECT_EQ(WheelCollider::InverseMass(0.0f), 100000.0f);
    // A negative mass is treated like 0, so the kit does not get a negative inverse.
    EXPECT_EQ(WheelCollider::InverseMass(-3.0f), 100000.0f);

    // A 0 from data is kept as it is; the build gives the kit 100000.
    StoredBytes bytes;
    // In order: the owner, the centre, radius 1, travel 0.1, and the spring with its damper and
    // target. The mass follows, then the two friction curves and the enabled byte.
    bytes.Int(0).Int(0).Float(0).Float(0).Float(0).Float(1).Float(0.1f).Float(1).Float(0).Float(0);
    bytes.Float(0);  // m_Mass
    for (int i = 0; i < 2; ++i)
        bytes.Float(1).Float(20000).Float(2).Float(10000).Float(1);
    bytes.Byte(1).Align();
    // The id is saved before the read, because the bytes carry an owner of 0, 0 and would cut the
    // wheel off from its object and so from the car's body.
    const InstanceID owner = wheel->GetGameObjectPtr()->GetInstanceID();
    ASSERT_EQ(ReadStoredForm(*wheel, bytes.bytes), bytes.bytes.size());
    wheel->SetGameObjectInstanceIDInternal(owner);  // the owner comes from the scene, not from the bytes
    EXPECT_EQ(wheel->GetMass(), 0.0f);
    // The mass has to reach the kit through a build. Going through SetMass would raise it to 1e-5
    // and test the other rule.
    wheel->RebuildShape();
    ASSERT_NE(KitWheel(*wheel), nullptr);
    EXPECT_EQ(KitWheel(*wheel)->getInverseWheelMass(), 100000.0f);
}

TEST_F(WheelColliderTest, WithoutABodyEachBuildLogsTheErrorAndALaterBodyBuildsIt)
{
    LogCapture log;
    GameObject* car = MakeGameObject("Car", Vector3f(0, 1, 0));
    auto* wheel = AddCollider<WheelCollider>(car);
    EXPECT_EQ(wheel->GetShape(), nullptr);
    // How often adding the collider tries to build is left open, so this count is just the base
    // for the exact checks below.
    const int first = log.Count(kNoBody);
    EXPECT_GE(first, 1);
    wheel->RecreateIfActive();
    // One attempt logs one error, with no silent retry and no repeat.
    EXPECT_EQ(log.Count(kNoBody), first + 1);
    EXPECT_EQ(wheel->GetShape(), nullptr);

    Rigidbody* body = AddBody(car);
    body->OnAfterLoad(8);  // finished loading by activation: the body asks its colliders to rebuild
    ASSERT_NE(KitWheel(*wheel), nullptr);
    EXPECT_EQ(&KitWheel(*wheel)->getActor(), body->GetActor());
    // The build that finds the body must not add to the errors.
    EXPECT_EQ(log.Count(kNoBody), first + 1);
}

// A sleeping car would not react to a changed wheel, so each setter has to wake the body. The same
// value set again must return early, or scripts that set it every frame would keep the car awake.
TEST_F(WheelColliderTest, EachSetterWakesASleepingVehicle)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(0, 0, 0));
    // The actor belongs to the car's body and not to the wheel, so one reference serves all the
    // cases.
    physkit::Actor& actor = KitWheel(*wheel)->getActor();
    Tavix::JointSpring spring;
    spring.spring = 30.0f;
    WheelFrictionCurve curve;
    curve.extremumValue = 5.0f;
    struct Case
    {
        const char* name;
        std::function<void()> set;
    };
    // Each value differs from what the wheel has at that point, such as radius 0.3 against 1 and
    // mass 7 against 1, or the first call would count as no change. Both friction cases share a
    // curve, but each setter compares with its own.
    const Case cases[] = {
        {"centre", [&] { wheel->SetCenter(Vector3f(0, -0.5f, 0)); }},
        {"radius", [&] { wheel->SetRadius(0.3f); }},
        {"suspension distance", [&] { wheel->SetSuspensionDistance(0.4f); }},
        {"spring", [&] { wheel->SetSuspensionSpring(spring); }},
        {"forward friction", [&] { wheel->SetForwardFriction(curve); }},
        {"sideways friction", [&] { wheel->SetSidewaysFriction(curve); }},
        {"mass", [&] { wheel->SetMass(7.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        actor.putToSleep();
        ASSERT_TRUE(actor.isSleeping());
        c.set();
        EXPECT_FALSE(actor.isSleeping());
        EXPECT_FLOAT_EQ(actor.getWakeCounter(), 0.39999998f);
        // The same value again changes nothing and wakes nothing.
        actor.putToSleep();
        c.set();
        EXPECT_TRUE(actor.isSleeping());
    }
    // Waking alone does not show that a value arrived, so the live shape is read after all the
    // setters have run.
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getRadius(), 0.3f);
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getSuspensionTravel(), 0.4f);
    EXPECT_EQ(KitWheel(*wheel)->getSuspension().spring, 30.0f);
    EXPECT_EQ(KitWheel(*wheel)->getLateralTireForceFunction().extremumValue, 5.0f);
    EXPECT_NEAR(KitWheel(*wheel)->getGlobalPosition().y, 5.0f - 0.5f, 1e-5f);
}

// A wheel whose description is refused ends up without a shape and logs the general collider text,
// which names no parameter.
TEST_F(WheelColliderTest, IllegalParametersAreRefusedWithTheColliderText)
{
    struct Case
    {
        const char* name;
        std::function<void(WheelCollider&)> spoil;
    };
    const Case cases[] = {
        {"extremum slip at the asymptote slip",
         [](WheelCollider& w) {
             WheelFrictionCurve curve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};
             // The asymptote slip of this curve is 2 as well. The extremum has to come before the
             // asymptote, so equal slips are already illegal.
             curve.extremumSlip = 2.0f;
             w.SetForwardFriction(curve);
         }},
        {"NaN radius", [](WheelCollider& w) { w.SetRadius(kNaN); }},
        {"negative spring",
         [](WheelCollider& w) {
             Tavix::JointSpring spring;
             spring.spring = -1.0f;
             w.SetSuspensionSpring(spring);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The car stays inactive while the wheel is spoiled, so the first build already sees the
        // bad value and no earlier good shape can remain.
        GameObject* car = MakeGameObject("Car", Vector3f(0, 5, 0), nullptr, false);
        AddBody(car);
        auto* wheel = AddCollider<WheelCollider>(car);
        c.spoil(*wheel);
        LogCapture log;
        car->Activate();
        wheel->RecreateIfActive();
        EXPECT_EQ(wheel->GetShape(), nullptr);
        EXPECT_GE(log.Count(kIllegal), 1) << log.All();
    }
}

TEST_F(WheelColliderTest, AMaterialIsRefusedWithTheClassName)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(0, 0, 0));
    auto* material = Create<PhysicMaterial>(ClassIDs::PhysicMaterial);
    LogCapture log;
    wheel->AssignMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(log.Count("Setting the Material property is not supported for Colliders of type WheelCollider."), 1)
        << log.All();
    // The wheel keeps the material index it was built with; the refused call changes nothing in
    // the kit.
    EXPECT_EQ(KitWheel(*wheel)->getMaterial(), 2);
}

// With no sibling to take bounds from, the sizes fall back to defaults. Each field checked for a
// reset or a kept value is first moved off its default, apart from the forward friction, which has
// to stay at it.
TEST_F(WheelColliderTest, ResetFromSiblingsWithoutBoundsTakesTheDefaultSizesAndKeepsSpringAndMass)
{
    WheelCollider* wheel = WheelOnBody(Vector3f(0, 0, 0));
    wheel->SetCenter(Vector3f(1, 2, 3));
    wheel->SetRadius(0.7f);
    wheel->SetSuspensionDistance(0.5f);
    Tavix::JointSpring spring;
    spring.spring = 42.0f;
    wheel->SetSuspensionSpring(spring);
    wheel->SetMass(3.0f);
    wheel->SetSidewaysFriction(WheelFrictionCurve{0.5f, 10.0f, 1.5f, 5.0f, 2.0f});
    wheel->ResetFromSiblings();
    EXPECT_EQ(wheel->GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(wheel->GetRadius(), 1.0f);
    EXPECT_EQ(wheel->GetSuspensionDistance(), 0.1f);
    EXPECT_EQ(wheel->GetSidewaysFriction(), (WheelFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f}));
    EXPECT_EQ(wheel->GetForwardFriction(), (WheelFrictionCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f}));
    EXPECT_EQ(wheel->GetSuspensionSpring().spring, 42.0f);
    EXPECT_EQ(wheel->GetMass(), 3.0f);
    // The live shape took the new values through the setters.
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getRadius(), 1.0f);
    // The sideways curve had a stiffness of 2 on the live shape, so a 1 here can come only from
    // the reset reaching the kit.
    EXPECT_FLOAT_EQ(KitWheel(*wheel)->getLateralTireForceFunction().stiffnessFactor, 1.0f);
}

TEST_F(WheelColliderTest, TheStoredFormIsByteExact)
{
    auto* wheel = Create<WheelCollider>(ClassIDs::WheelCollider);
    // Fresh: a zero centre and both curves at the kit's own values.
    EXPECT_EQ(wheel->GetForwardFriction(), (WheelFrictionCurve{1.0f, 0.02f, 2.0f, 0.01f, 1000000.0f}));
    // Reset replaces the kit's curves, with values 0.02 and 0.01 and stiffness 1000000, by the
    // component's own 20000, 10000 and 1. The bytes below are therefore those of a reset wheel,
    // not of a fresh one.
    wheel->Reset();
    StoredBytes expected;
    expected.Int(0).Int(0);                      // m_GameObject
    expected.Float(0).Float(0).Float(0);         // m_Center
    expected.Float(1).Float(0.1f);               // m_Radius, m_SuspensionDistance
    expected.Float(1).Float(0).Float(0);         // m_SuspensionSpring
    expected.Float(1);                           // m_Mass
    for (int i = 0; i < 2; ++i)                  // m_ForwardFriction, m_SidewaysFriction
        expected.Float(1).Float(20000).Float(2).Float(10000).Float(1);
    expected.Byte(1).Align();                    // m_Enabled
    EXPECT_EQ(WriteStoredForm(*wheel), expected.bytes);

    StoredBytes read;
    // None of these values equals the one Reset left, so a skipped field would show. The two
    // curves also differ from each other, so reading them in the wrong order would fail.
    read.Int(0).Int(0).Float(0.5f).Float(-1).Float(2).Float(0.35f).Float(0.15f).Float(3500).Float(450).Float(0.25f);
    read.Float(20);
    read.Float(0.4f).Float(6000).Float(0.8f).Float(3000).Float(1.5f);
    read.Float(0.2f).Float(7000).Float(0.6f).Float(3500).Float(0.5f);
    read.Byte(0).Align();
    ASSERT_EQ(ReadStoredForm(*wheel, read.bytes), read.bytes.size());
    EXPECT_EQ(WriteStoredForm(*wheel), read.bytes);
    EXPECT_EQ(wheel->GetCenter().y, -1.0f);
    EXPECT_EQ(wheel->GetRadius(), 0.35f);
    EXPECT_EQ(wheel->GetSuspensionSpring().targetPosition, 0.25f);
    EXPECT_EQ(wheel->GetMass(), 20.0f);
    EXPECT_EQ(wheel->GetForwardFriction().asymptoteSlip, 0.8f);
    EXPECT_EQ(wheel->GetSidewaysFriction().stiffnessFactor, 0.5f);
    EXPECT_FALSE(wheel->GetEnabled());
}

// At rest the four springs together carry the car's weight, which gives a compression that can be
// worked out by hand and compared with the simulated one.
TEST_F(WheelColliderTest, FourWheelsCarryTheBodyOnTheirSprings)
{
    // Floor top at y = 0; a 100 kg body with four wheels of radius 0.4, travel 0.3, spring 5000, damper 800.
    GameObject* floor = MakeGameObject("Floor", Vector3f(0, -0.5f, 0));
    AddCollider<BoxCollider>(floor)->SetSize(Vector3f(100, 1, 100));
    // The height 0.7 is radius plus travel, so the wheels start just touching the floor with their
    // springs fully extended.
    GameObject* car = MakeGameObject("Car", Vector3f(0, 0.7f, 0), nullptr, false);
    Rigidbody* body = AddBody(car);
    body->SetMass(100.0f);
    auto* chassis = AddCollider<BoxCollider>(car);
    chassis->SetSize(Vector3f(1, 0.4f, 3));
    // The box is 0.4 high around y = 0.5, so its underside is 0.3 above the car's origin. It stays
    // clear of the floor, and the wheels alone carry the load.
    chassis->SetCenter(Vector3f(0, 0.5f, 0));
    Tavix::JointSpring spring;
    spring.spring = 5000.0f;
    spring.damper = 800.0f;
    std::vector<WheelCollider*> wheels;
    // The wheels stand symmetrically about the car's origin, so each takes a quarter of the weight
    // and one expected compression fits all four.
    for (const Vector3f& at : {Vector3f(-0.8f, 0, 1.2f), Vector3f(0.8f, 0, 1.2f), Vector3f(-0.8f, 0, -1.2f),
                               Vector3f(0.8f, 0, -1.2f)})
    {
        GameObject* child = MakeGameObject("Wheel", Vector3f(0, 0.7f, 0) + at, car->FindTransform(), false);
        auto* wheel = AddCollider<WheelCollider>(child);
        wheel->SetRadius(0.4f);
        wheel->SetSuspensionDistance(0.3f);
        wheel->SetSuspensionSpring(spring);
        wheels.push_back(wheel);
    }
    car->Activate();
    for (WheelCollider* wheel : wheels)
    {
        // The children were made inactive in their own right, so activating the car does not
        // activate them. Each is switched on here, after the body is in place.
        wheel->GetGameObjectPtr()->Activate();
        ASSERT_NE(KitWheel(*wheel), nullptr);
    }
    // The car first sinks and swings on its springs; the steps give the dampers time to bring it
    // to rest.
    Step(300);
    // Weight over total stiffness: 100 * 9.81 = 981 over 4 * 5000 = 20000 gives 0.04905. The car's
    // origin should then rest at 0.7 - 0.04905 = 0.65095, and the allowed error is one percent of
    // the compression, about 0.0005.
    const float compression = 100.0f * 9.81f / (4.0f * 5000.0f);
    for (WheelCollider* wheel : wheels)
        EXPECT_NEAR(KitWheel(*wheel)->getCompression(), compression, 0.01f * compression);
    EXPECT_NEAR(car->FindTransform()->GetWorldPosition().y, 0.4f + 0.3f - compression, 0.01f * compression);
}
} // namespace
