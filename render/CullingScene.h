// CullingScene: every registered renderer as a node with its world bounds, the dirty-bounds list, the
// visibility bytes behind the became-visible and became-invisible calls, and the scene-wide intermediate renderers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/AABB.h"
#include "core/LabeledArray.h"
#include "serialize/InstanceID.h"

class BaseRenderer;
namespace tavix::occlusion {
class OcclusionData;
class Query;
struct GateStateVector;
}

// Index of a renderer's node in the scene's arrays; the scene rewrites a renderer's handle when its node moves.
using SceneHandle = int32_t;
constexpr SceneHandle kInvalidSceneHandle = -1;

// One renderer of a node list. The bounds live in a parallel array at the same index.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;   // null for an empty static slot
    int32_t layer = 0;                  // 0..31
    InstanceID componentID = 0;         // the component renderer's; 0 for an intermediate one or an empty slot
    int32_t staticIndex = -1;           // object of the occlusion data; -1 none
    int32_t lodGroupIndex = 0;          // 0 when in no LOD group
    int32_t lodMask = 0;                // low 8 bits: LOD levels that list the renderer; 0 none
    bool wantsWillRenderObject = false; // the game object has "OnWillRenderObject" receivers
    bool boundsDirty = false;           // queued on the dirty-bounds list
    bool removalPending = false;        // removal waits until callbacks have returned
};

// Visibility byte bits of a scene node.
enum SceneVisibilityBits : uint8_t
{
    kSceneVisibleThisFrame = 1,
    kSceneVisibleLastFrame = 2,
    kSceneBecameVisibleSent = 4,
};

// Renderers drawn for one frame (or one camera): nodes and their bounds. Both arrays double from capacity 1 and
// keep their capacity when truncated.
class IntermediateRendererList
{
public:
    IntermediateRendererList();
    // Destroys every renderer still listed.
    ~IntermediateRendererList();
    IntermediateRendererList(const IntermediateRendererList&) = delete;
    IntermediateRendererList& operator=(const IntermediateRendererList&) = delete;

    // The list takes the renderer: Truncate destroys it.
    void Add(BaseRenderer* renderer, int32_t layer);
    // Destroys the renderers from index count on (returning their memory to its pool) and cuts both arrays.
    void Truncate(uint64_t count);
    void Clear() { Truncate(0); }

    uint64_t Size() const { return nodes.Size(); }
    const LabeledArray<SceneNode>& GetNodes() const { return nodes; }
    const LabeledArray<AABB>& GetBounds() const { return bounds; }

private:
    LabeledArray<SceneNode> nodes;
    LabeledArray<AABB> bounds;
};

class CullingScene
{
public:
    CullingScene();
    ~CullingScene();
    CullingScene(const CullingScene&) = delete;
    CullingScene& operator=(const CullingScene&) = delete;

    // A new node with the renderer's current world bounds; kInvalidSceneHandle while callbacks run.
    SceneHandle AddRenderer(BaseRenderer& renderer);
    // The node's renderer, or null for a handle outside the nodes ("Invalid SceneHandle"). While callbacks run the
    // removal waits for ProcessPendingRemovals; a static node is emptied in place; otherwise the last node moves
    // into the hole and its renderer is told its new handle.
    BaseRenderer* RemoveNode(SceneHandle handle);

    // Node updates through a renderer's handle; the handle must be valid.
    // Queues the node once on the dirty-bounds list.
    void MarkBoundsDirty(SceneHandle handle);
    void SetLayer(SceneHandle handle, int32_t layer);
    void SetWantsWillRenderObject(SceneHandle handle, bool wants);
    void SetLOD(SceneHandle handle, int32_t lodGroupIndex, int32_t lodMask);
    // Bounds, dirty flag cleared, OnWillRenderObject wish, layer and LOD fields at once.
    void UpdateNode(SceneHandle handle, const AABB& worldBounds, bool wantsWillRenderObject, int32_t layer,
                    int32_t lodGroupIndex, int32_t lodMask);

    // Recomputes the bounds of every node still flagged on the dirty list, then empties the list.
    void UpdateDirtyBounds();
    // Removals that waited for callbacks, highest index first.
    void ProcessPendingRemovals();

