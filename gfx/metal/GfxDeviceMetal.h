// GfxDeviceMetal: the graphics device over the Metal interface: frames and command buffers, lazily begun render
// passes with their load and store actions, clears, read-back, matrices, fixed-function state, textures, samplers
// and render surfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"

namespace mtlkit
{
class MTLBuffer;
class MTLCommandBuffer;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLSamplerState;
class MTLTexture;
struct MetalClass;
}
class PixelImage;
struct MetalDrawState;
struct FixedFunctionStateKey;
struct MetalVertexDescriptorRecord;

// The device's render surface; the shell's back-buffer surfaces are made through the same operations.
struct RenderSurfaceMetal : RenderSurfaceBase
{
    uint8_t loadMode = 0;     // 2: the contents need not be loaded when the next pass begins
    uint8_t storeDiscard = 0; // 1: the contents need not be stored at the end of the next pass
    std::shared_ptr<mtlkit::MTLTexture> texture;       // the multisampled texture when samples > 1
    std::shared_ptr<mtlkit::MTLTexture> secondTexture; // colour: the resolve texture; depth: the stencil texture

    bool IsPlaceholder() const { return (flags & kSurfaceNoStorage) != 0; }
};

// Compared bytewise, so every instance starts zeroed.
struct MetalRenderTargetSet
{
    RenderSurfaceMetal* colors[4] = {};
    RenderSurfaceMetal* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = 0; // 0..5

    // Field by field: the set's tail padding holds whatever the stack held, so its bytes never compare.
    bool operator==(const MetalRenderTargetSet&) const = default;
};

enum MetalPassState : int32_t
{
    kMetalPassPending = 0, // targets chosen, no encoder yet
    kMetalPassOpen = 1,
    kMetalPassEnded = 2,
};

// A texture ID's storage and sampling settings.
struct MetalTextureRecord
{
    std::shared_ptr<mtlkit::MTLTexture> texture; // null when the kit refused the texture: binds bind nothing
    uint8_t filter = 0;     // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap = 0;       // 0 repeat, 1 clamp
    uint8_t anisotropy = 0;
    uint8_t flags = 0;      // bit 0: has mip levels
};

// Texture format to pixel format and upload format.
struct MetalTextureFormat
{
    int32_t pixelFormat = 0;
    int32_t uploadFormat = 0;
};

// One fixed-function texture unit.
struct MetalTextureUnit
{
    Matrix4x4f matrix;
    float constantColor[4] = {-1, -1, -1, -1};
    uint32_t colorCombiner = 0xffffffffu;
    uint32_t alphaCombiner = 0xffffffffu;
    uint8_t dimension = 0;
    uint8_t texGen = 255; // 255: unset
    bool identity = true;
    bool projected = false;
    bool needsPosition = false;
    bool needsNormal = false;
};

