// PlatformTime: the monotonic clock, the date and the CPU count the core relies on, both replaceable for tests.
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

// Seconds since 1970-01-01 00:00:00 UTC on the device's date: what file and cache times record. The shell points it
// at the host's date, so a run on a fixed date writes the same times every time.
int64_t GetWallClockUnixSeconds();
// Replaces the date (null restores the machine's).
using WallClockSource = int64_t (*)();
void SetWallClockSource(WallClockSource source);

// Number of CPUs of the machine.
int32_t QueryCpuCount();
// Number of those CPUs the calling thread may run on (its affinity mask: a cpuset or a pinned run leaves fewer),
// at most QueryCpuCount(); the override replaces it too.
int32_t QueryUsableCpuCount();
// A count above 0 replaces the machine's answer; 0 restores it.
void SetCpuCountOverride(int32_t count);
