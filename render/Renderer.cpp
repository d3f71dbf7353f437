// Renderer: the component every scene renderer derives from: its materials and sub-mesh indices, sorting and
// light-probe settings, and its own membership in the culling scene, joined at the next flush after it becomes
// drawable and left at once when it stops being drawable.
#include "render/Renderer.h"

#include <algorithm>

#include "core/Log.h"
#include "object/AddComponent.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/TagManager.h"
#include "object/Transform.h"
#include "render/IntermediateRenderer.h"
#include "render/RendererAnimationBinding.h"
#include "render/LODGroup.h"
#include "render/Mesh.h"
#include "render/MeshFilter.h"
#include "render/SpriteRenderer.h"
#include "textures/Sprite.h"
#include "serialize/Transfer.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"

namespace
{
// Connects renderer components to the culling scene. Loading, enabling or gaining content only
// queues a renderer on a global list; the flush then takes each one off and lets it join, refresh
// or leave the scene, whereas losing content or being deactivated removes it at once. Transform,
// bounds and layer changes are passed on through the scene handle, which is valid only while the
// renderer has a node. Leaving the scene can run callbacks that destroy the renderer, so code that
// continues afterwards first looks its own instance ID up again. The bounds helpers at the end
// answer for whole game objects.
constexpr uint32_t kRendererEditableFlags = 1;
constexpr uint32_t kRendererLightmapFlags = 0x800001;
constexpr int32_t kIdentityTransformHideFlags = 13;

// Renderers that became drawable and wait for the next flush, oldest first.
PendingSceneRegistrationNode gPendingSceneRegistrations;
// The hidden game object whose transform statically batched renderers without a root draw with; made on demand.
InstanceID gIdentityTransformObject = 0;

// The list is circular with a head that holds no renderer. A null next means the head has not been
// set up yet, so go through this function instead of touching the global directly.
PendingSceneRegistrationNode& PendingList()
{
    if (gPendingSceneRegistrations.next == nullptr)
        InitListHead(gPendingSceneRegistrations);
    return gPendingSceneRegistrations;
}

// The node must not be linked already, or its old neighbours would keep pointing at it. In an
// empty list head.previous is the head itself, so the same four assignments cover that case.
void LinkAtEnd(PendingSceneRegistrationNode& node)
{
    PendingSceneRegistrationNode& head = PendingList();
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// The object is found by instance ID each time, so if it has been destroyed the lookup fails and a
// new one is made. May return null when creation fails.
Transform* IdentityTransform()
{
    if (GameObject* found = static_cast<GameObject*>(
            CheckReferencedClass(FindLoadedObject(gIdentityTransformObject), ClassIDs::GameObject)))
        return found->FindTransform();
    GameObject* gameObject =
        CreateGameObjectWithComponentsAndFlags("", true, kIdentityTransformHideFlags, {"Transform"});
    if (gameObject == nullptr)
        return nullptr;
    gIdentityTransformObject = gameObject->GetInstanceID();
    return gameObject->FindTransform();
}

// The cast holds because InitializeClass registers this handler for the Renderer class; the same
// goes for the layer handler below.
void RendererTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->MarkTransformDirty();
}

void RendererLayersChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnLayersChanged();
}
} // namespace

