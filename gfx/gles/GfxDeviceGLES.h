// GfxDeviceGLES: the OpenGL ES device core both devices share (the OpenGL ES 2.0 device itself, and the base of
// GfxDeviceGLES30): creation, the state cache that keeps equal state away from GL, the render-state objects,
// clears, viewport and scissor, render targets, the frame lifecycle, read-back and context loss.
//
// Sections of GfxDeviceGLES.cpp:
//   CREATION AND STATE CACHE, STATE OBJECTS, BLEND STATE, DEPTH STATE, STENCIL STATE, RASTER STATE AND WINDING,
//   CLEAR, VIEWPORT AND SCISSOR, RENDER TARGETS, FRAME, READ-BACK, CONTEXT
#pragma once

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>

#include "core/DynamicVBO.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/gles/ImmediateGLES.h"
#include "gfx/gles/RenderSurfaceGLES.h"

#include <vector>

struct DisplaySurfaceFunctions;
class GlslGpuProgramGLES;
class PixelImageView;
class GpuProgramParamSet;
class UniformBufferSet;
struct GraphicsCaps;
struct UniformValueCache;

// One state object per distinct description; compared by address. Blend and raster objects are their
// descriptions; depth and stencil objects carry their GL values.
struct DepthStateGLES : DeviceDepthState
{
    uint32_t glFunction = 0;
};

struct StencilStateGLES : DeviceStencilState
{
    uint32_t glFunctionFront = 0;
    uint32_t glFailFront = 0;
    uint32_t glDepthFailFront = 0;
    uint32_t glPassFront = 0;
    uint32_t glFunctionBack = 0;
    uint32_t glFailBack = 0;
    uint32_t glDepthFailBack = 0;
    uint32_t glPassBack = 0;
};

// Descriptions in a fixed order, so that state objects can be kept in ordered maps.
struct GLESStateDescLess
{
    bool operator()(const GfxBlendStateDesc& a, const GfxBlendStateDesc& b) const;
    bool operator()(const GfxStencilStateDesc& a, const GfxStencilStateDesc& b) const;
    bool operator()(const GfxRasterStateDesc& a, const GfxRasterStateDesc& b) const;
};

// What the device last sent to GL; -1 (or the noted value) is unknown, so the next call of its kind goes through.
struct GLESStateCache
{
    int32_t blendEnabled = -1;
    int32_t blendSource = -1;       // GL factors
    int32_t blendDestination = -1;
    int32_t blendSourceAlpha = -1;
    int32_t blendDestinationAlpha = -1;
    int32_t blendOperation = -1;    // GL equations
    int32_t blendOperationAlpha = -1;
    int32_t alphaFunction = 255;    // alpha-test compare function; 255 unknown
    float alphaReference = -1.0f;
    int32_t colorMask = -1;         // bit 3 red, 2 green, 1 blue, 0 alpha
    int32_t cullMode = -1;
    float slopeDepthBias = -1000.0f;
    float depthBias = -1000.0f;
    int32_t scissorEnabled = -1;
    int32_t stencilReference = -1;
    int32_t normalizationMode = -1;
    bool oddNegativeScale = false;
    bool reverseWinding = false;
    int64_t currentProgram = -1;    // GL program name
};

// Dirty bits of the transforms: world, view, projection changed since the model-view was last computed.
enum GLESTransformDirty : uint32_t
{
    kGLESDirtyWorld = 1,
    kGLESDirtyView = 2,
    kGLESDirtyProjection = 4,
};

// Fixed-function texture-unit state: the texture matrix, the coordinate generation and the combiner. Start
// values come from InitTextureUnitRecord.
struct GLESTextureUnitState
{
    Matrix4x4f matrix;
    float constantColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};   // the combiner's constant colour
    float mipBias = 1000000.0f;
    uint32_t glName = 0;       // the texture bound on the unit
    uint32_t colorCombiner = 0xFFFFFFFFu;   // packed combiner words (FixedFunctionGLSL.h)
    uint32_t alphaCombiner = 0xFFFFFFFFu;
    int32_t dimension = 0;     // 2 two-dimensional, 3 three-dimensional, 4 cube
    int32_t texGen = -1;       // -1 unset, 0 none, 1-5 generated kinds
    bool identity = true;
    bool projected = false;
    bool needsPosition = false;
    bool needsNormal = false;
};

