// ScriptableObjectCreation: each path makes a MonoBehaviour with a run-time instance ID, binds the script and
// finishes it as a created object, which runs Awake and OnEnable of a scriptable object.
#include "scripting/ScriptableObjectCreation.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"

namespace {

// Creates scriptable objects by type, by class name or around an object that script code has
// already constructed. The three paths differ in how they find the class and what they refuse,
// then share one order: make the behaviour, bind the script, finish creation. Binding has to come
// first because finishing runs the script's own start-up methods.
MonoBehaviour* ScriptableObjectNewBehaviour()
{
    return static_cast<MonoBehaviour*>(
        Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, kMemMono, kCreateObjectDefault));
}

// The format has to contain exactly one %s, which receives the class name.
void ScriptableObjectRefuse(const char* format, const char* className)
{
    const std::string message = FormatString(format, className);
    WriteLogEntry(message.c_str(), 0, "", 0, kLogModeError, 0, 0);
}

} // namespace

ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType != nullptr ? GetScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = ScriptableObjectNewBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetScriptFromClass(klass);
    behaviour->FinishCreation();
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectFromName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without a scripting manager the search is skipped and the result is reported as a missing
    // script.
    MonoScript* script = manager != nullptr ? FindMonoScriptByClassName(manager->GetScripts(), className) : nullptr;
    if (script == nullptr)
    {
        ScriptableObjectRefuse("Instance of %s couldn't be created because there is no script with that name.",
                               className);
        return nullptr;
    }
    // The kind is tested before the class, so a script of another kind gets the message about its
    // base class even when it has no class either.
    if (script->GetCacheKind() != kScriptCacheScriptableObject)
    {
        ScriptableObjectRefuse(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
            className);
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ScriptableObjectRefuse("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               className);
        return nullptr;
    }
    MonoBehaviour* behaviour = ScriptableObjectNewBehaviour();
    if (behaviour == nullptr)
        return nullptr;
    // This path binds through the script asset's instance ID, while creation by type starts from
    // the class.
    behaviour->SetScript(script->GetInstanceID());
    behaviour->FinishCreation();
    return behaviour->GetInstance();
}

void BindScriptableObjectCreatedWithNew(ScriptingObjectPtr object)
{
    // A nonzero instance ID means the object already has its native side; binding it again would
    // give it a second behaviour.
    if (object == nullptr || ScriptingObjectGetInstanceID(object) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const std::string warning =
        FormatString("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                     nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    WriteLogEntry(warning.c_str(), 0, "", 0, kLogModeScriptWarning, 0, 0);
    MonoBehaviour* behaviour = ScriptableObjectNewBehaviour();
    if (behaviour == nullptr)
        return;
    // Passing the object makes the behaviour use the one the script already holds.
    behaviour->SetScriptFromClass(klass, object);
    behaviour->FinishCreation();
}
