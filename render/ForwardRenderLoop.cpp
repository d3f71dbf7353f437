// ForwardRenderLoop: one list drawn by the forward path. Every record gets its lights (main, pixel, vertex, SH) and
// the allowed passes of its forward subshader (or of its vertex-lit one when the shader has none): one base pass,
// and one additive pass per pixel light, scissored to the light's screen rectangle. The entries are sorted, and
// consecutive entries of equal draw state share one batch.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightmapSettings.h"
#include "render/PerObjectLights.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "render/RenderSettings.h"
#include "render/ShadowCollector.h"
#include "render/ShadowCulling.h"
#include "render/ShadowKeywords.h"
#include "render/ShadowMapRender.h"
#include "render/ShadowReceiver.h"
#include "persistence/QualitySettings.h"
#include "shaders/ColorConversion.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Light mode of the initial state: equal to no real one.
constexpr int32_t kNoLightMode = 10;

struct ForwardDrawState : LoopDrawState
{
    int32_t lightMode = kNoLightMode;
    const ObjectLightSelection* selection = nullptr;
    bool receivesShadows = false;
};

// Same main light, the same pixel and vertex lights, bitwise-equal SH and fades within 1e-6.
bool SelectionsEqual(const ObjectLightSelection* a, const ObjectLightSelection* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    const int32_t count = a->pixelLightCount + a->vertexLightCount;
    if (!std::equal(a->Lights(), a->Lights() + count, b->Lights()))
        return false;
    if (std::memcmp(a->sh, b->sh, sizeof(a->sh)) != 0)
        return false;
    return std::fabs(a->lastPixelLightFade - b->lastPixelLightFade) <= 1e-6f &&
           std::fabs(a->lastVertexLightFade - b->lastVertexLightFade) <= 1e-6f;
}

bool ForwardDrawStateEqual(const ForwardDrawState& a, const ForwardDrawState& b)
{
    if (a.lightMode == kNoLightMode || b.lightMode == kNoLightMode)
        return false;
    return LoopDrawStatesEqual(a, b) && SelectionsEqual(a.selection, b.selection) && a.lightMode == b.lightMode &&
           a.receivesShadows == b.receivesShadows;
}

} // namespace

bool ForwardPassAllowed(uint32_t optionsMask, uint32_t requiredOptions, int32_t lightMode, bool lightmapped,
                        bool rgbmLightmaps, bool vertexLitFallback, bool hasPixelLights)
{
    if ((requiredOptions & ~optionsMask) != 0)
        return false;
    using namespace Shadekiln;
    if (vertexLitFallback)
        return VertexLitPassAllowed(optionsMask, requiredOptions, lightMode, lightmapped, rgbmLightmaps);
    return lightMode == kLightModeAlways || lightMode == kLightModeForwardBase ||
           (lightMode == kLightModeForwardAdd && hasPixelLights);
}

ColorRGBAf AmbientForLights(bool linear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    ColorRGBAf ambient = settings != nullptr ? settings->m_AmbientLight : ColorRGBAf(0, 0, 0, 0);
    if (linear)
    {
        ambient.r = GammaToLinear(ambient.r);
        ambient.g = GammaToLinear(ambient.g);
        ambient.b = GammaToLinear(ambient.b);
    }
    return ambient;
}

