// LayerMaskBindings: the engine's implementations of the internal calls of TavixEngine.LayerMask, Coroutine,
// ScriptableObject and Resources.
#include "scripting/ScriptBindings.h"

#include "scripting/BuiltinResourceLookup.h"
#include "scripting/Coroutine.h"
#include "scripting/ScriptableObjectCreation.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/LayerMaskBindings.h"

#include "core/StringUtilities.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/TagManager.h"
#include "persistence/ResourceManager.h"

#include <string>
#include <vector>

namespace {

// Null until the settings managers are in: nothing is listed then.
ResourceManager* ResourcesManagerIfExists()
{
    return static_cast<ResourceManager*>(GetManagerContext().GetManager(kResourceManagerSlot));
}

// The entry's object as the requested class: its own wrapper when that is the class or derives from it, else a
// component of the class when the object is a game object; null otherwise. Loads the object and what it needs.
ScriptingObjectPtr ResourcesMatchEntry(const PPtr<Object>& reference, ScriptingObjectPtr systemType,
                                       ScriptingClassPtr requestedClass)
{
    // Only the ID is kept across the loads: loading the object or its dependencies runs script code (awake, events)
    // that may destroy or replace it.
    const InstanceID instanceID = reference.GetInstanceID();
    if (reference.Resolve() == nullptr)
        return nullptr;
    if (ResourceManager* resources = ResourcesManagerIfExists())
        resources->PreloadDependencies(instanceID);
    Object* object = ResolveObjectRef(instanceID);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingObject(object);
    if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requestedClass))
        return wrapper;
    if (IsDerivedFrom(object->GetClassID(), ClassIDs::GameObject))
        return GetComponentByScriptingType(static_cast<GameObject&>(*object), systemType);
    return nullptr;
}

// Whether the entry path lies in the folder (both lower case): the folder itself or anything below it.
bool ResourcesPathInFolder(const std::string& entryPath, const std::string& folder)
{
    if (entryPath.size() < folder.size() || ToLowerASCII(entryPath.substr(0, folder.size())) != folder)
        return false;
    return folder.empty() || entryPath.size() == folder.size() || entryPath[folder.size()] == '/' ||
           folder.back() == '/';
}

} // namespace

namespace LayerMaskBindings {

ravlex::String* LayerMask_LayerToName(int32_t layer)
{
    return ScriptingStringNew(LayerToName(layer).c_str());
}

int32_t LayerMask_NameToLayer(ravlex::String* name)
{
    return NameToLayer(ScriptingStringToUTF8(name));
}

void Coroutine_ReleaseCoroutine(ravlex::Object* self)
{
    FreeCoroutineFromScript(CoroutineRecordOfHandle(self));
}

void ScriptableObject_Internal_CreateScriptableObject(ravlex::Object* self)
{
    BindScriptableObjectCreatedWithNew(self);
}

ravlex::Object* ScriptableObject_CreateInstance(ravlex::String* className)
{
    return CreateScriptableObjectFromName(ScriptingStringToUTF8(className).c_str());
}

ravlex::Object* ScriptableObject_CreateInstanceFromType(ravlex::Object* type)
{
    return CreateScriptableObjectFromType(type);
}

ravlex::Object* Resources_Load(ravlex::String* path, ravlex::Object* type)
{
    RaiseIfNullArgument(type);
    ScriptingClassPtr requestedClass = ScriptingClassFromSystemType(type);
    if (requestedClass == nullptr)
        return nullptr;
    // Copies of the entries: loading an object may run code that changes the container.
    std::vector<PPtr<Object>> candidates;
    if (const ResourceManager* resources = ResourcesManagerIfExists())
    {
        const ResourceManager::Range range = resources->GetPathRange(ToLowerASCII(ScriptingStringToUTF8(path)));
        for (auto entry = range.first; entry != range.second; ++entry)
            candidates.push_back(entry->second);
    }
    for (const PPtr<Object>& candidate : candidates)
        if (ScriptingObjectPtr found = ResourcesMatchEntry(candidate, type, requestedClass))
            return found;
    return nullptr;
}

ravlex::Array* Resources_LoadAll(ravlex::String* path, ravlex::Object* type)
{
    RaiseIfNullArgument(type);
    const std::string folder = ToLowerASCII(ScriptingStringToUTF8(path));
    ScriptingClassPtr requestedClass = ScriptingClassFromSystemType(type);
    std::vector<PPtr<Object>> candidates;
    if (const ResourceManager* resources = ResourcesManagerIfExists())
        for (const auto& [entryPath, reference] : resources->GetContainer())
            if (ResourcesPathInFolder(entryPath, folder))
                candidates.push_back(reference);
    // Instance IDs, not wrappers: the collector does not scan this vector.
    std::vector<InstanceID> found;
    if (requestedClass != nullptr)
        for (const PPtr<Object>& candidate : candidates)
            if (ScriptingObjectPtr match = ResourcesMatchEntry(candidate, type, requestedClass))
                found.push_back(ScriptingObjectGetInstanceID(match));
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr elementClass = manager != nullptr ? manager->GetClassForClassID(ClassIDs::Object) : nullptr;
    ScriptingArrayPtr result = ScriptingArrayNew(elementClass, static_cast<int32_t>(found.size()));
    for (size_t index = 0; index < found.size(); ++index)
        ScriptingArraySetPointerElement(result, static_cast<int32_t>(index), ScriptingObjectFromInstanceID(found[index]));
    return result;
}

ravlex::Object* Resources_GetBuiltinResource(ravlex::Object* type, ravlex::String* path)
{
    RaiseIfNullArgument(type);
    return GetBuiltinResource(type, ScriptingStringToUTF8(path));
}

// Only an object read from a file is unloaded: its file gives it back on the next use. Freeing a scene object
// this way would lose it for good behind the back of everything that links to it.
void Resources_UnloadAsset(ravlex::Object* asset)
{
    Object* object = ScriptingObjectToObject(asset);
    if (object != nullptr && object->IsPersistent())
        DeleteObjectLocked(object);
}

} // namespace LayerMaskBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_LAYERMASK_CALLS, LayerMaskBindings, RegisterLayerMaskBindings)