// What the fixed-function path and the draw commit read.
// The fields every draw reads come first.
struct GLESFixedFunctionState
{
    bool lighting = false;
    bool colorFromChannel = false;     // the draw's colour input is the vertex colour channel
    int32_t topology = 0;              // of the draw being made
    uint32_t texGenPositionMask = 0;   // units whose generation reads the position
    uint32_t texGenNormalMask = 0;     // units whose generation reads the normal
    bool separateSpecular = false;
    int32_t colorMaterial = 0;
    int32_t lightCount = 0;
    int32_t lightTypes[8] = {};
    float ambient[4] = {};          // material
    float diffuse[4] = {};
    float specular[4] = {};
    float emission[4] = {};
    float shininess = 0.0f;         // 0..128
    float globalAmbient[4] = {};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLESTextureUnitState units[8];
    int32_t unitsInUse = 0;
    int32_t activeUnit = -1;           // the GL active texture unit; -1 unknown
};

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    // Builds on the current GL context; CreateGfxDeviceGLES20 prepares it first.
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    void InvalidateState() override;
    void BeginPluginEvent() override;
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) override;

    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& desc) override;
    const DepthStateGLES* CreateDepthState(const GfxDepthStateDesc& desc) override;
    const StencilStateGLES* CreateStencilState(const GfxStencilStateDesc& desc) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& desc) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetInvertWinding(bool invert) override;
    void SetTransformFlags(int32_t normalization, bool oddNegativeScale) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetTextureName(GpuTextureId, const char*) override {}
    void UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image) override;
    // Textures (TexturesGLES.cpp): uploads with format fallbacks, sampling parameters, deletion, combiners.
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override;
    void UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                const GfxRectInt& rect, int32_t format, int32_t colorSpace) override;
    void UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image) override;
    void SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisotropy,
                          bool hasMips) override;
    void DeleteTexture(GpuTextureId texture) override;
    // Null when the units' coordinate attributes would not fit below the attribute limit.
    TextureCombiners* CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                             const ShaderPropertySheet* sheet) override;
    void DeleteTextureCombiners(TextureCombiners*& combiners) override;
    // Binds each unit's texture and transform, stores its combiner words and constant colour (four floats a
    // unit) and leaves the GPU program, so the next draw uses the fixed-function program.
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override;
    // The same with each stage's texture and colour resolved through the sheet view.
    void SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet) override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    const DepthStateGLES* GetDepthState() const { return currentDepthState; }
    const GLESStateCache& StateCache() const { return cache; }
    void SetViewport(const GfxRectInt& rect) override;
    GfxRectInt GetViewport() const override { return targets.Viewport(); }
    void SetScissorRect(const GfxRectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return cache.scissorEnabled == 1; }
    GfxRectInt GetScissorRect() const override { return targets.Scissor(); }
    void SetRenderTargets(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
                          int32_t face) override;
    // Render surfaces over GL textures and renderbuffers (RenderSurfacesGLES20.cpp); none for a format the
    // capabilities cannot render to.
    RenderSurfaceBase* CreateRenderColorSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t format, uint32_t createFlags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(GpuTextureId texture, int32_t width, int32_t height, int32_t samples,
                                                int32_t dimension, int32_t depthFormat,
                                                uint32_t createFlags) override;
    // The shell's surfaces are left alone; any other surface's GL objects and framebuffers go, and a target
    // using it falls back to the back buffer.
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // OpenGL ES 2.0 cannot copy depth between framebuffers: nothing happens.
    void ResolveRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    // The surface's contents need not be kept: a surface of the requested target is discarded when the target
    // changes, and cleared when next bound where the caps ask for it.
    void TouchRenderSurface(RenderSurfaceBase* surface) override;
    // Copies the rectangle of the current target to the origin of the colour surface's texture.
    void GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    bool ReadbackImage(const PixelImageView& image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                       int32_t destX, int32_t destY) override
    {
        return ReadbackIntoImage(image, left, bottom, width, height, destX, destY);
    }
    RenderSurfaceBase* GetActiveColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveDepthSurface() override;
    bool ReadbackPixels(const GfxRectInt& rect, uint8_t* outRGBA) override;
    // Reads the rectangle of the current target into the image at (destX, destY), converting to its layout;
    // false for layouts the read cannot produce (ES 2.0: only Alpha8, RGB24, RGBA32, ARGB32 and RGB565 images).
    virtual bool ReadbackIntoImage(const PixelImageView& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t destX, int32_t destY);

    int32_t GetPresentMode() override { return 1; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentToScreen() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireContext() override;
    void ReleaseContext() override;

    // Programs: fog variants are built on first use, and the bound program's values are sent at once.
    void EnableFog(const GfxFogParams& fogParams) override
    {
        fog = fogParams;
        fogMode = fog.mode;
    }
    void DisableFog() override
    {
        if (fog.mode == 0)
            return;
        fog.mode = fogMode = 0;
        fog.density = 0.0f;
    }
    const GfxFogParams& GetFogParams() const { return fog; }
    GpuProgram* PatchProgramForFog(GpuProgramVariantSet& set, int32_t fogMode) override;
    void SetShadersThreadable(const void* const channels[kShaderStageCount],
                              GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParamSet* const params[kShaderStageCount],
                              const uint8_t* const paramsBuffer[kShaderStageCount]) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    // A GLSL program serves the vertex and the fragment stage at once.
    bool IsShaderActive(int32_t stage) const override
    {
        return currentProgram != nullptr && (stage == 1 || stage == kShaderStageFragment);
    }
    // Makes the program current unless it is already.
    void UseProgram(uint32_t program);
    // Binds a GL 2D texture (0 unbinds) on the unit outside SetTexture, keeping the unit cache true.
    void BindTexture2DDirect(int32_t unit, uint32_t glTexture);
    // The name is about to be deleted: a later program of the same name must be made current again.
    void ForgetProgram(uint32_t program);
    // The buffer behind a uniform block (ES 3.0); none on the ES 2.0 device.
    void CreateUniformBuffer(int32_t nameIndex, int32_t sizeBytes);
    UniformBufferSet* GetUniformBuffers() { return uniformBuffers.get(); }

    // Transforms and fixed-function state, turned into program inputs by the draw commit.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() final;
    // The same, inline (gfx/gles/DrawCommitGLES.h).
    inline const Matrix4x4f& WorldViewMatrix();
    const Matrix4x4f& GetWorldMatrix() override { return worldMatrix; }
    const Matrix4x4f& GetViewMatrix() override { return viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() override { return projectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() override { return projectionMatrix; }
    void SetFixedLighting(bool on, bool separateSpecular, int32_t colorMaterial) override;
    void SetMaterial(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                     const ColorRGBAf& emissive, float shininess) override;
    void SetColor(const ColorRGBAf& color) override;
    void SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                             const float matrix[16]) override;
    // Stores a texture unit's combiner words and constant colour, which fixed-function draws combine with.
    void SetUnitCombiner(int32_t unit, uint32_t colorCombiner, uint32_t alphaCombiner, const float constantColor[4]);
    // Binds only when the unit is beyond the units in use or holds another texture.
    void SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId texture, int32_t dimension,
                    float mipBias) override;
    void DisableLights(int32_t startLight) override;
    void SetLight(int32_t light, const GfxLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    bool TexGenNeedsPosition(int32_t unit) const override;
    bool TexGenNeedsNormal(int32_t unit) const override;
    bool AnyTexGenNeedsPosition() const override { return ffState.texGenPositionMask != 0; }
    bool AnyTexGenNeedsNormal() const override { return ffState.texGenNormalMask != 0; }
    // Either of the two above, without a virtual call.
    bool UsesTexGen() const { return (ffState.texGenPositionMask | ffState.texGenNormalMask) != 0; }
    const GLESFixedFunctionState& FixedFunctionState() const { return ffState; }
    uint32_t TransformDirtyMask() const { return transformDirty; }

    // Vertex buffers: made here, drawn through the commit below.
    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    // The commit every draw runs right before its GL draw call: the program for the fog mode, the built-in
    // matrices and the per-draw properties.
    void BeforeDrawCall() final;
    // The same, inline (gfx/gles/DrawCommitGLES.h), for the draws that run it on every call: their usual draw is
    // then one straight piece of code.
    inline void CommitDrawState();
    void SetDrawTopology(int32_t topology, bool colorFromChannel)
    {
        ffState.topology = topology;
        ffState.colorFromChannel = colorFromChannel;
    }
    // The attribute arrays enabled in GL, bit per location.
    uint32_t& AttributeEnabledMask() { return attributeEnabledMask; }
    uint32_t AttributeEnabledMask() const { return attributeEnabledMask; }
    // A draw's vertex count is a mesh's sub-mesh range, anything up to 2^32 - 1: the frame's counters stop at the
    // int32 maximum instead of wrapping.
    void AddDrawStats(int32_t topology, int32_t indexCount, uint32_t vertexCount, uint64_t ticks)
    {
        AddDrawPrimitives(PrimitiveCountForIndices(topology, indexCount), vertexCount, ticks);
    }
    void AddDrawPrimitives(int32_t primitives, uint32_t vertexCount, uint64_t ticks)
    {
        frameStats.drawCalls += 1;
        AddToFrameCounter(frameStats.triangles, primitives);
        AddToFrameCounter(frameStats.primitives, primitives);
        AddToFrameCounter(frameStats.vertices, vertexCount);
        frameStats.drawTicks += ticks;
    }
    static void AddToFrameCounter(int32_t& counter, int64_t amount)
    {
        const int64_t sum = static_cast<int64_t>(counter) + std::max<int64_t>(amount, 0);
        counter = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
    }
    // The GL index buffer converted quads and custom indices are sent through (ES 2.0).
    uint32_t QuadIndexBuffer();

    // The device's per-frame dynamic geometry buffer, made on first use.
    DynamicVBO* GetDynamicVBO() override;
    // The ES 2.0 device has no GPU skinning; the 3.0 device makes a skinning record per skinned renderer, and
    // these forward to it.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const void* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int32_t boneCount, const Matrix4x4f* poses) override;

    // Immediate mode: vertices are collected with the current normal, colour and texture coordinates and drawn
    // at ImmediateEnd, in batches of about two thousand.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t primitive) override;
    void ImmediateEnd() override;
    int32_t GetImmediateVertexCount() const { return immediateVertexCount; }
    // The current vertex; on the ES 2.0 device only its first 124 bytes are sent.
    const ImmediateVertexGLES30& GetImmediateCurrentVertex() const { return immediateCurrent; }
    const uint8_t* GetImmediateVertexData() const { return immediateVertices.data(); }
    int32_t GetImmediateVertexBytes() const { return isES3 ? 412 : 124; }

    // Reads the colour bit depths of the back buffer's framebuffer: 8-8-8-8 is render-texture format 0 (GL_RGBA8),
    // 4-4-4-4 format 5 (GL_RGBA4), 5-5-5-1 format 6 (GL_RGB5_A1), 5-6-5 format 4 (GL_RGB565), 8-8-8 format 0
    // (GL_RGB8); other depths give format 0 and internal format 0.
    void DetectBackBufferFormat();
    int32_t GetBackBufferRenderTextureFormat() const { return backBufferRenderTextureFormat; }
    uint32_t GetBackBufferInternalFormat() const { return backBufferInternalFormat; }

    const GraphicsCaps& Caps() const { return caps; }
    GLESRenderTargets& RenderTargets() { return targets; }
    // Builds the smaller levels of a mipmapped colour surface from its level 0.
    void GenerateSurfaceMips(RenderSurfaceGLES& surface);
    // A surface is going away: no framebuffer, active target or back buffer keeps it.
    void ForgetRenderSurface(RenderSurfaceGLES* surface);
    // The context was replaced: every GL name the device kept is gone. Buffers, programs, render surfaces and
    // (through the layers above) textures are built again from what the engine holds.
    void RecreateResources() override;
    // The surfaces this device made (not the shell's), each until it is destroyed.
    size_t LiveRenderSurfaceCount() const { return ownSurfaces.size(); }

protected:
    GfxDeviceGLES(int32_t api, bool bindTargetsImmediately);
    // Storage of a surface record of this device, made at creation and again after a context loss.
    virtual void AllocateColorStorage(RenderSurfaceGLES& surface);
    virtual void AllocateDepthStorage(RenderSurfaceGLES& surface);
    // What both devices do after a context loss once their buffers are rebuilt.
    void RecreateProgramsSurfacesAndTextures();
    // The GL name of the texture ID, generated and entered in the texture-ID map when it has none.
    uint32_t FindOrCreateTextureName(GpuTextureId texture, bool& outExisted);
    // As FindOrCreateTextureName for an ES 2.0 upload, with the once-a-frame finish before replacing a texture.
    void FindOrCreateNameForUpload(GpuTextureId texture);
    // Binds the texture on unit 0 for an upload and sets the unpack alignment to 1.
    void BindForUpload(GpuTextureId texture, int32_t dimension);
    void ApplyColorMask(int32_t mask);
    void ApplyFrontFace();
    void ClearBound(uint32_t flags, const float color[4], float depth, int32_t stencil);
    // The bound (ES 3.0) or pending (ES 2.0) target is a framebuffer object without colour storage.
    bool TargetHasNoColor() const;
    bool TargetIsMultisampled() const;
    void UploadBuiltinMatrices(const GpuProgramParamSet& params);
    // Most programs: one product, one upload, nothing else to work out (inline in the commit's header).
    inline void UploadPlainMVP(int32_t location);
    // The built-in indices the commit writes, found once.
    void InitCommitBuiltins();
    // The lighting and fog vectors of the built-ins, for a draw with either on.
    void CommitLightingAndFogBuiltins();
    // No GPU program is set: the generated program of the fixed-function state, made current with its values.
    void CommitFixedFunctionProgram(int32_t fogMode);
    void ApplyMaterialProperties(GpuProgramParamSet* params, UniformValueCache* valueCache);
    // Disables every attribute array the device enabled.
    void DisableAllAttributes();
    // Primitives and the GL mode of an immediate batch of count vertices; false for an unknown mode.
    bool ImmediateDrawShape(int32_t count, uint32_t& outMode, int32_t& outPrimitives, int32_t& outTopology) const;

    const GraphicsCaps& caps;
    GLESRenderTargets targets;
    std::set<RenderSurfaceGLES*> ownSurfaces;
    int32_t backBufferRenderTextureFormat = 0;   // as DetectBackBufferFormat found it
    uint32_t backBufferInternalFormat = 0;   // made by Create*Surface, dropped by DestroyRenderSurface
    GLESStateCache cache;
    // Objects never move and live as long as the device.
    std::map<GfxBlendStateDesc, std::unique_ptr<DeviceBlendState>, GLESStateDescLess> blendStates;
    std::map<GfxDepthStateDesc, std::unique_ptr<DepthStateGLES>> depthStates;
    std::map<GfxStencilStateDesc, std::unique_ptr<StencilStateGLES>, GLESStateDescLess> stencilStates;
    std::map<GfxRasterStateDesc, std::unique_ptr<DeviceRasterState>, GLESStateDescLess> rasterStates;
    const DeviceBlendState* currentBlendState = nullptr;
    const DepthStateGLES* currentDepthState = nullptr;
    const StencilStateGLES* currentStencilState = nullptr;
    const DeviceRasterState* currentRasterState = nullptr;
    bool isES3 = false;              // the simpler blend paths of the 3.0 device
    bool bindsTargetsLazily = true; // ES 2.0: the pending target is bound before clears and reads
    GfxFogParams fog;
    std::unique_ptr<UniformBufferSet> uniformBuffers;   // ES 3.0 only
    int32_t alphaReferenceBuiltin = -1;   // the built-in vector every draw sets from the alpha reference
    // What every draw reads or writes, together: the matrices of its transform, the program and the attribute
    // arrays, the fixed-function state's draw fields (at its start).
    Matrix4x4f worldMatrix;
    Matrix4x4f viewMatrix;
    Matrix4x4f modelViewMatrix;
    uint32_t transformDirty = 0;
    uint32_t attributeEnabledMask = 0;
    // The GLSL program the last SetShaders made current, and its parameters; null without one.
    GlslGpuProgramGLES* currentProgram = nullptr;
    GpuProgramParamSet* currentParams = nullptr;
    GLESFixedFunctionState ffState;
    Matrix4x4f projectionMatrix;
    uint32_t quadIndexBuffer = 0;
    std::unique_ptr<DynamicVBO> dynamicVBO;
    // Immediate mode.
    int32_t immediateMode = kGfxImmediateTriangles;
    std::vector<uint8_t> immediateVertices;          // collected, GetImmediateVertexBytes() each; storage kept
    int32_t immediateVertexCount = 0;
    ImmediateVertexGLES30 immediateCurrent = {};
    uint32_t immediateQuadBuffer = 0;                // ES 2.0: GL buffer of the quad indices, made on first use
    bool finishedForTextureReuse = false;   // ES 2.0: glFinish ran this frame before an upload reused a texture
};

GfxDevice* CreateGfxDeviceGLES20();
// The main device when it is one of the OpenGL ES devices, else null.
GfxDeviceGLES* GetMainGLESDevice();
const DisplaySurfaceFunctions* GetGLESDisplaySurfaceFunctions();
// Creators and display-surface services of both OpenGL ES devices, under renderer codes 8 and 11.
void RegisterGLESDevices();
