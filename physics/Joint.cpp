// Joint: the joint base (frames, the common description, the kit joint's lifecycle) and the hinge, fixed and
// spring joints over it.
#include "physics/Joint.h"

#include <cmath>
#include <utility>
#include <limits>
#include <string>

#include "core/AABB.h"
#include "core/Matrix3x3.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "kits/physics/Joint.h"
#include "kits/physics/Scene.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "physics/PhysicsManager.h"
#include "physics/Rigidbody.h"
#include "render/Renderer.h"
#include "serialize/Transfer.h"

namespace Tavix
{
namespace
{
// Frame mask bits.
constexpr uint32_t kFrameAxes = 1;
// The axes bit stands for a frame's axis and normal together, the anchors bit for its anchor. The
// bits combine, so kFrameAll is 1 | 2 = 3 and must grow with any new bit.
constexpr uint32_t kFrameAnchors = 2;
constexpr uint32_t kFrameAll = 3;
constexpr float kLargestFloat = 3.4028235e38f;
constexpr const char* kHingeLimitsOutOfBounds =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

// Computes q * v * conjugate(q). The conjugate equals the inverse only for a unit quaternion, so q
// has to be normalised.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf p = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(p.x, p.y, p.z);
}

physkit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// Break limits start out as positive infinity, meaning unbreakable. The kit gets the largest
// finite float for it; every other value, negative infinity included, passes unchanged.
float KitLimit(float value)
{
    return std::isinf(value) && value > 0.0f ? kLargestFloat : value;
}

// A component without a game object counts as inactive, so OnAfterLoad releases its joint instead
// of building one.
bool ActiveInHierarchy(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Joint

Joint::Joint(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint()
{
    ReleaseJoint();
}

void Joint::RegisterClass()
{
    // The base is registered without a producer, unlike the concrete joints, since it has no kit
    // joint type of its own to build.
    ClassRegistry::AddClassFromTable(ClassIDs::Joint, sizeof(Joint), nullptr);
}

// Shared start of every joint's stored data. A fixed joint passes frames as false and stores only
// the connected body; a spring joint stores the anchors but no axis; the others store everything.
// The calls follow the stored order, so moving one changes the layout.
template <class TransferFunction>
void Joint::TransferHead(TransferFunction& transfer, bool frames, bool axis)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", kMetaPlainField);
    if (!frames)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaPlainField);
    if (axis)
        transfer.Transfer(m_Axis, "m_Axis", kMetaPlainField);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", kMetaPlainField);
    // Pads after the single bool so that the vector that follows starts aligned.
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kMetaPlainField);
}

template <class TransferFunction>
void Joint::TransferTail(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
}

// Loading can change any setting, so an active joint is built or updated from the stored values as
// a whole, and an inactive one gives up its kit joint.
void Joint::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    if (ActiveInHierarchy(*this))
        CreateOrUpdateJoint();
    else
        ReleaseJoint();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    // A joint cannot connect a game object to itself. The reference is cleared when both sides
    // share one object; the null test keeps two components without any object from counting as the
    // same.
    Rigidbody* connected = m_ConnectedBody.Resolve();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr() == GetGameObjectPtr())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        AABB bounds;
        // Puts the anchor at the top of the object's local bounds: a centre height of 0.5 and an
        // extent of 0.5 give (0, 1, 0). Without bounds the anchor stays at the origin.
        if (CalculateLocalBoundsOfGameObject(*gameObject, bounds))
            m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    }
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int32_t operation)
{
    // The kit joint goes before the base deactivates the component. OnAfterLoad builds a joint
    // again only while the object is active.
    ReleaseJoint();
    Super::Deactivate(operation);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // ApplyFrames is overridden by each joint type, because the live joint has to be read and
    // written through its own description type. With no live joint the stored axis simply waits
    // for the next build.
    ApplyFrames(kFrameAxes);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    ApplyFrames(kFrameAnchors);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    ApplyFrames(kFrameAnchors);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    // Switching the mode can change the connected anchor, so the whole frame is recomputed. With
    // it on, the stored connected anchor is overwritten.
    ApplyFrames(kFrameAll);
}

void Joint::SetEnableCollision(bool enable)
{
    // The base only stores the setting. The overrides update the live joint through
    // SetEnableCollisionAs, which ends by calling this.
    m_EnableCollision = enable;
}

