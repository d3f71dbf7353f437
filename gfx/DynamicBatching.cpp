// DynamicBatching: index joining, vertex transforms and the device's batch operations.
#include "gfx/DynamicBatching.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <chrono>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/MemoryManager.h"
#include "core/Vector3.h"
#include "core/DynamicVBO.h"
#include "gfx/GfxDevice.h"
#include "gfx/VBO.h"

// Draws many small meshes as one, in two ways that share a device's DynamicBatchState. The index
// form gathers indices in a fixed buffer and draws them from a vertex buffer the meshes already
// share. The transformed form reserves a chunk of the dynamic vertex buffer, moves the vertices
// through each mesh's matrix on the CPU, rebases the indices and draws with an identity matrix.
// Either way Begin comes first, Add calls follow and return false when a mesh cannot join, and End
// draws, adds to the statistics and closes the batch.
uint64_t DynamicBatchNowTicks()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

DynamicBatchState::~DynamicBatchState()
{
    if (indexBuffer != nullptr)
        TAVIX_FREE(kMemBatchedGeometry, indexBuffer);
}

uint32_t BatchIndicesNeeded(uint32_t count, uint32_t n, bool strip)
{
    if (!strip)
        return n;
    // Two joining indices for a strip after the first, one padding index for an odd length. A
    // strip of 5 into an empty buffer takes 6; a strip of 4 after it takes 4 + 2 = 6, which brings
    // the total to 12.
    return n + (count > 0 ? 2 : 0) + (n & 1u);
}

// The caller must have checked the room with BatchIndicesNeeded, since nothing here knows the
// buffer's capacity. Strips leave count even, and the two joining indices keep it even, so each
// strip's first index lands on an even position and its winding is kept: strips 0 1 2 and 5 6 7 8
// become 0 1 2 2 2 5 5 6 7 8.
void AppendBatchIndices(uint16_t* buffer, uint32_t& count, const uint16_t* indices, uint32_t n, bool strip)
{
    uint16_t* out = buffer + count;
    if (strip && count > 0 && n > 0)
    {
        *out++ = buffer[count - 1];
        *out++ = indices[0];
    }
    // Two at a time, one tail index for odd counts.
    uint32_t i = 0;
    for (; i + 1 < n; i += 2)
    {
        out[0] = indices[i];
        out[1] = indices[i + 1];
        out += 2;
    }
    if (i < n)
        *out++ = indices[i];
    if (strip && (n & 1u))
    {
        *out = out[-1];
        ++out;
    }
    count = static_cast<uint32_t>(out - buffer);
}

uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint16_t* source, uint32_t byteOffset, uint32_t n,
                               uint32_t srcFirst, uint32_t dstFirst, bool strip)
{
    const uint16_t* src = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) + byteOffset);
    // The distance may be negative; it then wraps, and so does each addition below, which cancels
    // out. From first vertex 100 to 40 the distance is 65476, and index 103 becomes 65579 modulo
    // 65536 = 43.
    const uint16_t d = static_cast<uint16_t>(dstFirst - srcFirst);
    uint16_t* out = destination;
    if (n == 0)
        return 0;
    // The join reads destination[-1], so strip may be set only when an index has already been
    // written just before destination.
    if (strip && dstFirst > 0)
    {
        out[0] = destination[-1];
        out[1] = static_cast<uint16_t>(src[0] + d);
        out += 2;
    }
    uint32_t i = 0;
    for (; i + 1 < n; i += 2)
    {
        out[0] = static_cast<uint16_t>(src[i] + d);
        out[1] = static_cast<uint16_t>(src[i + 1] + d);
        out += 2;
    }
    if (i < n)
        *out++ = static_cast<uint16_t>(src[i] + d);
    if (strip && (n & 1u))
    {
        *out = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - destination);
}