namespace
{
// What the additive passes need to scissor to their lights: the camera's pixel viewport, the screen height for the
// device's orientation, and the scissor to restore after each light.
struct AdditiveLightContext
{
    GfxDevice* device = nullptr;
    Rectf viewport;
    int32_t screenHeight = 0;
    bool savedScissorEnabled = false;
    GfxRectInt savedScissor;
};

// One additive pass per pixel light, each scissored to the light's screen rectangle (directional lights cover
// the view) and the saved scissor restored after it.
void DrawForwardAdditiveLights(const ObjectLightSelection& selection, const AdditiveLightContext& context,
                               const std::function<void(const VisibleLight&)>& drawPass)
{
    GfxDevice& device = *context.device;
    for (int32_t j = 0; j < selection.pixelLightCount; ++j)
    {
        const VisibleLight& light = *selection.PixelLights()[j];
        if (light.destroyed)
            continue;
        const bool last = j == selection.pixelLightCount - 1;
        SetupAdditiveLight(light, last ? selection.lastPixelLightFade : 1.0f, device);
        const bool scissored = light.type != kLightDirectional;
        if (scissored)
            SetLightScissorRect(light.screenRect, context.viewport, false, context.screenHeight, device);
        drawPass(light);
        if (scissored)
            SetOrClearScissor(context.savedScissorEnabled, context.savedScissor, device);
    }
}
// Each pass's light mode and required options, asked of every pass once per list rather than once per record:
// working the mode out of the pass's tags is not cheap, and nothing changes the passes while the list is built.
struct PassLightMode
{
    int32_t lightMode;
    uint32_t requiredOptions;
};

struct SubShaderLightModes
{
    const PassLightMode* passes;   // in pass order
    bool hasAdditivePass;
};

class PassLightModeCache
{
public:
    // Valid until the next call.
    SubShaderLightModes Find(const Shadekiln::SubShader& sub)
    {
        if (&sub != lastSub)
        {
            const auto [found, added] = entryOfSub.try_emplace(&sub, Entry{static_cast<uint32_t>(modes.size()), false});
            if (added)
            {
                for (Shadekiln::Pass* pass : sub.passes)
                {
                    const int32_t lightMode = pass->GetLightMode();
                    modes.push_back({lightMode, static_cast<uint32_t>(pass->GetLightModeWord()) & 0xFFFFu});
                    found->second.hasAdditivePass |= lightMode == Shadekiln::kLightModeForwardAdd;
                }
            }
            lastSub = &sub;
            last = found->second;
        }
        return {modes.data() + last.first, last.hasAdditivePass};
    }

private:
    struct Entry
    {
        uint32_t first;   // index of the subshader's first pass in modes
        bool hasAdditivePass;
    };
    std::unordered_map<const Shadekiln::SubShader*, Entry> entryOfSub;
    std::vector<PassLightMode> modes;
    const Shadekiln::SubShader* lastSub = nullptr;
    Entry last{0, false};
};
} // namespace

namespace
{
// A light other than the main one whose shadows some object of the list receives.
struct ShadowedLight
{
    const VisibleLight* light = nullptr;
    MinMaxAABB receiverBounds;
    RenderTexture* texture = nullptr;   // from the temporary pool; null until rendered
    Matrix4x4f worldToShadow;
};

void GrowByBox(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.GetMin());
    bounds.Encapsulate(box.GetMax());
}

// Which lights the list's shadows need, gathered while its records are built.
struct ListShadows
{
    bool on = false;
    bool localLights = false;
    const ShadowCullData* data = nullptr;
    const VisibleLight* mainLight = nullptr;
    MinMaxAABB mainBounds;
    std::vector<ShadowedLight> shadowed;
    RenderTexture* mainTexture = nullptr;
    bool mainTextureIsPrePass = false;   // the pre-pass's collected shadows: released by the pre-pass
    Matrix4x4f mainWorldToShadow;
    std::vector<int32_t> receivers;      // records within the shadow range
    std::vector<int32_t> subShaders;     // by record, for the collector passes

    // The map of a local light's receivers; null when none was made for it.
    const ShadowedLight* FindMapOf(const VisibleLight* light) const
    {
        for (const ShadowedLight& entry : shadowed)
            if (entry.light == light && entry.texture != nullptr)
                return &entry;
        return nullptr;
    }

    void AddReceiver(int32_t record, const VisibleNode& node, const ObjectLightSelection& selection,
                     bool additiveShadows, const Matrix4x4f& view, float shadowDistance)
    {
        if (!on || !IsBoxInShadowRange(*data, node.worldAABB))
            return;
        receivers.push_back(record);
        if (!node.renderer->GetReceiveShadows())
            return;
        if (selection.mainLight != nullptr && VisibleLightCastsShadows(*selection.mainLight))
        {
            if (mainLight == nullptr)
                mainLight = selection.mainLight;
            if (selection.mainLight == mainLight)
                GrowByBox(mainBounds, node.worldAABB);
        }
        if (!localLights || !additiveShadows)
            return;
        for (int32_t j = 0; j < selection.pixelLightCount; ++j)
        {
            const VisibleLight* light = selection.PixelLights()[j];
            if (!VisibleLightCastsShadows(*light))
                continue;
            auto found = std::find_if(shadowed.begin(), shadowed.end(),
                                      [light](const ShadowedLight& entry) { return entry.light == light; });
            if (found != shadowed.end())
            {
                GrowByBox(found->receiverBounds, node.worldAABB);
                continue;
            }
            if (light->type != kLightDirectional)
            {
                // The light's nearest reach in front of the camera lies beyond the shadow distance: no map.
                const Vector3f position = light->source.Position();
                const float depth = -(view.Get(2, 0) * position.x + view.Get(2, 1) * position.y +
                                      view.Get(2, 2) * position.z + view.Get(2, 3));
                if (depth - light->source.range > shadowDistance)
                    continue;
            }
            ShadowedLight entry;
            entry.light = light;
            GrowByBox(entry.receiverBounds, node.worldAABB);
            shadowed.push_back(entry);
        }
    }
};

