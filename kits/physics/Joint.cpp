// Joint: the kit's joints over Bullet's hinge and six-degree constraints and a distance law of the kit's own, with
// their checks, descriptions and per-joint break feedback.
#include "kits/physics/Joint.h"

#include "kits/physics/BulletBridge.h"
#include "kits/physics/Sdk.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <new>

namespace physkit
{
// Builds, checks, steps, breaks and reads back the joints. A checked description is copied into
// the joint's state, and for the hinge and six-degree kinds a Bullet constraint is made from it;
// the distance kind has no constraint and lives entirely in beforeStep. beforeStep must run ahead
// of the Bullet step, because it sets motor limits and applies the joint's own forces. afterStep
// must follow it, because it adds those forces to Bullet's feedback and breaks the joint when the
// sum is too large. The state struct is shared by all of these, and its feedback must outlive the
// constraint that points to it.
struct JointState_
{
    // One copy per kind, of which the one matching the joint's type is in use. The step methods
    // and saveToDesc read these copies, so the caller's description need not stay alive after a
    // load.
    RevoluteJointDesc revolute;
    DistanceJointDesc distance;
    D6JointDesc d6;
    // Stays null for a distance joint and becomes null again when a joint breaks, so code that may
    // run in those states tests it first.
    btTypedConstraint* constraint = nullptr;
    btRigidBody* world = nullptr;  // the joint's own static body where an actor is null
    // Bullet writes here through the pointer given in build, so this must keep its address for as
    // long as the constraint exists.
    btJointFeedback feedback;
    // The kit's own forces of the step (spring and distance law), on body 0 at its anchor.
    btVector3 ownForce = btVector3(0, 0, 0);
    btVector3 ownTorque = btVector3(0, 0, 0);
};

namespace
{
// Both ends are included. NaN fails both comparisons, so callers that use this need no separate
// finiteness check.
bool Within(float value, float low, float high) { return value >= low && value <= high; }
bool FiniteFrames(const JointDesc& d)
{
    for (int i = 0; i < 2; ++i)
        if (!IsFinite(d.localNormal[i]) || !IsFinite(d.localAxis[i]) || !IsFinite(d.localAnchor[i]))
            return false;
    return true;
}
bool FiniteLimit(const JointLimitDesc& l) { return IsFinite(l.value) && IsFinite(l.restitution) && IsFinite(l.hardness); }
bool FiniteSoft(const JointLimitSoftDesc& l)
{
    return IsFinite(l.value) && IsFinite(l.restitution) && IsFinite(l.spring) && IsFinite(l.damping);
}
// The limit's value is tested for being finite and nothing more, because its range depends on the
// motion it bounds; D6JointDesc::IsValid adds that test.
bool ValidSoft(const JointLimitSoftDesc& l)
{
    return FiniteSoft(l) && Within(l.restitution, 0.0f, 1.0f) && l.spring >= 0.0f && l.damping >= 0.0f;
}
bool ValidDrive(const JointDriveDesc& d)
{
    return IsFinite(d.spring) && IsFinite(d.damping) && IsFinite(d.forceLimit) && d.spring >= 0.0f &&
           d.damping >= 0.0f && d.forceLimit >= 0.0f;
}
bool FiniteSpring(const SpringDesc& s) { return IsFinite(s.spring) && IsFinite(s.damper) && IsFinite(s.targetValue); }


// A joint frame in Bullet's body frame: the columns are the given axes, the origin the anchor; body frames are at
// the centre of mass.
btTransform BodyFrame(Actor* actor, Vec3 anchor, Vec3 c0, Vec3 c1, Vec3 c2)
{
    Pose frame;
    frame.M.m[0][0] = c0.x, frame.M.m[1][0] = c0.y, frame.M.m[2][0] = c0.z;
    frame.M.m[0][1] = c1.x, frame.M.m[1][1] = c1.y, frame.M.m[2][1] = c1.z;
    frame.M.m[0][2] = c2.x, frame.M.m[1][2] = c2.y, frame.M.m[2][2] = c2.z;
    frame.t = anchor;
    // Anchors and axes are given in the actor's own frame, so the centre-of-mass pose has to be
    // taken out first. Without an actor the frame is already in world space, which suits the
    // joint's static body at the identity pose.
    if (actor != nullptr)
        frame = Multiply(Inverse(actor->getCMassLocalPose()), frame);
    return ToBullet(frame);
}

// Orthonormal columns from the description's axis and normal (already checked to be nearly so).
void Basis(const JointDesc& d, int i, Vec3& axis, Vec3& normal, Vec3& binormal)
{
    axis = d.localAxis[i] * (1.0f / Length(d.localAxis[i]));
    // One Gram-Schmidt step: the part of the normal along the axis is removed. IsValid lets the
    // two be up to 0.1 off perpendicular, while Bullet needs a true rotation. Its length checks
    // also keep the divisions here away from zero.
    normal = d.localNormal[i] - axis * Dot(axis, d.localNormal[i]);
    normal = normal * (1.0f / Length(normal));
    binormal = Cross(axis, normal);
}

// The inertia of a body turning about the axis through the anchor (world space); 0 for the world or a kinematic body.
float InertiaAboutAnchor(Actor* actor, const btVector3& axis, const btVector3& anchor)
{
    if (actor == nullptr || actor->isKinematic())
        return 0.0f;
    const btRigidBody& body = *actor->body();
    // The inverse inertia along one axis, from which the inertia about a parallel line through the
    // centre of mass is taken as its reciprocal.
    const float inverse = axis.dot(body.getInvInertiaTensorWorld() * axis);
    const btVector3 offset = body.getCenterOfMassPosition() - anchor;
    // The part of the offset perpendicular to the axis; sliding the anchor along the axis changes
    // no inertia.
    const btVector3 across = offset - axis * axis.dot(offset);
    // Parallel axis theorem: mass times squared distance is added. With an inverse mass of 0.5 and
    // a distance of 3 this adds 9 / 0.5 = 18. The division relies on the body having mass, which
    // is why the world and kinematic bodies left above.
    return (inverse > 0.0f ? 1.0f / inverse : 0.0f) + across.length2() / body.getInvMass();
}

// Adds a spin about the axis through the anchor, the centre of mass moving with it.
void AddSpinAboutAnchor(Actor* actor, const btVector3& axis, const btVector3& anchor, float spin)
{
    btRigidBody& body = *actor->body();
    const btVector3 turn = axis * spin;
    body.setAngularVelocity(body.getAngularVelocity() + turn);
    // Without this term the body would spin about its centre of mass and its anchor would be torn
    // from the joint, leaving the solver to pull it back.
    body.setLinearVelocity(body.getLinearVelocity() + turn.cross(body.getCenterOfMassPosition() - anchor));
}

btVector3 WorldAnchor(Actor* actor, Vec3 localAnchor)
{
    // A null actor stands for the world, so its local anchor is already a world position.
    if (actor == nullptr)
        return ToBullet(localAnchor);
    return ToBullet(Transform(actor->getGlobalPose(), localAnchor));
}

btVector3 PointVelocity(Actor* actor, const btVector3& point)
{
    if (actor == nullptr)
        return btVector3(0, 0, 0);
    const btRigidBody& body = *actor->body();
    // Bullet wants the offset from the centre of mass in world axes, not the point itself.
    return body.getVelocityInLocalPoint(point - body.getCenterOfMassPosition());
}

void ApplyAtPoint(Actor* actor, const btVector3& force, const btVector3& point, bool impulse)
{
    // A zero force returns before the activate call below, so a joint with nothing to do does not
    // keep its bodies awake.
    if (actor == nullptr || actor->isKinematic() || force.isZero())
        return;
    btRigidBody& body = *actor->body();
    const btVector3 offset = point - body.getCenterOfMassPosition();
    body.activate(true);
    // An impulse changes the velocity at once, as the hard distance stop needs; a force is
    // gathered and integrated by the coming step, as the spring needs.
    if (impulse)
        body.applyImpulse(force, offset);
    else
        body.applyForce(force, offset);
}

void ApplyTorque(Actor* actor, const btVector3& torque)
{
    if (actor == nullptr || actor->isKinematic() || torque.isZero())
        return;
    actor->body()->activate(true);
    actor->body()->applyTorque(torque);
}

float InverseMassAlong(Actor* actor, const btVector3& point, const btVector3& direction)
{
    // Zero inverse mass means immovable, so in the distance law's sum the other body takes the
    // whole correction.
    if (actor == nullptr || actor->isKinematic())
        return 0.0f;
    const btRigidBody& body = *actor->body();
    // Unlike applyForce and applyImpulse, this call takes the world point itself. The result
    // includes the turning the impulse would cause, not just the inverse mass.
    return body.computeImpulseDenominator(point, direction);
}

// The stop's error reduction and softness of a soft limit (spring k, damping c) for a step of dt.
void SoftStop(const JointLimitSoftDesc& limit, float dt, btGeneric6DofSpring2Constraint& c, int index)
{
    c.setBounce(index, limit.restitution);
    // A limit without a spring keeps Bullet's own stop parameters and takes just the restitution.
    // The test also keeps the denominator below above zero.
    if (limit.spring <= 0.0f || dt <= 0.0f)
        return;
    // The usual mapping of an implicit spring and damper to error reduction and softness. With k =
    // 600, c = 10 and dt = 1/60 the denominator is 10 + 10 = 20, so the ERP is 0.5 and the CFM is
    // 0.05.
    const float denominator = dt * limit.spring + limit.damping;
    c.setParam(BT_CONSTRAINT_STOP_ERP, dt * limit.spring / denominator, index);
    c.setParam(BT_CONSTRAINT_STOP_CFM, 1.0f / denominator, index);
}

// Position and velocity drives are separate bits and may both be set: the first becomes Bullet's
// spring on this axis, the second its motor. A position drive whose spring is 0 leaves the spring
// off, so its damping has no effect either.
void SetDrive(btGeneric6DofSpring2Constraint& c, int index, const JointDriveDesc& drive, float target, float velocity)
{
    const bool position = (drive.driveType & kDrivePosition) != 0;
    const bool speed = (drive.driveType & kDriveVelocity) != 0;
    c.enableSpring(index, position && drive.spring > 0.0f);
    if (position)
    {
        // The last argument lets Bullet lower the stiffness, and below it the damping, where the
        // step is too long for them to stay stable.
        c.setStiffness(index, drive.spring, true);
        c.setDamping(index, drive.damping, true);
        c.setEquilibriumPoint(index, target);
    }
    // Called in both cases, so that a drive without the velocity bit switches the motor off.
    c.enableMotor(index, speed);
    if (speed)
    {
        c.setTargetVelocity(index, velocity);
        c.setMaxMotorForce(index, drive.forceLimit);
    }
}

void MotionLimits(btGeneric6DofSpring2Constraint& c, int index, uint32_t motion, float low, float high)
{
    // Bullet: lower > upper frees the motion, lower == upper locks it.
    if (motion == kMotionLocked)
        c.setLimit(index, 0.0f, 0.0f);
    else if (motion == kMotionLimited)
        c.setLimit(index, low, high);
    else
        c.setLimit(index, 1.0f, -1.0f);
}

// The twist and swing drives, or the slerp drive on all three, towards the drive orientation's angles.
void SetAngularDrives(btGeneric6DofSpring2Constraint& six, const D6JointDesc& d)
{
    // Bullet drives each angular axis separately, so the target quaternion has to be split into
    // three angles. A quarter turn about x gives roll = pi/2 with yaw and pitch 0, and so moves
    // the twist axis alone.
    btMatrix3x3 target(btQuaternion(d.driveOrientation.x, d.driveOrientation.y, d.driveOrientation.z,
                                    d.driveOrientation.w));
    btScalar yaw = 0, pitch = 0, roll = 0;
    target.getEulerZYX(yaw, pitch, roll);
    const bool slerp = (d.flags & kD6SlerpDrive) != 0;
    const JointDriveDesc& twistDrive = slerp ? d.slerpDrive : d.twistDrive;
    const JointDriveDesc& swingDrive = slerp ? d.slerpDrive : d.swingDrive;
    // Indices 3, 4 and 5 are the turns about the frame's x, y and z. build puts the joint axis on
    // x, so 3 is the twist and the other two are the swings.
    SetDrive(six, 3, twistDrive, roll, d.driveAngularVelocity.x);
    SetDrive(six, 4, swingDrive, pitch, d.driveAngularVelocity.y);
    SetDrive(six, 5, swingDrive, yaw, d.driveAngularVelocity.z);
}

// The step length assumed in build, where the real one is not known. Stop softness keeps this
// value; a hinge motor's impulse limit is replaced in beforeStep with one from the actual dt.
constexpr float kStepForSoftStops = 1.0f / 60.0f;
constexpr float kPi = 3.1415927f;
} // namespace

bool JointDesc::IsValid(const char** outField) const
{
    auto refuse = [outField](const char* field) {
        if (outField != nullptr)
            *outField = field;
        return false;
    };
    // Two null actors are equal as well, so this also refuses a joint between the world and
    // itself.
    if (actor[0] == actor[1])
        return refuse("actor");
    for (int i = 0; i < 2; ++i)
        if (actor[i] != nullptr && !actor[i]->isDynamic())
            return refuse("actor");
    if (type > kJointD6)
        return refuse("type");
    // Any non-finite anchor, axis or normal is reported under this one name. It comes before the
    // length tests, since NaN would slip through their greater-than comparisons.
    if (!FiniteFrames(*this))
        return refuse("localAnchor");
    for (int i = 0; i < 2; ++i)
    {
        // Squared lengths are compared, so 0.1 allows lengths from about 0.95 to 1.05. Basis
        // removes what error remains.
        const float n2 = Dot(localNormal[i], localNormal[i]), a2 = Dot(localAxis[i], localAxis[i]);
        if (std::fabs(n2 - 1.0f) > 0.1f)
            return refuse("localNormal");
        if (std::fabs(a2 - 1.0f) > 0.1f)
            return refuse("localAxis");
        if (std::fabs(Dot(localNormal[i], localAxis[i])) > 0.1f)
            return refuse("localNormal");
    }
    // Written as a negated comparison so that NaN is refused too. Infinity passes and gives a
    // joint that afterStep does not break under finite loads.
    if (!(maxForce > 0.0f) || !(maxTorque > 0.0f))
        return refuse("maxForce");
    if (!Within(solverExtrapolationFactor, 0.5f, 2.0f))
        return refuse("solverExtrapolationFactor");
    if (useAccelerationSpring > 1)
        return refuse("useAccelerationSpring");
    return true;
}

bool RevoluteJointDesc::IsValid(const char** outField) const
{
    auto refuse = [outField](const char* field) {
        if (outField != nullptr)
            *outField = field;
        return false;
    };
    // The shared checks run first and write the field name themselves, so their failure is passed
    // on without calling refuse.
    if (!JointDesc::IsValid(outField))
        return false;
    if (type != kJointRevolute)
        return refuse("type");
    if (!IsFinite(projectionDistance) || !IsFinite(projectionAngle) || projectionDistance < 0.0f ||
        projectionAngle < 0.02f)
        return refuse("projection");
    // The limit, motor and spring are checked whether or not their flags are set, so a disabled
    // part still has to hold valid numbers.
    if (!FiniteLimit(limit.low) || !FiniteLimit(limit.high))
        return refuse("limit");
    for (const JointLimitDesc* end : {&limit.low, &limit.high})
        if (!Within(end->restitution, 0.0f, 1.0f) || !Within(end->hardness, 0.0f, 1.0f))
            return refuse("limit");
    // Equal ends are allowed and hold the hinge at one angle.
    if (limit.low.value > limit.high.value)
        return refuse("limit");
    if (!IsFinite(motor.velTarget) || !IsFinite(motor.maxForce) || motor.maxForce < 0.0f)
        return refuse("motor");
    if (!FiniteSpring(spring) || spring.spring < 0.0f || spring.damper < 0.0f)
        return refuse("spring");
    return true;
}

bool DistanceJointDesc::IsValid(const char** outField) const
{
    auto refuse = [outField](const char* field) {
        if (outField != nullptr)
            *outField = field;
        return false;
    };
    if (!JointDesc::IsValid(outField))
        return false;
    if (type != kJointDistance)
        return refuse("type");
    if (!IsFinite(maxDistance) || !IsFinite(minDistance) || maxDistance < 0.0f || minDistance < 0.0f)
        return refuse("distance");
    if (!FiniteSpring(spring) || spring.spring < 0.0f || spring.damper < 0.0f)
        return refuse("spring");
    if (flags == (kDistanceMaxEnabled | kDistanceMinEnabled) && maxDistance < minDistance)
        return refuse("distance");
    return true;
}

bool D6JointDesc::IsValid(const char** outField) const
{
    auto refuse = [outField](const char* field) {
        if (outField != nullptr)
            *outField = field;
        return false;
    };
    if (!JointDesc::IsValid(outField))
        return false;
    if (type != kJointD6)
        return refuse("type");
    // The order of the motion values matters here: anything above kMotionFree is not a motion.
    for (uint32_t motion : {xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion})
        if (motion > kMotionFree)
            return refuse("motion");
    // A slerp drive needs all three angular motions.
    if ((flags & kD6SlerpDrive) != 0 &&
        (swing1Motion == kMotionLocked || swing2Motion == kMotionLocked || twistMotion == kMotionLocked))
        return refuse("flags");
    if ((flags & kD6GearEnabled) != 0 && twistMotion == kMotionLocked)
        return refuse("flags");
    if (!ValidSoft(linearLimit) || linearLimit.value < 0.0f)
        return refuse("linearLimit");
    // The range applies to a limited motion alone, while the finite and sign checks of ValidSoft
    // hold for every motion.
    if (!ValidSoft(swing1Limit) || (swing1Motion == kMotionLimited && !Within(swing1Limit.value, 0.0f, kPi)))
        return refuse("swing1Limit");
    if (!ValidSoft(swing2Limit) || (swing2Motion == kMotionLimited && !Within(swing2Limit.value, 0.0f, kPi)))
        return refuse("swing2Limit");
    // With the other swing free, a limited swing may reach at most a quarter turn to each side;
    // with both limited or one locked it may reach pi.
    if (swing1Motion == kMotionLimited && swing2Motion == kMotionFree && swing1Limit.value > kPi / 2)
        return refuse("swing1Limit");
    if (swing2Motion == kMotionLimited && swing1Motion == kMotionFree && swing2Limit.value > kPi / 2)
        return refuse("swing2Limit");
    if (!ValidSoft(twistLimit.low) || !ValidSoft(twistLimit.high) ||
        (twistMotion == kMotionLimited && (twistLimit.low.value < -kPi || twistLimit.high.value > kPi ||
                                           twistLimit.low.value > twistLimit.high.value)))
        return refuse("twistLimit");
    // All six drives must be valid even when the flags or motions leave some unused.
    for (const JointDriveDesc* drive : {&xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive})
        if (!ValidDrive(*drive))
            return refuse("drive");
    // The unit check matters to SetAngularDrives, which turns the quaternion into a matrix and
    // reads angles from it.
    if (!IsFinite(drivePosition) || !IsFinite(driveOrientation) || !IsUnit(driveOrientation) ||
        !IsFinite(driveLinearVelocity) || !IsFinite(driveAngularVelocity))
        return refuse("driveTarget");
    if (projectionMode > 1 || !IsFinite(projectionDistance) || projectionDistance < 0.0f ||
        !IsFinite(projectionAngle) || projectionAngle < 0.0f)
        return refuse("projection");
    if (!IsFinite(gearRatio))
        return refuse("gearRatio");
    return true;
}

Joint::Joint(Scene& scene) : m_Scene(&scene)
{
    m_Impl = KitNew<JointState_>();
}

Joint::~Joint()
{
    // The order is fixed: the constraint refers to the static body and to the feedback in the
    // state, so it goes first and the state last. The scene's Bullet world must still exist at
    // this point.
    removeConstraint();
    releaseWorldBody();
    KitDelete(m_Impl);
}

void Joint::removeConstraint()
{
    if (m_Impl->constraint == nullptr)
        return;
    m_Scene->state().world->removeConstraint(m_Impl->constraint);
    // The constraint was built by placement new in Bullet's aligned memory, so it is destroyed by
    // hand and freed with the matching call; plain delete would use the wrong allocator. The
    // virtual destructor lets one path serve both constraint kinds.
    m_Impl->constraint->~btTypedConstraint();
    btAlignedFree(m_Impl->constraint);
    // The null makes another call do nothing, which happens when a joint that broke in afterStep
    // is later destroyed.
    m_Impl->constraint = nullptr;
}

void Joint::releaseWorldBody()
{
    if (m_Impl->world != nullptr)
    {
        m_Impl->world->~btRigidBody();
        btAlignedFree(m_Impl->world);
        m_Impl->world = nullptr;
    }
}

// Gives the actor's Bullet body, or for null the joint's own static body, made on first use. That
// body belongs to the joint and is given back in releaseWorldBody.
btRigidBody& Joint::bodyOf(Actor* actor)
{
    if (actor != nullptr)
        return *actor->body();
    // Bullet's shared fixed body would keep every scene's constraint references; each joint has its own.
    if (m_Impl->world == nullptr)
    {
        void* memory = btAlignedAlloc(sizeof(btRigidBody), 16);
        m_Impl->world = new (memory) btRigidBody(0.0f, nullptr, nullptr);
        // Zero mass and inertia make the body static, so the solver pushes against it without
        // moving it.
        m_Impl->world->setMassProps(0.0f, btVector3(0, 0, 0));
    }
    return *m_Impl->world;
}

// Makes the joint anew from a checked description. desc and full are the same object: desc gives
// the shared part, and full is cast to the kind named by desc.type. The two must agree, which
// loadFromDesc ensures through the type checks in IsValid and checkLoad.
bool Joint::build(const JointDesc& desc, const void* full)
{
    // The old constraint must go before the static body it may refer to, and before the stored
    // actors change.
    removeConstraint();
    releaseWorldBody();
    m_Type = desc.type;
    m_Actors[0] = desc.actor[0];
    m_Actors[1] = desc.actor[1];
    userData = desc.userData;
    m_Impl->ownForce = m_Impl->ownTorque = btVector3(0, 0, 0);
    btRigidBody& a = bodyOf(desc.actor[0]);
    btRigidBody& b = bodyOf(desc.actor[1]);
    Vec3 axis[2], normal[2], binormal[2];
    for (int i = 0; i < 2; ++i)
        Basis(desc, i, axis[i], normal[i], binormal[i]);
    btTypedConstraint* made = nullptr;
    if (desc.type == kJointRevolute)
    {
        m_Impl->revolute = *static_cast<const RevoluteJointDesc*>(full);
        // A reference to the stored copy, not to the caller's description.
        const RevoluteJointDesc& r = m_Impl->revolute;
        // Bullet turns about the frame's z.
        const btTransform fa = BodyFrame(desc.actor[0], desc.localAnchor[0], normal[0], binormal[0], axis[0]);
        const btTransform fb = BodyFrame(desc.actor[1], desc.localAnchor[1], normal[1], binormal[1], axis[1]);
        void* memory = btAlignedAlloc(sizeof(btHingeConstraint), 16);
        auto* hinge = new (memory) btHingeConstraint(a, b, fa, fb);
        if ((r.flags & kRevoluteLimitEnabled) != 0)
        {
            // Bullet's hinge takes one set of stop values for both ends, so the larger restitution
            // and the smaller hardness are used.
            const float restitution = std::max(r.limit.low.restitution, r.limit.high.restitution);
            const float hardness = std::min(r.limit.low.hardness, r.limit.high.hardness);
            // Hardness 0 to 1 maps to a bias factor from 0.15 to 0.3; ends of 0.2 and 0.6 use 0.2
            // and give 0.18. The hinge uses its last argument, the relaxation factor, as the
            // bounce at the stop.
            hinge->setLimit(r.limit.low.value, r.limit.high.value, 0.9f, 0.15f + 0.15f * hardness, restitution);
        }
        // Bullet limits a hinge motor by impulse, so the force is multiplied by the step: 600
        // becomes 10. A free-spinning motor stays off here, since beforeStep decides in each step
        // whether it drives.
        if ((r.flags & kRevoluteMotorEnabled) != 0 && r.motor.freeSpin == 0)
            hinge->enableAngularMotor(true, r.motor.velTarget, r.motor.maxForce * kStepForSoftStops);
        hinge->setMaxMotorImpulse(r.motor.maxForce * kStepForSoftStops);
        made = hinge;
    }
    else if (desc.type == kJointD6)
    {
        m_Impl->d6 = *static_cast<const D6JointDesc*>(full);
        const D6JointDesc& d = m_Impl->d6;
        // The column order differs from the hinge's: the joint axis is x here, so the twist is
        // Bullet's angular index 3 and the normal and binormal carry the swings.
        const btTransform fa = BodyFrame(desc.actor[0], desc.localAnchor[0], axis[0], normal[0], binormal[0]);
        const btTransform fb = BodyFrame(desc.actor[1], desc.localAnchor[1], axis[1], normal[1], binormal[1]);
        void* memory = btAlignedAlloc(sizeof(btGeneric6DofSpring2Constraint), 16);
        auto* six = new (memory) btGeneric6DofSpring2Constraint(a, b, fa, fb, RO_XYZ);
        const float l = d.linearLimit.value;
        // One linear limit serves all three directions, each as its own range from -l to l. The
        // allowed region is therefore a box, not a sphere.
        MotionLimits(*six, 0, d.xMotion, -l, l);
        MotionLimits(*six, 1, d.yMotion, -l, l);
        MotionLimits(*six, 2, d.zMotion, -l, l);
        MotionLimits(*six, 3, d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value);
        MotionLimits(*six, 4, d.swing1Motion, -d.swing1Limit.value, d.swing1Limit.value);
        MotionLimits(*six, 5, d.swing2Motion, -d.swing2Limit.value, d.swing2Limit.value);
        for (int i = 0; i < 3; ++i)
            SoftStop(d.linearLimit, kStepForSoftStops, *six, i);
        // Bullet holds one set of stop parameters for the twist, so the low end's are used when it
        // has a spring and the high end's otherwise.
        SoftStop(d.twistLimit.low.spring > 0.0f ? d.twistLimit.low : d.twistLimit.high, kStepForSoftStops, *six, 3);
        SoftStop(d.swing1Limit, kStepForSoftStops, *six, 4);
        SoftStop(d.swing2Limit, kStepForSoftStops, *six, 5);
        SetDrive(*six, 0, d.xDrive, d.drivePosition.x, d.driveLinearVelocity.x);
        SetDrive(*six, 1, d.yDrive, d.drivePosition.y, d.driveLinearVelocity.y);
        SetDrive(*six, 2, d.zDrive, d.drivePosition.z, d.driveLinearVelocity.z);
        SetAngularDrives(*six, d);
        made = six;
    }
    else
    {
        m_Impl->distance = *static_cast<const DistanceJointDesc*>(full);
    }
    m_Impl->constraint = made;
    // A distance joint adds nothing to the Bullet world, so there is no feedback to connect.
    if (made != nullptr)
    {
        made->setJointFeedback(&m_Impl->feedback);
        made->enableFeedback(true);
        // The second argument switches collisions between the two bodies off, hence the comparison
        // with 0: a clear flag passes true.
        m_Scene->state().world->addConstraint(made, (desc.jointFlags & kJointCollisionEnabled) == 0);
    }
    // A sleeping body would not respond to its new joint until something else woke it.
    for (Actor* actor : m_Actors)
        if (actor != nullptr && actor->isDynamic() && !actor->isKinematic())
            actor->body()->activate(true);
    return true;
}

// The validity result is passed in, but a wrong type or a broken joint is reported ahead of it. On
// any refusal build is not reached, so the existing joint stays as it was.
bool Joint::checkLoad(const JointDesc& desc, bool valid, const char* field)
{
    const Sdk& sdk = m_Scene->getSdk();
    if (desc.type != m_Type)
    {
        sdk.error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "loadFromDesc: the description is of another type");
        return false;
    }
    // A broken joint cannot be revived by loading a description into it.
    if (m_State == kJointBroken)
    {
        sdk.error(ErrorCode::InvalidOperation, __FILE__, __LINE__, "loadFromDesc: the joint is broken");
        return false;
    }
    if (!valid)
    {
        sdk.error(ErrorCode::InvalidParameter, __FILE__, __LINE__, "loadFromDesc: invalid joint description (%s)",
                  field != nullptr ? field : "?");
        return false;
    }
    return true;
}

