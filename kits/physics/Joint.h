// Joint: a kit constraint between two actors of one scene, or between an actor and the world (actor null), made
// from a description and kept in its scene. Frames are given per body in the actor's frame (relative to the actor's
// global pose, no scale): an anchor, an axis and a normal at right angles to it. Body 1's frame is in world space
// when its actor is null.
//
// Kinds:
// - revolute: turns about the axis. The angle is body 0's turn against body 1 about the axis, zero where the frames
//   meet; the rate is the difference of their spins about it.
//   Limits stop it at the low and high angle (a swing that would pass a stop within a step is slowed to reach it) (Bullet's hinge has one restitution: the larger of the two ends') with the given restitution; hardness 1 is a stiff stop, below that the
//   stop is softened in proportion. The spring pushes with torque spring x (target - angle) - damper x rate about the
//   axis (Bullet's hinge has none: the kit applies it before each step). The motor drives the rate to its velocity
//   target with at most maxForce of torque; with freeSpin it only drives, never brakes a faster spin.
// - six degrees of freedom: each of the three linear and three angular motions is locked, limited or free in body
//   0's frame (x = axis, y = normal, z = their cross; twist about x, swing 1 about y, swing 2 about z). The linear
//   limit is one distance for every limited linear motion; the twist has a low and a high angle in [-pi, pi], the
//   swings one symmetric angle each in [0, pi] (at most pi / 2 while the other swing is free). A limit with spring > 0 is soft (that spring and damping), else hard with its restitution.
//   Drives act on free or limited motions: kDrivePosition pulls to the position or orientation target with the
//   drive's spring, kDriveVelocity pushes towards the velocity target with its damping, each capped at forceLimit.
//   Approximations: the slerp drive is applied as equal drives on the twist and both swings (Bullet has no joint
//   quaternion drive); projection moves body 1 back onto the joint frame after a step when the error passes the
//   projection distance or angle (mode 1; Bullet's split impulse does the rest).
// - distance: keeps the anchors between minDistance and maxDistance (each when its flag is on). With the spring on
//   the bounds are soft: past the maximum the anchors are pulled together by spring x (d - max) + damper x rate, below
//   the minimum pushed apart by spring x (min - d) - damper x rate; without the spring a bound is a hard stop. The
//   spring's target value is kept but not used by this law.
//
// Breaks: after each step the force and torque the joint applied on body 0 (the spring and the constraint alike) are
// compared with maxForce and maxTorque; the first one exceeded marks the joint broken and calls the scene's joint
// notify with that force or torque. When the notify answers true (or there is none) the scene releases the joint
// there. A broken joint still exists until released, but refuses loadFromDesc.
// Releasing an actor releases every joint on it first, telling the notify through onJointReleased.
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

class btTypedConstraint;
class btRigidBody;

namespace physkit
{
class Actor;
class Scene;
struct JointState_;

enum JointType : uint32_t
{
    kJointPrismatic = 0,
    kJointRevolute = 1,
    kJointCylindrical = 2,
    kJointSpherical = 3,
    kJointPointOnLine = 4,
    kJointPointInPlane = 5,
    kJointDistance = 6,
    kJointPulley = 7,
    kJointFixed = 8,
    kJointD6 = 9,
};

enum JointState : uint32_t
{
    kJointUnbound = 0,
    kJointSimulating = 1,
    kJointBroken = 2,
};

enum JointFlag : uint32_t
{
    kJointCollisionEnabled = 1,
    kJointVisualization = 2,
};

constexpr float kLargestFloat = 3.4028235e38f;

struct JointDesc
{
    uint32_t type = kJointD6;
    Actor* actor[2] = {nullptr, nullptr};
    Vec3 localNormal[2] = {{0, 1, 0}, {0, 1, 0}};
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localAnchor[2] = {{0, 0, 0}, {0, 0, 0}};
    float maxForce = kLargestFloat;
    float maxTorque = kLargestFloat;
    float solverExtrapolationFactor = 1.0f;
    uint32_t useAccelerationSpring = 0;
    void* userData = nullptr;
    uint32_t jointFlags = kJointVisualization;

    // The common checks; outField names the first field refused.
    bool IsValid(const char** outField = nullptr) const;
};

struct JointLimitDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float hardness = 1.0f;
};

struct JointLimitPairDesc
{
    JointLimitDesc low;
    JointLimitDesc high;
};

struct SpringDesc
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetValue = 0.0f;
};

struct MotorDesc
{
    float velTarget = 0.0f;
    float maxForce = 0.0f;
    int32_t freeSpin = 0;
};

enum RevoluteJointFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteMotorEnabled = 2,
    kRevoluteSpringEnabled = 4,
};

struct RevoluteJointDesc : JointDesc
{
    RevoluteJointDesc() { type = kJointRevolute; }
    JointLimitPairDesc limit;
    MotorDesc motor;
    SpringDesc spring;
    float projectionDistance = 1.0f;
    float projectionAngle = 0.0872f;
    uint32_t flags = 0;
    uint32_t projectionMode = 0;