MinMaxAABB Grown(const MinMaxAABB& bounds, float by)
{
    if (bounds.IsEmpty())
        return bounds;
    const Vector3f margin(by, by, by);
    return MinMaxAABB(bounds.m_Min - margin, bounds.m_Max + margin);
}

// One light's map: caster keywords, the loop's view, the map and its first world-to-shadow matrix. On a device
// that collects directional shadows on screen, a directional light's map is collected and the collected texture
// is what the receivers read.
RenderTexture* RenderLightShadow(RenderLoop& loop, const ListShadows& shadows, const RenderObjectList& list,
                                 const VisibleLight& light, const MinMaxAABB& receivers, ShadowCullData& dataCopy,
                                 bool soft, bool excludeLightmapped, bool dualLightmaps, bool clearFirst,
                                 Matrix4x4f& outWorldToShadow)
{
    SetShadowKeywords(light.type, light.source.shadowType, false, soft);
    GetMainGfxDevice().SetViewMatrix(loop.GetViewMatrix());
    Matrix4x4f worldToShadow[4];
    RenderTexture* map = RenderShadowMap(dataCopy, light, receivers, excludeLightmapped, worldToShadow);
    outWorldToShadow = worldToShadow[0];
    if (map != nullptr && light.type == kLightDirectional && UsesScreenSpaceShadows(GetGraphicsCaps()))
    {
        SetShadowKeywords(kLightDirectional, light.source.shadowType, false, soft);
        ShadowCollectRequest request;
        request.list = &list;
        request.receivers = shadows.receivers;
        request.subShaders = shadows.subShaders;
        request.light = &light;
        request.worldToShadow = worldToShadow;
        request.dataCopy = &dataCopy;
        request.soft = soft;
        request.dualLightmaps = dualLightmaps;
        request.clearFirst = clearFirst;
        return CollectScreenSpaceShadows(loop, map, request);
    }
    SetNoShadowKeywords();
    return map;
}

// The maps of the main light and of every shadowed light; then the camera's own target and view again. False
// when a callback the casters' visibility ran destroyed the camera, and with it the loop.
bool RenderListShadowMaps(RenderLoop& loop, const CullResults& cull, const RenderObjectList& list,
                          RenderTexture* collectedMainShadow, bool clearFirst, ListShadows& shadows)
{
    if (shadows.mainLight == nullptr && shadows.shadowed.empty())
        return true;
    const InstanceID cameraID = loop.GetCamera().GetInstanceID();
    ShadowCullData copy = *shadows.data;
    const bool soft = SoftShadowsEnabled();
    if (shadows.mainLight != nullptr && collectedMainShadow != nullptr && UsesScreenSpaceShadows(GetGraphicsCaps()))
    {
        // Read on screen: no matrix of a map of its own.
        shadows.mainTexture = collectedMainShadow;
        shadows.mainTextureIsPrePass = true;
        shadows.mainWorldToShadow.SetIdentity();
    }
    else if (shadows.mainLight != nullptr)
    {
        const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
        const bool dualInForward = lightmapSettings != nullptr && lightmapSettings->UseDualLightmapsInForward();
        shadows.mainTexture = RenderLightShadow(loop, shadows, list, *shadows.mainLight,
                                                Grown(shadows.mainBounds, 0.01f), copy, soft, cull.excludeLightmapped,
                                                dualInForward, clearFirst, shadows.mainWorldToShadow);
    }
    if (FindLoadedObject(cameraID) == nullptr)
        return false;
    for (ShadowedLight& entry : shadows.shadowed)
    {
        ShadowCullData lightCopy = *shadows.data;
        entry.texture = RenderLightShadow(loop, shadows, list, *entry.light, Grown(entry.receiverBounds, 0.01f),
                                          lightCopy, soft, false, false, clearFirst, entry.worldToShadow);
        if (FindLoadedObject(cameraID) == nullptr)
            return false;
    }
    loop.GetCamera().SetActiveTarget();
    loop.GetCamera().SetupRenderForCurrentTarget();
    SetNoShadowKeywords();
    return true;
}

