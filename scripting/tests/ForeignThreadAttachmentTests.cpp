// Foreign threads: nesting, detaching at the last release, and the fifth thread refused.
#include "scripting/ForeignThreadAttachment.h"
#include "scripting/ScriptingRuntime.h"

#include "core/MemoryManager.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/ThreadID.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

TEST(ForeignThreadAttachment, NestedAcquireAndRelease)
{
    // A new thread starts out unattached, whatever the state of the thread that runs the tests. An
    // ASSERT in the lambda leaves only the lambda.
    std::thread([] {
        EXPECT_FALSE(ReleaseThreadScriptingAttachment()); // never acquired
        EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
        EXPECT_TRUE(pthread_equal(AcquireThreadScriptingAttachment(ScriptingGetDomain()), CurrentThreadID()));
        ScriptingThreadPtr thread = ScriptingThreadCurrent();
        ASSERT_NE(thread, nullptr);
        // Acquires nest: the second returns the same ID and only deepens the count, from 1 to 2.
        // The first release brings it back to 1 and keeps the attachment, the second reaches 0 and
        // detaches, and a third has nothing to release and answers false.
        EXPECT_TRUE(pthread_equal(AcquireThreadScriptingAttachment(ScriptingGetDomain()), CurrentThreadID()));
        EXPECT_TRUE(ReleaseThreadScriptingAttachment());
        EXPECT_EQ(ScriptingThreadCurrent(), thread); // still attached
        EXPECT_TRUE(ReleaseThreadScriptingAttachment());
        EXPECT_EQ(ScriptingThreadCurrent(), nullptr);
        EXPECT_FALSE(ReleaseThreadScriptingAttachment());
    }).join();
}

TEST(ForeignThreadAttachment, FifthThreadGetsNull)
{
    std::mutex mutex;
    std::condition_variable changed;
    int acquired = 0;
    bool release = false;
    std::vector<std::thread> holders;
    // Each holder writes its own int without the lock. A vector<bool> would pack neighbouring
    // results into shared bits and make those writes a data race.
    std::vector<int> holderResults(kForeignThreadSlotCount, 0);
    for (int i = 0; i < kForeignThreadSlotCount; ++i)
    {
        holders.emplace_back([&, i] {
            holderResults[i] = AcquireThreadScriptingAttachment(ScriptingGetDomain()) != 0 ? 1 : 0;
            std::unique_lock<std::mutex> lock(mutex);
            ++acquired;
            changed.notify_all();
            // The predicate matters because the other holders' notifications wake this thread too;
            // it must keep its slot until release is set.
            changed.wait(lock, [&] { return release; });
            lock.unlock();
            ReleaseThreadScriptingAttachment();
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Every slot must be taken before the extra thread tries, or it could get a free one.
        changed.wait(lock, [&] { return acquired == kForeignThreadSlotCount; });
    }
    // Both values start as the opposite of what is expected, so a thread that never wrote them
    // would fail the checks.
    ThreadID fifth = 1;
    bool fifthAttached = true;
    std::thread([&] {
        fifth = AcquireThreadScriptingAttachment(ScriptingGetDomain());
        fifthAttached = ScriptingThreadCurrent() != nullptr;
        // A refused acquire leaves nothing to release.
        EXPECT_FALSE(ReleaseThreadScriptingAttachment());
    }).join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so that a holder between testing the predicate and going to sleep
        // cannot miss the notification.
        release = true;
        changed.notify_all();
    }
    // Joining makes the results safe to read and ensures that each holder has released its slot
    // before the later acquire.
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_EQ(holderResults, std::vector<int>(kForeignThreadSlotCount, 1));
    EXPECT_EQ(fifth, ThreadID(0));
    EXPECT_FALSE(fifthAttached);

    // The slots are free again.
    ThreadID later = 0;
    std::thread([&] {
        later = AcquireThreadScriptingAttachment(ScriptingGetDomain());
        ReleaseThreadScriptingAttachment();
    }).join();
    EXPECT_NE(later, ThreadID(0));
}

// A thread that runs script code holds a temporary allocator of its own while it is attached.
TEST(ForeignThreadAttachment, AttachedThreadHasATemporaryAllocator)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    RecordMainThread();
    // The test binary started the label allocators, as the player does; a second call changes nothing.
    InitializeThreadTempAllocator();
    ASSERT_TRUE(registry.IsActive());
    // Threads the runtime started before this test hold their own; the attached thread's goes when it detaches.
    const int32_t threadsBefore = registry.GetTempAllocator()->GetRegisteredThreadCount();
    std::thread([] {
        EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), nullptr);
        ASSERT_NE(AcquireThreadScriptingAttachment(ScriptingGetDomain()), ThreadID{});
        StackAllocator* stack = TLSAllocator::GetCurrentStackAllocator();
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->GetStackBlockSize(), 65536u);
        // The temporary block must come from this thread's own stack allocator, and is freed
        // before the last release takes that allocator away.
        void* block = AllocWithLabel(100, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
        EXPECT_TRUE(stack->IsInBlock(block));
        FreeTempAlloc(block);
        // A nested acquire keeps the same allocator: the first release below leaves it in place
        // and the second removes it.
        AcquireThreadScriptingAttachment(ScriptingGetDomain());
        EXPECT_TRUE(ReleaseThreadScriptingAttachment());
        EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), stack);  // still attached
        EXPECT_TRUE(ReleaseThreadScriptingAttachment());
        EXPECT_EQ(TLSAllocator::GetCurrentStackAllocator(), nullptr);
    }).join();
    EXPECT_EQ(registry.GetTempAllocator()->GetRegisteredThreadCount(), threadsBefore);
    // Pairs with the InitializeThreadTempAllocator call at the top of the test.
    CleanupThreadTempAllocator();
}

