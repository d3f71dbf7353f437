// Liveness: which script objects of a class are reachable from the statics and from given roots, found
// by walking references through field metadata (the collector cannot answer this).
#pragma once

#include <cstdint>

namespace ravlex {

struct Class;
struct Object;
struct LivenessState;

// Receives reachable objects in batches of at most the capacity given to LivenessBegin.
using LivenessCallback = void (*)(Object** objects, int32_t count, void* userData);

// Starts a walk that reports each reachable object of filterClass (derived classes included; null
// reports every object) once. The walk follows the fields the classes declare, array elements, values
// stored inline, and the two kinds of storage no field describes: coroutine frames and closure captures.
LivenessState* LivenessBegin(Class* filterClass, int32_t capacity, LivenessCallback callback, void* userData);
void LivenessFromStatics(LivenessState* state); // every static field of every class
void LivenessFromRoot(LivenessState* state, Object* root);
// Reports what is still batched now, so the receiver can follow it before the walk goes on.
void LivenessFlush(LivenessState* state);
// Reports what is still batched and releases the state.
void LivenessEnd(LivenessState* state);

} // namespace ravlex
