// CommandQueue: hands out command buffers and runs the committed ones, in commit order, on a worker thread.
#include "kits/metal/CommandQueue.h"

#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Device.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mtlkit
{

// Shared by the queue and the worker thread, so either may go first.
struct MTLCommandQueue::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<MTLCommandBuffer>> pending;
    bool stopping = false;
    std::thread thread;

    static void Run(std::shared_ptr<Worker> worker)
    {
        for (;;)
        {
            // Declared inside the loop so this reference is dropped before the next wait. It may
            // be the last one to the buffer, and through it to the queue, whose destructor then
            // runs on this thread.
            std::shared_ptr<MTLCommandBuffer> next;
            {
                std::unique_lock<std::mutex> lock(worker->mutex);
                worker->wake.wait(lock, [&] { return worker->stopping || !worker->pending.empty(); });
                // Stopping alone does not end the loop: with two buffers pending, both still run,
                // and the worker returns once the deque is empty.
                if (worker->pending.empty())
                    return;
                next = std::move(worker->pending.front());
                worker->pending.pop_front();
            }
            // Runs with the mutex released, so a completion handler can submit another buffer;
            // Submit would otherwise block on a mutex this thread holds.
            next->Execute();
        }
    }
};

MTLCommandQueue::MTLCommandQueue(std::shared_ptr<MTLDevice> device, uint64_t objectId)
    : m_Device(std::move(device)), m_ObjectId(objectId), m_Worker(std::make_shared<Worker>())
{
}

MTLCommandQueue::~MTLCommandQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->stopping = true;
    }
    m_Worker->wake.notify_all();
    if (!m_Worker->thread.joinable())
        return;
    // A thread cannot join itself. Detaching is enough because Run holds its own reference to the
    // Worker.
    if (m_Worker->thread.get_id() == std::this_thread::get_id())
        m_Worker->thread.detach();
    else
        m_Worker->thread.join();
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::commandBuffer()
{
    auto buffer = std::make_shared<MTLCommandBuffer>(shared_from_this(), m_Device->NextObjectId());
    m_Device->transcript().Append(Describe() + " commandBuffer -> " + buffer->Describe());
    return buffer;
}

void MTLCommandQueue::Submit(std::shared_ptr<MTLCommandBuffer> commandBuffer)
{
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->pending.push_back(std::move(commandBuffer));
        // The new thread has to wait for this mutex, so it first sees the deque with the buffer
        // already in it.
        if (!m_Worker->thread.joinable())
            m_Worker->thread = std::thread(&Worker::Run, m_Worker);
    }
    m_Worker->wake.notify_one();
}

} // namespace mtlkit
