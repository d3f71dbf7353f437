// Clock: the host's monotonic tick counter and its timebase, real or virtual, replaceable for tests.
#include "kits/ios/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace ioskit
{
namespace
{
uint64_t ClockRealTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

bool ClockRealTimebase(uint32_t& outNumer, uint32_t& outDenom)
{
    outNumer = 1;
    outDenom = 1;
    return true;
}

std::atomic<TickSource> s_TickSource{nullptr};
std::atomic<TimebaseSource> s_TimebaseSource{nullptr};
std::atomic<bool> s_VirtualTime{false};
// Kept in seconds, so a time set by the run loop reads back exactly.
std::atomic<double> s_VirtualSeconds{0.0};
}

// Virtual time wins over an installed tick source. llround keeps a product that falls just under a
// whole nanosecond from being cut to one tick less.
uint64_t AbsoluteTicks()
{
    if (s_VirtualTime.load())
        return static_cast<uint64_t>(std::llround(s_VirtualSeconds.load() * 1e9));
    // Loaded once, so the null test and the call use the same pointer even if SetTickSource runs
    // in between.
    const TickSource source = s_TickSource.load();
    return source != nullptr ? source() : ClockRealTicks();
}

bool QueryTimebase(uint32_t& outNumer, uint32_t& outDenom)
{
    const TimebaseSource source = s_TimebaseSource.load();
    return source != nullptr ? source(outNumer, outDenom) : ClockRealTimebase(outNumer, outDenom);
}

double HostSeconds()
{
    if (s_VirtualTime.load())
        return s_VirtualSeconds.load();
    // Takes a tick as a nanosecond and never asks QueryTimebase, so a replaced timebase leaves
    // these seconds unchanged.
    return static_cast<double>(AbsoluteTicks()) * 1e-9;
}

void SetTickSource(TickSource source)
{
    s_TickSource.store(source);
}

void SetTimebaseSource(TimebaseSource source)
{
    s_TimebaseSource.store(source);
}

void UseVirtualTime(double startSeconds)
{
    // Stored before the flag, so a thread that finds virtual time on also finds this start value.
    s_VirtualSeconds.store(startSeconds);
    s_VirtualTime.store(true);
}

void UseRealTime()
{
    s_VirtualTime.store(false);
}

bool IsVirtualTime()
{
    return s_VirtualTime.load();
}

void SetVirtualSeconds(double seconds)
{
    s_VirtualSeconds.store(seconds);
}

void AdvanceVirtualSeconds(double seconds)
{
    double current = s_VirtualSeconds.load();
    // A failed exchange reloads current, so concurrent advances add up: two of 0.5 from 1.0 end at
    // 2.0.
    while (!s_VirtualSeconds.compare_exchange_weak(current, current + seconds))
    {
    }
}
}
