// BoxCollider: the box's stored sizes, its kit box shape and its eight-point CCD skeleton.
#include "physics/BoxCollider.h"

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
constexpr int32_t kBoxColliderStoredVersion = 2;
constexpr uint32_t kCentreChangeMask = kColliderOwnChange | kPositionChanged | kRotationChanged;
} // namespace

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBoxColliderStoredVersion);
    transfer.Transfer(m_Size, "m_Size", kMetaPlainField | kMetaMathValueType);
    transfer.Transfer(m_Center, "m_Center", kMetaMathValueType);
}

IMPLEMENT_OBJECT_SERIALIZE(BoxCollider)

void BoxCollider::OnAfterLoad(int32_t mode)
{
    if (shape != nullptr)
    {
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::OnAfterLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalBoundsOfGameObject(*gameObject, bounds))
    {
        SetSize(bounds.m_Extent * 2.0f);
        SetCenter(bounds.m_Center);
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

void BoxCollider::BuildShape(Rigidbody* excluded)
{
    ReleasePhysicsShape();
    physkit::BoxShapeDesc desc;
    desc.dimensions = ToKitVector(GetScaledHalfExtents());
    CommitShapeDescription(desc, true, excluded);
}

void BoxCollider::RefreshShapeScale()
{
    PushHalfExtents();
    RebuildCCDSkeleton();
}

void BoxCollider::HandleTransformChange(uint32_t changeMask)
{
    HandlePrimitiveTransformChange(changeMask);
}

physkit::Pose BoxCollider::ComputeWorldShapePose()
{
    return ComputeCentredWorldPose(m_Center, Quaternionf::Identity());
}

physkit::CcdSkeleton* BoxCollider::BuildCCDSkeleton(float factor)
{
    return CreateCCDSkeleton(MakeCCDSkeletonMesh(GetScaledHalfExtents(), factor));
}

void BoxCollider::SetSize(const Vector3f& size)
{
    m_Size = size;
    if (shape == nullptr)
        return;
    PushHalfExtents();
    RefreshBodyMass();
    RebuildCCDSkeleton();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (shape != nullptr)
        HandleTransformChange(kCentreChangeMask);
}

Vector3f BoxCollider::GetScaledHalfExtents()
{
    Transform* transform = GetTransform();
    return HalfExtentsForScale(m_Size, transform != nullptr ? transform->GetApproxWorldScale() : Vector3f(1.0f, 1.0f, 1.0f));
}

Vector3f BoxCollider::HalfExtentsForScale(const Vector3f& size, const Vector3f& scale)
{
    return Vector3f(std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                    std::fabs(size.z * scale.z) * 0.5f);
}

CcdSkeletonMesh BoxCollider::MakeCCDSkeletonMesh(const Vector3f& halfExtents, float factor)
{
    static constexpr uint32_t kTriangles[12][3] = {{0, 1, 3}, {0, 3, 2}, {3, 7, 6}, {3, 6, 2}, {1, 5, 7}, {1, 7, 3},
                                                   {4, 6, 7}, {4, 7, 5}, {1, 0, 4}, {5, 1, 4}, {4, 0, 2}, {4, 2, 6}};
    CcdSkeletonMesh mesh;
    const Vector3f h = halfExtents * factor;
    mesh.pointCount = 8;
    for (uint32_t i = 0; i < 8; ++i)
        mesh.points[i] = Vector3f(i < 4 ? h.x : -h.x, (i & 2) != 0 ? h.y : -h.y, (i & 1) != 0 ? h.z : -h.z);
    mesh.triangleCount = 12;
    for (uint32_t i = 0; i < 12; ++i)
        for (uint32_t j = 0; j < 3; ++j)
            mesh.triangles[i][j] = kTriangles[i][j];
    return mesh;
}

void BoxCollider::PushHalfExtents()
{
    if (physkit::BoxShape* box = shape != nullptr ? shape->isBox() : nullptr)
        box->setDimensions(ToKitVector(GetScaledHalfExtents()));
}

void BoxCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::BoxCollider, sizeof(BoxCollider), &ProduceObject<BoxCollider>);
}
