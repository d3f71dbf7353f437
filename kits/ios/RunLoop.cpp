// RunLoop: the main thread's loop of turns: due timers, delayed calls, then the main queue.
#include "kits/ios/RunLoop.h"

#include "kits/ios/Clock.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

namespace ioskit
{
namespace
{
// Static initialisation runs on the thread that starts the process.
const std::thread::id s_MainThread = std::this_thread::get_id();

// No clock reading reaches infinity, so the deadline tests need no special case; the clock jump
// and the real-time sleep check for it by name.
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// The label is borrowed, not copied: it must stay alive while the thread posts under this source.
// DispatchAsync copies the text into the held call.
struct PostSource
{
    const void* source = nullptr;
    const std::string* label = nullptr;
    uint64_t taskNumber = 0;
};
// One per thread, so DispatchAsync can tell which queue is posting without being told by its
// caller.
thread_local PostSource t_PostSource;
}

RunLoop& RunLoop::Main()
{
    // Never destroyed: queue threads that outlive main (the SDK's, at process exit) still post to it and end their
    // background work on it.
    static RunLoop* mainLoop = new RunLoop;
    return *mainLoop;
}

bool RunLoop::IsMainThread()
{
    return std::this_thread::get_id() == s_MainThread;
}

RunLoop& RunLoop::Current()
{
    if (IsMainThread())
        return Main();
    thread_local RunLoop threadLoop;
    // The member starts out true, so a worker's loop has to be marked here before anyone uses it.
    threadLoop.isMainLoop = false;
    return threadLoop;
}

TimerHandle RunLoop::PerformAfterDelay(double delaySeconds, Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Timer timer;
    timer.id = m_NextTimerId++;
    // A negative delay counts as 0. Even a delay of 0 made by a timer's call waits for the next
    // turn, because a turn lists its due timers before running them.
    timer.fireSeconds = Now() + std::max(0.0, delaySeconds);
    timer.call = std::move(call);
    m_Timers.push_back(std::move(timer));
    // A sleeping turn must wake to work out its earliest timer again.
    m_Wake.notify_all();
    return TimerHandle{m_Timers.back().id};
}

TimerHandle RunLoop::PerformAt(double fireSeconds, Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Timer timer;
    timer.id = m_NextTimerId++;
    timer.fireSeconds = fireSeconds;
    timer.call = std::move(call);
    m_Timers.push_back(std::move(timer));
    m_Wake.notify_all();
    return TimerHandle{m_Timers.back().id};
}

TimerHandle RunLoop::AddTimer(double intervalSeconds, bool repeats, Call call)
{
    const TimerHandle handle = PerformAfterDelay(intervalSeconds, std::move(call));
    // A repeating timer needs a positive interval, or it would fire on every turn forever.
    if (repeats && intervalSeconds > 0.0)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        FindTimerLocked(handle.id)->intervalSeconds = intervalSeconds;
    }
    return handle;
}

void RunLoop::InvalidateTimer(TimerHandle timer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // An unknown id, or 0, matches nothing. A repeating timer may be removed from inside its own
    // call, since the turn runs a copy.
    std::erase_if(m_Timers, [&](const Timer& t) { return t.id == timer.id; });
}

bool RunLoop::IsTimerValid(TimerHandle timer) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A one-shot leaves the list just before its call runs, so it is already invalid inside that
    // call; a repeating timer is still valid there.
    return std::any_of(m_Timers.begin(), m_Timers.end(), [&](const Timer& t) { return t.id == timer.id; });
}

void RunLoop::SetTimerFireDate(TimerHandle timer, double fireSeconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The interval is kept, so a repeating timer's later firings follow from the new date.
    if (Timer* found = FindTimerLocked(timer.id))
        found->fireSeconds = fireSeconds;
    m_Wake.notify_all();
}

void RunLoop::DispatchAsync(Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Held back only when a named queue posts to the main loop from another thread on virtual
    // time. Everything else joins the main queue directly, in the order the lock was taken.
    if (t_PostSource.source != nullptr && isMainLoop && IsVirtualTime() && !IsMainThread())
        m_SettleCalls.push_back(
            SettleCall{t_PostSource.source, *t_PostSource.label, t_PostSource.taskNumber, std::move(call)});
    else
        m_MainQueue.push_back(std::move(call));
    m_Wake.notify_all();
}

