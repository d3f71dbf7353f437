// RecordingGfxDevice: a device that does no drawing but records every call, with capabilities set by its owner.
//
// It stands in where no real device is wanted (unit tests, headless runs): the engine drives it exactly as
// a real one, and the transcript shows what the engine asked and in which order.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "core/Vector3.h"
#include "gfx/GfxDevice.h"

// What the device answers; the owner may change any of it between calls.
struct RecordingGfxCapabilities
{
    int32_t renderer = kGfxRendererGLES20;
    int32_t presentMode = 1;
    bool validState = true;
    // HandleInvalidState brings the device back (valid again) when true; otherwise the device stays lost.
    bool canRecover = true;
    std::string gpuSupportError; // empty: the GPU is supported
    bool readbackFails = false;
    uint8_t readbackByte = 0; // every byte a readback writes
    // Programs are bound through SetShadersThreadable; SetShadersMainThread then only reports misuse.
    bool threadable = false;
    int32_t maxRenderSurfaceSize = 4096;
    // CreateRenderColorSurface and CreateRenderDepthSurface make no surface (as a device out of memory).
    bool refusesRenderSurfaces = false;
    int32_t targetWidth = 0; // what GetCurrentTargetWidth/Height answer
    int32_t targetHeight = 0;
    // What CreateGpuProgram builds: nothing by default, as the device draws nothing. An owner that needs
    // programs gets ones that bind nothing and report themselves supported or not.
    enum class Programs { kNone, kSupported, kUnsupported };
    Programs programs = Programs::kNone;
    // The kind the built programs report (kGpuProgramKindGLSL: they carry both stages, as the OpenGL ES ones do).
    int32_t programKind = -1;
    // When set, CreateGpuProgram hands it the creation output to fill as a real compile would (parameters,
    // channel bindings, errors, the separate-sets flag), whatever it builds.
    std::function<void(const std::string& source, CreateGpuProgramOutput& output)> programOutput;
    // CreateTextureCombiners makes a record by the OpenGL ES devices' rule for this many vertex attributes
    // (MakeTextureCombinersWithinAttributes); 0 makes none, as a device without fixed-function stages.
    int32_t combinerVertexAttribs = 0;
    // CreateVBO makes a RecordingVBO (gfx/RecordingVBO.h) writing into this transcript; otherwise it makes none.
    bool makesBuffers = false;
    // The transcript keeps each operation's name without its arguments (a call observer still sees them all),
    // for an owner that counts calls and would otherwise pay for formatting every matrix.
    bool namesOnly = false;
};

