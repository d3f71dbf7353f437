// VBOGLES30: uploads into pooled buffers, rotation of dynamic streams, drawing and the ES 3.0 attribute set-up.
#include "gfx/gles/VBOGLES30.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "gfx/DrawClock.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/VertexChannelBindings.h"
#include "gfx/gles/BufferBindingsGLES.h"
#include "gfx/gles/DataBufferGLES30.h"
#include "gfx/gles/DrawCommitGLES.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "gfx/gles/VBOGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES3/gl3.h>

namespace
{
// Quads have no case of their own: kPrimitiveQuads falls to the default, which suits DrawQuads
// because its indices are already rewritten as triangles when they reach Draw.
GLenum GLES3PrimitiveMode(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveLineStrip: return GL_LINE_STRIP;
    case kPrimitivePoints: return GL_POINTS;
    default: return GL_TRIANGLES;
    }
}

// Gathers everything one location needs before any GL call is made. A later feed of the same
// location replaces the earlier one, so only the final choice reaches GL.
struct GLES3Attribute
{
    bool enabled = false;
    int32_t components = 0;
    uint8_t format = 0;
    uint32_t stride = 0;
    uintptr_t offset = 0;
    uint32_t buffer = 0;
};

// What an attribute set-up was made from: the bindings' bytes (zero-filled to whole words), the channels and the
// streams. Equal bytes mean equal inputs; unequal padding inside the bindings only costs a full set-up.
struct AttributeSetupInputs
{
    // The size is rounded up to a multiple of 8: a 13-byte bindings object would take (13 + 7) / 8
    // * 8 = 16 bytes, the last 3 being the zeroed tail that CopyBindings writes.
    unsigned char bindings[(sizeof(VertexChannelBindings) + 7) / 8 * 8];
    VertexChannelDesc channels[kShaderChannelCount];
    uint32_t masks[kMaxVertexStreams];
    uint32_t strides[kMaxVertexStreams];
    uint32_t buffers[kMaxVertexStreams];
    uintptr_t bases[kMaxVertexStreams];
};
// Padding would hold indeterminate bytes, and equal inputs could then compare unequal. A size that
// is no multiple of 8 would leave a tail that the word loop in SameInputs never reads. A new field
// has to keep both conditions true.
static_assert(sizeof(AttributeSetupInputs) ==
                  sizeof(AttributeSetupInputs::bindings) + sizeof(VertexChannelDesc) * kShaderChannelCount +
                      (3 * sizeof(uint32_t) + sizeof(uintptr_t)) * kMaxVertexStreams &&
                  sizeof(AttributeSetupInputs) % 8 == 0,
              "no padding: the inputs compare as whole words");

// Without an early exit the loop becomes a few vector operations.
bool SameInputs(const AttributeSetupInputs& a, const AttributeSetupInputs& b)
{
    constexpr size_t kWords = sizeof(AttributeSetupInputs) / 8;
    const unsigned char* left = reinterpret_cast<const unsigned char*>(&a);
    const unsigned char* right = reinterpret_cast<const unsigned char*>(&b);
    // Collects every differing bit of all words, so it ends at zero only if each pair of words was
    // identical.
    uint64_t difference = 0;
    for (size_t i = 0; i < kWords; ++i)
    {
        uint64_t x;
        uint64_t y;
        // Copying through memcpy reads the bytes as a word without breaking the aliasing rules.
        memcpy(&x, left + i * 8, 8);
        memcpy(&y, right + i * 8, 8);
        difference |= x ^ y;
    }
    return difference == 0;
}

// The calling thread's last set-up without texture coordinate generation: while the attribute pointers' serial
// and the device's enabled mask are still those it left, the same inputs need no attribute call, and none of
// the per-location work. A set-up made for a vertex buffer's layout stamp keeps the stamp in place of the
// channels and streams, and compares only the bindings besides.
struct AttributeSetupMemo
{
    // Null matches no device, so a fresh memo never holds. The set-up also writes null here to
    // make a memo unusable.
    const GfxDeviceGLES* device = nullptr;
    uint64_t pointerSerial = 0;
    // Zero marks a memo made from the full inputs. Real stamps start at 1, so the two sorts of
    // memo cannot match each other.
    uint64_t layoutStamp = 0;
    uint32_t enabledMask = 0;
    AttributeSetupInputs inputs{};
};
// One memo per thread, as a GL context is current on one thread at a time. Constant initialization
// spares each access a check for dynamic initialization.
constinit thread_local AttributeSetupMemo tAttributeSetup;

