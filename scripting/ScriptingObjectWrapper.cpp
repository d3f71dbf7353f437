// ScriptingObjectWrapper: wrappers are made lazily and stay bound until the native object is destroyed.
#include "scripting/ScriptingObjectWrapper.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "object/Behaviour.h"
#include "object/ClassRegistry.h"
#include "object/DelayedCallManager.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/PPtr.h"
#include "object/Transform.h"

#include <cstring>
#include <vector>

namespace {

// Links a native object and its managed wrapper both ways: the wrapper holds the native address
// and instance ID, the object holds the wrapper. A request by object or by ID first looks for a
// bound wrapper, then makes one from the nearest class that has a script class, and binds it under
// the object-table lock, where another thread's wrapper may already have won. The rest maps script
// classes back to native IDs, passes destroy and unload requests to the object system, and hands
// that system hooks to the same handles and wrapper fields.
constexpr uint32_t kScriptingWrapperStaticField = 0x10; // field attribute bit: the field lives outside instances

// The count is read again on each pass and an empty slot is skipped. The class ID test has to come
// before the static_cast, which checks nothing itself.
void ScriptingWrapperDisableBehaviours(GameObject& gameObject)
{
    for (int32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(index), ClassIDs::Behaviour))
            continue;
        if (auto* behaviour = static_cast<Behaviour*>(gameObject.GetComponentAtIndex(index)))
            behaviour->SetEnabled(false);
    }
}

// Either base may be missing from the common classes and then counts as no match; with both
// missing, the answer is false for any class.
bool ScriptingWrapperIsScriptClass(ScriptingClassPtr klass, const CommonScriptingClasses& common)
{
    return (common.monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, common.monoBehaviour)) ||
           (common.scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, common.scriptableObject));
}

} // namespace

ScriptingObjectPtr GetOrCreateScriptingObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Looked up before the class test below, so a script component that already has its instance
    // still gets it; only one without an instance ends in null.
    if (ScriptingObjectPtr wrapper = object->GetScriptWrapper())
        return wrapper;
    if (object->GetClassID() == ClassIDs::MonoBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = CreateScriptingObjectForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    // The result can differ from the wrapper just made: if another thread bound its own in the
    // meantime, that one is returned and this one stays unbound.
    return BindScriptingObject(wrapper, object);
}

ScriptingObjectPtr CreateScriptingObjectForClassID(int32_t classID)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr)
        return nullptr;
    // Climbs from the ID through its bases. If only the direct base has a script class, the first
    // pass finds nothing and the second makes a wrapper of the base's class.
    for (int32_t current = classID;;)
    {
        if (ScriptingClassPtr klass = manager->GetClassForClassID(current))
            return ScriptingObjectNew(klass);
        // An ID unknown to the registry ends the search before its base is asked for.
        if (ClassRegistry::FindClass(current) == nullptr)
            return nullptr;
        current = ClassRegistry::GetSuperClassID(current);
        if (current == 0)
            return nullptr;
    }
}

ScriptingObjectPtr BindScriptingObject(ScriptingObjectPtr wrapper, Object* object)
{
    LockObjectTable();
    // Read again under the lock, because GetOrCreateScriptingObject made its own check without
    // holding it.
    ScriptingObjectPtr bound = object->GetScriptWrapper();
    if (bound == nullptr)
    {
        ScriptingObjectSetCachedPointer(wrapper, object);
        ScriptingObjectSetInstanceID(wrapper, object->GetInstanceID());
        object->SetScriptWrapper(wrapper);
        bound = wrapper;
    }
    UnlockObjectTable();
    return bound;
}

