// IPhysics: what the core and other modules may ask of the 3D physics module; installed in the module registry.
#pragma once

#include <cstdint>

class Mesh;
class MemoryStream;
struct Matrix4x4f;

class IPhysics
{
public:
    virtual ~IPhysics() = 0;

    // Collision-mesh cooking for meshes; a kit mesh is opaque outside the module. A kind is false for a triangle
    // mesh, true for a convex one.
    virtual void* CreateCookedMesh(bool convex, MemoryStream& stream) = 0;
    virtual void ReleaseTriangleMesh(void* kitMesh) = 0;
    virtual void ReleaseConvexMesh(void* kitMesh) = 0;
    // Cooks into a local stream and makes the kit mesh from it; null when cooking failed.
    virtual void* CreateMeshFromMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformKind) = 0;
    // Identity matrix; the stream is returned also when cooking failed. The caller deletes it with DeleteStream.
    virtual MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex) = 0;
    // Nothing for null.
    virtual void DeleteStream(MemoryStream* stream) = 0;
};

inline IPhysics::~IPhysics() = default;
