// VertexTransform: the vertex kernels where the layout fits them, a portable loop with the same arithmetic otherwise.
#include "core/VertexTransform.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/Matrix4x4.h"
#include "core/VertexKernels.h"

namespace
{
// 1 / length of the first column, which takes a uniform scale back out of normals.
float DirectionScale(const Matrix4x4f& m)
{
    // Only the first column is measured, so the result undoes the scale fully when the three axes
    // share one. A column (0, 2, 0) gives 0.5.
    const float length = std::sqrt(m.m_Data[0] * m.m_Data[0] + m.m_Data[1] * m.m_Data[1] + m.m_Data[2] * m.m_Data[2]);
    // A collapsed column yields 1 instead of a division by nearly zero.
    return length > 1e-6f ? 1.0f / length : 1.0f;
}

// The same sums in the same order as the kernels, so both paths round alike.
void Direction(const Matrix4x4f& m, const float* d, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m.m_Data[r] * d[0] + m.m_Data[4 + r] * d[1]) + m.m_Data[8 + r] * d[2];
}

// in and out must be separate arrays, since Direction writes out[0] before it has finished reading
// p.
void Point(const Matrix4x4f& m, const float* p, float* out)
{
    Direction(m, p, out);
    for (int r = 0; r < 3; ++r)
        out[r] = out[r] + m.m_Data[12 + r];
}

const uint8_t* At(const VertexChannelSource& source, uint32_t vertex)
{
    // Widened before multiplying, so a large vertex index does not wrap at 32 bits.
    return source.pointer + static_cast<size_t>(vertex) * source.stride;
}

uint32_t PackedVertexSize(const VertexTransformSources& s)
{
    // Must match what a kernel writes per vertex, because ScaleDirections steps by it. Position,
    // normal, colour, first uv and tangent give 12 + 12 + 4 + 8 + 16 = 52.
    return 12 + (s.normal.pointer ? 12 : 0) + (s.color.pointer ? 4 : 0) + (s.uv0.pointer ? 8 : 0) +
           (s.uv1.pointer ? 8 : 0) + (s.tangent.pointer ? 16 : 0);
}

// Scales the normals and tangent xyz the kernels wrote with the unscaled matrix.
void ScaleDirections(uint8_t* destination, uint32_t vertexCount, uint32_t vertexSize, int normalOffset,
                     int tangentOffset, float scale)
{
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        uint8_t* vertex = destination + static_cast<size_t>(i) * vertexSize;
        for (int offset : {normalOffset, tangentOffset})
        {
            // A negative offset marks a channel that is absent.
            if (offset < 0)
                continue;
            // Three floats only: the tangent's w behind them must keep its value.
            float v[3];
            memcpy(v, vertex + offset, sizeof(v));
            for (float& component : v)
                component *= scale;
            memcpy(vertex + offset, v, sizeof(v));
        }
    }
}
} // namespace

// Reads each channel through its own pointer and stride, so channels may sit in separate streams
// or in any order. The output order matches the kernels: position, normal, colour, first uv,
// second uv, tangent. It also handles tangents without normals, a combination for which the kernel
// table has no group.
void TransformVerticesPortable(const VertexTransformSources& s, uint8_t* destination, const Matrix4x4f& matrix,
                               uint32_t vertexCount)
{
    const float scale = DirectionScale(matrix);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        float in[4], out[3];
        memcpy(in, At(s.position, i), 12);
        Point(matrix, in, out);
        memcpy(destination, out, 12);
        destination += 12;
        if (s.normal.pointer)
        {
            memcpy(in, At(s.normal, i), 12);
            Direction(matrix, in, out);
            // Scaled before the write here, whereas the kernel path scales in a second pass; the
            // arithmetic per component is the same.
            for (float& component : out)
                component *= scale;
            memcpy(destination, out, 12);
            destination += 12;
        }
        if (s.color.pointer)
        {
            memcpy(destination, At(s.color, i), 4);
            destination += 4;
        }
        if (s.uv0.pointer)
        {
            memcpy(destination, At(s.uv0, i), 8);
            destination += 8;
        }
        if (s.uv1.pointer)
        {
            memcpy(destination, At(s.uv1, i), 8);
            destination += 8;
        }
        if (s.tangent.pointer)
        {
            memcpy(in, At(s.tangent, i), 16);
            Direction(matrix, in, out);
            for (float& component : out)
                component *= scale;
            memcpy(destination, out, 12);
            // w is copied from the input, untouched by matrix and scale.
            memcpy(destination + 12, &in[3], 4);
            destination += 16;
        }
    }
}

