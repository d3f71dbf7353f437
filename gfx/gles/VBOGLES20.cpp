// VBOGLES: the ES 2.0 vertex buffer (one GL buffer, or three rotating ones for dynamic streams, or client memory
// for small dynamic data) and the ES 2.0 attribute set-up.
#include "gfx/gles/VBOGLES.h"

#include <cstring>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DynamicVBOGLES.h"
#include "gfx/gles/GLBufferMemory.h"
#include "gfx/gles/GLESExtensionFunctions.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

namespace
{
// The limit is inclusive: exactly 1024 bytes, or 512 indices of 16 bits, may still stay in client
// memory.
constexpr int32_t kClientMemoryLimitBytes = 1024;

GLenum GLESPrimitiveMode(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitivePoints: return GL_POINTS;
    default: return GL_TRIANGLES; // quads arrive converted to triangles
    }
}
} // namespace

// Target 4 has no attribute location, so the texture coordinates at locations 3 to 10 take targets
// 5 to 12.
const int32_t kGLESTargetOfLocation[kGLESAttributeLocationCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};

int32_t GLESChannelComponents(const VertexChannelDesc& channel)
{
    return channel.format == kVertexFormatColor ? 4 : channel.dimension;
}

bool CheckGLESChannelFormat(const VertexChannelDesc& channel)
{
    // A dimension of 0 marks an absent channel, whose format is not looked at.
    if (channel.dimension == 0 || channel.format <= kVertexFormatByte)
        return true;
    ErrorString("Vertex channel has invalid type for GLES");
    return false;
}

// [SECTION] ATTRIBUTES

void SetupVertexAttributesGLES2(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
                                const VertexChannelDesc channels[kShaderChannelCount],
                                const StreamInfo streams[kMaxVertexStreams], const GLESChannelSources& sources)
{
    const GraphicsCaps& caps = device.Caps();
    uint32_t carried = 0;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        carried |= streams[s].channelMask;
    // Channels the shader asks for but no stream carries. With a requested mask of 1011 and
    // carried channels 0011 this gives 1000. Those locations stay unassigned, so their arrays are
    // disabled below and GL supplies the constant attribute value instead.
    const uint32_t missing = bindings.GetChannelMask() & ~carried;

    struct Attribute
    {
        int32_t channel = -1;
    } attributes[kGLESAttributeLocationCount];
    for (int32_t location = 0; location < kGLESAttributeLocationCount; ++location)
    {
        const uint8_t channel = bindings.GetChannel(kGLESTargetOfLocation[location]);
        // The order matters: the channel must be known to be below kShaderChannelCount before it
        // is used as a shift count and as an array index.
        if (channel == kUnboundChannel || channel >= kShaderChannelCount || (missing & (1u << channel)) != 0 ||
            channels[channel].dimension == 0)
            continue;
        attributes[location].channel = channel;
    }
    // Generated texture coordinates read the position or the normal.
    if (device.AnyTexGenNeedsPosition() && (bindings.GetChannelMask() & 1u) != 0 && channels[0].dimension != 0)
        for (int32_t unit = 0; unit < caps.maxTextureUnits && unit + 3 < kGLESAttributeLocationCount; ++unit)
            if (device.TexGenNeedsPosition(unit))
                attributes[unit + 3].channel = kShaderChannelVertex;
    // This runs after the position pass, so a unit that needs both ends up with the normal. Either
    // pass replaces a texture coordinate channel chosen above. Unit 0 maps to location 3, and the
    // bound on unit + 3 stops at unit 7.
    if (device.AnyTexGenNeedsNormal() && (bindings.GetChannelMask() & 2u) != 0 && channels[1].dimension != 0)
        for (int32_t unit = 0; unit < caps.maxTextureUnits && unit + 3 < kGLESAttributeLocationCount; ++unit)
            if (device.TexGenNeedsNormal(unit))
                attributes[unit + 3].channel = kShaderChannelNormal;

    // A reference to the device's record of enabled arrays, shared by whatever else sets
    // attributes through the device. Only differences from it cause GL calls: going from 0111 to
    // 0101 disables location 1 and nothing else. The record is replaced once the loop is done, so
    // it must match GL's real state on entry.
    uint32_t& enabled = device.AttributeEnabledMask();
    uint32_t wanted = 0;
    for (int32_t location = 0; location < kGLESAttributeLocationCount; ++location)
    {
        const int32_t channel = attributes[location].channel;
        const uint32_t bit = 1u << location;
        if (channel < 0)
        {
            if ((enabled & bit) != 0)
                eagl::gl2.DisableVertexAttribArray(static_cast<GLuint>(location));
            continue;
        }
        wanted |= bit;
        if ((enabled & bit) == 0)
            eagl::gl2.EnableVertexAttribArray(static_cast<GLuint>(location));
        const VertexChannelDesc& desc = channels[channel];
        GLenum type = GL_FLOAT;
        switch (desc.format)
        {
        case kVertexFormatFloat: type = GL_FLOAT; break;
        // The half-float enum differs between the ES 2.0 extension and core ES 3.0, so it comes
        // from the caps rather than from a constant.
        case kVertexFormatHalf: type = static_cast<GLenum>(caps.halfFloatType); break;
        case kVertexFormatColor: type = GL_UNSIGNED_BYTE; break;
        case kVertexFormatByte: type = GL_BYTE; break;
        default: CheckGLESChannelFormat(desc); break;
        }
        // Colours are scaled to the 0 to 1 range, and signed bytes in normals or texture
        // coordinates to -1 to 1. Positions at location 0 keep their raw values, so a byte of 127
        // arrives as 127.0 there but as 1.0 in a normal.
        const bool normalized = location == 1 || (location >= 2 && type == GL_BYTE);
        // GL records the buffer bound to GL_ARRAY_BUFFER during this call, and that binding
        // decides whether the address is read as an offset or as a client pointer.
        VertexAttribPointerGLES(static_cast<GLuint>(location), GLESChannelComponents(desc), type,
                                normalized, static_cast<GLsizei>(sources.strides[channel]),
                                reinterpret_cast<const void*>(sources.addresses[channel]));
    }
    enabled = wanted;
}

