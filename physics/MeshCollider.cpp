// MeshCollider: building around shared or private cooked data, re-attachment without cooking, and the mesh's
// deletion.
#include "physics/MeshCollider.h"

#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "core/Matrix4x4.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Shape.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/MeshFilter.h"
#include "serialize/Transfer.h"

namespace
{
// Turns a mesh reference into a kit shape and keeps the two in step. BuildShape takes the mesh's
// shared cooked data or cooks a private copy, links the collider to the mesh as a receiver and
// hands the data to CommitAroundCookedMesh; loading, scale changes, SetSharedMesh and SetConvex
// lead back to it. RebuildShape is the shorter path, which puts the existing data into a new
// shape. ReleasePhysicsShape undoes the build in a fixed order, link, shape, then private copy,
// because the shape refers to the cooked data.
constexpr int32_t kMeshColliderStoredVersion = 2;

void MeshColliderMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    // The mesh frees its shared cooked data right after: the shape lets go of it first.
    static_cast<MeshCollider*>(receiver)->ReleasePhysicsShape();
}

// Asks the shape itself for its data, so shared and private copies are found the same way. Null
// means the shape is of neither kind, and outConvex then reads false.
void* CookedMeshOf(physkit::Shape& shape, bool& outConvex)
{
    if (physkit::ConvexShape* convex = shape.isConvexMesh())
    {
        outConvex = true;
        return &convex->getConvexMesh();
    }
    outConvex = false;
    physkit::TriangleMeshShape* mesh = shape.isTriangleMesh();
    return mesh != nullptr ? &mesh->getTriangleMesh() : nullptr;
}
} // namespace

template <class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshColliderStoredVersion);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions", kMetaPlainField);
    transfer.Transfer(m_Convex, "m_Convex", kMetaPlainField);
    // The two flags come before the alignment and the reference after it. This order is the stored
    // layout, so reading and writing must both keep it.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh", kMetaPlainField);
}

IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)

MeshCollider::~MeshCollider()
{
    // Has to happen in this destructor: by the time the base destructor runs, a virtual call no
    // longer reaches this class, and the link and the private copy would be left behind.
    MeshCollider::ReleasePhysicsShape();
}

