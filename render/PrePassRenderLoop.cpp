// PrePassRenderLoop: base (normals and object stencil), lighting (light volumes into the light buffer) and final
// stages of the deferred-lighting path, and the depth texture each OpenGL ES device makes on the way.
#include "render/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/ColorSpace.h"
#include "core/Quaternion.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatcher.h"
#include "object/ClassIDs.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "persistence/QualitySettings.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/ImmediateDrawing.h"
#include "render/InternalMaterial.h"
#include "render/Light.h"
#include "render/LightBridge.h"
#include "render/LightCulling.h"
#include "render/LightProbes.h"
#include "render/LightRegistry.h"
#include "render/LightmapSettings.h"
#include "render/Mesh.h"
#include "render/PerObjectLights.h"
#include "render/RenderHelpers.h"
#include "render/RenderSettings.h"
#include "render/ReplacementRendering.h"
#include "render/ShadowCulling.h"
#include "render/ShadowFade.h"
#include "render/ShadowBlur.h"
#include "render/ShadowKeywords.h"
#include "render/ShadowMapRender.h"
#include "render/ShadowReceiver.h"
#include "shaders/ColorConversion.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/PassApply.h"
#include "shaders/PropertySheet.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

// Returns a temporary from the pool, or null when the pool has none to give; callers check for
// that. Whoever receives it has to hand it to the loop with HoldTempTexture or release it to the
// pool.
RenderTexture* GetCameraSizedTemporary(int32_t format, int32_t depthFormat, bool pointFilter)
{
    TempRenderTextureDesc desc;
    desc.width = -1;
    desc.height = -1;
    desc.depthFormat = depthFormat;
    desc.format = format;
    // Normals, depth and light values are data, not display colours, so no sRGB conversion may be
    // applied on reading or writing.
    desc.readWrite = kTempBufferReadWriteLinear;
    RenderTexture* texture = GetTempRenderTexturePool().Get(desc);
    // Point filtering keeps neighbouring pixels from being mixed, which would produce false depths
    // and normals along edges.
    if (texture != nullptr && pointFilter)
        texture->SetFilterMode(0);
    // Callers fetch the colour and depth surfaces straight away, so those must exist before the
    // texture is returned.
    if (texture != nullptr && !texture->IsCreated())
        texture->Create();
    return texture;
}

// Gives the first four layers in the mask the stencil bits 3, 2, 1 and 0. A mask with layers 5 and
// 8 set gives layer 5 bit 3 and layer 8 bit 2. Later layers get -1 but are still counted, so count
// can exceed 4.
void BuildLayerStencilBits(PrePassLayerBits& table, uint32_t mask)
{
    table.mask = mask;
    table.count = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        table.bits[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        if (table.count < 4)
            table.bits[layer] = 3 - table.count;
        ++table.count;
    }
}

// Returns the layers that at least one light leaves out. If one light takes every layer and
// another takes all but layer 8, the result is 1 << 8. Only these layers need a stencil bit.
uint32_t PrePassExcludedLayersOfLights()
{
    const LightRegistry* registry = GetLightRegistryPtr();
    if (registry == nullptr)
        return 0;
    uint32_t all = ~0u;
    bool any = false;
    for (Light* light = registry->GetFirst(); light != nullptr; light = registry->GetNext(*light))
    {
        const uint32_t mask = light->GetCullingMask();
        // A light with an empty mask lights nothing. Counting it would mark all 32 layers as
        // excluded and use up the four stencil bits for no gain.
        if (mask == 0)
            continue;
        all &= mask;
        any = true;
    }
    return any ? ~all : 0u;
}

// Builds the value the base stage writes into the stencil for an object. The light passes later
// compare against these bits, so this must agree with PrePassLightPassStencil and
// PrePassExcludedLayerStencilBits.
uint32_t PrePassStencilReference(bool lightmapped, bool probeLit, bool beyondShadowDistance,
                                 const PrePassLayerBits& table, int32_t layer)
{
    uint32_t reference = kPrePassStencilAlways;
    // Objects lit by probes count as lightmapped here, because the probes too already hold baked
    // light.
    if (!lightmapped && !probeLit)
        reference |= kPrePassStencilNotLightmapped;
    if (beyondShadowDistance)
        reference |= kPrePassStencilBeyondShadows;
    // A layer outside 0 to 31, or one without a stencil bit, contributes nothing.
    const int32_t bit = layer >= 0 && layer < 32 ? table.bits[layer] : -1;
    if (bit >= 0)
        reference |= 1u << bit;
    return reference;
}

// Translates a light's culling mask into the stencil bits of the layers it must skip. If layer 8
// owns bit 2 and the light leaves out layer 8, the result is 4. Excluded layers without a bit add
// nothing.
uint32_t PrePassExcludedLayerStencilBits(const PrePassLayerBits& table, uint32_t cullingMask)
{
    // A light that takes every layer needs no layer test.
    if (cullingMask == ~0u)
        return 0;
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1u << table.bits[layer];
    return bits;
}

// Decides how many passes a light needs and which stencil reference each one matches. Mode 0
// returns the plan as constructed; the other modes begin with the pixels that have no baked light.
PrePassLightPlan PlanPrePassLight(int32_t lightmapping, bool dualLightmaps)
{
    PrePassLightPlan plan;
    if (lightmapping == 0)
        return plan;
    plan.references[0] = kPrePassStencilNotLightmapped;
    // In mode 1 without dual lightmaps, one pass over the pixels without baked light is enough.
    if (lightmapping == 1 && !dualLightmaps)
        return plan;
    // Baked-only (or auto in dual mode): the unlightmapped pixels, then the lightmapped ones within the shadow
    // distance, which still get the light's real-time part.
    plan.passCount = 2;
    // No flag set: pixels that have baked light and lie within the shadow distance.
    plan.references[1] = 0;
    return plan;
}

// Builds an equality test between the stencil and the reference under a read mask. The excluded
// layer bits go into the read mask but not into the reference, so a pixel with one of them set
// fails the test and stays unlit.
PrePassLightStencil PrePassLightPassStencil(const PrePassLightPlan& plan, int32_t pass, int32_t lightmapping,
                                            uint32_t excludedBits, bool marked)
{
    const bool first = lightmapping == 0 || pass == 0;
    PrePassLightStencil out;
    GfxStencilStateDesc& d = out.desc;
    d.stencilEnable = 1;
    d.stencilFuncFront = d.stencilFuncBack = 3;   // equal
    d.stencilPassOpFront = d.stencilPassOpBack = 0;
    d.stencilFailOpFront = d.stencilFailOpBack = 0;
    d.stencilZFailOpFront = d.stencilZFailOpBack = 0;
    d.writeMask = 255;
    // The more flags a pass has to tell apart, the wider its mask. For mode 0 with excluded bits 4
    // it is 128 | 4 = 132.
    uint32_t readMask = excludedBits | (first ? (lightmapping != 0 ? 192u : 128u) : 224u);
    uint32_t reference = plan.references[pass] + kPrePassStencilAlways;
    if (marked)
    {
        // The marked pixels are lit once and their mark cleared on the way.
        d.writeMask = kPrePassStencilVolumeMark;
        d.stencilPassOpFront = d.stencilPassOpBack = 1;
        // The mark is cleared on stencil and depth failure too, so none is left over for the next
        // light's volume.
        d.stencilFailOpFront = d.stencilFailOpBack = 1;
        d.stencilZFailOpFront = d.stencilZFailOpBack = 1;
        // The mark must be in both the mask and the reference; in only one of them, unmarked
        // pixels would be lit as well or marked ones rejected.
        readMask |= kPrePassStencilVolumeMark;
        reference |= kPrePassStencilVolumeMark;
    }
    d.readMask = static_cast<uint8_t>(readMask);
    out.reference = static_cast<int32_t>(reference);
    return out;
}

