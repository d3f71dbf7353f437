// Tests of the SDK's work queue and thread helpers, on virtual and real time.
#include "publisher_sdk/PelkThreads.h"

#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/tests/SdkTestFixture.h"

#include "kits/ios/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

namespace PelkUtils = pelk::PelkUtils;

namespace
{
class PelkThreadsTest : public pelk_test::SdkTestFixture
{
protected:
    // The test bodies run on the main thread, so tasks posted to this loop wait until a test runs
    // it or calls a helper that does.
    ioskit::RunLoop& loop = ioskit::RunLoop::Main();

    // Every task posted to the work queue so far has run.
    static void DrainWorkQueue() { PelkUtils::workQueue().Sync([] {}); }

    // The lines that are an SDK warning made of the text.
    static int WarningsOf(const std::vector<std::string>& lines, const std::string& text)
    {
        // The text is matched literally: a backslash is put before each character with a meaning
        // in a pattern, so a.b becomes a\.b. The place in PelkThreads.cpp is matched as digits,
        // and regex_match demands the whole line.
        const std::regex pattern("PELK WARN <PelkThreads\\.cpp:\\([0-9]+\\)> " + std::regex_replace(
                                     text, std::regex(R"([.^$|()\[\]{}*+?\\/])"), R"(\$&)"));
        int count = 0;
        for (const std::string& line : lines)
            count += std::regex_match(line, pattern) ? 1 : 0;
        return count;
    }
};

TEST_F(PelkThreadsTest, WorkQueueIsNamedAndRunsThousandTasksFromFourThreadsInEachThreadsOrder)
{
    EXPECT_EQ(PelkUtils::workQueue().Label(), "PelladromeCoreDataThread");
    EXPECT_STREQ(PelkUtils::numberLocale(), "en_US");
    // Virtual time has to come first, since UseRealTime switches the clock and nothing in the loop
    // switches it back.
    for (const bool virtualTime : {true, false})
    {
        SCOPED_TRACE(virtualTime ? "virtual time" : "real time");
        if (!virtualTime)
            ioskit::UseRealTime();
        // A plain vector is enough: only tasks on the queue write to it, one at a time, and the
        // main thread reads it after the drain.
        std::vector<std::pair<int, int>> order;
        std::atomic<int> running{0};
        std::atomic<int> offQueue{0};
        int mostAtOnce = 0;
        std::vector<std::thread> posters;
        for (int thread = 0; thread < 4; ++thread)
        {
            // The thread number is captured by value, as is the sequence below. Both are loop
            // variables that will have changed or gone by the time a task runs.
            posters.emplace_back([&, thread] {
                for (int sequence = 0; sequence < 250; ++sequence)
                {
                    PelkUtils::runOnCoreDataThread([&, thread, sequence] {
                        // Written without a lock: two tasks at once would race, and the thread sanitizer says so.
                        mostAtOnce = std::max(mostAtOnce, running.fetch_add(1) + 1);
                        offQueue += PelkUtils::isOnCoreDataThread() ? 0 : 1;
                        order.emplace_back(thread, sequence);
                        running.fetch_sub(1);
                    });
                }
            });
        }
        // Joining comes before the drain. Once the posters have ended, all 1000 tasks are queued
        // and the drain's own task stands behind them; in the reverse order a late post could miss
        // the drain.
        for (std::thread& poster : posters)
            poster.join();
        DrainWorkQueue();
        ASSERT_EQ(order.size(), 1000u);
        EXPECT_EQ(mostAtOnce, 1);
        EXPECT_EQ(offQueue.load(), 0);
        // Holds, per thread, the sequence number due next. Threads may interleave freely: (0,0),
        // (2,0), (0,1) passes, while (0,1) ahead of (0,0) fails.
        std::vector<int> next(4, 0);
        for (const auto& [thread, sequence] : order)
        {
            EXPECT_EQ(sequence, next[thread]);
            // Continues from the number seen, not the one expected, so a single gap is reported
            // once and not for each task after it.
            next[thread] = sequence + 1;
        }
        EXPECT_EQ(next, (std::vector<int>{250, 250, 250, 250}));
    }
}

TEST_F(PelkThreadsTest, OnCoreDataThreadOnlyInsideTheWorkQueuesTasks)
{
    // Each starts as the opposite of what is expected, so a body that never ran fails the test as
    // well.
    bool inTask = false;
    bool inOtherQueue = true;
    bool onPlainThread = true;
    PelkUtils::workQueue().Sync([&] { inTask = PelkUtils::isOnCoreDataThread(); });
    ioskit::DispatchQueue other("other");
    // A queue tagged with an equal text under an equal key is still not the work queue: identity counts.
    static const char otherKey[] = "queueId";
    // Arrays, not literals, because two equal literals may share one address, and a separate
    // address is the point of this check.
    static char otherMarker[] = "coreDataThread";
    other.SetSpecific(otherKey, otherMarker);
    other.Sync([&] { inOtherQueue = PelkUtils::isOnCoreDataThread(); });
    std::thread([&] { onPlainThread = PelkUtils::isOnCoreDataThread(); }).join();
    EXPECT_FALSE(PelkUtils::isOnCoreDataThread());
    EXPECT_TRUE(inTask);
    EXPECT_FALSE(inOtherQueue);
    EXPECT_FALSE(onPlainThread);
}

TEST_F(PelkThreadsTest, RunOnCoreDataThreadRunsInlineOnTheQueueAndLaterFromElsewhere)
{
    std::vector<std::string> order;
    // The inner call must run on the spot. Had it been posted to the serial queue, "inner" would
    // come after "task ends".
    PelkUtils::workQueue().Sync([&] {
        order.push_back("task begins");
        PelkUtils::runOnCoreDataThread([&] { order.push_back("inner"); });
        order.push_back("task ends");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"task begins", "inner", "task ends"}));

