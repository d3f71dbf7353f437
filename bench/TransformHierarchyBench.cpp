// TransformHierarchyBench: world-matrix updates after a root move on a deep chain, a wide fan and a wide two-level
// tree of transforms, against the same matrix products computed directly from plain local matrices; cloning a wide
// flat hierarchy (against building it) and a 4-ary tree of game objects; reparenting the lower half of a deep chain
// of game objects while keeping its world pose.
#include "bench/BenchSummary.h"
#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/CloneObject.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Object.h"
#include "object/Transform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{
constexpr int kDeepChainLength = 256;
constexpr int kWideChildCount = 1024;
constexpr int kTreeBranching = 32;  // the tree: a root, 32 children, 32 grandchildren under each
constexpr int kTreeNodeCount = 1 + kTreeBranching + kTreeBranching * kTreeBranching;
constexpr int kFlatCloneChildCount = 80000;
constexpr int kQuadTreeLevels = 7;  // 1 + 4 + ... + 4096 = 5461 game objects
constexpr int kReparentChainLength = 16000;
constexpr int kLongReparentChainLength = 50000;

struct BenchScene
{
    std::vector<Transform*> deep;   // root first, each the father of the next
    std::vector<Transform*> wide;   // root first, then its children
    std::vector<Transform*> tree;   // breadth first: root, children, then grandchildren
    std::vector<int> treeFather;    // index of each tree node's father in tree; -1 for the root
    std::vector<Matrix4x4f> deepLocals;
    std::vector<Matrix4x4f> wideLocals;
    std::vector<Matrix4x4f> treeLocals;

    BenchScene()
    {
        // The engine's start-up: objects, component lists and copies take their memory from the label allocators,
        // as in the player, not from the start-up heap.
        RecordMainThread();
        InitializeThreadTempAllocator();
        RunRegisteredInitializers();
        InitializeObjectSystem();
        RegisterAllClassCallbacks();
        InitializeClasses();
        CreateMessageHandlerTable();
        BuildMessageHandlerTable();
        InitializeClassesAfterStartup();
        for (int i = 0; i < kDeepChainLength; ++i)
            deep.push_back(MakeTransform(i == 0 ? nullptr : deep.back(), i));
        wide.push_back(MakeTransform(nullptr, 0));
        for (int i = 0; i < kWideChildCount; ++i)
            wide.push_back(MakeTransform(wide.front(), i + 1));
        tree.push_back(MakeTransform(nullptr, 0));
        treeFather.push_back(-1);
        for (int i = 0; i < kTreeBranching; ++i)
        {
            tree.push_back(MakeTransform(tree.front(), i + 1));
            treeFather.push_back(0);
        }
        for (int child = 1; child <= kTreeBranching; ++child)
        {
            for (int i = 0; i < kTreeBranching; ++i)
            {
                tree.push_back(MakeTransform(tree[child], i + 2));
                treeFather.push_back(child);
            }
        }
        for (Transform* t : deep)
            t->ComputeLocalMatrix(deepLocals.emplace_back());
        for (Transform* t : wide)
            t->ComputeLocalMatrix(wideLocals.emplace_back());
        for (Transform* t : tree)
            t->ComputeLocalMatrix(treeLocals.emplace_back());
    }

    static Transform* MakeTransform(Transform* father, int index)
    {
        auto* t = static_cast<Transform*>(Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault));
        t->Reset();
        t->SetLocalTRS({0.1f * index, 1.0f, 0.0f}, EulerToQuaternion({0.01f * index, 0.02f, 0.0f}),
                       index % 3 == 0 ? Vector3f(1, 1, 1) : Vector3f(1.01f, 1.01f, 1.01f));
        if (father != nullptr)
            t->SetParent(father, kSetParentKeepLocalValues);
        return t;
    }
};

BenchScene& Scene()
{
    static BenchScene scene;
    return scene;
}

