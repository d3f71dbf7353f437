// RenderLoopBench: one camera over 10,000 mesh renderers, per visible object: the camera's cull of the culling
// scene beside a plain loop testing the same bounds against the same planes, then the render loop's list
// building, the forward order's sort and the whole forward draw (building, sorting and submission to a device
// whose draws do nothing); and, from a second camera that sees every renderer, the check for destroyed renderers
// that follows each camera callback.
#include "bench/BenchSummary.h"
#include "core/Intersection.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/CullingScene.h"
#include "render/MeshFilter.h"
#include "render/MeshRenderer.h"
#include "render/RenderLoop.h"
#include "render/tests/RenderClassesTestSupport.h"
#include "shaders/ShaderRunTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kRenderers = 10000;
constexpr int kGridSide = 100;
constexpr int kMaterials = 8;

// The recording device with its transcript emptied after every frame: the draws do nothing, and the list of
// calls stays the size of one frame. The transcript keeps names only and the per-object batch calls are not
// written down (the transcript's text would outweigh the loop): the merge into the batch buffer still runs as on
// a real device.
class NullDrawDevice : public RecordingGfxDevice
{
public:
    explicit NullDrawDevice(const RecordingGfxCapabilities& capabilities) : RecordingGfxDevice(capabilities) {}
    DynamicVBO* GetDynamicVBO() override { return &dynamic; }
    bool DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t byteOffset, uint32_t indexCount) override
    {
        return GfxThreadableDevice::DynamicBatchAddTransformedMesh(matrix, vertices, firstVertex, vertexCount, indices,
                                                                   byteOffset, indexCount);
    }
    MemoryDynamicVBO dynamic;
};

// 10,000 renderers on a 100 x 100 grid in the z = 0 plane, one quad mesh, eight one-pass materials (every
// eighth renderer transparent), and a camera looking at the grid's middle so that about half of it is in view.
class Scene
{
public:
    Scene()
    {
        InitGraphicsCapsDefaults(GetGraphicsCaps());
        StartRenderClassesWithMaterials();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
        capabilities.namesOnly = true;
        device = std::make_unique<NullDrawDevice>(capabilities);
        SetMainGfxDevice(device.get());
        Shadekiln::InitializeRunTime();
        if (GetCameraRegistryPtr() == nullptr)
            CreateCameraRegistry();

        Mesh* quad = NewQuad();
        std::vector<Material*> materials;
        for (int i = 0; i < kMaterials; ++i)
            materials.push_back(NewMaterial(i == kMaterials - 1 ? 3000 : 2000));
        for (int i = 0; i < kRenderers; ++i)
        {
            GameObject* object = CreateGameObjectWithComponents("Drawn", {"Transform", "MeshFilter", "MeshRenderer"});
            object->FindTransform()->SetLocalPosition(
                Vector3f(static_cast<float>(i % kGridSide) * 2.0f, static_cast<float>(i / kGridSide) * 2.0f, 0.0f));
            static_cast<MeshFilter*>(object->FindComponentOfExactClass(ClassIDs::MeshFilter))
                ->SetSharedMesh(PPtr<Mesh>(quad->GetInstanceID()));
            auto* renderer = static_cast<MeshRenderer*>(object->FindComponentOfExactClass(ClassIDs::MeshRenderer));
            renderer->StoreMaterialSlot(PPtr<Material>(materials[static_cast<size_t>(i % kMaterials)]->GetInstanceID()),
                                        0);
        }
        Renderer::FlushPendingSceneRegistrations();

        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(100.0f, 100.0f, -80.0f));
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetCullingMask(0xFFFFFFFFu);
        camera->SetFar(200.0f);
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));

        // Far enough back to see the whole grid.
        GameObject* wideEye = CreateGameObjectWithComponents("WideEye", {"Transform", "Camera"});
        wideEye->FindTransform()->SetLocalPosition(Vector3f(100.0f, 100.0f, -400.0f));
        wideCamera = static_cast<Camera*>(wideEye->FindComponentOfExactClass(ClassIDs::Camera));
        wideCamera->SetCullingMask(0xFFFFFFFFu);
        wideCamera->SetFar(1000.0f);
    }

    // The camera's cull; its results stay until Finish.
    const CullResults& Cull()
    {
        results = std::make_unique<CullResults>();
        CullCameraForRender(*camera, *results);
        return *results;
    }
    // The wide camera's cull; its results stay until FinishWide.
    CullResults& CullWide()
    {
        wideResults = std::make_unique<CullResults>();
        CullCameraForRender(*wideCamera, *wideResults);
        return *wideResults;
    }
    void Finish()
    {
        results.reset();
        FinishCameraRender(*camera);
        device->ClearCalls();
    }
    void FinishWide()
    {
        wideResults.reset();
        FinishCameraRender(*wideCamera);
    }

    NullDrawDevice& Device() { return *device; }
    Camera& GetCamera() { return *camera; }