namespace
{
// Positions alone, the flat meshes' layout: each written as the matrix's point product, 12 bytes apart.
void TransformPositions(uint8_t* out, const Matrix4x4f& matrix, const uint8_t* in, uint32_t stride, uint32_t count)
{
#if defined(__SSE2__)
    // The matrix's columns stay in registers; each lane sums its row in the scalar product's order, so the results
    // are the same to the bit.
    const __m128 c0 = _mm_loadu_ps(matrix.m_Data + 0);
    const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
    const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);
    for (uint32_t v = 0; v < count; ++v, in += stride, out += 12)
    {
        // Only 12 bytes are read per vertex; a four-float load could run past the end of the
        // source at the last vertex.
        float p[3];
        memcpy(p, in, sizeof(p));
        __m128 sum = _mm_mul_ps(c0, _mm_set1_ps(p[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(c1, _mm_set1_ps(p[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(p[2])));
        sum = _mm_add_ps(sum, c3);
        // Moves y and z to the low lanes, so that the two stores write 4 + 8 = 12 bytes. Storing
        // the whole register would spill 4 bytes past the position, beyond the output at the last
        // vertex.
        const __m128 yzw = _mm_shuffle_ps(sum, sum, _MM_SHUFFLE(3, 3, 2, 1));
        _mm_store_ss(reinterpret_cast<float*>(out), sum);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + 4), yzw);
    }
#else
    for (uint32_t v = 0; v < count; ++v, in += stride, out += 12)
    {
        Vector3f value;
        memcpy(&value, in, sizeof(value));
        const Vector3f result = matrix.MultiplyPoint3(value);
        memcpy(out, &result, sizeof(result));
    }
#endif
}
} // namespace

void TransformMeshVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexSource& source,
                           uint32_t first, uint32_t count, uint32_t channelMask)
{
    // Position alone needs no per-channel work, so it takes the shorter path. A source without
    // positions must go on to the general loop, which writes the zeros.
    if (channelMask == 1u << kShaderChannelVertex && source.data != nullptr &&
        source.channels[kShaderChannelVertex].dimension != 0)
    {
        const ChannelInfo& info = source.channels[kShaderChannelVertex];
        const StreamInfo& stream = source.streams[info.stream];
        TransformPositions(destination, matrix,
                           source.data + stream.offset + info.offset + static_cast<size_t>(first) * stream.stride,
                           stream.stride, count);
        return;
    }
    // The written channels in order, worked out once for all the vertices.
    struct ChannelCopy
    {
        const uint8_t* base;
        uint32_t stride;
        uint32_t bytes;
        uint32_t size;
        int32_t channel;
    };
    ChannelCopy copies[kShaderChannelCount];
    int32_t copyCount = 0;
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        ChannelCopy& copy = copies[copyCount++];
        // A null base marks a channel the source lacks. It still takes its default size in the
        // output, so the packed stride depends on the mask alone, like the vertexStride by which
        // the caller advances.
        copy = ChannelCopy{nullptr, 0, 0, static_cast<uint32_t>(VertexChannelDefaultSize(c)), c};
        const ChannelInfo& info = source.channels[c];
        if (info.dimension == 0 || source.data == nullptr)
            continue;
        const StreamInfo& stream = source.streams[info.stream];
        copy.base = source.data + stream.offset + info.offset + static_cast<size_t>(first) * stream.stride;
        copy.stride = stream.stride;
        // Limits the copy to the channel's slot in the output: 12 source bytes for an 8-byte slot
        // copy 8, while 4 source bytes copy 4 and the loop below zeroes the other 4.
        copy.bytes = std::min<uint32_t>(static_cast<uint32_t>(GetChannelFormatSize(info.format) * info.dimension),
                                        copy.size);
    }
    uint8_t* out = destination;
    for (uint32_t v = 0; v < count; ++v)
    {
        for (int32_t k = 0; k < copyCount; ++k)
        {
            const ChannelCopy& copy = copies[k];
            const int32_t c = copy.channel;
            const uint8_t* in = copy.base != nullptr ? copy.base + static_cast<size_t>(v) * copy.stride : nullptr;
            if (in == nullptr)
                memset(out, 0, copy.size);
            else if (c == kShaderChannelVertex || c == kShaderChannelNormal || c == kShaderChannelTangent)
            {
                Vector3f value;
                memcpy(&value, in, sizeof(value));
                const Vector3f result =
                    c == kShaderChannelVertex ? matrix.MultiplyPoint3(value) : matrix.MultiplyVector3(value);
                memcpy(out, &result, sizeof(result));
                // The tangent's fourth float is a sign, not part of the direction, so it passes by
                // the matrix unchanged.
                if (c == kShaderChannelTangent)
                    memcpy(out + 12, in + 12, 4);
            }
            else
            {
                memcpy(out, in, copy.bytes);
                if (copy.bytes < copy.size)
                    memset(out + copy.bytes, 0, copy.size - copy.bytes);
            }
            out += copy.size;
        }
    }
}