Renderer::Renderer(RendererKind rendererKind, MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(rendererKind)
{
    // The flush gets from a list node back to its renderer through this pointer.
    pendingNode.owner = this;
}

Renderer::~Renderer()
{
    ClearPropertyBlock();
    if (lodGroup != nullptr)
        lodGroup->RemoveRenderer(*this);
    // A renderer destroyed without its deactivation must not leave the scene pointing at it.
    if (sceneHandle != kInvalidSceneHandle)
        if (CullingScene* scene = GetCullingScenePtr())
            scene->RemoveNode(sceneHandle);
    // A node left in the list would make the next flush call into a destroyed renderer.
    UnlinkListNode(pendingNode);
}

void Renderer::OnAfterLoad(int32_t mode)
{
    Component::OnAfterLoad(mode);
    if ((mode & 1) == 0)
        SetContentVisible(contentVisible);
    GameObject* gameObject = GetGameObjectPtr();
    // Queued on the game object's state alone. A disabled or empty renderer may therefore wait in
    // the list, and SyncSceneRegistration sorts that out by testing ShouldBeInScene.
    SetPendingSceneRegistration(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // The layer value has to be refreshed before the sort key is built from it.
    if (TagManager* tags = GetTagManagerPtr())
        sortingLayerValue = static_cast<int16_t>(tags->GetSortingLayerValue(m_SortingLayerID));
    UpdateSortKey();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    ResizeSubsetIndicesToMaterials();
}

void Renderer::Reset()
{
    Component::Reset();
    SetMaterialCount(1);
}

// The scene keeps its own copy of this flag. A renderer without a node can ignore the change,
// since UpdateSceneNode reads the mask afresh when it joins.
void Renderer::OnEventMaskChanged(uint32_t gameObjectEventMask)
{
    if (sceneHandle == kInvalidSceneHandle)
        return;
    GetCullingScene().SetWantsWillRenderObject(sceneHandle, (gameObjectEventMask & kWillRenderObjectEventMask) != 0);
}

void Renderer::OnLayersChanged()
{
    if (sceneHandle != kInvalidSceneHandle)
        GetCullingScene().SetLayer(sceneHandle, GetLayer());
}

void Renderer::Deactivate(int32_t operation)
{
    Component::Deactivate(operation);
    // The renderer may be gone once "OnBecameInvisible" has run.
    const InstanceID selfID = GetInstanceID();
    RemoveFromScene();
    // Members may be touched only if the lookup still finds this very object. An ID of 0 is let
    // through because such a renderer cannot be confirmed by lookup.
    if (FindLoadedObject(selfID) == this || selfID == 0)
        UnlinkListNode(pendingNode);
}

// Callbacks run first and the game object message second; becoming invisible uses the reverse
// order. The flag is set before either, so receivers already read the new state.
void Renderer::NotifyBecameVisible()
{
    visible = true;
    const InstanceID selfID = GetInstanceID();
    InvokeEventCallbacks(kObjectEventBecameVisible);
    // A callback may have destroyed the renderer, and sending the message would then use freed
    // memory.
    if (FindLoadedObject(selfID) != this)
        return;
    MessageData data;
    DispatchMessageToGameObject(kOnBecameVisibleMessage, data);
}

void Renderer::NotifyBecameInvisible()
{
    visible = false;
    const InstanceID selfID = GetInstanceID();
    MessageData data;
    DispatchMessageToGameObject(kOnBecameInvisibleMessage, data);
    // A receiver may have destroyed the renderer.
    if (FindLoadedObject(selfID) != this)
        return;
    InvokeEventCallbacks(kObjectEventBecameInvisible);
}

int32_t Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}

// Refreshes the world matrix, the bounds and the inverse scale. Without a transform everything
// keeps its previous value.
void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderTransform();
    if (transform == nullptr)
        return;
    if (transformDirty)
    {
        inverseScale = 1.0f;
        transformKind = static_cast<int32_t>(transform->ComputeLocalToWorldMatrix(worldMatrix));
    }
    if (boundsDirty)
        UpdateLocalAABB();
    worldBounds = TransformAABB(localBounds, worldMatrix);
    // Kind 0 needs no scale split, so the matrix just computed is also the drawing matrix.
    if (transformKind == 0)
        return;
    // The drawing matrix keeps no non-uniform scale: it goes into the local bounds (and, for meshes, into a
    // scaled copy of the mesh).
    Matrix4x4f scaleOnly;
    float uniformScale = 1.0f;
    const uint32_t splitKind = transform->ComputeWorldMatrixSplitScale(worldMatrix, scaleOnly, uniformScale);
    // A uniform scale of 2 gives an inverse scale of 0.5.
    inverseScale = 1.0f / uniformScale;
    if ((splitKind & kTransformKindNonUniformScale) != 0)
    {
        // Computed anew so that the scale is applied to unscaled bounds and not to ones that
        // already contain it.
        UpdateLocalAABB();
        localBounds = TransformAABB(localBounds, scaleOnly);
    }
}

