// Wheel: a ray-cast wheel shape. It is no solid: nothing collides with it and no query sees it. Each step of an
// awake dynamic body, its wheels act on it by this law (all vectors in the world; dt the step):
//
// 1. Suspension ray. c = the wheel's centre (the shape's global position), u = the body's up axis (the actor's Y
//    axis). The ray leaves c along -u over L = suspensionTravel + radius and stops at the nearest solid of another
//    actor whose group collides with the wheel's; no hit: the wheel hangs free, fully extended, and gives no force.
// 2. Spring and damper. With the hit distance h, the compression is q = clamp(travel - (h - radius), 0, travel)
//    (0 fully extended, travel fully compressed). The spring rests at q0 = targetValue x travel (targetValue 0..1).
//    The suspension force, along u at the contact point p = c - u h, is
//        Fs = max(0, spring x (q - q0) + D),  D = sign(dq/dt) min(damper |dq/dt|, |dq/dt| mShare(u) / dt),
//    dq/dt = (v_ground - v(c)) . u, v(c) the body's velocity at c, v_ground the linear velocity of the hit actor
//    (0 for a static one); mShare as in step 3 (the damper never does more than stop the rate in one step).
//    While the rate of any of its wheels is above 1e-4 m/s the body does not fall asleep.
//    A body of mass m resting level on n such wheels therefore compresses each by q = q0 + m g / (n spring).
// 3. Tyre frame. n = the hit normal; f = the body's forward axis (actor Z) turned about u by steerAngle (radians;
//    positive turns it from +Z towards +X), made perpendicular to n; s = n x f. v = the body's velocity at p minus
//    v_ground; vLong = v . f, vLat = v . s. mShare(d) = the body's mass met by a push along d at p, shared by the n wheels
//    on the ground this step: 1 / (n (1/m + (a x d) . I^-1 (a x d))), a = p - the centre of mass, I the inertia.
// 4. Tyre curve, for slip x >= 0: x <= extremumSlip: extremumValue x x / extremumSlip; between the two slips the
//    straight line from (extremumSlip, extremumValue) to (asymptoteSlip, asymptoteValue); beyond: asymptoteValue.
//    The curve's force is curve(x) x stiffnessFactor.
// 5. Spin. The wheel spins at w (radians per second about its axle, positive rolling forward); the wheel's mass
//    sits on its rim, so a torque T changes w by T x invWheelMass / radius^2 per second. In order:
//    a. motor: w += motorTorque x invWheelMass / radius^2 x dt (also in the air);
//    b. longitudinal force (on the ground): slip speed e = w radius - vLong, slip = e / max(|vLong|, 1 m/s);
//       Flong = sign(e) min(curve(|slip|) stiffness, |e| / (dt (invWheelMass + 1 / mShare(f))))) (never more than what
//       brings the slip speed to 0 in the step); the body gets Flong f at p, the wheel w -= Flong invWheelMass /
//       radius x dt;
//    c. lateral force (on the ground): slip = vLat / max(|vLong|, 1 m/s);
//       Flat = -sign(vLat) min(curve(|slip|) stiffness, |vLat| mShare(s) / dt); the body gets Flat s at p;
//    d. brake: w moves towards 0 by brakeTorque x invWheelMass / radius^2 x dt, never past it.
//    A wheel in the air keeps its spin apart from the motor and the brake.
#pragma once

#include "kits/physics/Joint.h"  // SpringDesc, the suspension spring of step 2
#include "kits/physics/Shape.h"

namespace physkit
{
// The longitudinal or lateral tyre force function of step 4.
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;

    bool IsValid() const;
    // curve(|slip|) x stiffnessFactor, with the sign of slip.
    float force(float slip) const;
};

enum WheelShapeFlag : uint32_t
{
    // Kept and read back; the law above is the same with any of them.
    kWheelAxisContactNormal = 1,
    kWheelInputLatSlipVelocity = 2,
    kWheelInputLongSlipVelocity = 4,
};

// The wheel's centre is its local pose's position.
struct WheelShapeDesc : ShapeDesc
{
    float radius = 1.0f;            // > 0
    float suspensionTravel = 1.0f;  // >= 0
    SpringDesc suspension;          // spring and damper >= 0
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f;  // > 0
    uint32_t wheelFlags = 0;
    float motorTorque = 0.0f;       // finite
    float brakeTorque = 0.0f;       // >= 0
    float steerAngle = 0.0f;        // radians, finite
    WheelShapeDesc() : ShapeDesc(ShapeType::Wheel) {}
    bool IsValid(const char** outField = nullptr) const;
};

class WheelShape : public Shape
{
public:
    float getRadius() const { return m_Desc.radius; }
    void setRadius(float radius);  // > 0 and finite
    float getSuspensionTravel() const { return m_Desc.suspensionTravel; }
    void setSuspensionTravel(float travel);  // >= 0 and finite
    SpringDesc getSuspension() const { return m_Desc.suspension; }
    void setSuspension(const SpringDesc& spring);
    TireFunctionDesc getLongitudalTireForceFunction() const { return m_Desc.longitudalTireForceFunction; }
    void setLongitudalTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc getLateralTireForceFunction() const { return m_Desc.lateralTireForceFunction; }
    void setLateralTireForceFunction(const TireFunctionDesc& function);
    float getInverseWheelMass() const { return m_Desc.inverseWheelMass; }
    void setInverseWheelMass(float inverseMass);  // > 0 and finite
    uint32_t getWheelFlags() const { return m_Desc.wheelFlags; }
    void setWheelFlags(uint32_t flags) { m_Desc.wheelFlags = flags; }
    float getMotorTorque() const { return m_Desc.motorTorque; }
    void setMotorTorque(float torque);  // finite
    float getBrakeTorque() const { return m_Desc.brakeTorque; }
    void setBrakeTorque(float torque);  // >= 0 and finite
    float getSteerAngle() const { return m_Desc.steerAngle; }
    void setSteerAngle(float angle);  // finite

    float getAxleSpeed() const { return m_AxleSpeed; }  // w of step 5
    bool isGrounded() const { return m_Grounded; }      // the last step's ray hit something
    float getCompression() const { return m_Compression; }  // the last step's q
    bool isSettling() const { return m_Settling; }  // the last step's |dq/dt| was above 1e-4 m/s

    // Kit-internal: steps 1-3 (the ray), then the forces once every wheel of the actor has cast.
    bool castSuspension();
    void applyForces(float dt, uint32_t groundedWheels);

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Actor;
    WheelShape(Actor& actor, const WheelShapeDesc& desc, uint32_t id, btCollisionShape* bulletShape);
    bool refuse(const char* operation, const char* argument) const;

    WheelShapeDesc m_Desc;
    float m_AxleSpeed = 0.0f;
    bool m_Grounded = false;
    float m_Compression = 0.0f;
    bool m_Settling = false;
    float m_HitDistance = 0.0f;
    Vec3 m_HitNormal;
    Vec3 m_GroundVelocity;
};
} // namespace physkit