// Picks the shape that bounds the light on screen. The rectangle is in viewport units, so a point
// light taller than a quarter of the view gets the icosphere and a smaller one the icosahedron.
PrePassLightGeometry ChoosePrePassLightGeometry(const VisibleLight& light, bool asQuad)
{
    if (light.type == kLightDirectional || asQuad)
        return kPrePassLightQuad;
    if (light.type == kLightSpot)
        return kPrePassLightPyramid;
    return light.screenRect.height > 0.25f ? kPrePassLightIcosphere : kPrePassLightIcosahedron;
}

// Places a unit volume mesh over the light. It is meant for spot and point lights only, since the
// quad path draws without a matrix.
Matrix4x4f PrePassLightVolumeMatrix(const VisibleLight& light)
{
    const float range = light.source.range;
    Matrix4x4f matrix;
    if (light.type == kLightSpot)
    {
        const float cot = light.source.spotCotangent;
        matrix = light.source.lightToWorld;
        // Dividing by the cotangent gives the half-width of the pyramid at its base: range 10 with
        // cotangent 2 gives 5, and a wider cone with cotangent 1 gives 10.
        matrix.Scale(Vector3f(range / cot, range / cot, range));
        return matrix;
    }
    matrix.SetTranslate(light.source.Position());
    matrix.Scale(Vector3f(range, range, range));
    return matrix;
}

// Builds the matrix from world space to the light's cookie coordinates. On false, outMatrix isn't
// set and the caller leaves the shader's matrix alone.
bool PrePassLightTextureMatrix(const VisibleLight& light, float cookieSize, Matrix4x4f& outMatrix)
{
    const Matrix4x4f& worldToLight = light.source.worldToLight;
    Matrix4x4f translate;
    // Moves coordinates centred on 0 so that they are centred on 0.5, the middle of the texture.
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.type)
    {
    case kLightSpot:
    {
        Matrix4x4f projection;
        projection.SetIdentity();
        const float c = light.source.spotCotangent;
        projection.Get(0, 0) = c;
        projection.Get(1, 1) = c;
        projection.Get(2, 2) = -1.0f;
        projection.Get(3, 3) = 0.0f;
        // Puts the negated depth into w, so the later division gives perspective. After both
        // negations cancel, u is 0.5 * c * x / z + 0.5: with cotangent 2, x = 5 and z = 10 it is
        // 1, the edge of the cookie.
        projection.Get(3, 2) = -1.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        outMatrix = translate;
        outMatrix.MultiplyInPlace(projection).MultiplyInPlace(scale).MultiplyInPlace(worldToLight);
        return true;
    }
    case kLightDirectional:
    {
        // A cookie size of 0 would divide by zero, so it is treated as 1. With size 20, a point 10
        // units to the side lands at 10 / 20 + 0.5 = 1.
        const float inverse = cookieSize != 0.0f ? 1.0f / cookieSize : 1.0f;
        Matrix4x4f scale;
        // The zero flattens the depth, since a directional cookie looks the same at any distance
        // along the light.
        scale.SetScale(Vector3f(inverse, inverse, 0.0f));
        outMatrix = translate;
        outMatrix.MultiplyInPlace(scale).MultiplyInPlace(worldToLight);
        return true;
    }
    case kLightPoint:
        // A point light needs only the position relative to the light, with no centring or
        // projection.
        outMatrix = worldToLight;
        return true;
    default:
        return false;
    }
}

