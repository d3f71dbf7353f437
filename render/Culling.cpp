// Culling: a camera's cull of the culling scene into its CullResults.
#include "render/Culling.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "core/ITerrainManager.h"
#include "core/Intersection.h"
#include "core/ModuleInterfaces.h"
#include "object/BuiltinMessages.h"
#include "object/MessageDispatch.h"
#include "render/Camera.h"
#include "render/CullingPlanes.h"
#include "render/LODGroupManager.h"
#include "render/LightProbes.h"
#include "render/OcclusionCulling.h"
#include "render/RenderHelpers.h"
#include "render/RenderLoop.h"
#include "render/Renderer.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "render/ShadowCulling.h"
#include "persistence/QualitySettings.h"

namespace
{
constexpr float kCullingDirectionEpsilon = 1e-5f;
// How many records ahead the record fill asks for a renderer's state.
constexpr uint64_t kRecordPrefetchDistance = 8;

// Filled only while a test records culls.
bool gRecordCameraCulls = false;
// One record per camera, overwritten by its next recorded cull; switching the recording off keeps
// them until ForgetCameraCulls.
std::map<InstanceID, CameraCullRecord> gLastCameraCulls;

// Holds the scene's callback depth raised while scripts and renderers are called.
struct CullingCallbackScope
{
    explicit CullingCallbackScope(CullingScene* inScene) : scene(inScene)
    {
        if (scene != nullptr)
            scene->BeginCallbacks();
    }
    ~CullingCallbackScope()
    {
        if (scene != nullptr)
            scene->EndCallbacks();
    }
    CullingScene* scene;
};

// Borrows the arrays without copying. The count comes from the nodes, so the bounds must be at
// least as many and in the same order.
RendererCullList CullingListOf(const LabeledArray<SceneNode>& nodes, const LabeledArray<AABB>& bounds)
{
    return {bounds.Data(), nodes.Data(), static_cast<size_t>(nodes.Size())};
}

void CullingRecord(InstanceID camera, const CullResults& results)
{
    CameraCullRecord& record = gLastCameraCulls[camera];
    for (int32_t i = 0; i < kCullListCount; ++i)
        record.visible[i].assign(results.visible[i].indices, results.visible[i].indices + results.visible[i].count);
    record.visibleRenderers.clear();
    for (const VisibleNode& node : results.visibleNodes)
        if (Renderer* component = ComponentRendererOf(node.renderer))
            record.visibleRenderers.push_back(component->GetInstanceID());
}
} // namespace

// Drops the old list first. A capacity of zero or less succeeds without storage; a failed
// allocation returns false and leaves an empty list with capacity 0.
bool VisibleIndexList::Allocate(int32_t newCapacity)
{
    Free();
    if (newCapacity <= 0)
        return true;
    // aligned_alloc wants a size that is a multiple of the alignment, so the bytes are rounded up
    // to 16: 5 indices take 20 bytes and get 32.
    const size_t bytes = (static_cast<size_t>(newCapacity) * sizeof(int32_t) + 15u) & ~static_cast<size_t>(15u);
    indices = static_cast<int32_t*>(std::aligned_alloc(16, bytes));
    if (indices == nullptr)
        return false;
    capacity = newCapacity;
    return true;
}

void VisibleIndexList::Free()
{
    std::free(indices);
    indices = nullptr;
    count = 0;
    capacity = 0;
}

CullResults::CullResults()
    : visibleNodes(kMemRenderer), perObjectLightIndices(kMemRenderer), perObjectLightOffsets(kMemRenderer),
      shadowCastingLights(kMemRenderer), lodMasks(kMemRenderer), terrainNodes(kMemRenderer), terrainBounds(kMemRenderer)
{
}

CullResults::~CullResults()
{
    shadowCullData.reset();
    occlusionVisibility.reset();
    for (VisibleIndexList& list : visible)
        list.Free();
}

