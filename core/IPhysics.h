// IPhysics: what the core and other modules may ask of the 3D physics module; installed in the module registry.
#pragma once

#include <cstdint>

#include "core/Quaternion.h"
#include "core/Vector3.h"

class Mesh;
class MemoryStream;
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

class IPhysics
{
public:
    // Network state of a rigid body; a module without bodies leaves the record as it is.
    virtual void SetBodyState(Rigidbody& body, const BodyState& state) { (void)body; (void)state; }
    virtual void GetBodyState(Rigidbody& body, BodyState& state) { (void)body; (void)state; }

    virtual ~IPhysics() = 0;

    // Collision-mesh cooking for meshes; a kit mesh is opaque outside the module. The convex flag chooses a convex
    // mesh over a triangle mesh. A module that cooks nothing leaves these as they are: no shape is ever made.
    virtual void* CreateCookedMesh(bool convex, MemoryStream& stream);
    virtual void ReleaseTriangleMesh(void* kitMesh) { (void)kitMesh; }
    virtual void ReleaseConvexMesh(void* kitMesh) { (void)kitMesh; }
    // Cooks into a local stream and makes the kit mesh from it; null when cooking failed.
    virtual void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind);
    // Identity matrix; the stream is returned also when cooking failed. The caller deletes it with DeleteStream.
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex);
    // Nothing for null.
    virtual void DeleteStream(MemoryStream* stream) { (void)stream; }

    // Skinned cloth: the renderer linked to the cloth hands over the vertices it skinned this frame (positions
    // relative to the root's position, in world orientation; normals and tangents null when the stream has
    // none), stride bytes apart. The module simulates from them and later writes its results back into them.
    virtual void SetUpSkinnedCloth(void* cloth, void* positions, void* normals, void* tangents, int32_t stride);
};

inline IPhysics::~IPhysics() = default;

inline void* IPhysics::CreateCookedMesh(bool, MemoryStream&)
{
    return nullptr;
}

inline void* IPhysics::CreateMeshFromMesh(Mesh&, bool, const Matrix4x4f&, int32_t)
{
    return nullptr;
}

inline MemoryStream* IPhysics::CookMeshToNewStream(Mesh&, bool)
{
    return nullptr;
}

inline void IPhysics::SetUpSkinnedCloth(void*, void*, void*, void*, int32_t)
{
}
