// SkinningBench: the frame's skinning pass (SkinnedMeshRenderer::UpdateAllSkinning, as the player runs it before
// the cameras) over 64 visible renderers of 2,000 vertices with normals and tangents, 16 bones and two active
// blend shapes, at 1, 2 and 4 bones per vertex, against a plain per-vertex loop of the same maths over the same
// data on one thread. The pass runs with the job scheduler's workers (as in the player) and without them.
#include "bench/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/JobScheduler.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/VertexKernels.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/AddComponent.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/tests/RenderClassesTestSupport.h"

namespace
{
// The benchmarks share one scene, built on first use, and skin all its meshes once per iteration.
// FramePass times the engine's own pass, with or without the job scheduler; PlainLoop reads the
// same meshes, bones and shape weights and does the maths vertex by vertex into its own buffer.
// Both report vertices per second, which PrintRows looks up by benchmark name and sets against
// each other for each bone count. The bone count and the job scheduler are shared state: each
// FramePass run sets the first for itself and puts the second back when it ends.
constexpr int kRendererCount = 64;
constexpr int kVertexCount = 2000;
constexpr int kBoneCount = 16;
constexpr int kShapeCount = 2;
constexpr float kShapeWeights[kShapeCount] = {30.0f, 60.0f};
// 64 x 2,000 = 128,000 vertices, the items of one iteration in every benchmark here.
constexpr int64_t kVerticesPerFrame = int64_t(kRendererCount) * kVertexCount;

// The scene: one mesh per renderer (each renderer skins its own), shared bones, everything visible.
struct Scene
{
    std::unique_ptr<RecordingGfxDevice> device;
    // These three lists hold plain pointers to engine objects; nothing in this struct deletes
    // them.
    std::vector<Mesh*> meshes;
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
    // The count last given to the renderers. Zero means none yet, so the first request is applied.
    int bonesPerVertex = 0;

