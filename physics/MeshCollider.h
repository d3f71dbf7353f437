// MeshCollider: collides with a mesh's triangles, as the exact triangle mesh or as its convex hull. Unscaled
// colliders of a mesh share the mesh's cooked data; a scaled one (or one of a mesh that asks for it) cooks a
// private copy through its scale. The collider is a receiver of its mesh, which tells it before it goes away.
#pragma once

#include "object/PPtr.h"
#include "physics/Collider.h"
#include "render/Mesh.h"

class MeshCollider : public Collider
{
    using Super = Collider;

public:
    static constexpr int32_t kClassID = ClassIDs::MeshCollider;

    MeshCollider(MemoryLabel label, ObjectCreationMode mode) : Collider(label, mode) {}
    ~MeshCollider() override;

    void OnAfterLoad(int32_t mode) override;
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::MeshCollider; }
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void InitializeClass();

    void BuildShape(Rigidbody* excluded) override;
    // A scale change cooks afresh.
    void RefreshShapeScale() override { BuildShape(nullptr); }
    void ReleasePhysicsShape() override;
    // A new body: the same cooked data in a new shape.
    void RebuildShape() override;
    void HandleTransformChange(uint32_t changeMask) override;

    // Nothing at all when the reference is the mesh the shape was built from.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth; }
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    InstanceID GetBuiltFromMesh() const { return builtFromMesh; }
    bool UsesSharedData() const { return usesSharedData; }
    bool IsLinkedToMesh() const { return meshLink.IsLinked(); }

private:
    // Fills the kit description around cooked data and commits it; a private copy no shape took is released.
    void CommitAroundCookedMesh(bool convex, void* cookedMesh, Rigidbody* excluded);
    void ReleasePrivateCookedMesh();

    bool m_SmoothSphereCollisions = false;
    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    InstanceID builtFromMesh = 0;
    bool usesSharedData = false;
    void* privateCookedMesh = nullptr;  // owned while the shape does not use shared data
    bool privateCookedConvex = false;
    MeshReceiverNode meshLink;
};
