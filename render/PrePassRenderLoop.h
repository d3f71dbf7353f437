// PrePassRenderLoop: the deferred-lighting path over the opaque list. A base stage writes normals and a stencil
// value per object, a lighting stage draws each light's volume into a light buffer, and a final stage draws the
// objects again reading that buffer. Objects without a pre-pass subshader are left to the forward loop.
#pragma once

#include <cstdint>

#include "gfx/GfxDeviceTypes.h"
#include "render/RenderLoop.h"

class RenderTexture;
struct VisibleLight;
struct VisibleLightSet;

// A temporary texture of the current camera's pixel size, created, with point filtering when asked; linear colour.
RenderTexture* GetCameraSizedTemporary(int32_t format, int32_t depthFormat, bool pointFilter);

// Stencil bits the base stage writes.
constexpr uint32_t kPrePassStencilAlways = 128;
constexpr uint32_t kPrePassStencilNotLightmapped = 64;   // neither lightmapped nor lit by probes
constexpr uint32_t kPrePassStencilBeyondShadows = 32;
constexpr uint32_t kPrePassStencilVolumeMark = 16;       // the lighting stage's, never written by the base stage
constexpr uint8_t kPrePassBaseStencilWriteMask = 0xEF;

// The layers the lights' culling masks leave out, and the stencil bit (3, 2, 1, 0) of the first four of them.
struct PrePassLayerBits
{
    uint32_t mask = 0;
    int32_t bits[32];
    int32_t count = 0;
};
// mask: the layers to give bits, lowest first.
void BuildLayerStencilBits(PrePassLayerBits& table, uint32_t mask);
// The complement of the AND of every registered light's non-zero culling mask; 0 without such lights.
uint32_t PrePassExcludedLayersOfLights();
// The stencil reference of an object of the layer.
uint32_t PrePassStencilReference(bool lightmapped, bool probeLit, bool beyondShadowDistance,
                                 const PrePassLayerBits& table, int32_t layer);
// The stencil bits of the layers the light's culling mask leaves out.
uint32_t PrePassExcludedLayerStencilBits(const PrePassLayerBits& table, uint32_t cullingMask);

// One light's passes over the light buffer: base references per pass.
struct PrePassLightPlan
{
    int32_t passCount = 1;
    uint32_t references[2] = {0, 0};
};
// lightmapping: 0 realtime, 1 auto (baked far, realtime near), 2 baked only.
PrePassLightPlan PlanPrePassLight(int32_t lightmapping, bool dualLightmaps);
// The stencil test of pass index of the plan; marked: the light's volume was marked in bit 4 first.
struct PrePassLightStencil
{
    GfxStencilStateDesc desc;
    int32_t reference = 0;
};
PrePassLightStencil PrePassLightPassStencil(const PrePassLightPlan& plan, int32_t pass, int32_t lightmapping,
                                            uint32_t excludedBits, bool marked);

// What a light's volume is drawn with.
enum PrePassLightGeometry : int32_t
{
    kPrePassLightQuad = 0,
    kPrePassLightPyramid = 1,
    kPrePassLightIcosphere = 2,
    kPrePassLightIcosahedron = 3,
};
PrePassLightGeometry ChoosePrePassLightGeometry(const VisibleLight& light, bool asQuad);
// The volume mesh's world matrix: a spot light's pyramid scaled by (range / cot, range / cot, range), a point
// light's sphere at its position scaled by its range.
Matrix4x4f PrePassLightVolumeMatrix(const VisibleLight& light);
// "_LightMatrix0" of the lighting stage: from the light's world-to-light matrix; false for a type that keeps the
// previous one.
bool PrePassLightTextureMatrix(const VisibleLight& light, float cookieSize, Matrix4x4f& outMatrix);

// Built-in resources of the lighting stage.
constexpr const char* kPrePassLightingShaderName = "Hidden/Internal-PrePassLighting";
constexpr const char* kPrePassLightingShaderFile = "Internal-PrePassLighting.shader";
constexpr const char* kDepthTextureShaderName = "Hidden/Camera-DepthTexture";
constexpr const char* kDepthTextureShaderFile = "Camera-DepthTexture.shader";
constexpr const char* kDepthNormalsTextureShaderName = "Hidden/Camera-DepthNormalTexture";
constexpr const char* kDepthNormalsTextureShaderFile = "Camera-DepthNormalTexture.shader";
constexpr const char* kPrePassCollectShadowsShaderName = "Hidden/Internal-PrePassCollectShadows";
constexpr const char* kPrePassCollectShadowsShaderFile = "Internal-PrePassCollectShadows.shader";
constexpr const char* kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";
constexpr const char* kCombineDepthNormalsShaderFile = "Internal-CombineDepthNormals.shader";
// The camera's depth texture mode bit that asks for the depth-normals texture.
constexpr int32_t kDepthTextureModeDepthNormalsBit = 2;
constexpr const char* kLightMeshIcosphere = "icosphere.fbx";
constexpr const char* kLightMeshIcosahedron = "icosahedron.fbx";
constexpr const char* kLightMeshPyramid = "pyramid.fbx";

struct PrePassOutputs
{
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    RenderTexture* mainShadow = nullptr;   // the main directional light's screen-space shadows
    bool separateDepth = false;
};
// Draws the opaque list (sorted in place) through the three stages; the records without a pre-pass subshader go
// into leftOvers for the forward loop. Every texture it makes is held by the loop. A shadow caster's callback may
// destroy the camera, and the loop with it: the caller looks the camera up again before using either.
void RenderPrePass(RenderLoop& loop, RenderObjectList& opaque, RenderObjectList& leftOvers,
                   const VisibleLightSet& lights, bool linear, PrePassOutputs& out);
