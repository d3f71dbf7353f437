// GfxClientRecords: what the threaded client hands out in place of the real device's objects, so that creating
// one never waits for the worker, and the create and delete commands that carry them.
#include "gfx/threaded/GfxClientRecords.h"

#include "core/MemoryManager.h"
#include "core/RequiredHook.h"
#include "gfx/threaded/ClientGPUSkinningInfo.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace
{
constexpr int32_t kTextureDimension3D = 3;
// Atomic so that installing the lookup and constructing a client may happen on different threads.
// The constructor copies the value once, so a later install leaves existing clients unchanged;
// those take a new lookup through SetTextureDimensionLookup.
std::atomic<GfxCombinerTextureDimensionLookup> gDefaultDimensionLookup{nullptr};

template <typename T>
T* NewGfxThreadRecord()
{
    // The memory comes from the tagged allocator and the object is built in place, so it must go
    // back through FreeGfxThreadRecord and not through delete. T() also gives each record its
    // default member values, which leaves the real pointer null until an answer arrives.
    void* memory = TAVIX_MALLOC_ALIGNED(kMemGfxThread, sizeof(T), 16);
    return new (memory) T();
}

template <typename T>
void FreeGfxThreadRecord(T* record)
{
    // The pointer is dereferenced without a test, so callers check for null first. The destructor
    // runs by hand because placement new built the object.
    record->~T();
    TAVIX_FREE(kMemGfxThread, record);
}

// The one-pointer payload of the create and delete commands.
bool WritePointerCommand(GfxCommandStream& stream, int32_t id, const void* record)
{
    // The value points at the parameter itself, so what is written is the pointer's own bytes and
    // not the record behind it. Those bytes are in the stream before this returns.
    const GfxCommandValue value{&record, sizeof(record)};
    return stream.WriteCommand(id, &value, 1);
}

void WriteHolderListCommand(GfxCommandStream& stream, int32_t id, int32_t count,
                            ClientConstantBufferHolder* const* holders)
{
    // One slot for the count and up to sixteen for holders. There is no bounds check here: both
    // callers clamp the count to 0..16 first. With a count of 3, four values go out: the count and
    // three pointers, as the repeat in the command's layout expects.
    GfxCommandValue values[1 + kMaxClientConstantBuffers];
    values[0] = {&count, sizeof(count)};
    for (int32_t i = 0; i < count; ++i)
        values[1 + i] = {&holders[i], sizeof(holders[i])};
    stream.WriteCommand(id, values, 1 + count);
}
}

void FreeClientTextureCombiners(ClientTextureCombiners* combiners)
{
    if (combiners == nullptr)
        return;
    // The units were copied into raw memory and are released as raw memory, with no destructor run
    // on them, so ShaderCombinerDesc must not come to own anything. The real combiners are not
    // touched here; they have to be deleted before the record that names them.
    if (combiners->units != nullptr)
        TAVIX_FREE(kMemGfxThread, combiners->units);
    FreeGfxThreadRecord(combiners);
}

void FreeClientRenderSurface(ClientRenderSurface* surface)
{
    // Surface records are made with plain new, unlike the other records here, so plain delete is
    // the match; it also accepts null.
    delete surface;
}

void FreeClientComputeProgramHolder(ClientComputeProgramHolder* holder)
{
    if (holder != nullptr)
        FreeGfxThreadRecord(holder);
}

void FreeClientConstantBufferHolder(ClientConstantBufferHolder* holder)
{
    // Null is accepted because the destroy call for constant buffers takes a list that may have
    // empty entries.
    if (holder != nullptr)
        FreeGfxThreadRecord(holder);
}

void SetDefaultCombinerTextureDimensionLookup(GfxCombinerTextureDimensionLookup lookup)
{
    gDefaultDimensionLookup.store(lookup);
}

GfxClientResources::GfxClientResources(GfxThreadableDevice* realDevice, const GraphicsCaps& caps)
    : realDevice(realDevice), caps(caps), dimensionLookup(gDefaultDimensionLookup.load())
{
}

GfxClientResources::~GfxClientResources() = default;

void GfxClientResources::MarkRecordingContextUnusable()
{
    // Covers both ways of recording a list: the client has been told that it records one while
    // creations go elsewhere, or the stream itself is a display list. The flag is only raised here
    // and stays up until ClearRecordingContextUnusable.
    if (recordingDisplayList || (stream != nullptr && stream->IsDisplayList()))
        recordingContextUnusable = true;
}

