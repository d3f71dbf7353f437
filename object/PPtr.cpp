// PPtr: a reference to an engine object by instance ID, resolved (and loaded) on use.
#include "object/PPtr.h"

#include <map>
#include <mutex>
#include <unordered_set>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Mutex.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "core/RequiredHook.h"

namespace
{
// Referenced objects already reported as being of the wrong class.
Mutex gWrongClassReportedLock;
// Holds instance IDs rather than pointers, so an entry never dangles when its object is destroyed.
// PPtr::DerefFromAnyThread reaches the class check from other threads too, which is why each
// access takes the lock above.
std::unordered_set<InstanceID> gWrongClassReported;

// A class counts as registered when the derivation matrix marks it as derived from itself. The
// range and dimension tests come first, so IsDerivedFrom is asked only about IDs from 0 to
// kClassIDBound - 1, and only once the matrix has a size.
bool PPtrIsRegisteredClass(int32_t classID)
{
    return classID >= 0 && classID < kClassIDBound && gClassDerivationMatrixDimension != 0 &&
           IsDerivedFrom(classID, classID);
}
} // namespace

bool IsReferenceableAs(const Object& object, int32_t referencedClassID)
{
    if (referencedClassID == ClassIDs::Object)
        return true;
    const int32_t classID = object.GetClassID();
    if (!PPtrIsRegisteredClass(classID) || !PPtrIsRegisteredClass(referencedClassID))
        return true;
    return IsDerivedFrom(classID, referencedClassID);
}

void ForgetWrongClassReports()
{
    MutexLock lock(gWrongClassReportedLock);
    gWrongClassReported.clear();
}

Object* CheckReferencedClass(Object* object, int32_t referencedClassID)
{
    if (object == nullptr || IsReferenceableAs(*object, referencedClassID))
        return object;
    const InstanceID instanceID = object->GetInstanceID();
    bool first = false;
    {
        MutexLock lock(gWrongClassReportedLock);
        // The second member of the result is true only when the ID was not yet in the set. Test
        // and mark are thus one step under the lock, and two threads meeting the same object
        // cannot both report it.
        first = gWrongClassReported.insert(instanceID).second;
    }
    // The lock is already released here, so building and logging the message does not hold up
    // other threads that check references.
    if (first)
    {
        const std::string message = FormatString(
            "A reference to a %s names '%s' (instance ID %d), which is a %s; the reference reads as null.",
            ClassRegistry::GetClassName(referencedClassID).c_str(), object->GetName(), instanceID,
            ClassRegistry::GetClassName(object->GetClassID()).c_str());
        ErrorStringObject(message.c_str(), instanceID);
    }
    return nullptr;
}

Object* ResolveObjectRef(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ResolveObjectRefUnchecked(instanceID);
}

// Looks in the map first; a miss goes to the persistent manager, so a plain dereference can cost a
// load. Zero is not filtered here: ResolveObjectRef does that before calling.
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
    // Off the main thread the map is read through the locking lookup, since other threads may be
    // using it at the same time.
    if (Object* object = FindLoadedObjectLocked(instanceID))
        return object;
    const PersistentObjectLoader& loader = GetPersistentObjectLoader();
    if (instanceID == 0)
        return nullptr;
    if (loader.readObjectOnLoadingThread == nullptr)
    {
        ReportUnsetRequiredHook("persistent object loader: readObjectOnLoadingThread");
        return nullptr;
    }
    return loader.readObjectOnLoadingThread(instanceID);
}

// Looks only at objects already in the map and never loads one. outError is written only when the
// result is false.
bool CheckLoadedReferenceClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError)
{
    const Object* target = FindLoadedObject(instanceID);
    if (target == nullptr || IsReferenceableAs(*target, referencedClassID))
        return true;
    outError = FormatString("refers to a %s; the field takes a %s", target->GetClassNameString().c_str(),
                            ClassRegistry::GetClassName(referencedClassID).c_str());
    return false;
}

bool IsNativeObjectAlive(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return false;
    const ScriptingObjectHooks& hooks = GetScriptingObjectHooks();
    // The report does not end the call: whichever hook is present is still used. Without
    // getInstanceID the ID below stays 0, which resolves to null.
    if (hooks.getCachedPointer == nullptr || hooks.getInstanceID == nullptr)
        ReportUnsetRequiredHook("scripting object link: getCachedPointer and getInstanceID");
    if (hooks.getCachedPointer != nullptr && hooks.getCachedPointer(wrapper) != nullptr)
        return true;
    // No cached pointer does not yet mean dead: the object may be unloaded but still available by
    // its ID, and this lookup may load it.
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
    // Dead wrappers and null count as the same value. With a destroyed and b null the result is
    // true, two destroyed objects are equal whatever their IDs, and a destroyed and a live one
    // differ.
    if (aNull || !bAlive)
        return aNull && !bAlive;
    const InstanceID bInstanceID = hooks.getInstanceID != nullptr ? hooks.getInstanceID(b) : 0;
    return aInstanceID == bInstanceID;
}

const char* BuildPPtrTypeName(int32_t classID)
{
    // Kept for the rest of the run: every reference field of the class shares its text.
    static std::mutex namesMutex;
    // Entries are never erased or changed, and a std::map does not move its nodes on insertion, so
    // the returned c_str() stays valid while other classes are added.
    static std::map<int32_t, std::string> names;
    std::lock_guard<std::mutex> lock(namesMutex);
    auto found = names.find(classID);
    if (found == names.end())
    {
        const ClassIDInfo* info = FindClassIDInfo(classID);
        const std::string name = info != nullptr ? info->name : ClassRegistry::GetClassName(classID);
        found = names.emplace(classID, FormatString("PPtr<%s>", name.c_str())).first;
    }
    return found->second.c_str();
}
