// ModuleScriptBindings: the engine's own script bindings followed by those of the optional modules.
#pragma once

// Scripting start-up calls it once, before the runtime resolves any internal call.
void RegisterAllScriptBindings();
