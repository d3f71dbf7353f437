// Wheel shapes: the description check, the tyre curve, the suspension balance and the motor, brake and steer
// inputs, each computed from the law in kits/physics/Wheel.h.
#include "kits/physics/Wheel.h"

#include "PhysicsTestSupport.h"
#include "kits/physics/Queries.h"

#include <cmath>
#include <functional>
#include <limits>

namespace physkit::test
{
namespace
{
constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
constexpr float kMass = 100.0f;
constexpr float kRadius = 0.4f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 5000.0f;
constexpr float kDamper = 800.0f;

TireFunctionDesc Curve(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue,
                       float stiffness)
{
    TireFunctionDesc curve;
    curve.extremumSlip = extremumSlip;
    curve.extremumValue = extremumValue;
    curve.asymptoteSlip = asymptoteSlip;
    curve.asymptoteValue = asymptoteValue;
    curve.stiffnessFactor = stiffness;
    return curve;
}

WheelShapeDesc Wheel(float x, float z)
{
    WheelShapeDesc wheel;
    wheel.localPose = At(x, 0.0f, z);
    wheel.radius = kRadius;
    wheel.suspensionTravel = kTravel;
    wheel.suspension = {kSpring, kDamper, 0.0f};
    wheel.longitudalTireForceFunction = Curve(1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f);
    wheel.lateralTireForceFunction = Curve(1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f);
    wheel.inverseWheelMass = 1.0f;
    return wheel;
}

class WheelTest : public PhysicsTest
{
protected:
    // A ground whose top is y = 0 and a body on four wheels: front pair at z = +1.2, rear at z = -1.2, with its box
    // high above the ground so only the wheels carry it.
    void MakeVehicle(float spring = kSpring, float damper = kDamper)
    {
        StaticBox({0.0f, -1.0f, 0.0f}, {100.0f, 1.0f, 100.0f});
        BoxShapeDesc box;
        box.localPose = At(0.0f, 0.5f, 0.0f);
        box.dimensions = {0.5f, 0.2f, 1.5f};
        const float positions[4][2] = {{-0.8f, 1.2f}, {0.8f, 1.2f}, {-0.8f, -1.2f}, {0.8f, -1.2f}};
        WheelShapeDesc wheels[4];
        for (int i = 0; i < 4; ++i)
        {
            wheels[i] = Wheel(positions[i][0], positions[i][1]);
            wheels[i].suspension = {spring, damper, 0.0f};
        }
        BodyDesc body;
        body.mass = kMass;
        vehicle = Body({&box, &wheels[0], &wheels[1], &wheels[2], &wheels[3]}, body, At(0.0f, kRadius + kTravel, 0.0f));
        ASSERT_NE(vehicle, nullptr);
        for (uint32_t i = 0; i < vehicle->getNbShapes(); ++i)
            if (WheelShape* wheel = vehicle->getShapes()[i]->isWheel())
                this->wheels.push_back(wheel);
        ASSERT_EQ(this->wheels.size(), 4u);
    }

    void ForEachWheel(const std::function<void(WheelShape&, bool front)>& visit)
    {
        for (WheelShape* wheel : wheels)
            visit(*wheel, wheel->getLocalPose().t.z > 0.0f);
    }

