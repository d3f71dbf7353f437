// DynamicVBOGLES30: the OpenGL ES 3.0 device's per-frame dynamic geometry buffer: large chunks written straight
// into pooled buffers through unsynchronized range mappings, small ones kept in client memory.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DynamicVBO.h"

class DataBufferGLES30;
class GfxDeviceGLES;

class DynamicGLES3VBO : public DynamicVBO
{
public:
    explicit DynamicGLES3VBO(GfxDeviceGLES& device);
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override;
    void DrawChunk(const VertexChannelBindings& bindings) override;
    // The buffers' names died with the context: they are dropped and acquired again on demand.
    void Recreate() override;

    const DataBufferGLES30* GetVertexBuffer() const { return vertexBuffer; }
    const DataBufferGLES30* GetIndexBuffer() const { return indexBuffer; }
    const DataBufferGLES30* GetQuadIndexBuffer() const { return quadIndexBuffer; }

private:
    void ReleaseChunkBuffers();
    void EnsureQuadIndices(uint32_t quadCount);

    GfxDeviceGLES& device;
    std::vector<uint8_t> vertexStaging;      // grows, never shrinks
    std::vector<uint16_t> indexStaging;
    DataBufferGLES30* vertexBuffer = nullptr; // null: the vertices are in vertexStaging
    DataBufferGLES30* indexBuffer = nullptr;
    bool vertexMapped = false;
    bool indexMapped = false;
    DataBufferGLES30* quadIndexBuffer = nullptr;
};
