// ScriptFieldWrappedValues: reaching the native value behind a managed engine-value wrapper.
#include "scripting/ScriptFieldWrappedValues.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include <cstring>

void* ScriptWrapperNativeValue(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* native = nullptr;
    std::memcpy(&native, reinterpret_cast<const uint8_t*>(wrapper) + kScriptObjectHeaderBytes, sizeof(native));
    return native;
}

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr wrapper)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (wrapper == nullptr || manager == nullptr || manager->GetCommonClasses().guiStyle == nullptr)
        return;
    // Looked up on every call: the style class may gain the method when assemblies reload.
    const ScriptingMethod method =
        FindScriptMethodByName(manager->GetCommonClasses().guiStyle, "InternalOnAfterDeserialize", 1);
    if (method.IsEmpty())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = wrapper;
    invocation.Invoke();
}
