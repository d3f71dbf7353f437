// VertexKernelsBench: the SSE2 and scalar vertex transform and skinning kernels against a plain per-vertex loop.
#include "bench/BenchSummary.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/VertexKernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kVertexCount = 4096;

// Source: position, normal, uv (8 bytes): 32 bytes per vertex.
constexpr size_t kSourceStride = 32;
// The plain loop writes 12 bytes of position, 12 of normal and 8 of uv for each vertex.
constexpr size_t kOutputStride = 32;

// Input and output shared by the kernels and the plain loops, so both sides of a ratio work on the
// same vertices, matrices and influences. All of them write to the one output buffer, each run
// overwriting the last.
struct BenchData
{
    std::vector<uint8_t> source;
    std::vector<uint8_t> output;
    std::vector<uint8_t> skinSource;  // position, normal
    std::vector<BoneInfluence4> influences;
    Matrix4x4f matrix;
    Matrix4x4f bones[32];

    // The output has 40 bytes per vertex, more than the 32 the plain transform loop writes and the
    // 24 of the plain skinning loop.
    BenchData() : source(kVertexCount * kSourceStride), output(kVertexCount * 40), skinSource(kVertexCount * 24)
    {
        // Fills every float of the source with a repeating ramp of 97 values, from -12.0 (i = 0)
        // to 12.0 (i = 96). The normals are therefore not unit length.
        for (size_t i = 0; i < source.size() / 4; ++i)
        {
            const float value = float(i % 97) * 0.25f - 12.0f;
            std::memcpy(source.data() + i * 4, &value, 4);
        }
        // Packs the first 24 bytes of each 32-byte vertex and leaves out the uv, so the source has
        // to be filled first.
        for (size_t v = 0; v < kVertexCount; ++v)
            std::memcpy(skinSource.data() + v * 24, source.data() + v * kSourceStride, 24);
        matrix.SetTRS({1, 2, 3}, EulerToQuaternion({0.1f, 0.2f, 0.3f}), {1, 2, 1});
        for (int b = 0; b < 32; ++b)
            bones[b].SetTRS({float(b), 0, 0}, EulerToQuaternion({0.1f * b, 0.2f, 0}), {1, 1, 1});
        influences.resize(kVertexCount);
        // The weights add up to 1. The offsets 0, 5, 9 and 17 give every vertex four different
        // bones, and the remainder keeps them within the 32 matrices: vertex 30 uses bones 30, 3,
        // 7 and 15.
        for (size_t v = 0; v < kVertexCount; ++v)
            influences[v] = {{0.4f, 0.3f, 0.2f, 0.1f},
                             {int32_t(v % 32), int32_t((v + 5) % 32), int32_t((v + 9) % 32), int32_t((v + 17) % 32)}};
    }
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

// Group 1 (normal) with an 8-byte copy block.
constexpr int kTransformEntry = 1 * 6 + 2;

void TransformKernel(benchmark::State& state, VertexKernelPath path)
{
    BenchData& d = Data();
    const TransformVertexKernel kernel = GetVertexKernels(path).transform[kTransformEntry];
    for (auto _ : state)
    {
        // The first two pointers bound the source vertices. The third points at the first vertex's
        // uv, 24 bytes in, which is the same 8-byte block the plain loop copies.
        kernel(d.source.data(), d.source.data() + kVertexCount * kSourceStride, d.source.data() + 24, d.matrix,
               d.output.data(), kSourceStride, nullptr);
        // Makes the compiler treat the output as read, so the writes of an iteration cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

void TransformPlainLoop(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state)
    {
        for (size_t v = 0; v < kVertexCount; ++v)
        {
            const uint8_t* in = d.source.data() + v * kSourceStride;
            uint8_t* out = d.output.data() + v * kOutputStride;
            Vector3f p, n;
            std::memcpy(&p, in, 12);
            std::memcpy(&n, in + 12, 12);
            // The position and the normal go through different multiplications, and the normal is
            // not normalized afterwards.
            const Vector3f tp = d.matrix.MultiplyPoint3(p);
            const Vector3f tn = d.matrix.MultiplyVector3(n);
            std::memcpy(out, &tp, 12);
            std::memcpy(out + 12, &tn, 12);
            std::memcpy(out + 24, in + 24, 8);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

void SkinKernel(benchmark::State& state, VertexKernelPath path)
{
    BenchData& d = Data();
    const SkinVerticesKernel kernel = GetVertexKernels(path).skin[2][kSkinKernelPositionNormal];
    for (auto _ : state)
    {
        // No stride is passed here. The source is packed at 24 bytes per vertex, with one
        // BoneInfluence4 for each.
        kernel(d.bones, d.skinSource.data(), d.skinSource.data() + kVertexCount * 24, d.influences.data(),
               d.output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

// Blends the four bone matrices into one, element by element, and then transforms position and
// normal with the blend, so the blending is paid for once per vertex.
void SkinPlainLoop(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state)
    {
        for (size_t v = 0; v < kVertexCount; ++v)
        {
            const BoneInfluence4& influence = d.influences[v];
            Matrix4x4f blend;
            for (int e = 0; e < 16; ++e)
            {
                float sum = 0.0f;
                // Vertex 0 takes 0.4 of bone 0, 0.3 of bone 5, 0.2 of bone 9 and 0.1 of bone 17.
                // As bone b is moved by b along x, the blended x translation is 0 + 1.5 + 1.8 +
                // 1.7 = 5.
                for (int b = 0; b < 4; ++b)
                    sum += influence.weight[b] * d.bones[influence.boneIndex[b]][e];
                blend[e] = sum;
            }
            Vector3f p, n;
            std::memcpy(&p, d.skinSource.data() + v * 24, 12);
            std::memcpy(&n, d.skinSource.data() + v * 24 + 12, 12);
            const Vector3f tp = blend.MultiplyPoint3(p);
            const Vector3f tn = blend.MultiplyVector3(n);
            std::memcpy(d.output.data() + v * 24, &tp, 12);
            std::memcpy(d.output.data() + v * 24 + 12, &tn, 12);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertexCount);
}

// The SSE2 and scalar rows of a pair divide by the same plain loop, so their ratios can be
// compared directly.
void PrintKernelRows(const bench::SummaryReporter& results)
{
    const char* comparison = "kernel / plain loop (time per vertex)";
    bench::PrintTimeRatioRow(results, "vertex transform (SSE2)", comparison, "TransformKernelSSE2",
                             "TransformPlainLoop", "ns/vertex");
    bench::PrintTimeRatioRow(results, "vertex transform (scalar)", comparison, "TransformKernelScalar",
                             "TransformPlainLoop", "ns/vertex");
    bench::PrintTimeRatioRow(results, "skinning (SSE2)", comparison, "SkinKernelSSE2", "SkinPlainLoop", "ns/vertex");
    bench::PrintTimeRatioRow(results, "skinning (scalar)", comparison, "SkinKernelScalar", "SkinPlainLoop",
                             "ns/vertex");
}
}

// A captured benchmark would otherwise be named "TransformKernel/SSE2". The explicit names are the
// ones PrintKernelRows looks up, so the two must change together.
BENCHMARK_CAPTURE(TransformKernel, SSE2, VertexKernelPath::kSSE2)->Name("TransformKernelSSE2");
BENCHMARK_CAPTURE(TransformKernel, Scalar, VertexKernelPath::kScalar)->Name("TransformKernelScalar");
BENCHMARK(TransformPlainLoop);
BENCHMARK_CAPTURE(SkinKernel, SSE2, VertexKernelPath::kSSE2)->Name("SkinKernelSSE2");
BENCHMARK_CAPTURE(SkinKernel, Scalar, VertexKernelPath::kScalar)->Name("SkinKernelScalar");
BENCHMARK(SkinPlainLoop);

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintKernelRows);
}