// Null does nothing; recording, the worker frees the record after the command; forwarding, here. The caller's
// pointer is cleared either way.
template <typename Record, typename ForwardDelete>
void GfxClientResources::DeleteRecord(Record*& record, int32_t commandId, ForwardDelete forwardDelete)
{
    if (record == nullptr)
        return;
    // Once the command is written the record belongs to the worker, which may free it at any
    // moment, so nothing below may read through the pointer; it is only cleared.
    if (Recording())
        WritePointerCommand(*stream, commandId, record);
    else
        forwardDelete(record);
    record = nullptr;
}

// [SECTION] RENDER STATES

template <typename Desc, typename Record, typename MakeReal>
const Record* GfxClientResources::Intern(StateMap<Desc, Record>& map, const Desc& desc, int32_t commandId,
                                         MakeReal makeReal)
{
    std::array<uint8_t, sizeof(Desc)> key;
    // Raw bytes make the key, so two descriptions with equal fields but different padding become
    // two records. That costs a duplicate, never a wrong match.
    std::memcpy(key.data(), &desc, sizeof(Desc));
    auto found = map.find(key);
    // A known description sends nothing. While recording, the worker may not have filled realState
    // yet, so the record is to be passed on as a handle and not read for its real state.
    if (found != map.end())
        return &found->second;
    Record& record = map.emplace(key, Record()).first->second;
    // Copied from the key and not assigned, so that the record holds exactly the bytes it is filed
    // under, padding included.
    std::memcpy(static_cast<void*>(&record.desc), key.data(), sizeof(Desc));
    // The record lives in its map node for the client's life, so its address is a stable handle for the worker.
    if (Recording())
        WritePointerCommand(*stream, commandId, &record);
    else
        record.realState = makeReal(record.desc);
    return &record;
}

const ClientBlendState* GfxClientResources::CreateBlendState(const GfxBlendStateDesc& desc)
{
    // The lambda runs only when there is no stream and the description is new, so a client that
    // has a stream throughout may have a null realDevice. The three functions below follow the
    // same pattern with their own map and command.
    return Intern(blendStates, desc, GfxCmd_CreateBlendState,
                  [this](const GfxBlendStateDesc& d) { return realDevice->CreateBlendState(d); });
}

const ClientDepthState* GfxClientResources::CreateDepthState(const GfxDepthStateDesc& desc)
{
    return Intern(depthStates, desc, GfxCmd_CreateDepthState,
                  [this](const GfxDepthStateDesc& d) { return realDevice->CreateDepthState(d); });
}

const ClientStencilState* GfxClientResources::CreateStencilState(const GfxStencilStateDesc& desc)
{
    return Intern(stencilStates, desc, GfxCmd_CreateStencilState,
                  [this](const GfxStencilStateDesc& d) { return realDevice->CreateStencilState(d); });
}

const ClientRasterState* GfxClientResources::CreateRasterState(const GfxRasterStateDesc& desc)
{
    return Intern(rasterStates, desc, GfxCmd_CreateRasterState,
                  [this](const GfxRasterStateDesc& d) { return realDevice->CreateRasterState(d); });
}

size_t GfxClientResources::GetStateRecordCount() const
{
    // Nothing here removes a record from the maps, so this number can only grow while the client
    // lives.
    return blendStates.size() + depthStates.size() + stencilStates.size() + rasterStates.size();
}

// [SECTION] TEXTURE COMBINERS

