// Tests of the draw-call clock: readings convert to the monotonic clock's nanoseconds.
#include "gfx/DrawClock.h"

#include <gtest/gtest.h>

// Two draw-clock readings taken between an inner and inside an outer pair of monotonic readings: the converted
// interval lies between the two monotonic intervals (up to the rate's error), however the thread is scheduled.
TEST(DrawClock, IntervalLiesBetweenTheMonotonicIntervalsAroundIt)
{
    DrawClock::Refine();
    for (const uint64_t spin : {200000u, 3000000u})
    {
        SCOPED_TRACE(spin);
        const uint64_t outerStart = DrawClock::MonotonicNanoseconds();
        const uint64_t start = DrawClock::Now();
        const uint64_t innerStart = DrawClock::MonotonicNanoseconds();
        while (DrawClock::MonotonicNanoseconds() - innerStart < spin)
        {
        }
        const uint64_t innerEnd = DrawClock::MonotonicNanoseconds();
        const uint64_t end = DrawClock::Now();
        const uint64_t outerEnd = DrawClock::MonotonicNanoseconds();
        const double measured = static_cast<double>(DrawClock::NanosecondsBetween(start, end));
        // The first rate is measured over half a millisecond: a few parts in ten thousand, and a microsecond.
        const double slack = 1e-3;
        EXPECT_GE(measured, static_cast<double>(innerEnd - innerStart) * (1.0 - slack) - 1000.0);
        EXPECT_LE(measured, static_cast<double>(outerEnd - outerStart) * (1.0 + slack) + 1000.0);
    }
}

TEST(DrawClock, ReadingsNeverRunBackwardsAndAnInvertedPairIsZero)
{
    const uint64_t first = DrawClock::Now();
    const uint64_t second = DrawClock::Now();
    EXPECT_GE(second, first);
    EXPECT_EQ(DrawClock::NanosecondsBetween(second + 1000, second), 0u);
    EXPECT_EQ(DrawClock::NanosecondsBetween(first, first), 0u);
    if (!DrawClock::UsesCounter())
        EXPECT_EQ(DrawClock::NanosecondsBetween(first, first + 1234), 1234u) << "monotonic readings are nanoseconds";
    else
        EXPECT_GT(DrawClock::NanosecondsPerTick(), 0.0);
}

// A timed call: what Time gives lies between the call's own monotonic interval and the one around Time.
TEST(DrawClock, TimedCallLiesBetweenTheMonotonicIntervalsAroundIt)
{
    DrawClock::Refine();
    for (const uint64_t spin : {200000u, 3000000u})
    {
        SCOPED_TRACE(spin);
        uint64_t innerStart = 0;
        uint64_t innerEnd = 0;
        const uint64_t outerStart = DrawClock::MonotonicNanoseconds();
        const double measured = static_cast<double>(DrawClock::Time([&] {
            innerStart = DrawClock::MonotonicNanoseconds();
            while (DrawClock::MonotonicNanoseconds() - innerStart < spin)
            {
            }
            innerEnd = DrawClock::MonotonicNanoseconds();
        }));
        const uint64_t outerEnd = DrawClock::MonotonicNanoseconds();
        const double slack = 1e-3;
        EXPECT_GE(measured, static_cast<double>(innerEnd - innerStart) * (1.0 - slack) - 1000.0);
        EXPECT_LE(measured, static_cast<double>(outerEnd - outerStart) * (1.0 + slack) + 1000.0);
    }
}
