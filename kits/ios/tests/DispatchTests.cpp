// Tests of the serial queues, the main queue's waits, run-once guards and queue timers, on virtual and real time.
#include "kits/ios/Dispatch.h"

#include "kits/ios/Clock.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ioskit::DispatchQueue;
using ioskit::DispatchTimer;
using ioskit::RunLoop;

namespace
{
// Log lines may come from a queue's thread.
std::mutex s_LogMutex;
std::vector<std::string> s_LogLines;

void CaptureLog(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_LogLines.push_back(line);
}

std::vector<std::string> LoggedLines()
{
    std::lock_guard<std::mutex> lock(s_LogMutex);
    return s_LogLines;
}

class DispatchTest : public ioskit_test::HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        {
            std::lock_guard<std::mutex> lock(s_LogMutex);
            s_LogLines.clear();
        }
        ioskit::SetPlatformLogSink(&CaptureLog);
    }

    RunLoop& loop = RunLoop::Main();
};

// Posts 1,000 tasks from four threads; answers the order they ran in and the most that ran at once.
void PostFromFourThreads(DispatchQueue& queue, std::vector<std::pair<int, int>>& outOrder, int& outMostAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 250;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread)
    {
        posters.emplace_back([&, thread] {
            for (int sequence = 0; sequence < kTasksPerThread; ++sequence)
            {
                queue.Async([&, thread, sequence] {
                    const int now = running.fetch_add(1) + 1;
                    int seen = mostAtOnce.load();
                    while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now))
                    {
                    }
                    // Unlocked on purpose: a second task at once would be a data race the thread sanitizer names.
                    outOrder.emplace_back(thread, sequence);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    queue.Sync([] {});
    outMostAtOnce = mostAtOnce.load();
}

TEST_F(DispatchTest, SerialQueueRunsTasksOneAtATimeInEachThreadsOrder)
{
    for (const bool virtualTime : {true, false})
    {
        SCOPED_TRACE(virtualTime ? "virtual time" : "real time");
        if (!virtualTime)
            ioskit::UseRealTime();
        DispatchQueue queue("ordered");
        std::vector<std::pair<int, int>> order;
        int mostAtOnce = 0;
        PostFromFourThreads(queue, order, mostAtOnce);
        ASSERT_EQ(order.size(), 1000u);
        EXPECT_EQ(mostAtOnce, 1);
        std::vector<int> nextOfThread(4, 0);
        for (const auto& [thread, sequence] : order)
        {
            EXPECT_EQ(sequence, nextOfThread[thread]) << "thread " << thread;
            nextOfThread[thread] = sequence + 1;
        }
        EXPECT_EQ(nextOfThread, (std::vector<int>{250, 250, 250, 250}));
    }
}

TEST_F(DispatchTest, QueueSpecificValueIsFoundOnlyInsideTheQueuesTasksByKeyIdentity)
{
    static const char key[] = "queueId";
    static const char sameTextOtherKey[] = "queueId";
    static char marker = 'q';
    DispatchQueue tagged("tagged");
    DispatchQueue other("other");
    tagged.SetSpecific(key, &marker);

    void* onMain = DispatchQueue::GetSpecific(key);
    void* inTagged = nullptr;
    void* inTaggedOtherKey = &marker;
    void* inOther = &marker;
    bool taggedIsCurrent = false;
    bool otherIsCurrentInTagged = true;
    tagged.Sync([&] {
        inTagged = DispatchQueue::GetSpecific(key);
        inTaggedOtherKey = DispatchQueue::GetSpecific(sameTextOtherKey);
        taggedIsCurrent = tagged.IsCurrent();
        otherIsCurrentInTagged = other.IsCurrent();
    });
    other.Sync([&] { inOther = DispatchQueue::GetSpecific(key); });
    void* onPlainThread = &marker;
    std::thread([&] { onPlainThread = DispatchQueue::GetSpecific(key); }).join();

    EXPECT_EQ(onMain, nullptr);
    EXPECT_EQ(inTagged, &marker);
    EXPECT_EQ(inTaggedOtherKey, nullptr);
    EXPECT_EQ(inOther, nullptr);
    EXPECT_EQ(onPlainThread, nullptr);
    EXPECT_TRUE(taggedIsCurrent);
    EXPECT_FALSE(otherIsCurrentInTagged);
    EXPECT_FALSE(tagged.IsCurrent());
}

TEST_F(DispatchTest, SyncOntoTheCallingQueueIsRefusedWithALine)
{
    DispatchQueue queue("self");
    bool answered = true;
    bool innerRan = false;
    std::vector<std::string> order;
    queue.Sync([&] {
        answered = queue.Sync([&] { innerRan = true; });
        order.push_back("outer goes on");
    });
    EXPECT_FALSE(answered);
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(order, (std::vector<std::string>{"outer goes on"}));
    EXPECT_EQ(LoggedLines(),
              (std::vector<std::string>{
                  "DispatchQueue self: a sync onto the queue from its own task would wait for itself; it is refused"}));
}

TEST_F(DispatchTest, TaskPostedToAQueueHoldsTheVirtualClockUntilItHasRun)
{
    DispatchQueue queue("held");
    std::atomic<bool> release{false};
    double seenSeconds = 0.0;
    queue.Async([&] {
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seenSeconds = RunLoop::Main().Now();
    });
    std::atomic<bool> timerFired{false};
    loop.PerformAfterDelay(5.0, [&] { timerFired = true; });
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    // The turn would jump to the timer at 105, but waits for the queue's task first.
    loop.RunTurns(1);
    releaser.join();
    queue.Sync([] {});
    EXPECT_DOUBLE_EQ(seenSeconds, 100.0);
    EXPECT_TRUE(timerFired.load());
    EXPECT_DOUBLE_EQ(loop.Now(), 105.0);
}

TEST_F(DispatchTest, QueueAfterPostsAtTheDueClockReading)
{
    DispatchQueue queue("later");
    std::vector<double> seen;
    queue.After(2.5, [&] { seen.push_back(RunLoop::Main().Now()); });
    queue.After(0.75, [&] { seen.push_back(RunLoop::Main().Now() * 10.0); });
    loop.RunUntil(110.0);
    queue.Sync([] {});
    EXPECT_EQ(seen, (std::vector<double>{100.75 * 10.0, 102.5}));
}

TEST_F(DispatchTest, MainQueueAfterRunsInTheTurnOfItsDueTime)
{
    std::vector<double> ranAt;
    ioskit::DispatchMainAfter(10.0, [&] { ranAt.push_back(loop.Now()); });
    ioskit::DispatchMainAfter(3.0, [&] { ranAt.push_back(-loop.Now()); });
    EXPECT_EQ(loop.RunTurns(1), 1);
    EXPECT_EQ(ranAt, (std::vector<double>{-103.0}));
    EXPECT_EQ(loop.RunTurns(1), 1);
    EXPECT_EQ(ranAt, (std::vector<double>{-103.0, 110.0}));
}

// Firing times of 15 s timers on a queue: one resumed at once, one resumed only after it was due, one suspended
// between two firings and then cancelled. Answers each firing's clock reading from the start, the last timer's
// negated and from its own making.
std::vector<double> PlayTimerSchedule(RunLoop& loop, int& outCancelHandlerRuns)
{
    const double start = loop.Now();
    DispatchQueue queue("timers");
    std::mutex firedMutex;
    std::vector<double> fired;
    auto record = [&](double mark) {
        return [&, mark] {
            std::lock_guard<std::mutex> lock(firedMutex);
            fired.push_back(mark * (RunLoop::Main().Now() - start));
        };
    };
    {
        // Resumed at once: 15, 30 and 45.
        DispatchTimer timer(&queue);
        timer.SetEventHandler(record(0.5));
        timer.SetTimer(15.0, 15.0, 1.0);
        timer.Resume();
        loop.RunUntil(start + 46.0);
        timer.Cancel();
    }
    queue.Sync([] {});
    {
        DispatchTimer timer(&queue);
        timer.SetEventHandler(record(1.0));
        // Due at 47, but made suspended.
        timer.SetTimer(1.0, 15.0, 1.0);
        loop.RunUntil(start + 50.0);
        // Nothing fired before this resume; the missed firing comes now, and the next ones keep the phase of 47.
        timer.Resume();
        loop.RunUntil(start + 80.0);
        timer.Cancel();
    }
    queue.Sync([] {});
    const double second = loop.Now();
    DispatchTimer timer(&queue);
    timer.SetEventHandler(record(-1.0));
    std::atomic<int> cancelRuns{0};
    timer.SetCancelHandler([&] { ++cancelRuns; });
    timer.SetTimer(15.0, 15.0, 0.0);
    timer.Resume();
    loop.RunUntil(second + 20.0);
    timer.Suspend();
    loop.RunUntil(second + 50.0);
    timer.Resume();
    loop.RunUntil(second + 61.0);
    timer.Cancel();
    timer.Cancel();
    loop.RunUntil(second + 200.0);
    queue.Sync([] {});
    outCancelHandlerRuns = cancelRuns.load();
    std::lock_guard<std::mutex> lock(firedMutex);
    for (double& value : fired)
    {
        if (value < 0.0)
            value = -(-value - (second - start));
    }
    return fired;
}

TEST_F(DispatchTest, QueueTimerFiresAtItsClockTimesAndCoalescesWhatASuspensionMissed)
{
    int cancelRuns = 0;
    const std::vector<double> first = PlayTimerSchedule(loop, cancelRuns);
    // The first timer (recorded at half scale) fires at 15, 30 and 45. The second, due at 47 but made suspended,
    // fires at its first resume (50), then at 62 and 77 on the phase of 47 + 15 k. The third: 15 and, suspended
    // from 20 to 50, once at the resume and next at 60.
    EXPECT_EQ(first, (std::vector<double>{7.5, 15.0, 22.5, 50.0, 62.0, 77.0, -15.0, -50.0, -60.0}));
    EXPECT_EQ(cancelRuns, 1);
    int cancelRunsAgain = 0;
    EXPECT_EQ(PlayTimerSchedule(loop, cancelRunsAgain), first);
    EXPECT_EQ(cancelRunsAgain, 1);
}

TEST_F(DispatchTest, TimerResumedMoreThanSuspendedIsRefusedAndFiresOnlyWhileEveryCountIsMatched)
{
    DispatchTimer timer(nullptr);
    std::vector<double> fired;
    timer.SetEventHandler([&] { fired.push_back(loop.Now()); });
    timer.SetTimer(1.0, 2.0, 0.0);
    timer.Resume();
    timer.Resume();
    timer.Suspend();
    timer.Suspend();
    timer.Resume();
    loop.RunUntil(110.0);
    // One suspension is still unmatched: nothing fired.
    EXPECT_TRUE(fired.empty());
    timer.Resume();
    loop.RunUntil(114.5);
    // Resumed at 110 with the firings from 101 missed: one at 110, then 111, 113 on the main queue.
    EXPECT_EQ(fired, (std::vector<double>{110.0, 111.0, 113.0}));
    EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"DispatchTimer: a resume without a suspend to match is refused"}));
}

