// Tests of the dynamic heap: request rounding, pools and large allocations, reallocation and errors.
#include "core/DynamicHeapAllocator.h"

#include "core/Log.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr size_t kPoolBytes = 1048576;

TEST(DynamicHeapAllocator, RoundedRequestSizes)
{
    const struct
    {
        size_t size;
        int alignment;
        size_t rounded;
    } kCases[] = {
        {1, 16, 20},  {13, 16, 32}, {14, 16, 33}, {46, 16, 66}, {1006, 16, 1056}, {4981, 16, 5120}, {0, 16, 19},
        {62, 1, 66},  {1022, 1, 1056},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(DynamicHeapAllocator::RoundedRequestSize(c.size, c.alignment), c.rounded);
    }
}

TEST(DynamicHeapAllocator, BlocksCarryTheSharedHeaderAndStatistics)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    void* block = heap.Allocate(1, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    uint32_t sizeWord = 0;
    memcpy(&sizeWord, static_cast<char*>(block) - 4, 4);
    EXPECT_EQ(sizeWord >> 1, 1u);
    EXPECT_EQ(heap.GetBlockSize(block), 1u);
    EXPECT_EQ(heap.GetAllocationHeader(block), block);
    EXPECT_EQ(heap.GetUsedBytes(), 1u);
    EXPECT_EQ(heap.GetUsedBytesWithOverhead(), 20u);
    EXPECT_EQ(heap.GetReservedBytes(), kPoolBytes);
    EXPECT_TRUE(heap.Contains(block));
    int onStack = 0;
    EXPECT_FALSE(heap.Contains(&onStack));

    // Freeing the only block of the pool gives the pool back.
    heap.Deallocate(block);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
    EXPECT_EQ(heap.GetPeakUsedBytes(), 1u);
}

TEST(DynamicHeapAllocator, AQuarterOfThePoolOrMoreBecomesALargeAllocation)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    // Fill the first pool so that neither request fits in it.
    std::vector<void*> fillers;
    for (int i = 0; i < 4; ++i)
        fillers.push_back(heap.Allocate(250000, 16));
    ASSERT_EQ(heap.GetReservedBytes(), kPoolBytes);

    void* large = heap.Allocate(262144, 16);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), kPoolBytes + 262144);  // its own block, counted by its size
    EXPECT_TRUE(heap.Contains(large));
    EXPECT_FALSE(heap.Contains(static_cast<char*>(large) + 16));

    void* pooled = heap.Allocate(262143, 16);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes + 262144);  // a second pool

    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes);
    EXPECT_FALSE(heap.Contains(large));
    heap.Deallocate(pooled);
    for (void* filler : fillers)
        heap.Deallocate(filler);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, OlderPoolWithRoomServesBeforeANewPool)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    // Just below a quarter of the pool: four such blocks fill a pool.
    const size_t blockBytes = 250000;
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(heap.Allocate(blockBytes, 16));
    ASSERT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes);
    heap.Deallocate(blocks[1]);  // room in the older pool, which is not the front one
    EXPECT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes);

    blocks[1] = heap.Allocate(blockBytes, 16);
    ASSERT_NE(blocks[1], nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes);  // served there, no third pool
    void* third = heap.Allocate(blockBytes, 16);
    EXPECT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);  // both full now
    heap.Deallocate(third);
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}

