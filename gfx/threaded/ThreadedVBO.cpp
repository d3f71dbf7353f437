// ThreadedVBO and ThreadedDynamicVBO: the threaded client's vertex buffers; see the header.
#include "gfx/threaded/ThreadedVBO.h"

#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"
#include "core/VertexChannels.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/threaded/GfxDeviceClient.h"
#include "gfx/VertexChannelBindings.h"

#include <atomic>
#include <cstddef>
#include <cstring>

namespace
{
// Gives the client vertex buffers whose operations either travel as commands or go straight to a
// real buffer, decided anew at each operation. A command names its target by the address of a
// holder cell, so it can be written before the real buffer exists; this relies on the create
// command coming first and the delete command last. Sizes, lost flags, stream modes and a CPU copy
// of the vertices stay on this side, so queries and mapping need no answer from the worker.
// Dynamic chunks follow a fixed sequence: GetChunk, filling by the caller, ReleaseChunk, then
// DrawChunk.
constexpr uint32_t kBindingBytes = 40;
// UpdateVertexData sends this struct as raw bytes, so a changed layout changes the command. Its
// data pointer travels only as an address; the vertices themselves follow as a separate value.
static_assert(sizeof(VertexBufferData) == 88 && offsetof(VertexBufferData, data) == 72 &&
                  offsetof(VertexBufferData, dataSize) == 80,
              "the vertex description travels as the worker reads it");

// The command's fixed record: the holder cell, then values as the worker reads them at their offsets.
struct BufferRecord
{
    // Starts as zeros, so gaps are defined. A full draw record has the cell at 0 to 7, the
    // bindings at 8 to 47, five 4-byte values at 48 to 67 and zeros at 68 to 71.
    alignas(8) uint8_t bytes[72] = {};
    uint32_t size = 0;

    // sizeBytes is how much is sent and must not exceed 72. What is stored is the address of the
    // cell, not the buffer pointer inside it, which may still be null at this point.
    BufferRecord(VBO** holder, uint32_t sizeBytes) : size(sizeBytes)
    {
        const uintptr_t cell = reinterpret_cast<uintptr_t>(holder);
        std::memcpy(bytes, &cell, sizeof(cell));
    }
    // The type of value decides how many bytes are written, so callers widen bools and bytes to
    // 4-byte integers first. The offset is not checked: offset plus size must stay within 72.
    template <typename T>
    BufferRecord& At(uint32_t offset, const T& value)
    {
        std::memcpy(bytes + offset, &value, sizeof(T));
        return *this;
    }
    BufferRecord& Bindings(const VertexChannelBindings& bindings)
    {
        std::memcpy(bytes + 8, &bindings, kBindingBytes);
        return *this;
    }
    // Points into this record, which therefore has to live until the send call returns. A
    // temporary inside the argument list does, as it lasts to the end of the full expression.
    GfxCommandValue Value() const { return {bytes, size}; }
};

// Another thread may fill the cell while this one looks, hence the atomic read with acquire order.
VBO* LoadHolder(VBO* const* holder)
{
    return std::atomic_ref<VBO* const>(*holder).load(std::memory_order_acquire);
}
} // namespace

// [SECTION] THREADEDVBO

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client) : client(client)
{
    // The cell is allocated apart from the object because queued commands can still refer to it
    // after the object is gone. It starts as null, which GetRuntimeMemorySize takes to mean that
    // no real buffer exists yet.
    holder = static_cast<VBO**>(AllocWithLabel(8, 16, kMemGfxThread, 0, __FILE__, __LINE__));
    *holder = nullptr;
    // On a threaded client localBuffer stays null and the real buffer is reached through the cell,
    // whether the worker or this thread creates it. Without threading, both name the same buffer.
    if (client.IsThreaded())
    {
        if (client.IsStreaming())
            client.SendToMainStream(GfxCmd_VBOCreate, {BufferRecord(holder, 8).Value()});
        else
            *holder = client.GetRealDevice()->CreateVBO();
        return;
    }
    localBuffer = client.GetRealDevice()->CreateVBO();
    *holder = localBuffer;
}