// Harmless to call repeatedly or without a joint. Many paths depend on that, among them the
// destructor, Deactivate and a failed FillJointDesc.
void Joint::ReleaseJoint()
{
    if (kitJoint == nullptr)
        return;
    // After the physics shutdown the kit has freed every joint with its scenes.
    if (GetPhysicsSDK() != nullptr)
        kitJoint->getScene().releaseJoint(*kitJoint);
    // Cleared even when the kit is gone, so no later call reaches a freed joint.
    kitJoint = nullptr;
}

// Returns the first component in index order that is a Rigidbody or derives from it, or null when
// there is none.
Rigidbody* Joint::FindOwnBody() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), ClassIDs::Rigidbody))
            return static_cast<Rigidbody*>(gameObject->GetComponentAtIndex(i));
    return nullptr;
}

// Null means the joint has no usable second object, and the callers then treat the connected side
// as fixed in world space.
Transform* Joint::ConnectedTransform() const
{
    Rigidbody* connected = m_ConnectedBody.Resolve();
    GameObject* gameObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// The base has no secondary axis, so it takes the direction perpendicular to axis and anchor: axis
// (1, 0, 0) with anchor (0, 1, 0) gives (0, 0, 1). The short-axis replacement matches the one in
// WorldFrameFrom, so both work from the same axis. An anchor at the origin or along the axis gives
// a zero vector, and the normal is then left to OrthoNormalize.
void Joint::CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal)
{
    WorldFrameFrom(Cross(SqrMagnitude(m_Axis) < kShortestAxis ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis, m_Anchor), false,
                   outAnchor, outAxis, outNormal);
}

// Shared by the joint types, which differ in the second direction they pass. worldSpace affects
// only the two directions: the anchor is always given in the object's local space and is
// transformed whenever a transform exists.
void Joint::WorldFrameFrom(const Vector3f& second, bool worldSpace, Vector3f& outAnchor, Vector3f& outAxis,
                           Vector3f& outNormal)
{
    Vector3f axis = m_Axis;
    // An axis too short to give a direction falls back to x, so the frame does not depend on
    // normalising a near-zero vector.
    if (SqrMagnitude(axis) < kShortestAxis)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f normal = second;
    // Adjusts both vectors, so second only needs to point roughly the right way; the stored m_Axis
    // is untouched because a copy is passed.
    OrthoNormalize(axis, normal);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
    {
        outAnchor = m_Anchor, outAxis = axis, outNormal = normal;
        return;
    }
    outAnchor = transform->TransformPoint(m_Anchor);
    if (worldSpace)
    {
        outAxis = axis, outNormal = normal;
        return;
    }
    // Directions are only rotated, without the object's position or scale, so they stay unit
    // length and perpendicular.
    const Quaternionf rotation = transform->GetWorldRotation();
    outAxis = Rotate(rotation, axis);
    outNormal = Rotate(rotation, normal);
}