// An active game object with a transform, under the father when there is one.
GameObject* MakeGameObject(Transform* father, int index)
{
    auto* gameObject =
        static_cast<GameObject*>(Object::CreateFromClassID(ClassIDs::GameObject, 0, 40, kCreateObjectDefault));
    auto* transform =
        static_cast<Transform*>(Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault));
    transform->Reset();
    transform->SetLocalTRS({0.1f * (index % 7), 1.0f, 0.0f}, EulerToQuaternion({0.01f * (index % 5), 0.02f, 0.0f}),
                           Vector3f(1, 1, 1));
    gameObject->AddComponentInternal(transform);
    if (father != nullptr)
        transform->SetParent(father, kSetParentKeepLocalValues);
    gameObject->Activate();
    return gameObject;
}

void DestroyHierarchy(GameObject* root)
{
    if (root != nullptr)
        DestroyObjectWithChecks(root, true);
}

GameObject* BuildFlatTree()
{
    GameObject* root = MakeGameObject(nullptr, 0);
    for (int i = 0; i < kFlatCloneChildCount; ++i)
        MakeGameObject(root->FindTransform(), i + 1);
    return root;
}

// Building the flat tree: the yardstick of cloning it.
void FlatTreeBuild(benchmark::State& state)
{
    Scene();
    for (auto _ : state)
    {
        GameObject* root = BuildFlatTree();
        state.PauseTiming();
        DestroyHierarchy(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kFlatCloneChildCount + 1));
}

void FlatTreeClone(benchmark::State& state)
{
    Scene();
    GameObject* source = BuildFlatTree();
    for (auto _ : state)
    {
        Object* clone = CloneObject(*source);
        state.PauseTiming();
        DestroyHierarchy(CastObjectToGameObject(clone));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (kFlatCloneChildCount + 1));
    DestroyHierarchy(source);
}

void QuadTreeClone(benchmark::State& state)
{
    Scene();
    std::vector<GameObject*> level{MakeGameObject(nullptr, 0)};
    GameObject* source = level.front();
    int count = 1;
    for (int depth = 1; depth < kQuadTreeLevels; ++depth)
    {
        std::vector<GameObject*> next;
        for (GameObject* father : level)
            for (int i = 0; i < 4; ++i)
                next.push_back(MakeGameObject(father->FindTransform(), count++));
        level.swap(next);
    }
    for (auto _ : state)
    {
        Object* clone = CloneObject(*source);
        state.PauseTiming();
        DestroyHierarchy(CastObjectToGameObject(clone));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    DestroyHierarchy(source);
}

// A chain of game objects; the lower half is moved under the root and back, keeping its world pose.
void DeepChainReparent(benchmark::State& state)
{
    Scene();
    const int length = static_cast<int>(state.range(0));
    std::vector<GameObject*> chain;
    for (int i = 0; i < length; ++i)
        chain.push_back(MakeGameObject(i == 0 ? nullptr : chain.back()->FindTransform(), i));
    Transform* root = chain.front()->FindTransform();
    Transform* lowerHalf = chain[length / 2]->FindTransform();
    Transform* middle = chain[length / 2 - 1]->FindTransform();
    bool underRoot = false;
    for (auto _ : state)
    {
        lowerHalf->SetParent(underRoot ? middle : root, kSetParentKeepWorldPose);
        underRoot = !underRoot;
    }
    state.SetItemsProcessed(state.iterations());
    // The chain is left to the end of the program: tearing it down is measured elsewhere.
}

// Move the root, then read the deepest world matrix: every transform of the chain is recomputed.
void DeepChainCached(benchmark::State& state)
{
    BenchScene& scene = Scene();
    float x = 0.0f;
    Matrix4x4f m;
    for (auto _ : state)
    {
        scene.deep.front()->SetLocalPosition({x += 0.001f, 0.0f, 0.0f});
        benchmark::DoNotOptimize(scene.deep.back()->ComputeLocalToWorldMatrix(m));
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kDeepChainLength);
}

// Baseline: the same products over stored local matrices, no hierarchy.
void DeepChainDirectProducts(benchmark::State& state)
{
    BenchScene& scene = Scene();
    for (auto _ : state)
    {
        Matrix4x4f m = scene.deepLocals.front();
        for (int i = 1; i < kDeepChainLength; ++i)
            MultiplyMatrix4x4(m, scene.deepLocals[i], m);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * kDeepChainLength);
}

// Move the root, then read the world matrix of every other node in order (fathers before their children).
void MoveRootAndReadAll(benchmark::State& state, const std::vector<Transform*>& nodes)
{
    float x = 0.0f;
    Matrix4x4f m;
    for (auto _ : state)
    {
        nodes.front()->SetLocalPosition({x += 0.001f, 0.0f, 0.0f});
        for (size_t i = 1; i < nodes.size(); ++i)
            benchmark::DoNotOptimize(nodes[i]->ComputeLocalToWorldMatrix(m));
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nodes.size() - 1));
}