// Writes position, optional normal, colour, uv, optional tangent: 24 bytes a vertex, 36 with the
// normal, 40 with the tangent, 52 with both. Colour and uv go out whatever the mask says, so the
// mask must include them, or the stride the caller advances by will not match.
void TransformSpriteVertices(uint8_t* destinationVertices, uint16_t* destinationIndices, uint32_t channelMask,
                             const Matrix4x4f& matrix, const void* spriteVertices, uint32_t count,
                             const uint16_t* indices, uint32_t n, uint32_t color, uint32_t base)
{
    const uint8_t* in = static_cast<const uint8_t*>(spriteVertices);
    uint8_t* out = destinationVertices;
    // One matrix serves all vertices of the sprite, so the normal (its negated third column) and
    // the tangent (its first column) are worked out once.
    const Vector3f normal = -Vector3f(matrix.Get(0, 2), matrix.Get(1, 2), matrix.Get(2, 2));
    const Vector3f tangent(matrix.Get(0, 0), matrix.Get(1, 0), matrix.Get(2, 0));
    for (uint32_t v = 0; v < count; ++v, in += 20)
    {
        Vector3f position;
        memcpy(&position, in, sizeof(position));
        const Vector3f p = matrix.MultiplyPoint3(position);
        memcpy(out, &p, 12);
        out += 12;
        if (channelMask & (1u << kShaderChannelNormal))
        {
            memcpy(out, &normal, 12);
            out += 12;
        }
        memcpy(out, &color, 4);
        out += 4;
        memcpy(out, in + 12, 8);
        out += 8;
        if (channelMask & (1u << kShaderChannelTangent))
        {
            const float t[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
            memcpy(out, t, 16);
            out += 16;
        }
    }
    if (base == 0)
    {
        memcpy(destinationIndices, indices, static_cast<size_t>(n) * sizeof(uint16_t));
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        destinationIndices[i] = static_cast<uint16_t>(indices[i] + base);
}

int32_t DynamicRenderModeForTopology(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return kDynamicIndexedStrip;
    case kPrimitiveQuads: return kDynamicTriangles;   // written as triangles, two per quad
    case kPrimitiveLines: return kDynamicLines;
    case kPrimitiveLineStrip: return kDynamicTriangles;
    case kPrimitivePoints: return kDynamicPoints;
    default: return kDynamicTriangles;
    }
}

// ---- The device's batch operations ----

DynamicBatchState& GfxDevice::GetDynamicBatchState()
{
    if (dynamicBatch == nullptr)
        dynamicBatch = TAVIX_NEW(DynamicBatchState, kMemBatchedGeometry)();
    return *dynamicBatch;
}

void GfxDevice::FreeDynamicBatchState()
{
    if (dynamicBatch != nullptr)
        TAVIX_DELETE(dynamicBatch, kMemBatchedGeometry);
    // Cleared so that a second call does nothing and a later GetDynamicBatchState makes a new
    // state instead of returning the freed one.
    dynamicBatch = nullptr;
}

void GfxDevice::DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology)
{
    DynamicBatchState& s = GetDynamicBatchState();
    // Allocated once and kept for later batches. DynamicBatchAddMesh refuses meshes while it is
    // null.
    if (s.indexBuffer == nullptr)
        s.indexBuffer = static_cast<uint16_t*>(
            TAVIX_MALLOC_ALIGNED(kMemBatchedGeometry, kDynamicBatchMaxIndices * sizeof(uint16_t), 32));
    s.startTicks = DynamicBatchNowTicks();
    s.channels = channels;
    s.indexCount = 0;
    s.vertexCount = 0;
    s.meshCount = 0;
    s.topology = topology;
    // An empty range, so that the first mesh sets both ends through min and max.
    s.minVertex = 0xFFFFFFFFu;
    s.maxVertex = 0;
    s.active = true;
}