// Fills the planes, positions and per-layer limits that the node filter and the LOD masks work
// from. The planar layer limits depend on the far plane, so they are computed after it has been
// rebuilt.
void CalculateCameraCullingParameters(Camera& camera, CullingParameters& out)
{
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    ExtractFrustumPlanes(worldToClip, out.planes);
    out.worldToClip = worldToClip;
    out.position = camera.GetPosition();
    const float nearClip = camera.GetNear();
    const float farClip = camera.GetFar();
    if (camera.IsWorldToCameraImplicit())
    {
        // The projection's near and far planes lose precision far from the origin: rebuilt from the transform.
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        // The camera looks along its negative z axis, so forward is the negated third column of
        // the matrix; dividing by its length takes out any scale.
        Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
        const float length = Magnitude(forward);
        forward = length > kCullingDirectionEpsilon ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float along = Dot(forward, out.position);
        // Points inside satisfy dot(normal, point) + distance >= 0. With the camera at z = 10
        // looking along -z, near 0.3 and far 100, along is -10: the near plane gets distance 9.7
        // and touches z = 9.7, the far plane gets 90 and touches z = -90.
        out.planes[4] = Plane(forward, -along - nearClip);
        out.planes[5] = Plane(-forward, along + farClip);
    }
    // Taking the far clip back out leaves a plane through the camera with the far plane's normal;
    // adding a layer's limit moves it out again. In the numbers above, 90 - 100 = -10, and a limit
    // of 25 gives 15, a plane at z = -15.
    const float baseDistance = out.planes[5].distance - farClip;
    out.lodPosition = out.position;
    out.fieldOfView = camera.GetFov();
    out.orthographicSize = camera.GetOrthographicSize();
    out.pixelHeight = static_cast<int32_t>(camera.GetPixelRect().height);
    out.planeCount = 6;
    out.orthographic = camera.GetOrthographic();
    out.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        out.layerCullMode = kLayerCullSpherical;
        for (int32_t i = 0; i < kCullingLayerCount; ++i)
            out.layerCullDistances[i] = distances[i];
    }
    else
    {
        out.layerCullMode = kLayerCullPlanar;
        // A limit of 0 takes the far clip instead, which puts the layer's plane on the far plane.
        for (int32_t i = 0; i < kCullingLayerCount; ++i)
            out.layerCullDistances[i] = baseDistance + (distances[i] != 0.0f ? distances[i] : farClip);
    }
}

// One material without a pre-pass subshader is enough, and a missing shader counts as one. An
// empty slot is judged by the default material; a renderer with no materials answers false.
bool RendererNeedsForwardLights(const BaseRenderer& renderer)
{
    const int32_t count = renderer.GetMaterialCount();
    for (int32_t slot = 0; slot < count; ++slot)
    {
        Material* material = renderer.GetMaterial(slot).Resolve();
        if (material == nullptr)
            material = Material::GetDefaultMaterial();
        const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
        const Shadekiln::IntShader* own = shader != nullptr ? shader->GetIntShader() : nullptr;
        if (own == nullptr || own->renderPathSubShader[kPathSlotPrePass] < 0)
            return true;
    }
    return false;
}