void RunLoop::DispatchAsyncForWaitingPoster(Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // What the poster's queue posted before still runs first.
    if (t_PostSource.source != nullptr)
        ReleaseSettleCallsLocked(t_PostSource.source, t_PostSource.taskNumber);
    m_MainQueue.push_back(std::move(call));
    m_Wake.notify_all();
}

void RunLoop::SetThreadPostSource(const void* source, const std::string* label, uint64_t taskNumber)
{
    t_PostSource = PostSource{source, source != nullptr ? label : nullptr, taskNumber};
}

void RunLoop::ReleaseSettleCalls(const void* source, uint64_t upToTaskNumber)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ReleaseSettleCallsLocked(source, upToTaskNumber);
}

void RunLoop::ReleaseSettleCallsLocked(const void* source, uint64_t upToTaskNumber)
{
    // The test runs twice, to move the calls and then to erase their entries; moving takes the
    // call alone, so source and number still match. With tasks 3, 4 and 5 of a queue held and a
    // limit of 4, 3 and 4 join the main queue in that order and 5 stays.
    auto released = [&](const SettleCall& held) { return held.source == source && held.taskNumber <= upToTaskNumber; };
    for (SettleCall& held : m_SettleCalls)
    {
        if (released(held))
            m_MainQueue.push_back(std::move(held.call));
    }
    std::erase_if(m_SettleCalls, released);
    m_Wake.notify_all();
}

void RunLoop::BeginBackgroundWork()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_BackgroundWork;
}

void RunLoop::EndBackgroundWork()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The count is unsigned: going below 0 would wrap to a huge number and hold the virtual clock
    // still.
    if (m_BackgroundWork > 0)
        --m_BackgroundWork;
    m_Wake.notify_all();
}

void RunLoop::SetVirtualTimeHold(std::function<bool()> busy)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The new function is used from the next time a waiting turn asks; an empty one switches the
    // hold off.
    m_VirtualTimeHold = std::move(busy);
}

int RunLoop::RunTurns(int count)
{
    int turns = 0;
    while (turns < count && !QuitRequested())
    {
        // The result is ignored, so a turn that found nothing to do still counts.
        RunOneTurn(kNoDeadline, {});
        ++turns;
    }
    return turns;
}

void RunLoop::RunUntilQuit()
{
    while (!QuitRequested())
    {
        // False means that virtual time has nothing left to wait for; without this return the loop
        // would spin until someone quits.
        if (!RunOneTurn(kNoDeadline, {}))
            return;
    }
}

void RunLoop::RunUntil(double endSeconds, const std::function<bool()>& done)
{
    // A worker's loop cannot move the virtual clock, and the main loop may be waiting for this very worker: its
    // time passes at once, after what is ready has run. Only a wait for a flag (which another thread sets) waits.
    if (!isMainLoop && IsVirtualTime() && !done)
    {
        RunOneTurn(Now(), {});
        return;
    }
    while (!QuitRequested() && Now() < endSeconds && !(done && done()))
    {
        if (!RunOneTurn(endSeconds, done))
            return;
    }
}

void RunLoop::Quit()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Stays set until Reset, so later runs return at once instead of starting a turn.
    m_QuitRequested = true;
    m_Wake.notify_all();
}

bool RunLoop::QuitRequested() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_QuitRequested;
}

TimerHandle RunLoop::AddTurnEndObserver(Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Observers draw ids from the timers' counter but live in lists of their own, so
    // InvalidateTimer does not remove them.
    const uint64_t id = m_NextTimerId++;
    m_TurnEndObservers.emplace_back(id, std::move(call));
    return TimerHandle{id};
}

void RunLoop::RemoveTurnEndObserver(TimerHandle observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_TurnEndObservers, [&](const auto& entry) { return entry.first == observer.id; });
}

TimerHandle RunLoop::AddClockSettleObserver(Call call)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const uint64_t id = m_NextTimerId++;
    m_ClockSettleObservers.emplace_back(id, std::move(call));
    return TimerHandle{id};
}