void ReleaseListShadowMaps(ListShadows& shadows)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
    if (pool == nullptr)
        return;
    if (!shadows.mainTextureIsPrePass)
        pool->Release(shadows.mainTexture);
    shadows.mainTexture = nullptr;
    for (ShadowedLight& entry : shadows.shadowed)
    {
        pool->Release(entry.texture);
        entry.texture = nullptr;
    }
}

// How many entries ahead each stage of the forward loop asks (see PrefetchEntriesAhead).
constexpr size_t kEntryPrefetchRenderer = 6;
constexpr size_t kEntryPrefetchNode = 14;
constexpr size_t kEntryPrefetchRecord = 22;
// How many records ahead the lights' selection asks for a renderer.
constexpr size_t kSelectionPrefetchDistance = 4;

// An entry's record, visible node and renderer lie apart in memory, in no order the sort keeps, and an entry that
// joins the batch takes less time than a fetch from memory: the coming entries' data are asked for in stages,
// each stage through the pointer the one before brought in, several entries before it is read. Of the renderer,
// the lines around its BaseRenderer part: the base's fields, the component before it and a mesh renderer's own
// fields after. Only hints: the loop itself still tests each renderer, and a prefetch never faults. In line by
// force: the compiler takes a function that only prefetches for one without effects and drops the calls to it.
[[gnu::always_inline]] inline void PrefetchEntriesAhead(const RenderObjectList& list,
                                                        const std::vector<PassEntry>& entries, size_t e)
{
    const size_t count = entries.size();
    if (e + kEntryPrefetchRecord < count)
        __builtin_prefetch(&list[PassEntryRecord(entries[e + kEntryPrefetchRecord])]);
    if (e + kEntryPrefetchNode < count)
    {
        // The whole node: its renderer pointer, read at the next stage, lies past its first line.
        const char* node = reinterpret_cast<const char*>(list[PassEntryRecord(entries[e + kEntryPrefetchNode])].node);
        for (size_t offset = 0; offset < sizeof(VisibleNode); offset += 64)
            __builtin_prefetch(node + offset);
        __builtin_prefetch(node + sizeof(VisibleNode) - 1);
    }
    if (e + kEntryPrefetchRenderer < count)
    {
        const char* renderer =
            reinterpret_cast<const char*>(list[PassEntryRecord(entries[e + kEntryPrefetchRenderer])].node->renderer);
        if (renderer != nullptr)
            for (int line = -1; line < 6; ++line)
                __builtin_prefetch(renderer + line * 64);
    }
}
} // namespace