// Layout stamps of every vertex buffer come from one counter, so that a stamp names one layout of one buffer for
// the life of the process.
std::atomic<uint64_t> gNextLayoutStamp{1};

uint64_t NextLayoutStamp()
{
    // Returns the value before the increment: 1, then 2, and so on. Relaxed order is enough
    // because only the uniqueness of the number matters; it publishes no other data.
    return gNextLayoutStamp.fetch_add(1, std::memory_order_relaxed);
}

// The tail beyond the object must be cleared here, because the caller's inputs start out
// uninitialized and are later compared as whole words.
void CopyBindings(unsigned char (&out)[sizeof(AttributeSetupInputs::bindings)], const VertexChannelBindings& bindings)
{
    memcpy(out, &bindings, sizeof(VertexChannelBindings));
    memset(out + sizeof(VertexChannelBindings), 0, sizeof(out) - sizeof(VertexChannelBindings));
}

// pointerSerial: the current AttributePointersSerialGLES.
inline bool MemoHolds(const AttributeSetupMemo& memo, const GfxDeviceGLES& device, uint64_t layoutStamp,
                      uint64_t pointerSerial)
{
    // All four must agree. The mask and the serial catch attribute changes made elsewhere since
    // the memo was written, which an equal stamp alone would not reveal.
    return memo.layoutStamp == layoutStamp && memo.device == &device &&
           memo.enabledMask == device.AttributeEnabledMask() && memo.pointerSerial == pointerSerial;
}

// Inline in the draw, where it is asked every time.
inline bool SetupIsCurrent(const GfxDeviceGLES& device, const VertexChannelBindings& bindings, uint64_t layoutStamp,
                           uint64_t pointerSerial)
{
    // Generated texture coordinates can feed the position or normal to further locations, and the
    // memo does not record that state, so such a draw has to go through the full set-up.
    if (device.UsesTexGen()) [[unlikely]]
        return false;
    const AttributeSetupMemo& memo = tAttributeSetup;
    return MemoHolds(memo, device, layoutStamp, pointerSerial) &&
           memcmp(memo.inputs.bindings, &bindings, sizeof(VertexChannelBindings)) == 0;
}
} // namespace

