// MetalBuffers: the Metal device's vertex buffers, its dynamic buffer and frame rings, the index scratch and quad
// index buffer, immediate mode and the constant-buffer writer.
#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/VertexChannels.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/metal/GfxDeviceMetal.h"
#include "gfx/metal/MetalBridge.h"
#include "gfx/metal/MetalDraw.h"
#include "kits/metal/Buffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/RenderCommandEncoder.h"

namespace
{
// Two bytes for each 16-bit index. It caps a single MetalIndexScratch request, so callers with
// longer lists have to work in pieces.
constexpr uint32_t kIndexScratchBytes = kMetalIndexScratchIndices * 2;
// Must equal the size of MetalDrawState::ImmediateVertex, because DrawImmediate copies count times
// this many bytes out of that array: position 12, normal 12, packed colour 4 and four texture
// coordinates of 12 bytes each make 76.
constexpr uint32_t kImmediateVertexBytes = 76;

// The given buffer when it has the length (the bytes copied in), else a new one.
std::shared_ptr<mtlkit::MTLBuffer> MetalUploadBuffer(mtlkit::MTLDevice& device, std::shared_ptr<mtlkit::MTLBuffer> buffer,
                                                     bool forceNew, const void* bytes, uint32_t length)
{
    // The length has to match exactly; a larger buffer is not reused. That keeps length() equal to
    // the size of the data, which UpdateIndexData relies on when it sets indexBytes.
    if (buffer != nullptr && buffer->length() == length && !forceNew)
    {
        // Without source bytes a reused buffer keeps its old contents, and the caller is expected
        // to fill it through a mapping.
        if (bytes != nullptr)
            std::memcpy(buffer->contents(), bytes, length);
        return buffer;
    }
    // Option 0 is Metal's shared storage with default caching, which is what lets the CPU write
    // through contents() later.
    return bytes != nullptr ? device.newBufferWithBytes(bytes, length, 0) : device.newBufferWithLength(length, 0);
}

// Points at the first free byte and does not claim it: the caller raises entry.used once it knows
// how much it wrote. Null means the allocation failed, and callers test for that before they
// write.
uint8_t* RingWritePointer(MetalRingEntry& entry)
{
    return entry.buffer != nullptr ? static_cast<uint8_t*>(entry.buffer->contents()) + entry.used : nullptr;
}

// After the vertex buffers are bound: the constant stream when the layout needs it, then the draw set-up. The
// encoder to draw with, or null when the draw is skipped.
mtlkit::MTLRenderCommandEncoder* SetUpDraw(GfxDeviceMetal& device, const MetalVertexDescriptorRecord* record,
                                           const VertexChannelBindings& bindings)
{
    // A null record skips the constant stream but still goes to PrepareDraw, which decides whether
    // the draw goes ahead.
    if (record != nullptr && record->usesConstantStream)
        device.BindConstantStream();
    if (!device.PrepareDraw(record, bindings))
        return nullptr;
    return device.GetContext().encoder.get();
}

// Largest piece of a topology's index list that keeps whole primitives, and how far the next piece starts back.
void PieceShape(int32_t topology, uint32_t limit, uint32_t& outPiece, uint32_t& outOverlap)
{
    switch (topology)
    {
    case kPrimitiveTriangles:
        // A limit of 32000 gives pieces of 31998 indices, so no triangle is split between two
        // draws.
        outPiece = limit - limit % 3;
        outOverlap = 0;
        break;
    case kPrimitiveLines:
        outPiece = limit - limit % 2;
        outOverlap = 0;
        break;
    case kPrimitiveTriangleStrip:
        // An even start keeps the strip's winding.
        outPiece = limit - limit % 2;
        // A strip triangle reuses the two vertices before it, so the next piece repeats the last
        // two indices; otherwise the two triangles that span the cut would be lost.
        outOverlap = 2;
        break;
    case kPrimitiveLineStrip:
        outPiece = limit;
        // Repeating one index draws the segment that joins two pieces.
        outOverlap = 1;
        break;
    default:
        outPiece = limit;
        outOverlap = 0;
        break;
    }
}
} // namespace

// [SECTION] RINGS AND SCRATCH