ThreadedVBO::~ThreadedVBO()
{
    if (client.IsThreaded() && client.IsStreaming())
    {
        // The worker deletes the real buffer and frees the cell.
        client.SendToMainStream(GfxCmd_VBODelete, {BufferRecord(holder, 8).Value()});
    }
    else
    {
        // The cell can still hold null, in which case only the cell itself has to be freed.
        if (VBO* real = localBuffer != nullptr ? localBuffer : *holder)
            client.GetRealDevice()->DeleteVBO(real);
        FreeWithLabel(holder, kMemGfxThread);
    }
    holder = nullptr;
    localBuffer = nullptr;
}

// Asked at each operation and not remembered, since the same buffer can be used both while the
// client streams and while it does not.
bool ThreadedVBO::Streaming() const
{
    return client.IsThreaded() && client.IsStreaming();
}

// Uploads test Streaming() and use SendToMainStream, so they do not become part of a recorded
// list; draws do.
bool ThreadedVBO::DrawsThroughStream() const
{
    return Streaming() || client.IsRecordingDisplayList();
}

// Reads the cell without atomics, so it is meant for times when Streaming() is false. The result
// can be null, and callers check it.
VBO* ThreadedVBO::Direct() const
{
    return localBuffer != nullptr ? localBuffer : *holder;
}

// While streaming, the CPU copy is refreshed along with the upload. With skipBuffering it is freed
// instead, so that no outdated copy remains.
void ThreadedVBO::UpdateVertexData(const VertexBufferData& data)
{
    std::memcpy(streams, data.streams, sizeof(streams));
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->UpdateVertexData(data);
    }
    else
    {
        const bool hasData = data.data != nullptr;
        // A negative dataSize becomes 0 here; cast directly, -1 would turn into 4294967295 bytes.
        const uint32_t size = hasData && data.dataSize > 0 ? static_cast<uint32_t>(data.dataSize) : 0;
        if (hasData)
            client.SendToMainStream(GfxCmd_VBOUpdateVertexData,
                        {BufferRecord(holder, 8).Value(), {&data, sizeof(data)}, {data.data, size}});
        else
            client.SendToMainStream(GfxCmd_VBOUpdateVertexData,
                                    {BufferRecord(holder, 8).Value(), {&data, sizeof(data)}});
        // The copy is what a mapped stream is written into and sent from.
        if (skipBuffering)
            FreeCopy();
        else
            CopyAllStreams(data);
    }
    vertexDataSize = data.dataSize;
    vertexDataLost = false;
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& data)
{
    const int32_t count = data.count > 0 ? data.count : 0;
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->UpdateIndexData(data);
    }
    else
    {
        // Without indices nothing follows the record, so the worker is told of none to read.
        const int32_t sentCount = data.indices != nullptr ? count : 0;
        // Widened to 4 bytes, the width at which the value is sent.
        const int32_t extra = static_cast<int32_t>(data.extra);
        client.SendToMainStream(GfxCmd_VBOUpdateIndexData,
                    {BufferRecord(holder, 8).Value(), {&sentCount, 4}, {&extra, 4},
                     {data.indices, static_cast<uint32_t>(sentCount) * 2}});
    }
    // Indices take two bytes each, so 300 of them count as 600 bytes.
    indexDataSize = 2 * count;
    indexDataLost = false;
}

void ThreadedVBO::DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount,
                          int32_t topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // Runs ahead of both routes, so whatever it issues comes before the draw.
    client.BeforeDrawCall();
    if (!DrawsThroughStream())
    {
        if (VBO* real = Direct())
            real->DrawVBO(bindings, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    BufferRecord record(holder, 72);
    record.Bindings(bindings)
        .At(48, firstIndexByte)
        .At(52, indexCount)
        .At(56, topology)
        .At(60, firstVertex)
        .At(64, vertexCount);
    client.Send(GfxCmd_VBODraw, {record.Value()});
}

void ThreadedVBO::DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices,
                                    uint32_t indexCount, int32_t topology, uint32_t vertexRangeBegin,
                                    uint32_t vertexRangeEnd, uint32_t vertexCount)
{
    client.BeforeDrawCall();
    if (!DrawsThroughStream())
    {
        if (VBO* real = Direct())
            real->DrawCustomIndexed(bindings, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd,
                                    vertexCount);
        return;
    }
    // With no indices the count is 0 as well, so the count in the record agrees with the number of
    // bytes that follow it.
    const uint32_t count = indices != nullptr ? indexCount : 0;
    // The values sit differently from those of DrawVBO: with no firstIndexByte, the count is at 48
    // and the topology at 52, not 52 and 56.
    BufferRecord record(holder, 72);
    record.Bindings(bindings)
        .At(48, count)
        .At(52, topology)
        .At(56, vertexRangeBegin)
        .At(60, vertexRangeEnd)
        .At(64, vertexCount);
    client.Send(GfxCmd_VBODrawCustomIndexed, {record.Value(), {indices, count * 2}});
}