// Returns the connected anchor in world space. In automatic mode it also overwrites
// m_ConnectedAnchor, so that both bodies' anchors meet at the joint's own anchor in the current
// pose.
Vector3f Joint::UpdateConnectedAnchor(bool autoConfigure)
{
    Transform* connected = ConnectedTransform();
    if (autoConfigure)
    {
        GameObject* gameObject = GetGameObjectPtr();
        Transform* own = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
        const Vector3f world = own != nullptr ? own->TransformPoint(m_Anchor) : m_Anchor;
        if (connected == nullptr)
        {
            // Without a connected object the connected side is the world, so the stored anchor is
            // itself a world position.
            m_ConnectedAnchor = world;
            return world;
        }
        m_ConnectedAnchor = connected->InverseTransformPoint(world);
        // Goes back through the stored local value, so the result is the point that the stored
        // anchor really describes.
        return connected->TransformPoint(m_ConnectedAnchor);
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// Turns the world frame into each body's local frame. The own body is always written to index 0
// and the connected one to index 1; a joint with swapped bodies has to exchange them itself. The
// mask limits what is written to desc, not what is computed: even an axes-only call can refresh
// m_ConnectedAnchor.
void Joint::ComputeLocalFrames(physkit::JointDesc& desc, uint32_t mask)
{
    Vector3f anchor, axis, normal;
    // A virtual call: joint types choose their second direction here, and CharacterJoint also
    // renews frameRotation.
    CalculateWorldFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = UpdateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    Transform* connected = ConnectedTransform();
    const Quaternionf ownInverse = own != nullptr ? Conjugate(own->GetWorldRotation()) : Quaternionf::Identity();
    const Vector3f ownPosition = own != nullptr ? own->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // Only position and rotation are undone. For an unrotated body at (5, 0, 0), a world anchor of
    // (5, 1, 0) becomes (0, 1, 0).
    if ((mask & kFrameAnchors) != 0)
        desc.localAnchor[0] = ToKit(Rotate(ownInverse, anchor - ownPosition));
    if ((mask & kFrameAxes) != 0)
    {
        desc.localNormal[0] = ToKit(Rotate(ownInverse, normal));
        desc.localAxis[0] = ToKit(Rotate(ownInverse, axis));
    }
    if (connected != nullptr)
    {
        const Quaternionf inverse = Conjugate(connected->GetWorldRotation());
        if ((mask & kFrameAnchors) != 0)
            desc.localAnchor[1] = ToKit(Rotate(inverse, connectedAnchor - connected->GetWorldPosition()));
        if ((mask & kFrameAxes) != 0)
        {
            desc.localAxis[1] = ToKit(Rotate(inverse, axis));
            desc.localNormal[1] = ToKit(Rotate(inverse, normal));
        }
    }
    else
    {
        // With no connected object, index 1 refers to the world and takes the world values as they
        // are.
        if ((mask & kFrameAnchors) != 0)
            desc.localAnchor[1] = ToKit(connectedAnchor);
        if ((mask & kFrameAxes) != 0)
        {
            desc.localAxis[1] = ToKit(axis);
            desc.localNormal[1] = ToKit(normal);
        }
    }
}

// Fills the part of the description common to all joint types, with the own body in slot and the
// connected body in the other one. It may release kitJoint, so callers must look at the pointer
// again afterwards. A false result means nothing may be built from desc.
bool Joint::FillJointDesc(physkit::JointDesc& desc, int slot)
{
    desc.maxForce = KitLimit(m_BreakForce);
    desc.maxTorque = KitLimit(m_BreakTorque);
    // Ties the kit joint to this component, so that the kit's joint reports can find their owner.
    desc.userData = this;
    desc.jointFlags = (desc.jointFlags & ~uint32_t(physkit::kJointCollisionEnabled)) |
                      (m_EnableCollision ? uint32_t(physkit::kJointCollisionEnabled) : 0u);
    // Reset before the early return, so a failed call never leaves the answer of an earlier one
    // behind.
    framesComputed = false;
    Rigidbody* own = FindOwnBody();
    if (own == nullptr)
    {
        const std::string message =
            ClassRegistry::GetClassName(GetClassID()) + " on '" + GetName() +
            "' needs a Rigidbody on its game object: no joint is built.";
        ErrorStringObject(message.c_str(), GetInstanceID());
        // Without an own body an existing joint cannot stay either. The false result makes the
        // caller stop.
        ReleaseJoint();
        return false;
    }
    // Creating or moving an actor can release this joint in the kit (the notify forgets it): actors are read after.
    own->Create(true);
    // The frames are computed from the transforms, so the actor is given the transform's pose
    // first.
    own->PushTransformToActor();
    Rigidbody* connected = m_ConnectedBody.Resolve();
    physkit::Actor* connectedActor = nullptr;
    // An inactive connected body is not created. Its actor stays null, which joins the own body to
    // the world.
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->Create(true);
        connected->PushTransformToActor();
        connectedActor = connected->GetActor();
    }
    bool ownChanged = false;
    // Compares with the actors read back from the live joint. A fresh description holds no such
    // actors, so the own body then counts as changed.
    if (desc.actor[slot] != own->GetActor())
    {
        desc.actor[slot] = own->GetActor();
        ownChanged = true;
    }
    if (desc.actor[1 - slot] != connectedActor)
    {
        desc.actor[1 - slot] = connectedActor;
        // A live joint is not moved to other actors: it is released and the caller creates a new
        // one. ReleaseJoint does nothing if the kit has already dropped it.
        ReleaseJoint();
    }
    else if (ownChanged)
    {
        ReleaseJoint();
    }
    // Frames are kept while the same kit joint lives on, so updating a setting in the middle of a
    // simulation does not take the bodies' current pose as the new rest pose. A new joint always
    // gets fresh frames.
    framesComputed = !framesSet || kitJoint == nullptr;
    if (framesComputed)
    {
        ComputeLocalFrames(desc, kFrameAll);
        framesSet = true;
    }
    return true;
}

// The build path of the hinge, fixed, spring and character joints. Desc picks the kit's joint type
// and writeOwn fills the type's own settings; the common part follows. Without a scene nothing
// happens.
template <class Desc, class Own>
void Joint::BuildKitJoint(Own writeOwn)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    Desc desc;
    // Starting from the live joint keeps its frames and actors, which FillJointDesc compares. A
    // joint that is no longer simulating is not read, so the defaults lead to its release and a
    // new joint.
    if (kitJoint != nullptr && kitJoint->getState() == physkit::kJointSimulating)
        kitJoint->saveToDesc(desc);
    writeOwn(desc);
    if (!FillJointDesc(desc, 0))
        return;
    // Tested only now, because FillJointDesc may have released the joint that existed above.
    if (kitJoint != nullptr)
        kitJoint->loadFromDesc(desc);
    else
        kitJoint = scene->createJoint(desc);
}

