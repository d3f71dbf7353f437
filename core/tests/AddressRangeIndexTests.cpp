// Tests of the address-range index: lookups at range edges, ordered insertion and removal, growth.
#include "core/AddressRangeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace
{
// The index never touches the addresses it holds, so made-up ones serve.
const void* RangeAddress(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// Tags start at 1 because tag 0 would become a null pointer, which is what Find returns for a
// miss.
void* RangeValue(int tag)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(tag));
}

TEST(AddressRangeIndex, FindsTheRangeHoldingAnAddressAndNothingBetween)
{
    AddressRangeIndex index;
    EXPECT_EQ(index.Find(RangeAddress(0x1000)), nullptr);
    // Inserted out of order; 0x3000 starts right where 0x2000's range ends.
    ASSERT_TRUE(index.Insert(RangeAddress(0x3000), 0x100, RangeValue(3)));
    ASSERT_TRUE(index.Insert(RangeAddress(0x1000), 0x800, RangeValue(1)));
    ASSERT_TRUE(index.Insert(RangeAddress(0x2000), 0x1000, RangeValue(2)));
    EXPECT_EQ(index.GetCount(), 3u);
    // Ranges are half-open, so the cases probe both sides of each edge: 0x1000 + 0x800 ends at
    // 0x1800, so 0x17ff hits and 0x1800 misses, while 0x2fff and 0x3000 fall to different ranges
    // with no gap.
    const struct
    {
        uintptr_t address;
        int tag; // 0: no range
    } kCases[] = {
        {0x0fff, 0}, {0x1000, 1}, {0x17ff, 1}, {0x1800, 0}, {0x1fff, 0}, {0x2000, 2},
        {0x2fff, 2}, {0x3000, 3}, {0x30ff, 3}, {0x3100, 0}, {0, 0},      {UINTPTR_MAX, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(index.Find(RangeAddress(c.address)), c.tag == 0 ? nullptr : RangeValue(c.tag));
    }

    EXPECT_FALSE(index.Remove(RangeAddress(0x2001))); // not a range start
    EXPECT_TRUE(index.Remove(RangeAddress(0x2000)));
    EXPECT_FALSE(index.Remove(RangeAddress(0x2000)));
    EXPECT_EQ(index.GetCount(), 2u);
    // 0x2800 lay inside the removed range; its neighbours on both sides must still resolve.
    EXPECT_EQ(index.Find(RangeAddress(0x2800)), nullptr);
    EXPECT_EQ(index.Find(RangeAddress(0x1000)), RangeValue(1));
    EXPECT_EQ(index.Find(RangeAddress(0x3000)), RangeValue(3));
}

TEST(AddressRangeIndex, ManyRangesInsertedAndRemovedInRandomOrder)
{
    constexpr int kRangeCount = 1000;
    // The stride is twice the range size, so a 0x8000-byte gap follows each range: range 3 covers
    // 0x130000 up to 0x138000, and range 4 starts at 0x140000.
    constexpr uintptr_t kStride = 0x10000;
    constexpr size_t kRangeBytes = 0x8000;
    std::vector<int> order(kRangeCount);
    for (int i = 0; i < kRangeCount; ++i)
        order[i] = i;
    // A fixed seed repeats the same orders on each run with the same standard library.
    std::mt19937 random(38);
    std::shuffle(order.begin(), order.end(), random);

    AddressRangeIndex index;
    for (int i : order)
        ASSERT_TRUE(index.Insert(RangeAddress(0x100000 + i * kStride), kRangeBytes, RangeValue(i + 1)));
    ASSERT_EQ(index.GetCount(), static_cast<size_t>(kRangeCount));
    for (int i = 0; i < kRangeCount; ++i)
    {
        const uintptr_t start = 0x100000 + i * kStride;
        // Probes the middle of the range, then the first byte past its end, which lies in the gap.
        ASSERT_EQ(index.Find(RangeAddress(start + kRangeBytes / 2)), RangeValue(i + 1)) << i;
        ASSERT_EQ(index.Find(RangeAddress(start + kRangeBytes)), nullptr) << i;
    }

    // Remove every other range, in another order; the rest still resolve.
    std::shuffle(order.begin(), order.end(), random);
    for (int i : order)
    {
        // The shuffled order still holds all the numbers; skipping the odd ones leaves 500 ranges.
        if (i % 2 == 0)
        {
            ASSERT_TRUE(index.Remove(RangeAddress(0x100000 + i * kStride)));
        }
    }
    ASSERT_EQ(index.GetCount(), static_cast<size_t>(kRangeCount / 2));
    for (int i = 0; i < kRangeCount; ++i)
    {
        // A removed range's start must not resolve to the surviving range below it: 0x120000 is
        // past range 1's end at 0x118000.
        const void* expected = i % 2 == 0 ? nullptr : RangeValue(i + 1);
        ASSERT_EQ(index.Find(RangeAddress(0x100000 + i * kStride)), expected) << i;
    }
}
}
