// Actor: a static, dynamic or kinematic body made of one Bullet compound of shapes.
//
// The actor's pose (what get/setGlobalPose read and write) is the frame its shapes' local poses are given in; the
// centre of mass is a pose of its own inside it (the mass frame, whose axes are the principal axes of the inertia).
// Bullet simulates the mass frame; the actor pose is derived from it, and a body that did not move in a step keeps
// its actor pose bit for bit.
//
// Body behaviour:
// - Forces (addForce and the others) in mode kForce act over the next step (v += F/m dt); kImpulse changes the
//   velocity at once by F/m; kVelocityChange by F; kAcceleration acts over the next step like a force of m F.
//   Torques the same with the inertia. Local forms take the vector in the actor's frame. A kinematic or static
//   actor refuses them.
// - Kinematic actors follow moveGlobalPose and its kin: the target is reached at the end of the next step, and
//   during it the actor moves with the implied velocity, pushing dynamic bodies. setGlobalPose teleports.
// - Waking: wakeUp, setGlobalPose and its kin, setting a velocity, adding a force with wake-up, clearing a body
//   flag and raising one other than the frozen axes wake a body (with kDefaultWakeCounter unless wakeUp names a
//   counter). Releasing a shape or an actor
//   wakes the bodies that touched it; changing the scene's group table wakes every body.
// - Body flags: kBodyDisableGravity, kBodyFrozenPosX..kBodyFrozenRotZ (world axes), kBodyKinematic. Bits 0x100 and
//   0x800 (set in the default description) are kept and read back; the kit's sleep test is always the velocity test.
// - Solver iterations: Bullet's solver runs one count per step; the kit uses the largest count among the awake
//   bodies of the scene (at least 1).
#pragma once

#include "kits/physics/KitMemory.h"
#include "kits/physics/PhysMath.h"

#include <cstdint>

class btRigidBody;
class btCompoundShape;

namespace physkit
{
class Scene;
class Shape;
struct ShapeDesc;

// Sleep delay and the wake counter wakeUp gives by default (see Sdk.h, sleep).
constexpr float kSleepDelaySeconds = 0.4f;
constexpr float kDefaultWakeCounter = 0.4f;

enum BodyFlag : uint32_t
{
    kBodyDisableGravity = 0x01,
    kBodyFrozenPosX = 0x02,
    kBodyFrozenPosY = 0x04,
    kBodyFrozenPosZ = 0x08,
    kBodyFrozenRotX = 0x10,
    kBodyFrozenRotY = 0x20,
    kBodyFrozenRotZ = 0x40,
    kBodyKinematic = 0x80,
    kBodyFrozen = 0x7E,
    kBodyDefaultFlags = 0x900,
};

enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

struct BodyDesc
{
    Pose massLocalPose;                   // centre of mass in the actor's frame (rotation = principal axes)
    Vec3 massSpaceInertia = {0, 0, 0};    // all zero: computed from the shapes with the mass
    float mass = 0.0f;                    // > 0, or 0 to take it from the actor's density and shapes
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = kDefaultWakeCounter;  // 0 creates the body asleep
    float linearDamping = 0.0f;           // >= 0
    float angularDamping = 0.05f;         // >= 0
    float maxAngularVelocity = -1.0f;     // < 0: parameter 7
    float sleepLinearVelocity = -1.0f;    // squared; < 0: parameter 2
    float sleepAngularVelocity = -1.0f;   // squared; < 0: parameter 3
    uint32_t flags = kBodyDefaultFlags;
    uint32_t solverIterationCount = 4;    // 1..255

    bool IsValid(const char** outField = nullptr) const;
};

struct ActorDesc
{
    Pose globalPose;
    const BodyDesc* body = nullptr;  // null: a static actor
    float density = 0.0f;            // with body->mass 0: mass = density x volume of the shapes
    const ShapeDesc* const* shapes = nullptr;
    uint32_t shapeCount = 0;
    uint16_t group = 0;              // actor group of the contact-report pair flags
    void* userData = nullptr;

    bool IsValid(const char** outField = nullptr) const;
};

class Actor
{
public:
    Scene& getScene() const { return *m_Scene; }
    uint32_t id() const { return m_Id; }  // unique in its scene, in creation order
    void* userData = nullptr;

    bool isDynamic() const { return m_Dynamic; }  // has a body (dynamic or kinematic)
    bool isKinematic() const { return m_Dynamic && (m_BodyFlags & kBodyKinematic) != 0; }

    // Pose of the actor frame. A NaN or infinite pose, or a matrix that is not a rotation, is refused.
    Pose getGlobalPose() const { return m_Pose; }
    Vec3 getGlobalPosition() const { return m_Pose.t; }
    Mat33 getGlobalOrientation() const { return m_Pose.M; }
    Quat getGlobalOrientationQuat() const { return QuatFromMatrix(m_Pose.M); }
    void setGlobalPose(const Pose& pose);
    void setGlobalPosition(Vec3 position);
    void setGlobalOrientation(const Mat33& orientation);
    void setGlobalOrientationQuat(Quat orientation);

    // Kinematic targets, reached in the next step; refused for other actors.
    void moveGlobalPose(const Pose& pose);
    void moveGlobalPosition(Vec3 position);
    void moveGlobalOrientation(const Mat33& orientation);
    void moveGlobalOrientationQuat(Quat orientation);

