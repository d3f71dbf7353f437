// Tests of the operation queue: order and width, a queue made suspended, and the virtual clock it holds.
#include "kits/ios/OperationQueue.h"

#include "kits/ios/Clock.h"
#include "kits/ios/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

struct Journal
{
    std::mutex mutex;
    std::vector<int> entries;
    void Add(int entry)
    {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(entry);
    }
    std::vector<int> Entries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
};

TEST(OperationQueue, ASuspendedQueueRunsNothingUntilResumedThenOneAtATimeInOrder)
{
    Journal journal;
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    ioskit::OperationQueueDesc desc;
    desc.suspended = true;
    ioskit::OperationQueue queue(desc);
    EXPECT_TRUE(queue.IsSuspended());
    for (int number : {3, 1, 2})
    {
        queue.AddOperation([&, number] {
            const int now = ++running;
            mostRunning.store(std::max(mostRunning.load(), now));
            std::this_thread::sleep_for(10ms);
            journal.Add(number);
            --running;
        });
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(journal.Entries(), std::vector<int>{});
    queue.SetSuspended(false);
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(journal.Entries(), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(mostRunning.load(), ioskit::OperationQueue::kMaxConcurrentOperationCount);
    EXPECT_FALSE(queue.IsSuspended());
}

TEST(OperationQueue, ANamedQueueNamesTheThreadItsOperationsRunOn)
{
    ioskit::OperationQueueDesc desc;
    desc.name = "named queue";
    ioskit::OperationQueue named(desc);
    ioskit::OperationQueue unnamed;
    std::string seen = "unset";
    bool unnamedSeesNone = false;
    named.AddOperation([&] { seen = ioskit::OperationQueue::CurrentName(); });
    unnamed.AddOperation([&] { unnamedSeesNone = ioskit::OperationQueue::CurrentName() == nullptr; });
    named.WaitUntilAllOperationsAreFinished();
    unnamed.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(seen, "named queue");
    EXPECT_TRUE(unnamedSeesNone);
    EXPECT_EQ(ioskit::OperationQueue::CurrentName(), nullptr);
}

TEST(OperationQueue, ASuspendedQueueDropsItsWaitingOperationsWhenDestroyed)
{
    std::atomic<int> ran{0};
    {
        ioskit::OperationQueueDesc desc;
        desc.suspended = true;
        ioskit::OperationQueue queue(desc);
        queue.AddOperation([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 0);
}

class OperationQueueClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ioskit::UseVirtualTime(10.0);
        ioskit::RunLoop::Main().Reset();
    }
    void TearDown() override
    {
        ioskit::RunLoop::Main().Reset();
        ioskit::UseRealTime();
    }
};

// An operation that takes real time and then posts to the main queue: its post runs at the reading it was queued
// at, before a timer due one virtual second later, and on a named queue only once the clock has settled.
TEST_F(OperationQueueClockTest, ARunnableOperationHoldsTheClockUntilItHasRun)
{
    ioskit::OperationQueueDesc desc;
    desc.name = "clock holder";
    desc.holdsVirtualClock = true;
    ioskit::OperationQueue queue(desc);
    std::vector<std::string> order;
    double postedAt = -1.0;
    ioskit::RunLoop::Main().PerformAfterDelay(1.0, [&] { order.push_back("timer"); });
    queue.AddOperation([&] {
        std::this_thread::sleep_for(100ms);
        ioskit::RunLoop::Main().DispatchAsync([&] {
            postedAt = ioskit::RunLoop::Main().Now();
            order.push_back("post");
        });
    });
    ioskit::RunLoop::Main().RunUntil(12.0);
    EXPECT_EQ(order, (std::vector<std::string>{"post", "timer"}));
    EXPECT_EQ(postedAt, 10.0);
}

// Without the hold the clock jumps to the timer at once, so the post comes at its reading or later.
TEST_F(OperationQueueClockTest, AQueueThatHoldsNothingLetsTheClockMove)
{
    ioskit::OperationQueue queue;
    std::atomic<bool> release{false};
    double postedAt = -1.0;
    ioskit::RunLoop::Main().PerformAfterDelay(1.0, [&] { release.store(true); });
    queue.AddOperation([&] {
        while (!release.load())
            std::this_thread::sleep_for(1ms);
        ioskit::RunLoop::Main().DispatchAsync([&] { postedAt = ioskit::RunLoop::Main().Now(); });
    });
    ioskit::RunLoop::Main().RunUntil(12.0);
    // The clock may have reached its end before the post came; it runs in the next turn.
    queue.WaitUntilAllOperationsAreFinished();
    if (postedAt < 0.0)
        ioskit::RunLoop::Main().RunTurns(1);
    EXPECT_GE(postedAt, 11.0);
}

// A suspended queue's waiting operations hold nothing: the clock runs on; resumed, they hold it again.
TEST_F(OperationQueueClockTest, WaitingOperationsOfASuspendedQueueDoNotHoldTheClock)
{
    ioskit::OperationQueueDesc desc;
    desc.suspended = true;
    desc.holdsVirtualClock = true;
    ioskit::OperationQueue queue(desc);
    std::atomic<bool> ran{false};
    queue.AddOperation([&] { ran.store(true); });
    ioskit::RunLoop::Main().PerformAfterDelay(1.0, [] {});
    ioskit::RunLoop::Main().RunUntil(11.5);
    EXPECT_EQ(ioskit::RunLoop::Main().Now(), 11.5);
    EXPECT_FALSE(ran.load());
    // Suspending again after a resume gives back the hold of what still waits.
    queue.SetSuspended(false);
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ran.load());
    queue.SetSuspended(true);
    queue.AddOperation([] {});
    ioskit::RunLoop::Main().PerformAfterDelay(0.5, [] {});
    ioskit::RunLoop::Main().RunUntil(12.5);
    EXPECT_EQ(ioskit::RunLoop::Main().Now(), 12.5);
}
}
