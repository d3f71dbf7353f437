// DynamicVBOGLES30: chunks in pooled mapped buffers or client memory, the grown quad index buffer, drawing.
#include "gfx/gles/DynamicVBOGLES30.h"

#include <algorithm>
#include <cstring>

#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/DynamicVBOGLES.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/VBOGLES30.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>

namespace
{
// Below this many bytes a chunk never touches a GL buffer.
constexpr int32_t kLargeChunkBytes = 1024;

// Rounds up to a multiple of 64: 1 gives 64, 65 gives 128, and 0 stays 0, which GetChunk reads as
// nothing to reserve.
int32_t RoundUp64(int64_t value)
{
    return static_cast<int32_t>((value + 63) / 64 * 64);
}

// Old contents are thrown away, and GL doesn't wait for pending draws. With the explicit flag,
// written data is defined for the GPU only in ranges flushed before unmapping, which is the job of
// FinishMapping.
constexpr uint32_t kChunkMapAccess =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

// Takes a pooled buffer of the kind and maps all of it; null when the mapping failed (the buffer goes back).
void* MapPooledBuffer(DataBufferGLES30*& buffer, int32_t bytes, int32_t kind)
{
    buffer = DataBufferPool::Get().Acquire(bytes, kind);
    buffer->EnsureSize(bytes);
    void* pointer = buffer->Map(0, buffer->GetSize(), kChunkMapAccess);
    if (pointer == nullptr)
    {
        buffer->Release();
        buffer = nullptr;
    }
    return pointer;
}

// Flushes the written bytes of a mapped buffer and unmaps it.
void FinishMapping(DataBufferGLES30& buffer, int32_t writtenBytes)
{
    // Callers pass a size rounded up to 64, and the clamp keeps the flush inside the buffer. Zero
    // written bytes skip the flush but still unmap.
    const int32_t flushed = std::min(writtenBytes, buffer.GetSize());
    if (flushed > 0)
        buffer.FlushRange(0, flushed);
    buffer.Unmap();
}
} // namespace

DynamicGLES3VBO::DynamicGLES3VBO(GfxDeviceGLES& device) : device(device)
{
}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    ReleaseChunkBuffers();
    if (quadIndexBuffer != nullptr)
        quadIndexBuffer->Release();
}

// Leaves both pointers null, which DrawChunk reads as data in client memory.
void DynamicGLES3VBO::ReleaseChunkBuffers()
{
    for (DataBufferGLES30** buffer : {&vertexBuffer, &indexBuffer})
    {
        if (*buffer == nullptr)
            continue;
        // A chunk dropped while still mapped is unmapped before it goes back.
        if ((buffer == &vertexBuffer && vertexMapped) || (buffer == &indexBuffer && indexMapped))
            (*buffer)->Unmap();
        (*buffer)->Release();
        *buffer = nullptr;
    }
    vertexMapped = indexMapped = false;
}

bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                               void** outVertices, void** outIndices)
{
    // The previous chunk's buffers are held until now, so a released chunk can be drawn more than
    // once.
    ReleaseChunkBuffers();
    chunkVertexCount = chunkIndexCount = 0;
    chunkPrimitiveType = 0;
    chunkChannelMask = 0;
    chunkInUse = true;

    const uint32_t stride = VertexChannelsDefaultStride(channelMask);
    const int32_t vertexBytes = RoundUp64(static_cast<int64_t>(vertexCount) * stride);
    const int32_t indexBytes = RoundUp64(static_cast<int64_t>(indexCount) * 2);
    const GraphicsCaps& caps = device.Caps();
    const bool maps = caps.useBufferMapping && !caps.dynamicBufferSwitchES3;
    // The rounded size is tested: 42 vertices of 24 bytes are 1008, rounded to 1024 and mapped,
    // while 40 are 960 and stay in client memory. bufferUploadSwitch lets any non-empty size be
    // mapped. Vertices and indices are decided separately.
    const bool largeVertices = maps && vertexBytes > 0 && (vertexBytes >= kLargeChunkBytes || caps.bufferUploadSwitch);
    const bool largeIndices = maps && indexBytes > 0 && (indexBytes >= kLargeChunkBytes || caps.bufferUploadSwitch);

    void* vertices = nullptr;
    void* indices = nullptr;
    if (largeVertices)
    {
        vertices = MapPooledBuffer(vertexBuffer, vertexBytes, kDataBufferDynamicVertex);
        // A failed mapping leaves the pointer null, and the staging branch below takes over.
        vertexMapped = vertices != nullptr;
    }
    if (largeIndices)
    {
        indices = MapPooledBuffer(indexBuffer, indexBytes, kDataBufferDynamicIndex);
        indexMapped = indices != nullptr;
    }
    // What is not mapped is written into client memory.
    if (vertices == nullptr && vertexBytes > 0)
    {
        if (vertexStaging.size() < static_cast<size_t>(vertexBytes))
            vertexStaging.resize(static_cast<size_t>(vertexBytes));
        vertices = vertexStaging.data();
    }
    if (indices == nullptr && indexBytes > 0)
    {
        // indexStaging counts 16-bit elements, so the byte size is halved.
        if (indexStaging.size() < static_cast<size_t>(indexBytes / 2))
            indexStaging.resize(static_cast<size_t>(indexBytes / 2));
        indices = indexStaging.data();
    }
    if (outVertices != nullptr)
        *outVertices = vertices;
    if (outIndices != nullptr)
        *outIndices = indices;
    chunkPrimitiveType = renderMode;
    chunkChannelMask = channelMask;
    chunkStride = stride;
    return true;
}

