// GfxDeviceWorker: the reading end of the threaded device; see the header for the payload fields it expects.
#include "gfx/threaded/GfxDeviceWorker.h"

#include "core/ColorRGBA.h"
#include "core/CommandStreamBuffer.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/DynamicVBO.h"
#include "core/MemoryLabels.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "gfx/DynamicBatching.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/TextureBindRecord.h"
#include "gfx/threaded/ThreadedDisplayList.h"
#include "gfx/VertexChannelBindings.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace
{
// The id of the command whose replay finished most recently, shared by the whole process rather
// than kept per worker. Relaxed order is enough because it is read for diagnosis and guards no
// other data.
std::atomic<int32_t> gLastCommand{0};
constexpr const char* kWorkerThreadName = "TavixGfxDeviceWorker";

// Reads a T out of payload bytes. The copy through memcpy keeps this valid where the bytes are not
// aligned for T, so T has to be trivially copyable. Null data yields a zero-initialised T, which
// is how an absent value turns into 0 or a null pointer in the handlers. The caller keeps offset
// plus sizeof(T) inside the value.
template <typename T>
T Load(const void* data, size_t offset = 0)
{
    T value{};
    if (data != nullptr)
        std::memcpy(&value, static_cast<const uint8_t*>(data) + offset, sizeof(T));
    return value;
}

// Pointers travel through the stream as plain integers, since both ends share one address space.
// What they point at is not copied, so it has to stay alive until the command that names it has
// been replayed.
template <typename T>
T* LoadPointer(const void* data, size_t offset = 0)
{
    return reinterpret_cast<T*>(Load<uintptr_t>(data, offset));
}

// A struct of the engine filled from a payload record that may be shorter or longer than it.
template <typename T>
T LoadRecord(const void* data, uint32_t sizeBytes)
{
    // The smaller of the two sizes is copied: a short record leaves the tail of value as
    // initialised here, and a long one loses its extra bytes.
    T value{};
    if (data != nullptr)
        std::memcpy(static_cast<void*>(&value), data, std::min<size_t>(sizeof(T), sizeBytes));
    return value;
}

// The stream carries the bindings' first 40 bytes; the wiring flag after them follows from the channels.
VertexChannelBindings ChannelBindingsFrom(const void* data)
{
    // The fixed 40 means that data, unless it is null, must have at least 40 readable bytes.
    // Handlers that pack the bindings after a pointer pass the address 8 bytes in, and their own
    // fields continue at 8 + 40 = 48.
    VertexChannelBindings bindings = LoadRecord<VertexChannelBindings>(data, 40);
    bindings.RecomputeDirectlyWired();
    return bindings;
}

// Goes from the client's record to the device's surface. The field is read at replay time, so a
// command queued right after the creation finds the surface that the creation stored a moment
// before. Null stands for no record or for a record whose surface is not made.
RenderSurfaceBase* RealSurface(const void* record)
{
    const ClientRenderSurface* surface = static_cast<const ClientRenderSurface*>(record);
    return surface != nullptr ? surface->realSurface : nullptr;
}

// The holder is a cell containing a VBO pointer, not the buffer itself. The client can queue
// commands with the cell's address before VBOCreate has been replayed; by the time those commands
// are replayed, the cell has been filled.
VBO* HolderBuffer(const void* holder)
{
    return holder != nullptr ? *static_cast<VBO* const*>(holder) : nullptr;
}

// The layout table decides what counts as a command. A new command needs both a layout there and a
// case in Execute: an id with a layout but no case has its payload read and is then dropped
// silently by the default branch.
bool IsReplayed(int32_t id)
{
    return GetGfxCommandLayout(id) != nullptr;
}

// Commands after whose handler the read space goes back to the writer.
bool ReleasesAfter(int32_t id)
{
    // The release comes after the handler because pixels, arrays and inline blocks may still be
    // read from the stream while it runs. A command that must free its space earlier, such as
    // SkinMesh or ReadPixels, calls ReleaseReads in its own handler instead.
    switch (id)
    {
    case GfxCmd_Clear:
    case GfxCmd_CreateBlendState:
    case GfxCmd_CreateDepthState:
    case GfxCmd_CreateStencilState:
    case GfxCmd_CreateRasterState:
    case GfxCmd_SetTextureParams:
    case GfxCmd_DeleteTexture:
    case GfxCmd_UploadTexture2D:
    case GfxCmd_UploadTextureSubData2D:
    case GfxCmd_UploadTextureCube:
    case GfxCmd_UploadTexture3D:
    case GfxCmd_ReservedUpload:
    case GfxCmd_DynamicBatchAddMesh:
    case GfxCmd_DynamicBatchEnd:
    case GfxCmd_DynamicBatchAddTransformedMesh:
    case GfxCmd_DynamicBatchAddTransformedSprite:
    case GfxCmd_DynamicBatchEndTransformed:
    case GfxCmd_AddBatchStats:
    case GfxCmd_CreateRenderDepthSurface:
    case GfxCmd_CreateRenderColorSurface:
    case GfxCmd_DestroyRenderSurface:
    case GfxCmd_TouchRenderSurface:
    case GfxCmd_SetRenderTargets:
    case GfxCmd_SetRenderTarget:
    case GfxCmd_ResolveRenderTexture:
    case GfxCmd_ResolveColorSurface:
    case GfxCmd_ReservedSurfaceOp:
    case GfxCmd_GrabIntoRenderSurface:
    case GfxCmd_ImmediateVertex:
    case GfxCmd_ImmediateNormal:
    case GfxCmd_ImmediateColor:
    case GfxCmd_ImmediateTexCoordAll:
    case GfxCmd_ImmediateTexCoord:
    case GfxCmd_ImmediateEnd:
    case GfxCmd_CreateComputeConstantBuffers:
    case GfxCmd_DestroyComputeConstantBuffers:
    case GfxCmd_ReservedComputeC:
    case GfxCmd_ReservedComputeD:
    case GfxCmd_ReservedReadback:
    case GfxCmd_PresentFrame:
    case GfxCmd_VBOUpdateVertexData:
    case GfxCmd_VBOUpdateIndexData:
    case GfxCmd_VBODraw:
    case GfxCmd_DynamicVBOReleaseChunk:
    case GfxCmd_DynamicVBODrawChunk:
        return true;
    default:
        return false;
    }
}
}

// The payload of one command. Values up to the arena's size are copied, so that a data block later in the
// payload, which hands the space before it back to the writer, cannot take them away; arrays and inline blocks
// stay in the stream until the handler's release.
struct GfxDeviceWorker::Values final : GfxCommandReadSink
{
    // The number of payload values that can be addressed. A value with a higher index is dropped
    // on arrival and then reads as null, so a command whose lists can grow longer needs this
    // raised.
    static constexpr int32_t kMaxValues = 96;
    // Room for the copied values of one command. It lives inside Values, and so on the stack of
    // ReplayCommand; nested display lists do not add to it, as they are replayed by a loop and not
    // by recursion.
    static constexpr uint32_t kArenaBytes = 4096;

    GfxDeviceWorker& worker;
    int32_t id;
    CommandStreamBuffer& stream;
    // Where the large blocks of the buffer commands go: a mapped vertex stream, or a dynamic-buffer chunk.
    VBO* mappedBuffer = nullptr;
    // Together with mappedBuffer this records what MapStreamUpload mapped while the payload was
    // being read, so that Execute can unmap exactly that. A null mappedBuffer means there is
    // nothing to unmap.
    uint32_t mappedStream = 0;
    DynamicVBO* chunkBuffer = nullptr;
    // Both chunk pointers are filled by TakeDynamicChunk when the vertex block arrives. The index
    // block that follows takes its destination from chunkIndices without asking the dynamic buffer
    // again.
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    // Where each value can be read: in the arena, still in the stream, or in the destination of a
    // large block. Slots the payload did not fill stay null with size 0.
    const void* data[kMaxValues] = {};
    uint32_t sizes[kMaxValues] = {};
    int32_t count = 0;
    int32_t largeBlocks = 0;
    // The 16-byte alignment, together with the rounding in OnValue, lets Matrix, Color and Floats
    // hand out references straight into the copied bytes.
    alignas(16) uint8_t arena[kArenaBytes];
    uint32_t arenaUsed = 0;

    Values(GfxDeviceWorker& worker, int32_t id, CommandStreamBuffer& stream) : worker(worker), id(id), stream(stream)
    {
    }