// The root is computed once and reused through its cache by every child.
void WideFanCached(benchmark::State& state)
{
    MoveRootAndReadAll(state, Scene().wide);
}

void WideFanDirectProducts(benchmark::State& state)
{
    BenchScene& scene = Scene();
    Matrix4x4f m;
    for (auto _ : state)
    {
        for (int i = 1; i <= kWideChildCount; ++i)
        {
            MultiplyMatrix4x4(scene.wideLocals.front(), scene.wideLocals[i], m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWideChildCount);
}
void WideTreeCached(benchmark::State& state)
{
    MoveRootAndReadAll(state, Scene().tree);
}

void WideTreeDirectProducts(benchmark::State& state)
{
    BenchScene& scene = Scene();
    std::vector<Matrix4x4f> world(kTreeNodeCount);
    for (auto _ : state)
    {
        world[0] = scene.treeLocals[0];
        for (int i = 1; i < kTreeNodeCount; ++i)
            MultiplyMatrix4x4(world[scene.treeFather[i]], scene.treeLocals[i], world[i]);
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kTreeNodeCount - 1));
}

void PrintTransformRows(const bench::SummaryReporter& results)
{
    const char* comparison = "hierarchy / plain matrix products (time per node)";
    bench::PrintTimeRatioRow(results, "transforms, deep chain (256)", comparison, "DeepChainCached",
                             "DeepChainDirectProducts", "ns/node");
    bench::PrintTimeRatioRow(results, "transforms, wide fan (1x1024)", comparison, "WideFanCached",
                             "WideFanDirectProducts", "ns/node");
    bench::PrintTimeRatioRow(results, "transforms, wide tree (32x32)", comparison, "WideTreeCached",
                             "WideTreeDirectProducts", "ns/node");
    bench::PrintTimeRatioRow(results, "clone, flat tree (1x80000)", "clone / build (time per game object)",
                             "FlatTreeClone", "FlatTreeBuild", "ns/object");
}
} // namespace

// The hierarchy runs and their plain baselines are repeated, the repetitions of all of them shuffled together, and
// the medians compared: on a shared machine the load then falls on both sides alike, not on whichever ran later.
constexpr int kMatrixRepetitions = 9;

BENCHMARK(DeepChainDirectProducts)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(DeepChainCached)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(WideFanDirectProducts)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(WideFanCached)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(WideTreeDirectProducts)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(WideTreeCached)->Repetitions(kMatrixRepetitions)->DisplayAggregatesOnly(true);
BENCHMARK(FlatTreeBuild)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FlatTreeClone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QuadTreeClone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(DeepChainReparent)->Arg(kReparentChainLength)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(DeepChainReparent)->Arg(kLongReparentChainLength)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    // Repetitions are shuffled together unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of(arguments.begin() + 1, arguments.end(), [](const char* argument) {
        return std::string_view(argument).starts_with("--benchmark_enable_random_interleaving");
    });
    if (!chosen)
        arguments.insert(arguments.begin() + 1, interleave);
    arguments.push_back(nullptr);
    int count = static_cast<int>(arguments.size()) - 1;
    return bench::RunWithSummary(count, arguments.data(), PrintTransformRows);
}
