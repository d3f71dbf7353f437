// ModuleScriptBindings: the engine's own script bindings followed by those of the optional modules.
#include "scripting/ModuleScriptBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/WrappedValueBindings.h"

#include "core/RequiredHook.h"
#include "object/ModuleRegistration.h"

namespace {
void (*gRenderScriptBindingsRegistrar)() = nullptr;
} // namespace

void SetRenderScriptBindingsRegistrar(void (*registrar)())
{
    gRenderScriptBindingsRegistrar = registrar;
}

void RegisterAllScriptBindings()
{
    RegisterAllInternalCalls();
    if (gRenderScriptBindingsRegistrar != nullptr)
        gRenderScriptBindingsRegistrar();
    else
        ReportUnsetRequiredHook("render script bindings");
    // The values the GUI and animation script API wrap, until those modules register their own calls.
    RegisterWrappedValueBindings();
    RegisterModuleScriptBindings();
}