void RaiseIfScriptingObjectConstructed(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        RaiseNullReferenceForMissingObject(wrapper);
    // A destroyed object keeps its instance ID: binding it again would give one script object two identities.
    if (ScriptingObjectGetInstanceID(wrapper) == 0 && ScriptingObjectGetCachedPointer(wrapper) == nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(wrapper);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    RaiseInvalidOperationException("This %s%s%s was already constructed: a script object gets its engine object once.",
                                   nameSpace, nameSpace[0] != '\0' ? "." : "", ScriptingClassGetName(klass));
}

ScriptingObjectPtr ScriptingObjectFromInstanceID(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateScriptingObject(ResolveObjectRef(instanceID));
}

ScriptingObjectPtr GetOrCreateTrackedScriptingObject(ScriptingGCHandle* record, ScriptingClassPtr klass)
{
    if (record == nullptr)
        return nullptr;
    if (*record != 0)
    {
        if (ScriptingObjectPtr target = ScriptingGCHandleGetTarget(*record))
            return target;
        // The handle has outlived its target, so it is released before the record takes a new one;
        // overwriting it would leak the handle.
        ScriptingGCHandleFree(*record);
        *record = 0;
    }
    ScriptingObjectPtr wrapper = ScriptingObjectNew(klass);
    if (wrapper == nullptr)
        return nullptr;
    *record = ScriptingGCHandleNew(wrapper);
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(klass, fields);
    // Only the first instance field is written, then the loop ends. It must have room for a
    // pointer, since that many bytes are copied over it. A class without instance fields gets no
    // address.
    for (ScriptingFieldPtr field : fields)
    {
        if ((ScriptingFieldGetFlags(field) & kScriptingWrapperStaticField) != 0)
            continue;
        void* address = record;
        std::memcpy(reinterpret_cast<unsigned char*>(wrapper) + ScriptingFieldGetOffset(field), &address,
                    sizeof(address));
        break;
    }
    return wrapper;
}

int32_t ScriptingClassToClassID(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || klass == nullptr)
        return -1;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    if (common.engineObject == nullptr)
        return -1;
    for (ScriptingClassPtr current = klass;
         current != nullptr && ScriptingClassIsSubclassOf(current, common.engineObject);
         current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        // Script assets share the native MonoBehaviour class, so the name is swapped before the
        // registry is asked.
        if (current == common.scriptableObject ||
            (std::strcmp(name, "ScriptableObject") == 0 &&
             std::strcmp(ScriptingClassGetNamespace(current), "TavixEngine") == 0))
            name = "MonoBehaviour";
        const int32_t classID = ClassRegistry::FindClassIDByName(name);
        const bool scriptClass = ScriptingWrapperIsScriptClass(current, common);
        // A name match alone is not enough. Take a script class named Camera that derives from
        // MonoBehaviour: the registry may find a native Camera, but that ID is not derived from
        // MonoBehaviour while scriptClass is true, so the walk goes on to the base MonoBehaviour.
        if (classID >= 0 && IsDerivedFrom(classID, ClassIDs::MonoBehaviour) == scriptClass)
            return classID;
    }
    return -1;
}

void ScriptingDestroyObject(InstanceID instanceID, float delaySeconds)
{
    Object* object = ResolveObjectRef(instanceID);
    if (object == nullptr)
        return;
    // With a positive delay nothing is disabled now and the behaviours keep their state. Deeper
    // descendants than the direct children are not touched here.
    if (delaySeconds <= 0.0f)
    {
        const int32_t classID = object->GetClassID();
        if (IsDerivedFrom(classID, ClassIDs::Behaviour))
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (classID == ClassIDs::GameObject)
        {
            auto* gameObject = static_cast<GameObject*>(object);
            ScriptingWrapperDisableBehaviours(*gameObject);
            if (Transform* transform = gameObject->FindTransform())
                for (int32_t index = 0; index < transform->GetChildCount(); ++index)
                    if (Transform* child = transform->GetChildAt(index))
                        if (GameObject* childObject = child->GetGameObjectPtr())
                            ScriptingWrapperDisableBehaviours(*childObject);
        }
    }
    DestroyObjectDelayed(object, delaySeconds);
}

void ScriptingDestroyObjectImmediate(Object* object)
{
    DestroyObjectWithChecks(object, false);
}

void DeleteObjectLocked(Object* object)
{
    if (object == nullptr)
        return;
    // The asset keeps its place in its file, so a later reference reads it again.
    LockObjectTable();
    UnloadObjectNow(object);
    UnlockObjectTable();
}

void InstallScriptingObjectHooks()
{
    ScriptingObjectHooks hooks;
    // The hook carries the handle as int32_t and gcHandleFree casts it back, so the two
    // conversions must stay a matching pair.
    hooks.gcHandleNew = [](ScriptingObjectPtr wrapper) { return static_cast<int32_t>(ScriptingGCHandleNew(wrapper)); };
    hooks.gcHandleFree = [](int32_t handle) { ScriptingGCHandleFree(static_cast<ScriptingGCHandle>(handle)); };
    hooks.getCachedPointer = [](ScriptingObjectPtr wrapper) {
        return static_cast<Object*>(ScriptingObjectGetCachedPointer(wrapper));
    };
    hooks.setCachedPointer = [](ScriptingObjectPtr wrapper, Object* object) {
        ScriptingObjectSetCachedPointer(wrapper, object);
    };
    hooks.getInstanceID = &ScriptingObjectGetInstanceID;
    SetScriptingObjectHooks(hooks);
}
