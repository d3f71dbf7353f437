// DynamicVBOGLES: the ES 2.0 dynamic buffer's rings, chunks, scratch helpers and drawing.
//
// Sections: LAYOUT, RINGS, CHUNKS, SCRATCH, DRAWING, CONTEXT LOSS
#include "gfx/gles/DynamicVBOGLES.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/GLBufferMemory.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/VBOGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// Works for multiples that aren't powers of two. 2400 with 1024 gives (2400 + 1023) / 1024 * 1024
// = 3072, and an exact multiple is left as it is. The sum is taken in 64 bits, but the result must
// fit int32_t.
int32_t RoundUp(int64_t value, int32_t multiple)
{
    return static_cast<int32_t>((value + multiple - 1) / multiple * multiple);
}

// Client memory is 32-byte aligned: some drivers read vertex attributes faster that way.
uint8_t* AllocateClientBlock(int32_t bytes)
{
    return static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemDynamicGeometry, static_cast<size_t>(bytes), 32));
}

// Small dynamic data stays in client memory unless the override sends it to buffer objects.
bool KeepsDynamicDataInClientMemory(const GraphicsCaps& caps)
{
    return caps.keepsSmallDynamicDataInClientMemory && !caps.forcesDynamicBufferObjects;
}

constexpr int32_t kClientVertexBytes = 8096;
constexpr int32_t kClientIndexBytes = 4096;
} // namespace

// [SECTION] LAYOUT

DynamicChunkLayout MakeDynamicChunkLayout(uint32_t channelMask)
{
    // Packs the enabled channels into stream 0 in ascending channel order. ReleaseChunk walks the
    // mask in the same order with the same sizes to get its channel addresses, so the two must
    // change together.
    DynamicChunkLayout layout;
    uint32_t offset = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        VertexChannelDesc& desc = layout.channels[channel];
        desc.stream = 0;
        desc.offset = static_cast<uint8_t>(offset);
        // Color has its own four-component format and the other channels are floats. The offset
        // grows by VertexChannelDefaultSize, so that size has to agree with the format and
        // dimension chosen here.
        desc.format = channel == kShaderChannelColor ? kVertexFormatColor : kVertexFormatFloat;
        const int32_t dimension = channel == kShaderChannelColor ? 4 : VertexChannelDefaultDimension(channel);
        desc.dimension = static_cast<uint8_t>(dimension);
        offset += static_cast<uint32_t>(VertexChannelDefaultSize(channel));
    }
    layout.stride = offset;
    // Bits above the last shader channel are cut off, because the loop laid out nothing for them.
    layout.streams[0].channelMask = channelMask & ((1u << kShaderChannelCount) - 1);
    layout.streams[0].stride = static_cast<uint8_t>(offset);
    return layout;
}

int32_t DynamicRenderModeTopology(int32_t renderMode)
{
    switch (renderMode)
    {
    case kDynamicTriangleStrip:
    case kDynamicIndexedStrip: return kPrimitiveTriangleStrip;
    case kDynamicLines: return kPrimitiveLines;
    case kDynamicPoints: return kPrimitivePoints;
    default: return kPrimitiveTriangles;
    }
}

// Splits each quad into (b+1, b+2, b) and (b+2, b+3, b), which share an edge and keep one winding.
// Quad 2 has b = 8 and gives 9, 10, 8, 10, 11, 8. The output needs six entries per quad. 16 bits
// allow 16384 quads: the last has b = 65532 and reaches 65535.
void FillDynamicQuadIndices(uint16_t* outIndices, uint32_t quadCount)
{
    for (uint32_t quad = 0; quad < quadCount; ++quad)
    {
        const auto b = static_cast<uint16_t>(quad * 4);
        uint16_t* out = outIndices + quad * 6;
        out[0] = static_cast<uint16_t>(b + 1);
        out[1] = static_cast<uint16_t>(b + 2);
        out[2] = b;
        out[3] = static_cast<uint16_t>(b + 2);
        out[4] = static_cast<uint16_t>(b + 3);
        out[5] = b;
    }
}

