// GfxDevice: the abstract graphics device all rendering passes through, and the state every device shares.
//
// The virtual operations are declared in their fixed table order (the destructor holds the first two places).
// Operations a concrete device must supply are pure; the rest carry the shared base behaviour. A few slots are
// known elsewhere by other names, matched by their arguments:
//   SetShadersMainThread = ApplyShaders,  BeforeDrawCall = CommitDrawState,
//   CreateRenderDepthSurface (83) and CreateRenderColorSurface (84) are sometimes swapped,
//   ResolveRenderTexture (88) and ResolveColorSurface (92) are sometimes swapped,
//   TouchRenderSurface (89) = DiscardContents = MarkContentsDiscardable,
//   ReservedSurfaceOp (100) = SetRenderSurfaceHint,
//   ReadbackPixels = ReadPixels (134).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/LabeledArray.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/RenderSurface.h"
#include "gfx/VBO.h"

struct ColorRGBAf;
struct Matrix4x4f;
struct TextureCombiners;
struct ShaderCombinerDesc;
class CombinerSheetView;
class GpuProgram;
class GpuProgramParamSet;
struct GpuProgramVariantSet;
struct CreateGpuProgramOutput;
struct GPUSkinningInfo;
struct ComputeProgram;
struct MaterialPropertyRecord;
struct TextureBinding;
class DynamicVBO;
class PixelImageView;
class ShaderPropertySheet;
class VertexChannelBindings;
struct DisplayListPatchTables;
struct BatchVertexSource;
struct DynamicBatchState;

// Renderer codes a device reports.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = 4,      // no device: the factory makes none
    kGfxRendererGLES20 = 8,
    kGfxRendererGLES30 = 11,
    kGfxRendererMetal = 16,
};

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7,
};

// ImmediateBegin's primitives.
enum GfxImmediatePrimitive : int32_t
{
    kGfxImmediateTriangles = 0,
    kGfxImmediateTriangleStrip = 1,
    kGfxImmediateQuads = 2,
    kGfxImmediateLines = 3,
};

// ImmediateShape's kinds.
enum GfxImmediateShape : int32_t
{
    kGfxShapeCube = 0,
    kGfxShapeDodecahedron = 1,
};

constexpr int32_t kShaderStageCount = 6;
constexpr int32_t kShaderStageFragment = 2;

// A rectangle of the render target in pixels, origin at the bottom left as GL has it.
struct GfxRectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const GfxRectInt&) const = default;
};

// A property block as SetMaterialProperties takes it: property records and their float values.
struct MaterialPropertyBlockView
{
    const MaterialPropertyRecord* properties = nullptr;
    int32_t propertyCount = 0;
    const float* values = nullptr;
    int32_t valueCount = 0;
};

// The 16-byte record of one material property in a property block; the shader run-time's per-draw blocks keep
// their records in this layout, so they reach the device as plain copies.
struct MaterialPropertyRecord
{
    int32_t nameIndex = -1;      // interned property name
    uint8_t rows = 0;            // 1 for scalars and vectors, 4 for a matrix
    uint8_t columns = 0;         // 1 for a float, 4 for a vector, colour or matrix
    uint8_t textureDimension = 0; // dimension code of a texture property; 0 for values
    int32_t count = 1;           // elements
    int32_t valueOffset = 0;     // into the block's floats
};
static_assert(sizeof(MaterialPropertyRecord) == 16);
static_assert(offsetof(MaterialPropertyRecord, rows) == 4 && offsetof(MaterialPropertyRecord, columns) == 5 &&
              offsetof(MaterialPropertyRecord, textureDimension) == 6 && offsetof(MaterialPropertyRecord, count) == 8 &&
              offsetof(MaterialPropertyRecord, valueOffset) == 12);