bool Joint::loadFromDesc(const RevoluteJointDesc& desc)
{
    const char* field = nullptr;
    const bool valid = desc.IsValid(&field);
    return checkLoad(desc, valid, field) && build(desc, &desc);
}

bool Joint::loadFromDesc(const DistanceJointDesc& desc)
{
    const char* field = nullptr;
    const bool valid = desc.IsValid(&field);
    return checkLoad(desc, valid, field) && build(desc, &desc);
}

bool Joint::loadFromDesc(const D6JointDesc& desc)
{
    const char* field = nullptr;
    const bool valid = desc.IsValid(&field);
    return checkLoad(desc, valid, field) && build(desc, &desc);
}

bool Joint::saveToDesc(RevoluteJointDesc& desc) const
{
    if (m_Type != kJointRevolute)
        return false;
    desc = m_Impl->revolute;
    // The actors and userData come from the joint itself, so a userData changed since the load is
    // the one read back. On a type mismatch the caller's description is left untouched.
    desc.actor[0] = m_Actors[0], desc.actor[1] = m_Actors[1], desc.userData = userData;
    return true;
}

bool Joint::saveToDesc(DistanceJointDesc& desc) const
{
    if (m_Type != kJointDistance)
        return false;
    desc = m_Impl->distance;
    desc.actor[0] = m_Actors[0], desc.actor[1] = m_Actors[1], desc.userData = userData;
    return true;
}

