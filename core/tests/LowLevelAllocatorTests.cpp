// Tests of the system block source.
#include "core/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
TEST(LowLevelAllocator, BlocksKeepTheirSizeAndAlignment)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(100));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 100u);
    memset(block, 0x5a, 100);
    block = static_cast<char*>(LowLevelAllocator::Realloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 5000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0x5a);
    LowLevelAllocator::Free(block);
    LowLevelAllocator::Free(nullptr);

    const unsigned char* zeroed = static_cast<const unsigned char*>(LowLevelAllocator::Calloc(8, 33));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(zeroed), 264u);
    for (int i = 0; i < 264; ++i)
        ASSERT_EQ(zeroed[i], 0);
    LowLevelAllocator::Free(const_cast<unsigned char*>(zeroed));
}
}