    // From the main thread: posted. The queue is held until the main thread has noted its return.
    order.clear();
    std::atomic<bool> returned{false};
    // The spinning task also keeps the unlocked vector to one thread at a time: the posted task
    // cannot append until the main thread has finished doing so.
    PelkUtils::workQueue().Async([&] {
        while (!returned.load())
            std::this_thread::yield();
    });
    PelkUtils::runOnCoreDataThread([&] { order.push_back("posted task"); });
    order.push_back("returned");
    // Must come before the drain. The drain waits behind the spinning task, which waits for this
    // flag, so swapping the two would hang the test.
    returned = true;
    DrainWorkQueue();
    EXPECT_EQ(order, (std::vector<std::string>{"returned", "posted task"}));
}

TEST_F(PelkThreadsTest, VerifyWorkThreadOffTheQueueReportsTheExceptionAndTheCallerStops)
{
    // An operation that may only run on the work queue, as the SDK's callers write it.
    std::atomic<int> stepsDone{0};
    // verifyWorkThread throws nothing; it logs and returns false, and stopping is up to the
    // caller. An operation that ignored the result would go on running off the queue.
    auto operation = [&] {
        if (!PelkUtils::verifyWorkThread())
            return;
        ++stepsDone;
    };
    operation();
    std::thread(operation).join();
    EXPECT_EQ(stepsDone.load(), 0);
    // On the queue the same operation takes its step and logs nothing, so the two warnings below
    // belong to the main thread and the plain thread.
    PelkUtils::workQueue().Sync(operation);
    EXPECT_EQ(stepsDone.load(), 1);
    const std::string text = std::string(pelk::kWorkThreadExpectedException) + ": " + pelk::kWorkThreadExpectedReason;
    EXPECT_EQ(text, "WorkThreadExpectedException: method should only be invoked on work thread");
    EXPECT_EQ(WarningsOf(Log(), text), 2);
    EXPECT_EQ(Log().size(), 2u);
}

