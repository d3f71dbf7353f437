// Tests of the per-thread temporary allocator: forwarding to the caller's stack allocator, statistics, clean-up.
#include "core/TLSAllocator.h"

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/StackAllocator.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <new>
#include <thread>

namespace
{
// Each case runs on a thread of its own, whose thread-local slot no other test touches.
template <typename Body>
void RunOnFreshThread(Body body)
{
    // Joining before the return keeps locals that the body captured by reference alive while it
    // runs.
    std::thread thread(body);
    thread.join();
}

TEST(TLSAllocator, ForwardsToTheCallingThreadsStackAllocator)
{
    RunOnFreshThread([] {
        TLSAllocator temp("ALLOC_TEMP_THREAD_TEST");
        // Until ThreadInitialize runs on this thread there is no stack to forward to. Allocating
        // then returns null and ownership queries return false.
        EXPECT_FALSE(temp.IsUsable());
        EXPECT_EQ(temp.Allocate(16, 16), nullptr);
        int onStack = 0;
        EXPECT_FALSE(temp.Contains(&onStack));
        EXPECT_FALSE(temp.TryDeallocate(&onStack));
        EXPECT_EQ(temp.Reallocate(&onStack, 10, 16), nullptr);

        // The stack is built in memory from the memory manager and handed to ThreadInitialize. The
        // test never destroys it itself.
        void* memory = AllocWithLabel(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
        StackAllocator* stack = new (memory) StackAllocator(4096, "ALLOC_TEMP_THREAD");
        temp.ThreadInitialize(stack);
        EXPECT_TRUE(temp.IsUsable());
        EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), stack);

        void* a = temp.Allocate(100, 16);
        void* b = temp.Allocate(50, 16);
        ASSERT_TRUE(stack->IsInBlock(a) && stack->IsInBlock(b));
        EXPECT_TRUE(temp.Contains(a));
        EXPECT_EQ(temp.GetBlockSize(a), 100u);
        EXPECT_EQ(temp.GetUsedBytes(), 150u);
        // 150 bytes in use plus a 16-byte header for each of the two blocks.
        EXPECT_EQ(temp.GetUsedBytesWithOverhead(), 182u);
        EXPECT_EQ(temp.GetReservedBytes(), 4096u);

        // b was allocated last, so it is the top of the stack and can be resized without moving.
        void* grown = temp.Reallocate(b, 400, 16);
        EXPECT_EQ(grown, b);  // the top grows in place
        EXPECT_TRUE(temp.TryDeallocate(grown));
        temp.Deallocate(a);
        EXPECT_EQ(temp.GetUsedBytes(), 0u);
        EXPECT_FALSE(temp.Contains(a));  // nothing live: the block is not claimed

        temp.ThreadCleanup();
        EXPECT_FALSE(temp.IsUsable());
        EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), nullptr);
        EXPECT_EQ(temp.GetReservedBytes(), 0u);
        temp.ThreadCleanup();  // twice is harmless
    });
}

TEST(TLSAllocator, OtherThreadsBlocksAreNotClaimed)
{
    TLSAllocator temp("ALLOC_TEMP_THREAD_TEST");
    void* fromOther = nullptr;
    std::thread owner([&] {
        void* memory = AllocWithLabel(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
        StackAllocator* stack = new (memory) StackAllocator(4096, "ALLOC_TEMP_THREAD");
        temp.ThreadInitialize(stack);
        fromOther = temp.Allocate(64, 16);
        // Runs while the owner waits in the join, so the block is still live. The inner thread has
        // no stack of its own, so it must refuse the pointer instead of freeing it.
        RunOnFreshThread([&] {
            EXPECT_FALSE(temp.Contains(fromOther));
            EXPECT_FALSE(temp.TryDeallocate(fromOther));
        });
        EXPECT_EQ(temp.GetReservedBytes(), 4096u);  // summed over registered threads
        // Succeeds only because the refused attempt above left the block live.
        EXPECT_TRUE(temp.TryDeallocate(fromOther));
        // Must run on the owner thread, since the slot it clears belongs to the calling thread.
        temp.ThreadCleanup();
    });
    owner.join();
}

TEST(TLSAllocator, SecondInstanceIsReportedButCounted)
{
    TLSAllocator first("ALLOC_TEMP_THREAD_TEST");
    // Capturing starts after the first instance exists, so the single line expected below comes
    // from the second one.
    LogCapture capture;
    {
        TLSAllocator second("ALLOC_TEMP_THREAD_TEST");
    }
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].printType, kConsoleError);
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the message is free.
    EXPECT_EQ(capture.Texts()[0].rfind("Only one instance of the TLS allocator is allowed because of TLS implementation", 0),
              0u);
}
}