// Sets up the results that CullScene and CullCameraLights then work from. Returns false, with the
// results untouched, when the camera or the scene is gone.
bool PrepareCullingParameters(const CullRequest& request, int32_t renderingPath, CullResults& results)
{
    Camera* camera = FindCamera(request.camera);
    CullingScene* scene = GetCullingScenePtr();
    if (camera == nullptr || scene == nullptr)
        return false;
    results.parameters = CullingParameters{};
    CullingParameters& parameters = results.parameters;

    const void* occlusionData = (request.flags & kCullUseOcclusion) != 0 ? scene->GetOcclusionData() : nullptr;
    const int32_t staticCount = scene->GetStaticCount();
    // The lists point into the scene's own arrays, so they hold as long as nothing makes those
    // arrays move.
    parameters.lists[kCullListStatic] = {scene->GetBounds(), scene->GetNodes(), static_cast<size_t>(staticCount)};
    parameters.lists[kCullListDynamic] = {scene->GetDynamicBounds(), scene->GetDynamicNodes(),
                                          static_cast<size_t>(scene->GetDynamicCount())};
    const IntermediateRendererList& sceneWide = scene->GetIntermediateRenderers();
    parameters.lists[kCullListSceneIntermediate] = CullingListOf(sceneWide.GetNodes(), sceneWide.GetBounds());
    if (const IntermediateRendererList* own = scene->FindCameraIntermediateRenderers(request.camera))
        parameters.lists[kCullListCameraIntermediate] = CullingListOf(own->GetNodes(), own->GetBounds());
    results.terrainNodes.ResizeDown(0);
    results.terrainBounds.ResizeDown(0);
    if (ITerrainManager* terrain = GetTerrainManagerInterface())
        terrain->CollectRenderersForCamera(request.camera, results);
    // The cull reads a bounds entry for every node: with 5 nodes and 3 bounds, the last 2 nodes
    // are dropped.
    if (results.terrainBounds.Size() < results.terrainNodes.Size())
        results.terrainNodes.ResizeDown(results.terrainBounds.Size());
    parameters.lists[kCullListTerrain] = CullingListOf(results.terrainNodes, results.terrainBounds);

    // Each list gets room for all its nodes, as in the worst case all are visible. When the memory
    // is missing, the count is set to 0 and the list culls nothing, so no index is written through
    // a null pointer.
    for (int32_t i = 0; i < kCullListCount; ++i)
        if (!results.visible[i].Allocate(static_cast<int32_t>(parameters.lists[i].count)))
            parameters.lists[i].count = 0;

    results.occlusionVisibility.reset();
    if (occlusionData != nullptr)
        results.occlusionVisibility = std::make_unique<OcclusionVisibilityResult>();

    CalculateCameraCullingParameters(*camera, parameters);
    parameters.useOcclusionCulling = occlusionData != nullptr;
    parameters.occlusionUsable = parameters.useOcclusionCulling;
    parameters.occlusionUsableForLights = parameters.useOcclusionCulling;
    parameters.occlusionData = occlusionData;
    parameters.occlusionQuery = occlusionData != nullptr ? scene->GetOcclusionQuery() : nullptr;
    parameters.results = &results;
    parameters.gateStateOverride = request.gateStateOverride;
    parameters.occlusionQueryFlags = request.occlusionQueryFlags;
    parameters.cullLights = (request.flags & kCullLightsAndShadows) != 0;
    results.excludeLightmapped = false;

    if (renderingPath != kCameraRenderingPathDeferredLighting)
        parameters.perObjectLightsNeeded = true;
    else
    {
        // A renderer with a material whose shader has no pre-pass subshader is drawn by the forward loop after
        // the pre-pass, and needs its own lights.
        bool any = false;
        // No early exit: each renderer's forward-only mark has to be brought up to date, because
        // CullCameraLights reads it per node.
        for (const RendererCullList& list : parameters.lists)
            for (size_t j = 0; j < list.count; ++j)
                if (BaseRenderer* renderer = list.nodes[j].renderer)
                {
                    renderer->SetForwardOnly(RendererNeedsForwardLights(*renderer));
                    any |= renderer->NeedsForwardOnly();
                }
        parameters.perObjectLightsNeeded = any;
    }
    parameters.renderingPath = renderingPath;

    results.lodMasks.ResizeDown(0);
    // The masks come this late because ComputeLODMasks is handed the parameters, whose camera
    // values must be in place. Without a manager or groups the mask count is 0, and the filter
    // drops nodes that carry a LOD mask.
    if (const LODGroupManager* manager = GetLODGroupManagerPtr())
    {
        const int32_t groupCount = manager->GetEntryCount();
        if (groupCount > 0 && results.lodMasks.AppendSlots(static_cast<uint64_t>(groupCount)) != nullptr)
            manager->ComputeLODMasks(parameters, results.lodMasks.Data());
    }
    // Taken after the slots were appended, as growing the array can move its storage.
    parameters.lodMasks = results.lodMasks.Data();
    parameters.lodMaskCount = static_cast<int32_t>(results.lodMasks.Size());

    results.replacementShader = request.replacementShader;
    results.replacementTagID = request.replacementTagID;
    results.replacementTagSet = request.replacementTagSet;
    return true;
}

