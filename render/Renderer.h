// Renderer: the component every scene renderer derives from: its materials and sub-mesh indices, sorting and
// light-probe settings, and its own membership in the culling scene, joined at the next flush after it becomes
// drawable and left at once when it stops being drawable.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LabelledAllocator.h"
#include "object/Component.h"
#include "object/PPtr.h"
#include "render/BaseRenderer.h"
#include "render/CullingScene.h"

class GameObject;
class Renderer;
class Transform;
class LODGroup;

// Event-mask bit of a game object with receivers of "OnWillRenderObject".
constexpr uint32_t kWillRenderObjectEventMask = 16;

// Membership in the list of renderers waiting for their scene registration; unlinked while next is null.
struct PendingSceneRegistrationNode
{
    PendingSceneRegistrationNode* previous = nullptr;
    PendingSceneRegistrationNode* next = nullptr;
    Renderer* owner = nullptr;   // null in the list head
};

class Renderer : public Component, public BaseRenderer
{
public:
    static constexpr int32_t kClassID = ClassIDs::Renderer;
    using MaterialArray = std::vector<PPtr<Material>, LabelledAllocator<PPtr<Material>, kMemRenderer>>;
    using SubsetIndexArray = std::vector<uint32_t, LabelledAllocator<uint32_t, kMemRenderer>>;

    Renderer(RendererKind kind, MemoryLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    // [Object and component]
    // Re-evaluates scene membership (unless loaded from a file), queues the registration and the sort key.
    void OnAfterLoad(int32_t mode) override;
    // Subset indices follow the material count.
    void CheckConsistency() override;
    // One empty material slot.
    void Reset() override;
    int32_t GetClassID() const override { return ClassIDs::Renderer; }
    void OnEventMaskChanged(uint32_t gameObjectEventMask) override;
    // The node's layer follows the game object's.
    void OnLayersChanged();
    // Leaves the scene ("OnBecameInvisible" when seen) and the pending list.
    void Deactivate(int32_t operation) override;

    // m_Enabled, shadows, lightmap, materials, subset indices, static batch root, light probes, sorting.
    DECLARE_OBJECT_SERIALIZE()

    // [Render-side forms]
    void NotifyBecameVisible() override;
    void NotifyBecameInvisible() override;
    int32_t GetLayer() const override;
    void UpdateTransformInfo() override;
    // Subclasses compute their local bounds here.
    virtual void UpdateLocalAABB() {}
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    // The slot must lie below the count.
    PPtr<Material> GetMaterial(int32_t slot) const override { return m_Materials[static_cast<size_t>(slot)]; }
    int32_t GetSubsetIndex(int32_t slot) const override;
    // Gives the renderer subset indices (identity first) when it had none; slots outside them are ignored.
    virtual void SetSubsetIndex(int32_t slot, int32_t subMesh);
    // Joins, refreshes or leaves the scene as ShouldBeInScene says.
    virtual void SyncSceneRegistration();

    // [Enabled and content]
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsContentVisible() const { return contentVisible; }
    void SetContentVisible(bool visible);
    bool ShouldBeInScene() const;
    bool IsVisible() const { return visible; }
    SceneHandle GetSceneHandle() const { return sceneHandle; }
    // Only the culling scene calls this, when it moves the renderer's node.
    void SetSceneHandle(SceneHandle handle) { sceneHandle = handle; }
    bool IsPendingSceneRegistration() const { return pendingNode.next != nullptr; }
    void SetPendingSceneRegistration(bool pending);
    // Registers every queued renderer; the player runs this once per frame.
    static void FlushPendingSceneRegistrations();

    // [Materials]
    const MaterialArray& GetMaterials() const { return m_Materials; }
    void SetMaterialCount(int32_t count);
    // The caller guarantees slot < count.
    void StoreMaterialSlot(PPtr<Material> material, int32_t slot) { m_Materials[static_cast<size_t>(slot)] = material; }
    // The renderer's own copy of the slot's material, stored in the slot.
    Material* GetUniqueMaterial(int32_t slot);
    const SubsetIndexArray& GetSubsetIndices() const { return m_SubsetIndices; }
    bool IsStaticallyBatched() const { return !m_SubsetIndices.empty(); }
    void ResizeSubsetIndicesToMaterials();
    void ClearSubsetIndices();
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // [Bounds and transform]
    void MarkBoundsDirty();
    void MarkTransformDirty();
    // The static batch's root (or the hidden identity transform) for a batched renderer, else its own.
    Transform* GetRenderTransform();

    // [Property overrides]
    CustomPropertyBlock& GetOrCreatePropertyBlock();
    void ClearPropertyBlock();

    // [Light probes, lightmaps and sorting]
    void SetLightmapIndexInt(int32_t index) { BaseRenderer::SetLightmapIndexInt(index); }
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeAnchorPosition(const Vector3f& defaultPosition) const;
    int32_t GetLightProbeTetrahedronHint() const { return lightProbeTetrahedronHint; }
    void SetLightProbeTetrahedronHint(int32_t hint) { lightProbeTetrahedronHint = hint; }
    uint32_t GetSortingLayerID() const;
    void SetSortingLayerID(uint32_t uniqueID);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerValue() const { return sortingLayerValue; }
    LODGroup* GetLODGroup() const { return lodGroup; }
    void SetLODGroup(LODGroup* group) { lodGroup = group; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

protected:
    void RemoveFromScene();
    void UpdateSceneNode();
    void UpdateSortKey();

private:
    SceneHandle sceneHandle = kInvalidSceneHandle;
    PendingSceneRegistrationNode pendingNode;
    MaterialArray m_Materials;
    SubsetIndexArray m_SubsetIndices;             // empty unless statically batched; then as long as m_Materials
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* lodGroup = nullptr;                 // set and cleared by the LOD group that lists the renderer
    CustomPropertyBlock* ownedPropertyBlock = nullptr;   // mirrored in BaseRenderer's pointer
    bool m_Enabled = true;
    bool contentVisible = true;                   // cleared by renderers with nothing to draw
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int32_t lightProbeTetrahedronHint = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t sortingLayerValue = 0;                // the layer's place relative to the default layer
};

// The component behind a renderer of the scene; null for an intermediate renderer, which has no game object.
inline const Renderer* ComponentRendererOf(const BaseRenderer* renderer)
{
    return renderer != nullptr && renderer->GetRendererKind() != kRendererIntermediate
               ? static_cast<const Renderer*>(renderer)
               : nullptr;
}
inline Renderer* ComponentRendererOf(BaseRenderer* renderer)
{
    return const_cast<Renderer*>(ComponentRendererOf(static_cast<const BaseRenderer*>(renderer)));
}

// The world bounds of the game object's first renderer when it is active and has content; false and a zero box
// otherwise.
bool CalculateWorldBoundsOfGameObject(GameObject& gameObject, AABB& outBounds);
AABB GetWorldBoundsOfGameObject(GameObject& gameObject);
// Those bounds; else, for an inactive or empty renderer, its mesh filter's mesh or its sprite's bounds moved to
// world space; else a zero box.
AABB CalculateWorldBoundsOfGameObjectOrZero(GameObject& gameObject);
// The same renderer's bounds in the game object's local space.
bool CalculateLocalBoundsOfGameObject(GameObject& gameObject, AABB& outBounds);
