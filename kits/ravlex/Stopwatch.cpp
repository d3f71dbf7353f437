// Stopwatch: System.Diagnostics.Stopwatch over the monotonic clock.
#include "kits/ravlex/Stopwatch.h"

#include <chrono>

namespace ravlex {

namespace {

// Measures elapsed time in 100-nanosecond timestamps read through one replaceable clock function,
// and registers the class with the runtime. Start records a timestamp, Stop adds the run to a
// stored total, and ElapsedTicks adds the unfinished run without storing it. The clock pointer is
// shared by every stopwatch, so replacing it while one is running mixes readings of two clocks in
// that run.
int64_t StopwatchMonotonicTimestamp()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    // Integer division drops the remainder: 1,234,567 ns becomes 12,345 timestamps.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count() / 100;
}

int64_t (*g_StopwatchClock)() = &StopwatchMonotonicTimestamp;

} // namespace

void SetStopwatchClock(int64_t (*timestamp)())
{
    g_StopwatchClock = timestamp ? timestamp : &StopwatchMonotonicTimestamp;
}

int64_t Stopwatch::GetTimestamp()
{
    return g_StopwatchClock();
}

Stopwatch* Stopwatch::StartNew()
{
    Stopwatch* stopwatch = New<Stopwatch>();
    stopwatch->Start();
    return stopwatch;
}

void Stopwatch::Start()
{
    // Returning early keeps the first start time, so a second Start doesn't lose time already
    // running.
    if (is_running)
        return;
    started = GetTimestamp();
    is_running = true;
}

void Stopwatch::Stop()
{
    if (!is_running)
        return;
    elapsed += GetTimestamp() - started;
    if (elapsed < 0)
        elapsed = 0; // a clock that stepped back never gives a negative time
    is_running = false;
}

void Stopwatch::Reset()
{
    elapsed = 0;
    is_running = false;
}

void Stopwatch::Restart()
{
    elapsed = 0;
    started = GetTimestamp();
    is_running = true;
}

int64_t Stopwatch::ElapsedTicks() const
{
    // With 300 gathered and a run begun at 1000, a reading at 1050 gives 350.
    return is_running ? elapsed + (GetTimestamp() - started) : elapsed;
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::Stopwatch, ravlex::kCorlibAssembly, "System.Diagnostics", "Stopwatch")
{
    using ravlex::Stopwatch;
    b.Field("elapsed", &Stopwatch::elapsed, ravlex::FieldAttributes::Private);
    b.Field("started", &Stopwatch::started, ravlex::FieldAttributes::Private);
    b.Field("is_running", &Stopwatch::is_running, ravlex::FieldAttributes::Private);
    b.Method("GetTimestamp", &Stopwatch::GetTimestamp);
    b.Method("StartNew", &Stopwatch::StartNew);
    b.Method("Start", &Stopwatch::Start);
    b.Method("Stop", &Stopwatch::Stop);
    b.Method("Reset", &Stopwatch::Reset);
    b.Method("Restart", &Stopwatch::Restart);
    b.Method("get_IsRunning", &Stopwatch::IsRunning);
    b.Method("get_ElapsedTicks", &Stopwatch::ElapsedTicks);
    b.Method("get_ElapsedMilliseconds", &Stopwatch::ElapsedMilliseconds);
    b.Method("get_Elapsed", &Stopwatch::Elapsed);
}