// Without subset indices slot n draws sub-mesh n. With them the slot is not range-checked, so the
// caller must keep it below the material count.
int32_t Renderer::GetSubsetIndex(int32_t slot) const
{
    if (m_SubsetIndices.empty())
        return slot;
    return static_cast<int32_t>(m_SubsetIndices[static_cast<size_t>(slot)]);
}

void Renderer::SetSubsetIndex(int32_t slot, int32_t subMesh)
{
    // A slot outside the materials must not turn the renderer into a statically batched one (which would draw it
    // with the batch root's transform): only the bounds are marked.
    if (m_SubsetIndices.empty() && slot >= 0 && static_cast<size_t>(slot) < m_Materials.size())
    {
        // The array starts as the identity so that the other slots keep drawing what they drew.
        // With three materials, setting slot 1 to sub-mesh 7 gives {0, 1, 2} and then {0, 7, 2}.
        // From then on the renderer counts as statically batched and GetRenderTransform no longer
        // returns its own transform.
        m_SubsetIndices.reserve(m_Materials.size());
        for (size_t i = 0; i < m_Materials.size(); ++i)
            m_SubsetIndices.push_back(static_cast<uint32_t>(i));
    }
    if (slot >= 0 && static_cast<size_t>(slot) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(slot)] = static_cast<uint32_t>(subMesh);
    MarkBoundsDirty();
}

// Decides from the current state, not from the state at queueing time, so a renderer that was
// disabled while waiting doesn't slip into the scene. One that already has a node keeps it and
// only has its data refreshed.
void Renderer::SyncSceneRegistration()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    CullingScene* scene = GetCullingScenePtr();
    if (scene == nullptr)
        return;
    if (sceneHandle == kInvalidSceneHandle)
        sceneHandle = scene->AddRenderer(*this);
    UpdateSceneNode();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passes the content flag back unchanged, just to have scene membership re-evaluated with the
    // new enabled state.
    SetContentVisible(contentVisible);
}

