// Tests of the stack allocator: the top chain, overflow, in-place growth and the block growth step.
#include "core/StackAllocator.h"

#include "core/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
TEST(StackAllocator, FreedBelowTheTopIsReleasedWithIt)
{
    StackAllocator stack(4096, "ALLOC_TEST");
    EXPECT_EQ(stack.GetReservedBytes(), 4096u);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 112 + 16);  // end of a aligned, then the header
    EXPECT_EQ(stack.GetBlockSize(b), 200u);
    EXPECT_EQ(stack.GetUsedBytes(), 600u);
    EXPECT_EQ(stack.GetOverheadBytes(), 48u);

    stack.Deallocate(b);  // marked only
    EXPECT_EQ(stack.GetUsedBytes(), 400u);
    EXPECT_EQ(stack.GetLiveBlockCount(), 2);
    stack.Deallocate(c);  // the top moves past b to a
    EXPECT_EQ(stack.GetUsedBytes(), 100u);
    void* d = stack.Allocate(8, 16);
    EXPECT_EQ(d, b);  // b's space is free again
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_FALSE(stack.HasLiveAllocation());
    EXPECT_EQ(stack.GetUsedBytes(), 0u);
    EXPECT_EQ(stack.GetPeakUsedBytes(), 600u);
    stack.Deallocate(nullptr);
}

TEST(StackAllocator, AlignmentAndHeaderRoom)
{
    StackAllocator stack(4096, "ALLOC_TEST");
    void* a = stack.Allocate(1, 16);
    void* b = stack.Allocate(1, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    uint32_t sizeWord = 0;
    memcpy(&sizeWord, static_cast<char*>(b) - 8, 4);
    EXPECT_EQ(sizeWord, 2u);  // size 1 shifted, not freed
    void* previousTop = nullptr;
    memcpy(&previousTop, static_cast<char*>(b) - 16, 8);
    EXPECT_EQ(previousTop, a);
    stack.Deallocate(b);
    stack.Deallocate(a);
}

TEST(StackAllocator, FullBlockOverflowsAndFitsAgainAfterwards)
{
    StackAllocator stack(1024, "ALLOC_TEST");
    void* inBlock = stack.Allocate(900, 16);
    ASSERT_TRUE(stack.IsInBlock(inBlock));
    void* overflow = stack.Allocate(500, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(stack.IsInBlock(overflow));
    EXPECT_EQ(stack.GetOverflowBytes(), 500u);
    EXPECT_EQ(stack.GetOverflowPeakBytes(), 500u);
    EXPECT_TRUE(stack.Contains(overflow));
    EXPECT_EQ(stack.GetBlockSize(overflow), 500u);
    EXPECT_EQ(stack.GetUsedBytes(), 900u);  // overflow is not used bytes of the block

    // The overflow block reallocates through its allocator, keeping the count right.
    overflow = stack.Reallocate(overflow, 700, 16);
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(stack.GetOverflowBytes(), 700u);
    EXPECT_EQ(stack.GetOverflowPeakBytes(), 700u);
    stack.Deallocate(overflow);
    EXPECT_EQ(stack.GetOverflowBytes(), 0u);
    stack.Deallocate(inBlock);
    void* fits = stack.Allocate(500, 16);
    EXPECT_TRUE(stack.IsInBlock(fits));
    stack.Deallocate(fits);
}

TEST(StackAllocator, TopGrowsInPlaceOthersMove)
{
    StackAllocator stack(4096, "ALLOC_TEST");
    char* a = static_cast<char*>(stack.Allocate(64, 16));
    memset(a, 'a', 64);
    char* b = static_cast<char*>(stack.Allocate(64, 16));
    memset(b, 'b', 64);
    EXPECT_EQ(stack.Reallocate(b, 1000, 16), b);  // the top, room remains
    EXPECT_EQ(stack.GetUsedBytes(), 1064u);
    EXPECT_EQ(stack.GetBlockSize(b), 1000u);

    char* movedA = static_cast<char*>(stack.Reallocate(a, 128, 16));  // not the top: moves
    ASSERT_NE(movedA, a);
    EXPECT_GT(movedA, b);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(movedA[i], 'a');
    EXPECT_EQ(stack.Reallocate(b, 32, 16), b);  // shrinking below the top stays
    EXPECT_EQ(stack.GetUsedBytes(), 160u);

    // Growing the top past the block's end moves it to the overflow allocator.
    char* big = static_cast<char*>(stack.Reallocate(movedA, 8000, 16));
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(stack.IsInBlock(big));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(big[i], 'a');
    stack.Deallocate(big);
    stack.Deallocate(b);
    EXPECT_FALSE(stack.HasLiveAllocation());
}

TEST(StackAllocator, GrowthStepSizes)
{
    const struct
    {
        size_t blockBytes;
        size_t overflowPeakBytes;
        size_t grownBytes;
    } kCases[] = {
        {65536, 10000, 131072},       {65536, 65536, 131072},       {65536, 65537, 262144},
        {524288, 600000, 2097152},    {1048576, 1048577, 3145728},  {3145728, 1, 4194304},
        {0, 1, 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.overflowPeakBytes);
        EXPECT_EQ(StackAllocator::GrownBlockSize(c.blockBytes, c.overflowPeakBytes), c.grownBytes);
    }
}

TEST(StackAllocator, FrameStepGrowsOnlyAnIdleBlockThatOverflowed)
{
    StackAllocator stack(1024, "ALLOC_TEST");
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 1024u);  // never overflowed

    void* inBlock = stack.Allocate(1000, 16);
    void* overflow = stack.Allocate(3000, 16);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 1024u);  // still live
    stack.Deallocate(overflow);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 1024u);  // the block is still used
    stack.Deallocate(inBlock);
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetStackBlockSize(), 4096u);  // 1024 + 3000 rounded up the sequence
    EXPECT_EQ(stack.GetReservedBytes(), 4096u);
    EXPECT_EQ(stack.GetOverflowPeakBytes(), 0u);
    void* fits = stack.Allocate(3000, 16);
    EXPECT_TRUE(stack.IsInBlock(fits));
    stack.Deallocate(fits);
}