namespace
{
// Looked up each time: the name table starts again with the shader run-time.
Shadekiln::PropertySheet* Globals()
{
    return Shadekiln::GetGlobalProperties();
}

void SetGlobalVector(const char* name, float x, float y, float z, float w)
{
    // Without a property sheet the value is silently dropped.
    if (Shadekiln::PropertySheet* globals = Globals())
        globals->SetVectorComponents(FastPropertyName(name), x, y, z, w);
}

void SetGlobalTexture(const char* name, Texture* texture)
{
    if (Shadekiln::PropertySheet* globals = Globals())
        globals->SetTexture(FastPropertyName(name), texture);
}

// An index stored in the record takes precedence over the shader's own pre-pass entry. The base,
// separate depth and final stages all ask here, so they agree on which objects belong to the
// pre-pass.
int32_t PrePassSubShader(const RenderObjectData& record)
{
    if (record.subShaderIndex >= 0)
        return record.subShaderIndex;
    const Shadekiln::IntShader* shader = record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
    return shader != nullptr ? shader->renderPathSubShader[kPathSlotPrePass] : -1;
}

// Null for a missing shader or an index out of range, including the -1 from PrePassSubShader. The
// base stage takes null to mean that the object is a left-over.
const Shadekiln::SubShader* SubShaderOf(const RenderObjectData& record, int32_t index)
{
    const Shadekiln::IntShader* shader = record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
    if (shader == nullptr || index < 0 || index >= shader->GetSubShaderCount())
        return nullptr;
    return &shader->GetSubShader(index);
}

// In dual lightmap mode the base stage doesn't flag probe-lit objects as having baked light.
bool ProbesUsable()
{
    return SceneHasLightProbes() && !IsDualLightmapsMode();
}

bool LitByProbes(const VisibleNode& node)
{
    return node.renderer->GetRendererKind() != kRendererIntermediate &&
           FindLightProbeRenderer(node.rendererID) != nullptr;
}

// Combines a colour texture with a depth surface that belongs to something else. This is how the
// normals and the light buffer share the camera's depth and stencil. A null colour binds the depth
// alone.
void BindColorWithDepth(RenderTexture* color, RenderSurfaceBase* depth)
{
    RenderSurfaceBase* colors[1] = {color != nullptr ? color->GetColorSurface() : nullptr};
    RenderTexture* textures[1] = {color};
    RenderTexture::SetActiveTargets(1, colors, depth, textures, 0, -1, 0);
}

// Without a target texture this returns whatever depth surface is bound at the moment, so it has
// to be asked before the stages bind targets of their own.
RenderSurfaceBase* CameraDepthSurface(Camera& camera)
{
    if (RenderTexture* target = RenderTexture::FindByID(camera.GetCurrentTargetTexture()))
        return target->GetDepthSurface();
    return GetMainGfxDevice().GetActiveDepthSurface();
}

// Shared by the stages of one RenderPrePass call. The batcher holds back draws until it is
// flushed, so each stage must flush it before changing state that pending draws depend on, and
// again at its end.
struct PrePassState
{
    RenderLoop* loop = nullptr;
    RenderObjectList* list = nullptr;
    // Indices into the sorted list, in drawing order.
    std::vector<int32_t> order;
    RenderBatcher batcher;
};

// Statically batched neighbours of equal state share one batch.
struct PrePassBatchState
{
    int32_t transformType = 0;
    // Null in a fresh state, so the first object of a stage can't match it and starts its own
    // batch.
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShader = -1;
    float inverseScale = 0;
    float lodFade = 0;
    uint32_t propertyHash = 0;
    int32_t lightmapIndex = -1;
    Vector4f lightmapST;
};

bool ContinuesBatch(const PrePassBatchState& a, const PrePassBatchState& b, bool staticBatched, float lodTolerance,
                    bool compareLightmaps)
{
    // Objects that aren't statically batched start a new batch each time, even when their state is
    // equal.
    if (!staticBatched || a.material == nullptr)
        return false;
    if (a.transformType != b.transformType || a.material != b.material || a.shader != b.shader ||
        a.subShader != b.subShader || a.propertyHash != b.propertyHash)
        return false;
    // The base stage accepts fade differences up to 0.0625, the final stage only 1e-6.
    if (std::fabs(a.inverseScale - b.inverseScale) > 1e-6f || std::fabs(a.lodFade - b.lodFade) > lodTolerance)
        return false;
    // Only the final stage binds lightmaps, so the base stage can join objects whose lightmaps
    // differ.
    if (compareLightmaps && (a.lightmapIndex != b.lightmapIndex || !(a.lightmapST == b.lightmapST)))
        return false;
    return true;
}

PrePassBatchState BatchStateOf(const RenderObjectData& record, int32_t subShader)
{
    const VisibleNode& node = *record.node;
    PrePassBatchState s;
    s.transformType = node.transformType;
    s.material = record.material;
    s.shader = record.shader;
    s.subShader = subShader;
    s.inverseScale = node.inverseScale;
    s.lodFade = node.lodFade;
    s.propertyHash = node.renderer->GetCustomPropertiesHash();
    s.lightmapIndex = record.lightmapIndex;
    // A scale of 1 and an offset of 0 leave the lightmap coordinates as they are. All statically
    // batched objects thus compare equal here and can share a batch.
    s.lightmapST = record.staticBatchKey != 0 ? Vector4f(1, 1, 0, 0) : node.renderer->GetLightmapTilingOffset();
    return s;
}

// Tests the nearest point of the object's box, not its centre, so an object that reaches into the
// shadow range even partly still counts as inside.
bool BeyondShadowDistance(const RenderObjectData& record, const Matrix4x4f& view, float shadowDistance)
{
    // With the centre already inside, the nearest point is inside too.
    if (record.viewDepth <= shadowDistance)
        return false;
    const Vector3f& e = record.node->worldAABB.m_Extent;
    // Half the box's depth along the view direction, from the third row of the view matrix. With a
    // shadow distance of 50, a centre at 55 and a reach of 3 the object is beyond, since 52 > 50;
    // with a reach of 8 it isn't.
    const float reach =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return record.viewDepth - reach > shadowDistance;
}

// Draws normals into a new texture and each object's flags into the stencil of the camera's depth
// surface. On the way it collects the objects without a pre-pass sub-shader and the bounds of all
// shadow receivers. Returns null, with no left-overs, when the texture can't be had.
RenderTexture* RenderPrePassBase(PrePassState& state, RenderSurfaceBase* cameraDepth, const PrePassLayerBits& bits,
                                 RenderObjectList& leftOvers, MinMaxAABB& receiverBounds)
{
    RenderLoop& loop = *state.loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetMainGfxDevice();
    GfxStencilStateDesc stencilDesc;
    stencilDesc.stencilEnable = 1;
    stencilDesc.readMask = 255;
    stencilDesc.writeMask = kPrePassBaseStencilWriteMask;
    stencilDesc.stencilFuncFront = stencilDesc.stencilFuncBack = 8;
    stencilDesc.stencilPassOpFront = stencilDesc.stencilPassOpBack = 2;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    RenderTexture* normals = GetCameraSizedTemporary(kRTFormatDefault, kRTDepthNone, true);
    if (normals == nullptr)
        return nullptr;
    // From here on the loop owns the texture, so later returns needn't release it.
    loop.HoldTempTexture(normals);
    BindColorWithDepth(normals, cameraDepth);
    const float clearColor[4] = {0, 0, 0, 0};
    // With clear flags 4 only the colour is cleared, and the depth and stencil already in the
    // camera's surface survive.
    const uint32_t clearMask = camera.GetClearFlags() == 4 ? kGfxClearColor : kGfxClearAll;
    device.Clear(clearMask, clearColor, 1.0f, 0);
    device.SetViewMatrix(loop.GetViewMatrix());

    const bool probes = ProbesUsable();
    const ShadowCullData* shadowData = loop.GetCullResults() != nullptr ? loop.GetCullResults()->shadowCullData.get()
                                                                        : nullptr;
    // Without shadow data the distance is 0, so objects lying wholly in front of the camera count
    // as beyond it and don't widen the receiver bounds.
    const float shadowDistance = shadowData != nullptr ? shadowData->shadowDistance : 0.0f;
    const Matrix4x4f& view = loop.GetViewMatrix();
    RenderObjectList& list = *state.list;
    // Only a first guess at one left-over in sixteen; the list can grow past it.
    leftOvers.Reserve(list.Size() / 16 + 1);
    PrePassBatchState batch;
    int32_t lastPass = -1;
    uint32_t lastReference = ~0u;
    int32_t batchCount = 0;
    const VertexChannelBindings* applied = nullptr;
    for (int32_t index : state.order)
    {
        const RenderObjectData& record = list[static_cast<uint64_t>(index)];
        const VisibleNode& node = *record.node;
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const bool beyond = BeyondShadowDistance(record, view, shadowDistance);
        const bool receives = !beyond && renderer->GetReceiveShadows();
        const int32_t subShader = PrePassSubShader(record);
        const Shadekiln::SubShader* sub = SubShaderOf(record, subShader);
        // Left to the forward path, but the shadow maps must still cover it, so its box goes into
        // the receiver bounds.
        if (sub == nullptr)
        {
            if (receives)
            {
                receiverBounds.Encapsulate(node.worldAABB.GetMin());
                receiverBounds.Encapsulate(node.worldAABB.GetMax());
            }
            leftOvers.PushBack(record);
            continue;
        }
        const PrePassBatchState current = BatchStateOf(record, subShader);
        if (!ContinuesBatch(current, batch, record.staticBatchKey != 0, 0.0625f, false))
        {
            // Pending draws have to go out with the state they were added under, before that state
            // changes.
            state.batcher.Flush();
            batchCount = 0;
            batch = current;
        }
        ApplyLodFade(device, node.inverseScale, node.lodFade);
        const bool probeLit = probes && LitByProbes(node);
        const uint32_t reference =
            PrePassStencilReference(renderer->IsLightmapped(), probeLit, beyond, bits, renderer->GetLayer());
        for (size_t j = 0; j < sub->passes.size(); ++j)
        {
            if (sub->passes[j]->GetLightMode() != Shadekiln::kLightModePrepassBase)
                continue;
            const int32_t pass = static_cast<int32_t>(j);
            // The stencil reference isn't part of the batch state, so a change in flags or layer
            // has to break the batch here.
            if (pass != lastPass || reference != lastReference)
            {
                state.batcher.Flush();
                batchCount = 0;
            }
            // State is applied while the batch holds at most one draw and skipped from the third
            // on, as long as pass and reference stay the same.
            if (batchCount <= 1 || pass != lastPass || reference != lastReference)
            {
                device.SetStencilState(stencil, static_cast<int32_t>(reference));
                // Null when the pass can't be applied; the object is then not added for this pass.
                applied = record.material->SetPassWithShader(pass, record.shader, subShader);
            }
            lastPass = pass;
            lastReference = reference;
            if (receives)
            {
                receiverBounds.Encapsulate(node.worldAABB.GetMin());
                receiverBounds.Encapsulate(node.worldAABB.GetMax());
            }
            if (applied != nullptr)
            {
                state.batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
                ++batchCount;
            }
        }
    }
    // Sends out the last batch, which no later state change would flush.
    state.batcher.Flush();
    return normals;
}

// The separate depth texture of the OpenGL ES 2.0 device: every pre-pass object's base passes drawn into it.
RenderTexture* RenderSeparateDepth(PrePassState& state)
{
    RenderLoop& loop = *state.loop;
    GfxDevice& device = GetMainGfxDevice();
    // Has a depth buffer of its own, so the camera's depth and stencil aren't touched by this
    // second drawing.
    RenderTexture* depth = GetCameraSizedTemporary(kRTFormatDepth, kRTDepth24, true);
    if (depth == nullptr)
        return nullptr;
    RenderTexture::SetActive(depth, 0, -1, 0);
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    loop.HoldTempTexture(depth);
    device.SetViewMatrix(loop.GetViewMatrix());
    RenderObjectList& list = *state.list;
    // Objects are drawn one at a time, without the batcher. The sub-shader choice and the pass
    // filter match the base stage, so the two depths agree.
    for (int32_t index : state.order)
    {
        const RenderObjectData& record = list[static_cast<uint64_t>(index)];
        const VisibleNode& node = *record.node;
        const int32_t subShader = PrePassSubShader(record);
        const Shadekiln::SubShader* sub = SubShaderOf(record, subShader);
        if (sub == nullptr || node.renderer == nullptr)
            continue;
        ApplyLodFade(device, node.inverseScale, node.lodFade);
        for (size_t j = 0; j < sub->passes.size(); ++j)
        {
            if (sub->passes[j]->GetLightMode() != Shadekiln::kLightModePrepassBase)
                continue;
            if (const VertexChannelBindings* applied =
                    record.material->SetPassWithShader(static_cast<int32_t>(j), record.shader, subShader))
            {
                // Without the batcher the world matrix has to be set by hand before each draw.
                SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
                node.renderer->Render(record.subsetIndex, *applied);
            }
        }
    }
    return depth;
}

// Holds instance IDs instead of pointers, so an object destroyed in the meantime is noticed at the
// next lookup instead of leaving a dangling pointer.
struct LightingResources
{
    InstanceID material = 0;
    InstanceID collector = 0;   // directional shadows onto the screen
    InstanceID combine = 0;     // depth and normals into one texture
    InstanceID meshes[3] = {0, 0, 0};   // pyramid, icosphere, icosahedron
};
LightingResources& Resources()
{
    static LightingResources resources;
    return resources;
}

// Returns the volume mesh for a shape, loading it again if it has been unloaded. The quad has no
// mesh and would give slot -1, so callers must rule it out first.
Mesh* LightMesh(PrePassLightGeometry geometry)
{
    // Must follow the order of the PrePassLightGeometry values after the quad, because the slot is
    // the value minus 1.
    static const char* const files[3] = {kLightMeshPyramid, kLightMeshIcosphere, kLightMeshIcosahedron};
    const int32_t slot = static_cast<int32_t>(geometry) - 1;
    InstanceID& id = Resources().meshes[slot];
    // The class is checked too, since the cast below is only valid for a mesh.
    if (Object* object = FindLoadedObject(id); object != nullptr && object->GetClassID() == ClassIDs::Mesh)
        return static_cast<Mesh*>(object);
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* found = registry != nullptr ? registry->Find(ClassIDs::Mesh, files[slot]) : nullptr;
    // A failed search stores 0, so the next call searches again.
    id = found != nullptr ? found->GetInstanceID() : 0;
    return found != nullptr && found->GetClassID() == ClassIDs::Mesh ? static_cast<Mesh*>(found) : nullptr;
}

// Draws the area a light can reach with the pass the caller has already applied: either its screen
// rectangle or its volume mesh. Stencil, depth and raster state must be set before the call.
void DrawLightGeometry(Camera& camera, const VisibleLight& light, bool asQuad,
                       const VertexChannelBindings& channels)
{
    GfxDevice& device = GetMainGfxDevice();
    const PrePassLightGeometry geometry = ChoosePrePassLightGeometry(light, asQuad);
    if (geometry == kPrePassLightQuad)
    {
        DeviceMatrixScope matrices(device);
        // Slightly past the near plane, so rounding can't put the points in front of it.
        const float nearDistance = camera.GetNear() * 1.001f;
        LoadPixelOrtho(false, device, 0.0f, camera.GetFar());
        const Rectf& r = light.screenRect;
        // The corners run around the rectangle; a crossed order would give a bow tie instead of a
        // quad.
        const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height},
                                     {r.x + r.width, r.y}};
        device.ImmediateBegin(kGfxImmediateQuads);
        for (const auto& corner : corners)
        {
            const Vector3f world = camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], nearDistance));
            // The normal isn't a surface direction here. It carries the corner's world position
            // near the camera, from which the shader can build the view ray of each pixel.
            device.ImmediateNormal(world.x, world.y, world.z);
            device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
            device.ImmediateVertex(corner[0], corner[1], 0.0f);
        }
        device.ImmediateEnd();
        return;
    }
    Mesh* mesh = LightMesh(geometry);
    if (mesh == nullptr)
        return;
    DrawMeshNow(channels, *mesh, PrePassLightVolumeMatrix(light), -1, 0);
}