TEST_F(PelkThreadsTest, RunSyncOnMainThreadWarnsAPlainWorkerOncePerCallAndNotTheWorkQueue)
{
    // Plain workers whose result the main loop awaits hold the virtual clock.
    std::atomic<int> ranOnMain{0};
    std::atomic<bool> done{false};
    // Begun before the worker exists, so there is no moment in which the loop could see no work
    // pending and move its clock on to the limit. The worker ends it after its last call, which
    // keeps the pair balanced.
    loop.BeginBackgroundWork();
    std::thread worker([&] {
        for (int call = 0; call < 3; ++call)
            PelkUtils::runSyncOnMainThread([&] { ranOnMain += ioskit::RunLoop::IsMainThread() ? 1 : 0; });
        done = true;
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
    // The loop has to run before the join. Each of the worker's calls blocks until the main thread
    // has run its task, so joining first would leave both waiting.
    loop.RunUntil(1e9, [&] { return done.load(); });
    worker.join();
    EXPECT_EQ(ranOnMain.load(), 3);
    EXPECT_EQ(WarningsOf(Log(), pelk::kRunSyncOnMainThreadWarning), 3);
    EXPECT_EQ(Log().size(), 3u);

    ClearLog();
    done = false;
    PelkUtils::runOnCoreDataThread([&] {
        // Each stage adds its own amount: 3 from the worker, 10 from the work queue, 100 from the
        // main thread. A total of 113 shows that every stage ran, and the first two on the main
        // thread.
        PelkUtils::runSyncOnMainThread([&] { ranOnMain += ioskit::RunLoop::IsMainThread() ? 10 : 0; });
        done = true;
    });
    loop.RunUntil(1e9, [&] { return done.load(); });
    // The flag is set inside the task, so it can be seen before the task has returned. The drain
    // waits for that return.
    DrainWorkQueue();
    // The main thread's own call runs at once, without a line either.
    PelkUtils::runSyncOnMainThread([&] { ranOnMain += 100; });
    EXPECT_EQ(ranOnMain.load(), 113);
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(PelkThreadsTest, WaitForCoreDataThreadOnTheMainThreadEndsWhileAWorkTaskWaitsForTheMainThread)
{
    for (const bool virtualTime : {true, false})
    {
        SCOPED_TRACE(virtualTime ? "virtual time" : "real time");
        if (!virtualTime)
            ioskit::UseRealTime();
        std::vector<std::string> order;
        // Needed because the work queue and the main thread both append to the order.
        std::mutex orderMutex;
        auto note = [&](const char* what) {
            std::lock_guard<std::mutex> lock(orderMutex);
            order.push_back(what);
        };
        // This task cannot end until the main thread has run its middle part. A wait that simply
        // blocked the main thread would deadlock here, so waitForCoreDataThread must go on serving
        // such calls while it waits.
        PelkUtils::runOnCoreDataThread([&] {
            note("work task begins");
            PelkUtils::runSyncOnMainThread([&] { note("main part"); });
            note("work task ends");
        });
        PelkUtils::runOnCoreDataThread([&] { note("second work task"); });
        PelkUtils::waitForCoreDataThread();
        note("wait ended");
        EXPECT_EQ(order, (std::vector<std::string>{"work task begins", "main part", "work task ends",
                                                    "second work task", "wait ended"}));
    }
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

TEST_F(PelkThreadsTest, WaitForCoreDataThreadOnVirtualTimeLeavesTheClockAndTheMainLoopsTimers)
{
    std::atomic<int> timerRuns{0};
    // Due at 101, one second after the clock's start at 100. It shows whether the wait moves
    // virtual time or runs timers that are not its concern.
    loop.PerformAfterDelay(1.0, [&] { ++timerRuns; });
    std::atomic<int> tasks{0};
    for (int i = 0; i < 20; ++i)
        PelkUtils::runOnCoreDataThread([&] { ++tasks; });
    PelkUtils::waitForCoreDataThread();
    EXPECT_EQ(tasks.load(), 20);
    EXPECT_EQ(timerRuns.load(), 0);
    // Twenty tasks have run and the clock still stands at its start.
    EXPECT_DOUBLE_EQ(loop.Now(), 100.0);
    // Waiting on the work queue itself would never end: it warns and returns.
    PelkUtils::workQueue().Sync([] { PelkUtils::waitForCoreDataThread(); });
    EXPECT_EQ(WarningsOf(Log(), pelk::kWaitOnWorkThreadWarning), 1);
}

TEST_F(PelkThreadsTest, ExecuteRunLoopRunsTheMainLoopForItsSeconds)
{
    std::vector<double> fired;
    // Fires at 100.375 and 100.75; the next turn, 101.125, lies past the end at 101. The period is
    // exact in binary, so the times can be compared with ==.
    loop.AddTimer(0.375, true, [&] { fired.push_back(loop.Now()); });
    PelkUtils::executeRunLoop(1.0);
    EXPECT_EQ(fired, (std::vector<double>{100.375, 100.75}));
    EXPECT_DOUBLE_EQ(loop.Now(), 101.0);
    // On the work queue, which holds the virtual clock, the run loop's time passes at once instead of never.
    double seenAfter = 0.0;
    PelkUtils::workQueue().Sync([&] {
        PelkUtils::executeRunLoop(5.0);
        seenAfter = ioskit::RunLoop::Main().Now();
    });
    // The call for five seconds returned with the clock still at 101, so the repeating timer did
    // not reach 101.125 and its count stays at two.
    EXPECT_DOUBLE_EQ(seenAfter, 101.0);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(PelkThreadsTest, RunSyncOnMainThreadWithTimeout)
{
    ioskit::UseRealTime();
    // The main thread busy for 0.5 s, the limit 0.1 s: false, and the task still runs once afterwards.
    std::atomic<int> runs{0};
    std::atomic<bool> answer{true};
    // The main thread sleeps for 0.5 s without running its loop, so the 0.1 s limit passes first.
    // Giving up ends the wait but does not cancel the task, so whatever the task refers to must
    // outlive the call, as these locals do.
    PelkUtils::runOnCoreDataThread([&] { answer = PelkUtils::runSyncOnMainThreadWithTimeout(0.1, [&] { ++runs; }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Makes sure the answer has been written before it is read. It does not run the main loop,
    // hence still no runs.
    DrainWorkQueue();
    EXPECT_FALSE(answer.load());
    EXPECT_EQ(runs.load(), 0);
    loop.RunTurns(1);
    EXPECT_EQ(runs.load(), 1);

    // An idle main thread: true.
    std::atomic<bool> done{false};
    PelkUtils::runOnCoreDataThread([&] {
        answer = PelkUtils::runSyncOnMainThreadWithTimeout(30.0, [&] { runs += 10; });
        done = true;
        // Gives the main loop one more task after the flag is set, and with it another turn in
        // which to notice the flag.
        ioskit::DispatchMainAsync([] {});
    });
    // The 60 s limit is longer than the call's own 30 s, so a call that timed out would show up as
    // a wrong answer and not as an unfinished wait.
    loop.RunUntil(loop.Now() + 60.0, [&] { return done.load(); });
    DrainWorkQueue();
    EXPECT_TRUE(answer.load());
    EXPECT_EQ(runs.load(), 11);

    // On the main thread: at once, and true.
    EXPECT_TRUE(PelkUtils::runSyncOnMainThreadWithTimeout(0.1, [&] { runs += 100; }));
    EXPECT_EQ(runs.load(), 111);
}

TEST_F(PelkThreadsTest, RunOnMainThreadRunsAtOnceOnMainAndInTheNextTurnFromElsewhere)
{
    std::vector<std::string> order;
    PelkUtils::runOnMainThread([&] { order.push_back("on main at once"); });
    // Sync returns once the post is made, not once it has run. The text is appended by the main
    // thread in its next turn, so the vector needs no lock.
    PelkUtils::workQueue().Sync([&] { PelkUtils::runOnMainThread([&] { order.push_back("from the queue"); }); });
    order.push_back("after the posts");
    loop.RunTurns(1);
    EXPECT_EQ(order, (std::vector<std::string>{"on main at once", "after the posts", "from the queue"}));
}

TEST_F(PelkThreadsTest, NotificationsArePostedLaterFromTheMainQueueToListenersOfTheirName)
{
    // Only its address matters: listeners compare the notification's object with it.
    const int sender = 0;
    std::vector<std::string> seen;
    const ioskit::ObserverHandle handle = PelkUtils::listenForNotification(
        "PelkTestChanged", [&](const ioskit::Notification& n) {
            seen.push_back(n.name + (n.object == &sender ? " from the sender" : " from another") +
                           (ioskit::RunLoop::IsMainThread() ? " on main" : " off main"));
        });
    // Sync fixes the order of the posts: this one is queued before the two from the main thread
    // below.
    PelkUtils::workQueue().Sync([&] { PelkUtils::createNotification("PelkTestChanged", &sender); });
    PelkUtils::createNotification("PelkTestOther", &sender);
    PelkUtils::createNotification("PelkTestChanged", nullptr);
    // Even a notification created on the main thread is not delivered inside the call, so code
    // that creates one need not expect its listeners to run before it continues.
    EXPECT_TRUE(seen.empty());
    loop.RunTurns(1);
    // The listener refers to a local vector while the center is shared, so it has to be removed
    // before this test returns.
    ioskit::NotificationCenter::Default().RemoveObserver(handle);
    EXPECT_EQ(seen, (std::vector<std::string>{"PelkTestChanged from the sender on main",
                                               "PelkTestChanged from another on main"}));
}

TEST_F(PelkThreadsTest, TestAndSetIsTrueOnceUntilCleared)
{
    std::atomic<uint32_t> flag{0};
    EXPECT_TRUE(PelkUtils::testAndSet(flag));
    EXPECT_FALSE(PelkUtils::testAndSet(flag));
    EXPECT_FALSE(PelkUtils::testAndSet(flag));
    PelkUtils::testAndClear(flag);
    EXPECT_EQ(flag.load(), 0u);
    EXPECT_TRUE(PelkUtils::testAndSet(flag));
    // Across threads exactly one caller wins a clear flag.
    PelkUtils::testAndClear(flag);
    // The flag is clear when the eight threads start. A separate read and write could let two of
    // them see it clear; the count of one requires a single atomic step.
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { winners += PelkUtils::testAndSet(flag) ? 1 : 0; });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(winners.load(), 1);
    // Another bit of the word set reads as set.
    std::atomic<uint32_t> otherBit{4};
    EXPECT_FALSE(PelkUtils::testAndSet(otherBit));
}
}
