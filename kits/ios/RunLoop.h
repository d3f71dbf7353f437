// RunLoop: the main thread's loop of turns: due timers, delayed calls, then the main queue.
//
// One turn:
//   1. when nothing is ready, wait: on virtual time first for the background work in flight, then settle (run the
//      settle observers, then queue the calls serial queues posted, by queue label), then jump the clock to the
//      next timer; on real time sleep until it is due or something is posted to the main queue;
//   2. fire the timers and delayed calls that are due, by fire date and then in the order they were made;
//      those made during this step wait for the next turn;
//   3. run the main-queue calls posted before this step began, in order; later posts wait for the next turn;
//   4. run the turn-end observers (view layout), which Reset leaves in place.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ioskit
{
struct TimerHandle
{
    uint64_t id = 0;  // 0 is never handed out
    bool operator==(const TimerHandle&) const = default;
};

class RunLoop
{
public:
    using Call = std::function<void()>;

    static RunLoop& Main();
    // The calling thread's loop: the main one on the main thread (the thread that started the process), else one
    // of the thread's own. Only the main loop moves the virtual clock: on virtual time a worker's RunUntil runs
    // what is ready and returns, unless it waits for a flag, which it asks every millisecond.
    static RunLoop& Current();
    static bool IsMainThread();

    // Any thread; the call runs on the main thread. A call after the delay (0: the next turn), measured from the
    // clock's present reading; a timer fires every intervalSeconds when repeating.
    TimerHandle PerformAfterDelay(double delaySeconds, Call call);
    TimerHandle PerformNextTurn(Call call) { return PerformAfterDelay(0.0, std::move(call)); }
    // Any thread: a call at a reading of the clock (at once in the next turn when that has passed).
    TimerHandle PerformAt(double fireSeconds, Call call);
    TimerHandle AddTimer(double intervalSeconds, bool repeats, Call call);
    void InvalidateTimer(TimerHandle timer);
    bool IsTimerValid(TimerHandle timer) const;
    // Moves a timer's next firing (e.g. a paused frame timer resumed).
    void SetTimerFireDate(TimerHandle timer, double fireSeconds);

    // Any thread: the main queue. On virtual time a call posted from a serial queue's thread (one that named itself
    // with SetThreadPostSource) waits for the clock to settle, and the calls waiting then join the main queue
    // grouped by the queues' labels, each queue's in posting order: two queues' results that reach the main thread
    // at one clock reading run in the same order on every run, however the threads were scheduled.
    void DispatchAsync(Call call);
    // Any thread: the main queue, at once also on virtual time, for a poster that blocks until the call has run;
    // its queue's calls still waiting for the settle join the main queue before it.
    void DispatchAsyncForWaitingPoster(Call call);
    // A serial queue's thread names itself as a poster before each task: the queue's identity and label, and the
    // task's number in the queue's posting order. A null source: no queue.
    static void SetThreadPostSource(const void* source, const std::string* label, uint64_t taskNumber);
    // Main thread, after waiting for a queue's task: that queue's calls still waiting for the settle, posted by it
    // and the tasks before it, join the main queue now, as they would have had the task run on this thread.
    void ReleaseSettleCalls(const void* source, uint64_t upToTaskNumber);

    // Runs up to count turns; stops early when quit is asked. Returns the turns run.
    int RunTurns(int count);
    // Runs until quit is asked. On virtual time it also returns once nothing is left to do.
    void RunUntilQuit();
    // Runs turns until the clock reads endSeconds, quit is asked or `done` answers true (asked before each turn
    // and whenever a wait wakes, under the loop's lock: it reads a flag and takes no lock). May be called inside a turn (a nested run on the main thread). On virtual time
    // the main loop jumps the clock to endSeconds once nothing before it is due and no background work is in
    // flight.
    void RunUntil(double endSeconds, const std::function<bool()>& done = {});
    // Any thread.
    void Quit();
    bool QuitRequested() const;

    // Main thread. Runs at the end of every turn, in the order added, until removed.
    TimerHandle AddTurnEndObserver(Call call);
    void RemoveTurnEndObserver(TimerHandle observer);
    // Any thread. On virtual time the main loop runs these on its thread, in the order added, each time it is about
    // to move the clock (or to end for want of work) with no background work in flight: everything posted at the
    // clock's present reading has then run, on every thread, whatever the machine's load. Reset leaves them.
    TimerHandle AddClockSettleObserver(Call call);
    void RemoveClockSettleObserver(TimerHandle observer);

    double Now() const;
    size_t PendingTimerCount() const;
    // Any thread: calls queued by DispatchAsync that have not run yet (also those waiting for the clock to settle).
    size_t PendingCallCount() const;
    // Any thread: work on another thread whose result the main thread awaits (posted with DispatchAsync before the
    // work ends). On virtual time the clock does not move while such work is in flight, so a result arrives at the
    // same moment however busy the machine is; real time never waits for it.
    void BeginBackgroundWork();
    void EndBackgroundWork();
    // Main thread. Work in flight that does not post its end (a worker's queue the frames read): on virtual time a
    // turn that would move the clock first asks `busy`, and while it answers true waits in steps of a millisecond,
    // at most kVirtualTimeHoldSeconds of real time per turn. Null removes it.
    static constexpr double kVirtualTimeHoldSeconds = 5.0;
    void SetVirtualTimeHold(std::function<bool()> busy);
    // Drops every timer and queued call and clears the quit request.
    void Reset();

private:
    struct Timer
    {
        uint64_t id = 0;
        double fireSeconds = 0.0;
        double intervalSeconds = 0.0;  // 0 for a one-shot
        Call call;
    };

    bool RunOneTurn(double deadlineSeconds, const std::function<bool()>& done);
    bool HasReadyWorkLocked(double now) const;
    const Timer* EarliestTimerLocked() const;
    Timer* FindTimerLocked(uint64_t id);
    void ReleaseSettleCallsLocked(const void* source, uint64_t upToTaskNumber);

    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<Timer> m_Timers;
    std::vector<Call> m_MainQueue;
    struct SettleCall
    {
        const void* source = nullptr;
        std::string label;
        uint64_t taskNumber = 0;
        Call call;
    };
    std::vector<SettleCall> m_SettleCalls;  // posted by serial queues on virtual time, in posting order
    std::vector<std::pair<uint64_t, Call>> m_TurnEndObservers;
    std::vector<std::pair<uint64_t, Call>> m_ClockSettleObservers;
    uint64_t m_NextTimerId = 1;
    size_t m_BackgroundWork = 0;
    std::function<bool()> m_VirtualTimeHold;
    bool m_QuitRequested = false;
    bool isMainLoop = true;  // false for a worker thread's own loop
};
}
