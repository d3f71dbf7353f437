// GfxDeviceClient: the device the main thread talks to when a graphics worker thread owns the real device. It
// keeps on the main thread everything callers read back, hands out its own records for the device's objects, and
// either calls the real device at once (forwarding) or encodes each call for the worker (streaming); it also
// records display lists (ThreadedDisplayList) that the worker plays again with fresh global values.
#pragma once

#include "core/LabeledArray.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class CommandStreamBuffer;
class GfxCommandStream;
class GfxClientResources;
class GfxDeviceWorker;
class ThreadedDynamicVBO;
class ThreadedDisplayList;
class ThreadSharedObject;
struct ClientRenderSurface;
struct ClientTextureCombiners;
struct DisplayListContext;
struct DisplayListPatchTables;
struct GfxCommandValue;

class GfxDeviceClient final : public GfxThreadableDevice
{
public:
    // Made only by CreateGfxDeviceClient: the worker and the real device come with Start. An external-stream
    // client has neither: its main stream (in externalMemory when given) is read by another party.
    GfxDeviceClient(bool threaded, uint32_t ringBytes, void* externalMemory = nullptr, bool externalStream = false);
    ~GfxDeviceClient() override;

    // The worker makes the real device (on its own thread when threaded and startThread); false when it cannot.
    bool Start(int32_t renderer, bool startThread, int32_t factoryOption);
    // The external-stream client's set-up: no real device; the capabilities come back through the stream.
    void StartExternal();
    bool IsExternalStream() const { return externalStream; }

    bool IsThreaded() const { return threaded; }
    // Operations go into the stream (threaded, the worker holds the context) rather than to the real device.
    bool IsStreaming() const { return recording; }
    GfxThreadableDevice* GetRealDevice() const { return realDevice; }
    GfxDeviceWorker* GetWorker() const { return worker.get(); }
    GfxCommandStream* GetStream() const { return stream.get(); }
    GfxClientResources& GetResources() { return *resources; }
    int32_t GetPresentCount() const { return presentCount; }
    // Presents run on the calling thread, which borrows the context for them, instead of on the worker: for a
    // shell whose present reads state of the main thread. The worker has replayed the frame first.
    void SetPresentsOnCallingThread(bool onCallingThread) { presentOnCallingThread = onCallingThread; }

    // Display lists: between the two, every operation is written into a recording instead of being executed. The
    // end builds the list, plays it once and hands over its one reference; false and no list when something in
    // the recording (a texture upload, a resource creation) cannot be played again. One level only.
    bool BeginRecording();
    bool EndRecording(ThreadedDisplayList** outList);
    bool IsRecordingDisplayList() const { return displayListDepth > 0; }
    // Where a list's call is written: the current stream while operations are streamed or recorded, else none
    // (the worker plays the list at once on this thread).
    GfxCommandStream* GetCurrentWriter() const { return recording ? currentWriter : nullptr; }
    // A list's call just written: while a list is recorded, the call's reference goes with the new list.
    void NoteDisplayListCall(ThreadSharedObject& list);
    // The client's copies after a played list: fog off, the 32-byte fog record, the six stage flags.
    void ApplyDisplayListFogOff();
    void ApplyDisplayListFog(const void* fogRecord);
    void ApplyDisplayListStageFlags(const uint8_t flags[kShaderStageCount]);
    // While a list is recorded: per-stage tables the program values' patches go into, their offsets relative to
    // the stage's value block; the client moves them into the recording when the programs are set. Else none.
    DisplayListPatchTables* GetParamPatchTables(int32_t stage) override;
    void MarkRecordingUnusable() override;
    const DisplayListContext& GetRecordingContext(int32_t index) const;
    // The client's copy of the fog state.
    const GfxFogParams& GetFogParams() const { return fog; }

    // Writes one command into the stream; a command that asks for a reply waits for the worker's signal.
    void Send(int32_t id, std::initializer_list<GfxCommandValue> values);
    // Into the main stream also while a display list is recorded: a buffer's creation, data and deletion happen
    // once, not at every call of the list.
    void SendToMainStream(int32_t id, std::initializer_list<GfxCommandValue> values);
    // A bulk block of the vertex buffers: large form above half the stream, else in one piece.
    void WriteBlock(const void* data, uint32_t sizeBytes);

