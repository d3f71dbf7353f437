// RenderLoop: building the opaque and transparent lists of one camera render, their draw orders and the custom
// renderers at their queues.
#include "render/RenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/ColorSpace.h"
#include "gfx/GfxDeviceSelection.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/PrePassRenderLoop.h"
#include "render/Renderer.h"
#include "render/RenderHelpers.h"
#include "render/Skybox.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/PassApply.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
int32_t SortingLayerOf(const RenderObjectData& r) { return static_cast<int16_t>(r.globalSortingKey & 0xFFFF); }
int32_t SortingOrderOf(const RenderObjectData& r)
{
    return static_cast<int16_t>((static_cast<uint32_t>(r.globalSortingKey) >> 16) & 0xFFFF);
}
int32_t IDOf(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

// The first differing key decides; 0 when equal.
template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareLeadingKeys(const RenderObjectData& a, const RenderObjectData& b)
{
    if (int c = Compare(SortingLayerOf(a), SortingLayerOf(b)))
        return c;
    if (int c = Compare(SortingOrderOf(a), SortingOrderOf(b)))
        return c;
    return Compare<int32_t>(a.queue, b.queue);
}

// First pass, lightmap, static batch key (descending in forward), material index when neither is batched, the
// shader (forward only), the material and the pass.
// The vertex-lit entries carry no light-mode byte, and their first-pass marker sits lower.
uint32_t FirstPassBit(bool forward) { return forward ? kPassEntryFirstPass : kVertexLitPassEntryFirstPass; }

int CompareStateKeys(const RenderObjectData& a, const RenderObjectData& b, uint32_t fa, uint32_t fb, bool forward)
{
    const bool firstA = (fa & FirstPassBit(forward)) != 0;
    const bool firstB = (fb & FirstPassBit(forward)) != 0;
    if (firstA != firstB)
        return firstA ? -1 : 1;
    if (int c = Compare(a.lightmapIndex, b.lightmapIndex))
        return c;
    if (int c = forward ? Compare(b.staticBatchKey, a.staticBatchKey) : Compare(a.staticBatchKey, b.staticBatchKey))
        return c;
    if (a.staticBatchKey == 0 && b.staticBatchKey == 0)
        if (int c = Compare(static_cast<uint16_t>(a.materialIndex), static_cast<uint16_t>(b.materialIndex)))
            return c;
    if (forward)
        if (int c = Compare(IDOf(reinterpret_cast<const Object*>(a.shader)),
                            IDOf(reinterpret_cast<const Object*>(b.shader))))
            return c;
    if (int c = Compare(IDOf(reinterpret_cast<const Object*>(a.material)),
                        IDOf(reinterpret_cast<const Object*>(b.material))))
        return c;
    return Compare(fa & 0xFFu, fb & 0xFFu);
}
} // namespace

bool PassEntryOrder::operator()(PassEntry ea, PassEntry eb) const
{
    const uint32_t ia = PassEntryRecord(ea);
    const uint32_t ib = PassEntryRecord(eb);
    const RenderObjectData& a = (*list)[ia];
    const RenderObjectData& b = (*list)[ib];
    const uint32_t fa = PassEntryFlags(ea);
    const uint32_t fb = PassEntryFlags(eb);
    if (int c = CompareLeadingKeys(a, b))
        return c < 0;
    const bool forward = kind == kForwardOpaque || kind == kForwardTransparent;
    const bool transparent = kind == kForwardTransparent || kind == kVertexLitTransparent;
    if (transparent)
    {
        // Far first, then the rest of the state.
        if (int c = Compare(a.sortDistance, b.sortDistance))
            return c < 0;
        if (int c = Compare(a.secondarySortKey, b.secondarySortKey))
            return c < 0;
        if (int c = CompareStateKeys(a, b, fa, fb, forward))
            return c < 0;
        return ia < ib;
    }
    if (int c = CompareStateKeys(a, b, fa, fb, forward))
        return c < 0;
    // Near first.
    if (int c = Compare(b.sortDistance, a.sortDistance))
        return c < 0;
    if (int c = Compare(b.secondarySortKey, a.secondarySortKey))
        return c < 0;
    return ia < ib;
}