    // Receives one value as the payload is read. A value of at most 256 bytes that still fits is
    // copied into the arena and stays readable after ReleaseReads. A larger one keeps its stream
    // address and must not be touched once the space has been handed back.
    void OnValue(int32_t valueIndex, const void* value, uint32_t sizeBytes) override
    {
        if (valueIndex >= kMaxValues)
            return;
        // Rounds up to the next multiple of 16: with 20 bytes used, the next value starts at 32,
        // and with 32 used it starts at 32 as well.
        const uint32_t start = (arenaUsed + 15u) & ~15u;
        if (value != nullptr && sizeBytes <= 256 && start + sizeBytes <= kArenaBytes)
        {
            std::memcpy(arena + start, value, sizeBytes);
            value = arena + start;
            arenaUsed = start + sizeBytes;
        }
        data[valueIndex] = value;
        sizes[valueIndex] = sizeBytes;
        // Indexes may arrive with gaps, so count is one past the highest index seen and not the
        // number of calls.
        count = std::max(count, valueIndex + 1);
    }
    // Chooses where a block too large to be handed over in place is gathered. This runs during
    // ReadPayload, before Execute, so the two buffer commands can have their data written directly
    // into device memory instead of through a scratch copy.
    void* GetLargeBlockDestination(int32_t valueIndex, uint32_t sizeBytes) override
    {
        if (id == GfxCmd_VBOUploadVertexStream)
            return worker.MapStreamUpload(*this);
        // Value 1 is the vertex block and triggers the chunk request; the index block relies on
        // that having happened first. Swapping the two in the payload would hand out a null index
        // destination.
        if (id == GfxCmd_DynamicVBOReleaseChunk)
            return valueIndex == 1 ? worker.TakeDynamicChunk(*this) : chunkIndices;
        // The first large block of a command uses scratch[0] and each later one scratch[1], so two
        // blocks can be held side by side. A command with a third would overwrite its second, and
        // needs another scratch vector first.
        std::vector<uint8_t>& bytes = worker.scratch[std::min(largeBlocks++, 1)];
        // The scratch vectors grow and are not shrunk here, so repeated uploads of similar size
        // reuse the memory. The contents last until a later command gathers a large block in the
        // same vector.
        if (bytes.size() < sizeBytes)
            bytes.resize(sizeBytes);
        return bytes.data();
    }
    // Called with the finished block. The address is stored as it is, with no arena copy, because
    // the bytes already sit in scratch or mapped memory and do not depend on the stream's space.
    void OnLargeBlock(int32_t valueIndex, const void* value, uint32_t sizeBytes) override
    {
        if (valueIndex >= kMaxValues)
            return;
        data[valueIndex] = value;
        sizes[valueIndex] = sizeBytes;
        count = std::max(count, valueIndex + 1);
    }

    // Gives null for an index past the table as well as for a value that did not arrive. Get,
    // Pointer, Flag and Byte turn that null into zero, so they can be called for optional values.
    const void* operator[](int32_t index) const { return index < kMaxValues ? data[index] : nullptr; }
    template <typename T>
    T Get(int32_t index, size_t offset = 0) const
    {
        return Load<T>((*this)[index], offset);
    }
    template <typename T>
    T* Pointer(int32_t index, size_t offset = 0) const
    {
        return LoadPointer<T>((*this)[index], offset);
    }
    // Flag reads four bytes and Byte reads one. The choice has to match how the writer packed the
    // field, since a four-byte read of a one-byte flag would also take in its neighbours.
    bool Flag(int32_t index, size_t offset = 0) const { return Get<int32_t>(index, offset) != 0; }
    bool Byte(int32_t index, size_t offset = 0) const { return Get<uint8_t>(index, offset) != 0; }
    GpuTextureId Texture(int32_t index, size_t offset = 0) const
    {
        // Texture ids occupy eight bytes in the payload while the device's id has 32 bits, so the
        // low half is kept. The field after an id therefore begins 8 bytes further on.
        return GpuTextureId{static_cast<uint32_t>(Get<uint64_t>(index, offset))};
    }
    const Matrix4x4f& Matrix(int32_t index, size_t offset = 0) const
    {
        // Unlike Get, this and the next two accessors return an address inside the value and make
        // no copy. The value must be present, and the result must not be kept after the command,
        // because the bytes belong to the arena or the stream.
        return *reinterpret_cast<const Matrix4x4f*>(static_cast<const uint8_t*>((*this)[index]) + offset);
    }
    const ColorRGBAf& Color(int32_t index, size_t offset = 0) const
    {
        return *reinterpret_cast<const ColorRGBAf*>(static_cast<const uint8_t*>((*this)[index]) + offset);
    }
    const float* Floats(int32_t index, size_t offset = 0) const
    {
        return reinterpret_cast<const float*>(static_cast<const uint8_t*>((*this)[index]) + offset);
    }
    GfxRectInt Rect(int32_t index, size_t offset = 0) const { return Get<GfxRectInt>(index, offset); }
};

// A maximumDepth of zero or less gives no list levels at all, and every display list call is then
// refused by PushDisplayList. Replay starts on the main stream, with currentStream switching to a
// level's stream while a list plays.
GfxDeviceWorker::GfxDeviceWorker(int32_t maximumDepth, CommandStreamBuffer* mainStream)
    : maximumDepth(maximumDepth), currentStream(mainStream), mainStream(mainStream),
      levelStreams(new CommandStreamBuffer[maximumDepth > 0 ? maximumDepth : 0]),
      listStack(static_cast<size_t>(maximumDepth > 0 ? maximumDepth : 0), nullptr),
      frameSemaphore(std::make_unique<Semaphore>()), clientSemaphore(std::make_unique<Semaphore>()),
      statsMutex(std::make_unique<Mutex>()), statsCopy(std::make_unique<GfxDeviceStats>())
{
    // GetFrameStats may be called before the first SyncStats has been replayed; it then reports
    // reset counters.
    statsCopy->ResetCounters();
    // The main stream gets one lasting reader, so ReplayCommand does not have to build one for
    // every command. Without a main stream the reader stays null and a temporary one is made each
    // time.
    if (mainStream != nullptr)
        reader = std::make_unique<GfxCommandStream>(*mainStream, false);
}

// Waits for the thread, destroys the device and then drops what is left of the display lists.
// Nothing here sets quit, so GfxCmd_Quit must have been queued before this runs, or the wait for
// the thread does not end.
GfxDeviceWorker::~GfxDeviceWorker()
{
    const bool hadThread = thread != nullptr;
    if (hadThread)
    {
        thread->WaitForExit(true);
        thread.reset();
    }
    if (realDevice != nullptr)
    {
        // The thread gave the context up as it ended: the device is destroyed here holding it.
        if (hadThread)
            realDevice->AcquireContext();
        // Makes the destroying thread the registered device thread, now that the worker thread no
        // longer exists.
        SetRealGfxDeviceThread();
        // The device this worker made goes with it, also when a later worker's device has taken the process's
        // real-device slot.
        if (GetRealGfxDevice() == realDevice)
            DestroyRealGfxDevice();
        else
            delete realDevice;
        realDevice = nullptr;
    }
    // Lists still on the stack were cut short before their EndDisplayList, so their references are
    // given back here. Going from the deepest level outwards releases an inner list before the
    // list that called it.
    for (int32_t level = maximumDepth - 1; level >= 0; --level)
    {
        if (listStack[static_cast<size_t>(level)] != nullptr)
            listStack[static_cast<size_t>(level)]->Release();
        levelStreams[level].Destroy();
    }
}

// Creates the device and, when threaded, the thread that replays onto it. Returns null if no
// device could be made or it is not threadable; no thread has been started in either case. Without
// threading, the context stays with the caller.
GfxDevice* GfxDeviceWorker::Startup(int32_t renderer, bool threaded, int32_t factoryOption)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, factoryOption);
    if (device == nullptr)
        return nullptr;
    if (!device->IsThreadable())
    {
        ErrorString("Gfx device worker needs a threadable device");
        delete device;
        return nullptr;
    }
    // The downcast relies on the IsThreadable check above. realDevice has to be set before the
    // thread runs, since RunLoop uses it at once.
    realDevice = static_cast<GfxThreadableDevice*>(device);
    SetRealGfxDevice(device);
    if (threaded)
    {
        thread = std::make_unique<Thread>();
        thread->SetName(kWorkerThreadName);
        // The context is current on one thread at a time: the worker takes it first thing.
        device->ReleaseContext();
        // Must come after ReleaseContext and after realDevice is set: the new thread may reach
        // AcquireContext before Run even returns here.
        thread->Run(&GfxDeviceWorker::RunThread, this, 0, -1);
        thread->SetPriority(kNormalPriority);
    }
    return device;
}

// The thread's entry point takes a plain function pointer, so the worker comes in as its argument.
// It has to outlive the thread, which the destructor ensures by waiting.
void* GfxDeviceWorker::RunThread(void* worker)
{
    static_cast<GfxDeviceWorker*>(worker)->RunLoop();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    // The system keeps 15 characters of a name; the engine's thread record keeps the whole one.
    char systemName[16] = {};
    // The name has 20 characters, so 15 are copied and the thread shows up as TavixGfxDeviceW. The
    // last byte of the zeroed array stays 0 and terminates it. Passing the full name would make
    // pthread_setname_np fail and leave the thread without it.
    std::memcpy(systemName, kWorkerThreadName, std::min(sizeof(systemName) - 1, std::strlen(kWorkerThreadName)));
    pthread_setname_np(pthread_self(), systemName);
    // The context has to be current here before any device call, and it was given up by Startup
    // for this purpose. OnCreatedForClient therefore comes last of the three.
    realDevice->AcquireContext();
    SetRealGfxDeviceThread();
    realDevice->OnCreatedForClient();
    // No sleeping here: the stream's read wait blocks while the client has published nothing.
    while (!quit)
        ReplayCommand(*currentStream);
}