private:
    static Mesh* NewQuad()
    {
        auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        const Vector3f positions[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        mesh->SetVertices(positions, 4);
        const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(triangles, 6, 0);
        return mesh;
    }
    static Material* NewMaterial(int32_t queue)
    {
        auto* shader = static_cast<Shader*>(
            Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScriptText("Shader \"Bench/Flat\" { Properties { _Color (\"Colour\", Color) = (1, 1, 1, 1) } "
                              "SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Vector 0 [_Color] "
                              "\"!!GLES\nvoid main() {}\n\" } } } } }",
                              false);
        Material* material = Material::CreateWithShader(shader, 0);
        material->SetCustomRenderQueue(queue);
        return material;
    }

    std::unique_ptr<NullDrawDevice> device;
    Camera* camera = nullptr;
    Camera* wideCamera = nullptr;
    std::unique_ptr<CullResults> results;
    std::unique_ptr<CullResults> wideResults;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

int64_t VisibleCount()
{
    Scene& scene = GetScene();
    const int64_t visible = static_cast<int64_t>(scene.Cull().visibleNodes.Size());
    scene.Finish();
    return visible;
}

// The same world bounds the cull tests, against the same planes, in a plain loop keeping the visible indices.
class PlainPlaneLoop
{
public:
    explicit PlainPlaneLoop(const CullResults& cull)
    {
        const CullingParameters& parameters = cull.parameters;
        for (const RendererCullList& list : parameters.lists)
            bounds.insert(bounds.end(), list.bounds, list.bounds + list.count);
        planes.assign(parameters.planes, parameters.planes + parameters.planeCount);
        kept.resize(bounds.size());
    }

    int32_t Run()
    {
        // Locals, so that the stores of kept indices leave the loop's bounds and planes in registers.
        const AABB* box = bounds.data();
        const size_t boxCount = bounds.size();
        const Plane* plane = planes.data();
        const int32_t planeCount = static_cast<int32_t>(planes.size());
        int32_t* out = kept.data();
        int32_t count = 0;
        for (size_t i = 0; i < boxCount; ++i)
        {
            const Vector3f& c = box[i].m_Center;
            const Vector3f& e = box[i].m_Extent;
            bool inside = true;
            for (int32_t p = 0; p < planeCount && inside; ++p)
            {
                const Vector3f& n = plane[p].normal;
                const float distance = n.x * c.x + n.y * c.y + n.z * c.z + plane[p].distance;
                const float radius = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
                inside = distance + radius >= 0.0f;
            }
            if (inside)
                out[count++] = static_cast<int32_t>(i);
        }
        benchmark::DoNotOptimize(out);
        return count;
    }

private:
    std::vector<AABB> bounds;
    std::vector<Plane> planes;
    std::vector<int32_t> kept;
};

// The camera's cull and its finish, alone: dirty bounds, parameters, the plane, layer and LOD tests, and the
// visible nodes' records.
void BM_CameraCull(benchmark::State& state)
{
    Scene& scene = GetScene();
    const int64_t visible = VisibleCount();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.Cull().visibleNodes.Size());
        scene.Finish();
    }
    state.SetItemsProcessed(state.iterations() * visible);
}
BENCHMARK(BM_CameraCull)->Unit(benchmark::kMicrosecond);

// The plain loop alone. Run back to back over the same bounds, it reads faster than in turns with the cull.
void BM_PlainPlaneLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    PlainPlaneLoop plain(scene.Cull());
    scene.Finish();
    const int64_t visible = VisibleCount();
    for (auto _ : state)
        if (plain.Run() != visible)
            state.SkipWithError("the plain loop sees another set than the cull");
    state.SetItemsProcessed(state.iterations() * visible);
}
BENCHMARK(BM_PlainPlaneLoop)->Unit(benchmark::kMicrosecond);