class GfxDevice
{
public:
    GfxDevice();
    // 1-2
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // 2: forget all cached render state so that the next state calls reach the graphics API.
    virtual void InvalidateState() = 0;
    // 3-4: around a native render-plugin callback.
    virtual void BeginPluginEvent() { InvalidateState(); }
    virtual void EndPluginEvent() { InvalidateState(); }
    // 5
    virtual void SetDeviceValue(int32_t value) { deviceValue = value; }
    // 6: clears the buffers of the flags (GfxClearFlags) of the current target; color is RGBA.
    virtual void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) = 0;
    // 7: negates the stored projection's y terms once per change and sets "_ProjectionParams".x to -1 or 1.
    virtual void SetProjectionFlipped(bool flipped);

    // 8-21: render state.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& desc);
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& desc);
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& desc);
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& desc);
    virtual void RecordSetBlendState(const DeviceBlendState* state, int32_t alphaRefProperty,
                                     const ShaderPropertySheet* sheet);
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef);
    virtual void SetRasterState(const DeviceRasterState* state);
    virtual void SetDepthState(const DeviceDepthState* state);
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef);
    virtual void SetWireframe(bool wireframe);
    virtual bool GetWireframe() const;
    virtual void SetInvertWinding(bool invert);
    virtual void SetSRGBWrite(bool enable);
    virtual bool GetSRGBWrite();

    // 22-32: matrices. The type's low two bits are the normalisation mode, bit 2 the odd negative scale.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix();
    virtual const Matrix4x4f& GetViewMatrix();
    virtual const Matrix4x4f& GetProjectionMatrix();
    virtual const Matrix4x4f& GetDeviceProjectionMatrix();
    virtual void SetInverseScale(float scale);
    virtual void SetTransformFlags(int32_t normalization, bool oddNegativeScale);

    // 33-37: fixed-function lighting and colour.
    virtual void SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial);
    virtual void RecordSetMaterial(const GfxColorReference& ambient, const GfxColorReference& diffuse,
                                   const GfxColorReference& specular, const GfxColorReference& emissive,
                                   const GfxFloatReference& shininess, const ShaderPropertySheet* sheet);
    virtual void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess);
    virtual void RecordSetColor(const GfxColorReference& color, const ShaderPropertySheet* sheet);
    virtual void SetColor(const ColorRGBAf& color);

    // 38-43
    virtual void SetViewport(const GfxRectInt& rect) = 0;
    virtual GfxRectInt GetViewport() const = 0;
    virtual void SetScissorRect(const GfxRectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual GfxRectInt GetScissorRect() const = 0;

    // 44-51: textures and combiners.
    virtual TextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                                     const ShaderPropertySheet* sheet);
    virtual void DeleteTextureCombiners(TextureCombiners*& combiners);
    // Binds the stages' textures and colours as the sheet view resolves them.
    virtual void SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet);
    virtual void SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture, int32_t dimension,
                            float mipBias);
    virtual void SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap,
                                  int32_t anisotropy, bool hasMips);
    virtual void SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                                     const float matrix[16]);
    virtual void SetTextureName(GpuTextureId texture, const char* name);
    virtual void SetMaterialProperties(const MaterialPropertyBlockView& block);

    // 52-57: GPU programs.
    virtual GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParamSet* const params[kShaderStageCount],
                                      const uint8_t* const paramsBuffer[kShaderStageCount]);
    virtual bool IsShaderActive(int32_t stage) const;
    // Destroys the sub-program's GPU program (once: its fog variants share it) and parameter sets, then frees
    // the record; null is ignored.
    virtual void DestroySubProgram(GpuProgramVariantSet* subProgram);
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void RegisterConstantBuffer(int32_t identifier, int32_t sizeBytes) { (void)identifier, (void)sizeBytes; }

    // 58-63: lights and fog.
    virtual void DisableLights(int32_t startLight);
    virtual void SetLight(int32_t light, const GfxLight& data);
    virtual void SetAmbient(const float ambient[4]);
    // fog holds the mode, the colour and the literal start, end and density; a property (not -1) replaces one.
    virtual void RecordEnableFog(const GfxFogParams& fog, const GfxColorReference& color, int32_t fogStartProperty,
                                 int32_t fogEndProperty, int32_t fogDensityProperty, const ShaderPropertySheet* sheet);
    virtual void EnableFog(const GfxFogParams& fog);
    virtual void DisableFog();

    // 64-69: buffers and CPU skinning.
    virtual VBO* CreateVBO();
    virtual void DeleteVBO(VBO* vbo);
    virtual DynamicVBO* GetDynamicVBO();
    virtual void BeginSkinning(int32_t maxSkinCount);
    // False when the destination cannot be mapped: the record's buffers are released and nothing is kept.
    virtual bool SkinMesh(const SkinMeshInfo& skin, VBO* destination);
    virtual void EndSkinning();

    // 70-77: dynamic batching and its statistics. The index batch draws index ranges of one shared vertex
    // buffer with a single draw; the transformed batch writes transformed vertices into the dynamic buffer.
    virtual void DynamicBatchBegin(const VertexChannelBindings& channels, int32_t topology);
    // False when the mesh was not appended (the index buffer would overflow): the caller draws it on its own.
    virtual bool DynamicBatchAddMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                     uint32_t byteOffset, uint32_t indexCount);
    virtual void DynamicBatchEnd(VBO& vbo, const Matrix4x4f& matrix, int32_t transformType);
    // False when the dynamic buffer refuses the chunk: the renderers are then drawn one by one.
    virtual bool DynamicBatchBeginTransformed(const VertexChannelBindings& channels, uint32_t channelMask,
                                              uint32_t vertexCount, uint32_t indexCount, int32_t topology);
    // False when the mesh does not fit what Begin reserved and was left out.
    virtual bool DynamicBatchAddTransformedMesh(const Matrix4x4f& matrix, const BatchVertexSource& vertices,
                                                uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                                uint32_t byteOffset, uint32_t indexCount);
    virtual void DynamicBatchEndTransformed(int32_t transformType);
    virtual bool DynamicBatchAddTransformedSprite(const Matrix4x4f& matrix, const void* spriteVertices,
                                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                                  uint32_t color);
    // One finished batch of drawCalls meshes: the batch block grows by (1, drawCalls, primitives, vertices).
    virtual void AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls);

    // 78-82: GPU skinning.
    virtual GPUSkinningInfo* CreateGPUSkinningInfo();
    virtual void DeleteGPUSkinningInfo(GPUSkinningInfo* info);
    virtual void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame);
    virtual void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                                      bool dirty);
    virtual void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses);

    // 83-100: render surfaces. A surface with a texture ID and one sample is a texture of the dimension (2 or
    // 4); otherwise it is a buffer of its own. Null when the device cannot make it. Colour flags
    // (RenderSurfaceFlags): 2 mips, 4 sRGB, 0x40 no colour storage, 0x80 regenerate mips; depth flags: 8 shadow
    // map, 0x20 the render texture's depth-surface request, 0x40 no depth storage.
    virtual RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t dimension, int32_t depthFormat,
                                                        uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t dimension, int32_t format,
                                                        uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    // Makes the surfaces (count colours, at most 4) the target of the following draws; a cube face below 0 is
    // none.
    virtual void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                  int32_t mipLevel, int32_t face) = 0;
    // As SetRenderTargets; the base ignores the flags.
    virtual void SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                 int32_t mipLevel, int32_t face, uint32_t flags);
    virtual void ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The surface's contents are not needed any more: the device may drop them instead of keeping them.
    virtual void TouchRenderSurface(RenderSurfaceBase* surface);
    virtual void ResetActiveSurfaceMarks() {}
    virtual void ResetSurfaceMark(RenderSurfaceBase* surface) { (void)surface; }
    // The samples of the multisampled source into the single-sample destination.
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination);
    virtual RenderSurfaceBase* GetActiveColorSurface(int32_t index) = 0;
    virtual RenderSurfaceBase* GetActiveDepthSurface() = 0;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return backBufferColorSurface; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return backBufferDepthSurface; }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface) { backBufferColorSurface = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { backBufferDepthSurface = surface; }
    virtual bool IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t format, int32_t depthFormat);
    // A usage hint for the surface; no device of this system acts on it.
    virtual void ReservedSurfaceOp(RenderSurfaceBase* surface, int32_t a, int32_t b)
    {
        (void)surface, (void)a, (void)b;
    }

    // 101-111: texture IDs are handed out from 11 upward and never reused; the map gives each its native texture.
    virtual GpuTextureId CreateTextureID();
    virtual void FreeTextureID(GpuTextureId) {}
    virtual uint64_t WrapNativeTexture(uint64_t nativeObject) { return nativeObject; }
    virtual void RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue);
    virtual void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image);
    virtual void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                        const GfxRectInt& rect, int32_t format, int32_t colorSpace);
    virtual void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image);
    virtual void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image);
    virtual void DeleteTexture(GpuTextureId texture);
    virtual void ReservedQuery(int32_t a, int32_t b, int32_t c, int32_t d, int32_t& outFirst, int32_t& outSecond);
    virtual void ReservedUpload(int32_t a, int32_t b, int32_t c, int32_t d, const uint8_t* bytes,
                                int32_t length, int32_t e);

    // 112-125: frames.
    // 1: the frame is presented at the end of its own loop and the statistics are reset after it.
    virtual int32_t GetPresentMode() = 0;
    // Sets the inside-frame flag.
    virtual void BeginFrame() = 0;
    // Clears the inside-frame flag.
    virtual void EndFrame() = 0;
    virtual void PresentToScreen() = 0;
    virtual void PresentFrame() { PresentToScreen(); }
    // False while the device is lost.
    virtual bool IsValidState() = 0;
    // Tries to recover a lost device; false means the frame is skipped.
    virtual bool HandleInvalidState() { return true; }
    virtual void ReservedNotify() {}
    // Waits until the GPU is done with everything queued.
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) { (void)fence; }
    // Take and give up the graphics context on the calling thread.
    virtual void AcquireContext() {}
    virtual void ReleaseContext() {}

    // 126-133: immediate-mode drawing.
    virtual void ImmediateShape(int32_t kind, float centerX, float centerY, float centerZ, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(int32_t primitive);
    virtual void ImmediateEnd();

    // 134-136: RGBA bytes (4 per pixel, bottom row first) of the rectangle of the current target; false when the
    // target cannot be read.
    virtual bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) = 0;
    // Into a CPU image at (destX, destY), converted to its format; the image layer hands its pixels as a view.
    virtual bool ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width,
                               int32_t height, int32_t destX, int32_t destY);
    virtual void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                                       int32_t height);

    // 137-143
    virtual void BeforeDrawCall();
    virtual void ReservedHook() {}
    virtual bool TexGenNeedsPosition(int32_t unit) const;
    virtual bool TexGenNeedsNormal(int32_t unit) const;
    virtual bool AnyTexGenNeedsPosition() const;
    virtual bool AnyTexGenNeedsNormal() const;
    virtual void ReservedSetting(uint64_t value) { (void)value; }

    // 144-149: statistics.
    virtual void ResetFrameStats() { frameStats.ResetCounters(); }
    virtual void BeginFrameStatsTimer() { frameStats.BeginTimer(); }
    virtual void EndFrameStatsTimer() { frameStats.EndTimer(); }
    virtual void SaveFrameStats() { savedStats.CopyCounters(frameStats); }
    virtual void RestoreFrameStats() { frameStats.CopyCounters(savedStats); }
    virtual void SyncStats() {}

    // 150-157
    virtual int32_t GetCurrentTargetWidth() const { return 0; }
    virtual int32_t GetCurrentTargetHeight() const { return 0; }
    virtual void ReservedHookB() {}
    virtual void ReservedHookC() {}
    // Rebuilds every GPU resource after the context was replaced.
    virtual void RecreateResources();
    virtual int32_t GetDefaultRenderTextureFormat() const { return 0; }
    virtual int32_t GetDefaultHDRRenderTextureFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }

    // 158-168: native textures, plug-in events and secondary IDs.
    virtual void* GetNativeTexturePointer(GpuTextureId id) { (void)id; return nullptr; }
    // The low 32 bits of the registered native value; 0 for an ID never registered.
    virtual uint32_t GetNativeTextureID(GpuTextureId id) const;
    // The texture-ID map's entry goes away (the device deleted the native texture).
    void ForgetNativeTexture(GpuTextureId id);
    // Every entry goes (the context that held the native textures was replaced).
    static void ForgetAllNativeTextures();
    // GPU memory accounting per texture ID: registering replaces what the ID had, unregistering drops it.
    void RegisterGpuMemory(GpuTextureId id, int64_t bytes);
    void UnregisterGpuMemory(GpuTextureId id);
    int64_t GetGpuMemoryOf(GpuTextureId id) const;
    int64_t GetRegisteredGpuMemory() const;
    // Runs every registered render-plugin callback with the event, each between Begin/EndPluginEvent.
    virtual void IssuePluginEvent(int32_t eventID);
    virtual uint32_t CreateSecondaryID();
    virtual void FreeSecondaryID(uint32_t id) { (void)id; }
    virtual void ReservedDataUpload(uint64_t handle, const uint8_t* bytes, int32_t length);
    virtual void ReservedReadback(uint64_t a, uint64_t b, uint64_t c) { (void)a, (void)b, (void)c; }
    virtual void ReservedCopy(uint64_t a, uint64_t b, uint32_t value) { (void)a, (void)b, (void)value; }
    virtual void ReservedBindA(int32_t index, uint64_t handle) { (void)index, (void)handle; }
    virtual void ReservedBindB(int32_t index, uint64_t handle) { (void)index, (void)handle; }
    virtual void ReservedUnbind() {}

    // 169-182: compute and the remaining reserved places.
    virtual ComputeProgram* CreateComputeProgram(const uint8_t* code, int32_t length);
    virtual void DestroyComputeProgram(ComputeProgram*& program) { (void)program; }
    virtual void CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, uint64_t* outHandles);
    virtual void DestroyComputeConstantBuffers(int32_t count, const uint64_t* handles);
    virtual void ReservedComputeA(uint64_t a, uint64_t b, uint64_t c, int32_t d);
    virtual void ReservedComputeB(uint64_t handle) { (void)handle; }
    virtual void ReservedComputeC(int32_t count, const uint64_t* handles, uint64_t a, uint64_t b,
                                  const uint8_t* bytes, const int32_t* indicesA, const int32_t* indicesB,
                                  const int32_t* indicesC);
    virtual void ReservedComputeD(int32_t handleCount, const uint64_t* handles, int32_t valueCount,
                                  const int32_t* values);
    virtual void ReservedComputeE(uint64_t handle, int32_t a, int32_t b, int32_t c);
    virtual void ReservedComputeF(int32_t a, int32_t b, int32_t c) { (void)a, (void)b, (void)c; }
    virtual void ReservedComputeG(int32_t a, int32_t b, int32_t c) { (void)a, (void)b, (void)c; }
    virtual void SetStereoEye(int32_t eye) { (void)eye; }
    virtual int32_t ReservedQueryB() { return 0; }
    virtual int32_t ReservedQueryC(int32_t count) { (void)count; return 0; }

    // Not a table slot: empty when this GPU can run the engine, else the reason it cannot.
    virtual std::string GetGPUSupportError() { return std::string(); }

    // The light's colour, position, spot direction and attenuation into the built-in block (index 0-7), in the
    // view space of the block's "tavix_MatrixV".
    static void ComputeLightParams(BuiltinShaderParamValues& params, int32_t index, const GfxLight& light);
    // GL-convention projection to what the device takes: y negated when flipped, depth mapped to 0..1, all
    // unless the device keeps the GL convention.
    static void AdjustProjectionForDevice(Matrix4x4f& matrix, bool glCoordinateConvention, bool flipped);

    // The owned vertex buffers: add moves a buffer to the front.
    void AddOwnedVBO(VBO& vbo);
    void RemoveOwnedVBO(VBO& vbo);
    int32_t GetOwnedVBOCount() const;
    // Every listed buffer forgets its GL names (ES 2.0 context loss), or rebuilds them from its CPU copies and
    // the dynamic buffer after it (ES 3.0 context loss).
    void MarkAllVBOsLost();
    void RecreateAllVBOs();

    bool IsInsideFrame() const { return insideFrame; }
    bool IsRecording() const { return isRecording; }
    // While a display list is recorded: where the program values' patch entries of a stage go (offsets relative
    // to the stage's value block), and the mark for a value that cannot be played again. None and nothing here.
    virtual DisplayListPatchTables* GetParamPatchTables(int32_t stage) { (void)stage; return nullptr; }
    virtual void MarkRecordingUnusable() {}
    bool IsThreadable() const { return isThreadable; }
    bool IsProjectionFlipped() const { return projectionFlipped; }
    bool UsesGLCoordinateConvention() const { return glCoordinateConvention; }
    bool HasHalfTexelOffset() const { return halfTexelOffset; }
    int32_t GetRenderer() const { return renderer; }
    // 0 off, 1 linear, 2 exponential, 3 exponential squared: which fog variant programs are drawn with.
    int32_t GetFogMode() const { return fogMode; }
    int32_t GetDeviceValue() const { return deviceValue; }
    GfxDeviceStats& GetFrameStats() { return frameStats; }
    const GfxDeviceStats& GetFrameStats() const { return frameStats; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return builtinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return builtinParams; }
    const BuiltinBindings* GetCurrentBuiltinBindings(int32_t stage) const { return currentBuiltinBindings[stage]; }
    const LabeledArray<MaterialPropertyRecord>& GetMaterialPropertyNames() const { return materialPropertyNames; }
    const LabeledArray<float>& GetMaterialPropertyValues() const { return materialPropertyValues; }
    int32_t GetSkinningRecordCount() const { return static_cast<int32_t>(skinRecords.Size()); }
    int32_t GetMaxRenderSurfaceSize() const { return maxRenderSurfaceSize; }

    // The render textures bound as targets, by instance ID (0: the back buffer), the first being the active one.
    static constexpr int32_t kMaxActiveRenderTextures = 4;
    int32_t GetActiveRenderTextureID(int32_t index) const
    {
        return index >= 0 && index < kMaxActiveRenderTextures ? activeRenderTextureIDs[index] : 0;
    }
    int32_t GetActiveRenderTextureCount() const { return activeRenderTextureCount; }
    // The first count IDs are kept, the rest of the record is cleared.
    void SetActiveRenderTextures(int32_t count, const int32_t* instanceIDs);
    // Bytes of every created render texture, kept in the frame statistics' render-texture field.
    void AddRenderTextureMemory(int64_t bytes) { frameStats.renderTextureBytes += bytes; }
    int64_t GetRenderTextureMemory() const { return frameStats.renderTextureBytes; }
    // Rectangles of the current target copied into render textures.
    void CountRenderTextureGrab() { ++renderTextureGrabCount; }
    int32_t GetRenderTextureGrabCount() const { return renderTextureGrabCount; }
    // Set by a device whose render textures are stored the way the screen is: no projection flip into them and
    // no negative texel height.
    bool RenderTexturesNeedNoFlip() const { return renderTexturesNeedNoFlip; }
    void SetRenderTexturesNeedNoFlip(bool noFlip) { renderTexturesNeedNoFlip = noFlip; }

