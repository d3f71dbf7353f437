// Joint: the joint base (frames, the common description, the kit joint's lifecycle) and the hinge, fixed and
// spring joints over it.
#include "physics/Joint.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/AABB.h"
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
constexpr uint32_t kFrameAnchors = 2;
constexpr uint32_t kFrameAll = 3;
constexpr float kLargestFloat = 3.4028235e38f;
constexpr const char* kHingeLimitsOutOfBounds =
    "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Quaternionf p = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(p.x, p.y, p.z);
}

physkit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

float KitLimit(float value)
{
    return std::isinf(value) && value > 0.0f ? kLargestFloat : value;
}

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
    ClassRegistry::AddClassFromTable(ClassIDs::Joint, sizeof(Joint), nullptr);
}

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
        if (CalculateLocalBoundsOfGameObject(*gameObject, bounds))
            m_Anchor = Vector3f(0.0f, bounds.m_Center.y + bounds.m_Extent.y, 0.0f);
    }
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int32_t operation)
{
    ReleaseJoint();
    Super::Deactivate(operation);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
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
    ApplyFrames(kFrameAll);
}

void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
}

void Joint::ReleaseJoint()
{
    if (kitJoint == nullptr)
        return;
    // After the physics shutdown the kit has freed every joint with its scenes.
    if (GetPhysicsSDK() != nullptr)
        kitJoint->getScene().releaseJoint(*kitJoint);
    kitJoint = nullptr;
}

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

Transform* Joint::ConnectedTransform() const
{
    Rigidbody* connected = m_ConnectedBody.Resolve();
    GameObject* gameObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

void Joint::CalculateWorldFrame(Vector3f& outAnchor, Vector3f& outAxis, Vector3f& outNormal)
{
    Vector3f axis = m_Axis;
    if (SqrMagnitude(axis) < kShortestAxis)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f normal = Cross(axis, m_Anchor);
    OrthoNormalize(axis, normal);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
    {
        outAnchor = m_Anchor, outAxis = axis, outNormal = normal;
        return;
    }
    outAnchor = transform->TransformPoint(m_Anchor);
    const Quaternionf rotation = transform->GetWorldRotation();
    outAxis = Rotate(rotation, axis);
    outNormal = Rotate(rotation, normal);
}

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
            m_ConnectedAnchor = world;
            return world;
        }
        m_ConnectedAnchor = connected->InverseTransformPoint(world);
        return connected->TransformPoint(m_ConnectedAnchor);
    }
    return connected != nullptr ? connected->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::ComputeLocalFrames(physkit::JointDesc& desc, uint32_t mask)
{
    Vector3f anchor, axis, normal;
    CalculateWorldFrame(anchor, axis, normal);
    const Vector3f connectedAnchor = UpdateConnectedAnchor(m_AutoConfigureConnectedAnchor);
    GameObject* gameObject = GetGameObjectPtr();
    Transform* own = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    Transform* connected = ConnectedTransform();
    const Quaternionf ownInverse = own != nullptr ? Conjugate(own->GetWorldRotation()) : Quaternionf::Identity();
    const Vector3f ownPosition = own != nullptr ? own->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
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
        if ((mask & kFrameAnchors) != 0)
            desc.localAnchor[1] = ToKit(connectedAnchor);
        if ((mask & kFrameAxes) != 0)
        {
            desc.localAxis[1] = ToKit(axis);
            desc.localNormal[1] = ToKit(normal);
        }
    }
}

bool Joint::FillJointDesc(physkit::JointDesc& desc, int slot)
{
    desc.maxForce = KitLimit(m_BreakForce);
    desc.maxTorque = KitLimit(m_BreakTorque);
    desc.userData = this;
    desc.jointFlags = (desc.jointFlags & ~uint32_t(physkit::kJointCollisionEnabled)) |
                      (m_EnableCollision ? uint32_t(physkit::kJointCollisionEnabled) : 0u);
    Rigidbody* own = FindOwnBody();
    if (own == nullptr)
    {
        const std::string message =
            ClassRegistry::GetClassName(GetClassID()) + " on '" + GetName() +
            "' needs a Rigidbody on its game object: no joint is built.";
        ErrorStringObject(message.c_str(), GetInstanceID());
        ReleaseJoint();
        return false;
    }
    // Creating or moving an actor can release this joint in the kit (the notify forgets it): actors are read after.
    own->Create(true);
    own->PushTransformToActor();
    Rigidbody* connected = m_ConnectedBody.Resolve();
    physkit::Actor* connectedActor = nullptr;
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->Create(true);
        connected->PushTransformToActor();
        connectedActor = connected->GetActor();
    }
    bool ownChanged = false;
    if (desc.actor[slot] != own->GetActor())
    {
        desc.actor[slot] = own->GetActor();
        ownChanged = true;
    }
    if (desc.actor[1 - slot] != connectedActor)
    {
        desc.actor[1 - slot] = connectedActor;
        ReleaseJoint();
    }
    else if (ownChanged)
    {
        ReleaseJoint();
    }
    if (!framesSet || kitJoint == nullptr)
    {
        ComputeLocalFrames(desc, kFrameAll);
        framesSet = true;
    }
    return true;
}