class GfxDeviceMetal final : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(std::shared_ptr<mtlkit::MTLDevice> device);
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipped(bool flipped) override;

    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return false; }
    void SetInvertWinding(bool invert) override;
    void SetSRGBWrite(bool enable) override { (void)enable; }
    bool GetSRGBWrite() override { return sRGBWrite; }

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override { return worldMatrix; }
    const Matrix4x4f& GetViewMatrix() override { return viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() override { return projectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() override { return deviceProjectionMatrix; }
    void SetTransformFlags(int32_t normalization, bool oddNegativeScale) override;

    void SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;

    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return viewport; }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    GfxRectInt GetScissorRect() const override { return scissor; }

    void SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture, int32_t dimension,
                    float mipBias) override;
    void SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisotropy,
                          bool hasMips) override;
    void SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                             const float matrix[16]) override;
    void SetTextureName(GpuTextureId texture, const char* name) override;
    TextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                             const ShaderPropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    void SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet) override;
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override;

    bool IsShaderActive(int32_t stage) const override;
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
    GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode) override;
    void EnableFog(const GfxFogParams& fog) override;
    // The next draws must never reach a destroyed program.
    void DestroyGpuProgram(GpuProgram* program) override;
    // The stage's area in the current constant block (null before the first constant buffer).
    uint8_t* ConstantStageArea(int32_t stage);
    int32_t GetFogWriteOffset() const { return fogWriteOffset; }
    void DisableFog() override;

    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& desc) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& desc) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& desc) override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO* GetDynamicVBO() override;
    void BeforeDrawCall() override {}

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive) override;
    void ImmediateEnd() override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const void*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int32_t, const Matrix4x4f*) override {}

    RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat, uint32_t createFlags) override;
    RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t format, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                          int32_t face) override;
    void ResolveRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override { (void)color, (void)depth; }
    void TouchRenderSurface(RenderSurfaceBase* surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override { return context.active.depth; }
    void ReservedSurfaceOp(RenderSurfaceBase*, int32_t, int32_t) override {}

    uint64_t WrapNativeTexture(uint64_t nativeObject) override { return nativeObject; }
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override;
    void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                const GfxRectInt& rect, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image) override;
    void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image) override;
    void DeleteTexture(GpuTextureId texture) override;

    int32_t GetPresentMode() override { return 1; }
    void BeginFrame() override;
    void EndFrame() override { insideFrame = false; }
    void PresentToScreen() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}

    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    bool ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override;
    void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;

    bool TexGenNeedsPosition(int32_t unit) const override;
    bool TexGenNeedsNormal(int32_t unit) const override;
    bool AnyTexGenNeedsPosition() const override;
    bool AnyTexGenNeedsNormal() const override;

    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;
    void RecreateResources() override {}
    void* GetNativeGfxDevice() override { return metalDevice.get(); }
    void* GetNativeTexturePointer(GpuTextureId id) override;

    // The native texture of an ID: a new record with sampling 0, or the record's texture replaced.
    void SetNativeTexture(GpuTextureId id, std::shared_ptr<mtlkit::MTLTexture> texture);
    void RemoveNativeTexture(GpuTextureId id);
    // The web-cam texture's 4 x 4 BGRA8 stand-in until frames arrive.
    void CreatePlaceholderTexture(GpuTextureId id);
    const MetalTextureRecord* FindTextureRecord(GpuTextureId id) const;
    // The surface leaves the active targets (it is being freed).
    void ForgetSurface(const RenderSurfaceBase* surface);
    std::shared_ptr<mtlkit::MTLSamplerState> GetSampler(const MetalTextureRecord& record);
    int32_t GetSamplerCount() const { return static_cast<int32_t>(samplers.size()); }
    int32_t GetTextureUnitCount() const { return textureUnitCount; }

    // The context the shell bridge shares with the device.
    struct Context
    {
        std::shared_ptr<mtlkit::MTLCommandBuffer> commandBuffer; // the frame's; null between frames
        std::shared_ptr<mtlkit::MTLRenderCommandEncoder> encoder; // null when no pass is open
        int32_t passState = kMetalPassEnded;
        MetalRenderTargetSet active;
        GfxRectInt viewport;
        GfxRectInt scissor;
        RenderSurfaceMetal backBufferColor;
        RenderSurfaceMetal backBufferDepth;
        const mtlkit::MetalClass* descriptorClasses[14] = {};
    };
    Context& GetContext() { return context; }
    const Context& GetContext() const { return context; }

    // Bridge operations.
    void EnsureCommandBuffer();
    void BeginFrameRendering(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameIndex);
    std::shared_ptr<mtlkit::MTLCommandBuffer> TakeFrameCommandBuffer();
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void SetRenderTargetsDirect(const MetalRenderTargetSet& targets);
    void EndRenderPass();
    // Opens a pass that loads the targets when none is open; draws run it first.
    void EnsureRenderPass();
    uint32_t GetFrameIndex() const { return frameIndex; }
    const MetalTextureUnit& GetTextureUnit(int32_t unit) const { return textureUnits[unit]; }

    // Draw set-up: the buffers, caches and rings of the draws (MetalDraw.cpp, MetalBuffers.cpp).
    MetalDrawState& GetDrawState() { return *draw; }
    const std::shared_ptr<mtlkit::MTLDevice>& GetMetalDevice() const { return metalDevice; }
    // Starts the frame's ring slots and constant buffer.
    void FrameStarted(uint32_t frame);
    // Opens the pass the draw goes into; a new encoder forgets what was bound to the previous one.
    void EnsureDrawPass();
    // setVertexBuffer:offset:atIndex: at stream + 1 unless that buffer and offset are bound there already.
    void BindVertexBuffer(const std::shared_ptr<mtlkit::MTLBuffer>& buffer, uint32_t offset, int32_t stream);
    // The buffer of four 1.0 floats at vertex buffer index 5.
    void BindConstantStream();
    // True when the draw may be issued: its pipeline, depth-stencil and raster state are on the encoder.
    bool PrepareDraw(const MetalVertexDescriptorRecord* record, const VertexChannelBindings& bindings);
    // One issued draw in the frame's statistics.
    void AddDrawStats(int32_t primitives, int32_t vertices);
    uint32_t GetUnitsNeedingPosition() const { return unitsNeedingPosition; }
    uint32_t GetUnitsNeedingNormal() const { return unitsNeedingNormal; }
    GpuProgram* GetBoundProgram(int32_t stage) const { return boundPrograms[stage]; }