void SetupVertexAttributesGLES3(GfxDeviceGLES& device, const VertexChannelBindings& bindings,
                                const VertexChannelDesc channels[kShaderChannelCount],
                                const uint32_t streamMasks[kMaxVertexStreams],
                                const uint32_t streamStrides[kMaxVertexStreams],
                                const uint32_t streamBuffers[kMaxVertexStreams],
                                const uintptr_t streamBases[kMaxVertexStreams], uint64_t layoutStamp)
{
    // With texture coordinate generation on, the memo is neither consulted nor rewritten, and
    // inputs stays unused.
    const bool memoized = !device.UsesTexGen();
    AttributeSetupInputs inputs;
    if (memoized)
    {
        CopyBindings(inputs.bindings, bindings);
        // A stamped call fills only the bindings. The remaining bytes are zeroed so that the memo
        // never receives uninitialized data; its stamp identifies the layout instead.
        if (layoutStamp != 0)
        {
            // The stamp stands for the rest; the caller has found the memo out of date already.
            memset(reinterpret_cast<unsigned char*>(&inputs) + sizeof(inputs.bindings), 0,
                   sizeof(inputs) - sizeof(inputs.bindings));
        }
        else
        {
            memcpy(inputs.channels, channels, sizeof(inputs.channels));
            memcpy(inputs.masks, streamMasks, sizeof(inputs.masks));
            memcpy(inputs.strides, streamStrides, sizeof(inputs.strides));
            memcpy(inputs.buffers, streamBuffers, sizeof(inputs.buffers));
            if (streamBases != nullptr)
                memcpy(inputs.bases, streamBases, sizeof(inputs.bases));
            else
                memset(inputs.bases, 0, sizeof(inputs.bases));
            const AttributeSetupMemo& memo = tAttributeSetup;
            // Unstamped callers have made no check of their own, so it happens here. Passing 0
            // keeps a memo made for a stamped layout from matching, since its channels and streams
            // are only zeros.
            if (MemoHolds(memo, device, 0, AttributePointersSerialGLES()) && SameInputs(memo.inputs, inputs))
                return;
        }
    }
    // A set-up that reported a channel format is not remembered, so that every draw of it reports again.
    bool formatsValid = true;
    GLES3Attribute attributes[kGLESAttributeLocationCount];
    const auto feed = [&](int32_t location, int32_t channel) {
        const VertexChannelDesc& desc = channels[channel];
        // The mask keeps the index within 0 to 3 whatever value the descriptor holds.
        const uint32_t stream = desc.stream & 3u;
        // A channel without components, or one its stream does not carry, leaves the location as
        // it was: disabled, or still fed by an earlier call.
        if (desc.dimension == 0 || (streamMasks[stream] & (1u << channel)) == 0)
            return;
        // One rejected format clears the flag for the whole set-up. The location is still enabled,
        // and the type switch further down then leaves it at GL_FLOAT.
        formatsValid &= CheckGLESChannelFormat(desc);
        GLES3Attribute& attribute = attributes[location];
        attribute.enabled = true;
        attribute.components = GLESChannelComponents(desc);
        attribute.format = desc.format;
        attribute.stride = streamStrides[stream];
        // A channel at offset 12 in a stream based at 4096 is read from 4108; with null bases it
        // is read from 12, counted from the start of the buffer.
        attribute.offset = desc.offset + (streamBases != nullptr ? streamBases[stream] : 0);
        attribute.buffer = streamBuffers[stream];
    };
    for (int32_t location = 0; location < kGLESAttributeLocationCount; ++location)
    {
        // A target with nothing bound yields a value outside the channel range, which the test
        // below turns into a disabled location.
        const uint8_t channel = bindings.GetChannel(kGLESTargetOfLocation[location]);
        if (channel < kShaderChannelCount)
            feed(location, channel);
    }
    // At most eight units are considered, so the locations written below run from 3 for unit 0 to
    // 10 for unit 7.
    const int32_t units = std::min(8, device.Caps().maxCombinerUnits);
    // Runs after the ordinary bindings so that a generating unit's location reads the position
    // instead of any texture coordinate just fed to it. Bit 0 of the channel mask must be set for
    // this, and bit 1 for the normals below.
    if (device.AnyTexGenNeedsPosition() && (bindings.GetChannelMask() & 1u) != 0)
        for (int32_t unit = 0; unit < units; ++unit)
            if (device.TexGenNeedsPosition(unit))
                feed(unit + 3, kShaderChannelVertex);
    if (device.AnyTexGenNeedsNormal() && (bindings.GetChannelMask() & 2u) != 0)
        for (int32_t unit = 0; unit < units; ++unit)
            if (device.TexGenNeedsNormal(unit))
                feed(unit + 3, kShaderChannelNormal);

    // A reference into the device: it still holds the old mask during the loop, so that only
    // changed locations are toggled, and the new mask is stored after it.
    uint32_t& enabled = device.AttributeEnabledMask();
    uint32_t wanted = 0;
    // A location whose buffer is already bound (or whose pointer GL already holds) costs no GL call.
    for (int32_t location = 0; location < kGLESAttributeLocationCount; ++location)
    {
        const GLES3Attribute& attribute = attributes[location];
        const uint32_t bit = 1u << location;
        if (!attribute.enabled)
        {
            // With old mask 0b0111 and only locations 0 and 1 wanted, just location 2 is disabled
            // here.
            if ((enabled & bit) != 0)
                eagl::gl2.DisableVertexAttribArray(static_cast<GLuint>(location));
            continue;
        }
        wanted |= bit;
        if ((enabled & bit) == 0)
            eagl::gl2.EnableVertexAttribArray(static_cast<GLuint>(location));
        // glVertexAttribPointer captures whatever buffer is bound to GL_ARRAY_BUFFER at the time
        // of the call, so the bind has to come before the pointer. Buffer 0 makes the offset a
        // client memory address.
        BindBufferGLES(GL_ARRAY_BUFFER, attribute.buffer);
        GLenum type = GL_FLOAT;
        switch (attribute.format)
        {
        case kVertexFormatFloat: type = GL_FLOAT; break;
        case kVertexFormatHalf: type = GL_HALF_FLOAT; break;
        case kVertexFormatColor: type = GL_UNSIGNED_BYTE; break;
        case kVertexFormatByte: type = GL_BYTE; break;
        default: break; // reported when the location was fed
        }
        // Normalizing turns a colour byte of 255 into 1.0. Location 0 is left out, so integer
        // bytes there reach the shader at their plain value, 255.0.
        const bool normalized = location != 0 && (attribute.format == kVertexFormatColor ||
                                                  attribute.format == kVertexFormatByte);
        VertexAttribPointerGLES(static_cast<GLuint>(location), attribute.components, type,
                                normalized, static_cast<GLsizei>(attribute.stride),
                                reinterpret_cast<const void*>(attribute.offset));
    }
    enabled = wanted;
    if (memoized)
    {
        AttributeSetupMemo& memo = tAttributeSetup;
        // A null device stops the memo from matching, so a set-up with a rejected format runs in
        // full again next time.
        memo.device = formatsValid ? &device : nullptr;
        memo.enabledMask = wanted;
        // Read only after the loop, because the pointer calls above may have moved the serial. A
        // value taken earlier could make the memo look outdated at once.
        memo.pointerSerial = AttributePointersSerialGLES();
        memo.layoutStamp = layoutStamp;
        memo.inputs = inputs;
    }
}