ClientTextureCombiners* GfxClientResources::CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* units,
                                                                   const ShaderPropertySheet* sheet)
{
    // All refusals come before the first allocation, so a null result leaves nothing to undo. A
    // count of 0 is valid, even with null units, and gives a record without a unit array.
    if (count < 0 || count > caps.maxCombinerUnits || (count > 0 && units == nullptr))
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        // The real device is asked directly on the calling thread, even while recording. A client
        // without a real device skips this test and accepts the units as they are.
        if (realDevice != nullptr && !realDevice->IsCombinerSupported(units[i]))
            return nullptr;
    }
    if (!caps.has3DTextures)
    {
        // Without a lookup the missing hook is reported and the loop below does not run, so the
        // units go on unchecked for 3D textures.
        if (dimensionLookup == nullptr && count > 0)
            ReportUnsetRequiredHook("GfxCombinerTextureDimensionLookup");
        for (int32_t i = 0; i < count && dimensionLookup != nullptr; ++i)
        {
            if (dimensionLookup(sheet, units[i].textureProperty) == kTextureDimension3D)
                return nullptr;
        }
    }

    ClientTextureCombiners* record = NewGfxThreadRecord<ClientTextureCombiners>();
    // The count and units must be complete before the command is written, since the layout of
    // GfxCmd_SetTextureCombiners later reads unitCount through the record's address to size its
    // arrays.
    record->unitCount = count;
    if (count > 0)
    {
        void* memory = TAVIX_MALLOC_ALIGNED(kMemGfxThread, sizeof(ShaderCombinerDesc) * count, 16);
        record->units = static_cast<ShaderCombinerDesc*>(memory);
        // The target is raw memory, so the units are constructed there and not assigned. The
        // record needs its own copy because the caller's array may be gone by the time the worker
        // reads it.
        std::uninitialized_copy(units, units + count, record->units);
    }
    if (!Recording())
    {
        record->realCombiners = realDevice->CreateTextureCombiners(count, record->units, nullptr);
        return record;
    }
    MarkRecordingContextUnusable();
    // Unit count, then the two device flags this engine's devices take none of.
    uint8_t arguments[8] = {};
    std::memcpy(arguments, &count, sizeof(count));
    // Two values of 8 bytes each. For 2 units the second holds the count 2 in its first four bytes
    // and zeros in the rest. The unit descriptions are not in the payload; they are reached
    // through the record.
    const GfxCommandValue values[2] = {{&record, sizeof(record)}, {arguments, sizeof(arguments)}};
    stream->WriteCommand(GfxCmd_CreateTextureCombiners, values, 2);
    return record;
}

void GfxClientResources::DeleteTextureCombiners(ClientTextureCombiners*& combiners)
{
    DeleteRecord(combiners, GfxCmd_DeleteTextureCombiners, [this](ClientTextureCombiners* record) {
        // The real object goes first, because the record holds the only pointer to it that is used
        // here.
        if (record->realCombiners != nullptr)
            realDevice->DeleteTextureCombiners(record->realCombiners);
        FreeClientTextureCombiners(record);
    });
}

// [SECTION] RENDER SURFACES

ClientRenderSurface* GfxClientResources::CreateRenderColorSurface(GpuTextureId texture, int32_t width,
                                                                  int32_t height, int32_t samples, int32_t dimension,
                                                                  int32_t format, uint32_t createFlags)
{
    ClientRenderSurface* surface = new ClientRenderSurface();
    surface->width = width;
    surface->height = height;
    // Only colour surfaces keep their format; the depth creation leaves createArgument at 0.
    surface->createArgument = format;
    if (!Recording())
    {
        surface->realSurface =
            realDevice->CreateRenderColorSurface(texture, width, height, samples, dimension, format, createFlags);
        return surface;
    }
    // uint64 texture ID, then the six remaining arguments in order.
    struct
    {
        uint64_t texture;
        int32_t arguments[6];
    } payload{texture.value, {width, height, samples, dimension, format, static_cast<int32_t>(createFlags)}};
    // 8 bytes of texture ID and six 4-byte arguments make 32, the size the layout table gives this
    // command. A different size would make WriteCommand refuse it.
    static_assert(sizeof(payload) == 32);
    const GfxCommandValue values[2] = {{&surface, sizeof(surface)}, {&payload, sizeof(payload)}};
    stream->WriteCommand(GfxCmd_CreateRenderColorSurface, values, 2);
    return surface;
}

