// Tests of the vertex transform, sprite and skinning kernels on both paths.
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/VertexKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Runs the transform, sprite and skinning kernels over generated vertices and compares the SSE2
// path with the scalar one byte for byte, then checks chosen values against the matrix classes.
// The kernels write to raw memory without being told its size, so most outputs are followed by
// bytes of this guard value, which must survive. Sources come from a seeded generator and matrices
// from fixed numbers, which makes a failure repeatable. The last test covers composing matrix
// arrays in place.
constexpr uint8_t kGuard = 0xCD;

// Fills the buffer with floats from -10 to 9.99 in steps of 0.01. The same seed gives the same
// bytes, and no value is a NaN or infinity, so results can be compared as bytes. The shift leaves
// 24 bits, which keeps the signed remainder from going negative. The size should be a multiple of
// 4; a shorter tail would stay zero.
std::vector<uint8_t> MakeVertexBytes(size_t count, size_t stride, uint32_t seed)
{
    std::vector<uint8_t> bytes(count * stride);
    for (size_t i = 0; i < bytes.size() / 4; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float value = float(int32_t(seed >> 8) % 2000) / 100.0f - 10.0f;
        std::memcpy(bytes.data() + i * 4, &value, 4);
    }
    return bytes;
}

// Joins translation, rotation and a scale that differs per axis, so that swapped axes or a lost
// part of the matrix change the result.
Matrix4x4f TestMatrix()
{
    Matrix4x4f m;
    m.SetTRS({1.5f, -2, 3}, EulerToQuaternion({0.3f, 1.1f, -0.7f}), {2, 0.5f, 3});
    return m;
}

// Output with guard bytes behind it; returns the bytes written and checks that the guard is intact.
std::vector<uint8_t> RunTransform(TransformVertexKernel kernel, const std::vector<uint8_t>& src, size_t stride,
                                  size_t count, size_t outStride, const Matrix4x4f& m)
{
    std::vector<uint8_t> out(count * outStride + 32, kGuard);
    // The third argument points at the bytes to copy, the last at the tangent of the first vertex.
    // The tangent is taken as the last 16 bytes of a vertex: at 48 for a stride of 64.
    kernel(src.data(), src.data() + count * stride, src.data() + 24, m, out.data(), uint32_t(stride),
           src.data() + stride - 16);
    for (size_t i = count * outStride; i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << "written past the output at " << i;
    // The guard is cut off so that callers compare only vertex data.
    out.resize(count * outStride);
    return out;
}
}

