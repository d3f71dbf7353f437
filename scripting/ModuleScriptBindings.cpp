// ModuleScriptBindings: the engine's own script bindings followed by those of the optional modules.
#include "scripting/ModuleScriptBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/WrappedValueBindings.h"

#include "object/ModuleRegistration.h"

void RegisterAllScriptBindings()
{
    RegisterAllInternalCalls();
    // The values the GUI and animation script API wrap, until those modules register their own calls.
    RegisterWrappedValueBindings();
    RegisterModuleScriptBindings();
}