    Scene()
    {
        StartRenderClassesWithMaterials();
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        device = std::make_unique<RecordingGfxDevice>(capabilities);
        SetMainGfxDevice(device.get());
        // FramePass expects to find a scheduler in place, and destroys and recreates it for the
        // runs without workers.
        CreateJobScheduler();
        for (int b = 0; b < kBoneCount; ++b)
        {
            Transform* bone = CreateGameObjectWithComponents("Bone", {"Transform"})->FindTransform();
            // Each bone gets its own offset and rotation, so blending several bones gives a
            // different matrix from taking one.
            bone->SetLocalPosition(Vector3f(0.1f * b, 0.05f * b, 0));
            bone->SetLocalRotation(EulerToQuaternion(Vector3f(0.02f * b, 0.03f * b, 0.01f * b)));
            bones.push_back(bone);
        }
        SkinnedMeshRenderer::BoneArray boneArray;
        for (Transform* bone : bones)
            boneArray.push_back(PPtr<Transform>(bone));
        for (int r = 0; r < kRendererCount; ++r)
        {
            Mesh* mesh = NewMesh(r);
            meshes.push_back(mesh);
            GameObject* gameObject = CreateGameObjectWithComponents("Skinned", {"Transform", "SkinnedMeshRenderer"});
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer));
            renderer->SetMesh(PPtr<Mesh>(mesh));
            renderer->SetBones(boneArray);
            for (int s = 0; s < kShapeCount; ++s)
                renderer->SetBlendShapeWeight(static_cast<uint32_t>(s), kShapeWeights[s]);
            // No camera culls this scene, so the renderers are told directly that they are
            // visible.
            renderer->BecameVisible();
            renderers.push_back(renderer);
        }
    }
    ~Scene()
    {
        // The render classes are stopped while the scheduler and the device still exist. The
        // device itself is freed after this body, when the members are destroyed, so the global
        // pointer to it is cleared first.
        StopRenderClassesWithMaterials();
        DestroyJobScheduler();
        SetMainGfxDevice(nullptr);
    }

    // Builds a mesh with a position, normal, tangent, four bone influences and two shape deltas
    // for every vertex. The seed shifts the positions and normals slightly, so the meshes differ
    // in data but not in size.
    static Mesh* NewMesh(int seed)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
        std::vector<Vector4f> tangents(kVertexCount);
        std::vector<int32_t> triangles;
        for (int v = 0; v < kVertexCount; ++v)
        {
            const float t = 0.001f * static_cast<float>(v + seed);
            positions[v] = Vector3f(t, 2.0f * t - 1.0f, 0.5f - t);
            normals[v] = Normalize(Vector3f(0.3f, 1.0f, t));
            tangents[v] = Vector4f(1.0f, 0.0f, -0.3f, v % 2 == 0 ? 1.0f : -1.0f);
        }
        // The last triangle starts at vertex 1995, giving 666 in all. Vertices 1998 and 1999
        // belong to no triangle but still have skin weights.
        for (int v = 0; v + 2 < kVertexCount; v += 3)
            triangles.insert(triangles.end(), {v, v + 1, v + 2});
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetTangents(tangents.data(), tangents.size());
        mesh->SetTriangles(triangles.data(), triangles.size(), 0);
        mesh->m_Skin.resize(kVertexCount);
        for (int v = 0; v < kVertexCount; ++v)
        {
            BoneInfluence& influence = mesh->m_Skin[static_cast<size_t>(v)];
            // The weights sum to 1 and run from largest to smallest, so a lower bone count keeps
            // the strongest influences.
            const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = weights[k];
                // Steps of 5 modulo 16 give four different bones to each vertex: vertex 0 uses 0,
                // 5, 10 and 15, vertex 15 uses 15, 4, 9 and 14.
                influence.boneIndex[k] = (v + 5 * k) % kBoneCount;
            }
        }
        // One matrix per bone; PlainLoop indexes this array and the bone list with the same
        // number.
        mesh->m_BindPose.assign(kBoneCount, Matrix4x4f());
        // Each shape moves every vertex, with normal and tangent deltas.
        for (int s = 0; s < kShapeCount; ++s)
        {
            // The records of both shapes lie in one array, and each shape names its range: shape 0
            // starts at 0, shape 1 at 2,000. The records pushed below must keep that order.
            mesh->m_Shapes.shapes.push_back({static_cast<uint32_t>(s * kVertexCount), kVertexCount, true, true});
            for (int v = 0; v < kVertexCount; ++v)
            {
                BlendShapeVertex record;
                record.vertex = Vector3f(0.01f * (s + 1), 0.0f, 0.02f);
                record.normal = Vector3f(0.0f, 0.01f, 0.0f);
                record.tangent = Vector3f(0.0f, 0.0f, 0.01f * (s + 1));
                record.index = static_cast<uint32_t>(v);
                mesh->m_Shapes.vertices.push_back(record);
            }
            MeshBlendShapeChannel channel;
            channel.name = s == 0 ? "smile" : "blink";
            // Each channel has a single frame, whose index picks the shape. The full weight pushed
            // below sits at the same index, so a weight of 30 out of 100 applies 0.3 of the
            // deltas.
            channel.frameIndex = s;
            channel.frameCount = 1;
            mesh->m_Shapes.channels.push_back(channel);
            mesh->m_Shapes.fullWeights.push_back(100.0f);
        }
        return mesh;
    }

    void SetBonesPerVertex(int count)
    {
        // The benchmark library may call a benchmark function several times while it settles on an
        // iteration count; the renderers are touched only when the count really changes.
        if (bonesPerVertex == count)
            return;
        bonesPerVertex = count;
        for (SkinnedMeshRenderer* renderer : renderers)
            renderer->SetQuality(count);
    }
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// The frame's pass as the player runs it; the recording device's call log is emptied each frame.
void FramePass(benchmark::State& state, bool workers, int bonesPerVertex)
{
    // The scene is fetched and its bone count set before the timed loop, so neither building it
    // nor changing the quality counts as skinning time.
    Scene& scene = GetScene();
    scene.SetBonesPerVertex(bonesPerVertex);
    if (!workers)
        DestroyJobScheduler();
    // Starts the count from zero, because the check after the loop expects exactly 64 skinned
    // meshes for each iteration of this run.
    scene.device->GetFrameStats().ResetCounters();
    for (auto _ : state)
    {
        SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
        scene.device->ClearCalls();
    }
    // The scheduler comes back before the function ends; otherwise a later run with workers would
    // have none.
    if (!workers)
        CreateJobScheduler();
    // Every renderer of every frame went to the device's CPU skinning, or the figures mean nothing.
    if (scene.device->GetFrameStats().cpuSkinnedMeshes != state.iterations() * kRendererCount)
        state.SkipWithError("not every renderer was skinned");
    state.SetItemsProcessed(state.iterations() * kVerticesPerFrame);
}