ClientRenderSurface* GfxClientResources::CreateRenderDepthSurface(GpuTextureId texture, int32_t width,
                                                                  int32_t height, int32_t samples, int32_t dimension,
                                                                  int32_t depthFormat, uint32_t createFlags)
{
    ClientRenderSurface* surface = new ClientRenderSurface();
    surface->width = width;
    surface->height = height;
    if (!Recording())
    {
        surface->realSurface =
            realDevice->CreateRenderDepthSurface(texture, width, height, samples, dimension, depthFormat, createFlags);
        return surface;
    }
    // uint64 texture ID, the second to seventh arguments, the eighth, padding.
    struct
    {
        uint64_t texture;
        int32_t arguments[6];
        int32_t last;
        int32_t padding;
    } payload{texture.value, {width, height, samples, dimension, depthFormat, static_cast<int32_t>(createFlags)},
              0, 0};
    // 8 + 24 + 4 + 4 bytes. The explicit padding member gives the last four bytes a defined value,
    // where the compiler's own tail padding would not have one.
    static_assert(sizeof(payload) == 40);
    const GfxCommandValue values[2] = {{&surface, sizeof(surface)}, {&payload, sizeof(payload)}};
    stream->WriteCommand(GfxCmd_CreateRenderDepthSurface, values, 2);
    return surface;
}

ClientRenderSurface* GfxClientResources::CreateBackBufferSurface(RenderSurfaceBase* realSurface, bool color)
{
    // No command is sent and the device creates nothing: the real surface already exists and is
    // only wrapped. Passing the record to DestroyRenderSurface while forwarding destroys that real
    // surface too.
    ClientRenderSurface* surface = new ClientRenderSurface();
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = 1;
    surface->realSurface = realSurface;
    return surface;
}

void GfxClientResources::DestroyRenderSurface(ClientRenderSurface*& surface)
{
    DeleteRecord(surface, GfxCmd_DestroyRenderSurface, [this](ClientRenderSurface* record) {
        if (record->realSurface != nullptr)
            realDevice->DestroyRenderSurface(record->realSurface);
        FreeClientRenderSurface(record);
    });
}

// [SECTION] COMPUTE

ClientComputeProgramHolder* GfxClientResources::CreateComputeProgram(const uint8_t* code, int32_t length)
{
    ClientComputeProgramHolder* holder = NewGfxThreadRecord<ClientComputeProgramHolder>();
    if (!Recording())
    {
        holder->realProgram = realDevice->CreateComputeProgram(code, length);
        return holder;
    }
    MarkRecordingContextUnusable();
    // A negative length or null code becomes 0 bytes, which keeps the payload valid: a value of
    // size 0 may have a null pointer. The count is 8 bytes wide because the layout reads it with
    // that width.
    const uint64_t codeBytes = (length > 0 && code != nullptr) ? static_cast<uint64_t>(length) : 0;
    const GfxCommandValue values[3] = {
        {&holder, sizeof(holder)}, {&codeBytes, sizeof(codeBytes)}, {code, static_cast<uint32_t>(codeBytes)}};
    stream->WriteCommand(GfxCmd_CreateComputeProgram, values, 3);
    return holder;
}

void GfxClientResources::DestroyComputeProgram(ClientComputeProgramHolder*& holder)
{
    DeleteRecord(holder, GfxCmd_DestroyComputeProgram, [this](ClientComputeProgramHolder* record) {
        if (record->realProgram != nullptr)
            realDevice->DestroyComputeProgram(record->realProgram);
        FreeClientComputeProgramHolder(record);
    });
}

void GfxClientResources::CreateComputeConstantBuffers(int32_t count, const int32_t* sizes,
                                                      ClientConstantBufferHolder** outHolders)
{
    // Requests above 16 are cut without a report, so entries of outHolders from index 16 on are
    // left as the caller had them.
    count = std::clamp(count, 0, kMaxClientConstantBuffers);
    for (int32_t i = 0; i < count; ++i)
    {
        outHolders[i] = NewGfxThreadRecord<ClientConstantBufferHolder>();
        // The sizes are not part of the command, so the holder is what carries them to the worker.
        outHolders[i]->sizeBytes = sizes[i];
    }
    if (Recording())
    {
        // A count of 0 still writes a command, with the count and no holders; when forwarding, the
        // device is not called at all.
        WriteHolderListCommand(*stream, GfxCmd_CreateComputeConstantBuffers, count, outHolders);
        return;
    }
    if (count == 0)
        return;
    // The device answers with a plain list of buffer values, which is then spread over the
    // holders.
    uint64_t realBuffers[kMaxClientConstantBuffers] = {};
    realDevice->CreateComputeConstantBuffers(count, sizes, realBuffers);
    for (int32_t i = 0; i < count; ++i)
        outHolders[i]->realBuffer = realBuffers[i];
}