// Replays one command: reads its id, gathers the payload into Values, runs the handler and hands
// the space back where the command asks for it. The payload must be read completely before
// Execute, since the next id follows directly after it in the stream.
void GfxDeviceWorker::ReplayCommand(CommandStreamBuffer& stream)
{
    const int32_t id = stream.ReadValueType<int32_t>(4);
    const bool listed = GetGfxCommandLayout(id) != nullptr;
    GfxCommandStream* commandReader = reader.get();
    std::unique_ptr<GfxCommandStream> other;
    // The lasting reader is bound to the main stream. While a display list plays, stream is one of
    // levelStreams, so a reader for that buffer is made for this one command.
    if (listed && (commandReader == nullptr || &commandReader->GetBuffer() != &stream))
    {
        other = std::make_unique<GfxCommandStream>(stream, depth > 0);
        commandReader = other.get();
    }
    // Declared after the temporary reader and so destroyed before it. Values also carries the
    // stream, which MapStreamUpload needs in the middle of reading the payload.
    Values values(*this, id, stream);
    if (listed)
        commandReader->ReadPayload(id, values);
    if (!IsReplayed(id))
    {
        // At this point gLastCommand still holds the command before this one, so the message names
        // both the unknown id and the last one that came through, which helps to find where writer
        // and reader went apart.
        ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", id,
                                 gLastCommand.load(std::memory_order_relaxed))
                        .c_str());
        gLastCommand.store(id, std::memory_order_relaxed);
        return;
    }
    Execute(id, values, stream);
    if (ReleasesAfter(id))
        stream.ReleaseReads();
    // Stored after the handler, so while a command is being executed GetLastCommand still reports
    // the one before it.
    gLastCommand.store(id, std::memory_order_relaxed);
}

