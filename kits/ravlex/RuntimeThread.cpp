// RuntimeThread: attachment, collector registration and the detach at thread exit.
#include "kits/ravlex/RuntimeThread.h"

#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Runtime.h"

#include <gc/gc.h>

#include <atomic>

namespace ravlex {

namespace {

std::atomic<int32_t> s_attachedThreads{0};
std::atomic<int32_t> s_nextManagedThreadID{1};

// Detaches at thread exit what the thread left attached.
struct ThreadAttachment {
    Thread* thread = nullptr; // also held by its GC handle, so the collector keeps it
    ~ThreadAttachment()
    {
        if (thread)
            ThreadDetach(thread);
    }
};

ThreadAttachment& CurrentAttachment()
{
    thread_local ThreadAttachment attachment;
    return attachment;
}

} // namespace

Thread* ThreadAttach(Domain*)
{
    ThreadAttachment& attachment = CurrentAttachment();
    if (attachment.thread)
        return attachment.thread;
    GCHeapBytes(); // starts the collector before the stack is registered with it
    ClassOf<Thread>();
    GC_stack_base stackBase;
    bool registered = false;
    if (GC_get_stack_base(&stackBase) == GC_SUCCESS)
        registered = GC_register_my_thread(&stackBase) == GC_SUCCESS; // GC_DUPLICATE: the collector's own thread
    Thread* thread = New<Thread>();
    thread->managed_id = s_nextManagedThreadID.fetch_add(1);
    thread->collectorRegistered = registered;
    thread->selfHandle = GCHandleNew(thread, GCHandleType::Normal);
    attachment.thread = thread;
    s_attachedThreads.fetch_add(1);
    return thread;
}

void ThreadDetach(Thread* thread)
{
    ThreadAttachment& attachment = CurrentAttachment();
    if (!thread || attachment.thread != thread)
        return;
    attachment.thread = nullptr;
    GCHandleFree(thread->selfHandle);
    thread->selfHandle = 0;
    s_attachedThreads.fetch_sub(1);
    if (thread->collectorRegistered) {
        thread->collectorRegistered = false;
        GC_unregister_my_thread();
    }
}

Thread* ThreadCurrent()
{
    return CurrentAttachment().thread;
}

int32_t AttachedThreadCount()
{
    return s_attachedThreads.load();
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::Thread, ravlex::kCorlibAssembly, "System.Threading", "Thread")
{
    b.Flags(ravlex::TypeAttributes::Sealed);
    b.Field("managed_id", &ravlex::Thread::managed_id, ravlex::FieldAttributes::Private);
}
