// PhysicsKitBench: 1,000 boxes falling onto a floor for 300 steps through the physics kit with contact reports on,
// against the same scene built on Bullet directly (one box shape per body, no reports); the ratio is the kit's
// overhead (compound bodies, per-child filtering and materials, the touching-pair diff and its reports).
#include "bench/BenchSummary.h"
#include "kits/physics/Actor.h"
#include "kits/physics/Reports.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "kits/physics/Shape.h"

#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Two benchmarks build the same scene in every iteration with the timer paused, then time its
// steps. KitScene keeps one SDK for all its iterations and makes a fresh scene in each;
// BulletScene makes a fresh Bullet world each time. Both place their boxes through BoxPosition and
// count bodies times steps as items, which gives main a time per body-step for each. Sizes, mass,
// gravity and step length are written out separately on the two sides and must stay equal, or the
// ratio compares different work.
constexpr int kBoxes = 1000;
constexpr int kSteps = 300;
constexpr float kDt = 1.0f / 60.0f;

// Box i of the grid: 40 x 25 columns, three layers of starting heights.
void BoxPosition(int i, float& x, float& y, float& z)
{
    // Columns stand 1.25 apart and a box is 1 wide, which leaves gaps of 0.25 at the start. Since
    // 40 x 25 is 1,000, each box has a column to itself and i % 3 only varies its height: box 41
    // gets x = -23.75, z = -13.75, y = 3.4.
    x = (i % 40) * 1.25f - 25.0f;
    z = ((i / 40) % 25) * 1.25f - 15.0f;
    y = 1.0f + (i % 3) * 1.2f;
}

class Heap : public physkit::Allocator
{
public:
    // The size is rounded up because aligned_alloc wants a multiple of the alignment: 20 bytes
    // become 32. Such memory is given back with std::free.
    void* allocate(size_t sizeBytes, const char*, int) override { return std::aligned_alloc(16, (sizeBytes + 15) / 16 * 16); }
    void free(void* memory) override { std::free(memory); }
};

class Quiet : public physkit::ErrorStream
{
public:
    void reportError(physkit::ErrorCode, const char* message, const char*, int) override
    {
        std::fprintf(stderr, "physics kit: %s\n", message);
    }
    physkit::AssertResponse reportAssertViolation(const char*, const char*, int) override
    {
        return physkit::AssertResponse::Continue;
    }
    void print(const char*) override {}
};

class CountingReports : public physkit::ContactReport
{
public:
    void onContactNotify(const physkit::ContactPair& pair, uint32_t events) override
    {
        // This is a sum over the arguments rather than a plain count of pairs: one shape pair with
        // an odd event mask adds 3.
        pairs += 1 + pair.shapePairCount + (events & 1);
    }
    long pairs = 0;
};

void KitScene(benchmark::State& state)
{
    Heap heap;
    Quiet errors;
    // The SDK takes the allocator and the error stream declared above it, and is released at the
    // end of the function while both still exist.
    physkit::Sdk* sdk = physkit::createSdk(physkit::kSdkVersion, heap, errors);
    CountingReports reports;
    long totalPairs = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        physkit::SceneDesc sceneDesc;
        sceneDesc.gravity = {0, -9.81f, 0};
        sceneDesc.userContactReport = &reports;
        physkit::Scene* scene = sdk->createScene(sceneDesc);
        scene->setTiming(1.0f, 8, physkit::kTimestepVariable);
        scene->setActorGroupPairFlags(0, 0, physkit::kNotifyOnStartTouch | physkit::kNotifyOnEndTouch |
                                                physkit::kNotifyOnTouch);
        physkit::BoxShapeDesc floorBox;
        floorBox.dimensions = {60.0f, 1.0f, 60.0f};
        const physkit::ShapeDesc* floorShapes[] = {&floorBox};
        physkit::ActorDesc floorDesc;
        floorDesc.globalPose.t = {0, -1.0f, 0};
        floorDesc.shapes = floorShapes;
        floorDesc.shapeCount = 1;
        scene->createActor(floorDesc);
        physkit::BoxShapeDesc box;
        box.dimensions = {0.5f, 0.5f, 0.5f};
        // One shape list and one body description serve all the boxes; only the pose changes from
        // actor to actor.
        const physkit::ShapeDesc* shapes[] = {&box};
        physkit::BodyDesc body;
        body.mass = 1.0f;
        for (int i = 0; i < kBoxes; ++i)
        {
            physkit::ActorDesc desc;
            BoxPosition(i, desc.globalPose.t.x, desc.globalPose.t.y, desc.globalPose.t.z);
            desc.body = &body;
            desc.shapes = shapes;
            desc.shapeCount = 1;
            scene->createActor(desc);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
        {
            scene->simulate(kDt);
            scene->flushStream();
            scene->fetchResults(true);
        }
        state.PauseTiming();
        totalPairs += reports.pairs;
        // Cleared for the next scene, so that the total adds each scene's sum once.
        reports.pairs = 0;
        sdk->releaseScene(*scene);
        state.ResumeTiming();
    }
    physkit::releaseSdk(*sdk);
    benchmark::DoNotOptimize(totalPairs);
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}

void BulletScene(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto configuration = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        // The world points to the four parts above it. Being declared after them, it is destroyed
        // before them.
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                               configuration.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        btBoxShape floorShape(btVector3(60.0f, 1.0f, 60.0f));
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btRigidBody floor(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &floorShape));
        // The floor's centre is at -1 and its half-height is 1, so its top lies at y = 0 and the
        // lowest boxes start 0.5 above it.
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1.0f, 0)));
        world->addRigidBody(&floor);
        btVector3 inertia;
        // Worked out once, since all boxes share shape and mass. With zero inertia Bullet would
        // not let the boxes rotate.
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < kBoxes; ++i)
        {
            float x, y, z;
            BoxPosition(i, x, y, z);
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            // With no motion state, the body takes its starting place from this transform.
            info.m_startWorldTransform.setOrigin(btVector3(x, y, z));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world->addRigidBody(bodies.back().get());
        }
        state.ResumeTiming();
        // Zero substeps makes Bullet advance by exactly the time passed in, so each call is one
        // step of kDt.
        for (int step = 0; step < kSteps; ++step)
            world->stepSimulation(kDt, 0, kDt);
        state.PauseTiming();
        // The world holds plain pointers to the bodies, and the bodies are destroyed before it, so
        // they have to leave it first.
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
        world->removeRigidBody(&floor);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}

BENCHMARK(KitScene)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BulletScene)->Unit(benchmark::kMillisecond)->MinTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, [](const bench::SummaryReporter& results) {
        // The two names must match the functions registered with BENCHMARK.
        bench::PrintTimeRatioRow(results, "physics kit", "1000 falling boxes, 300 steps: kit vs Bullet",
                                 "KitScene", "BulletScene", "ns/body-step");
    });
}
