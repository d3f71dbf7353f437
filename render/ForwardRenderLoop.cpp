// ForwardRenderLoop: one list drawn by the forward path. Every record gets the allowed passes of its forward
// subshader (or of its vertex-lit one when the shader has none); the entries are sorted, and consecutive entries of
// equal draw state share one batch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/RenderLoop.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"

namespace
{
// Render-path slots of a run-time shader's subshader table.
constexpr int32_t kPathSlotVertex = 0;
constexpr int32_t kPathSlotVertexLightmapped = 1;
constexpr int32_t kPathSlotForward = 2;
// Light mode of the initial state: equal to no real one.
constexpr int32_t kNoLightMode = 10;

struct ForwardObjectData
{
    float inverseScale;
    float lodFade;
    int32_t subShader;
};

struct ForwardDrawState
{
    int32_t rendererKind = -1;
    int32_t transformType = 0;
    float inverseScale = 0.0f;
    float lodFade = 0.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShader = -1;
    int32_t lightMode = kNoLightMode;
    int32_t passIndex = -1;
    bool receivesShadows = false;
    int32_t lightmapIndex = 0;
    float lightmapST[4] = {0, 0, 0, 0};
    uint32_t customPropertiesHash = 0;
};

// Light selections do not exist yet: objects carry no lights, so their (empty) selections are equal.
bool ForwardDrawStateEqual(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (a.lightMode == kNoLightMode || b.lightMode == kNoLightMode)
        return false;
    return a.rendererKind == b.rendererKind && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader && a.subShader == b.subShader && a.lightMode == b.lightMode &&
           a.passIndex == b.passIndex && std::fabs(a.inverseScale - b.inverseScale) <= 1e-6f &&
           std::fabs(a.lodFade - b.lodFade) <= 0.0625f && a.receivesShadows == b.receivesShadows &&
           a.lightmapIndex == b.lightmapIndex && a.lightmapST[0] == b.lightmapST[0] &&
           a.lightmapST[1] == b.lightmapST[1] && a.lightmapST[2] == b.lightmapST[2] &&
           a.lightmapST[3] == b.lightmapST[3] && a.customPropertiesHash == b.customPropertiesHash;
}

void SetLodFade(GfxDevice& device, float inverseScale, float lodFade)
{
    device.SetInverseScale(inverseScale);
    device.GetBuiltinParamValues().scale[2] = lodFade;
    static const int32_t keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    const ShaderKeywordSet active = GetActiveShaderKeywords();
    const ShaderKeywordSet bit = AddShaderKeywordIndex(0, keyword);
    SetActiveShaderKeywords(LodFadeKeywordOn(lodFade) ? (active | bit) : (active & ~bit));
}
} // namespace

bool ForwardPassAllowed(uint32_t optionsMask, uint32_t requiredOptions, int32_t lightMode, bool lightmapped,
                        bool rgbmLightmaps, bool vertexLitFallback, bool hasPixelLights)
{
    if ((requiredOptions & ~optionsMask) != 0)
        return false;
    using namespace Shadekiln;
    if (vertexLitFallback)
    {
        switch (lightMode)
        {
        case kLightModeAlways: return true;
        case kLightModeVertex: return !lightmapped;
        case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
        case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
        default: return false;
        }
    }
    return lightMode == kLightModeAlways || lightMode == kLightModeForwardBase ||
           (lightMode == kLightModeForwardAdd && hasPixelLights);
}