const DeviceDepthState* DepthState(GfxDevice& device, int32_t compare)
{
    GfxDepthStateDesc desc;
    // Lights test against the scene's depth but must not write it, or one light's volume would
    // hide pixels from the next.
    desc.write = 0;
    desc.compareFunction = compare;
    return device.CreateDepthState(desc);
}

const DeviceRasterState* RasterState(GfxDevice& device, int32_t cull)
{
    GfxRasterStateDesc desc;
    desc.cullMode = cull;
    return device.CreateRasterState(desc);
}

// Carries what stays the same from light to light, so that each light only sets up its own part.
// It lives for one call of RenderPrePassLighting.
struct LightingContext
{
    PrePassState* state = nullptr;
    Material* material = nullptr;
    // Null until the first light that is drawn creates it.
    RenderTexture* lightBuffer = nullptr;
    RenderSurfaceBase* depthSurface = nullptr;
    const PrePassLayerBits* bits = nullptr;
    // Set before a shadow map is rendered and after the last light, to end the test of the
    // previous light pass.
    const DeviceStencilState* neutral = nullptr;
    bool hdr = false;
    bool linear = false;
    bool dual = false;
    float fade[4] = {0, 0, 0, 0};
    // Shadows: the receivers' bounds, the loop's copy of the shadow cull data (null: no shadows), the quality
    // level's shadows, the matrices to put back after each map.
    MinMaxAABB receivers;
    // Points at a local copy in RenderPrePassLighting, not at the cull results, so it stays valid
    // even if the camera goes away.
    ShadowCullData* shadowCopy = nullptr;
    bool excludeLightmapped = false;
    int32_t qualityShadows = 0;
    Matrix4x4f savedView;
    Matrix4x4f savedProjection;
    // Kept as an ID, so that whether the camera still exists can be asked without touching the
    // camera.
    InstanceID cameraID = 0;
    bool cameraDestroyed = false;   // a caster's callback destroyed the camera, and the loop with it
};

// The directional light's map read at every pixel's depth into a screen-space texture of its shadow term; the map
// goes back to the pool. Null without the collector shader.
RenderTexture* CollectPrePassShadows(Camera& camera, RenderTexture* map)
{
    GfxDevice& device = GetMainGfxDevice();
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    Material* collector =
        GetInternalMaterial(Resources().collector, kPrePassCollectShadowsShaderName, kPrePassCollectShadowsShaderFile);
    RenderTexture* collected = collector != nullptr ? GetCameraSizedTemporary(kRTFormatDefault, kRTDepthNone, false)
                                                    : nullptr;
    if (collected == nullptr)
    {
        // The function takes over the map, so it has to release it on this path as well.
        pool.Release(map);
        return nullptr;
    }
    RenderTexture::SetActive(collected, 0, -1, 0);
    const float clear[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(kGfxClearColor, clear, 1.0f, 0);
    LoadPixelOrtho(false, device, -1.0f, 100.0f);
    collector->SetTexture(FastPropertyName("_ShadowMapTexture"), PPtr<Texture>(map->GetInstanceID()));
    collector->SetPass(0);
    // Each corner's normal is the far-plane point of its viewport position, in the camera's own space: the
    // collector scales it by the pixel's depth to find the surface.
    Transform* transform = camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->FindTransform() : nullptr;
    Matrix4x4f worldToCamera;
    // Without a transform the corner points stay in world space.
    worldToCamera.SetIdentity();
    if (transform != nullptr)
        worldToCamera = transform->GetWorldRigidMatrixInverse();
    const float farDistance = camera.GetFar();
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    device.ImmediateBegin(kGfxImmediateQuads);
    for (const auto& corner : corners)
    {
        const Vector3f local =
            worldToCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], farDistance)));
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateNormal(local.x, local.y, local.z);
        // A depth of 0.1 lies inside the -1 to 100 range of the projection set above.
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // Released only after the quad that reads it has been drawn.
    pool.Release(map);
    return collected;
}

