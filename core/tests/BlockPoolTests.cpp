// Tests of block pools: block sizes, bubbles, free-list reuse, oversize requests and registered pools.
#include "core/BlockPool.h"
#include "core/IndexFreeList.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>

namespace
{
TEST(BlockPool, SmallBlocksAreRaisedToHoldTheFreeLink)
{
    // A free block keeps the link to the next free one inside itself, so 4 bytes are raised to the
    // 8 of a pointer. The 64-byte bubble then holds 64 / 8 = 8 blocks.
    BlockPool pool(false, "small", 4, 64, kMemPoolAlloc);
    EXPECT_EQ(pool.GetBlockSize(), 8u);
    EXPECT_EQ(pool.GetBlocksPerBubble(), 8);
    char* first = static_cast<char*>(pool.AllocateBlock());
    char* second = static_cast<char*>(pool.AllocateBlock());
    EXPECT_EQ(second - first, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
}

// 4096 / 24 is 170 with 16 bytes left over, too few for another block, so the 171st allocation
// needs a second bubble.
TEST(BlockPool, ABubbleOf4096BytesGives170BlocksOf24)
{
    BlockPool pool(true, "callbacks", 24, 4096, kMemPoolAlloc);
    // Construction reserves nothing; the first allocation brings the first bubble.
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    std::set<char*> blocks;
    char* previous = nullptr;
    for (int i = 0; i < 170; ++i)
    {
        char* block = static_cast<char*>(pool.AllocateBlock());
        ASSERT_NE(block, nullptr);
        if (previous != nullptr)
        {
            EXPECT_EQ(block - previous, 24);
        }
        // Filling each block before asking for the next also shows that the pool keeps nothing it
        // still needs in a block it has handed out.
        memset(block, 0xAB, 24);  // every byte of a block belongs to its owner
        blocks.insert(block);
        previous = block;
    }
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
    char* next = static_cast<char*>(pool.AllocateBlock());
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    EXPECT_EQ(blocks.count(next), 0u);
}

TEST(BlockPool, FreedBlocksComeBackLastFreedFirst)
{
    BlockPool pool(true, "reuse", 32, 1024, kMemPoolAlloc);
    void* a = pool.AllocateBlock();
    void* b = pool.AllocateBlock();
    // After both frees the list runs b, then a, and allocation takes from its head.
    pool.Deallocate(a);
    pool.Deallocate(b);
    // Freeing null must leave the list alone: the next allocation still gives b.
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.AllocateBlock(), b);
    EXPECT_EQ(pool.AllocateBlock(), a);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(BlockPool, OversizeRequestLogsAndGivesNull)
{
    BlockPool pool(true, "sizes", 24, 4096, kMemPoolAlloc);
    // The capture has to exist before the request that logs.
    LogCapture capture;
    EXPECT_EQ(pool.Allocate(25), nullptr);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].printType, kConsoleError);
    // rfind with position 0 is a prefix test, so text after the block size does not matter.
    EXPECT_EQ(capture.Texts()[0].rfind("requested larger amount than block size! requested: 25, blocksize: 24", 0),
              0u);
    EXPECT_NE(pool.Allocate(24), nullptr);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(BlockPool, FreeAllGivesBubblesBackAndTheNextAllocationAddsAFreshOne)
{
    BlockPool pool(true, "reset", 16, 256, kMemPoolAlloc);
    // A 256-byte bubble holds 16 blocks of 16, so 20 allocations take one full bubble and 4 blocks
    // of a second.
    for (int i = 0; i < 20; ++i)
        pool.AllocateBlock();
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
    pool.FreeAll();
    EXPECT_EQ(pool.GetBubbleCount(), 0u);
    // The free list must be dropped along with the bubbles, or this call would return a block in
    // released memory.
    EXPECT_NE(pool.AllocateBlock(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 1u);
}

TEST(BlockPool, BubbleSmallerThanABlockHoldsOneBlock)
{
    BlockPool pool(true, "tiny bubble", 64, 16, kMemPoolAlloc);
    // 16 / 64 rounds down to 0 and is raised to 1, so each allocation here takes a bubble of its
    // own.
    EXPECT_EQ(pool.GetBlocksPerBubble(), 1);
    char* block = static_cast<char*>(pool.AllocateBlock());
    ASSERT_NE(block, nullptr);
    memset(block, 0, 64);
    EXPECT_NE(pool.AllocateBlock(), nullptr);
    EXPECT_EQ(pool.GetBubbleCount(), 2u);
}

TEST(BlockPool, RegisteredPoolsAreDestroyedByTheCleanupCallbacks)
{
    // The pool is built in labelled memory with placement new because the cleanup callbacks
    // destroy it; the test itself does not free it.
    void* memory = AllocWithLabel(sizeof(BlockPool), alignof(BlockPool), kMemPoolAlloc,
                                           kAllocateOptionNone, __FILE__, __LINE__);
    BlockPool* pool = new (memory) BlockPool(true, "registered", 40, 4096, kMemPoolAlloc);
    pool->AllocateBlock();
    // Other pools may be registered already, so the count is compared with its earlier value.
    const uint64_t before = GetRegisteredBlockPoolCount();
    RegisterBlockPool(pool);
    EXPECT_EQ(GetRegisteredBlockPoolCount(), before + 1);
    // This runs the cleanups of the whole process, which is why the count drops to 0 and not to
    // the earlier value.
    RunRegisteredCleanups();
    EXPECT_EQ(GetRegisteredBlockPoolCount(), 0u);
    // The initializers run again so that later tests do not start from the cleaned-up state.
    RunRegisteredInitializers();
}

TEST(IndexFreeList, HandsOutFromOneAndReusesLastFreedFirst)
{
    IndexFreeList list;
    EXPECT_EQ(list.Allocate(), 1u);
    EXPECT_EQ(list.Allocate(), 2u);
    list.Free(1);
    EXPECT_EQ(list.Allocate(), 1u);
    EXPECT_EQ(list.Allocate(), 3u);
    // Index 1 is still in use here. The freed 3 and 2 come back in reverse order, and then the
    // counter goes on with 4.
    list.Free(2);
    list.Free(3);
    EXPECT_EQ(list.Allocate(), 3u);
    EXPECT_EQ(list.Allocate(), 2u);
    EXPECT_EQ(list.Allocate(), 4u);
}
}
