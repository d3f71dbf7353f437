// GfxClientRecords: what the threaded client hands out in place of the real device's objects, so that creating
// one never waits for the worker, and the create and delete commands that carry them.
#pragma once

#include "gfx/GfxDeviceTypes.h"
#include "gfx/RenderSurface.h"

#include <array>
#include <cstdint>
#include <map>

struct GraphicsCaps;
struct ShaderCombinerDesc;
struct TextureCombiners;
struct ComputeProgram;
class VBO;
class GfxThreadableDevice;
class GfxCommandStream;
class ShaderPropertySheet;
class ClientGPUSkinningInfo;
struct Matrix4x4f;

// Render-state records: the description, then the real state the worker (or the forwarding client) fills in.
template <typename Desc, typename RealState>
struct ClientStateRecord
{
    Desc desc;
    const RealState* realState = nullptr;
};
using ClientBlendState = ClientStateRecord<GfxBlendStateDesc, DeviceBlendState>;
using ClientDepthState = ClientStateRecord<GfxDepthStateDesc, DeviceDepthState>;
using ClientStencilState = ClientStateRecord<GfxStencilStateDesc, DeviceStencilState>;
using ClientRasterState = ClientStateRecord<GfxRasterStateDesc, DeviceRasterState>;

// Returned by CreateTextureCombiners; record and unit array are GfxThread memory.
struct ClientTextureCombiners
{
    TextureCombiners* realCombiners = nullptr;   // filled by the worker, or by the client when forwarding
    ShaderCombinerDesc* units = nullptr;         // a copy of the caller's units
    int32_t unitCount = 0;
};

// What became of a surface's contents since it was last bound.
enum ClientSurfaceContent : int32_t
{
    kClientSurfaceNone = 0,
    kClientSurfaceCleared = 1,
    kClientSurfaceDrawn = 2,
    kClientSurfaceKept = 3,
};

// Returned by the render-surface creations and kept for the two back-buffer surfaces.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface = nullptr;
    int32_t createArgument = 0;   // colour surfaces: the creation's format argument
    int32_t contentMark = kClientSurfaceNone;
};

// Cells the worker fills with the real compute objects.
struct ClientComputeProgramHolder
{
    ComputeProgram* realProgram = nullptr;
};
struct ClientConstantBufferHolder
{
    uint64_t realBuffer = 0;
    int32_t sizeBytes = 0;
};

constexpr int32_t kMaxClientConstantBuffers = 16;

// The worker frees what a delete command names with these, the client what it deletes while forwarding.
void FreeClientTextureCombiners(ClientTextureCombiners* combiners);
void FreeClientRenderSurface(ClientRenderSurface* surface);
void FreeClientComputeProgramHolder(ClientComputeProgramHolder* holder);
void FreeClientConstantBufferHolder(ClientConstantBufferHolder* holder);

// The texture dimension (3 for a 3D texture) the sheet, or the global sheet, holds for a texture property. The
// layer that owns property sheets installs it.
using GfxCombinerTextureDimensionLookup = int32_t (*)(const ShaderPropertySheet* sheet, int32_t textureProperty);
// The lookup every client's records start with; the shader run-time installs it.
void SetDefaultCombinerTextureDimensionLookup(GfxCombinerTextureDimensionLookup lookup);

// The client's records and their commands. With a stream the commands go into it (threaded or recording);
// without one the real device answers at once and the record is filled from its answer.
class GfxClientResources
{
public:
    GfxClientResources(GfxThreadableDevice& realDevice, const GraphicsCaps& caps)
        : GfxClientResources(&realDevice, caps) {}
    // realDevice: null for a client over an external stream, which never forwards.
    GfxClientResources(GfxThreadableDevice* realDevice, const GraphicsCaps& caps);
    ~GfxClientResources();
    GfxClientResources(const GfxClientResources&) = delete;
    GfxClientResources& operator=(const GfxClientResources&) = delete;

