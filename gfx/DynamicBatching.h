// DynamicBatching: joining the indices of many small meshes into one draw, and the vertex transforms of the
// transformed batch. The device's batch operations (GfxDevice DynamicBatch...) are built on these.
#pragma once

#include <cstdint>

#include "core/VertexChannels.h"
#include "gfx/VertexChannelBindings.h"

struct Matrix4x4f;

// Capacity of the index batch buffer; the batch routines keep a group within it.
constexpr uint32_t kDynamicBatchMaxIndices = 49152;
inline uint32_t GetDynamicBatchMaxIndices() { return kDynamicBatchMaxIndices; }

// The vertex memory a transformed batch reads a mesh from: channel records, stream records and the base.
struct BatchVertexSource
{
    const uint8_t* data = nullptr;
    const ChannelInfo* channels = nullptr;  // kShaderChannelCount records; dimension 0 = absent
    const StreamInfo* streams = nullptr;    // kMaxVertexStreams records
};

// Appends n indices to buffer[count...]. With strip, a strip after the first is joined by two degenerate
// indices (the last index so far, then the new first) and an odd strip gets its last index repeated so that
// the next one starts with the same winding. count grows by what was written.
void AppendBatchIndices(uint16_t* buffer, uint32_t& count, const uint16_t* indices, uint32_t n, bool strip);
// The number of indices AppendBatchIndices writes for n indices after count.
uint32_t BatchIndicesNeeded(uint32_t count, uint32_t n, bool strip);
// Copies n indices starting byteOffset bytes into source, each moved by dstFirst - srcFirst (16-bit
// arithmetic); with strip and dstFirst > 0 the strip is joined to the index before destination. Returns the
// indices written.
uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint16_t* source, uint32_t byteOffset, uint32_t n,
                               uint32_t srcFirst, uint32_t dstFirst, bool strip);
// Writes count vertices of the mask's channels, packed in channel order with default sizes: positions as
// points, normals and tangents (xyz) as directions through the matrix, the rest copied. Channels the source
// lacks are written as zeros.
void TransformMeshVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                           uint32_t first, uint32_t count, uint32_t channelMask);
// Writes count vertices from 20-byte sprite vertices (position, uv) with the colour, adding a normal with mask
// bit 1 and a tangent with bit 5; the n indices are copied with base added.
void TransformSpriteVertices(uint8_t* destinationVertices, uint16_t* destinationIndices, uint32_t channelMask,
                             const Matrix4x4f& matrix, const void* spriteVertices, uint32_t count,
                             const uint16_t* indices, uint32_t n, uint32_t color, uint32_t base);
// The dynamic buffer's primitive code of a batch topology.
int32_t DynamicRenderModeForTopology(int32_t topology);

// The batch state a device keeps between Begin and End of either form.
struct DynamicBatchState
{
    // Index batch.
    bool active = false;
    uint64_t startTicks = 0;
    VertexChannelBindings channels;
    uint16_t* indexBuffer = nullptr;   // kDynamicBatchMaxIndices, allocated at the first index batch
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    int32_t meshCount = 0;
    int32_t topology = 0;
    uint32_t minVertex = 0xFFFFFFFFu;
    uint32_t maxVertex = 0;
    bool overflowLogged = false;

    // Transformed batch.
    bool chunkOk = false;
    uint64_t transformedStartTicks = 0;
    VertexChannelBindings transformedChannels;
    uint32_t channelMask = 0;
    uint32_t vertexStride = 0;
    uint32_t reservedVertices = 0;
    uint32_t reservedIndices = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    uint32_t writtenVertices = 0;
    uint32_t writtenIndices = 0;
    int32_t transformedMeshCount = 0;
    int32_t transformedTopology = 0;
    bool transformedOverflowLogged = false;

    DynamicBatchState() = default;
    ~DynamicBatchState();
    DynamicBatchState(const DynamicBatchState&) = delete;
    DynamicBatchState& operator=(const DynamicBatchState&) = delete;
};

// Monotonic nanoseconds, the unit of the statistics' tick fields.
uint64_t DynamicBatchNowTicks();