void RenderForwardList(RenderLoop& loop, const RenderObjectList& list, bool opaque, bool afterPrePass, bool linear,
                       bool clearFirst)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    Camera& camera = loop.GetCamera();
    // Needs at least three texture units for the second lightmap colour.
    const bool rgbm = false;
    const uint32_t optionsMask = 0;

    std::vector<ForwardObjectData> objects(list.Size());
    std::vector<PassEntry> entries;
    entries.reserve(list.Size());
    for (size_t k = 0; k < list.Size(); ++k)
    {
        const RenderObjectData& record = list[k];
        const VisibleNode& node = *record.node;
        const bool lightmapped = node.renderer->IsLightmapped();
        const Shadekiln::IntShader* intShader = record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
        ForwardObjectData& data = objects[k];
        data.inverseScale = node.inverseScale;
        data.lodFade = node.lodFade;
        data.subShader = -1;
        if (intShader == nullptr)
            continue;
        bool fallback = false;
        int32_t subShader = record.subShaderIndex;
        if (subShader == -1)
        {
            subShader = intShader->renderPathSubShader[kPathSlotForward];
            if (subShader == -1)
            {
                subShader = intShader->renderPathSubShader[lightmapped ? kPathSlotVertexLightmapped : kPathSlotVertex];
                fallback = true;
            }
        }
        if (subShader < 0 || subShader >= intShader->GetSubShaderCount())
            continue;
        data.subShader = subShader;
        const Shadekiln::SubShader& sub = intShader->GetSubShader(subShader);
        // Without per-object lights, no object has pixel lights for additive passes.
        const bool hasPixelLights = false;
        int32_t allowed = 0;
        for (Shadekiln::Pass* pass : sub.passes)
        {
            const uint32_t word = static_cast<uint32_t>(pass->GetLightModeWord());
            if (ForwardPassAllowed(optionsMask, word & 0xFFFFu, pass->GetLightMode(), lightmapped, rgbm, fallback,
                                   hasPixelLights) &&
                ++allowed == 2)
                break;
        }
        bool first = true;
        for (size_t p = 0; p < sub.passes.size() && p < 256; ++p)
        {
            Shadekiln::Pass* pass = sub.passes[p];
            const int32_t lightMode = pass->GetLightMode();
            if (!ForwardPassAllowed(optionsMask, static_cast<uint32_t>(pass->GetLightModeWord()) & 0xFFFFu, lightMode,
                                    lightmapped, rgbm, fallback, hasPixelLights))
                continue;
            uint32_t flags = static_cast<uint32_t>(p) | (static_cast<uint32_t>(lightMode) << 8);
            if (first)
                flags |= kPassEntryFirstPass;
            if (allowed >= 2)
                flags |= kPassEntryMultiPass;
            first = false;
            entries.push_back(MakePassEntry(static_cast<uint32_t>(k), flags));
        }
    }
    std::sort(entries.begin(), entries.end(),
              PassEntryOrder{&list, opaque ? PassEntryOrder::kForwardOpaque : PassEntryOrder::kForwardTransparent});

    const bool srgbWrite = linear && camera.GetCurrentTargetTexture() == 0;
    device.SetViewMatrix(loop.GetViewMatrix());
    device.SetSRGBWrite(srgbWrite);
    if (clearFirst)
        camera.Clear();

    CameraRegistry* registry = GetCameraRegistryPtr();
    CustomRendererCursor customs(registry != nullptr ? &registry->GetCustomRenderers() : nullptr,
                                 loop.GetQueueRangeFirst(), loop.GetQueueRangeEnd());
    RenderBatcher batcher;
    ForwardDrawState previous;
    const VertexChannelBindings* applied = nullptr;
    for (PassEntry entry : entries)
    {
        const RenderObjectData& record = list[PassEntryRecord(entry)];
        const ForwardObjectData& data = objects[PassEntryRecord(entry)];
        const VisibleNode& node = *record.node;
        BaseRenderer* renderer = node.renderer;
        if (customs.NeedsFlushBefore(record.queue))
        {
            batcher.Flush();
            customs.RenderUpTo(record.queue);
        }
        const bool staticBatched = record.staticBatchKey != 0;
        ForwardDrawState state;
        state.rendererKind = renderer->GetRendererKind();
        state.transformType = node.transformType;
        state.inverseScale = data.inverseScale;
        state.lodFade = data.lodFade;
        state.material = record.material;
        state.shader = record.shader;
        state.subShader = data.subShader;
        state.lightMode = PassEntryLightMode(entry);
        state.passIndex = PassEntryPassIndex(entry);
        state.lightmapIndex = record.lightmapIndex;
        const Vector4f tiling = staticBatched ? Vector4f(1, 1, 0, 0) : renderer->GetLightmapTilingOffset();
        state.lightmapST[0] = tiling.x;
        state.lightmapST[1] = tiling.y;
        state.lightmapST[2] = tiling.z;
        state.lightmapST[3] = tiling.w;
        state.customPropertiesHash = renderer->GetCustomPropertiesHash();
        const bool breaks = !staticBatched && ((PassEntryFlags(entry) & kPassEntryMultiPass) != 0 || afterPrePass);

        if (state.lightMode != Shadekiln::kLightModeForwardAdd && ForwardDrawStateEqual(state, previous))
        {
            if (breaks)
                batcher.Flush();
        }
        else
        {
            batcher.Flush();
            previous = state;
            SetLodFade(device, data.inverseScale, data.lodFade);
            device.SetWorldMatrix(Matrix4x4f().SetIdentity());
            applied = record.material->SetPassWithShader(state.passIndex, record.shader, data.subShader);
        }
        if (applied != nullptr)
            batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
    }
    batcher.Flush();
    customs.RenderRest();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetViewMatrix());
}