protected:
    BuiltinShaderParamValues builtinParams;
    GfxDeviceStats frameStats;
    GfxDeviceStats savedStats;
    bool insideFrame = false;
    bool isRecording = false;     // the threaded front end is recording a display list
    bool isThreadable = false;
    RenderSurfaceBase* activeColorSurfaces[4] = {};
    int32_t activeColorSurfaceCount = 0;
    const BuiltinBindings* currentBuiltinBindings[kShaderStageCount] = {};
    BuiltinBindings defaultBuiltinBindings;
    LabeledArray<MaterialPropertyRecord> materialPropertyNames;
    LabeledArray<float> materialPropertyValues;
    bool projectionFlipped = false;
    int32_t renderer = kGfxRendererNone;
    int32_t fogMode = 0;                  // kept by the devices that draw fog through program variants
    bool glCoordinateConvention = true;   // set by the concrete device: true on OpenGL ES
    bool halfTexelOffset = false;
    int32_t deviceValue = 0;
    int32_t maxRenderSurfaceSize = 0;    // pixels, from the concrete device's caps
    int32_t activeRenderTextureIDs[kMaxActiveRenderTextures] = {};
    int32_t activeRenderTextureCount = 0;
    int32_t renderTextureGrabCount = 0;
    bool renderTexturesNeedNoFlip = false;
    RenderSurfaceBase* backBufferColorSurface = nullptr; // the shell's; the device only points at them
    RenderSurfaceBase* backBufferDepthSurface = nullptr;
    GfxResourceLink ownedResources;                      // head of the owned-VBO ring

    // The batch state, made at the first batch and freed with the device.
    DynamicBatchState& GetDynamicBatchState();
    void FreeDynamicBatchState();

