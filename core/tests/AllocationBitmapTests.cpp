// Tests of the allocation bitmap: granule bits, node lifetime and the growing window table.
#include "core/AllocationBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace
{
// The bitmap never touches the addresses it marks, so made-up ones serve.
const void* AddressOf(uint64_t value)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
}

TEST(AllocationBitmap, MarksOnlyTheFirstGranuleOfABlock)
{
    AllocationBitmap bitmap;
    const uint64_t start = 0x12345670;
    ASSERT_TRUE(bitmap.Set(AddressOf(start)));
    EXPECT_TRUE(bitmap.Test(AddressOf(start)));
    EXPECT_TRUE(bitmap.Test(AddressOf(start + 15)));
    EXPECT_FALSE(bitmap.Test(AddressOf(start + 16)));
    EXPECT_FALSE(bitmap.Test(AddressOf(start - 16)));
    // Same low 32 bits in another window.
    EXPECT_FALSE(bitmap.Test(AddressOf((uint64_t{7} << 32) | start)));
    bitmap.Clear(AddressOf(start));
    EXPECT_FALSE(bitmap.Test(AddressOf(start)));
}

TEST(AllocationBitmap, LeafGoesWithItsLastBitAndUpperLevelsStay)
{
    AllocationBitmap bitmap;
    const uint64_t base = 0x7f0000000000;  // one leaf covers 8 KB
    ASSERT_TRUE(bitmap.Set(AddressOf(base)));
    const size_t allNodes = 2 * AllocationBitmap::kUpperNodeBytes + AllocationBitmap::kLevel3NodeBytes +
                            AllocationBitmap::kLeafBytes;
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);
    ASSERT_TRUE(bitmap.Set(AddressOf(base + 8192 - 16)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);  // same leaf
    ASSERT_TRUE(bitmap.Set(AddressOf(base + 8192)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes + 136);  // next leaf

    bitmap.Clear(AddressOf(base));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes + 136);
    bitmap.Clear(AddressOf(base + 8192 - 16));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);
    bitmap.Clear(AddressOf(base + 8192 - 16));  // clearing twice changes nothing
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);
    EXPECT_TRUE(bitmap.Test(AddressOf(base + 8192)));
}

