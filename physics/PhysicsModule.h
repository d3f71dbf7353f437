// PhysicsModule: the 3D physics module as the core and the other modules reach it: the IPhysics object and the
// module's class registration.
#pragma once

#include "core/IPhysics.h"

class PhysicsModule : public IPhysics
{
public:
    void SetBodyState(Rigidbody& body, const BodyState& state) override;
    void GetBodyState(Rigidbody& body, BodyState& state) override;
    Vector3f GetVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(CapsuleCollider& collider, float height) override;
    void* ConvertCollision(const CollisionRecord& record) override;
    int32_t GetColliderMaterial(Collider& collider) override;

    void* CreateCookedMesh(bool convex, MemoryStream& stream) override;
    void ReleaseTriangleMesh(void* kitMesh) override;
    void ReleaseConvexMesh(void* kitMesh) override;
    int32_t GetMeshColliderMesh(MeshCollider& collider) override;
    bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind,
                  MemoryStream& outStream) override;
    void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind) override;
    MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) override;
    void DeleteStream(MemoryStream* stream) override;
    void ReleaseHeightField(void* kitHeightField) override;
    // The description is a physkit::HeightFieldDesc.
    void* CreateHeightField(const void* description) override;
    // The link must be a live skinned cloth linked to its renderer, and every channel of every vertex must lie
    // within the renderer's CPU output; anything else is refused.
    void SetUpSkinnedCloth(void* cloth, void* positions, void* normals, void* tangents, int32_t stride) override;
};

// The module's registrar: hands its class registration to the module table (object/ModuleRegistration.h).
void RegisterPhysicsModule();