// The light's shadows for its passes: the map (collected on screen, and blurred when soft, for a directional
// light) bound to the lighting material with the shadow keywords on; none when it casts none here. The texture
// is the caller's.
RenderTexture* SetupPrePassLightShadows(LightingContext& context, const VisibleLight& light, bool isMain)
{
    RenderLoop& loop = *context.state->loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetMainGfxDevice();
    const LightCullSource& source = light.source;
    // Shadows need a casting light, at least one receiver, a quality level with shadows, and cull
    // data. The keywords are switched off here because the light before may have left them on.
    if (!VisibleLightCastsShadows(light) || context.receivers.IsEmpty() || context.qualityShadows == 0 ||
        context.shadowCopy == nullptr)
    {
        SetNoShadowKeywords();
        return nullptr;
    }
    // Quality 1 turns soft shadows into hard ones; a light without shadows stays without.
    const int32_t shadowType =
        context.qualityShadows == 1 && source.shadowType != kShadowNone ? kShadowHard : source.shadowType;
    SetShadowKeywords(light.type, shadowType, false, true);
    device.SetViewMatrix(loop.GetViewMatrix());
    // The light passes of the previous light leave a stencil test active, which would reject
    // casters in the shadow map.
    device.SetStencilState(context.neutral, 0);
    Matrix4x4f worldToShadow[4];
    RenderTexture* texture = RenderShadowMap(*context.shadowCopy, light, context.receivers,
                                             isMain && context.excludeLightmapped, worldToShadow);
    // Rendering casters can run callbacks that destroy the camera. The camera and loop references
    // are then dangling, so the lookup goes by ID, and only the pool and the device may be used
    // from here on.
    if (FindLoadedObject(context.cameraID) == nullptr)
    {
        context.cameraDestroyed = true;
        GetTempRenderTexturePool().Release(texture);
        return nullptr;
    }
    if (texture != nullptr)
    {
        // A strength of 0.8 is passed as 0.2, the share of light that remains in full shadow.
        SetBuiltinVectorByName(device, "_LightShadowData", 1.0f - source.shadowStrength, 0, 0, 0);
        // Spot and directional lights read their map through the first matrix. A point light has
        // no use for it, so it isn't written.
        if (light.type == kLightSpot || light.type == kLightDirectional)
            std::copy(worldToShadow[0].m_Data, worldToShadow[0].m_Data + 16,
                      device.GetBuiltinParamValues().Matrix(kBuiltinMatrixWorld2Shadow));
        if (light.type == kLightDirectional)
        {
            // Directional maps are split into cascades, so the collector needs all four matrices
            // along with the split distances and spheres.
            SetCascadedShadowParameters(worldToShadow, context.shadowCopy->splitDistances,
                                        context.shadowCopy->splitSpheres);
            SetShadowKeywords(kLightDirectional, shadowType, false, false);
            // The map is given up here and replaced by the screen-space texture. That one can be
            // null, in which case the code below turns the shadow keywords off again.
            texture = CollectPrePassShadows(camera, texture);
            // Collecting read the map itself; the light's own passes read the screen-space result,
            // which needs other keywords.
            SetShadowKeywords(kLightDirectional, shadowType, true, true);
            if (texture != nullptr && shadowType == kShadowSoft && SoftShadowsEnabled())
            {
                const Light* object = FindVisibleLightObject(light);
                // If the Light object no longer exists, default shadow settings supply the
                // softness.
                const ShadowSettings settings = object != nullptr ? object->GetShadows() : ShadowSettings();
                texture = BlurScreenSpaceShadows(texture, camera.GetFar(), settings.m_Softness,
                                                 settings.m_SoftnessFade);
            }
        }
    }
    if (texture != nullptr)
    {
        SetShadowTexelOffsets(device, *texture);
        context.material->SetTexture(FastPropertyName("_ShadowMapTexture"), PPtr<Texture>(texture->GetInstanceID()));
    }
    else
        SetNoShadowKeywords();
    // The map's render bound targets of its own even when it made no map.
    BindColorWithDepth(context.lightBuffer, context.depthSurface);
    // Both matrices go back before the frustum planes are updated, because the planes are derived
    // from them.
    device.SetProjectionMatrix(context.savedProjection);
    device.SetViewMatrix(context.savedView);
    UpdateDeviceFrustumPlanes(device);
    device.SetTransformFlags(0, false);
    return texture;
}

