// GfxDeviceClient: the main thread's device in front of a graphics worker; see the header.
#include "gfx/threaded/GfxDeviceClient.h"

#include "core/ColorRGBA.h"
#include "core/CommandStreamBuffer.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "gfx/threaded/ClientGPUSkinningInfo.h"
#include "gfx/DynamicBatching.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/threaded/GfxDeviceWorker.h"
#include "gfx/GpuProgram.h"
#include "gfx/GpuProgramParamSet.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/TextureBindRecord.h"
#include "gfx/threaded/ThreadedDisplayList.h"
#include "gfx/threaded/ThreadedVBO.h"
#include "gfx/VertexChannelBindings.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
// A payload record built value by value, padding included, as the worker reads it.
struct Payload
{
    // Values lie back to back from the start, and size is both the length so far and the next
    // write position. A record must fit in these 192 bytes, since the appending methods do not
    // check for room. The largest one built below, for DynamicBatchAddTransformedMesh, takes 64 +
    // 88 + 4 + 4 + 8 + 8 + 4 + 4 = 184 bytes with 8-byte pointers.
    alignas(16) uint8_t bytes[192];
    uint32_t size = 0;

    // Appends exactly sizeof(T) bytes with no alignment gap, so the type of the argument decides
    // the layout. That is why callers write uint8_t(flag) or int64_t{a}: a different type would
    // shift every later field of the record. memcpy also allows a value to land on an address that
    // is not aligned for its type.
    template <typename T>
    Payload& Put(const T& value)
    {
        std::memcpy(bytes + size, &value, sizeof(T));
        size += sizeof(T);
        return *this;
    }
    // Sends the address, not what it points to. Whatever is behind the pointer has to stay alive
    // and unchanged until the command has been replayed.
    Payload& Pointer(const void* pointer) { return Put(reinterpret_cast<uintptr_t>(pointer)); }
    // Copies length bytes from data, which must be readable for that whole length; used for
    // matrices (64 bytes), colours (16 bytes) and structs sent as plain bytes.
    Payload& Raw(const void* data, uint32_t length)
    {
        std::memcpy(bytes + size, data, length);
        size += length;
        return *this;
    }
    // Fills a gap with zeros. The bytes array is not initialised, so skipping ahead without
    // writing would send indeterminate bytes.
    Payload& Pad(uint32_t count)
    {
        std::memset(bytes + size, 0, count);
        size += count;
        return *this;
    }
    // The result points into this object and copies nothing. A temporary Payload() inside a Send
    // argument list is still fine, because temporaries live until the end of the full expression,
    // which is after Send has returned.
    GfxCommandValue Value() const { return {bytes, size}; }
};

// Wraps the address of the caller's own value, so the same lifetime rule holds as for
// Payload::Value: use the result within the statement that made it. The width sent is the width of
// T, hence ValueOf(uint64_t{texture.value}) where eight bytes are wanted.
template <typename T>
GfxCommandValue ValueOf(const T& value)
{
    return {&value, sizeof(T)};
}

// Flags that travel as a value of their own take four bytes. Flags inside a packed record are put
// as one byte followed by Pad instead, so the two forms are not interchangeable.
int32_t AsInt(bool value)
{
    return value ? 1 : 0;
}

// The stream carries the bindings' first 40 bytes.
constexpr uint32_t kBindingBytes = 40;
// Keeps PutBindings from reading past the end of the struct if it ever shrinks.
static_assert(sizeof(VertexChannelBindings) >= kBindingBytes);

// Returns the payload so that further fields can be chained directly behind the bindings, which
// start at byte 0 in both batch commands that use them.
Payload& PutBindings(Payload& payload, const VertexChannelBindings& bindings)
{
    return payload.Raw(&bindings, kBindingBytes);
}

// The Create...State methods hand out this client's records cast to the opaque device state types,
// and this undoes the cast. The argument must therefore be a handle from this client or null; a
// state made by the real device would be read with the wrong layout. Null stays null.
template <typename Record, typename Desc>
const Record* AsRecord(const Desc* state)
{
    return reinterpret_cast<const Record*>(state);
}

// The built-in block as rows of four floats: vectors, then matrices, then the scale.
constexpr uint32_t kBuiltinRows = sizeof(BuiltinShaderParamValues) / 16;
// The comparison in SendChangedBuiltinValues walks the block in steps of 16 bytes, so a size that
// is not a multiple of 16 would leave a tail that is not compared or sent.
static_assert(sizeof(BuiltinShaderParamValues) % 16 == 0);
// One changed row as it travels: its index within the block, then its new contents. Row 3, for
// example, stands for bytes 48 to 63 of the built-in block.
struct BuiltinRow
{
    uint32_t row;
    float values[4];
};
// 4 + 16 bytes with no padding, because a vector of these is sent as one flat array.
static_assert(sizeof(BuiltinRow) == 20);

// Gives the address of the cell in which the real buffer appears. A command carries this address
// rather than the buffer, because the buffer may not exist yet when the command is written. The
// result is null for a null VBO and for one that is not a ThreadedVBO.
VBO** HolderOf(VBO* vbo)
{
    ThreadedVBO* threadedVBO = dynamic_cast<ThreadedVBO*>(vbo);
    return threadedVBO != nullptr ? threadedVBO->GetHolder() : nullptr;
}

// What a recording form takes for a named value (1 float, or 4 for a vector), with the source it came from; none
// for a constant (name -1) or without the sheets' lookups.
const float* LookUpRecordedValue(int32_t name, int32_t floats, const ShaderPropertySheet* sheet, int32_t& outSource)
{
    // Set before any early return, so the caller gets a defined source even when nothing is looked
    // up.
    outSource = kDisplayListSourceSheet;
    if (name == -1 || !HasDisplayListPropertyHooks())
        return nullptr;
    // The returned pointer refers to the value where the lookup found it, while outSource tells
    // where that was. Both go into the patch tables, so that a display list can find the value
    // again.
    const DisplayListPropertyHooks& hooks = GetDisplayListPropertyHooks();
    return floats == 1 ? hooks.lookupFloat(sheet, name, outSource) : hooks.lookupVector(sheet, name, outSource);
}

// The SetMaterial payload: four colours of 16 bytes, then the shininess.
constexpr uint64_t kSetMaterialPayloadBytes = 68;

// A colour reference as a recording form resolved it: the colour written, and the value and source of the whole
// colour ([0]) or of each named component ([1] to [4]).
struct RecordedColor
{
    // A null entry in values means that the slot is a literal or that its name was not found; the
    // colour itself is complete in either case.
    ColorRGBAf color{0, 0, 0, 0};
    int32_t sources[5] = {};
    const float* values[5] = {};
};

// Resolves a colour to four floats and remembers where each named part came from. A name for the
// whole colour wins over component names. For example, literals (1, 1, 1, 1) with only component 3
// named and found as 0.5 give (1, 1, 1, 0.5), with the lookup kept in values[4].
RecordedColor LookUpRecordedColor(const GfxColorReference& reference, const ShaderPropertySheet* sheet)
{
    RecordedColor out;
    float components[4] = {reference.literal[0], reference.literal[1], reference.literal[2], reference.literal[3]};
    if (reference.colorProperty != -1)
    {
        // A whole named colour that is not found becomes (0, 0, 0, 0); the literal is not used as
        // a fallback.
        out.values[0] = LookUpRecordedValue(reference.colorProperty, 4, sheet, out.sources[0]);
        for (int32_t i = 0; i < 4; ++i)
            components[i] = out.values[0] != nullptr ? out.values[0][i] : 0.0f;
    }
    else
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            // An unnamed component keeps its literal, and its values and sources entries stay null
            // and zero.
            if (reference.componentProperties[i] == -1)
                continue;
            // Component i is stored at index i + 1, because index 0 belongs to the whole colour. A
            // named component that is not found becomes 0, not its literal.
            out.values[i + 1] = LookUpRecordedValue(reference.componentProperties[i], 1, sheet, out.sources[i + 1]);
            components[i] = out.values[i + 1] != nullptr ? *out.values[i + 1] : 0.0f;
        }
    }
    out.color = ColorRGBAf{components[0], components[1], components[2], components[3]};
    return out;
}

// The patches of a recorded colour at offset: one vector for a whole named colour, else a float per named
// component (a literal one adds none).
void AddColorPatches(DisplayListPatchTables& patches, const GfxColorReference& color, const RecordedColor& recorded,
                     uint64_t offset)
{
    // A whole colour is patched as one 16-byte vector, and the component names are then ignored,
    // just as LookUpRecordedColor ignores them.
    if (color.colorProperty != -1)
    {
        AddDisplayListPatch(patches.vectors, color.colorProperty, recorded.sources[0], recorded.values[0], offset);
        return;
    }
    // Components are floats in a row, so component 3 of a colour at offset 100 is patched at byte
    // 112.
    for (int32_t i = 0; i < 4; ++i)
        AddDisplayListPatch(patches.floats, color.componentProperties[i], recorded.sources[i + 1],
                            recorded.values[i + 1], offset + 4 * static_cast<uint64_t>(i));
}

// Finds the buffer that the real device can use. A VBO that is not a ThreadedVBO is taken to be
// real already and is returned as it is; a local buffer comes next; otherwise the shared cell is
// read. The result can be null while the cell has not been filled.
VBO* RealBufferOf(VBO* vbo)
{
    // dynamic_cast yields null for a null pointer too, so a null VBO comes back as null.
    ThreadedVBO* threadedVBO = dynamic_cast<ThreadedVBO*>(vbo);
    if (threadedVBO == nullptr)
        return vbo;
    // A local buffer is preferred to the shared cell, so no atomic read is needed for it.
    if (threadedVBO->GetLocalBuffer() != nullptr)
        return threadedVBO->GetLocalBuffer();
    // The worker fills the cell when it replays the buffer's creation.
    return std::atomic_ref<VBO*>(*threadedVBO->GetHolder()).load(std::memory_order_acquire);
}
} // namespace

// [SECTION] LIFECYCLE

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t ringBytes, void* externalMemory, bool externalStream)
    : externalStream(externalStream), threaded(threaded), recording(threaded)
{
    worldMatrix.SetIdentity();
    worldViewMatrix.SetIdentity();
    viewMatrix.SetIdentity();
    projectionMatrix.SetIdentity();
    deviceProjection.SetIdentity();
    viewProjection.SetIdentity();
    // This copy stands for what the real device's built-in block is known to hold.
    // SendChangedBuiltinValues sends the rows in which builtinParams differs from it, so code that
    // changes both sides by another command must update both copies.
    sentBuiltins = std::make_unique<BuiltinShaderParamValues>(builtinParams);
    if (threaded)
    {
        // The ring exists only in threaded mode. With external memory it is laid out inside the
        // caller's block, whose size must match what GetRingBytes gives for ringBytes; otherwise
        // the ring gets storage through CreateRing.
        ring = std::make_unique<CommandStreamBuffer>();
        if (externalMemory != nullptr)
            ring->CreateInBlock(kCommandStreamThreaded, GfxCommandStream::GetRingBytes(ringBytes), externalMemory);
        else
            GfxCommandStream::CreateRing(*ring, ringBytes);
        stream = std::make_unique<GfxCommandStream>(*ring);
    }
    // Two contexts: index 0 writes to the main stream and index 1 collects a display list.
    // displayListDepth is used directly as the index, which is why it may not go above 1.
    recordingContexts = std::make_unique<DisplayListContext[]>(2);
    // Without threading there is no stream, so this writer is null and SendTo drops commands that
    // reach it. Recording a list still works, since context 1 has a stream of its own.
    recordingContexts[0].writer = stream.get();
    recordingContexts[1].CreateRecordingStream();
    currentContext = &recordingContexts[0];
    currentWriter = stream.get();
    // One table for each shader stage. They are filled while a stage's parameter block is
    // prepared, and are drained by SetShadersThreadable.
    paramPatches = std::make_unique<DisplayListPatchTables[]>(kShaderStageCount);
    // With an external stream the commands are read elsewhere, so worker stays null for the life
    // of the object. That is why later code tests it before waiting on it.
    if (!externalStream)
        worker = std::make_unique<GfxDeviceWorker>(kDisplayListMaxDepth, ring.get());
}

// Second step of construction for a client with its own worker. On failure it returns false before
// realDevice and resources are set, so the device must not be used for anything but destruction.
bool GfxDeviceClient::Start(int32_t renderer, bool startThread, int32_t factoryOption)
{
    // A thread starts only when the client was built as threaded and the caller asks for one. A
    // threaded client without a thread still records, but it does not wait for signals or hand the
    // context over.
    GfxDevice* device = worker->Startup(renderer, threaded && startThread, factoryOption);
    if (device == nullptr)
        return false;
    // An unchecked downcast: the device that Startup returns has to be a GfxThreadableDevice.
    realDevice = static_cast<GfxThreadableDevice*>(device);
    resources = std::make_unique<GfxClientResources>(*realDevice, GetGraphicsCaps());
    // The resources write their commands to this stream. Null makes them work on the real device
    // directly, which AcquireContext also relies on.
    resources->SetStream(recording ? stream.get() : nullptr);
    if (threaded)
        dynamicVBO = std::make_unique<ThreadedDynamicVBO>(*this);
    // The last argument tells colour (true) from depth (false). Both records outlive every
    // rebinding of the back buffer; only the real surface behind them changes.
    backColorRecord = resources->CreateBackBufferSurface(realDevice->GetBackBufferColorSurface(), true);
    backDepthRecord = resources->CreateBackBufferSurface(realDevice->GetBackBufferDepthSurface(), false);
    backBufferColorSurface = backColorRecord;
    backBufferDepthSurface = backDepthRecord;
    // Membership in ownRecords is how RecordOf tells a record of this client from a real surface,
    // so the two back buffer records must be listed like any created one.
    ownRecords.insert(backColorRecord);
    ownRecords.insert(backDepthRecord);
    // Copies size, sample count and texture of the real surfaces into the new records, so that
    // target sizes are right from the first bind.
    RefreshBackBufferRecords();
    // These properties are kept on this side from here on, so reading them needs no command and no
    // access to the device while the worker uses it.
    this->renderer = realDevice->GetRenderer();
    deviceValue = realDevice->GetDeviceValue();
    glCoordinateConvention = realDevice->UsesGLCoordinateConvention();
    halfTexelOffset = realDevice->HasHalfTexelOffset();
    maxRenderSurfaceSize = realDevice->GetMaxRenderSurfaceSize();
    SetRenderTexturesNeedNoFlip(realDevice->RenderTexturesNeedNoFlip());
    // The built-in block starts as the real device made it, so only later writes travel.
    builtinParams = realDevice->GetBuiltinParamValues();
    *sentBuiltins = builtinParams;
    // A worker thread tells the device itself, once it holds the context.
    if (!worker->IsThreaded())
        realDevice->OnCreatedForClient();
    return true;
}

