// ScriptComponentHooks: what the object system asks of the scripting layer about script components (class 114).
#include "object/ScriptComponentHooks.h"

#include "object/Component.h"

namespace
{
// Keeps the table of functions the scripting layer installs and wraps some of them in calls that
// accept null arguments and missing hooks. The wrappers read the table at each call, so a newly
// installed table takes effect at once. Access is not locked.
ScriptComponentHooks gScriptComponentHooks;
} // namespace

// Replaces the whole table: a hook left null in the argument is missing afterwards, even if it was
// set before.
void SetScriptComponentHooks(const ScriptComponentHooks& hooks)
{
    gScriptComponentHooks = hooks;
}

const ScriptComponentHooks& GetScriptComponentHooks()
{
    return gScriptComponentHooks;
}

ScriptingClassPtr GetScriptClassOfComponent(Component* component)
{
    if (component == nullptr)
        return nullptr;
    const ScriptComponentHooks& hooks = gScriptComponentHooks;
    // The test is for the exact class ID. Script components share one ID, so the ID cannot tell
    // their classes apart and the component itself must be asked.
    if (component->GetClassID() == ClassIDs::MonoBehaviour)
        return hooks.getComponentScriptClass != nullptr ? hooks.getComponentScriptClass(component) : nullptr;
    return hooks.getClassForClassID != nullptr ? hooks.getClassForClassID(component->GetClassID()) : nullptr;
}

bool ScriptClassIsOrDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr baseClass)
{
    // Comes before the equality test, so that two null classes do not count as the same class.
    if (klass == nullptr || baseClass == nullptr)
        return false;
    if (klass == baseClass)
        return true;
    return gScriptComponentHooks.isSubclassOf != nullptr && gScriptComponentHooks.isSubclassOf(klass, baseClass);
}

const char* GetScriptClassName(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr && gScriptComponentHooks.getClassName != nullptr
                           ? gScriptComponentHooks.getClassName(klass)
                           : nullptr;
    // Also covers a hook that itself answers null, so the result can always be used as a string.
    return name != nullptr ? name : "";
}

const char* GetScriptClassNamespace(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr && gScriptComponentHooks.getClassNamespace != nullptr
                           ? gScriptComponentHooks.getClassNamespace(klass)
                           : nullptr;
    return name != nullptr ? name : "";
}