void MetalRingReserve(mtlkit::MTLDevice& device, MetalRingEntry& entry, uint32_t bytes)
{
    // The room test uses the padded size because entry.used also advances by padded sizes. Testing
    // the raw size could accept a request whose padding runs past the end.
    const uint32_t padded = MetalPadded(bytes);
    if (entry.buffer != nullptr && entry.capacity >= entry.used + padded)
        return;
    // The new buffer has room for what the slot already used plus the request, so an overflowing
    // slot grows towards what a frame needs. With 48000 bytes used and a padded request of 20000
    // it becomes 68000 bytes, although writing restarts at 0.
    const uint32_t size = std::max(entry.used + padded, 16u);
    entry.buffer = device.newBufferWithLength(size, 0);
    entry.capacity = entry.buffer != nullptr ? size : 0;
    // Offsets restart with the new buffer, while draws already encoded stay with the old one.
    // Callers must therefore read entry.buffer and entry.used after reserving, not before.
    entry.used = 0;
}

// Moves the ring to the slot of this frame, one of three used in turn. Frame 7 takes slot 1, last
// used by frame 4: if frame 4 has completed, its buffer is written again from offset 0, otherwise
// the slot's capacity is zeroed. The test has to come before entry.frame is overwritten.
void MetalRingSelectFrame(MetalRing& ring, uint32_t frame, uint32_t completedFrame)
{
    const int32_t slot = static_cast<int32_t>(frame % 3);
    MetalRingEntry& entry = ring.entries[slot];
    // The GPU may still read this slot's buffer: the next reservation takes a new one.
    if (MetalFrameAfter(entry.frame, completedFrame))
        entry.capacity = 0;
    entry.frame = frame;
    entry.used = 0;
    ring.current = slot;
}

// Gives a place for up to indexCount 16-bit indices in the current frame's slot and tells through
// outBytes how many bytes fit. A request above the scratch size is cut, so callers must go by
// outBytes. They must also raise the slot's used count after writing, or the next call returns the
// same place.
uint16_t* MetalIndexScratch(GfxDeviceMetal& device, uint32_t indexCount, uint32_t& outBytes)
{
    outBytes = std::min(indexCount * 2u, kIndexScratchBytes);
    MetalRing& ring = device.GetDrawState().indexScratch;
    MetalRingEntry& entry = ring.Current();
    if (entry.buffer == nullptr || entry.capacity < entry.used + MetalPadded(outBytes))
    {
        // A slot's first buffer holds a whole scratch.
        const uint32_t wanted = std::max(outBytes, 128u * 1024u);
        // Only a slot without a buffer gets the large first size; later growth asks for just the
        // bytes at hand, and MetalRingReserve adds what the slot already used.
        MetalRingReserve(*device.GetMetalDevice(), entry, entry.buffer == nullptr ? wanted : outBytes);
    }
    return reinterpret_cast<uint16_t*>(RingWritePointer(entry));
}

// Builds the shared quad index list on first use and keeps it in the draw state. A failed
// allocation leaves it null, so the next call tries again, and callers have to check for null.
const std::shared_ptr<mtlkit::MTLBuffer>& MetalQuadIndexBuffer(GfxDeviceMetal& device)
{
    std::shared_ptr<mtlkit::MTLBuffer>& buffer = device.GetDrawState().quadIndexBuffer;
    if (buffer != nullptr)
        return buffer;
    std::vector<uint16_t> indices(kMetalQuadBufferQuads * 6);
    for (uint32_t q = 0; q < kMetalQuadBufferQuads; ++q)
    {
        // The cast to 16 bits holds as long as kMetalQuadBufferQuads is at most 16384, where the
        // last quad ends at index 65535.
        const uint16_t base = static_cast<uint16_t>(q * 4);
        // Splits the quad along the diagonal from vertex 0 to vertex 2, both halves with the same
        // winding. Quad 1 has base 4 and gives 5, 6, 4 and 6, 7, 4.
        const uint16_t quad[6] = {static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                  static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3), base};
        std::memcpy(&indices[q * 6], quad, sizeof(quad));
    }
    buffer = device.GetMetalDevice()->newBufferWithBytes(indices.data(), indices.size() * 2, 0);
    return buffer;
}

void GfxDeviceMetal::FrameStarted(uint32_t frame)
{
    // Read once, so that the constants and all rings judge buffer reuse by the same value even if
    // another frame completes on its own thread meanwhile.
    const uint32_t completed = MetalCompletedFrameIndex();
    draw->constants.FrameCompleted(completed);
    draw->constants.StartFrame(*metalDevice, frame, completed);
    MetalRingSelectFrame(draw->indexScratch, frame, completed);
    // A dynamic buffer that does not exist yet is skipped here; GetDynamicVBO selects the current
    // frame when it creates one.
    if (draw->dynamicVBO != nullptr)
        draw->dynamicVBO->SelectFrame(frame, completed);
}