// Takes a stamp at once, so that a draw before any upload never passes 0, which would select the
// unstamped path.
GLES3VBO::GLES3VBO(GfxDeviceGLES& device) : device(device), layoutStamp(NextLayoutStamp())
{
}

// Must run after the slots have changed, since it copies their present buffers into drawnBuffers.
// Without it draws would go on using a replaced buffer, and the attribute memo would still match.
// Forgetting the marked frame makes the next draw mark the new buffers.
void GLES3VBO::Restamp()
{
    layoutStamp = NextLayoutStamp();
    markedFrame = kBuffersNotMarked;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        drawnBuffers[s] = slots[s].buffers[slots[s].current];
}

GLES3VBO::~GLES3VBO()
{
    Cleanup();
}

void GLES3VBO::Cleanup()
{
    for (StreamSlot& slot : slots)
        ReleaseStream(slot, false);
    if (indexBuffer != nullptr)
        indexBuffer->Release();
    indexBuffer = nullptr;
    markedFrame = kBuffersNotMarked;
    indexCopy.clear();
    indexCopy.shrink_to_fit();
}

// Empties all three places of the slot and its CPU copy but keeps the channel mask, stride and
// current index. The closing Restamp removes the released pointers from drawnBuffers.
void GLES3VBO::ReleaseStream(StreamSlot& slot, bool forget)
{
    for (DataBufferGLES30*& buffer : slot.buffers)
    {
        if (buffer == nullptr)
            continue;
        if (forget)
        {
            // Its name died with the context: destroyed, never pooled.
            buffer->ForgetName();
            delete buffer;
        }
        else
        {
            buffer->Release();
        }
        buffer = nullptr;
    }
    if (slot.copy != nullptr)
        TAVIX_FREE(kMemVertexData, slot.copy);
    slot.copy = nullptr;
    Restamp();
}

// 100 vertices of stride 32 give 3200 bytes. Both vertexCount and the slot's stride must be set
// before this is asked.
int32_t GLES3VBO::StreamBytes(const StreamSlot& slot) const
{
    return vertexCount * static_cast<int32_t>(slot.stride);
}

int32_t GLES3VBO::StreamKind(uint32_t stream) const
{
    return streamModes[stream] == kStreamModeDynamic ? kDataBufferDynamicVertex : kDataBufferStaticVertex;
}