// Indices are appended unchanged, so the meshes of a batch must all lie in the vertex buffer later
// given to DynamicBatchEnd, and they share the one world matrix set there. A refused mesh leaves
// the counts and the buffer as they were.
bool GfxDevice::DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                    uint32_t byteOffset, uint32_t indexCount)
{
    DynamicBatchState& s = GetDynamicBatchState();
    const bool strip = s.topology == kPrimitiveTriangleStrip;
    if (!s.active || s.indexBuffer == nullptr)
        return false;
    // The buffer is fixed; a mesh that would pass its end is left out for its caller to draw on its own.
    if (s.indexCount + BatchIndicesNeeded(s.indexCount, indexCount, strip) > kDynamicBatchMaxIndices)
    {
        if (!s.overflowLogged)
        {
            // DynamicBatchBegin does not reset this flag, so the message appears once in the life
            // of the state.
            s.overflowLogged = true;
            ErrorString("Dynamic batch index buffer is full: the mesh is drawn on its own");
        }
        return false;
    }
    s.vertexCount += vertexCount;
    s.minVertex = std::min(s.minVertex, firstVertex);
    // maxVertex is one past the last vertex. Meshes of 20 vertices at 100 and 10 at 40 give the
    // range 40 to 120 and a vertexCount of 30, so the range may span vertices that no mesh uses.
    s.maxVertex = std::max(s.maxVertex, firstVertex + vertexCount);
    const uint16_t* source =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + byteOffset);
    AppendBatchIndices(s.indexBuffer, s.indexCount, source, indexCount, strip);
    s.meshCount += 1;
    return true;
}

void GfxDevice::DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType)
{
    DynamicBatchState& s = GetDynamicBatchState();
    if (!s.active)
        return;
    SetWorldMatrixAndType(matrix, transformType);
    if (s.indexCount > 0)
        vbo.DrawCustomIndexed(s.channels, s.indexBuffer, s.indexCount, s.topology, s.minVertex, s.maxVertex,
                              s.vertexCount);
    frameStats.batchTicks += DynamicBatchNowTicks() - s.startTicks;
    AddBatchStats(PrimitiveCountForIndices(s.topology, static_cast<int32_t>(s.indexCount)),
                  static_cast<int32_t>(s.vertexCount), s.meshCount);
    s.active = false;
}

// The totals must be known up front. For strips indexCount has to include the joining and padding
// indices that BatchIndicesNeeded counts: two strips of 4 need 4 + 6 = 10.
bool GfxDevice::DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask,
                                             uint32_t vertexCount, uint32_t indexCount, int32_t topology)
{
    DynamicBatchState& s = GetDynamicBatchState();
    s.transformedStartTicks = DynamicBatchNowTicks();
    s.transformedChannels = channels;
    s.channelMask = channelMask;
    s.reservedVertices = vertexCount;
    // Each quad of 4 indices becomes two triangles with 6, so 8 indices reserve 12.
    s.reservedIndices = topology == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    s.writtenVertices = 0;
    s.writtenIndices = 0;
    s.transformedMeshCount = 0;
    s.transformedTopology = topology;
    s.vertexStride = VertexChannelsDefaultStride(channelMask);
    s.vertexWrite = nullptr;
    s.indexWrite = nullptr;
    DynamicVBO* dynamic = GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // The gate for the calls that follow: without a dynamic buffer or a chunk, the Add calls
    // return false and DynamicBatchEndTransformed does nothing.
    s.chunkOk = dynamic != nullptr &&
                dynamic->GetChunk(channelMask, s.reservedVertices, s.reservedIndices,
                                  DynamicRenderModeForTopology(topology), &vertices, &indices);
    s.vertexWrite = static_cast<uint8_t*>(vertices);
    s.indexWrite = static_cast<uint16_t*>(indices);
    return s.chunkOk;
}

namespace
{
// A mesh past what Begin reserved would write outside the chunk: it is left out.
bool TransformedFits(DynamicBatchState& s, uint32_t vertexCount, uint32_t indexCount)
{
    // indexCount is the number needed after quad conversion and strip joins, not the mesh's own
    // count. A mesh that exactly fills the chunk still fits.
    if (s.writtenVertices + vertexCount <= s.reservedVertices && s.writtenIndices + indexCount <= s.reservedIndices)
        return true;
    if (!s.transformedOverflowLogged)
    {
        s.transformedOverflowLogged = true;
        ErrorString("Dynamic batch chunk is full: the mesh is left out of the batch");
    }
    return false;
}
} // namespace

