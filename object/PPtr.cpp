// PPtr: a reference to an engine object by instance ID, resolved (and loaded) on use.
#include "object/PPtr.h"

#include "core/ThreadID.h"

Object* ResolveObjectRef(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ResolveObjectRefUnchecked(instanceID);
}

Object* ResolveObjectRefUnchecked(InstanceID instanceID)
{
    if (Object* object = FindLoadedObject(instanceID))
        return object;
    // Negative IDs are run-time objects: a destroyed one is not recreated.
    return LoadObjectFromPersistentManager(instanceID);
}

Object* DerefFromAnyThread(InstanceID instanceID)
{
    if (IsMainThread())
        return ResolveObjectRef(instanceID);
    if (Object* object = FindLoadedObjectLocked(instanceID))
        return object;
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (instanceID == 0 || loader.readObjectOnLoadingThread == nullptr)
        return nullptr;
    return loader.readObjectOnLoadingThread(instanceID);
}

void InstanceIDToFileReference(InstanceID instanceID, FileReference& outReference)
{
    outReference = FileReference{};
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (loader.instanceIDToFileReference != nullptr)
        loader.instanceIDToFileReference(instanceID, outReference);
}

void FileReferenceToInstanceID(const FileReference& reference, InstanceID& outInstanceID)
{
    outInstanceID = 0;
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (loader.fileReferenceToInstanceID != nullptr)
        loader.fileReferenceToInstanceID(reference, outInstanceID);
}

bool IsNativeObjectAlive(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    if (hooks.getCachedPointer != nullptr && hooks.getCachedPointer(wrapper) != nullptr)
        return true;
    const InstanceID instanceID = hooks.getInstanceID != nullptr ? hooks.getInstanceID(wrapper) : 0;
    Object* object = ResolveObjectRef(instanceID);
    // A script component whose native side is gone is dead even when its file could provide it again.
    return object != nullptr && object->GetClassID() != ClassIDs::MonoBehaviour;
}

bool CompareBaseObjects(ScriptingObjectPtr a, ScriptingObjectPtr b)
{
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    const bool aNull = a == nullptr || !IsNativeObjectAlive(a);
    const InstanceID aInstanceID = (a != nullptr && hooks.getInstanceID != nullptr) ? hooks.getInstanceID(a) : 0;
    if (b == nullptr)
        return aNull;
    const bool bAlive = IsNativeObjectAlive(b);
    if (aNull || !bAlive)
        return aNull && !bAlive;
    const InstanceID bInstanceID = hooks.getInstanceID != nullptr ? hooks.getInstanceID(b) : 0;
    return aInstanceID == bInstanceID;
}
