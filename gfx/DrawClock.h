// DrawClock: the clock that times draw calls for the frame statistics. Readings convert to nanoseconds of the
// monotonic clock. Where the kernel itself keeps the monotonic clock on the processor's time-stamp counter, a
// reading is that counter (a fraction of a monotonic clock read, which a draw would pay twice); elsewhere it is
// the monotonic clock in nanoseconds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define TAVIX_DRAW_CLOCK_COUNTER 1
#else
#define TAVIX_DRAW_CLOCK_COUNTER 0
#endif

class DrawClock
{
public:
    // A reading; only the difference of two readings means anything.
    static uint64_t Now()
    {
#if TAVIX_DRAW_CLOCK_COUNTER
        if (Get().counter)
            return __rdtsc();
#endif
        return MonotonicNanoseconds();
    }
    // Nanoseconds between two readings (zero when the later one is not later).
    static uint64_t NanosecondsBetween(uint64_t start, uint64_t end)
    {
        if (end <= start)
            return 0;
        State& state = Get();
        if (!state.counter)
            return end - start;
        return CounterNanoseconds(state, end - start);
    }
    // Nanoseconds the call takes. The source is looked up once, before the first reading, so that nothing but the
    // call lies between the two readings.
    template <typename Call>
    static uint64_t Time(Call&& call)
    {
#if TAVIX_DRAW_CLOCK_COUNTER
        State& state = Get();
        if (state.counter) [[likely]]
        {
            const uint64_t start = __rdtsc();
            call();
            const uint64_t end = __rdtsc();
            if (end > start) [[likely]]
                return CounterNanoseconds(state, end - start);
            return 0;
        }
#endif
        const uint64_t start = MonotonicNanoseconds();
        call();
        const uint64_t end = MonotonicNanoseconds();
        return end > start ? end - start : 0;
    }

    // Re-measures the counter's rate against the monotonic clock over everything since the first reading; cheap
    // enough to run once a frame, and it makes the rate more exact the longer the process runs.
    static void Refine();
    // Whether readings are counter ticks (false: monotonic nanoseconds).
    static bool UsesCounter() { return Get().counter; }
    static double NanosecondsPerTick() { return Get().nanosecondsPerTick.load(std::memory_order_relaxed); }

    static uint64_t MonotonicNanoseconds()
    {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }

private:
    struct State
    {
        // Set once the source is decided; with the source and the rate in one cache line, so a draw reads one.
        std::atomic<bool> ready{false};
        bool counter = false;
        std::atomic<double> nanosecondsPerTick{1.0};
        // The same rate in 32.32 fixed point, which a draw converts with one integer product.
        std::atomic<uint64_t> nanosecondsPerTickFixed{uint64_t{1} << 32};
        // The first paired reading, the base every later rate is measured from.
        uint64_t baseTicks = 0;
        uint64_t baseNanoseconds = 0;
    };
    static uint64_t CounterNanoseconds(const State& state, uint64_t ticks)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(ticks) *
                                          state.nanosecondsPerTickFixed.load(std::memory_order_relaxed);
        return static_cast<uint64_t>(product >> 32);
    }
    static void StoreRate(State& state, double nanosecondsPerTick);
    // Decided once, before the first reading is handed out, so two readings never come from two sources.
    static State& Get()
    {
        if (!sharedState.ready.load(std::memory_order_acquire)) [[unlikely]]
            Start();
        return sharedState;
    }
    static void Start();
    alignas(64) static constinit State sharedState;
};