// Unpacks the payload and calls the device. In v.Get(i, n), i is the value's index and n the byte
// offset inside it, and both must match what the writing side packs. Handlers run in stream order,
// which lets a later command rely on the records an earlier one filled.
void GfxDeviceWorker::Execute(int32_t id, Values& v, CommandStreamBuffer& stream)
{
    GfxThreadableDevice& device = *realDevice;
    switch (id)
    {
    // General state.
    case GfxCmd_InvalidateState: device.InvalidateState(); break;
    case GfxCmd_SetDeviceValue: device.SetDeviceValue(v.Get<int32_t>(0)); break;
    case GfxCmd_SetInvertWinding: device.SetInvertWinding(v.Flag(0)); break;
    case GfxCmd_SetProjectionFlipped: device.SetProjectionFlipped(v.Flag(0)); break;
    case GfxCmd_SetWireframe: device.SetWireframe(v.Flag(0)); break;
    case GfxCmd_SetSRGBWrite: device.SetSRGBWrite(v.Flag(0)); break;
    case GfxCmd_SetStereoEye: device.SetStereoEye(v.Get<int32_t>(0)); break;
    case GfxCmd_ReservedQueryC: device.ReservedQueryC(v.Get<int32_t>(0)); break;
    case GfxCmd_IssuePluginEvent: device.IssuePluginEvent(v.Get<int32_t>(0)); break;
    case GfxCmd_DestroySubProgram: device.DestroySubProgram(v.Pointer<GpuProgramVariantSet>(0)); break;
    case GfxCmd_SetConstantBufferInfo: device.RegisterConstantBuffer(v.Get<int32_t>(0), v.Get<int32_t>(1)); break;
    case GfxCmd_Clear:
        // One packed value: flags at 0, the four colour floats from 4 to 19, depth at 20 and the
        // last integer at 24.
        device.Clear(v.Get<uint32_t>(0), v.Floats(0, 4), v.Get<float>(0, 20), v.Get<int32_t>(0, 24));
        break;

    // Render-state objects: the device's object goes into the client's record.
    case GfxCmd_CreateBlendState:
        // The client already holds the record and may have queued commands that use it. Writing
        // the device's object into it here is enough for them, as they look up realState when
        // their own turn comes.
        if (ClientBlendState* record = v.Pointer<ClientBlendState>(0))
            record->realState = device.CreateBlendState(record->desc);
        break;
    case GfxCmd_CreateDepthState:
        if (ClientDepthState* record = v.Pointer<ClientDepthState>(0))
            record->realState = device.CreateDepthState(record->desc);
        break;
    case GfxCmd_CreateStencilState:
        if (ClientStencilState* record = v.Pointer<ClientStencilState>(0))
            record->realState = device.CreateStencilState(record->desc);
        break;
    case GfxCmd_CreateRasterState:
        if (ClientRasterState* record = v.Pointer<ClientRasterState>(0))
            record->realState = device.CreateRasterState(record->desc);
        break;
    case GfxCmd_SetBlendState:
    {
        const ClientBlendState* record = v.Pointer<ClientBlendState>(0);
        device.SetBlendState(record != nullptr ? record->realState : nullptr, v.Get<float>(1));
        break;
    }
    case GfxCmd_SetDepthState:
    {
        const ClientDepthState* record = v.Pointer<ClientDepthState>(0);
        device.SetDepthState(record != nullptr ? record->realState : nullptr);
        break;
    }
    case GfxCmd_SetStencilState:
    {
        const ClientStencilState* record = v.Pointer<ClientStencilState>(0);
        device.SetStencilState(record != nullptr ? record->realState : nullptr, v.Get<int32_t>(1));
        break;
    }
    case GfxCmd_SetRasterState:
    {
        const ClientRasterState* record = v.Pointer<ClientRasterState>(0);
        device.SetRasterState(record != nullptr ? record->realState : nullptr);
        break;
    }

    // Transforms, viewport and scissor.
    case GfxCmd_SetWorldMatrix: device.SetWorldMatrix(v.Matrix(0)); break;
    case GfxCmd_SetViewMatrix: device.SetViewMatrix(v.Matrix(0)); break;
    case GfxCmd_SetProjectionMatrix: device.SetProjectionMatrix(v.Matrix(0)); break;
    case GfxCmd_SetInverseScale: device.SetInverseScale(v.Get<float>(0)); break;
    case GfxCmd_SetTransformFlags: device.SetTransformFlags(v.Get<int32_t>(0), v.Byte(0, 4)); break;
    case GfxCmd_SetViewport: device.SetViewport(v.Rect(0)); break;
    case GfxCmd_SetScissorRect: device.SetScissorRect(v.Rect(0)); break;
    case GfxCmd_DisableScissor: device.DisableScissor(); break;

    // Fixed function.
    case GfxCmd_SetFixedLighting: device.SetFixedLighting(v.Byte(0), v.Byte(0, 1), v.Get<int32_t>(0, 4)); break;
    case GfxCmd_SetMaterial:
        // Four colours of 16 bytes each fill offsets 0 to 63, which puts the single float at 64.
        device.SetMaterial(v.Color(0), v.Color(0, 16), v.Color(0, 32), v.Color(0, 48), v.Get<float>(0, 64));
        break;
    case GfxCmd_SetColor: device.SetColor(v.Color(0)); break;
    case GfxCmd_DisableLights: device.DisableLights(v.Get<int32_t>(0)); break;
    case GfxCmd_SetLight: device.SetLight(v.Get<int32_t>(0), LoadRecord<GfxLight>(v[1], v.sizes[1])); break;
    case GfxCmd_SetAmbient: device.SetAmbient(v.Floats(0)); break;
    case GfxCmd_EnableFog: device.EnableFog(LoadRecord<GfxFogParams>(v[0], v.sizes[0])); break;
    case GfxCmd_DisableFog: device.DisableFog(); break;
    case GfxCmd_SetTextureTransform:
        device.SetTextureTransform(v.Get<int32_t>(0), v.Get<int32_t>(0, 4), v.Get<int32_t>(0, 8), v.Byte(0, 12),
                                   v.Floats(0, 16));
        break;

    // Texture combiners: the device's combiners live in the client's record.
    case GfxCmd_CreateTextureCombiners:
        if (ClientTextureCombiners* record = v.Pointer<ClientTextureCombiners>(0))
            record->realCombiners = device.CreateTextureCombiners(v.Get<int32_t>(1), record->units, nullptr);
        break;
    case GfxCmd_DeleteTextureCombiners:
        if (ClientTextureCombiners* record = v.Pointer<ClientTextureCombiners>(0))
        {
            if (record->realCombiners != nullptr)
                device.DeleteTextureCombiners(record->realCombiners);
            // The record is freed on this side and not by the client, since commands queued before
            // this one may still have been reading it. The client must not name it in any command
            // queued later.
            FreeClientTextureCombiners(record);
        }
        break;
    case GfxCmd_SetTextureCombiners:
    {
        // The payload has been consumed either way; a record the device made no combiners for draws nothing.
        const ClientTextureCombiners* record = v.Pointer<ClientTextureCombiners>(0);
        if (record == nullptr || record->realCombiners == nullptr)
            break;
        // The number of units is not sent; it follows from the size of the array. A trailing part
        // smaller than a whole record is ignored.
        const uint32_t units = v.sizes[1] / sizeof(TextureBindRecord);
        std::vector<TextureBinding> bindings(units);
        for (uint32_t unit = 0; unit < units; ++unit)
            bindings[unit] = BindingFromRecord(LoadRecord<TextureBindRecord>(
                static_cast<const uint8_t*>(v[1]) + unit * sizeof(TextureBindRecord), sizeof(TextureBindRecord)));
        device.SetTextureCombinersThreadable(record->realCombiners, bindings.data(),
                                             static_cast<const float*>(v[2]));
        break;
    }

    // Textures.
    case GfxCmd_SetTexture:
        device.SetTexture(v.Get<int32_t>(0), v.Get<int32_t>(0, 4), v.Get<int32_t>(0, 8), v.Texture(0, 16),
                          v.Get<int32_t>(0, 24), v.Get<float>(0, 28));
        break;
    case GfxCmd_SetTextureParams:
        device.SetTextureParams(v.Texture(0), v.Get<int32_t>(0, 8), v.Get<int32_t>(0, 12), v.Get<int32_t>(0, 16),
                                v.Get<int32_t>(0, 20), v.Byte(0, 24));
        break;
    case GfxCmd_SetTextureName:
        // An empty name arrives without usable bytes, so a literal empty string takes its place.
        // The device is not handed a null pointer for it.
        device.SetTextureName(v.Texture(0), v.sizes[1] != 0 ? static_cast<const char*>(v[1]) : "");
        break;
    case GfxCmd_DeleteTexture: device.DeleteTexture(v.Texture(0)); break;
    case GfxCmd_UploadTexture2D:
    {
        GfxTextureUpload image;
        image.data = static_cast<const uint8_t*>(v[1]);
        image.dataSizeBytes = v.Get<int32_t>(0, 12);
        image.width = v.Get<int32_t>(0, 16);
        image.height = v.Get<int32_t>(0, 20);
        image.depth = v.Get<int32_t>(0, 24);
        image.format = v.Get<int32_t>(0, 28);
        image.mipCount = v.Get<int32_t>(0, 32);
        image.uploadFlags = v.Get<uint32_t>(0, 36);
        image.colorSpace = v.Get<int32_t>(0, 40);
        image.skipMipCount = v.Get<int32_t>(0, 44);
        device.UploadTexture2D(v.Texture(0), v.Get<int32_t>(0, 8), image);
        break;
    }
    case GfxCmd_UploadTextureSubData2D:
        device.UploadTextureSubData2D(v.Texture(0), static_cast<const uint8_t*>(v[1]), v.Get<int32_t>(0, 8),
                                      v.Get<int32_t>(0, 12), v.Rect(0, 16), v.Get<int32_t>(0, 32),
                                      v.Get<int32_t>(0, 36));
        break;
    case GfxCmd_UploadTextureCube:
    // Cube and volume textures share one layout up to offset 28. The field at 32 is where they
    // differ: the colour space for a cube, the depth for a volume. Each branch fills its own field
    // and leaves the other as GfxTextureUpload initialises it.
    case GfxCmd_UploadTexture3D:
    {
        GfxTextureUpload image;
        image.data = static_cast<const uint8_t*>(v[1]);
        image.dataSizeBytes = v.Get<int32_t>(0, 8);
        image.width = v.Get<int32_t>(0, 12);
        image.height = v.Get<int32_t>(0, 16);
        image.format = v.Get<int32_t>(0, 20);
        image.mipCount = v.Get<int32_t>(0, 24);
        image.uploadFlags = v.Get<uint32_t>(0, 28);
        if (id == GfxCmd_UploadTextureCube)
        {
            image.colorSpace = v.Get<int32_t>(0, 32);
            device.UploadTextureCube(v.Texture(0), image);
        }
        else
        {
            image.depth = v.Get<int32_t>(0, 32);
            device.UploadTexture3D(v.Texture(0), image);
        }
        break;
    }
    case GfxCmd_ReservedUpload:
        device.ReservedUpload(static_cast<int32_t>(v.Get<uint64_t>(0)), v.Get<int32_t>(0, 8),
                              v.Get<int32_t>(0, 12), v.Get<int32_t>(0, 16),
                              v.Get<int32_t>(0, 20) != 0 ? static_cast<const uint8_t*>(v[1]) : nullptr,
                              v.Get<int32_t>(0, 20), v.Get<int32_t>(0, 24));
        break;

    // Programs and their parameters.
    case GfxCmd_SetMaterialProperties:
    {
        MaterialPropertyBlockView block;
        block.propertyCount = v.Get<int32_t>(0);
        block.valueCount = v.Get<int32_t>(0, 4);
        // Both arrays may point straight into the stream, so the view is good for the length of
        // this call and SetMaterialProperties gets it without taking ownership.
        block.properties = static_cast<const MaterialPropertyRecord*>(v[1]);
        block.values = static_cast<const float*>(v[2]);
        device.SetMaterialProperties(block);
        break;
    }
    case GfxCmd_CreateGpuProgram:
    {
        // Source, output and reply are addresses in the client's memory. They have to stay valid
        // until SignalClient, after which this handler no longer touches them.
        const char* source = v.Pointer<const char>(0);
        CreateGpuProgramOutput* output = v.Pointer<CreateGpuProgramOutput>(0, 8);
        GpuProgram** reply = v.Pointer<GpuProgram*>(0, 16);
        GpuProgram* program = nullptr;
        if (output != nullptr)
            program = device.CreateGpuProgram(std::string(source != nullptr ? source : ""), *output);
        // The reply is written even when it is null, so the client can tell failure from success.
        // It has to be stored before the signal, because the client reads it as soon as it wakes.
        if (reply != nullptr)
            *reply = program;
        std::atomic_thread_fence(std::memory_order_release);
        stream.ReleaseReads();
        SignalClient();
        break;
    }
    case GfxCmd_SetShaders:
    {
        GpuProgram* programs[kShaderStageCount];
        const GpuProgramParamSet* params[kShaderStageCount];
        const uint8_t* blocks[kShaderStageCount];
        int32_t block = 1;
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            // Programs sit at 8 bytes per stage from offset 0 and parameter sets from offset 48,
            // so there is room for six stages. Stage 2, for example, reads its program at 16, its
            // parameters at 64 and its block from value 3.
            programs[stage] = v.Pointer<GpuProgram>(0, 8 * stage);
            params[stage] = v.Pointer<const GpuProgramParamSet>(0, 48 + 8 * stage);
            // Each stage has a block value even when it has nothing to send, which keeps the
            // numbering fixed. An empty block is passed on as null.
            blocks[stage] = v.sizes[block] >= 1 ? static_cast<const uint8_t*>(v[block]) : nullptr;
            ++block;
        }
        device.SetShadersThreadable(nullptr, programs, params, blocks);
        break;
    }
    case GfxCmd_CreateProgramVariant:
        if (GpuProgramVariantSet* set = v.Pointer<GpuProgramVariantSet>(0))
            device.PatchProgramForFog(*set, v.Get<int32_t>(0, 8));
        // Signalled even when the set is null, because the client waits for an answer either way.
        SignalClient();
        break;

    // CPU skinning: the base device's group maps, waits, frees and unmaps.
    case GfxCmd_BeginSkinning: device.BeginSkinning(v.Get<int32_t>(0)); break;
    case GfxCmd_SkinMesh: SkinMesh(v, stream); break;
    case GfxCmd_EndSkinning: device.EndSkinning(); break;

    // Dynamic batching.
    case GfxCmd_DynamicBatchBegin:
        device.DynamicBatchBegin(ChannelBindingsFrom(v[0]), v.Get<int32_t>(0, 40));
        break;
    case GfxCmd_DynamicBatchAddMesh:
        // The index pointer refers to memory outside the stream, so the indices must stay alive
        // and unchanged until this command has been replayed.
        device.DynamicBatchAddMesh(v.Get<uint32_t>(0), v.Get<uint32_t>(0, 4), v.Pointer<const uint16_t>(0, 8),
                                   v.Get<uint32_t>(0, 24), v.Get<uint32_t>(0, 28));
        break;
    case GfxCmd_DynamicBatchEnd:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            device.DynamicBatchEnd(*buffer, v.Matrix(0, 8), v.Get<int32_t>(0, 72));
        break;
    case GfxCmd_DynamicBatchBeginTransformed:
        device.DynamicBatchBeginTransformed(ChannelBindingsFrom(v[0]), v.Get<uint32_t>(0, 40),
                                            static_cast<uint32_t>(v.Get<uint64_t>(0, 48)),
                                            static_cast<uint32_t>(v.Get<uint64_t>(0, 56)), v.Get<int32_t>(0, 64));
        break;
    case GfxCmd_DynamicBatchAddTransformedMesh:
        // The matrix takes 64 bytes and the vertex source the next 88, so the remaining fields
        // begin at 64 + 88 = 152.
        device.DynamicBatchAddTransformedMesh(v.Matrix(0), LoadRecord<BatchVertexSource>(v.Floats(0, 64), 88),
                                              v.Get<uint32_t>(0, 152), v.Get<uint32_t>(0, 156),
                                              v.Pointer<const uint16_t>(0, 160), v.Get<uint32_t>(0, 176),
                                              v.Get<uint32_t>(0, 180));
        break;
    case GfxCmd_DynamicBatchAddTransformedSprite:
        device.DynamicBatchAddTransformedSprite(v.Matrix(0), v.Pointer<const void>(0, 64), v.Get<uint32_t>(0, 72),
                                                v.Pointer<const uint16_t>(0, 80), v.Get<uint32_t>(0, 88),
                                                v.Get<uint32_t>(0, 92));
        break;
    case GfxCmd_DynamicBatchEndTransformed: device.DynamicBatchEndTransformed(v.Get<int32_t>(0)); break;
    case GfxCmd_AddBatchStats:
        device.AddBatchStats(v.Get<int32_t>(0), v.Get<int32_t>(0, 4), v.Get<int32_t>(0, 8));
        break;

    // Render surfaces: the device's surface lives in the client's record.
    case GfxCmd_CreateRenderDepthSurface:
        // Value 0 is the client's record and value 1 the description. A surface the device could
        // not make leaves its null result in the record, where RealSurface passes it on to later
        // commands.
        if (ClientRenderSurface* record = v.Pointer<ClientRenderSurface>(0))
            record->realSurface = device.CreateRenderDepthSurface(
                v.Texture(1), v.Get<int32_t>(1, 8), v.Get<int32_t>(1, 12), v.Get<int32_t>(1, 16),
                v.Get<int32_t>(1, 20), v.Get<int32_t>(1, 24), v.Get<uint32_t>(1, 28));
        break;
    case GfxCmd_CreateRenderColorSurface:
        if (ClientRenderSurface* record = v.Pointer<ClientRenderSurface>(0))
            record->realSurface = device.CreateRenderColorSurface(
                v.Texture(1), v.Get<int32_t>(1, 8), v.Get<int32_t>(1, 12), v.Get<int32_t>(1, 16),
                v.Get<int32_t>(1, 20), v.Get<int32_t>(1, 24), v.Get<uint32_t>(1, 28));
        break;
    case GfxCmd_DestroyRenderSurface:
        if (ClientRenderSurface* record = v.Pointer<ClientRenderSurface>(0))
        {
            if (record->realSurface != nullptr)
                device.DestroyRenderSurface(record->realSurface);
            // Freed after the device's surface has gone and behind every earlier command that
            // named the record. From here on the client's pointer is dangling.
            FreeClientRenderSurface(record);
        }
        break;
    case GfxCmd_TouchRenderSurface: device.TouchRenderSurface(RealSurface(v.Pointer<const void>(0))); break;
    case GfxCmd_SetRenderTargets:
    case GfxCmd_SetRenderTarget:
    {
        // A colour record without a device surface, or none, stands for the back buffer; so does a missing depth.
        const int32_t count = std::clamp(v.Get<int32_t>(0, 40), 0, 4);
        RenderSurfaceBase* colors[4] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            colors[i] = RealSurface(v.Pointer<const void>(0, 8 * i));
            if (colors[i] == nullptr)
                colors[i] = device.GetBackBufferColorSurface();
        }
        RenderSurfaceBase* depthSurface = RealSurface(v.Pointer<const void>(0, 32));
        if (depthSurface == nullptr)
            depthSurface = device.GetBackBufferDepthSurface();
        // Both commands share the first value. SetRenderTarget has a second one with its flags,
        // which exists for that command alone.
        if (id == GfxCmd_SetRenderTargets)
            device.SetRenderTargets(count, colors, depthSurface, v.Get<int32_t>(0, 44), v.Get<int32_t>(0, 48));
        else
            device.SetRenderTarget(count, colors, depthSurface, v.Get<int32_t>(0, 44), v.Get<int32_t>(0, 48),
                                   v.Get<uint32_t>(1));
        break;
    }
    case GfxCmd_ResolveRenderTexture:
        device.ResolveRenderTexture(RealSurface(v.Pointer<const void>(0)), RealSurface(v.Pointer<const void>(1)));
        break;
    case GfxCmd_ResolveColorSurface:
        device.ResolveColorSurface(RealSurface(v.Pointer<const void>(0)), RealSurface(v.Pointer<const void>(0, 8)));
        break;
    case GfxCmd_ReservedSurfaceOp:
        device.ReservedSurfaceOp(RealSurface(v.Pointer<const void>(0)), v.Get<int32_t>(0, 8),
                                 v.Get<int32_t>(0, 12));
        break;
    case GfxCmd_GrabIntoRenderSurface:
        device.GrabIntoRenderSurface(RealSurface(v.Pointer<const void>(0)), v.Get<int32_t>(0, 16),
                                     v.Get<int32_t>(0, 20), v.Get<int32_t>(0, 24), v.Get<int32_t>(0, 28));
        break;

    // Frames and fences.
    case GfxCmd_BeginFrame: device.BeginFrame(); break;
    case GfxCmd_EndFrame: device.EndFrame(); break;
    case GfxCmd_PresentFrame: Present(v); break;
    case GfxCmd_FinishRendering:
        device.FinishRendering();
        // The signal follows the device's call, so a client that waits for it knows the rendering
        // has finished and not merely that the command was read.
        SignalClient();
        break;
    case GfxCmd_InsertCPUFence:
        // The space goes back first, so a client that sees the fence completed also finds the room
        // that the commands before it took up.
        stream.ReleaseReads();
        // The release order pairs with the acquire in GetCompletedFences: whoever sees the new
        // count also sees everything this thread wrote before it. Client memory used by earlier
        // commands can be reused from then on.
        std::atomic_ref<uint32_t>(completedFences).fetch_add(1, std::memory_order_release);
        break;

    // Immediate mode.
    case GfxCmd_ImmediateVertex:
        device.ImmediateVertex(v.Get<float>(0), v.Get<float>(0, 4), v.Get<float>(0, 8));
        break;
    case GfxCmd_ImmediateNormal:
        device.ImmediateNormal(v.Get<float>(0), v.Get<float>(0, 4), v.Get<float>(0, 8));
        break;
    case GfxCmd_ImmediateColor:
        device.ImmediateColor(v.Get<float>(0), v.Get<float>(0, 4), v.Get<float>(0, 8), v.Get<float>(0, 12));
        break;
    case GfxCmd_ImmediateTexCoordAll:
        device.ImmediateTexCoordAll(v.Get<float>(0), v.Get<float>(0, 4), v.Get<float>(0, 8));
        break;
    case GfxCmd_ImmediateTexCoord:
        device.ImmediateTexCoord(v.Get<int32_t>(0), v.Get<float>(0, 4), v.Get<float>(0, 8), v.Get<float>(0, 12));
        break;
    case GfxCmd_ImmediateBegin: device.ImmediateBegin(v.Get<int32_t>(0)); break;
    case GfxCmd_ImmediateEnd: device.ImmediateEnd(); break;

    // Read-backs and synchronous queries: the answer goes into the client's reply slot before the signal.
    case GfxCmd_ReadPixels:
    {
        // Pixels go straight into the client's memory, whose address is at offset 16 behind the
        // 16-byte rectangle. The client must keep that buffer and the reply byte valid until it is
        // signalled.
        const bool read = device.ReadbackPixels(v.Rect(0), v.Pointer<uint8_t>(0, 16));
        if (uint8_t* reply = v.Pointer<uint8_t>(0, 24))
            *reply = read ? 1 : 0;
        stream.ReleaseReads();
        SignalClient();
        break;
    }
    case GfxCmd_ReadbackImage:
    {
        const PixelImageView* image = v.Pointer<const PixelImageView>(0);
        // A missing image counts as a failed read: the reply becomes 0 and the signal is still
        // sent, so the waiting client does not hang.
        const bool read = image != nullptr &&
                          device.ReadbackImage(*image, v.Get<int32_t>(0, 8), v.Get<int32_t>(0, 12),
                                               v.Get<int32_t>(0, 16), v.Get<int32_t>(0, 20), v.Get<int32_t>(0, 24),
                                               v.Get<int32_t>(0, 28));
        if (uint8_t* reply = v.Pointer<uint8_t>(0, 32))
            *reply = read ? 1 : 0;
        SignalClient();
        break;
    }
    case GfxCmd_ReservedQuery:
    {
        // Both answers start at 1, which is what the client gets if the device leaves them alone.
        int32_t answer[2] = {1, 1};
        device.ReservedQuery(static_cast<int32_t>(v.Get<uint64_t>(0)), v.Get<int32_t>(0, 8), v.Get<int32_t>(0, 12),
                             v.Get<int32_t>(0, 16), answer[0], answer[1]);
        if (void* reply = v.Pointer<void>(0, 32))
            std::memcpy(reply, answer, sizeof(answer));
        stream.ReleaseReads();
        SignalClient();
        break;
    }
    case GfxCmd_ReservedSetting:
        device.ReservedSetting(v.Get<uint64_t>(0));
        SignalClient();
        break;
    case GfxCmd_ReservedReadback:
        device.ReservedReadback(v.Get<uint64_t>(0), v.Get<uint64_t>(2), v.Get<uint64_t>(1));
        stream.ReleaseReads();
        SignalClient();
        break;
    case GfxCmd_ReadCaps:
    {
        // The capability values without the strings that lead the record.
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Raw bytes of a string object would be meaningless to the reader, so the copy starts at
        // shaderLevel. This holds as long as the strings stay ahead of that field and everything
        // from it onwards can be copied bytewise.
        constexpr size_t kPlainStart = offsetof(GraphicsCaps, shaderLevel);
        GfxCommandStream(stream).ServeReadback(reinterpret_cast<const uint8_t*>(&caps) + kPlainStart,
                              static_cast<uint32_t>(sizeof(GraphicsCaps) - kPlainStart));
        break;
    }

    // Statistics: the time spent waiting for commands does not count as the worker's frame time.
    case GfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
    case GfxCmd_SaveFrameStats: device.SaveFrameStats(); break;
    case GfxCmd_RestoreFrameStats: device.RestoreFrameStats(); break;
    case GfxCmd_BeginFrameStatsTimer:
        device.GetFrameStats().BeginTimer();
        // The stream's total waiting time so far. EndFrameStatsTimer subtracts it from the later
        // total, so both timer commands have to arrive on the same stream.
        waitAtTimerBegin = stream.GetReaderWaitSeconds();
        break;
    case GfxCmd_EndFrameStatsTimer:
    {
        GfxDeviceStats& stats = device.GetFrameStats();
        stats.EndWorkerTimer();
        // If the total wait was 1.200 s at the start and 1.204 s now, 4 ms went into waiting; a
        // workerFrameTime of 0.016 after EndWorkerTimer becomes 0.012. EndWorkerTimer must
        // therefore come first.
        stats.workerFrameTime -= static_cast<float>(stream.GetReaderWaitSeconds() - waitAtTimerBegin);
        break;
    }
    case GfxCmd_SyncStats:
    {
        // The device's own counters belong to this thread. Other threads see the copy made here,
        // and the lock keeps GetFrameStats from reading it half updated.
        MutexLock lock(*statsMutex);
        statsCopy->CopyCounters(device.GetFrameStats());
        statsCopy->workerFrameTime = device.GetFrameStats().workerFrameTime;
        break;
    }

    // Context hand-over: the client always waits for these.
    case GfxCmd_AcquireContext:
        // The signal comes last: when the client wakes, the context is current on this thread and
        // ownsContext is already true.
        device.AcquireContext();
        SetRealGfxDeviceThread();
        ownsContext = true;
        SignalClient();
        break;
    case GfxCmd_ReleaseContext:
        // The context is given up before the signal, since the client may make it current on its
        // own thread the moment it wakes.
        device.ReleaseContext();
        ownsContext = false;
        SignalClient();
        break;

    // GPU skinning.
    case GfxCmd_DeleteGPUSkinningInfo: device.DeleteGPUSkinningInfo(v.Pointer<GPUSkinningInfo>(0)); break;
    case GfxCmd_SkinOnGPU:
        if (GPUSkinningInfo* info = v.Pointer<GPUSkinningInfo>(0))
        {
            // The destination is resolved from its holder now and set on the info before the
            // device call that uses it. Without a real buffer it is set to null.
            info->SetDestVBO(HolderBuffer(v.Pointer<const void>(1)));
            device.SkinOnGPU(info, v.Byte(2));
        }
        break;
    case GfxCmd_UpdateSkinSourceData:
        device.UpdateSkinSourceData(v.Pointer<GPUSkinningInfo>(0), v.Pointer<const void>(1),
                                    v.Pointer<const void>(2), v.Byte(3));
        break;
    case GfxCmd_UpdateSkinBonePoses:
        device.UpdateSkinBonePoses(v.Pointer<GPUSkinningInfo>(0), v.Get<int32_t>(1),
                                   static_cast<const Matrix4x4f*>(v[2]));
        break;

    case GfxCmd_SetBuiltinValues:
    {
        // Rows of four floats over the device's built-in block, each with its row number first.
        constexpr uint32_t kRows = sizeof(BuiltinShaderParamValues) / 16;
        float* block = reinterpret_cast<float*>(&device.GetBuiltinParamValues());
        const uint8_t* rows = static_cast<const uint8_t*>(v[1]);
        // Each row takes 20 bytes, a four-byte row number and 16 bytes of floats, so a value of 60
        // bytes carries three rows.
        const uint32_t count = rows != nullptr ? v.sizes[1] / 20 : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t row = Load<uint32_t>(rows, i * 20);
            // Row 5 goes to floats 20 to 23 of the block. A row number outside the block is
            // skipped, which keeps the copy from writing past the device's values.
            if (row < kRows)
                std::memcpy(block + row * 4, rows + i * 20 + 4, 16);
        }
        break;
    }

    // Compute and the reserved data commands.
    case GfxCmd_ReservedDataUpload:
        device.ReservedDataUpload(v.Get<uint64_t>(0), static_cast<const uint8_t*>(v[2]),
                                  static_cast<int32_t>(v.Get<uint64_t>(1)));
        break;
    case GfxCmd_ReservedCopy: device.ReservedCopy(v.Get<uint64_t>(0), v.Get<uint64_t>(1), v.Get<uint32_t>(2)); break;
    case GfxCmd_ReservedBindA: device.ReservedBindA(v.Get<int32_t>(0), v.Get<uint64_t>(1)); break;
    case GfxCmd_ReservedBindB: device.ReservedBindB(v.Get<int32_t>(0), v.Get<uint64_t>(1)); break;
    case GfxCmd_ReservedUnbind: device.ReservedUnbind(); break;
    case GfxCmd_CreateComputeProgram:
        if (ClientComputeProgramHolder* holder = v.Pointer<ClientComputeProgramHolder>(0))
            holder->realProgram = device.CreateComputeProgram(static_cast<const uint8_t*>(v[2]),
                                                              static_cast<int32_t>(v.Get<uint64_t>(1)));
        break;
    case GfxCmd_DestroyComputeProgram:
        if (ClientComputeProgramHolder* holder = v.Pointer<ClientComputeProgramHolder>(0))
        {
            device.DestroyComputeProgram(holder->realProgram);
            // The holder is freed here, behind every earlier command that may have used it, and
            // after its program has been handed to the device for destruction.
            FreeClientComputeProgramHolder(holder);
        }
        break;
    case GfxCmd_CreateComputeConstantBuffers:
    {
        // The clamp bounds the three local arrays. Holders follow the count as values 1, 2, 3 and
        // so on.
        const int32_t count = std::clamp(v.Get<int32_t>(0), 0, kMaxClientConstantBuffers);
        ClientConstantBufferHolder* holders[kMaxClientConstantBuffers] = {};
        int32_t sizes[kMaxClientConstantBuffers] = {};
        uint64_t handles[kMaxClientConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            holders[i] = v.Pointer<ClientConstantBufferHolder>(1 + i);
            // A missing holder keeps its place in the list with size 0, so sizes and handles stay
            // lined up by index. The handle returned for that place is not stored.
            sizes[i] = holders[i] != nullptr ? holders[i]->sizeBytes : 0;
        }
        device.CreateComputeConstantBuffers(count, sizes, handles);
        for (int32_t i = 0; i < count; ++i)
            if (holders[i] != nullptr)
                holders[i]->realBuffer = handles[i];
        break;
    }
    case GfxCmd_DestroyComputeConstantBuffers:
    {
        const int32_t count = std::clamp(v.Get<int32_t>(0), 0, kMaxClientConstantBuffers);
        uint64_t handles[kMaxClientConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            if (ClientConstantBufferHolder* holder = v.Pointer<ClientConstantBufferHolder>(1 + i))
            {
                // The handle is copied out before the holder is freed, because the device destroys
                // the buffers in one call after the loop. Missing holders leave a 0 in their
                // place.
                handles[i] = holder->realBuffer;
                FreeClientConstantBufferHolder(holder);
            }
        }
        device.DestroyComputeConstantBuffers(count, handles);
        break;
    }
    case GfxCmd_ReservedComputeA:
        device.ReservedComputeA(v.Get<uint64_t>(0), v.Get<uint64_t>(1), v.Get<uint64_t>(2), v.Get<int32_t>(3));
        break;
    case GfxCmd_ReservedComputeB: device.ReservedComputeB(v.Get<uint64_t>(0)); break;
    case GfxCmd_ReservedComputeC:
    {
        const int32_t count = std::clamp(v.Get<int32_t>(0), 0, kMaxClientConstantBuffers);
        uint64_t handles[kMaxClientConstantBuffers] = {};
        int32_t indices[3][kMaxClientConstantBuffers] = {};
        for (int32_t i = 0; i < count; ++i)
        {
            // Each entry takes four values, the holder and then three integers. With a count of 2
            // the holders are values 2 and 6, and the integers are values 3 to 5 and 7 to 9.
            const ClientConstantBufferHolder* holder = v.Pointer<const ClientConstantBufferHolder>(2 + 4 * i);
            handles[i] = holder != nullptr ? holder->realBuffer : 0;
            // Turns the entries, which arrive one after another, into three separate arrays, as
            // the device takes one array per kind of index.
            for (int32_t k = 0; k < 3; ++k)
                indices[k][i] = v.Get<int32_t>(3 + 4 * i + k);
        }
        // The first value after the entries: with a count of 2 this is 2 + 8 = 10, and the data
        // block is value 11.
        const int32_t byteCountValue = 2 + 4 * count;
        device.ReservedComputeC(count, handles, static_cast<uint64_t>(v.Get<int32_t>(1)),
                                v.Get<uint64_t>(byteCountValue), static_cast<const uint8_t*>(v[byteCountValue + 1]),
                                indices[0], indices[1], indices[2]);
        break;
    }
    case GfxCmd_ReservedComputeD:
    {
        // The first list's pointers are the handles, the second list the values.
        const int32_t handleCount = std::clamp(v.Get<int32_t>(0), 0, kMaxClientConstantBuffers);
        uint64_t handles[kMaxClientConstantBuffers] = {};
        // Each entry of the first list takes two values, and the second of the pair is not used
        // here. Two handles are values 1 and 3, the next count is then value 5, and its list
        // begins at value 6.
        for (int32_t i = 0; i < handleCount; ++i)
            handles[i] = v.Get<uint64_t>(1 + 2 * i);
        const int32_t valueCountIndex = 1 + 2 * handleCount;
        const int32_t valueCount = std::clamp(v.Get<int32_t>(valueCountIndex), 0, kMaxClientConstantBuffers);
        int32_t values[kMaxClientConstantBuffers] = {};
        for (int32_t i = 0; i < valueCount; ++i)
            values[i] = v.Get<int32_t>(valueCountIndex + 1 + i);
        device.ReservedComputeD(handleCount, handles, valueCount, values);
        break;
    }
    case GfxCmd_ReservedComputeE:
    {
        const ClientConstantBufferHolder* holder = v.Pointer<const ClientConstantBufferHolder>(0);
        device.ReservedComputeE(holder != nullptr ? holder->realBuffer : 0, v.Get<int32_t>(1), v.Get<int32_t>(2),
                                v.Get<int32_t>(3));
        break;
    }
    case GfxCmd_ReservedComputeF: device.ReservedComputeF(v.Get<int32_t>(0), v.Get<int32_t>(1), v.Get<int32_t>(2)); break;
    case GfxCmd_ReservedComputeG:
        device.ReservedComputeG(v.Get<int32_t>(0), static_cast<int32_t>(v.Get<uint64_t>(1)), v.Get<int32_t>(2));
        SignalClient();
        break;

    // Vertex buffers: the client's holder cell carries the real buffer.
    case GfxCmd_VBOCreate:
        if (VBO** holder = v.Pointer<VBO*>(0))
            std::atomic_ref<VBO*>(*holder).store(device.CreateVBO(), std::memory_order_release);
        break;
    case GfxCmd_VBODelete:
        if (VBO** holder = v.Pointer<VBO*>(0))
        {
            if (*holder != nullptr)
                device.DeleteVBO(*holder);
            // The cell goes together with the buffer, also when no buffer was ever stored in it.
            // The label has to be the one the cell was allocated with.
            FreeWithLabel(holder, kMemGfxThread);
        }
        break;
    case GfxCmd_VBOUpdateVertexData:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
        {
            VertexBufferData description = LoadRecord<VertexBufferData>(v[1], v.sizes[1]);
            // The pointer in the record is the client's and serves here as a yes or no. If it was
            // set, the bytes that came with the command replace it; if not, the buffer is updated
            // without data.
            description.data = description.data != nullptr ? static_cast<const uint8_t*>(v[2]) : nullptr;
            buffer->UpdateVertexData(description);
        }
        break;
    case GfxCmd_VBOUpdateIndexData:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
        {
            IndexBufferData indices;
            indices.indices = static_cast<const uint16_t*>(v[3]);
            indices.count = v.Get<int32_t>(1);
            indices.extra = v.Get<uint32_t>(2);
            buffer->UpdateIndexData(indices);
        }
        break;
    case GfxCmd_VBODraw:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            buffer->DrawVBO(ChannelBindingsFrom(static_cast<const uint8_t*>(v[0]) + 8), v.Get<uint32_t>(0, 48),
                            v.Get<uint32_t>(0, 52), v.Get<int32_t>(0, 56), v.Get<uint32_t>(0, 60),
                            v.Get<uint32_t>(0, 64));
        break;
    case GfxCmd_VBODrawCustomIndexed:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            buffer->DrawCustomIndexed(ChannelBindingsFrom(static_cast<const uint8_t*>(v[0]) + 8),
                                      static_cast<const uint16_t*>(v[1]), v.Get<uint32_t>(0, 48),
                                      v.Get<int32_t>(0, 52), v.Get<uint32_t>(0, 56), v.Get<uint32_t>(0, 60),
                                      v.Get<uint32_t>(0, 64));
        break;
    case GfxCmd_VBORecreate:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            buffer->Recreate();
        break;
    case GfxCmd_VBOUploadVertexStream:
        // The vertex data was written into the mapping while the payload was read, so closing it
        // is all that remains. If mapping failed, mappedBuffer is null and nothing is unmapped.
        if (v.mappedBuffer != nullptr)
            v.mappedBuffer->UnmapVertexStream(v.mappedStream);
        break;
    case GfxCmd_VBOSetStreamFlag:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            buffer->SetVertexStreamMode(v.Get<uint32_t>(0, 8), static_cast<uint8_t>(v.Get<int32_t>(0, 12)));
        break;
    case GfxCmd_VBOSetFlag:
        if (VBO* buffer = HolderBuffer(v.Pointer<const void>(0)))
            buffer->SetIndicesDynamic(v.Flag(0, 8));
        break;
    case GfxCmd_VBOReservedOp: break;   // no device acts on it
    case GfxCmd_DynamicVBOReleaseChunk:
        // The chunk was taken and filled while the payload was read. It is given back with the
        // same vertex and index counts, and not at all when GetChunk failed.
        if (v.chunkBuffer != nullptr && v.chunkVertices != nullptr)
            v.chunkBuffer->ReleaseChunk(v.Get<uint32_t>(0, 8), v.Get<uint32_t>(0, 12));
        break;
    case GfxCmd_DynamicVBODrawChunk:
        if (DynamicVBO* dynamic = device.GetDynamicVBO())
            dynamic->DrawChunk(ChannelBindingsFrom(v[0]));
        break;

    // Display lists.
    case GfxCmd_CallDisplayList: CallFromStream(v, stream); break;
    case GfxCmd_EndDisplayList: EndDisplayList(); break;

    case GfxCmd_Quit:
        // The loop checks this after the current command, so the steps below still run on the
        // worker thread.
        quit = true;
        // A context still current on a thread that has ended can neither be made current elsewhere nor destroyed:
        // it is given up before the client hears that the worker has stopped.
        if (IsThreaded())
            realDevice->ReleaseContext();
        SignalClient();
        break;
    default:
        break;
    }
}