template <class Desc, class Own>
void Joint::BuildKitJoint(Own writeOwn)
{
    physkit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return;
    Desc desc;
    if (kitJoint != nullptr && kitJoint->getState() == physkit::kJointSimulating)
        kitJoint->saveToDesc(desc);
    writeOwn(desc);
    if (!FillJointDesc(desc, 0))
        return;
    if (kitJoint != nullptr)
        kitJoint->loadFromDesc(desc);
    else
        kitJoint = scene->createJoint(desc);
}

template <class Desc, class Adjust>
void Joint::ReapplyLive(Adjust adjust)
{
    Desc desc;
    kitJoint->saveToDesc(desc);
    adjust(desc);
    kitJoint->loadFromDesc(desc);
}

template <class Desc>
void Joint::ApplyFramesAs(uint32_t mask)
{
    if (kitJoint == nullptr || !ActiveInHierarchy(*this))
        return;
    ReapplyLive<Desc>([this, mask](Desc& desc) { ComputeLocalFrames(desc, mask); });
}

template <class Desc>
void Joint::SetEnableCollisionAs(bool enable)
{
    if (kitJoint != nullptr)
        ReapplyLive<Desc>([enable](Desc& desc) {
            desc.jointFlags = enable ? desc.jointFlags | physkit::kJointCollisionEnabled
                                     : desc.jointFlags & ~uint32_t(physkit::kJointCollisionEnabled);
        });
    Joint::SetEnableCollision(enable);
}

// ---------------------------------------------------------------------------------------------------------------
// Value types

template <class TransferFunction>
void JointSpring::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(spring, "spring", kMetaPlainField);
    transfer.Transfer(damper, "damper", kMetaPlainField);
    transfer.Transfer(targetPosition, "targetPosition", kMetaPlainField);
}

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
    BuildKitJoint<physkit::RevoluteJointDesc>([this](physkit::RevoluteJointDesc& desc) {
        desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
        desc.motor.maxForce = m_Motor.force;
        desc.motor.freeSpin = m_Motor.freeSpin;
        float low = m_Limits.min, high = m_Limits.max;
        for (float* end : {&low, &high})
            if (*end < -360.0f || *end > 360.0f)
            {
                *end = *end < -360.0f ? -360.0f : 360.0f;
                ErrorStringObject(kHingeLimitsOutOfBounds, GetInstanceID());
            }
        const physkit::JointLimitDesc minEnd = {JointRadians(low), m_Limits.minBounce, m_Limits.minHardness};
        const physkit::JointLimitDesc maxEnd = {JointRadians(high), m_Limits.maxBounce, m_Limits.maxHardness};
        desc.limit.low = low <= high ? minEnd : maxEnd;
        desc.limit.high = low <= high ? maxEnd : minEnd;
        desc.spring.spring = m_Spring.spring;
        desc.spring.damper = m_Spring.damper;
        desc.spring.targetValue = JointRadians(m_Spring.targetPosition);
        desc.flags = (m_UseLimits ? uint32_t(physkit::kRevoluteLimitEnabled) : 0u) |
                     (m_UseMotor ? uint32_t(physkit::kRevoluteMotorEnabled) : 0u) |
                     (m_UseSpring ? uint32_t(physkit::kRevoluteSpringEnabled) : 0u);
    });
}

void HingeJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::RevoluteJointDesc>(mask);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::RevoluteJointDesc>(enable);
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
        desc.xMotion = desc.yMotion = desc.zMotion = physkit::kMotionLocked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = physkit::kMotionLocked;
    });
}

void FixedJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::D6JointDesc>(mask);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::D6JointDesc>(enable);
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
        desc.minDistance = m_MinDistance < m_MaxDistance ? m_MinDistance : m_MaxDistance;
        desc.maxDistance = m_MinDistance < m_MaxDistance ? m_MaxDistance : m_MinDistance;
        desc.flags |= physkit::kDistanceMaxEnabled | physkit::kDistanceMinEnabled | physkit::kDistanceSpringEnabled;
    });
}

void SpringJoint::ApplyFrames(uint32_t mask)
{
    ApplyFramesAs<physkit::DistanceJointDesc>(mask);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionAs<physkit::DistanceJointDesc>(enable);
}
} // namespace Tavix