namespace
{
// A pass entry's draw order as one 320-bit unsigned number: the keys PassEntryOrder compares, first key in the
// highest bits, each mapped to an unsigned field that orders as the key does. Comparing the words in turn then
// compares the keys in turn. Bits no field takes stay 0 in every entry.
//   opaque:      [0] layer 16, order 16, queue 16, not-first 1   [1] lightmap 16, batch key 32, material index 16
//                [2] shader 32, material 32   [3] pass 8, distance 32 (descending), secondary 16 (descending)
//                [4] record 32
//   transparent: [0] layer 16, order 16, queue 16   [1] distance 32, secondary 16, not-first 1
//                [2] lightmap 16, batch key 32, material index 16   [3] shader 32, material 32   [4] pass 8, record 32
struct KeyedPassEntry
{
    uint64_t words[5];
    PassEntry entry;
};

uint64_t OrderedSigned16(int32_t value) { return static_cast<uint16_t>(value) ^ 0x8000u; }
uint64_t OrderedSigned32(int32_t value) { return static_cast<uint32_t>(value) ^ 0x80000000u; }
// Zeroes of either sign compare equal, as they do as floats.
uint64_t OrderedFloat(float value)
{
    uint32_t bits = 0;
    if (value != 0.0f)
        memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

KeyedPassEntry MakeKeyedPassEntry(PassEntry entry, const RenderObjectList& list, PassEntryOrder::Kind kind)
{
    const RenderObjectData& r = list[PassEntryRecord(entry)];
    const uint32_t flags = PassEntryFlags(entry);
    const bool forward = kind == PassEntryOrder::kForwardOpaque || kind == PassEntryOrder::kForwardTransparent;
    const bool transparent =
        kind == PassEntryOrder::kForwardTransparent || kind == PassEntryOrder::kVertexLitTransparent;
    const uint64_t leading =
        OrderedSigned16(SortingLayerOf(r)) << 48 | OrderedSigned16(SortingOrderOf(r)) << 32 | OrderedSigned16(r.queue) << 16;
    const uint64_t notFirst = (flags & FirstPassBit(forward)) != 0 ? 0 : 1;
    // Reached only between equal batch keys: the material index counts when both are unbatched.
    const uint64_t batch = static_cast<uint64_t>(r.lightmapIndex) << 48 |
                           OrderedSigned32(forward ? ~r.staticBatchKey : r.staticBatchKey) << 16 |
                           (r.staticBatchKey == 0 ? static_cast<uint16_t>(r.materialIndex) : 0u);
    const uint64_t objects = OrderedSigned32(forward ? IDOf(reinterpret_cast<const Object*>(r.shader)) : 0) << 32 |
                             OrderedSigned32(IDOf(reinterpret_cast<const Object*>(r.material)));
    const uint64_t pass = flags & 0xFFu;
    const uint64_t record = PassEntryRecord(entry);
    if (transparent)
    {
        const uint64_t distance = OrderedFloat(r.sortDistance) << 32 | uint64_t{r.secondarySortKey} << 16 | notFirst << 15;
        return KeyedPassEntry{{leading, distance, batch, objects, pass << 32 | record}, entry};
    }
    const uint64_t distance = pass << 56 | (~OrderedFloat(r.sortDistance) & 0xFFFFFFFFu) << 24 |
                              uint64_t{static_cast<uint16_t>(~r.secondarySortKey)} << 8;
    return KeyedPassEntry{{leading | notFirst << 15, batch, objects, distance, record}, entry};
}

bool KeyedPassEntryLess(const KeyedPassEntry& a, const KeyedPassEntry& b)
{
    for (int word = 0; word < 5; ++word)
        if (a.words[word] != b.words[word])
            return a.words[word] < b.words[word];
    return false;
}

// Below this many entries a comparison sort beats the radix passes and their tables.
constexpr size_t kRadixSortMinEntries = 512;
constexpr int kRadixDigitBits = 11;
constexpr size_t kRadixDigitValues = size_t{1} << kRadixDigitBits;
constexpr int kKeyWords = 5;
// Digits start at varying bits only, so a 64-bit word takes at most six.
constexpr int kMaxRadixDigits = kKeyWords * ((64 + kRadixDigitBits - 1) / kRadixDigitBits);

struct RadixDigit
{
    int word;
    int shift;
};

// The digits a sort of these keys needs, least significant first: only bits that differ between entries count
// (a camera's entries share most of their fields), and the last word not at all when the entries already come
// in its order, which the passes, being stable, keep among equal earlier words.
int PlanRadixDigits(const KeyedPassEntry* keyed, size_t count, RadixDigit digits[kMaxRadixDigits])
{
    uint64_t varying[kKeyWords] = {};
    bool lastWordInOrder = true;
    for (size_t i = 1; i < count; ++i)
    {
        for (int word = 0; word < kKeyWords; ++word)
            varying[word] |= keyed[i].words[word] ^ keyed[0].words[word];
        lastWordInOrder &= keyed[i - 1].words[kKeyWords - 1] <= keyed[i].words[kKeyWords - 1];
    }
    if (lastWordInOrder)
        varying[kKeyWords - 1] = 0;
    int planned = 0;
    for (int word = kKeyWords - 1; word >= 0; --word)
    {
        uint64_t bits = varying[word];
        while (bits != 0)
        {
            const int shift = __builtin_ctzll(bits);
            digits[planned++] = RadixDigit{word, shift};
            bits = shift + kRadixDigitBits >= 64 ? 0 : bits & (~uint64_t{0} << (shift + kRadixDigitBits));
        }
    }
    return planned;
}

// A stable counting pass on one digit, from source into target.
void RadixPass(const KeyedPassEntry* source, KeyedPassEntry* target, size_t count, RadixDigit digit,
               uint32_t* offsets)
{
    std::fill(offsets, offsets + kRadixDigitValues, 0u);
    const uint64_t mask = kRadixDigitValues - 1;
    for (size_t i = 0; i < count; ++i)
        ++offsets[(source[i].words[digit.word] >> digit.shift) & mask];
    uint32_t sum = 0;
    for (size_t value = 0; value < kRadixDigitValues; ++value)
    {
        const uint32_t n = offsets[value];
        offsets[value] = sum;
        sum += n;
    }
    for (size_t i = 0; i < count; ++i)
        target[offsets[(source[i].words[digit.word] >> digit.shift) & mask]++] = source[i];
}

// The keys in ascending order. Keys are unique (the record and pass take part), so any correct sort gives the
// one order; a camera's few thousand entries sort several times faster by digits than by comparisons.
const KeyedPassEntry* SortKeyed(std::vector<KeyedPassEntry>& keyed, std::vector<KeyedPassEntry>& scratch)
{
    const size_t count = keyed.size();
    if (count < kRadixSortMinEntries)
    {
        // A closure, not the function's address, so that the sort inlines the comparison.
        std::sort(keyed.begin(), keyed.end(),
                  [](const KeyedPassEntry& a, const KeyedPassEntry& b) { return KeyedPassEntryLess(a, b); });
        return keyed.data();
    }
    RadixDigit digits[kMaxRadixDigits];
    const int digitCount = PlanRadixDigits(keyed.data(), count, digits);
    scratch.resize(count);
    uint32_t offsets[kRadixDigitValues];
    KeyedPassEntry* source = keyed.data();
    KeyedPassEntry* target = scratch.data();
    for (int d = 0; d < digitCount; ++d)
    {
        RadixPass(source, target, count, digits[d], offsets);
        std::swap(source, target);
    }
    return source;
}
} // namespace

void SortPassEntries(PassEntry* entries, size_t count, const RenderObjectList& list, PassEntryOrder::Kind kind)
{
    std::vector<KeyedPassEntry> keyed;
    keyed.reserve(count);
    for (size_t i = 0; i < count; ++i)
        keyed.push_back(MakeKeyedPassEntry(entries[i], list, kind));
    std::vector<KeyedPassEntry> scratch;
    const KeyedPassEntry* sorted = SortKeyed(keyed, scratch);
    for (size_t i = 0; i < count; ++i)
        entries[i] = sorted[i].entry;
}

bool ComparePrePassObjects(const RenderObjectData& a, const RenderObjectData& b)
{
    if (int c = CompareLeadingKeys(a, b))
        return c < 0;
    if (int c = Compare(a.lightmapIndex, b.lightmapIndex))
        return c < 0;
    if (int c = Compare(b.staticBatchKey, a.staticBatchKey))
        return c < 0;
    if (int c = Compare(IDOf(reinterpret_cast<const Object*>(a.material)),
                        IDOf(reinterpret_cast<const Object*>(b.material))))
        return c < 0;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    return a.secondarySortKey > b.secondarySortKey;
}

CustomRendererCursor::CustomRendererCursor(const std::multimap<int32_t, CameraCustomRenderer*>* renderers,
                                           int32_t rangeFirst, int32_t rangeEnd)
    : renderers(renderers), lastQueue(rangeFirst), rangeEnd(rangeEnd)
{
    if (renderers != nullptr)
        next = renderers->lower_bound(rangeFirst);
}

bool CustomRendererCursor::NeedsFlushBefore(int32_t queue) const
{
    return renderers != nullptr && queue > lastQueue;
}

void CustomRendererCursor::RenderUpTo(int32_t queue)
{
    if (renderers == nullptr || queue <= lastQueue)
        return;
    // The renderer may unregister itself while drawing: step past it first.
    while (next != renderers->end() && next->first <= queue)
    {
        auto current = next++;
        current->second->RenderCustom(current->first);
    }
    lastQueue = queue;
}

void CustomRendererCursor::RenderRest()
{
    if (renderers == nullptr)
        return;
    while (next != renderers->end() && next->first < rangeEnd)
    {
        auto current = next++;
        current->second->RenderCustom(current->first);
    }
}

void RenderLoop::Prepare(bool replacement)
{
    viewMatrix = camera.GetWorldToCameraMatrix();
    cameraPosition = camera.GetPosition();
    const int32_t mode = camera.GetTransparencySortMode();
    sortOrthographic = mode == 2 ? true : (mode == 1 ? false : camera.GetOrthographic());
    hasReplacementShader = replacement;
    opaque.ResizeDown(0);
    transparent.ResizeDown(0);
    leftOvers.ResizeDown(0);
}

int32_t ReplacementSubShaderIndex(const Shader* materialShader, const Shader& replacement, bool tagSet, int32_t tagID)
{
    if (!tagSet)
        return 0;
    const Shadekiln::IntShader* own = materialShader != nullptr ? materialShader->GetIntShader() : nullptr;
    const int32_t value = own != nullptr ? own->GetTagValue(tagID, true) : -1;
    if (value < 0)
        return -1;
    return replacement.FindSubShaderWithTag(tagID, value);
}

// How many nodes ahead list building asks for a renderer, and then for its material slots (through the
// renderer's lines asked for before): one node takes a fraction of a fetch from memory.
constexpr size_t kBuildPrefetchDistance = 6;
constexpr size_t kBuildMaterialPrefetchDistance = 3;

void RenderLoop::BuildLists(const CullResults& cull)
{
    Shader* replacement = cull.replacementShader;
    const Shadekiln::IntShader* replacementInt = replacement != nullptr ? replacement->GetIntShader() : nullptr;
    // Renderers share a few materials: each is resolved, with its shader, once per build. Nothing here can
    // destroy or reassign either.
    struct ResolvedMaterial
    {
        InstanceID id = 0;
        Material* material = nullptr;
        Shader* shader = nullptr;
    };
    ResolvedMaterial resolved[64];
    const size_t nodeCount = cull.visibleNodes.Size();
    for (size_t n = 0; n < nodeCount; ++n)
    {
        // The nodes lie in a row, but their renderers lie apart: the lines of the renderer a few nodes on that
        // this loop reads (its table, flags and material list) are asked for ahead. Only a hint.
        if (n + kBuildPrefetchDistance < nodeCount)
        {
            const BaseRenderer* ahead = cull.visibleNodes[n + kBuildPrefetchDistance].renderer;
            if (ahead != nullptr)
                for (int line = 0; line < 5; ++line)
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead) + line * 64);
        }
        if (n + kBuildMaterialPrefetchDistance < nodeCount)
        {
            // A component's material slots are a block of their own; intermediate renderers keep theirs apart.
            const BaseRenderer* soon = cull.visibleNodes[n + kBuildMaterialPrefetchDistance].renderer;
            if (const Renderer* component = ComponentRendererOf(soon))
                __builtin_prefetch(component->GetMaterials().data());
        }
        const VisibleNode& node = cull.visibleNodes[n];
        BaseRenderer* renderer = node.renderer;
        // An object scaled to zero is never drawn.
        if (renderer == nullptr || !std::isfinite(node.inverseScale))
            continue;
        const Vector3f& c = node.worldAABB.m_Center;
        const float viewZ = viewMatrix.Get(2, 0) * c.x + viewMatrix.Get(2, 1) * c.y + viewMatrix.Get(2, 2) * c.z +
                            viewMatrix.Get(2, 3);
        const Vector3f toCamera = c - cameraPosition;
        const float distance = sortOrthographic ? viewZ : -Dot(toCamera, toCamera);
        const float fudge = renderer->GetSortingFudge();
        const int32_t count = renderer->GetMaterialCount();
        const int32_t sortingKey = static_cast<int32_t>(renderer->GetSortKey());
        const int32_t staticBatchKey = renderer->GetStaticBatchMeshID();
        for (int32_t slot = 0; slot < count; ++slot)
        {
            const PPtr<Material> reference = renderer->GetMaterial(slot);
            const InstanceID id = reference.GetInstanceID();
            ResolvedMaterial& cached = resolved[(static_cast<uint32_t>(id) * 2654435761u) >> 26];
            Material* material = nullptr;
            Shader* shader = nullptr;
            if (id != 0 && cached.id == id)
            {
                material = cached.material;
                shader = cached.shader;
            }
            else
            {
                material = reference.Resolve();
                const bool found = material != nullptr;
                if (material == nullptr)
                    material = Material::GetDefaultMaterial();
                if (material == nullptr)
                    continue;
                shader = material->GetShader();
                if (found && id != 0)
                    cached = ResolvedMaterial{id, material, shader};
            }
            int32_t subShader = -1;
            if (replacement != nullptr)
            {
                subShader = ReplacementSubShaderIndex(shader, *replacement, cull.replacementTagSet,
                                                      cull.replacementTagID);
                if (subShader < 0)
                    continue;
            }
            int32_t queue = material->GetCustomRenderQueue();
            if (queue < 0)
            {
                if (replacementInt != nullptr && subShader < replacementInt->GetSubShaderCount())
                    queue = replacementInt->GetSubShaderQueue(subShader);
                else
                    queue = material->GetActualRenderQueue();
            }
            RenderObjectList& list = queue > kLastOpaqueQueue ? transparent : opaque;
            RenderObjectData* record = list.AppendSlot();
            if (record == nullptr)
                return;
            record->material = material;
            record->queue = static_cast<int16_t>(queue);
            record->subsetIndex = static_cast<int16_t>(renderer->GetSubsetIndex(slot));
            record->subShaderIndex = static_cast<int16_t>(subShader);
            record->materialIndex = static_cast<int16_t>(slot);
            record->lightmapIndex = renderer->GetLightmapIndex();
            record->secondarySortKey = 0;
            record->staticBatchKey = staticBatchKey;
            record->sortDistance = distance - fudge;
            record->viewDepth = -viewZ;
            record->node = &node;
            record->shader = replacement != nullptr ? replacement : shader;
            record->globalSortingKey = sortingKey;
        }
    }
}