// The counterpart of Start for a client whose stream is read elsewhere. realDevice and worker stay
// null, so this needs an object built with threaded and externalStream set: every call here has to
// go through the stream.
void GfxDeviceClient::StartExternal()
{
    // The null device tells the resources that there is nothing to call directly; the same goes
    // for the two surfaces made below, which have no real surface behind them.
    resources = std::make_unique<GfxClientResources>(nullptr, GetGraphicsCaps());
    resources->SetStream(stream.get());
    dynamicVBO = std::make_unique<ThreadedDynamicVBO>(*this);
    backColorRecord = resources->CreateBackBufferSurface(nullptr, true);
    backDepthRecord = resources->CreateBackBufferSurface(nullptr, false);
    backBufferColorSurface = backColorRecord;
    backBufferDepthSurface = backDepthRecord;
    ownRecords.insert(backColorRecord);
    ownRecords.insert(backDepthRecord);
    renderer = kGfxRendererNone;
    // No device can be asked for these, so fixed values apply: projections are adjusted for the GL
    // convention and no half-texel offset is reported.
    glCoordinateConvention = true;
    halfTexelOffset = false;
    SetDeviceValue(1);
    // The capability values (the strings that lead the record stay this side's) come back through the stream;
    // the reader answers while this thread waits.
    SendToMainStream(GfxCmd_ReadCaps, {});
    // Emptied first, so that the appended area starts at byte 0, where the copy below reads.
    readBack.ResizeDown(0);
    // The room is taken at full capacity because the answer's length is not known until it has
    // arrived; the array is then cut to what was received. If no room could be had, received is 0
    // and the capabilities stay as they are.
    uint8_t* area = readBack.AppendSlots(kGfxReadbackCapacity);
    const uint32_t received = area != nullptr ? stream->RequestReadback(area, kGfxReadbackCapacity) : 0;
    readBack.ResizeDown(received);
    // Copying starts at shaderLevel, which leaves everything in front of it, including the
    // strings, untouched.
    constexpr size_t kPlainStart = offsetof(GraphicsCaps, shaderLevel);
    constexpr size_t kMaxCapsBytes = 288;
    // The smallest of three limits: what arrived, 288 bytes, and the room left in GraphicsCaps
    // after shaderLevel. A short answer thus updates only the leading fields, and a long one
    // cannot write past the struct.
    const size_t copied = std::min({static_cast<size_t>(received), kMaxCapsBytes, sizeof(GraphicsCaps) - kPlainStart});
    if (copied != 0)
        std::memcpy(reinterpret_cast<uint8_t*>(&GetGraphicsCaps()) + kPlainStart, readBack.Data(), copied);
}

// Teardown order matters: the worker is told to quit, records are freed while resources still
// exists, then the worker goes, and last the stream and ring that it was reading.
GfxDeviceClient::~GfxDeviceClient()
{
    // Quit is sent only to a worker that runs a thread and was started; otherwise no one is there
    // to act on it.
    if (threaded && realDevice != nullptr && worker->IsThreaded())
    {
        // Give the context back to the worker first, so that it can quit holding it.
        while (contextDepth > 0)
            ReleaseContext();
        // Written after ReleaseContext has put its AcquireContext command into the stream, so the
        // worker takes the context back before it reads the order to quit.
        Send(GfxCmd_Quit, {});
    }
    dynamicVBO.reset();
    if (resources != nullptr)
    {
        // Records the worker filled are freed here; the real device goes with the worker.
        resources->SetStream(nullptr);
        // These were made outside the create methods and DestroyRenderSurface refuses them, so
        // they are freed here by hand, as are the records made for the shell's surfaces.
        FreeClientRenderSurface(backColorRecord);
        FreeClientRenderSurface(backDepthRecord);
        for (auto& [real, record] : shellRecords)
            FreeClientRenderSurface(record);
        shellRecords.clear();
    }
    backBufferColorSurface = nullptr;
    backBufferDepthSurface = nullptr;
    resources.reset();
    // Both point into recordingContexts or the stream, so they are cleared before those are freed.
    currentWriter = nullptr;
    currentContext = nullptr;
    recordingContexts.reset();
    // The worker destroys the real device on this thread once its thread has ended, taking the context for it.
    worker.reset();
    // The stream and the ring may go only after the worker, because the worker was given the
    // ring's address and could still be reading from it.
    stream.reset();
    if (ring != nullptr)
        ring->Destroy();
}

// Goes to whichever writer is current: the main stream normally, or the display list's own stream
// between BeginRecording and EndRecording.
void GfxDeviceClient::Send(int32_t id, std::initializer_list<GfxCommandValue> values)
{
    SendTo(currentWriter, id, values);
}

// Bypasses a display list being recorded.
void GfxDeviceClient::SendToMainStream(int32_t id, std::initializer_list<GfxCommandValue> values)
{
    SendTo(stream.get(), id, values);
}

// The one place where commands are written. It picks the target, writes the id with its values,
// and for a command flagged as waiting blocks until the worker has signalled. Methods that pass
// addresses of local variables depend on that wait.
void GfxDeviceClient::SendTo(GfxCommandStream* target, int32_t id, std::initializer_list<GfxCommandValue> values)
{
    const GfxCommandLayout* layout = GetGfxCommandLayout(id);
    // An id without a layout counts as one that does not wait.
    const bool waits = layout != nullptr && (layout->flags & kGfxCommandWait) != 0;
    // A command whose answer is needed at once cannot wait inside a recording that plays later: it goes to the
    // main stream, and a recording that would have held it cannot be played again.
    if (displayListDepth > 0 && waits && target != stream.get())
    {
        // Commands flagged kGfxCommandMain belong on the main stream in any case, so sending one
        // there does not spoil the recording.
        if ((layout->flags & kGfxCommandMain) == 0)
            MarkRecordingUnusable();
        target = stream.get();
    }
    // No stream, as in a client that is not threaded and is not recording a list: the command is
    // dropped.
    if (target == nullptr)
        return;
    // If the command was not written, the worker has nothing to answer, and waiting for its signal
    // would block for good.
    if (!target->WriteCommand(id, values.begin(), static_cast<int32_t>(values.size())))
        return;
    if (waits && worker != nullptr && worker->IsThreaded())
    {
        // The fence after the signal keeps the caller's reads of reply variables from being moved
        // ahead of it, so the values written by the worker are seen. Without a worker thread there
        // is no signal to wait for.
        worker->WaitForSignal();
        std::atomic_thread_fence(std::memory_order_acquire);
    }
}

// Adds raw bytes to the current writer without a command id of their own, so they must directly
// follow the command they belong to. With no writer, nothing happens.
void GfxDeviceClient::WriteBlock(const void* data, uint32_t sizeBytes)
{
    if (currentWriter != nullptr)
        currentWriter->WriteDataBlock(data, sizeBytes);
}

// [SECTION] DISPLAY LISTS

bool GfxDeviceClient::BeginRecording()
{
    // One list at a time: depth 1 is the last valid index into the two contexts.
    if (displayListDepth >= 1)
    {
        ErrorString("A display list is already being recorded: end it before beginning the next");
        return false;
    }
    // Taken before currentContext moves on, because the outer context's stage flags are still
    // needed below.
    DisplayListContext& previous = *currentContext;
    ++displayListDepth;
    isRecording = true;
    currentContext = &recordingContexts[displayListDepth];
    currentWriter = currentContext->writer;
    // The list starts out with the stage activity of the context it is recorded in. hasStageFlags
    // stays false until a SetShadersThreadable call inside the list sets it.
    std::memcpy(currentContext->stageFlags, previous.stageFlags, sizeof(currentContext->stageFlags));
    currentContext->hasStageFlags = false;
    // Forces the recording path even when the client is not threaded or this thread holds the
    // context; otherwise state calls would go to the device and be absent from the list.
    recording = true;
    if (resources != nullptr)
        resources->SetRecordingDisplayList(true);
    return true;
}

