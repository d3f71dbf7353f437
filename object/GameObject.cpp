// GameObject: the scene node: an ordered component list, name, layer, tag, active flag and activation walk.
#include "object/GameObject.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/MemoryManager.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryLabels.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/ComponentRequirements.h"
#include "object/HierarchyWalk.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/PostLoadQueue.h"
#include "object/Transform.h"
#include "serialize/Transfer.h"

namespace
{
// Object::OnAfterLoad mode of components woken by activation.
constexpr int32_t kGameObjectAwakeFromActivation = 8;
constexpr int32_t kGameObjectStoredVersion = 4;
// Hidden halves, strong references, and the 0x10000 mark every owner and component-list reference carries.
constexpr uint32_t kGameObjectComponentListMetaFlags = 0x10041;

ActiveGameObjectLists* gActiveGameObjectLists = nullptr;

} // namespace

void ActiveGameObjectNode::Unlink()
{
    UnlinkListNode(*this);
}

void ActiveGameObjectNode::InsertAfter(ActiveGameObjectNode& head)
{
    next = head.next;
    previous = &head;
    head.next->previous = this;
    head.next = this;
}

ActiveGameObjectLists* GetActiveGameObjectLists()
{
    return gActiveGameObjectLists;
}

void CreateActiveGameObjectLists()
{
    if (gActiveGameObjectLists != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(ActiveGameObjectLists), alignof(ActiveGameObjectLists),
                                           kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    gActiveGameObjectLists = new (memory) ActiveGameObjectLists();
    InitListHead(gActiveGameObjectLists->tagged);
    InitListHead(gActiveGameObjectLists->untagged);
}

void DestroyActiveGameObjectLists()
{
    if (gActiveGameObjectLists == nullptr)
        return;
    DetachAllListNodes(gActiveGameObjectLists->tagged);
    DetachAllListNodes(gActiveGameObjectLists->untagged);
    FreeWithLabel(gActiveGameObjectLists, kMemBaseObject);
    gActiveGameObjectLists = nullptr;
}

GameObject::GameObject(MemoryLabel label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(kMemBaseObject)
{
    m_ActiveListNode.owner = this;
}

GameObject::~GameObject()
{
    m_ActiveListNode.Unlink();
    m_Name.Release();
    m_Component.FreeStorage();
}

void GameObject::OnAfterLoad(int32_t mode)
{
    if ((mode & 1) != 0)
    {
        TakeLoadedComponentClasses();
        DropOneSidedComponentLinks();
    }
    UpdateEventMask();
    UpdateActiveListMembership();
}

// A component list read from a file may name a component twice, one that belongs to another game object, or an
// object that is no component: destroying either owner would leave the other with a dangling entry, so such
// entries are dropped. The components are resolved (one level: their own after-load steps do not load further).
void GameObject::DropOneSidedComponentLinks()
{
    const InstanceID selfID = GetInstanceID();
    for (int32_t i = 0; i < GetComponentCount();)
    {
        const InstanceID componentID = m_Component[i].component.GetInstanceID();
        Component* component = m_Component[i].component.Resolve();
        const char* problem = nullptr;
        if (m_Component[i].component.IsNull())
            problem = "is no component";
        else if (component != nullptr && component->GetGameObjectInstanceID() != selfID)
            problem = "belongs to another game object";
        for (int32_t j = 0; j < i && problem == nullptr; ++j)
            if (m_Component[j].component.GetInstanceID() == componentID)
                problem = "is listed more than once";
        if (problem == nullptr)
        {
            ++i;
            continue;
        }
        const std::string message = FormatString(
            "GameObject '%s' lists a component (instance ID %d) that %s; the entry is dropped.", GetName(),
            componentID, problem);
        ErrorStringObject(message.c_str(), selfID);
        EraseComponentEntry(i);
    }
}

void GameObject::TakeLoadedComponentClasses()
{
    if (m_ComponentClassesTaken != 0)
        return;
    m_ComponentClassesTaken = 1;
    m_EventMaskCounted = 0;
    for (ComponentEntry& entry : m_Component)
    {
        Component* component = entry.component.Resolve();
        if (component == nullptr || component->GetClassID() == entry.classID)
            continue;
        // Lookups and message dispatch cast by the entry's class: a wrong one would treat the component as
        // another class.
        const std::string message = FormatString(
            "GameObject '%s' lists a component (instance ID %d) as class %d, but it is a %s; the entry takes its "
            "class.",
            GetName(), entry.component.GetInstanceID(), entry.classID, component->GetClassNameString().c_str());
        ErrorStringObject(message.c_str(), GetInstanceID());
        entry.classID = component->GetClassID();
    }
}

void GameObject::Reset()
{
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.Assign(name, GetAllocationLabel());
}

void GameObject::SetHideFlags(int32_t flags)
{
    Object::SetHideFlags(flags);
    for (int32_t i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->SetHideFlags(flags);
}

Transform* GameObject::FindTransform()
{
    for (ComponentEntry& entry : m_Component)
        if (entry.classID == ClassIDs::Transform || entry.classID == ClassIDs::RectTransform)
            return static_cast<Transform*>(entry.component.Resolve());
    return nullptr;
}

Component* GameObject::FindComponentOfExactClass(int32_t classID)
{
    for (ComponentEntry& entry : m_Component)
        if (entry.classID == classID)
            return entry.component.Resolve();
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int32_t classID)
{
    for (ComponentEntry& entry : m_Component)
        if (IsDerivedFrom(entry.classID, classID))
            return entry.component.Resolve();
    return nullptr;
}

int32_t GameObject::CountComponentsDerivedFrom(int32_t classID) const
{
    int32_t count = 0;
    for (const ComponentEntry& entry : m_Component)
        if (IsDerivedFrom(entry.classID, classID))
            ++count;
    return count;
}

Component* GameObject::FindConflictingComponent(int32_t classID)
{
    const std::vector<int32_t>& conflicting = GetConflictingComponentClasses(classID);
    if (conflicting.empty())
        return nullptr;
    for (ComponentEntry& entry : m_Component)
        for (int32_t conflictClassID : conflicting)
            if (IsDerivedFrom(entry.classID, conflictClassID))
                return entry.component.Resolve();
    return nullptr;
}

int32_t GameObject::GetComponentIndex(const Component* component)
{
    for (int32_t i = 0; i < GetComponentCount(); ++i)
        if (m_Component[i].component.Resolve() == component)
            return i;
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    // The component's bits are counted below.
    AppendComponentEntry(component);
    component->SetHideFlags(GetHideFlags());
    // A script component's Awake or OnEnable may destroy it or this game object.
    const InstanceID selfID = GetInstanceID();
    const InstanceID componentID = component->GetInstanceID();
    component->OnAfterLoad(IsActiveInHierarchy() ? kGameObjectAwakeFromActivation : 0);
    if (FindLoadedObject(selfID) != this || FindLoadedObject(componentID) != component)
        return;
    MessageData data = MessageData::FromObject(component, ClassIDs::Component);
    DispatchMessageToComponents(kOnDidAddComponentMessage, data);
    // The handlers may have destroyed the component or this game object.
    if (FindLoadedObject(selfID) != this)
        return;
    if (FindLoadedObject(componentID) == component)
        UpdateEventMaskForComponent(*component);
    else
        UpdateEventMask();
}

void GameObject::AppendComponentEntry(Component* component)
{
    m_Component.PushBack({component->GetClassID(), 0, ImmediateObjectRef<Component>::FromObject(component)});
    component->SetGameObjectInternal(this);
}

void GameObject::AttachComponentSilently(Component* component)
{
    AppendComponentEntry(component);
    // Its bits are not counted: the next update asks every component.
    m_EventMaskCounted = 0;
}

void GameObject::MoveComponentEntriesDown(int32_t index)
{
    const uint64_t count = m_Component.Size();
    std::memmove(static_cast<void*>(&m_Component[index]), &m_Component[index + 1],
                 (count - index - 1) * sizeof(ComponentEntry));
    m_Component.ResizeDown(count - 1);
}

void GameObject::EraseComponentEntry(int32_t index)
{
    MoveComponentEntriesDown(index);
    // The entry's bits leave uncounted: the next update asks every component.
    m_EventMaskCounted = 0;
}

void GameObject::RemoveComponentAtIndex(int32_t index)
{
    const ComponentEntry removed = m_Component[index];
    Component* component = m_Component[index].component.Resolve();
    MoveComponentEntriesDown(index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateEventMaskAfterRemoval(removed);
}

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        ErrorString("A game object can only be in one layer. The layer needs to be in the range [0...31]");
        return;
    }
    m_Layer = layer;
    MessageData data;
    DispatchMessageToComponents(kOnLayersChangedMessage, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveListMembership();
    MessageData data;
    DispatchMessageToComponents(kOnLayersChangedMessage, data);
}

void GameObject::SetIsStatic(bool)
{
}

bool GameObject::IsActiveInHierarchy()
{
    if (m_ActiveCache != kActiveCacheUnknown)
        return m_ActiveCache != 0;
    // Up the father chain, without recursion, to the first game object whose state is known or settled by itself;
    // every one passed on the way takes that state. Each passed one holds 1 meanwhile, as its own flag allows, so a
    // chain that loops ends where it meets itself.
    GameObject* settled = this;
    for (GameObject* gameObject = this; gameObject->m_ActiveCache == kActiveCacheUnknown;)
    {
        gameObject->m_ActiveCache = (gameObject->m_IsActive != 0 && !gameObject->IsPersistent()) ? 1 : 0;
        Transform* transform = gameObject->FindTransform();
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        if (father == nullptr || gameObject->m_ActiveCache == 0)
        {
            settled = gameObject;
            break;
        }
        GameObject* fatherObject = father->GetGameObjectPtr();
        if (fatherObject == nullptr)
        {
            gameObject->m_ActiveCache = 0;
            settled = gameObject;
            break;
        }
        settled = fatherObject;
        gameObject = fatherObject;
    }
    if (settled->m_ActiveCache == 0)
    {
        for (GameObject* gameObject = this; gameObject != settled;)
        {
            gameObject->m_ActiveCache = 0;
            gameObject = gameObject->FindTransform()->GetParent()->GetGameObjectPtr();
        }
    }
    return m_ActiveCache != 0;
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    m_IsActive = 1;
    UpdateActivation(kDeactivateNormal);
}

void GameObject::Deactivate(int32_t operation)
{
    if (!IsActiveInHierarchy())
    {
        m_IsActive = 0;
        return;
    }
    m_IsActive = 0;
    UpdateActivation(operation);
}

void GameObject::SetSelfActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kDeactivateNormal);
}

void GameObject::SetActiveRecursively(bool active)
{
    SetActiveFlagRecursively(active);
    UpdateActivation(kDeactivateNormal);
}

void GameObject::SetActiveFlagRecursively(bool active)
{
    // Descendants before their fathers; nothing is called out, only flags change.
    const uint8_t flag = active ? 1 : 0;
    WalkGameObjectHierarchy(
        *this, [](GameObject&) { return true; }, [flag](GameObject& gameObject) { gameObject.m_IsActive = flag; });
}

void GameObject::RefreshActivationAfterParentChange()
{
    if (m_ActiveCache == kActiveCacheUnknown)
        return;
    UpdateActivation(kDeactivateNormal);
}

void GameObject::UpdateActivation(int32_t operation)
{
    // Children first: deactivation reaches the deepest descendants before their fathers' components. Awake steps
    // run from the queue once the walk is done. A woken transform announces nothing in its awake step: each woken
    // subtree is announced once, from its top, after every awake step ran, so a deep hierarchy is not walked once
    // per level.
    struct StepState
    {
        bool active;
        bool changed;
        bool fatherWakes;
    };
    LabeledArray<StepState> states(kMemTempAlloc);
    LabeledArray<InstanceID> wokenTopTransformIDs(kMemTempAlloc);
    PostLoadQueue queue(kMemTempAlloc);
    WalkGameObjectHierarchy(
        *this,
        [&states](GameObject& gameObject) {
            StepState state;
            state.fatherWakes = !states.Empty() && states.Back().active && states.Back().changed;
            if (!gameObject.BeginActivationStep(state.active, state.changed))
                return false;
            states.PushBack(state);
            return true;
        },
        [&states, &queue, &wokenTopTransformIDs, operation](GameObject& gameObject) {
            const StepState state = states.Back();
            states.ResizeDown(states.Size() - 1);
            gameObject.EndActivationStep(operation, state.active, state.changed, queue);
            if (state.active && state.changed && !state.fatherWakes)
                if (Transform* transform = gameObject.FindTransform())
                    wokenTopTransformIDs.PushBack(transform->GetInstanceID());
        });
    queue.CompleteAllScriptsByExecutionOrder(kGameObjectAwakeFromActivation);
    queue.Clear();
    // An awake step may have destroyed any of them: each is looked up again.
    for (InstanceID transformID : wokenTopTransformIDs)
        if (Object* found = FindLoadedObject(transformID))
            static_cast<Transform*>(found)->AnnounceAfterLoad();
}

bool GameObject::BeginActivationStep(bool& outActive, bool& outChanged)
{
    if (m_IsActivating != 0)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return false;
    }
    m_IsActivating = 1;

    const uint8_t oldCache = m_ActiveCache;
    m_ActiveCache = kActiveCacheUnknown;
    outActive = IsActiveInHierarchy();
    outChanged = oldCache == kActiveCacheUnknown || (oldCache != 0) != outActive;
    return true;
}