const DataBufferGLES30* GLES3VBO::GetStreamBuffer(uint32_t stream) const
{
    return slots[stream].buffers[slots[stream].current];
}

// Counts each buffer of the rotation that has storage, not just the drawn one. The CPU copies are
// not included.
int64_t GLES3VBO::GetRuntimeMemorySize() const
{
    int64_t total = 0;
    for (const StreamSlot& slot : slots)
        for (const DataBufferGLES30* buffer : slot.buffers)
            if (buffer != nullptr && buffer->HasStorage())
                total += buffer->GetSize();
    if (indexBuffer != nullptr && indexBuffer->HasStorage())
        total += indexBuffer->GetSize();
    return total;
}

// [SECTION] UPLOADS

void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    // Every stream is emptied first, including those the new data no longer carries, which the
    // loop below skips.
    for (StreamSlot& slot : slots)
        ReleaseStream(slot, false);
    memcpy(streams, data.streams, sizeof(streams));
    vertexCount = data.vertexCount > 0 ? data.vertexCount : 0;
    DataBufferPool& pool = DataBufferPool::Get();
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamSlot& slot = slots[s];
        slot.channelMask = data.streams[s].channelMask;
        slot.stride = data.streams[s].stride;
        if (slot.channelMask == 0)
            continue;
        const int32_t size = StreamBytes(slot);
        // The owner's data must hold the stream whole; a shorter one is sent as far as it goes.
        const uint8_t* source = data.data != nullptr ? data.data + data.streams[s].offset : nullptr;
        // Signed 64-bit arithmetic lets an offset beyond the data come out negative, which the
        // copy below rejects. With 1000 bytes of data, offset 600 and a 640-byte stream, 400 bytes
        // are copied and the last 240 stay zero.
        const int64_t available = data.data != nullptr ? static_cast<int64_t>(data.dataSize) - data.streams[s].offset : 0;
        // The request is never below 16 bytes, even with no vertices. Only the stream's own bytes
        // are cleared, not the 16 extra ones.
        slot.copy = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemVertexData, static_cast<size_t>(size) + 16, 16));
        memset(slot.copy, 0, static_cast<size_t>(size));
        if (source != nullptr && available > 0)
            memcpy(slot.copy, source, static_cast<size_t>(available < size ? available : size));
        DataBufferGLES30* buffer = pool.Acquire(size, StreamKind(s));
        slot.buffers[slot.current] = buffer;
        // Sent from the copy rather than the owner's data, because the copy has the full size with
        // any shortfall zeroed.
        buffer->Upload(size, data.data != nullptr ? slot.copy : nullptr);
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.vertexBufferUploads += 1;
        stats.vertexBufferUploadBytes += size;
    }
    // The stamp covers the channels too, so they are copied before Restamp issues a new one.
    memcpy(channels, data.channels, sizeof(channels));
    Restamp();
}

void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    const int32_t count = data.count > 0 ? data.count : 0;
    const int32_t size = data.indices != nullptr ? count * 2 : 0;
    const int32_t kind = indicesDynamic ? kDataBufferDynamicIndex : kDataBufferStaticIndex;
    DataBufferPool& pool = DataBufferPool::Get();
    // The buffer is written again in place only if the GPU has finished with it and its kind still
    // fits. Otherwise it goes back to the pool and another takes its place.
    if (indexBuffer != nullptr && (indexBuffer->IsInUseByGPU() || indexBuffer->GetKind() != kind))
    {
        indexBuffer->Release();
        indexBuffer = nullptr;
    }
    if (indexBuffer == nullptr)
        indexBuffer = pool.Acquire(size, kind);
    indexBuffer->Upload(size, data.indices);
    // Indices are no part of the attribute layout, so the stamp stays valid. The mark must go,
    // though, or a replacement buffer would go unmarked for the rest of the frame.
    markedFrame = kBuffersNotMarked;
    // This copy gives DrawVBO its range limit, DrawQuads its source and Recreate its contents.
    indexCopy.assign(static_cast<size_t>(count), 0);
    if (data.indices != nullptr && count > 0)
        memcpy(indexCopy.data(), data.indices, static_cast<size_t>(count) * 2);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.indexBufferUploads += 1;
    stats.indexBufferUploadBytes += size;
}

