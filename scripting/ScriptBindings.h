// ScriptBindings: registration of every native function that script code calls.
#pragma once

#include <span>

// A bindings file: one call table, registered by one registrar generated from it.
struct InternalCallBindingsFile
{
    const char* name;     // the file's name, "TavixEngine" and its first class: "TavixEngineTransform"
    void (*registrar)();  // registers every call of the file's table
};

// Every bindings file, in the order RegisterAllInternalCalls runs them (which carries no meaning: the runtime
// keys its map by name).
std::span<const InternalCallBindingsFile> GetInternalCallBindingsFiles();

// Runs every bindings file's registrar; the runtime resolves the calls by name on their first use. Script
// runtime start-up runs it before any script code.
void RegisterAllInternalCalls();

// One registrar per bindings file, generated from that file's call table.
void RegisterObjectBindings();
void RegisterComponentBindings();
void RegisterMonoBehaviourBindings();
void RegisterLayerMaskBindings();
void RegisterDebugBindings();
void RegisterTimeBindings();
void RegisterRandomBindings();
void RegisterPlayerPrefsBindings();
void RegisterApplicationBindings();
void RegisterAsyncOperationBindings();
void RegisterNotificationsBindings();
void RegisterGradientBindings();
void RegisterGizmosBindings();
void RegisterMathBindings();
void RegisterGameObjectBindings();
void RegisterBehaviourBindings();
void RegisterTransformBindings();
void RegisterInputBindings();
void RegisterTextAssetBindings();
void RegisterDisplayBindings();
