// CullingScene: every registered renderer as a node with its world bounds, the dirty-bounds list, the
// visibility bytes behind the became-visible and became-invisible calls, and the scene-wide intermediate renderers.
#include "render/CullingScene.h"

#include <algorithm>

#include "core/Log.h"
#include "kits/occlusion/OcclusionKit.h"
#include "object/ClassRegistry.h"
#include "render/BaseRenderer.h"
#include "render/OcclusionPortal.h"
#include "render/Renderer.h"
#include "render/SceneSettings.h"

namespace
{
// Keeps three parallel arrays (nodes, bounds, visibility bytes) that share one index, the scene
// handle. Slots below staticCount follow the object order of the occlusion data, and dynamic nodes
// come after them. A renderer enters at the end, has its box refreshed through the dirty list, is
// marked by UpdateVisibility when culling finds it, and has that mark aged by EndFrameVisibility.
// While renderer callbacks run, callbackDepth is above zero: additions are refused and removals
// queue up, so indices held by a running walk stay valid. Removals and occlusion rebuilds move
// nodes and tell component renderers their new handles.
CullingScene* gCullingScene = nullptr;

// Renderers of the scene are components; the scene tells them their node moved.
void CullingSceneTellNewHandle(BaseRenderer* renderer, SceneHandle handle)
{
    if (Renderer* component = ComponentRendererOf(renderer))
        component->SetSceneHandle(handle);
}

// Strictly ascending, so a repeated index fails the test too: {1, 4, 4} returns false. An empty or
// one-entry list passes.
bool Ascending(const int32_t* indices, int32_t count)
{
    for (int32_t i = 1; i < count; ++i)
        if (indices[i] <= indices[i - 1])
            return false;
    return true;
}

// Holds the scene's callback depth raised for one walk over renderers.
struct CullingSceneCallbackScope
{
    explicit CullingSceneCallbackScope(CullingScene& inScene) : scene(inScene) { scene.BeginCallbacks(); }
    // The depth falls when the enclosing block ends. EndFrameVisibility relies on this: its
    // removals come after the block, because ProcessPendingRemovals does nothing while the depth
    // is above zero.
    ~CullingSceneCallbackScope() { scene.EndCallbacks(); }
    CullingScene& scene;
};
} // namespace

IntermediateRendererList::IntermediateRendererList() : nodes(kMemRenderer), bounds(kMemRenderer)
{
}

IntermediateRendererList::~IntermediateRendererList()
{
    Truncate(0);
}

// Ownership passes to the list at the call, even on failure: if either array cannot grow, the
// renderer is destroyed here and the caller must not use it again.
void IntermediateRendererList::Add(BaseRenderer* renderer, int32_t layer)
{
    SceneNode* node = nodes.AppendSlot();
    if (node == nullptr)
    {
        delete renderer;
        return;
    }
    *node = SceneNode{};
    node->renderer = renderer;
    node->layer = layer;
    node->lodGroupIndex = -1;
    AABB* box = bounds.AppendSlot();
    if (box == nullptr)
    {
        // The node went in but its box did not; the node is taken back so both arrays keep the
        // same length.
        nodes.ResizeDown(nodes.Size() - 1);
        delete renderer;
        return;
    }
    renderer->GetWorldAABB(*box);
}

// The renderers go first, while their nodes are still readable; then both arrays are cut to the
// same length.
void IntermediateRendererList::Truncate(uint64_t count)
{
    for (uint64_t i = count; i < nodes.Size(); ++i)
        delete nodes[i].renderer;
    nodes.ResizeDown(count);
    bounds.ResizeDown(count);
}

CullingScene::CullingScene()
    : pendingRemovals(kMemRenderer), nodes(kMemRenderer), bounds(kMemRenderer), visibility(kMemRenderer),
      dirtyBounds(kMemRenderer)
{
}

CullingScene::~CullingScene()
{
    // Takes the gate numbers back from portals that outlive the scene. Renderers in nodes are not
    // owned and are left alone, while the intermediate lists destroy theirs as members.
    DropOcclusionState();
}