TEST(VertexKernels, EveryTransformMemberAgreesWithTheScalarPathAndTheMatrix)
{
    const VertexKernelSet& sse = GetVertexKernels(VertexKernelPath::kSSE2);
    const VertexKernelSet& scalar = GetVertexKernels(VertexKernelPath::kScalar);
    const Matrix4x4f m = TestMatrix();
    const size_t stride = 64;  // position, normal, up to 20 copied bytes at 24, tangent at 48
    const size_t count = 7;
    const std::vector<uint8_t> src = MakeVertexBytes(count, stride, 11);
    for (int entry = 0; entry < kVertexTransformKernelCount; ++entry)
    {
        SCOPED_TRACE(entry);
        // An entry number is group * 6 + copied words. Group 0 writes the position, 1 adds the
        // normal, 2 the tangent as well. Entry 9 is group 1 with 3 words: 12 + 12 + 12 = 36 bytes
        // per vertex.
        const int group = entry / 6;
        const size_t copyBytes = size_t(entry % 6) * 4;
        const size_t outStride = 12 + (group >= 1 ? 12 : 0) + copyBytes + (group == 2 ? 16 : 0);
        const std::vector<uint8_t> a = RunTransform(sse.transform[entry], src, stride, count, outStride, m);
        const std::vector<uint8_t> b = RunTransform(scalar.transform[entry], src, stride, count, outStride, m);
        // Stricter than the tolerance used below: both paths have to round alike, so a reordered
        // sum in one of them can fail here.
        EXPECT_EQ(a, b);
        // The table callers index directly must hold the same functions as the set chosen by
        // default.
        EXPECT_EQ(VertexTransformKernelTable[entry], GetVertexKernels().transform[entry]);

        for (size_t v = 0; v < count; ++v)
        {
            const uint8_t* in = src.data() + v * stride;
            const uint8_t* out = a.data() + v * outStride;
            // Here expected receives the kernel's output; the value to compare it with is
            // reference.
            Vector3f p, expected;
            std::memcpy(&p, in, 12);
            std::memcpy(&expected, out, 12);
            const Vector3f reference = m.MultiplyPoint3(p);
            EXPECT_NEAR(expected.x, reference.x, 1e-4f);
            EXPECT_NEAR(expected.z, reference.z, 1e-4f);
            size_t offset = 12;
            if (group >= 1)
            {
                Vector3f n, outN;
                std::memcpy(&n, in + 12, 12);
                std::memcpy(&outN, out + 12, 12);
                // Normals go through the matrix as directions, without the translation.
                EXPECT_NEAR(outN.y, m.MultiplyVector3(n).y, 1e-4f);
                offset += 12;
            }
            // The copied bytes follow the position, or the normal where there is one. For entries
            // that copy nothing the length is 0 and the comparison holds by itself.
            EXPECT_EQ(std::memcmp(out + offset, in + 24, copyBytes), 0);
            offset += copyBytes;
            if (group == 2)
            {
                float t[4], outT[4];
                std::memcpy(t, in + 48, 16);
                std::memcpy(outT, out + offset, 16);
                EXPECT_NEAR(outT[0], m.MultiplyVector3({t[0], t[1], t[2]}).x, 1e-4f);
                EXPECT_EQ(outT[3], t[3]);  // handedness copied
            }
        }
    }
}

TEST(VertexKernels, IdentityReproducesAndScaleDoesNotRenormalise)
{
    const size_t stride = 64;
    const std::vector<uint8_t> src = MakeVertexBytes(3, stride, 5);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Entry 17, the widest one used: 24 bytes of position and normal, 20 copied, 16 of tangent,
    // together 60. Source bytes 44 to 47 lie between the copied part and the tangent and do not
    // reach the output.
    const std::vector<uint8_t> out = RunTransform(VertexTransformKernelTable[2 * 6 + 5], src, stride, 3, 60, identity);
    for (size_t v = 0; v < 3; ++v)
    {
        // Equality can be exact because multiplying by 1 and adding zeros does not round.
        EXPECT_EQ(std::memcmp(out.data() + v * 60, src.data() + v * stride, 24), 0);
        EXPECT_EQ(std::memcmp(out.data() + v * 60 + 24, src.data() + v * stride + 24, 20), 0);
        EXPECT_EQ(std::memcmp(out.data() + v * 60 + 44, src.data() + v * stride + 48, 16), 0);
    }

    Matrix4x4f scale;
    scale.SetScale({2, 1, 1});
    const float unitNormal[6] = {0, 0, 0, 1, 0, 0};
    std::vector<uint8_t> one(sizeof(unitNormal));
    std::memcpy(one.data(), unitNormal, sizeof(unitNormal));
    float result[6];
    // Entry 6 writes position and normal and copies nothing, so the copy source and the tangent
    // may be null. The normal (1, 0, 0) must come out with length 2.
    VertexTransformKernelTable[6](one.data(), one.data() + 24, nullptr, scale, reinterpret_cast<uint8_t*>(result), 24,
                                  nullptr);
    EXPECT_EQ(result[3], 2.0f);
}

