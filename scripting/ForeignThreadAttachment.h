// ForeignThreadAttachment: the 4-slot table of threads other than the main thread that run script code.
#pragma once

#include "scripting/ScriptingTypes.h"

#include "core/ThreadID.h"

constexpr int kForeignThreadSlotCount = 4;

struct ForeignThreadAttachmentSlot
{
    ThreadID thread = 0;                        // 0 while the slot is free
    ScriptingThreadPtr runtimeThread = nullptr;
    int32_t count = 0;                          // nesting of acquisitions
};

// Attaches the calling thread on its first acquisition (nesting after that) and answers its identity,
// or 0 when all slots belong to other threads; the caller must then not run script code.
ThreadID AcquireThreadScriptingAttachment(ScriptingDomainPtr domain);
// Undoes one acquisition of the calling thread, detaching it at the last; false when it holds no slot.
bool ReleaseThreadScriptingAttachment();