bool Joint::saveToDesc(D6JointDesc& desc) const
{
    if (m_Type != kJointD6)
        return false;
    desc = m_Impl->d6;
    desc.actor[0] = m_Actors[0], desc.actor[1] = m_Actors[1], desc.userData = userData;
    return true;
}

bool Joint::setDriveOrientation(Quat orientation)
{
    if (m_Type != kJointD6 || !IsFinite(orientation) || !IsUnit(orientation))
    {
        m_Scene->getSdk().error(ErrorCode::InvalidParameter, __FILE__, __LINE__,
                                "setDriveOrientation: not a six-degree joint, or not a unit quaternion");
        return false;
    }
    // The stored copy changes even when the constraint is gone, so saveToDesc gives the new target
    // for a broken joint too.
    m_Impl->d6.driveOrientation = orientation;
    if (m_Impl->constraint != nullptr)
        SetAngularDrives(*static_cast<btGeneric6DofSpring2Constraint*>(m_Impl->constraint), m_Impl->d6);
    return true;
}

float Joint::getAngle() const
{
    // Also answers 0 for a joint that has broken, so 0 alone does not tell a resting hinge from a
    // missing one.
    if (m_Type != kJointRevolute || m_Impl->constraint == nullptr)
        return 0.0f;
    auto* hinge = static_cast<btHingeConstraint*>(m_Impl->constraint);
    return hinge->getHingeAngle();
}