    // [SECTION] GfxDevice
    void InvalidateState() override;
    void BeginPluginEvent() override {}
    void EndPluginEvent() override {}
    void SetDeviceValue(int32_t value) override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipped(bool flipped) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void RecordSetBlendState(const DeviceBlendState* state, int32_t alphaRefProperty,
                             const ShaderPropertySheet* sheet) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetWireframe(bool on) override;
    bool GetWireframe() const override { return wireframe; }
    void SetInvertWinding(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return sRGBWrite; }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override { return worldMatrix; }
    const Matrix4x4f& GetViewMatrix() override { return viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() override { return projectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() override { return deviceProjection; }
    void SetInverseScale(float scale) override;
    void SetTransformFlags(int32_t normalization, bool oddNegativeScale) override;
    void SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void RecordSetMaterial(const GfxColorReference& ambient, const GfxColorReference& diffuse,
                           const GfxColorReference& specular, const GfxColorReference& emissive,
                           const GfxFloatReference& shininess, const ShaderPropertySheet* sheet) override;
    void RecordSetColor(const GfxColorReference& color, const ShaderPropertySheet* sheet) override;
    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return viewport; }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return scissorState == 1; }
    GfxRectInt GetScissorRect() const override { return scissorRect; }
    TextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                             const ShaderPropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet) override;
    void SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture, int32_t dimension,
                    float mipBias) override;
    void SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisotropy,
                          bool hasMips) override;
    void SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                             const float matrix[16]) override;
    void SetTextureName(GpuTextureId texture, const char* name) override;
    void SetMaterialProperties(const MaterialPropertyBlockView& block) override;
    GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output) override;
    bool IsShaderActive(int32_t stage) const override;
    void DestroySubProgram(GpuProgramVariantSet* subProgram) override;
    void RegisterConstantBuffer(int32_t identifier, int32_t sizeBytes) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void RecordEnableFog(const GfxFogParams& fog, const GfxColorReference& color, int32_t fogStartProperty,
                         int32_t fogEndProperty, int32_t fogDensityProperty, const ShaderPropertySheet* sheet) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    void BeginSkinning(int32_t maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* destination) override;
    void EndSkinning() override;
    void DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology) override;
    bool DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                             uint32_t byteOffset, uint32_t indexCount) override;
    void DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType) override;
    bool DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask,
                                      uint32_t vertexCount, uint32_t indexCount, int32_t topology) override;
    bool DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t byteOffset, uint32_t indexCount) override;
    void DynamicBatchEndTransformed(int32_t transformType) override;
    bool DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices,
                                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                          uint32_t color) override;
    void AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses) override;
    RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat, uint32_t createFlags) override;
    RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t format, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                          int32_t mipLevel, int32_t face) override;
    void SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                         int32_t mipLevel, int32_t face, uint32_t flags) override;
    void ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void TouchRenderSurface(RenderSurfaceBase* surface) override;
    void ResetActiveSurfaceMarks() override;
    void ResetSurfaceMark(RenderSurfaceBase* surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override;
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;
    bool IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t format, int32_t depthFormat) override;
    void ReservedSurfaceOp(RenderSurfaceBase* surface, int32_t a, int32_t b) override;
    uint64_t WrapNativeTexture(uint64_t nativeObject) override;
    void RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue) override;
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override;
    void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                const GfxRectInt& rect, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image) override;
    void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image) override;
    void DeleteTexture(GpuTextureId texture) override;
    void ReservedQuery(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& outFirst, int32_t& outSecond) override;
    void ReservedUpload(int32_t a, int32_t b, int32_t c, int32_t d, const uint8_t* bytes, int32_t length,
                        int32_t e) override;
    int32_t GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ReservedNotify() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireContext() override;
    void ReleaseContext() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive) override;
    void ImmediateEnd() override;
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    bool ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    bool TexGenNeedsPosition(int32_t unit) const override;
    bool TexGenNeedsNormal(int32_t unit) const override;
    bool AnyTexGenNeedsPosition() const override;
    bool AnyTexGenNeedsNormal() const override;
    void ReservedSetting(uint64_t value) override;
    void ResetFrameStats() override;
    void BeginFrameStatsTimer() override;
    void EndFrameStatsTimer() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void SyncStats() override;
    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;
    void RecreateResources() override {}
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(GpuTextureId id) override;
    void IssuePluginEvent(int32_t eventID) override;
    void ReservedDataUpload(uint64_t handle, const uint8_t* bytes, int32_t length) override;
    void ReservedReadback(uint64_t a, uint64_t b, uint64_t c) override;
    void ReservedCopy(uint64_t a, uint64_t b, uint32_t value) override;
    void ReservedBindA(int32_t index, uint64_t handle) override;
    void ReservedBindB(int32_t index, uint64_t handle) override;
    void ReservedUnbind() override;
    ComputeProgram* CreateComputeProgram(const uint8_t* code, int32_t length) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, uint64_t* outHandles) override;
    void DestroyComputeConstantBuffers(int32_t count, const uint64_t* handles) override;
    void ReservedComputeA(uint64_t a, uint64_t b, uint64_t c, int32_t d) override;
    void ReservedComputeB(uint64_t handle) override;
    void ReservedComputeE(uint64_t handle, int32_t a, int32_t b, int32_t c) override;
    void ReservedComputeF(int32_t a, int32_t b, int32_t c) override;
    void ReservedComputeG(int32_t a, int32_t b, int32_t c) override;
    void SetStereoEye(int32_t eye) override;
    int32_t ReservedQueryC(int32_t count) override;
    std::string GetGPUSupportError() override;

    // [SECTION] GfxThreadableDevice: program binding arrives here through the shader helper.
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override;
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
    GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode) override;