// [SECTION] DISPLAY LISTS

bool GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    // Makes list the one being replayed. On success the caller's reference passes to listStack and
    // EndDisplayList gives it back; on refusal the caller still owns it and must release it.
    if (depth >= maximumDepth)
    {
        ErrorString(FormatString("Display list nested deeper than %d levels: the call is refused", maximumDepth)
                        .c_str());
        return false;
    }
    DisplayListData& data = list->GetCommandData();
    listStack[static_cast<size_t>(depth)] = list;
    CommandStreamBuffer& level = levelStreams[depth];
    // The level reads the list's bytes in place, without a copy. The list must not be recorded
    // into or freed while it plays, and the reference on the stack keeps it alive.
    level.AttachForReading(data.bytes.Data(), static_cast<uint32_t>(data.bytes.Size()));
    currentStream = &level;
    ++depth;
    return true;
}

void GfxDeviceWorker::CallFromStream(Values& v, CommandStreamBuffer& stream)
{
    ThreadedDisplayList* list = v.Pointer<ThreadedDisplayList>(0);
    if (list == nullptr)
        return;
    // The values of this call, so that two queued calls of one list each play their own.
    list->GetCommandData().ReadPatchValues(stream);
    stream.ReleaseReads();
    // From the main stream the call brings the client's reference; a call recorded inside a list takes its own,
    // as the outer list keeps the one taken at recording for as long as it lives.
    const bool fromMainStream = depth == 0;
    if (!fromMainStream)
        list->AddRef();
    if (!PushDisplayList(list))
        list->Release();
}

