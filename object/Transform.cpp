// Transform: a game object's place in the scene: local pose, father and children, change notification.
#include "object/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryLabels.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "serialize/Transfer.h"

namespace
{
constexpr uint32_t kTransformAfterLoadMask = 75;
constexpr uint32_t kTransformAllLocalMask = 11;
constexpr int32_t kTransformMaxPathNesting = 2000;

// The local values: meta flag 0x800 plus the math-value mark, which their float fields inherit.
constexpr uint32_t kTransformValueMetaFlags = 0x800 | kMetaMathValueType;
constexpr uint32_t kTransformChildrenMetaFlags = 0x10041;
constexpr uint32_t kTransformFatherMetaFlags = 0x10001;

int32_t gTransformPathNesting = 0;

// Raised for the duration of one FindByPath call.
struct TransformPathNestingScope
{
    TransformPathNestingScope() { ++gTransformPathNesting; }
    ~TransformPathNestingScope() { --gTransformPathNesting; }
};

bool TransformIsFinite(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) != 0x7F800000u;
}

void TransformZeroNonFinite(float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!TransformIsFinite(values[i]))
            values[i] = 0.0f;
}

// True when the name equals the path component [begin, begin + length).
bool TransformNameMatches(const char* name, const char* component, size_t length)
{
    return std::strlen(name) == length && std::strncmp(name, component, length) == 0;
}

Transform* TransformFindInActiveList(ActiveGameObjectNode& head, const char* path, size_t nameLength, bool rootOnly)
{
    for (ActiveGameObjectNode* node = head.next; node != &head; node = node->next)
    {
        GameObject* gameObject = node->owner;
        if (!TransformNameMatches(gameObject->GetName(), path, nameLength))
            continue;
        Transform* transform = gameObject->FindTransform();
        if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
            continue;
        if (path[nameLength] == '\0')
        {
            if (gameObject->IsActiveInHierarchy())
                return transform;
            continue;
        }
        Transform* found = transform->FindByPath(path + nameLength + 1);
        if (found != nullptr)
        {
            GameObject* foundObject = found->GetGameObjectPtr();
            if (foundObject != nullptr && foundObject->IsActiveInHierarchy())
                return found;
        }
    }
    return nullptr;
}
} // namespace

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_PendingChangeMask(kTransformAllLocalMask), m_Children(kMemDynamicArray),
      m_LocalScale(0.0f, 0.0f, 0.0f)
{
}

Transform::~Transform()
{
    m_Children.FreeStorage();
}

void Transform::OnAfterLoad(int32_t mode)
{
    Component::OnAfterLoad(mode);
    const bool deferred = m_AfterLoadAnnouncementDeferred != 0;
    m_AfterLoadAnnouncementDeferred = 0;
    if ((mode & 1) != 0)
        RefuseBadLoadedLinks();
    else if (deferred)
    {
        // A walk per copied or woken transform would visit a deep hierarchy once per ancestor.
        UpdateScaleKind();
        return;
    }
    InvalidateCachesRecursive();
    if ((mode & 1) == 0)
    {
        UpdateScaleKind();
        NotifyChanged(kTransformAfterLoadMask);
    }
}

void Transform::AnnounceAfterLoad()
{
    InvalidateCachesRecursive();
    NotifyChanged(kTransformAfterLoadMask);
}