void GameObject::EndActivationStep(int32_t operation, bool active, bool changed, PostLoadQueue& queue)
{
    if (changed)
    {
        // Callbacks may change the list, so the count is read on every pass.
        for (int32_t i = 0; i < GetComponentCount(); ++i)
        {
            Component* component = GetComponentAtIndex(i);
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                if (IsDerivedFrom(m_Component[i].classID, ClassIDs::Transform))
                    static_cast<Transform*>(component)->DeferAfterLoadAnnouncement();
                queue.Add(component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveListMembership();
        else
            m_ActiveListNode.Unlink();
    }
    m_IsActivating = 0;
}

void GameObject::ComputeEventMask()
{
    m_EventMask = 0;
    for (int32_t i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = GetComponentAtIndex(i);
        const uint32_t share = component != nullptr ? component->GetEventMask() : 0;
        m_Component[i].eventMask = share;
        m_EventMask |= share;
    }
}

void GameObject::UpdateEventMask()
{
    const uint32_t oldMask = m_EventMask;
    m_EventMask = 0;
    m_EventMaskCounted = 0;
    if (m_IsDestroying != 0)
        return;
    ComputeEventMask();
    m_EventMaskCounted = 1;
    if (m_EventMask != oldMask)
        AnnounceEventMask(m_EventMask);
}

void GameObject::AnnounceEventMask(uint32_t mask)
{
    m_EventMask = mask;
    for (int32_t i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->OnEventMaskChanged(m_EventMask);
}

bool GameObject::ChangesTransformShare(int32_t classID)
{
    return IsDerivedFrom(classID, ClassIDs::Transform) ||
           GetMessageHandlerTable().HasMessageCallback(classID, kOnTransformChangedMessage.messageIndex);
}

// Asking every component at each add and remove made an object of many script components quadratic to build
// and to empty; a component's own bits are counted in its entry, so only it is asked.
void GameObject::UpdateEventMaskForComponent(Component& component)
{
    if (!CountComponentEventMask(component))
        UpdateEventMask();
}

bool GameObject::CountComponentEventMask(Component& component)
{
    int32_t index = GetComponentCount() - 1;
    // A component that just came is the last entry.
    while (index >= 0 && m_Component[index].component.GetInstanceID() != component.GetInstanceID())
        --index;
    if (m_EventMaskCounted == 0 || m_IsDestroying != 0 || index < 0 ||
        ChangesTransformShare(m_Component[index].classID))
        return false;
    const uint32_t share = component.GetEventMask();
    // Bits it no longer has may still be another component's: only asking all tells.
    if ((m_Component[index].eventMask & ~share) != 0)
        return false;
    m_Component[index].eventMask = share;
    if ((m_EventMask | share) != m_EventMask)
        AnnounceEventMask(m_EventMask | share);
    return true;
}

void GameObject::UpdateEventMaskAfterRemoval(const ComponentEntry& removed)
{
    if (m_EventMaskCounted == 0 || m_IsDestroying != 0 || ChangesTransformShare(removed.classID))
    {
        UpdateEventMask();
        return;
    }
    const uint32_t lost = removed.eventMask;
    uint32_t kept = 0;
    for (int32_t i = 0; i < GetComponentCount() && kept != lost; ++i)
        kept |= m_Component[i].eventMask & lost;
    if (kept != lost)
        AnnounceEventMask((m_EventMask & ~lost) | kept);
}

void GameObject::UpdateActiveListMembership()
{
    m_ActiveListNode.Unlink();
    if (!IsActiveInHierarchy() || gActiveGameObjectLists == nullptr)
        return;
    m_ActiveListNode.InsertAfter(m_Tag != 0 ? gActiveGameObjectLists->tagged : gActiveGameObjectLists->untagged);
}

void GameObject::PrepareForDestroy()
{
    m_IsDestroying = 1;
    for (int32_t i = 0; i < GetComponentCount(); ++i)
        if (Component* component = GetComponentAtIndex(i))
            component->OnBeginDestroy();
}

bool GameObject::DispatchMessageToQuietHandlers(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& table = GetMessageHandlerTable();
    if (!table.HasQuietHandlers(message.messageIndex))
        return false;
    const int32_t count = GetComponentCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t classID = m_Component[i].classID;
        if (!table.HasMessageCallback(classID, message.messageIndex))
            continue;
        if (!table.IsQuietHandler(classID, message.messageIndex) || !m_Component[i].component.IsResolved())
            return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t classID = m_Component[i].classID;
        if (!table.HasMessageCallback(classID, message.messageIndex))
            continue;
        if (Component* component = m_Component[i].component.GetResolvedPointer())
            table.HandleMessage(component, classID, message.messageIndex, data);
    }
    return true;
}

void GameObject::DispatchMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    if (!DispatchMessageToQuietHandlers(message, data))
        DispatchMessageCheckingEachCall(message, data);
}

void GameObject::DispatchMessageCheckingEachCall(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& table = GetMessageHandlerTable();
    // Handlers may add or remove components, or destroy this game object. The count is read again after every
    // call; a removal before the receiver's entry restarts the walk, which then skips the components already
    // passed; this object's own destruction ends it.
    const InstanceID selfID = GetInstanceID();
    const bool registered = FindLoadedObject(selfID) == this;
    // While no object has been unregistered since, this one is still there without a lookup.
    const uint64_t unregisteredBefore = GetObjectUnregisterCount();
    // The called entries: the first few on the stack, as most messages reach one or two handlers.
    constexpr int32_t kPassedOnStack = 8;
    InstanceID passedOnStack[kPassedOnStack];
    int32_t passedOnStackCount = 0;
    LabeledArray<InstanceID> passed(kMemTempAlloc);
    const auto wasPassed = [&](InstanceID entryID) {
        return std::find(passedOnStack, passedOnStack + passedOnStackCount, entryID) !=
                   passedOnStack + passedOnStackCount ||
               std::find(passed.begin(), passed.end(), entryID) != passed.end();
    };
    bool restarted = false;
    for (int32_t i = 0; i < GetComponentCount(); ++i)
    {
        // Only the called entries are remembered: the others are passed over again after a restart by the same
        // tests, and a message most components do not handle then costs no list as long as the object's. Their
        // IDs are not read either: the ID of a resolved entry is in the component, whose memory a message that
        // passes it by has no need to bring in.
        const int32_t classID = m_Component[i].classID;
        if (!table.HasMessageCallback(classID, message.messageIndex))
            continue;
        const InstanceID entryID = m_Component[i].component.GetInstanceID();
        if (restarted && wasPassed(entryID))
            continue;
        Component* component = m_Component[i].component.Resolve();
        if (component == nullptr)
            continue;
        if (passedOnStackCount < kPassedOnStack)
            passedOnStack[passedOnStackCount++] = entryID;
        else
            passed.PushBack(entryID);
        table.HandleMessage(component, classID, message.messageIndex, data);
        if (registered && GetObjectUnregisterCount() != unregisteredBefore && FindLoadedObject(selfID) != this)
            return;
        if (i >= GetComponentCount() || m_Component[i].component.GetInstanceID() != entryID)
        {
            restarted = true;
            i = -1;
        }
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& table = GetMessageHandlerTable();
    for (int32_t i = 0; i < GetComponentCount(); ++i)
    {
        const int32_t classID = m_Component[i].classID;
        if (!table.HasMessageCallback(classID, message.messageIndex))
            continue;
        Component* component = m_Component[i].component.Resolve();
        if (component != nullptr && table.WillHandle(component, classID, message.messageIndex))
            return true;
    }
    return false;
}

bool GameObject::SetComponentListFromStorage(const ComponentEntry* entries, int32_t count)
{
    bool allValid = true;
    m_ComponentClassesTaken = 0;
    m_EventMaskCounted = 0;
    m_Component.ResizeDown(0);
    m_Component.Reserve(static_cast<uint64_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t classID = entries[i].classID;
        if (classID < 0 || classID >= kClassIDBound || ClassRegistry::FindClass(classID) == nullptr ||
            !IsDerivedFrom(classID, ClassIDs::Component))
        {
            const std::string message =
                FormatString("GameObject '%s' lists a component of unknown class %d; the entry is dropped.",
                             GetName(), classID);
            ErrorStringObject(message.c_str(), GetInstanceID());
            allValid = false;
            continue;
        }
        m_Component.PushBack(entries[i]);
    }
    return allValid;
}

bool GameObject::SetLayerFromStorage(uint32_t layer)
{
    if (layer >= 32)
    {
        const std::string message =
            FormatString("GameObject '%s' has layer %u; the layer needs to be in the range [0...31] and is set to 0.",
                         GetName(), layer);
        ErrorStringObject(message.c_str(), GetInstanceID());
        m_Layer = 0;
        return false;
    }
    m_Layer = layer;
    return true;
}

// Stored form: the component table (class ID and reference per entry), layer, name, tag and active flag; nothing
// follows the flag. Values read from a file go through the checked loading setters.
template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGameObjectStoredVersion);
    // Cloning builds the component lists itself.
    if ((transfer.GetOptions() & kTransferCloning) == 0)
    {
        std::vector<std::pair<int32_t, PPtr<Component>>> components;
        components.reserve(m_Component.Size());
        for (const ComponentEntry& entry : m_Component)
            components.emplace_back(entry.classID, PPtr<Component>(entry.component.GetInstanceID()));
        transfer.Transfer(components, "m_Component", kGameObjectComponentListMetaFlags);
        if constexpr (TransferFunction::kIsReading)
        {
            std::vector<ComponentEntry> entries(components.size());
            for (size_t i = 0; i < components.size(); ++i)
            {
                entries[i].classID = components[i].first;
                entries[i].component.SetInstanceID(components[i].second.GetInstanceID());
            }
            SetComponentListFromStorage(entries.data(), static_cast<int32_t>(entries.size()));
        }
        else if constexpr (TransferFunction::kIsRemapping)
        {
            m_EventMaskCounted = 0;
            for (size_t i = 0; i < components.size(); ++i)
                StoreTransferredReference(transfer, m_Component[i].component, components[i].second.GetInstanceID());
        }
    }

    uint32_t layer = m_Layer;
    std::string name = m_Name.GetCharacters();
    uint16_t tag = m_Tag;
    bool active = m_IsActive != 0;
    transfer.Transfer(layer, "m_Layer");
    transfer.Transfer(name, "m_Name");
    transfer.Transfer(tag, "m_Tag");
    transfer.Transfer(active, "m_IsActive");
    if constexpr (TransferFunction::kIsReading)
    {
        SetLayerFromStorage(layer);
        m_Name.Assign(name.c_str(), GetAllocationLabel());
        SetTagFromStorage(tag);
        SetActiveFlagFromStorage(active);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

void GameObject::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GameObject, sizeof(GameObject), &ProduceObject<GameObject>);
}

void GameObject::StaticCleanup()
{
    DestroyActiveGameObjectLists();
    DestroyMessageHandlerTable();
}