float Joint::getVelocity() const
{
    if (m_Type != kJointRevolute || m_Impl->constraint == nullptr)
        return 0.0f;
    auto* hinge = static_cast<btHingeConstraint*>(m_Impl->constraint);
    // The hinge axis in world space: column 2 is the z of the frame, where build put the joint
    // axis, turned by body 0's rotation.
    const btVector3 axis = hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
    // Body 0's spin minus body 1's. beforeStep relies on this sign when it adds rate times dt to
    // the angle and when it applies opposite changes to the bodies.
    const btVector3 relative = hinge->getRigidBodyA().getAngularVelocity() - hinge->getRigidBodyB().getAngularVelocity();
    return relative.dot(axis);
}

const JointDesc& Joint::common() const
{
    if (m_Type == kJointRevolute)
        return m_Impl->revolute;
    if (m_Type == kJointDistance)
        return m_Impl->distance;
    return m_Impl->d6;
}

void Joint::beforeStep(float dt)
{
    // Cleared ahead of the state check and of each early return below, so afterStep cannot count a
    // force from an earlier step.
    m_Impl->ownForce = m_Impl->ownTorque = btVector3(0, 0, 0);
    if (m_State != kJointSimulating)
        return;
    if (m_Type == kJointRevolute)
    {
        const RevoluteJointDesc& r = m_Impl->revolute;
        // Used without a null check: build gives each revolute joint a hinge, and afterStep drops
        // the hinge and the simulating state together.
        auto* hinge = static_cast<btHingeConstraint*>(m_Impl->constraint);
        if ((r.flags & kRevoluteMotorEnabled) != 0 && r.motor.freeSpin != 0)
        {
            // Free spin: drive only while slower than the target, in its direction.
            const float rate = getVelocity();
            // With a target of 5, a rate of 3 is driven and a rate of 7 is left to coast; with -5
            // the comparison turns round. A target of 0 counts as forward.
            const bool behind = r.motor.velTarget >= 0.0f ? rate < r.motor.velTarget : rate > r.motor.velTarget;
            hinge->enableAngularMotor(behind, r.motor.velTarget, r.motor.maxForce * dt);
        }
        else if ((r.flags & kRevoluteMotorEnabled) != 0)
        {
            hinge->setMaxMotorImpulse(r.motor.maxForce * dt);
        }
        const btVector3 worldAxis =
            hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
        if ((r.flags & kRevoluteLimitEnabled) != 0 && dt > 0.0f)
        {
            // Bullet's stop acts once the angle is past it; a swing that would pass it in this step is slowed to
            // arrive there, so the stop holds within the step's drift.
            const float angle = getAngle(), rate = getVelocity();
            // With a high limit of 1.0, an angle of 0.9, a rate of 12 and dt = 1/60, the step
            // would end at 1.1, so wanted becomes 0.1 * 60 = 6. An angle already past the limit
            // changes nothing here and is left to Bullet's stop.
            float wanted = rate;
            if (rate > 0.0f && angle <= r.limit.high.value && angle + rate * dt > r.limit.high.value)
                wanted = (r.limit.high.value - angle) / dt;
            else if (rate < 0.0f && angle >= r.limit.low.value && angle + rate * dt < r.limit.low.value)
                wanted = (r.limit.low.value - angle) / dt;
            const btVector3 anchor = WorldAnchor(m_Actors[0], r.localAnchor[0]);
            const float i0 = InertiaAboutAnchor(m_Actors[0], worldAxis, anchor);
            const float i1 = InertiaAboutAnchor(m_Actors[1], worldAxis, anchor);
            // A body that cannot turn has inertia 0 and adds nothing, so the sum is 0 when neither
            // can, and no correction is made.
            const float inverse = (i0 > 0.0f ? 1.0f / i0 : 0.0f) + (i1 > 0.0f ? 1.0f / i1 : 0.0f);
            if (wanted != rate && inverse > 0.0f)
            {
                // The change is shared by inertia, with equal and opposite impulses. For a change
                // of -6 with inertias 2 and 1 the sum is 1.5 and the impulse -4; body 0 gets -2
                // and body 1 gets +4, which together make -6.
                const float impulse = (wanted - rate) / inverse;
                if (i0 > 0.0f)
                    AddSpinAboutAnchor(m_Actors[0], worldAxis, anchor, impulse / i0);
                if (i1 > 0.0f)
                    AddSpinAboutAnchor(m_Actors[1], worldAxis, anchor, -impulse / i1);
            }
        }
        if ((r.flags & kRevoluteSpringEnabled) != 0 && (r.spring.spring > 0.0f || r.spring.damper > 0.0f))
        {
            const btVector3 axis =
                hinge->getRigidBodyA().getCenterOfMassTransform().getBasis() * hinge->getAFrame().getBasis().getColumn(2);
            // Spring towards the target less damping: with spring 10, target 1, angle 0.5, damper
            // 2 and rate 1 it is 5 - 2 = 3. The opposite torque goes to body 1, so the pair gains
            // no net spin from it.
            const float torque = r.spring.spring * (r.spring.targetValue - getAngle()) - r.spring.damper * getVelocity();
            ApplyTorque(m_Actors[0], axis * torque);
            ApplyTorque(m_Actors[1], axis * -torque);
            // Recorded because Bullet's feedback does not include torques applied from outside the
            // constraint; afterStep adds it for the break check.
            m_Impl->ownTorque = axis * torque;
        }
        return;
    }
    if (m_Type != kJointDistance || dt <= 0.0f)
        return;
    const DistanceJointDesc& d = m_Impl->distance;
    const btVector3 pa = WorldAnchor(m_Actors[0], m_Impl->distance.localAnchor[0]);
    const btVector3 pb = WorldAnchor(m_Actors[1], m_Impl->distance.localAnchor[1]);
    btVector3 delta = pa - pb;
    const float distance = delta.length();
    // With the anchors practically together there is no direction to push in, and the division
    // below would blow up.
    if (distance < 1e-6f)
        return;
    const btVector3 n = delta / distance;  // from body 1's anchor towards body 0's
    // The rate at which the distance grows; negative while the anchors close.
    const float rate = (PointVelocity(m_Actors[0], pa) - PointVelocity(m_Actors[1], pb)).dot(n);
    const bool overMax = (d.flags & kDistanceMaxEnabled) != 0 && distance > d.maxDistance;
    const bool underMin = (d.flags & kDistanceMinEnabled) != 0 && distance < d.minDistance;
    // Between the bounds the joint does nothing, spring included, so the bodies move freely there.
    if (!overMax && !underMin)
        return;
    const float error = overMax ? distance - d.maxDistance : distance - d.minDistance;  // > 0 over, < 0 under
    if ((d.flags & kDistanceSpringEnabled) != 0)
    {
        // The spring measures from the crossed bound. With a maximum of 2, a distance of 2.5,
        // spring 100 and rate 0, the force on body 0 is 50 towards body 1; below a minimum the
        // error is negative and the force pushes them apart.
        const btVector3 force = n * -(d.spring.spring * error + d.spring.damper * rate);
        ApplyAtPoint(m_Actors[0], force, pa, false);
        ApplyAtPoint(m_Actors[1], -force, pb, false);
        m_Impl->ownForce = force;
        return;
    }
    // A hard stop: cancel the rate that moves further past the bound, and close a fifth of the error per step.
    const float wanted = -0.2f * error / dt;
    // If the anchors already return at least this fast, nothing is applied. The stop thus pulls
    // inwards over the maximum and pushes outwards under the minimum, and does not brake a quicker
    // return.
    if ((overMax && rate <= wanted) || (underMin && rate >= wanted))
        return;
    const float denominator = InverseMassAlong(m_Actors[0], pa, n) + InverseMassAlong(m_Actors[1], pb, n);
    if (denominator <= 0.0f)
        return;
    // An error of 0.1 at dt = 1/60 gives a wanted rate of -1.2. From rate 0 with a denominator of
    // 0.5 the impulse is -2.4 along n.
    const btVector3 impulse = n * ((wanted - rate) / denominator);
    ApplyAtPoint(m_Actors[0], impulse, pa, true);
    ApplyAtPoint(m_Actors[1], -impulse, pb, true);
    // Divided by dt to give the mean force over the step, which can be compared with maxForce;
    // -2.4 at 1/60 counts as a force of 144.
    m_Impl->ownForce = impulse / dt;
}