// A bitmap that keeps its leaves: bits clear as usual, the leaf stays (and is counted) once made.
TEST(AllocationBitmap, KeptLeavesStayWhenTheirLastBitClears)
{
    AllocationBitmap bitmap(true);
    const uint64_t base = 0x7f0000000000;
    const size_t allNodes = 2 * AllocationBitmap::kUpperNodeBytes + AllocationBitmap::kLevel3NodeBytes +
                            AllocationBitmap::kLeafBytes;
    ASSERT_TRUE(bitmap.Set(AddressOf(base)));
    ASSERT_TRUE(bitmap.Set(AddressOf(base + 32)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);
    EXPECT_TRUE(bitmap.Clear(AddressOf(base)));
    EXPECT_FALSE(bitmap.Clear(AddressOf(base)));
    EXPECT_TRUE(bitmap.ClearLive(AddressOf(base + 32)));
    EXPECT_FALSE(bitmap.ClearIfSet(AddressOf(base + 32)));
    EXPECT_FALSE(bitmap.Test(AddressOf(base)));
    EXPECT_FALSE(bitmap.Test(AddressOf(base + 32)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);  // the empty leaf stays
    ASSERT_TRUE(bitmap.Set(AddressOf(base + 48)));
    EXPECT_TRUE(bitmap.Test(AddressOf(base + 48)));
    EXPECT_TRUE(bitmap.ClearIfSet(AddressOf(base + 48)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), allNodes);
}

// Threads setting, testing and clearing granules that share leaves (thread t owns every granule whose index
// leaves remainder t), so leaves are created, emptied, released and reused while others work in them.
TEST(AllocationBitmap, ThreadsShareLeavesWithoutLosingBits)
{
    AllocationBitmap bitmap;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    constexpr uint64_t kBase = 0x7f0000000000;
    constexpr uint64_t kGranules = 4 * 512;  // four leaves
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                for (uint64_t g = static_cast<uint64_t>(t); g < kGranules; g += kThreads)
                    failures[t] += bitmap.Set(AddressOf(kBase + g * 16)) ? 0 : 1;
                for (uint64_t g = static_cast<uint64_t>(t); g < kGranules; g += kThreads)
                    failures[t] += bitmap.Test(AddressOf(kBase + g * 16)) ? 0 : 1;
                // Every way of clearing: with a count of its own, and resting on the set bit.
                for (uint64_t g = static_cast<uint64_t>(t); g < kGranules; g += kThreads)
                {
                    const void* address = AddressOf(kBase + g * 16);
                    const int way = (round + t) % 3;
                    const bool cleared = way == 0   ? bitmap.Clear(address)
                                         : way == 1 ? bitmap.ClearLive(address)
                                                    : bitmap.ClearIfSet(address);
                    failures[t] += cleared ? 0 : 1;
                }
                for (uint64_t g = static_cast<uint64_t>(t); g < kGranules; g += kThreads)
                    failures[t] += bitmap.Test(AddressOf(kBase + g * 16)) ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    // Every leaf went with its last bit; the upper levels stay.
    EXPECT_EQ(bitmap.GetOverheadBytes(), 2 * AllocationBitmap::kUpperNodeBytes + AllocationBitmap::kLevel3NodeBytes);
    // Clearing reports whether the bit was set, once.
    ASSERT_TRUE(bitmap.Set(AddressOf(kBase)));
    EXPECT_TRUE(bitmap.Clear(AddressOf(kBase)));
    EXPECT_FALSE(bitmap.Clear(AddressOf(kBase)));
    ASSERT_TRUE(bitmap.Set(AddressOf(kBase)));
    EXPECT_TRUE(bitmap.ClearLive(AddressOf(kBase)));
    EXPECT_FALSE(bitmap.ClearLive(AddressOf(kBase)));
    EXPECT_FALSE(bitmap.ClearIfSet(AddressOf(kBase)));
    ASSERT_TRUE(bitmap.Set(AddressOf(kBase)));
    EXPECT_FALSE(bitmap.ClearIfSet(AddressOf(kBase + 16)));
    EXPECT_TRUE(bitmap.ClearIfSet(AddressOf(kBase)));
    EXPECT_EQ(bitmap.GetOverheadBytes(), 2 * AllocationBitmap::kUpperNodeBytes + AllocationBitmap::kLevel3NodeBytes);
}

// A bitmap keeping its leaves finds them through each thread's cache of level-3 nodes: a thread other than the
// one that set the bits clears them, more 256 KB ranges are used than the cache holds, and a bitmap built where
// a destroyed one lived sees none of its nodes (under the address sanitizer a stale node would be a use after free).
TEST(AllocationBitmap, KeptLeavesAreFoundFromEveryThreadAndNotByTheNextBitmap)
{
    constexpr uint64_t kBase = 0x7f1000000000;
    constexpr uint64_t kStride = 96 * 1024;  // 200 addresses over 75 ranges, several in one cache entry
    constexpr int kAddresses = 200;
    alignas(AllocationBitmap) unsigned char storage[sizeof(AllocationBitmap)];
    AllocationBitmap* first = new (storage) AllocationBitmap(true);
    for (int i = 0; i < kAddresses; ++i)
        ASSERT_TRUE(first->Set(AddressOf(kBase + i * kStride)));
    int clearedElsewhere = 0;
    int refusedElsewhere = 0;
    std::thread other([&] {
        for (int i = 0; i < kAddresses; i += 2)
            clearedElsewhere += first->ClearIfSet(AddressOf(kBase + i * kStride)) ? 1 : 0;
        for (int i = 0; i < kAddresses; i += 2)
            refusedElsewhere += first->ClearLive(AddressOf(kBase + i * kStride)) ? 0 : 1;
    });
    other.join();
    EXPECT_EQ(clearedElsewhere, kAddresses / 2);
    EXPECT_EQ(refusedElsewhere, kAddresses / 2);
    for (int i = 0; i < kAddresses; ++i)
    {
        SCOPED_TRACE(i);
        const void* address = AddressOf(kBase + i * kStride);
        const bool live = i % 2 == 1;
        EXPECT_EQ(first->Test(address), live);
        EXPECT_EQ(first->ClearIfSet(address), live);
        EXPECT_FALSE(first->ClearIfSet(address));
    }
    // This thread's cache still names the first bitmap's nodes.
    ASSERT_TRUE(first->Set(AddressOf(kBase)));
    first->~AllocationBitmap();

    AllocationBitmap* second = new (storage) AllocationBitmap(true);
    EXPECT_FALSE(second->Test(AddressOf(kBase)));
    EXPECT_FALSE(second->ClearIfSet(AddressOf(kBase)));
    EXPECT_FALSE(second->ClearLive(AddressOf(kBase)));
    EXPECT_EQ(second->GetOverheadBytes(), 0u);
    ASSERT_TRUE(second->Set(AddressOf(kBase + 16)));
    EXPECT_FALSE(second->Test(AddressOf(kBase)));
    EXPECT_TRUE(second->ClearIfSet(AddressOf(kBase + 16)));
    second->~AllocationBitmap();
}

// Threads whose addresses lie in more windows than the table holds claim windows and grow the table at once.
TEST(AllocationBitmap, ThreadsClaimWindowsAtOnce)
{
    AllocationBitmap bitmap;
    constexpr int kThreads = 4;
    constexpr uint64_t kUppers = 24;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&bitmap, t] {
            for (uint64_t upper = 1; upper <= kUppers; ++upper)
                bitmap.Set(AddressOf((upper << 32) | (0x1000 + static_cast<uint64_t>(t) * 16)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(bitmap.GetWindowCount(), static_cast<int>(kUppers) + 1);
    for (uint64_t upper = 1; upper <= kUppers; ++upper)
    {
        for (int t = 0; t < kThreads; ++t)
            EXPECT_TRUE(bitmap.Test(AddressOf((upper << 32) | (0x1000 + static_cast<uint64_t>(t) * 16))))
                << upper << " " << t;
    }
}

TEST(AllocationBitmap, WindowTableGrowsBeyondFiveWindows)
{
    AllocationBitmap bitmap;
    EXPECT_EQ(bitmap.GetWindowCount(), 5);
    // Addresses below 4 GB plus twelve distinct upper halves: more than the five inline windows hold.
    ASSERT_TRUE(bitmap.Set(AddressOf(0x1000)));
    for (uint64_t upper = 1; upper <= 12; ++upper)
        ASSERT_TRUE(bitmap.Set(AddressOf((upper << 32) | 0x2000)));
    EXPECT_GE(bitmap.GetWindowCount(), 13);
    EXPECT_TRUE(bitmap.Test(AddressOf(0x1000)));
    for (uint64_t upper = 1; upper <= 12; ++upper)
    {
        SCOPED_TRACE(upper);
        EXPECT_TRUE(bitmap.Test(AddressOf((upper << 32) | 0x2000)));
        EXPECT_FALSE(bitmap.Test(AddressOf((upper << 32) | 0x3000)));
    }
    EXPECT_FALSE(bitmap.Test(AddressOf((uint64_t{13} << 32) | 0x2000)));
}
}