// [SECTION] CONSTANT WRITER

void MetalConstantWriter::StartFrame(mtlkit::MTLDevice& device, uint32_t frameIndex, uint32_t completed)
{
    // Both frame numbers have to be stored before NextBuffer runs, as it decides reuse by
    // completedFrame and stamps the buffer with frame.
    frame = frameIndex;
    completedFrame = completed;
    NextBuffer(device);
    blockSize = 0;
    std::fill(std::begin(stageOffsets), std::end(stageOffsets), 0u);
}

// Steps through four buffers, within a frame as well as between frames. It resets the block's base
// but leaves blockSize and the stage offsets alone: these are relative to the base, so a block
// already laid out by Reserve stays valid in the new buffer.
void MetalConstantWriter::NextBuffer(mtlkit::MTLDevice& device)
{
    current = (current + 1) % 4;
    // The signed difference survives wrap-around of the frame counter: a buffer used by frame 1
    // with 0xFFFFFFFF completed gives 2, so it still counts as in flight. Such a buffer is
    // replaced instead of waited for.
    if (buffers[current] == nullptr || static_cast<int32_t>(usedBy[current] - completedFrame) > 0)
    {
        buffers[current] = device.newBufferWithLength(kBufferSize, 0);
        if (buffers[current] != nullptr)
            buffers[current]->setLabel(FormatString("ConstBuffer_%i", static_cast<int>(frame)));
    }
    usedBy[current] = frame;
    // Null after a failed allocation; FinishBlock then skips its copy.
    contents = buffers[current] != nullptr ? static_cast<uint8_t*>(buffers[current]->contents()) : nullptr;
    blockBase = 0;
}

// The order for a draw is StartBlock, Reserve for each stage, Align, the writes, BindStage, then
// FinishBlock. A block that was reserved but not finished is stepped over here. After FinishBlock
// the size is 0, so the base stays put and the new block lies exactly on the copy made of the last
// one.
void MetalConstantWriter::StartBlock()
{
    blockBase += blockSize;
    blockSize = 0;
    std::fill(std::begin(stageOffsets), std::end(stageOffsets), 0u);
}

// Stages follow one another without gaps: 200 bytes for stage 1 and 80 for stage 2 give offsets 0
// and 200 and a block of 280 bytes. A stage outside 0 to 5 is ignored.
void MetalConstantWriter::Reserve(int32_t stage, uint32_t bytes)
{
    if (stage < 0 || stage >= 6)
        return;
    stageOffsets[stage] = blockSize;
    blockSize += bytes;
}

void MetalConstantWriter::Align(mtlkit::MTLDevice& device)
{
    // Rounds up to 64 bytes, for example 280 to 320, so the following block starts on a 64-byte
    // boundary.
    blockSize = (blockSize + 63u) & ~63u;
    // The whole size is known here and nothing has been written yet, so the block can still move
    // to another buffer as one piece. An exact fit stays.
    if (blockBase + blockSize > kBufferSize)
        NextBuffer(device);
}

void MetalConstantWriter::BindStage(int32_t stage, mtlkit::MTLRenderCommandEncoder& encoder)
{
    const std::shared_ptr<mtlkit::MTLBuffer>& buffer = buffers[current];
    // A stage number outside the table binds the start of the block.
    const uint32_t offset = blockBase + (stage >= 0 && stage < 6 ? stageOffsets[stage] : 0u);
    // Stage 1 goes to the vertex function and all others to the fragment function. Index 0 is the
    // buffer(0) slot at which the shader texts declare their uniform struct.
    if (stage == 1)
        encoder.setVertexBuffer(buffer, offset, 0);
    else
        encoder.setFragmentBuffer(buffer, offset, 0);
}

void MetalConstantWriter::FinishBlock(mtlkit::MTLDevice& device)
{
    if (blockSize == 0)
        return;
    // The old buffer stays alive for the copy.
    const std::shared_ptr<mtlkit::MTLBuffer> keep = buffers[current];
    // The source address must be taken before the base moves and before NextBuffer replaces
    // contents.
    const uint8_t* from = contents != nullptr ? contents + blockBase : nullptr;
    const uint32_t size = blockSize;
    blockBase += size;
    if (blockBase + size > kBufferSize)
        NextBuffer(device);
    // The next draw's block starts as a copy of this one and rewrites only what changed.
    if (from != nullptr && contents != nullptr)
        std::memmove(contents + blockBase, from, size);
    // A size of 0 makes the next StartBlock leave the base on the copy. If the same sizes are then
    // reserved, each stage finds its previous values at the same offsets.
    blockSize = 0;
    std::fill(std::begin(stageOffsets), std::end(stageOffsets), 0u);
}