void RenderLoop::Run(int32_t renderingPath, const CullResults& cull)
{
    cullResults = &cull;
    GfxDevice* device = IsGfxDevicePresent() ? &GetMainGfxDevice() : nullptr;
    const bool wireframe = device != nullptr && device->GetWireframe();
    Prepare(cull.replacementShader != nullptr);
    BuildLists(cull);
    const bool linear = CurrentColorSpace() == kLinearColorSpace;

    // The vertex-lit path has its own loop; the pre-pass path draws through the forward loop.
    const bool vertexLit = renderingPath == kRenderPathVertexLit;
    queueFirst = 0;
    queueEnd = kLastOpaqueQueue + 1;
    // The shadow casters' became-visible callbacks may destroy the camera, and this loop with it.
    const InstanceID cameraID = camera.GetInstanceID();
    const bool prePass = renderingPath == kRenderPathPrePass;
    PrePassOutputs prePassOut;
    if (vertexLit)
        RenderVertexLitList(*this, opaque, true, linear, true);
    else if (prePass)
    {
        // The opaque objects with a pre-pass subshader are lit through the light buffer; the rest go through the
        // forward loop over what the pre-pass drew.
        RenderPrePass(*this, opaque, leftOvers, cull.lights, linear, prePassOut);
        // A shadow caster's became-visible callback destroyed the camera, and this loop with it.
        if (FindLoadedObject(cameraID) == nullptr)
        {
            if (device != nullptr)
                device->SetWireframe(wireframe);
            return;
        }
        RenderForwardList(*this, leftOvers, true, true, linear, false, prePassOut.mainShadow);
        if (FindLoadedObject(cameraID) != nullptr)
            RenderDepthTexturePasses(prePassOut.depthTexture, prePassOut.depthNormalsTexture, leftOvers,
                                     prePassOut.separateDepth, true, kCameraRenderSetupViewport);
    }
    else
        RenderForwardList(*this, opaque, true, false, linear, true);
    if (FindLoadedObject(cameraID) == nullptr)
    {
        if (device != nullptr)
            device->SetWireframe(wireframe);
        return;
    }

    // The sky fills what the opaque queues left, before anything blends over it.
    RenderCameraSkybox(camera);

    if (!RenderImageFilters(camera.GetTargetTexture(), true))
        return;

    queueFirst = kLastOpaqueQueue + 1;
    queueEnd = kQueueRangeEnd;
    if (vertexLit)
        RenderVertexLitList(*this, transparent, false, linear, false);
    else
        RenderForwardList(*this, transparent, false, false, linear, false);
    if (prePass && FindLoadedObject(cameraID) != nullptr)
        RenderDepthTexturePasses(prePassOut.depthTexture, prePassOut.depthNormalsTexture, transparent,
                                 prePassOut.separateDepth, false,
                                 kCameraRenderSetupViewport | kCameraRenderIntoFilterResult);

    cullResults = nullptr;
    if (device != nullptr)
        device->SetWireframe(wireframe);
}

