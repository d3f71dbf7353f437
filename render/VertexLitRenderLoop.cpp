// VertexLitRenderLoop: one list drawn by the vertex-lit path. Every record uses its shader's vertex-lit subshader
// (the lightmapped one when its lightmap exists) and that subshader's "ALWAYS", "VERTEX" and "VERTEXLM" passes,
// lit by up to eight fixed-function lights and its lightmap. No shadows, no pixel lights.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/LightmapSettings.h"
#include "render/PerObjectLights.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "render/RenderSettings.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/RenderTexture.h"

namespace
{
// SelectVertexLitLights' layout: an int32 count, padding to pointer alignment, then the pointers.
int32_t VertexLightCount(const uint8_t* list)
{
    int32_t count = 0;
    // Copying the bytes out reads the count without treating the start of the byte buffer as an
    // int32 object.
    std::memcpy(&count, list, sizeof(count));
    return count;
}
const VisibleLight* const* VertexLightPointers(const uint8_t* list)
{
    // With 8-byte pointers the count takes bytes 0 to 3, bytes 4 to 7 are padding and the first
    // pointer starts at byte 8.
    return reinterpret_cast<const VisibleLight* const*>(list + alignof(const VisibleLight*));
}

bool VertexLightListsEqual(const uint8_t* a, const uint8_t* b)
{
    // A missing list equals nothing, not even another missing list, so such a state is never
    // merged with its predecessor.
    if (a == nullptr || b == nullptr)
        return false;
    // The counts are compared first, so std::equal never runs past the shorter list. Order
    // matters: the same lights in another order count as different.
    const int32_t count = VertexLightCount(a);
    return count == VertexLightCount(b) &&
           std::equal(VertexLightPointers(a), VertexLightPointers(a) + count, VertexLightPointers(b));
}

// An entry of the lightmap table with its first texture set: an index past the table, or to an entry without a
// lightmap, draws as unlightmapped here.
bool HasLightmapTexture(const LightmapTable& table, int32_t lightmapIndex)
{
    // The test for a negative index comes before the cast to size_t, which would turn -1 into a
    // huge index.
    return lightmapIndex >= 0 && lightmapIndex < static_cast<int32_t>(table.lightmaps.size()) &&
           table.lightmaps[static_cast<size_t>(lightmapIndex)].lightmap != 0;
}

// RGBM lightmaps need a third texture unit and the device's RGBM-lightmap support.
bool UsesRGBMLightmaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.maxTextureUnits >= 3 && caps.lightmapPathSwitch;
}
} // namespace

bool VertexLitDrawStateEqual(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    // The lists are compared by content because each record has its own copy in the shared buffer.
    // Two records lit by the same lights can therefore still share one setup.
    return LoopDrawStatesEqual(a, b) && VertexLightListsEqual(a.vertexLights, b.vertexLights);
}

bool VertexLitPassAllowed(uint32_t optionsMask, uint32_t requiredOptions, int32_t lightMode, bool lightmapped,
                          bool rgbmLightmaps)
{
    // Every required bit must be present in the mask: required 0x5 against options 0x4 leaves 0x1
    // and refuses the pass, while required 0 is never refused here.
    if ((requiredOptions & ~optionsMask) != 0)
        return false;
    using namespace Shadekiln;
    // A lightmapped record takes the always passes plus one of the two lightmap kinds, chosen by
    // rgbmLightmaps. A record without a lightmap takes the always and vertex passes. Other light
    // modes draw nothing in this path.
    switch (lightMode)
    {
    case kLightModeAlways: return true;
    case kLightModeVertex: return !lightmapped;
    case kLightModeVertexLM: return lightmapped && !rgbmLightmaps;
    case kLightModeVertexLMRGBM: return lightmapped && rgbmLightmaps;
    default: return false;
    }
}

