// ScriptingObjectQueries: a managed type becomes a native class ID when it wraps a native class, else it is
// matched as a script class against script components.
#include "scripting/ScriptingObjectQueries.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ScriptComponentHooks.h"
#include "object/Transform.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Objects with this header bit are left out of FindAllObjectsOfType unless the mode is 2.
constexpr uint32_t kQueryDoNotSaveHideBit = 1u << 17;
// Room for 250 wrappers when pointers take 8 bytes; larger searches use the heap.
constexpr size_t kQueryStackScratchBytes = 2000;

// Either a native class ID (classID >= 0) or a script class matched against script components.
struct ComponentSearchKey
{
    // The defaults, -1 with a null class, match no component at all.
    int32_t classID = -1;
    ScriptingClassPtr scriptClass = nullptr;
};

ComponentSearchKey QueryMakeSearchKey(ScriptingClassPtr klass)
{
    ComponentSearchKey key;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Only a class that is itself the managed counterpart of a native class gets an ID. A user
    // script class is not in that table, gets -1 and is searched for as a script class, as is
    // every class while no manager exists.
    key.classID = manager != nullptr ? manager->GetClassIDForClass(klass) : -1;
    if (key.classID < 0)
        key.scriptClass = klass;
    return key;
}

bool QueryComponentMatches(GameObject& gameObject, int32_t index, const ComponentSearchKey& key)
{
    const int32_t classID = gameObject.GetComponentClassIDAtIndex(index);
    if (key.classID >= 0)
    {
        // The exact match is tested first so that it also serves the two classes excluded from the
        // derived-class test below.
        if (classID == key.classID)
            return true;
        // Cameras and animations are found only by their exact class.
        if (key.classID == ClassIDs::Camera || key.classID == ClassIDs::Animation)
            return false;
        return IsDerivedFrom(classID, key.classID);
    }
    if (classID != ClassIDs::MonoBehaviour || key.scriptClass == nullptr)
        return false;
    // The component is fetched only once its class ID shows it is a script component, so other
    // components are rejected by ID alone.
    Component* component = gameObject.GetComponentAtIndex(index);
    return ScriptClassIsOrDerivesFrom(GetScriptClassOfComponent(component), key.scriptClass);
}

// Appends the wrappers of the matches on one game object; stops after the first when asked.
void QueryCollectOnGameObject(GameObject& gameObject, const ComponentSearchKey& key, bool includeInactive,
                              bool firstOnly, std::vector<ScriptingObjectPtr>& outWrappers)
{
    if (!includeInactive && !gameObject.IsActiveInHierarchy())
        return;
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        if (!QueryComponentMatches(gameObject, index, key))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(gameObject.GetComponentAtIndex(index));
        // A match without a wrapper is passed over and does not count as the first, so a firstOnly
        // search goes on to the next component.
        if (wrapper == nullptr)
            continue;
        outWrappers.push_back(wrapper);
        if (firstOnly)
            return;
    }
}

// Every transform below, depth first in child order, each game object's matches before its children's. An explicit
// stack of transforms replaces recursion, so a deep hierarchy does not bound the thread's stack; nothing called
// here can destroy a transform.
void QueryCollectChildren(Transform& transform, const ComponentSearchKey& key, bool includeInactive,
                          std::vector<ScriptingObjectPtr>& outWrappers)
{
    struct Frame
    {
        // The transform being walked and the index of the child to visit next, which together let
        // the walk resume after a subtree is finished.
        Transform* transform;
        int32_t nextChild;
    };
    // Starts at the given transform but never collects from it; the caller has already handled its
    // game object. For children B and D, with C below B, the order is B, C, D.
    std::vector<Frame> path{{&transform, 0}};
    while (!path.empty())
    {
        Frame& top = path.back();
        if (top.nextChild >= top.transform->GetChildCount())
        {
            path.pop_back();
            continue;
        }
        // The index is advanced before the push below, because push_back may reallocate the vector
        // and leave the reference top dangling.
        Transform* child = top.transform->GetChildAt(top.nextChild++);
        if (child == nullptr)
            continue;
        if (GameObject* childObject = child->GetGameObjectPtr())
            QueryCollectOnGameObject(*childObject, key, includeInactive, false, outWrappers);
        // Pushed even if the child has no game object or is inactive, so the walk still reaches
        // what lies beneath it.
        path.push_back({child, 0});
    }
}

