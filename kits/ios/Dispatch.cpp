// Dispatch: serial queues, the main queue, waits on it, run-once guards and queue timers.
#include "kits/ios/Dispatch.h"

#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <utility>
#include <vector>

namespace ioskit
{
// Runs posted tasks on one thread per queue, and passes work for the main thread to the main run
// loop. PostToQueue numbers a task and counts it as background work of that loop; RunQueue takes
// tasks from the front, runs them unlocked and then ends that work. Callers that block share a
// TaskWait with the task they posted. A timer keeps its state under a mutex of its own: the run
// loop calls FireTimer, which queues the handler, moves the due time on and arms the next firing.
struct DispatchQueue::State
{
    std::string label;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<uint64_t, DispatchTask>> pending;  // numbered in posting order; each holds one background
                                                            // work of the main loop
    uint64_t postedTasks = 0;
    std::vector<std::pair<const void*, void*>> specifics;
    bool stopping = false;
    bool exited = false;  // the thread has ended: a later post is dropped
    std::thread thread;
};

namespace
{
// Set once by RunQueue on its own thread and null on other threads, so it answers which queue the
// calling code runs on without a lock.
thread_local const DispatchQueue::State* t_CurrentQueue = nullptr;

// Answers the task's number in the queue's posting order, 0 when the queue has ended.
uint64_t PostToQueue(DispatchQueue::State& state, DispatchTask task)
{
    uint64_t taskNumber = 0;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.exited)
            return 0;
        // Begun before the task becomes visible to the queue's thread, so the matching
        // EndBackgroundWork in RunQueue cannot come first and the clock is held from the moment of
        // the post.
        RunLoop::Main().BeginBackgroundWork();
        // Counted up before use: the first task is number 1, which leaves 0 free to mean that
        // nothing was posted.
        taskNumber = ++state.postedTasks;
        state.pending.emplace_back(taskNumber, std::move(task));
    }
    state.changed.notify_one();
    return taskNumber;
}

void RunQueue(DispatchQueue::State* state)
{
    t_CurrentQueue = state;
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;)
    {
        state->changed.wait(lock, [state] { return state->stopping || !state->pending.empty(); });
        // The wait ended with nothing pending, so the queue is stopping. Testing the list and not
        // the flag lets a stopping queue run all its remaining tasks first.
        if (state->pending.empty())
        {
            // Set under the same lock that PostToQueue takes, so a post either lands before this
            // check and is run, or sees the flag and is dropped.
            state->exited = true;
            return;
        }
        auto [taskNumber, task] = std::move(state->pending.front());
        state->pending.pop_front();
        // The task runs unlocked because it may post to its own queue, which takes this same
        // mutex.
        lock.unlock();
        RunLoop::SetThreadPostSource(state, &state->label, taskNumber);
        task();
        // Destroys the task's captures before the background work ends, so whatever their
        // destructors do still happens while the clock is held.
        task = nullptr;
        RunLoop::Main().EndBackgroundWork();
        lock.lock();
    }
}

// A caller's wait for one task, shared with the task, which may outlive the wait.
struct TaskWait
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Has a meaning once done is true; both are written together under the mutex.
    bool inTime = false;

    void Finish(bool ranInTime)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            inTime = ranInTime;
        }
        finished.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping, so a task that finished before the caller got
        // here is not missed.
        finished.wait(lock, [this] { return done; });
    }
};
}

DispatchQueue::DispatchQueue(std::string label) : m_State(std::make_shared<State>())
{
    m_State->label = std::move(label);
    // Started after the label is set, since tasks read the label without a lock. The raw pointer
    // stays good because the destructor joins the thread before m_State is released.
    m_State->thread = std::thread(RunQueue, m_State.get());
}

DispatchQueue::~DispatchQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->stopping = true;
    }
    m_State->changed.notify_all();
    // Waits for the tasks still pending, so destroying a queue can block for as long as they take.
    // It must happen off the queue's own thread, which cannot join itself.
    m_State->thread.join();
}