// [SECTION] RINGS

DynamicBufferRing::DynamicBufferRing(uint32_t target, int32_t sizeBytes, int32_t bufferCount, bool mapMode,
                                     const GraphicsCaps& caps)
    : caps(caps), target(target), mapMode(mapMode)
{
    const int32_t rounded = RoundUp(sizeBytes, 8);
    // Staging exists when the ring can't map: mapMode is off, or the driver lacks the map calls.
    // Zeroing it gives SpecifyAll defined bytes to upload.
    if (!Maps())
    {
        staging = AllocateClientBlock(rounded);
        memset(staging, 0, static_cast<size_t>(rounded));
        stagingCapacity = rounded;
    }
    names.assign(static_cast<size_t>(bufferCount), 0);
    sizes.assign(static_cast<size_t>(bufferCount), rounded);
    eagl::gl2.GenBuffers(bufferCount, names.data());
    if (!mapMode)
        SpecifyAll();
}

DynamicBufferRing::~DynamicBufferRing()
{
    for (uint32_t name : names)
        UnregisterGLBufferMemory(name);
    DeleteBuffersGLES(static_cast<GLsizei>(names.size()), names.data());
    if (staging != nullptr)
        TAVIX_FREE(kMemDynamicGeometry, staging);
}

// The constructor, Lock and Release each ask this anew, so the answer must not change during the
// ring's life. A ring built as mapping has no staging block to fall back on.
bool DynamicBufferRing::Maps() const
{
    return mapMode && caps.hasMapBuffer && ActiveGLESExtensions().MapBuffer != nullptr &&
           ActiveGLESExtensions().UnmapBuffer != nullptr;
}

void DynamicBufferRing::SpecifyAll()
{
    // Reads sizes[i] bytes from staging for each buffer, so staging has to be at least as large as
    // every recorded size.
    for (size_t i = 0; i < names.size(); ++i)
    {
        BindBufferGLES(target, names[i]);
        eagl::gl2.BufferData(target, sizes[i], staging, GL_STREAM_DRAW);
        RegisterGLBufferMemory(names[i], sizes[i]);
    }
    BindBufferGLES(target, 0);
}

// Returns memory for the caller to write, which Release then publishes. Without mapMode no GL call
// is made here: the data waits in staging until Release picks a buffer. The pointer is good only
// until Release or the next Lock, which may move staging.
void* DynamicBufferRing::Lock(int32_t bytes)
{
    pendingSize = bytes;
    if (staging != nullptr && stagingCapacity < bytes)
    {
        const int32_t grown = RoundUp(bytes, 8);
        uint8_t* larger = AllocateClientBlock(grown);
        memcpy(larger, staging, static_cast<size_t>(stagingCapacity));
        TAVIX_FREE(kMemDynamicGeometry, staging);
        staging = larger;
        stagingCapacity = grown;
    }
    if (!mapMode)
        return staging;
    BindBufferGLES(target, names[0]);
    if (Maps())
    {
        // Orphaning: the driver hands out fresh storage while draws still read the old one.
        eagl::gl2.BufferData(target, bytes, nullptr, GL_STREAM_DRAW);
        return ActiveGLESExtensions().MapBuffer(target, GL_WRITE_ONLY_OES);
    }
    // Drops the old storage now; Release specifies it again with the staged bytes.
    eagl::gl2.BufferData(target, 0, nullptr, GL_STREAM_DRAW);
    return staging;
}