    void SetStream(GfxCommandStream* stream) { this->stream = stream; }
    GfxCommandStream* GetStream() const { return stream; }
    void SetTextureDimensionLookup(GfxCombinerTextureDimensionLookup lookup) { dimensionLookup = lookup; }
    // Set when a display list being recorded can no longer be replayed (it made a resource); the recorder clears it.
    bool IsRecordingContextUnusable() const { return recordingContextUnusable; }
    void ClearRecordingContextUnusable() { recordingContextUnusable = false; }
    // While the client records a display list its creation commands still go to the main stream (or the real
    // device), and those that cannot be part of a list mark the recording.
    void SetRecordingDisplayList(bool on) { recordingDisplayList = on; }

    // One record per distinct description, compared byte for byte; a create command only for a new one.
    const ClientBlendState* CreateBlendState(const GfxBlendStateDesc& desc);
    const ClientDepthState* CreateDepthState(const GfxDepthStateDesc& desc);
    const ClientStencilState* CreateStencilState(const GfxStencilStateDesc& desc);
    const ClientRasterState* CreateRasterState(const GfxRasterStateDesc& desc);
    size_t GetStateRecordCount() const;

    // Null, with nothing allocated or sent, when the units exceed the combiner limit, a colour combiner is not
    // supported, or a unit's texture is 3D on a device without 3D textures.
    ClientTextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* units,
                                                   const ShaderPropertySheet* sheet);
    void DeleteTextureCombiners(ClientTextureCombiners*& combiners);

    ClientRenderSurface* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                  int32_t samples, int32_t dimension, int32_t format,
                                                  uint32_t createFlags);
    ClientRenderSurface* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                  int32_t samples, int32_t dimension, int32_t depthFormat,
                                                  uint32_t createFlags);
    // A record for one of the real device's back-buffer surfaces.
    ClientRenderSurface* CreateBackBufferSurface(RenderSurfaceBase* realSurface, bool color);
    void DestroyRenderSurface(ClientRenderSurface*& surface);

    ClientComputeProgramHolder* CreateComputeProgram(const uint8_t* code, int32_t length);
    void DestroyComputeProgram(ClientComputeProgramHolder*& holder);
    // outHolders receives one holder per buffer (at most 16).
    void CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, ClientConstantBufferHolder** outHolders);
    void DestroyComputeConstantBuffers(int32_t count, ClientConstantBufferHolder** holders);

    // The real device is asked at once, even when threaded; null when it does not skin on the GPU.
    ClientGPUSkinningInfo* CreateGPUSkinningInfo();
    // Deletes the proxy; the real description goes by command when threaded, else through the real device.
    void DeleteGPUSkinningInfo(ClientGPUSkinningInfo* info);
    // destinationHolder: the cell of the proxy's destination buffer that the worker resolves; realDestination:
    // that buffer's real vertex buffer, used when forwarding.
    void SkinOnGPU(ClientGPUSkinningInfo* info, const void* destinationHolder, VBO* realDestination,
                   bool lastThisFrame);
    // Threaded, the caller must keep the source data until the worker has copied it (a CPU fence after this).
    void UpdateSkinSourceData(ClientGPUSkinningInfo* info, const void* vertices, const void* influences,
                              bool dirty);
    void UpdateSkinBonePoses(ClientGPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses);

private:
    bool Recording() const { return stream != nullptr; }
    void MarkRecordingContextUnusable();
    template <typename Record, typename ForwardDelete>
    void DeleteRecord(Record*& record, int32_t commandId, ForwardDelete forwardDelete);

    // Keyed by the description's bytes, padding included: a copy of the struct need not keep its padding.
    template <typename Desc, typename Record>
    using StateMap = std::map<std::array<uint8_t, sizeof(Desc)>, Record>;
    template <typename Desc, typename Record, typename MakeReal>
    const Record* Intern(StateMap<Desc, Record>& map, const Desc& desc, int32_t commandId, MakeReal makeReal);

    GfxThreadableDevice* realDevice;
    const GraphicsCaps& caps;
    GfxCommandStream* stream = nullptr;
    GfxCombinerTextureDimensionLookup dimensionLookup = nullptr;
    bool recordingContextUnusable = false;
    bool recordingDisplayList = false;
    StateMap<GfxBlendStateDesc, ClientBlendState> blendStates;
    StateMap<GfxDepthStateDesc, ClientDepthState> depthStates;
    StateMap<GfxStencilStateDesc, ClientStencilState> stencilStates;
    StateMap<GfxRasterStateDesc, ClientRasterState> rasterStates;
};
