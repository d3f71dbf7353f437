// GCHandle: the only way memory the collector does not scan may hold a script object, full collections,
// and finalizers run on demand.
#pragma once

#include <cstdint>

namespace ravlex {

struct Object;

enum class GCHandleType : uint32_t {
    Normal = 1, // keeps the object alive
    Pinned = 2, // keeps it alive at its address (the collector never moves objects, so the same as Normal)
    Weak = 3,   // answers null once the object has become unreachable; does not keep it alive
};

// A handle value: bits 0-1 the type, bits 2-11 a generation, bits 12-31 the slot (from 1), so 0 is never
// a handle and a freed handle answers null even after its slot is reused. Freed slots are reused oldest
// first, so a freed value could only alias a live handle after 1024 reuses of every free slot.
uint32_t GCHandleNew(Object* object, GCHandleType type);
Object* GCHandleGetTarget(uint32_t handle); // null for 0, a freed handle or a collected weak target
GCHandleType GCHandleGetType(uint32_t handle);
void GCHandleFree(uint32_t handle);          // 0 and stale handles are ignored
int32_t GCHandleCount();                     // handles alive

// Objects whose class has a "Finalize" method get it run once they are unreachable: never on a
// collector thread, only when the runtime's main thread asks. Answers the number run; 0 off the main
// thread, where nothing is run.
int32_t RunPendingFinalizers();
// Used by the allocator for instances of classes with a finalizer.
void RegisterFinalizer(Object* object);
// The thread that started the runtime (or first used the collector): the one finalizers run on.
bool IsRuntimeMainThread();

} // namespace ravlex