RenderLoop::~RenderLoop()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        for (InstanceID id : heldTextures)
            pool->Release(RenderTexture::FindByID(id));
}

RenderLoop::RenderLoop(Camera& owner) : camera(owner), imageFilters(owner.GetInstanceID()) {}

bool RenderLoop::RenderImageFilters(RenderTexture* target, bool afterOpaque)
{
    const bool usesIntermediate = camera.UsesIntermediateTexture();
    const bool grabbed = !imageFilters.IsEmpty() && camera.GrabsBackBufferForImageFilters(usesIntermediate);
    if (grabbed)
    {
        RenderTexture* grabInto = nullptr;
        if (!afterOpaque)
            grabInto = imageFilters.GetSourceFor(usesIntermediate, true);
        else if (!imageFilters.GetAfterOpaqueFilters().empty())
            grabInto = imageFilters.GetFirstIntermediate();
        if (grabInto != nullptr)
        {
            GfxRectInt rect = RoundRectToPixelRect(camera.GetPixelRect());
            rect.width = std::min(rect.width, grabInto->GetWidth());
            rect.height = std::min(rect.height, grabInto->GetHeight());
            grabInto->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            // A grab from the screen lies upside down in the texture.
            SetTexelSizeYSign(*grabInto, false);
        }
    }
    const bool filtersRan = afterOpaque && !imageFilters.GetAfterOpaqueFilters().empty();
    if (!imageFilters.Run(target, usesIntermediate, afterOpaque, grabbed, camera.IsUsingHDRNow()))
        return false;
    // The filters drew with their own targets and matrices: the later queues go on in the filters' result (or
    // on the screen the filter wrote back to).
    if (filtersRan)
        camera.SetupRender(kCameraRenderSetupViewport | (grabbed ? 0u : kCameraRenderIntoFilterResult));
    return true;
}