// Answers -1 while the joint holds, or the force or torque that broke it. It must come after the
// Bullet step that filled the feedback and before the next beforeStep clears the joint's own
// forces.
float Joint::afterStep(float dt)
{
    (void)dt;
    if (m_State != kJointSimulating)
        return -1.0f;
    btVector3 force = m_Impl->ownForce;
    btVector3 torque = m_Impl->ownTorque;
    if (m_Impl->constraint != nullptr)
    {
        force += m_Impl->feedback.m_appliedForceBodyA;
        // The torque about the anchor, not about body 0's centre of mass.
        btVector3 anchor = WorldAnchor(m_Actors[0], common().localAnchor[0]);
        const btVector3 centre = bodyOf(m_Actors[0]).getCenterOfMassPosition();
        // Moving the torque's reference point takes off the lever arm crossed with the force. A
        // force of 10 along y, acting 2 along x from the centre, has torque 20 about the centre
        // and 0 about the anchor, so a plain pull does not count against maxTorque.
        torque += m_Impl->feedback.m_appliedTorqueBodyA - (anchor - centre).cross(m_Impl->feedback.m_appliedForceBodyA);
    }
    m_LastForce = FromBullet(force);
    m_LastTorque = FromBullet(torque);
    const JointDesc& desc = common();
    float value = -1.0f;
    // Force is tested first, so when both are over their limits the force is the value reported.
    if (force.length() > desc.maxForce)
        value = force.length();
    else if (torque.length() > desc.maxTorque)
        value = torque.length();
    if (value >= 0.0f)
    {
        m_State = kJointBroken;
        // The constraint leaves the world at once, but the stored description stays, so saveToDesc
        // still answers for a broken joint.
        removeConstraint();
    }
    return value;
}

void Joint::project()
{
    // Body 1 is the one moved, so it has to be an actor that is not kinematic; body 0 may be the
    // world.
    if (m_State != kJointSimulating || m_Type != kJointD6 || m_Impl->d6.projectionMode != 1 || m_Actors[1] == nullptr ||
        m_Actors[1]->isKinematic())
        return;
    const D6JointDesc& d = m_Impl->d6;
    const btVector3 pa = WorldAnchor(m_Actors[0], d.localAnchor[0]);
    const btVector3 pb = WorldAnchor(m_Actors[1], d.localAnchor[1]);
    // A gap equal to the allowed distance is left to the solver.
    if ((pa - pb).length() <= d.projectionDistance)
        return;
    Pose pose = m_Actors[1]->getGlobalPose();
    // The whole gap is closed, not just the excess: with 0.1 allowed and a gap of 0.3, the body
    // moves 0.3. Its orientation is kept, so shifting the position by the gap brings the two
    // anchors together.
    pose.t = pose.t + FromBullet(pa - pb);
    m_Actors[1]->setGlobalPose(pose);
}
} // namespace physkit
