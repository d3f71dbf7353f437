// RuntimeThread: threads that touch script objects attach to the runtime, which registers their stacks
// with the collector.
#pragma once

#include "kits/ravlex/Corlib.h"

namespace ravlex {

struct Domain;

// System.Threading.Thread: one per attached thread, kept alive by the runtime while attached.
struct Thread : Object {
    int32_t managed_id = 0;
    uint32_t selfHandle = 0;          // the GC handle that keeps this object alive while attached
    bool collectorRegistered = false; // the attach registered the thread (the collector knew the main thread)
};

// Attaches the calling thread (registering its stack with the collector) and answers its thread object;
// an attached thread gets its own object again.
Thread* ThreadAttach(Domain* domain);
// Detaches the calling thread when thread is its object; other threads' objects are ignored. A thread
// that ends attached is detached at its exit, so the collector never waits for a thread that is gone.
void ThreadDetach(Thread* thread);
Thread* ThreadCurrent(); // null when the calling thread is not attached
int32_t AttachedThreadCount();

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Thread)