// [SECTION] UPLOADS

GLES2VBO::GLES2VBO(GfxDeviceGLES& device) : device(device), vertexUsage(GL_STATIC_DRAW), indexUsage(GL_STATIC_DRAW)
{
}

GLES2VBO::~GLES2VBO()
{
    // Cleanup releases only GL buffers, so the index copy is freed separately.
    Cleanup();
    if (indexCopy != nullptr)
        TAVIX_FREE(kMemVertexData, indexCopy);
}

void GLES2VBO::Cleanup()
{
    for (int32_t i = 0; i < 3; ++i)
        DeleteVertexBuffer(i);
    if (indexBuffer != 0)
    {
        UnregisterGLBufferMemory(indexBuffer);
        DeleteBuffersGLES(1, &indexBuffer);
        indexBuffer = 0;
    }
}

void GLES2VBO::DeleteVertexBuffer(int32_t index)
{
    if (vertexBuffers[index] == 0)
        return;
    // The memory record is looked up by GL name, so it is removed while the name is still held.
    // Zeroing name and size afterwards makes a second call harmless and lets UploadVertices
    // generate a new buffer.
    UnregisterGLBufferMemory(vertexBuffers[index]);
    DeleteBuffersGLES(1, &vertexBuffers[index]);
    vertexBuffers[index] = 0;
    vertexBufferSizes[index] = 0;
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& data)
{
    // Taken before CopyAllStreams brings in the new data, so that growth can be detected further
    // down.
    const int32_t oldSize = copyDataSize;
    CopyAllStreams(data);
    memcpy(streams, data.streams, sizeof(streams));
    memcpy(channels, data.channels, sizeof(channels));

    const bool dynamic = HasStreamWithMode(kStreamModeDynamic);
    // Dynamic data gets three buffers for MapVertexStream to rotate through, other data gets one.
    const int32_t count = dynamic ? 3 : 1;
    bool reallocate = false;
    if (vertexBuffers[0] == 0)
    {
        reallocate = true;
    }
    else if (dynamic && vertexBuffers[1] == 0)
    {
        reallocate = true;
    }
    else if (!dynamic && vertexBuffers[1] != 0)
    {
        // The data stopped being dynamic, so only buffer 0 is kept. Its store is reused when large
        // enough, since UploadVertices compares sizes itself.
        DeleteVertexBuffer(1);
        DeleteVertexBuffer(2);
    }
    else
    {
        reallocate = copyDataSize > oldSize;
    }
    vertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;

    const GraphicsCaps& caps = device.Caps();
    // Client memory needs all four conditions: dynamic data, a device that prefers it, no forced
    // buffer objects, and a size within the limit. A dynamic copy of 1024 bytes can stay there,
    // while one of 1025 bytes or any static data goes to a GL buffer.
    verticesInBuffer = !(dynamic && caps.keepsSmallDynamicDataInClientMemory && !caps.forcesDynamicBufferObjects &&
                         copyDataSize <= kClientMemoryLimitBytes);
    // An empty layout has nothing to send: no GL buffer is made for it.
    if (verticesInBuffer && copyDataSize > 0)
    {
        UploadVertices(reallocate, count);
        if (!HasStreamWithMode(kStreamModeWritable) && !HasStreamWithMode(kStreamModeDynamic))
            FreeCopy(); // static data lives in GL only
    }
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
    // Each buffer in use has just received the same vertices, so the rotation can restart from the
    // first.
    currentBuffer = 0;
}