// Publishes the first bytes of the locked memory; zero means the whole locked size. The count must
// not exceed what Lock was given, because the upload reads that much from staging.
void DynamicBufferRing::Release(int32_t bytes)
{
    if (bytes == 0)
        bytes = pendingSize;
    if (mapMode)
    {
        // Bound again because the binding may have changed since Lock, and both unmapping and
        // uploading act on whatever is bound.
        BindBufferGLES(target, names[0]);
        if (Maps())
            ActiveGLESExtensions().UnmapBuffer(target);
        else
            eagl::gl2.BufferData(target, bytes, staging, GL_STREAM_DRAW);
        BindBufferGLES(target, 0);
        next = 0;
        current = 0;
        pendingSize = 0;
        return;
    }
    // Round robin: with 32 buffers, index 31 is followed by 0, so a buffer is rewritten only after
    // the other 31 had their turn. That makes it less likely that an upload meets a draw still
    // reading the buffer.
    current = next;
    next = (next + 1) % static_cast<int32_t>(names.size());
    const auto index = static_cast<size_t>(current);
    BindBufferGLES(target, names[index]);
    // Storage that is large enough is reused and keeps its recorded size. A larger upload, or any
    // upload under bufferUploadSwitch, specifies the storage anew, and the memory record is
    // replaced to match.
    if (sizes[index] < bytes || caps.bufferUploadSwitch)
    {
        UnregisterGLBufferMemory(names[index]);
        eagl::gl2.BufferData(target, bytes, staging, GL_STREAM_DRAW);
        sizes[index] = bytes;
        RegisterGLBufferMemory(names[index], bytes);
    }
    else
    {
        eagl::gl2.BufferSubData(target, 0, bytes, staging);
    }
    BindBufferGLES(target, 0);
    pendingSize = 0;
}

void DynamicBufferRing::Recreate()
{
    // The old names died with the context: forgotten, not deleted.
    for (uint32_t name : names)
        UnregisterGLBufferMemory(name);
    eagl::gl2.GenBuffers(static_cast<GLsizei>(names.size()), names.data());
    // Refills the new buffers from staging at their recorded sizes. A mapMode ring needs nothing
    // here, as its storage is specified on each use.
    if (!mapMode)
        SpecifyAll();
}

// Takes the small ring only if twice its next size holds the request and is still below half the
// large ring's next size. With sizes 8096 and 32768 the room is 16192 and the limit 16384, so 2048
// bytes go to the small ring and 17408 to the large. A small buffer can thus be asked for more
// than it holds; Release then enlarges it.
DynamicBufferRing* ChooseDynamicRing(DynamicBufferRing* small, DynamicBufferRing* large, int32_t bytes)
{
    if (large == nullptr)
        return small;
    const int64_t smallRoom = 2 * static_cast<int64_t>(small->GetNextBufferSize());
    const int64_t largeSize = large->GetNextBufferSize();
    return (smallRoom < bytes || smallRoom >= largeSize / 2) ? large : small;
}

// [SECTION] CHUNKS

DynamicGLES2VBO::DynamicGLES2VBO(GfxDeviceGLES& device) : device(device)
{
    // Settles where data goes for the life of the object. When client blocks exist, chunks use
    // them, and the rings serve scratch requests that set keepInGL.
    const GraphicsCaps& caps = device.Caps();
    if (KeepsDynamicDataInClientMemory(caps))
    {
        clientVertices = AllocateClientBlock(kClientVertexBytes);
        clientVertexCapacity = kClientVertexBytes;
        clientIndices = AllocateClientBlock(kClientIndexBytes);
        clientIndexCapacity = kClientIndexBytes;
        if (caps.keepsAllDynamicDataInClientMemory)
            return;
    }
    // One mapMode buffer per kind is resized on each Lock, so there is no large ring and
    // ChooseDynamicRing returns the small one.
    if (caps.dynamicBufferSwitch)
    {
        smallVertexRing = std::make_unique<DynamicBufferRing>(GL_ARRAY_BUFFER, 32768, 1, true, caps);
        smallIndexRing = std::make_unique<DynamicBufferRing>(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true, caps);
        return;
    }
    smallVertexRing = std::make_unique<DynamicBufferRing>(GL_ARRAY_BUFFER, 8096, 32, false, caps);
    smallIndexRing = std::make_unique<DynamicBufferRing>(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false, caps);
    largeVertexRing = std::make_unique<DynamicBufferRing>(GL_ARRAY_BUFFER, 32768, 32, false, caps);
    largeIndexRing = std::make_unique<DynamicBufferRing>(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false, caps);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (clientVertices != nullptr)
        TAVIX_FREE(kMemDynamicGeometry, clientVertices);
    if (clientIndices != nullptr)
        TAVIX_FREE(kMemDynamicGeometry, clientIndices);
    if (quadIndexBuffer != 0)
    {
        UnregisterGLBufferMemory(quadIndexBuffer);
        DeleteBuffersGLES(1, &quadIndexBuffer);
    }
}