private:
    // The written size of the recording stream: the offset the next value lands at.
    uint64_t RecordingPosition() const;
    void SendTo(GfxCommandStream* target, int32_t id, std::initializer_list<GfxCommandValue> values);
    void NoteFogPayload();
    void SendTextureCombiners(ClientTextureCombiners* record, const TextureBinding* textures, const float* unitColors,
                              const CombinerSheetView* sheet);
    void SetTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                    int32_t face, const uint32_t* flags);
    void Present(bool withRegion);
    void SendVolumeUpload(int32_t id, GpuTextureId texture, const GfxTextureUpload& image, int32_t lastValue);
    // The built-in values the layers above wrote into this copy since the last ones sent.
    void SendChangedBuiltinValues();
    void UpdateTexGenMasks(int32_t unit, int32_t mode);
    RenderSurfaceBase* RealColor(const ClientRenderSurface* record);
    RenderSurfaceBase* RealDepth(const ClientRenderSurface* record);
    // Keeps the back-buffer records in step with the real device's back buffer (the shell sets it).
    void RefreshBackBufferRecords();
    static void FollowRealSurface(ClientRenderSurface& record, RenderSurfaceBase* real);
    void MarkBound(int32_t mark, bool colors, bool depth);
    // A surface given to the client: its own record, or the record standing for a surface the shell made with
    // the real device (display surfaces), made on first sight and kept in step with it.
    ClientRenderSurface* RecordOf(RenderSurfaceBase* surface);

    std::unique_ptr<GfxDeviceWorker> worker;   // null for an external stream
    LabeledArray<uint8_t> readBack{kMemDynamicArray};   // what the other party wrote back into the stream
    bool externalStream = false;                        // no worker and no real device: another party reads
    GfxThreadableDevice* realDevice = nullptr;
    bool threaded = false;
    bool recording = false;
    std::unique_ptr<CommandStreamBuffer> ring;
    std::unique_ptr<GfxCommandStream> stream;
    // Context 0 carries the main stream, context 1 the display-list recording.
    std::unique_ptr<DisplayListContext[]> recordingContexts;
    DisplayListContext* currentContext = nullptr;
    GfxCommandStream* currentWriter = nullptr;
    int32_t displayListDepth = 0;
    std::unique_ptr<DisplayListPatchTables[]> paramPatches;   // one per stage, while a list is recorded
    std::unique_ptr<GfxClientResources> resources;
    std::unique_ptr<ThreadedDynamicVBO> dynamicVBO;
    Matrix4x4f worldMatrix;
    Matrix4x4f worldViewMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f deviceProjection;
    Matrix4x4f viewProjection;
    uint32_t matrixDirty = 7;
    GfxRectInt viewport;
    GfxRectInt scissorRect;
    int32_t scissorState = -1;
    ClientRenderSurface* boundColorRecords[4] = {};
    ClientRenderSurface* boundDepthRecord = nullptr;
    ClientRenderSurface* backColorRecord = nullptr;
    ClientRenderSurface* backDepthRecord = nullptr;
    int32_t contextDepth = 0;
    uint32_t cpuFence = 0;
    int32_t presentCount = 0;
    bool presentPending = false;
    bool presentOnCallingThread = false;
    bool sRGBWrite = false;
    bool wireframe = false;
    uint32_t texGenPositionUnits = 0;
    uint32_t texGenNormalUnits = 0;
    bool stageActive[kShaderStageCount] = {};
    GfxLight lights[8];
    GfxFogParams fog;
    float ambient[4] = {};
    std::unique_ptr<BuiltinShaderParamValues> sentBuiltins;
    std::unordered_set<const RenderSurfaceBase*> ownRecords;
    std::unordered_map<const RenderSurfaceBase*, ClientRenderSurface*> shellRecords;
};