void RenderForwardList(RenderLoop& loop, const RenderObjectList& list, bool opaque, bool afterPrePass, bool linear,
                       bool clearFirst, RenderTexture* collectedMainShadow)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    Camera& camera = loop.GetCamera();
    const CullResults* cull = loop.GetCullResults();
    static const VisibleLightSet noLights;
    const VisibleLightSet& lights = cull != nullptr ? cull->lights : noLights;
    // Needs at least three texture units for the second lightmap colour.
    const bool rgbm = false;
    const uint32_t optionsMask = 0;
    const QualitySettings* quality = FindQualitySettings();
    const int32_t maxPixelLights = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    const bool dual = IsDualLightmapsMode();
    const ColorRGBAf ambient = AmbientForLights(linear);
    const LightmapTable& lightmaps = GetCurrentLightmapTable();
    ListShadows shadows;
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    shadows.data = cull != nullptr ? cull->shadowCullData.get() : nullptr;
    shadows.on = opaque && shadows.data != nullptr && quality != nullptr && quality->GetCurrent().shadows != 0 &&
                 shadowDistance > 0.0f && DeviceSupportsShadows();
    shadows.localLights = shadows.on;

    std::vector<LoopObjectData> objects(list.Size());
    std::vector<PassEntry> entries;
    entries.reserve(list.Size());
    // Room for a selection with a few lights per record.
    PassLightModeCache lightModes;
    LightSelectionBuffer selections;
    selections.reserve(list.Size() * (sizeof(ObjectLightSelection) + 4 * sizeof(const VisibleLight*)));
    for (size_t k = 0; k < list.Size(); ++k)
    {
        // The records and their nodes lie in a row, the renderers apart: the renderer a few records on is asked
        // for ahead.
        if (k + kSelectionPrefetchDistance < list.Size())
            if (const BaseRenderer* ahead = list[k + kSelectionPrefetchDistance].node->renderer)
                ahead->PrefetchKind();
        const RenderObjectData& record = list[k];
        const VisibleNode& node = *record.node;
        const bool lightmapped = node.renderer->IsLightmapped();
        const Shadekiln::IntShader* intShader = record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
        LoopObjectData& data = objects[k];
        data.inverseScale = node.inverseScale;
        data.lodFade = node.lodFade;
        data.lightsOffset = 0;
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

        data.lightsOffset = selections.size();
        ForwardLightRequest request;
        request.lightIndices = NodeLightIndices(cull, record.node);
        request.lights = &lights;
        request.node = &node;
        request.lightmapped = lightmapped;
        request.dualLightmaps = dual;
        request.vertexLitFallback = fallback;
        request.maxPixelLights = maxPixelLights;
        const SubShaderLightModes subModes = lightModes.Find(sub);
        request.noAdditivePass = !fallback && !subModes.hasAdditivePass;
        request.ambient = ambient;
        request.linear = linear;
        request.deviceMaxLights = GetGraphicsCaps().maxLights;
        SelectForwardLights(selections, request);
        const bool hasPixelLights = SelectionAt(selections, data.lightsOffset).pixelLightCount > 0;
        if (shadows.on && node.renderer != nullptr)
            shadows.AddReceiver(static_cast<int32_t>(k), node, SelectionAt(selections, data.lightsOffset),
                                sub.forwardAddUsesShadows, loop.GetViewMatrix(), shadowDistance);

        const PassLightMode* modes = subModes.passes;
        int32_t allowed = 0;
        for (size_t p = 0; p < sub.passes.size(); ++p)
        {
            if (ForwardPassAllowed(optionsMask, modes[p].requiredOptions, modes[p].lightMode, lightmapped, rgbm,
                                   fallback, hasPixelLights) &&
                ++allowed == 2)
                break;
        }
        bool first = true;
        for (size_t p = 0; p < sub.passes.size() && p < 256; ++p)
        {
            const int32_t lightMode = modes[p].lightMode;
            if (!ForwardPassAllowed(optionsMask, modes[p].requiredOptions, lightMode, lightmapped, rgbm, fallback,
                                    hasPixelLights))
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
    SortPassEntries(entries.data(), entries.size(), list,
                    opaque ? PassEntryOrder::kForwardOpaque : PassEntryOrder::kForwardTransparent);

    AdditiveLightContext additive;
    additive.device = &device;
    additive.savedScissorEnabled = device.IsScissorEnabled();
    additive.savedScissor = device.GetScissorRect();
    if (shadows.on)
    {
        shadows.subShaders.resize(objects.size());
        for (size_t k = 0; k < objects.size(); ++k)
            shadows.subShaders[k] = objects[k].subShader;
    }
    if (cull != nullptr && !RenderListShadowMaps(loop, *cull, list, collectedMainShadow, clearFirst, shadows))
    {
        SetNoShadowKeywords();
        ReleaseListShadowMaps(shadows);
        return;
    }
    additive.viewport = camera.GetPixelRect(camera.RendersToTexture());
    const CameraRegistry* windows = GetCameraRegistryPtr();
    additive.screenHeight = windows != nullptr ? static_cast<int32_t>(windows->GetWindowRect().height) : 0;

    const bool srgbWrite = linear && camera.GetCurrentTargetTexture() == 0;
    CustomRendererCursor customs = BeginListDraw(loop, device, srgbWrite, clearFirst);
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    RenderBatcher batcher;
    ForwardDrawState previous;
    const VertexChannelBindings* applied = nullptr;
    const bool softShadows = SoftShadowsEnabled();
    const bool collectsOnScreen = UsesScreenSpaceShadows(GetGraphicsCaps());
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualInForward = lightmapSettings != nullptr && lightmapSettings->UseDualLightmapsInForward();
    for (size_t e = 0; e < entries.size(); ++e)
    {
        PrefetchEntriesAhead(list, entries, e);
        const PassEntry entry = entries[e];
        const RenderObjectData& record = list[PassEntryRecord(entry)];
        const LoopObjectData& data = objects[PassEntryRecord(entry)];
        const VisibleNode& node = *record.node;
        BaseRenderer* renderer = node.renderer;
        // Gone since the cull: a callback of the shadow casters' visibility destroyed it.
        if (renderer == nullptr)
            continue;
        const ObjectLightSelection& selection = SelectionAt(selections, data.lightsOffset);
        if (customs.NeedsFlushBefore(record.queue))
        {
            batcher.Flush();
            customs.RenderUpTo(record.queue);
        }
        const bool staticBatched = record.staticBatchKey != 0;
        ForwardDrawState state;
        const Vector4f tiling = FillLoopDrawState(state, record, data, entry, *renderer);
        state.lightMode = PassEntryLightMode(entry);
        state.selection = &selection;
        state.receivesShadows =
            shadows.on && renderer->GetReceiveShadows() && IsBoxInShadowRange(*shadows.data, node.worldAABB);
        // A caster drawn into the main light's map is not merged with its neighbours while that map is read.
        const bool castBreak = !staticBatched && shadows.mainTexture != nullptr && renderer->GetCastShadows();
        const bool breaks = !staticBatched && ((PassEntryFlags(entry) & kPassEntryMultiPass) != 0 || afterPrePass);

        const bool additivePass = state.lightMode == Shadekiln::kLightModeForwardAdd;
        bool setupNeeded = true;
        if (!additivePass && ForwardDrawStateEqual(state, previous))
        {
            if (breaks || castBreak)
                batcher.Flush();
            setupNeeded = false;
        }
        else
        {
            batcher.Flush();
            previous = state;
        }
        if (!setupNeeded)
        {
            if (applied != nullptr)
                batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
            continue;
        }
        if (renderSettings != nullptr)
            renderSettings->ApplyAmbient();
        ApplyLodFade(device, data.inverseScale, data.lodFade);
        if (additivePass)
        {
            // Drawn one by one: each light has its own constants and scissor.
            DrawForwardAdditiveLights(selection, additive, [&](const VisibleLight& light) {
                const bool shadowed = state.receivesShadows && VisibleLightCastsShadows(light);
                if (const ShadowedLight* map = shadowed ? shadows.FindMapOf(&light) : nullptr)
                {
                    SetupShadowReceiver(camera, light, *map->texture, map->worldToShadow, false);
                    // Only a device that collects directional shadows on screen reads them from the screen.
                    SetShadowKeywords(light.type, light.source.shadowType,
                                      light.type == kLightDirectional && collectsOnScreen, softShadows);
                }
                applied = record.material->SetPassWithShader(state.passIndex, record.shader, data.subShader);
                if (applied != nullptr)
                {
                    SetWorldMatrixAndType(device, node.worldMatrix, node.transformType);
                    renderer->Render(record.subsetIndex, *applied);
                }
                if (shadowed)
                    SetNoShadowKeywords();
            });
            applied = nullptr;
            continue;
        }
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        switch (state.lightMode)
        {
        case Shadekiln::kLightModeVertex:
        case Shadekiln::kLightModeVertexLM:
        case Shadekiln::kLightModeVertexLMRGBM:
            SetupObjectLightmap(lightmaps, record.lightmapIndex, tiling, true);
            SetupFixedFunctionLights(selection.vertexLightCount, selection.VertexLights(), device);
            break;
        case Shadekiln::kLightModeForwardBase:
            SetupForwardBaseLights(selection, linear, device);
            SetupObjectLightmap(lightmaps, record.lightmapIndex, tiling, false);
            if (state.receivesShadows && selection.mainLight != nullptr && selection.mainLight == shadows.mainLight &&
                shadows.mainTexture != nullptr)
            {
                const VisibleLight& mainLight = *shadows.mainLight;
                SetupShadowReceiver(camera, mainLight, *shadows.mainTexture, shadows.mainWorldToShadow,
                                    dualInForward);
                SetShadowKeywords(mainLight.type, mainLight.source.shadowType,
                                  mainLight.type == kLightDirectional && collectsOnScreen, softShadows);
            }
            break;
        default:
        {
            device.DisableLights(0);
            const float noSH[kSHCoefficientCount] = {};
            SetSHShaderConstants(noSH, device);
            SetupObjectLightmap(lightmaps, record.lightmapIndex, tiling, false);
            break;
        }
        }
        applied = record.material->SetPassWithShader(state.passIndex, record.shader, data.subShader);
        if (applied != nullptr)
            batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
        if (state.lightMode == Shadekiln::kLightModeForwardBase)
            SetNoShadowKeywords();
    }
    batcher.Flush();
    SetNoShadowKeywords();
    SetOrClearScissor(additive.savedScissorEnabled, additive.savedScissor, device);
    ReleaseListShadowMaps(shadows);
    customs.RenderRest();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetViewMatrix());
}
