// BuiltinResourceLookup: the script API's lookup of the engine's built-in assets by script type and name.
#include "scripting/BuiltinResourceLookup.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/BuiltinAssetRegistry.h"

// Turns the script type into an engine class ID, looks the asset up under that ID and name, and
// wraps what it finds. The empty path is refused before the type is looked at, so it raises even
// with a null type.
ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr systemType, const std::string& path)
{
    if (path.empty())
        RaiseArgumentException("Invalid path");
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    if (klass == nullptr || registry == nullptr)
        return nullptr;
    Object* object = registry->Find(ScriptingClassToClassID(klass), path.c_str());
    ScriptingObjectPtr wrapper = object != nullptr ? GetOrCreateScriptingObject(object) : nullptr;
    // The registry matched by class ID alone, so the wrapper's own script class still has to pass.
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}
