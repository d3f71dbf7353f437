// Tests of the run loop's turn order on virtual and real time.
#include "kits/ios/Clock.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using ioskit::RunLoop;

namespace
{
class RunLoopTest : public ioskit_test::HostFixture
{
protected:
    RunLoop& loop = RunLoop::Main();
    std::vector<std::string> events;

    RunLoop::Call Record(std::string what)
    {
        return [this, what] { events.push_back(what + "@" + std::to_string(loop.Now())); };
    }
};

TEST_F(RunLoopTest, TurnRunsDueTimersByDateThenTheMainQueue)
{
    loop.DispatchAsync(Record("queue1"));
    loop.PerformAfterDelay(0.5, Record("late"));
    loop.PerformNextTurn(Record("next1"));
    loop.DispatchAsync(Record("queue2"));
    loop.PerformNextTurn(Record("next2"));
    loop.AddTimer(0.25, true, Record("tick"));

    // Turn 1 at 100: the next-turn calls by creation order, then the queue in posting order.
    EXPECT_EQ(loop.RunTurns(1), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"next1@100.000000", "next2@100.000000", "queue1@100.000000",
                                                 "queue2@100.000000"}));
    // Nothing is ready, so each further turn jumps the virtual clock to the earliest timer.
    events.clear();
    EXPECT_EQ(loop.RunTurns(3), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@100.250000", "late@100.500000", "tick@100.500000",
                                                 "tick@100.750000"}));
    EXPECT_DOUBLE_EQ(ioskit::HostSeconds(), 100.75);
}

TEST_F(RunLoopTest, CallsMadeDuringATurnWaitForTheNextTurn)
{
    loop.PerformNextTurn([&] {
        events.push_back("first");
        loop.PerformNextTurn([&] { events.push_back("scheduled by first"); });
        loop.DispatchAsync([&] {
            events.push_back("queued by first");
            loop.DispatchAsync([&] { events.push_back("queued by queued"); });
        });
    });
    loop.RunTurns(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "queued by first"}));
    loop.RunTurns(1);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "queued by first", "scheduled by first", "queued by queued"}));
    EXPECT_DOUBLE_EQ(loop.Now(), 100.0);
}

TEST_F(RunLoopTest, InvalidatedAndMovedTimersDoNotFire)
{
    ioskit::TimerHandle second;
    ioskit::TimerHandle frame = loop.AddTimer(1.0, true, Record("frame"));
    loop.AddTimer(1.0, false, [&] {
        events.push_back("first");
        loop.InvalidateTimer(second);
        loop.SetTimerFireDate(frame, 103.0);
    });
    second = loop.AddTimer(1.0, false, Record("second"));
    EXPECT_EQ(loop.PendingTimerCount(), 3u);

    loop.RunTurns(1);
    // The frame timer came first by creation; the one-shots ran in order and "second" was cancelled.
    EXPECT_EQ(events, (std::vector<std::string>{"frame@101.000000", "first"}));
    EXPECT_FALSE(loop.IsTimerValid(second));
    EXPECT_TRUE(loop.IsTimerValid(frame));
    loop.RunTurns(1);
    EXPECT_EQ(events.back(), "frame@103.000000");
    loop.InvalidateTimer(frame);
    EXPECT_EQ(loop.PendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerSkipsMissedFiringsAndKeepsItsPhase)
{
    loop.AddTimer(0.1, true, Record("tick"));
    ioskit::SetVirtualSeconds(100.35);
    loop.RunTurns(2);
    EXPECT_EQ(events, (std::vector<std::string>{"tick@100.350000", "tick@100.400000"}));
}

TEST_F(RunLoopTest, QuitStopsTheLoopAndRunUntilQuitEndsWhenIdleOnVirtualTime)
{
    int ticks = 0;
    loop.AddTimer(1.0, true, [&] {
        if (++ticks == 5)
            loop.Quit();
    });
    loop.RunUntilQuit();
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(loop.QuitRequested());
    EXPECT_EQ(loop.RunTurns(3), 0);

    loop.Reset();
    loop.PerformAfterDelay(2.0, Record("only"));
    loop.RunUntilQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"only@107.000000"}));
    EXPECT_FALSE(loop.QuitRequested());
}