void ThreadedVBO::Recreate()
{
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->Recreate();
        return;
    }
    client.SendToMainStream(GfxCmd_VBORecreate, {BufferRecord(holder, 8).Value()});
}

bool ThreadedVBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    if (!Streaming())
    {
        VBO* real = Direct();
        const bool mapped = real != nullptr && real->MapVertexStream(outMapping, stream);
        // The direct route bypasses BufferedVBO, so the mapped state is noted here.
        streamMapped[stream] = mapped ? 1 : 0;
        return mapped;
    }
    // Mapped in the CPU copy: mapping never waits for the worker.
    return BufferedVBO::MapVertexStream(outMapping, stream);
}

void ThreadedVBO::UnmapVertexStream(uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->UnmapVertexStream(stream);
        streamMapped[stream] = 0;
        return;
    }
    BufferedVBO::UnmapVertexStream(stream);
    const uint8_t* bytes = GetStreamPointer(stream);
    // Covers all vertices of the stream, not just a changed part: 100 vertices with a stride of 32
    // send 3200 bytes. Without a copy the size is 0 and no data follows.
    const int32_t size = bytes != nullptr ? copyVertexCount * static_cast<int32_t>(copyStreams[stream].stride) : 0;
    BufferRecord record(holder, 16);
    record.At(8, stream).At(12, size);
    client.SendToMainStream(GfxCmd_VBOUploadVertexStream, {record.Value(), {bytes, static_cast<uint32_t>(size)}});
}

bool ThreadedVBO::IsVertexBufferLost() const
{
    // Without a local buffer the answer is a flag on this side, set by the Mark methods and
    // cleared by the next UpdateVertexData.
    return localBuffer != nullptr ? localBuffer->IsVertexBufferLost() : vertexDataLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    return localBuffer != nullptr ? localBuffer->IsIndexBufferLost() : indexDataLost;
}

bool ThreadedVBO::IsUsingSourceVertices() const
{
    // The worker's buffer has what was sent: the owner's memory is never read later.
    return localBuffer != nullptr && localBuffer->IsUsingSourceVertices();
}

bool ThreadedVBO::IsUsingSourceIndices() const
{
    return localBuffer != nullptr && localBuffer->IsUsingSourceIndices();
}

void ThreadedVBO::SetVertexStreamMode(uint32_t stream, uint8_t mode)
{
    // Setting the same mode again sends nothing. The range test has to come first, as it guards
    // the array access beside it.
    if (stream >= kMaxVertexStreams || streamModes[stream] == mode)
        return;
    streamModes[stream] = mode;
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->SetVertexStreamMode(stream, mode);
        return;
    }
    BufferRecord record(holder, 16);
    record.At(8, stream).At(12, static_cast<int32_t>(mode));
    client.SendToMainStream(GfxCmd_VBOSetStreamFlag, {record.Value()});
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (indicesDynamic == dynamic)
        return;
    indicesDynamic = dynamic;
    if (!Streaming())
    {
        if (VBO* real = Direct())
            real->SetIndicesDynamic(dynamic);
        return;
    }
    BufferRecord record(holder, 16);
    // The flag takes bytes 8 to 11; bytes 12 to 15 of the 16 sent stay zero.
    record.At(8, static_cast<int32_t>(dynamic));
    client.SendToMainStream(GfxCmd_VBOSetFlag, {record.Value()});
}

