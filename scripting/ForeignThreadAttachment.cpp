// ForeignThreadAttachment: slots live for the process; a thread that never releases keeps its slot.
#include "scripting/ForeignThreadAttachment.h"

#include "scripting/ScriptingRuntime.h"

#include "core/Mutex.h"

namespace {

ForeignThreadAttachmentSlot s_ForeignThreadSlots[kForeignThreadSlotCount];
Mutex s_ForeignThreadMutex; // created during static initialisation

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
    }
    return true;
}
