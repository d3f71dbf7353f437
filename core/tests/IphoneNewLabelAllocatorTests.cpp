// Tests of the new/delete allocator: exact ownership of its C-library blocks.
#include "core/IphoneNewLabelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
}
