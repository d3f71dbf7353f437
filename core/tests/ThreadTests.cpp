// Tests of threads, mutexes, semaphores, the semaphore lock and sleeping.
#include "core/Mutex.h"
#include "core/PlatformTime.h"
#include "core/Semaphore.h"
#include "core/Thread.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Thread entry that reports through the pointer given to Run. The int is not atomic, so a test may
// read it only after the join.
void* StoreSeven(void* data)
{
    *static_cast<int*>(data) = 7;
    return nullptr;
}

TEST(Thread, RunsEntryAndJoins)
{
    Thread thread;
    int value = 0;
    thread.Run(&StoreSeven, &value);
    // Holds even if StoreSeven has already returned, since the handle stays until the thread is
    // joined.
    EXPECT_TRUE(thread.HasHandle());
    thread.WaitForExit();
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.HasHandle());
    thread.WaitForExit();  // twice is harmless

    // Reset so that the second 7 can only come from the second run.
    value = 0;
    thread.Run(&StoreSeven, &value, 524288);  // may run again after the join, with a stack size
    thread.WaitForExit();
    EXPECT_EQ(value, 7);
}

// Gets its own Thread as data and ends only once the quit flag is raised; a join without that
// signal would block forever.
void* LoopUntilQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        ThreadSleep(0.001);
    return nullptr;
}

TEST(Thread, WaitForExitSignalsQuit)
{
    Thread thread;
    thread.Run(&LoopUntilQuit, &thread);
    // Nothing waits for the new thread to start, so the running flag has to be set by the time Run
    // returns.
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

// Shared by the test and the thread and kept on the test's stack, so the test may not return while
// the thread still uses it.
struct SelfJoin
{
    Thread thread;
    Semaphore started;  // signalled once Run has returned and the handle is stored
};

void* JoinMyself(void* data)
{
    SelfJoin* self = static_cast<SelfJoin*>(data);
    self->started.WaitForSignal();
    self->thread.WaitForExit();
    return nullptr;
}

// The capture is installed and the name set before Run, since both messages are logged from the
// new thread and the first contains the name. A self-join must log and return instead of waiting
// for itself.
TEST(Thread, SelfJoinIsReportedAndDoesNotBlock)
{
    LogCapture capture;
    SelfJoin self;
    self.thread.SetName("Joiner");
    self.thread.Run(&JoinMyself, &self);
    self.started.Signal();
    // The self-join cleared the handle, so the thread can only be waited for by its running flag.
    while (self.thread.IsRunning() || capture.Count("Error joining") == 0)
        ThreadSleep(0.001);
    const std::vector<std::string> texts = capture.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "***Thread 'Joiner' tried to join itself!***\n \n(Filename:  Line: 103)\n\n");
    EXPECT_EQ(texts[1], "Error joining threads: 35\n \n(Filename:  Line: 110)\n\n");  // EDEADLK
}