SceneHandle CullingScene::AddRenderer(BaseRenderer& renderer)
{
    // Growing the arrays could move them under a walk that is calling renderers, so the caller has
    // to register again later.
    if (callbackDepth > 0)
        return kInvalidSceneHandle;
    AABB worldBounds;
    renderer.GetWorldAABB(worldBounds);
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    if (const Renderer* component = ComponentRendererOf(&renderer))
        node.componentID = component->GetInstanceID();
    if (!nodes.PushBack(node))
        return kInvalidSceneHandle;
    if (!bounds.PushBack(worldBounds) || !visibility.PushBack(0))
    {
        // Either of the two later pushes may have failed. Cutting nodes by one and bounds to match
        // returns all three arrays to their old length; visibility was the last to be pushed and
        // needs no cut.
        nodes.ResizeDown(nodes.Size() - 1);
        bounds.ResizeDown(nodes.Size());
        return kInvalidSceneHandle;
    }
    // The new node is the last one, so it belongs to the dynamic part until a rebuild places it
    // among the static nodes.
    return static_cast<SceneHandle>(nodes.Size() - 1);
}

BaseRenderer* CullingScene::RemoveNode(SceneHandle handle)
{
    if (handle < 0 || handle >= GetNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = nodes[handle].renderer;
    if (callbackDepth > 0)
    {
        // The flag keeps a node from being queued twice. It also stops further notifications and
        // bounds updates at once, since the renderer may be destroyed before the removal is
        // carried out.
        if (!nodes[handle].removalPending)
        {
            nodes[handle].removalPending = true;
            pendingRemovals.PushBack(handle);
        }
        return renderer;
    }
    RemoveNodeNow(handle);
    return renderer;
}

// Carries out a removal at once, so no walk over the nodes may be running. A dynamic removal costs
// one move, whatever the node count, but changes the handle of the last node.
void CullingScene::RemoveNodeNow(SceneHandle handle)
{
    if (handle < staticCount)
    {
        // Static positions are the occlusion data's object indices: the slot stays, empty.
        const int32_t keptStaticIndex = nodes[handle].staticIndex;
        // Resetting the node also clears its dirty and pending flags, so entries for this index
        // still on either list are skipped later. The box in bounds is left as it was.
        nodes[handle] = SceneNode{};
        nodes[handle].staticIndex = keptStaticIndex;
        visibility[handle] = 0;
        return;
    }
    const SceneHandle last = GetNodeCount() - 1;
    if (handle != last)
    {
        nodes[handle] = nodes[last];
        bounds[handle] = bounds[last];
        visibility[handle] = visibility[last];
        if (nodes[handle].removalPending)
        {
            // Its renderer already let go of the node (and may be gone): only the waiting removal follows it.
            for (int32_t& pending : pendingRemovals)
                if (pending == last)
                    pending = handle;
        }
        else
        {
            // The list still holds the old index, so the new one is queued as well. With ten
            // nodes, removing 3 moves node 9 into slot 3 and queues 3; the old entry 9 is then
            // skipped as out of range, or because a newer node there is not flagged.
            if (nodes[handle].boundsDirty)
                dirtyBounds.PushBack(handle);
            CullingSceneTellNewHandle(nodes[handle].renderer, handle);
        }
    }
    nodes.ResizeDown(last);
    bounds.ResizeDown(last);
    visibility.ResizeDown(last);
}

void CullingScene::MarkBoundsDirty(SceneHandle handle)
{
    SceneNode& node = nodes[handle];
    if (node.boundsDirty)
        return;
    // The flag, not the list, decides whether a box is recomputed. List entries may be stale or
    // repeated, and UpdateDirtyBounds sorts them out by the flag.
    node.boundsDirty = true;
    dirtyBounds.PushBack(handle);
}

void CullingScene::SetLayer(SceneHandle handle, int32_t layer)
{
    nodes[handle].layer = layer;
}

void CullingScene::SetWantsWillRenderObject(SceneHandle handle, bool wants)
{
    nodes[handle].wantsWillRenderObject = wants;
}

void CullingScene::SetLOD(SceneHandle handle, int32_t lodGroupIndex, int32_t lodMask)
{
    nodes[handle].lodGroupIndex = lodGroupIndex;
    nodes[handle].lodMask = lodMask;
}

void CullingScene::UpdateNode(SceneHandle handle, const AABB& worldBounds, bool wantsWillRenderObject, int32_t layer,
                              int32_t lodGroupIndex, int32_t lodMask)
{
    SceneNode& node = nodes[handle];
    bounds[handle] = worldBounds;
    // The caller has just supplied the current box. An entry already on the dirty list stays there
    // and is skipped because the flag is off.
    node.boundsDirty = false;
    node.wantsWillRenderObject = wantsWillRenderObject;
    node.layer = layer;
    node.lodGroupIndex = lodGroupIndex;
    node.lodMask = lodMask;
}

void CullingScene::UpdateDirtyBounds()
{
    for (int32_t index : dirtyBounds)
    {
        // Covers entries whose node was removed, moved or updated directly since it was queued. A
        // node awaiting removal is skipped because its renderer may no longer exist.
        if (index >= GetNodeCount() || !nodes[index].boundsDirty || nodes[index].removalPending)
            continue;
        nodes[index].boundsDirty = false;
        if (nodes[index].renderer != nullptr)
            nodes[index].renderer->GetWorldAABB(bounds[index]);
    }
    dirtyBounds.ResizeDown(0);
}

void CullingScene::ProcessPendingRemovals()
{
    if (callbackDepth > 0 || pendingRemovals.Empty())
        return;
    // Highest index first, so the node that fills a hole from the end is never one that is still
    // waiting. With ten dynamic nodes and 2 and 7 waiting, node 9 fills 7, then node 8 fills 2.
    std::sort(pendingRemovals.begin(), pendingRemovals.end());
    for (uint64_t i = pendingRemovals.Size(); i-- > 0;)
    {
        const int32_t index = pendingRemovals[i];
        if (index < GetNodeCount() && nodes[index].removalPending)
            RemoveNodeNow(index);
    }
    pendingRemovals.ResizeDown(0);
}

// Can run several times in a frame, once per cull, as the marks add up. It leaves queued removals
// waiting even after its callbacks return, so the caller's index lists still match the nodes.
bool CullingScene::UpdateVisibility(const int32_t* staticIndices, int32_t staticVisibleCount,
                                    const int32_t* dynamicIndices, int32_t dynamicVisibleCount)
{
    for (int32_t i = 0; i < staticVisibleCount; ++i)
        visibility[staticIndices[i]] |= kSceneVisibleThisFrame;
    for (int32_t i = 0; i < dynamicVisibleCount; ++i)
        visibility[staticCount + dynamicIndices[i]] |= kSceneVisibleThisFrame;
    // Renderers may disable or destroy renderers in their callbacks: removals wait, so indices stay put.
    // Only a node marked by this call can be told now: one marked earlier in the frame was told then, or was
    // empty or leaving. When both lists ascend (a cull's always do) walking them keeps the order of a walk over
    // every node.
    bool told = false;
    {
        CullingSceneCallbackScope callbacks(*this);
        const auto tell = [&](int32_t i) {
            // Equality with the single bit picks out first sightings. A node also seen last frame
            // has 1 + 2 = 3, and one already told this frame has 1 + 4 = 5; both are passed over.
            if (visibility[i] != kSceneVisibleThisFrame || nodes[i].renderer == nullptr || nodes[i].removalPending)
                return;
            // Set before the call, so a repeated index or a nested update does not tell the
            // renderer twice.
            visibility[i] |= kSceneBecameVisibleSent;
            told = true;
            nodes[i].renderer->NotifyBecameVisible();
        };
        if (Ascending(staticIndices, staticVisibleCount) && Ascending(dynamicIndices, dynamicVisibleCount))
        {
            for (int32_t i = 0; i < staticVisibleCount; ++i)
                tell(staticIndices[i]);
            for (int32_t i = 0; i < dynamicVisibleCount; ++i)
                tell(staticCount + dynamicIndices[i]);
        }
        else
        {
            // Unordered or repeated indices fall back to walking all nodes, which still calls
            // renderers in ascending node order.
            for (int32_t i = 0; i < GetNodeCount(); ++i)
                tell(i);
        }
    }
    return told;
}

void CullingScene::EndFrameVisibility()
{
    {
        CullingSceneCallbackScope callbacks(*this);
        for (int32_t i = 0; i < GetNodeCount(); ++i)
        {
            const uint8_t bits = visibility[i];
            // This frame's bit moves up to last frame's place and the other bits drop out: 5
            // becomes 2, 3 becomes 2, and 2 becomes 0. The byte is written before the callback,
            // which therefore sees the new state.
            visibility[i] = static_cast<uint8_t>((bits & kSceneVisibleThisFrame) << 1);
            // Exactly 2 means seen last frame, not seen since. A node that stays out of view has 0
            // next time, so it is told once.
            if (bits == kSceneVisibleLastFrame && nodes[i].renderer != nullptr && !nodes[i].removalPending)
                nodes[i].renderer->NotifyBecameInvisible();
        }
    }
    ProcessPendingRemovals();
}

IntermediateRendererList* CullingScene::GetCameraIntermediateRenderers(InstanceID camera)
{
    for (auto& entry : cameraIntermediateRenderers)
        if (entry.first == camera)
            return entry.second.get();
    // Each list is held by pointer, so its address survives the vector growing as more cameras are
    // added.
    cameraIntermediateRenderers.emplace_back(camera, std::make_unique<IntermediateRendererList>());
    return cameraIntermediateRenderers.back().second.get();
}

const IntermediateRendererList* CullingScene::FindCameraIntermediateRenderers(InstanceID camera) const
{
    for (const auto& entry : cameraIntermediateRenderers)
        if (entry.first == camera)
            return entry.second.get();
    return nullptr;
}

void CullingScene::ClearCameraIntermediateRenderers(InstanceID camera)
{
    for (auto entry = cameraIntermediateRenderers.begin(); entry != cameraIntermediateRenderers.end(); ++entry)
        if (entry->first == camera)
        {
            // Erasing the entry destroys the list and the renderers in it; pointers obtained
            // earlier for this camera are no longer valid.
            cameraIntermediateRenderers.erase(entry);
            return;
        }
}

void CullingScene::DropOcclusionState()
{
    // The query is destroyed before the block it was built in is released, and the gate vector
    // goes before the words it points into.
    tavix::occlusion::DestroyQuery(occlusionQuery);
    occlusionQuery = nullptr;
    occlusionQueryBlock.reset();
    gateStateVector.reset();
    gateStates.clear();
    occlusionData = nullptr;
    // Gate numbers belong to the data they were assigned from.
    for (InstanceID id : gatedPortals)
        if (Object* object = FindLoadedObject(id); object != nullptr && object->GetClassID() == ClassIDs::OcclusionPortal)
            static_cast<OcclusionPortal*>(object)->SetPortalIndex(-1);
    gatedPortals.clear();
}

void CullingScene::MarkOcclusionDirty()
{
    // The query goes at once, but the static order and staticCount stay until the rebuild, so
    // handles do not change here.
    rebuildNeeded = true;
    DropOcclusionState();
}

void CullingScene::RebuildIfNeeded()
{
    // A rebuild moves nodes, so during callbacks it is put off; the flag stays set for a later
    // call.
    if (rebuildNeeded && callbackDepth == 0)
        RebuildOcclusionData();
}

void CullingScene::SetGateState(int32_t gate, bool open)
{
    // Without a query the change is dropped silently. The rebuild reads each portal's open state
    // afresh, so nothing is lost.
    if (occlusionQuery == nullptr)
        return;
    if (gate < 0 || gate >= tavix::occlusion::GetGateCount(occlusionData))
    {
        ErrorString("Invalid portal index");
        return;
    }
    if (gateStateVector != nullptr)
        gateStateVector->SetBit(gate, open);
}

// Neither the dirty list nor the removal list is rewritten, so both must be empty, as
// RebuildOcclusionData ensures before it swaps.
void CullingScene::SwapNodes(int32_t a, int32_t b)
{
    std::swap(nodes[a], nodes[b]);
    std::swap(bounds[a], bounds[b]);
    std::swap(visibility[a], visibility[b]);
    CullingSceneTellNewHandle(nodes[a].renderer, a);
    CullingSceneTellNewHandle(nodes[b].renderer, b);
}

void CullingScene::RebuildOcclusionData()
{
    namespace to = tavix::occlusion;
    rebuildNeeded = false;
    // Removals and bounds are settled while the old static order still holds. Setting staticCount
    // to 0 afterwards makes every node dynamic, so the empty slots can really be taken out below.
    ProcessPendingRemovals();
    UpdateDirtyBounds();
    DropOcclusionState();
    staticCount = 0;
    for (SceneNode& node : nodes)
        node.staticIndex = -1;
    // Placeholders and emptied static slots go; the last node fills each hole.
    for (int32_t i = GetNodeCount() - 1; i >= 0; --i)
        if (nodes[i].renderer == nullptr)
            RemoveNodeNow(i);

    const SceneSettings* settings = GetSceneSettingsPtr();
    const to::OcclusionData* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;
    const int32_t objectCount = to::GetObjectCount(data);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        const int32_t userID = to::GetObjectUserID(data, i);
        SceneHandle handle = kInvalidSceneHandle;
        // The sign is tested before the cast; otherwise -1 would turn into a huge unsigned index.
        if (userID >= 0 && static_cast<uint32_t>(userID) < settings->GetObjectCount())
        {
            Object* object = FindLoadedObject(settings->GetObjectRendererID(static_cast<uint32_t>(userID)));
            if (object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Renderer))
            {
                const SceneHandle own = static_cast<Renderer*>(object)->GetSceneHandle();
                // A renderer named by two objects keeps the first; the second gets a placeholder.
                if (own >= 0 && own < GetNodeCount() && nodes[own].renderer == static_cast<Renderer*>(object) &&
                    nodes[own].staticIndex == -1)
                    handle = own;
            }
        }
        if (handle == kInvalidSceneHandle)
        {
            // Every object keeps its position, so an object whose renderer is gone (or was never listed) holds a
            // slot that is never visible.
            SceneNode placeholder;
            if (!nodes.PushBack(placeholder) || !bounds.PushBack(AABB()) || !visibility.PushBack(0))
            {
                // Whichever push failed, the shortest array gives the length all three share.
                // staticCount is still 0, so every node remains dynamic and no query is made.
                nodes.ResizeDown(static_cast<uint64_t>(std::min(bounds.Size(), visibility.Size())));
                bounds.ResizeDown(nodes.Size());
                visibility.ResizeDown(nodes.Size());
                return;
            }
            handle = GetNodeCount() - 1;
        }
        nodes[handle].staticIndex = i;
    }
    for (int32_t position = 0; position < GetNodeCount(); ++position)
        while (nodes[position].staticIndex >= 0 && nodes[position].staticIndex != position)
            SwapNodes(position, nodes[position].staticIndex);
    staticCount = objectCount;

    // Rounds up to whole aligned units: with 16-byte units, 100 bytes give 100 / 16 + 1 = 7 units,
    // or 112 bytes. An exact multiple gets one spare unit.
    occlusionQueryBlock.reset(new std::max_align_t[to::GetQuerySize(data) / sizeof(std::max_align_t) + 1]);
    occlusionQuery = to::CreateQuery(occlusionQueryBlock.get(), data);
    if (occlusionQuery == nullptr)
    {
        // Without a query the static order stays in place, but occlusionData remains null, so the
        // getters report no occlusion data in use.
        occlusionQueryBlock.reset();
        return;
    }
    occlusionData = data;
    const int32_t gateCount = to::GetGateCount(data);
    if (gateCount == 0 || settings->GetPortalCount() == 0)
        return;
    gateStates.assign(to::GetGateStateSize(data) / sizeof(uint32_t), 0u);
    gateStateVector = std::make_unique<to::GateStateVector>(gateStates.data(), gateCount);
    to::SetGateStates(occlusionQuery, gateStateVector.get());
    for (int32_t gate = 0; gate < gateCount; ++gate)
    {
        // Gate user IDs continue after the renderer entries: with 10 of those, gate ID 12 names
        // portal 2. The 64-bit subtraction lets a smaller ID come out negative and be skipped
        // instead of wrapping.
        const int64_t portalIndex = int64_t(to::GetGateUserID(data, gate)) - int64_t(settings->GetObjectCount());
        if (portalIndex < 0 || portalIndex >= int64_t(settings->GetPortalCount()))
            continue;
        Object* object = FindLoadedObject(settings->GetPortalID(static_cast<uint32_t>(portalIndex)));
        if (object == nullptr || object->GetClassID() != ClassIDs::OcclusionPortal)
            continue;
        auto* portal = static_cast<OcclusionPortal*>(object);
        portal->SetPortalIndex(gate);
        gatedPortals.push_back(portal->GetInstanceID());
        // The portal may have been opened or closed while it had no gate, so its present state is
        // copied in.
        gateStateVector->SetBit(gate, portal->IsOpen());
    }
}

CullingScene* GetCullingScenePtr()
{
    return gCullingScene;
}

CullingScene& GetCullingScene()
{
    return *gCullingScene;
}

void CreateCullingScene()
{
    // A second call keeps the existing scene and its nodes.
    if (gCullingScene == nullptr)
        gCullingScene = new CullingScene();
}

void DestroyCullingScene()
{
    delete gCullingScene;
    gCullingScene = nullptr;
}

void FlushRendererUpdates()
{
    if (gCullingScene == nullptr)
        return;
    // Registration goes first, so any node it marks dirty gets its box in the same flush.
    Renderer::FlushPendingSceneRegistrations();
    gCullingScene->UpdateDirtyBounds();
}

void CullingSceneEndFrameVisibility()
{
    if (gCullingScene != nullptr)
        gCullingScene->EndFrameVisibility();
}

void CullingSceneClearIntermediateRenderers()
{
    if (gCullingScene != nullptr)
        gCullingScene->ClearIntermediateRenderers();
}