// Reads the live joint, lets adjust change the description and writes it back, so whatever adjust
// leaves alone is preserved. kitJoint must not be null: both callers check it.
template <class Desc, class Adjust>
void Joint::ReapplyLive(Adjust adjust)
{
    Desc desc;
    kitJoint->saveToDesc(desc);
    adjust(desc);
    kitJoint->loadFromDesc(desc);
}

// Recomputes only the masked frame parts of a live joint. Nothing is done for an inactive object;
// its stored values are used at the next build.
template <class Desc, class Adjust>
void Joint::ApplyFramesAs(uint32_t mask, Adjust adjust)
{
    if (kitJoint == nullptr || !ActiveInHierarchy(*this))
        return;
    ReapplyLive<Desc>([this, mask, &adjust](Desc& desc) {
        // Runs before the frames are written, so an adjustment cannot overwrite them.
        adjust(desc);
        ComputeLocalFrames(desc, mask);
    });
}

// Changes the collision bit alone in the live joint's flags. The setting is stored whether or not
// a joint exists, and FillJointDesc uses it for the next build.
template <class Desc, class Adjust>
void Joint::SetEnableCollisionAs(bool enable, Adjust adjust)
{
    if (kitJoint != nullptr)
        ReapplyLive<Desc>([enable, &adjust](Desc& desc) {
            adjust(desc);
            desc.jointFlags = enable ? desc.jointFlags | physkit::kJointCollisionEnabled
                                     : desc.jointFlags & ~uint32_t(physkit::kJointCollisionEnabled);
        });
    // The qualified name is needed: a plain call would reach the override that called this
    // function and recurse without end.
    Joint::SetEnableCollision(enable);
}

namespace
{
// The live settings as they are.
constexpr auto kNoAdjustment = [](auto&) {};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Value types

template <class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kMetaPlainField);
    transfer.Transfer(damper, "damper", kMetaPlainField);
    transfer.Transfer(targetPosition, "targetPosition", kMetaPlainField);
}

// The wheel collider stores the same spring.
INSTANTIATE_OBJECT_TRANSFER(JointSpring)

template <class TransferFunction>
void JointMotor::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(targetVelocity, "targetVelocity", kMetaPlainField);
    transfer.Transfer(force, "force");
    transfer.Transfer(freeSpin, "freeSpin", 256);
}

template <class TransferFunction>
void JointLimits::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kMetaPlainField);
    transfer.Transfer(max, "max", kMetaPlainField);
    transfer.Transfer(minBounce, "minBounce", kMetaPlainField);
    transfer.Transfer(maxBounce, "maxBounce", kMetaPlainField);
}

// ---------------------------------------------------------------------------------------------------------------
// HingeJoint

HingeJoint::HingeJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

template <class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)

void HingeJoint::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::HingeJoint, sizeof(HingeJoint), &ProduceObject<HingeJoint>);
}

