// RecordingVBO: the recording device's vertex buffer: keeps a copy of what it was given and writes every
// operation into the device's transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/VBO.h"

class RecordingVBO : public VBO
{
public:
    // record receives one transcript entry per operation.
    explicit RecordingVBO(std::function<void(std::string)> record);

    // "UpdateVertexData <vertex count> <mask of the channels described> <data size>".
    void UpdateVertexData(const VertexBufferData& data) override;
    // "UpdateIndexData <count> <topology mask>".
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount,
                 int32_t topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices, uint32_t indexCount,
                           int32_t topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    bool MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool IsVertexBufferLost() const override { return vertexBufferLost; }
    bool IsUsingSourceVertices() const override { return usingSourceVertices; }
    bool IsUsingSourceIndices() const override { return usingSourceIndices; }
    void UnloadSourceVertices() override;
    void SetVertexStreamMode(uint32_t stream, uint8_t mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int64_t GetRuntimeMemorySize() const override;

    // What the owner handed over last; the description's data points into vertexBytes.
    VertexBufferData lastVertexData;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indices;
    uint32_t lastTopologyMask = 0;
    int32_t vertexUploads = 0;
    int32_t indexUploads = 0;
    // What the buffer answers; a test may set them.
    bool vertexBufferLost = false;
    bool usingSourceVertices = false;
    bool usingSourceIndices = false;

private:
    std::function<void(std::string)> record;
};
