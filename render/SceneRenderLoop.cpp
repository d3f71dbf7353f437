// SceneRenderLoop: collecting, ordering and drawing the scene's renderers for one camera.
#include "render/SceneRenderLoop.h"

#include <algorithm>
#include <vector>

#include "gfx/GfxDeviceSelection.h"
#include "gfx/RenderBatcher.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CullingScene.h"
#include "shaders/Material.h"

namespace
{
// Queues above this draw back to front, one material pass at a time.
constexpr int32_t kLastOpaqueRenderQueue = 2500;

struct DrawItem
{
    BaseRenderer* renderer = nullptr;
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
    return a.renderer->GetMeshSortID() < b.renderer->GetMeshSortID();
}
} // namespace

void RenderSceneRenderers(Camera& camera)
{
    CullingScene* scene = GetCullingScenePtr();
    if (scene == nullptr || !IsGfxDevicePresent())
        return;
    const uint32_t cullingMask = camera.GetCullingMask();
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    std::vector<DrawItem> items;
    const SceneNode* nodes = scene->GetNodes();
    const int32_t nodeCount = scene->GetNodeCount();
    for (int32_t n = 0; n < nodeCount; ++n)
    {
        BaseRenderer* renderer = nodes[n].renderer;
        if (renderer == nullptr || nodes[n].removalPending || (cullingMask & (1u << nodes[n].layer)) == 0)
            continue;
        const AABB bounds = renderer->GetWorldAABB();
        const Vector3f inView = worldToCamera.MultiplyPoint3(bounds.m_Center);
        const float distance = inView.x * inView.x + inView.y * inView.y + inView.z * inView.z;
        for (int32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
        {
            Material* material = renderer->GetMaterial(slot).Resolve();
            if (material == nullptr)
                continue;
            items.push_back({renderer, material, slot, material->GetActualRenderQueue(), distance});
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
        const uint32_t propertiesHash = item.renderer->GetCustomPropertiesHash();
        if (passCount == 1 && item.material == appliedMaterial && appliedChannels != nullptr &&
            propertiesHash == appliedPropertiesHash)
        {
            batcher.Add(item.renderer, item.renderer->GetSubsetIndex(item.slot), appliedChannels,
                        item.renderer->GetWorldMatrix(), item.renderer->GetTransformKind());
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
            batcher.Add(item.renderer, item.renderer->GetSubsetIndex(item.slot), channels,
                        item.renderer->GetWorldMatrix(), item.renderer->GetTransformKind());
        }
        if (passCount != 1)
            appliedMaterial = nullptr;
    }
    batcher.Flush();
}