// The camera's cull (dirty bounds, parameters, the plane, layer and LOD tests, the visible nodes' records, and
// the camera's finish) against the plain loop, in turns: each iteration times a turn of each on this thread's
// clock, so that a host that slows down for a while slows both sides of the ratio alike. A turn is several
// culls, so that the switch between the two sides counts for little.
constexpr int kCullsPerTurn = 32;

void CullAndPlainLoopInTurns(benchmark::State& state)
{
    Scene& scene = GetScene();
    PlainPlaneLoop plain(scene.Cull());
    scene.Finish();
    const int64_t visible = VisibleCount();
    double cullSeconds = 0.0;
    double plainSeconds = 0.0;
    for (auto _ : state)
    {
        double start = bench::ThreadSeconds();
        for (int turn = 0; turn < kCullsPerTurn; ++turn)
        {
            benchmark::DoNotOptimize(scene.Cull().visibleNodes.Size());
            scene.Finish();
        }
        cullSeconds += bench::ThreadSeconds() - start;
        start = bench::ThreadSeconds();
        for (int turn = 0; turn < kCullsPerTurn; ++turn)
            if (plain.Run() != visible)
                state.SkipWithError("the plain loop sees another set than the cull");
        plainSeconds += bench::ThreadSeconds() - start;
    }
    const double objects = static_cast<double>(state.iterations()) * kCullsPerTurn * static_cast<double>(visible);
    state.counters["cull_ns_per_object"] = objects > 0.0 ? cullSeconds * 1e9 / objects : 0.0;
    state.counters["plain_ns_per_object"] = objects > 0.0 ? plainSeconds * 1e9 / objects : 0.0;
    state.counters["visible"] = static_cast<double>(visible);
}
BENCHMARK(CullAndPlainLoopInTurns)->Unit(benchmark::kMicrosecond);

// Visible nodes into the opaque and transparent record lists.
void BM_BuildLists(benchmark::State& state)
{
    Scene& scene = GetScene();
    const CullResults& cull = scene.Cull();
    RenderLoop& loop = scene.GetCamera().GetRenderLoop();
    for (auto _ : state)
    {
        loop.Prepare(false);
        loop.BuildLists(cull);
        benchmark::DoNotOptimize(loop.GetOpaqueList().Size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cull.visibleNodes.Size()));
    scene.Finish();
}
BENCHMARK(BM_BuildLists)->Unit(benchmark::kMicrosecond);

// The forward opaque order over one pass entry per opaque record, from the record order each time.
void BM_SortOpaque(benchmark::State& state)
{
    Scene& scene = GetScene();
    const CullResults& cull = scene.Cull();
    RenderLoop& loop = scene.GetCamera().GetRenderLoop();
    loop.Prepare(false);
    loop.BuildLists(cull);
    const RenderObjectList& opaque = loop.GetOpaqueList();
    std::vector<PassEntry> unsorted;
    for (uint32_t i = 0; i < opaque.Size(); ++i)
        unsorted.push_back(MakePassEntry(i, kPassEntryFirstPass));
    std::vector<PassEntry> entries;
    for (auto _ : state)
    {
        entries = unsorted;
        SortPassEntries(entries.data(), entries.size(), opaque, PassEntryOrder::kForwardOpaque);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(opaque.Size()));
    scene.Finish();
}
BENCHMARK(BM_SortOpaque)->Unit(benchmark::kMicrosecond);

// The render loop's whole run on the cull: lists, both forward lists sorted and drawn (state set-up, batching,
// submission to the device).
void BM_RenderLoopRun(benchmark::State& state)
{
    Scene& scene = GetScene();
    const CullResults& cull = scene.Cull();
    RenderLoop& loop = scene.GetCamera().GetRenderLoop();
    scene.GetCamera().SetupRender(kCameraRenderSetupViewport);
    for (auto _ : state)
    {
        loop.Run(kRenderPathForward, cull);
        scene.Device().ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cull.visibleNodes.Size()));
    if (std::getenv("RENDER_LOOP_BENCH_CALLS") != nullptr)
    {
        // What one run asks of the device, by call name.
        loop.Run(kRenderPathForward, cull);
        std::map<std::string, int> counts;
        for (const std::string& call : scene.Device().Calls())
            ++counts[call.substr(0, call.find(' '))];
        for (const auto& [name, count] : counts)
            std::printf("calls %s %d\n", name.c_str(), count);
    }
    scene.Finish();
}
BENCHMARK(BM_RenderLoopRun)->Unit(benchmark::kMicrosecond);

