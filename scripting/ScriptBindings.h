// ScriptBindings: registration of every native function that script code calls.
#pragma once

namespace ravlex {
struct Object;
}
class Object;

// The native object behind the calling behaviour wrapper; a wrapper without one raises NullReferenceException.
Object* MonoBehaviourBindingsSelf(ravlex::Object* self);

// Runs every bindings file's registrar; the runtime resolves the calls by name on their first use.
void RegisterAllInternalCalls();

// One registrar per bindings file, generated from that file's call table.
void RegisterMonoBehaviourBindings();
void RegisterCoroutineBindings();
void RegisterObjectBindings();
void RegisterDebugBindings();