TEST(VertexKernels, EmptyRangesWriteNothing)
{
    // Start equals end in each call below, on both paths. The one output buffer is checked after
    // all kernels of a set have run.
    const VertexKernelSet* sets[2] = {&GetVertexKernels(VertexKernelPath::kSSE2),
                                      &GetVertexKernels(VertexKernelPath::kScalar)};
    const Matrix4x4f m = TestMatrix();
    std::vector<uint8_t> src = MakeVertexBytes(1, 64, 3);
    Matrix4x4f bones[1];
    const BoneInfluence4 influence = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    for (const VertexKernelSet* set : sets)
    {
        uint8_t out[64];
        std::memset(out, kGuard, sizeof(out));
        for (int entry = 0; entry < kVertexTransformKernelCount; ++entry)
            set->transform[entry](src.data(), src.data(), src.data(), m, out, 64, src.data());
        for (int layout = 0; layout < 3; ++layout)
            set->sprite[layout](src.data(), src.data(), m, out, 0);
        // All slots get the four-bone influence although the first two take smaller records; with
        // an empty range none is read.
        for (int bones4 = 0; bones4 < 3; ++bones4)
            for (int layout = 0; layout < 3; ++layout)
                set->skin[bones4][layout](bones, src.data(), src.data(), &influence, out);
        for (uint8_t byte : out)
            ASSERT_EQ(byte, kGuard);
    }
}

TEST(VertexKernels, SpritesGetTheNegatedZColumnAndTangentW)
{
    const Matrix4x4f m = TestMatrix();
    // Two sprite vertices of five floats, position and uv, 20 bytes each.
    const float sprite[10] = {1, 2, 3, 0.25f, 0.75f, -1, 0, 2, 0.5f, 0.5f};
    std::vector<uint8_t> src(sizeof(sprite));
    std::memcpy(src.data(), sprite, sizeof(sprite));
    const uint32_t color = 0x80402010u;
    // Position, colour and uv take 12 + 4 + 8 = 24 bytes; the normal adds 12, the tangent 16 more.
    const size_t outStrides[3] = {24, 36, 52};
    for (int layout = 0; layout < 3; ++layout)
    {
        SCOPED_TRACE(layout);
        std::vector<uint8_t> a(2 * outStrides[layout] + 16, kGuard), b = a;
        GetVertexKernels(VertexKernelPath::kSSE2).sprite[layout](src.data(), src.data() + 40, m, a.data(), color);
        GetVertexKernels(VertexKernelPath::kScalar).sprite[layout](src.data(), src.data() + 40, m, b.data(), color);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a[2 * outStrides[layout]], kGuard);
        // Values are read from the second vertex, so a wrong output stride shows too.
        const uint8_t* second = a.data() + outStrides[layout];
        size_t offset = 12;
        if (layout >= 1)
        {
            float normal[3];
            std::memcpy(normal, second + 12, 12);
            // The normal comes from the matrix alone, since the source has none: elements 8 to 10
            // with the sign turned. The tangent below is taken from the first column.
            EXPECT_EQ(normal[0], -m[8]);
            EXPECT_EQ(normal[2], -m[10]);
            offset += 12;
        }
        uint32_t outColor;
        std::memcpy(&outColor, second + offset, 4);
        EXPECT_EQ(outColor, color);
        float uv[2];
        std::memcpy(uv, second + offset + 4, 8);
        EXPECT_EQ(uv[0], 0.5f);
        if (layout == 2)
        {
            float tangent[4];
            std::memcpy(tangent, second + offset + 12, 16);
            EXPECT_EQ(tangent[0], m[0]);
            EXPECT_EQ(tangent[3], -1.0f);
        }
    }
}

