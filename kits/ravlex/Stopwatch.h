// Stopwatch: elapsed real time from a monotonic clock counted in 100-nanosecond timestamps.
#pragma once

#include "kits/ravlex/SystemMath.h"

namespace ravlex {

struct Stopwatch : Object {
    static constexpr int64_t Frequency = 10000000; // timestamps per second
    static constexpr bool IsHighResolution = true;

    int64_t elapsed = 0;   // timestamps gathered by earlier runs
    int64_t started = 0;   // timestamp of the running run's start
    bool is_running = false;

    static int64_t GetTimestamp();
    static Stopwatch* StartNew();
    void Start();          // no effect while running
    void Stop();           // no effect while stopped
    void Reset();          // stops and clears
    void Restart();        // clears and starts
    bool IsRunning() const { return is_running; }
    int64_t ElapsedTicks() const;
    int64_t ElapsedMilliseconds() const { return ElapsedTicks() / 10000; }
    TimeSpan Elapsed() const { return {ElapsedTicks()}; }
};

// Tests replace the clock; null restores the monotonic clock.
void SetStopwatchClock(int64_t (*timestamp)());

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Stopwatch)