// Three conditions must hold together: enabled, has content, and sits on a game object that is
// active in the hierarchy.
bool Renderer::ShouldBeInScene() const
{
    if (!m_Enabled || !contentVisible)
        return false;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Renderer::SetContentVisible(bool visibleContent)
{
    contentVisible = visibleContent;
    const bool should = ShouldBeInScene();
    // Membership already matches, so nothing is queued or announced. A renderer that is still
    // waiting may stay in the list, since the flush tests it again.
    if ((sceneHandle != kInvalidSceneHandle) == should)
        return;
    if (!should)
    {
        const InstanceID selfID = GetInstanceID();
        RemoveFromScene();
        // Leaving the scene may have sent "OnBecameInvisible", whose receivers can destroy the
        // renderer; the lines below use its members.
        if (selfID != 0 && FindLoadedObject(selfID) != this)
            return;
        UnlinkListNode(pendingNode);
        InvokeEventCallbacks(kObjectEventBecameInvisible);
        return;
    }
    // Joining is left to the flush. The check prevents linking a node twice, which would corrupt
    // the list.
    if (!IsPendingSceneRegistration())
        LinkAtEnd(pendingNode);
}

void Renderer::SetPendingSceneRegistration(bool pending)
{
    // Asking for the present state changes nothing, so a renderer queued twice keeps its first
    // place.
    if (pending == IsPendingSceneRegistration())
        return;
    if (pending)
        LinkAtEnd(pendingNode);
    else
        UnlinkListNode(pendingNode);
}

void Renderer::FlushPendingSceneRegistrations()
{
    PendingSceneRegistrationNode& head = PendingList();
    // Each renderer leaves the list before its registration, which may queue others (at the end) or unlink any.
    // Renderers queued during the flush (trails and skinned renderers re-queue themselves every time) wait behind
    // the marker for the next flush, so the walk ends.
    PendingSceneRegistrationNode marker;
    LinkAtEnd(marker);
    while (head.next != &marker)
    {
        PendingSceneRegistrationNode* node = head.next;
        // With A and B queued the list reads A, B, marker. If A queues itself again while it is
        // synchronised, the list becomes B, marker, A: B is still handled now and A waits for the
        // next flush.
        UnlinkListNode(*node);
        node->owner->SyncSceneRegistration();
    }
    // The marker lives on the stack and must be out of the list before the function returns.
    UnlinkListNode(marker);
}

void Renderer::RemoveFromScene()
{
    if (sceneHandle == kInvalidSceneHandle)
        return;
    // The handle is invalidated before the notification, so a receiver that asks finds the
    // renderer already outside the scene. The notification comes last because the renderer may not
    // survive it; callers must check before using members again.
    const bool wasVisible = visible;
    GetCullingScene().RemoveNode(sceneHandle);
    sceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        NotifyBecameInvisible();
}

// Pushes everything the scene caches about the renderer in one call: bounds, the will-render flag,
// layer and LOD data. Does nothing without a node.
void Renderer::UpdateSceneNode()
{
    if (sceneHandle == kInvalidSceneHandle)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    GameObject* gameObject = GetGameObjectPtr();
    const bool wantsWillRender =
        gameObject != nullptr && (gameObject->GetEventMask() & kWillRenderObjectEventMask) != 0;
    // A renderer in a LOD group carries the group's entry and its own levels; without one both are 0.
    const std::pair<int32_t, int32_t> lod = lodGroup != nullptr ? lodGroup->GetRendererLODInfo(*this)
                                                                : std::pair<int32_t, int32_t>(0, 0);
    GetCullingScene().UpdateNode(sceneHandle, bounds, wantsWillRender, GetLayer(), lod.first, lod.second);
}

void Renderer::UpdateSortKey()
{
    // The order fills the upper 16 bits and the layer value the lower 16. Order 2 on layer value 3
    // gives 0x00020003. The casts through uint16_t stop a negative layer value from spreading sign
    // bits into the order: order 2 with layer value -1 gives 0x0002FFFF.
    sortKey = (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingOrder)) << 16) |
              static_cast<uint16_t>(sortingLayerValue);
}

// A negative or unchanged count is ignored. Added slots are empty references, and existing subset
// indices are resized along with the materials.
void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.reserve(static_cast<size_t>(count));
    m_Materials.resize(static_cast<size_t>(count));
    ResizeSubsetIndicesToMaterials();
    MarkBoundsDirty();
}

Material* Renderer::GetUniqueMaterial(int32_t slot)
{
    const int32_t count = GetMaterialCount();
    Material* original = slot >= 0 && slot < count ? m_Materials[static_cast<size_t>(slot)].Resolve() : nullptr;
    Material* copy = Material::GetInstantiatedMaterial(original, this);
    // Stored only when a new material came back. A slot past the end grows the array: with one
    // material, slot 3 raises the count to 4 and leaves slots 1 and 2 empty. A negative slot
    // stores nothing.
    if (copy != original && slot >= 0)
    {
        SetMaterialCount(std::max(count, slot + 1));
        m_Materials[static_cast<size_t>(slot)] = PPtr<Material>(copy != nullptr ? copy->GetInstanceID() : 0);
    }
    return copy;
}

