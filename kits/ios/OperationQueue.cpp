// OperationQueue: runs posted operations one at a time, in order, on its own thread.
#include "kits/ios/OperationQueue.h"

#include "kits/ios/RunLoop.h"

namespace ioskit
{
namespace
{
// Runs queued operations on one worker thread, sharing the pending list and state flags under a
// mutex. A single condition variable wakes both the worker and threads waiting for the queue to
// drain. Operations that may run can also hold the main loop's clock, and each hold taken is
// released once, after the run or on suspension. This pointer is set by each named queue's worker,
// so code can ask which queue it runs on.
thread_local const std::string* t_CurrentName = nullptr;
}

OperationQueue::OperationQueue() : OperationQueue(OperationQueueDesc{})
{
}

OperationQueue::OperationQueue(OperationQueueDesc desc) : m_Desc(std::move(desc)), m_Suspended(m_Desc.suspended)
{
    // Started in the body, once all members are initialised, because the worker uses them at once.
    m_Thread = std::thread([this] { Run(); });
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    // Blocks until the remaining operations have run, so the queue must not be destroyed from one
    // of its own operations.
    m_Thread.join();
}

void OperationQueue::HoldClockLocked(Pending& pending)
{
    // Called with m_Mutex held. The flag keeps an operation from being counted twice.
    if (!m_Desc.holdsVirtualClock || pending.holdsClock)
        return;
    RunLoop::Main().BeginBackgroundWork();
    pending.holdsClock = true;
}

void OperationQueue::AddOperation(Operation operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(Pending{std::move(operation)});
        if (!m_Suspended)
            HoldClockLocked(m_Pending.back());
    }
    m_Changed.notify_all();
}

void OperationQueue::SetSuspended(bool suspended)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Suspended == suspended)
            return;
        m_Suspended = suspended;
        // A running operation has already left m_Pending, so it keeps its hold until it ends.
        for (Pending& pending : m_Pending)
        {
            if (!suspended)
                HoldClockLocked(pending);
            else if (pending.holdsClock)
            {
                // A waiting operation of a suspended queue may wait for ever; the clock must not.
                RunLoop::Main().EndBackgroundWork();
                pending.holdsClock = false;
            }
        }
    }
    m_Changed.notify_all();
}

bool OperationQueue::IsSuspended() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Suspended;
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // m_Running is needed because an operation leaves the list before it runs.
    m_Changed.wait(lock, [this] { return m_Pending.empty() && !m_Running; });
}

const char* OperationQueue::CurrentName()
{
    return t_CurrentName != nullptr ? t_CurrentName->c_str() : nullptr;
}

void OperationQueue::Run()
{
    // The name is fixed at construction and the queue outlives its thread.
    if (!m_Desc.name.empty())
        t_CurrentName = &m_Desc.name;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || (!m_Suspended && !m_Pending.empty()); });
        // Stopping alone doesn't end the loop: an unsuspended queue goes on until the list is
        // empty. Operations dropped here hold no clock, as suspension released it.
        if (m_Suspended || m_Pending.empty())
        {
            m_Pending.clear();
            return;
        }
        Pending next = std::move(m_Pending.front());
        m_Pending.pop_front();
        m_Running = true;
        const uint64_t number = ++m_StartedOperations;
        lock.unlock();
        if (!m_Desc.name.empty())
            RunLoop::SetThreadPostSource(this, &m_Desc.name, number);
        next.operation();
        // Destroys the captures before the clock is released and waiters are told the operation
        // finished.
        next.operation = nullptr;
        if (next.holdsClock)
            RunLoop::Main().EndBackgroundWork();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}
}