void HingeJoint::CreateOrUpdateJoint()
{
    // Angles go through JointRadians on their way into the description, while springs, dampers and
    // forces are passed as they are.
    BuildKitJoint<physkit::RevoluteJointDesc>([this](physkit::RevoluteJointDesc& desc) {
        desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
        desc.motor.maxForce = m_Motor.force;
        desc.motor.freeSpin = m_Motor.freeSpin;
        float low = m_Limits.min, high = m_Limits.max;
        // Works on copies, so the stored limits keep what was entered. A minimum of -400 becomes
        // -360; if both ends are out of range, the error is reported twice.
        for (float* end : {&low, &high})
            if (*end < -360.0f || *end > 360.0f)
            {
                *end = *end < -360.0f ? -360.0f : 360.0f;
                ErrorStringObject(kHingeLimitsOutOfBounds, GetInstanceID());
            }
        const physkit::JointLimitDesc minEnd = {JointRadians(low), m_Limits.minBounce, m_Limits.minHardness};
        const physkit::JointLimitDesc maxEnd = {JointRadians(high), m_Limits.maxBounce, m_Limits.maxHardness};
        // Limits given the wrong way round are exchanged together with their bounce and hardness:
        // a minimum of 90 and a maximum of -45 give a low end of -45 that carries maxBounce.
        desc.limit.low = low <= high ? minEnd : maxEnd;
        desc.limit.high = low <= high ? maxEnd : minEnd;
        desc.spring.spring = m_Spring.spring;
        desc.spring.damper = m_Spring.damper;
        desc.spring.targetValue = JointRadians(m_Spring.targetPosition);
        // Assigned as a whole rather than added, so a feature that was switched off does not
        // survive in flags read from the live joint.
        desc.flags = (m_UseLimits ? uint32_t(physkit::kRevoluteLimitEnabled) : 0u) |
                     (m_UseMotor ? uint32_t(physkit::kRevoluteMotorEnabled) : 0u) |
                     (m_UseSpring ? uint32_t(physkit::kRevoluteSpringEnabled) : 0u);
    });
}

void HingeJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::RevoluteJointDesc>(mask, kNoAdjustment);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::RevoluteJointDesc>(enable, kNoAdjustment);
}

// ---------------------------------------------------------------------------------------------------------------
// FixedJoint

FixedJoint::FixedJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, false, false);
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FixedJoint)

void FixedJoint::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::FixedJoint, sizeof(FixedJoint), &ProduceObject<FixedJoint>);
}

void FixedJoint::CreateOrUpdateJoint()
{
    BuildKitJoint<physkit::D6JointDesc>([](physkit::D6JointDesc& desc) {
        // A fixed joint is the kit's six-degree joint with all three movements and all three
        // rotations locked.
        desc.xMotion = desc.yMotion = desc.zMotion = physkit::kMotionLocked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = physkit::kMotionLocked;
    });
}

void FixedJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::D6JointDesc>(mask, kNoAdjustment);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::D6JointDesc>(enable, kNoAdjustment);
}

// ---------------------------------------------------------------------------------------------------------------
// SpringJoint

SpringJoint::SpringJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

void SpringJoint::Reset()
{
    Super::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
    m_Spring = 2.0f;
    m_Damper = 0.2f;
}

template <class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, false);
    transfer.Transfer(m_Spring, "m_Spring", kMetaPlainField);
    transfer.Transfer(m_Damper, "m_Damper", kMetaPlainField);
    transfer.Transfer(m_MinDistance, "m_MinDistance", kMetaPlainField);
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", kMetaPlainField);
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)

void SpringJoint::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SpringJoint, sizeof(SpringJoint), &ProduceObject<SpringJoint>);
}

void SpringJoint::CreateOrUpdateJoint()
{
    BuildKitJoint<physkit::DistanceJointDesc>([this](physkit::DistanceJointDesc& desc) {
        desc.spring.spring = m_Spring;
        desc.spring.damper = m_Damper;
        // The two distances are put in order for the kit only: a stored minimum of 3 and maximum
        // of 1 are sent as 1 and 3.
        desc.minDistance = m_MinDistance < m_MaxDistance ? m_MinDistance : m_MaxDistance;
        desc.maxDistance = m_MinDistance < m_MaxDistance ? m_MaxDistance : m_MinDistance;
        // Both limits and the spring are always enabled, so no stored switch exists for them.
        desc.flags |= physkit::kDistanceMaxEnabled | physkit::kDistanceMinEnabled | physkit::kDistanceSpringEnabled;
    });
}

void SpringJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::DistanceJointDesc>(mask, kNoAdjustment);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::DistanceJointDesc>(enable, kNoAdjustment);
}
// ---------------------------------------------------------------------------------------------------------------
// Six-degree joints: shared pieces