// Leaves the innermost list and returns to its caller. A stray end with no list open is ignored.
void GfxDeviceWorker::EndDisplayList()
{
    if (depth <= 0)
        return;
    --depth;
    ThreadedDisplayList* list = listStack[static_cast<size_t>(depth)];
    listStack[static_cast<size_t>(depth)] = nullptr;
    // With two lists open, depth is now 1 and replay goes on in levelStreams[0]; with one open, it
    // is 0 and replay returns to the main stream. The switch comes before the release, which may
    // free the bytes the finished level was reading.
    currentStream = depth >= 1 ? &levelStreams[depth - 1] : mainStream;
    if (list != nullptr)
        list->Release();
}

// Plays a list to its end before returning, without going through the main stream. It changes
// depth, listStack and currentStream without a lock, so it belongs on the thread that replays
// commands.
void GfxDeviceWorker::CallDisplayList(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    // Balanced by EndDisplayList when the list finishes, so the caller's own reference is left as
    // it was.
    list->AddRef();
    const int32_t startDepth = depth;
    if (!PushDisplayList(list))
    {
        list->Release();
        return;
    }
    // Nested calls raise depth further and are played by the same loop: from 0 it may go to 1, 2,
    // back to 1 and then 0, where it stops. The list has to end with an EndDisplayList command for
    // that to happen.
    while (depth > startDepth)
        ReplayCommand(*currentStream);
}

