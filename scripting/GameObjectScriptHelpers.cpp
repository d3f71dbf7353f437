// GameObjectScriptHelpers: the script calls that add components to a game object by class name or script type.
#include "scripting/GameObjectScriptHelpers.h"

#include "scripting/MonoScript.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/GameObject.h"

#include <string>

namespace {
// Shared end of both add calls. Failure is not raised as an exception: the script gets null and
// the reason goes to the log as a plain entry carrying the game object's ID.
ScriptingObjectPtr GameObjectScriptAddResult(Component* component, const std::string& error, InstanceID gameObjectID)
{
    if (component != nullptr)
        return GetOrCreateScriptingObject(component);
    WriteLogEntry(error.c_str(), 0, __FILE__, __LINE__, kLogModeLog, gameObjectID, 0);
    return nullptr;
}
} // namespace

ScriptingObjectPtr AddComponentByNameForScript(GameObject* gameObject, const char* className)
{
    // Stays empty when there is no game object, since nothing is then tried; the entry is still
    // logged, with ID 0.
    std::string error;
    Component* component = gameObject != nullptr ? AddComponentByName(*gameObject, className, &error) : nullptr;
    return GameObjectScriptAddResult(component, error, gameObject != nullptr ? gameObject->GetInstanceID() : 0);
}

ScriptingObjectPtr AddComponentByScriptType(GameObject* gameObject, ScriptingObjectPtr typeObject)
{
    // A type without a class answers null here without a log entry, unlike the failures further
    // down.
    ScriptingClassPtr klass = GetScriptingClassFromSystemType(typeObject);
    if (klass == nullptr)
        return nullptr;
    // The game object may be gone by the time the script calls; its ID is then resolved to nothing.
    const InstanceID gameObjectID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;
    std::string error;
    Component* component = nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without a manager the base class is null, and the type is then looked up as an engine class
    // by its name.
    ScriptingClassPtr scriptComponentBase = manager != nullptr ? manager->GetCommonClasses().monoBehaviour : nullptr;
    if (gameObject != nullptr)
    {
        if (scriptComponentBase != nullptr && ScriptingClassIsSubclassOf(klass, scriptComponentBase))
        {
            // Looked up first so that a class that already has a script does not get a second one.
            // The manager needs no null test here: a non-null base class can only have come from
            // it.
            if (FindMonoScriptByClass(manager->GetScripts(), klass) == nullptr)
                CreateMonoScriptForClass(klass);
            component = AddComponent(*gameObject, ClassIDs::MonoBehaviour, klass, &error);
        }
        else
            component = AddComponent(*gameObject, ClassRegistry::FindClassIDByName(ScriptingClassGetName(klass)),
                                     nullptr, &error);
    }
    // Adding a component can run script code that destroys the game object, so the pointer is not
    // touched again; the ID saved earlier is looked up, and 0 is logged if it no longer finds an
    // object.
    return GameObjectScriptAddResult(component, error, FindLoadedObject(gameObjectID) != nullptr ? gameObjectID : 0);
}