// Closes the recording, turns it into a list object and plays it once. Returns true only if the
// list can be played again; outList is then the caller's to release. On every failure outList is
// null.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** outList)
{
    if (outList != nullptr)
        *outList = nullptr;
    if (displayListDepth <= 0)
        return false;
    DisplayListContext& context = *currentContext;
    // The end marker has to be in the buffer before the bytes are handed to the list, since it is
    // what ends the replay.
    context.writer->WriteId(GfxCmd_EndDisplayList);
    CommandStreamBuffer& buffer = context.writer->GetBuffer();
    // Either side can spoil a recording: this client through MarkRecordingUnusable, or the
    // resources through a flag of their own, which is cleared here so that the next recording
    // starts fresh.
    bool unusable = context.unusable;
    if (resources != nullptr)
    {
        unusable = unusable || resources->IsRecordingContextUnusable();
        resources->ClearRecordingContextUnusable();
        resources->SetRecordingDisplayList(false);
    }
    // Built before context.Reset(), which clears both the written bytes and the patches that the
    // list takes from the context.
    ThreadedDisplayList* list = new ThreadedDisplayList(buffer.GetBuffer(), buffer.GetWrittenSize(), context);
    context.Reset();
    --displayListDepth;
    isRecording = displayListDepth != 0;
    // Back to what holds outside the list. Threaded with the context not held gives true; threaded
    // while holding the context gives false; a client that is not threaded has no stream and gives
    // false.
    recording = displayListDepth != 0 || (stream != nullptr && contextDepth == 0);
    currentContext = &recordingContexts[displayListDepth];
    // The writer and the recording flag are restored before the list is played, so its commands
    // reach the main stream or the device and not the context that was just closed.
    currentWriter = currentContext->writer;
    // Played once either way, so the device is left as the recording's operations would have left it.
    list->CallOn(*this);
    // A spoiled list has had its one effect by now, so it is released and the caller is told to go
    // on without it.
    if (unusable)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

// Keeps track of the lists that are called from inside the one being recorded. Outside a recording
// there is nothing to note.
void GfxDeviceClient::NoteDisplayListCall(ThreadSharedObject& list)
{
    if (displayListDepth > 0)
        currentContext->calledLists.push_back(&list);
}

// Updates this side's fog state alone and sends nothing, unlike DisableFog; it serves a list whose
// own commands already turn the fog off.
void GfxDeviceClient::ApplyDisplayListFogOff()
{
    fog.mode = 0;
    fogMode = 0;
}

// fogRecord must point to a full fog payload of 32 bytes, laid out as GfxFogParams, the same bytes
// that EnableFog sends. As with the fog-off case, no command is written.
void GfxDeviceClient::ApplyDisplayListFog(const void* fogRecord)
{
    static_assert(sizeof(GfxFogParams) == kDisplayListFogBytes);
    std::memcpy(&fog, fogRecord, sizeof(fog));
    fogMode = fog.mode;
}

// Brings stageActive in line with what a replayed list has bound, so IsShaderActive and the
// tex-gen queries answer correctly afterwards. The context's flags are set as well, because
// BeginRecording copies them into the next list.
void GfxDeviceClient::ApplyDisplayListStageFlags(const uint8_t flags[kShaderStageCount])
{
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        stageActive[stage] = flags[stage] != 0;
    std::memcpy(currentContext->stageFlags, flags, kShaderStageCount);
}

// Returns null outside a recording or for a stage out of range, in which case no patches need to
// be collected. Offsets put into these tables count from the start of the stage's parameter block;
// SetShadersThreadable turns them into stream positions.
DisplayListPatchTables* GfxDeviceClient::GetParamPatchTables(int32_t stage)
{
    if (displayListDepth <= 0 || stage < 0 || stage >= kShaderStageCount)
        return nullptr;
    return &paramPatches[stage];
}

// Has no effect outside a recording, so upload methods can call it without testing first.
void GfxDeviceClient::MarkRecordingUnusable()
{
    if (displayListDepth > 0)
        currentContext->unusable = true;
}

const DisplayListContext& GfxDeviceClient::GetRecordingContext(int32_t index) const
{
    return recordingContexts[index == 0 ? 0 : 1];
}

// Bytes written so far to the current stream. The recording methods call it straight after a Send
// and count backwards to find their payload, so nothing else may be written in between.
uint64_t GfxDeviceClient::RecordingPosition() const
{
    return currentWriter != nullptr ? currentWriter->GetBuffer().GetWrittenSize() : 0;
}

// Must be called directly after the fog command is sent. With 132 bytes written, for example, the
// payload starts at 132 - 32 = 100.
void GfxDeviceClient::NoteFogPayload()
{
    // The payload is the last 32 bytes the fog command wrote.
    if (displayListDepth > 0)
        currentContext->fogOffset = static_cast<int32_t>(RecordingPosition() - kDisplayListFogBytes);
}


// [SECTION] GENERAL STATE

void GfxDeviceClient::InvalidateState()
{
    // Resets this side's idea of the state to unknown, then has the device do the same for its
    // own.
    worldMatrix.SetIdentity();
    worldViewMatrix.SetIdentity();
    viewMatrix.SetIdentity();
    projectionMatrix.SetIdentity();
    deviceProjection.SetIdentity();
    viewProjection.SetIdentity();
    // All three bits: 1 for the world matrix, 2 for the view and 4 for the projection.
    matrixDirty = 7;
    // -1 is unknown, 0 is off and 1 is on, so neither answer is assumed until the next scissor
    // call.
    scissorState = -1;
    // Fog unknown: program selection counts it as off until the next fog call.
    fog.mode = -1;
    std::fill(std::begin(fog.color), std::end(fog.color), -1.0f);
    fog.start = fog.end = fog.density = -1.0f;
    fogMode = -1;
    // The pattern of most methods below: this side's copy is updated first, then the call goes to
    // the real device if recording is off, or becomes a command if it is on. Both branches must
    // carry the same arguments, or the two modes drift apart.
    if (!recording)
        return realDevice->InvalidateState();
    Send(GfxCmd_InvalidateState, {});
}

void GfxDeviceClient::SetDeviceValue(int32_t value)
{
    deviceValue = value;
    if (!recording)
        return realDevice->SetDeviceValue(value);
    Send(GfxCmd_SetDeviceValue, {ValueOf(value)});
}

void GfxDeviceClient::Clear(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    if (!recording)
        return realDevice->Clear(flags, color, depth, stencil);
    Payload p;
    // The record is 28 bytes: flags at 0, the colour at 4, depth at 20 and stencil at 24.
    p.Put(flags).Raw(color, 16).Put(depth).Put(stencil);
    Send(GfxCmd_Clear, {p.Value()});
}

void GfxDeviceClient::SetProjectionFlipped(bool flipped)
{
    // An unchanged value sends nothing. This relies on projectionFlipped here matching the real
    // device's own setting.
    if (flipped == projectionFlipped)
        return;
    GfxDevice::SetProjectionFlipped(flipped);
    // The real device flips its own copy of the built-in block.
    *sentBuiltins = builtinParams;
    if (!recording)
        return realDevice->SetProjectionFlipped(flipped);
    Send(GfxCmd_SetProjectionFlipped, {ValueOf(AsInt(flipped))});
}

// Returns a record of this client, not a device state; the cast only fits the interface's type.
// The three methods after it do the same, and the Set...State methods cast the handle back through
// AsRecord.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendStateDesc& desc)
{
    return reinterpret_cast<const DeviceBlendState*>(resources->CreateBlendState(desc));
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthStateDesc& desc)
{
    return reinterpret_cast<const DeviceDepthState*>(resources->CreateDepthState(desc));
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilStateDesc& desc)
{
    return reinterpret_cast<const DeviceStencilState*>(resources->CreateStencilState(desc));
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterStateDesc& desc)
{
    return reinterpret_cast<const DeviceRasterState*>(resources->CreateRasterState(desc));
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const ClientBlendState* record = AsRecord<ClientBlendState>(state);
    // The direct call needs the device's own state, so it is taken out of the record. The command
    // carries the record's address instead, and realState is not read on this thread at all. The
    // same split is used for the raster, depth and stencil states.
    if (!recording)
        return realDevice->SetBlendState(record != nullptr ? record->realState : nullptr, alphaRef);
    Send(GfxCmd_SetBlendState, {Payload().Pointer(record).Value(), ValueOf(alphaRef)});
}

// Sets the state with the alpha reference that the name has now, and notes where it lies in the
// list, so that a later replay can put in the current value. The patch is added after
// SetBlendState because its position is counted from the end of the command.
void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, int32_t alphaRefProperty,
                                          const ShaderPropertySheet* sheet)
{
    int32_t source = 0;
    const float* value = LookUpRecordedValue(alphaRefProperty, 1, sheet, source);
    // A name that is missing, or not found, gives an alpha reference of 0.
    SetBlendState(state, value != nullptr ? *value : 0.0f);
    // The alpha reference is the payload's last 4 bytes.
    if (displayListDepth > 0)
        AddDisplayListPatch(currentContext->patches.floats, alphaRefProperty, source, value, RecordingPosition() - 4);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientRasterState* record = AsRecord<ClientRasterState>(state);
    if (!recording)
        return realDevice->SetRasterState(record != nullptr ? record->realState : nullptr);
    Send(GfxCmd_SetRasterState, {Payload().Pointer(record).Value()});
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDepthState* record = AsRecord<ClientDepthState>(state);
    if (!recording)
        return realDevice->SetDepthState(record != nullptr ? record->realState : nullptr);
    Send(GfxCmd_SetDepthState, {Payload().Pointer(record).Value()});
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value is not part of the state record; it travels beside it, so one record can
    // be used with different references.
    const ClientStencilState* record = AsRecord<ClientStencilState>(state);
    if (!recording)
        return realDevice->SetStencilState(record != nullptr ? record->realState : nullptr, stencilRef);
    Send(GfxCmd_SetStencilState, {Payload().Pointer(record).Value(), ValueOf(stencilRef)});
}

void GfxDeviceClient::SetWireframe(bool on)
{
    wireframe = on;
    if (!recording)
        return realDevice->SetWireframe(on);
    Send(GfxCmd_SetWireframe, {ValueOf(AsInt(on))});
}

void GfxDeviceClient::SetInvertWinding(bool invert)
{
    if (!recording)
        return realDevice->SetInvertWinding(invert);
    Send(GfxCmd_SetInvertWinding, {ValueOf(AsInt(invert))});
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    sRGBWrite = enable;
    if (!recording)
        return realDevice->SetSRGBWrite(enable);
    Send(GfxCmd_SetSRGBWrite, {ValueOf(AsInt(enable))});
}

// [SECTION] TRANSFORMS

void GfxDeviceClient::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType)
{
    SetWorldMatrix(matrix);
    // transformType packs two things: bits 0 and 1 are the normalization, and bit 2 tells of an
    // odd negative scale. A value of 6 thus means normalization 2 with an odd negative scale.
    SetTransformFlags(transformType & 3, (transformType & 4) != 0);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    worldMatrix = matrix;
    // Marks the combined world-view matrix as stale; it is rebuilt when GetWorldViewMatrix next
    // asks for it.
    matrixDirty |= 1;
    if (!recording)
        return realDevice->SetWorldMatrix(matrix);
    Send(GfxCmd_SetWorldMatrix, {{matrix.m_Data, 64}});
}

// Setting the view also resets the world matrix to identity, so a world matrix must be set after
// the view, not before it. The combined view-projection matrices are built here too, from the
// projection in force at this moment.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    viewMatrix = matrix;
    // Bits 1 and 2 together, since both the view and the world matrix change here.
    matrixDirty |= 3;
    // This product uses the projection adjusted for the device. The one put into the built-in
    // block further down uses the plain projection, so the two can differ.
    MultiplyMatrix4x4(deviceProjection, matrix, viewProjection);
    worldMatrix.SetIdentity();
    // The same values the real device puts into its block, so they need not travel.
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixV), matrix.m_Data, 64);
    Matrix4x4f projection;
    projection.FromFloats(builtinParams.Matrix(kBuiltinMatrixProjection));
    Matrix4x4f blockViewProjection;
    MultiplyMatrix4x4(projection, matrix, blockViewProjection);
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixVP), blockViewProjection.m_Data, 64);
    // Both matrices are entered as already sent. Without this, the next SendChangedBuiltinValues
    // would find up to eight changed rows and send them again.
    std::memcpy(sentBuiltins->Matrix(kBuiltinMatrixV), builtinParams.Matrix(kBuiltinMatrixV), 64);
    std::memcpy(sentBuiltins->Matrix(kBuiltinMatrixVP), builtinParams.Matrix(kBuiltinMatrixVP), 64);
    if (!recording)
        return realDevice->SetViewMatrix(matrix);
    Send(GfxCmd_SetViewMatrix, {{matrix.m_Data, 64}});
}

// Keeps the matrix in two forms: as given, and adjusted for the device's coordinate convention and
// flip. The view-projection products are not rebuilt here but in SetViewMatrix, so the projection
// is set first and the view after it.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    matrixDirty |= 4;
    projectionMatrix = matrix;
    deviceProjection = matrix;
    AdjustProjectionForDevice(deviceProjection, glCoordinateConvention, projectionFlipped);
    // The block gets the matrix as given, without the device's adjustment, and the sent copy is
    // updated with it so that these rows do not travel twice.
    std::memcpy(builtinParams.Matrix(kBuiltinMatrixProjection), matrix.m_Data, 64);
    std::memcpy(sentBuiltins->Matrix(kBuiltinMatrixProjection), matrix.m_Data, 64);
    if (!recording)
        return realDevice->SetProjectionMatrix(matrix);
    Send(GfxCmd_SetProjectionMatrix, {{matrix.m_Data, 64}});
}

// Multiplies only when the world or the view has changed since the last call. The returned
// reference is to a member, so later calls change what it shows.
const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix()
{
    if ((matrixDirty & 3) != 0)
    {
        MultiplyMatrix4x4(viewMatrix, worldMatrix, worldViewMatrix);
        // Clears bits 1 and 2 but leaves the projection's bit 4: a value of 7 becomes 4.
        matrixDirty &= ~3u;
    }
    return worldViewMatrix;
}

void GfxDeviceClient::SetInverseScale(float scale)
{
    GfxDevice::SetInverseScale(scale);
    // The scale goes to the device by its own command below, so it is entered as sent here.
    std::memcpy(sentBuiltins->scale, builtinParams.scale, sizeof(builtinParams.scale));
    if (!recording)
        return realDevice->SetInverseScale(scale);
    Send(GfxCmd_SetInverseScale, {ValueOf(scale)});
}

void GfxDeviceClient::SetTransformFlags(int32_t normalization, bool oddNegativeScale)
{
    if (!recording)
        return realDevice->SetTransformFlags(normalization, oddNegativeScale);
    // An 8-byte record: four bytes of normalization, one byte of flag and three of zeros.
    Send(GfxCmd_SetTransformFlags, {Payload().Put(normalization).Put(uint8_t(oddNegativeScale)).Pad(3).Value()});
}

// [SECTION] FIXED FUNCTION

void GfxDeviceClient::SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial)
{
    if (!recording)
        return realDevice->SetFixedLighting(on, separateSpecular, colorMaterial);
    // The two flags take bytes 0 and 1, and the padding moves colorMaterial to byte 4, on a 4-byte
    // boundary.
    Send(GfxCmd_SetFixedLighting,
         {Payload().Put(uint8_t(on)).Put(uint8_t(separateSpecular)).Pad(2).Put(colorMaterial).Value()});
}

void GfxDeviceClient::SetMaterial(const ColorRGBAf& ambientColor, const ColorRGBAf& diffuse,
                                  const ColorRGBAf& specular, const ColorRGBAf& emissive, float shininess)
{
    if (!recording)
        return realDevice->SetMaterial(ambientColor, diffuse, specular, emissive, shininess);
    // 4 × 16 + 4 = 68 bytes. RecordSetMaterial counts back by that amount to find the colours, so
    // a change to this order or size must be made there too.
    Send(GfxCmd_SetMaterial,
         {Payload().Put(ambientColor).Put(diffuse).Put(specular).Put(emissive).Put(shininess).Value()});
}

void GfxDeviceClient::SetColor(const ColorRGBAf& color)
{
    if (!recording)
        return realDevice->SetColor(color);
    Send(GfxCmd_SetColor, {ValueOf(color)});
}

// Sets the material with the values that the names have now and, inside a display list, records a
// patch for each named part. It works in three steps: look everything up, send the command, then
// compute offsets from the end of that command.
void GfxDeviceClient::RecordSetMaterial(const GfxColorReference& ambientColor, const GfxColorReference& diffuse,
                                        const GfxColorReference& specular, const GfxColorReference& emissive,
                                        const GfxFloatReference& shininess, const ShaderPropertySheet* sheet)
{
    const GfxColorReference* colors[4] = {&ambientColor, &diffuse, &specular, &emissive};
    RecordedColor recorded[4];
    for (int32_t i = 0; i < 4; ++i)
        recorded[i] = LookUpRecordedColor(*colors[i], sheet);
    int32_t source = 0;
    const float* value = LookUpRecordedValue(shininess.property, 1, sheet, source);
    // An unnamed shininess uses its literal; a named one that is not found becomes 0.
    SetMaterial(recorded[0].color, recorded[1].color, recorded[2].color, recorded[3].color,
                shininess.property == -1 ? shininess.literal : value != nullptr ? *value : 0.0f);
    if (displayListDepth <= 0)
        return;
    // The payload: the four colours in argument order, then the shininess.
    const uint64_t payload = RecordingPosition() - kSetMaterialPayloadBytes;
    // The colours start at bytes 0, 16, 32 and 48 of the payload, and the shininess follows at
    // byte 64.
    for (int32_t i = 0; i < 4; ++i)
        AddColorPatches(currentContext->patches, *colors[i], recorded[i], payload + 16 * static_cast<uint64_t>(i));
    AddDisplayListPatch(currentContext->patches.floats, shininess.property, source, value, payload + 64);
}

void GfxDeviceClient::RecordSetColor(const GfxColorReference& color, const ShaderPropertySheet* sheet)
{
    const RecordedColor recorded = LookUpRecordedColor(color, sheet);
    SetColor(recorded.color);
    // The colour is the whole payload, so it starts 16 bytes before the end of the command.
    if (displayListDepth > 0)
        AddColorPatches(currentContext->patches, color, recorded, RecordingPosition() - 16);
}

