// LODGroup: levels of detail of one object, registered with the LOD group manager and bound to their renderers.
#include "render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "render/CullingScene.h"
#include "render/LODGroupManager.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"

namespace
{
// Keeps a group's renderers tied to the entry that the LOD group manager holds for it. Loading on
// an active object registers the group: the manager assigns an index, then BindRenderers claims
// the listed renderers and writes that index and a level mask into their scene nodes.
// Unregistering clears the nodes and gives the entry back, and the destructor does the same for a
// group that is still registered. The manager can renumber the group at any time through
// SetManagerIndex, which passes the new index on to the nodes. Transform changes refresh the entry
// alone.
constexpr uint32_t kLODGroupEnabledMetaFlags = kMetaHideInEditor;
constexpr uint32_t kLODGroupReferencePointMetaFlags = kMetaMathValueType;
constexpr int32_t kLODGroupScaleChanged = 8;

void LODGroupTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.intValue);
}

void LODGroupWriteNode(Renderer& renderer, int32_t groupIndex, int32_t lodMask)
{
    // A renderer without a scene handle has no node to write to. Callers pass 0, 0 to detach a
    // node from its group.
    const SceneHandle handle = renderer.GetSceneHandle();
    if (handle == kInvalidSceneHandle)
        return;
    if (CullingScene* scene = GetCullingScenePtr())
        scene->SetLOD(handle, groupIndex, lodMask);
}

const char* LODGroupName(const Component& component)
{
    return component.GetName();
}
} // namespace

template <class TransferFunction>
void LODRenderer::Transfer(TransferFunction& transfer)
{
    TRANSFER(renderer);
}

template <class TransferFunction>
void LOD::Transfer(TransferFunction& transfer)
{
    TRANSFER(screenRelativeHeight);
    TRANSFER(renderers);
}

LODGroup::LODGroup(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode), boundRenderers(kMemDynamicArray)
{
}

LODGroup::~LODGroup()
{
    // A group destroyed without its deactivation must leave neither renderers nor a manager entry pointing at it.
    for (Renderer* renderer : boundRenderers)
    {
        renderer->SetLODGroup(nullptr);
        LODGroupWriteNode(*renderer, 0, 0);
    }
    boundRenderers.ResizeDown(0);
    // Neither -1 nor 0 stands for an entry that could be removed, and the manager itself may
    // already be gone.
    if (managerIndex > 0)
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->RemoveGroup(*this);
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kLODGroupReferencePointMetaFlags);
    TRANSFER(m_Size);
    TRANSFER(m_ScreenRelativeTransitionHeight);
    TRANSFER(m_LODs);
    // The last field: nothing follows it, not even alignment.
    transfer.Transfer(m_Enabled, "m_Enabled", kLODGroupEnabledMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

void LODGroup::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LODGroup, sizeof(LODGroup), &ProduceObject<LODGroup>);
}

void LODGroup::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::LODGroup, kOnTransformChangedMessage, &LODGroupTransformChanged, 0);
}

void LODGroup::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
    {
        // Unregistering first matters on a reload: RegisterWithManager adds a new entry without
        // looking for an old one.
        UnregisterFromManager();
        RegisterWithManager();
    }
    else
        UnregisterFromManager();
    Reregister();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // A mask has one bit per level and a manager entry holds eight thresholds, so a list of 10
    // levels loses its last two.
    if (m_LODs.size() > static_cast<size_t>(kMaximumLODLevels))
        m_LODs.resize(static_cast<size_t>(kMaximumLODLevels));
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LODs.clear();
}

void LODGroup::ResetFromSiblings()
{
    Super::ResetFromSiblings();
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD level;
        level.screenRelativeHeight = height;
        m_LODs.push_back(level);
    }
}

void LODGroup::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    UnregisterFromManager();
}

void LODGroup::RegisterWithManager()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (manager == nullptr)
        return;
    // AddGroup sets managerIndex by calling SetManagerIndex. A disabled group takes index 0
    // instead: it still claims its renderers below, but has no entry.
    if (m_Enabled)
        manager->AddGroup(*this, GetWorldReferencePoint(), GetWorldScaleFactor() * m_Size);
    else
        managerIndex = 0;
    BindRenderers();
}

void LODGroup::UnregisterFromManager()
{
    if (managerIndex == -1)
        return;
    // The order counts: the nodes let go of the index before the slot is given up, and
    // managerIndex is reset last because RemoveGroup reads it to find the slot.
    UnbindRenderers();
    if (managerIndex != 0)
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->RemoveGroup(*this);
    managerIndex = -1;
}

void LODGroup::Reregister()
{
    if (managerIndex == -1)
        return;
    UnregisterFromManager();
    RegisterWithManager();
}