void GfxDeviceWorker::Present(Values& v)
{
    const bool signal = v.Byte(0);
    const bool hasRegion = v.Byte(0, 1);
    if (hasRegion)
        realDevice->PresentFrame();
    else
        realDevice->PresentToScreen();
    // Stored before the signal, so a frame the signal lets through sees its number.
    std::atomic_ref<int32_t>(presentedFrame).store(v.Get<int32_t>(0, 4), std::memory_order_release);
    // The signal is sent on request, because each one lets a single WaitForFrame through.
    // Unrequested signals would pile up in the semaphore and let later waits pass too early.
    if (signal)
        SignalFrame(0);
}

// Copies everything it needs out of the payload and then hands the job to the device. A job record
// too large for the arena still lies in the stream, so the order of load and release matters.
void GfxDeviceWorker::SkinMesh(Values& v, CommandStreamBuffer& stream)
{
    SkinMeshInfo job = LoadRecord<SkinMeshInfo>(v[0], v.sizes[0]);
    VBO* destination = HolderBuffer(v.Pointer<const void>(1));
    // The job's bytes are copied: the space goes back before the mapping, which may take long.
    stream.ReleaseReads();
    // Pointers that came with the record mean nothing on this side. They are cleared so that the
    // output has to come from the mapping of the destination buffer.
    job.outVertices = nullptr;
    job.destination = nullptr;
    // A buffer that cannot be mapped drops the job; the group keeps only what was mapped.
    realDevice->SkinMesh(job, destination);
}