template <class TransferFunction>
void SoftJointLimit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(limit, "limit", kMetaPlainField);
    transfer.Transfer(bounciness, "bounciness", kMetaPlainField);
    transfer.Transfer(spring, "spring", kMetaPlainField);
    transfer.Transfer(damper, "damper", kMetaPlainField);
}

template <class TransferFunction>
void JointDrive::Transfer(TransferFunction& transfer)
{
    // Marks the layout version of the stored drive; changing the fields below also means thinking
    // about this number.
    transfer.SetVersion(2);
    transfer.Transfer(mode, "mode", kMetaPlainField);
    transfer.Transfer(positionSpring, "positionSpring", kMetaPlainField);
    transfer.Transfer(positionDamper, "positionDamper", kMetaPlainField);
    transfer.Transfer(maximumForce, "maximumForce", kMetaPlainField);
}

namespace
{
// Only the limit is an angle and gets converted. Bounciness, spring and damper go across as they
// are.
physkit::JointLimitSoftDesc AngularLimit(const SoftJointLimit& limit)
{
    return {JointRadians(limit.limit), limit.bounciness, limit.spring, limit.damper};
}

// The twist range from two records; given the wrong way round they change places.
void TwistLimits(physkit::D6JointDesc& desc, const SoftJointLimit& low, const SoftJointLimit& high)
{
    // The records move as a whole: a low record of 30 and a high one of -10 put -10 at the low end
    // with its own bounciness and spring. Equal limits keep their places.
    desc.twistLimit.low = AngularLimit(low.limit <= high.limit ? low : high);
    desc.twistLimit.high = AngularLimit(low.limit <= high.limit ? high : low);
}

physkit::JointDriveDesc KitDrive(const JointDrive& drive)
{
    return {static_cast<uint32_t>(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}

void LimitedAngles(physkit::D6JointDesc& desc)
{
    // The character joint limits all three rotations. Its builder sets this, and it is set again
    // whenever the live joint is read and written back.
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = physkit::kMotionLimited;
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : value > high ? high : value;
}

// The rotation whose matrix has the columns x, y and z.
Quaternionf RotationWithColumns(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    Matrix3x3f m;
    // Get takes the row first and the column second, so each line fills one column. The three
    // vectors must be perpendicular unit vectors for the matrix to be a rotation.
    m.Get(0, 0) = x.x, m.Get(1, 0) = x.y, m.Get(2, 0) = x.z;
    m.Get(0, 1) = y.x, m.Get(1, 1) = y.y, m.Get(2, 1) = y.z;
    m.Get(0, 2) = z.x, m.Get(1, 2) = z.y, m.Get(2, 2) = z.z;
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

// Body 0's frame parts of the mask change places with body 1's.
void SwapFrames(physkit::JointDesc& desc, uint32_t mask)
{
    // Lets code that always writes the own body at index 0 serve a joint whose own body sits in
    // slot 1. Parts outside the mask stay in place.
    if ((mask & kFrameAnchors) != 0)
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
    if ((mask & kFrameAxes) != 0)
    {
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localNormal[0], desc.localNormal[1]);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CharacterJoint

CharacterJoint::CharacterJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

void CharacterJoint::Reset()
{
    Super::Reset();
    rotationDriveSpring = 50.0f;
    rotationDriveDamper = 5.0f;
    rotationDriveMaximumForce = 20.0f;
    m_LowTwistLimit = {-20.0f, 0.0f, 0.0f, 0.0f};
    m_HighTwistLimit = {70.0f, 0.0f, 0.0f, 0.0f};
    m_Swing1Limit = {40.0f, 0.0f, 0.0f, 0.0f};
    m_Swing2Limit = {0.0f, 0.0f, 0.0f, 0.0f};
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Twist may go either way and is kept within -180 to 180. The swings are sizes, so -30 becomes
    // 0 and 200 becomes 180. The order of the two twist limits is left to TwistLimits.
    m_LowTwistLimit.limit = Clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = Clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = Clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = Clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

template <class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
    transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
    transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
    transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)

void CharacterJoint::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::CharacterJoint, sizeof(CharacterJoint), &ProduceObject<CharacterJoint>);
}

// Besides the frame, this renews frameRotation, which ApplyTargetRotation needs. It is therefore
// up to date only as of the last time the frames were computed.
void CharacterJoint::CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal)
{
    WorldFrameFrom(m_SwingAxis, false, outAnchor, outAxis, outNormal);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    const Quaternionf world = transform != nullptr ? transform->GetWorldRotation() : Quaternionf::Identity();
    // The third column is the cross product of the first two, which completes a right-handed
    // rotation.
    const Quaternionf q = RotationWithColumns(outAxis, outNormal, Cross(outAxis, outNormal));
    frameRotation = Conjugate(q) * Conjugate(world);
}

void CharacterJoint::CreateOrUpdateJoint()
{
    BuildKitJoint<physkit::D6JointDesc>([this](physkit::D6JointDesc& desc) {
        // The position is locked, as in a fixed joint, while the rotations stay free within their
        // limits.
        desc.xMotion = desc.yMotion = desc.zMotion = physkit::kMotionLocked;
        LimitedAngles(desc);
        TwistLimits(desc, m_LowTwistLimit, m_HighTwistLimit);
        desc.swing1Limit = AngularLimit(m_Swing1Limit);
        desc.swing2Limit = AngularLimit(m_Swing2Limit);
        desc.driveAngularVelocity = ToKit(targetAngularVelocity);
        desc.flags = physkit::kD6SlerpDrive;
        const physkit::JointDriveDesc drive = {rotationDriveMode, rotationDriveSpring, rotationDriveDamper,
                                               rotationDriveMaximumForce};
        // One drive is given to swing, twist and slerp alike, with the slerp flag set above.
        desc.swingDrive = desc.twistDrive = desc.slerpDrive = drive;
    });
    GameObject* gameObject = GetGameObjectPtr();
    // Done after the build because it needs the kit joint, and on every update, so the current
    // rotation becomes the new reference each time. If the build failed, RecordReferenceRotation
    // returns at once.
    if (Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr)
        RecordReferenceRotation(transform->GetWorldRotation());
}

void CharacterJoint::RecordReferenceRotation(const Quaternionf& worldRotation)
{
    if (kitJoint == nullptr)
        return;
    const float length = Magnitude(worldRotation);
    // Dividing by the length gives a unit quaternion, which the conjugates in ApplyTargetRotation
    // depend on. A length near zero would make the division meaningless, so the identity is used.
    referenceRotation = length < 1e-5f ? Quaternionf::Identity() : worldRotation / length;
    ApplyTargetRotation();
}

void CharacterJoint::ApplyTargetRotation()
{
    if (kitJoint == nullptr)
        return;
    // Expresses the inverse of the reference rotation in the joint's frame by multiplying with
    // frameRotation on one side and its conjugate on the other. An identity reference gives an
    // identity target whatever the frame is.
    const Quaternionf target = Normalize(frameRotation * Conjugate(referenceRotation) * Conjugate(frameRotation));
    kitJoint->setDriveOrientation({target.x, target.y, target.z, target.w});
}

void CharacterJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::D6JointDesc>(mask, LimitedAngles);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::D6JointDesc>(enable, LimitedAngles);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    // The swing axis decides only the frame's normal, so the anchors are left out of the mask.
    ApplyFrames(kFrameAxes);
}

// ---------------------------------------------------------------------------------------------------------------
// ConfigurableJoint

ConfigurableJoint::ConfigurableJoint(MemoryLabel label, ObjectCreationMode mode) : Joint(label, mode) {}

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // The motion numbers are the kit's own values: FillD6Desc casts them without any mapping, so
    // they must stay in step with the kit.
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf::Identity();
    m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

template <class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    TransferHead(transfer, true, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
    transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
    transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
    transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // Pads after the two bools, so the break values in the tail start aligned.
    transfer.Align();
    TransferTail(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)

void ConfigurableJoint::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ConfigurableJoint, sizeof(ConfigurableJoint),
                                     &ProduceObject<ConfigurableJoint>);
}