    Actor* vehicle = nullptr;
    std::vector<WheelShape*> wheels;
};
} // namespace

TEST(WheelTireCurve, FollowsTheExtremumAndAsymptotePiecesTimesTheStiffness)
{
    const TireFunctionDesc curve = Curve(1.0f, 20000.0f, 2.0f, 10000.0f, 2.0f);
    struct Case
    {
        float slip;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.25f, 20000.0f * 0.25f * 2.0f},                     // rising part
        {1.0f, 20000.0f * 2.0f},                              // the extremum
        {1.5f, (20000.0f + (10000.0f - 20000.0f) * 0.5f) * 2.0f},  // between the two slips
        {2.0f, 10000.0f * 2.0f},
        {7.0f, 10000.0f * 2.0f},                              // flat beyond the asymptote
        {-0.25f, -20000.0f * 0.25f * 2.0f},                   // the sign of the slip
        {-1.5f, -(20000.0f + (10000.0f - 20000.0f) * 0.5f) * 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(curve.force(c.slip), c.expected) << "slip " << c.slip;
}

TEST_F(WheelTest, TheDescriptionCheckRefusesEachIllegalParameter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* field;
        std::function<void(WheelShapeDesc&)> spoil;
    };
    const Case cases[] = {
        {"WheelShapeDesc.radius", [](WheelShapeDesc& d) { d.radius = 0.0f; }},
        {"WheelShapeDesc.radius", [&](WheelShapeDesc& d) { d.radius = nan; }},
        {"WheelShapeDesc.suspensionTravel", [](WheelShapeDesc& d) { d.suspensionTravel = -0.1f; }},
        {"WheelShapeDesc.inverseWheelMass", [](WheelShapeDesc& d) { d.inverseWheelMass = 0.0f; }},
        {"WheelShapeDesc.inverseWheelMass", [&](WheelShapeDesc& d) { d.inverseWheelMass = inf; }},
        {"WheelShapeDesc.motorTorque", [&](WheelShapeDesc& d) { d.motorTorque = inf; }},
        {"WheelShapeDesc.steerAngle", [&](WheelShapeDesc& d) { d.steerAngle = nan; }},
        {"WheelShapeDesc.brakeTorque", [](WheelShapeDesc& d) { d.brakeTorque = -1.0f; }},
        {"WheelShapeDesc.suspension", [](WheelShapeDesc& d) { d.suspension.spring = -1.0f; }},
        {"WheelShapeDesc.suspension", [](WheelShapeDesc& d) { d.suspension.damper = -1.0f; }},
        {"WheelShapeDesc.longitudalTireForceFunction",
         [](WheelShapeDesc& d) { d.longitudalTireForceFunction.extremumSlip = 2.0f; }},  // not below the asymptote
        {"WheelShapeDesc.longitudalTireForceFunction",
         [](WheelShapeDesc& d) { d.longitudalTireForceFunction.extremumSlip = 0.0f; }},
        {"WheelShapeDesc.longitudalTireForceFunction",
         [](WheelShapeDesc& d) { d.longitudalTireForceFunction.extremumValue = 0.0f; }},
        {"WheelShapeDesc.lateralTireForceFunction",
         [](WheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteValue = 0.0f; }},
        {"WheelShapeDesc.lateralTireForceFunction",
         [](WheelShapeDesc& d) { d.lateralTireForceFunction.stiffnessFactor = -1.0f; }},
    };
    BodyDesc body;
    body.mass = 1.0f;
    BoxShapeDesc box;
    Actor* actor = Body({&box}, body, At(0.0f, 5.0f, 0.0f));
    ASSERT_NE(actor, nullptr);
    for (const Case& c : cases)
    {
        WheelShapeDesc desc = Wheel(0.0f, 0.0f);
        ASSERT_TRUE(desc.IsValid());
        c.spoil(desc);
        const char* field = nullptr;
        EXPECT_FALSE(desc.IsValid(&field)) << c.field;
        EXPECT_STREQ(field, c.field);
        errors.errors.clear();
        EXPECT_EQ(actor->createShape(desc), nullptr) << c.field;
        ASSERT_EQ(errors.errors.size(), 1u);
        EXPECT_NE(errors.errors[0].message.find(c.field), std::string::npos) << errors.errors[0].message;
    }
    EXPECT_EQ(actor->getNbShapes(), 1u);
    // The edges that are allowed: no travel, no spring, zero stiffness.
    WheelShapeDesc edge = Wheel(0.0f, 0.0f);
    edge.suspensionTravel = 0.0f;
    edge.suspension = {0.0f, 0.0f, 0.0f};
    edge.lateralTireForceFunction.stiffnessFactor = 0.0f;
    EXPECT_NE(actor->createShape(edge), nullptr);
}

TEST_F(WheelTest, SettersRefuseIllegalValuesAndKeepTheOldOnes)
{
    MakeVehicle();
    WheelShape& wheel = *wheels[0];
    errors.errors.clear();
    wheel.setRadius(-1.0f);
    wheel.setSuspensionTravel(std::numeric_limits<float>::quiet_NaN());
    wheel.setSuspension({-5.0f, 0.0f, 0.0f});
    wheel.setInverseWheelMass(0.0f);
    wheel.setBrakeTorque(-3.0f);
    wheel.setLateralTireForceFunction(Curve(2.0f, 1.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_EQ(errors.errors.size(), 6u);
    EXPECT_FLOAT_EQ(wheel.getRadius(), kRadius);
    EXPECT_FLOAT_EQ(wheel.getSuspensionTravel(), kTravel);
    EXPECT_FLOAT_EQ(wheel.getSuspension().spring, kSpring);
    EXPECT_FLOAT_EQ(wheel.getInverseWheelMass(), 1.0f);
    EXPECT_FLOAT_EQ(wheel.getBrakeTorque(), 0.0f);
    EXPECT_FLOAT_EQ(wheel.getLateralTireForceFunction().extremumSlip, 1.0f);
    wheel.setRadius(0.7f);
    wheel.setSteerAngle(-0.25f);
    EXPECT_FLOAT_EQ(wheel.getRadius(), 0.7f);
    EXPECT_FLOAT_EQ(wheel.getSteerAngle(), -0.25f);
}

TEST_F(WheelTest, TheBodyRestsWhereTheSpringsCarryItsWeight)
{
    MakeVehicle();
    Step(kDt, 360);
    // Four equal springs share m g: q = m g / (4 spring), the wheel centre h = radius + travel - q above the ground.
    const float compression = kMass * kGravity / (4.0f * kSpring);
    for (WheelShape* wheel : wheels)
    {
        EXPECT_TRUE(wheel->isGrounded());
        EXPECT_NEAR(wheel->getCompression(), compression, 0.01f * compression);
    }
    EXPECT_NEAR(vehicle->getGlobalPosition().y, kRadius + kTravel - compression, 0.01f * compression);
    EXPECT_NEAR(vehicle->getGlobalPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(vehicle->getGlobalPosition().z, 0.0f, 1e-3f);
}

TEST_F(WheelTest, TheSpringTargetMovesTheRestPoint)
{
    MakeVehicle();
    ForEachWheel([](WheelShape& wheel, bool) { wheel.setSuspension({kSpring, kDamper, 0.5f}); });
    Step(kDt, 360);
    const float compression = 0.5f * kTravel + kMass * kGravity / (4.0f * kSpring);
    for (WheelShape* wheel : wheels)
        EXPECT_NEAR(wheel->getCompression(), compression, 0.01f * compression);
}

TEST_F(WheelTest, AWheelIsNoSolid)
{
    // Without springs nothing holds the body up but its own box: the wheels neither touch the ground nor a ray.
    MakeVehicle(0.0f, 0.0f);
    Step(kDt, 240);
    EXPECT_NEAR(vehicle->getGlobalPosition().y, 0.2f - 0.5f, 0.02f);  // box half height minus its local offset
    const Vec3 centre = wheels[0]->getGlobalPosition();
    RaycastHit hit;
    const Ray down{{centre.x, centre.y + 5.0f, centre.z}, {0.0f, -1.0f, 0.0f}};
    Shape* first = scene->raycastClosestShape(down, kAllShapes, hit);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->getActor(), scene->getActors()[0]);  // the ground, past the wheel
}

TEST_F(WheelTest, AWheelInTheAirSpinsOnlyByMotorAndBrake)
{
    // No ground: the body falls freely and the wheel's spin follows the torque alone: w = T invMass / r^2 t.
    BoxShapeDesc box;
    box.dimensions = {0.5f, 0.2f, 0.5f};
    WheelShapeDesc wheel = Wheel(0.0f, 0.0f);
    wheel.motorTorque = 10.0f;
    wheel.inverseWheelMass = 0.5f;
    BodyDesc body;
    body.mass = 4.0f;
    Actor* falling = Body({&box, &wheel}, body, At(0.0f, 50.0f, 0.0f));
    ASSERT_NE(falling, nullptr);
    WheelShape* spun = falling->getShapes()[1]->isWheel();
    ASSERT_NE(spun, nullptr);
    const int steps = 30;
    Step(kDt, steps);
    const float spinRate = 10.0f * 0.5f / (kRadius * kRadius);
    EXPECT_FALSE(spun->isGrounded());
    EXPECT_NEAR(spun->getAxleSpeed(), spinRate * kDt * steps, 1e-3f);
    EXPECT_NEAR(falling->getLinearVelocity().y, -kGravity * kDt * steps, 1e-3f);
    EXPECT_NEAR(falling->getLinearVelocity().z, 0.0f, 1e-6f);

    // A brake of twice the motor's torque takes the spin down by the difference each step, and stops at 0.
    spun->setBrakeTorque(20.0f);
    Step(kDt, 10);
    EXPECT_NEAR(spun->getAxleSpeed(), spinRate * kDt * (steps - 10), 1e-3f);
    Step(kDt, 40);
    EXPECT_FLOAT_EQ(spun->getAxleSpeed(), 0.0f);
}

TEST_F(WheelTest, MotorTorqueDrivesForwardAndBrakeTorqueStops)
{
    MakeVehicle();
    Step(kDt, 180);
    // Settings never wake a body; the engine wakes it after each.
    ForEachWheel([](WheelShape& wheel, bool) { wheel.setMotorTorque(200.0f); });
    vehicle->wakeUp();
    Step(kDt, 60);
    const Vec3 velocity = vehicle->getLinearVelocity();
    // Forward is the body's +Z; each wheel passes at most its torque over its radius.
    EXPECT_GT(velocity.z, 1.0f);
    EXPECT_LT(velocity.z, 4.0f * 200.0f / kRadius / kMass * 1.0f);
    EXPECT_NEAR(velocity.x, 0.0f, 0.05f);
    EXPECT_GT(vehicle->getGlobalPosition().z, 0.5f);
    for (WheelShape* wheel : wheels)
        EXPECT_GT(wheel->getAxleSpeed(), 0.0f);

    ForEachWheel([](WheelShape& wheel, bool) {
        wheel.setMotorTorque(0.0f);
        wheel.setBrakeTorque(2000.0f);
    });
    vehicle->wakeUp();
    Step(kDt, 180);
    EXPECT_NEAR(Length(vehicle->getLinearVelocity()), 0.0f, 0.05f);
    for (WheelShape* wheel : wheels)
        EXPECT_FLOAT_EQ(wheel->getAxleSpeed(), 0.0f);
    const float stoppedZ = vehicle->getGlobalPosition().z;
    Step(kDt, 60);
    // Locked wheels hold it; only the body's pitch settling back on its springs moves its origin a little.
    EXPECT_NEAR(vehicle->getGlobalPosition().z, stoppedZ, 0.05f);
}

TEST_F(WheelTest, ASteeredPairTurnsTowardsItsSide)
{
    for (const float steer : {0.3f, -0.3f})
    {
        SCOPED_TRACE(steer);
        MakeVehicle();
        Step(kDt, 120);
        ForEachWheel([steer](WheelShape& wheel, bool front) {
            if (front)
                wheel.setSteerAngle(steer);
            else
                wheel.setMotorTorque(150.0f);
        });
        vehicle->wakeUp();
        Step(kDt, 120);
        // A positive angle turns the front from +Z towards +X: the heading and the path follow.
        const Vec3 heading = Multiply(vehicle->getGlobalOrientation(), Vec3{0.0f, 0.0f, 1.0f});
        EXPECT_GT(heading.x * steer, 0.05f);
        EXPECT_GT(vehicle->getGlobalPosition().x * steer, 0.05f);
        EXPECT_GT(vehicle->getGlobalPosition().z, 0.5f);
        scene->releaseActor(*vehicle);
        scene->releaseActor(*scene->getActors()[0]);
        wheels.clear();
    }
}
} // namespace physkit::test
