// DynamicVBO: base of the per-frame dynamic geometry buffer that each graphics device implements.
#pragma once

#include <cstdint>

class ChannelAssigns;

// One chunk at a time: take it, fill it, give it back with the counts written, draw it.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();

    // Memory for vertexCount vertices of the mask's default stride and indexCount 16-bit indices (outIndices
    // may be null when no indices are wanted).
    virtual bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                          void** outVertices, void** outIndices) = 0;
    virtual void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    // Called after the device lost its buffers; nothing to do in the base.
    virtual void Recreate();

protected:
    uint32_t chunkChannelMask;   // channels of the current chunk
    uint32_t chunkStride;        // bytes per vertex
    uint32_t chunkVertexCount;
    uint32_t chunkIndexCount;
    int32_t chunkPrimitiveType;
    bool chunkInUse;             // between GetChunk and ReleaseChunk
};