void RenderLoop::HoldTempTexture(RenderTexture* texture)
{
    if (texture != nullptr)
        heldTextures.push_back(texture->GetInstanceID());
}

void RenderLoop::ReleaseTempTextures()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        for (InstanceID id : heldTextures)
            pool->Release(RenderTexture::FindByID(id));
    heldTextures.clear();
    imageFilters.ReleaseIntermediates();
    Shadekiln::ReleaseGrabTextures();
}

std::span<const int32_t> NodeLightIndices(const CullResults* cull, const VisibleNode* node)
{
    if (cull == nullptr || cull->visibleNodes.Size() == 0 || cull->perObjectLightOffsets.Size() == 0)
        return {};
    const uint64_t index = static_cast<uint64_t>(node - cull->visibleNodes.Data());
    if (index + 1 >= cull->perObjectLightOffsets.Size())
        return {};
    const int32_t first = cull->perObjectLightOffsets[index];
    const int32_t end = cull->perObjectLightOffsets[index + 1];
    return {cull->perObjectLightIndices.Data() + first, static_cast<size_t>(end - first)};
}

void ApplyLodFade(GfxDevice& device, float inverseScale, float lodFade)
{
    device.SetInverseScale(inverseScale);
    device.GetBuiltinParamValues().scale[2] = lodFade;
    static const int32_t keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    const ShaderKeywordSet active = GetActiveShaderKeywords();
    const ShaderKeywordSet bit = AddShaderKeywordIndex(0, keyword);
    SetActiveShaderKeywords(LodFadeKeywordOn(lodFade) ? (active | bit) : (active & ~bit));
}

