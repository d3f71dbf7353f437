// VertexKernels: 4-wide vertex transform, sprite expansion and skinning loops, one member per vertex layout.
#pragma once

#include <cstdint>

struct Matrix4x4f;

// Source vertices start with the position (3 floats), then the normal (3 floats) for members with normals.
// The copy block (colour and texture coordinates, 0..20 bytes) comes from copySource and the tangent (4 floats)
// from tangentSource, both advancing by the same stride. Output per vertex, packed: position, normal, copy
// block, tangent. Nothing is written beyond the packed output, and an empty range writes nothing.
using TransformVertexKernel = void (*)(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                       const uint8_t* copySource, const Matrix4x4f& matrix, uint8_t* destination,
                                       uint32_t sourceStride, const uint8_t* tangentSource);

// Source: packed position (3 floats) and uv (2 floats). Output: position, [normal -C2], colour, uv,
// [tangent (C0.xyz, -1)].
using TransformSpriteVerticesKernel = void (*)(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                               const Matrix4x4f& matrix, uint8_t* destination, uint32_t color);

// Source and output share one packed layout: position, [normal], [tangent]. influences points at one record
// per vertex (BoneInfluence1, 2 or 4); weights are used as given.
using SkinVerticesKernel = void (*)(const Matrix4x4f* boneMatrices, const uint8_t* sourceBegin,
                                    const uint8_t* sourceEnd, const void* influences, uint8_t* destination);

struct BoneInfluence1
{
    int32_t boneIndex;
};
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};
struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence1) == 4 && sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence4) == 32);

// Transform table entry = group * 6 + copied bytes / 4; group 0 position, 1 with normal, 2 with normal and
// tangent.
constexpr int kVertexTransformKernelCount = 18;
enum SpriteKernelLayout
{
    kSpriteKernelPlain = 0,
    kSpriteKernelNormal = 1,
    kSpriteKernelNormalTangent = 2,
};
// Skinning table: [bones 1, 2, 4 as 0, 1, 2][layout].
enum SkinKernelLayout
{
    kSkinKernelPosition = 0,
    kSkinKernelPositionNormal = 1,
    kSkinKernelPositionNormalTangent = 2,
};

struct VertexKernelSet
{
    TransformVertexKernel transform[kVertexTransformKernelCount];
    TransformSpriteVerticesKernel sprite[3];
    SkinVerticesKernel skin[3][3];
};

// The SSE2 and the scalar paths give identical bytes; the scalar one stands where SSE2 is missing.
enum class VertexKernelPath
{
    kScalar,
    kSSE2,
};
const VertexKernelSet& GetVertexKernels(VertexKernelPath path);
// The path the engine uses.
const VertexKernelSet& GetVertexKernels();

extern const TransformVertexKernel (&VertexTransformKernelTable)[kVertexTransformKernelCount];

// out[i] = base * a[i] * b[i]; element i of a and b is read before out[i] is written, so out may be a.
void ComposeMatrixArrays(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                         int32_t count);