const std::string& DispatchQueue::Label() const
{
    return m_State->label;
}

void DispatchQueue::Async(DispatchTask task)
{
    PostToQueue(*m_State, std::move(task));
}

bool DispatchQueue::Sync(DispatchTask task)
{
    if (IsCurrent())
    {
        PlatformLog("DispatchQueue %s: a sync onto the queue from its own task would wait for itself; it is refused",
                    m_State->label.c_str());
        return false;
    }
    auto wait = std::make_shared<TaskWait>();
    // Finish comes after the task, and both sides go through the wait's mutex, so the caller sees
    // everything the task wrote once Wait returns.
    const uint64_t taskNumber = PostToQueue(*m_State, [wait, task = std::move(task)] {
        task();
        wait->Finish(true);
    });
    wait->Wait();
    // What the queue posted to the main thread up to this task comes before what the caller posts next.
    if (RunLoop::IsMainThread())
        RunLoop::Main().ReleaseSettleCalls(m_State.get(), taskNumber);
    return true;
}

void DispatchQueue::After(double delaySeconds, DispatchTask task)
{
    // Held weakly, so a pending delay does not keep the queue's state alive; if that is gone when
    // the delay ends, the task is dropped. Otherwise the task joins the back of the queue then,
    // behind what is already waiting.
    std::weak_ptr<State> queue = m_State;
    RunLoop::Main().PerformAfterDelay(delaySeconds, [queue, task = std::move(task)] {
        if (std::shared_ptr<State> state = queue.lock())
            PostToQueue(*state, task);
    });
}

void DispatchQueue::SetSpecific(const void* key, void* value)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    auto& specifics = m_State->specifics;
    // Removing the old entry first keeps one value per key, and makes setting null the way to
    // delete a key.
    std::erase_if(specifics, [key](const auto& entry) { return entry.first == key; });
    if (value != nullptr)
        specifics.emplace_back(key, value);
}