// Fills the first count buffers with identical contents from the CPU copy, which must therefore
// still exist. The array buffer stays bound to the last one, and the callers unbind it.
void GLES2VBO::UploadVertices(bool reallocate, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (vertexBuffers[i] == 0)
        {
            eagl::gl2.GenBuffers(1, &vertexBuffers[i]);
            // The flag stays set for the rest of the loop, so once one buffer is new, the ones
            // after it also get a fresh store.
            reallocate = true;
        }
        BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffers[i]);
        // BufferSubData cannot enlarge a store, so a buffer smaller than the new data must go
        // through BufferData whatever the caller asked for.
        if (reallocate || device.Caps().bufferUploadSwitch || vertexBufferSizes[i] < copyDataSize)
        {
            // The record for the old size is dropped before the new size is registered under the
            // same name.
            UnregisterGLBufferMemory(vertexBuffers[i]);
            eagl::gl2.BufferData(GL_ARRAY_BUFFER, copyDataSize, copy, vertexUsage);
            vertexBufferSizes[i] = copyDataSize;
            RegisterGLBufferMemory(vertexBuffers[i], copyDataSize);
        }
        else
        {
            eagl::gl2.BufferSubData(GL_ARRAY_BUFFER, 0, copyDataSize, copy);
        }
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.vertexBufferUploads += 1;
        stats.vertexBufferUploadBytes += copyDataSize;
    }
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& data)
{
    indexCount = data.count > 0 ? data.count : 0;
    indexDataNull = data.indices == nullptr;
    // The copy only ever grows. Going from 600 indices to 300 and back to 600 allocates once. Old
    // contents need not be carried over, because the whole used range is rewritten below.
    if (indexCount > indexCopyCapacity)
    {
        if (indexCopy != nullptr)
            TAVIX_FREE(kMemVertexData, indexCopy);
        indexCopy = static_cast<uint16_t*>(TAVIX_MALLOC(kMemVertexData, static_cast<size_t>(indexCount) * 2));
        indexCopyCapacity = indexCount;
    }
    if (indexCount > 0)
    {
        if (data.indices != nullptr)
            memcpy(indexCopy, data.indices, static_cast<size_t>(indexCount) * 2);
        else
            memset(indexCopy, 0, static_cast<size_t>(indexCount) * 2);
    }
    indexUsage = indicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    const GraphicsCaps& caps = device.Caps();
    // Unlike the vertex rule, this does not consult forcesDynamicBufferObjects. Vertices and
    // indices can thus live in different places for the same draw.
    indicesInBuffer = !(indicesDynamic && caps.keepsSmallDynamicDataInClientMemory &&
                        indexCount * 2 <= kClientMemoryLimitBytes);
    if (indicesInBuffer)
    {
        UploadIndices();
    }
    else if (indexBuffer != 0)
    {
        // DrawVBO picks its index source by whether indexBuffer is 0, so a buffer left from an
        // earlier, larger update must be removed or it would be drawn instead of the new client
        // copy.
        UnregisterGLBufferMemory(indexBuffer);
        DeleteBuffersGLES(1, &indexBuffer);
        indexBuffer = 0;
        indexBufferSize = 0;
    }
}

