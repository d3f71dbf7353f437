// ThreadedDisplayList: building a list from a recording, its call on the main thread, and the patching.
#include "gfx/threaded/ThreadedDisplayList.h"

#include "core/CommandStreamBuffer.h"
#include "core/Log.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/threaded/GfxDeviceClient.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/threaded/GfxDeviceWorker.h"
#include "gfx/TextureBindRecord.h"

#include <cstring>

namespace
{
// Keeps a recorded block of command bytes current: patch tables say where values sit in it, and
// each call looks those values up again. With a current writer, CallOn queues the list's pointer
// followed by fresh values, which ReadPatchValues copies from the stream into the block; without
// one, PatchInPlace writes them into the block directly. WritePatchValues and ReadPatchValues must
// walk the same tables in the same order with the same sizes and alignments, because nothing in
// the stream labels a value. A recording gathers its tables, fog offset and called lists in a
// DisplayListContext, from which the ThreadedDisplayList constructor builds the list.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A binding refresh in a stream: ID, name, bias, bits, then padding to keep the next value 8-aligned.
constexpr uint32_t kBindingValueBytes = 24;
constexpr uint32_t kMatrixBytes = 64;

// A non-null value pointer is read at the moment of the call, so its target must live as long as
// the list can be called. Otherwise the hook looks the value up by nameIndex, and with no hook set
// the result is 0.
float CurrentFloat(const DisplayListPatch& entry)
{
    if (entry.value != nullptr)
        return *static_cast<const float*>(entry.value);
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    return hooks.globalFloat != nullptr ? hooks.globalFloat(entry.nameIndex) : 0.0f;
}

void CurrentVector(const DisplayListPatch& entry, float out[4])
{
    if (entry.value != nullptr)
    {
        std::memcpy(out, entry.value, 16);
        return;
    }
    // Zeroed before the hook is tried, so out is defined even when no hook is set.
    std::memset(out, 0, 16);
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    if (hooks.globalVector != nullptr)
        hooks.globalVector(entry.nameIndex, out);
}

void CurrentMatrix(const DisplayListPatch& entry, float out[16])
{
    if (entry.value != nullptr)
    {
        std::memcpy(out, entry.value, kMatrixBytes);
        return;
    }
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    // A hook that answers false counts as having no value: identity then replaces all 16 floats,
    // including any the hook wrote.
    if (hooks.globalMatrix == nullptr || !hooks.globalMatrix(entry.nameIndex, out))
        std::memcpy(out, kIdentity, kMatrixBytes);
}

uint64_t CurrentTexture(const DisplayListPatch& entry)
{
    if (entry.value != nullptr)
    {
        uint64_t value = 0;
        std::memcpy(&value, entry.value, sizeof(value));
        return value;
    }
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    return hooks.globalTexture != nullptr ? hooks.globalTexture(entry.nameIndex) : 0;
}

TextureBindRecord CurrentBinding(const DisplayListBindingPatch& entry)
{
    TextureBindRecord record;
    // Set before the hook runs, so the matrix is identity when no hook is set or the entry has no
    // slot.
    std::memcpy(record.matrix, kIdentity, kMatrixBytes);
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    if (hooks.prepareBinding != nullptr && entry.slot != nullptr)
        hooks.prepareBinding(entry.slot, entry.textureName, entry.matrixName, record);
    return record;
}

// Tests the range without adding offset and size, since that sum could wrap. For a block of 100
// bytes, offset 96 with size 4 passes (4 <= 100 - 96); offset 104 fails the first test, so the
// unsigned subtraction is never reached with a larger offset.
bool Fits(const LabeledArray<uint8_t>& bytes, uint64_t offset, uint64_t size)
{
    return offset <= bytes.Size() && size <= bytes.Size() - offset;
}

// The reader has to ask for the same size and alignment, or it loses its place in the stream.
void Put(CommandStreamBuffer& stream, const void* value, uint32_t size, uint32_t alignment)
{
    std::memcpy(stream.GetWriteDataPointer(size, alignment), value, size);
}

// A value that would reach past the end of the block is dropped whole, without a report. Copying
// by bytes puts no alignment demand on the offset.
void Store(LabeledArray<uint8_t>& bytes, uint64_t offset, const void* value, uint32_t size)
{
    if (Fits(bytes, offset, size))
        std::memcpy(bytes.Data() + offset, value, size);
}

// ID, name and bias as given; the dimension and generation bits as given, the identity bit as recorded.
void StoreBindingHead(LabeledArray<uint8_t>& bytes, uint64_t offset, const uint8_t head[18])
{
    // The whole record must lie inside the block, although only its first 18 bytes are written
    // here; the matrix is stored separately by the callers.
    if (!Fits(bytes, offset, sizeof(TextureBindRecord)))
        return;
    uint8_t* record = bytes.Data() + offset;
    std::memcpy(record, head, 16);
    uint16_t fresh = 0;
    uint16_t kept = 0;
    std::memcpy(&fresh, head + 16, 2);
    std::memcpy(&kept, record + 16, 2);
    // Merges two sources: the identity bit comes from the record already in the block, the
    // remaining bits from head. If the bit is set in the block and clear in head, it stays set.
    const uint16_t bits = static_cast<uint16_t>((fresh & ~kBindRecordIdentityBit) | (kept & kBindRecordIdentityBit));
    std::memcpy(record + 16, &bits, 2);
}
} // namespace

