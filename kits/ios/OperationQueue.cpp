// OperationQueue: runs posted operations one at a time, in order, on its own thread.
#include "kits/ios/OperationQueue.h"

namespace ioskit
{
OperationQueue::OperationQueue() : m_Thread([this] { Run(); })
{
}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
}

void OperationQueue::AddOperation(Operation operation)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(std::move(operation));
    }
    m_Changed.notify_all();
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Pending.empty() && !m_Running; });
}

void OperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Changed.wait(lock, [this] { return m_Stopping || !m_Pending.empty(); });
        if (m_Pending.empty())
            return;
        Operation operation = std::move(m_Pending.front());
        m_Pending.pop_front();
        m_Running = true;
        lock.unlock();
        operation();
        lock.lock();
        m_Running = false;
        m_Changed.notify_all();
    }
}
}