bool LoopDrawStatesEqual(const LoopDrawState& a, const LoopDrawState& b)
{
    return a.rendererKind == b.rendererKind && a.transformType == b.transformType && a.material == b.material &&
           a.shader == b.shader && a.subShader == b.subShader && a.passIndex == b.passIndex &&
           std::fabs(a.inverseScale - b.inverseScale) <= 1e-6f && std::fabs(a.lodFade - b.lodFade) <= 0.0625f &&
           a.lightmapIndex == b.lightmapIndex && a.lightmapST[0] == b.lightmapST[0] &&
           a.lightmapST[1] == b.lightmapST[1] && a.lightmapST[2] == b.lightmapST[2] &&
           a.lightmapST[3] == b.lightmapST[3] && a.customPropertiesHash == b.customPropertiesHash;
}

Vector4f FillLoopDrawState(LoopDrawState& state, const RenderObjectData& record, const LoopObjectData& data,
                           PassEntry entry, BaseRenderer& renderer)
{
    state.rendererKind = renderer.GetRendererKind();
    state.transformType = record.node->transformType;
    state.inverseScale = data.inverseScale;
    state.lodFade = data.lodFade;
    state.material = record.material;
    state.shader = record.shader;
    state.subShader = data.subShader;
    state.passIndex = PassEntryPassIndex(entry);
    state.lightmapIndex = record.lightmapIndex;
    const Vector4f tiling = record.staticBatchKey != 0 ? Vector4f(1, 1, 0, 0) : renderer.GetLightmapTilingOffset();
    state.lightmapST[0] = tiling.x;
    state.lightmapST[1] = tiling.y;
    state.lightmapST[2] = tiling.z;
    state.lightmapST[3] = tiling.w;
    state.customPropertiesHash = renderer.GetCustomPropertiesHash();
    return tiling;
}

CustomRendererCursor BeginListDraw(RenderLoop& loop, GfxDevice& device, bool srgbWrite, bool clearFirst)
{
    device.SetViewMatrix(loop.GetViewMatrix());
    device.SetSRGBWrite(srgbWrite);
    if (clearFirst)
        loop.GetCamera().Clear();
    CameraRegistry* registry = GetCameraRegistryPtr();
    return CustomRendererCursor(registry != nullptr ? &registry->GetCustomRenderers() : nullptr,
                                loop.GetQueueRangeFirst(), loop.GetQueueRangeEnd());
}