// [SECTION] DisplayListData

uint64_t DisplayListData::AppendBytes(const void* source, uint64_t length)
{
    // The old length is also the offset of the first appended byte: appending 32 bytes to a block
    // of 40 answers 40. A zero length changes nothing and never looks at source.
    const uint64_t position = bytes.Size();
    if (length != 0)
    {
        const uint8_t* first = static_cast<const uint8_t*>(source);
        bytes.InsertRange(position, first, first + length);
    }
    return position;
}

// Leaves bytes untouched, so queued calls do not disturb each other: if a property is 1 at the
// first call and 2 at the second, each call carries its own value in the stream.
void DisplayListData::WritePatchValues(CommandStreamBuffer& stream) const
{
    for (const DisplayListPatch& entry : patches.floats)
    {
        const float value = CurrentFloat(entry);
        Put(stream, &value, 4, 4);
    }
    for (const DisplayListPatch& entry : patches.vectors)
    {
        float value[4];
        CurrentVector(entry, value);
        Put(stream, value, 16, 4);
    }
    for (const DisplayListPatch& entry : patches.matrices)
    {
        float value[16];
        CurrentMatrix(entry, value);
        Put(stream, value, kMatrixBytes, 4);
    }
    for (const DisplayListBindingPatch& entry : patches.bindings)
    {
        // Looked up once per entry, so the head and the matrix come from the same lookup. With
        // both flags set the entry takes 24 and then 64 bytes; with neither it writes nothing, and
        // the reader tests the same flags.
        const TextureBindRecord record = CurrentBinding(entry);
        if (entry.flags & kDisplayListRefreshBinding)
        {
            // Bytes 0 to 15 are the start of the record and 16 to 17 the bits; the rest is padding
            // that goes out as zeros.
            uint8_t head[kBindingValueBytes] = {};
            std::memcpy(head, &record, 16);
            const uint16_t bits = static_cast<uint16_t>(record.bits & 0xFFu);
            std::memcpy(head + 16, &bits, 2);
            Put(stream, head, kBindingValueBytes, 8);
        }
        if (entry.flags & kDisplayListRefreshMatrix)
            Put(stream, record.matrix, kMatrixBytes, 4);
    }
    for (const DisplayListPatch& entry : patches.textures)
    {
        const uint64_t value = CurrentTexture(entry);
        Put(stream, &value, 8, 8);
    }
}