// Growing frees the old block without copying, so earlier contents and pointers are lost. Callers
// must write all they need after this call.
void* DynamicGLES2VBO::ClientBlock(uint8_t*& block, int32_t& capacity, int32_t bytes)
{
    if (capacity < bytes)
    {
        TAVIX_FREE(kMemDynamicGeometry, block);
        block = AllocateClientBlock(bytes);
        capacity = bytes;
    }
    return block;
}

// Reserves memory for one chunk. The order is GetChunk, write, ReleaseChunk with the counts
// written, then DrawChunk, because ReleaseChunk publishes the bytes and computes the addresses
// that drawing reads. False means that no memory could be obtained for the vertices or the
// indices.
bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                               void** outVertices, void** outIndices)
{
    chunkInUse = true;
    chunkChannelMask = channelMask;
    chunkPrimitiveType = renderMode;
    chunkStride = VertexChannelsDefaultStride(channelMask);

    // A count of zero reserves eight vertices. At a stride of 24 that is 192 bytes, rounded up to
    // 1024.
    const int32_t vertexBytes = RoundUp(static_cast<int64_t>(chunkStride) * (vertexCount != 0 ? vertexCount : 8), 1024);
    reservedVertexBytes = vertexBytes;
    if (clientVertices != nullptr)
    {
        currentVertexRing = nullptr;
        *outVertices = ClientBlock(clientVertices, clientVertexCapacity, vertexBytes);
    }
    else
    {
        currentVertexRing = ChooseDynamicRing(smallVertexRing.get(), largeVertexRing.get(), vertexBytes);
        void* pointer = currentVertexRing->Lock(vertexBytes);
        if (pointer == nullptr)
            return false;
        *outVertices = pointer;
    }

    // Cleared before the early return; otherwise ReleaseChunk would release the index ring of an
    // earlier chunk.
    currentIndexRing = nullptr;
    // Plain strips are drawn without indices and quads use the shared quad index buffer, so
    // *outIndices is left untouched for both.
    if (indexCount == 0 || renderMode == kDynamicTriangleStrip || renderMode == kDynamicQuads)
        return true;
    const int32_t indexBytes = RoundUp(static_cast<int64_t>(indexCount) * 2, 1024);
    void* indices = nullptr;
    if (clientIndices != nullptr)
    {
        indices = ClientBlock(clientIndices, clientIndexCapacity, indexBytes);
    }
    else
    {
        currentIndexRing = ChooseDynamicRing(smallIndexRing.get(), largeIndexRing.get(), indexBytes);
        indices = currentIndexRing->Lock(indexBytes);
    }
    if (outIndices != nullptr)
        *outIndices = indices;
    return indices != nullptr;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten)
{
    chunkInUse = false;
    chunkVertexCount = vertexCountWritten;
    chunkIndexCount = indexCountWritten;
    // Release takes zero as the whole locked size, so a locked ring is finished even when nothing
    // was written.
    if (currentVertexRing != nullptr)
        currentVertexRing->Release(static_cast<int32_t>(vertexCountWritten * chunkStride));
    if (currentIndexRing != nullptr)
        currentIndexRing->Release(static_cast<int32_t>(indexCountWritten * 2));

    const bool unindexed = chunkPrimitiveType == kDynamicTriangleStrip || chunkPrimitiveType == kDynamicQuads;
    if (vertexCountWritten == 0 || (!unindexed && indexCountWritten == 0))
    {
        chunkChannelMask = 0;   // nothing is drawn
        return;
    }
    // In client memory these are real pointers; with a ring they start at 0 and are offsets into
    // the bound buffer. Two enabled channels of 12 and 4 bytes in a ring get 0 and 12.
    uintptr_t address = clientVertices != nullptr ? reinterpret_cast<uintptr_t>(clientVertices) : 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        channelAddresses[channel] = 0;
        if ((chunkChannelMask & (1u << channel)) == 0)
            continue;
        channelAddresses[channel] = address;
        address += static_cast<uintptr_t>(VertexChannelDefaultSize(channel));
    }
}

