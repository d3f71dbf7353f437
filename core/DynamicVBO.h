// DynamicVBO: base of the per-frame dynamic geometry buffer that each graphics device implements.
#pragma once

#include <cstdint>

class VertexChannelBindings;

// How a chunk is drawn. Strips without indices and quads take no indices; quads are four vertices each.
enum DynamicRenderMode : int32_t
{
    kDynamicTriangles = 0,        // indexed
    kDynamicTriangleStrip = 1,    // no indices
    kDynamicQuads = 2,            // no indices
    kDynamicIndexedStrip = 3,
    kDynamicLines = 4,            // indexed
    kDynamicPoints = 5,           // indexed
};

// One chunk at a time: take it, fill it, give it back with the counts written, draw it.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();

    // Memory for vertexCount vertices of the mask's default stride and indexCount 16-bit indices (outIndices
    // may be null when no indices are wanted). primitiveType is a DynamicRenderMode. False: skip the draw.
    virtual bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) = 0;
    virtual void DrawChunk(const VertexChannelBindings& channels) = 0;
    // Called after the device lost its buffers; nothing to do in the base.
    virtual void Recreate();

    uint32_t GetChunkChannelMask() const { return chunkChannelMask; }
    uint32_t GetChunkStride() const { return chunkStride; }
    uint32_t GetChunkVertexCount() const { return chunkVertexCount; }
    uint32_t GetChunkIndexCount() const { return chunkIndexCount; }
    bool IsChunkInUse() const { return chunkInUse; }

protected:
    uint32_t chunkChannelMask;   // channels of the current chunk
    uint32_t chunkStride;        // bytes per vertex
    uint32_t chunkVertexCount;
    uint32_t chunkIndexCount;
    int32_t chunkPrimitiveType;
    bool chunkInUse;             // between GetChunk and ReleaseChunk
};
