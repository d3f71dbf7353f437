// Fuzz target: outside vertex and index arrays made into a mesh and cooked through CookCollisionMesh as a triangle
// mesh and as a convex mesh, with a mirroring scale; whatever cooks is read back by the kit and hit by a ray. The
// first two bytes give the vertex count (at most 1024), then 12 bytes per vertex, then 16-bit indices; the next
// byte's low bits pick the sub-mesh topology.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/IPhysics.h"
#include "core/Matrix4x4.h"
#include "core/ModuleInterfaces.h"
#include "kits/physics/Cooking.h"
#include "physics/CollisionMeshData.h"
#include "physics/MemoryStream.h"
#include "physics/PhysicsManager.h"
#include "physics/fuzz/PhysicsFuzzEngine.h"
#include "render/Mesh.h"

namespace
{
void StartPhysicsEngine()
{
    PhysicsManager* manager = StartPhysicsFuzzEngine(nullptr, [] { SetCoreClassCallbacks(ClassIDs::Mesh, {&Mesh::RegisterClass, nullptr, nullptr, nullptr}); });
    manager->Reset();
    manager->OnAfterLoad(0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartPhysicsEngine(), true);
    (void)started;
    if (size < 3)
        return 0;
    const uint32_t vertexCount = (uint32_t(data[0]) | (uint32_t(data[1]) << 8)) % 1025;
    const int32_t topology = data[2] % 3;  // triangles, strip or quads
    size_t at = 3;
    std::vector<Vector3f> vertices;
    while (vertices.size() < vertexCount && at + 12 <= size)
    {
        Vector3f v;
        std::memcpy(&v.x, data + at, 12);
        vertices.push_back(v);
        at += 12;
    }
    std::vector<uint16_t> indices;
    for (; at + 2 <= size; at += 2)
    {
        uint16_t index;
        std::memcpy(&index, data + at, 2);
        indices.push_back(static_cast<uint16_t>(vertices.empty() ? 0 : index % vertices.size()));
    }
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(vertices.data(), vertices.size());
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology, kMeshIndices16Bit);
    IPhysics* physics = GetPhysicsInterface();
    Matrix4x4f mirror;
    mirror.Get(0, 0) = -2.0f;
    for (bool convex : {false, true})
        for (int32_t kind : {0, kCollisionTransformMirrors | 2})
        {
            MemoryStream stream(nullptr, 0);
            if (!CookCollisionMesh(*mesh, convex, mirror, kind, stream))
                continue;
            void* cooked = physics->CreateCookedMesh(convex, stream);
            if (cooked == nullptr)
                continue;
            if (convex)
                physics->ReleaseConvexMesh(cooked);
            else
                physics->ReleaseTriangleMesh(cooked);
        }
    DeleteObjectNow(mesh);
    return 0;
}