// Draws the light's passes into the light buffer; the main light's screen-space shadows are returned, every other
// shadow texture goes back to the pool.
RenderTexture* RenderPrePassLight(LightingContext& context, const VisibleLight& light, bool isMain)
{
    // The order matters here: the light buffer has to exist before the shadow setup, which binds
    // it again when it is done, and the stencil, depth and raster states are set only after the
    // shadow map has stopped changing them.
    RenderLoop& loop = *context.state->loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetMainGfxDevice();
    const int32_t m = light.lightmappingMode;
    if (context.lightBuffer == nullptr)
    {
        // Created by the first light, so a frame without lights never allocates a buffer of full
        // size.
        context.lightBuffer = GetCameraSizedTemporary(
            context.hdr ? device.GetDefaultHDRRenderTextureFormat() : kRTFormatDefault, kRTDepthNone, true);
        if (context.lightBuffer == nullptr)
            return nullptr;
        BindColorWithDepth(context.lightBuffer, context.depthSurface);
        // The value for no light is 0 in HDR and 1 otherwise. The final stage uses the same
        // convention when it substitutes a black or white texture.
        const float clear[4] = {context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f, context.hdr ? 0.0f : 1.0f,
                                context.hdr ? 0.0f : 1.0f};
        device.Clear(kGfxClearColor, clear, 1.0f, 0);
    }

    SetLightKeyword(light);
    const LightCullSource& source = light.source;
    ColorRGBAf color = source.color;
    // Only the colour channels are converted; alpha is passed on as it is.
    if (context.linear)
    {
        color.r = GammaToLinear(color.r);
        color.g = GammaToLinear(color.g);
        color.b = GammaToLinear(color.b);
    }
    // An intensity of 0.5 therefore gives a factor of 1, the same doubling the forward path
    // applies.
    const float scale = source.intensity * 2.0f;
    Light* object = FindVisibleLightObject(light);
    Matrix4x4f lightMatrix;
    int32_t matrixIndex = -1;
    // If either step fails, the built-in matrix keeps the previous light's values.
    if (PrePassLightTextureMatrix(light, object != nullptr ? object->GetCookieSize() : 1.0f, lightMatrix) &&
        FindBuiltinMatrixParam("_LightMatrix0", matrixIndex))
        std::copy(lightMatrix.m_Data, lightMatrix.m_Data + 16, device.GetBuiltinParamValues().Matrix(matrixIndex));
    if (object != nullptr)
    {
        Texture* cookie = object->GetCookie();
        // A spot light without a cookie of its own falls back to the one in the scene's render
        // settings, while other types go without.
        if (cookie == nullptr && light.type == kLightSpot)
            if (RenderSettings* settings = GetRenderSettingsPtr())
                cookie = settings->GetSpotCookie();
        if (cookie != nullptr)
            context.material->SetTexture(FastPropertyName("_LightTexture0"), PPtr<Texture>(cookie->GetInstanceID()));
    }
    // Without its volume mesh a light is drawn over its screen rectangle: the attenuation keeps the light in its
    // range, at the cost of the pixels the volume would have skipped.
    const PrePassLightGeometry volume = ChoosePrePassLightGeometry(light, false);
    // A volume that crosses both the near and the far plane has no usable face on either side, so
    // it is drawn as a rectangle too.
    const bool asQuad = (light.intersectsNear && light.intersectsFar) || light.type == kLightDirectional ||
                        (volume != kPrePassLightQuad && LightMesh(volume) == nullptr);
    SetGlobalVector("_LightAsQuad", asQuad ? 1.0f : 0.0f, 0, 0, 0);
    const Vector3f position = source.Position();
    const Vector3f forward = source.Forward();
    // The inverse square of the range saves the shader a division: a range of 10 gives 0.01.
    SetGlobalVector("_LightPos", position.x, position.y, position.z, 1.0f / (source.range * source.range));
    SetGlobalVector("_LightDir", forward.x, forward.y, forward.z, 0.0f);
    SetGlobalVector("_LightColor", color.r * scale, color.g * scale, color.b * scale, color.a * scale);
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        context.material->SetTexture(FastPropertyName("_LightTextureB0"), PPtr<Texture>(attenuation->GetInstanceID()));
    RenderTexture* shadows = SetupPrePassLightShadows(context, light, isMain);
    // Neither the camera nor the loop may be touched any more, and there is no shadow texture left
    // to release.
    if (context.cameraDestroyed)
        return nullptr;

    const PrePassLightPlan plan = PlanPrePassLight(m, context.dual);
    const uint32_t excluded = PrePassExcludedLayerStencilBits(*context.bits, light.cullingMask);
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    // Marking works only when the whole volume lies between the near and far planes, since a
    // clipped face would upset the parity. It is also limited to mode 0, which has a single pass;
    // with two passes the first would clear the marks the second needs.
    const bool marked = local && m == 0 && !light.intersectsNear && !light.intersectsFar && !asQuad;
    if (marked)
    {
        // Bit 4 flips where a volume face lies behind the scene: set on the pixels inside the volume.
        Material* defaultMaterial = Material::GetDefaultMaterial();
        // The default material only supplies a working pass for the geometry; its colour output is
        // masked off below.
        const VertexChannelBindings* channels =
            defaultMaterial != nullptr ? defaultMaterial->SetPassWithShader(0, defaultMaterial->GetShader(), 0)
                                       : nullptr;
        GfxBlendStateDesc noColor;
        noColor.renderTargetWriteMask = 0;
        device.SetBlendState(device.CreateBlendState(noColor), 0.0f);
        // Both sides of the volume have to be drawn, because the mark depends on the front and the
        // back faces.
        device.SetRasterState(RasterState(device, 0));
        device.SetDepthState(DepthState(device, 4));
        GfxStencilStateDesc mark;
        mark.stencilEnable = 1;
        mark.readMask = 255;
        mark.writeMask = kPrePassStencilVolumeMark;
        mark.stencilFuncFront = mark.stencilFuncBack = excluded != 0 ? 6 : 8;
        // The bit flips for each face behind the scene. For a surface inside the volume only the
        // back face is behind, so one flip sets the bit. For a surface in front of the volume both
        // faces flip it back to clear, and for one behind the volume neither does.
        mark.stencilZFailOpFront = mark.stencilZFailOpBack = 5;
        device.SetStencilState(device.CreateStencilState(mark), static_cast<int32_t>(excluded | 0xC0u));
        if (channels != nullptr)
            DrawLightGeometry(camera, light, asQuad, *channels);
        // The light passes need colour output again, so the mask is lifted as soon as the marking
        // is done.
        GfxBlendStateDesc allColor;
        device.SetBlendState(device.CreateBlendState(allColor), 0.0f);
    }
    // The camera's near plane cuts into the volume, so front faces may be missing. The light
    // passes then use the other culling side and the other depth comparison than for a volume seen
    // from outside.
    const bool inside = local && light.intersectsNear && !light.intersectsFar && !asQuad;
    // With HDR the second pass is used if the material has one; otherwise pass 0 serves both
    // cases.
    const bool twoPassShaders = context.material->GetPassCount() > 1 && context.hdr;
    for (int32_t i = 0; i < plan.passCount; ++i)
    {
        const bool first = m == 0 || i == 0;
        // The first pass gets the distance fade through _LightShadowData and zeros here; the
        // second pass gets it the other way round, so the fade applies to only one of the two in
        // each pass.
        SetBuiltinVectorByName(device, "tavix_LightmapFade", context.fade[0], context.fade[1],
                               first ? 0.0f : context.fade[2], first ? 0.0f : context.fade[3]);
        SetBuiltinVectorByName(device, "_LightShadowData", 1.0f - source.shadowStrength, context.fade[1],
                               first ? context.fade[2] : 0.0f, first ? context.fade[3] : 0.0f);
        // The cookie is read at its sharpest mip.
        if (const Shadekiln::PropertySheet* sheet = context.material->GetPropertySheet())
            if (Shadekiln::TextureSlot* cookie = sheet->FindTextureSlot(FastPropertyName("_LightTexture0")))
                cookie->SetMipBias(-8.0f);
        const VertexChannelBindings* channels =
            context.material->SetPassWithShader(twoPassShaders ? 1 : 0, context.material->GetShader(), 0);
        const PrePassLightStencil stencil = PrePassLightPassStencil(plan, i, m, excluded, marked);
        // Set after the pass has been applied, as are the depth and raster states below, so that
        // these are the ones the draw uses.
        device.SetStencilState(device.CreateStencilState(stencil.desc), stencil.reference);
        device.SetDepthState(DepthState(device, inside ? 5 : 4));
        device.SetRasterState(RasterState(device, inside ? 1 : 2));
        if (channels != nullptr)
            DrawLightGeometry(camera, light, asQuad, *channels);
    }
    // Ownership of the main light's shadow texture moves to the caller; for other lights the
    // texture isn't needed after their passes.
    if (isMain)
        return shadows;
    GetTempRenderTexturePool().Release(shadows);
    return nullptr;
}

// The light buffer; the main light's screen-space shadows go to outMainShadow, held by the loop. False when a
// shadow caster's callback destroyed the camera, and the loop with it: nothing of either may be touched then.
bool RenderPrePassLighting(PrePassState& state, const VisibleLightSet& lights, RenderTexture* depthTexture,
                           RenderTexture* normals, const float fade[4], const PrePassLayerBits& bits, bool linear,
                           RenderSurfaceBase* depthSurface, const MinMaxAABB& receivers,
                           RenderTexture*& outLightBuffer, RenderTexture*& outMainShadow)
{
    // Cleared before anything else, so the caller sees null on the early exit too.
    outLightBuffer = nullptr;
    outMainShadow = nullptr;
    RenderLoop& loop = *state.loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetMainGfxDevice();
    LightingContext context;
    context.state = &state;
    context.material = GetInternalMaterial(Resources().material, kPrePassLightingShaderName,
                                           kPrePassLightingShaderFile);
    context.bits = &bits;
    context.hdr = camera.IsUsingHDRNow();
    context.linear = linear;
    context.dual = IsDualLightmapsMode();
    context.depthSurface = depthSurface;
    std::copy(fade, fade + 4, context.fade);
    context.cameraID = camera.GetInstanceID();
    if (!receivers.IsEmpty())
    {
        // A flat receiver would give bounds of zero thickness. A margin of 0.01 on each side keeps
        // some volume in them; empty bounds stay empty, which switches shadows off.
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        context.receivers = MinMaxAABB(receivers.m_Min - margin, receivers.m_Max + margin);
    }
    const CullResults* cull = loop.GetCullResults();
    ShadowCullData shadowCopy;
    if (cull != nullptr && cull->shadowCullData != nullptr)
    {
        // A real copy: the cull results go away with the camera if a caster's callback destroys it
        // during a map's render, while the map code still reads this data.
        shadowCopy = *cull->shadowCullData;
        context.shadowCopy = &shadowCopy;
        context.excludeLightmapped = cull->excludeLightmapped;
    }
    const QualitySettings* quality = FindQualitySettings();
    // Without quality settings shadows are off.
    context.qualityShadows = quality != nullptr ? quality->GetCurrent().shadows : 0;

    if (GetGraphicsCaps().hasDepthTexture && depthTexture != nullptr)
        SetGlobalTexture("_CameraDepthTexture", depthTexture);
    if (normals != nullptr)
        SetGlobalTexture("_CameraNormalsTexture", normals);

    const bool wireframe = device.GetWireframe();
    // In wireframe the volumes and rectangles would light only the pixels under their edges. The
    // old setting returns on both exits.
    device.SetWireframe(false);
    device.SetTransformFlags(0, false);
    GfxStencilStateDesc neutralDesc;
    context.neutral = device.CreateStencilState(neutralDesc);
    {
        DeviceMatrixScope matrices(device);
        // Taken before the first light, because each shadow map replaces the device's matrices and
        // SetupPrePassLightShadows puts these back.
        context.savedView = device.GetViewMatrix();
        context.savedProjection = device.GetProjectionMatrix();
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        // Without the lighting material no light is drawn, and the small fallback buffer below
        // takes the light buffer's place.
        if (context.material != nullptr)
        {
            const uint64_t count = lights.lights.Size();
            // Light 0 is left out when it is the main light. It is drawn after the loop, since it
            // is the only one whose shadow texture is kept.
            const uint64_t first = lights.hasMainLight ? 1 : 0;
            for (uint64_t i = first; i < count && !context.cameraDestroyed; ++i)
            {
                const VisibleLight& light = lights.lights[i];
                // The destroyed flag is read again for each light, because a callback during an
                // earlier light's shadow map may have set it.
                if (light.onScreen && !light.offScreen && !light.destroyed)
                    RenderPrePassLight(context, light, false);
            }
            if (lights.hasMainLight && !lights.lights[0].destroyed && !context.cameraDestroyed)
                if (RenderTexture* mainShadow = RenderPrePassLight(context, lights.lights[0], true))
                {
                    // The loop now owns the texture, so the forward passes can still read it
                    // later.
                    loop.HoldTempTexture(mainShadow);
                    outMainShadow = mainShadow;
                }
        }
        if (context.cameraDestroyed)
        {
            // The matrices and targets are the device's, not the camera's: put them back all the same.
            GetTempRenderTexturePool().Release(context.lightBuffer);
            device.SetWireframe(wireframe);
            return false;
        }
        SetNoShadowKeywords();
        const bool dual = IsDualLightmapsMode();
        // The light passes overwrote this vector. The final stage gets the real fade in dual
        // lightmap mode and a constant 1 otherwise.
        SetBuiltinVectorByName(device, "tavix_LightmapFade", fade[0], fade[1], dual ? fade[2] : 1.0f,
                               dual ? fade[3] : 1.0f);
        device.SetStencilState(context.neutral, 0);
        if (context.lightBuffer == nullptr)
        {
            // Nothing lit: a small buffer of "no light" for the final stage to read.
            TempRenderTextureDesc desc;
            // One flat value needs no resolution, so 16 by 16 pixels are enough.
            desc.width = 16;
            desc.height = 16;
            desc.depthFormat = kRTDepthNone;
            desc.format = kRTFormatDefault;
            context.lightBuffer = GetTempRenderTexturePool().Get(desc);
            if (context.lightBuffer != nullptr)
            {
                RenderTexture::SetActive(context.lightBuffer, 0, -1, 0);
                const float value = context.hdr ? 0.0f : 1.0f;
                const float clear[4] = {value, value, value, value};
                device.Clear(kGfxClearColor, clear, 1.0f, 0);
            }
        }
    }
    device.SetWireframe(wireframe);
    outLightBuffer = context.lightBuffer;
    return true;
}

