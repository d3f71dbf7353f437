// Dispatch: named serial queues on threads of their own, the main queue over the run loop, a worker's waits on the
// main queue, run-once guards and timers on a queue; delays and timers count on the run loop's clock.
//
// Every task posted to a serial queue holds the virtual clock (the main loop's background work) until it has run,
// so on virtual time a queue's work happens at the clock reading it was posted at, however busy the machine is; what
// a task posts to the main queue runs once that reading has settled, in the run loop's fixed order (RunLoop.h).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ioskit
{
using DispatchTask = std::function<void()>;

class DispatchQueue
{
public:
    struct State;

    explicit DispatchQueue(std::string label);
    // Runs what is queued, then ends the queue's thread.
    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& Label() const;

    // Any thread: runs the task on the queue after every task posted before it.
    void Async(DispatchTask task);
    // Any thread but the queue's own: runs the task on the queue and waits for it. From a task of this queue it
    // would wait for itself: it is refused with a line in the platform log, and answers false.
    bool Sync(DispatchTask task);
    // Posts the task once delaySeconds have passed on the run loop's clock.
    void After(double delaySeconds, DispatchTask task);

    // Queue-specific values: looked up by the key's identity (its address), never by what it points at.
    void SetSpecific(const void* key, void* value);
    // The value of the queue the calling code runs on; null off every serial queue or when it has no such key.
    static void* GetSpecific(const void* key);
    // True inside a task of this queue.
    bool IsCurrent() const;
    // The label of the queue the calling code runs on; null off every serial queue.
    static const char* CurrentLabel();

    const std::shared_ptr<State>& GetState() const { return m_State; }

private:
    std::shared_ptr<State> m_State;
};

// The main queue: the main run loop's queued calls.
bool IsOnMainQueue();
void DispatchMainAsync(DispatchTask task);
// Posts the task after delaySeconds of the run loop's clock; it runs in the turn of its due time.
void DispatchMainAfter(double delaySeconds, DispatchTask task);
// On the main thread the task runs at once; from any other thread the caller waits until the main loop ran it.
void DispatchMainSync(DispatchTask task);
// The same with a limit: true when the task ran within limitSeconds, false when the limit passed first (the task is
// not withdrawn and still runs once, later). On real time the limit is real seconds; on virtual time the main
// loop decides as it takes the task, by its clock, so the answer does not depend on thread timing.
bool DispatchMainSyncWithTimeout(double limitSeconds, DispatchTask task);

// A run-once guard: the first caller runs the task, every other waits until it has run and then goes on.
class DispatchOnceFlag
{
public:
    void Run(const DispatchTask& task) { std::call_once(m_Flag, task); }

private:
    std::once_flag m_Flag;
};

// A timer source on a queue (or the main queue). Made suspended, as the platform makes its sources: the first
// Resume starts it. Suspend and Resume are counted: it fires only while every Suspend has had its Resume, a Resume
// more is refused with a line in the platform log. Firings missed while suspended (or while its handler was still
// queued) come as one, at the resume, and the timer keeps its phase. The leeway is allowed lateness: this host
// fires at the exact times.
class DispatchTimer
{
public:
    struct State;

    // Null: the main queue.
    explicit DispatchTimer(DispatchQueue* queue);
    // Cancels it.
    ~DispatchTimer();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    void SetEventHandler(DispatchTask handler);
    void SetCancelHandler(DispatchTask handler);
    // First firing startSeconds from the clock's present reading, then every periodSeconds (0: once).
    void SetTimer(double startSeconds, double periodSeconds, double leewaySeconds);
    void Suspend();
    void Resume();
    // No firing after this; the cancel handler is posted to the queue.
    void Cancel();
    bool IsCancelled() const;

private:
    std::shared_ptr<State> m_State;
};
}
