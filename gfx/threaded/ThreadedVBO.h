// ThreadedVBO and ThreadedDynamicVBO: the threaded client's stand-ins for the real device's vertex buffers. While
// the client streams, every operation becomes a command the worker carries out on the real buffer, which a
// command names by its holder cell; a client without a worker forwards to a real buffer of its own.
#pragma once

#include "core/DynamicVBO.h"
#include "core/LabeledArray.h"
#include "gfx/VBO.h"

#include <cstdint>

class GfxDeviceClient;

class ThreadedVBO final : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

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
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    bool IsUsingSourceVertices() const override;
    bool IsUsingSourceIndices() const override;
    // Skip buffering: no CPU copy of uploaded vertex data is kept.
    void SetClientCopyDisabled(bool disabled) override { skipBuffering = disabled; }
    void SetVertexStreamMode(uint32_t stream, uint8_t mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int64_t GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override;
    void UseAsStreamOutput() override;
    // Vertex data is lost when a stream is rewritten each frame (a dynamic stream).
    void MarkDynamicStreamsLost();

    // The cell the worker fills with the real buffer; freed by the worker after the delete command.
    VBO** GetHolder() const { return holder; }
    VBO* GetLocalBuffer() const { return localBuffer; }
    bool IsSkipBuffering() const { return skipBuffering; }

private:
    // Commands go to the worker; otherwise the real buffer is called at once.
    bool Streaming() const;
    // Draws also go into a display list being recorded, where the worker finds the buffer through the holder.
    bool DrawsThroughStream() const;
    // The real buffer to call directly: the own one, or the worker's while the main thread holds the context.
    VBO* Direct() const;

    GfxDeviceClient& client;
    VBO** holder = nullptr;
    VBO* localBuffer = nullptr;
    int32_t vertexDataSize = 0;
    int32_t indexDataSize = 0;
    bool skipBuffering = false;
    bool vertexDataLost = false;
    bool indexDataLost = false;
};

// The per-frame dynamic buffer of a threaded client: chunks are filled here and travel whole to the worker.
class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    // Always true: the worker finds out whether the real buffer can take the chunk.
    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t primitiveType,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override;
    void DrawChunk(const VertexChannelBindings& channels) override;

    bool HasChunkToDraw() const { return chunkToDraw; }

private:
    GfxDeviceClient& client;
    LabeledArray<uint8_t> vertexBytes;
    LabeledArray<uint16_t> indices;
    bool chunkTakenWithIndices = false;
    bool chunkToDraw = false;
    DynamicVBO* direct = nullptr;   // the real buffer of a chunk taken while not streaming
};