void GfxDeviceClient::SetViewport(const GfxRectInt& rect)
{
    viewport = rect;
    if (!recording)
        return realDevice->SetViewport(rect);
    Send(GfxCmd_SetViewport, {ValueOf(rect)});
}

void GfxDeviceClient::SetScissorRect(const GfxRectInt& rect)
{
    scissorRect = rect;
    // The rectangle is in force from here on. DisableScissor sets the state to 0 but keeps the
    // last rectangle.
    scissorState = 1;
    if (!recording)
        return realDevice->SetScissorRect(rect);
    Send(GfxCmd_SetScissorRect, {ValueOf(rect)});
}

void GfxDeviceClient::DisableScissor()
{
    scissorState = 0;
    if (!recording)
        return realDevice->DisableScissor();
    Send(GfxCmd_DisableScissor, {});
}

void GfxDeviceClient::DisableLights(int32_t startLight)
{
    // A negative start is taken as 0, and a start of 8 or more resets nothing on this side. A
    // start of 2 resets lights 2 to 7 here, while the loop below covers lights 2 and 3.
    for (int32_t light = std::max(startLight, 0); light < 8; ++light)
        lights[light] = GfxLight();
    // The real device clears the lights' built-in values itself; they must not come back from this copy.
    for (int32_t light = std::max(startLight, 0); light <= 3; ++light)
    {
        // Only the first four lights have built-in values. An absent light gets a black colour and
        // the position (0, 0, 1, 0), written to both copies so that the rows count as sent.
        builtinParams.SetVector(kBuiltinVectorLightColor0 + light, 0.0f, 0.0f, 0.0f, 0.0f);
        builtinParams.SetVector(kBuiltinVectorLightPosition0 + light, 0.0f, 0.0f, 1.0f, 0.0f);
        std::memcpy(sentBuiltins->Vector(kBuiltinVectorLightColor0 + light),
                    builtinParams.Vector(kBuiltinVectorLightColor0 + light), 16);
        std::memcpy(sentBuiltins->Vector(kBuiltinVectorLightPosition0 + light),
                    builtinParams.Vector(kBuiltinVectorLightPosition0 + light), 16);
    }
    if (!recording)
        return realDevice->DisableLights(startLight);
    Send(GfxCmd_DisableLights, {ValueOf(startLight)});
}

void GfxDeviceClient::SetLight(int32_t light, const GfxLight& data)
{
    // Lights outside 0 to 7 are ignored here, so neither the array nor the device sees such an
    // index.
    if (light < 0 || light > 7)
        return;
    lights[light] = data;
    if (!recording)
        return realDevice->SetLight(light, data);
    Payload record;
    // The light is sent as a 64-byte record whatever the size of GfxLight, with zeros behind it.
    // The struct must not grow beyond 64 bytes, since the subtraction is unsigned.
    record.Put(data).Pad(64 - sizeof(GfxLight));
    Send(GfxCmd_SetLight, {ValueOf(light), record.Value()});
}

void GfxDeviceClient::SetAmbient(const float color[4])
{
    std::memcpy(ambient, color, sizeof(ambient));
    if (!recording)
        return realDevice->SetAmbient(color);
    Send(GfxCmd_SetAmbient, {{color, 16}});
}

void GfxDeviceClient::EnableFog(const GfxFogParams& params)
{
    fog = params;
    fogMode = params.mode;
    if (!recording)
        return realDevice->EnableFog(params);
    Send(GfxCmd_EnableFog, {ValueOf(params)});
    // Has to follow the Send at once, because it takes the last 32 bytes written to be the fog
    // payload.
    NoteFogPayload();
}

// Resolves the named fog values, enables fog with the result, and records a patch for each name
// when a display list is being made. The offsets count back from the end of the fog command, so
// EnableFog must write nothing after its payload.
void GfxDeviceClient::RecordEnableFog(const GfxFogParams& params, const GfxColorReference& color,
                                      int32_t fogStartProperty, int32_t fogEndProperty, int32_t fogDensityProperty,
                                      const ShaderPropertySheet* sheet)
{
    GfxFogParams resolved = params;
    // A named colour replaces the one the parameters carry.
    const RecordedColor recordedColor = LookUpRecordedColor(color, sheet);
    if (color.IsNamed())
    {
        resolved.color[0] = recordedColor.color.r;
        resolved.color[1] = recordedColor.color.g;
        resolved.color[2] = recordedColor.color.b;
        resolved.color[3] = recordedColor.color.a;
    }
    // A start, end or density whose name is not found keeps the value from params. Named colours
    // behave differently: there a missing value becomes 0.
    const int32_t names[3] = {fogStartProperty, fogEndProperty, fogDensityProperty};
    float* fields[3] = {&resolved.start, &resolved.end, &resolved.density};
    int32_t sources[3] = {};
    const float* values[3] = {};
    for (int32_t i = 0; i < 3; ++i)
        if ((values[i] = LookUpRecordedValue(names[i], 1, sheet, sources[i])) != nullptr)
            *fields[i] = *values[i];
    EnableFog(resolved);
    if (displayListDepth <= 0)
        return;
    // The colour sits at bytes 4 to 19 of the payload; start, end and density at bytes 20, 24 and 28.
    const uint64_t payload = RecordingPosition() - kDisplayListFogBytes;
    AddColorPatches(currentContext->patches, color, recordedColor, payload + 4);
    for (int32_t i = 0; i < 3; ++i)
        AddDisplayListPatch(currentContext->patches.floats, names[i], sources[i], values[i], payload + 20 + 4 * i);
}

void GfxDeviceClient::DisableFog()
{
    fog.mode = 0;
    fogMode = 0;
    // A marker in place of an offset, so a list that ends with the fog off can be told from one
    // that carries a fog payload. A later EnableFog in the same list overwrites it.
    if (displayListDepth > 0)
        currentContext->fogOffset = kDisplayListFogDisabled;
    if (!recording)
        return realDevice->DisableFog();
    Send(GfxCmd_DisableFog, {});
}

// [SECTION] TEXTURES AND COMBINERS

void GfxDeviceClient::UpdateTexGenMasks(int32_t unit, int32_t mode)
{
    // The masks have 32 bits, one for each unit; a unit outside them is ignored, which also keeps
    // the shift defined.
    if (unit < 0 || unit > 31)
        return;
    const uint32_t bit = 1u << unit;
    // Modes 2 and 3 need vertex positions, modes 1, 4 and 5 need normals, and any other mode
    // clears the unit's bit in both masks. Setting unit 2 to mode 3, for example, sets bit value 4
    // in the position mask and clears it in the normal mask.
    texGenPositionUnits = (mode == 2 || mode == 3) ? texGenPositionUnits | bit : texGenPositionUnits & ~bit;
    texGenNormalUnits = (mode == 1 || mode == 4 || mode == 5) ? texGenNormalUnits | bit : texGenNormalUnits & ~bit;
}

TextureCombiners* GfxDeviceClient::CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                                          const ShaderPropertySheet* sheet)
{
    return reinterpret_cast<TextureCombiners*>(resources->CreateTextureCombiners(count, combiners, sheet));
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    ClientTextureCombiners* record = reinterpret_cast<ClientTextureCombiners*>(combiners);
    // The handle is one of this client's records, so it goes back to the resources that made it;
    // the caller's pointer is cleared to keep it from being used again.
    resources->DeleteTextureCombiners(record);
    combiners = nullptr;
}

// Resolves each stage's texture and constant colour from the sheet, updates the tex-gen masks and
// passes the result on for sending. A null record does nothing at all, so the previous combiners
// stay set.
void GfxDeviceClient::SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet)
{
    ClientTextureCombiners* record = reinterpret_cast<ClientTextureCombiners*>(combiners);
    if (record == nullptr)
        return;
    const int32_t units = std::min(record->unitCount, 8);
    TextureBinding bindings[8];
    float colors[8][4] = {};
    for (int32_t unit = 0; unit < units; ++unit)
    {
        // Without a sheet the bindings keep their default values and the colours stay zero.
        if (sheet != nullptr)
            sheet->ResolveStage(record->units[unit], bindings[unit], colors[unit]);
        // Bits 4 to 7 of the flags hold the tex-gen mode: flags of 0x35 give mode 3.
        UpdateTexGenMasks(unit, static_cast<int32_t>((bindings[unit].flags >> 4) & 15));
    }
    // Units beyond those in use are cleared, so masks left by an earlier, larger set of combiners
    // do not ask for positions or normals that are no longer needed.
    for (int32_t unit = units; unit < 32; ++unit)
        UpdateTexGenMasks(unit, 0);
    SendTextureCombiners(record, bindings, &colors[0][0], sheet);
}

// Takes bindings and colours that are already resolved. No sheet is passed on, so no patches are
// recorded: inside a display list the values stay as they are now.
void GfxDeviceClient::SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                                     const float* unitColors)
{
    SendTextureCombiners(reinterpret_cast<ClientTextureCombiners*>(combiners), textures, unitColors, nullptr);
}

// Sends the combiners with one binding record and one colour for each unit. When a display list is
// recorded with a sheet, it also notes which textures, matrices and colours a replay has to look
// up again.
void GfxDeviceClient::SendTextureCombiners(ClientTextureCombiners* record, const TextureBinding* textures,
                                           const float* unitColors, const CombinerSheetView* sheet)
{
    if (record == nullptr)
        return;
    if (!recording)
    {
        // A record without real combiners sets nothing in the direct case.
        if (record->realCombiners != nullptr)
            realDevice->SetTextureCombinersThreadable(record->realCombiners, textures, unitColors);
        return;
    }
    const int32_t units = std::max(record->unitCount, 0);
    std::vector<TextureBindRecord> bindingRecords(static_cast<size_t>(units));
    for (int32_t unit = 0; unit < units; ++unit)
        bindingRecords[static_cast<size_t>(unit)] =
            RecordFromBinding(textures[unit], record->units[unit].textureProperty);
    const uint32_t bindingBytes = static_cast<uint32_t>(units) * sizeof(TextureBindRecord);
    // Three values in this order: the record's address, the binding records, and the colours at 16
    // bytes a unit. The offset arithmetic below depends on the colours being last and the records
    // directly before them.
    Send(GfxCmd_SetTextureCombiners, {Payload().Pointer(record).Value(),
                                      {bindingRecords.data(), bindingBytes},
                                      {unitColors, static_cast<uint32_t>(units * 16)}});
    if (displayListDepth <= 0 || sheet == nullptr || units == 0)
        return;
    // The binding records (a multiple of 8 bytes, 8-aligned) are followed at once by the colours.
    const uint64_t colorsStart = RecordingPosition() - static_cast<uint64_t>(units) * 16;
    // Counting back from the end of the command: with two units the colours take the last 32
    // bytes, and the records end where the colours start.
    const uint64_t recordsStart = colorsStart - bindingBytes;
    for (int32_t unit = 0; unit < units && unit < 8; ++unit)
    {
        const ShaderCombinerDesc& stage = record->units[unit];
        CombinerStageSources sources;
        // Asks the sheet where each value came from, as opposed to ResolveStage, which gives the
        // values themselves.
        sheet->ResolveStageSources(stage, sources);
        // The stage's constant colour: the whole named colour, or each named component.
        const uint64_t colorOffset = colorsStart + 16 * static_cast<uint64_t>(unit);
        if (stage.colorProperty != -1)
            AddDisplayListPatch(currentContext->patches.vectors, stage.colorProperty, sources.colorSource,
                                sources.colorValue, colorOffset);
        else
            for (int32_t i = 0; i < 4; ++i)
                AddDisplayListPatch(currentContext->patches.floats, stage.constantProperties[i],
                                    sources.componentSources[i], sources.componentValues[i],
                                    colorOffset + 4 * static_cast<uint64_t>(i));
        // An absent texture would be the default one for good: such a recording is not kept.
        if (sources.textureSource == kDisplayListSourceDefault)
        {
            MarkRecordingUnusable();
            continue;
        }
        // Describes how to refresh one binding record in place: the names to look up, the slot,
        // and the record's position in the stream.
        DisplayListBindingPatch patch;
        patch.textureName = record->units[unit].textureProperty;
        patch.matrixName = sources.matrixName;
        patch.slot = sources.slot;
        patch.dimension = kCombinerAnyDimension;
        patch.offset = recordsStart + static_cast<uint64_t>(unit) * sizeof(TextureBindRecord);
        // A texture from a global or built-in source can change between replays without the sheet
        // changing, so it is looked up again. One that came from the sheet stays as recorded.
        if (sources.textureSource == kDisplayListSourceGlobal || sources.textureSource == kDisplayListSourceBuiltin)
            patch.flags |= kDisplayListRefreshBinding;
        // A matrix from the default source is refreshed too, while a texture from there has
        // already spoiled the recording above. A stage without a matrix name needs no matrix
        // refresh.
        if (sources.matrixName != -1 &&
            (sources.matrixSource == kDisplayListSourceGlobal || sources.matrixSource == kDisplayListSourceBuiltin ||
             sources.matrixSource == kDisplayListSourceDefault))
            patch.flags |= kDisplayListRefreshMatrix;
        // With no flag set there is nothing to refresh, and no patch is stored.
        if (patch.flags != 0)
            currentContext->patches.bindings.PushBack(patch);
    }
}

void GfxDeviceClient::SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture,
                                 int32_t dimension, float mipBias)
{
    if (!recording)
        return realDevice->SetTexture(stage, unit, sampler, texture, dimension, mipBias);
    // The padding after the three integers puts the 8-byte texture id at byte 16; the dimension
    // and the mip bias follow at 24 and 28, for 32 bytes in all.
    Send(GfxCmd_SetTexture, {Payload()
                                 .Put(stage)
                                 .Put(unit)
                                 .Put(sampler)
                                 .Pad(4)
                                 .Put(uint64_t{texture.value})
                                 .Put(dimension)
                                 .Put(mipBias)
                                 .Value()});
}

