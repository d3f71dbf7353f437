// VBOGLES30: the OpenGL ES 3.0 vertex buffer: per stream up to three pooled GL buffers and a CPU copy, the
// indices in one pooled buffer and a CPU copy.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/VBO.h"

class DataBufferGLES30;
class GfxDeviceGLES;
class VertexChannelBindings;

// ES 3.0 set-up: per location the channel feeding it, read from its stream's buffer (0: client memory) at the
// stream's base (an address in client memory, else an offset; null bases are 0) plus the channel's offset.
// A nonzero layout stamp stands for the channels and streams (one value per layout of one vertex buffer): the
// set-up is remembered by it, and the caller has found that the last set-up for the stamp does not hold.
void SetupVertexAttributesGLES3(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
                                const VertexChannelDesc channels[kShaderChannelCount],
                                const uint32_t streamMasks[kMaxVertexStreams],
                                const uint32_t streamStrides[kMaxVertexStreams],
                                const uint32_t streamBuffers[kMaxVertexStreams],
                                const uintptr_t streamBases[kMaxVertexStreams], uint64_t layoutStamp = 0);

class GLES3VBO : public VBO
{
public:
    explicit GLES3VBO(GfxDeviceGLES& device);
    ~GLES3VBO() override;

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
    bool IsVertexBufferLost() const override { return false; }
    bool IsUsingSourceIndices() const override { return true; }
    int64_t GetRuntimeMemorySize() const override;

    const DataBufferGLES30* GetStreamBuffer(uint32_t stream) const;
    const DataBufferGLES30* GetIndexBuffer() const { return indexBuffer; }
    int32_t GetCurrentSlot(uint32_t stream) const { return slots[stream].current; }
    // The buffer GPU skinning writes this frame's stream 0 into: a stream-output buffer of the given size, the
    // next of three when the current one may still be read by the GPU; drawing reads it from now on.
    DataBufferGLES30* AcquireSkinningOutput(int32_t sizeBytes);

private:
    struct StreamSlot
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int32_t current = 0;
        DataBufferGLES30* buffers[3] = {};
        uint8_t* copy = nullptr;   // vertexCount * stride bytes, always kept
    };

    void Cleanup();
    void ReleaseStream(StreamSlot& slot, bool forget);
    // After any change of the slots or channels: a new layout stamp and the streams' current buffers.
    void Restamp();
    int32_t StreamBytes(const StreamSlot& slot) const;
    int32_t StreamKind(uint32_t stream) const;
    void Draw(const VertexChannelBindings& bindings, DataBufferGLES30& indices, uint32_t firstIndexByte,
              uint32_t drawIndexCount, int32_t topology, uint32_t statIndexCount, uint32_t vertexCount);
    void DrawQuads(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCountToDraw,
                   uint32_t drawVertexCount);
    // The attribute set-up from the current streams and channels, for a draw whose last set-up no longer holds.
    void SetUpAttributes(const VertexChannelBindings& bindings);
    // Marks the streams' current buffers and the index buffer used in the pool's frame.
    void MarkBuffersUsed(uint32_t frame);
    // No draw has marked the current buffers yet.
    static constexpr uint64_t kBuffersNotMarked = ~uint64_t{0};

    // What every draw reads comes first, together.
    GfxDeviceGLES& device;
    // A new value whenever the streams' buffers, masks, strides or the channels change (see the set-up above).
    uint64_t layoutStamp = 0;
    DataBufferGLES30* drawnBuffers[kMaxVertexStreams] = {};   // each slot's current buffer
    DataBufferGLES30* indexBuffer = nullptr;
    // The pool frame in which a draw last marked the current buffers and the index buffer used: the first draw
    // of a frame marks them, later draws of the frame need not. Any change of those buffers forgets it.
    uint64_t markedFrame = kBuffersNotMarked;
    std::vector<uint16_t> indexCopy;
    StreamSlot slots[kMaxVertexStreams];
    VertexChannelDesc channels[kShaderChannelCount];
    int32_t vertexCount = 0;
};
