// ModuleScriptBindings: the engine's own script bindings followed by those of the optional modules.
#include "scripting/ModuleScriptBindings.h"

#include "scripting/ScriptBindings.h"

#include "object/ModuleRegistration.h"

void RegisterAllScriptBindings()
{
    RegisterAllInternalCalls();
    RegisterModuleScriptBindings();
}