// [SECTION] SCRATCH

void* DynamicGLES2VBO::LockScratchBuffer(uint32_t target, int32_t bytes, bool keepInGL)
{
    // Client scratch memory is the same block that chunks use, so scratch data and chunk data
    // can't be held there together.
    if (UsesClientMemory() && !keepInGL)
    {
        if (target == GL_ELEMENT_ARRAY_BUFFER)
            return ClientBlock(clientIndices, clientIndexCapacity, bytes);
        return ClientBlock(clientVertices, clientVertexCapacity, bytes);
    }
    DynamicBufferRing* small = target == GL_ELEMENT_ARRAY_BUFFER ? smallIndexRing.get() : smallVertexRing.get();
    DynamicBufferRing* large = target == GL_ELEMENT_ARRAY_BUFFER ? largeIndexRing.get() : largeVertexRing.get();
    if (small == nullptr)
    {
        // Every dynamic datum lives in client memory: a caller that needs GL storage gets the rings now.
        const GraphicsCaps& caps = device.Caps();
        smallVertexRing = std::make_unique<DynamicBufferRing>(GL_ARRAY_BUFFER, 8096, 32, false, caps);
        smallIndexRing = std::make_unique<DynamicBufferRing>(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false, caps);
        largeVertexRing = std::make_unique<DynamicBufferRing>(GL_ARRAY_BUFFER, 32768, 32, false, caps);
        largeIndexRing = std::make_unique<DynamicBufferRing>(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false, caps);
        return LockScratchBuffer(target, bytes, keepInGL);
    }
    // Remembered for UnlockScratchBuffer, so only one scratch lock on a ring can be open at a
    // time.
    scratchRing = ChooseDynamicRing(small, large, bytes);
    return scratchRing->Lock(bytes);
}

// Returns the GL buffer holding the scratch data, or 0 when it stayed in client memory or no ring
// is locked. keepInGL has to match the value given to LockScratchBuffer.
uint32_t DynamicGLES2VBO::UnlockScratchBuffer(int32_t bytes, bool keepInGL)
{
    if ((UsesClientMemory() && !keepInGL) || scratchRing == nullptr)
        return 0;
    DynamicBufferRing* ring = scratchRing;
    scratchRing = nullptr;
    // Release comes first because it moves the ring on to the buffer that receives this data.
    ring->Release(bytes);
    return ring->GetCurrentBuffer();
}

// [SECTION] DRAWING

void DynamicGLES2VBO::EnsureQuadIndexBuffer()
{
    if (quadIndexBuffer != 0)
        return;
    // The CPU copy is built once and kept, so after Recreate only the GL upload is repeated.
    if (quadIndices.empty())
    {
        quadIndices.resize(static_cast<size_t>(kDynamicQuadLimit) * 6);
        FillDynamicQuadIndices(quadIndices.data(), kDynamicQuadLimit);
    }
    const auto bytes = static_cast<int32_t>(quadIndices.size() * 2);
    eagl::gl2.GenBuffers(1, &quadIndexBuffer);
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer);
    eagl::gl2.BufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, quadIndices.data(), GL_STATIC_DRAW);
    RegisterGLBufferMemory(quadIndexBuffer, bytes);
}

