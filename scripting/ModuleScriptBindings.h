// ModuleScriptBindings: the engine's own script bindings followed by those of the optional modules.
#pragma once

// Scripting start-up calls it once, before the runtime resolves any internal call.
void RegisterAllScriptBindings();

// The render stack's bindings sit above this layer; the player hands their registrar over before scripting starts,
// and RegisterAllScriptBindings runs it after the engine's own files.
void SetRenderScriptBindingsRegistrar(void (*registrar)());