// Threads that never reach the frame step still grow: the free that leaves an overflowed block idle grows it.
TEST(StackAllocator, FreeThatLeavesAnOverflowedBlockIdleGrowsIt)
{
    const struct
    {
        const char* order;
        bool inBlockFirst;  // which of the two live blocks is freed first
    } kCases[] = {{"in-block block freed first", true}, {"overflow block freed first", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.order);
        StackAllocator stack(1024, "ALLOC_TEST");
        void* inBlock = stack.Allocate(900, 16);
        void* overflow = stack.Allocate(5000, 16);
        ASSERT_FALSE(stack.IsInBlock(overflow));
        stack.Deallocate(c.inBlockFirst ? inBlock : overflow);
        EXPECT_EQ(stack.GetStackBlockSize(), 1024u);  // one is still live
        stack.Deallocate(c.inBlockFirst ? overflow : inBlock);
        EXPECT_EQ(stack.GetStackBlockSize(), StackAllocator::GrownBlockSize(1024, 5000));
        EXPECT_EQ(stack.GetOverflowPeakBytes(), 0u);
        void* fits = stack.Allocate(5000, 16);
        EXPECT_TRUE(stack.IsInBlock(fits));
        stack.Deallocate(fits);
    }
}

TEST(StackAllocator, ResizeBlock)
{
    StackAllocator stack(1024, "ALLOC_TEMP_STRINGS");
    stack.ResizeBlock(262144);
    EXPECT_EQ(stack.GetStackBlockSize(), 262144u);
    EXPECT_EQ(stack.GetReservedBytes(), 262144u);
    void* block = stack.Allocate(200000, 16);
    EXPECT_TRUE(stack.IsInBlock(block));
    stack.Deallocate(block);
}
}