// [SECTION] VERTEX BUFFERS

VBO* GfxDeviceMetal::CreateVBO()
{
    auto* vbo = new MetalVBO(*this);
    AddOwnedVBO(*vbo);
    return vbo;
}

void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Taken off the device's list before deletion so that the list holds no dangling pointer.
    RemoveOwnedVBO(*vbo);
    delete vbo;
}

DynamicVBO* GfxDeviceMetal::GetDynamicVBO()
{
    if (draw->dynamicVBO == nullptr)
    {
        draw->dynamicVBO = std::make_unique<DynamicMetalVBO>(*this);
        // The rings missed FrameStarted while this object did not exist, so they are put on the
        // current frame by hand.
        draw->dynamicVBO->SelectFrame(frameIndex, MetalCompletedFrameIndex());
    }
    return draw->dynamicVBO.get();
}

MetalVBO::MetalVBO(GfxDeviceMetal& owner) : device(owner)
{
}

MetalVBO::~MetalVBO() = default;

void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    // A dynamic stream gets three copies of every stream buffer, so that MapVertexStream can hand
    // out one while the GPU may still read the others.
    copyCount = ::HasStreamWithMode(data.streams, streamModes, kStreamModeDynamic) ? 3 : 1;
    strides = 0;
    mtlkit::MTLDevice& metal = *device.GetMetalDevice();
    for (int32_t j = 0; j < kMaxVertexStreams; ++j)
    {
        streams[j] = data.streams[j];
        const uint32_t size = static_cast<uint32_t>(data.vertexCount) * data.streams[j].stride;
        // The sum is taken in 64 bits so that a large offset cannot wrap and pass the test. Null
        // data asks for storage only, so there is no source range to check.
        const bool inside = data.data == nullptr ||
                            static_cast<uint64_t>(data.streams[j].offset) + size <= static_cast<uint64_t>(data.dataSize);
        for (int32_t copy = 0; copy < 3; ++copy)
        {
            // Streams that are empty or reach past the source lose their buffers, and so do copies
            // above copyCount: going from dynamic to static frees copies 1 and 2.
            if (copy < copyCount && size > 0 && inside)
                vertexBuffers[copy][j] = MetalUploadBuffer(metal, vertexBuffers[copy][j], false,
                                                           data.data != nullptr ? data.data + data.streams[j].offset : nullptr,
                                                           size);
            else
                vertexBuffers[copy][j].reset();
        }
        // One byte per stream: strides of 12 and 8 pack to 0x080C. A stride must stay below 256,
        // or it would spill into the next stream's byte.
        if (size > 0 && inside)
            strides |= static_cast<uint32_t>(data.streams[j].stride) << (8 * j);
    }
    std::memcpy(channels, data.channels, sizeof(channels));
    vertexCount = static_cast<uint32_t>(data.vertexCount);
    // Copies past the new count were just released. Without the clamp a buffer that turned static
    // while on copy 2 would go on binding null buffers.
    currentCopy = std::min(currentCopy, copyCount - 1);
}

void MetalVBO::UpdateIndexData(const IndexBufferData& data)
{
    if (data.indices != nullptr && data.count > 0)
    {
        indexBuffer = MetalUploadBuffer(*device.GetMetalDevice(), indexBuffer, false, data.indices,
                                        static_cast<uint32_t>(data.count) * 2u);
        // A count of 0 makes DrawVBO return without a message, so a buffer with no indices is a
        // normal case and not an error.
        indexBytes = indexBuffer != nullptr ? static_cast<uint32_t>(indexBuffer->length()) : 0u;
    }
    else
    {
        indexBuffer.reset();
        indexBytes = 0;
    }
}

bool MetalVBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    // Bind uses currentCopy too, so the next draw reads the copy that was mapped last. Static
    // buffers stay on copy 0.
    currentCopy = HasStreamWithMode(kStreamModeDynamic) ? (currentCopy + 1) % 3 : 0;
    const std::shared_ptr<mtlkit::MTLBuffer>& buffer = vertexBuffers[currentCopy][stream];
    if (buffer == nullptr)
    {
        ConsolePrintf("metal: attempt to map null vertex buffer\n");
        return false;
    }
    outMapping.pointer = buffer->contents();
    outMapping.channelMask = streams[stream].channelMask;
    outMapping.stride = streams[stream].stride;
    outMapping.vertexCount = vertexCount;
    streamMapped[stream] = 1;
    return true;
}

