// IntermediateRenderer: a renderer without a component behind it that draws one mesh with one material for one
// frame (or one camera's render); its memory comes from block pools and goes back when its list is cleared.
#include "render/IntermediateRenderer.h"

#include <algorithm>
#include <new>

#include "core/BlockPool.h"
#include "core/Log.h"
#include "gfx/GfxDeviceSelection.h"
#include "render/CullingScene.h"
#include "render/ImmediateDrawing.h"
#include "render/Mesh.h"

namespace
{
// Builds short-lived mesh renderers in pool blocks and hands them to a list that owns them from
// then on. Create picks the list, constructs the renderer in a block, runs Initialize and adds the
// result to the list under its layer. The mesh Initialize settles sub-mesh and local box first,
// because the base one computes the world bounds from that box. The pools must exist before Create
// can succeed and must outlive the renderers, whose memory they hold.
constexpr int32_t kIntermediateRendererBubbleBytes = 65536;
// Both mesh variants take blocks of one size.
constexpr uint32_t kMeshIntermediateRendererBlockBytes = static_cast<uint32_t>(
    std::max(sizeof(MeshIntermediateRenderer), sizeof(MeshIntermediateRendererWithDistanceSortingOrder)));
constexpr float kIntermediateScaleTolerance = 1e-5f;

BlockPool* gMeshPool = nullptr;
BlockPool* gMeshDistancePool = nullptr;

// A requested list wins over the scene-wide one. With neither, the result is null and Create gives
// up before taking a block.
IntermediateRendererList* IntermediateTargetList(IntermediateRendererList* requested)
{
    if (requested != nullptr)
        return requested;
    CullingScene* scene = GetCullingScenePtr();
    return scene != nullptr ? &scene->GetIntermediateRenderers() : nullptr;
}

template <class RendererType>
RendererType* IntermediateConstructFromPool(BlockPool* pool)
{
    // A missing pool or a failed allocation ends as null, so no constructor runs without a block.
    if (pool == nullptr)
        return nullptr;
    void* block = pool->AllocateBlock();
    return block != nullptr ? ::new (block) RendererType() : nullptr;
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), assetUserNode(this)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    // Taking the node out here keeps the mesh's user list from pointing into a block that is about
    // to return to the pool.
    assetUserNode.Unlink();
    propertyBlock = nullptr;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> drawnMaterial,
                                      int32_t drawnLayer, bool castShadows, bool receiveShadows)
{
    material = drawnMaterial;
    // The unsigned cast catches negative layers too: -1 turns into 4294967295 and becomes 0.
    // GetLayerMask relies on the range, as it shifts 1 by the layer.
    layer = static_cast<uint32_t>(drawnLayer) > 31 ? 0 : drawnLayer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    worldMatrix = matrix;
    float uniformScale = 1.0f;
    transformKind = ComputeTransformType(matrix, uniformScale, kIntermediateScaleTolerance);
    inverseScale = 1.0f / uniformScale;
    localBounds = localAABB;
    worldBounds = TransformAABB(localAABB, matrix);
    NotifyBecameVisible();
    transformDirty = false;
    boundsDirty = false;
}

CustomPropertyBlock& IntermediateRenderer::EditProperties()
{
    // Render reads the block through this pointer, so a renderer whose properties were never
    // edited sends none to the device.
    propertyBlock = &properties;
    return properties;
}

void MeshIntermediateRenderer::Render(int32_t, const VertexChannelBindings& channels)
{
    if (mesh == nullptr)
        return;
    if (propertyBlock != nullptr && IsGfxDevicePresent())
        GetMainGfxDevice().SetMaterialProperties(propertyBlock->GetView());
    DrawMeshSubMesh(channels, *mesh, subMeshIndex);
}

void MeshIntermediateRenderer::Initialize(const MeshIntermediateRendererDesc& desc)
{
    mesh = desc.mesh;
    subMeshIndex = desc.subMeshIndex;
    AABB local = desc.localBounds;
    if (mesh != nullptr)
    {
        if (!assetUserNode.IsLinked())
            mesh->GetUsers().Add(assetUserNode);
        // With 3 sub-meshes, an index of -1 or 3 falls back to 0.
        if (subMeshIndex < 0 || static_cast<uint32_t>(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
        if (desc.useMeshBounds)
            local = mesh->GetBounds();
    }
    else if (desc.useMeshBounds)
    {
        local = AABB();
    }
    IntermediateRenderer::Initialize(desc.matrix, local, desc.material, desc.layer, desc.castShadows,
                                     desc.receiveShadows);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const MeshIntermediateRendererDesc& desc)
{
    IntermediateRendererList* list = IntermediateTargetList(desc.list);
    if (list == nullptr)
        return nullptr;
    auto* renderer = IntermediateConstructFromPool<MeshIntermediateRenderer>(gMeshPool);
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(desc);
    // Must follow Initialize: until then GetLayer returns 0, and the renderer would be filed under
    // the wrong layer.
    list->Add(renderer, renderer->GetLayer());
    return renderer;
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    if (gMeshPool != nullptr)
        gMeshPool->Deallocate(block);
}

MeshIntermediateRendererWithDistanceSortingOrder* MeshIntermediateRendererWithDistanceSortingOrder::Create(
    const MeshIntermediateRendererDesc& desc, int16_t sortingOrder)
{
    IntermediateRendererList* list = IntermediateTargetList(desc.list);
    if (list == nullptr)
        return nullptr;
    auto* renderer = IntermediateConstructFromPool<MeshIntermediateRendererWithDistanceSortingOrder>(gMeshDistancePool);
    if (renderer == nullptr)
        return nullptr;
    // Set ahead of Add, so the list receives the renderer with its final order.
    renderer->sortingOrder = sortingOrder;
    renderer->Initialize(desc);
    list->Add(renderer, renderer->GetLayer());
    return renderer;
}

// This type has its own pool, so it needs its own operator delete; the inherited one would hand
// the block to gMeshPool.
void MeshIntermediateRendererWithDistanceSortingOrder::operator delete(void* block)
{
    if (gMeshDistancePool != nullptr)
        gMeshDistancePool->Deallocate(block);
}

void CreateIntermediateRendererPools()
{
    if (gMeshPool == nullptr)
        gMeshPool = new BlockPool(true, "MeshIntermediateRenderer", kMeshIntermediateRendererBlockBytes,
                                  kIntermediateRendererBubbleBytes, kMemRenderer);
    if (gMeshDistancePool == nullptr)
        gMeshDistancePool = new BlockPool(true, "MeshIntermediateRendererWithDistanceSortingOrder",
                                          kMeshIntermediateRendererBlockBytes, kIntermediateRendererBubbleBytes,
                                          kMemRenderer);
}

void DestroyIntermediateRendererPools()
{
    delete gMeshPool;
    // With the pointers null, Create returns null and the pools can be made again later.
    gMeshPool = nullptr;
    delete gMeshDistancePool;
    gMeshDistancePool = nullptr;
}

BlockPool* GetMeshIntermediateRendererPool()
{
    return gMeshPool;
}

BlockPool* GetMeshIntermediateRendererWithDistanceSortingOrderPool()
{
    return gMeshDistancePool;
}