// Keeps a batched renderer's indices as long as its materials, filling new slots with their own
// number: {4, 5} grown to four materials becomes {4, 5, 2, 3}. Empty indices stay empty, because
// filling them would turn an ordinary renderer into a batched one. Shrinking to no materials
// empties them and so ends the batched state.
void Renderer::ResizeSubsetIndicesToMaterials()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary also releases the storage, which clear() would keep.
    SubsetIndexArray().swap(m_SubsetIndices);
    MarkBoundsDirty();
}

// Marks the renderer's own flag and, while it has a node, the scene's as well, so that culling
// doesn't go on with the old box.
void Renderer::MarkBoundsDirty()
{
    boundsDirty = true;
    if (sceneHandle != kInvalidSceneHandle)
        GetCullingScene().MarkBoundsDirty(sceneHandle);
}

// Bounds are marked too: the world box depends on the transform, and the local box may contain the
// scale of the old one.
void Renderer::MarkTransformDirty()
{
    transformDirty = true;
    MarkBoundsDirty();
}

// Having subset indices decides the case, not having a batch root: a batched renderer whose root
// is missing or destroyed draws with the identity transform. The result can be null.
Transform* Renderer::GetRenderTransform()
{
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot.Resolve())
            return root;
        return IdentityTransform();
    }
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransform() : nullptr;
}

// The renderer owns the block. The base class sees it through a second pointer, and both must
// always be set and cleared together.
CustomPropertyBlock& Renderer::GetOrCreatePropertyBlock()
{
    if (ownedPropertyBlock == nullptr)
    {
        ownedPropertyBlock = new CustomPropertyBlock();
        propertyBlock = ownedPropertyBlock;
    }
    return *ownedPropertyBlock;
}

void Renderer::ClearPropertyBlock()
{
    delete ownedPropertyBlock;
    ownedPropertyBlock = nullptr;
    propertyBlock = nullptr;
    // Runs after the pointers are cleared, so the hash describes a renderer without overrides.
    UpdateCustomPropertiesHash();
}

Vector3f Renderer::GetLightProbeAnchorPosition(const Vector3f& defaultPosition) const
{
    if (Transform* anchor = m_LightProbeAnchor.Resolve())
        return anchor->GetWorldPosition();
    return defaultPosition;
}

// Derived from the cached layer value and not from the stored ID, so the result may differ from
// what was last set if the tag manager doesn't know that ID.
uint32_t Renderer::GetSortingLayerID() const
{
    if (sortingLayerValue == 0)
        return 0;
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerUserIDFromValue(sortingLayerValue) : 0;
}

// The unique ID is what gets stored; the 16-bit layer value is derived from it and feeds the sort
// key. Without a tag manager the value falls back to 0, the default layer.
void Renderer::SetSortingLayerID(uint32_t uniqueID)
{
    m_SortingLayerID = uniqueID;
    TagManager* tags = GetTagManagerPtr();
    sortingLayerValue = tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValue(uniqueID)) : 0;
    UpdateSortKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    UpdateSortKey();
}

// The order of the calls fixes the layout of the stored data, and the alignments after the small
// fields belong to it.
template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kRendererEditableFlags);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kRendererLightmapFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kRendererLightmapFlags);
    TRANSFER(m_Materials);
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kRendererEditableFlags);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kRendererEditableFlags);
    TRANSFER(m_UseLightProbes);
    transfer.Align();
    TRANSFER(m_LightProbeAnchor);
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kRendererEditableFlags);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kRendererEditableFlags);
    transfer.Align();
    // Only reading needs this: the layer value isn't stored and has to be derived from the ID just
    // read. The sort key follows in OnAfterLoad.
    if constexpr (TransferFunction::kIsReading)
    {
        m_Materials.shrink_to_fit();
        TagManager* tags = GetTagManagerPtr();
        sortingLayerValue = tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValue(m_SortingLayerID)) : 0;
    }
}

INSTANTIATE_OBJECT_TRANSFER(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)

void Renderer::RegisterClass()
{
    // No factory function is passed, so this class is registered as a base only.
    ClassRegistry::AddClassFromTable(ClassIDs::Renderer, sizeof(Renderer), nullptr);
}

