// DrawClock: the source decision and the counter's rate.
#include "gfx/DrawClock.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace
{
#if TAVIX_DRAW_CLOCK_COUNTER
// The counter is trusted only where the kernel keeps the monotonic clock on it: the kernel has then checked that
// it runs at a constant rate, in step on every processor.
bool KernelClockIsCounter()
{
#if defined(__linux__)
    std::ifstream file("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return file && std::getline(file, name) && name == "tsc";
#else
    return false;
#endif
}

// One counter reading between two monotonic readings, timed at their middle; of a few tries the one with the
// closest pair, so that a thread switched out between the readings does not skew the rate.
void PairedReading(uint64_t& ticks, uint64_t& nanoseconds)
{
    uint64_t narrowest = UINT64_MAX;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const uint64_t before = DrawClock::MonotonicNanoseconds();
        const uint64_t counter = __rdtsc();
        const uint64_t after = DrawClock::MonotonicNanoseconds();
        if (after - before >= narrowest)
            continue;
        narrowest = after - before;
        ticks = counter;
        nanoseconds = before + (after - before) / 2;
    }
}
#endif
} // namespace

void DrawClock::StoreRate(State& state, double nanosecondsPerTick)
{
    state.nanosecondsPerTick.store(nanosecondsPerTick, std::memory_order_relaxed);
    state.nanosecondsPerTickFixed.store(static_cast<uint64_t>(nanosecondsPerTick * 4294967296.0 + 0.5),
                                        std::memory_order_relaxed);
}

alignas(64) constinit DrawClock::State DrawClock::sharedState;

void DrawClock::Start()
{
    // The first caller decides; callers racing with it wait here until it has.
    static const bool decided = [] {
#if TAVIX_DRAW_CLOCK_COUNTER
        if (KernelClockIsCounter())
        {
            // A first rate over half a millisecond; Refine stretches the baseline frame by frame.
            PairedReading(sharedState.baseTicks, sharedState.baseNanoseconds);
            uint64_t ticks = 0;
            uint64_t nanoseconds = 0;
            do
                PairedReading(ticks, nanoseconds);
            while (nanoseconds - sharedState.baseNanoseconds < 500000 || ticks <= sharedState.baseTicks);
            StoreRate(sharedState, static_cast<double>(nanoseconds - sharedState.baseNanoseconds) /
                                       static_cast<double>(ticks - sharedState.baseTicks));
            sharedState.counter = true;
        }
#endif
        sharedState.ready.store(true, std::memory_order_release);
        return true;
    }();
    (void)decided;
}

void DrawClock::Refine()
{
#if TAVIX_DRAW_CLOCK_COUNTER
    State& state = Get();
    if (!state.counter)
        return;
    uint64_t ticks = 0;
    uint64_t nanoseconds = 0;
    PairedReading(ticks, nanoseconds);
    if (ticks <= state.baseTicks || nanoseconds <= state.baseNanoseconds)
        return;
    StoreRate(state,
              static_cast<double>(nanoseconds - state.baseNanoseconds) / static_cast<double>(ticks - state.baseTicks));
#endif
}