TEST(DynamicHeapAllocator, ReallocateKeepsBytesInPoolsAndMovesLargeBlocks)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    unsigned char* block = static_cast<unsigned char*>(heap.Allocate(300, 16));
    for (int i = 0; i < 300; ++i)
        block[i] = static_cast<unsigned char>(i);
    const struct
    {
        size_t size;
        int alignment;
    } kSteps[] = {{5000, 16}, {40, 64}, {600000, 16}, {700000, 32}, {100, 16}};
    size_t kept = 300;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.size);
        unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(block, step.size, step.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % step.alignment, 0u);
        kept = std::min(kept, step.size);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i));
        EXPECT_EQ(heap.GetBlockSize(moved), step.size);
        EXPECT_EQ(heap.GetUsedBytes(), step.size);
        EXPECT_EQ(heap.GetLiveBlockCount(), 1);
        block = moved;
    }
    heap.Deallocate(block);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_TRUE(heap.CheckIntegrity());

    // A large allocation always moves, even to shrink.
    unsigned char* large = static_cast<unsigned char*>(heap.Allocate(600000, 16));
    EXPECT_EQ(heap.GetReservedBytes(), 600000u);
    memset(large, 0x3c, 600000);
    unsigned char* moved = static_cast<unsigned char*>(heap.Reallocate(large, 590000, 16));
    EXPECT_NE(moved, large);
    EXPECT_EQ(moved[0], 0x3c);
    EXPECT_EQ(moved[589999], 0x3c);
    EXPECT_EQ(heap.GetReservedBytes(), 590000u);
    heap.Deallocate(moved);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, FreeingAForeignBlockIsReported)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    DynamicHeapAllocator other(kPoolBytes, 0, true, "ALLOC_OTHER");
    void* keep = heap.Allocate(10, 16);
    void* foreign = other.Allocate(10, 16);
    LogCapture capture;
    heap.Deallocate(foreign);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].printType, kConsoleError);
    EXPECT_EQ(capture.Texts()[0].rfind("Could not find reallocpointer in LargeAllocationlist\n", 0), 0u)
        << capture.Texts()[0];
    heap.Deallocate(keep);
    other.Deallocate(foreign);
}

TEST(DynamicHeapAllocator, SmallThresholdSplitsThePoolLists)
{
    DynamicHeapAllocator heap(65536, 256, false, "ALLOC_TEST");
    void* small = heap.Allocate(100, 16);   // rounded 120: small-pool list
    void* large = heap.Allocate(1000, 16);  // large-pool list: a pool of its own
    EXPECT_EQ(heap.GetReservedBytes(), 2 * 65536u);
    heap.Deallocate(small);
    EXPECT_EQ(heap.GetReservedBytes(), 65536u);
    heap.Deallocate(large);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}

TEST(DynamicHeapAllocator, HistogramsCountBlocksByPowerOfTwo)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    void* a = heap.Allocate(100, 16);   // rounded 120 -> block 120: bucket 6
    void* b = heap.Allocate(1000, 16);  // rounded 1024 -> bucket 10
    int32_t used[8] = {};
    heap.GetUsedBlockHistogram(used, 8);
    EXPECT_EQ(used[6], 1);
    EXPECT_EQ(used[7], 1);  // bucket 10 clamps to the last one
    int32_t free[32];
    std::fill(std::begin(free), std::end(free), 99);
    heap.GetFreeBlockHistogram(free, 32);
    EXPECT_EQ(free[19], 1);  // the pool's rest, just below 1 MB
    EXPECT_EQ(free[6], 0);
    heap.Deallocate(a);
    heap.Deallocate(b);
}
}

