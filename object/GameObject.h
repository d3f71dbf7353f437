// GameObject: the scene node: an ordered component list, name, layer, tag, active flag and activation walk.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LabeledArray.h"
#include "object/Component.h"
#include "object/ImmediateObjectRef.h"
#include "object/ObjectNameString.h"

class GameObject;
class PostLoadQueue;
class Transform;

// One element of a game object's component list: the class ID read without resolving the component.
struct ComponentEntry
{
    int32_t classID = 0;
    uint32_t eventMask = 0;   // the component's bits of its game object's mask, as last counted; kept in memory only
    ImmediateObjectRef<Component> component;
};
static_assert(sizeof(ComponentEntry) == 16);

// Membership in one of the two active-game-object lists; next and previous are null while unlinked.
struct ActiveGameObjectNode
{
    ActiveGameObjectNode* next = nullptr;
    ActiveGameObjectNode* previous = nullptr;
    GameObject* owner = nullptr;   // null in the sentinel heads

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    // Links this node right after the head.
    void InsertAfter(ActiveGameObjectNode& head);
};

// Circular lists with sentinel heads: active game objects with a non-zero tag, and those with tag 0.
struct ActiveGameObjectLists
{
    ActiveGameObjectNode tagged;
    ActiveGameObjectNode untagged;
};

// Null before the game object class's initialise callback and after its cleanup.
ActiveGameObjectLists* GetActiveGameObjectLists();
void CreateActiveGameObjectLists();
// Unlinks every node of both lists, then frees the record.
void DestroyActiveGameObjectLists();

// m_ActiveCache value meaning "not yet computed".
constexpr uint8_t kActiveCacheUnknown = 255;

class GameObject : public EditorExtension
{
    using Super = EditorExtension;

public:
    static constexpr int32_t kClassID = ClassIDs::GameObject;

    GameObject(MemoryLabel label, ObjectCreationMode mode);
    ~GameObject() override;

