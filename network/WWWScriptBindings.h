// WWWScriptBindings: the engine side of the script WWW class (the TavixEngineWWW bindings file) and the coroutine
// wait for a yielded WWW; both sit above scripting, so the player registers them with the render stack's files.
#pragma once

// Registers the TavixEngineWWW call table and installs the coroutine hook.
void RegisterWWWScriptBindings();
// The call table alone, generated from it.
void RegisterWWWCallTable();