// The script-side vector holds its references in managed memory only while they are in the array; until then
// the wrappers stay reachable through their native objects' GC handles.
void QueryCollectComponents(GameObject& gameObject, ScriptingClassPtr klass, bool recursive, bool includeInactive,
                            bool searchParents, std::vector<ScriptingObjectPtr>& outWrappers)
{
    // Made once and reused for the whole search, which saves a table lookup per game object.
    const ComponentSearchKey key = QueryMakeSearchKey(klass);
    // The object's own matches come first in every mode, so both the child walk and the parent
    // walk start one step away from it.
    QueryCollectOnGameObject(gameObject, key, includeInactive, false, outWrappers);
    if (!recursive)
        return;
    Transform* transform = gameObject.FindTransform();
    if (transform == nullptr)
        return;
    if (!searchParents)
    {
        QueryCollectChildren(*transform, key, includeInactive, outWrappers);
        return;
    }
    // Goes upwards from the direct parent to the root, so matches on nearer ancestors precede
    // those on farther ones.
    for (Transform* parent = transform->GetParent(); parent != nullptr; parent = parent->GetParent())
        if (GameObject* parentObject = parent->GetGameObjectPtr())
            QueryCollectOnGameObject(*parentObject, key, includeInactive, false, outWrappers);
}

// Only mode 1 filters: it keeps objects that are not persistent and, where they belong to a game
// object, are active in the hierarchy. Other modes accept everything here.
bool QueryPassesModeFilter(Object& object, int32_t mode, const CommonScriptingClasses& common)
{
    if (mode != 1)
        return true;
    if (object.IsPersistent())
        return false;
    const int32_t classID = object.GetClassID();
    if (classID == ClassIDs::GameObject)
        return static_cast<GameObject&>(object).IsActiveInHierarchy();
    // Neither a game object nor a component, so there is no active state to test.
    if (!IsDerivedFrom(classID, ClassIDs::Component))
        return true;
    auto& component = static_cast<Component&>(object);
    if (classID == ClassIDs::MonoBehaviour)
    {
        // A script object whose class derives from scriptableObject has the MonoBehaviour class ID
        // but needs no game object, so it is accepted before the test below would turn it away.
        ScriptingClassPtr scriptClass = GetScriptClassOfComponent(&component);
        if (scriptClass != nullptr && common.scriptableObject != nullptr &&
            ScriptingClassIsSubclassOf(scriptClass, common.scriptableObject))
            return true;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

} // namespace

// Gathers candidates by native class, filters them by mode and header bit, then by managed class.
// Null is returned only after an error has been logged; a valid type without matches gives an
// empty array.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int32_t classID = ScriptingClassToClassID(klass);
    // The range is checked before the registry is asked, so FindClass never sees an ID outside 0
    // to kClassIDBound - 1.
    if (classID < 0 || classID >= kClassIDBound || ClassRegistry::FindClass(classID) == nullptr)
    {
        const std::string message =
            std::string("FindAllObjectsOfType: The type has to be derived from TavixEngine.Object. Type is ") +
            ScriptingClassGetName(klass) + ".";
        ErrorString(message.c_str());
        return nullptr;
    }
    const CommonScriptingClasses& common = GetScriptingManager()->GetCommonClasses();

    std::vector<InstanceID> instanceIDs;
    FindInstanceIDsOfClass(classID, &instanceIDs, true);
    // Gives the result a stable order, ascending by instance ID, whatever order the search
    // produced.
    std::sort(instanceIDs.begin(), instanceIDs.end());

    const size_t scratchBytes = instanceIDs.size() * sizeof(ScriptingObjectPtr);
    ScriptingObjectPtr stackScratch[kQueryStackScratchBytes / sizeof(ScriptingObjectPtr)];
    std::unique_ptr<ScriptingObjectPtr[]> heapScratch;
    ScriptingObjectPtr* found = stackScratch;
    // Every ID could pass the filters, so the scratch is sized for all of them. With 8-byte
    // pointers, 249 IDs take 1992 bytes and stay on the stack; 250 reach 2000 and go to the heap.
    if (scratchBytes >= kQueryStackScratchBytes)
    {
        heapScratch = std::make_unique<ScriptingObjectPtr[]>(instanceIDs.size());
        found = heapScratch.get();
    }

    int32_t foundCount = 0;
    for (InstanceID instanceID : instanceIDs)
    {
        // Looked up by ID at each step, so an object that is no longer loaded is skipped instead
        // of being reached through a stale pointer.
        Object* object = FindLoadedObject(instanceID);
        if (object == nullptr)
            continue;
        if (mode != 2 && (object->GetHeaderBits() & kQueryDoNotSaveHideBit) != 0)
            continue;
        if (!QueryPassesModeFilter(*object, mode, common))
            continue;
        ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(object);
        // The native class ID can be broader than the requested type, since many script classes
        // share one native class, so the wrapper's own class decides. foundCount advances only
        // here, keeping the used scratch contiguous.
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            found[foundCount++] = wrapper;
    }

    // Created after filtering because script arrays have a fixed length, which is known only now.
    ScriptingArrayPtr result = ScriptingArrayNew(klass, foundCount);
    for (int32_t index = 0; index < foundCount; ++index)
        ScriptingArraySetPointerElement(result, index, found[index]);
    return result;
}

ScriptingObjectPtr GetComponentByScriptingType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    // The raise does not return, so the type conversion below never receives a null type.
    if (systemType == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return GetComponentByScriptingClass(gameObject, ScriptingClassFromSystemType(systemType));
}