namespace
{
TEST(DynamicHeapAllocator, FreesFromManyPoolsInAnyOrder)
{
    // Small pools, so that a few hundred blocks spread over dozens of them.
    constexpr size_t kSmallPoolBytes = 16384;
    DynamicHeapAllocator heap(kSmallPoolBytes, 0, true, "ALLOC_TEST");
    std::vector<void*> blocks;
    std::vector<size_t> sizes;
    size_t usedBytes = 0;
    for (int i = 0; i < 600; ++i)
    {
        const size_t size = 16 + (static_cast<size_t>(i) * 37) % 900;
        void* block = heap.Allocate(size, 16);
        ASSERT_NE(block, nullptr);
        memset(block, i & 0xff, size);
        blocks.push_back(block);
        sizes.push_back(size);
        usedBytes += size;
    }
    ASSERT_GT(heap.GetReservedBytes(), 30 * kSmallPoolBytes);
    EXPECT_EQ(heap.GetUsedBytes(), usedBytes);

    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 random(38);
    std::shuffle(order.begin(), order.end(), random);
    for (size_t n = 0; n < order.size(); ++n)
    {
        const size_t i = order[n];
        ASSERT_TRUE(heap.Contains(blocks[i])) << i;
        ASSERT_EQ(static_cast<unsigned char*>(blocks[i])[sizes[i] - 1], static_cast<unsigned char>(i & 0xff));
        heap.Deallocate(blocks[i]);
        usedBytes -= sizes[i];
        ASSERT_EQ(heap.GetUsedBytes(), usedBytes);
        if (n % 100 == 0)
        {
            EXPECT_TRUE(heap.CheckIntegrity());
        }
    }
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_FALSE(heap.Contains(blocks[0]));
}

TEST(DynamicHeapAllocator, APoolThatRefusedARequestServesAgainAfterAFree)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    const size_t blockBytes = 250000; // four fill a pool, leaving about 48 KB
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(heap.Allocate(blockBytes, 16));
    ASSERT_EQ(heap.GetReservedBytes(), 2 * kPoolBytes);
    // Both pools refuse this size; a third pool serves it.
    blocks.push_back(heap.Allocate(blockBytes, 16));
    ASSERT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);
    // A refusal of a large request leaves smaller ones to the pool.
    void* small = heap.Allocate(1000, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);
    for (int i = 0; i < 3; ++i)
        blocks.push_back(heap.Allocate(blockBytes, 16));
    ASSERT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);

    // The first pool refused before; a free in it makes room that the next request finds.
    heap.Deallocate(blocks[0]);
    blocks[0] = heap.Allocate(blockBytes, 16);
    ASSERT_NE(blocks[0], nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);
    // Shrinking a block in place also makes room.
    void* shrunk = heap.Reallocate(blocks[5], 1000, 16);
    ASSERT_EQ(shrunk, blocks[5]);
    blocks[5] = shrunk;
    void* refill = heap.Allocate(blockBytes / 2, 16);
    ASSERT_NE(refill, nullptr);
    EXPECT_EQ(heap.GetReservedBytes(), 3 * kPoolBytes);

    heap.Deallocate(refill);
    heap.Deallocate(small);
    for (void* block : blocks)
        heap.Deallocate(block);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
}
// The pool's count follows a block resized in place: grown, shrunk, and freed at its last size. Before, a block grown
// in place was freed at its new size from a count that held its old one, and the count ran below zero.
TEST(DynamicHeapAllocator, APoolCountsABlockResizedInPlaceAtItsNewSize)
{
    DynamicHeapAllocator heap(kPoolBytes, 0, true, "ALLOC_TEST");
    void* keeper = heap.Allocate(64, 16);
    void* block = heap.Allocate(16, 16);
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap.GetPoolLiveBytes(keeper), 64u + 16u);
    const size_t kSizes[] = {4096, 300, 70000};
    for (size_t size : kSizes)
    {
        SCOPED_TRACE(size);
        void* resized = heap.Reallocate(block, size, 16);
        ASSERT_NE(resized, nullptr);
        block = resized;
        EXPECT_EQ(heap.GetPoolLiveBytes(keeper), 64u + size);
        EXPECT_EQ(heap.GetPoolLiveBytes(block), 64u + size);
    }
    heap.Deallocate(block);
    EXPECT_EQ(heap.GetPoolLiveBytes(keeper), 64u);
    // Many rounds of grow and free in place leave exactly the keeper's bytes.
    for (int round = 0; round < 1000; ++round)
    {
        void* grown = heap.Reallocate(heap.Allocate(16, 16), 100000, 16);
        ASSERT_NE(grown, nullptr);
        heap.Deallocate(grown);
    }
    EXPECT_EQ(heap.GetPoolLiveBytes(keeper), 64u);
    heap.Deallocate(keeper);
    EXPECT_EQ(heap.GetLiveBlockCount(), 0);
    EXPECT_EQ(heap.GetReservedBytes(), 0u);
}
}