// Finishes the chunk in one of three ways: it flushes and unmaps a mapped buffer, copies staged
// data of 1024 bytes or more into a pooled buffer, or leaves smaller data in staging for DrawChunk
// to read there. Call it once per GetChunk, with counts no larger than those reserved, since the
// copy reads that much from staging.
void DynamicGLES3VBO::ReleaseChunk(uint32_t vertexCountWritten, uint32_t indexCountWritten)
{
    chunkInUse = false;
    const int64_t vertexBytes = static_cast<int64_t>(vertexCountWritten) * chunkStride;
    const int64_t indexBytes = static_cast<int64_t>(indexCountWritten) * 2;
    if (vertexMapped)
    {
        FinishMapping(*vertexBuffer, RoundUp64(vertexBytes));
        vertexMapped = false;
    }
    else if (vertexBytes >= kLargeChunkBytes)
    {
        // The buffer gets the rounded size, but only the written bytes are copied: 1100 bytes ask
        // for a buffer of 1152.
        const int32_t bytes = RoundUp64(vertexBytes);
        vertexBuffer = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicVertex);
        vertexBuffer->EnsureSize(bytes);
        vertexBuffer->Update(0, static_cast<int32_t>(vertexBytes), vertexStaging.data());
    }
    if (indexMapped)
    {
        FinishMapping(*indexBuffer, RoundUp64(indexBytes));
        indexMapped = false;
    }
    else if (indexBytes >= kLargeChunkBytes)
    {
        const int32_t bytes = RoundUp64(indexBytes);
        indexBuffer = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicIndex);
        indexBuffer->EnsureSize(bytes);
        indexBuffer->Update(0, static_cast<int32_t>(indexBytes), indexStaging.data());
    }
    chunkVertexCount = vertexCountWritten;
    chunkIndexCount = indexCountWritten;
}

// Makes quadIndexBuffer hold at least quadCount quads, at six 2-byte indices each: 100 quads need
// 1200 bytes. The list for fewer quads is a prefix of a longer one, so a larger buffer is reused
// as it is.
void DynamicGLES3VBO::EnsureQuadIndices(uint32_t quadCount)
{
    const int32_t bytes = static_cast<int32_t>(quadCount * 12);
    if (quadIndexBuffer != nullptr && quadIndexBuffer->GetSize() >= bytes && quadIndexBuffer->HasStorage())
        return;
    std::vector<uint16_t> indices(static_cast<size_t>(quadCount) * 6);
    FillDynamicQuadIndices(indices.data(), quadCount);
    // A buffer that the GPU still uses is handed back and another acquired, so the upload doesn't
    // change indices under a pending draw.
    if (quadIndexBuffer != nullptr && quadIndexBuffer->IsInUseByGPU())
    {
        quadIndexBuffer->Release();
        quadIndexBuffer = nullptr;
    }
    if (quadIndexBuffer == nullptr)
        quadIndexBuffer = DataBufferPool::Get().Acquire(bytes, kDataBufferStaticIndex);
    quadIndexBuffer->Upload(bytes, indices.data());
}