// A result of background work arrives before the virtual clock moves on, however long the work takes; once nothing
// is in flight the clock jumps as before.
TEST_F(RunLoopTest, VirtualTimeWaitsForBackgroundWorkBeforeTheClockMoves)
{
    const double start = loop.Now();
    loop.PerformAfterDelay(1.0, Record("timer"));
    loop.BeginBackgroundWork();
    std::thread worker([&] {
        // Slow on purpose: without the wait the clock would jump to the timer long before this posts.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        loop.DispatchAsync(Record("result"));
        loop.EndBackgroundWork();
    });
    EXPECT_EQ(loop.RunTurns(2), 2);
    worker.join();
    EXPECT_EQ(events, (std::vector<std::string>{"result@" + std::to_string(start),
                                                "timer@" + std::to_string(start + 1.0)}));
}

// A hold keeps the virtual clock where it is while it answers busy; the turn then moves on as before.
TEST_F(RunLoopTest, VirtualTimeHoldKeepsTheClockWhileItAnswersBusy)
{
    const double start = loop.Now();
    std::atomic<bool> busy{true};
    int asked = 0;
    loop.SetVirtualTimeHold([&] {
        ++asked;
        return busy.load();
    });
    loop.PerformAfterDelay(1.0, Record("timer"));
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loop.DispatchAsync(Record("done"));
        busy = false;
    });
    EXPECT_EQ(loop.RunTurns(2), 2);
    worker.join();
    loop.SetVirtualTimeHold(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"done@" + std::to_string(start),
                                                "timer@" + std::to_string(start + 1.0)}));
    EXPECT_GT(asked, 1);
}

// The settle observers run once the background work in flight has ended and before the clock moves on, once for
// each such wait, also the last one that ends the loop for want of work; real time never runs them.
TEST_F(RunLoopTest, ClockSettleObserversRunWhenTheWorkEndedAndBeforeTheClockMoves)
{
    const double start = loop.Now();
    std::atomic<bool> workEnded{false};
    const ioskit::TimerHandle observer = loop.AddClockSettleObserver([&] {
        events.push_back(std::string(workEnded.load() ? "settled after the work" : "settled before the work") + "@" +
                         std::to_string(loop.Now()));
    });
    loop.PerformAfterDelay(1.0, Record("timer"));
    loop.BeginBackgroundWork();
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        workEnded = true;
        loop.EndBackgroundWork();
    });
    EXPECT_EQ(loop.RunTurns(1), 1);
    worker.join();
    loop.RunUntilQuit();
    EXPECT_EQ(events, (std::vector<std::string>{"settled after the work@" + std::to_string(start),
                                                "timer@" + std::to_string(start + 1.0),
                                                "settled after the work@" + std::to_string(start + 1.0)}));

    events.clear();
    ioskit::UseRealTime();
    loop.PerformAfterDelay(0.01, Record("real"));
    EXPECT_EQ(loop.RunTurns(1), 1);
    loop.RemoveClockSettleObserver(observer);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("real@", 0), 0u);
}

TEST_F(RunLoopTest, RealTimeTurnWakesForAPostFromAnotherThread)
{
    ioskit::UseRealTime();
    // Taken before the poster starts, so its 20 ms always count.
    const double start = loop.Now();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.DispatchAsync([&] { events.push_back("posted"); });
    });
    EXPECT_EQ(loop.RunTurns(1), 1);
    poster.join();
    EXPECT_EQ(events, (std::vector<std::string>{"posted"}));

    loop.PerformAfterDelay(0.03, [&] { events.push_back("timer"); });
    loop.RunTurns(1);
    EXPECT_EQ(events.back(), "timer");
    EXPECT_GE(loop.Now() - start, 0.05);
}
}
