// RenderLoop: building the opaque and transparent lists of one camera render, their draw orders and the custom
// renderers at their queues.
#include "render/RenderLoop.h"

#include <cmath>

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