void DynamicGLES3VBO::DrawChunk(const VertexChannelBindings& bindings)
{
    const uint32_t v = chunkVertexCount;
    const uint32_t n = chunkIndexCount;
    // chunkInUse is true between GetChunk and ReleaseChunk, when the data may still be mapped or
    // half written.
    if (v == 0 || chunkInUse)
        return;
    const bool unindexed = chunkPrimitiveType == kDynamicTriangleStrip || chunkPrimitiveType == kDynamicQuads;
    if (!unindexed && n == 0)
        return;

    const DynamicChunkLayout layout = MakeDynamicChunkLayout(chunkChannelMask);
    const uint32_t masks[kMaxVertexStreams] = {layout.streams[0].channelMask, 0, 0, 0};
    const uint32_t strides[kMaxVertexStreams] = {chunkStride, 0, 0, 0};
    const uint32_t names[kMaxVertexStreams] = {vertexBuffer != nullptr ? vertexBuffer->GetName() : 0u, 0, 0, 0};
    // With a buffer, attribute addresses are offsets from 0; without one they are pointers into
    // vertexStaging. The pointer is taken at draw time because a resize in GetChunk can move the
    // vector.
    const uintptr_t base = vertexBuffer != nullptr ? 0 : reinterpret_cast<uintptr_t>(vertexStaging.data());
    const auto setup = [&](uint32_t firstVertex) {
        const uintptr_t bases[kMaxVertexStreams] = {base + static_cast<uintptr_t>(firstVertex) * chunkStride, 0, 0, 0};
        SetupVertexAttributesGLES3(device, bindings, layout.channels, masks, strides, names, bases);
    };

    const bool colorFromChannel = bindings.GetChannel(2) == kShaderChannelColor;
    device.SetDrawTopology(DynamicRenderModeTopology(chunkPrimitiveType), colorFromChannel);
    device.BeforeDrawCall();

    const void* indices = nullptr;
    if (!unindexed)
    {
        // Vertices and indices can live in different places, so this choice doesn't depend on
        // vertexBuffer. Quads bind their own index buffer below.
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, indexBuffer != nullptr ? indexBuffer->GetName() : 0);
        indices = indexBuffer != nullptr ? nullptr : indexStaging.data();
    }

    GfxDeviceStats& stats = device.GetFrameStats();
    const auto timed = [&](auto&& draw, int32_t primitives) {
        const uint64_t ticks = DrawClock::Time(draw);
        stats.drawCalls += 1;
        stats.triangles += primitives;
        stats.primitives += primitives;
        stats.drawTicks += ticks;
    };
    const auto indexed = [&](GLenum mode, int32_t primitives) {
        setup(0);
        timed([&] { eagl::gl2.DrawElements(mode, static_cast<GLsizei>(n), GL_UNSIGNED_SHORT, indices); }, primitives);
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
        // One to three vertices make no quad; leaving here avoids asking for an empty index
        // buffer.
        if (quads == 0)
            break;
        // Each part starts again at index 0, so indices for the largest part serve the others too.
        // Binding comes after this call because it may replace the buffer.
        EnsureQuadIndices(std::min(quads, kDynamicQuadLimit));
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer->GetName());
        for (uint32_t first = 0; first < quads; first += kDynamicQuadLimit)
        {
            const uint32_t count = std::min(quads - first, kDynamicQuadLimit);
            setup(first * 4);
            const auto indexCount = static_cast<GLsizei>(count * 6);
            timed([&] { eagl::gl2.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr); },
                  static_cast<int32_t>(count * 2));
        }
        // Marked once the last part is drawn, as EnsureQuadIndices asks IsInUseByGPU before it
        // overwrites the buffer.
        quadIndexBuffer->MarkUsed();
        break;
    }
    case kDynamicIndexedStrip: indexed(GL_TRIANGLE_STRIP, std::max(static_cast<int32_t>(n) - 2, 0)); break;
    case kDynamicLines: indexed(GL_LINES, static_cast<int32_t>(n / 2)); break;
    case kDynamicPoints: indexed(GL_POINTS, static_cast<int32_t>(n)); break;
    default: indexed(GL_TRIANGLES, static_cast<int32_t>(n / 3)); break;
    }
    if (vertexBuffer != nullptr)
        vertexBuffer->MarkUsed();
    if (indexBuffer != nullptr)
        indexBuffer->MarkUsed();
    // While an element buffer is bound, GL reads index pointers as offsets into it, so none is
    // left bound for later draws from client memory.
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, 0);
    stats.vertices += static_cast<int32_t>(v);
}

void DynamicGLES3VBO::Recreate()
{
    // Their names belong to the lost context: destroyed rather than pooled, so no dead name is handed out again.
    for (DataBufferGLES30** buffer : {&vertexBuffer, &indexBuffer, &quadIndexBuffer})
    {
        if (*buffer == nullptr)
            continue;
        (*buffer)->ForgetName();
        delete *buffer;
        *buffer = nullptr;
    }
    // The mappings went with the context, so the flags are cleared without Unmap. Left set, they
    // would make ReleaseChunk use a buffer pointer that is now null.
    vertexMapped = indexMapped = false;
}