    // The scene settings' occlusion data came or went: the next RebuildIfNeeded rebuilds the static order and
    // the query from the current data. Until then culling uses no occlusion data.
    void MarkOcclusionDirty();
    // Before each on-screen camera.
    void RebuildIfNeeded();
    bool IsOcclusionRebuildNeeded() const { return rebuildNeeded; }
    // Opens or closes a gate of the query's gate states; a gate past the data's gates is refused.
    void SetGateState(int32_t gate, bool open);
    // Null without occlusion data in use.
    const tavix::occlusion::OcclusionData* GetOcclusionData() const { return occlusionData; }
    tavix::occlusion::Query* GetOcclusionQuery() const { return occlusionQuery; }
    // One bit per gate (set = open); null when the data has no gates or the scene no portal array.
    const uint32_t* GetGateStates() const { return gateStates.empty() ? nullptr : gateStates.data(); }
    // What culling found visible this frame, as node indices of the static part and of the dynamic part (offset
    // by the static count): marks them seen and tells each renderer seen for the first time. True when any was
    // told (a callback ran, which may have destroyed anything).
    bool UpdateVisibility(const int32_t* staticIndices, int32_t staticCount, const int32_t* dynamicIndices,
                          int32_t dynamicCount);
    // At the start of a frame: renderers seen last frame and not since are told they became invisible; this
    // frame's sightings become last frame's.
    void EndFrameVisibility();
    // After the frame's rendering: the scene-wide intermediate renderers are destroyed.
    void ClearIntermediateRenderers() { intermediateRenderers.Clear(); }

    // Callbacks to scripts or renderers run between these: structural changes wait.
    void BeginCallbacks() { ++callbackDepth; }
    void EndCallbacks() { --callbackDepth; }
    bool IsInsideCallbacks() const { return callbackDepth > 0; }

    int32_t GetNodeCount() const { return static_cast<int32_t>(nodes.Size()); }
    int32_t GetStaticCount() const { return staticCount; }
    int32_t GetDynamicCount() const { return GetNodeCount() - staticCount; }
    const SceneNode* GetNodes() const { return nodes.Data(); }
    const AABB* GetBounds() const { return bounds.Data(); }
    const uint8_t* GetVisibility() const { return visibility.Data(); }
    const SceneNode* GetDynamicNodes() const { return nodes.Data() + staticCount; }
    const AABB* GetDynamicBounds() const { return bounds.Data() + staticCount; }
    const LabeledArray<int32_t>& GetDirtyBounds() const { return dirtyBounds; }
    const LabeledArray<int32_t>& GetPendingRemovals() const { return pendingRemovals; }
    IntermediateRendererList& GetIntermediateRenderers() { return intermediateRenderers; }
    // Renderers drawn by one camera's next render only; made on first use.
    IntermediateRendererList* GetCameraIntermediateRenderers(InstanceID camera);
    // Null when the camera has none listed.
    const IntermediateRendererList* FindCameraIntermediateRenderers(InstanceID camera) const;
    // After the camera's render.
    void ClearCameraIntermediateRenderers(InstanceID camera);

private:
    void RemoveNodeNow(SceneHandle handle);
    void RebuildOcclusionData();
    void DropOcclusionState();
    // Swaps two nodes with their bounds and visibility bytes and tells both renderers.
    void SwapNodes(int32_t a, int32_t b);

    IntermediateRendererList intermediateRenderers;
    std::vector<std::pair<InstanceID, std::unique_ptr<IntermediateRendererList>>> cameraIntermediateRenderers;
    LabeledArray<int32_t> pendingRemovals;
    LabeledArray<SceneNode> nodes;
    LabeledArray<AABB> bounds;
    LabeledArray<uint8_t> visibility;
    LabeledArray<int32_t> dirtyBounds;
    int32_t staticCount = 0;    // nodes baked into occlusion data come first; none without such data
    int32_t callbackDepth = 0;
    // The query lives in a block of the size the kit asks for.
    std::unique_ptr<std::max_align_t[]> occlusionQueryBlock;
    tavix::occlusion::Query* occlusionQuery = nullptr;
    std::vector<uint32_t> gateStates;
    std::unique_ptr<tavix::occlusion::GateStateVector> gateStateVector;
    const tavix::occlusion::OcclusionData* occlusionData = nullptr;   // the scene settings'; not owned
    std::vector<InstanceID> gatedPortals;   // the portals given a gate by the last rebuild
    bool rebuildNeeded = false;
};

// The process's scene; null before CreateCullingScene and after DestroyCullingScene.
CullingScene* GetCullingScenePtr();
// Callers that run only while the scene exists.
CullingScene& GetCullingScene();
void CreateCullingScene();
void DestroyCullingScene();

// The frame's scene steps the player runs: registrations before rendering, the became-invisible step as the
// frame starts, the scene-wide intermediate renderers after rendering. Each does nothing without a scene.
void FlushRendererUpdates();
void CullingSceneEndFrameVisibility();
void CullingSceneClearIntermediateRenderers();