// The check that follows each camera callback, over every renderer the wide camera's cull selected (10,000):
// with no object unregistered since the results were filled or last checked, and after an object that is none
// of them was destroyed, when every renderer is looked up by instance ID. The destruction is left out of the
// time.
void DropDestroyedCullObjectsOver(benchmark::State& state, bool destroyFirst)
{
    Scene& scene = GetScene();
    CullResults& cull = scene.CullWide();
    const int64_t visible = static_cast<int64_t>(cull.visibleNodes.Size());
    if (visible != kRenderers)
        state.SkipWithError("the wide camera does not see every renderer");
    for (auto _ : state)
    {
        if (destroyFirst)
        {
            state.PauseTiming();
            DestroyObjectWithChecks(CreateGameObjectWithComponents("Gone", {"Transform"}), true);
            state.ResumeTiming();
        }
        DropDestroyedCullObjects(cull);
        benchmark::DoNotOptimize(cull.visibleNodes[0].renderer);
    }
    for (const VisibleNode& node : cull.visibleNodes)
        if (node.renderer == nullptr)
            state.SkipWithError("the check dropped a live renderer");
    state.SetItemsProcessed(state.iterations() * visible);
    state.counters["visible"] = static_cast<double>(visible);
    scene.FinishWide();
}
void BM_DropDestroyedNothingUnregistered(benchmark::State& state)
{
    DropDestroyedCullObjectsOver(state, false);
}
BENCHMARK(BM_DropDestroyedNothingUnregistered)->Unit(benchmark::kMicrosecond);
void BM_DropDestroyedAfterAnUnregister(benchmark::State& state)
{
    DropDestroyedCullObjectsOver(state, true);
}
BENCHMARK(BM_DropDestroyedAfterAnUnregister)->Unit(benchmark::kMicrosecond);

void PrintRows(const bench::SummaryReporter& results)
{
    const double cull = results.Counter("CullAndPlainLoopInTurns", "cull_ns_per_object");
    const double plain = results.Counter("CullAndPlainLoopInTurns", "plain_ns_per_object");
    bench::PrintSummaryRow("render loop", "camera cull vs plain plane loop, in turns", cull, plain,
                           bench::FormatDetail("%.1f vs %.1f ns/visible object", cull, plain));
    bench::PrintTimeRatioRow(results, "render loop", "camera cull vs plain plane loop, each alone", "BM_CameraCull",
                             "BM_PlainPlaneLoop", "ns/visible object");
    const double build = results.NanosecondsPerItem("BM_BuildLists");
    const double sort = results.NanosecondsPerItem("BM_SortOpaque");
    const double run = results.NanosecondsPerItem("BM_RenderLoopRun");
    if (build > 0.0 && sort > 0.0 && run > 0.0)
    {
        bench::PrintSummaryNote("render loop", "list building, opaque sort",
                                bench::FormatDetail("%.1f, %.1f ns/visible object", build, sort));
        bench::PrintSummaryRow("render loop", "whole forward run vs list building", run, build,
                               bench::FormatDetail("%.1f vs %.1f ns/visible object", run, build));
    }
    // Per check of the 10,000 renderers, in microseconds: the skip is a comparison, so a ratio says nothing.
    const double skipped = results.NanosecondsPerItem("BM_DropDestroyedNothingUnregistered") * kRenderers * 1e-3;
    const double looked = results.NanosecondsPerItem("BM_DropDestroyedAfterAnUnregister") * kRenderers * 1e-3;
    if (skipped > 0.0 && looked > 0.0)
        bench::PrintSummaryNote("render loop", "destroyed-object check over 10,000 visible renderers",
                                bench::FormatDetail("nothing unregistered %.3f us, after an unregister %.1f us a check",
                                                    skipped, looked));
}
} // namespace

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintRows);
}