// Overwrites the recorded values at their offsets with no stream between, so no other thread may
// be playing the block meanwhile. Also used on the client's fog copy.
void DisplayListData::PatchInPlace()
{
    for (const DisplayListPatch& entry : patches.floats)
    {
        const float value = CurrentFloat(entry);
        Store(bytes, entry.offset, &value, 4);
    }
    for (const DisplayListPatch& entry : patches.vectors)
    {
        float value[4];
        CurrentVector(entry, value);
        Store(bytes, entry.offset, value, 16);
    }
    for (const DisplayListPatch& entry : patches.matrices)
    {
        float value[16];
        CurrentMatrix(entry, value);
        Store(bytes, entry.offset, value, kMatrixBytes);
    }
    for (const DisplayListBindingPatch& entry : patches.bindings)
    {
        const TextureBindRecord record = CurrentBinding(entry);
        // The record itself can serve as the head, since StoreBindingHead reads only its first 18
        // bytes.
        if (entry.flags & kDisplayListRefreshBinding)
            StoreBindingHead(bytes, entry.offset, reinterpret_cast<const uint8_t*>(&record));
        if (entry.flags & kDisplayListRefreshMatrix)
            Store(bytes, entry.offset + kBindRecordMatrixOffset, record.matrix, kMatrixBytes);
    }
    for (const DisplayListPatch& entry : patches.textures)
    {
        const uint64_t value = CurrentTexture(entry);
        Store(bytes, entry.offset, &value, 8);
    }
}

// The stream must stand just behind the list pointer written by CallOn. Each value is taken from
// the stream before Store checks the offset, so a dropped value is still consumed and the ones
// after it stay in step.
void DisplayListData::ReadPatchValues(CommandStreamBuffer& stream)
{
    for (const DisplayListPatch& entry : patches.floats)
        Store(bytes, entry.offset, stream.GetReadDataPointer(4, 4), 4);
    for (const DisplayListPatch& entry : patches.vectors)
        Store(bytes, entry.offset, stream.GetReadDataPointer(16, 4), 16);
    for (const DisplayListPatch& entry : patches.matrices)
        Store(bytes, entry.offset, stream.GetReadDataPointer(kMatrixBytes, 4), kMatrixBytes);
    for (const DisplayListBindingPatch& entry : patches.bindings)
    {
        if (entry.flags & kDisplayListRefreshBinding)
            StoreBindingHead(bytes, entry.offset,
                             static_cast<const uint8_t*>(stream.GetReadDataPointer(kBindingValueBytes, 8)));
        if (entry.flags & kDisplayListRefreshMatrix)
            Store(bytes, entry.offset + kBindRecordMatrixOffset, stream.GetReadDataPointer(kMatrixBytes, 4),
                  kMatrixBytes);
    }
    for (const DisplayListPatch& entry : patches.textures)
        Store(bytes, entry.offset, stream.GetReadDataPointer(8, 8), 8);
}

// [SECTION] DisplayListContext

DisplayListContext::DisplayListContext() = default;

DisplayListContext::~DisplayListContext()
{
    for (ThreadSharedObject* list : calledLists)
        list->Release();
    // The writer was built on the buffer, so it goes before the buffer is destroyed.
    ownedWriter.reset();
    if (ownedBuffer != nullptr)
        ownedBuffer->Destroy();
}

void DisplayListContext::CreateRecordingStream()
{
    ownedBuffer = std::make_unique<CommandStreamBuffer>();
    ownedBuffer->Create(kCommandStreamRecording, 0);
    ownedWriter = std::make_unique<GfxCommandStream>(*ownedBuffer, true);
    writer = ownedWriter.get();
}

void DisplayListContext::Reset()
{
    unusable = false;
    hasStageFlags = false;
    std::memset(stageFlags, 0, sizeof(stageFlags));
    fogOffset = kDisplayListFogUntouched;
    patches.Clear();
    // Empty if a list was built, because its constructor took the references over. Otherwise the
    // context still holds them and gives them up here.
    for (ThreadSharedObject* list : calledLists)
        list->Release();
    calledLists.clear();
    if (ownedBuffer != nullptr)
        ownedBuffer->ResetPositions();
}

// [SECTION] ThreadedDisplayList

