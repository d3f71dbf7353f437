// SphereCollider: the sphere's stored sizes, its kit sphere shape, bounds and six-point CCD skeleton.
#include "physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "kits/physics/Shape.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "physics/PhysicsPose.h"
#include "render/Renderer.h"
#include "serialize/Transfer.h"

namespace
{
constexpr int32_t kSphereColliderStoredVersion = 2;
// A moved centre is handled like a moved transform. The scale bit is left out because the radius
// does not depend on the centre.
constexpr uint32_t kCentreChangeMask = kColliderOwnChange | kPositionChanged | kRotationChanged;
} // namespace

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSphereColliderStoredVersion);
    transfer.Transfer(m_Radius, "m_Radius", kMetaPlainField);
    transfer.Transfer(m_Center, "m_Center", kMetaMathValueType);
}

IMPLEMENT_OBJECT_SERIALIZE(SphereCollider)

void SphereCollider::OnAfterLoad(int32_t mode)
{
    // The loaded fields are passed back through their own setters, which have no equality test and
    // so update the live shape even though the values match. Without a shape there is nothing to
    // update.
    if (shape != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void SphereCollider::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        // The largest half extent becomes the radius: extents of (1, 2, 0.5) give 2. The sphere
        // reaches the farthest faces of the box, though corners may lie outside it.
        SetRadius(std::max(std::max(bounds.m_Extent.x, bounds.m_Extent.y), bounds.m_Extent.z));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

AABB SphereCollider::GetWorldBounds()
{
    Transform* transform = GetTransform();
    if (shape == nullptr || transform == nullptr)
        return Super::GetWorldBounds();
    // The box uses the same scaled radius as the kit shape, so it is equally wide on each axis
    // even under uneven scale. Only the centre goes through the full transform.
    const float radius = GetScaledRadius();
    return AABB(transform->TransformPoint(m_Center), Vector3f(radius, radius, radius));
}

// The old shape goes first, then a description holding the scaled radius is committed; excluded is
// only passed on.
void SphereCollider::BuildShape(Rigidbody* excluded)
{
    ReleasePhysicsShape();
    physkit::SphereShapeDesc desc;
    desc.radius = GetScaledRadius();
    CommitShapeDescription(desc, true, excluded);
}

// The skeleton is built from the scaled radius, so it has to be rebuilt whenever the scale
// changes.
void SphereCollider::RefreshShapeScale()
{
    PushRadius();
    RebuildCCDSkeleton();
}

void SphereCollider::HandleTransformChange(uint32_t changeMask)
{
    HandlePrimitiveTransformChange(changeMask);
}

physkit::Pose SphereCollider::ComputeWorldShapePose()
{
    // A sphere looks the same from every side, so the shape needs no rotation of its own.
    return ComputeCentredWorldPose(m_Center, Quaternionf::Identity());
}

physkit::CcdSkeleton* SphereCollider::BuildCCDSkeleton(float factor)
{
    return CreateCCDSkeleton(MakeCCDSkeletonMesh(GetScaledRadius(), factor));
}

void SphereCollider::SetRadius(float radius)
{
    // Stored before the shape test: without a shape the value waits for BuildShape, and with one
    // the calls below read it through GetScaledRadius. Mass is refreshed after the new radius has
    // reached the shape.
    m_Radius = radius;
    if (shape == nullptr)
        return;
    PushRadius();
    RefreshBodyMass();
    RebuildCCDSkeleton();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    // Must be stored first, because the pose is worked out from m_Center.
    m_Center = center;
    if (shape != nullptr)
        HandleTransformChange(kCentreChangeMask);
}

float SphereCollider::GetScaledRadius()
{
    Transform* transform = GetTransform();
    return RadiusForScale(m_Radius, transform != nullptr ? transform->GetApproxWorldScale() : Vector3f(1.0f, 1.0f, 1.0f));
}

float SphereCollider::RadiusForScale(float radius, const Vector3f& scale)
{
    // Absolute values let a mirrored axis count by its size: radius 0.5 with scale (1, -3, 2)
    // gives 0.5 * 3 = 1.5. Plain std::max could drop a NaN, depending on the argument order.
    const float largest = MaxKeepingNaN(MaxKeepingNaN(std::fabs(scale.x), std::fabs(scale.y)), std::fabs(scale.z));
    float scaled = std::fabs(radius * largest);
    // Zero scale would give a sphere of no size, so it becomes kMinRadius. The comparison is false
    // for NaN, which passes through unchanged.
    if (scaled < kMinRadius)
        scaled = kMinRadius;
    return scaled;
}

// Builds an octahedron: point 0 at the bottom, 1 to 4 around the middle and 5 on top, four
// triangles to each end. The index order makes the cross product of each triangle's first two
// edges point outwards, so keep it when changing points.
CcdSkeletonMesh SphereCollider::MakeCCDSkeletonMesh(float scaledRadius, float factor)
{
    static constexpr uint32_t kTriangles[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                                                  {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
    // The factor shrinks or grows the skeleton against the sphere: a scaled radius of 2 with
    // factor 0.5 puts all six points at distance 1.
    const float r = factor * scaledRadius;
    CcdSkeletonMesh mesh;
    mesh.pointCount = 6;
    mesh.points[0] = Vector3f(0.0f, -r, 0.0f);
    mesh.points[1] = Vector3f(-r, 0.0f, 0.0f);
    mesh.points[2] = Vector3f(0.0f, 0.0f, -r);
    mesh.points[3] = Vector3f(r, 0.0f, 0.0f);
    mesh.points[4] = Vector3f(0.0f, 0.0f, r);
    mesh.points[5] = Vector3f(0.0f, r, 0.0f);
    mesh.triangleCount = 8;
    for (uint32_t i = 0; i < 8; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            mesh.triangles[i][j] = kTriangles[i][j];
    return mesh;
}

// Does nothing without a live shape or when the shape does not answer as a sphere.
void SphereCollider::PushRadius()
{
    if (physkit::SphereShape* sphere = shape != nullptr ? shape->isSphere() : nullptr)
        sphere->setRadius(GetScaledRadius());
}

void SphereCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::SphereCollider, sizeof(SphereCollider), &ProduceObject<SphereCollider>);
}