namespace
{
// One call's pass list: per-record data, the vertex-light lists and the sorted entries.
struct VertexLitPassList
{
    RenderLoop& loop;
    const RenderObjectList& list;
    // Indexed like the record list, so a record index taken from a pass entry finds both the
    // record and its data.
    std::vector<LoopObjectData> objects;
    // The light lists lie one after another. Records keep byte offsets into the buffer rather than
    // pointers, because the buffer may move while it grows.
    LightSelectionBuffer vertexLights;
    std::vector<PassEntry> entries;
};

// Walks the sorted entries and collects neighbours of equal state in the batcher. A change of
// state draws what is pending, then sets lightmap, lights and pass for the new state.
void DrawVertexLitPasses(VertexLitPassList& passes, bool srgbWrite, bool clearFirst)
{
    GfxDevice& device = GetMainGfxDevice();
    RenderLoop& loop = passes.loop;
    CustomRendererCursor customs = BeginListDraw(loop, device, srgbWrite, clearFirst);
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    const LightmapTable& lightmaps = GetCurrentLightmapTable();
    RenderBatcher batcher;
    VertexLitDrawState previous;
    bool previousValid = false;
    // The bindings of the last applied pass, reused by the entries that follow with an equal
    // state.
    const VertexChannelBindings* applied = nullptr;
    for (PassEntry entry : passes.entries)
    {
        const uint32_t index = PassEntryRecord(entry);
        const RenderObjectData& record = passes.list[index];
        const LoopObjectData& data = passes.objects[index];
        const VisibleNode& node = *record.node;
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        // The pending batch sorts ahead of the custom renderers that are now due, so it has to be
        // drawn before them.
        if (customs.NeedsFlushBefore(record.queue))
        {
            batcher.Flush();
            customs.RenderUpTo(record.queue);
        }
        const bool staticBatched = record.staticBatchKey != 0;
        // A pointer into the buffer can be taken here because the gathering is over and the buffer
        // no longer grows.
        const uint8_t* lightList = passes.vertexLights.data() + data.lightsOffset;
        VertexLitDrawState state;
        const Vector4f tiling = FillLoopDrawState(state, record, data, entry, *renderer);
        state.vertexLights = lightList;

        // A dynamic object of several passes is never merged: its passes would interleave with its neighbours'.
        const bool multiPass = (PassEntryFlags(entry) & kVertexLitPassEntryMultiPass) != 0;
        bool setupNeeded = false;
        // For example, a dynamic object with two allowed passes gets a setup for each of its two
        // entries. A statically batched one goes by the state comparison alone.
        if ((!staticBatched && multiPass) || !previousValid || !VertexLitDrawStateEqual(state, previous))
        {
            // Queued draws rely on the lightmap, lights and pass still set on the device, so they
            // go out before any of these change.
            batcher.Flush();
            previous = state;
            previousValid = true;
            setupNeeded = true;
        }
        // The node's own matrix is handed to the batcher with the subset, so the device's world
        // matrix is left at identity here.
        device.SetWorldMatrix(Matrix4x4f().SetIdentity());
        if (renderSettings != nullptr)
            renderSettings->ApplyAmbient();
        ApplyLodFade(device, data.inverseScale, data.lodFade);
        if (setupNeeded)
        {
            SetupObjectLightmap(lightmaps, record.lightmapIndex, tiling, true);
            SetupFixedFunctionLights(VertexLightCount(lightList), VertexLightPointers(lightList), device);
            applied = record.material->SetPassWithShader(state.passIndex, record.shader, data.subShader);
        }
        // When the pass could not be applied, this entry and the following ones of equal state are
        // dropped until the next setup.
        if (applied != nullptr)
            batcher.Add(renderer, record.subsetIndex, applied, node.worldMatrix, node.transformType);
    }
    // The last batch has no following entry to trigger its flush. It must be drawn before sRGB
    // writing is switched off and the view matrix is set again.
    batcher.Flush();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetViewMatrix());
    // Custom renderers not reached by a queue in the loop run here; with no entries at all, none
    // has been reached yet.
    customs.RenderRest();
}
} // namespace