private:
    DynamicBatchState* dynamicBatch = nullptr;
    int32_t skinJobGroup = -1;
    LabeledArray<SkinMeshInfo> skinRecords;
};

// The base of the devices that can also be driven from the graphics worker thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    GfxThreadableDevice() { isThreadable = true; }

    // Called once by the threaded front end after its worker created this device.
    virtual void OnCreatedForClient() {}
    // Every device of this system builds every combiner stage.
    virtual bool IsCombinerSupported(const ShaderCombinerDesc& combiner) { (void)combiner; return true; }
    virtual void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                               const float* unitColors);
    virtual void SetShadersThreadable(const void* const channels[kShaderStageCount],
                                      GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParamSet* const params[kShaderStageCount],
                                      const uint8_t* const paramsBuffer[kShaderStageCount]);
    // Builds the set's program for the fog mode from its base program, stores it in the set and returns it.
    virtual GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode);
    // The OpenGL ES devices keep no native texture objects here: 0.
    virtual int32_t RegisterNativeTextureThreadable(GpuTextureId texture, uint64_t nativeObject)
    {
        (void)texture, (void)nativeObject;
        return 0;
    }

    // Threadable devices bind programs through GraphicsHelper only.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
};

// Sets the fragment-stage texture of the real device and, for units 0-7, its texture transform.
void SetTextureWithParams(int32_t unit, int32_t sampler, const TextureBinding& binding);

