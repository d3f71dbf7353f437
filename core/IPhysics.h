// IPhysics: what the core and other modules may ask of the 3D physics module; installed in the module registry.
#pragma once

#include <cstdint>

#include "core/Quaternion.h"
#include "core/Vector3.h"

class Mesh;
class MemoryStream;
class CapsuleCollider;
class Collider;
class MeshCollider;
struct CollisionRecord;
struct Matrix4x4f;

class Rigidbody;

// A rigid body's state as network views send it (52 bytes): position, rotation, velocity, angular velocity.
struct BodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// The operations in their slot order. A module that lacks a kind of object answers what the comment beside the
// operation says: nothing is changed and nothing is made.
class IPhysics
{
public:
    // Network state of a rigid body; a module without bodies leaves the record as it is.
    virtual void SetBodyState(Rigidbody& body, const BodyState& state) { (void)body; (void)state; }
    virtual void GetBodyState(Rigidbody& body, BodyState& state) { (void)body; (void)state; }
    virtual ~IPhysics() = 0;

    // A body's linear velocity (zero without bodies) and the main scene's gravity (zero without a scene).
    virtual Vector3f GetVelocity(Rigidbody& body);
    virtual Vector3f GetGravity();

    // Collision-mesh cooking for meshes; a kit mesh is opaque outside the module. The convex flag chooses a convex
    // mesh over a triangle mesh. A module that cooks nothing leaves these as they are: no shape is ever made.
    virtual void* CreateCookedMesh(bool convex, MemoryStream& stream);
    virtual void ReleaseTriangleMesh(void* kitMesh) { (void)kitMesh; }
    virtual void ReleaseConvexMesh(void* kitMesh) { (void)kitMesh; }

    // Collider queries and changes; a module without colliders changes nothing and answers the null reference (0).
    virtual void SetCapsuleHeight(CapsuleCollider& collider, float height) { (void)collider; (void)height; }
    // The script-side collision object of a contact record; null without contact reports.
    virtual void* ConvertCollision(const CollisionRecord& record);
    virtual int32_t GetColliderMaterial(Collider& collider);
    virtual int32_t GetMeshColliderMesh(MeshCollider& collider);

    // Cooks the mesh, transformed by the matrix unless the transform kind is 0, into the stream; false on failure.
    virtual bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind,
                          MemoryStream& outStream);
    // Cooks into a local stream and makes the kit mesh from it; null when cooking failed.
    virtual void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind);
    // Identity matrix; the stream is returned also when cooking failed. The caller deletes it with DeleteStream.
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex);
    // Nothing for null.
    virtual void DeleteStream(MemoryStream* stream) { (void)stream; }

    // Terrain height fields; a kit height field is opaque outside the module, null when none was made.
    virtual void ReleaseHeightField(void* kitHeightField) { (void)kitHeightField; }
    virtual void* CreateHeightField(const void* description);

    // Skinned cloth: the renderer linked to the cloth hands over the vertices it skinned this frame (positions
    // relative to the root's position, in world orientation; normals and tangents null when the stream has
    // none), stride bytes apart. The module simulates from them and later writes its results back into them.
    virtual void SetUpSkinnedCloth(void* cloth, void* positions, void* normals, void* tangents, int32_t stride);
};

inline IPhysics::~IPhysics() = default;

inline Vector3f IPhysics::GetVelocity(Rigidbody&)
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

inline Vector3f IPhysics::GetGravity()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

inline void* IPhysics::CreateCookedMesh(bool, MemoryStream&)
{
    return nullptr;
}

inline void* IPhysics::ConvertCollision(const CollisionRecord&)
{
    return nullptr;
}

inline int32_t IPhysics::GetColliderMaterial(Collider&)
{
    return 0;
}

inline int32_t IPhysics::GetMeshColliderMesh(MeshCollider&)
{
    return 0;
}

inline bool IPhysics::CookMesh(Mesh&, bool, const Matrix4x4f&, int32_t, MemoryStream&)
{
    return false;
}

inline void* IPhysics::CreateMeshFromMesh(Mesh&, bool, const Matrix4x4f&, int32_t)
{
    return nullptr;
}

inline MemoryStream* IPhysics::CookMeshToNewStream(Mesh&, bool)
{
    return nullptr;
}

inline void* IPhysics::CreateHeightField(const void*)
{
    return nullptr;
}

inline void IPhysics::SetUpSkinnedCloth(void*, void*, void*, void*, int32_t)
{
}