// [SECTION] MAPPING

bool GLES3VBO::MapVertexStream(VertexStreamMapping& outMapping, uint32_t stream)
{
    StreamSlot& slot = slots[stream];
    if (slot.channelMask == 0 || slot.copy == nullptr)
        return false;
    DataBufferGLES30* current = slot.buffers[slot.current];
    // Writing moves on to the next of three buffers, 0, 1, 2 and back to 0, while the current one
    // may still be read. Places are filled on first need, so a stream that is rarely mapped keeps
    // fewer buffers.
    if (current == nullptr || current->IsInUseByGPU())
    {
        slot.current = (slot.current + 1) % 3;
        if (slot.buffers[slot.current] == nullptr)
            slot.buffers[slot.current] = DataBufferPool::Get().Acquire(StreamBytes(slot), StreamKind(stream));
        current = slot.buffers[slot.current];
        Restamp();
    }
    // Without buffer mapping the caller writes into the CPU copy, and UnmapVertexStream uploads
    // it.
    void* pointer = slot.copy;
    if (device.Caps().useBufferMapping)
    {
        // The storage has to cover the whole range first, as glMapBufferRange fails for a range
        // beyond the buffer's size.
        current->EnsureSize(StreamBytes(slot));
        // GL neither waits for draws that read this storage nor keeps its old contents. The writer
        // therefore has to fill the whole stream, not just the vertices that changed.
        pointer = current->Map(0, StreamBytes(slot),
                               GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
        if (pointer == nullptr)
            return false;
    }
    outMapping.pointer = pointer;
    outMapping.channelMask = slot.channelMask;
    outMapping.stride = slot.stride;
    outMapping.vertexCount = static_cast<uint32_t>(vertexCount);
    // Set only on success, so an unmap that follows a failed map does nothing.
    streamMapped[stream] = 1;
    return true;
}

void GLES3VBO::UnmapVertexStream(uint32_t stream)
{
    StreamSlot& slot = slots[stream];
    // Looks up the current buffer again, so nothing may move the stream's rotation between the map
    // and the unmap.
    DataBufferGLES30* current = slot.buffers[slot.current];
    if (current != nullptr && streamMapped[stream] != 0)
    {
        if (device.Caps().useBufferMapping)
            current->Unmap();
        else
            current->Upload(StreamBytes(slot), slot.copy);
    }
    streamMapped[stream] = 0;
}

DataBufferGLES30* GLES3VBO::AcquireSkinningOutput(int32_t sizeBytes)
{
    StreamSlot& slot = slots[0];
    DataBufferGLES30* current = slot.buffers[slot.current];
    // A current buffer of another kind is passed over rather than released: a static buffer in
    // place 0 stays there while the output goes to place 1. The test after this one replaces what
    // the chosen place holds if its kind is wrong or it is too small.
    if (current != nullptr && (current->IsInUseByGPU() || current->GetKind() != kDataBufferStreamOutput))
    {
        slot.current = (slot.current + 1) % 3;
        current = slot.buffers[slot.current];
    }
    if (current != nullptr && (current->GetKind() != kDataBufferStreamOutput || current->GetSize() < sizeBytes))
    {
        current->Release();
        current = nullptr;
    }
    if (current == nullptr)
    {
        current = DataBufferPool::Get().Acquire(sizeBytes, kDataBufferStreamOutput);
        slot.buffers[slot.current] = current;
    }
    current->EnsureSize(sizeBytes);
    // Marked here on account of the skinning write itself; the draw that reads the buffer marks it
    // separately.
    current->MarkUsed();
    Restamp();
    return current;
}

// [SECTION] DRAWING

// Out of line: most draws find the last set-up still holding.
__attribute__((noinline)) void GLES3VBO::SetUpAttributes(const VertexChannelBindings& bindings)
{
    uint32_t masks[kMaxVertexStreams];
    uint32_t strides[kMaxVertexStreams];
    uint32_t names[kMaxVertexStreams];
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const DataBufferGLES30* buffer = drawnBuffers[s];
        // A stream without a buffer gets an empty mask, so its channels are disabled. Otherwise
        // its name of 0 would make GL read client memory at a small offset.
        masks[s] = buffer != nullptr ? slots[s].channelMask : 0;
        strides[s] = slots[s].stride;
        names[s] = buffer != nullptr ? buffer->GetName() : 0;
    }
    // Null bases mean that every stream starts at the beginning of its buffer. The stamp files the
    // result under this layout, where SetupIsCurrent finds it at the next draw.
    SetupVertexAttributesGLES3(device, bindings, channels, masks, strides, names, nullptr, layoutStamp);
}