namespace
{
// IsNodeVisible's test, in line in the filter's loop over every node the planes kept.
[[gnu::always_inline]] inline bool NodePassesFilters(const SceneNode& node, const AABB& bounds,
                                                     const CullingParameters& parameters)
{
    // Kept to 0..31 so that the shift and the array index below stay in range; layer 33 would
    // count as 1.
    const uint32_t layer = static_cast<uint32_t>(node.layer) & 31u;
    if ((parameters.cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.removalPending)
        return false;
    if (node.lodMask != 0)
    {
        // A group index the masks do not cover (a group added since) counts as not selected.
        const int32_t group = node.lodGroupIndex;
        if (group < 0 || group >= parameters.lodMaskCount || (parameters.lodMasks[group] & node.lodMask) == 0)
            return false;
    }
    const float distance = parameters.layerCullDistances[layer];
    switch (parameters.layerCullMode)
    {
    case kLayerCullSpherical:
    {
        if (distance == 0.0f)
            return true;
        const Vector3f offset = bounds.m_Center - parameters.position;
        // Compares squares to spare the root, and measures to the centre of the box, whatever its
        // size: with a limit of 50, a centre 30 and 40 away on two axes gives 2500 <= 2500 and is
        // kept.
        return Dot(offset, offset) <= distance * distance;
    }
    case kLayerCullPlanar:
    {
        // The plane is the far plane's normal with the layer's entry, which
        // CalculateCameraCullingParameters has already turned from a limit into a plane distance.
        return BoxReachesPlane(bounds, Plane(parameters.planes[5].normal, distance));
    }
    default:
        return true;
    }
}
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    return NodePassesFilters(node, bounds, parameters);
}

int32_t FilterVisibleNodes(int32_t* indices, int32_t count, const SceneNode* nodes, const AABB* bounds,
                           const CullingParameters& parameters)
{
    // Packs the kept indices to the front in their order. The write position never passes the read
    // position, so no unread index is lost: 2, 5, 7 with 5 rejected becomes 2, 7 and returns 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t index = indices[i];
        if (NodePassesFilters(nodes[index], bounds[index], parameters))
            indices[kept++] = index;
    }
    return kept;
}

// Works in stages: visible indices per list, one record per visible node, the visibility and
// script callbacks, then the rest of each record from the renderers that survived. Needs results
// set up by PrepareCullingParameters, whose index lists it writes into.
void CullScene(CullingParameters& parameters, CullResults& results)
{
    CullingScene* scene = GetCullingScenePtr();
    if (parameters.useOcclusionCulling && !CullSceneWithOcclusion(parameters, results))
    {
        // The camera stands where the baked cells do not reach: this camera culls by frustum alone.
        parameters.useOcclusionCulling = false;
        parameters.occlusionUsable = false;
    }
    if (!parameters.useOcclusionCulling)
        for (int32_t i = 0; i < kCullListCount; ++i)
        {
            const RendererCullList& list = parameters.lists[i];
            VisibleIndexList& visible = results.visible[i];
            visible.count = CullBoundsByPlanes(list.bounds, list.count, parameters.planes, parameters.planeCount,
                                               visible.indices);
            visible.count = FilterVisibleNodes(visible.indices, visible.count, list.nodes, list.bounds, parameters);
        }

    // Each component renderer is known by instance ID: callbacks may destroy any of them.
    std::vector<InstanceID> willRender;
    results.visibleNodes.ResizeDown(0);
    uint64_t visibleTotal = 0;
    for (const VisibleIndexList& visible : results.visible)
        visibleTotal += static_cast<uint64_t>(visible.count);
    results.visibleNodes.Reserve(visibleTotal);
    for (int32_t i = 0; i < kCullListCount; ++i)
    {
        const RendererCullList& list = parameters.lists[i];
        const VisibleIndexList& visible = results.visible[i];
        // The scene's own nodes carry their component's ID; other lists come from elsewhere and are asked.
        const bool sceneList = i == kCullListStatic || i == kCullListDynamic;
        for (int32_t v = 0; v < visible.count; ++v)
        {
            const SceneNode& node = list.nodes[visible.indices[v]];
            // A null slot means no memory: the rest of this list is left out of the records.
            VisibleNode* out = results.visibleNodes.AppendSlot();
            if (out == nullptr)
                break;
            // The rest of the record is written once, after the call outs, from the renderer's own state.
            out->renderer = node.renderer;
            InstanceID componentID = node.componentID;
            if (!sceneList)
            {
                Renderer* component = ComponentRendererOf(node.renderer);
                componentID = component != nullptr ? component->GetInstanceID() : 0;
            }
            // 0 for a renderer that is not a component; it gets no message, and
            // DropDestroyedCullObjects leaves its record alone.
            out->rendererID = componentID;
            if (componentID != 0 && node.wantsWillRenderObject)
                willRender.push_back(componentID);
        }
    }

    // Every record's renderer was read from the scene just now, so each is registered at this count.
    results.liveAtUnregisterCount = GetObjectUnregisterCount();

    bool calledOut = !willRender.empty();
    if (scene != nullptr)
    {
        const VisibleIndexList& visibleStatic = results.visible[kCullListStatic];
        const VisibleIndexList& visibleDynamic = results.visible[kCullListDynamic];
        // The |= evaluates its right side even when calledOut is already true, which matters here:
        // the scene must have its visibility update on each cull.
        calledOut |= scene->UpdateVisibility(visibleStatic.indices, visibleStatic.count, visibleDynamic.indices,
                                             visibleDynamic.count);
    }
    {
        CullingCallbackScope callbacks(scene);
        for (InstanceID id : willRender)
        {
            // Looked up again for each message, as an earlier callback may have destroyed this
            // renderer.
            Object* object = FindLoadedObject(id);
            if (object == nullptr)
                continue;
            MessageData data;
            static_cast<Renderer*>(object)->DispatchMessageToGameObject(kOnWillRenderObjectMessage, data);
        }
    }

    // A renderer destroyed by "OnBecameVisible" or "OnWillRenderObject" leaves an empty record the render loops
    // skip; without a call out nothing can have been destroyed.
    if (calledOut)
        DropDestroyedCullObjects(results);
    // This pass runs after the callbacks because they can move renderers; transforms copied
    // earlier would be stale.
    const uint64_t nodeCount = results.visibleNodes.Size();
    for (uint64_t i = 0; i < nodeCount; ++i)
    {
        // The records lie in a row, their renderers apart: the state of the renderer a few records on is asked
        // for ahead.
        if (i + kRecordPrefetchDistance < nodeCount)
            if (const BaseRenderer* ahead = results.visibleNodes[i + kRecordPrefetchDistance].renderer)
                ahead->PrefetchTransformInfo();
        VisibleNode& node = results.visibleNodes[i];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
        {
            const InstanceID rendererID = node.rendererID;
            node = VisibleNode{};
            node.rendererID = rendererID;
            continue;
        }
        // The box returned is not used: the call brings the renderer's cached state up to date
        // before the matrix and the cached bounds are copied below.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
        {
            AABB refreshed;
            renderer->GetWorldAABB(refreshed);
        }
        // Field by field: a whole-record reset first would cost a string store per node.
        node.worldMatrix = renderer->GetWorldMatrix();
        node.worldAABB = renderer->GetCachedWorldAABB();
        node.localAABB = renderer->GetLocalAABB();
        node.inverseScale = renderer->GetInverseScale();
        node.transformType = renderer->GetTransformKind();
        node.lodFade = 0.0f;
    }
    results.culled = true;
}

