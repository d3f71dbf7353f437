// Tests of the new/delete allocator: exact ownership of its C-library blocks.
#include "core/IphoneNewLabelAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
int s_StaticValue = 0;

TEST(IphoneNewLabelAllocator, OwnsExactlyItsOwnBlocks)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ(allocator.GetName(), "IOS new_delete");
    void* block = allocator.Allocate(40, 16);
    void* small = allocator.Allocate(40, 8);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_TRUE(allocator.Contains(small));
    EXPECT_GE(allocator.GetMallocSize(block), 40u);

    int onStack = 0;
    void* foreign = malloc(40);
    EXPECT_FALSE(allocator.Contains(nullptr));
    EXPECT_FALSE(allocator.Contains(&onStack));
    EXPECT_FALSE(allocator.Contains(&s_StaticValue));
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_EQ(allocator.GetMallocSize(foreign), 0u);
    EXPECT_EQ(allocator.GetMallocSize(&onStack), 0u);
    free(foreign);

    allocator.Deallocate(block);
    allocator.Deallocate(small);
    EXPECT_FALSE(allocator.Contains(block));
    // No statistics are kept.
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
}

TEST(IphoneNewLabelAllocator, ReallocateCopiesAndMovesOwnership)
{
    IphoneNewLabelAllocator allocator;
    struct Case
    {
        int alignment;
        size_t size;
    };
    const Case kCases[] = {{16, 4096}, {64, 12}, {8, 100000}, {4, 3}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.alignment);
        char* block = static_cast<char*>(allocator.Allocate(32, c.alignment));
        ASSERT_NE(block, nullptr);
        memcpy(block, "0123456789abcdefghijklmnopqrstu", 32);
        char* moved = static_cast<char*>(allocator.Reallocate(block, c.size, c.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(memcmp(moved, "0123456789abcdefghijklmnopqrstu", std::min<size_t>(32, c.size)), 0);
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != block)
        {
            EXPECT_FALSE(allocator.Contains(block));
        }
        allocator.Deallocate(moved);
    }
    // Size 0 through the C library's realloc frees the block.
    void* block = allocator.Allocate(32, 8);
    EXPECT_EQ(allocator.Reallocate(block, 0, 8), nullptr);
    EXPECT_FALSE(allocator.Contains(block));
}

// Blocks come from the system source without a prefix: each keeps the asked alignment (16 at least for any
// request aligned above 8, the alignment global new asks for, even below 16 bytes), is fully usable and owned
// until freed.
TEST(IphoneNewLabelAllocator, EveryAlignmentAndSizeIsKeptAndOwned)
{
    IphoneNewLabelAllocator allocator;
    struct Case
    {
        size_t size;
        int alignment;
    };
    const Case kCases[] = {
        {0, 16},    {1, 16},     {8, 16},      {15, 16},       {24, 8}, {4, 4},
        {100, 32},  {3000, 64},  {70000, 128}, {1048576, 4096}, {5, 1},
    };
    std::vector<void*> blocks;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " bytes aligned to " << c.alignment);
        void* block = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(c.alignment), 0u);
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_GE(allocator.GetMallocSize(block), c.size);
        EXPECT_EQ(allocator.GetBlockSize(block), allocator.GetMallocSize(block));
        memset(block, 0x5a, c.size);
        blocks.push_back(block);
    }
    for (void* block : blocks)
    {
        EXPECT_TRUE(allocator.DeallocateIfOwned(block));
        EXPECT_FALSE(allocator.Contains(block));
        EXPECT_EQ(allocator.GetMallocSize(block), 0u);
    }
}

// A block allocated on one thread and freed on another is given back once: the second free of it, and a free
// of a block the allocator never handed out, are refused without touching the system allocator.
TEST(IphoneNewLabelAllocator, BlocksFreedOnAnotherThreadAreGivenBackOnce)
{
    IphoneNewLabelAllocator allocator;
    constexpr int kBlocks = 2000;
    std::vector<void*> blocks(kBlocks);
    std::thread producer([&] {
        for (int i = 0; i < kBlocks; ++i)
            blocks[i] = allocator.Allocate(16 + static_cast<size_t>(i % 97) * 24, 16);
    });
    producer.join();
    for (void* block : blocks)
        ASSERT_TRUE(allocator.Contains(block));
    int freedOnce = 0;
    int freedTwice = 0;
    std::thread consumer([&] {
        for (void* block : blocks)
        {
            freedOnce += allocator.DeallocateIfOwned(block) ? 1 : 0;
            freedTwice += allocator.DeallocateIfOwned(block) ? 1 : 0;
        }
    });
    consumer.join();
    EXPECT_EQ(freedOnce, kBlocks);
    EXPECT_EQ(freedTwice, 0);
    for (void* block : blocks)
        EXPECT_FALSE(allocator.Contains(block));
    int onStack = 0;
    EXPECT_FALSE(allocator.DeallocateIfOwned(&onStack));
    EXPECT_FALSE(allocator.DeallocateIfOwned(&s_StaticValue));
}
}