// Works in three steps: gather a light list and pass entries for each usable record, sort the
// entries, then draw them. Without a graphics device it returns at once.
void RenderVertexLitList(RenderLoop& loop, const RenderObjectList& list, bool opaque, bool linear, bool clearFirst)
{
    if (!IsGfxDevicePresent())
        return;
    const CullResults* cull = loop.GetCullResults();
    // Gives the lights reference something to bind to when the loop has no cull results.
    static const VisibleLightSet noLights;
    const VisibleLightSet& lights = cull != nullptr ? cull->lights : noLights;
    const uint32_t optionsMask = GetQualityRenderOptions();
    const bool rgbm = UsesRGBMLightmaps();
    const LightmapTable& lightmaps = GetCurrentLightmapTable();
    const int32_t deviceMaxLights = GetGraphicsCaps().maxLights;

    // Each pass's light mode is worked out once per list: an unknown one is reported once, not once per record.
    struct PassModes
    {
        int32_t lightMode;
        uint32_t requiredOptions;
    };
    std::unordered_map<const Shadekiln::Pass*, PassModes> passModes;
    auto ModesOf = [&](Shadekiln::Pass& pass) -> const PassModes& {
        auto [found, added] = passModes.try_emplace(&pass, PassModes{0, 0});
        // Only a newly added pass is queried. The low 16 bits of its light mode word are the
        // options it requires.
        if (added)
            found->second = {pass.GetLightMode(), static_cast<uint32_t>(pass.GetLightModeWord()) & 0xFFFFu};
        // The reference stays valid when later passes are added, because unordered_map does not
        // move its elements on a rehash.
        return found->second;
    };

    VertexLitPassList passes{loop, list, {}, {}, {}};
    // Skipped records get a slot too, which keeps the indices of objects and list in step.
    passes.objects.resize(list.Size());
    passes.entries.reserve(list.Size());
    // Room for a count and four lights per record.
    passes.vertexLights.reserve(list.Size() * (alignof(const VisibleLight*) + 4 * sizeof(const VisibleLight*)));
    for (size_t k = 0; k < list.Size(); ++k)
    {
        const RenderObjectData& record = list[k];
        const VisibleNode& node = *record.node;
        LoopObjectData& data = passes.objects[k];
        data.inverseScale = node.inverseScale;
        data.lodFade = node.lodFade;
        data.lightsOffset = 0;
        data.subShader = -1;
        const bool lightmapped = HasLightmapTexture(lightmaps, record.lightmapIndex);
        const Shadekiln::IntShader* intShader = record.shader != nullptr ? record.shader->GetIntShader() : nullptr;
        if (intShader == nullptr)
            continue;
        int32_t subShader = record.subShaderIndex;
        // A subshader index of -1 means none was chosen beforehand, so the shader's own slot for
        // this path decides.
        if (subShader == -1)
            subShader = intShader->renderPathSubShader[lightmapped ? kPathSlotVertexLightmapped : kPathSlotVertex];
        // A shader without a subshader for this path leaves the record without entries, so it is
        // not drawn.
        if (subShader < 0 || subShader >= intShader->GetSubShaderCount())
            continue;
        data.subShader = subShader;
        // The offset is noted before the selection adds this record's list at the end of the
        // buffer.
        data.lightsOffset = passes.vertexLights.size();
        SelectVertexLitLights(passes.vertexLights, NodeLightIndices(cull, record.node), lights, node,
                              deviceMaxLights);

        const Shadekiln::SubShader& sub = intShader->GetSubShader(subShader);
        auto allowed = [&](size_t p) {
            const PassModes& modes = ModesOf(*sub.passes[p]);
            return VertexLitPassAllowed(optionsMask, modes.requiredOptions, modes.lightMode, lightmapped, rgbm);
        };
        int32_t count = 0;
        // Counting stops at two, since only the difference between one pass and several matters.
        for (size_t p = 0; p < sub.passes.size() && count < 2; ++p)
            count += allowed(p) ? 1 : 0;
        bool first = true;
        // The pass index shares the flags word with the flag bits and is kept to eight bits, so a
        // pass at index 256 or above gets no entry.
        for (size_t p = 0; p < sub.passes.size() && p < 256; ++p)
        {
            if (!allowed(p))
                continue;
            uint32_t flags = static_cast<uint32_t>(p);
            if (first)
                flags |= kVertexLitPassEntryFirstPass;
            if (count >= 2)
                flags |= kVertexLitPassEntryMultiPass;
            first = false;
            passes.entries.push_back(MakePassEntry(static_cast<uint32_t>(k), flags));
        }
    }
    SortPassEntries(passes.entries.data(), passes.entries.size(), list,
                    opaque ? PassEntryOrder::kVertexLitOpaque : PassEntryOrder::kVertexLitTransparent);

    Camera& camera = loop.GetCamera();
    const RenderTexture* target = RenderTexture::FindByID(camera.GetCurrentTargetTexture());
    // The conversion on write is used only in linear rendering, and then for the screen (no target
    // found) or for an sRGB target texture.
    const bool srgbWrite = linear && (target == nullptr || target->GetSRGB());
    DrawVertexLitPasses(passes, srgbWrite, clearFirst);
}