// Runs after CullScene, since it reads the visible node records, and builds two arrays of
// per-object lights: light indices in a row, and the offset at which each node's indices begin.
void CullCameraLights(Camera& camera, CullResults& results)
{
    CullingParameters& parameters = results.parameters;
    const QualitySettings* quality = FindQualitySettings();
    const float shadowDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
    const int32_t shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    results.shadowCullData = std::make_unique<ShadowCullData>();
    SetupShadowCullData(camera, parameters.position, shadowDistance, shadowProjection, *results.shadowCullData);
    // Points into the same results, so the shadow data must not outlive them.
    results.shadowCullData->cullingParameters = &parameters;
    results.shadowCullData->replacementShader = results.replacementShader;
    results.shadowCullData->replacementTagID = results.replacementTagID;
    results.shadowCullData->replacementTagSet = results.replacementTagSet;
    std::vector<LightCullSource> sources;
    GatherLightCullSources(sources);
    CullLights(parameters, *results.shadowCullData, sources, results.lights);

    results.perObjectLightIndices.ResizeDown(0);
    results.perObjectLightOffsets.ResizeDown(0);
    // Both arrays stay empty then, without even the closing offset.
    if (!parameters.perObjectLightsNeeded)
        return;
    // One more offset than nodes, so node i owns the indices from offsets[i] up to offsets[i + 1].
    // Three nodes with 2, 0 and 3 lights give 0, 2, 2, 5.
    results.perObjectLightOffsets.Reserve(results.visibleNodes.Size() + 1);
    const bool dualLightmaps = IsDualLightmapsMode();
    // Without a visible light no node collects any: every node's list stays empty.
    const bool anyLight = !results.lights.lights.Empty();
    for (uint64_t i = 0; i < results.visibleNodes.Size(); ++i)
    {
        // Written before the skips below, so that a node without lights still has its offset and
        // later nodes keep theirs in step.
        results.perObjectLightOffsets.PushBack(static_cast<int32_t>(results.perObjectLightIndices.Size()));
        const VisibleNode& node = results.visibleNodes[i];
        if (node.renderer == nullptr || !anyLight)
            continue;
        // The pre-pass lights its own objects from the light buffer: only the forward loop's need lists.
        if (parameters.renderingPath == kCameraRenderingPathDeferredLighting && !node.renderer->NeedsForwardOnly())
            continue;
        NodeLightQuery query;
        query.worldAABB = &node.worldAABB;
        query.localAABB = &node.localAABB;
        query.worldMatrix = &node.worldMatrix;
        query.rendererKind = node.renderer->GetRendererKind();
        query.layerBit = 1u << (static_cast<uint32_t>(node.renderer->GetLayer()) & 31u);
        // Auto lights are already baked into the lightmaps, and into the probes outside dual mode.
        query.excludeAutoLights =
            node.renderer->IsLightmapped() ||
            (parameters.renderingPath != kCameraRenderingPathVertexLit && !dualLightmaps &&
             FindLightProbeRenderer(node.rendererID) != nullptr);
        query.dualLightmaps = dualLightmaps;
        query.inverseScale = node.inverseScale;
        CollectNodeLights(results.lights, query, results.perObjectLightIndices);
    }
    // Closes the last node's range; with no visible nodes it is the single entry, 0.
    results.perObjectLightOffsets.PushBack(static_cast<int32_t>(results.perObjectLightIndices.Size()));
}