// The depth and normals of the pre-pass in the depth-normals texture's encoding, bound as
// "_CameraDepthNormalsTexture" and held by the loop; null without the combine shader.
RenderTexture* CombineDepthNormals(RenderLoop& loop)
{
    // The material is found again through its cached ID, as the other internal materials are.
    Material* combine = GetInternalMaterial(Resources().combine, kCombineDepthNormalsShaderName,
                                            kCombineDepthNormalsShaderFile);
    if (combine == nullptr)
        return nullptr;
    RenderTexture* combined = GetCameraSizedTemporary(kRTFormatDefault, kRTDepthNone, true);
    if (combined == nullptr)
        return nullptr;
    RenderTexture::SetActive(combined, 0, -1, 0);
    // Far away, facing the camera: what a pixel no object covers reads.
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GetMainGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
    // No source texture is passed: the material reads the depth and normals from the global
    // textures bound by the lighting stage.
    Blit(nullptr, combined, combine, 0, 0);
    loop.HoldTempTexture(combined);
    SetGlobalTexture("_CameraDepthNormalsTexture", combined);
    return combined;
}

// Draws the objects a second time, now in their full colours, with the light buffer supplying the
// dynamic light. Lightmaps, probes and the ambient are added per object.
void RenderPrePassFinal(PrePassState& state, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    RenderLoop& loop = *state.loop;
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetMainGfxDevice();
    device.SetTransformFlags(0, false);
    // The base and lighting stages left their own targets bound, so the camera's target and
    // matrices have to be set up again first.
    camera.SetActiveTarget();
    camera.SetupRenderForCurrentTarget();
    RenderTexture* target = RenderTexture::FindByID(camera.GetCurrentTargetTexture());
    // Conversion on write applies only to linear rendering straight to the screen; an HDR or
    // texture target takes the values as they are.
    device.SetSRGBWrite(linear && !hdr && target == nullptr);
    camera.Clear(true);

    Texture* buffer = lightBuffer;
    // The substitutes stand for no light in either encoding: black in HDR, white otherwise.
    if (buffer == nullptr)
        buffer = hdr ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture();
    SetGlobalTexture("_LightBuffer", buffer);
    static const int32_t hdrKeyword = GetShaderKeywordIndex("HDR_LIGHT_PREPASS_ON");
    const ShaderKeywordSet bit = AddShaderKeywordIndex(0, hdrKeyword);
    const ShaderKeywordSet active = GetActiveShaderKeywords();
    // Set or cleared explicitly, so a camera without HDR doesn't inherit the keyword from one that
    // had it.
    SetActiveShaderKeywords(hdr ? (active | bit) : (active & ~bit));

    const ColorRGBAf ambient = AmbientForLights(linear);
    // Twice the square root of pi, the same factor AddAmbientToSH uses, so SetSHShaderConstants
    // cancels it here too.
    constexpr float kAmbientSH = 3.5449078f;
    const LightmapTable& lightmaps = GetCurrentLightmapTable();
    const bool probes = SceneHasLightProbes();
    device.SetViewMatrix(loop.GetViewMatrix());
    RenderObjectList& list = *state.list;
    PrePassBatchState batch;
    int32_t lastPass = -1;
    int32_t batchCount = 0;
    const VertexChannelBindings* applied = nullptr;
    for (int32_t index : state.order)
    {
        const RenderObjectData& record = list[static_cast<uint64_t>(index)];
        const VisibleNode& node = *record.node;
        BaseRenderer* renderer = node.renderer;
        const int32_t subShader = PrePassSubShader(record);
        const Shadekiln::SubShader* sub = SubShaderOf(record, subShader);
        if (sub == nullptr || renderer == nullptr)
            continue;
        const PrePassBatchState current = BatchStateOf(record, subShader);
        // Stricter than in the base stage: the lightmap has to match and the fade must be
        // practically equal, since both show in the final colour.
        if (!ContinuesBatch(current, batch, record.staticBatchKey != 0, 1e-6f, true))
        {
            state.batcher.Flush();
            batchCount = 0;
            batch = current;
        }
        ApplyLodFade(device, node.inverseScale, node.lodFade);
        for (size_t j = 0; j < sub->passes.size(); ++j)
        {
            if (sub->passes[j]->GetLightMode() != Shadekiln::kLightModePrepassFinal)
                continue;
            const int32_t pass = static_cast<int32_t>(j);
            if (pass != lastPass)
            {
                state.batcher.Flush();
                batchCount = 0;
            }
            if (batchCount <= 1 || pass != lastPass)
            {
                // Lightmap and SH values go in before the pass is applied, so the pass starts with
                // this object's values.
                SetupObjectLightmap(lightmaps, record.lightmapIndex, current.lightmapST, false);
                float sh[kSHCoefficientCount] = {};
                if (probes && renderer->GetRendererKind() != kRendererIntermediate)
                    if (Renderer* probeRenderer = FindLightProbeRenderer(node.rendererID))
                        AddLightProbesToSH(*probeRenderer, node, sh);
                // Added after the probes with +=, where AddAmbientToSH would overwrite their
                // constant term.
                sh[0] += ambient.r * kAmbientSH;
                sh[1] += ambient.g * kAmbientSH;
                sh[2] += ambient.b * kAmbientSH;
                SetSHShaderConstants(sh, device);
                applied = record.material->SetPassWithShader(pass, record.shader, subShader);
            }
            lastPass = pass;
            if (applied != nullptr)
            {
                state.batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
                ++batchCount;
            }
        }
    }
    // Has to come before sRGB writing is turned off, because the last batch is still waiting to be
    // drawn.
    state.batcher.Flush();
    device.SetSRGBWrite(false);
}
} // namespace