void RunLoop::RemoveClockSettleObserver(TimerHandle observer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase_if(m_ClockSettleObservers, [&](const auto& entry) { return entry.first == observer.id; });
}

double RunLoop::Now() const
{
    return HostSeconds();
}

size_t RunLoop::PendingTimerCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Timers.size();
}

size_t RunLoop::PendingCallCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Both lists count, because a held call has been posted but has not yet run.
    return m_MainQueue.size() + m_SettleCalls.size();
}

void RunLoop::Reset()
{
    // The id counter is not restarted, so a handle from before the reset cannot match a new timer.
    // Observers, the background count and the virtual-time hold stay as well.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Timers.clear();
    m_MainQueue.clear();
    m_SettleCalls.clear();
    m_QuitRequested = false;
}

// False when the turn found nothing to do and, on virtual time, nothing can arrive by waiting. A finite deadline
// or a `done` that answers true ends the wait with the turn's work not run.
bool RunLoop::RunOneTurn(double deadlineSeconds, const std::function<bool()>& done)
{
    std::vector<Timer> due;
    const auto turnStart = std::chrono::steady_clock::now();
    bool settled = false;  // the settle observers ran in this wait
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Every wake comes back to these tests, so a spurious one does no harm.
        while (!m_QuitRequested && !HasReadyWorkLocked(Now()))
        {
            // Asked under the lock, so a flag set before a post or a background work's end is never missed.
            if (done && done())
                return true;
            if (Now() >= deadlineSeconds)
                return true;
            const Timer* next = EarliestTimerLocked();
            // A worker's loop may not move the clock, and whoever sets its flag need not notify
            // this loop, so it looks again every millisecond.
            if (IsVirtualTime() && !isMainLoop)
            {
                m_Wake.wait_for(lock, std::chrono::milliseconds(1));
                continue;
            }
            if (IsVirtualTime())
            {
                // The clock stands still until the count reaches 0. EndBackgroundWork notifies,
                // and results posted before it are then found as ready work.
                if (m_BackgroundWork > 0)
                {
                    m_Wake.wait(lock);
                    continue;
                }
                // Measured from the start of the turn on the real clock, so a busy answer that
                // never ends delays the turn by about five seconds at most.
                if (m_VirtualTimeHold &&
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - turnStart).count() <
                        kVirtualTimeHoldSeconds)
                {
                    // Asked without the lock: the answer may take the worker's own locks.
                    std::function<bool()> hold = m_VirtualTimeHold;
                    lock.unlock();
                    const bool busy = hold();
                    lock.lock();
                    if (busy)
                    {
                        m_Wake.wait_for(lock, std::chrono::milliseconds(1));
                        continue;
                    }
                }
                // The first pass runs the observers even when no call is held; later passes do so
                // only if more held calls have arrived since.
                if (!settled || !m_SettleCalls.empty())
                {
                    // The observers run without the lock; what they post is taken before the clock moves.
                    settled = true;
                    // A copy, because an observer may add or remove observers while the lock is
                    // released.
                    std::vector<std::pair<uint64_t, Call>> observers = m_ClockSettleObservers;
                    if (!observers.empty())
                    {
                        lock.unlock();
                        for (auto& [id, call] : observers)
                            call();
                        lock.lock();
                    }
                    // Sorting by label makes the order independent of which thread posted first,
                    // and stability keeps each queue's own order: b1, a1, b2 becomes a1, b1, b2.
                    std::stable_sort(m_SettleCalls.begin(), m_SettleCalls.end(),
                                     [](const SettleCall& a, const SettleCall& b) { return a.label < b.label; });
                    for (SettleCall& held : m_SettleCalls)
                        m_MainQueue.push_back(std::move(held.call));
                    m_SettleCalls.clear();
                    // Back to the top: released calls are now ready and end the wait. If there
                    // were none, the next pass finds settled true and may move the clock.
                    continue;
                }
                // With the next timer at 12 and a deadline of 10, the clock goes to 10 and the
                // turn ends without firing it. A timer at exactly 10 is not above the deadline and
                // fires.
                if ((next == nullptr || next->fireSeconds > deadlineSeconds) && deadlineSeconds != kNoDeadline)
                {
                    SetVirtualSeconds(deadlineSeconds);
                    return true;
                }
                if (next == nullptr)
                    return false;
                // The jump makes this timer due, so the selection below picks it up along with
                // others at the same reading.
                SetVirtualSeconds(next->fireSeconds);
                break;
            }
            // Real time sleeps until the earlier of timer and deadline. Infinity cannot be turned
            // into a wait time, so with neither there is a plain wait for a notify.
            const double wakeSeconds = std::min(next == nullptr ? kNoDeadline : next->fireSeconds, deadlineSeconds);
            if (wakeSeconds == kNoDeadline)
                m_Wake.wait(lock);
            else
                m_Wake.wait_for(lock, std::chrono::duration<double>(wakeSeconds - Now()));
        }
        if (m_QuitRequested)
            return true;

        const double now = Now();
        for (const Timer& timer : m_Timers)
        {
            // Entries carry no call, just what is needed to sort them and find the timer again.
            // Since the list is fixed here, timers made by the calls below wait for the next turn.
            if (timer.fireSeconds <= now)
                due.push_back(Timer{timer.id, timer.fireSeconds, timer.intervalSeconds, {}});
        }
        std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
            // Ids grow as timers are made, so equal fire dates run in the order of their making.
            return a.fireSeconds != b.fireSeconds ? a.fireSeconds < b.fireSeconds : a.id < b.id;
        });
    }

    for (const Timer& dueTimer : due)
    {
        Call call;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // An earlier call of this turn may have invalidated or moved it.
            Timer* timer = FindTimerLocked(dueTimer.id);
            if (timer == nullptr || timer->fireSeconds > Now())
                continue;
            if (timer->intervalSeconds > 0.0)
            {
                // Missed firings collapse into one, and the timer keeps its phase.
                const double now = Now();
                // A timer due at 10 with interval 5, reached at 23, steps through 15 and 20 to 25:
                // one call now, the next at 25.
                while (timer->fireSeconds <= now)
                    timer->fireSeconds += timer->intervalSeconds;
                // Copied, because the call may remove its own timer or grow the list while it
                // runs.
                call = timer->call;
            }
            else
            {
                call = std::move(timer->call);
                std::erase_if(m_Timers, [&](const Timer& t) { return t.id == dueTimer.id; });
            }
        }
        // Runs without the lock, which is not recursive, so the call may add timers, post or quit.
        call();
    }

    std::vector<Call> queued;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taking the whole queue at once leaves later posts in the fresh one, so a call that posts
        // itself again cannot keep this turn going.
        queued.swap(m_MainQueue);
    }
    for (Call& call : queued)
        call();

    std::vector<std::pair<uint64_t, Call>> observers;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Also a copy: observers added or removed during this pass count from the next turn.
        observers = m_TurnEndObservers;
    }
    for (auto& [id, call] : observers)
        call();
    return true;
}

// Held settle calls are not ready work: they wait until the turn settles or their queue's calls
// are released.
bool RunLoop::HasReadyWorkLocked(double now) const
{
    if (!m_MainQueue.empty())
        return true;
    return std::any_of(m_Timers.begin(), m_Timers.end(), [&](const Timer& t) { return t.fireSeconds <= now; });
}

const RunLoop::Timer* RunLoop::EarliestTimerLocked() const
{
    const Timer* earliest = nullptr;
    for (const Timer& timer : m_Timers)
    {
        // The strict comparison lets the first listed win a tie; null means there are no timers.
        if (earliest == nullptr || timer.fireSeconds < earliest->fireSeconds)
            earliest = &timer;
    }
    return earliest;
}

// The pointer is good only while the lock is held and the list unchanged, as adding or erasing
// timers moves the entries.
RunLoop::Timer* RunLoop::FindTimerLocked(uint64_t id)
{
    for (Timer& timer : m_Timers)
    {
        if (timer.id == id)
            return &timer;
    }
    return nullptr;
}
}