void GLES2VBO::UploadIndices()
{
    if (indexBuffer == 0)
        eagl::gl2.GenBuffers(1, &indexBuffer);
    const int32_t bytes = indexDataNull ? 0 : indexCount * 2;
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    UnregisterGLBufferMemory(indexBuffer);
    // The whole store is specified again on each update, so its size can change freely and no
    // separate growth check is needed.
    eagl::gl2.BufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, bytes > 0 ? indexCopy : nullptr, indexUsage);
    RegisterGLBufferMemory(indexBuffer, bytes);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.indexBufferUploads += 1;
    stats.indexBufferUploadBytes += bytes;
    // Recreate uses this size to tell whether there were indices in GL to restore.
    indexBufferSize = bytes;
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// [SECTION] MAPPING

bool GLES2VBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    // Moves on before mapping, in the order 0, 1, 2, 0, so the writes go to a different buffer
    // from the one drawn last, which the GPU may still be reading. Later draws use the buffer
    // chosen here.
    currentBuffer = HasStreamWithMode(kStreamModeDynamic) ? (currentBuffer + 1) % 3 : 0;
    const StreamInfo& info = copyStreams[stream];
    const int64_t streamBytes = static_cast<int64_t>(copyVertexCount) * info.stride;
    // True when this stream is all the data. 100 vertices of stride 32 fill a 3200-byte copy
    // completely, but with a second stream bringing the total to 4800 bytes the first is only a
    // part.
    const bool whole = info.offset == 0 && streamBytes == copyDataSize;
    const GraphicsCaps& caps = device.Caps();
    const bool mapRange = caps.hasMapBufferRange && ActiveGLESExtensions().MapBufferRange != nullptr;
    // MapBuffer has no range argument, so it is used only when the stream covers the complete
    // buffer.
    const bool mapWhole = whole && caps.hasMapBuffer && ActiveGLESExtensions().MapBuffer != nullptr;
    // Without a usable GL mapping the base class handles the request, and UnmapVertexStream later
    // sends the CPU copy to the buffer selected above.
    if (!verticesInBuffer || vertexBuffers[currentBuffer] == 0 || (!mapRange && !mapWhole))
        return BufferedVBO::MapVertexStream(outMapping, stream);

    BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffers[currentBuffer]);
    void* pointer = nullptr;
    bool usedWhole = false;
    if (mapRange)
    {
        // Invalidation discards the old contents, which lets the driver avoid waiting for the GPU.
        // The caller must therefore write everything it wants drawn and cannot read old values
        // back. For a partial stream only its own range is discarded, and the other streams' bytes
        // survive.
        const GLbitfield access = GL_MAP_WRITE_BIT_EXT |
                                  (whole ? GL_MAP_INVALIDATE_BUFFER_BIT_EXT : GL_MAP_INVALIDATE_RANGE_BIT_EXT);
        pointer = ActiveGLESExtensions().MapBufferRange(GL_ARRAY_BUFFER, info.offset, static_cast<GLsizeiptr>(streamBytes),
                                             access);
    }
    else
    {
        auto* base = static_cast<uint8_t*>(ActiveGLESExtensions().MapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
        pointer = base != nullptr ? base + info.offset : nullptr;
        usedWhole = true;
    }
    if (pointer == nullptr)
    {
        BindBufferGLES(GL_ARRAY_BUFFER, 0);
        return false;
    }
    outMapping.pointer = pointer;
    outMapping.channelMask = info.channelMask;
    outMapping.stride = info.stride;
    outMapping.vertexCount = static_cast<uint32_t>(copyVertexCount);
    // The new vertices are written straight into GL memory, so the CPU copy would be out of date.
    FreeCopy();
    streamMapped[stream] = 1;
    // Remembered for UnmapVertexStream, which has to know that MapBuffer was used when range
    // mapping is unavailable.
    wholeBufferMapping = usedWhole;
    return true;
}