// The checks come before the first write, so a refused mesh leaves the chunk unchanged and the
// batch can go on.
bool GfxDevice::DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                               uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                               uint32_t byteOffset, uint32_t indexCount)
{
    DynamicBatchState& s = GetDynamicBatchState();
    if (!s.chunkOk)
        return false;
    const bool quads = s.transformedTopology == kPrimitiveQuads;
    const bool strip = s.transformedTopology == kPrimitiveTriangleStrip;
    const uint32_t needed = quads ? indexCount / 4 * 6 : BatchIndicesNeeded(s.writtenIndices, indexCount, strip);
    if (!TransformedFits(s, vertexCount, needed))
        return false;
    uint32_t written = 0;
    if (quads)
    {
        const uint32_t quadCount = indexCount / 4;
        // Quads are expanded in ordinary memory first, because the rebasing copy takes a plain
        // index list; byteOffset is used up here and passed on as 0.
        std::vector<uint16_t> triangles(static_cast<size_t>(quadCount) * 6);
        const uint16_t* source =
            reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + byteOffset);
        ConvertQuadsToTriangles(triangles.data(), static_cast<uint32_t>(triangles.size() * sizeof(uint16_t)), source,
                                quadCount);
        written = CopyIndicesWithOffset(s.indexWrite, triangles.data(), 0, quadCount * 6, firstVertex,
                                        s.writtenVertices, false);
    }
    else
    {
        // Only a strip after the first is joined to what is already written.
        written = CopyIndicesWithOffset(s.indexWrite, indices, byteOffset, indexCount, firstVertex,
                                        s.writtenVertices, strip && s.writtenIndices > 0);
    }
    TransformMeshVertices(s.vertexWrite, matrix, vertices, firstVertex, vertexCount, s.channelMask);
    s.indexWrite += written;
    s.writtenIndices += written;
    s.vertexWrite += static_cast<size_t>(vertexCount) * s.vertexStride;
    // May grow only after the indices were rebased, since until then it is this mesh's first
    // vertex in the chunk.
    s.writtenVertices += vertexCount;
    s.transformedMeshCount += 1;
    return true;
}

bool GfxDevice::DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices,
                                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                                 uint32_t color)
{
    DynamicBatchState& s = GetDynamicBatchState();
    if (!s.chunkOk || !TransformedFits(s, vertexCount, indexCount))
        return false;
    TransformSpriteVertices(s.vertexWrite, s.indexWrite, s.channelMask, matrix, spriteVertices, vertexCount, indices,
                            indexCount, color, s.writtenVertices);
    s.indexWrite += indexCount;
    s.writtenIndices += indexCount;
    s.vertexWrite += static_cast<size_t>(vertexCount) * s.vertexStride;
    s.writtenVertices += vertexCount;
    s.transformedMeshCount += 1;
    return true;
}

void GfxDevice::DynamicBatchEndTransformed(int32_t transformType)
{
    DynamicBatchState& s = GetDynamicBatchState();
    if (!s.chunkOk)
        return;
    DynamicVBO* dynamic = GetDynamicVBO();
    // The chunk is closed with the written counts, which may be below the reserved ones, before it
    // is drawn.
    dynamic->ReleaseChunk(s.writtenVertices, s.writtenIndices);
    Matrix4x4f identity;
    // The vertices already went through their matrices; any other world matrix would transform
    // them twice.
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    dynamic->DrawChunk(s.transformedChannels);
    frameStats.batchTicks += DynamicBatchNowTicks() - s.transformedStartTicks;
    // Quads were written as triangles: two quads are 12 indices and have to be counted as 4
    // triangles.
    const int32_t drawnTopology = s.transformedTopology == kPrimitiveQuads ? kPrimitiveTriangles : s.transformedTopology;
    AddBatchStats(PrimitiveCountForIndices(drawnTopology, static_cast<int32_t>(s.writtenIndices)),
                  static_cast<int32_t>(s.writtenVertices), s.transformedMeshCount);
    s.chunkOk = false;
}