private:
    void AdoptTargets(const MetalRenderTargetSet& targets);
    void BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, int32_t stencil);
    void GenerateMipsOfColor0();
    void EndEncoderForReadback();
    // Commits and waits for the frame's work so the CPU sees the pixels; a new command buffer follows.
    void FinishReadback();
    // The rectangle of the surface's texture as an image of the read-back format; false, with a message, when the
    // rectangle is not inside the surface.
    bool ReadSurface(const RenderSurfaceMetal& surface, const GfxRectInt& rect, PixelImage& outImage,
                     const char* operation);
    // Levels stop at the end of the data.
    void CreateTexture2D(GpuTextureId id, const uint8_t* data, const uint8_t* dataEnd, int32_t width, int32_t height,
                         int32_t format, int32_t levels, int32_t colorSpace);
    MetalTextureRecord* FindRecord(GpuTextureId id);
    // The ID's record, made with its texture and memory (the level-0 image times images) on the first upload.
    MetalTextureRecord* RecordForUpload(GpuTextureId id, int32_t type, int32_t width, int32_t height, int32_t depth,
                                        const MetalTextureFormat& format, int32_t levels, int32_t images);
    std::shared_ptr<mtlkit::MTLTexture> NewTexture(int32_t type, int32_t width, int32_t height, int32_t depth,
                                                   int32_t pixelFormat, int32_t levels, int32_t samples);
    void UploadLevel(mtlkit::MTLTexture& texture, const uint8_t* data, int32_t format, int32_t uploadFormat,
                     int32_t width, int32_t height, int32_t level, int32_t slice, int32_t depthIndex);
    void UpdateUnitMasks();
    // Begins the pass when needed and writes the draw's constant block: built-in matrices, per-draw properties.
    void CommitDrawState();
    // Starts a constant block with the bound stages' areas reserved.
    void OpenConstantBlock();
    uint32_t StageConstantSize(int32_t stage) const;
    void WriteBuiltinMatrices(int32_t stage, uint8_t* area, const GpuProgramParamSet& params);
    void WriteMaterialProperties(int32_t stage, uint8_t* area, const GpuProgramParamSet& params);
    // Generates or finds the fixed-function programs of the state and writes their constants.
    bool ChooseFixedFunctionPrograms(const VertexChannelBindings& bindings);
    friend void MetalBuildFixedFunctionKey(const GfxDeviceMetal&, const VertexChannelBindings&, FixedFunctionStateKey&);

    std::shared_ptr<mtlkit::MTLDevice> metalDevice;
    Context context;
    uint32_t frameIndex = 0;          // given by the shell at frame start
    uint32_t startedFrameIndex = 0;   // the frame for which the shell was last asked to start rendering
    bool haveStartedFrame = false;

    const DeviceBlendState* blendState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    int32_t stencilRef = -1;
    float alphaReference[4] = {};
    bool rasterChanged = true;
    bool depthStencilChanged = true;
    bool reverseWinding = false;
    bool wireframe = false;
    bool sRGBWrite = false;
    bool oddNegativeScale = false;
    int32_t normalization = -1;

    GpuProgram* boundPrograms[kShaderStageCount] = {};
    const GpuProgramParamSet* boundParams[kShaderStageCount] = {};
    // What the draws use: the bound programs, or the fixed-function ones when no vertex program is bound.
    GpuProgram* drawPrograms[kShaderStageCount] = {};
    const GpuProgramParamSet* drawParams[kShaderStageCount] = {};
    int32_t boundTextures[kShaderStageCount][32] = {};

    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f deviceProjectionMatrix;
    Matrix4x4f viewProjectionMatrix;
    Matrix4x4f worldViewMatrix;
    uint32_t matrixDirty = 7; // bit 0 world, bit 1 view, bit 2 projection
    GfxRectInt viewport;
    GfxRectInt scissor;

    bool lightingOn = false;
    bool separateSpecular = false;
    int32_t colorMaterial = 0;
    int32_t lightCount = 0;
    int32_t lightTypes[8] = {};
    ColorRGBAf materialColors[4]; // ambient, diffuse, specular, emission
    float shininess = 0.0f;
    float fixedColor[4] = {};
    float ambient[4] = {};
    int32_t textureUnitCount = 0;
    MetalTextureUnit textureUnits[8];
    uint32_t unitsNeedingPosition = 0;
    uint32_t unitsNeedingNormal = 0;

    std::shared_ptr<mtlkit::MTLBuffer> constantColorBuffer; // four 1.0 floats
    std::shared_ptr<mtlkit::MTLBuffer> fogBuffer;           // "FogConstantBuffer", 32 KB
    int32_t fogWriteOffset = 0;
    GfxFogParams fog;
    bool constantBlockOpen = false; // ApplyShaders wrote values the next draw's block keeps
    float lastFogValues[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

    std::unordered_map<uint32_t, MetalTextureRecord> textures; // by texture ID
    std::unordered_map<uint64_t, std::shared_ptr<mtlkit::MTLSamplerState>> samplers;
    std::shared_ptr<mtlkit::MTLTexture> placeholderTexture;   // made once, for web-cam textures
    bool vertexColorPresent = false;
    std::unique_ptr<MetalDrawState> draw;
};

// Null when the main device is not the Metal device.
GfxDeviceMetal* GetMetalGfxDevice();
// Renderer 16's creator: null when the shell has no Metal device.
GfxDevice* CreateGfxDeviceMetal();
// Writes the Metal values into the capabilities record.
struct GraphicsCaps;
void InitMetalCaps(GraphicsCaps& caps, const char* deviceName);
MetalTextureFormat GetMetalTextureFormat(int32_t textureFormat, bool sRGB);
int32_t GetMetalRenderTextureFormat(int32_t renderTextureFormat, bool sRGB);
// The texture format a read-back of the pixel format gives.
int32_t GetMetalReadbackFormat(int32_t pixelFormat);
