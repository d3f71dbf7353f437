// PlatformTime: the monotonic clock and CPU count the core relies on, both replaceable for tests.
#pragma once

#include <cstdint>

// Seconds elapsed since the first call, on a monotonic clock.
double GetMonotonicSeconds();
// Seconds on the machine's own monotonic clock, whatever source replaces the one above: for budgets that are about
// the processor's time, such as how long an idle thread spins, which a virtual or stepped clock would stretch.
double GetRealMonotonicSeconds();
// Replaces the clock (null restores the real one). The source returns absolute seconds.
using MonotonicClockSource = double (*)();
void SetMonotonicClockSource(MonotonicClockSource source);

// Number of CPUs of the machine.
int32_t QueryCpuCount();
// A count above 0 replaces the machine's answer; 0 restores it.
void SetCpuCountOverride(int32_t count);
