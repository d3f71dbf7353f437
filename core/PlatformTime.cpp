// PlatformTime: the monotonic clock, the date and the CPU count the core relies on, all replaceable.
#include "core/PlatformTime.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <sched.h>
#include <unistd.h>

namespace
{
// Keeps each replaceable source in an atomic that starts out holding a usable function, so the
// getters call through it without a null check. Elapsed time is the source's absolute reading
// minus an origin taken on first use, and installing a source drops that origin. A forced CPU
// count wins over both system queries.
double RealMonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int64_t MachineUnixSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

std::atomic<MonotonicClockSource> s_ClockSource{&RealMonotonicSeconds};
std::atomic<WallClockSource> s_WallClockSource{&MachineUnixSeconds};
std::atomic<bool> s_HasOrigin{false};
std::atomic<double> s_Origin{0.0};
std::atomic<int32_t> s_CpuCountOverride{0};
}

double GetRealMonotonicSeconds()
{
    return RealMonotonicSeconds();
}

double GetMonotonicSeconds()
{
    const double now = s_ClockSource.load()();
    if (!s_HasOrigin.load(std::memory_order_acquire))
    {
        // The exchange succeeds only while the origin is still 0.0, so when several threads make
        // the first call, one sets it and the others subtract that same value. A first reading of
        // 500.0 gives 0.0, and a later 502.5 gives 2.5.
        double expected = 0.0;
        s_Origin.compare_exchange_strong(expected, now);
        s_HasOrigin.store(true, std::memory_order_release);
    }
    return now - s_Origin.load();
}

void SetMonotonicClockSource(MonotonicClockSource source)
{
    s_ClockSource.store(source != nullptr ? source : &RealMonotonicSeconds);
    s_HasOrigin.store(false);
    // The origin must return to 0.0, or the exchange in GetMonotonicSeconds would fail and keep
    // the previous clock's origin.
    s_Origin.store(0.0);
}

int64_t GetWallClockUnixSeconds()
{
    return s_WallClockSource.load()();
}

void SetWallClockSource(WallClockSource source)
{
    s_WallClockSource.store(source != nullptr ? source : &MachineUnixSeconds);
}

int32_t QueryCpuCount()
{
    const int32_t forced = s_CpuCountOverride.load();
    if (forced > 0)
        return forced;
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}

int32_t QueryUsableCpuCount()
{
    const int32_t all = QueryCpuCount();
    if (s_CpuCountOverride.load() > 0)
        return all;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 selects the calling thread; if its mask cannot be read, the machine's count stands in.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return all;
    const int32_t usable = CPU_COUNT(&allowed);
    return usable > 0 ? std::min(usable, all) : all;
}

void SetCpuCountOverride(int32_t count)
{
    s_CpuCountOverride.store(count > 0 ? count : 0);
}