// Runs the stages in a fixed order: base, optional depth copies, lighting, final. Each one relies
// on the depth and stencil left by those before it. Objects without a pre-pass sub-shader come
// back in leftOvers for the caller to draw.
void RenderPrePass(RenderLoop& loop, RenderObjectList& opaque, RenderObjectList& leftOvers,
                   const VisibleLightSet& lights, bool linear, PrePassOutputs& out)
{
    // The outputs are reset before the device check, so an early return doesn't leave results from
    // an earlier camera.
    out = PrePassOutputs();
    leftOvers.ResizeDown(0);
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    Camera& camera = loop.GetCamera();
    PrePassState state;
    state.loop = &loop;
    state.list = &opaque;
    // Sorts the caller's list in place. The order built below is then just 0, 1, 2 and so on, and
    // the batches depend on equal objects being neighbours.
    std::sort(opaque.Data(), opaque.Data() + opaque.Size(), &ComparePrePassObjects);
    state.order.resize(opaque.Size());
    for (size_t i = 0; i < state.order.size(); ++i)
        state.order[i] = static_cast<int32_t>(i);

    // The fade of baked shadows towards the shadow distance.
    const QualitySettings* quality = FindQualitySettings();
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    // Without quality settings the distance falls back to 0 and the projection to 1.
    const int32_t projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    float fade[4];
    float fadeCenter[4];
    CalculateLightShadowFade(MakeShadowFadeView(camera, shadowDistance, projection), 1.0f, fade, fadeCenter);
    SetBuiltinVectorByName(device, "tavix_LightmapFade", fade[0], fade[1], fade[2], fade[3]);
    SetBuiltinVectorByName(device, "tavix_ShadowFadeCenterAndType", fadeCenter[0], fadeCenter[1], fadeCenter[2],
                           fadeCenter[3]);
    const ColorRGBAf ambient = AmbientForLights(linear);
    SetBuiltinVectorByName(device, "tavix_Ambient", ambient.r, ambient.g, ambient.b, ambient.a);

    RenderTexture* cameraTarget = RenderTexture::FindByID(camera.GetCurrentTargetTexture());
    // The depth surface is taken from this texture further down, so it has to be created first.
    if (cameraTarget != nullptr && !cameraTarget->IsCreated())
        cameraTarget->Create();

    PrePassLayerBits bits;
    // Stencil bits go only to layers that some light leaves out, since just four are available.
    BuildLayerStencilBits(bits, PrePassExcludedLayersOfLights());
    // Keeps material passes from replacing the stencil states set by these stages. It is switched
    // back on before the final stage and on the early exit; left off, it would affect all later
    // drawing.
    Shadekiln::SetApplyStencilState(false);

    // The camera's depth: the base stage writes it, the light buffer tests against it.
    RenderSurfaceBase* const cameraDepth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : CameraDepthSurface(camera);
    MinMaxAABB receivers;
    RenderTexture* normals = RenderPrePassBase(state, cameraDepth, bits, leftOvers, receivers);
    // The normals texture fills in as the depth texture until one of the OpenGL ES branches
    // replaces it.
    out.depthTexture = normals;
    RenderSurfaceBase* colorSurface = normals != nullptr ? normals->GetColorSurface() : nullptr;
    RenderSurfaceBase* depthSurface = cameraDepth;
    const int32_t renderer = device.GetRenderer();
    if (renderer == kGfxRendererGLES20)
    {
        if (RenderTexture* separate = RenderSeparateDepth(state))
        {
            out.depthTexture = separate;
            out.separateDepth = true;
            colorSurface = separate->GetColorSurface();
            depthSurface = separate->GetDepthSurface();
        }
    }

    // The left-overs' depth, for the shadows they receive and the camera's depth texture.
    const bool wantsDepth = (camera.GetDepthTextureMode() & 1) != 0;
    const VisibleLight* mainLight = lights.hasMainLight ? &lights.lights[0] : nullptr;
    // Only a directional main light has its shadows collected on screen, and that needs the depth
    // of the left-overs too.
    const bool mainShadows = mainLight != nullptr && mainLight->type == kLightDirectional &&
                             VisibleLightCastsShadows(*mainLight);
    if (GetGraphicsCaps().hasDepthTexture && (mainShadows || wantsDepth) && !leftOvers.Empty())
    {
        Shader* depthShader = FindInternalShader(kDepthTextureShaderName, kDepthTextureShaderFile);
        if (depthShader != nullptr && depthShader->IsSupported())
        {
            RenderSurfaceBase* colors[1] = {colorSurface};
            RenderTexture* textures[1] = {out.depthTexture};
            RenderTexture::SetActiveTargets(1, colors, depthSurface, textures, 0, -1, 0);
            // A camera that asks for a depth texture needs all left-overs in it; for shadows
            // alone, those that receive them are enough.
            if (wantsDepth)
                RenderObjectsWithReplacement(leftOvers, *depthShader, "RenderType");
            else
            {
                RenderObjectList receiving;
                for (uint64_t i = 0; i < leftOvers.Size(); ++i)
                {
                    const RenderObjectData& record = leftOvers[i];
                    const Shadekiln::IntShader* shader =
                        record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
                    // A left-over without a forward sub-shader wouldn't read the screen-space
                    // shadows, so its depth isn't needed.
                    if (record.node->renderer != nullptr && record.node->renderer->GetReceiveShadows() &&
                        shader != nullptr && shader->renderPathSubShader[kPathSlotForward] >= 0)
                        receiving.PushBack(record);
                }
                if (!receiving.Empty())
                    RenderObjectsWithReplacement(receiving, *depthShader, "RenderType");
            }
        }
    }

    // Comes after the left-overs have been drawn, so the resolved copy holds their depth as well.
    if (renderer == kGfxRendererGLES30)
    {
        const int32_t depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : kRTDepth24;
        if (RenderTexture* resolved = GetCameraSizedTemporary(kRTFormatDepth, depthFormat, true))
        {
            loop.HoldTempTexture(resolved);
            device.ResolveRenderTexture(resolved->GetColorSurface(), resolved->GetDepthSurface());
            out.depthTexture = resolved;
            out.separateDepth = true;
        }
    }

    // The light buffer shares the depth the base stage wrote, whatever the depth texture became.
    RenderTexture* lightBuffer = nullptr;
    // Nothing derived from the loop or the camera may be used after a false return, which includes
    // the textures the loop was holding.
    if (!RenderPrePassLighting(state, lights, out.depthTexture, normals, fade, bits, linear, cameraDepth, receivers,
                               lightBuffer, out.mainShadow))
    {
        // The camera is gone, and the loop with it.
        Shadekiln::SetApplyStencilState(true);
        SetNoShadowKeywords();
        // These textures were held by the loop, so the pointers must not reach the caller.
        out = PrePassOutputs();
        return;
    }
    Shadekiln::SetApplyStencilState(true);
    RenderPrePassFinal(state, lightBuffer, camera.IsUsingHDRNow(), linear);
    // Handed over only now that the final stage has finished reading it.
    if (lightBuffer != nullptr)
        loop.HoldTempTexture(lightBuffer);

    if ((camera.GetDepthTextureMode() & kDepthTextureModeDepthNormalsBit) != 0)
    {
        out.depthNormalsTexture = CombineDepthNormals(loop);
        // Combining bound a target of its own, so the camera's target is put back for whatever is
        // drawn next.
        camera.SetActiveTarget();
    }
    // The stages and the blit may have changed the view matrix, and the forward passes that follow
    // expect the loop's.
    device.SetViewMatrix(loop.GetViewMatrix());
    device.SetTransformFlags(0, false);
}