void GfxDeviceClient::SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap,
                                       int32_t anisotropy, bool hasMips)
{
    if (!recording)
        return realDevice->SetTextureParams(texture, dimension, filter, wrap, anisotropy, hasMips);
    Send(GfxCmd_SetTextureParams, {Payload()
                                       .Put(uint64_t{texture.value})
                                       .Put(dimension)
                                       .Put(filter)
                                       .Put(wrap)
                                       .Put(anisotropy)
                                       .Put(uint8_t(hasMips))
                                       .Pad(7)
                                       .Value()});
}

void GfxDeviceClient::SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                                          const float matrix[16])
{
    // The masks are kept on this side in both modes, because the TexGenNeeds... queries are
    // answered from them and not by the device.
    UpdateTexGenMasks(unit, texGen);
    if (!recording)
        return realDevice->SetTextureTransform(unit, dimension, texGen, identity, matrix);
    Send(GfxCmd_SetTextureTransform,
         {Payload().Put(unit).Put(dimension).Put(texGen).Put(uint8_t(identity)).Pad(3).Raw(matrix, 64).Value()});
}

void GfxDeviceClient::SetTextureName(GpuTextureId texture, const char* name)
{
    if (!recording)
        return realDevice->SetTextureName(texture, name);
    // A name has no fixed length, so it is written by the stream's own method and not as a list of
    // values. Without a writer it is dropped.
    if (currentWriter != nullptr)
        currentWriter->WriteSetTextureName(texture.value, name);
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlockView& block)
{
    if (!recording)
        return realDevice->SetMaterialProperties(block);
    // Negative counts are taken as 0, so the byte sizes computed below cannot turn into huge
    // unsigned numbers.
    const int32_t count = std::max(block.propertyCount, 0);
    const int32_t values = std::max(block.valueCount, 0);
    // The header gives both counts first, so the reader knows how long the two arrays behind it
    // are.
    Send(GfxCmd_SetMaterialProperties,
         {Payload().Put(count).Put(values).Value(),
          {block.properties, static_cast<uint32_t>(count * sizeof(MaterialPropertyRecord))},
          {block.values, static_cast<uint32_t>(values * sizeof(float))}});
}

void GfxDeviceClient::UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image)
{
    // Uploads carry their pixels in the command, so a list holding one is played once and not
    // kept. Outside a recording this does nothing. The other upload methods begin the same way.
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->UploadTexture2D(texture, dimension, image);
    // A negative size is taken as 0; the same value goes into the header and sets the length of
    // the pixel data, so the two agree.
    const int32_t size = std::max(image.dataSizeBytes, 0);
    Send(GfxCmd_UploadTexture2D, {Payload()
                                      .Put(uint64_t{texture.value})
                                      .Put(dimension)
                                      .Put(size)
                                      .Put(image.width)
                                      .Put(image.height)
                                      .Put(image.depth)
                                      .Put(image.format)
                                      .Put(image.mipCount)
                                      .Put(image.uploadFlags)
                                      .Put(image.colorSpace)
                                      .Put(image.skipMipCount)
                                      .Value(),
                                  {image.data, static_cast<uint32_t>(size)}});
}

void GfxDeviceClient::UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes,
                                             int32_t mip, const GfxRectInt& rect, int32_t format,
                                             int32_t colorSpace)
{
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->UploadTextureSubData2D(texture, data, sizeBytes, mip, rect, format, colorSpace);
    const int32_t size = std::max(sizeBytes, 0);
    Send(GfxCmd_UploadTextureSubData2D,
         {Payload().Put(uint64_t{texture.value}).Put(size).Put(mip).Put(rect).Put(format).Put(colorSpace).Value(),
          {data, static_cast<uint32_t>(size)}});
}

void GfxDeviceClient::UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image)
{
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->UploadTextureCube(texture, image);
    // Shares its record layout with the 3D upload; only the id and the last value differ.
    SendVolumeUpload(GfxCmd_UploadTextureCube, texture, image, image.colorSpace);
}

void GfxDeviceClient::UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image)
{
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->UploadTexture3D(texture, image);
    SendVolumeUpload(GfxCmd_UploadTexture3D, texture, image, image.depth);
}

// Builds the record common to cube and 3D uploads. lastValue fills the one field whose meaning
// depends on the command, and the padding rounds the record up before the pixel data follows.
void GfxDeviceClient::SendVolumeUpload(int32_t id, GpuTextureId texture, const GfxTextureUpload& image,
                                       int32_t lastValue)
{
    // Cube maps end their record with the colour space, 3D textures with the depth.
    const int32_t size = std::max(image.dataSizeBytes, 0);
    Send(id, {Payload()
                  .Put(uint64_t{texture.value})
                  .Put(size)
                  .Put(image.width)
                  .Put(image.height)
                  .Put(image.format)
                  .Put(image.mipCount)
                  .Put(image.uploadFlags)
                  .Put(lastValue)
                  .Pad(4)
                  .Value(),
              {image.data, static_cast<uint32_t>(size)}});
}

void GfxDeviceClient::DeleteTexture(GpuTextureId texture)
{
    if (!recording)
        return realDevice->DeleteTexture(texture);
    Send(GfxCmd_DeleteTexture, {ValueOf(uint64_t{texture.value})});
}

void GfxDeviceClient::ReservedQuery(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& outFirst,
                                    int32_t& outSecond)
{
    if (!recording)
        return realDevice->ReservedQuery(a, b, c, d, outFirst, outSecond);
    // The worker writes its answer through this array's address, so the command has to be one that
    // Send waits for. If nothing is written, the caller gets 1 and 1.
    int32_t reply[2] = {1, 1};
    Send(GfxCmd_ReservedQuery,
         {Payload().Put(int64_t{a}).Put(b).Put(c).Put(d).Pad(12).Pointer(reply).Value()});
    outFirst = reply[0];
    outSecond = reply[1];
}

void GfxDeviceClient::ReservedUpload(int32_t a, int32_t b, int32_t c, int32_t d, const uint8_t* bytes,
                                     int32_t length, int32_t e)
{
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->ReservedUpload(a, b, c, d, bytes, length, e);
    // A null pointer or a negative length sends an empty block, with a size of 0 in the header to
    // match.
    const int32_t size = bytes != nullptr ? std::max(length, 0) : 0;
    Send(GfxCmd_ReservedUpload,
         {Payload().Put(int64_t{a}).Put(b).Put(c).Put(d).Put(size).Put(e).Pad(4).Value(),
          {bytes, static_cast<uint32_t>(size)}});
}

uint64_t GfxDeviceClient::WrapNativeTexture(uint64_t nativeObject)
{
    // Runs on the real device from this thread, with the worker kept away from the context,
    // because the caller needs the result on return. AcquireContext counts its calls, so this also
    // works when the context is already held. The native texture and device methods below follow
    // the same steps.
    AcquireContext();
    const uint64_t wrapped = realDevice->WrapNativeTexture(nativeObject);
    ReleaseContext();
    return wrapped;
}

void GfxDeviceClient::RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue)
{
    AcquireContext();
    realDevice->RegisterNativeTexture(id, nativeValue);
    ReleaseContext();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    AcquireContext();
    void* native = realDevice->GetNativeGfxDevice();
    ReleaseContext();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(GpuTextureId id)
{
    AcquireContext();
    void* native = realDevice->GetNativeTexturePointer(id);
    ReleaseContext();
    return native;
}

// [SECTION] PROGRAMS

GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // Always the main stream, also while a list is recorded: the program is needed at once.
    if (stream == nullptr || contextDepth != 0)
        return realDevice->CreateGpuProgram(source, output);
    // Filled by the worker before Send returns; it stays null if no program was made.
    GpuProgram* reply = nullptr;
    // Only addresses travel: the source text, the output record and the reply all belong to this
    // call or its caller. The command must therefore be one that Send waits for.
    Send(GfxCmd_CreateGpuProgram, {Payload().Pointer(source.c_str()).Pointer(&output).Pointer(&reply).Value()});
    return reply;
}

GpuProgram* GfxDeviceClient::PatchProgramForFog(GpuProgramVariantSet& set, int32_t variantFogMode)
{
    if (stream == nullptr || contextDepth != 0)
        return realDevice->PatchProgramForFog(set, variantFogMode);
    // The new variant is placed into the set itself, and the line below reads it from there. That
    // makes the wait in Send necessary, and variantFogMode must be a valid index into the set's
    // programs.
    Send(GfxCmd_CreateProgramVariant, {Payload().Pointer(&set).Put(variantFogMode).Pad(4).Value()});
    return set.programs[variantFogMode];
}

// Binds one program for each stage together with its parameter block. Changed built-in values go
// first, then the command with all blocks. Inside a display list, the patches gathered for each
// stage are then moved to where its block ended up in the stream. The channels argument takes part
// only in the direct call.
void GfxDeviceClient::SetShadersThreadable(const void* const channels[kShaderStageCount],
                                           GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParamSet* const params[kShaderStageCount],
                                           const uint8_t* const paramsBuffer[kShaderStageCount])
{
    // Updated in both modes, since IsShaderActive and the tex-gen queries read it on this side.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        stageActive[stage] = programs[stage] != nullptr;
    // A GLSL program serves the vertex and the fragment stage at once.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        if (programs[stage] != nullptr && programs[stage]->GetKind() == kGpuProgramKindGLSL)
            stageActive[1] = stageActive[kShaderStageFragment] = true;
    // Must come before the programs are set, so that the device's built-in block is up to date
    // when it applies them.
    SendChangedBuiltinValues();
    if (!recording)
        return realDevice->SetShadersThreadable(channels, programs, params, paramsBuffer);
    Payload header;
    int32_t sizes[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        header.Pointer(programs[stage]);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        header.Pointer(params[stage]);
        // A block is sent only if the stage has both a parameter set and a buffer. Otherwise its
        // size stays 0, and that tells the reader that no bytes follow for the stage.
        if (params[stage] != nullptr && paramsBuffer[stage] != nullptr)
            sizes[stage] = std::max(params[stage]->GetValueBytes(), 0);
    }
    for (int32_t size : sizes)
        header.Put(size);
    // The header holds six programs, six parameter sets and six sizes: 48 + 48 + 24 = 120 bytes
    // with 8-byte pointers. The blocks follow in stage order.
    Send(GfxCmd_SetShaders, {header.Value(),
                             {paramsBuffer[0], static_cast<uint32_t>(sizes[0])},
                             {paramsBuffer[1], static_cast<uint32_t>(sizes[1])},
                             {paramsBuffer[2], static_cast<uint32_t>(sizes[2])},
                             {paramsBuffer[3], static_cast<uint32_t>(sizes[3])},
                             {paramsBuffer[4], static_cast<uint32_t>(sizes[4])},
                             {paramsBuffer[5], static_cast<uint32_t>(sizes[5])}});
    if (displayListDepth <= 0)
        return;
    DisplayListContext& context = *currentContext;
    // Tells that this list sets shaders itself, so its own flags count and not the ones copied in
    // by BeginRecording.
    context.hasStageFlags = true;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        context.stageFlags[stage] = stageActive[stage] ? 1 : 0;
    // The blocks lie back to back at the end of the command; each stage's patches move by its block's place.
    uint64_t blockStart = RecordingPosition();
    // Steps back over all blocks to the start of the first. With sizes 64, 0, 32, 0, 0, 0 and 1000
    // bytes written, blockStart is 904; the patches of stage 0 move by 904 and those of stage 2 by
    // 968.
    for (int32_t size : sizes)
        blockStart -= static_cast<uint64_t>(size);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (sizes[stage] > 0)
            context.patches.AppendMoved(paramPatches[stage], static_cast<int64_t>(blockStart));
        // Cleared even for a stage that sent no block, so its patches cannot turn up in the next
        // SetShadersThreadable call.
        paramPatches[stage].Clear();
        blockStart += static_cast<uint64_t>(sizes[stage]);
    }
}

bool GfxDeviceClient::IsShaderActive(int32_t stage) const
{
    // A stage out of range counts as not active.
    return stage >= 0 && stage < kShaderStageCount && stageActive[stage];
}

void GfxDeviceClient::DestroySubProgram(GpuProgramVariantSet* subProgram)
{
    if (subProgram == nullptr)
        return;
    // At once, holding the context: the record and the programs' bookkeeping are gone when this returns, also
    // when the caller is tearing the engine down.
    AcquireContext();
    realDevice->DestroySubProgram(subProgram);
    ReleaseContext();
}

void GfxDeviceClient::RegisterConstantBuffer(int32_t identifier, int32_t sizeBytes)
{
    // Needs no reply, so it is an ordinary command with two separate 4-byte values.
    if (!recording)
        return realDevice->RegisterConstantBuffer(identifier, sizeBytes);
    Send(GfxCmd_SetConstantBufferInfo, {ValueOf(identifier), ValueOf(sizeBytes)});
}

bool GfxDeviceClient::TexGenNeedsPosition(int32_t unit) const
{
    // With a vertex program active, fixed-function texture generation is not in use, so no unit
    // needs anything from it. The mask itself is kept and counts again once the program is
    // unbound.
    if (stageActive[1] || unit < 0 || unit > 31)
        return false;
    return (texGenPositionUnits & (1u << unit)) != 0;
}

bool GfxDeviceClient::TexGenNeedsNormal(int32_t unit) const
{
    if (stageActive[1] || unit < 0 || unit > 31)
        return false;
    return (texGenNormalUnits & (1u << unit)) != 0;
}