// Out of line: only the first draw of a frame, or after a change of buffers, comes here.
__attribute__((noinline)) void GLES3VBO::MarkBuffersUsed(uint32_t frame)
{
    for (DataBufferGLES30* buffer : drawnBuffers)
        if (buffer != nullptr)
            buffer->MarkUsed();
    if (indexBuffer != nullptr)
        indexBuffer->MarkUsed();
    // Recorded for the streams and indices together, so whatever changes either must reset it.
    markedFrame = frame;
}

// Inline in each of the three draws below, so that the usual one (DrawVBO) runs through one straight piece of
// code: the commit, the set-up check, the timed GL call and the statistics.
__attribute__((always_inline)) inline void GLES3VBO::Draw(const VertexChannelBindings& bindings,
                                                          DataBufferGLES30& indices, uint32_t firstIndexByte,
                                                          uint32_t drawIndexCount, int32_t topology,
                                                          uint32_t statIndexCount, uint32_t statVertexCount)
{
    // The topology and the colour flag are stored in the device, so they have to be set before the
    // commit that follows.
    device.SetDrawTopology(topology, bindings.GetChannel(2) == kShaderChannelColor);
    device.CommitDrawState();
    buffer_bindings_detail::BufferBindings& record = buffer_bindings_detail::Bindings();
    if (!SetupIsCurrent(device, bindings, layoutStamp, record.attributeSerial)) [[unlikely]]
        SetUpAttributes(bindings);
    const uint32_t indexName = indices.GetName();
    // The cast widens the name to a non-negative 64-bit value, so a negative record can match no
    // buffer. Equal values save the bind.
    if (record.elementBuffer != static_cast<int64_t>(indexName)) [[unlikely]]
        BindBufferGLES(buffer_bindings_detail::kElementArrayTarget, indexName);
    const GLenum mode = GLES3PrimitiveMode(topology);
    // Only the GL call is timed; the commit, attribute set-up and index bind are left out.
    const uint64_t ticks = DrawClock::Time([&] {
        // With an element buffer bound, the last argument is a byte offset into it: 12 starts at
        // the seventh 16-bit index.
        eagl::gl2.DrawElements(mode, static_cast<GLsizei>(drawIndexCount), GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndexByte)));
    });
    const uint32_t frame = indices.PoolFrame();
    // The marker for no frame is a 64-bit value with all bits set, which no 32-bit frame number
    // can equal, so a reset always leads to marking.
    if (markedFrame != frame) [[unlikely]]
        MarkBuffersUsed(frame);
    // Scratch indices are not covered by MarkBuffersUsed, so they are marked at each draw.
    if (&indices != indexBuffer) [[unlikely]]
        indices.MarkUsed();
    device.AddDrawStats(topology, static_cast<int32_t>(statIndexCount), statVertexCount, ticks);
}

void GLES3VBO::DrawVBO(const VertexChannelBindings& bindings, uint32_t firstIndexByte, uint32_t indexCountToDraw,
                       int32_t topology, uint32_t, uint32_t drawVertexCount)
{
    // The limit is in bytes and the sum is formed in 64 bits, so it cannot wrap. With 12 indices
    // (24 bytes), a draw of 6 from byte 12 ends exactly at 24 and passes; 7 would end at 26 and is
    // refused.
    const uint64_t available = static_cast<uint64_t>(indexCopy.size()) * 2;
    if (indexBuffer == nullptr ||
        static_cast<uint64_t>(firstIndexByte) + static_cast<uint64_t>(indexCountToDraw) * 2 > available) [[unlikely]]
    {
        ErrorString("Index range is outside the uploaded indices");
        return;
    }
    if (topology == kPrimitiveQuads) [[unlikely]]
    {
        DrawQuads(bindings, firstIndexByte, indexCountToDraw, drawVertexCount);
        return;
    }
    Draw(bindings, *indexBuffer, firstIndexByte, indexCountToDraw, topology, indexCountToDraw, drawVertexCount);
}

