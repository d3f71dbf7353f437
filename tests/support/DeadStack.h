// DeadStack: for tests of what the collector frees, which scans the stack conservatively.
#pragma once

#include <cstddef>

// Overwrites the dead stack below the caller, where copies of dropped objects' addresses may linger (in spilled
// registers and old frames) and keep them alive for the collector.
[[gnu::noinline]] inline void ScrubDeadStack()
{
    volatile char scratch[256 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
}