bool GfxDeviceClient::AnyTexGenNeedsPosition() const
{
    // Answers for all 32 units at once, under the same vertex program rule as the query for a
    // single unit.
    return !stageActive[1] && texGenPositionUnits != 0;
}

bool GfxDeviceClient::AnyTexGenNeedsNormal() const
{
    return !stageActive[1] && texGenNormalUnits != 0;
}

// Compares the built-in block with the copy of what was sent, row by row, and passes on only the
// rows that differ. It has to run before anything that draws with those values, which is why the
// shader, draw and immediate-mode paths call it.
void GfxDeviceClient::SendChangedBuiltinValues()
{
    const float* now = reinterpret_cast<const float*>(&builtinParams);
    float* sent = reinterpret_cast<float*>(sentBuiltins.get());
    std::vector<BuiltinRow> rows;
    for (uint32_t row = 0; row < kBuiltinRows; ++row)
    {
        // Compares bytes and not numbers, so 0.0 and -0.0 count as different, and a NaN that has
        // not changed is not sent again.
        if (std::memcmp(now + row * 4, sent + row * 4, 16) == 0)
            continue;
        BuiltinRow changed{row, {}};
        std::memcpy(changed.values, now + row * 4, 16);
        // The copy is updated at once, so a second call without new writes finds nothing to send.
        std::memcpy(sent + row * 4, now + row * 4, 16);
        rows.push_back(changed);
    }
    if (rows.empty())
        return;
    if (!recording)
    {
        // In the direct case the changed rows are copied into the device's own block; rows that
        // did not change are left alone there.
        float* real = reinterpret_cast<float*>(&realDevice->GetBuiltinParamValues());
        for (const BuiltinRow& row : rows)
            std::memcpy(real + row.row * 4, row.values, 16);
        return;
    }
    // The count goes first, then 20 bytes a row: three changed rows make 60 bytes.
    const int32_t count = static_cast<int32_t>(rows.size());
    Send(GfxCmd_SetBuiltinValues,
         {ValueOf(count), {rows.data(), static_cast<uint32_t>(rows.size() * sizeof(BuiltinRow))}});
}

// [SECTION] BUFFERS, SKINNING AND BATCHING

VBO* GfxDeviceClient::CreateVBO()
{
    // The caller gets the wrapper to use and must return it through DeleteVBO, which also takes it
    // off the list of owned buffers.
    ThreadedVBO* vbo = new ThreadedVBO(*this);
    AddOwnedVBO(*vbo);
    return vbo;
}

void GfxDeviceClient::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Taken off the list before the delete, so the list does not hold a pointer to a freed buffer.
    RemoveOwnedVBO(*vbo);
    delete vbo;
}

DynamicVBO* GfxDeviceClient::GetDynamicVBO()
{
    // While the main thread holds the context the worker waits, so chunks drawn then (the shell's blit over the
    // screen before its present) go to the real device at once instead of being played after the present.
    if (dynamicVBO != nullptr && recording)
        return dynamicVBO.get();
    return realDevice->GetDynamicVBO();
}

void GfxDeviceClient::BeginSkinning(int32_t maxSkinCount)
{
    // Skinning and dynamic batching test threaded and not recording, so the begin, add and end
    // calls of one batch take the same path and cannot be split between the stream and the device.
    if (!threaded)
        return realDevice->BeginSkinning(maxSkinCount);
    // The worker runs the jobs against the real buffers it maps.
    Send(GfxCmd_BeginSkinning, {ValueOf(maxSkinCount)});
}

// Three cases: without threading the real device skins into the real buffer; with outVertices set
// the base class does the work on this thread, since the caller wants the vertices in its own
// memory; otherwise the job goes to the worker.
bool GfxDeviceClient::SkinMesh(const SkinMeshInfo& skin, VBO* destination)
{
    if (!threaded || skin.outVertices != nullptr)
    {
        if (!threaded)
            return realDevice->SkinMesh(skin, RealBufferOf(destination));
        return GfxDevice::SkinMesh(skin, destination);
    }
    VBO** holder = HolderOf(destination);
    // The struct travels as plain bytes, so anything it points to has to live until the worker has
    // run the job. The destination is given by its holder cell, because the real buffer may not
    // exist yet.
    Send(GfxCmd_SkinMesh, {{&skin, sizeof(SkinMeshInfo)}, Payload().Pointer(holder).Value()});
    // Means that the job was handed over, not that it has finished.
    return true;
}

void GfxDeviceClient::EndSkinning()
{
    if (!threaded)
        return realDevice->EndSkinning();
    Send(GfxCmd_EndSkinning, {});
}

void GfxDeviceClient::DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology)
{
    if (!threaded)
        return realDevice->DynamicBatchBegin(channels, topology);
    Payload p;
    // The 40 bytes of bindings, then the topology at byte 40.
    PutBindings(p, channels).Put(topology);
    Send(GfxCmd_DynamicBatchBegin, {p.Value()});
}

bool GfxDeviceClient::DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                          uint32_t byteOffset, uint32_t indexCount)
{
    if (!threaded)
        return realDevice->DynamicBatchAddMesh(firstVertex, vertexCount, indices, byteOffset, indexCount);
    // The indices travel by address only, so they must stay in place until the worker has added
    // the mesh.
    Send(GfxCmd_DynamicBatchAddMesh,
         {Payload().Put(firstVertex).Put(vertexCount).Pointer(indices).Pad(8).Put(byteOffset).Put(indexCount).Value()});
    // The worker's own result does not come back, so in threaded mode the caller sees success in
    // every case. The transformed forms below do the same.
    return true;
}

void GfxDeviceClient::DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType)
{
    if (!threaded)
        return realDevice->DynamicBatchEnd(*RealBufferOf(&vbo), matrix, transformType);
    // 8 bytes for the holder, 64 for the matrix, 4 for the type and 4 of padding, 80 in all.
    Send(GfxCmd_DynamicBatchEnd,
         {Payload().Pointer(HolderOf(&vbo)).Raw(matrix.m_Data, 64).Put(transformType).Pad(4).Value()});
}

bool GfxDeviceClient::DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask,
                                                   uint32_t vertexCount, uint32_t indexCount, int32_t topology)
{
    if (!threaded)
        return realDevice->DynamicBatchBeginTransformed(channels, channelMask, vertexCount, indexCount, topology);
    Payload p;
    // The two counts are widened to 8 bytes each, and the padding after the mask brings them to
    // bytes 48 and 56.
    PutBindings(p, channels)
        .Put(channelMask)
        .Pad(4)
        .Put(uint64_t{vertexCount})
        .Put(uint64_t{indexCount})
        .Put(topology)
        .Pad(4);
    Send(GfxCmd_DynamicBatchBeginTransformed, {p.Value()});
    return true;
}

bool GfxDeviceClient::DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                                     uint32_t firstVertex, uint32_t vertexCount,
                                                     const uint16_t* indices, uint32_t byteOffset,
                                                     uint32_t indexCount)
{
    if (!threaded)
        return realDevice->DynamicBatchAddTransformedMesh(matrix, vertices, firstVertex, vertexCount, indices,
                                                          byteOffset, indexCount);
    constexpr uint32_t kSourceBytes = 88;
    // The struct is padded up to a fixed 88 bytes, so the fields behind it keep their place if it
    // is smaller; it may not be larger.
    static_assert(sizeof(BatchVertexSource) <= kSourceBytes);
    Payload p;
    p.Raw(matrix.m_Data, 64).Raw(&vertices, sizeof(BatchVertexSource)).Pad(kSourceBytes - sizeof(BatchVertexSource));
    p.Put(firstVertex).Put(vertexCount).Pointer(indices).Pad(8).Put(byteOffset).Put(indexCount);
    Send(GfxCmd_DynamicBatchAddTransformedMesh, {p.Value()});
    return true;
}

void GfxDeviceClient::DynamicBatchEndTransformed(int32_t transformType)
{
    if (!threaded)
        return realDevice->DynamicBatchEndTransformed(transformType);
    Send(GfxCmd_DynamicBatchEndTransformed, {ValueOf(transformType)});
}

bool GfxDeviceClient::DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices,
                                                       uint32_t vertexCount, const uint16_t* indices,
                                                       uint32_t indexCount, uint32_t color)
{
    if (!threaded)
        return realDevice->DynamicBatchAddTransformedSprite(matrix, spriteVertices, vertexCount, indices, indexCount,
                                                            color);
    Payload p;
    // Both the vertices and the indices go by address and must outlive the command. The padding
    // after the vertex count puts the second pointer at byte 80.
    p.Raw(matrix.m_Data, 64).Pointer(spriteVertices).Put(vertexCount).Pad(4).Pointer(indices).Put(indexCount).Put(color);
    Send(GfxCmd_DynamicBatchAddTransformedSprite, {p.Value()});
    return true;
}

void GfxDeviceClient::AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    if (!recording)
        return realDevice->AddBatchStats(primitives, vertices, drawCalls);
    Send(GfxCmd_AddBatchStats, {Payload().Put(primitives).Put(vertices).Put(drawCalls).Value()});
}

GPUSkinningInfo* GfxDeviceClient::CreateGPUSkinningInfo()
{
    return resources->CreateGPUSkinningInfo();
}

void GfxDeviceClient::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    resources->DeleteGPUSkinningInfo(static_cast<ClientGPUSkinningInfo*>(info));
}

void GfxDeviceClient::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info == nullptr)
        return;
    VBO* destination = info->GetDestVBO();
    // Hands over both the holder cell and the buffer known at this moment. The latter can still be
    // null if the worker has not created the buffer yet.
    resources->SkinOnGPU(static_cast<ClientGPUSkinningInfo*>(info), HolderOf(destination),
                         RealBufferOf(destination), lastThisFrame);
}

void GfxDeviceClient::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                                           bool dirty)
{
    resources->UpdateSkinSourceData(static_cast<ClientGPUSkinningInfo*>(info), vertices, influences, dirty);
}

void GfxDeviceClient::UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses)
{
    resources->UpdateSkinBonePoses(static_cast<ClientGPUSkinningInfo*>(info), boneCount, poses);
}

// [SECTION] RENDER SURFACES

RenderSurfaceBase* GfxDeviceClient::CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t samples, int32_t dimension, int32_t depthFormat,
                                                             uint32_t createFlags)
{
    ClientRenderSurface* record =
        resources->CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, createFlags);
    // Entered in ownRecords, so that RecordOf recognises the pointer when it is passed back as a
    // render target. A null result from the resources is passed on unlisted.
    if (record != nullptr)
        ownRecords.insert(record);
    return record;
}

RenderSurfaceBase* GfxDeviceClient::CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                             int32_t samples, int32_t dimension, int32_t format,
                                                             uint32_t createFlags)
{
    ClientRenderSurface* record =
        resources->CreateRenderColorSurface(texture, width, height, samples, dimension, format, createFlags);
    if (record != nullptr)
        ownRecords.insert(record);
    return record;
}

// Destroys a surface made by this client and clears the caller's pointer. Null, the back buffer
// records and surfaces belonging to the shell are left alone, and the pointer keeps its value
// then.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    ClientRenderSurface* record = RecordOf(surface);
    if (record == nullptr || record == backColorRecord || record == backDepthRecord || ownRecords.count(surface) == 0)
        return;
    ownRecords.erase(surface);
    // A destroyed record must not stay bound here, since the size queries and MarkBound read
    // through these pointers.
    for (ClientRenderSurface*& bound : boundColorRecords)
        if (bound == record)
            bound = nullptr;
    if (boundDepthRecord == record)
        boundDepthRecord = nullptr;
    resources->DestroyRenderSurface(record);
    surface = nullptr;
}

void GfxDeviceClient::RefreshBackBufferRecords()
{
    // Without a real device, or before the records exist, there is nothing to follow.
    if (realDevice == nullptr || backColorRecord == nullptr)
        return;
    // The shell hands its surfaces to the real device on the main thread, holding the context.
    for (ClientRenderSurface* record : {backColorRecord, backDepthRecord})
    {
        RenderSurfaceBase* real = record == backColorRecord ? realDevice->GetBackBufferColorSurface()
                                                            : realDevice->GetBackBufferDepthSurface();
        FollowRealSurface(*record, real);
    }
}

// Makes a record mirror the real surface behind it: the pointer, the size, the samples, the
// texture and the kind.
void GfxDeviceClient::FollowRealSurface(ClientRenderSurface& record, RenderSurfaceBase* real)
{
    // The worker reads the record's surface: it is written only when it changes, which the shell does holding
    // the context, so never beside the worker's reads.
    if (record.realSurface != real)
        record.realSurface = real;
    // With no surface behind it, the record keeps its last known size and texture.
    if (real == nullptr)
        return;
    // Tested before writing, so a record that already matches is not touched while the worker may
    // be reading it.
    if (record.width != real->width || record.height != real->height || record.samples != real->samples ||
        record.textureID.value != real->textureID.value || record.colorSurface != real->colorSurface)
    {
        record.width = real->width;
        record.height = real->height;
        record.samples = real->samples;
        record.textureID = real->textureID;
        record.colorSurface = real->colorSurface;
    }
}

// Turns a surface pointer from a caller into a record of this client. The pointer can be a record
// already, the real back buffer, or a surface that the shell made; in the last case a record is
// made the first time and reused afterwards. Null stays null.
ClientRenderSurface* GfxDeviceClient::RecordOf(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    if (ownRecords.count(surface) != 0)
        return static_cast<ClientRenderSurface*>(surface);
    // The real back buffer surfaces may have been replaced since the last call, so the records are
    // brought up to date before the pointers are compared.
    RefreshBackBufferRecords();
    if (surface == backColorRecord->realSurface)
        return backColorRecord;
    if (surface == backDepthRecord->realSurface)
        return backDepthRecord;
    // Indexing the map creates a null entry for a surface not seen before, and the reference lets
    // the new record be stored directly in it.
    ClientRenderSurface*& record = shellRecords[surface];
    if (record == nullptr)
        record = resources->CreateBackBufferSurface(surface, surface->colorSurface != 0);
    // The shell may have made a new surface where an old one was.
    FollowRealSurface(*record, surface);
    return record;
}

