// ShadowCollector: the receivers' shadow-collector passes into a screen-space shadow texture.
#include "render/ShadowCollector.h"

#include <algorithm>

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightBridge.h"
#include "render/LightCulling.h"
#include "render/PrePassRenderLoop.h"
#include "render/RenderHelpers.h"
#include "render/ShadowBlur.h"
#include "render/ShadowCulling.h"
#include "render/ShadowKeywords.h"
#include "render/ShadowMapRender.h"
#include "render/ShadowReceiver.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Draws the receivers' collector passes so that a light's shadow map becomes a camera-sized
// texture of shadow terms. BuildCollectorKeys drops receivers that cannot be collected and sorts
// the rest so that equal materials become neighbours; CollectScreenSpaceShadows binds a target,
// loads the shadow matrices and split data, then walks that order, batching or drawing singly.
// Once past its first check it returns the shadow map to the pool, so callers must not use the map
// afterwards. The mask covers the key's low 14 bits, the depth, so that keys differing only in
// depth count as one material run.
constexpr uint64_t kCollectorDepthBits = 0x3FFF;
}

// subShaders is indexed by record, not by position in receivers: receivers {7, 2} read
// subShaders[7] and subShaders[2], so the span must reach the largest record index.
void BuildCollectorKeys(const RenderObjectList& list, std::span<const int32_t> receivers,
                        std::span<const int32_t> subShaders, const Matrix4x4f& worldToClip,
                        std::vector<ShadowCollectorItem>& outItems)
{
    outItems.clear();
    outItems.reserve(receivers.size());
    for (const int32_t index : receivers)
    {
        const RenderObjectData& record = list[static_cast<uint64_t>(index)];
        BaseRenderer* renderer = record.node->renderer;
        const int32_t subShader = subShaders[static_cast<size_t>(index)];
        // Filtering here lets the draw loop dereference renderer, shader and material without
        // testing them again.
        if (renderer == nullptr || record.shader == nullptr || record.material == nullptr ||
            record.shader->GetShadowCollectorPass(subShader) == nullptr)
            continue;
        // Pending changes are applied before the key reads the node's transform type and box
        // centre.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
            renderer->UpdateTransformInfo();
        if (!record.material->HasPropertySheet())
            record.material->BuildProperties();
        // The same bit layout as the casters' keys.
        const uint64_t key = ShadowCasterSortKey(static_cast<uint32_t>(record.material->GetShadowCollectorHash()),
                                                 renderer->GetMeshSortID(), record.node->transformType,
                                                 record.node->worldAABB.m_Center, worldToClip);
        outItems.push_back({key, index});
    }
    // A stable sort keeps receivers with equal keys in their input order, so the same input gives
    // the same draw order.
    std::stable_sort(outItems.begin(), outItems.end(),
                     [](const ShadowCollectorItem& a, const ShadowCollectorItem& b) { return a.key < b.key; });
}

RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, RenderTexture* shadowMap,
                                         const ShadowCollectRequest& request)
{
    // On this path nothing is released: the caller gets its own argument back, possibly null.
    if (shadowMap == nullptr || !IsGfxDevicePresent())
        return shadowMap;
    GfxDevice& device = GetMainGfxDevice();
    Camera& camera = loop.GetCamera();
    const RenderObjectList& list = *request.list;
    std::vector<ShadowCollectorItem> items;
    BuildCollectorKeys(list, request.receivers, request.subShaders, camera.GetWorldToClipMatrix(), items);

    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    RenderTexture* target = RenderTexture::FindByID(camera.GetCurrentTargetTexture());
    // The camera target's depth is shared only when it is not multisampled, because colour and
    // depth attachments must agree in sample count. Otherwise the collected texture brings its own
    // 24-bit depth.
    const bool reuseDepth =
        target != nullptr && target->GetDepthFormat() != kRTDepthNone && target->GetAntiAliasing() <= 1;
    RenderTexture* collected = GetCameraSizedTemporary(kRTFormatDefault, reuseDepth ? kRTDepthNone : kRTDepth24, false);
    if (collected == nullptr)
    {
        // The map is given back on failure too, so a null result leaves the caller nothing to
        // release.
        pool.Release(shadowMap);
        return nullptr;
    }
    if (reuseDepth)
    {
        // The target must exist before its depth surface is requested for binding.
        if (!target->IsCreated())
            target->Create();
        RenderSurfaceBase* colors[1] = {collected->GetColorSurface()};
        RenderTexture* textures[1] = {collected};
        RenderTexture::SetActiveTargets(1, colors, target->GetDepthSurface(), textures, 0, -1, 0);
    }
    else
        RenderTexture::SetActive(collected, 0, -1, 0);
    const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    // Shared depth survives the clear, so receivers are tested against what the camera already
    // drew, unless clearFirst asks for a full clear. A depth buffer of its own starts with
    // undefined contents and is cleared in every case.
    device.Clear(reuseDepth && !request.clearFirst ? kGfxClearColor : kGfxClearAll, clear, 1.0f, 0);

    camera.SetupRenderForCurrentTarget();
    const VisibleLight& light = *request.light;
    // Matrix 0 is passed here; SetCascadedShadowParameters uploads matrices 1 to 3.
    SetupShadowReceiver(camera, light, *shadowMap, request.worldToShadow[0], request.dualLightmaps);
    SetCascadedShadowParameters(request.worldToShadow, request.dataCopy->splitDistances,
                                request.dataCopy->splitSpheres);
    if (Light* object = FindVisibleLightObject(light))
        object->SetColorAndTexture(1.0f);
    device.SetViewMatrix(loop.GetViewMatrix());
    device.SetInverseScale(1.0f);

    RenderBatcher batcher;
    const VertexChannelBindings* pass = nullptr;
    // All ones cannot equal a masked key, whose low 14 bits are zero, so the first batched item
    // always sets its pass.
    uint64_t previousKey = ~uint64_t{0};
    uint32_t previousHash = 0;
    for (const ShadowCollectorItem& item : items)
    {
        const RenderObjectData& record = list[static_cast<uint64_t>(item.record)];
        BaseRenderer& renderer = *record.node->renderer;
        if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
            renderer.UpdateTransformInfo();
        const int32_t subShader = request.subShaders[static_cast<size_t>(item.record)];
        const Shadekiln::IntShader* intShader = record.shader->GetIntShader();
        // The custom properties go into the material before SetShadowCollectorPass runs below, so
        // the pass is set up with them.
        if (renderer.GetCustomProperties() != nullptr && intShader != nullptr)
            renderer.ApplyPropertiesToMaterial(*record.material, *intShader, 0);
        const uint32_t hash = renderer.GetCustomPropertiesHash();
        const uint64_t materialKey = item.key & ~kCollectorDepthBits;
        // A change of property hash forces a fresh pass even within one material. Without shared
        // depth, one material with hashes 0, 0, 5, 5, 0 batches the first two, draws the third
        // alone, batches the fourth on the third's pass and draws the fifth alone.
        if (hash != previousHash || reuseDepth)
        {
            // Drawn alone: against the camera's depth each object keeps its own depth test.
            batcher.Flush();
            pass = record.material->SetShadowCollectorPass(record.shader, subShader);
            if (pass != nullptr)
            {
                SetWorldMatrixAndType(device, record.node->worldMatrix, record.node->transformType);
                renderer.Render(record.subsetIndex, *pass);
            }
        }
        else
        {
            if (materialKey != previousKey)
            {
                // Objects already queued belong to the previous pass and must be drawn before it
                // is replaced.
                batcher.Flush();
                pass = record.material->SetShadowCollectorPass(record.shader, subShader);
            }
            // The pass is kept between iterations, so a null one skips the rest of its run as
            // well.
            if (pass != nullptr)
                batcher.Add(&renderer, record.subsetIndex, pass, record.node->worldMatrix, record.node->transformType);
        }
        previousHash = hash;
        previousKey = materialKey;
    }
    // The last batch still reads the shadow map, so it is flushed before the map returns to the
    // pool.
    batcher.Flush();
    pool.Release(shadowMap);
    if (light.source.shadowType == kShadowSoft && request.soft)
    {
        Light* object = FindVisibleLightObject(light);
        // Without a light object the blur falls back to default-constructed settings.
        const ShadowSettings settings = object != nullptr ? object->GetShadows() : ShadowSettings();
        return BlurScreenSpaceShadows(collected, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
    }
    return collected;
}
