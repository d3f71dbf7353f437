// MemoryDynamicVBO: a dynamic buffer of plain memory for the batch tests, keeping what was written, released and
// drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/VertexChannels.h"

// A dynamic buffer with plain memory that keeps what was released and drawn.
class MemoryDynamicVBO : public DynamicVBO
{
public:
    bool refuse = false;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    int32_t mode = -1;
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;
    int32_t draws = 0;

    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        vertices.assign(static_cast<size_t>(vertexCount) * VertexChannelsDefaultStride(channelMask), 0xCD);
        indices.assign(indexCount, 0xCDCD);
        mode = primitiveType;
        *outVertices = vertices.data();
        if (outIndices != nullptr)
            *outIndices = indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override
    {
        releasedVertices = vertexCountWritten;
        releasedIndices = indexCountWritten;
    }
    void DrawChunk(const VertexChannelBindings&) override { ++draws; }
};