void LODGroup::BindRenderers()
{
    // Resolving a reference may load its object; the group is looked up again afterwards.
    const InstanceID selfID = GetInstanceID();
    for (size_t k = 0; k < m_LODs.size(); ++k)
    {
        for (size_t r = 0; r < m_LODs[k].renderers.size(); ++r)
        {
            Renderer* renderer = m_LODs[k].renderers[r].renderer.Resolve();
            // Loading an object can end this group's life. The ID was copied beforehand, so the
            // check reads no member of an object that may be gone, and the loop stops before it
            // touches m_LODs again.
            if (selfID != 0 && FindLoadedObject(selfID) != this)
                return;
            if (renderer == nullptr)
                continue;
            const int32_t bit = 1 << k;
            LODGroup* owner = renderer->GetLODGroup();
            // The first group to reach a renderer owns it. The renderer enters boundRenderers
            // once, however many levels list it.
            if (owner == nullptr)
            {
                renderer->SetLODGroup(this);
                LODGroupWriteNode(*renderer, managerIndex, bit);
                boundRenderers.PushBack(renderer);
            }
            else if (owner == this)
            {
                if (renderer->GetSceneHandle() != kInvalidSceneHandle)
                {
                    // A further level that lists the renderer adds its bit to the stored mask:
                    // levels 0 and 2 write 1 first, then 1 | 4 = 5.
                    const SceneNode& node = GetCullingScene().GetNodes()[renderer->GetSceneHandle()];
                    LODGroupWriteNode(*renderer, managerIndex, node.lodMask | bit);
                }
            }
            else
            {
                // The other group keeps the renderer: its group pointer and node stay as they are,
                // and this group doesn't record it.
                WarningStringObject(FormatString("Renderer '%s' is registered with more than one LODGroup ('%s' and "
                                                 "'%s').",
                                                 renderer->GetName(), LODGroupName(*this), LODGroupName(*owner))
                                        .c_str(),
                                    renderer->GetInstanceID());
            }
        }
    }
}

void LODGroup::UnbindRenderers()
{
    for (Renderer* renderer : boundRenderers)
    {
        renderer->SetLODGroup(nullptr);
        LODGroupWriteNode(*renderer, 0, 0);
    }
    boundRenderers.ResizeDown(0);
}

void LODGroup::SetManagerIndex(int32_t index)
{
    managerIndex = index;
    for (Renderer* renderer : boundRenderers)
    {
        const SceneHandle handle = renderer->GetSceneHandle();
        if (handle == kInvalidSceneHandle)
            continue;
        // The level mask is read back from the node and kept, since only the slot has changed, for
        // instance when the manager moved this group's entry into a gap.
        const SceneNode& node = GetCullingScene().GetNodes()[handle];
        LODGroupWriteNode(*renderer, index, node.lodMask);
    }
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    for (uint64_t i = 0; i < boundRenderers.Size(); ++i)
        if (boundRenderers[i] == &renderer)
        {
            // The last pointer fills the gap, as the order of the list has no meaning. The
            // renderer's own group pointer and its node are left alone.
            boundRenderers[i] = boundRenderers[boundRenderers.Size() - 1];
            boundRenderers.ResizeDown(boundRenderers.Size() - 1);
            return;
        }
}

std::pair<int32_t, int32_t> LODGroup::GetRendererLODInfo(const Renderer& renderer) const
{
    // Comparing instance IDs avoids resolving the references, which could load objects. A renderer
    // in levels 1 and 3 gives 2 | 8 = 10, one in no level gives 0.
    const InstanceID id = renderer.GetInstanceID();
    int32_t mask = 0;
    for (size_t k = 0; k < m_LODs.size() && k < static_cast<size_t>(kMaximumLODLevels); ++k)
        for (const LODRenderer& entry : m_LODs[k].renderers)
            if (entry.renderer.GetInstanceID() == id)
            {
                mask |= 1 << k;
                break;
            }
    return {managerIndex, mask};
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldScaleFactor() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetApproxWorldScale();
    // The largest absolute axis counts, so mirrored objects keep a positive size: (-3, 1, 2) gives
    // 3.
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

void LODGroup::OnTransformChanged(int32_t changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (managerIndex <= 0 || manager == nullptr)
        return;
    // The thresholds depend on the world size, so a scale change rebuilds the entry, point
    // included. Without that bit the new reference point is enough: a mask of 9 rebuilds, a mask
    // of 1 doesn't.
    if ((changeMask & kLODGroupScaleChanged) != 0)
        manager->UpdateGroup(managerIndex, *this, GetWorldReferencePoint(), GetWorldScaleFactor() * m_Size);
    else
        manager->SetWorldReferencePoint(managerIndex, GetWorldReferencePoint());
}