// Called from GetLargeBlockDestination while the payload is still being read. It maps the target
// stream so the vertex data lands there directly, and Execute unmaps it afterwards. Null means no
// mapping was made.
void* GfxDeviceWorker::MapStreamUpload(Values& v)
{
    // The record has been copied: its space goes back before the mapping.
    v.stream.ReleaseReads();
    // Reading value 0 after the release works because it was copied into the arena. The record has
    // to stay within 256 bytes for that.
    VBO* buffer = HolderBuffer(v.Pointer<const void>(0));
    if (buffer == nullptr || !realDevice->IsValidState())
        return nullptr;
    const uint32_t streamIndex = v.Get<uint32_t>(0, 8);
    VertexStreamMapping mapping;
    // The range check comes first, so MapVertexStream is not asked for a stream that does not
    // exist.
    if (streamIndex >= kMaxVertexStreams || !buffer->MapVertexStream(mapping, streamIndex))
    {
        ErrorString("Failed to map vertex stream!");
        return nullptr;
    }
    if (mapping.pointer != nullptr)
    {
        // Noted once there is something to unmap; Execute goes by mappedBuffer alone.
        v.mappedBuffer = buffer;
        v.mappedStream = streamIndex;
    }
    return mapping.pointer;
}

// Asks the dynamic buffer for a chunk as the vertex block arrives and returns where the vertices
// go. The index destination is kept in v for the block after it.
void* GfxDeviceWorker::TakeDynamicChunk(Values& v)
{
    v.chunkBuffer = realDevice->GetDynamicVBO();
    const uint32_t indexCount = v.Get<uint32_t>(0, 12);
    if (v.chunkBuffer == nullptr ||
        !v.chunkBuffer->GetChunk(v.Get<uint32_t>(0), v.Get<uint32_t>(0, 8), indexCount, v.Get<int32_t>(0, 16),
                                 &v.chunkVertices, indexCount > 0 ? &v.chunkIndices : nullptr))
    {
        // A failed request may have set one of the pointers. Clearing both keeps data from being
        // written there and makes Execute skip ReleaseChunk.
        v.chunkVertices = nullptr;
        v.chunkIndices = nullptr;
    }
    return v.chunkVertices;
}

// Answers a command the client waits for. The semaphore counts, so each signal has to be matched
// by one WaitForSignal; a missed wait would let the next synchronous command appear finished too
// early.
void GfxDeviceWorker::SignalClient()
{
    clientSemaphore->Signal();
}

void GfxDeviceWorker::WaitForSignal()
{
    clientSemaphore->WaitForSignal();
}

// The frame number is not used: one semaphore serves all frames, and waits are matched to signals
// by count alone.
void GfxDeviceWorker::SignalFrame(int32_t)
{
    frameSemaphore->Signal();
}

void GfxDeviceWorker::WaitForFrame(int32_t)
{
    frameSemaphore->WaitForSignal();
}

void GfxDeviceWorker::WaitForCPUFence(uint32_t fence)
{
    // The signed difference keeps the comparison right when the counter wraps. Fence 5 with 3
    // completed gives 2 and waits; fence 4294967295 with 2 completed gives -3 and returns. The two
    // must be less than 2^31 apart.
    while (static_cast<int32_t>(fence - GetCompletedFences()) > 0)
        ThreadSleep(0.001);
}

// Gives the counters as of the last SyncStats that was replayed, not the live ones, which the
// worker may be changing at this moment.
void GfxDeviceWorker::GetFrameStats(GfxDeviceStats& destination)
{
    MutexLock lock(*statsMutex);
    destination.CopyCounters(*statsCopy);
    destination.workerFrameTime = statsCopy->workerFrameTime;
}

GfxDevice* GfxDeviceWorker::GetRealDevice() const
{
    return realDevice;
}

const char* GfxDeviceWorker::GetThreadName() const
{
    // Null when the worker was started without a thread of its own. The result is the full name
    // kept by the thread object, not the shortened one given to the system.
    return thread != nullptr ? thread->GetName() : nullptr;
}

bool GfxDeviceWorker::OwnsContext() const
{
    // Follows the hand-over commands: true once AcquireContext has been replayed, false once
    // ReleaseContext has.
    return ownsContext;
}

uint32_t GfxDeviceWorker::GetCompletedFences() const
{
    // Acquire pairs with the release in InsertCPUFence, so a caller that sees a fence as completed
    // can also rely on the worker's writes before it.
    return std::atomic_ref<const uint32_t>(completedFences).load(std::memory_order_acquire);
}

int32_t GfxDeviceWorker::GetPresentedFrame() const
{
    // The number sent with the most recently replayed PresentFrame. It is stored after the
    // device's present call has returned.
    return std::atomic_ref<const int32_t>(presentedFrame).load(std::memory_order_acquire);
}

int32_t GfxDeviceWorker::GetLastCommand()
{
    // Can be called from any thread without a worker at hand. With several workers alive it gives
    // the last id that any of them stored.
    return gLastCommand.load(std::memory_order_relaxed);
}