void GfxClientResources::DestroyComputeConstantBuffers(int32_t count, ClientConstantBufferHolder** holders)
{
    count = std::clamp(count, 0, kMaxClientConstantBuffers);
    if (Recording())
    {
        WriteHolderListCommand(*stream, GfxCmd_DestroyComputeConstantBuffers, count, holders);
    }
    else
    {
        uint64_t realBuffers[kMaxClientConstantBuffers] = {};
        int32_t gathered = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (holders[i] == nullptr)
                continue;
            // The value is taken out before its holder is freed. Empty entries are skipped and the
            // rest close up: for holders A, null, C the device gets two values, A's and C's.
            realBuffers[gathered++] = holders[i]->realBuffer;
            FreeClientConstantBufferHolder(holders[i]);
        }
        if (gathered > 0)
            realDevice->DestroyComputeConstantBuffers(gathered, realBuffers);
    }
    // The command already contains the pointers themselves, so clearing the caller's list is
    // harmless in both modes and keeps freed holders from being used again.
    for (int32_t i = 0; i < count; ++i)
        holders[i] = nullptr;
}

// [SECTION] GPU SKINNING

ClientGPUSkinningInfo* GfxClientResources::CreateGPUSkinningInfo()
{
    GPUSkinningInfo* realInfo = realDevice != nullptr ? realDevice->CreateGPUSkinningInfo() : nullptr;
    return realInfo != nullptr ? new ClientGPUSkinningInfo(realInfo) : nullptr;
}

void GfxClientResources::DeleteGPUSkinningInfo(ClientGPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    // The command names the real description and not the proxy, because the proxy is deleted below
    // without waiting for the worker.
    if (Recording())
        WritePointerCommand(*stream, GfxCmd_DeleteGPUSkinningInfo, info->GetRealInfo());
    else
        realDevice->DeleteGPUSkinningInfo(info->GetRealInfo());
    delete info;
}

void GfxClientResources::SkinOnGPU(ClientGPUSkinningInfo* info, const void* destinationHolder, VBO* realDestination,
                                   bool lastThisFrame)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* realInfo = info->GetRealInfo();
    if (!Recording())
    {
        // The destination must be set before the skinning call, which receives no destination of
        // its own. While recording, realDestination is not used; the holder's address travels
        // instead.
        realInfo->SetDestVBO(realDestination);
        realDevice->SkinOnGPU(realInfo, lastThisFrame);
        return;
    }
    const uint8_t flag = lastThisFrame ? 1 : 0;
    const GfxCommandValue values[3] = {{&realInfo, 8}, {&destinationHolder, 8}, {&flag, 1}};
    stream->WriteCommand(GfxCmd_SkinOnGPU, values, 3);
}

void GfxClientResources::UpdateSkinSourceData(ClientGPUSkinningInfo* info, const void* vertices,
                                              const void* influences, bool dirty)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* realInfo = info->GetRealInfo();
    if (!Recording())
    {
        realDevice->UpdateSkinSourceData(realInfo, vertices, influences, dirty);
        return;
    }
    // The vertices go as the second argument, the influences as the pointer after it.
    const uint64_t second = reinterpret_cast<uintptr_t>(vertices);
    const uint8_t flag = dirty ? 1 : 0;
    // Only the two source addresses travel, not the data behind them, in contrast to the bone
    // poses below.
    const GfxCommandValue values[4] = {{&realInfo, 8}, {&second, 8}, {&influences, 8}, {&flag, 1}};
    stream->WriteCommand(GfxCmd_UpdateSkinSourceData, values, 4);
}

void GfxClientResources::UpdateSkinBonePoses(ClientGPUSkinningInfo* info, int32_t boneCount,
                                             const Matrix4x4f* poses)
{
    if (info == nullptr)
        return;
    GPUSkinningInfo* realInfo = info->GetRealInfo();
    if (!Recording())
    {
        realDevice->UpdateSkinBonePoses(realInfo, boneCount, poses);
        return;
    }
    // A negative count or null poses becomes 0, so the command still goes out, with an empty
    // array.
    const int32_t count = (boneCount > 0 && poses != nullptr) ? boneCount : 0;
    const GfxCommandValue values[3] = {
        {&realInfo, 8}, {&count, 4}, {poses, static_cast<uint32_t>(count) * 64u}};
    stream->WriteCommand(GfxCmd_UpdateSkinBonePoses, values, 3);
}