TEST(VertexKernels, SkinningBlendsBoneMatrices)
{
    Matrix4x4f bones[3];
    bones[0] = TestMatrix();
    bones[1].SetTRS({-4, 1, 0}, EulerToQuaternion({1, 2, 3}), {1, 1, 1});
    bones[2].SetTranslate({0, 10, 0});
    const size_t count = 5;
    const std::vector<uint8_t> src = MakeVertexBytes(count, 40, 9);
    const size_t strides[3] = {12, 24, 40};

    for (int layout = 0; layout < 3; ++layout)
    {
        SCOPED_TRACE(layout);
        const size_t stride = strides[layout];
        // The three influence kinds all come down to bone 1 with full weight. The four-bone form
        // has its weight in the second place, so a kernel that read only the first index would
        // pick bone 2.
        std::vector<BoneInfluence1> one(count, BoneInfluence1{1});
        std::vector<BoneInfluence2> two(count, BoneInfluence2{{1, 0}, {1, 2}});
        std::vector<BoneInfluence4> four(count, BoneInfluence4{{0, 1, 0, 0}, {2, 1, 0, 0}});
        // The skinning kernels take no stride and expect vertices packed to their layout, so the
        // first 12, 24 or 40 bytes of each 40-byte vertex are moved together.
        std::vector<uint8_t> packed(count * stride);
        for (size_t v = 0; v < count; ++v)
            std::memcpy(packed.data() + v * stride, src.data() + v * 40, stride);

        auto run = [&](VertexKernelPath path, int bonesSlot, const void* influences) {
            std::vector<uint8_t> out(count * stride + 16, kGuard);
            GetVertexKernels(path).skin[bonesSlot][layout](bones, packed.data(), packed.data() + count * stride,
                                                            influences, out.data());
            EXPECT_EQ(out[count * stride], kGuard);
            return out;
        };
        const std::vector<uint8_t> oneBone = run(VertexKernelPath::kSSE2, 0, one.data());
        EXPECT_EQ(oneBone, run(VertexKernelPath::kScalar, 0, one.data()));
        // Weights (1, 0) equal one bone with the first index, byte for byte.
        EXPECT_EQ(run(VertexKernelPath::kSSE2, 1, two.data()), oneBone);
        EXPECT_EQ(run(VertexKernelPath::kScalar, 1, two.data()), oneBone);
        EXPECT_EQ(run(VertexKernelPath::kSSE2, 2, four.data()), oneBone);
        EXPECT_EQ(run(VertexKernelPath::kScalar, 2, four.data()), oneBone);

        Vector3f p, skinned;
        std::memcpy(&p, packed.data() + stride, 12);
        std::memcpy(&skinned, oneBone.data() + stride, 12);
        const Vector3f expected = bones[1].MultiplyPoint3(p);
        EXPECT_NEAR(skinned.x, expected.x, 1e-4f);
        EXPECT_NEAR(skinned.y, expected.y, 1e-4f);
    }

    // Weights summing to 2 scale the translation too: the blend is linear in all 16 elements.
    const float origin[3] = {0, 0, 0};
    // Bone 2 moves y by 10 and is named twice with weight 1, so the origin lands at 20. Weights
    // are not brought to a sum of 1.
    const BoneInfluence4 doubled = {{1, 1, 0, 0}, {2, 2, 0, 0}};
    float out[3];
    GetVertexKernels().skin[2][kSkinKernelPosition](bones, reinterpret_cast<const uint8_t*>(origin),
                                                     reinterpret_cast<const uint8_t*>(origin) + 12, &doubled,
                                                     reinterpret_cast<uint8_t*>(out));
    EXPECT_EQ(out[1], 20.0f);
}

TEST(VertexKernels, ComposeMatrixArraysMayWriteOverA)
{
    const Matrix4x4f base = TestMatrix();
    Matrix4x4f a[2], b[2];
    a[0].SetTranslate({1, 2, 3});
    a[1].SetScale({2, 2, 2});
    b[0].SetTR({0, 1, 0}, EulerToQuaternion({0.5f, 0, 0}));
    b[1].SetTranslate({-1, 0, 0});
    Matrix4x4f expected[2];
    for (int i = 0; i < 2; ++i)
    {
        // Worked out before the call, because the call overwrites a. Each result is the base times
        // a[i], then multiplied in place by b[i].
        MultiplyMatrix4x4(base, a[i], expected[i]);
        expected[i].MultiplyInPlace(b[i]);
    }
    // The output is the array a itself, so an element has to be read in full before its place is
    // written.
    ComposeMatrixArrays(base, a, b, a, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(a[i].CompareApproximately(expected[i], 1e-6f));
}
