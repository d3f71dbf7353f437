// OperationQueue: runs posted operations one at a time, in order, on its own thread; a queue may be made suspended
// and may hold the virtual clock while its operations run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ioskit
{
struct OperationQueueDesc
{
    // Names the queue as a poster: on virtual time what its operations post to the main queue waits for the
    // clock to settle and joins it under this label (RunLoop::DispatchAsync). Empty: posts join at once.
    std::string name;
    // Made suspended: nothing runs until SetSuspended(false).
    bool suspended = false;
    // Each operation that may run (queued while the queue is not suspended) holds the main loop's clock as
    // background work until it has run, so on virtual time its work and what it posts happen at one reading.
    bool holdsVirtualClock = false;
};

class OperationQueue
{
public:
    using Operation = std::function<void()>;

    // The width is one: at most one operation runs at a time.
    static constexpr int kMaxConcurrentOperationCount = 1;

    OperationQueue();
    explicit OperationQueue(OperationQueueDesc desc);
    // Runs what is queued, then ends the thread; a suspended queue's waiting operations are dropped unrun.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    const std::string& Name() const { return m_Desc.name; }
    // The name of the operation queue whose operation the calling code runs in; null off every named one.
    static const char* CurrentName();

    // Any thread.
    void AddOperation(Operation operation);
    // Any thread. Suspending lets the running operation end and starts no other; resuming runs the waiting ones
    // in order.
    void SetSuspended(bool suspended);
    bool IsSuspended() const;
    // Waits until nothing is queued or running; on a suspended queue with operations waiting it waits until the
    // queue is resumed and they have run.
    void WaitUntilAllOperationsAreFinished();

private:
    struct Pending
    {
        Operation operation;
        bool holdsClock = false;  // counted as the main loop's background work
    };

    void Run();
    void HoldClockLocked(Pending& pending);

    OperationQueueDesc m_Desc;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Pending> m_Pending;
    uint64_t m_StartedOperations = 0;  // numbers each operation as a poster
    bool m_Suspended = false;
    bool m_Running = false;  // an operation is being run
    bool m_Stopping = false;
    std::thread m_Thread;
};
}