void MeshCollider::OnAfterLoad(int32_t mode)
{
    // Compares the kind of the live shape with the loaded flag. A triangle shape with m_Convex now
    // true gives false != true and is built again.
    if (shape != nullptr && (shape->isConvexMesh() != nullptr) != m_Convex)
        BuildShape(nullptr);
    // Tested again because the rebuild above can end without a shape.
    if (shape != nullptr)
    {
        const uint32_t flags = shape->isConvexMesh() != nullptr ? shape->isConvexMesh()->getMeshFlags()
                                                                : shape->isTriangleMesh()->getMeshFlags();
        if (((flags & physkit::kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
            BuildShape(nullptr);
    }
    // A live shape built from another mesh is rebuilt here; without a shape the base's finish builds one, so a mesh
    // that cannot be cooked is tried (and reported) once per load.
    if (shape != nullptr)
        SetSharedMesh(m_Mesh);
    Super::OnAfterLoad(mode);
}

void MeshCollider::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObjectPtr();
    auto* filter = gameObject != nullptr
                       ? static_cast<MeshFilter*>(gameObject->FindComponentOfExactClass(ClassIDs::MeshFilter))
                       : nullptr;
    // Only an empty reference is filled from the MeshFilter; a mesh already chosen is kept.
    if (filter != nullptr && m_Mesh.IsNull())
    {
        const PPtr<Mesh> filterMesh = filter->GetMeshReference();
        if (!(filterMesh == m_Mesh))
        {
            m_Mesh = filterMesh;
            if (gameObject->IsActiveInHierarchy())
                BuildShape(nullptr);
        }
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::BuildShape(Rigidbody* excluded)
{
    // Comes before the mesh is resolved, so the early returns below also leave no old shape, link
    // or private copy.
    ReleasePhysicsShape();
    Mesh* mesh = m_Mesh.Resolve();
    if (mesh == nullptr)
    {
        builtFromMesh = 0;
        return;
    }
    // Recorded before the checks that can fail, so SetSharedMesh with the same mesh does not
    // repeat a build that gave no shape.
    builtFromMesh = mesh->GetInstanceID();
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Transform* transform = GetTransform();
    Matrix4x4f scale;
    const uint32_t scaleKind = transform != nullptr ? transform->GetWorldScaleMatrix(scale) : 0;
    void* cooked = nullptr;
    if (scaleKind != 0 || mesh->m_CookCollisionPrivately)
    {
        usesSharedData = false;
        cooked = physics->CreateMeshFromMesh(*mesh, m_Convex, scale, static_cast<int32_t>(scaleKind));
        privateCookedMesh = cooked;
        // Remembered with the copy because m_Convex can change before the release. SetConvex(true)
        // on a triangle collider sets the flag first, and the old copy must still go through the
        // triangle release.
        privateCookedConvex = m_Convex;
    }
    else
    {
        usesSharedData = true;
        cooked = m_Convex ? mesh->GetSharedConvexMesh() : mesh->GetSharedTriangleMesh();
    }
    if (cooked == nullptr)
        return;
    meshLink.receiver = GetInstanceID();
    mesh->AddReceiver(meshLink);
    CommitAroundCookedMesh(m_Convex, cooked, excluded);
}

void MeshCollider::CommitAroundCookedMesh(bool convex, void* cookedMesh, Rigidbody* excluded)
{
    const uint32_t meshFlags = m_SmoothSphereCollisions ? physkit::kMeshSmoothSphereCollisions : 0u;
    if (convex)
    {
        physkit::ConvexShapeDesc desc;
        desc.meshData = static_cast<physkit::ConvexMesh*>(cookedMesh);
        desc.meshFlags = meshFlags;
        CommitShapeDescription(desc, true, excluded);
    }
    else
    {
        physkit::TriangleMeshShapeDesc desc;
        desc.meshData = static_cast<physkit::TriangleMesh*>(cookedMesh);
        desc.meshFlags = meshFlags;
        CommitShapeDescription(desc, true, excluded);
    }
    // With shared data the private pointer is null here, and the call does nothing.
    if (shape == nullptr)
        ReleasePrivateCookedMesh();
}

void MeshCollider::ReleasePrivateCookedMesh()
{
    if (privateCookedMesh == nullptr)
        return;
    if (IPhysics* physics = GetPhysicsInterface())
    {
        if (privateCookedConvex)
            physics->ReleaseConvexMesh(privateCookedMesh);
        else
            physics->ReleaseTriangleMesh(privateCookedMesh);
    }
    // Cleared even when the physics interface is gone, so a second call returns at once.
    privateCookedMesh = nullptr;
}

void MeshCollider::ReleasePhysicsShape()
{
    meshLink.Unlink();
    Collider::ReleasePhysicsShape();
    // Also when the shape went with its actor: the private copy is the collider's whatever happened to the shape.
    ReleasePrivateCookedMesh();
}

void MeshCollider::RebuildShape()
{
    if (shape == nullptr)
        return;
    bool convex = false;
    // Read while the shape still exists. The release after it is the base's, called by name: this
    // class's override would also free the private copy that the new shape is about to use.
    void* cooked = CookedMeshOf(*shape, convex);
    Collider::ReleasePhysicsShape();
    if (cooked != nullptr)
        CommitAroundCookedMesh(convex, cooked, nullptr);
}

void MeshCollider::HandleTransformChange(uint32_t changeMask)
{
    Collider::HandleTransformChange(changeMask);
    if (shape == nullptr)
    {
        // A collider left without a shape gets another try here. The new shape is built with the
        // current scale, so nothing is left to do after it.
        if (ShouldHaveShape())
            BuildShape(nullptr);
        return;
    }
    ReplaceShape(changeMask);
    // ReplaceShape may leave no shape, hence the second test.
    if ((changeMask & kScaleChanged) != 0 && shape != nullptr)
        RefreshShapeScale();
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Compares with the mesh last built from, not with m_Mesh. That lets OnAfterLoad pass m_Mesh
    // itself and still get a rebuild when loading changed it.
    if (mesh.GetInstanceID() == builtFromMesh)
        return;
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        BuildShape(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    m_Convex = convex;
    if (shape != nullptr)
        BuildShape(nullptr);
}

void MeshCollider::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MeshCollider, sizeof(MeshCollider), &ProduceObject<MeshCollider>);
}

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::MeshCollider, kOnDidModifyMeshDeleteMessage, &MeshColliderMeshDeleted,
                           ClassIDs::Mesh);
}