// Texture bindings as material passes hand them over.
struct TextureBinding
{
    GpuTextureId texture;
    uint32_t flags = 0;          // bits 0-3 dimension, 4-7 coordinate generation, 8 identity matrix
    float mipBias = 0.0f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Native render-plugin callbacks the device's IssuePluginEvent runs; registered once by the executable.
using GfxPluginEventCallback = void (*)(int32_t eventID);
void AddGfxPluginEventCallback(GfxPluginEventCallback callback);
void ClearGfxPluginEventCallbacks();

// What a device's RecreateResources has the layers above rebuild after the context was replaced: the GPU objects
// of the kinds (GfxGpuObjectKind bits). Installed once by the executable; unset, the call reports the missing hook.
enum GfxGpuObjectKind : uint32_t
{
    kGfxGpuObjectTextures = 1,
    kGfxGpuObjectShaders = 2,
    kGfxGpuObjectRenderTextures = 4,
    kGfxGpuObjectsAll = 7,
};
using GfxRecreateGpuObjectsHook = void (*)(uint32_t kinds);
void SetRecreateGpuObjectsHook(GfxRecreateGpuObjectsHook hook);
void RecreateGpuObjects(uint32_t kinds);

// What a device's present tells the shell: installed by the engine's side of the shell, empty otherwise.
void SetShellPresentCallback(void (*callback)());
void ShellPresentWithStats();
