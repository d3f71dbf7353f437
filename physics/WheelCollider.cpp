// WheelCollider: the stored fields, the kit wheel shape on the body above it, and the setters that update the live
// shape and wake the vehicle.
#include "physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Wheel.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "physics/PhysicsPose.h"
#include "physics/Rigidbody.h"
#include "render/Renderer.h"
#include "serialize/Transfer.h"

namespace
{
constexpr uint32_t kEnabledMetaFlags = 0x101;
constexpr uint32_t kCentreChangeMask = kColliderOwnChange | kPositionChanged | kRotationChanged;
// One of the zero-friction materials the manager makes with the main scene.
constexpr uint16_t kWheelMaterialIndex = 2;
constexpr uint32_t kWheelFlags = 0x6;
// Stands in for 1 / mass in InverseMass when the mass is below kMinMass.
constexpr float kMassBelowMinimumInverse = 100000.0f;

// Reset and ResetFromSiblings use it for both directions, so a fresh wheel has the same curve
// forwards and sideways.
const WheelFrictionCurve kResetCurve{1.0f, 20000.0f, 2.0f, 10000.0f, 1.0f};

physkit::TireFunctionDesc ToKit(const WheelFrictionCurve& curve)
{
    physkit::TireFunctionDesc desc;
    desc.extremumSlip = curve.extremumSlip;
    desc.extremumValue = curve.extremumValue;
    desc.asymptoteSlip = curve.asymptoteSlip;
    desc.asymptoteValue = curve.asymptoteValue;
    desc.stiffnessFactor = curve.stiffnessFactor;
    return desc;
}

physkit::SpringDesc ToKit(const Tavix::JointSpring& spring)
{
    // Filled by position, so the order spring, damper, target must match the kit's struct.
    return physkit::SpringDesc{spring.spring, spring.damper, spring.targetPosition};
}

// Compares exactly, without a tolerance, so even a tiny change reaches the kit.
bool SameSpring(const Tavix::JointSpring& a, const Tavix::JointSpring& b)
{
    return a.spring == b.spring && a.damper == b.damper && a.targetPosition == b.targetPosition;
}
} // namespace

template <class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "extremumSlip", kMetaPlainField);
    transfer.Transfer(extremumValue, "extremumValue", kMetaPlainField);
    transfer.Transfer(asymptoteSlip, "asymptoteSlip", kMetaPlainField);
    transfer.Transfer(asymptoteValue, "asymptoteValue", kMetaPlainField);
    transfer.Transfer(stiffnessFactor, "stiffnessFactor", kMetaPlainField);
}

template <class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The component part only: a wheel stores neither a material nor a trigger flag.
    Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kMetaPlainField);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaPlainField);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaPlainField);
    transfer.Transfer(m_Mass, "m_Mass", kMetaPlainField);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction", kMetaPlainField);
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction", kMetaPlainField);
    transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
    // Pads after the enabled flag, so that whatever is stored next starts aligned.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)

void WheelCollider::OnAfterLoad(int32_t mode)
{
    if (shape != nullptr)
    {
        // The loaded values go straight to the live shape: the setters would skip them as equal.
        HandleTransformChange(kCentreChangeMask | kScaleChanged);
        // Radius and suspension travel already went over through the scale bit above; these are
        // the values that do not depend on scale.
        if (physkit::WheelShape* wheel = shape->isWheel())
        {
            wheel->setSuspension(ToKit(m_SuspensionSpring));
            wheel->setLongitudalTireForceFunction(ToKit(m_ForwardFriction));
            wheel->setLateralTireForceFunction(ToKit(m_SidewaysFriction));
            // A loaded mass has not passed the clamp in SetMass, so the check inside InverseMass
            // matters here.
            wheel->setInverseWheelMass(InverseMass(m_Mass));
        }
    }
    Super::OnAfterLoad(mode);
}

// Goes through the setters, so a live wheel is updated as well, and only for values that really
// change.
void WheelCollider::Reset()
{
    Super::Reset();
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    SetRadius(1.0f);
    SetSuspensionDistance(0.1f);
    // Only the spring strength is set; damper and target position keep the defaults of
    // JointSpring.
    Tavix::JointSpring spring;
    spring.spring = 1.0f;
    SetSuspensionSpring(spring);
    SetMass(1.0f);
    SetForwardFriction(kResetCurve);
    SetSidewaysFriction(kResetCurve);
}

void WheelCollider::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        SetCenter(bounds.m_Center);
        // Half the height of the bounds is the radius, and a tenth of that the suspension travel:
        // a half height of 0.4 gives 0.4 and 0.04. Width and depth are ignored, and spring and
        // mass are not set here.
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        SetRadius(1.0f);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(kResetCurve);
    SetSidewaysFriction(kResetCurve);
}

