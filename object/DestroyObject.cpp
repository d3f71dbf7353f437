// DestroyObject: checked immediate destruction of components, game object hierarchies and other objects, and the
// batch deletion of listed objects.
#include "object/DestroyObject.h"

#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/HierarchyWalk.h"
#include "object/PersistentObjectLoader.h"
#include "object/Transform.h"
#include "core/RequiredHook.h"

namespace
{
constexpr const char* kDestroyMultipleTimesMessage =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kDestroyWhileActivatingMessage =
    "Cannot destroy GameObject while it is being activated or deactivated.";

// Class IDs outside the table's range count as derived from nothing, so such an object reaches the
// plain deletion at the end of DestroyObjectWithChecks.
bool DestroyIsDerivedFrom(const Object& object, int32_t baseClassID)
{
    const int32_t classID = object.GetClassID();
    return classID >= 0 && classID < kClassIDBound && IsDerivedFrom(classID, baseClassID);
}

// All refusals come before the first callback, so a refused component is left as it was. Once
// Deactivate has run there is no way back, and the later early returns only mean that the
// component is already gone.
void DestroyComponentWithChecks(Component& component, bool skipDependencyCheck)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    if (component.GetClassID() == ClassIDs::MonoBehaviour)
    {
        // An unset hook is reported but does not stop the destruction; the script is then treated
        // as not being destroyed yet.
        if (hooks.isDestroyInProgress == nullptr)
            ReportUnsetRequiredHook("script components: isDestroyInProgress");
        else if (hooks.isDestroyInProgress(&component))
        {
            ErrorString(kDestroyMultipleTimesMessage);
            return;
        }
    }
    // Without a game object there is nothing to deactivate, no list to leave and no dependency to
    // check, so the remaining refusals are bypassed, including the one for forbidden immediate
    // destruction.
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.OnBeginDestroy();
        DeleteObjectNow(&component);
        return;
    }
    if (IsImmediateDestroyForbidden())
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          component.GetInstanceID());
        return;
    }
    // DestroyGameObjectHierarchy marks its game objects before deleting them, so a callback that
    // tries to destroy one of their components in between ends here.
    if (gameObject->IsDestroying())
    {
        ErrorString(kDestroyMultipleTimesMessage);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    std::string error;
    if (!skipDependencyCheck && !CanRemoveComponent(component, &error))
    {
        ErrorStringObject(error.c_str(), component.GetInstanceID());
        return;
    }
    // This refusal holds even when the caller skips the dependency check.
    if (component.GetClassID() == ClassIDs::RectTransform)
    {
        const std::string message =
            FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, "
                         "please call 'Destroy' on the game object instead. Destroying the RectTransform component is "
                         "not allowed.",
                         gameObject->GetName());
        ErrorStringObject(message.c_str(), component.GetInstanceID());
        return;
    }

    // The component's own callbacks may destroy it; it is looked up again after each.
    const InstanceID instanceID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kDeactivateDestroyComponent);
        if (FindLoadedObject(instanceID) != &component)
            return;
    }
    component.OnBeginDestroy();
    if (FindLoadedObject(instanceID) != &component)
        return;
    // The index is looked up only now, because the callbacks above may have added or removed
    // components and shifted it.
    const int32_t index = gameObject->GetComponentIndex(&component);
    if (index == -1)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    // Deletion comes after removal from the game object, so its component list does not keep a
    // pointer to freed memory.
    DeleteObjectNow(&component);
}

void DestroyGameObjectWithChecks(GameObject& gameObject)
{
    if (IsImmediateDestroyForbidden())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorString(kDestroyMultipleTimesMessage);
        return;
    }
    // The father matters because the destruction detaches this object from it, which changes the
    // father's children while it is being activated. Without a Transform or a father only the
    // object's own state counts.
    Transform* transform = gameObject.FindTransform();
    Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* fatherObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    if (gameObject.IsActivating() || (fatherObject != nullptr && fatherObject->IsActivating()))
    {
        ErrorStringObject(kDestroyWhileActivatingMessage, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

} // namespace

// The class decides the path: components and game objects get their own checks, asset bundles are
// refused, and anything else is deleted at once. The dependency flag affects components only.
void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (DestroyIsDerivedFrom(*object, ClassIDs::Component))
    {
        DestroyComponentWithChecks(*static_cast<Component*>(object), skipDependencyCheck);
        return;
    }
    if (DestroyIsDerivedFrom(*object, ClassIDs::GameObject))
    {
        DestroyGameObjectWithChecks(*static_cast<GameObject*>(object));
        return;
    }
    if (DestroyIsDerivedFrom(*object, ClassIDs::AssetBundle))
    {
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy "
                          "an asset bundle.",
                          object->GetInstanceID());
        return;
    }
    DeleteObjectNow(object);
}