void GLES2VBO::UnmapVertexStream(uint32_t stream)
{
    streamMapped[stream] = 0;
    // For client-memory data the caller wrote into the copy that draws read directly, so there is
    // nothing to send.
    if (!verticesInBuffer || vertexBuffers[currentBuffer] == 0)
        return;
    BindBufferGLES(GL_ARRAY_BUFFER, vertexBuffers[currentBuffer]);
    const GraphicsCaps& caps = device.Caps();
    // This has to mirror the choice made in MapVertexStream: a GL mapping is ended with
    // UnmapBuffer, while a fallback mapping wrote to the CPU copy and needs an upload.
    if ((caps.hasMapBufferRange && ActiveGLESExtensions().MapBufferRange != nullptr) || wholeBufferMapping)
    {
        if (ActiveGLESExtensions().UnmapBuffer != nullptr)
            ActiveGLESExtensions().UnmapBuffer(GL_ARRAY_BUFFER);
    }
    else if (copy != nullptr)
    {
        // The complete copy is sent even if a single stream was mapped. The caps switch selects a
        // new store over updating the existing one.
        if (caps.bufferUploadSwitch)
            eagl::gl2.BufferData(GL_ARRAY_BUFFER, copyDataSize, copy, vertexUsage);
        else
            eagl::gl2.BufferSubData(GL_ARRAY_BUFFER, 0, copyDataSize, copy);
    }
    BindBufferGLES(GL_ARRAY_BUFFER, 0);
    wholeBufferMapping = false;
}

// [SECTION] DRAWING

void GLES2VBO::Draw(const VertexChannelBindings& bindings, uint32_t indexBufferName, const void* indices,
                    uint32_t drawIndexCount, int32_t topology, uint32_t statIndexCount, uint32_t vertexCount)
{
    device.SetDrawTopology(topology, bindings.GetChannel(2) == kShaderChannelColor);
    BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, indexBufferName);
    const uint32_t arrayBuffer = verticesInBuffer ? vertexBuffers[currentBuffer] : 0;
    // Must come before the attribute set-up, which captures this binding. Binding 0 is equally
    // needed for client-memory vertices, or their addresses would be taken as offsets.
    BindBufferGLES(GL_ARRAY_BUFFER, arrayBuffer);
    GLESChannelSources sources;
    if (arrayBuffer != 0)
    {
        // With a buffer bound the addresses are byte offsets into it. The other branch fills the
        // same fields with real pointers into the CPU copy.
        GetChannelOffsets(sources.addresses, sources.strides);
    }
    else
    {
        const void* pointers[kShaderChannelCount];
        GetChannelPointers(pointers, sources.strides);
        for (int32_t c = 0; c < kShaderChannelCount; ++c)
            sources.addresses[c] = reinterpret_cast<uintptr_t>(pointers[c]);
    }
    SetupVertexAttributesGLES2(device, bindings, channels, copyStreams, sources);
    device.BeforeDrawCall();
    const GLenum mode = GLESPrimitiveMode(topology);
    // The indices argument is a byte offset when an index buffer is bound and a client pointer
    // when it is 0, so callers must pass the two as a matching pair.
    const uint64_t ticks = DrawClock::Time(
        [&] { eagl::gl2.DrawElements(mode, static_cast<GLsizei>(drawIndexCount), GL_UNSIGNED_SHORT, indices); });
    // Statistics get the caller's index count, not the converted one: two quads draw 12 indices
    // but are recorded as 8.
    device.AddDrawStats(topology, static_cast<int32_t>(statIndexCount), vertexCount, ticks);
}

void GLES2VBO::DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCountToDraw,
                       int32_t topology, uint32_t, uint32_t vertexCount)
{
    // Indices past the end of what was uploaded are never read.
    const uint64_t available = static_cast<uint64_t>(indexCount) * 2;
    // The sum is done in 64 bits because a large count doubled in 32 bits could wrap and pass.
    // With 12 uploaded indices, or 24 bytes, a start at byte 12 allows 6 indices and rejects 7.
    if (static_cast<uint64_t>(firstIndexByte) + static_cast<uint64_t>(indexCountToDraw) * 2 > available)
    {
        ErrorString("Index range is outside the uploaded indices");
        return;
    }
    if (topology != kPrimitiveQuads)
    {
        // Indices in GL are addressed by offset, those in client memory by a pointer into the kept
        // copy.
        if (indexBuffer != 0)
            Draw(bindings, indexBuffer, reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte)),
                 indexCountToDraw, topology, indexCountToDraw, vertexCount);
        else
            Draw(bindings, 0, reinterpret_cast<const uint8_t*>(indexCopy) + firstIndexByte, indexCountToDraw,
                 topology, indexCountToDraw, vertexCount);
        return;
    }
    // Incomplete quads are dropped: 10 indices give 2 quads. Each quad becomes two triangles,
    // which is 6 indices of 2 bytes, so the result takes 24 bytes.
    const uint32_t quads = indexCountToDraw / 4;
    const uint32_t bytes = quads * 12;
    auto* converted = static_cast<uint16_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, bytes + 16, 16));
    // Conversion reads the CPU copy even when the indices are in a GL buffer, because ES 2.0 has
    // no call to read a buffer back.
    ConvertQuadsToTriangles(converted, bytes, reinterpret_cast<const uint16_t*>(
                                                  reinterpret_cast<const uint8_t*>(indexCopy) + firstIndexByte),
                            quads);
    if (device.Caps().keepsSmallDynamicDataInClientMemory)
    {
        Draw(bindings, 0, converted, quads * 6, topology, indexCountToDraw, vertexCount);
    }
    else
    {
        // An index chunk of the device's dynamic buffer, drawn as a GL buffer from offset 0.
        const uint32_t scratch = SendScratchIndices(converted, bytes);
        if (scratch != 0)
            Draw(bindings, scratch, nullptr, quads * 6, topology, indexCountToDraw, vertexCount);
    }
    // Freed only after Draw returns, since DrawElements may read its indices directly from this
    // memory.
    TAVIX_FREE(kMemTempAlloc, converted);
}

