// CapsuleCollider: the capsule's stored sizes, its turned kit capsule, bounds and ten-point CCD skeleton.
#include "physics/CapsuleCollider.h"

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
constexpr uint32_t kCentreChangeMask = kColliderOwnChange | kPositionChanged | kRotationChanged;

float AtLeast(float value, float minimum)
{
    // Written so that NaN stays NaN.
    return value < minimum ? minimum : value;
}
} // namespace

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kMetaPlainField);
    transfer.Transfer(m_Height, "m_Height", kMetaPlainField);
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", kMetaMathValueType);
}

IMPLEMENT_OBJECT_SERIALIZE(CapsuleCollider)

void CapsuleCollider::OnAfterLoad(int32_t mode)
{
    if (shape != nullptr)
    {
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        HandleTransformChange(kColliderOwnChange);
    }
    Super::OnAfterLoad(mode);
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    SetRadius(0.5f);
    SetHeight(1.0f);
    m_Direction = 1;
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void CapsuleCollider::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        SetRadius(std::max(bounds.m_Extent.x, bounds.m_Extent.z));
        SetHeight(bounds.m_Extent.y * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetHeight(1.0f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

AABB CapsuleCollider::GetWorldBounds()
{
    if (shape == nullptr)
        return Super::GetWorldBounds();
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledDimensions(radius, height);
    const physkit::Pose pose = ComputeWorldShapePose();
    const Vector3f a = FromKitVector(physkit::Transform(pose, {0.0f, -height * 0.5f, 0.0f}));
    const Vector3f b = FromKitVector(physkit::Transform(pose, {0.0f, height * 0.5f, 0.0f}));
    const Vector3f min(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vector3f max(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    return AABB((min + max) * 0.5f, (max - min) * 0.5f + Vector3f(radius, radius, radius));
}

void CapsuleCollider::BuildShape(Rigidbody* excluded)
{
    ReleasePhysicsShape();
    physkit::CapsuleShapeDesc desc;
    GetScaledDimensions(desc.radius, desc.height);
    CommitShapeDescription(desc, true, excluded);
}

void CapsuleCollider::RefreshShapeScale()
{
    if (physkit::CapsuleShape* capsule = shape != nullptr ? shape->isCapsule() : nullptr)
    {
        float radius = 0.0f;
        float height = 0.0f;
        GetScaledDimensions(radius, height);
        capsule->setDimensions(radius, height);
    }
    RebuildCCDSkeleton();
}

void CapsuleCollider::HandleTransformChange(uint32_t changeMask)
{
    HandlePrimitiveTransformChange(changeMask);
}

physkit::Pose CapsuleCollider::ComputeWorldShapePose()
{
    return ComputeCentredWorldPose(m_Center, DirectionTurn(m_Direction));
}

physkit::CcdSkeleton* CapsuleCollider::BuildCCDSkeleton(float factor)
{
    float radius = 0.0f;
    float height = 0.0f;
    GetScaledDimensions(radius, height);
    return CreateCCDSkeleton(MakeCCDSkeletonMesh(radius, height, factor));
}

void CapsuleCollider::SetRadius(float radius)
{
    m_Radius = radius;
    PushDimensions(true, false);
}

void CapsuleCollider::SetHeight(float height)
{
    m_Height = height;
    PushDimensions(false, true);
}

void CapsuleCollider::PushDimensions(bool radius, bool height)
{
    physkit::CapsuleShape* capsule = shape != nullptr ? shape->isCapsule() : nullptr;
    if (capsule == nullptr)
        return;
    float scaledRadius = 0.0f;
    float scaledHeight = 0.0f;
    GetScaledDimensions(scaledRadius, scaledHeight);
    if (radius)
        capsule->setRadius(scaledRadius);
    if (height)
        capsule->setHeight(scaledHeight);
    RefreshBodyMass();
    RebuildCCDSkeleton();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (shape != nullptr)
        HandleTransformChange(kCentreChangeMask);
}

void CapsuleCollider::GetScaledDimensions(float& outRadius, float& outHeight)
{
    Transform* transform = GetTransform();
    DimensionsForScale(m_Radius, m_Height,
                       transform != nullptr ? transform->GetApproxWorldScale() : Vector3f(1.0f, 1.0f, 1.0f),
                       outRadius, outHeight);
}

void CapsuleCollider::DimensionsForScale(float radius, float height, const Vector3f& scale, float& outRadius,
                                         float& outHeight)
{
    const float r = radius * MaxKeepingNaN(std::fabs(scale.x), std::fabs(scale.z));
    outHeight = AtLeast(AtLeast(std::fabs(height * scale.y), kMinDimension) - 2.0f * r, kMinDimension);
    outRadius = AtLeast(r, kMinDimension);
}

Quaternionf CapsuleCollider::DirectionTurn(int32_t direction)
{
    switch (direction)
    {
    case 0:
        return Quaternionf{0.0f, 0.0f, 0.70710677f, 0.70710677f};
    case 2:
        return Quaternionf{0.70710677f, 0.0f, 0.0f, 0.70710677f};
    default:
        return Quaternionf{1.0f, 0.0f, 0.0f, -4.371139e-8f};
    }
}

CcdSkeletonMesh CapsuleCollider::MakeCCDSkeletonMesh(float scaledRadius, float scaledHeight, float factor)
{
    static constexpr uint32_t kTriangles[16][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 5, 6}, {1, 6, 2},
                                                   {2, 6, 7}, {2, 7, 3}, {3, 7, 8}, {3, 8, 4}, {4, 8, 5}, {4, 5, 1},
                                                   {9, 6, 5}, {9, 7, 6}, {9, 8, 7}, {9, 5, 8}};
    const float a = factor * scaledRadius;
    const float b = factor * scaledHeight;
    CcdSkeletonMesh mesh;
    mesh.pointCount = 10;
    const Vector3f points[10] = {{0.0f, -a - b, 0.0f}, {-a, -b, 0.0f}, {0.0f, -b, -a}, {a, -b, 0.0f},
                                 {0.0f, -b, a},        {-a, b, 0.0f},  {0.0f, b, -a},  {a, b, 0.0f},
                                 {0.0f, b, a},         {0.0f, a + b, 0.0f}};
    for (uint32_t i = 0; i < 10; ++i)
        mesh.points[i] = points[i];
    mesh.triangleCount = 16;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            mesh.triangles[i][j] = kTriangles[i][j];
    return mesh;
}

void CapsuleCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::CapsuleCollider, sizeof(CapsuleCollider),
                                     &ProduceObject<CapsuleCollider>);
}
