// Memory: the process-wide set-up of the audio kit: its allocation callbacks and its debug level.
#pragma once

#include "kits/audio/Types.h"

namespace audiokit
{
// Routes every allocation of the kit through the three callbacks (each asked for 16-byte alignment). Pools are not
// offered: poolMemory must be null and poolLength 0. Must come before System_Create while no system exists, else
// answers kErrAlreadyInitialized. Null callbacks (all three) restore the kit's own aligned heap.
Result Memory_Initialize(void* poolMemory, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free);

// 0 is silent; from 1 the kit writes its own warnings (a device that fails to open, a stream that stalls) to
// standard error.
Result Debug_SetLevel(unsigned int level);
}
