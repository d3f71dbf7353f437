// VBO: the base buffer's list link and stream bytes, and the CPU copy of BufferedVBO.
#include "gfx/VBO.h"

#include <cstring>

#include "core/MemoryManager.h"

// Takes a buffer out of its device's list on destruction and maintains the CPU copy of the vertex
// streams. CopyStreams packs the selected streams one after another and records their new offsets;
// mapping and the channel getters then read that layout, not the owner's. Stream modes have to be
// set before copying, because they decide which streams get a place. Freeing the copy leaves the
// layout records standing, so channel offsets can still be asked for while pointers come back
// null.
VBO::VBO()
{
    ownedLink.owner = this;
}

VBO::~VBO()
{
    if (!ownedLink.IsLinked())
        return;
    // The list is circular through its head, so both neighbours exist and neither end needs a
    // special case.
    ownedLink.previous->next = ownedLink.next;
    ownedLink.next->previous = ownedLink.previous;
    ownedLink.previous = nullptr;
    ownedLink.next = nullptr;
}

BufferedVBO::~BufferedVBO()
{
    FreeCopy();
}

void BufferedVBO::FreeCopy()
{
    if (copy != nullptr)
        TAVIX_FREE(kMemVertexData, copy);
    copy = nullptr;
    // A wanted size is at least 16, so 0 makes the next CopyStreams allocate again.
    copyAllocated = 0;
}

void BufferedVBO::CopyStreams(const VertexBufferData& data, const bool selectedModes[3])
{
    memcpy(copyChannels, data.channels, sizeof(copyChannels));
    uint32_t total = 0;
    bool selected[kMaxVertexStreams] = {};
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const uint8_t mode = streamModes[s];
        // The mode is tested first because it indexes the three-entry selectedModes. A stream
        // without channels takes no room.
        selected[s] = mode < 3 && selectedModes[mode] && data.streams[s].channelMask != 0;
        if (!selected[s])
        {
            copyStreams[s] = StreamInfo{};
            continue;
        }
        copyStreams[s] = data.streams[s];
        copyStreams[s].offset = total;
        // Rounds up to a multiple of 16: 10 vertices of stride 12 take 120 bytes, so the next
        // stream starts at 128.
        total += (static_cast<uint32_t>(data.vertexCount) * data.streams[s].stride + 15u) & ~15u;
    }
    const int64_t wanted = static_cast<int64_t>(total) + 16;
    // An equal size reuses the block, and its address stays the same. Otherwise the old block goes
    // first and its contents are not carried over.
    if (wanted != copyAllocated)
    {
        FreeCopy();
        copy = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemVertexData, static_cast<size_t>(wanted), 32));
        copyAllocated = wanted;
    }
    copyDataSize = static_cast<int32_t>(total);
    copyVertexCount = data.vertexCount;
    // Layout, size and vertex count are already set, so the copy can be mapped and filled later.
    if (data.data == nullptr)
        return;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        if (!selected[s])
            continue;
        const size_t bytes = static_cast<size_t>(data.vertexCount) * data.streams[s].stride;
        // A stream the owner's data does not hold whole is copied as far as it goes.
        const int64_t available = static_cast<int64_t>(data.dataSize) - data.streams[s].offset;
        // Catches a stream that starts at or past the end of the data, before the cast to size_t
        // would turn a negative count into a huge one.
        if (available <= 0)
            continue;
        memcpy(copy + copyStreams[s].offset, data.data + data.streams[s].offset,
               bytes < static_cast<size_t>(available) ? bytes : static_cast<size_t>(available));
    }
}

void BufferedVBO::CopyAllStreams(const VertexBufferData& data)
{
    const bool all[3] = {true, true, true};
    CopyStreams(data, all);
}

void BufferedVBO::CopyWritableStreams(const VertexBufferData& data)
{
    const bool writable[3] = {false, true, true};
    CopyStreams(data, writable);
}

bool BufferedVBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    // A static stream refuses mapping even when CopyAllStreams has placed it in the copy.
    if (streamModes[stream] == kStreamModeStatic || copy == nullptr)
        return false;
    outMapping.pointer = copy + copyStreams[stream].offset;
    outMapping.channelMask = copyStreams[stream].channelMask;
    outMapping.stride = copyStreams[stream].stride;
    outMapping.vertexCount = static_cast<uint32_t>(copyVertexCount);
    streamMapped[stream] = 1;
    return true;
}

void BufferedVBO::GetChannelPointers(const void* outPointers[kShaderChannelCount],
                                     uint32_t outStrides[kShaderChannelCount]) const
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const VertexChannelDesc& channel = copyChannels[c];
        if (channel.dimension == 0 || copy == nullptr)
        {
            outPointers[c] = nullptr;
            outStrides[c] = 0;
            continue;
        }
        const StreamInfo& stream = copyStreams[channel.stream & 3];
        outPointers[c] = copy + stream.offset + channel.offset;
        outStrides[c] = stream.stride;
    }
}

void BufferedVBO::GetChannelOffsets(uintptr_t outOffsets[kShaderChannelCount],
                                    uint32_t outStrides[kShaderChannelCount]) const
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const VertexChannelDesc& channel = copyChannels[c];
        if (channel.dimension == 0)
        {
            outOffsets[c] = 0;
            outStrides[c] = 0;
            continue;
        }
        const StreamInfo& stream = copyStreams[channel.stream & 3];
        outOffsets[c] = stream.offset + channel.offset;
        outStrides[c] = stream.stride;
    }
}

uint8_t* BufferedVBO::GetStreamPointer(uint32_t stream) const
{
    return copy != nullptr ? copy + copyStreams[stream].offset : nullptr;
}