void* DispatchQueue::GetSpecific(const void* key)
{
    // The current queue is alive: this code runs on its thread, which its destructor joins.
    State* state = const_cast<State*>(t_CurrentQueue);
    if (state == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(state->mutex);
    for (const auto& [entryKey, value] : state->specifics)
    {
        if (entryKey == key)
            return value;
    }
    return nullptr;
}

bool DispatchQueue::IsCurrent() const
{
    return t_CurrentQueue == m_State.get();
}

const char* DispatchQueue::CurrentLabel()
{
    // Set once at construction; the queue outlives its tasks.
    return t_CurrentQueue != nullptr ? t_CurrentQueue->label.c_str() : nullptr;
}

bool IsOnMainQueue()
{
    return RunLoop::IsMainThread();
}

void DispatchMainAsync(DispatchTask task)
{
    RunLoop::Main().DispatchAsync(std::move(task));
}

void DispatchMainAfter(double delaySeconds, DispatchTask task)
{
    RunLoop::Main().PerformAfterDelay(delaySeconds, std::move(task));
}

void DispatchMainSync(DispatchTask task)
{
    // The main thread runs the loop that would take the task, so waiting here would never end; the
    // task runs in place instead.
    if (IsOnMainQueue())
    {
        task();
        return;
    }
    auto wait = std::make_shared<TaskWait>();
    RunLoop::Main().DispatchAsyncForWaitingPoster([wait, task = std::move(task)] {
        task();
        wait->Finish(true);
    });
    wait->Wait();
}

bool DispatchMainSyncWithTimeout(double limitSeconds, DispatchTask task)
{
    if (IsOnMainQueue())
    {
        task();
        return true;
    }
    auto wait = std::make_shared<TaskWait>();
    RunLoop& loop = RunLoop::Main();
    // On virtual time the caller waits for the task however long that takes, and the limit decides
    // just the answer. With the clock at 10.0 and a limit of 0.5 the deadline is 10.5: a task that
    // ends at 10.4 gives true, one that ends at 10.6 gives false.
    if (IsVirtualTime())
    {
        // The main loop judges by its clock once the task has run; the caller waits for that judgement.
        const double deadlineSeconds = loop.Now() + std::max(0.0, limitSeconds);
        loop.DispatchAsyncForWaitingPoster([wait, task = std::move(task), deadlineSeconds] {
            task();
            wait->Finish(RunLoop::Main().Now() <= deadlineSeconds);
        });
        wait->Wait();
        return wait->inTime;
    }
    loop.DispatchAsyncForWaitingPoster([wait, task = std::move(task)] {
        task();
        wait->Finish(true);
    });
    std::unique_lock<std::mutex> lock(wait->mutex);
    // Returns as soon as the task is done or the limit is up. A limit of 0 or less amounts to one
    // look at done. After a timeout the task still holds its share of the wait, so its later
    // Finish writes to live memory.
    wait->finished.wait_for(lock, std::chrono::duration<double>(std::max(0.0, limitSeconds)),
                            [&wait] { return wait->done; });
    return wait->done;
}

struct DispatchTimer::State
{
    std::mutex mutex;
    // Weak, so a timer does not keep its queue's state alive; once that is gone PostForTimer drops
    // what it is given.
    std::weak_ptr<DispatchQueue::State> queue;
    bool onMainQueue = false;
    DispatchTask handler;
    DispatchTask cancelHandler;
    int suspendCount = 1;  // made suspended
    // Final: nothing sets it back, and SetTimer, Suspend and Resume do nothing from then on.
    bool cancelled = false;
    bool scheduled = false;  // SetTimer was called and a firing is ahead
    bool handlerQueued = false;
    double nextFireSeconds = 0.0;
    double periodSeconds = 0.0;  // 0: once
    TimerHandle armed;           // the run loop's timer of the next firing, 0 when none
};

namespace
{
void PostForTimer(DispatchTimer::State& timer, DispatchTask task)
{
    if (timer.onMainQueue)
    {
        RunLoop::Main().DispatchAsync(std::move(task));
        return;
    }
    if (std::shared_ptr<DispatchQueue::State> queue = timer.queue.lock())
        PostToQueue(*queue, std::move(task));
}

void FireTimer(const std::weak_ptr<DispatchTimer::State>& weakTimer);

// Timer locked. Queues the handler unless a firing is still queued, which then stands for this one too.
void EmitLocked(const std::shared_ptr<DispatchTimer::State>& timer)
{
    // With a slow handler, three firings while one is queued still give a single call.
    if (timer->handlerQueued || !timer->handler)
        return;
    timer->handlerQueued = true;
    PostForTimer(*timer, [timer] {
        DispatchTask handler;
        {
            std::lock_guard<std::mutex> lock(timer->mutex);
            // Cleared before the handler runs, so a firing that comes during the call is queued as
            // a new one.
            timer->handlerQueued = false;
            // Catches a cancel that came after the firing was queued but before its turn.
            if (timer->cancelled)
                return;
            handler = timer->handler;
        }
        // Called from a copy with the mutex released, because the handler may suspend, cancel or
        // set its own timer, and those calls lock the same mutex.
        handler();
    });
}

// Timer locked: past firings are done; the next one keeps the phase of the first.
void AdvanceLocked(DispatchTimer::State& timer, double nowSeconds)
{
    if (timer.periodSeconds <= 0.0)
    {
        timer.scheduled = false;
        return;
    }
    // Steps in whole periods from the planned time, not from now, so lateness does not add up. Due
    // at 1.0 with a period of 0.5 and the clock at 2.2, it goes 1.5, 2.0, 2.5 and stops there.
    while (timer.nextFireSeconds <= nowSeconds)
        timer.nextFireSeconds += timer.periodSeconds;
}

void ArmLocked(const std::shared_ptr<DispatchTimer::State>& timer)
{
    // Takes back the earlier firing first, so at most one is armed whichever method calls this.
    if (timer->armed.id != 0)
    {
        RunLoop::Main().InvalidateTimer(timer->armed);
        timer->armed = {};
    }
    if (!timer->scheduled || timer->cancelled || timer->suspendCount > 0)
        return;
    // The run loop's callback holds the timer weakly, so an armed firing does not keep a destroyed
    // timer's state alive.
    std::weak_ptr<DispatchTimer::State> weakTimer = timer;
    timer->armed = RunLoop::Main().PerformAt(timer->nextFireSeconds, [weakTimer] { FireTimer(weakTimer); });
}

void FireTimer(const std::weak_ptr<DispatchTimer::State>& weakTimer)
{
    std::shared_ptr<DispatchTimer::State> timer = weakTimer.lock();
    if (!timer)
        return;
    std::lock_guard<std::mutex> lock(timer->mutex);
    // This firing is spent; clearing the handle keeps ArmLocked from invalidating it.
    timer->armed = {};
    if (timer->cancelled || timer->suspendCount > 0 || !timer->scheduled)
        return;
    EmitLocked(timer);
    // Must come before ArmLocked, which arms for nextFireSeconds: without the step a repeating
    // timer would be armed again for the time that has just passed.
    AdvanceLocked(*timer, RunLoop::Main().Now());
    ArmLocked(timer);
}
}

DispatchTimer::DispatchTimer(DispatchQueue* queue) : m_State(std::make_shared<State>())
{
    if (queue == nullptr)
        m_State->onMainQueue = true;
    else
        m_State->queue = queue->GetState();
}

DispatchTimer::~DispatchTimer()
{
    Cancel();
}

void DispatchTimer::SetEventHandler(DispatchTask handler)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->handler = std::move(handler);
}

