// Wheel: the wheel shape's description check, its settings, and the suspension and tyre law of Wheel.h.
#include "kits/physics/Wheel.h"

#include "kits/physics/Actor.h"
#include "kits/physics/BulletBridge.h"
#include "kits/physics/Queries.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"

#include <algorithm>
#include <cmath>

namespace physkit
{
namespace
{
// Floor for the slip divisor in applyForces: a wheel at a standstill has vLong 0, and without the
// floor the slip would be a division by zero.
constexpr float kMinSlipSpeed = 1.0f;
constexpr float kSettledRate = 1e-4f;

// The finite test matters because positive infinity would pass the comparison alone.
bool IsNonNegative(float v)
{
    return IsFinite(v) && v >= 0.0f;
}

// Zero gives 0, not 1, so a force or spin multiplied by it vanishes when there is no motion to
// oppose.
float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// A zero vector comes back unchanged instead of turning into NaN.
Vec3 Normalized(Vec3 v)
{
    const float length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

// The nearest hit of a shape of another actor.
class NearestOfOthers : public UserRaycastReport
{
public:
    explicit NearestOfOthers(const Actor& own) : m_Own(own) {}
    bool onHit(const RaycastHit& hit) override
    {
        // The ray starts at the wheel's own actor, whose other shapes could be closer than the
        // ground, so they are skipped. Hits are compared by distance, so the order in which they
        // are reported does not matter.
        if (&hit.shape->getActor() != &m_Own && (!found || hit.distance < best.distance))
        {
            best = hit;
            found = true;
        }
        return true;
    }
    RaycastHit best;
    bool found = false;

private:
    const Actor& m_Own;
};

// The mass a force along dir at a world point meets, shared by the wheels that push at once:
// 1 / (wheels (1/m + (a x dir) . I^-1 (a x dir))), with a the arm from the centre of mass.
float SharedMass(const Actor& actor, Vec3 point, Vec3 dir, uint32_t wheels)
{
    // The actor must have a Bullet body, and dir must be of unit length for the result to be a
    // mass. A push through the centre of mass has no arm: a 1200 kg body on 4 wheels gives 300 kg
    // per wheel.
    const btVector3 arm = ToBullet(Cross(point - actor.getCMassGlobalPose().t, dir));
    const btRigidBody& body = *actor.body();
    const float inverse = body.getInvMass() + arm.dot(body.getInvInertiaTensorWorld() * arm);
    // A body that cannot be moved has inverse 0 and yields 0, which callers must not divide by
    // unchecked.
    return inverse > 0.0f ? 1.0f / (inverse * static_cast<float>(std::max(wheels, 1u))) : 0.0f;
}

// The body's velocity at a world point.
Vec3 PointVelocity(const Actor& actor, Vec3 point)
{
    const Vec3 arm = point - actor.getCMassGlobalPose().t;
    return actor.getLinearVelocity() + Cross(actor.getAngularVelocity(), arm);
}
} // namespace

bool TireFunctionDesc::IsValid() const
{
    // The strict order 0 < extremumSlip < asymptoteSlip keeps both divisions in force() away from
    // zero. A stiffness of 0 is accepted and switches the force off.
    return IsFinite(extremumSlip) && IsFinite(asymptoteSlip) && extremumSlip > 0.0f && extremumSlip < asymptoteSlip &&
           IsFinite(extremumValue) && extremumValue > 0.0f && IsFinite(asymptoteValue) && asymptoteValue > 0.0f &&
           IsNonNegative(stiffnessFactor);
}

// With the default values, slip 0.5 gives 0.01 x 1000000 = 10000, slip 1.5 gives 15000 and slip 3
// gives 10000; negative slips mirror these.
float TireFunctionDesc::force(float slip) const
{
    const float x = std::fabs(slip);
    float value;
    if (x <= extremumSlip)
        value = extremumValue * x / extremumSlip;
    else if (x < asymptoteSlip)
        value = extremumValue + (asymptoteValue - extremumValue) * (x - extremumSlip) / (asymptoteSlip - extremumSlip);
    else
        value = asymptoteValue;
    return Sign(slip) * value * stiffnessFactor;
}

bool WheelShapeDesc::IsValid(const char** outField) const
{
    // The common fields are checked first; when they fail, the wheel fields are not looked at.
    if (!ShapeDesc::IsValid(outField))
        return false;
    const char* field = nullptr;
    if (!IsFinite(radius) || radius <= 0.0f)
        field = "WheelShapeDesc.radius";
    else if (!IsNonNegative(suspensionTravel))
        field = "WheelShapeDesc.suspensionTravel";
    else if (!IsFinite(inverseWheelMass) || inverseWheelMass <= 0.0f)
        field = "WheelShapeDesc.inverseWheelMass";
    else if (!IsFinite(motorTorque))
        field = "WheelShapeDesc.motorTorque";
    else if (!IsFinite(steerAngle))
        field = "WheelShapeDesc.steerAngle";
    else if (!IsNonNegative(brakeTorque))
        field = "WheelShapeDesc.brakeTorque";
    else if (!IsNonNegative(suspension.spring) || !IsNonNegative(suspension.damper) || !IsFinite(suspension.targetValue))
        field = "WheelShapeDesc.suspension";
    else if (!longitudalTireForceFunction.IsValid())
        field = "WheelShapeDesc.longitudalTireForceFunction";
    else if (!lateralTireForceFunction.IsValid())
        field = "WheelShapeDesc.lateralTireForceFunction";
    // A valid description writes null here, so an earlier field name does not linger in the
    // caller's variable.
    if (outField != nullptr)
        *outField = field;
    return field == nullptr;
}

// m_Desc also copies the common fields, such as group, but those copies stay at their creation
// values. Read the live ones through the Shape getters, as castSuspension does.
WheelShape::WheelShape(Actor& actor, const WheelShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape)
    : Shape(actor, desc, id, bulletShape), m_Desc(desc)
{
}

// Reports the bad argument through the SDK; each setter calls it instead of storing, so the
// previous value stays in force.
bool WheelShape::refuse(const char* operation, const char* argument) const
{
    getActor().getScene().getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "%s: invalid %s", operation,
                                         argument);
    return false;
}

// The axle speed is not rescaled: at 10 rad/s, going from radius 0.3 to 0.4 raises the rim speed
// from 3 to 4 m/s.
void WheelShape::setRadius(float radius)
{
    if (!IsFinite(radius) || radius <= 0.0f)
        refuse("setRadius", "radius");
    else
        m_Desc.radius = radius;
}

// With travel 0 the compression is clamped to 0 and the spring's rest point is 0 too, leaving only
// the damper to push.
void WheelShape::setSuspensionTravel(float travel)
{
    if (!IsNonNegative(travel))
        refuse("setSuspensionTravel", "travel");
    else
        m_Desc.suspensionTravel = travel;
}

void WheelShape::setSuspension(const SpringDesc& spring)
{
    if (!IsNonNegative(spring.spring) || !IsNonNegative(spring.damper) || !IsFinite(spring.targetValue))
        refuse("setSuspension", "spring");
    else
        m_Desc.suspension = spring;
}

void WheelShape::setLongitudalTireForceFunction(const TireFunctionDesc& function)
{
    if (!function.IsValid())
        refuse("setLongitudalTireForceFunction", "tire function");
    else
        m_Desc.longitudalTireForceFunction = function;
}

void WheelShape::setLateralTireForceFunction(const TireFunctionDesc& function)
{
    if (!function.IsValid())
        refuse("setLateralTireForceFunction", "tire function");
    else
        m_Desc.lateralTireForceFunction = function;
}

// Zero is refused because every torque and tyre reaction is multiplied by this value, so none
// could change the spin.
void WheelShape::setInverseWheelMass(float inverseMass)
{
    if (!IsFinite(inverseMass) || inverseMass <= 0.0f)
        refuse("setInverseWheelMass", "inverse mass");
    else
        m_Desc.inverseWheelMass = inverseMass;
}

void WheelShape::setMotorTorque(float torque)
{
    if (!IsFinite(torque))
        refuse("setMotorTorque", "torque");
    else
        m_Desc.motorTorque = torque;
}

void WheelShape::setBrakeTorque(float torque)
{
    if (!IsNonNegative(torque))
        refuse("setBrakeTorque", "torque");
    else
        m_Desc.brakeTorque = torque;
}

void WheelShape::setSteerAngle(float angle)
{
    if (!IsFinite(angle))
        refuse("setSteerAngle", "angle");
    else
        m_Desc.steerAngle = angle;
}

// Must run for all wheels of the actor before applyForces, which needs the number of grounded
// wheels to share the body's mass.
bool WheelShape::castSuspension()
{
    const Actor& actor = getActor();
    const Scene& scene = actor.getScene();
    const Vec3 up = Multiply(actor.getGlobalOrientation(), Vec3{0.0f, 1.0f, 0.0f});
    uint32_t groups = 0;
    for (uint16_t g = 0; g < kGroupCount; ++g)
        if (scene.getGroupCollisionFlag(getGroup(), g))
            groups |= 1u << g;
    NearestOfOthers nearest(actor);
    const Ray ray{getGlobalPosition(), -up};
    scene.raycastAllShapes(ray, nearest, kAllShapes, groups, m_Desc.suspensionTravel + m_Desc.radius);
    m_Grounded = nearest.found;
    if (!m_Grounded)
    {
        // The hit distance, normal and ground velocity keep their old values here; applyForces
        // reads them only when grounded.
        m_Compression = 0.0f;
        return false;
    }
    m_HitDistance = nearest.best.distance;
    m_HitNormal = nearest.best.worldNormal;
    const Actor& ground = nearest.best.shape->getActor();
    m_GroundVelocity = ground.isDynamic() ? ground.getLinearVelocity() : Vec3{};
    const float travel = m_Desc.suspensionTravel;
    // With travel 0.3, radius 0.4 and a hit at 0.5 the compression is 0.3 - 0.1 = 0.2; a hit
    // closer than the radius stays at 0.3.
    m_Compression = std::clamp(travel - (m_HitDistance - m_Desc.radius), 0.0f, travel);
    return true;
}

void WheelShape::applyForces(float dt, uint32_t groundedWheels)
{
    Actor& actor = getActor();
    // Cleared first, so a wheel that has left the ground does not go on reporting that it is
    // settling.
    m_Settling = false;
    const float radius = m_Desc.radius;
    const float spinPerTorque = m_Desc.inverseWheelMass / (radius * radius);
    m_AxleSpeed += m_Desc.motorTorque * spinPerTorque * dt;
    // The force caps below divide by dt, so a zero step must not get in.
    if (m_Grounded && dt > 0.0f)
    {
        const Mat33 orientation = actor.getGlobalOrientation();
        const Vec3 up = Multiply(orientation, Vec3{0.0f, 1.0f, 0.0f});
        const Vec3 centre = getGlobalPosition();
        const Vec3 contact = centre - up * m_HitDistance;
        const Vec3 com = actor.getCMassGlobalPose().t;

        const float q0 = m_Desc.suspension.targetValue * m_Desc.suspensionTravel;
        // Positive while the spring is being compressed: a body sinking at 1 m/s over resting
        // ground gives +1.
        const float compressionRate = Dot(m_GroundVelocity - PointVelocity(actor, centre), up);
        // An explicit damper stronger than what stops the rate in one step would make it grow instead.
        const float dampingCap = std::fabs(compressionRate) * SharedMass(actor, contact, up, groundedWheels) / dt;
        // At 0.5 m/s, a shared mass of 300 kg and dt 0.02 the cap is 7500 N, so a damper of 20000,
        // asking for 10000 N, is held to 7500.
        const float damping =
            Sign(compressionRate) * std::min(m_Desc.suspension.damper * std::fabs(compressionRate), dampingCap);
        // The ground can push but not pull, so a fast rebound ends at zero force.
        const float suspension = std::max(0.0f, m_Desc.suspension.spring * (m_Compression - q0) + damping);
        m_Settling = std::fabs(compressionRate) > kSettledRate;

        const float c = std::cos(m_Desc.steerAngle);
        const float s = std::sin(m_Desc.steerAngle);
        const Vec3 steered = Multiply(orientation, Vec3{s, 0.0f, c});
        const Vec3 normal = m_HitNormal;
        const Vec3 forward = Normalized(steered - normal * Dot(steered, normal));
        const Vec3 side = Cross(normal, forward);
        const Vec3 velocity = PointVelocity(actor, contact) - m_GroundVelocity;
        const float vLong = Dot(velocity, forward);
        const float vLat = Dot(velocity, side);
        const float slipSpeedScale = std::max(std::fabs(vLong), kMinSlipSpeed);

        const float slipSpeed = m_AxleSpeed * radius - vLong;
        const float longShare = SharedMass(actor, contact, forward, groundedWheels);
        // A force F closes the slip speed by F dt / longShare on the body and F dt x
        // inverseWheelMass at the rim. For slip speed 1, share 300, inverse wheel mass 0.05 and dt
        // 0.02 the cap is 937.5 N.
        const float longCap =
            longShare > 0.0f ? std::fabs(slipSpeed) / (dt * (m_Desc.inverseWheelMass + 1.0f / longShare)) : 0.0f;
        const float longForce =
            Sign(slipSpeed) *
            std::min(std::fabs(m_Desc.longitudalTireForceFunction.force(slipSpeed / slipSpeedScale)), longCap);
        // The reaction torque is force x radius, so one radius cancels against the squared one in
        // spinPerTorque.
        m_AxleSpeed -= longForce * m_Desc.inverseWheelMass / radius * dt;

        const float latCap = std::fabs(vLat) * SharedMass(actor, contact, side, groundedWheels) / dt;
        const float latForce =
            -Sign(vLat) * std::min(std::fabs(m_Desc.lateralTireForceFunction.force(vLat / slipSpeedScale)), latCap);

        const Vec3 force = up * suspension + forward * longForce + side * latForce;
        // Keeps an overflowed or NaN force out of the body. Bullet takes the point of application
        // relative to the centre of mass, hence contact - com.
        if (IsFinite(force))
            actor.body()->applyForce(ToBullet(force), ToBullet(contact - com));
    }
    // The brake comes last and works on the magnitude, so it cannot reverse the wheel: 2 rad/s
    // with a brake step of 5 ends at 0, not -3.
    const float brake = m_Desc.brakeTorque * spinPerTorque * dt;
    m_AxleSpeed = Sign(m_AxleSpeed) * std::max(0.0f, std::fabs(m_AxleSpeed) - brake);
}
} // namespace physkit