// Every operation that does something is recorded with its arguments ("SetWireframe 1"); queries (Get..., Is...,
// ...TexGenNeeds...) answer from what was set and are not recorded. Operations with shared base behaviour run it
// after recording.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    explicit RecordingGfxDevice(const RecordingGfxCapabilities& capabilities = {});
    ~RecordingGfxDevice() override;

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return viewport; }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return scissorEnabled; }
    GfxRectInt GetScissorRect() const override { return scissor; }
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                          int32_t face) override;
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override { return activeDepth; }
    // Fills the rectangle with capabilities.readbackByte; false when capabilities.readbackFails.
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    int32_t GetPresentMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void SetStereoEye(int32_t eye) override;
    std::string GetGPUSupportError() override;
    void ResetFrameStats() override;
    void BeginFrameStatsTimer() override;

    void SetDeviceValue(int32_t value) override;
    void SetProjectionFlipped(bool flipped) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& desc) override;
    void RecordSetBlendState(const DeviceBlendState* state, int32_t alphaRefProperty,
                             const ShaderPropertySheet* sheet) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override;
    void SetInvertWinding(bool invert) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override;
    const Matrix4x4f& GetViewMatrix() override;
    const Matrix4x4f& GetProjectionMatrix() override;
    const Matrix4x4f& GetDeviceProjectionMatrix() override;
    void SetInverseScale(float scale) override;
    void SetTransformFlags(int32_t normalization, bool oddNegativeScale) override;
    void SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void RecordSetMaterial(const GfxColorReference& ambient, const GfxColorReference& diffuse,
                           const GfxColorReference& specular, const GfxColorReference& emissive,
                           const GfxFloatReference& shininess, const ShaderPropertySheet* sheet) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void RecordSetColor(const GfxColorReference& color, const ShaderPropertySheet* sheet) override;
    void SetColor(const ColorRGBAf& color) override;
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
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
    bool IsShaderActive(int32_t stage) const override;
    void DestroySubProgram(GpuProgramVariantSet* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int32_t identifier, int32_t sizeBytes) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void RecordEnableFog(const GfxFogParams& fog, const GfxColorReference& color, int32_t fogStartProperty,
                         int32_t fogEndProperty, int32_t fogDensityProperty, const ShaderPropertySheet* sheet) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    void BeginSkinning(int32_t maxSkinCount) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* destination) override;
    void EndSkinning() override;
    void DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology) override;
    bool DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t byteOffset,
                             uint32_t indexCount) override;
    void DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType) override;
    bool DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask, uint32_t vertexCount,
                                      uint32_t indexCount, int32_t topology) override;
    bool DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t byteOffset, uint32_t indexCount) override;
    void DynamicBatchEndTransformed(int32_t transformType) override;
    bool DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices, uint32_t vertexCount,
                                          const uint16_t* indices, uint32_t indexCount, uint32_t color) override;
    void AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls) override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences, bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses) override;
    // Surfaces are records the device owns, named "#1", "#2"... in the transcript in the order they were made.
    RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat, uint32_t createFlags) override;
    RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t format, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                         int32_t face, uint32_t flags) override;
    void ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void TouchRenderSurface(RenderSurfaceBase* surface) override;
    void ResetActiveSurfaceMarks() override;
    void ResetSurfaceMark(RenderSurfaceBase* surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void SetBackBufferColorSurface(RenderSurfaceBase* surface) override;
    void SetBackBufferDepthSurface(RenderSurfaceBase* surface) override;
    bool IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t format, int32_t depthFormat) override;
    void ReservedSurfaceOp(RenderSurfaceBase* surface, int32_t a, int32_t b) override;
    GpuTextureId CreateTextureID() override;
    void FreeTextureID(GpuTextureId id) override;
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
    void ReservedNotify() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireContext() override;
    void ReleaseContext() override;
    void ImmediateShape(int32_t kind, float centerX, float centerY, float centerZ, float size) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive) override;
    void ImmediateEnd() override;
    bool ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void ReservedHook() override;
    bool TexGenNeedsPosition(int32_t unit) const override;
    bool TexGenNeedsNormal(int32_t unit) const override;
    bool AnyTexGenNeedsPosition() const override;
    bool AnyTexGenNeedsNormal() const override;
    void ReservedSetting(uint64_t value) override;
    void EndFrameStatsTimer() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void SyncStats() override;
    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;
    void ReservedHookB() override;
    void ReservedHookC() override;
    void RecreateResources() override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(GpuTextureId id) override;
    void IssuePluginEvent(int32_t eventID) override;
    uint32_t CreateSecondaryID() override;
    void FreeSecondaryID(uint32_t id) override;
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
    void ReservedComputeC(int32_t count, const uint64_t* handles, uint64_t a, uint64_t b, const uint8_t* bytes,
                          const int32_t* indicesA, const int32_t* indicesB, const int32_t* indicesC) override;
    void ReservedComputeD(int32_t handleCount, const uint64_t* handles, int32_t valueCount,
                          const int32_t* values) override;
    void ReservedComputeE(uint64_t handle, int32_t a, int32_t b, int32_t c) override;
    void ReservedComputeF(int32_t a, int32_t b, int32_t c) override;
    void ReservedComputeG(int32_t a, int32_t b, int32_t c) override;
    int32_t ReservedQueryB() override;
    int32_t ReservedQueryC(int32_t count) override;
    bool IsCombinerSupported(const ShaderCombinerDesc& combiner) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override;
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
    GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode) override;
    int32_t RegisterNativeTextureThreadable(GpuTextureId texture, uint64_t nativeObject) override;

    RecordingGfxCapabilities& Capabilities() { return capabilities; }
    // "#n" for a surface this device made, "null", else the address.
    std::string SurfaceName(const RenderSurfaceBase* surface) const;
    int32_t LiveRenderSurfaceCount() const { return static_cast<int32_t>(surfaces.size()); }
    // The vertices given since the last ImmediateBegin.
    const std::vector<Vector3f>& ImmediateVertices() const { return immediateVertices; }
    // One entry per call, the operation's name (with its argument where it has one, "SetStereoEye 1").
    const std::vector<std::string>& Calls() const { return calls; }
    // The colour of the last SetAmbient call; zero before any.
    const float* LastAmbient() const { return lastAmbient; }
    void ClearCalls() { calls.clear(); }
    // Called with every entry as it is recorded, so a test can interleave it with other events.
    void SetCallObserver(std::function<void(const std::string&)> observer) { callObserver = std::move(observer); }
    // Run by PresentToScreen after it is recorded: what a real device's present tells the shell.
    void SetPresentCallback(void (*callback)()) { presentCallback = callback; }

private:
    void Record(std::string call);
    // Records the operation's name with its arguments, or its name alone (capabilities.namesOnly).
    template <typename... Args>
    void RecordCall(const char* name, const Args&... args);
    RenderSurfaceBase* MakeSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                   uint32_t flags, bool color);

    RecordingGfxCapabilities capabilities;
    std::vector<std::string> calls;
    float lastAmbient[4] = {};
    std::function<void(const std::string&)> callObserver;
    void (*presentCallback)() = nullptr;
    GfxRectInt viewport;
    GfxRectInt scissor;
    bool scissorEnabled = false;
    RenderSurfaceBase* activeColors[4] = {};
    RenderSurfaceBase* activeDepth = nullptr;
    bool wireframe = false;
    bool sRGBWrite = false;
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    GpuProgram* activePrograms[kShaderStageCount] = {};
    uint32_t nextFence = 1;
    std::vector<Vector3f> immediateVertices;
    std::deque<DeviceBlendState> blendStates;
    std::deque<DeviceDepthState> depthStates;
    std::deque<DeviceStencilState> stencilStates;
    std::deque<DeviceRasterState> rasterStates;
    // The surfaces made and not destroyed, with their transcript numbers.
    std::map<const RenderSurfaceBase*, int32_t> surfaces;
    int32_t surfaceSerial = 0;
};