// Runs the whole cull of a camera in order: bounds, parameters, scene, lights and, when asked for,
// the record. Without a scene or prepared parameters it returns early with nothing culled.
void CullCameraForRender(Camera& camera, CullResults& results)
{
    CullingScene* scene = GetCullingScenePtr();
    if (scene == nullptr)
        return;
    // Comes before the parameters are prepared, since the planes are tested against the bounds the
    // scene holds.
    scene->UpdateDirtyBounds();
    const InstanceID cameraID = camera.GetInstanceID();
    CullRequest request;
    request.camera = cameraID;
    request.flags = camera.GetOcclusionCulling() ? (kCullUseOcclusion | kCullLightsAndShadows) : kCullLightsAndShadows;
    if (!PrepareCullingParameters(request, camera.GetRenderingPath(), results))
        return;
    // The camera may be gone once the callbacks of the cull have run.
    CullScene(results.parameters, results);
    Camera* culled = FindCamera(cameraID);
    if (culled != nullptr && results.parameters.cullLights)
        CullCameraLights(*culled, results);
    if (gRecordCameraCulls)
        CullingRecord(cameraID, results);
}

// Takes an ID so that the list of a camera destroyed during its render can still be cleared. Call
// it once the render is done: the cull's lists point into the nodes cleared here.
void FinishCameraRender(InstanceID camera)
{
    if (CullingScene* scene = GetCullingScenePtr())
        scene->ClearCameraIntermediateRenderers(camera);
}

void FinishCameraRender(Camera& camera)
{
    FinishCameraRender(camera.GetInstanceID());
}

// Empties records instead of erasing them, because the light offsets go by a node's position. The
// count stamped at the end makes the next call return at once until another object is
// unregistered.
void DropDestroyedCullObjects(CullResults& results)
{
    // Renderers and lights taken in since the count was stamped were registered when taken: with no object
    // unregistered since, every one still is, and the look-ups by instance ID would all find them.
    const uint64_t unregisterCount = GetObjectUnregisterCount();
    if (results.liveAtUnregisterCount == unregisterCount)
        return;
    // A record with ID 0 has no component to look up, so its pointer is left as it is.
    for (VisibleNode& node : results.visibleNodes)
        if (node.rendererID != 0 && node.renderer != nullptr && FindLoadedObject(node.rendererID) == nullptr)
            node.renderer = nullptr;
    for (VisibleLight& light : results.lights.lights)
        if (!light.destroyed && light.light != nullptr && FindLoadedObject(light.source.instanceID) == nullptr)
        {
            light.destroyed = true;
            light.light = nullptr;
        }
    results.liveAtUnregisterCount = unregisterCount;
}

void SetCameraCullRecording(bool enabled)
{
    gRecordCameraCulls = enabled;
}

// The pointer stays valid while other cameras are recorded, as map entries do not move, but the
// contents change with this camera's next recorded cull and ForgetCameraCulls ends it.
const CameraCullRecord* GetLastCameraCull(InstanceID camera)
{
    auto found = gLastCameraCulls.find(camera);
    return found != gLastCameraCulls.end() ? &found->second : nullptr;
}

void ForgetCameraCulls()
{
    gLastCameraCulls.clear();
}