    // Velocities of the centre of mass, in the world.
    Vec3 getLinearVelocity() const;
    Vec3 getAngularVelocity() const;
    void setLinearVelocity(Vec3 velocity);
    void setAngularVelocity(Vec3 velocity);

    void addForce(Vec3 force, ForceMode mode = kForce, bool wakeUp = true);
    void addLocalForce(Vec3 force, ForceMode mode = kForce, bool wakeUp = true);
    void addTorque(Vec3 torque, ForceMode mode = kForce, bool wakeUp = true);
    void addLocalTorque(Vec3 torque, ForceMode mode = kForce, bool wakeUp = true);

    float getMass() const { return m_Mass; }
    void setMass(float mass);  // > 0; the inertia stays
    Pose getCMassLocalPose() const { return m_MassPose; }
    Vec3 getCMassLocalPosition() const { return m_MassPose.t; }
    Pose getCMassGlobalPose() const { return Multiply(m_Pose, m_MassPose); }
    void setCMassOffsetLocalPosition(Vec3 position);  // the actor pose stays
    void setCMassOffsetLocalPose(const Pose& pose);
    Vec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setMassSpaceInertiaTensor(Vec3 inertia);  // each >= 0
    // Mass, centre of mass and inertia from the shapes that are neither triggers nor massless: with totalMass > 0
    // the shapes share it by density x volume, else each weighs density x its density x volume. With no such shape
    // (or no volume) the mass is totalMass (the current mass when 0), the centre the origin, the inertia (1, 1, 1).
    bool updateMassFromShapes(float density, float totalMass);

    float getLinearDamping() const { return m_LinearDamping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setLinearDamping(float damping);  // >= 0
    void setAngularDamping(float damping);
    float getMaxAngularVelocity() const;
    void setMaxAngularVelocity(float speed);  // > 0

    void raiseBodyFlag(uint32_t flags);
    void clearBodyFlag(uint32_t flags);
    bool readBodyFlag(uint32_t flags) const { return (m_BodyFlags & flags) == flags; }
    uint32_t getBodyFlags() const { return m_BodyFlags; }

    uint32_t getSolverIterationCount() const { return m_SolverIterations; }
    void setSolverIterationCount(uint32_t count);  // 1..255

    void wakeUp(float wakeCounterSeconds = kDefaultWakeCounter);
    void putToSleep();
    bool isSleeping() const;  // a static actor counts as asleep
    float getWakeCounter() const { return m_WakeCounter; }

    // The body's state, for creating it again elsewhere (false for a static actor).
    bool saveBodyToDesc(BodyDesc& desc) const;

    uint16_t getGroup() const { return m_Group; }
    void setGroup(uint16_t group) { m_Group = group; }

    uint32_t getNbShapes() const { return static_cast<uint32_t>(m_Shapes.size()); }
    Shape* const* getShapes() const { return m_Shapes.data(); }
    // The mass properties stay as they are until updateMassFromShapes. createShape gives null on a refused
    // description.
    Shape* createShape(const ShapeDesc& desc);
    void releaseShape(Shape& shape);

    // Kit-internal.
    btRigidBody* body() const { return m_Body; }
    btCompoundShape* compound() const { return m_Compound; }
    uint32_t groupMask() const { return m_GroupMask; }  // one bit per group of the actor's shapes
    void shapeChanged();  // a child's geometry or local pose changed
    void updateGroupMask();

private:
    PHYSKIT_KIT_ALLOCATED;
    friend class Scene;
    Actor(Scene& scene, uint32_t id);
    ~Actor();
    bool build(const ActorDesc& desc);
    void destroyShapes();
    static void DeleteShape(Shape& shape);
    Shape* addShape(const ShapeDesc& desc);
    void rebuildCompound();       // child transforms from the shapes' local poses and the mass frame
    void pushTransform();         // Bullet's frame from the actor pose
    void pullTransform();         // the actor pose from Bullet's frame, after a step
    void applyMassToBody();
    void applyFlagsToBody();
    void applySleepThresholds();
    bool requireDynamic(const char* operation) const;
    void applyForce(Vec3 worldVector, ForceMode mode, bool wakeUp, bool torque);
    void setMassFrame(const Pose& massPose);
    void wake(float wakeCounterSeconds);
    void beforeStep(float dt);
    // The wheel shapes' suspension and tyre forces (kits/physics/Wheel.h).
    void stepWheels(float dt);
    void afterStep(float dt);

    Scene* m_Scene;
    uint32_t m_Id;
    bool m_Dynamic = false;
    Pose m_Pose;
    Pose m_MassPose;
    Vec3 m_Inertia = {1, 1, 1};
    float m_Mass = 0.0f;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    float m_MaxAngularVelocity = -1.0f;
    float m_SleepLinear = -1.0f;
    float m_SleepAngular = -1.0f;
    uint32_t m_BodyFlags = 0;
    uint32_t m_SolverIterations = 4;
    float m_WakeCounter = 0.0f;
    uint16_t m_Group = 0;
    uint32_t m_GroupMask = 0;
    KitVector<Shape*> m_Shapes;
    btRigidBody* m_Body = nullptr;
    btCompoundShape* m_Compound = nullptr;
    // The Bullet frame last pushed or pulled, to tell a body that did not move.
    Pose m_BodyFrame;
    bool m_HasKinematicTarget = false;
    Pose m_KinematicTarget;
};
} // namespace physkit