void GLES2VBO::DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices,
                                 uint32_t customIndexCount, int32_t topology, uint32_t, uint32_t,
                                 uint32_t vertexCount)
{
    if (device.Caps().keepsAllDynamicDataInClientMemory)
    {
        // The caller's array is read in place, so it has to stay valid until the draw call
        // returns.
        Draw(bindings, 0, indices, customIndexCount, topology, customIndexCount, vertexCount);
        return;
    }
    const uint32_t scratch = SendScratchIndices(indices, customIndexCount * 2);
    if (scratch != 0)
        Draw(bindings, scratch, nullptr, customIndexCount, topology, customIndexCount, vertexCount);
}

uint32_t GLES2VBO::SendScratchIndices(const void* indices, uint32_t bytes)
{
    // The cast tells which kind of dynamic buffer the device has, and null selects the path
    // without a ring.
    auto* dynamic = dynamic_cast<DynamicGLES2VBO*>(device.GetDynamicVBO());
    if (dynamic == nullptr)
    {
        // An ES 2.0 buffer on the 3.0 device has no ring to borrow: the device's own scratch buffer serves.
        const uint32_t scratch = device.QuadIndexBuffer();
        BindBufferGLES(GL_ELEMENT_ARRAY_BUFFER, scratch);
        eagl::gl2.BufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, indices, GL_STREAM_DRAW);
        return scratch;
    }
    void* chunk = dynamic->LockScratchBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<int32_t>(bytes), true);
    if (chunk != nullptr)
        memcpy(chunk, indices, bytes);
    const uint32_t name = dynamic->UnlockScratchBuffer(static_cast<int32_t>(bytes), true);
    // A failed lock is reported as 0, and both callers then skip their draw.
    return chunk != nullptr ? name : 0;
}

// [SECTION] CONTEXT LOSS

void GLES2VBO::MarkBuffersLost()
{
    for (int32_t i = 0; i < 3; ++i)
    {
        UnregisterGLBufferMemory(vertexBuffers[i]);
        // The name is cleared without a GL delete, because in a new context the same number could
        // belong to another object.
        vertexBuffers[i] = 0;
        vertexBufferSizes[i] = 0;
    }
    UnregisterGLBufferMemory(indexBuffer);
    indexBuffer = 0;
    if (!verticesInBuffer)
        FreeCopy();
    // With the flags set and the names at 0, IsVertexBufferLost and IsIndexBufferLost report true
    // until new buffers are made, including for data that was in client memory before.
    verticesInBuffer = true;
    indicesInBuffer = true;
}

void GLES2VBO::Recreate()
{
    const int32_t oldIndexBytes = indexBufferSize;
    MarkBuffersLost();
    // Only data with a surviving CPU copy can be restored here. Static vertices gave theirs up
    // after the upload, so their buffer remains reported as lost until UpdateVertexData supplies
    // them again.
    if (copyDataSize > 0 && copy != nullptr)
    {
        UploadVertices(true, HasStreamWithMode(kStreamModeDynamic) ? 3 : 1);
        BindBufferGLES(GL_ARRAY_BUFFER, 0);
    }
    // The index copy is kept for the object's lifetime, so indices that were in GL can be restored
    // without the owner's help.
    if (oldIndexBytes > 0)
        UploadIndices();
}