// Unpacks the strides byte by byte and counts one copy of the vertices: 100 vertices with strides
// adding up to 20 and 600 index bytes give 2600.
int64_t MetalVBO::GetRuntimeMemorySize() const
{
    int64_t strideSum = 0;
    for (int32_t j = 0; j < kMaxVertexStreams; ++j)
        strideSum += (strides >> (8 * j)) & 0xffu;
    return static_cast<int64_t>(indexBytes) + static_cast<int64_t>(vertexCount) * strideSum;
}

bool MetalVBO::Bind(const VertexChannelBindings& bindings)
{
    // Stream j goes to slot j. Empty streams are passed over and leave their slot as it was.
    for (int32_t j = 0; j < kMaxVertexStreams; ++j)
        if (vertexBuffers[currentCopy][j] != nullptr)
            device.BindVertexBuffer(vertexBuffers[currentCopy][j], 0, j);
    return SetUpDraw(device, MetalGetVertexDescriptor(device, bindings, channels, strides), bindings) != nullptr;
}

void MetalVBO::DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCount,
                       int32_t topology, uint32_t, uint32_t vertices)
{
    if (indexBytes == 0)
        return;
    if (vertexBuffers[currentCopy][0] == nullptr || indexBuffer == nullptr)
    {
        ConsolePrintf("metal: VB or IB is null\n");
        return;
    }
    // Indices past the buffer are never read.
    if (firstIndexByte >= indexBytes)
        return;
    // With 600 index bytes and a start at byte 500, at most 50 indices remain to be drawn.
    indexCount = std::min(indexCount, (indexBytes - firstIndexByte) / 2u);
    if (!Bind(bindings))
        return;
    mtlkit::MTLRenderCommandEncoder* encoder = device.GetContext().encoder.get();
    if (encoder == nullptr)
        return;
    // Metal has no quad primitive, so quads take the conversion path below and everything else is
    // drawn straight from the index buffer.
    if (topology != kPrimitiveQuads)
    {
        encoder->drawIndexedPrimitives(static_cast<mtlkit::MTLPrimitiveType>(MetalPrimitiveType(topology)), indexCount,
                                       mtlkit::MTLIndexTypeUInt16, indexBuffer, firstIndexByte);
        device.AddDrawStats(PrimitiveCountForIndices(topology, static_cast<int32_t>(indexCount)),
                            static_cast<int32_t>(vertices));
        return;
    }
    // Quads become triangles in the scratch, at most 10666 quads a draw.
    const uint16_t* quads = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(indexBuffer->contents()) +
                                                              firstIndexByte);
    // One to three indices left over at the end make no quad and are dropped.
    uint32_t quadCount = indexCount / 4;
    while (quadCount > 0)
    {
        uint32_t bytes = 0;
        uint16_t* out = MetalIndexScratch(device, quadCount * 6, bytes);
        MetalRingEntry& entry = device.GetDrawState().indexScratch.Current();
        if (out == nullptr)
            return;
        const uint16_t* end = ConvertQuadsToTriangles(out, bytes, quads, quadCount);
        const uint32_t written = static_cast<uint32_t>(end - out);
        // Tells how many quads the scratch took, which may be fewer than asked for. Stopping at
        // zero keeps the loop from running forever without progress.
        const uint32_t converted = written / 6;
        if (converted == 0)
            return;
        const uint32_t offset = entry.used;
        // Claimed at once, so that the next round does not overwrite indices the GPU has yet to
        // read.
        entry.used += MetalPadded(written * 2);
        encoder->drawIndexedPrimitives(mtlkit::MTLPrimitiveTypeTriangle, written, mtlkit::MTLIndexTypeUInt16,
                                       entry.buffer, offset);
        device.AddDrawStats(static_cast<int32_t>(converted * 2), static_cast<int32_t>(vertices));
        quads += converted * 4;
        quadCount -= converted;
    }
}