void Renderer::InitializeClass()
{
    // The scene lives with the renderer class until the scene settings own it.
    CreateIntermediateRendererPools();
    CreateCullingScene();
    RegisterQuietMessageHandler(ClassIDs::Renderer, kOnTransformChangedMessage, &RendererTransformChanged, 0);
    RegisterMessageHandler(ClassIDs::Renderer, kOnLayersChangedMessage, &RendererLayersChanged, 0);
    CreateRendererAnimationBindings();
}

void Renderer::CleanupClass()
{
    // Only the ID is forgotten here; the hidden object itself is not destroyed.
    gIdentityTransformObject = 0;
    // Renderers still queued (their objects outlive the class) are forgotten rather than flushed into a scene
    // that is going away.
    DetachAllListNodes(PendingList());
    DestroyCullingScene();
    DestroyIntermediateRendererPools();
    DestroyRendererAnimationBindings();
}

bool CalculateWorldBoundsOfGameObject(GameObject& gameObject, AABB& outBounds)
{
    outBounds = AABB();
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(ClassIDs::Renderer));
    // The enabled flag isn't consulted, so a disabled renderer with content on an active object
    // still yields its bounds.
    if (renderer == nullptr || !gameObject.IsActiveInHierarchy() || !renderer->IsContentVisible())
        return false;
    renderer->GetWorldAABB(outBounds);
    return true;
}

// Drops the success result, so a caller can't tell a missing renderer from a box of zero size.
AABB GetWorldBoundsOfGameObject(GameObject& gameObject)
{
    AABB bounds;
    CalculateWorldBoundsOfGameObject(gameObject, bounds);
    return bounds;
}

AABB CalculateWorldBoundsOfGameObjectOrZero(GameObject& gameObject)
{
    AABB bounds;
    if (CalculateWorldBoundsOfGameObject(gameObject, bounds))
        return bounds;
    Transform* transform = gameObject.FindTransform();
    if (transform == nullptr)
        return AABB();
    // The mesh filter is tried before the sprite. Both assets give local bounds, which are moved
    // by the object's full matrix, scale included.
    if (auto* filter = static_cast<MeshFilter*>(gameObject.FindComponentDerivedFrom(ClassIDs::MeshFilter)))
        if (Mesh* mesh = filter->GetMeshReference().Resolve())
            return TransformAABB(mesh->GetBounds(), transform->GetLocalToWorldMatrix());
    if (auto* sprites = static_cast<SpriteRenderer*>(gameObject.FindComponentDerivedFrom(ClassIDs::SpriteRenderer)))
        if (const Sprite* sprite = sprites->GetSprite().Resolve())
            return TransformAABB(sprite->GetBounds(0.0f, 0.0f), transform->GetLocalToWorldMatrix());
    return AABB();
}

bool CalculateLocalBoundsOfGameObject(GameObject& gameObject, AABB& outBounds)
{
    outBounds = AABB();
    auto* renderer = static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(ClassIDs::Renderer));
    Transform* transform = gameObject.FindTransform();
    if (renderer == nullptr || transform == nullptr || !gameObject.IsActiveInHierarchy() ||
        !renderer->IsContentVisible())
        return false;
    AABB ignored;
    // Called for its side effect of bringing the local bounds and world matrix up to date; the
    // world box itself isn't needed.
    renderer->GetWorldAABB(ignored);
    Matrix4x4f toLocal;
    // The product is not simply the identity. A batched renderer draws with another transform, and
    // a non-uniform scale sits in the local bounds instead of the matrix. For an object scaled (2,
    // 1, 1), an x extent of 1 is held as 2, and this matrix brings it back to 1.
    MultiplyMatrix4x4(transform->GetWorldToLocalMatrix(), renderer->GetWorldMatrix(), toLocal);
    outBounds = TransformAABB(renderer->GetLocalAABB(), toLocal);
    return true;
}