void ConfigurableJoint::CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal)
{
    // With m_ConfiguredInWorldSpace the axis and secondary axis are already world directions and
    // are not rotated with the object; the anchor is still local.
    WorldFrameFrom(m_SecondaryAxis, m_ConfiguredInWorldSpace, outAnchor, outAxis, outNormal);
}

// Writes every setting that is this type's own, so values read from a live joint are replaced.
// Frames, actors and break limits are left to FillJointDesc.
void ConfigurableJoint::FillD6Desc(physkit::D6JointDesc& desc) const
{
    desc.xMotion = static_cast<uint32_t>(m_XMotion);
    desc.yMotion = static_cast<uint32_t>(m_YMotion);
    desc.zMotion = static_cast<uint32_t>(m_ZMotion);
    // The kit names rotations by twist and swing: twist turns about the joint's x axis, swing 1
    // about y and swing 2 about z. The limits below follow the same pairing.
    desc.swing1Motion = static_cast<uint32_t>(m_AngularYMotion);
    desc.swing2Motion = static_cast<uint32_t>(m_AngularZMotion);
    desc.twistMotion = static_cast<uint32_t>(m_AngularXMotion);
    // A linear limit is a distance, so unlike the angular ones it is not converted to radians.
    desc.linearLimit = {m_LinearLimit.limit, m_LinearLimit.bounciness, m_LinearLimit.spring, m_LinearLimit.damper};
    desc.swing1Limit = AngularLimit(m_AngularYLimit);
    desc.swing2Limit = AngularLimit(m_AngularZLimit);
    TwistLimits(desc, m_LowAngularXLimit, m_HighAngularXLimit);
    desc.xDrive = KitDrive(m_XDrive);
    desc.yDrive = KitDrive(m_YDrive);
    desc.zDrive = KitDrive(m_ZDrive);
    desc.swingDrive = KitDrive(m_AngularYZDrive);
    desc.twistDrive = KitDrive(m_AngularXDrive);
    desc.slerpDrive = KitDrive(m_SlerpDrive);
    desc.drivePosition = ToKit(m_TargetPosition);
    desc.driveOrientation = {m_TargetRotation.x, m_TargetRotation.y, m_TargetRotation.z, m_TargetRotation.w};
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.projectionMode = static_cast<uint32_t>(m_ProjectionMode);
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointRadians(m_ProjectionAngle);
    // Any mode other than 0 selects the single slerp drive; with 0 the flag is clear and the
    // separate swing and twist drives remain.
    desc.flags = m_RotationDriveMode != 0 ? uint32_t(physkit::kD6SlerpDrive) : 0u;
}