// Copies the caller's indices into the scratch and draws them in pieces. If a strip of 8 indices
// had a limit of 5, PieceShape would give pieces of 4 with an overlap of 2, starting at 0, 2 and
// 4.
void MetalVBO::DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices, uint32_t indexCount,
                                 int32_t topology, uint32_t, uint32_t, uint32_t vertices)
{
    if (vertexBuffers[currentCopy][0] == nullptr)
    {
        ConsolePrintf("metal: VB is null\n");
        return;
    }
    if (indices == nullptr || indexCount == 0)
        return;
    uint32_t piece = 0;
    uint32_t overlap = 0;
    PieceShape(topology, kMetalIndexScratchIndices, piece, overlap);
    uint32_t start = 0;
    while (start < indexCount)
    {
        const uint32_t count = std::min(piece, indexCount - start);
        uint32_t bytes = 0;
        uint16_t* out = MetalIndexScratch(device, count, bytes);
        if (out == nullptr)
            return;
        std::memcpy(out, indices + start, bytes);
        if (!Bind(bindings))
            return;
        MetalRingEntry& entry = device.GetDrawState().indexScratch.Current();
        mtlkit::MTLRenderCommandEncoder* encoder = device.GetContext().encoder.get();
        if (encoder == nullptr)
            return;
        encoder->drawIndexedPrimitives(static_cast<mtlkit::MTLPrimitiveType>(MetalPrimitiveType(topology)), bytes / 2,
                                       mtlkit::MTLIndexTypeUInt16, entry.buffer, entry.used);
        // The space is claimed after the draw is encoded, so a piece that Bind refused leaves
        // nothing used up.
        entry.used += MetalPadded(bytes);
        device.AddDrawStats(PrimitiveCountForIndices(topology, static_cast<int32_t>(bytes / 2)),
                            static_cast<int32_t>(vertices));
        // Needed for strips: in the example of 8 indices the loop would otherwise go on to start
        // 6, take 2 indices, step back by 2 and never end.
        if (start + count >= indexCount)
            break;
        start += count - overlap;
    }
}

// [SECTION] DYNAMIC BUFFER

DynamicMetalVBO::DynamicMetalVBO(GfxDeviceMetal& owner) : device(owner)
{
    vertexRing.firstSize = 1024 * 1024;
    indexRing.firstSize = 64 * 1024;
}

DynamicMetalVBO::~DynamicMetalVBO() = default;

void DynamicMetalVBO::SelectFrame(uint32_t frame, uint32_t completedFrame)
{
    MetalRingSelectFrame(vertexRing, frame, completedFrame);
    MetalRingSelectFrame(indexRing, frame, completedFrame);
}

namespace
{
uint8_t* ReserveInRing(mtlkit::MTLDevice& device, MetalRing& ring, uint32_t bytes, uint32_t& outOffset)
{
    MetalRingEntry& entry = ring.Current();
    // The roomy first size applies to a slot that has never had a buffer; a replacement is sized
    // from the request.
    if (entry.buffer == nullptr || entry.capacity < entry.used + MetalPadded(bytes))
        MetalRingReserve(device, entry, entry.buffer == nullptr && entry.capacity == 0 && entry.used == 0
                                            ? std::max(bytes, ring.firstSize)
                                            : bytes);
    // Read after the reservation, which may have reset it. Offset and returned pointer name the
    // same byte, one for the GPU and one for the CPU.
    outOffset = entry.used;
    return RingWritePointer(entry);
}
} // namespace

bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int32_t renderMode,
                               void** outVertices, void** outIndices)
{
    // Starts a chunk: the caller writes through the returned pointers, then calls ReleaseChunk
    // with the real counts, then DrawChunk. The space is not claimed until the release, so nothing
    // else may reserve from these rings in between or it would get the same bytes.
    chunkInUse = true;
    chunkChannelMask = channelMask;
    chunkPrimitiveType = renderMode;
    chunkStride = VertexChannelsDefaultStride(channelMask);
    mtlkit::MTLDevice& metal = *device.GetMetalDevice();
    const uint32_t vertexBytes = chunkStride * (maxVertices == 0 ? 8u : maxVertices);
    *outVertices = ReserveInRing(metal, vertexRing, vertexBytes, vertexOffset);
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // Strips are drawn in vertex order and quads use the shared quad index buffer, so neither
    // needs index space of its own.
    if (maxIndices > 0 && renderMode != kDynamicTriangleStrip && renderMode != kDynamicQuads)
    {
        uint8_t* indices = ReserveInRing(metal, indexRing, maxIndices * 2u, indexOffset);
        if (outIndices != nullptr)
            *outIndices = indices;
    }
    return *outVertices != nullptr;
}

void DynamicMetalVBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    chunkInUse = false;
    chunkVertexCount = vertices;
    chunkIndexCount = indices;
    const bool drawable = vertices > 0 && (chunkPrimitiveType == kDynamicTriangleStrip ||
                                           chunkPrimitiveType == kDynamicQuads || indices > 0);
    if (!drawable)
    {
        // A mask of 0 marks the chunk as empty, and DrawChunk returns at once when it sees it.
        chunkChannelMask = 0;
        return;
    }
    // Claims what was written, not what was reserved: room for 1000 vertices of which 10 with
    // stride 24 were filled advances by 240 bytes plus padding.
    vertexRing.Current().used += MetalPadded(vertices * chunkStride);
    if (indices > 0)
        indexRing.Current().used += MetalPadded(indices * 2u);
}

// Expects the vertices to be bound already at vertexOffset, which serves the first piece. It also
// needs chunkStride and vertexOffset set, since later pieces rebind from them.
void DynamicMetalVBO::DrawQuads(uint32_t count)
{
    const std::shared_ptr<mtlkit::MTLBuffer>& quads = MetalQuadIndexBuffer(device);
    mtlkit::MTLRenderCommandEncoder* encoder = device.GetContext().encoder.get();
    if (encoder == nullptr || quads == nullptr)
        return;
    // Base vertices above 65535 are out of 16-bit reach: each piece starts its own vertex range.
    uint32_t first = 0;
    // Vertices that do not complete a quad are left out: a count of 10 draws two quads.
    while (first + 4 <= count)
    {
        const uint32_t quadCount = std::min((count - first) / 4, kMetalQuadBufferQuads);
        if (first > 0)
        {
            MetalRingEntry& entry = vertexRing.Current();
            device.BindVertexBuffer(entry.buffer, vertexOffset + first * chunkStride, 0);
        }
        encoder->drawIndexedPrimitives(mtlkit::MTLPrimitiveTypeTriangle, quadCount * 6, mtlkit::MTLIndexTypeUInt16, quads,
                                       0);
        device.AddDrawStats(static_cast<int32_t>(quadCount * 2), static_cast<int32_t>(quadCount * 4));
        first += quadCount * 4;
    }
}

void DynamicMetalVBO::DrawChunk(const VertexChannelBindings& bindings)
{
    if (chunkChannelMask == 0)
        return;
    MetalRingEntry& vertices = vertexRing.Current();
    // Binding at the chunk's offset makes its first vertex number 0, so its indices and the draws
    // below need no base vertex.
    device.BindVertexBuffer(vertices.buffer, vertexOffset, 0);
    mtlkit::MTLRenderCommandEncoder* encoder =
        SetUpDraw(device, MetalGetDynamicVertexDescriptor(device, bindings, chunkChannelMask), bindings);
    if (encoder == nullptr)
        return;
    const int32_t vertexCount = static_cast<int32_t>(chunkVertexCount);
    const int32_t indexCount = static_cast<int32_t>(chunkIndexCount);
    MetalRingEntry& indices = indexRing.Current();
    auto indexed = [&](mtlkit::MTLPrimitiveType type, int32_t primitives) {
        encoder->drawIndexedPrimitives(type, chunkIndexCount, mtlkit::MTLIndexTypeUInt16, indices.buffer, indexOffset);
        device.AddDrawStats(primitives, vertexCount);
    };
    switch (chunkPrimitiveType)
    {
    case kDynamicTriangleStrip:
        encoder->drawPrimitives(mtlkit::MTLPrimitiveTypeTriangleStrip, 0, chunkVertexCount);
        device.AddDrawStats(vertexCount - 2, vertexCount);
        break;
    case kDynamicQuads:
        DrawQuads(chunkVertexCount);
        break;
    case kDynamicIndexedStrip:
        indexed(mtlkit::MTLPrimitiveTypeTriangleStrip, indexCount - 2);
        break;
    case kDynamicLines:
        indexed(mtlkit::MTLPrimitiveTypeLine, indexCount / 2);
        break;
    case kDynamicPoints:
        indexed(mtlkit::MTLPrimitiveTypePoint, indexCount);
        break;
    case kDynamicTriangles:
    case 6:
        indexed(mtlkit::MTLPrimitiveTypeTriangle, indexCount / 3);
        break;
    default:
        indexed(mtlkit::MTLPrimitiveTypeTriangle, 0);
        break;
    }
}

