// SceneRenderLoop: collecting, ordering and drawing the scene's renderers for one camera.
#include "render/SceneRenderLoop.h"

#include <algorithm>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "shaders/Material.h"

namespace
{
// Queues above this draw back to front, one material pass at a time.
constexpr int32_t kLastOpaqueRenderQueue = 2500;

struct DrawItem
{
    const VisibleNode* node = nullptr;   // the cull's copy of the renderer's transform
    Material* material = nullptr;
    int32_t slot = 0;
    int32_t queue = 0;
    float distance = 0.0f;   // squared, from the camera to the bounds' centre
};

bool DrawsBefore(const DrawItem& a, const DrawItem& b)
{
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (a.queue > kLastOpaqueRenderQueue)
        return a.distance > b.distance;
    if (a.material != b.material)
        return a.material->GetInstanceID() < b.material->GetInstanceID();
    return a.node->renderer->GetMeshSortID() < b.node->renderer->GetMeshSortID();
}
} // namespace

void RenderSceneRenderers(Camera& camera)
{
    // Only what the camera's cull found visible is drawn: frustum, layers, layer distances, LOD and removals are
    // decided there.
    const CullResults* cull = GetCurrentCullResults();
    if (cull == nullptr || !IsGfxDevicePresent())
        return;
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    std::vector<DrawItem> items;
    for (size_t n = 0; n < cull->visibleNodes.Size(); ++n)
    {
        const VisibleNode& node = cull->visibleNodes[n];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const Vector3f inView = worldToCamera.MultiplyPoint3(node.worldAABB.m_Center);
        const float distance = inView.x * inView.x + inView.y * inView.y + inView.z * inView.z;
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = renderer->GetMaterial(slot).Resolve();
            if (material == nullptr)
                continue;
            items.push_back({&node, material, slot, material->GetActualRenderQueue(), distance});
        }
    }
    std::stable_sort(items.begin(), items.end(), &DrawsBefore);

    RenderBatcher batcher;
    Material* appliedMaterial = nullptr;
    const VertexChannelBindings* appliedChannels = nullptr;
    uint32_t appliedPropertiesHash = 0;
    for (const DrawItem& item : items)
    {
        const int32_t passCount = item.material->GetPassCount();
        // A single-pass material stays applied across its run: the batcher gets the whole run at once. A batch
        // draws with its first renderer's property overrides, so other overrides start a new run.
        BaseRenderer* renderer = item.node->renderer;
        const uint32_t propertiesHash = renderer->GetCustomPropertiesHash();
        if (passCount == 1 && item.material == appliedMaterial && appliedChannels != nullptr &&
            propertiesHash == appliedPropertiesHash)
        {
            batcher.Add(renderer, renderer->GetSubsetIndex(item.slot), appliedChannels, item.node->worldMatrix,
                        item.node->transformType);
            continue;
        }
        for (int32_t pass = 0; pass < passCount; ++pass)
        {
            // The group drawn so far used the state of the pass applied before.
            batcher.Flush();
            const VertexChannelBindings* channels = item.material->SetPass(pass);
            appliedMaterial = item.material;
            appliedChannels = passCount == 1 ? channels : nullptr;
            appliedPropertiesHash = propertiesHash;
            if (channels == nullptr)
                continue;
            batcher.Add(renderer, renderer->GetSubsetIndex(item.slot), channels, item.node->worldMatrix,
                        item.node->transformType);
        }
        if (passCount != 1)
            appliedMaterial = nullptr;
    }
    batcher.Flush();
}