TEST_F(DispatchTest, MainSyncFromAWorkerWaitsForTheMainLoop)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> workerDone{false};
    int value = 0;
    // A worker whose result the main loop awaits holds the virtual clock.
    loop.BeginBackgroundWork();
    std::thread worker([&] {
        ioskit::DispatchMainSync([&] {
            ranOnMain = RunLoop::IsMainThread();
            value = 7;
        });
        // The wait ended after the task: its write is seen here.
        value *= 3;
        workerDone = true;
        RunLoop::Main().EndBackgroundWork();
    });
    loop.RunUntil(1e9, [&] { return workerDone.load(); });
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
    EXPECT_EQ(value, 21);
    int onMain = 0;
    ioskit::DispatchMainSync([&] { onMain = 5; });
    EXPECT_EQ(onMain, 5);
}

TEST_F(DispatchTest, MainSyncWithTimeoutOnRealTime)
{
    ioskit::UseRealTime();
    // Busy main thread: it sleeps 0.5 s without running its loop, the worker's limit is 0.1 s.
    std::atomic<int> runs{0};
    bool answer = true;
    std::thread worker([&] { answer = ioskit::DispatchMainSyncWithTimeout(0.1, [&] { ++runs; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(runs.load(), 0);
    // Not withdrawn: it runs once, in the next turn.
    loop.RunTurns(1);
    EXPECT_EQ(runs.load(), 1);
    loop.RunUntil(loop.Now() + 0.05);
    EXPECT_EQ(runs.load(), 1);

    // An idle main loop runs it within the limit.
    std::atomic<bool> workerDone{false};
    std::thread idleWorker([&] {
        answer = ioskit::DispatchMainSyncWithTimeout(30.0, [&] { runs += 10; });
        workerDone = true;
        // Wakes the loop's wait, which asks the flag again.
        ioskit::DispatchMainAsync([] {});
    });
    loop.RunUntil(loop.Now() + 60.0, [&] { return workerDone.load(); });
    idleWorker.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(runs.load(), 11);

    // On the main thread: at once.
    EXPECT_TRUE(ioskit::DispatchMainSyncWithTimeout(0.0, [&] { runs += 100; }));
    EXPECT_EQ(runs.load(), 111);
}

TEST_F(DispatchTest, MainSyncWithTimeoutOnVirtualTimeIsJudgedByTheClock)
{
    DispatchQueue queue("worker");
    for (const double busySeconds : {0.5, 0.05})
    {
        SCOPED_TRACE(busySeconds);
        std::atomic<int> runs{0};
        std::atomic<bool> answer{false};
        std::atomic<bool> done{false};
        queue.Async([&] {
            answer = ioskit::DispatchMainSyncWithTimeout(0.1, [&] { ++runs; });
            done = true;
        });
        // The main thread is busy for busySeconds of the clock before it takes the task.
        while (loop.PendingCallCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ioskit::AdvanceVirtualSeconds(busySeconds);
        loop.RunUntil(loop.Now() + 1.0, [&] { return done.load(); });
        queue.Sync([] {});
        EXPECT_EQ(answer.load(), busySeconds <= 0.1);
        EXPECT_EQ(runs.load(), 1);
    }
}

// A task that posts ten calls to the main thread, numbered from 0, once the other queue's task runs too.
ioskit::DispatchTask PostTenToMain(const std::string& name, std::atomic<int>& started, std::vector<std::string>& ran)
{
    return [name, &started, &ran] {
        ++started;
        while (started.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 10; ++i)
        {
            ioskit::DispatchMainAsync([name, i, &ran] { ran.push_back(name + std::to_string(i)); });
            std::this_thread::yield();
        }
    };
}

// On virtual time two queues' calls to the main thread, posted at once, run when the clock settles: after the main
// thread's own, by queue label (the queue made first has the later one), each queue's in posting order. A sync on a
// queue brings what the queue posted up to it before what the caller posts next, and a task's wait on the main
// thread what it posted before.
TEST_F(DispatchTest, OnVirtualTimeQueuesCallsToTheMainThreadRunByQueueLabelOnceTheClockSettles)
{
    std::vector<std::string> ran;  // main thread only
    std::atomic<int> started{0};
    {
        DispatchQueue later("queue b");
        DispatchQueue earlier("queue a");
        later.Async(PostTenToMain("b", started, ran));
        earlier.Async(PostTenToMain("a", started, ran));
        while (started.load() < 2)
            std::this_thread::yield();
        ioskit::DispatchMainAsync([&ran] { ran.push_back("main"); });
        const double start = loop.Now();
        loop.RunUntil(start + 1.0);
        EXPECT_DOUBLE_EQ(loop.Now(), start + 1.0);
    }
    std::vector<std::string> expected = {"main"};
    for (const char* name : {"a", "b"})
    {
        for (int i = 0; i < 10; ++i)
            expected.push_back(name + std::to_string(i));
    }
    EXPECT_EQ(ran, expected);

    ran.clear();
    DispatchQueue queue("queue c");
    queue.Sync([&ran] { ioskit::DispatchMainAsync([&ran] { ran.push_back("from the queue"); }); });
    ioskit::DispatchMainAsync([&ran] { ran.push_back("after the sync"); });
    EXPECT_EQ(loop.RunTurns(1), 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"from the queue", "after the sync"}));

    // A task's wait on the main thread comes after the calls the task posted before it.
    ran.clear();
    queue.Async([&ran] {
        ioskit::DispatchMainAsync([&ran] { ran.push_back("posted"); });
        ioskit::DispatchMainSync([&ran] { ran.push_back("waited for"); });
    });
    loop.RunUntil(loop.Now() + 1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "waited for"}));
}

TEST_F(DispatchTest, OnceGuardRunsItsTaskOnceAcrossThreads)
{
    ioskit::DispatchOnceFlag flag;
    std::atomic<int> runs{0};
    std::vector<int> seenAfter(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        threads.emplace_back([&, i] {
            flag.Run([&] { ++runs; });
            seenAfter[i] = runs.load();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seenAfter, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(DispatchTest, RunUntilInsideATurnRunsNestedTurns)
{
    std::vector<std::string> order;
    loop.DispatchAsync([&] {
        order.push_back("outer begins");
        loop.PerformAfterDelay(0.5, [&] { order.push_back("timer@" + std::to_string(loop.Now())); });
        loop.DispatchAsync([&] { order.push_back("posted inside"); });
        loop.RunUntil(loop.Now() + 1.0);
        order.push_back("outer ends@" + std::to_string(loop.Now()));
    });
    loop.RunTurns(1);
    EXPECT_EQ(order, (std::vector<std::string>{"outer begins", "posted inside", "timer@100.500000",
                                                "outer ends@101.000000"}));
}
}
