// Tests that interning a text the registry already holds allocates nothing.
#include "shaders/FastPropertyName.h"
#include "shaders/tests/alloc/HeapAllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
TEST(FastPropertyNameAllocation, RepeatedInterningAllocatesNothing)
{
    const char* const names[] = {"_AllocColor", "white", "tavix_World2Shadow", "_AllocMainTex"};
    FastPropertyName first[4];
    for (int i = 0; i < 4; ++i)
        first[i].Init(names[i]);

    int mismatches = 0;
    const int64_t before = HeapAllocationCount();
    for (int round = 0; round < 100; ++round)
        for (int i = 0; i < 4; ++i)
        {
            FastPropertyName again;
            again.Init(names[i]);
            mismatches += again == first[i] ? 0 : 1;
        }
    EXPECT_EQ(HeapAllocationCount() - before, 0);
    EXPECT_EQ(mismatches, 0);

    // A new text does allocate (its copy and its map entry): the counter sees the registry's allocations.
    FastPropertyName fresh;
    fresh.Init("_AllocNeverSeenBefore");
    EXPECT_GE(HeapAllocationCount() - before, 2);
}
} // namespace