ThreadedDisplayList::ThreadedDisplayList(const void* data, uint32_t length, DisplayListContext& context)
    : hasStageFlags(context.hasStageFlags), calledLists(std::move(context.calledLists))
{
    // A moved-from vector has no guaranteed content. Clearing it makes sure that Reset does not
    // release references this list now owns.
    context.calledLists.clear();
    commandData.AppendBytes(data, length);
    commandData.patches.CopyFrom(context.patches);
    std::memcpy(stageFlags, context.stageFlags, sizeof(stageFlags));
    fogOffset = context.fogOffset;
    if (context.fogOffset >= 0 && Fits(commandData.bytes, static_cast<uint64_t>(context.fogOffset),
                                       kDisplayListFogBytes))
    {
        // The fog payload's values patched into the client's copy too, so its mirror follows each call.
        const uint64_t start = static_cast<uint64_t>(context.fogOffset);
        // The payload moves to the start of the client's block, and its patches move along. With
        // the fog at 200, position is 0 and delta is -200, so an entry at 204 becomes 4.
        const uint64_t position = clientData.AppendBytes(commandData.bytes.Data() + start, kDisplayListFogBytes);
        const int64_t delta = static_cast<int64_t>(position) - static_cast<int64_t>(start);
        auto copyRange = [&](const LabeledArray<DisplayListPatch>& from, LabeledArray<DisplayListPatch>& to) {
            // Selects by the entry's first byte alone; a value that would run past the 32 copied
            // bytes is refused later by Store.
            for (const DisplayListPatch& entry : from)
                if (entry.offset >= start && entry.offset < start + kDisplayListFogBytes)
                {
                    DisplayListPatch moved = entry;
                    moved.offset = static_cast<uint64_t>(static_cast<int64_t>(entry.offset) + delta);
                    to.PushBack(moved);
                }
        };
        copyRange(commandData.patches.floats, clientData.patches.floats);
        copyRange(commandData.patches.vectors, clientData.patches.vectors);
        copyRange(commandData.patches.matrices, clientData.patches.matrices);
        copyRange(commandData.patches.textures, clientData.patches.textures);
        fogOffset = static_cast<int32_t>(position);
    }
    else if (context.fogOffset >= 0)
    {
        // The offset does not leave room for a full payload, so the list counts as having no fog
        // command.
        fogOffset = kDisplayListFogUntouched;
    }
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadSharedObject* list : calledLists)
        list->Release();
}

void ThreadedDisplayList::Call()
{
    // The cast gives null for a missing device as well as for one of another type, so both end in
    // the error below.
    GfxDeviceClient* client = dynamic_cast<GfxDeviceClient*>(GetMainGfxDeviceNoCheck());
    if (client == nullptr)
    {
        ErrorString("A threaded display list is called on a device that is not the threaded client");
        return;
    }
    CallOn(*client);
}

void ThreadedDisplayList::CallOn(GfxDeviceClient& client)
{
    if (GfxCommandStream* writer = client.GetCurrentWriter())
    {
        // The stream holds only a raw pointer, so this reference keeps the list alive until the
        // command has been dealt with.
        AddRef();
        CommandStreamBuffer& stream = writer->GetBuffer();
        writer->WriteId(GfxCmd_CallDisplayList);
        stream.WriteValueType<uintptr_t>(reinterpret_cast<uintptr_t>(this), 8);
        commandData.WritePatchValues(stream);
        // Recorded into another list, the call's reference stays with that list for as long as it lives.
        client.NoteDisplayListCall(*this);
    }
    else
    {
        // The values go straight into the block here, and must be there before the worker is told
        // to play it.
        commandData.PatchInPlace();
        client.GetWorker()->CallDisplayList(this);
    }
    if (!clientData.bytes.Empty())
        clientData.PatchInPlace();
    // The client's own state has to follow what the list does to the device. An offset of -2 turns
    // fog off, 0 or more applies the freshly patched payload, and -1 leaves the fog alone.
    if (fogOffset == kDisplayListFogDisabled)
        client.ApplyDisplayListFogOff();
    else if (fogOffset >= 0 && Fits(clientData.bytes, static_cast<uint64_t>(fogOffset), kDisplayListFogBytes))
        client.ApplyDisplayListFog(clientData.bytes.Data() + fogOffset);
    if (hasStageFlags)
        client.ApplyDisplayListStageFlags(stageFlags);
}