void DynamicGLES2VBO::DrawChunk(const VertexChannelBindings& bindings)
{
    if (chunkChannelMask == 0)
        return;
    const uint32_t vertexBuffer = currentVertexRing != nullptr ? currentVertexRing->GetCurrentBuffer() : 0;
    uint32_t indexBuffer = 0;
    const void* indices = nullptr;
    if (chunkPrimitiveType == kDynamicQuads)
    {
        EnsureQuadIndexBuffer();
        indexBuffer = quadIndexBuffer;
    }
    else if (currentIndexRing != nullptr)
    {
        indexBuffer = currentIndexRing->GetCurrentBuffer();
    }
    else
    {
        // With no element buffer bound, GL takes this as a client pointer. With one bound, the
        // null left in indices means offset 0.
        indices = clientIndices;
    }
    BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffer);
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    const int32_t topology = DynamicRenderModeTopology(chunkPrimitiveType);
    device.SetDrawTopology(topology, (chunkChannelMask & (1u << kShaderChannelColor)) != 0);
    device.BeforeDrawCall();

    const DynamicChunkLayout layout = MakeDynamicChunkLayout(chunkChannelMask);
    GLESChannelSources sources;
    // Moves each channel forward by whole vertices, so that index 0 of a draw means firstVertex.
    // At a stride of 24, firstVertex 8 adds 192 bytes.
    const auto setup = [&](uint32_t firstVertex) {
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        {
            sources.addresses[channel] = channelAddresses[channel] + static_cast<uintptr_t>(firstVertex) * chunkStride;
            sources.strides[channel] = chunkStride;
        }
        SetupVertexAttributesGLES2(device, bindings, layout.channels, layout.streams, sources);
    };

    const uint32_t v = chunkVertexCount;
    const uint32_t n = chunkIndexCount;
    GfxDeviceStats& stats = device.GetFrameStats();
    // Counts each GL draw, so a quad chunk drawn in two parts adds two draw calls, while its
    // vertices are added once at the end.
    const auto timed = [&](auto&& draw, int32_t primitives) {
        const uint64_t ticks = DrawClock::Time(draw);
        stats.drawCalls += 1;
        stats.triangles += primitives;
        stats.primitives += primitives;
        stats.drawTicks += ticks;
    };
    switch (chunkPrimitiveType)
    {
    case kDynamicTriangleStrip:
        setup(0);
        timed([&] { eagl::gl2.DrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(v)); },
              std::max(static_cast<int32_t>(v) - 2, 0));
        break;
    case kDynamicQuads:
    {
        // 16-bit indices reach only so far: longer chunks are drawn in parts, each with its own attribute base.
        const uint32_t quads = v / 4;
        // Leftover vertices are ignored: 10 vertices make 2 quads, 12 indices and 4 triangles, and
        // fewer than 4 draw nothing.
        for (uint32_t first = 0; first < quads; first += kDynamicQuadLimit)
        {
            const uint32_t count = std::min(quads - first, kDynamicQuadLimit);
            setup(first * 4);
            const auto indexCount = static_cast<GLsizei>(count * 6);
            timed([&] { eagl::gl2.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr); },
                  static_cast<int32_t>(count * 2));
        }
        break;
    }
    case kDynamicIndexedStrip:
        setup(0);
        timed([&] { eagl::gl2.DrawElements(GL_TRIANGLE_STRIP, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices); },
              std::max(static_cast<int32_t>(n) - 2, 0));
        break;
    case kDynamicLines:
        setup(0);
        timed([&] { eagl::gl2.DrawElements(GL_LINES, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices); },
              static_cast<int32_t>(n / 2));
        break;
    case kDynamicPoints:
        setup(0);
        timed([&] { eagl::gl2.DrawElements(GL_POINTS, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices); },
              static_cast<int32_t>(n));
        break;
    default:
        setup(0);
        timed([&] { eagl::gl2.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices); },
              static_cast<int32_t>(n / 3));
        break;
    }
    stats.vertices += static_cast<int32_t>(v);
}

// [SECTION] CONTEXT LOSS

void DynamicGLES2VBO::Recreate()
{
    // The old name is forgotten, not deleted, and the zero makes EnsureQuadIndexBuffer build a new
    // buffer on the next quad draw. Client blocks need no work, as they don't belong to the
    // context.
    UnregisterGLBufferMemory(quadIndexBuffer);
    quadIndexBuffer = 0;
    for (DynamicBufferRing* ring : {smallVertexRing.get(), largeVertexRing.get(), smallIndexRing.get(),
                                    largeIndexRing.get()})
        if (ring != nullptr)
            ring->Recreate();
}
