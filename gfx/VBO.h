// VBO: the vertex and index buffer a device hands to geometry owners, linked into the device's list of owned
// buffers, and the layout records owners fill it with.
#pragma once

#include <cstdint>

#include "core/VertexChannels.h"

class VBO;
class VertexChannelBindings;

// The link pair each owned resource carries; a list head is a link joined to itself.
struct GfxResourceLink
{
    GfxResourceLink* previous = nullptr;
    GfxResourceLink* next = nullptr;
    VBO* owner = nullptr;          // the buffer carrying this link; null for a list head
    bool IsLinked() const { return next != nullptr; }
};

// Channel formats a vertex buffer understands: 0 float, 1 half float, 2 four colour bytes, 3 signed bytes.
enum VertexChannelFormatGLES : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatHalf = 1,
    kVertexFormatColor = 2,
    kVertexFormatByte = 3,
};

// One of the six channels of a layout; dimension 0 means the channel is absent.
struct VertexChannelDesc
{
    uint8_t stream = 0;
    uint8_t offset = 0;      // bytes inside one vertex of its stream
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// The vertex data an owner hands over: its layout, its bytes (null sizes the buffer without filling it).
struct VertexBufferData
{
    VertexChannelDesc channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* data = nullptr;
    int32_t dataSize = 0;
    int32_t vertexCount = 0;
};

struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    int32_t count = 0;
    uint32_t extra = 0;      // forwarded by the threaded front end only
    uint32_t topologyMask = 0; // bit t for every topology t the owner's ranges draw with
};

struct VertexStreamMapping
{
    void* pointer = nullptr;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};

// One mode byte per stream.
enum VertexStreamMode : uint8_t
{
    kStreamModeStatic = 0,
    kStreamModeWritable = 1,  // a CPU copy stays so that the stream can be mapped and sent again
    kStreamModeDynamic = 2,   // rewritten often: the GL buffers rotate among three
};

// Draw topologies: triangles, strip, quads (drawn as triangles), lines, line strip, points.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives an index count draws as, for the statistics; inline, since every draw counts.
inline int32_t PrimitiveCountForIndices(int32_t topology, int32_t indexCount)
{
    // Ahead of the table, for the draws' straight path.
    if (topology == kPrimitiveTriangles) [[likely]]
        return indexCount / 3;
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return indexCount - 2;
    case kPrimitiveQuads: return indexCount / 4 * 2;
    case kPrimitiveLines: return indexCount / 2;
    case kPrimitiveLineStrip: return indexCount - 1;
    case kPrimitivePoints: return indexCount;
    default: return 0;
    }
}

class VBO
{
public:
    VBO();
    // Leaves the device's list.
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& data) = 0;
    virtual void UpdateIndexData(const IndexBufferData& data) = 0;
    // firstIndexByte: byte offset of the first index in the index data.
    virtual void DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount,
                         int32_t topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices,
                                   uint32_t indexCount, int32_t topology, uint32_t vertexRangeBegin,
                                   uint32_t vertexRangeEnd, uint32_t vertexCount) = 0;
    // Rebuilds the GL buffers after the context was replaced.
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream) = 0;
    virtual void UnmapVertexStream(uint32_t stream) = 0;
    virtual bool IsVertexStreamMapped(uint32_t stream) const { return streamMapped[stream] != 0; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    // Whether drawing still reads the owner's vertex (index) memory, which the owner must then keep.
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetClientCopyDisabled(bool disabled) { (void)disabled; }
    virtual void SetVertexStreamMode(uint32_t stream, uint8_t mode) { streamModes[stream] = mode; }
    virtual void SetIndicesDynamic(bool dynamic) { indicesDynamic = dynamic; }
    virtual int64_t GetRuntimeMemorySize() const = 0;
    // The GL names belong to a context that is gone: forget them without deleting.
    virtual void MarkBuffersLost() {}
    virtual void UseAsStreamOutput() {}

    bool HasStreamWithMode(uint8_t mode) const { return ::HasStreamWithMode(streams, streamModes, mode); }
    uint8_t GetStreamMode(uint32_t stream) const { return streamModes[stream]; }
    const StreamInfo& GetStream(uint32_t stream) const { return streams[stream]; }

    GfxResourceLink ownedLink;   // the device's owned-buffer list
    uint8_t meshFlag = 0;        // set by the owner, not read here

protected:
    StreamInfo streams[kMaxVertexStreams];
    uint8_t streamModes[kMaxVertexStreams] = {};
    uint8_t streamMapped[kMaxVertexStreams] = {};
    bool indicesDynamic = false;
};

// A VBO that keeps a CPU copy of the vertex streams, each stream starting on a 16-byte boundary.
class BufferedVBO : public VBO
{
public:
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream) override;
    void UnmapVertexStream(uint32_t stream) override { streamMapped[stream] = 0; }
    void UnloadSourceVertices() override { FreeCopy(); }
    int64_t GetRuntimeMemorySize() const override { return copyAllocated; }

    // Copies the streams whose mode is selected (selectedModes[mode]) into the CPU copy.
    void CopyStreams(const VertexBufferData& data, const bool selectedModes[3]);
    void CopyAllStreams(const VertexBufferData& data);
    void CopyWritableStreams(const VertexBufferData& data);
    // Per channel: its address in the copy (or, for the offsets, from 0) and its stream's stride; null/0 when
    // absent.
    void GetChannelPointers(const void* outPointers[kShaderChannelCount],
                            uint32_t outStrides[kShaderChannelCount]) const;
    void GetChannelOffsets(uintptr_t outOffsets[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;
    uint8_t* GetStreamPointer(uint32_t stream) const;

    const uint8_t* GetCopy() const { return copy; }
    int32_t GetCopyDataSize() const { return copyDataSize; }
    int32_t GetCopyVertexCount() const { return copyVertexCount; }
    const StreamInfo& GetCopyStream(uint32_t stream) const { return copyStreams[stream]; }
    const VertexChannelDesc& GetCopyChannel(int32_t channel) const { return copyChannels[channel]; }

protected:
    void FreeCopy();

    VertexChannelDesc copyChannels[kShaderChannelCount];
    StreamInfo copyStreams[kMaxVertexStreams];   // offsets inside the copy
    uint8_t* copy = nullptr;
    int32_t copyDataSize = 0;
    int32_t copyVertexCount = 0;
    int64_t copyAllocated = 0;                   // bytes owned; 0 when nothing is
};