// Links read from a file are untrusted. A father chain that meets this transform again or runs deeper than the
// bound would make every walk over it endless, so the father link is cut; a father that does not list this
// transform, a child listed twice, and a child that names another father (or is no transform) would leave
// dangling links once either side is destroyed, so those links are dropped too. Only objects already loaded are
// looked at: loading here would turn one load into the whole connected hierarchy, recursively. Each link is
// checked again when the object at its other end loads.
bool Transform::RefuseBadLoadedLinks()
{
    bool refused = false;
    const InstanceID selfID = GetInstanceID();
    int32_t depth = 0;
    for (Transform* ancestor = FindLoadedTransform(m_Father); ancestor != nullptr;
         ancestor = FindLoadedTransform(ancestor->m_Father))
    {
        if (ancestor == this || ++depth > kTransformMaxLoadedDepth)
        {
            const std::string message = FormatString(
                "Transform hierarchy of '%s' loops or is deeper than %d levels; it is detached from its parent.",
                GetName(), kTransformMaxLoadedDepth);
            ErrorStringObject(message.c_str(), selfID);
            if (Transform* father = FindLoadedTransform(m_Father))
                father->RemoveFromChildren(this);
            m_Father.SetObject(nullptr);
            refused = true;
            break;
        }
    }
    if (Transform* father = FindLoadedTransform(m_Father); father != nullptr && !father->ListsChild(selfID))
    {
        const std::string message = FormatString(
            "Transform '%s' names a parent that does not list it as a child; it is detached from that parent.",
            GetName());
        ErrorStringObject(message.c_str(), selfID);
        m_Father.SetObject(nullptr);
        refused = true;
    }

    // The children accepted so far: a list while it is short, as for nearly every transform, and a set beside it
    // once it is long, so that a father of thousands of children is checked in one pass.
    constexpr size_t kSearchedListLength = 32;
    std::vector<InstanceID> seen;
    std::unordered_set<InstanceID> seenSet;
    seen.reserve(m_Children.Size());
    for (int32_t i = 0; i < GetChildCount();)
    {
        const InstanceID childID = GetChildInstanceID(i);
        Object* loaded = childID != 0 ? FindLoadedObject(childID) : nullptr;
        const char* problem = nullptr;
        if (childID == 0 || childID == selfID)
            problem = "is missing or is the transform itself";
        else if (seen.size() <= kSearchedListLength ? std::find(seen.begin(), seen.end(), childID) != seen.end()
                                                    : seenSet.count(childID) != 0)
            problem = "is listed more than once";
        else if (loaded != nullptr && !IsReferenceableAs(*loaded, ClassIDs::Transform))
            problem = "is not a transform";
        else if (loaded != nullptr && !static_cast<Transform*>(loaded)->m_Father.RefersTo(this))
            problem = "names another parent";
        if (problem != nullptr)
        {
            const std::string message = FormatString(
                "Transform '%s' lists a child (instance ID %d) that %s; the link is dropped.", GetName(), childID,
                problem);
            ErrorStringObject(message.c_str(), selfID);
            EraseChildAt(i);
            refused = true;
            continue;
        }
        seen.push_back(childID);
        if (seen.size() > kSearchedListLength)
        {
            if (seenSet.empty())
                seenSet.insert(seen.begin(), seen.end());
            else
                seenSet.insert(childID);
        }
        ++i;
    }
    return refused;
}

Transform* Transform::FindLoadedTransform(ImmediateObjectRef<Transform>& reference)
{
    if (reference.IsResolved())
        return reference.GetResolvedPointer();
    // Resolving an object that is already loaded loads nothing.
    const InstanceID instanceID = reference.GetInstanceID();
    return FindLoadedObject(instanceID) != nullptr ? reference.Resolve() : nullptr;
}

bool Transform::ListsChild(InstanceID childID) const
{
    // The children of a loaded level reach their after-load step in the order their father lists them, so each
    // search starts just past where the previous one for the same father ended: a father of thousands of children
    // no longer costs a full scan per child. The place is only where to start; the whole list is still searched.
    thread_local InstanceID hintFather = 0;
    thread_local int32_t hintIndex = 0;
    const InstanceID selfID = GetInstanceID();
    const int32_t count = GetChildCount();
    const int32_t start = hintFather == selfID && hintIndex < count ? hintIndex : 0;
    for (int32_t step = 0; step < count; ++step)
    {
        const int32_t i = start + step < count ? start + step : start + step - count;
        if (GetChildInstanceID(i) == childID)
        {
            hintFather = selfID;
            hintIndex = i + 1;
            return true;
        }
    }
    return false;
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();
    TransformZeroNonFinite(&m_LocalRotation.x, 4);
    TransformZeroNonFinite(&m_LocalPosition.x, 3);
    TransformZeroNonFinite(&m_LocalScale.x, 3);
    const float length = Magnitude(m_LocalRotation);
    m_LocalRotation = length < 1e-5f ? Quaternionf::Identity() : m_LocalRotation / length;
    m_LocalMatrixValid = 0;

    if (Transform* father = GetParent())
    {
        bool listed = false;
        for (int32_t i = 0; i < father->GetChildCount() && !listed; ++i)
            listed = father->GetChildAt(i) == this;
        if (!listed)
            father->m_Children.PushBack(ImmediateObjectRef<Transform>::FromObject(this));
    }

    for (int32_t i = 0; i < GetChildCount();)
    {
        Transform* child = GetChildAt(i);
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            EraseChildAt(i);
            continue;
        }
        if (child->GetParent() != this)
        {
            EraseChildAt(i);
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removedDuplicate = false;
        for (int32_t j = i + 1; j < GetChildCount();)
        {
            if (GetChildAt(j) == child)
            {
                EraseChildAt(j);
                removedDuplicate = true;
                continue;
            }
            ++j;
        }
        if (removedDuplicate)
            ErrorStringObject(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                child->GetInstanceID());
        ++i;
    }
}