void DynamicMetalVBO::DrawImmediate(int32_t mode, int32_t texCoordCount, const VertexChannelBindings& bindings,
                                    uint32_t count, const void* data)
{
    if (count == 0)
        return;
    mtlkit::MTLDevice& metal = *device.GetMetalDevice();
    uint32_t offset = 0;
    uint8_t* out = ReserveInRing(metal, vertexRing, count * kImmediateVertexBytes, offset);
    if (out == nullptr)
        return;
    std::memcpy(out, data, count * kImmediateVertexBytes);
    // Claimed before the draw is set up, so a skipped draw still uses up its space for this frame.
    vertexRing.Current().used += MetalPadded(count * kImmediateVertexBytes);
    device.BindVertexBuffer(vertexRing.Current().buffer, offset, 0);
    mtlkit::MTLRenderCommandEncoder* encoder = SetUpDraw(
        device, MetalGetImmediateVertexDescriptor(device, texCoordCount, bindings.GetChannelMask()), bindings);
    if (encoder == nullptr)
        return;
    const int32_t n = static_cast<int32_t>(count);
    switch (mode)
    {
    case kGfxImmediateTriangles:
        encoder->drawPrimitives(mtlkit::MTLPrimitiveTypeTriangle, 0, count);
        device.AddDrawStats(n / 3, n);
        break;
    case kGfxImmediateTriangleStrip:
        encoder->drawPrimitives(mtlkit::MTLPrimitiveTypeTriangleStrip, 0, count);
        device.AddDrawStats(n - 2, n);
        break;
    case kGfxImmediateQuads:
        // DrawQuads rebinds by these two fields, so the batch's stride and offset take the place
        // of the last chunk's.
        chunkStride = kImmediateVertexBytes;
        vertexOffset = offset;
        DrawQuads(count - count % 4);
        break;
    case kGfxImmediateLines:
        encoder->drawPrimitives(mtlkit::MTLPrimitiveTypeLine, 0, count);
        device.AddDrawStats(n / 2, n);
        break;
    default:
        break;
    }
}

// [SECTION] IMMEDIATE MODE

void GfxDeviceMetal::ImmediateBegin(int32_t primitive)
{
    // The current normal, colour and texture coordinates are not reset and carry over from earlier
    // batches.
    draw->immediateMode = primitive;
    draw->immediateVertices.clear();
    draw->immediateColorSet = false;
}

void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    MetalDrawState& d = *draw;
    const size_t count = d.immediateVertices.size();
    const size_t multiple = d.immediateMode == kGfxImmediateTriangles ? 3 : 4;
    // Long batches are drawn early, at a whole primitive: quads at 2044 vertices, triangles at
    // 2046.
    if (count > 2043 && count % multiple == 0)
    {
        // ImmediateBegin clears the colour flag, so it is saved and put back to make the split
        // invisible to the caller.
        const bool colorSet = d.immediateColorSet;
        const int32_t mode = d.immediateMode;
        ImmediateEnd();
        ImmediateBegin(mode);
        d.immediateColorSet = colorSet;
    }
    MetalDrawState::ImmediateVertex vertex = d.immediateCurrent;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    d.immediateVertices.push_back(vertex);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    float* n = draw->immediateCurrent.normal;
    n[0] = x;
    n[1] = y;
    n[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined. Adding
    // 0.5 rounds to nearest, so 0.5 becomes 128.
    auto pack = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t* c = draw->immediateCurrent.color;
    c[0] = pack(r);
    c[1] = pack(g);
    c[2] = pack(b);
    c[3] = pack(a);
    draw->immediateColorSet = true;
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* t : draw->immediateCurrent.texCoords)
    {
        t[0] = x;
        t[1] = y;
        t[2] = z;
    }
}

void GfxDeviceMetal::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
    {
        ErrorString(FormatString("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit, 3).c_str());
        return;
    }
    float* t = draw->immediateCurrent.texCoords[unit];
    t[0] = x;
    t[1] = y;
    t[2] = z;
}

void GfxDeviceMetal::ImmediateEnd()
{
    MetalDrawState& d = *draw;
    if (d.immediateVertices.empty())
        return;
    int32_t texCoordCount = 0;
    VertexChannelBindings bindings;
    // Without a vertex shader the batch carries one texture coordinate for each texture unit in
    // use. With one, the channels that SetShadersThreadable recorded decide what is fed.
    if (!IsShaderActive(1))
    {
        texCoordCount = textureUnitCount;
        bindings.Bind(kShaderChannelVertex, 1);
    }
    else
    {
        bindings = d.programChannels;
    }
    // The cast holds because GetDynamicVBO creates nothing but a DynamicMetalVBO.
    static_cast<DynamicMetalVBO*>(GetDynamicVBO())
        ->DrawImmediate(d.immediateMode, texCoordCount, bindings, static_cast<uint32_t>(d.immediateVertices.size()),
                        d.immediateVertices.data());
    // Emptied after drawing, so a second ImmediateEnd draws nothing.
    d.immediateVertices.clear();
}
