// Fuzz target: outside bytes read as cooked collision data through the physics module, both kinds. Whatever the
// kit makes of them is hit by rays, sweeps and overlap tests and carries or drops a body for a few steps, then
// released. The first byte's low bit picks the kind.
#include <cstdint>
#include <vector>

#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Cooking.h"
#include "kits/physics/Queries.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Shape.h"
#include "physics/MemoryStream.h"
#include "physics/PhysicsManager.h"
#include "physics/fuzz/PhysicsFuzzEngine.h"

namespace
{
void StartPhysicsEngine()
{
    PhysicsManager* manager = StartPhysicsFuzzEngine(nullptr);
    manager->Reset();
    manager->OnAfterLoad(0);
}

physkit::Actor* OneShape(physkit::Scene& scene, const physkit::ShapeDesc& shape, physkit::Vec3 at,
                         const physkit::BodyDesc* body)
{
    const physkit::ShapeDesc* shapes[] = {&shape};
    physkit::ActorDesc actor;
    actor.globalPose.t = at;
    actor.body = body;
    actor.shapes = shapes;
    actor.shapeCount = 1;
    return scene.createActor(actor);
}

// Rays, a sphere sweep and a capsule overlap test down through the scene.
void Cast(const physkit::Scene& scene)
{
    for (physkit::Vec3 origin : {physkit::Vec3{0.1f, 50.0f, 0.2f}, physkit::Vec3{-3.0f, 50.0f, 7.0f}})
    {
        physkit::RaycastHit hit;
        scene.raycastClosestShape(physkit::Ray{origin, {0.0f, -1.0f, 0.0f}}, physkit::kAllShapes, hit, 0xFFFFFFFFu,
                                  100.0f, physkit::kRaycastFaceIndex | physkit::kRaycastUV);
        physkit::SweepHit sweepHits[4];
        scene.linearSphereSweep(physkit::Sphere{origin, 0.5f}, {0.0f, -100.0f, 0.0f},
                                physkit::kSweepStatics | physkit::kSweepDynamics | physkit::kSweepAllHits, 4, sweepHits);
        physkit::Shape* overlapping[4];
        scene.overlapCapsuleShapes(physkit::Capsule{origin - physkit::Vec3{0.0f, 60.0f, 0.0f}, origin, 1.0f},
                                   physkit::kAllShapes, 4, overlapping);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartPhysicsEngine(), true);
    (void)started;
    if (size < 1)
        return 0;
    const bool convex = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    IPhysics* physics = GetPhysicsInterface();
    void* mesh = physics->CreateCookedMesh(convex, stream);
    if (mesh == nullptr)
        return 0;
    physkit::Scene& scene = *GetPhysicsScene();
    physkit::BodyDesc body;
    body.mass = 1.0f;
    physkit::BoxShapeDesc box;
    box.dimensions = {0.5f, 0.5f, 0.5f};
    std::vector<physkit::Actor*> actors;
    if (convex)
    {
        // The hull falls onto a floor box.
        physkit::ConvexShapeDesc hull;
        hull.meshData = static_cast<physkit::ConvexMesh*>(mesh);
        box.dimensions = {100.0f, 1.0f, 100.0f};
        actors.push_back(OneShape(scene, box, {0.0f, -20.0f, 0.0f}, nullptr));
        actors.push_back(OneShape(scene, hull, {0.0f, 0.0f, 0.0f}, &body));
    }
    else
    {
        // A box falls onto the mesh.
        physkit::TriangleMeshShapeDesc triangles;
        triangles.meshData = static_cast<physkit::TriangleMesh*>(mesh);
        actors.push_back(OneShape(scene, triangles, {0.0f, 0.0f, 0.0f}, nullptr));
        actors.push_back(OneShape(scene, box, {0.1f, 10.0f, 0.2f}, &body));
    }
    Cast(scene);
    for (int i = 0; i < 5; ++i)
    {
        scene.simulate(0.02f);
        scene.flushStream();
        scene.fetchResults(true);
    }
    Cast(scene);
    for (physkit::Actor* actor : actors)
        if (actor != nullptr)
            scene.releaseActor(*actor);
    if (convex)
        physics->ReleaseConvexMesh(mesh);
    else
        physics->ReleaseTriangleMesh(mesh);
    return 0;
}
