// Tests of the message queue's making: in this program nothing uses the queue before this test, so the producers
// below are the first to ask for it, all at once, as producers that run before the player's first frame would.
#include "platform_ios/ScriptMessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(ScriptMessageQueueStart, ProducersComingFirstAllAtOnceShareOneQueue)
{
    constexpr int kProducers = 8;
    std::atomic<bool> go{false};
    std::vector<ScriptMessageQueue*> seen(kProducers, nullptr);
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer)
    {
        producers.emplace_back([&, producer] {
            while (!go.load(std::memory_order_acquire))
                std::this_thread::yield();
            seen[static_cast<size_t>(producer)] = GetScriptMessageQueue();
            SendScriptMessageFromNative("Early", "Take", "before the first frame");
        });
    }
    go.store(true, std::memory_order_release);
    for (std::thread& thread : producers)
        thread.join();
    ScriptMessageQueue* queue = GetScriptMessageQueue();
    ASSERT_NE(queue, nullptr);
    for (ScriptMessageQueue* one : seen)
        EXPECT_EQ(one, queue);
    // Every producer's message is in the one queue.
    EXPECT_EQ(GetScriptMessageQueueCount(queue), kProducers);
}
} // namespace
