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
#include "render/Skybox.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"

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
int CompareStateKeys(const RenderObjectData& a, const RenderObjectData& b, uint32_t fa, uint32_t fb, bool forward)
{
    const bool firstA = (fa & kPassEntryFirstPass) != 0;
    const bool firstB = (fb & kPassEntryFirstPass) != 0;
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
// compares the keys in turn.
struct KeyedPassEntry
{
    uint64_t words[5];
    PassEntry entry;
};

class SortKeyWriter
{
public:
    explicit SortKeyWriter(uint64_t* words) : words(words) {}

    // The low `bits` bits of value, highest first; a field may run on into the next word.
    void Put(uint64_t value, int bits)
    {
        while (bits > 0)
        {
            const int room = 64 - position % 64;
            const int taken = bits < room ? bits : room;
            const uint64_t chunk = (value >> (bits - taken)) & (taken == 64 ? ~uint64_t{0} : (uint64_t{1} << taken) - 1);
            words[position / 64] |= chunk << (room - taken);
            position += taken;
            bits -= taken;
        }
    }
    void PutSigned16(int32_t value) { Put(static_cast<uint16_t>(value) ^ 0x8000u, 16); }
    void PutSigned32(int32_t value) { Put(static_cast<uint32_t>(value) ^ 0x80000000u, 32); }
    // Zeroes of either sign compare equal, as they do as floats.
    void PutFloat(float value, bool descending)
    {
        uint32_t bits = 0;
        if (value != 0.0f)
            memcpy(&bits, &value, sizeof(bits));
        uint32_t ordered = (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
        Put(descending ? ~ordered : ordered, 32);
    }

private:
    uint64_t* words;
    int position = 0;
};

void PutStateKeys(SortKeyWriter& key, const RenderObjectData& r, uint32_t flags, bool forward)
{
    key.Put((flags & kPassEntryFirstPass) != 0 ? 0 : 1, 1);
    key.Put(r.lightmapIndex, 16);
    key.PutSigned32(forward ? ~r.staticBatchKey : r.staticBatchKey);
    // Reached only between equal batch keys: the material index counts when both are unbatched.
    key.Put(r.staticBatchKey == 0 ? static_cast<uint16_t>(r.materialIndex) : 0, 16);
    key.PutSigned32(forward ? IDOf(reinterpret_cast<const Object*>(r.shader)) : 0);
    key.PutSigned32(IDOf(reinterpret_cast<const Object*>(r.material)));
    key.Put(flags & 0xFFu, 8);
}

KeyedPassEntry MakeKeyedPassEntry(PassEntry entry, const RenderObjectList& list, PassEntryOrder::Kind kind)
{
    KeyedPassEntry keyed{{0, 0, 0, 0, 0}, entry};
    const RenderObjectData& r = list[PassEntryRecord(entry)];
    const uint32_t flags = PassEntryFlags(entry);
    const bool forward = kind == PassEntryOrder::kForwardOpaque || kind == PassEntryOrder::kForwardTransparent;
    const bool transparent =
        kind == PassEntryOrder::kForwardTransparent || kind == PassEntryOrder::kVertexLitTransparent;
    SortKeyWriter key(keyed.words);
    key.PutSigned16(SortingLayerOf(r));
    key.PutSigned16(SortingOrderOf(r));
    key.PutSigned16(r.queue);
    if (transparent)
    {
        key.PutFloat(r.sortDistance, false);
        key.Put(r.secondarySortKey, 16);
        PutStateKeys(key, r, flags, forward);
    }
    else
    {
        PutStateKeys(key, r, flags, forward);
        key.PutFloat(r.sortDistance, true);
        key.Put(static_cast<uint16_t>(~r.secondarySortKey), 16);
    }
    key.Put(PassEntryRecord(entry), 32);
    return keyed;
}

bool KeyedPassEntryLess(const KeyedPassEntry& a, const KeyedPassEntry& b)
{
    for (int word = 0; word < 5; ++word)
        if (a.words[word] != b.words[word])
            return a.words[word] < b.words[word];
    return false;
}
} // namespace

void SortPassEntries(PassEntry* entries, size_t count, const RenderObjectList& list, PassEntryOrder::Kind kind)
{
    std::vector<KeyedPassEntry> keyed;
    keyed.reserve(count);
    for (size_t i = 0; i < count; ++i)
        keyed.push_back(MakeKeyedPassEntry(entries[i], list, kind));
    std::sort(keyed.begin(), keyed.end(), &KeyedPassEntryLess);
    for (size_t i = 0; i < count; ++i)
        entries[i] = keyed[i].entry;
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
}

void RenderLoop::BuildLists(const CullResults& cull)
{
    Shader* replacement = cull.replacementShader;
    const Shadekiln::IntShader* replacementInt = replacement != nullptr ? replacement->GetIntShader() : nullptr;
    for (size_t n = 0; n < cull.visibleNodes.Size(); ++n)
    {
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
            Material* material = renderer->GetMaterial(slot).Resolve();
            if (material == nullptr)
                material = Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            int32_t subShader = -1;
            if (replacement != nullptr)
            {
                if (!cull.replacementTagSet)
                    subShader = 0;
                else
                {
                    const Shadekiln::IntShader* own = shader != nullptr ? shader->GetIntShader() : nullptr;
                    const int32_t value = own != nullptr ? own->GetTagValue(cull.replacementTagID, true) : -1;
                    if (value < 0)
                        continue;
                    subShader = replacement->FindSubShaderWithTag(cull.replacementTagID, value);
                    if (subShader < 0)
                        continue;
                }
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

    // Only the forward loop exists: the other paths draw through it.
    queueFirst = 0;
    queueEnd = kLastOpaqueQueue + 1;
    (void)renderingPath;
    RenderForwardList(*this, opaque, true, false, linear, true);

    // The sky fills what the opaque queues left, before anything blends over it.
    RenderCameraSkybox(camera);

    queueFirst = kLastOpaqueQueue + 1;
    queueEnd = kQueueRangeEnd;
    RenderForwardList(*this, transparent, false, false, linear, false);

    cullResults = nullptr;
    if (device != nullptr)
        device->SetWireframe(wireframe);
}
