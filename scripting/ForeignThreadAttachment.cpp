// ForeignThreadAttachment: slots live for the process; a thread that never releases keeps its slot.
#include "scripting/ForeignThreadAttachment.h"

#include "scripting/ScriptingRuntime.h"

#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "core/TLSAllocator.h"

namespace {

ForeignThreadAttachmentSlot s_ForeignThreadSlots[kForeignThreadSlotCount];
Mutex s_ForeignThreadMutex; // created during static initialisation
// A thread that runs script code is an engine thread for as long as it is attached: it gets a temporary
// allocator of its own at the first attach (unless it has one) and gives it back at the last release.
thread_local bool t_AttachmentOwnsTempAllocator = false;

ForeignThreadAttachmentSlot* FindForeignThreadSlot(ThreadID thread)
{
    for (ForeignThreadAttachmentSlot& slot : s_ForeignThreadSlots)
    {
        if (slot.count > 0 && pthread_equal(slot.thread, thread))
            return &slot;
    }
    return nullptr;
}

} // namespace

ThreadID AcquireThreadScriptingAttachment(ScriptingDomainPtr domain)
{
    const ThreadID self = CurrentThreadID();
    MutexLock lock(s_ForeignThreadMutex);
    if (ForeignThreadAttachmentSlot* slot = FindForeignThreadSlot(self))
    {
        ++slot->count;
        return self;
    }
    for (ForeignThreadAttachmentSlot& slot : s_ForeignThreadSlots)
    {
        if (slot.count != 0)
            continue;
        slot.thread = self;
        slot.runtimeThread = ScriptingThreadAttach(domain);
        slot.count = 1;
        if (!IsMainThread() && TLSAllocator::GetCurrentStackAllocator() == nullptr)
        {
            GetAllocatorRegistry().ThreadInitialize(0);
            t_AttachmentOwnsTempAllocator = TLSAllocator::GetCurrentStackAllocator() != nullptr;
        }
        return self;
    }
    return 0;
}

bool ReleaseThreadScriptingAttachment()
{
    MutexLock lock(s_ForeignThreadMutex);
    ForeignThreadAttachmentSlot* slot = FindForeignThreadSlot(CurrentThreadID());
    if (slot == nullptr)
        return false;
    if (--slot->count == 0)
    {
        ScriptingThreadDetach(slot->runtimeThread);
        *slot = ForeignThreadAttachmentSlot();
        if (t_AttachmentOwnsTempAllocator)
        {
            t_AttachmentOwnsTempAllocator = false;
            GetAllocatorRegistry().ThreadCleanup();
        }
    }
    return true;
}