int64_t ThreadedVBO::GetRuntimeMemorySize() const
{
    if (localBuffer != nullptr)
        return localBuffer->GetRuntimeMemorySize();
    // The worker's buffer is not read from this thread: it holds what was uploaded once the worker made it.
    if (LoadHolder(holder) == nullptr)
        return 0;
    // The first operand is widened, so the sum is made in 64 bits and two large sizes cannot
    // overflow.
    return static_cast<int64_t>(vertexDataSize) + indexDataSize;
}

void ThreadedVBO::MarkBuffersLost()
{
    vertexDataLost = true;
    indexDataLost = true;
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!Streaming())
        if (VBO* real = Direct())
            real->UseAsStreamOutput();
}

void ThreadedVBO::MarkDynamicStreamsLost()
{
    // One dynamic stream is enough to mark the vertex data as lost as a whole; the index flag is
    // left as it is.
    for (uint8_t mode : streamModes)
        if (mode == kStreamModeDynamic)
            vertexDataLost = true;
}

// [SECTION] THREADEDDYNAMICVBO

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : client(client), vertexBytes(kMemDynamicArray), indices(kMemDynamicArray)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount,
                                  int32_t primitiveType, void** outVertices, void** outIndices)
{
    // While the main thread holds the context the real buffer takes the chunk itself.
    direct = client.IsStreaming() ? nullptr : client.GetRealDevice()->GetDynamicVBO();
    // The choice is kept in direct until the next GetChunk, so ReleaseChunk and DrawChunk go to
    // the buffer that handed out the chunk even if streaming starts in between.
    if (direct != nullptr)
        return direct->GetChunk(channelMask, vertexCount, indexCount, primitiveType, outVertices, outIndices);
    chunkInUse = true;
    chunkChannelMask = channelMask;
    chunkPrimitiveType = primitiveType;
    chunkStride = VertexChannelsDefaultStride(channelMask);
    chunkVertexCount = vertexCount;
    chunkIndexCount = indexCount;
    // Room for 100 vertices with a stride of 24 is 2400 bytes, multiplied in 64 bits. Both
    // reservations come before the pointers are handed out, because growing an array can move its
    // storage; a later GetChunk can do so too.
    vertexBytes.Reserve(static_cast<uint64_t>(vertexCount) * chunkStride);
    indices.Reserve(indexCount);
    chunkTakenWithIndices = outIndices != nullptr;
    *outVertices = vertexBytes.Data();
    if (outIndices != nullptr)
        *outIndices = indices.Data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten)
{
    if (direct != nullptr)
        return direct->ReleaseChunk(vertexCountWritten, indexCountWritten);
    chunkInUse = false;
    // An empty chunk sends nothing, and DrawChunk then skips it. The index count matters only if
    // the caller asked for an index pointer.
    if (vertexCountWritten == 0 || (chunkTakenWithIndices && indexCountWritten == 0))
    {
        chunkToDraw = false;
        return;
    }
    chunkToDraw = true;
    const uint32_t indexCount = chunkTakenWithIndices ? indexCountWritten : 0;
    const uint32_t header[5] = {chunkChannelMask, chunkStride, vertexCountWritten, indexCount,
                                static_cast<uint32_t>(chunkPrimitiveType)};
    // Only what was written travels: 60 vertices out of 100 reserved, with a stride of 24, make
    // 1440 bytes.
    const GfxCommandValue vertices{vertexBytes.Data(), vertexCountWritten * chunkStride};
    // The index count in the header tells whether a third value follows: 0 means that the vertices
    // are the last.
    if (indexCount != 0)
        client.Send(GfxCmd_DynamicVBOReleaseChunk,
                    {{header, sizeof(header)}, vertices, {indices.Data(), indexCount * 2}});
    else
        client.Send(GfxCmd_DynamicVBOReleaseChunk, {{header, sizeof(header)}, vertices});
}

void ThreadedDynamicVBO::DrawChunk(const VertexChannelBindings& channels)
{
    if (direct != nullptr)
    {
        client.BeforeDrawCall();
        return direct->DrawChunk(channels);
    }
    // The flag is not cleared by drawing, so a released chunk can be drawn several times with
    // different bindings. On the direct route above, the real buffer decides for itself.
    if (!chunkToDraw)
        return;
    client.BeforeDrawCall();
    client.Send(GfxCmd_DynamicVBODrawChunk, {{&channels, kBindingBytes}});
}