// Callers get the record, not the real surface, so the pointer they hold stays the same when the
// shell replaces the surface behind it.
RenderSurfaceBase* GfxDeviceClient::GetBackBufferColorSurface()
{
    RefreshBackBufferRecords();
    return backColorRecord;
}

RenderSurfaceBase* GfxDeviceClient::GetBackBufferDepthSurface()
{
    RefreshBackBufferRecords();
    return backDepthRecord;
}

RenderSurfaceBase* GfxDeviceClient::RealColor(const ClientRenderSurface* record)
{
    // No record, or one without a real surface, means the real back buffer, so the device gets a
    // surface to draw to where one exists. RealDepth follows the same rule for depth.
    if (record == nullptr || record->realSurface == nullptr)
        return realDevice->GetBackBufferColorSurface();
    return record->realSurface;
}

RenderSurfaceBase* GfxDeviceClient::RealDepth(const ClientRenderSurface* record)
{
    if (record == nullptr || record->realSurface == nullptr)
        return realDevice->GetBackBufferDepthSurface();
    return record->realSurface;
}

// Common path for both ways of setting targets. flags is null for SetRenderTargets, and that alone
// decides which device call or command is used.
void GfxDeviceClient::SetTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 int32_t mipLevel, int32_t face, const uint32_t* flags)
{
    RefreshBackBufferRecords();
    // At most four colour targets; a larger count is cut and a negative one becomes 0.
    count = std::clamp(count, 0, 4);
    ClientRenderSurface* depthRecord = RecordOf(depth);
    ClientRenderSurface* first = count > 0 ? RecordOf(colors[0]) : nullptr;
    // A mismatch in size is reported but the targets are set all the same. A first target that is
    // the back buffer is exempt from the test.
    if (first != nullptr && first->backBuffer == 0 && depthRecord != nullptr &&
        (first->width != depthRecord->width || first->height != depthRecord->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // Slots beyond count are set to null, so no target of an earlier call stays bound.
    for (int32_t i = 0; i < 4; ++i)
        boundColorRecords[i] = i < count ? RecordOf(colors[i]) : nullptr;
    boundDepthRecord = depthRecord;
    if (!recording)
    {
        RenderSurfaceBase* realColors[4] = {};
        for (int32_t i = 0; i < count; ++i)
            realColors[i] = RealColor(boundColorRecords[i]);
        RenderSurfaceBase* realDepth = RealDepth(depthRecord);
        if (flags != nullptr)
            return realDevice->SetRenderTarget(count, realColors, realDepth, mipLevel, face, *flags);
        return realDevice->SetRenderTargets(count, realColors, realDepth, mipLevel, face);
    }
    Payload p;
    // All four slots are sent whatever the count, so the record keeps one size: 32 bytes of
    // colours, 8 of depth, 12 of integers and 4 of padding make 56.
    for (ClientRenderSurface* record : boundColorRecords)
        p.Pointer(record);
    p.Pointer(depthRecord).Put(count).Put(mipLevel).Put(face).Pad(4);
    if (flags != nullptr)
        Send(GfxCmd_SetRenderTarget, {p.Value(), ValueOf(*flags)});
    else
        Send(GfxCmd_SetRenderTargets, {p.Value()});
}

void GfxDeviceClient::SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                       int32_t mipLevel, int32_t face)
{
    SetTargets(count, colors, depth, mipLevel, face, nullptr);
}

void GfxDeviceClient::SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                      int32_t mipLevel, int32_t face, uint32_t flags)
{
    SetTargets(count, colors, depth, mipLevel, face, &flags);
}

void GfxDeviceClient::ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    ClientRenderSurface* colorRecord = RecordOf(color);
    ClientRenderSurface* depthRecord = RecordOf(depth);
    // A missing record gives the device a null surface here. SetTargets differs: it puts the back
    // buffer in its place.
    if (!recording)
        return realDevice->ResolveRenderTexture(colorRecord != nullptr ? colorRecord->realSurface : nullptr,
                                                depthRecord != nullptr ? depthRecord->realSurface : nullptr);
    Send(GfxCmd_ResolveRenderTexture, {Payload().Pointer(colorRecord).Value(), Payload().Pointer(depthRecord).Value()});
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    ClientRenderSurface* from = RecordOf(source);
    ClientRenderSurface* to = RecordOf(destination);
    if (!recording)
        return realDevice->ResolveColorSurface(from != nullptr ? from->realSurface : nullptr,
                                               to != nullptr ? to->realSurface : nullptr);
    Send(GfxCmd_ResolveColorSurface, {Payload().Pointer(from).Pointer(to).Value()});
}

void GfxDeviceClient::TouchRenderSurface(RenderSurfaceBase* surface)
{
    ClientRenderSurface* record = RecordOf(surface);
    // The mark is kept on this side, so it changes at once, ahead of the worker's replay of the
    // command.
    if (record != nullptr)
        record->contentMark = kClientSurfaceNone;
    if (!recording)
        return realDevice->TouchRenderSurface(record != nullptr ? record->realSurface : nullptr);
    Send(GfxCmd_TouchRenderSurface, {Payload().Pointer(record).Value()});
}

// Sets the mark on the targets bound at this moment, as this side knows them; no command is sent.
void GfxDeviceClient::MarkBound(int32_t mark, bool colors, bool depth)
{
    if (colors)
        for (ClientRenderSurface* record : boundColorRecords)
            if (record != nullptr)
                record->contentMark = mark;
    if (depth && boundDepthRecord != nullptr)
        boundDepthRecord->contentMark = mark;
}

void GfxDeviceClient::ResetActiveSurfaceMarks()
{
    MarkBound(kClientSurfaceNone, true, true);
}

void GfxDeviceClient::ResetSurfaceMark(RenderSurfaceBase* surface)
{
    if (ClientRenderSurface* record = RecordOf(surface))
        record->contentMark = kClientSurfaceNone;
}

RenderSurfaceBase* GfxDeviceClient::GetActiveColorSurface(int32_t index)
{
    // An index outside 0 to 3 gives null. The result is a record of this client, or null for a
    // slot with nothing bound.
    if (index < 0 || index >= 4)
        return nullptr;
    RefreshBackBufferRecords();
    return boundColorRecords[index];
}

RenderSurfaceBase* GfxDeviceClient::GetActiveDepthSurface()
{
    return boundDepthRecord;
}

bool GfxDeviceClient::IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t format,
                                                   int32_t depthFormat)
{
    // Without a real device only the capabilities' limit is known.
    if (realDevice == nullptr)
        return width <= GetGraphicsCaps().maxRenderBufferSize && height <= GetGraphicsCaps().maxRenderBufferSize;
    return realDevice->IsRenderSurfaceSizeSupported(width, height, format, depthFormat);
}

void GfxDeviceClient::ReservedSurfaceOp(RenderSurfaceBase* surface, int32_t a, int32_t b)
{
    ClientRenderSurface* record = RecordOf(surface);
    if (!recording)
        return realDevice->ReservedSurfaceOp(record != nullptr ? record->realSurface : nullptr, a, b);
    Send(GfxCmd_ReservedSurfaceOp, {Payload().Pointer(record).Put(a).Put(b).Value()});
}

int32_t GfxDeviceClient::GetCurrentTargetWidth() const
{
    // Read from the record, so it is right as soon as the targets are set, before the worker has
    // bound them. With no colour target bound the answer is 0.
    return boundColorRecords[0] != nullptr ? boundColorRecords[0]->width : 0;
}

int32_t GfxDeviceClient::GetCurrentTargetHeight() const
{
    return boundColorRecords[0] != nullptr ? boundColorRecords[0]->height : 0;
}

int32_t GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    // Without a real device: the plain colour format (0), and the half-float one (2) for HDR.
    return realDevice != nullptr ? realDevice->GetDefaultRenderTextureFormat() : 0;
}

int32_t GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    return realDevice != nullptr ? realDevice->GetDefaultHDRRenderTextureFormat() : 2;
}

// [SECTION] FRAMES, FENCES AND THE CONTEXT

int32_t GfxDeviceClient::GetPresentMode()
{
    // A threaded client gives a fixed answer and does not ask the device.
    return threaded ? 1 : realDevice->GetPresentMode();
}

// Opens a frame and, when recording, first waits for the frame presented before it. That keeps
// this thread from running further and further ahead of the worker.
void GfxDeviceClient::BeginFrame()
{
    insideFrame = true;
    if (!recording)
        return realDevice->BeginFrame();
    // At most one presented frame ahead of the worker.
    // An external reader posts no frame signal: nothing to wait for.
    if (presentPending && worker != nullptr)
    {
        // Pairs with the flag that Present sets. It is cleared after the wait, so one present is
        // waited for once.
        worker->WaitForFrame(0);
        presentPending = false;
    }
    Send(GfxCmd_BeginFrame, {});
}

void GfxDeviceClient::EndFrame()
{
    // A second call, or one without BeginFrame, is ignored; HandleInvalidState relies on
    // insideFrame being exact.
    if (!insideFrame)
        return;
    insideFrame = false;
    if (!recording)
        return realDevice->EndFrame();
    Send(GfxCmd_EndFrame, {});
}

// Ends the frame on screen. It takes one of three ways: directly on the device, on this thread
// while holding the context, or as a command that the worker plays later.
void GfxDeviceClient::Present(bool withRegion)
{
    // After a present the back buffer's contents no longer count as known, so both marks are reset
    // before any of the three ways is taken.
    backColorRecord->contentMark = kClientSurfaceNone;
    backDepthRecord->contentMark = kClientSurfaceNone;
    if (!recording)
    {
        if (withRegion)
            return realDevice->PresentFrame();
        return realDevice->PresentToScreen();
    }
    // The present is finished when this branch returns, so presentPending is not set and the next
    // BeginFrame has nothing to wait for.
    if (presentOnCallingThread && worker != nullptr && worker->IsThreaded())
    {
        ++presentCount;
        AcquireContext();
        if (withRegion)
            realDevice->PresentFrame();
        else
            realDevice->PresentToScreen();
        ReleaseContext();
        return;
    }
    // Read before it is set below: the first header byte is 1 only if no earlier present is still
    // waiting for a BeginFrame.
    const bool wasPending = presentPending;
    presentPending = true;
    ++presentCount;
    Payload header;
    header.Put(uint8_t(wasPending ? 0 : 1)).Put(uint8_t(withRegion)).Pad(2).Put(presentCount);
    // With a region, the command carries a second value of 40 zero bytes; without one it is the
    // header alone.
    if (withRegion)
        Send(GfxCmd_PresentFrame, {header.Value(), Payload().Pad(40).Value()});
    else
        Send(GfxCmd_PresentFrame, {header.Value()});
}

void GfxDeviceClient::PresentToScreen()
{
    Present(false);
}

void GfxDeviceClient::PresentFrame()
{
    Present(true);
}

bool GfxDeviceClient::IsValidState()
{
    // With no real device there is no state that could be lost, so the answer is true.
    return realDevice == nullptr || realDevice->IsValidState();
}

// Brings a lost device back. Resources are given up first, an open frame is closed, the real
// device is restored on this thread, and the frame is reopened only if that worked. A false result
// means the device is still lost and the call has to be made again.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    const int32_t realRenderer = realDevice->GetRenderer();
    // For these two renderer values every buffer is marked lost, so its contents must be supplied
    // again.
    if (realRenderer == 8 || realRenderer == 10)
        MarkAllVBOsLost();
    RecreateGpuObjects(kGfxGpuObjectRenderTextures);
    // Remembered because EndFrame clears the flag. The frame must be closed before the device is
    // restored.
    const bool wasInsideFrame = insideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireContext();
    const bool valid = realDevice->HandleInvalidState();
    ReleaseContext();
    if (valid && wasInsideFrame)
        BeginFrame();
    return valid;
}

void GfxDeviceClient::ReservedNotify()
{
    // Tells the real device directly, without a command, and does nothing when there is none.
    if (GfxDevice* real = GetRealGfxDevice())
        real->ReservedNotify();
}

void GfxDeviceClient::FinishRendering()
{
    if (!recording)
        return realDevice->FinishRendering();
    Send(GfxCmd_FinishRendering, {});
}

