// RaycastCollider: the segment's stored centre and length and its thin kit capsule.
#include "physics/RaycastCollider.h"

#include <cmath>

#include "kits/physics/Shape.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Renderer.h"
#include "serialize/Transfer.h"

namespace
{
// SetCenter hands this mask on, so a moved centre takes the same path as a moved transform
// although the transform stayed where it was.
constexpr uint32_t kCentreChangeMask = kColliderOwnChange | kPositionChanged | kRotationChanged;
// Half a turn about x, as the float rounding of cos(pi / 2) gives it.
const Quaternionf kHalfTurnAboutX(1.0f, 0.0f, 0.0f, -4.371139e-8f);
} // namespace

template <class TransferFunction>
void RaycastCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", kMetaPlainField);
    transfer.Transfer(m_Length, "m_Length", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(RaycastCollider)

void RaycastCollider::OnAfterLoad(int32_t mode)
{
    // Loading writes the two fields directly, so an existing shape catches up by passing them
    // through their own setters. Without a shape there is nothing to update: BuildShape reads the
    // fields when it runs.
    if (shape != nullptr)
    {
        SetLength(m_Length);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

void RaycastCollider::Reset()
{
    Super::Reset();
    m_Length = 1.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void RaycastCollider::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        // The segment starts at the centre of the bounds and reaches m_Extent.y down from it.
        m_Length = bounds.m_Extent.y;
        m_Center = bounds.m_Center;
        return;
    }
    m_Length = 1.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void RaycastCollider::BuildShape(Rigidbody* excluded)
{
    ReleasePhysicsShape();
    physkit::CapsuleShapeDesc desc;
    desc.radius = m_IsTrigger ? kTriggerRadius : kSolidRadius;
    desc.height = GetScaledLength();
    // The segment meets the ground like a ray from its top: the first touch along it, not the deepest overlap.
    desc.capsuleFlags = physkit::kCapsuleSweptShape;
    CommitShapeDescription(desc, true, excluded);
}

void RaycastCollider::RefreshShapeScale()
{
    // Only the height follows the scale, and it is changed in place, so the shape is not rebuilt.
    // The radius stays what BuildShape chose.
    if (physkit::CapsuleShape* capsule = shape != nullptr ? shape->isCapsule() : nullptr)
        capsule->setHeight(GetScaledLength());
}

void RaycastCollider::HandleTransformChange(uint32_t changeMask)
{
    HandlePrimitiveTransformChange(changeMask);
}

physkit::Pose RaycastCollider::ComputeWorldShapePose()
{
    // In local values, a centre at y 2 with length 1 puts the pose at y 1.5, so the segment runs
    // from y 2 down to y 1.
    return ComputeCentredWorldPose(Vector3f(m_Center.x, m_Center.y - 0.5f * m_Length, m_Center.z), kHalfTurnAboutX);
}

void RaycastCollider::SetLength(float length)
{
    m_Length = length;
    RefreshShapeScale();
}

void RaycastCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (shape != nullptr)
        HandleTransformChange(kCentreChangeMask);
}

float RaycastCollider::GetScaledLength()
{
    Transform* transform = GetTransform();
    return LengthForScale(m_Length, transform != nullptr ? transform->GetApproxWorldScale().y : 1.0f);
}

float RaycastCollider::LengthForScale(float length, float scaleY)
{
    // A mirrored scale still gives a positive length: length 2 at scale -3 gives 6. Length 0 gives
    // kMinLength, so the capsule never gets a height of zero.
    const float scaled = std::fabs(length * scaleY);
    return scaled < kMinLength ? kMinLength : scaled;
}

void RaycastCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::RaycastCollider, sizeof(RaycastCollider),
                                     &ProduceObject<RaycastCollider>);
}