void TransformVertices(const VertexTransformSources& s, uint8_t* destination, const Matrix4x4f& matrix,
                       uint32_t vertexCount, bool channelsOutsideStream0)
{
    const uint8_t* position = s.position.pointer;
    const uint32_t stride = s.position.stride;
    // The kernels read the normal right after the position and the copied channels as one block: only an
    // interleaved stream laid out that way goes to them.
    bool kernelFits = !channelsOutsideStream0 && vertexCount > 0 && !(s.tangent.pointer && !s.normal.pointer) &&
                      !(s.color.pointer && s.uv1.pointer && !s.uv0.pointer);
    // In a kernel the normal has no pointer of its own; it is read at source byte 12 with the
    // position's stride.
    if (s.normal.pointer)
        kernelFits = kernelFits && s.normal.pointer == position + 12 && s.normal.stride == stride;
    const VertexChannelSource* copied[3] = {&s.color, &s.uv0, &s.uv1};
    const uint32_t copiedBytes[3] = {4, 8, 8};
    const uint8_t* copyStart = nullptr;
    const uint8_t* copyNext = nullptr;
    uint32_t copyBytes = 0;
    // Walks the present channels in output order and requires each to start where the previous one
    // ended. Colour at byte 24, first uv at 28 and second uv at 36 make one block of 20 bytes. A
    // gap or a different stride clears kernelFits.
    for (int k = 0; k < 3; ++k)
    {
        if (!copied[k]->pointer)
            continue;
        if (copyStart == nullptr)
            copyStart = copyNext = copied[k]->pointer;
        kernelFits = kernelFits && copied[k]->pointer == copyNext && copied[k]->stride == stride;
        copyNext = copied[k]->pointer + copiedBytes[k];
        copyBytes += copiedBytes[k];
    }
    // The kernel takes the tangent through its own pointer, so it may sit anywhere as long as the
    // stride matches.
    if (s.tangent.pointer)
        kernelFits = kernelFits && s.tangent.stride == stride;
    if (!kernelFits)
    {
        TransformVerticesPortable(s, destination, matrix, vertexCount);
        return;
    }
    // A tangent without a normal was rejected above, so group 2 means both are present.
    const int group = s.tangent.pointer ? 2 : (s.normal.pointer ? 1 : 0);
    // copyBytes is a multiple of 4 from 0 to 20, which selects slot 0 to 5 within the group.
    const TransformVertexKernel kernel = GetVertexKernels().transform[group * 6 + copyBytes / 4];
    // The kernel advances the copy and tangent pointers even when its layout does not read them,
    // so position is passed for an absent one instead of null.
    kernel(position, position + static_cast<size_t>(stride) * vertexCount, copyStart ? copyStart : position, matrix,
           destination, stride, s.tangent.pointer ? s.tangent.pointer : position);
    // Must follow the kernel call, as it rewrites the output in place. The tangent comes after
    // position, normal and copy block: with 12 copied bytes it is at 24 + 12 = 36.
    if (group > 0)
        ScaleDirections(destination, vertexCount, PackedVertexSize(s), 12, group == 2 ? 24 + copyBytes : -1,
                        DirectionScale(matrix));
}

void TransformVerticesByNormalTangent(const uint8_t* begin, const uint8_t* end, uint32_t stride, uint8_t* destination,
                                      const Matrix4x4f& matrix, bool hasNormals, bool hasTangents)
{
    if (stride == 0 || end <= begin)
        return;
    VertexTransformSources sources;
    sources.position = {begin, stride};
    if (hasNormals)
        sources.normal = {begin + 12, stride};
    // The tangent follows the normal at byte 24, or takes its place at 12.
    if (hasTangents)
        sources.tangent = {begin + (hasNormals ? 24 : 12), stride};
    // The division drops a trailing partial vertex. The channels come from a single interleaved
    // range, hence false for channels outside stream 0.
    TransformVertices(sources, destination, matrix, static_cast<uint32_t>((end - begin) / stride), false);
}
