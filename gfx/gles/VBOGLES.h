// VBOGLES: the OpenGL ES 2.0 vertex buffer and the vertex-attribute set-up both OpenGL ES devices draw with.
#pragma once

#include <cstdint>

#include "gfx/VBO.h"

class GfxDeviceGLES;

// Attribute locations 0 position, 1 colour, 2 normal, 3-10 the eight texture coordinates.
constexpr int32_t kGLESAttributeLocationCount = 11;
// The channel-binding target each attribute location takes.
extern const int32_t kGLESTargetOfLocation[kGLESAttributeLocationCount];

// Components a channel sends: four for colour bytes, else its dimension.
int32_t GLESChannelComponents(const VertexChannelDesc& channel);
// "Vertex channel has invalid type for GLES" for a present channel of an unknown format.
bool CheckGLESChannelFormat(const VertexChannelDesc& channel);

// Where each channel's data is: a byte offset into the bound buffer, or a client-memory address.
struct GLESChannelSources
{
    uintptr_t addresses[kShaderChannelCount] = {};
    uint32_t strides[kShaderChannelCount] = {};
};

// ES 2.0 set-up: the vertex buffer (or 0) must already be bound to GL_ARRAY_BUFFER.
void SetupVertexAttributesGLES2(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
                                const VertexChannelDesc channels[kShaderChannelCount],
                                const StreamInfo streams[kMaxVertexStreams], const GLESChannelSources& sources);

class GLES2VBO : public BufferedVBO
{
public:
    explicit GLES2VBO(GfxDeviceGLES& device);
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& data) override;
    void UpdateIndexData(const IndexBufferData& data) override;
    void DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount,
                 int32_t topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices, uint32_t indexCount,
                           int32_t topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t vertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override;
    bool IsVertexBufferLost() const override { return verticesInBuffer && vertexBuffers[currentBuffer] == 0; }
    bool IsIndexBufferLost() const override { return indicesInBuffer && indexBuffer == 0; }
    bool IsUsingSourceVertices() const override { return vertexBuffers[0] == 0; }
    // Indices are drawn and converted from this buffer's own copy, so the owner may always free its own.
    bool IsUsingSourceIndices() const override { return false; }
    int64_t GetRuntimeMemorySize() const override { return 0; }
    void MarkBuffersLost() override;

    uint32_t GetVertexBufferName(int32_t index) const { return vertexBuffers[index]; }
    uint32_t GetIndexBufferName() const { return indexBuffer; }
    int32_t GetCurrentBufferIndex() const { return currentBuffer; }
    bool VerticesInBuffer() const { return verticesInBuffer; }

private:
    void Cleanup();
    void UploadVertices(bool reallocate, int32_t count);
    void UploadIndices();
    void DeleteVertexBuffer(int32_t index);
    void Draw(const VertexChannelBindings& bindings, uint32_t indexBufferName, const void* indices,
              uint32_t drawIndexCount, int32_t topology, uint32_t statIndexCount, uint32_t vertexCount);
    // Copies the indices into an index chunk of the device's dynamic buffer; its GL buffer, 0 when none.
    uint32_t SendScratchIndices(const void* indices, uint32_t bytes);

    GfxDeviceGLES& device;
    VertexChannelDesc channels[kShaderChannelCount];
    uint16_t* indexCopy = nullptr;      // the owner's indices, kept: a mesh frees its own once a buffer exists
    int32_t indexCount = 0;
    int32_t indexCopyCapacity = 0;
    bool indexDataNull = true;
    uint32_t vertexBuffers[3] = {};
    int32_t vertexBufferSizes[3] = {};
    int32_t currentBuffer = 0;
    uint32_t indexBuffer = 0;
    int32_t indexBufferSize = 0;
    uint32_t vertexUsage;
    uint32_t indexUsage;
    bool verticesInBuffer = false;
    bool indicesInBuffer = false;
    bool wholeBufferMapping = false;
};