// The order matters: deactivation runs while the hierarchy is whole, marking then refuses further
// destruction from callbacks, and detaching takes the root out of its surviving parent before any
// memory is freed. Collection and deletion come last.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(kDeactivateDestroyGameObject);
    int32_t count = 0;
    PrepareHierarchyForDestroy(gameObject, count);
    if (Transform* transform = gameObject.FindTransform())
        transform->DetachFromParent(true);
    DestroyList list(kMemGarbageCollector);
    // The count only sizes the list: a root with 3 components and a child with 2 give 4 + 3 = 7.
    list.Reserve(static_cast<uint64_t>(count));
    CollectHierarchyForDestroy(gameObject, list);
    DestroyQueuedObjects(list);
}

void PrepareHierarchyForDestroy(GameObject& gameObject, int32_t& inOutCount)
{
    // Each game object is marked before its children are read, which refuses its destruction from the callbacks.
    // The subtree of one being activated is left alone.
    WalkGameObjectHierarchy(
        gameObject,
        [&inOutCount](GameObject& current) {
            if (current.IsActivating())
            {
                ErrorStringObject(kDestroyWhileActivatingMessage, current.GetInstanceID());
                return false;
            }
            current.PrepareForDestroy();
            // The 1 is the game object itself. The count is added to and not reset, so the caller
            // sets the starting value.
            inOutCount += current.GetComponentCount() + 1;
            return true;
        },
        [](GameObject&) {});
}

// The work is done in the second callback, after the children: for a root A with a child B the
// list holds B's components, B, A's components, then A.
void CollectHierarchyForDestroy(GameObject& gameObject, DestroyList& list)
{
    WalkGameObjectHierarchy(
        gameObject, [](GameObject&) { return true; },
        [&list](GameObject& current) {
            if (current.IsActivating())
            {
                // This object is not listed and so survives; detaching it keeps it from pointing
                // at a parent that the same batch may delete.
                if (Transform* transform = current.FindTransform())
                    transform->DetachFromParent(true);
                ErrorStringObject(kDestroyWhileActivatingMessage, current.GetInstanceID());
                return;
            }
            for (int32_t i = 0; i < current.GetComponentCount(); ++i)
                QueueForDestroy(current.GetComponentAtIndex(i), list);
            QueueForDestroy(&current, list);
        });
}

void QueueForDestroy(Object* object, DestroyList& list)
{
    if (object == nullptr)
        return;
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (object->IsPersistent())
    {
        // With the hook unset the problem is reported and the object is still listed, so it is
        // deleted without being detached from its file.
        if (loader.detachObjectFromFile != nullptr)
            loader.detachObjectFromFile(object->GetInstanceID(), 1);
        else
            ReportUnsetRequiredHook("persistent object loader: detachObjectFromFile");
    }
    list.PushBack(object);
}

void DestroyQueuedObjects(DestroyList& list)
{
    // The lock spans the whole batch. Each object leaves the table before its memory is freed, so
    // a lookup cannot return a pointer to a deleted object.
    LockObjectTable();
    for (Object* object : list)
    {
        // Null entries come from DestroyObjectsByInstanceID, which lists the lookup result even
        // for an ID that is not loaded.
        if (object == nullptr)
            continue;
        object->UnregisterInstanceID();
        DestroyObjectMemory(object);
    }
    UnlockObjectTable();
    list.FreeStorage();
}

void DestroyObjectsByInstanceID(const InstanceID* instanceIDs, int32_t count)
{
    DestroyList list(kMemGarbageCollector);
    list.Reserve(static_cast<uint64_t>(count));
    // Every lookup is finished before the first deletion starts.
    for (int32_t i = 0; i < count; ++i)
        list.PushBack(FindLoadedObject(instanceIDs[i]));
    DestroyQueuedObjects(list);
}

void DestroyGameObjectsByInstanceID(const std::vector<InstanceID>& instanceIDs)
{
    const auto findGameObject = [](InstanceID instanceID) -> GameObject* {
        Object* object = FindLoadedObjectLocked(instanceID);
        if (object == nullptr || !DestroyIsDerivedFrom(*object, ClassIDs::GameObject))
            return nullptr;
        return static_cast<GameObject*>(object);
    };
    // For a list of a child and its root, the child is passed over here, the root takes both, and
    // the second loop finds neither. A game object without a Transform counts as a root.
    for (InstanceID instanceID : instanceIDs)
    {
        GameObject* gameObject = findGameObject(instanceID);
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->FindTransform();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectWithChecks(gameObject, false);
    }
    // This reaches children whose parent is not in the list. A root that was refused above is
    // still loaded and is tried once more.
    for (InstanceID instanceID : instanceIDs)
        if (GameObject* leftOver = findGameObject(instanceID))
            DestroyObjectWithChecks(leftOver, false);
}
