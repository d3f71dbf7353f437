// Clock: the host's monotonic tick counter and its timebase, real or virtual, replaceable for tests.
#pragma once

#include <cstdint>

namespace ioskit
{
// Absolute ticks of the monotonic clock; on this host a tick is a nanosecond (timebase 1/1).
uint64_t AbsoluteTicks();
// The factor that turns ticks into nanoseconds (ticks * numer / denom). False when the query fails.
bool QueryTimebase(uint32_t& outNumer, uint32_t& outDenom);
// Seconds on the same clock; the run loop schedules in these.
double HostSeconds();

// Replacements; null restores the real one.
using TickSource = uint64_t (*)();
using TimebaseSource = bool (*)(uint32_t& outNumer, uint32_t& outDenom);
void SetTickSource(TickSource source);
void SetTimebaseSource(TimebaseSource source);

// Virtual time: the clock stands still until moved, and the run loop moves it to its next timer instead of waiting.
void UseVirtualTime(double startSeconds = 0.0);
void UseRealTime();
bool IsVirtualTime();
void SetVirtualSeconds(double seconds);
void AdvanceVirtualSeconds(double seconds);
}