// Priority 0 gives the minimum, 2 the default and 4 the maximum. Priority 1 lies halfway between
// minimum and default, rounded down: 15 and 20 give 17. Other numbers, such as 3 and -1, fall back
// to the minimum.
TEST(Thread, SchedulingPriorityTable)
{
    struct Case
    {
        int32_t priority;
        int min, max, defaultPriority, expected;
    };
    const Case cases[] = {
        {0, 15, 47, 31, 15}, {1, 15, 47, 31, 23}, {1, 15, 47, 20, 17}, {2, 15, 47, 31, 31},
        {4, 15, 47, 31, 47}, {3, 15, 47, 31, 15}, {-1, 15, 47, 31, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(Thread::ChooseSchedulingPriority(c.priority, c.min, c.max, c.defaultPriority), c.expected);
    }
}

// A priority given while no thread runs is dropped, not remembered for a later Run.
TEST(Thread, SetPriorityOnAnIdleThreadChangesNothing)
{
    Thread thread;
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

TEST(ThreadSleep, SplitsIntoSecondsAndMicrosecondResolution)
{
    struct Case
    {
        double seconds;
        long expectedSeconds, expectedNanoseconds;
    };
    // Fractions below a microsecond are cut, so 0.4 microseconds becomes 0. Negative times round
    // the seconds down and keep the nanoseconds positive: -0.5 is -1 s plus 500000000 ns.
    const Case cases[] = {
        {1.25, 1, 250000000}, {0.0000004, 0, 0}, {0.5, 0, 500000000}, {2.0, 2, 0}, {-0.5, -1, 500000000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const SleepDuration d = SleepDurationFromSeconds(c.seconds);
        EXPECT_EQ(d.seconds, c.expectedSeconds);
        EXPECT_EQ(d.nanoseconds, c.expectedNanoseconds);
    }
    const double before = GetMonotonicSeconds();
    ThreadSleep(0.02);
    // One millisecond of slack below the requested 20.
    EXPECT_GE(GetMonotonicSeconds() - before, 0.019);
    ThreadSleep(-1.0);  // refused by the platform: returns at once
}

// IsLocked answers from the caller's point of view: the owner gets false even while holding the
// mutex twice, so the probes run on other threads. Each Lock needs its own Unlock before the last
// probe can see it free.
TEST(Mutex, IsLockedOnlyWhenAnotherThreadHoldsIt)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();  // recursive
    EXPECT_FALSE(mutex.IsLocked());
    bool seenLocked = false;
    std::thread([&] { seenLocked = mutex.IsLocked(); }).join();
    EXPECT_TRUE(seenLocked);
    mutex.Unlock();
    mutex.Unlock();
    std::thread([&] { seenLocked = mutex.IsLocked(); }).join();
    EXPECT_FALSE(seenLocked);
}

TEST(Semaphore, FailureTextsHaveTheirVerbsAndLines)
{
    struct Case
    {
        const char* verb;
        int32_t line;
        const char* expected;
    };
    const Case cases[] = {
        {"open", 36, "Failed to open a semaphore (errno:22)\n\n \n(Filename:  Line: 36)\n\n"},
        {"close", 46, "Failed to close a semaphore (errno:22)\n\n \n(Filename:  Line: 46)\n\n"},
        {"wait on", 56, "Failed to wait on a semaphore (errno:22)\n\n \n(Filename:  Line: 56)\n\n"},
        {"post to", 66, "Failed to post to a semaphore (errno:22)\n\n \n(Filename:  Line: 66)\n\n"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so All returns only that case's text.
        LogCapture capture;
        ReportSemaphoreFailure(c.verb, 22, c.line);
        EXPECT_EQ(capture.All(), c.expected);
    }
}

TEST(Semaphore, SignalWakesAWaiter)
{
    Semaphore semaphore;
    std::atomic<int> woken{0};
    std::thread waiter([&] {
        semaphore.WaitForSignal();
        woken = 1;
    });
    // Gives the waiter time to block. If it is slower than this the test still passes, because a
    // signal sent before the wait is kept.
    ThreadSleep(0.01);
    EXPECT_EQ(woken.load(), 0);
    semaphore.Signal();
    waiter.join();
    EXPECT_EQ(woken.load(), 1);
}

TEST(SemaphoreLock, SecondLockerBlocksUntilUnlock)
{
    SemaphoreLock lock;
    lock.Lock();
    std::atomic<int> stage{0};
    std::thread second([&] {
        stage = 1;
        lock.Lock();
        stage = 2;
        lock.Unlock();
    });
    // Waits until the second thread is running; the sleep after it lets that thread reach Lock.
    // Stage 2 is then impossible until this thread unlocks.
    while (stage.load() == 0)
        ThreadSleep(0.001);
    ThreadSleep(0.01);
    EXPECT_EQ(stage.load(), 1);
    lock.Unlock();
    second.join();
    EXPECT_EQ(stage.load(), 2);

    // Many threads counting under the lock lose no increments.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
            {
                lock.Lock();
                ++counter;
                lock.Unlock();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

double g_FakeNow = 100.0;
double FakeClock()
{
    return g_FakeNow;
}

TEST(PlatformTime, ClockAndCpuCountAreReplaceable)
{
    // Time is counted from when the source is installed, so a clock at 100 reads 0.0 and at 101.5
    // reads 1.5.
    SetMonotonicClockSource(&FakeClock);
    EXPECT_DOUBLE_EQ(GetMonotonicSeconds(), 0.0);
    g_FakeNow = 101.5;
    EXPECT_DOUBLE_EQ(GetMonotonicSeconds(), 1.5);
    // Null brings the platform clock back, so later tests do not run on the frozen one.
    SetMonotonicClockSource(nullptr);
    EXPECT_GE(GetMonotonicSeconds(), 0.0);

    EXPECT_GE(QueryCpuCount(), 1);
    SetCpuCountOverride(1);
    EXPECT_EQ(QueryCpuCount(), 1);
    // Zero removes the override.
    SetCpuCountOverride(0);
    EXPECT_GE(QueryCpuCount(), 1);
}
}