void Transform::Reset()
{
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    m_LocalMatrixValid = 0;
    UpdateScaleKind();
    m_CacheValid = 0;
    if (GetGameObjectPtr() != nullptr)
        NotifyChanged(kTransformAllLocalMask);
}

uint32_t Transform::GetEventMask()
{
    GameObject* gameObject = GetGameObjectPtr();
    return (gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChangedMessage))
               ? kTransformChangedEventMask
               : 0;
}

void Transform::OnEventMaskChanged(uint32_t gameObjectEventMask)
{
    m_WantsTransformChanged = static_cast<uint8_t>(gameObjectEventMask & kTransformChangedEventMask);
}

void Transform::EraseChildAt(int32_t index)
{
    std::memmove(static_cast<void*>(&m_Children[index]), &m_Children[index + 1],
                 (m_Children.Size() - index - 1) * sizeof(m_Children[0]));
    m_Children.ResizeDown(m_Children.Size() - 1);
}

void Transform::RemoveFromChildren(Transform* child)
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
    {
        if (m_Children[i].RefersTo(child))
        {
            EraseChildAt(i);
            return;
        }
    }
}

bool Transform::SetParent(Transform* newFather, int32_t options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newFatherObject = newFather != nullptr ? newFather->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) ||
        (newFatherObject != nullptr && newFatherObject->IsDestroying()))
        return false;

    Transform* oldFather = GetParent();
    GameObject* oldFatherObject = oldFather != nullptr ? oldFather->GetGameObjectPtr() : nullptr;
    if ((oldFatherObject != nullptr && oldFatherObject->IsActivating()) ||
        (newFatherObject != nullptr && newFatherObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    if (newFather != nullptr && HasInSubtree(newFather))
        return false;

    SendBeforeParentChanged();
    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetWorldPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    if (oldFather != nullptr)
        oldFather->RemoveFromChildren(this);
    if (newFather != nullptr)
        newFather->m_Children.PushBack(ImmediateObjectRef<Transform>::FromObject(this));
    m_Father.SetObject(newFather);

    uint32_t mask = kPositionChanged | kRotationChanged | kScaleChanged | kParentChanged;
    if ((options & kSetParentKeepWorldPose) != 0)
    {
        SetWorldPositionAndRotationSilently(worldPosition, worldRotation);
        SetWorldScaleFromMatrix(worldRotationAndScale);
        mask = kParentChanged;
    }
    // Handlers may destroy this transform or either father: from here on each is looked up by its ID.
    const InstanceID selfID = GetInstanceID();
    const InstanceID oldFatherObjectID = oldFatherObject != nullptr ? oldFatherObject->GetInstanceID() : 0;
    const InstanceID newFatherObjectID = newFatherObject != nullptr ? newFatherObject->GetInstanceID() : 0;
    NotifyChanged(mask);

    MessageData data;
    for (InstanceID fatherObjectID : {oldFatherObjectID, newFatherObjectID})
        if (Object* fatherObject = fatherObjectID != 0 ? FindLoadedObject(fatherObjectID) : nullptr)
            static_cast<GameObject*>(fatherObject)->DispatchMessageToComponents(kOnTransformChildrenChangedMessage,
                                                                                 data);
    if (FindLoadedObject(selfID) == this)
        InvalidateCachesRecursive();
    return true;
}

void Transform::DetachFromParent(bool notify)
{
    Transform* father = GetParent();
    if (father == nullptr)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (notify && gameObject != nullptr)
        SendBeforeParentChanged();
    if (father->GetChildCount() > 0 && father->m_Children.Back().RefersTo(this))
        father->m_Children.ResizeDown(father->m_Children.Size() - 1);
    else
        father->RemoveFromChildren(this);
    if (notify && gameObject != nullptr)
    {
        GameObject* fatherObject = father->GetGameObjectPtr();
        const InstanceID fatherObjectID = fatherObject != nullptr ? fatherObject->GetInstanceID() : 0;
        NotifyChanged(kParentChanged);
        // A handler may have destroyed the father's game object.
        if (Object* found = fatherObjectID != 0 ? FindLoadedObject(fatherObjectID) : nullptr)
        {
            MessageData data;
            static_cast<GameObject*>(found)->DispatchMessageToComponents(kOnTransformChildrenChangedMessage, data);
        }
    }
}

void Transform::SetAsFirstSibling()
{
    Transform* father = GetParent();
    if (father == nullptr || father->GetChildCount() < 2 || father->GetChildAt(0) == this)
        return;
    father->RemoveFromChildren(this);
    const ImmediateObjectRef<Transform> self = ImmediateObjectRef<Transform>::FromObject(this);
    father->m_Children.InsertRange(0, &self, &self + 1);
    NotifyChanged(kSiblingOrderChanged);
}

bool Transform::IsChildOf(Transform* candidateAncestor)
{
    for (Transform* walk = this; walk != nullptr; walk = walk->GetParent())
        if (walk == candidateAncestor)
            return true;
    return false;
}

bool Transform::HasInSubtree(Transform* candidate)
{
    // The candidate's father chain and this transform's subtree are walked in step, one link each, so the answer
    // costs about the shorter of the two: a fresh transform attached under a deep one, or a deep subtree moved under
    // a root, is checked at once. The subtree side reads only loaded children; at a child that is not loaded it
    // stops, and the father chain alone decides.
    struct Frame
    {
        Transform* transform;
        int32_t nextChild;
    };
    LabeledArray<Frame> subtree(kMemTempAlloc);
    subtree.PushBack({this, 0});
    bool subtreeOpen = true;
    for (Transform* ancestor = candidate; ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        if (ancestor == this)
            return true;
        while (subtreeOpen)
        {
            if (subtree.Empty())
                return false;
            Frame& top = subtree.Back();
            if (top.nextChild >= top.transform->GetChildCount())
            {
                subtree.ResizeDown(subtree.Size() - 1);
                continue;
            }
            ImmediateObjectRef<Transform>& link = top.transform->m_Children[top.nextChild++];
            if (link.IsNull())
                break;
            Transform* child = FindLoadedTransform(link);
            if (child == candidate)
                return true;
            if (child == nullptr)
                subtreeOpen = false;
            else
                subtree.PushBack({child, 0});
            break;
        }
    }
    return false;
}

uint32_t Transform::CountParents()
{
    uint32_t count = 0;
    for (Transform* walk = GetParent(); walk != nullptr; walk = walk->GetParent())
        ++count;
    return count;
}

Transform* Transform::FindByPath(const char* path)
{
    TransformPathNestingScope nesting;
    if (gTransformPathNesting > kTransformMaxPathNesting)
        return nullptr;
    if (path[0] == '\0')
        return this;
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/'))
    {
        Transform* father = GetParent();
        if (path[2] == '\0' || father == nullptr)
            return father;
        return father->FindByPath(path + 3);
    }
    if (path[0] == '/')
        return FindActiveTransformByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (int32_t i = 0; i < GetChildCount(); ++i)
    {
        Transform* child = GetChildAt(i);
        if (child == nullptr || !TransformNameMatches(child->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = child->FindByPath(slash + 1))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformByPath(const char* path)
{
    const bool rootOnly = path[0] == '/';
    if (rootOnly)
        ++path;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (path[0] == '\0' || lists == nullptr)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    const size_t nameLength = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    if (Transform* found = TransformFindInActiveList(lists->tagged, path, nameLength, rootOnly))
        return found;
    return TransformFindInActiveList(lists->untagged, path, nameLength, rootOnly);
}

bool Transform::AnnounceChange(uint32_t mask, uint32_t& outChildMask, bool& outCalledOut)
{
    const uint32_t effective = m_PendingChangeMask | mask;
    outChildMask = effective | kPositionChanged | kAncestorChanged;
    const uint32_t ownMask = m_PendingChangeMask != 0 ? (effective & ~uint32_t(kAncestorChanged)) : effective;
    m_PendingChangeMask = 0;
    m_CacheValid = 0;
    outCalledOut = false;
    if (m_WantsTransformChanged == 0 && (ownMask & kParentChanged) == 0)
        return true;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return true;
    const bool parentNotices = (ownMask & (kParentChanged | kSiblingOrderChanged)) != 0;
    bool changeTold = false;
    if (m_WantsTransformChanged != 0)
    {
        // The usual receivers (the renderers) only flag themselves and the culling scene: told so, nothing ran.
        MessageData data = MessageData::FromInt(static_cast<int32_t>(ownMask));
        changeTold = gameObject->DispatchMessageToQuietHandlers(kOnTransformChangedMessage, data);
        if (changeTold && !parentNotices)
            return true;
    }
    outCalledOut = true;

    // A handler may destroy this transform's game object (and with it the transform): it is looked up again
    // after every call that can run one.
    const InstanceID selfID = GetInstanceID();
    const bool registered = FindLoadedObject(selfID) == this;
    // While no object has been unregistered since, this one is still there without a lookup.
    const uint64_t unregisteredBefore = GetObjectUnregisterCount();
    const auto alive = [&] {
        return !registered || GetObjectUnregisterCount() == unregisteredBefore || FindLoadedObject(selfID) == this;
    };
    if (m_WantsTransformChanged != 0 && !changeTold)
    {
        MessageData data = MessageData::FromInt(static_cast<int32_t>(ownMask));
        gameObject->DispatchMessageCheckingEachCall(kOnTransformChangedMessage, data);
        if (!alive())
            return false;
    }
    if (parentNotices)
    {
        // The refresh of the moved transform's game object covers its whole subtree; one per descendant would
        // walk a deep subtree once per level. A father without a game object leaves the refresh to its children.
        Transform* father = (mask & kAncestorChanged) != 0 ? GetParent() : nullptr;
        if (father == nullptr || father->GetGameObjectPtr() == nullptr)
            gameObject->RefreshActivationAfterParentChange();
        if (!alive())
            return false;
        MessageData data;
        gameObject->DispatchMessageToComponents(kOnTransformParentChangedMessage, data);
        if (!alive())
            return false;
    }
    return true;
}

void Transform::NotifyChanged(uint32_t mask)
{
    // Depth first, each transform before its children. Handlers may destroy or reparent anything, so across them
    // the walk holds instance IDs, never pointers: a transform's children are listed after its own handlers ran,
    // and each is looked up when its turn comes. Where nothing was called out since a child was listed (no
    // handler ran, nothing was loaded) its pointer is still good and the lookup is skipped. The pending list
    // replaces recursion, so the depth of a hierarchy does not bound the thread's stack.
    struct Pending
    {
        Transform* transform;
        InstanceID instanceID;
        uint32_t mask;
        uint32_t calloutsWhenListed;
    };
    LabeledArray<Pending> pending(kMemTempAlloc);
    uint32_t callouts = 0;
    Transform* transform = this;
    uint32_t transformMask = mask;
    while (transform != nullptr)
    {
        uint32_t childMask = transformMask | kPositionChanged | kAncestorChanged;
        bool alive = true;
        if (transform->m_PendingChangeMask == 0 && transform->m_WantsTransformChanged == 0 &&
            (transformMask & kParentChanged) == 0)
        {
            // Nothing to tell: only the cache goes (what AnnounceChange does then, without the call).
            transform->m_CacheValid = 0;
        }
        else
        {
            bool calledOut = false;
            uint32_t announcedChildMask = 0;
            alive = transform->AnnounceChange(transformMask, announcedChildMask, calledOut);
            childMask = announcedChildMask;
            if (calledOut)
                ++callouts;
        }
        Transform* next = nullptr;
        if (alive)
        {
            const int32_t childCount = transform->GetChildCount();
            const ImmediateObjectRef<Transform>* links = transform->m_Children.Data();
            int32_t firstListed = 0;
            if ((childMask & kParentChanged) == 0)
            {
                // Leading children that are loaded leaves with nothing to announce only lose their caches: taken
                // in order here, nothing running in between, they are done as the walk would do them.
                for (; firstListed < childCount; ++firstListed)
                {
                    Transform* child = links[firstListed].GetResolvedPointer();
                    if (child == nullptr)
                    {
                        if (!links[firstListed].IsNull())
                            break;
                        continue;
                    }
                    if (child->GetChildCount() != 0 || child->m_PendingChangeMask != 0 ||
                        child->m_WantsTransformChanged != 0)
                        break;
                    child->m_CacheValid = 0;
                }
            }
            bool allResolved = true;
            for (int32_t i = firstListed; i < childCount && allResolved; ++i)
                allResolved = links[i].IsResolved();
            if (allResolved)
            {
                // Nothing is loaded while listing, so nothing can run: the later children go onto the list last
                // first, and the first is walked at once, without a trip through the list.
                for (int32_t i = childCount - 1; i >= firstListed; --i)
                {
                    Transform* child = links[i].GetResolvedPointer();
                    if (child == nullptr)
                        continue;
                    if (next != nullptr)
                        pending.PushBack({next, next->GetInstanceID(), childMask, callouts});
                    next = child;
                }
            }
            else
            {
                const uint64_t first = pending.Size();
                for (int32_t i = firstListed; i < transform->GetChildCount(); ++i)
                {
                    // Resolving a child that is not loaded yet loads it, which runs its after-load steps.
                    if (!transform->m_Children[i].IsResolved())
                        ++callouts;
                    if (Transform* child = transform->GetChildAt(i))
                        pending.PushBack({child, child->GetInstanceID(), childMask, callouts});
                }
                // Popped from the back: the first child goes last onto the list.
                for (uint64_t a = first, b = pending.Size(); a + 1 < b; ++a, --b)
                    std::swap(pending[a], pending[b - 1]);
            }
        }
        if (next != nullptr)
        {
            transform = next;
            transformMask = childMask;
            continue;
        }
        transform = nullptr;
        while (transform == nullptr && pending.Size() > 0)
        {
            const Pending listed = pending.Back();
            pending.ResizeDown(pending.Size() - 1);
            transform = listed.calloutsWhenListed == callouts
                            ? listed.transform
                            : static_cast<Transform*>(FindLoadedObject(listed.instanceID));
            transformMask = listed.mask;
        }
    }
}

namespace
{
// Visits the transform and its descendants depth first, each before its children, reading each child list as the
// walk reaches it, as a recursive walk would. visit(transform) returns whether to walk the transform's children; it
// may call handlers that destroy or move anything, so the path keeps instance IDs and looks each transform up again
// before reading its next child: the subtree of one gone meanwhile is not walked further.
template <class Visit>
void TransformWalkDepthFirst(Transform& root, Visit&& visit)
{
    struct Frame
    {
        Transform* transform;
        InstanceID instanceID;
        int32_t nextChild;
        bool registered;   // transforms never registered are not looked up
    };
    LabeledArray<Frame> path(kMemTempAlloc);
    const auto enter = [&](Transform& transform) {
        const InstanceID instanceID = transform.GetInstanceID();
        const bool registered = FindLoadedObject(instanceID) == &transform;
        if (visit(transform))
            path.PushBack({&transform, instanceID, 0, registered});
    };
    enter(root);
    while (!path.Empty())
    {
        Frame& top = path.Back();
        Transform* transform = top.transform;
        if ((top.registered && FindLoadedObject(top.instanceID) != transform) ||
            top.nextChild >= transform->GetChildCount())
        {
            path.ResizeDown(path.Size() - 1);
            continue;
        }
        // May grow the path: top is not used after this.
        if (Transform* child = transform->GetChildAt(top.nextChild++))
            enter(*child);
    }
}
} // namespace

void Transform::FlushPendingChanges()
{
    // A transform with pending bits announces them to its whole subtree; below one without, each child flushes.
    TransformWalkDepthFirst(*this, [](Transform& transform) {
        if (transform.m_PendingChangeMask == 0)
            return true;
        transform.NotifyChanged(transform.m_PendingChangeMask);
        return false;
    });
}

void Transform::InvalidateCachesRecursive()
{
    // No handler runs here, so pointers stay valid; the explicit list keeps deep hierarchies off the call stack.
    // A child not loaded yet has no cache to drop, so nothing is loaded. The order of the visits does not matter:
    // the list starts on the stack, as this runs for every animated transform, and what does not fit there goes
    // to a temporary array.
    constexpr int32_t kStackPending = 64;
    Transform* stackPending[kStackPending];
    int32_t stackCount = 0;
    LabeledArray<Transform*> overflow(kMemTempAlloc);
    stackPending[stackCount++] = this;
    while (stackCount > 0 || overflow.Size() > 0)
    {
        Transform* transform = nullptr;
        if (overflow.Size() > 0)
        {
            transform = overflow.Back();
            overflow.ResizeDown(overflow.Size() - 1);
        }
        else
            transform = stackPending[--stackCount];
        transform->m_CacheValid = 0;
        for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        {
            Transform* child = FindLoadedTransform(transform->m_Children[i]);
            if (child == nullptr)
                continue;
            if (stackCount < kStackPending)
                stackPending[stackCount++] = child;
            else
                overflow.PushBack(child);
        }
    }
}

void Transform::SendBeforeParentChanged()
{
    TransformWalkDepthFirst(*this, [](Transform& transform) {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
        {
            MessageData data;
            gameObject->DispatchMessageToComponents(kOnBeforeTransformParentChangedMessage, data);
        }
        return true;
    });
}

void Transform::DispatchMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    TransformWalkDepthFirst(*this, [&message, &data](Transform& transform) {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
            gameObject->DispatchMessageToComponents(message, data);
        return true;
    });
}

void Transform::SetLocalValuesFromStorage(const Quaternionf& rotation, const Vector3f& position,
                                          const Vector3f& scale)
{
    m_LocalRotation = rotation;
    m_LocalPosition = position;
    m_LocalScale = scale;
    m_LocalMatrixValid = 0;
    UpdateScaleKind();
}

void Transform::SetLinksFromStorage(const InstanceID* childIDs, int32_t childCount, InstanceID fatherID)
{
    m_Children.ResizeDown(0);
    m_Children.Reserve(static_cast<uint64_t>(childCount));
    for (int32_t i = 0; i < childCount; ++i)
        m_Children.PushBack(ImmediateObjectRef<Transform>::FromInstanceID(childIDs[i]));
    m_Father.SetInstanceID(fatherID);
}

void Transform::SetLinksToObjects(Transform* const* children, int32_t childCount, Transform* father)
{
    m_Children.ResizeDown(0);
    m_Children.Reserve(static_cast<uint64_t>(childCount));
    for (int32_t i = 0; i < childCount; ++i)
        m_Children.PushBack(ImmediateObjectRef<Transform>::FromObject(children[i]));
    m_Father.SetObject(father);
}

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The local values hold no references: a remapping visit, which every copy gets, has nothing to do there.
    if constexpr (!TransferFunction::kIsRemapping)
    {
        transfer.Transfer(m_LocalRotation, "m_LocalRotation", kTransformValueMetaFlags);
        transfer.Transfer(m_LocalPosition, "m_LocalPosition", kTransformValueMetaFlags);
        transfer.Transfer(m_LocalScale, "m_LocalScale", kTransformValueMetaFlags);
    }
    if constexpr (TransferFunction::kIsReading)
    {
        m_LocalMatrixValid = 0;
        UpdateScaleKind();
    }
    // Cloning links the copies itself.
    if ((transfer.GetOptions() & kTransferCloning) != 0)
        return;

    std::vector<PPtr<Transform>> children;
    children.reserve(m_Children.Size());
    for (int32_t i = 0; i < GetChildCount(); ++i)
        children.emplace_back(GetChildInstanceID(i));
    PPtr<Transform> father(GetFatherInstanceID());
    transfer.Transfer(children, "m_Children", kTransformChildrenMetaFlags);
    transfer.Transfer(father, "m_Father", kTransformFatherMetaFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        // Loops and over-deep chains in these links are refused by OnAfterLoad, before anything walks them.
        std::vector<InstanceID> childIDs(children.size());
        for (size_t i = 0; i < children.size(); ++i)
            childIDs[i] = children[i].GetInstanceID();
        SetLinksFromStorage(childIDs.data(), static_cast<int32_t>(childIDs.size()), father.GetInstanceID());
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        for (size_t i = 0; i < children.size(); ++i)
            StoreTransferredReference(transfer, m_Children[static_cast<int32_t>(i)], children[i].GetInstanceID());
        StoreTransferredReference(transfer, m_Father, father.GetInstanceID());
    }
}

INSTANTIATE_OBJECT_TRANSFER(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

void Transform::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Transform, sizeof(Transform), &ProduceObject<Transform>);
}
