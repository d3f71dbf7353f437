// PhysicsContactBench: the engine's fixed step (kit step, pose write-back and contact-message dispatch) over 1,000
// boxes resting on a static floor, each with a component that wants "OnCollisionStay", against the kit's step of the
// same scene alone (no notification objects installed, nothing written back). Sleep is switched off so every box
// reports continued contact in every step. The ratio is the engine's cost over the kit's per box and step.
#include "bench/BenchSummary.h"
#include "core/InitCleanupRegistrar.h"
#include "kits/physics/Scene.h"
#include "kits/physics/Sdk.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/ModuleRegistration.h"
#include "object/Transform.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsManager.h"
#include "physics/PhysicsModule.h"
#include "physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr int kGridSide = 32;   // 32 x 32 = 1,024 boxes, the first 1,000 of them made
constexpr int kBoxes = 1000;
constexpr float kFixedStep = 0.02f;

int64_t gStayMessages = 0;

// Stands in for a script with "OnCollisionStay": it asks for continued contact and counts what it hears.
class StayListener : public Component
{
public:
    StayListener(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::MeshFilter; }
    uint32_t GetEventMask() override { return 1; }
};

void CountStay(Object*, int32_t, MessageData&)
{
    ++gStayMessages;
}

void RegisterStayListener()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MeshFilter, sizeof(StayListener), &ProduceObject<StayListener>);
}

template <class T>
T* Make(int32_t classID)
{
    return static_cast<T*>(Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
}

GameObject* MakeObject(const Vector3f& position)
{
    auto* gameObject = Make<GameObject>(ClassIDs::GameObject);
    auto* transform = Make<Transform>(ClassIDs::Transform);
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    transform->SetWorldPosition(position);
    gameObject->Activate();
    return gameObject;
}

struct ContactScene
{
    PhysicsManager* manager = nullptr;

    ContactScene()
    {
        RunRegisteredInitializers();
        PhysicsPlayerHooks hooks;
        hooks.time.fixedDeltaTime = [] { return kFixedStep; };
        hooks.time.curTime = [] { return 0.0; };
        hooks.time.fixedTime = [] { return 0.0; };
        hooks.time.deltaTime = [] { return kFixedStep; };
        hooks.installFrameEntries = [](const PhysicsFrameEntries&) {};
        SetPhysicsPlayerHooks(hooks);
        InitializeObjectSystem();
        SetModuleRegistrar(kPhysicsModule, &RegisterPhysicsModule);
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        ClassRegistry::AddClassCallbacks(ClassIDs::MeshFilter, &RegisterStayListener, nullptr, nullptr, nullptr);
        RegisterMessageHandler(ClassIDs::MeshFilter, kOnCollisionStayMessage, &CountStay, kMessageParameterCollision);
        InitializeClasses();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        manager = Make<PhysicsManager>(ClassIDs::PhysicsManager);
        GetManagerContext().SetManager(kPhysicsManagerSlot, manager);
        manager->Reset();
        manager->OnAfterLoad(0);
        GetPhysicsSDK()->setParameter(physkit::kParamSleepLinearVelocitySq, 0.0f);
        GetPhysicsSDK()->setParameter(physkit::kParamSleepAngularVelocitySq, 0.0f);

        GameObject* floor = MakeObject(Vector3f(0.0f, -0.5f, 0.0f));
        auto* floorBox = Make<BoxCollider>(ClassIDs::BoxCollider);
        floorBox->Reset();
        floorBox->SetSize(Vector3f(2.0f * kGridSide, 1.0f, 2.0f * kGridSide));
        floor->AddComponentInternal(floorBox);
        for (int i = 0; i < kBoxes; ++i)
        {
            // Centred on the floor: the outermost boxes stand a half box inside its edge.
            const float x = 2.0f * static_cast<float>(i % kGridSide) - static_cast<float>(kGridSide - 1);
            const float z = 2.0f * static_cast<float>(i / kGridSide) - static_cast<float>(kGridSide - 1);
            GameObject* box = MakeObject(Vector3f(x, 0.5f, z));
            auto* body = Make<Rigidbody>(ClassIDs::Rigidbody);
            body->Reset();
            box->AddComponentInternal(body);
            auto* collider = Make<BoxCollider>(ClassIDs::BoxCollider);
            collider->Reset();
            box->AddComponentInternal(collider);
            box->AddComponentInternal(Make<StayListener>(ClassIDs::MeshFilter));
            box->UpdateEventMask();
        }
        // Settled: every box rests on the floor and reports continued contact.
        for (int i = 0; i < 50; ++i)
            manager->FixedUpdate();
    }
};

ContactScene& Scene()
{
    static ContactScene scene;
    return scene;
}

void EngineFixedStep(benchmark::State& state)
{
    ContactScene& scene = Scene();
    gStayMessages = 0;
    for (auto _ : state)
        scene.manager->FixedUpdate();
    const double stayPerStep = static_cast<double>(gStayMessages) / static_cast<double>(state.iterations());
    state.counters["stay_per_step"] = stayPerStep;
    // The ratio is per resting box: a scene where some have fallen off measures fewer contacts than it says.
    if (stayPerStep != kBoxes)
        state.SkipWithError("not every box reports continued contact with the floor in every step");
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void KitStepAlone(benchmark::State& state)
{
    ContactScene& scene = Scene();
    scene.manager->RemoveContactNotifications();
    physkit::Scene& kitScene = *GetPhysicsScene();
    for (auto _ : state)
    {
        kitScene.simulate(kFixedStep);
        kitScene.flushStream();
        kitScene.fetchResults(true);
    }
    scene.manager->InstallContactNotifications();
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

BENCHMARK(EngineFixedStep)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(KitStepAlone)->Unit(benchmark::kMillisecond)->MinTime(0.5);
} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, [](const bench::SummaryReporter& results) {
        bench::PrintTimeRatioRow(results, "physics", "1000 resting boxes wanting stay: engine fixed step vs kit step",
                                 "EngineFixedStep", "KitStepAlone", "ns/box-step");
    });
}