// Out of line, so that the common draw's code stays short.
__attribute__((noinline)) void GLES3VBO::DrawQuads(const VertexChannelBindings& bindings, uint32_t firstIndexByte,
                                                   uint32_t indexCountToDraw, uint32_t drawVertexCount)
{
    // Leftover indices are dropped: 10 give 2 quads, which become 12 triangle indices in 24 bytes.
    const uint32_t quads = indexCountToDraw / 4;
    const int32_t bytes = static_cast<int32_t>(quads * 12);
    std::vector<uint16_t> converted(quads * 6);
    // Reads the CPU copy, where the byte offset becomes an element index: byte 16 is index 8.
    ConvertQuadsToTriangles(converted.data(), static_cast<uint32_t>(bytes), indexCopy.data() + firstIndexByte / 2,
                            quads);
    DataBufferGLES30* scratch = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicIndex);
    scratch->Upload(bytes, converted.data());
    // GL draws six indices per quad while the statistics get the caller's count: 8 quad indices
    // are drawn as 12 and counted as 8.
    Draw(bindings, *scratch, 0, quads * 6, kPrimitiveQuads, indexCountToDraw, drawVertexCount);
    // Given back only after Draw has issued the call and marked the buffer used.
    scratch->Release();
}

// The indices must hold customIndexCount values; they go through a pooled buffer that serves this
// one draw. The vertex range affects only the statistics, where 10 to 34 counts as 24 vertices.
void GLES3VBO::DrawCustomIndexed(const VertexChannelBindings& bindings, const uint16_t* indices,
                                 uint32_t customIndexCount, int32_t topology, uint32_t vertexRangeBegin,
                                 uint32_t vertexRangeEnd, uint32_t)
{
    const int32_t bytes = static_cast<int32_t>(customIndexCount * 2);
    DataBufferGLES30* scratch = DataBufferPool::Get().Acquire(bytes, kDataBufferDynamicIndex);
    scratch->Upload(bytes, indices);
    Draw(bindings, *scratch, 0, customIndexCount, topology, customIndexCount, vertexRangeEnd - vertexRangeBegin);
    scratch->Release();
}

// [SECTION] CONTEXT LOSS

void GLES3VBO::Recreate()
{
    DataBufferPool& pool = DataBufferPool::Get();
    if (indexBuffer != nullptr)
    {
        // Read before the old buffer is deleted, so the replacement keeps the kind of the last
        // upload.
        const int32_t kind = indexBuffer->GetKind();
        indexBuffer->ForgetName();
        delete indexBuffer;
        indexBuffer = pool.Acquire(static_cast<int32_t>(indexCopy.size() * 2), kind);
        indexBuffer->Upload(static_cast<int32_t>(indexCopy.size() * 2), indexCopy.data());
    }
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamSlot& slot = slots[s];
        for (DataBufferGLES30*& buffer : slot.buffers)
        {
            if (buffer == nullptr)
                continue;
            // The old names belong to the lost context, so the objects are deleted rather than
            // released to the pool, where a later Acquire could hand them out.
            buffer->ForgetName();
            delete buffer;
            buffer = nullptr;
        }
        // Only the first place is rebuilt, so the rotation restarts there; mapping or skinning
        // fills the others again when needed.
        slot.current = 0;
        const int32_t size = StreamBytes(slot);
        // Streams with no channels, bytes or copy have nothing to restore and stay without a
        // buffer.
        if (slot.channelMask == 0 || size <= 0 || slot.copy == nullptr)
            continue;
        slot.buffers[0] = pool.Acquire(size, StreamKind(s));
        slot.buffers[0]->Upload(size, slot.copy);
    }
    // drawnBuffers still points at deleted objects until this runs. The new stamp also matters
    // because a new context may hand out the same buffer names again.
    Restamp();
}