// Numbers the fences by counting: the value returned is the number of fences sent so far,
// including this one. Without threading work is done at once, and 0 stands for no fence.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!threaded)
        return 0;
    Send(GfxCmd_InsertCPUFence, {});
    return ++cpuFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // The number that the next InsertCPUFence will return, so work can be tagged before its fence
    // is sent.
    return threaded ? cpuFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!threaded)
        return;
    // The signed difference keeps the test right when the counter wraps. With cpuFence at 5, fence
    // 5 gives 0 and is waited for, while fence 6 gives 1 and is refused because it was never
    // inserted. With cpuFence at 1 after a wrap, fence 0xFFFFFFFE gives -3 and still counts as an
    // older one.
    if (static_cast<int32_t>(fence - cpuFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // An external reader's progress is not this side's to watch.
    if (worker != nullptr)
        worker->WaitForCPUFence(fence);
}

// Moves the graphics context from the worker to this thread, so the real device can be called
// directly until the matching ReleaseContext. Without a worker thread there is nothing to move.
// Calls nest, and only the outermost one does the work.
void GfxDeviceClient::AcquireContext()
{
    if (!threaded || worker == nullptr || !worker->IsThreaded())
        return;
    if (contextDepth++ != 0)
        return;
    // The worker must let go before this thread can take the context, so the command comes before
    // the call on the device.
    Send(GfxCmd_ReleaseContext, {});
    realDevice->AcquireContext();
    // From here on this thread counts as the one that owns the real device.
    SetRealGfxDeviceThread();
    // A display list being recorded keeps recording; only the main stream's commands go to the device directly.
    recording = displayListDepth > 0;
    // Null makes the resources act on the device directly, in step with the recording flag.
    resources->SetStream(nullptr);
}

// Undoes one AcquireContext. An extra call without a matching acquire is ignored, so the depth
// does not go below 0.
void GfxDeviceClient::ReleaseContext()
{
    if (!threaded || worker == nullptr || !worker->IsThreaded() || contextDepth <= 0)
        return;
    if (--contextDepth != 0)
        return;
    // This thread gives the context up first; the command that lets the worker take it comes last.
    // In the other order both could try to hold it.
    realDevice->ReleaseContext();
    recording = true;
    resources->SetStream(stream.get());
    Send(GfxCmd_AcquireContext, {});
}

// [SECTION] IMMEDIATE MODE AND READ-BACKS

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!recording)
        return realDevice->ImmediateVertex(x, y, z);
    Send(GfxCmd_ImmediateVertex, {Payload().Put(x).Put(y).Put(z).Value()});
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!recording)
        return realDevice->ImmediateNormal(x, y, z);
    Send(GfxCmd_ImmediateNormal, {Payload().Put(x).Put(y).Put(z).Value()});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!recording)
        return realDevice->ImmediateColor(r, g, b, a);
    Send(GfxCmd_ImmediateColor, {Payload().Put(r).Put(g).Put(b).Put(a).Value()});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!recording)
        return realDevice->ImmediateTexCoordAll(x, y, z);
    Send(GfxCmd_ImmediateTexCoordAll, {Payload().Put(x).Put(y).Put(z).Value()});
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (!recording)
        return realDevice->ImmediateTexCoord(unit, x, y, z);
    Send(GfxCmd_ImmediateTexCoord, {Payload().Put(unit).Put(x).Put(y).Put(z).Value()});
}

void GfxDeviceClient::ImmediateBegin(int32_t primitive)
{
    if (!recording)
        return realDevice->ImmediateBegin(primitive);
    Send(GfxCmd_ImmediateBegin, {ValueOf(primitive)});
}

void GfxDeviceClient::ImmediateEnd()
{
    // Built-in values written since the last draw must reach the device before the vertices are
    // drawn, so they go ahead of the end command.
    SendChangedBuiltinValues();
    if (!recording)
        return realDevice->ImmediateEnd();
    Send(GfxCmd_ImmediateEnd, {});
}

bool GfxDeviceClient::ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA)
{
    if (!recording)
        return realDevice->ReadbackPixels(rect, outRGBA);
    // Stays 0, and so reports failure, unless the worker writes to it. Both this variable and
    // outRGBA are passed by address, which requires a command that Send waits for.
    uint8_t reply = 0;
    Send(GfxCmd_ReadPixels, {Payload().Put(rect).Pointer(outRGBA).Pointer(&reply).Value()});
    return reply != 0;
}

bool GfxDeviceClient::ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width,
                                    int32_t height, int32_t destX, int32_t destY)
{
    if (!recording)
        return realDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    uint8_t reply = 0;
    // The image view, like the reply, is passed by address and read by the worker while this call
    // is still waiting.
    Send(GfxCmd_ReadbackImage, {Payload()
                                    .Pointer(&image)
                                    .Put(left)
                                    .Put(bottom)
                                    .Put(width)
                                    .Put(height)
                                    .Put(destX)
                                    .Put(destY)
                                    .Pointer(&reply)
                                    .Value()});
    return reply != 0;
}

void GfxDeviceClient::GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    // The surface may be a shell surface or a real back buffer, so it is turned into a record
    // before either path uses it.
    ClientRenderSurface* record = RecordOf(surface);
    if (!recording)
        return realDevice->GrabIntoRenderSurface(record != nullptr ? record->realSurface : nullptr, x, y, width,
                                                 height);
    Send(GfxCmd_GrabIntoRenderSurface,
         {Payload().Pointer(record).Pad(8).Put(x).Put(y).Put(width).Put(height).Value()});
}

void GfxDeviceClient::BeforeDrawCall()
{
    // The values the layers above wrote for this draw go first.
    SendChangedBuiltinValues();
}

void GfxDeviceClient::ReservedSetting(uint64_t value)
{
    if (!recording)
        return realDevice->ReservedSetting(value);
    Send(GfxCmd_ReservedSetting, {ValueOf(value)});
}

// [SECTION] STATISTICS

void GfxDeviceClient::ResetFrameStats()
{
    // Statistics are kept on both sides: this record for the caller, and the device's own for what
    // the worker draws. Each of these methods applies the same step to both.
    frameStats.ResetCounters();
    if (!recording)
        return realDevice->ResetFrameStats();
    Send(GfxCmd_ResetFrameStats, {});
}

void GfxDeviceClient::BeginFrameStatsTimer()
{
    // The back buffer records exist only after Start or StartExternal; the timer can begin without
    // them.
    if (backColorRecord != nullptr)
    {
        backColorRecord->contentMark = kClientSurfaceNone;
        backDepthRecord->contentMark = kClientSurfaceNone;
    }
    frameStats.BeginTimer();
    if (!recording)
        return realDevice->BeginFrameStatsTimer();
    Send(GfxCmd_BeginFrameStatsTimer, {});
}

void GfxDeviceClient::EndFrameStatsTimer()
{
    frameStats.EndTimer();
    if (!recording)
        return realDevice->EndFrameStatsTimer();
    Send(GfxCmd_EndFrameStatsTimer, {});
}

void GfxDeviceClient::SaveFrameStats()
{
    // Copies the counters aside so that RestoreFrameStats can put them back, which leaves out
    // whatever was drawn between the two calls. There is one saved set, and a second save
    // overwrites the first.
    savedStats.CopyCounters(frameStats);
    if (!recording)
        return realDevice->SaveFrameStats();
    Send(GfxCmd_SaveFrameStats, {});
}

void GfxDeviceClient::RestoreFrameStats()
{
    frameStats.CopyCounters(savedStats);
    if (!recording)
        return realDevice->RestoreFrameStats();
    Send(GfxCmd_RestoreFrameStats, {});
}

// Brings the caller's counters up to date from whichever side did the drawing.
void GfxDeviceClient::SyncStats()
{
    // Not threaded, or the main thread holds the context while the worker waits for it back: the real device's
    // record is the worker's count of everything sent so far.
    if (!threaded || contextDepth > 0)
    {
        frameStats.CopyCounters(realDevice->GetFrameStats());
        return;
    }
    // Asked from inside the worker's own present: the main thread's record and stream are not the worker's to touch.
    // An external reader keeps its counts to itself.
    if (worker == nullptr || IsRealGfxDeviceThread())
        return;
    // Takes the counts that the worker has handed over so far, then asks for the next ones. The
    // request is not waited on here, so the numbers can trail behind the commands already sent.
    worker->GetFrameStats(frameStats);
    Send(GfxCmd_SyncStats, {});
}

// [SECTION] PLUG-INS, COMPUTE AND THE RESERVED PLACES

void GfxDeviceClient::IssuePluginEvent(int32_t eventID)
{
    if (!recording)
        return realDevice->IssuePluginEvent(eventID);
    Send(GfxCmd_IssuePluginEvent, {ValueOf(eventID)});
}

void GfxDeviceClient::ReservedDataUpload(uint64_t handle, const uint8_t* bytes, int32_t length)
{
    MarkRecordingUnusable();
    if (!recording)
        return realDevice->ReservedDataUpload(handle, bytes, length);
    // Null data or a length of 0 or less sends a size of 0 and an empty block.
    const uint64_t size = bytes != nullptr && length > 0 ? static_cast<uint64_t>(length) : 0;
    Send(GfxCmd_ReservedDataUpload, {ValueOf(handle), ValueOf(size), {bytes, static_cast<uint32_t>(size)}});
}

void GfxDeviceClient::ReservedReadback(uint64_t a, uint64_t b, uint64_t c)
{
    if (!recording)
        return realDevice->ReservedReadback(a, b, c);
    // The worker reads the second and third in swapped places.
    Send(GfxCmd_ReservedReadback, {ValueOf(a), ValueOf(c), ValueOf(b)});
}

void GfxDeviceClient::ReservedCopy(uint64_t a, uint64_t b, uint32_t value)
{
    if (!recording)
        return realDevice->ReservedCopy(a, b, value);
    Send(GfxCmd_ReservedCopy, {ValueOf(a), ValueOf(b), ValueOf(value)});
}

void GfxDeviceClient::ReservedBindA(int32_t index, uint64_t handle)
{
    if (!recording)
        return realDevice->ReservedBindA(index, handle);
    Send(GfxCmd_ReservedBindA, {ValueOf(index), ValueOf(handle)});
}

void GfxDeviceClient::ReservedBindB(int32_t index, uint64_t handle)
{
    if (!recording)
        return realDevice->ReservedBindB(index, handle);
    Send(GfxCmd_ReservedBindB, {ValueOf(index), ValueOf(handle)});
}

void GfxDeviceClient::ReservedUnbind()
{
    if (!recording)
        return realDevice->ReservedUnbind();
    Send(GfxCmd_ReservedUnbind, {});
}

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, int32_t length)
{
    // The handle is the address of a holder kept by the resources, not the device's own program;
    // DestroyComputeProgram casts it back.
    return reinterpret_cast<ComputeProgram*>(resources->CreateComputeProgram(code, length));
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    ClientComputeProgramHolder* holder = reinterpret_cast<ClientComputeProgramHolder*>(program);
    resources->DestroyComputeProgram(holder);
    program = nullptr;
}

// Gives out one handle for each buffer, each being the address of a holder. The count is cut to
// kMaxClientConstantBuffers to fit the local array, and entries of outHandles beyond it are left
// unwritten.
void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, uint64_t* outHandles)
{
    count = std::clamp(count, 0, kMaxClientConstantBuffers);
    ClientConstantBufferHolder* holders[kMaxClientConstantBuffers] = {};
    resources->CreateComputeConstantBuffers(count, sizes, holders);
    for (int32_t i = 0; i < count; ++i)
        outHandles[i] = reinterpret_cast<uintptr_t>(holders[i]);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, const uint64_t* handles)
{
    // Cut to the same limit as on creation; a larger set has to be destroyed in several calls.
    count = std::clamp(count, 0, kMaxClientConstantBuffers);
    ClientConstantBufferHolder* holders[kMaxClientConstantBuffers] = {};
    for (int32_t i = 0; i < count; ++i)
        holders[i] = reinterpret_cast<ClientConstantBufferHolder*>(static_cast<uintptr_t>(handles[i]));
    resources->DestroyComputeConstantBuffers(count, holders);
}

void GfxDeviceClient::ReservedComputeA(uint64_t a, uint64_t b, uint64_t c, int32_t d)
{
    if (!recording)
        return realDevice->ReservedComputeA(a, b, c, d);
    Send(GfxCmd_ReservedComputeA, {ValueOf(a), ValueOf(b), ValueOf(c), ValueOf(d)});
}

void GfxDeviceClient::ReservedComputeB(uint64_t handle)
{
    if (!recording)
        return realDevice->ReservedComputeB(handle);
    Send(GfxCmd_ReservedComputeB, {ValueOf(handle)});
}

void GfxDeviceClient::ReservedComputeE(uint64_t handle, int32_t a, int32_t b, int32_t c)
{
    if (!recording)
    {
        // The handle is a holder's address, as given out by CreateComputeConstantBuffers. The
        // direct call needs the buffer inside it, or 0 for a null handle; the command carries the
        // handle unchanged.
        const auto* holder = reinterpret_cast<const ClientConstantBufferHolder*>(static_cast<uintptr_t>(handle));
        return realDevice->ReservedComputeE(holder != nullptr ? holder->realBuffer : 0, a, b, c);
    }
    Send(GfxCmd_ReservedComputeE, {ValueOf(handle), ValueOf(a), ValueOf(b), ValueOf(c)});
}

void GfxDeviceClient::ReservedComputeF(int32_t a, int32_t b, int32_t c)
{
    if (!recording)
        return realDevice->ReservedComputeF(a, b, c);
    Send(GfxCmd_ReservedComputeF, {ValueOf(a), ValueOf(b), ValueOf(c)});
}

void GfxDeviceClient::ReservedComputeG(int32_t a, int32_t b, int32_t c)
{
    if (!recording)
        return realDevice->ReservedComputeG(a, b, c);
    // Widened through int64_t to keep the sign: -1 travels as eight bytes of 0xFF, not as
    // 0x00000000FFFFFFFF.
    const uint64_t wide = static_cast<uint64_t>(static_cast<int64_t>(b));
    Send(GfxCmd_ReservedComputeG, {ValueOf(a), ValueOf(wide), ValueOf(c)});
}

void GfxDeviceClient::SetStereoEye(int32_t eye)
{
    if (!recording)
        return realDevice->SetStereoEye(eye);
    Send(GfxCmd_SetStereoEye, {ValueOf(eye)});
}

int32_t GfxDeviceClient::ReservedQueryC(int32_t count)
{
    if (!recording)
        return realDevice->ReservedQueryC(count);
    // No reply address is sent, so no answer can come back, and the recorded form returns 0.
    Send(GfxCmd_ReservedQueryC, {ValueOf(count)});
    return 0;
}

std::string GfxDeviceClient::GetGPUSupportError()
{
    // Without a real device there is no one to ask, and an empty text is returned.
    return realDevice != nullptr ? realDevice->GetGPUSupportError() : std::string();
}