// Gathers the stored fields in kit form and commits them only if a body is found. The old shape is
// released before that test, so a wheel without a body ends up with no shape, and the setters then
// only store values.
void WheelCollider::BuildShape(Rigidbody* excluded)
{
    ReleasePhysicsShape();
    physkit::WheelShapeDesc desc;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToKit(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    desc.inverseWheelMass = InverseMass(m_Mass);
    desc.wheelFlags = kWheelFlags;
    desc.materialIndex = kWheelMaterialIndex;
    // A wheel is never a trigger, so the inherited flag is cleared before the shape is committed.
    m_IsTrigger = false;
    // Searches with the same excluded body that the commit receives, so both steps work under the
    // same condition.
    if (FindBodyForAttachment(excluded) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    CommitShapeDescription(desc, false, excluded);
}

// Radius and suspension travel are the two sizes that depend on the transform's scale, so both are
// sent again together.
void WheelCollider::RefreshShapeScale()
{
    if (physkit::WheelShape* wheel = shape != nullptr ? shape->isWheel() : nullptr)
    {
        wheel->setRadius(GetScaledRadius());
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
    }
}

void WheelCollider::HandleTransformChange(uint32_t changeMask)
{
    // No parent-change check here: a re-parented wheel keeps its body until something rebuilds it.
    if (shape == nullptr)
        return;
    // The body is read from the actor that holds the shape, not searched for in the hierarchy;
    // null here means that no Rigidbody stands behind the actor.
    auto* body = static_cast<Rigidbody*>(shape->getActor().userData);
    Transform* own = GetTransform();
    GameObject* bodyObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
    Transform* bodyTransform = bodyObject != nullptr ? bodyObject->FindTransform() : nullptr;
    // Without a body the shape is placed as a static one. With a body it needs a pose relative to
    // that body's transform, since the actor carries it along.
    if (body == nullptr)
    {
        PlaceStaticShape();
    }
    else if (own != nullptr && bodyTransform != nullptr)
    {
        physkit::Pose pose;
        // If no local pose can be worked out, the shape keeps its old one.
        if (ComputeLocalPoseInBody(*own, *bodyTransform, pose))
            shape->setLocalPose(pose);
    }
    if ((changeMask & kScaleChanged) != 0)
        RefreshShapeScale();
    // Runs for every kind of change, so a sleeping vehicle reacts to the wheel's new place or
    // size.
    WakeBody();
}

physkit::Pose WheelCollider::ComputeWorldShapePose()
{
    // The centre is the only offset; the wheel adds no rotation of its own to the pose.
    return ComputeCentredWorldPose(m_Center, Quaternionf::Identity());
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    // An unchanged centre returns early and does not wake the vehicle. OnAfterLoad therefore calls
    // HandleTransformChange directly.
    if (center == m_Center)
        return;
    m_Center = center;
    if (shape != nullptr)
        HandleTransformChange(kCentreChangeMask);
}

// Stores a changed value and, with a live wheel, hands it to the kit and wakes the vehicle.
template <class T, class Push>
void WheelCollider::Update(T& field, const T& value, bool same, Push push)
{
    // The caller decides what counts as equal, because the springs need their own comparison.
    if (same)
        return;
    // Stored before push runs, because the radius and suspension callbacks read the field back
    // through the scaled getters. Without a live wheel the value simply waits for BuildShape.
    field = value;
    if (physkit::WheelShape* wheel = shape != nullptr ? shape->isWheel() : nullptr)
    {
        push(*wheel);
        WakeBody();
    }
}

void WheelCollider::SetRadius(float radius)
{
    // The kit gets the scaled radius, not the argument: storing 0.5 under a y scale of 2 sends 1.
    Update(m_Radius, radius, radius == m_Radius, [this](physkit::WheelShape& w) { w.setRadius(GetScaledRadius()); });
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    Update(m_SuspensionDistance, distance, distance == m_SuspensionDistance,
           [this](physkit::WheelShape& w) { w.setSuspensionTravel(GetScaledSuspensionDistance()); });
}

void WheelCollider::SetSuspensionSpring(const Tavix::JointSpring& spring)
{
    // The callback may hold a reference to the argument, because Update runs it before returning
    // and does not keep it.
    Update(m_SuspensionSpring, spring, SameSpring(spring, m_SuspensionSpring),
           [&spring](physkit::WheelShape& w) { w.setSuspension(ToKit(spring)); });
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    Update(m_ForwardFriction, curve, curve == m_ForwardFriction,
           [&curve](physkit::WheelShape& w) { w.setLongitudalTireForceFunction(ToKit(curve)); });
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    Update(m_SidewaysFriction, curve, curve == m_SidewaysFriction,
           [&curve](physkit::WheelShape& w) { w.setLateralTireForceFunction(ToKit(curve)); });
}

void WheelCollider::SetMass(float mass)
{
    // Clamped before the comparison, so setting a too small mass twice stores kMinMass once and
    // the second call changes nothing.
    const float stored = std::max(mass, kMinMass);
    Update(m_Mass, stored, stored == m_Mass,
           [stored](physkit::WheelShape& w) { w.setInverseWheelMass(InverseMass(stored)); });
}

// Only the y scale counts, for the radius as well as the suspension travel. A size of 0.5 with
// scale.y of -2 gives 1; a zero scale gives kMinSize, so the kit does not get a size of zero.
float WheelCollider::ScaledSize(float size, const Vector3f& scale)
{
    float scaled = std::fabs(size * scale.y);
    if (scaled < kMinSize)
        scaled = kMinSize;
    return scaled;
}

// Without a transform the scale is one, so the stored sizes are used as they are.
Vector3f WheelCollider::WorldScale() const
{
    Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetApproxWorldScale() : Vector3f(1.0f, 1.0f, 1.0f);
}

float WheelCollider::GetScaledRadius() const
{
    return ScaledSize(m_Radius, WorldScale());
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return ScaledSize(m_SuspensionDistance, WorldScale());
}

// A mass of 20 gives 0.05. Below kMinMass the fixed value is returned, so zero or negative masses
// neither divide by zero nor give a negative inverse.
float WheelCollider::InverseMass(float mass)
{
    return mass < kMinMass ? kMassBelowMinimumInverse : 1.0f / mass;
}

// Only a dynamic actor is woken; a shape on a static one is left alone, and without a shape there
// is nothing to do.
void WheelCollider::WakeBody()
{
    if (shape != nullptr && shape->getActor().isDynamic())
        shape->getActor().wakeUp(kWakeCounter);
}

void WheelCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::WheelCollider, sizeof(WheelCollider), &ProduceObject<WheelCollider>);
}
