// VertexTransform: copies a mesh's vertex range into a batch buffer, transformed by a matrix.
#pragma once

#include <cstdint>

struct Matrix4x4f;

// One channel's source: the first vertex and the step to the next; a null pointer for an absent channel.
struct VertexChannelSource
{
    const uint8_t* pointer = nullptr;
    uint32_t stride = 0;
};

struct VertexTransformSources
{
    VertexChannelSource position;  // 3 floats, always present
    VertexChannelSource normal;    // 3 floats
    VertexChannelSource color;     // 4 bytes
    VertexChannelSource uv0;       // 2 floats
    VertexChannelSource uv1;       // 2 floats
    VertexChannelSource tangent;   // 4 floats
};

// Output per vertex, packed in this order: position (matrix × (x, y, z, 1)), normal, colour, uv0, uv1, tangent;
// absent channels take no room. Normals and tangent xyz go through the matrix's upper 3×3 and are then scaled by
// 1 / length of its first column (1 when that length is not above 1e-6), not renormalised; the tangent's w is
// copied. With every channel in one interleaved stream (channelsOutsideStream0 false) the vertex kernels do the
// work where the layout allows; the bytes are the same as the portable loop's.
void TransformVertices(const VertexTransformSources& sources, uint8_t* destination, const Matrix4x4f& matrix,
                       uint32_t vertexCount, bool channelsOutsideStream0);
// The portable loop on its own.
void TransformVerticesPortable(const VertexTransformSources& sources, uint8_t* destination, const Matrix4x4f& matrix,
                               uint32_t vertexCount);
// Vertices [begin, end) of one interleaved stream of position, [normal], [tangent] floats with a fixed stride.
void TransformVerticesByNormalTangent(const uint8_t* begin, const uint8_t* end, uint32_t stride, uint8_t* destination,
                                      const Matrix4x4f& matrix, bool hasNormals, bool hasTangents);
