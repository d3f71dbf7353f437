// DynamicVBOGLES: the OpenGL ES 2.0 device's per-frame dynamic geometry buffer (rings of small GL buffers, or
// client memory), its scratch helpers, and the chunk layout both OpenGL ES dynamic buffers share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DynamicVBO.h"
#include "gfx/VBO.h"

class GfxDeviceGLES;
struct GraphicsCaps;

// The ES 2.0 quad index buffer holds this many quads; longer quad chunks are drawn in parts of at most this size.
constexpr uint32_t kDynamicQuadLimit = 16380;

// The interleaved layout of a chunk: every present channel at its default size, in channel order.
struct DynamicChunkLayout
{
    VertexChannelDesc channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint32_t stride = 0;
};
DynamicChunkLayout MakeDynamicChunkLayout(uint32_t channelMask);
// The device's topology for a render mode: strips (1 and 3), lines (4), points (5), else triangles.
int32_t DynamicRenderModeTopology(int32_t renderMode);
// The quad index list (b+1, b+2, b, b+2, b+3, b) for b = 0, 4, 8 ...
void FillDynamicQuadIndices(uint16_t* outIndices, uint32_t quadCount);

// GL buffers of one target and size class used in turn, with the CPU block a chunk is written into first.
class DynamicBufferRing
{
public:
    // Sizes are rounded up to a multiple of 8; without map mode every buffer is specified at once.
    DynamicBufferRing(uint32_t target, int32_t sizeBytes, int32_t bufferCount, bool mapMode, const GraphicsCaps& caps);
    ~DynamicBufferRing();
    DynamicBufferRing(const DynamicBufferRing&) = delete;
    DynamicBufferRing& operator=(const DynamicBufferRing&) = delete;

    // Where bytes are written; null when the GL mapping failed.
    void* Lock(int32_t bytes);
    // Sends the written bytes (0: as many as were locked) into the next buffer, which becomes the current one.
    void Release(int32_t bytes);
    // New names after a context loss; without map mode each is specified again at its recorded size.
    void Recreate();

    uint32_t GetTarget() const { return target; }
    int32_t GetNextBufferSize() const { return sizes[static_cast<size_t>(next)]; }
    // 0 before the first release.
    uint32_t GetCurrentBuffer() const { return current < 0 ? 0 : names[static_cast<size_t>(current)]; }
    int32_t GetCurrentIndex() const { return current; }
    int32_t GetNextIndex() const { return next; }
    int32_t GetBufferSize(int32_t index) const { return sizes[static_cast<size_t>(index)]; }
    int32_t GetBufferCount() const { return static_cast<int32_t>(names.size()); }
    bool IsMapMode() const { return mapMode; }

private:
    void SpecifyAll();
    bool Maps() const;

    const GraphicsCaps& caps;
    uint32_t target;
    std::vector<uint32_t> names;
    std::vector<int32_t> sizes;       // bytes each buffer was last specified with
    bool mapMode;                     // one buffer, orphaned and mapped (or re-specified) per chunk
    int32_t next = 0;
    int32_t current = -1;
    uint8_t* staging = nullptr;
    int32_t stagingCapacity = 0;
    int32_t pendingSize = 0;
};

// Picks the large ring when twice the small ring's next buffer is too small for the request, or already at least
// half the large ring's; the small ring when there is no large one.
DynamicBufferRing* ChooseDynamicRing(DynamicBufferRing* small, DynamicBufferRing* large, int32_t bytes);

class DynamicGLES2VBO : public DynamicVBO
{
public:
    explicit DynamicGLES2VBO(GfxDeviceGLES& device);
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten) override;
    void DrawChunk(const VertexChannelBindings& bindings) override;
    void Recreate() override;

    // Scratch memory for converted or caller indices and for immediate vertices: client memory when small dynamic
    // data stays there and keepInGL is clear, else a locked ring chunk. Lock and unlock come in pairs.
    void* LockScratchBuffer(uint32_t target, int32_t bytes, bool keepInGL);
    // The GL buffer now holding the scratch bytes; 0 for client memory.
    uint32_t UnlockScratchBuffer(int32_t bytes, bool keepInGL);

    bool UsesClientMemory() const { return clientVertices != nullptr; }
    const DynamicBufferRing* GetSmallVertexRing() const { return smallVertexRing.get(); }
    const DynamicBufferRing* GetLargeVertexRing() const { return largeVertexRing.get(); }
    const DynamicBufferRing* GetSmallIndexRing() const { return smallIndexRing.get(); }
    const DynamicBufferRing* GetLargeIndexRing() const { return largeIndexRing.get(); }
    const DynamicBufferRing* GetCurrentVertexRing() const { return currentVertexRing; }
    int32_t GetClientVertexCapacity() const { return clientVertexCapacity; }
    uint32_t GetQuadIndexBuffer() const { return quadIndexBuffer; }
    // Bytes the last GetChunk reserved for vertices.
    int32_t GetReservedVertexBytes() const { return reservedVertexBytes; }

private:
    void* ClientBlock(uint8_t*& block, int32_t& capacity, int32_t bytes);
    void EnsureQuadIndexBuffer();

    GfxDeviceGLES& device;
    std::unique_ptr<DynamicBufferRing> smallVertexRing;
    std::unique_ptr<DynamicBufferRing> largeVertexRing;
    std::unique_ptr<DynamicBufferRing> smallIndexRing;
    std::unique_ptr<DynamicBufferRing> largeIndexRing;
    DynamicBufferRing* currentVertexRing = nullptr;   // null with client memory
    DynamicBufferRing* currentIndexRing = nullptr;
    DynamicBufferRing* scratchRing = nullptr;         // between LockScratchBuffer and UnlockScratchBuffer
    uintptr_t channelAddresses[kShaderChannelCount] = {}; // client addresses or offsets in the GL buffer
    uint8_t* clientVertices = nullptr;
    int32_t clientVertexCapacity = 0;
    uint8_t* clientIndices = nullptr;
    int32_t clientIndexCapacity = 0;
    std::vector<uint16_t> quadIndices;                // CPU copy of the quad index buffer
    uint32_t quadIndexBuffer = 0;
    int32_t reservedVertexBytes = 0;
};