// Adds a weighted delta to three floats in a byte stream. The copies through memcpy avoid reading
// the bytes through a pointer of another type. For a tangent this leaves the fourth float alone.
void AddScaled(uint8_t* at, const Vector3f& delta, float weight)
{
    Vector3f value;
    std::memcpy(&value, at, sizeof(value));
    value = value + delta * weight;
    std::memcpy(at, &value, sizeof(value));
}

// The same work written as one loop per renderer: skin matrices from the bones, the two shapes added to a copy of
// the stream, then every vertex's blended matrix applied to its position, normal and tangent.
void PlainLoop(benchmark::State& state, int bonesPerVertex)
{
    Scene& scene = GetScene();
    // 12 + 12 + 16 bytes, with the parts at offsets 0, 12 and 24 and the tangent's w at 36. The
    // mesh's stream 0 must have this same layout, as it is copied whole.
    constexpr size_t kStride = 40;   // position, normal, tangent
    // Both buffers are made once and reused for every mesh, which keeps allocation out of the
    // timed loop.
    std::vector<uint8_t> blended(kVertexCount * kStride);
    std::vector<uint8_t> output(kVertexCount * kStride);
    std::vector<Matrix4x4f> skin(kBoneCount);
    for (auto _ : state)
    {
        for (Mesh* mesh : scene.meshes)
        {
            // The skin matrices are worked out once per mesh, as each renderer has its own mesh,
            // even though the bones are shared.
            for (int b = 0; b < kBoneCount; ++b)
                MultiplyMatrix4x4(scene.bones[b]->GetLocalToWorldMatrix(), mesh->m_BindPose[b], skin[b]);
            const VertexData& data = mesh->GetVertexData();
            // A fresh copy for each mesh, because the shapes are added in place; without it the
            // deltas would pile up from frame to frame.
            std::memcpy(blended.data(), data.GetDataPointer() + data.GetStream(0).offset, blended.size());
            for (int s = 0; s < kShapeCount; ++s)
            {
                // 30 / 100 = 0.3 for the first shape and 60 / 100 = 0.6 for the second. Together
                // they move a vertex by 0.01 x 0.3 + 0.02 x 0.6 = 0.015 in x.
                const float weight = kShapeWeights[s] / mesh->m_Shapes.fullWeights[s];
                const MeshBlendShape& shape = mesh->m_Shapes.shapes[s];
                for (uint32_t i = 0; i < shape.vertexCount; ++i)
                {
                    const BlendShapeVertex& record = mesh->m_Shapes.vertices[shape.firstVertex + i];
                    uint8_t* vertex = blended.data() + record.index * kStride;
                    AddScaled(vertex, record.vertex, weight);
                    AddScaled(vertex + 12, record.normal, weight);
                    AddScaled(vertex + 24, record.tangent, weight);
                }
            }
            for (int v = 0; v < kVertexCount; ++v)
            {
                const BoneInfluence& influence = mesh->m_Skin[static_cast<size_t>(v)];
                Matrix4x4f m;
                // With one bone its matrix is taken whole, as if its weight of 0.4 were 1.
                if (bonesPerVertex == 1)
                    m = skin[influence.boneIndex[0]];
                else
                {
                    // Two bones: the first two weights renormalised to sum 1.
                    const float scale =
                        bonesPerVertex == 2 ? 1.0f / (influence.weight[0] + influence.weight[1]) : 1.0f;
                    // The blend below adds to the matrix, so it has to start from zeros. For two
                    // bones the scale is 1 / 0.7, which turns 0.4 and 0.3 into about 0.57 and
                    // 0.43; the four weights already sum to 1.
                    for (float& value : m.m_Data)
                        value = 0.0f;
                    for (int k = 0; k < bonesPerVertex; ++k)
                        for (int e = 0; e < 16; ++e)
                            m.m_Data[e] += influence.weight[k] * scale * skin[influence.boneIndex[k]].m_Data[e];
                }
                const uint8_t* in = blended.data() + v * kStride;
                uint8_t* out = output.data() + v * kStride;
                Vector3f p, n, t;
                std::memcpy(&p, in, 12);
                std::memcpy(&n, in + 12, 12);
                std::memcpy(&t, in + 24, 12);
                // The position is transformed as a point; the normal and tangent are directions,
                // which must not pick up the bones' translation.
                p = m.MultiplyPoint3(p);
                n = m.MultiplyVector3(n);
                t = m.MultiplyVector3(t);
                std::memcpy(out, &p, 12);
                std::memcpy(out + 12, &n, 12);
                std::memcpy(out + 24, &t, 12);
                // The tangent's w holds only a sign, so it is copied across unchanged.
                std::memcpy(out + 36, in + 36, 4);
            }
            // The next mesh overwrites this buffer, so each mesh's result is marked as used;
            // otherwise the compiler could drop the work.
            benchmark::DoNotOptimize(output.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerticesPerFrame);
}

void PrintRows(const bench::SummaryReporter& results)
{
    for (int bones : {1, 2, 4})
    {
        const std::string suffix = std::to_string(bones);
        // These names are put together from a prefix and the bone count, and must match those
        // given in SKINNING_BENCHMARKS.
        const double workers = results.ItemsPerSecond("FramePassWorkers" + suffix);
        const double mainThread = results.ItemsPerSecond("FramePassMainThread" + suffix);
        const double plain = results.ItemsPerSecond("PlainLoop" + suffix);
        const std::string area = "skinning frame pass, " + std::to_string(bones) + " bone(s)/vertex";
        bench::PrintSummaryRow(area, "pass with job workers / plain loop (vertices per second)", workers, plain,
                               bench::FormatDetail("%.1f vs %.1f Mvertices/s", workers / 1e6, plain / 1e6));
        bench::PrintSummaryRow(area, "pass on the main thread / plain loop (vertices per second)", mainThread,
                               plain, bench::FormatDetail("%.1f vs %.1f Mvertices/s", mainThread / 1e6, plain / 1e6));
    }
}
} // namespace

// Names end in the bones per vertex; the summary looks them up so.
#define SKINNING_BENCHMARKS(bones)                                                                              \
    BENCHMARK_CAPTURE(FramePass, workers##bones, true, bones)                                                   \
        ->Name("FramePassWorkers" #bones)                                                                       \
        ->UseRealTime()                                                                                         \
        ->Unit(benchmark::kMillisecond);                                                                        \
    BENCHMARK_CAPTURE(FramePass, main##bones, false, bones)                                                     \
        ->Name("FramePassMainThread" #bones)                                                                    \
        ->UseRealTime()                                                                                         \
        ->Unit(benchmark::kMillisecond);                                                                        \
    BENCHMARK_CAPTURE(PlainLoop, plain##bones, bones)->Name("PlainLoop" #bones)->UseRealTime()->Unit(benchmark::kMillisecond)
// Each line registers three benchmarks, and its number must also be in the list that PrintRows
// walks. The argument has to be a plain literal, since the macro pastes it into names. They use
// real time because the calling thread's CPU time would leave out the work done by the job
// workers.
SKINNING_BENCHMARKS(1);
SKINNING_BENCHMARKS(2);
SKINNING_BENCHMARKS(4);

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, &PrintRows);
}
