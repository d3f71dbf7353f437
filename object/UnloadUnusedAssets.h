// UnloadUnusedAssets: the mark pass that unloads every loaded object nothing alive refers to, then closes the
// asset files no object needs.
#pragma once

#include <cstdint>

#include "object/ObjectDefs.h"

class Object;

// Hands one reached engine object's instance ID to the running collector.
using UnloadMarkInstanceID = void (*)(void* collector, InstanceID instanceID);

// What the collector asks of the scripting layer, installed by it. Every hook may be null: without a
// liveness walk script code keeps nothing alive, and script components get no cleanup calls.
struct UnloadScriptRootHooks
{
    // Starts the script runtime's liveness walk over the script objects that wrap engine objects, with room for
    // the capacity; every reachable one is reported through mark. Null when no walk can run.
    void* (*livenessBegin)(int32_t capacity, UnloadMarkInstanceID mark, void* collector) = nullptr;
    void (*livenessFromStatics)(void* liveness) = nullptr;
    // The script component's own script object and those of its running coroutines become roots of the walk.
    void (*livenessFromScriptComponent)(void* liveness, Object* scriptComponent) = nullptr;
    // Reports what the walk reached and still holds in its batch, so the collector scans it before going on.
    void (*livenessFlush)(void* liveness) = nullptr;
    // Reports the rest and ends the walk.
    void (*livenessEnd)(void* liveness) = nullptr;
    // The disable and destroy script methods of a script component about to be unloaded, where it has them.
    void (*prepareUnload)(Object* scriptComponent) = nullptr;
};

void SetUnloadScriptRootHooks(const UnloadScriptRootHooks& hooks);
const UnloadScriptRootHooks& GetUnloadScriptRootHooks();

// Main thread. One complete run; with includeScriptRoots every engine object script code can still reach is kept.
void UnloadUnusedAssets(bool includeScriptRoots);
