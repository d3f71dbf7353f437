// MemoryDynamicVBO: a dynamic buffer over plain memory for tests: it keeps the last chunk it handed out, what was
// released of it and how often chunks were taken and drawn.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/VertexChannels.h"

class MemoryDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        ++chunks;
        stride = VertexChannelsDefaultStride(channelMask);
        vertices.assign(static_cast<size_t>(vertexCount) * stride, 0xCD);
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

    // The colour word of a vertex whose position (12 bytes) comes first.
    uint32_t ColorOfVertex(uint32_t vertex) const
    {
        uint32_t color = 0;
        memcpy(&color, vertices.data() + static_cast<size_t>(vertex) * stride + 12, 4);
        return color;
    }

    bool refuse = false;   // GetChunk fails, as a full buffer does
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t stride = 0;
    int32_t mode = -1;
    int32_t chunks = 0;
    int32_t draws = 0;
    uint32_t releasedVertices = 0;
    uint32_t releasedIndices = 0;
};