void ConfigurableJoint::CreateOrUpdateJoint()
{
    physkit::D6JointDesc desc;
    // A simulating joint's description supplies the current actors and frames, so that an
    // unchanged joint can be updated without being rebuilt.
    if (kitJoint != nullptr && kitJoint->getState() == physkit::kJointSimulating)
        kitJoint->saveToDesc(desc);
    FillD6Desc(desc);
    CreateFromDesc(desc);
}

// Plays the part BuildKitJoint has for the other types, with the additions of swapped bodies and a
// joint found broken. desc must already hold the type's own settings.
void ConfigurableJoint::CreateFromDesc(physkit::D6JointDesc& desc)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    // With swapped bodies the own actor goes to slot 1. Toggling the option changes both actor
    // slots, so FillJointDesc releases the old joint and computes new frames.
    const int slot = m_SwapBodies ? 1 : 0;
    if (!FillJointDesc(desc, slot))
        return;
    // Frames read back from the live joint are in its order already; only those just computed (own body first)
    // change places.
    if (slot == 1 && framesComputed)
        SwapFrames(desc, kFrameAll);
    if (kitJoint != nullptr)
    {
        kitJoint->loadFromDesc(desc);
        // The state is read after loading the settings. A joint that is broken at this point is
        // not reused: it is released and created anew from the same description.
        if (kitJoint->getState() != physkit::kJointBroken)
            return;
        ReleaseJoint();
    }
    kitJoint = scene->createJoint(desc);
}

// Has its own version instead of ApplyFramesAs because of the swapped bodies. With m_SwapBodies
// set, the own body's parts end at index 1, where CreateFromDesc puts them too.
void ConfigurableJoint::ApplyFrames(uint32_t mask)
{
    if (kitJoint == nullptr || !ActiveInHierarchy(*this))
        return;
    ReapplyLive<physkit::D6JointDesc>([this, mask](physkit::D6JointDesc& desc) {
        // Computed with the own body first: with the bodies swapped the parts go to their bodies' slots.
        if (m_SwapBodies)
            SwapFrames(desc, mask);
        // Always writes the own body to index 0, so the swap after it is what moves the results to
        // the right bodies.
        ComputeLocalFrames(desc, mask);
        if (m_SwapBodies)
            SwapFrames(desc, mask);
    });
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::D6JointDesc>(enable, kNoAdjustment);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    // Only the frame's directions depend on the secondary axis. The anchors in the live joint stay
    // as they are.
    ApplyFrames(kFrameAxes);
}
} // namespace Tavix