ScriptingObjectPtr GetComponentByScriptingClass(GameObject& gameObject, ScriptingClassPtr klass)
{
    std::vector<ScriptingObjectPtr> wrappers;
    // Inactive game objects are searched too, and the search stops at the first match, so the
    // vector holds at most one wrapper.
    QueryCollectOnGameObject(gameObject, QueryMakeSearchKey(klass), true, true, wrappers);
    return wrappers.empty() ? nullptr : wrappers.front();
}

ScriptingArrayPtr GetComponentsIntoArray(GameObject& gameObject, ScriptingClassPtr klass, bool useTypeForArray,
                                         bool recursive, bool includeInactive, bool searchParents)
{
    std::vector<ScriptingObjectPtr> wrappers;
    QueryCollectComponents(gameObject, klass, recursive, includeInactive, searchParents, wrappers);
    // Without useTypeForArray the elements are typed as the managed Component class, whatever
    // class was searched for.
    ScriptingClassPtr elementClass = useTypeForArray ? klass : GetCommonClassForClassID(ClassIDs::Component);
    ScriptingArrayPtr result = ScriptingArrayNew(elementClass, static_cast<int32_t>(wrappers.size()));
    for (size_t index = 0; index < wrappers.size(); ++index)
        ScriptingArraySetPointerElement(result, static_cast<int32_t>(index), wrappers[index]);
    return result;
}

// Fills a script-side generic list in place by writing its private fields directly, so the array,
// the size and the version must be kept consistent here just as the list's own methods would keep
// them.
void GetComponentsIntoList(GameObject& gameObject, ScriptingClassPtr searchClass, ScriptingClassPtr elementClass,
                           bool recursive, bool includeInactive, bool searchParents, ScriptingObjectPtr list)
{
    if (list == nullptr)
        RaiseArgumentException("The results list cannot be null");
    std::vector<ScriptingObjectPtr> wrappers;
    QueryCollectComponents(gameObject, searchClass, recursive, includeInactive, searchParents, wrappers);

    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = GetGenericListItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingClassGetFieldByName(listClass, "_size");
    ScriptingFieldPtr versionField = ScriptingClassGetFieldByName(listClass, "_version");
    // All three fields are required before anything is written, so an object that is not such a
    // list is rejected unchanged.
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        RaiseArgumentException("The results list cannot be null");
    auto* listBytes = reinterpret_cast<unsigned char*>(list);
    // References into the managed object itself: assigning to items, size or version below changes
    // the list directly.
    auto& items = *reinterpret_cast<ScriptingArrayPtr*>(listBytes + ScriptingFieldGetOffset(itemsField));
    auto& size = *reinterpret_cast<int32_t*>(listBytes + ScriptingFieldGetOffset(sizeField));
    auto& version = *reinterpret_cast<int32_t*>(listBytes + ScriptingFieldGetOffset(versionField));

    const int32_t matchCount = static_cast<int32_t>(wrappers.size());
    // The existing array is kept when it is long enough, so a list reused between calls stops
    // allocating once it has grown. A new array has exactly matchCount elements.
    if (ScriptingArrayLengthOrZero(items) < matchCount)
        items = ScriptingArrayNew(elementClass, matchCount);
    const int32_t capacity = ScriptingArrayLengthOrZero(items);
    // Runs over the whole capacity, not just the matches. With a capacity of 8 and 3 matches,
    // slots 0 to 2 get wrappers and 3 to 7 become null, so old entries no longer keep their
    // objects reachable.
    for (int32_t index = 0; index < capacity; ++index)
        ScriptingArraySetPointerElement(items, index, index < matchCount ? wrappers[static_cast<size_t>(index)] : nullptr);
    size = matchCount;
    // The list's enumerators compare this number, so a script loop running over the list notices
    // that its contents were replaced. It is raised even when nothing matched.
    ++version;
}

// Calls the named method on each script component that has it, and returns whether at least one
// was called. Inactive game objects are refused outright.
bool CallMethodOnScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActiveInHierarchy() || gameObject.GetComponentCount() == 0)
        return false;
    // Copied before the first call, because the game object may be gone afterwards and could not
    // be asked for its ID.
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The component count is read again on each pass, since a called script may add or remove
    // components.
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        if (gameObject.GetComponentClassIDAtIndex(index) != ClassIDs::MonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentAtIndex(index));
        // A component without a managed instance has nothing to call the method on.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethod method = behaviour->FindMethodByName(methodName);
        // Not having the method is normal here: the component is skipped without an error.
        if (method.IsEmpty())
            continue;
        behaviour->InvokeEntry(method, argument);
        called = true;
        // The call may have destroyed the game object and with it this component list.
        if (FindLoadedObject(gameObjectID) == nullptr)
            return true;
    }
    return called;
}