void DispatchTimer::SetCancelHandler(DispatchTask handler)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->cancelHandler = std::move(handler);
}

void DispatchTimer::SetTimer(double startSeconds, double periodSeconds, double leewaySeconds)
{
    (void)leewaySeconds;
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->cancelled)
        return;
    // A negative start counts as 0, which makes the timer due at the present reading.
    m_State->nextFireSeconds = RunLoop::Main().Now() + std::max(0.0, startSeconds);
    m_State->periodSeconds = std::max(0.0, periodSeconds);
    m_State->scheduled = true;
    // Replaces any firing armed by an earlier SetTimer. While the timer is suspended the times are
    // just stored, and Resume arms them.
    ArmLocked(m_State);
}

void DispatchTimer::Suspend()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->cancelled)
        return;
    if (++m_State->suspendCount == 1)
        ArmLocked(m_State);  // with the count up, this only takes the armed firing back
}

void DispatchTimer::Resume()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->cancelled)
        return;
    if (m_State->suspendCount == 0)
    {
        PlatformLog("DispatchTimer: a resume without a suspend to match is refused");
        return;
    }
    // Two suspends need two resumes before anything is armed. If SetTimer has not been called yet,
    // the count still drops and SetTimer does the arming later.
    if (--m_State->suspendCount > 0 || !m_State->scheduled)
        return;
    const double now = RunLoop::Main().Now();
    if (m_State->nextFireSeconds <= now)
    {
        // Every firing missed while suspended comes as this one.
        EmitLocked(m_State);
        // Due at 1.0 with a period of 1.0 and resumed at 3.5, the timer queues one handler and is
        // next due at 4.0.
        AdvanceLocked(*m_State, now);
    }
    ArmLocked(m_State);
}

void DispatchTimer::Cancel()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->cancelled)
        return;
    m_State->cancelled = true;
    if (m_State->armed.id != 0)
    {
        RunLoop::Main().InvalidateTimer(m_State->armed);
        m_State->armed = {};
    }
    // Moved out and posted, not called here, so it runs without the timer's mutex. The cancelled
    // check above means it is posted once, even when the destructor cancels again.
    if (m_State->cancelHandler)
        PostForTimer(*m_State, std::move(m_State->cancelHandler));
}

bool DispatchTimer::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->cancelled;
}
}