    void OnAfterLoad(int32_t mode) override;
    // Keeps only loadable components owned by this object, and exactly one transform, at index 0.
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.GetCharacters(); }
    void SetName(const char* name) override;
    void SetHideFlags(int32_t flags) override;
    int32_t GetClassID() const override { return ClassIDs::GameObject; }

    // Component access; each resolves only the entry it returns.
    Transform* FindTransform();
    Component* FindComponentOfExactClass(int32_t classID);
    Component* FindComponentDerivedFrom(int32_t classID);
    int32_t CountComponentsDerivedFrom(int32_t classID) const;
    // The first component of a class that the requirement table says conflicts with the class.
    Component* FindConflictingComponent(int32_t classID);
    Component* GetComponentAtIndex(int32_t index) { return m_Component[index].component.Resolve(); }
    InstanceID GetComponentInstanceIDAtIndex(int32_t index) const
    {
        return m_Component[index].component.GetInstanceID();
    }
    int32_t GetComponentClassIDAtIndex(int32_t index) const { return m_Component[index].classID; }
    int32_t GetComponentCount() const { return static_cast<int32_t>(m_Component.Size()); }
    int32_t GetComponentIndex(const Component* component);

    // Changing the component list.
    void AddComponentInternal(Component* component);
    void AttachComponentSilently(Component* component);
    void RemoveComponentAtIndex(int32_t index);
    // Merges extra transforms into one, adds one when none is left, and moves it to index 0.
    void FixTransformComponent(bool preferPlainTransform, bool evenIfPersistent);

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    void SetIsStatic(bool isStatic);

    // Activity.
    bool IsSelfActive() const { return m_IsActive != 0; }
    bool IsActiveInHierarchy();
    void Activate();
    void Deactivate(int32_t operation);
    void SetSelfActive(bool active);
    void SetActiveRecursively(bool active);
    void SetActiveFlagRecursively(bool active);
    void RefreshActivationAfterParentChange();
    void UpdateActivation(int32_t operation);
    bool IsActivating() const { return m_IsActivating != 0; }

    // Bookkeeping.
    uint32_t GetEventMask() const { return m_EventMask; }
    void ComputeEventMask();
    // Asks every component again; components are told when the mask changed.
    void UpdateEventMask();
    // What UpdateEventMask would give after one component came or its mask grew, without asking the others again
    // while the entries' counted bits still add up to the mask; otherwise a whole UpdateEventMask.
    void UpdateEventMaskForComponent(Component& component);
    void UpdateActiveListMembership();
    bool IsInActiveList() const { return m_ActiveListNode.IsLinked(); }
    void PrepareForDestroy();
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // Messages: one bit test per entry, resolving only components whose class handles the message.
    void DispatchMessageToComponents(const MessageIdentifier& message, MessageData& data);
    // Delivers the message and returns true when every component that handles it is loaded and has a quiet
    // handler (nothing can then run between the calls); otherwise calls nothing and returns false.
    bool DispatchMessageToQuietHandlers(const MessageIdentifier& message, MessageData& data);
    // The dispatch that looks this object and the component list up again after every call, for a caller that
    // already found a handler that is not quiet.
    void DispatchMessageCheckingEachCall(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    // Stored-form access for loading. Values from a file are checked before they index the derivation
    // matrix or become a layer-mask shift: entries whose class is not a registered component class are
    // dropped and a layer of 32 or more reads as 0, each with an error; both return false then.
    bool SetComponentListFromStorage(const ComponentEntry* entries, int32_t count);
    // Once per list read from a file, before anything dispatches on the list's classes: an entry whose class
    // differs from its component's own (a damaged file) takes the component's class, with an error. The
    // game object's and each of its components' after-load steps ask, whichever runs first.
    void TakeLoadedComponentClasses();
    void SetActiveFlagFromStorage(bool active) { m_IsActive = active ? 1 : 0; }
    bool SetLayerFromStorage(uint32_t layer);
    void SetTagFromStorage(uint16_t tag) { m_Tag = tag; }

    ActiveGameObjectNode& GetActiveListNode() { return m_ActiveListNode; }

    // Searches over the hierarchy (GameObjectUtility.cpp).
    // Exact class, on this object, else on the nearest ancestor that has one.
    Component* FindComponentInAncestors(int32_t classID);
    // For class 114, the first script component whose script class is or derives from the script's class.
    Component* FindComponentOfClassOrScript(int32_t classID, Object* monoScript);
    // Depth first, parent before children; inactive objects only when asked.
    void GetComponentsInChildren(bool includeInactive, int32_t classID, std::vector<Component*>& outComponents);
    void CollectComponentsOfExactClass(int32_t classID, std::vector<Component*>& outComponents);

    // Component table (skipped while cloning), layer, name, tag, active flag.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();
    static void StaticCleanup();

private:
    // One game object of an activation walk: its state is settled on the way down (false when it is already
    // being activated), its components are told on the way up, after its children.
    bool BeginActivationStep(bool& outActive, bool& outChanged);
    void EndActivationStep(int32_t operation, bool active, bool changed, PostLoadQueue& queue);
    // Later entries move down one place; the component is not touched. The erasing form leaves the event mask to
    // be asked of every component again; the moving form is for a removal that counts it itself.
    void EraseComponentEntry(int32_t index);
    void MoveComponentEntriesDown(int32_t index);
    // An entry for the component, which now names this game object as its own.
    void AppendComponentEntry(Component* component);
    void DropOneSidedComponentLinks();
    // After an entry of these counted bits left the list.
    void UpdateEventMaskAfterRemoval(const ComponentEntry& removed);
    void AnnounceEventMask(uint32_t mask);
    // False when the others must be asked.
    bool CountComponentEventMask(Component& component);
    // A class that handles the transform-changed message changes the transform's share when it comes or goes.
    static bool ChangesTransformShare(int32_t classID);

    LabeledArray<ComponentEntry> m_Component;
    uint32_t m_Layer = 0;              // 0 to 31
    uint16_t m_Tag = 0;                // 0 is "Untagged"
    uint8_t m_IsActive = 0;
    uint8_t m_ActiveCache = kActiveCacheUnknown;
    uint8_t m_IsDestroying = 0;
    uint8_t m_IsActivating = 0;
    uint8_t m_ComponentClassesTaken = 1;   // 0 from a list read from a file until its classes are checked
    uint8_t m_EventMaskCounted = 0;    // 1 while the entries' counted bits OR to m_EventMask
    uint32_t m_EventMask = 0;          // OR of the components' event masks
    ObjectNameString m_Name;
    ActiveGameObjectNode m_ActiveListNode;
};
