// OperationQueue: runs posted operations one at a time, in order, on its own thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ioskit
{
class OperationQueue
{
public:
    using Operation = std::function<void()>;

    OperationQueue();
    // Runs what is queued, then ends the thread.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(Operation operation);
    void WaitUntilAllOperationsAreFinished();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<Operation> m_Pending;
    bool m_Running = false;  // an operation is being run
    bool m_Stopping = false;
    std::thread m_Thread;
};
}