    bool IsValid(const char** outField = nullptr) const;
};

enum DistanceJointFlag : uint32_t
{
    kDistanceMaxEnabled = 1,
    kDistanceMinEnabled = 2,
    kDistanceSpringEnabled = 4,
};

struct DistanceJointDesc : JointDesc
{
    DistanceJointDesc() { type = kJointDistance; }
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    SpringDesc spring;
    uint32_t flags = 0;

    bool IsValid(const char** outField = nullptr) const;
};

enum D6Motion : uint32_t
{
    kMotionLocked = 0,
    kMotionLimited = 1,
    kMotionFree = 2,
};

enum D6DriveType : uint32_t
{
    kDrivePosition = 1,
    kDriveVelocity = 2,
};

enum D6JointFlag : uint32_t
{
    kD6SlerpDrive = 1,
    kD6GearEnabled = 2,
};

struct JointLimitSoftDesc
{
    float value = 0.0f;
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct JointLimitSoftPairDesc
{
    JointLimitSoftDesc low;
    JointLimitSoftDesc high;
};

struct JointDriveDesc
{
    uint32_t driveType = 0;
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = kLargestFloat;
};

struct D6JointDesc : JointDesc
{
    D6JointDesc() { type = kJointD6; }
    uint32_t xMotion = kMotionFree, yMotion = kMotionFree, zMotion = kMotionFree;
    uint32_t swing1Motion = kMotionFree, swing2Motion = kMotionFree, twistMotion = kMotionFree;
    JointLimitSoftDesc linearLimit;
    JointLimitSoftDesc swing1Limit;
    JointLimitSoftDesc swing2Limit;
    JointLimitSoftPairDesc twistLimit;
    JointDriveDesc xDrive, yDrive, zDrive;
    JointDriveDesc swingDrive, twistDrive;
    JointDriveDesc slerpDrive;
    Vec3 drivePosition = {0, 0, 0};
    Quat driveOrientation = {0, 0, 0, 1};
    Vec3 driveLinearVelocity = {0, 0, 0};
    Vec3 driveAngularVelocity = {0, 0, 0};
    uint32_t projectionMode = 0;  // 0 none, 1 point and minimum distance
    float projectionDistance = 0.1f;
    float projectionAngle = 0.0872f;
    float gearRatio = 1.0f;
    uint32_t flags = 0;

    bool IsValid(const char** outField = nullptr) const;
};

class Joint
{
public:
    Scene& getScene() const { return *m_Scene; }
    void* userData = nullptr;
    uint32_t getType() const { return m_Type; }
    uint32_t getState() const { return m_State; }
    Actor* getActor(int index) const { return m_Actors[index & 1]; }

    // Write the current settings into a description of the joint's own type; false for another type.
    bool saveToDesc(RevoluteJointDesc& desc) const;
    bool saveToDesc(DistanceJointDesc& desc) const;
    bool saveToDesc(D6JointDesc& desc) const;
    // Apply a description of the joint's own type in place; refused (with a message) when invalid, of another type
    // or broken.
    bool loadFromDesc(const RevoluteJointDesc& desc);
    bool loadFromDesc(const DistanceJointDesc& desc);
    bool loadFromDesc(const D6JointDesc& desc);

    // Six degrees: a new drive orientation target, in place (a unit quaternion).
    bool setDriveOrientation(Quat orientation);

    // The force and torque the joint applied on body 0 in the last step.
    Vec3 getLastForce() const { return m_LastForce; }
    Vec3 getLastTorque() const { return m_LastTorque; }
    // Revolute: the current angle and rate about the axis.
    float getAngle() const;
    float getVelocity() const;

    // Kit-internal.
    void beforeStep(float dt);
    // Reads the step's feedback; answers the value that broke the joint, or a negative value.
    float afterStep(float dt);
    void project();
    bool involves(const Actor& actor) const { return m_Actors[0] == &actor || m_Actors[1] == &actor; }

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Scene;
    Joint(Scene& scene);
    ~Joint();
    bool build(const JointDesc& desc, const void* full);
    void removeConstraint();
    void releaseWorldBody();
    bool checkLoad(const JointDesc& desc, bool valid, const char* field);
    const JointDesc& common() const;
    btRigidBody& bodyOf(Actor* actor);

    Scene* m_Scene;
    uint32_t m_Type = kJointD6;
    uint32_t m_State = kJointSimulating;
    Actor* m_Actors[2] = {nullptr, nullptr};
    JointState_* m_Impl = nullptr;
    Vec3 m_LastForce;
    Vec3 m_LastTorque;
};

// What the scene tells its user about joints.
class UserNotify
{
public:
    virtual ~UserNotify() = default;
    // breakValue: the force or torque that broke the joint. Answer true to let the scene release it now.
    virtual bool onJointBreak(float breakValue, Joint& joint) = 0;
    // The joint goes because one of its actors is being released; its user data is still set.
    virtual void onJointReleased(Joint& joint) = 0;
};
} // namespace physkit
