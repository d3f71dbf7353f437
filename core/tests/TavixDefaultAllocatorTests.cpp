// Tests of the default allocator: block header, statistics, ownership and reallocation.
#include "core/TavixDefaultAllocator.h"

#include "core/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
uint32_t WordBefore(const void* block, int offset)
{
    uint32_t word = 0;
    memcpy(&word, static_cast<const char*>(block) - offset, sizeof(word));
    return word;
}

TEST(TavixDefaultAllocator, OneByteBlockHeaderAndStatistics)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    const size_t overheadBefore = allocator.GetOverheadBytes();
    void* block = allocator.Allocate(1, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(WordBefore(block, 4), 3u);   // size 1 shifted, padding flag
    EXPECT_EQ(WordBefore(block, 8), 12u);  // padding length
    EXPECT_EQ(allocator.GetBlockSize(block), 1u);
    EXPECT_EQ(allocator.GetAllocationHeader(block), block);
    EXPECT_EQ(allocator.GetUsedBytes(), 1u);
    EXPECT_EQ(allocator.GetReservedBytes(), 20u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 1);
    EXPECT_GE(allocator.GetOverheadBytes(), overheadBefore + 19);

    void* second = allocator.Allocate(100, 64);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 64, 0u);
    EXPECT_EQ(allocator.GetUsedBytes(), 101u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), 101u);
    allocator.Deallocate(block);
    allocator.Deallocate(second);
    allocator.Deallocate(nullptr);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), 101u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

TEST(TavixDefaultAllocator, ContainsOnlyTheFirstGranuleOfLiveBlocks)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.Contains(block));
    EXPECT_TRUE(allocator.Contains(block + 15));
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(block + 48));
    int onStack = 0;
    EXPECT_FALSE(allocator.Contains(&onStack));
    allocator.Deallocate(block);
    EXPECT_FALSE(allocator.Contains(block));
}

TEST(TavixDefaultAllocator, DeallocateIfOwnedFreesOnlyItsOwnLiveBlocks)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    TavixDefaultAllocator other("ALLOC_OTHER");
    void* block = allocator.Allocate(40, 16);
    void* foreign = other.Allocate(40, 16);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(foreign, nullptr);

    EXPECT_FALSE(allocator.DeallocateIfOwned(foreign));
    EXPECT_FALSE(allocator.DeallocateIfOwned(nullptr));
    EXPECT_EQ(allocator.GetUsedBytes(), 40u);
    EXPECT_TRUE(other.Contains(foreign));

    EXPECT_TRUE(allocator.DeallocateIfOwned(block));
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_TRUE(other.DeallocateIfOwned(foreign));
    EXPECT_EQ(other.GetLiveBlockCount(), 0);
}

TEST(TavixDefaultAllocator, ReallocateKeepsTheLeadingBytes)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(4000, 32));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 4000; ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // Shrink, grow far enough that the system moves it, then change the alignment.
    const size_t sizes[] = {100, 1 << 20, 3000};
    const int alignments[] = {32, 16, 128};
    size_t kept = 4000;
    for (int step = 0; step < 3; ++step)
    {
        SCOPED_TRACE(step);
        void* old = block;
        block = static_cast<unsigned char*>(allocator.Reallocate(block, sizes[step], alignments[step]));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignments[step], 0u);
        kept = std::min(kept, sizes[step]);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(block[i], static_cast<unsigned char>(i * 7));
        EXPECT_EQ(allocator.GetBlockSize(block), sizes[step]);
        EXPECT_EQ(allocator.GetUsedBytes(), sizes[step]);
        EXPECT_EQ(allocator.GetLiveBlockCount(), 1);
        EXPECT_TRUE(allocator.Contains(block));
        if (old != block)
        {
            EXPECT_FALSE(allocator.Contains(old));
        }
    }
    allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

TEST(TavixDefaultAllocator, TooLargeForTheSizeWordFailsWithoutRecording)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    EXPECT_EQ(allocator.Allocate(size_t{1} << 31, 16), nullptr);
    EXPECT_EQ(allocator.Allocate(SIZE_MAX, 16), nullptr);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    void* block = allocator.Allocate(10, 16);
    EXPECT_EQ(allocator.Reallocate(block, size_t{1} << 31, 16), nullptr);
    EXPECT_TRUE(allocator.Contains(block));  // the failed request leaves the block alone
    allocator.Deallocate(block);
}

TEST(TavixDefaultAllocator, ManyBlocksAreEachTracked)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i)
        blocks.push_back(allocator.Allocate(static_cast<size_t>(i % 300), 16));
    for (void* block : blocks)
        ASSERT_TRUE(allocator.Contains(block));
    for (void* block : blocks)
        allocator.Deallocate(block);
    for (void* block : blocks)
        ASSERT_FALSE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
}

// Threads allocating and freeing at once, some of them freeing blocks another thread allocated: every block is
// tracked and the statistics come back to zero.
TEST(TavixDefaultAllocator, ThreadsAllocateAndFreeAtOnce)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    std::vector<std::vector<void*>> blocks(kThreads);
    std::vector<int> untracked(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kBlocks; ++i)
                blocks[t].push_back(allocator.Allocate(static_cast<size_t>(16 + (i * 7 + t) % 500), 16));
            for (void* block : blocks[t])
                untracked[t] += allocator.Contains(block) ? 0 : 1;
            // Half freed here, the other half by the next thread below.
            for (int i = 0; i < kBlocks; i += 2)
                allocator.Deallocate(blocks[t][i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 1; i < kBlocks; i += 2)
                untracked[t] += allocator.DeallocateIfOwned(blocks[(t + 1) % kThreads][i]) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(untracked[t], 0) << "thread " << t;
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_EQ(allocator.GetReservedBytes(), 0u);
    EXPECT_GT(allocator.GetPeakUsedBytes(), 0u);
}

// [SECTION] Small blocks (served from per-thread spans except under AddressSanitizer, where every block is a
// system block of its own; the observable behaviour is the same).

#if defined(TAVIX_ADDRESS_SANITIZER)
constexpr bool kSpansInUse = false;
#else
constexpr bool kSpansInUse = true;
#endif

TEST(TavixDefaultAllocator, SmallBlocksCarryTheHeaderOfAPaddedBlock)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    const size_t sizes[] = {0, 1, 15, 16, 17, 255, 256, 257, 700, 1023, 1024};
    std::vector<char*> blocks;
    size_t total = 0;
    for (size_t size : sizes)
    {
        SCOPED_TRACE(size);
        char* block = static_cast<char*>(allocator.Allocate(size, 16));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(WordBefore(block, 4), static_cast<uint32_t>(size << 1) | 1u);
        EXPECT_EQ(WordBefore(block, 8), 12u);
        EXPECT_EQ(allocator.GetBlockSize(block), size);
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_TRUE(allocator.Contains(block + 15));
        EXPECT_FALSE(allocator.Contains(block + 16));
        EXPECT_FALSE(allocator.Contains(block - 4));   // its own header
        EXPECT_FALSE(allocator.Contains(block - 16));
        memset(block, 0x5a, size);  // the whole block is usable
        blocks.push_back(block);
        total += size;
    }
    EXPECT_EQ(allocator.GetUsedBytes(), total);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), total);
    EXPECT_EQ(allocator.GetLiveBlockCount(), static_cast<int32_t>(blocks.size()));
    EXPECT_EQ(allocator.GetReservedBytes(), total + 19 * blocks.size());
    // Headers and neighbours are intact after every block was written in full.
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(allocator.GetBlockSize(blocks[i]), sizes[i]);
    for (char* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

TEST(TavixDefaultAllocator, FreedSmallBlockIsRefusedASecondTime)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    void* kept = allocator.Allocate(48, 16);
    void* block = allocator.Allocate(48, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allocator.DeallocateIfOwned(block));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_FALSE(allocator.DeallocateIfOwned(block));
    EXPECT_EQ(allocator.GetUsedBytes(), 48u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 1);
    // An address inside a live block is not a block of its own.
    EXPECT_FALSE(allocator.DeallocateIfOwned(static_cast<char*>(kept) + 16));
    EXPECT_TRUE(allocator.Contains(kept));
    allocator.Deallocate(kept);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

// Resizing within the block's size class keeps it in place; any other size moves it with its bytes.
TEST(TavixDefaultAllocator, SmallReallocateStaysInItsClassOrMoves)
{
    struct Case
    {
        size_t from, to;
        int alignment;
        bool staysInPlace;
    };
    const Case cases[] = {
        {20, 30, 16, true},     // 17 to 32 bytes share a class
        {30, 17, 16, true},
        {20, 100, 16, false},   // grows out of its class
        {100, 20, 16, false},   // shrinks into a smaller class
        {40, 40, 64, false},    // a larger alignment is a system block
        {1000, 1024, 16, true},
        {1000, 5000, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " aligned " << c.alignment);
        TavixDefaultAllocator allocator("ALLOC_TEST");
        unsigned char* block = static_cast<unsigned char*>(allocator.Allocate(c.from, 16));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < c.from; ++i)
            block[i] = static_cast<unsigned char>(i * 3);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(block, c.to, c.alignment));
        ASSERT_NE(moved, nullptr);
        if (kSpansInUse)
        {
            EXPECT_EQ(moved == block, c.staysInPlace);
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % static_cast<uintptr_t>(c.alignment), 0u);
        for (size_t i = 0; i < std::min(c.from, c.to); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i * 3)) << i;
        EXPECT_EQ(allocator.GetBlockSize(moved), c.to);
        EXPECT_EQ(allocator.GetUsedBytes(), c.to);
        EXPECT_EQ(allocator.GetLiveBlockCount(), 1);
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != block)
        {
            EXPECT_FALSE(allocator.Contains(block));
        }
        allocator.Deallocate(moved);
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    }
}

// Blocks one thread allocated and another freed go back to the allocating thread's spans: allocating the
// same blocks again needs no new span.
TEST(TavixDefaultAllocator, BlocksFreedOnAnotherThreadAreReusedByTheirOwner)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    constexpr int kBlocks = 5000;  // several spans of the 32-byte class
    int32_t spansAfterFirstRound = -1;
    int32_t spansAfterSecondRound = -1;
    int stillOwned = 0;
    std::thread owner([&] {
        std::vector<void*> blocks;
        for (int round = 0; round < 2; ++round)
        {
            blocks.clear();
            for (int i = 0; i < kBlocks; ++i)
                blocks.push_back(allocator.Allocate(24, 16));
            (round == 0 ? spansAfterFirstRound : spansAfterSecondRound) = allocator.GetSpanCount();
            std::thread freer([&] {
                for (void* block : blocks)
                    stillOwned += allocator.DeallocateIfOwned(block) ? 0 : 1;
            });
            freer.join();
            for (void* block : blocks)
                stillOwned += allocator.Contains(block) ? 1 : 0;
        }
    });
    owner.join();
    EXPECT_EQ(stillOwned, 0);
    EXPECT_EQ(spansAfterSecondRound, spansAfterFirstRound);
    if (kSpansInUse)
    {
        EXPECT_GE(spansAfterFirstRound, 2);
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

// Blocks of two size classes freed on another thread, round after round: each class finds its own blocks again
// (a mark of one class must not hide the other's) and the owner never needs a new span after the first round.
TEST(TavixDefaultAllocator, RemoteFreesOfEveryClassAreFoundEachRound)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    constexpr int kBlocks = 3000;  // several spans of each class
    std::vector<int32_t> spansAfterRound;
    int stillOwned = 0;
    std::thread owner([&] {
        std::vector<void*> blocks;
        for (int round = 0; round < 4; ++round)
        {
            blocks.clear();
            // The classes fill in turn, so that one runs out of spans while the other's are still marked.
            for (size_t size : {size_t{24}, size_t{200}})
                for (int i = 0; i < kBlocks; ++i)
                    blocks.push_back(allocator.Allocate(size, 16));
            spansAfterRound.push_back(allocator.GetSpanCount());
            // The freer gives back the second half first, then the first: the spans' remote lists start at
            // different times.
            std::thread freer([&] {
                for (size_t i = blocks.size() / 2; i < blocks.size(); ++i)
                    stillOwned += allocator.DeallocateIfOwned(blocks[i]) ? 0 : 1;
                for (size_t i = 0; i < blocks.size() / 2; ++i)
                    stillOwned += allocator.DeallocateIfOwned(blocks[i]) ? 0 : 1;
            });
            freer.join();
        }
    });
    owner.join();
    EXPECT_EQ(stillOwned, 0);
    ASSERT_EQ(spansAfterRound.size(), 4u);
    for (size_t round = 1; round < spansAfterRound.size(); ++round)
        EXPECT_EQ(spansAfterRound[round], spansAfterRound[0]) << "round " << round;
    if (kSpansInUse)
    {
        EXPECT_GE(spansAfterRound[0], 6);
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

// A thread whose blocks another thread frees keeps allocating from its own stripe: the peak is still the highest
// total in use, neither raised early nor missed.
TEST(TavixDefaultAllocator, PeakIsExactWhenAnotherThreadFreesTheBlocks)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    std::vector<size_t> peaks;
    size_t usedAfterHalf = 0;
    std::thread owner([&] {
        std::vector<void*> blocks;
        auto allocate = [&](int count) {
            for (int i = 0; i < count; ++i)
                blocks.push_back(allocator.Allocate(24, 16));
            peaks.push_back(allocator.GetPeakUsedBytes());
        };
        // Freed while the owner lives, so the frees are another thread's.
        auto freeAll = [&] {
            std::thread freer([&] {
                for (void* block : blocks)
                    allocator.Deallocate(block);
            });
            freer.join();
            blocks.clear();
        };
        allocate(100);
        freeAll();
        allocate(50);
        usedAfterHalf = allocator.GetUsedBytes();
        allocate(50);
        allocate(1);
        allocate(99);
        freeAll();
    });
    owner.join();
    EXPECT_EQ(usedAfterHalf, 1200u);
    EXPECT_EQ(peaks, (std::vector<size_t>{2400u, 2400u, 2400u, 2424u, 4800u}));
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetPeakUsedBytes(), 4800u);
}

// Spans that empty are kept for reuse up to a few per thread; the rest go back to the system.
TEST(TavixDefaultAllocator, EmptiedSpansAreGivenBack)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    std::vector<void*> blocks;
    for (int i = 0; i < 600; ++i)
        blocks.push_back(allocator.Allocate(1024, 16));  // about 60 blocks per span
    const int32_t spansAtPeak = allocator.GetSpanCount();
    if (kSpansInUse)
    {
        EXPECT_GE(spansAtPeak, 9);
    }
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_LE(allocator.GetSpanCount(), 5);  // the current span and four spares
    blocks.clear();
    for (int i = 0; i < 600; ++i)
        blocks.push_back(allocator.Allocate(1024, 16));
    EXPECT_LE(allocator.GetSpanCount(), spansAtPeak + 1);  // spans differ by a block or two in capacity
    for (void* block : blocks)
        EXPECT_TRUE(allocator.DeallocateIfOwned(block));
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

// Freed blocks above the span sizes wait in the freeing thread's heap for the next request of their class: the
// classes are eight per power of two, so a block serves any size up to its class's top and no larger.
TEST(TavixDefaultAllocator, FreedLargeBlocksServeTheNextRequestOfTheirClassOnly)
{
    struct Case
    {
        size_t first;
        size_t second;
        bool sameClass;
    };
    const Case cases[] = {
        {1025, 1152, true},      // the first class tops at 1024 + 128
        {1152, 1153, false},
        {1800, 2048, false},     // 1,793-1,920 and 1,921-2,048
        {2049, 2304, true},      // above 2^11 the eighths are 256 bytes
        {40000, 36865, true},    // 36,865-40,960, either way round
        {262144, 245761, true},  // the last class: 245,761-262,144
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.first << " then " << test.second);
        TavixDefaultAllocator allocator("ALLOC_TEST");
        char* block = static_cast<char*>(allocator.Allocate(test.first, 16));
        ASSERT_NE(block, nullptr);
        memset(block, 0x33, test.first);
        allocator.Deallocate(block);
        EXPECT_FALSE(allocator.Contains(block));
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
        EXPECT_FALSE(allocator.DeallocateIfOwned(block));  // waiting is not live: a second free is refused

        char* second = static_cast<char*>(allocator.Allocate(test.second, 16));
        ASSERT_NE(second, nullptr);
        // Where every block is a system block of its own, the system decides where the second one goes.
        if (kSpansInUse)
        {
            EXPECT_EQ(second == block, test.sameClass);
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
        EXPECT_EQ(WordBefore(second, 4), static_cast<uint32_t>(test.second << 1) | 1u);
        EXPECT_EQ(WordBefore(second, 8), 12u);
        EXPECT_EQ(allocator.GetBlockSize(second), test.second);
        if (kSpansInUse && test.second <= 65536)
        {
            // A chunk's slot: the next block of the class starts past the whole request and its own header.
            char* neighbour = static_cast<char*>(allocator.Allocate(test.second, 16));
            ASSERT_NE(neighbour, nullptr);
            const uintptr_t apart = reinterpret_cast<uintptr_t>(neighbour) > reinterpret_cast<uintptr_t>(second)
                                        ? reinterpret_cast<uintptr_t>(neighbour) - reinterpret_cast<uintptr_t>(second)
                                        : reinterpret_cast<uintptr_t>(second) - reinterpret_cast<uintptr_t>(neighbour);
            EXPECT_GE(apart, 16 + test.second);
            allocator.Deallocate(neighbour);
        }
        else
        {
            // The system block under it holds the header granule and the whole request.
            EXPECT_GE(LowLevelAllocator::GetSize(second - 16), 16 + test.second);
        }
        EXPECT_TRUE(allocator.Contains(second));
        EXPECT_EQ(allocator.GetUsedBytes(), test.second);
        EXPECT_EQ(allocator.GetReservedBytes(), test.second + 19);
        memset(second, 0x44, test.second);  // the whole request is usable
        EXPECT_TRUE(allocator.DeallocateIfOwned(second));
        EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    }
}

// Blocks aligned to more than 16, larger than the last class or resized are each one system block of their
// request: freed, they are gone, and nothing later is handed the old address as a waiting block.
TEST(TavixDefaultAllocator, LargeBlocksOutsideTheClassesAreNotKept)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    char* aligned = static_cast<char*>(allocator.Allocate(5000, 64));
    char* huge = static_cast<char*>(allocator.Allocate(262145, 16));
    char* resized = static_cast<char*>(allocator.Allocate(3000, 16));
    ASSERT_NE(aligned, nullptr);
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    resized = static_cast<char*>(allocator.Reallocate(resized, 3010, 16));
    ASSERT_NE(resized, nullptr);
    memset(aligned, 1, 5000);
    memset(huge, 2, 262145);
    memset(resized, 3, 3010);
    EXPECT_EQ(allocator.GetUsedBytes(), 5000u + 262145u + 3010u);
    for (char* block : {aligned, huge, resized})
    {
        EXPECT_TRUE(allocator.DeallocateIfOwned(block));
        EXPECT_FALSE(allocator.Contains(block));
        EXPECT_FALSE(allocator.DeallocateIfOwned(block));
    }
    // A block of the same class as the resized one is not its raw block, which fits only 3,010 bytes.
    char* again = static_cast<char*>(allocator.Allocate(3072, 16));
    ASSERT_NE(again, nullptr);
    memset(again, 4, 3072);
    EXPECT_EQ(allocator.GetBlockSize(again), 3072u);
    allocator.Deallocate(again);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

// Deallocate given a large block that is no longer live does nothing: a waiting block stays on its list once,
// and a block already given back to the system is not given back again.
TEST(TavixDefaultAllocator, DeallocatingAFreedLargeBlockAgainChangesNothing)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    void* waiting = allocator.Allocate(5000, 16);
    void* exact = allocator.Allocate(300000, 16);
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(exact, nullptr);
    for (void* block : {waiting, exact})
    {
        allocator.Deallocate(block);
        allocator.Deallocate(block);
        EXPECT_FALSE(allocator.Contains(block));
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    void* first = allocator.Allocate(5000, 16);
    void* second = allocator.Allocate(5000, 16);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    if (kSpansInUse)
    {
        EXPECT_EQ(first, waiting);
    }
    EXPECT_EQ(allocator.GetUsedBytes(), 10000u);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 2);
    allocator.Deallocate(first);
    allocator.Deallocate(second);
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
}

// A heap keeps 4 MB of freed large blocks at most: of twenty 256 KB blocks freed, the first sixteen wait and are
// handed out again last freed first; the other four went back to the system. A block freed on another thread
// waits in that thread's heap, not in its allocating thread's.
TEST(TavixDefaultAllocator, FreedLargeBlocksWaitInTheFreeingThreadsHeapUpToItsLimit)
{
    if (!kSpansInUse)
        GTEST_SKIP() << "every block is a system block of its own in this build";
    TavixDefaultAllocator allocator("ALLOC_TEST");
    constexpr size_t kBlockBytes = 262144;
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back(allocator.Allocate(kBlockBytes, 16));
    for (void* block : blocks)
        allocator.Deallocate(block);
    std::vector<void*> again;
    for (int i = 0; i < 16; ++i)
        again.push_back(allocator.Allocate(kBlockBytes - 1000, 16));
    const std::vector<void*> expected(blocks.rend() - 16, blocks.rend());
    EXPECT_EQ(again, expected);
    EXPECT_EQ(allocator.GetUsedBytes(), 16 * (kBlockBytes - 1000));

    void* fromOtherThread = nullptr;
    void* otherThreadsNext = nullptr;
    std::thread other([&] {
        allocator.Deallocate(again.back());
        otherThreadsNext = allocator.Allocate(kBlockBytes, 16);
        fromOtherThread = allocator.Allocate(200000, 16);
        allocator.Deallocate(fromOtherThread);
    });
    other.join();
    EXPECT_EQ(otherThreadsNext, again.back());
    void* mine = allocator.Allocate(200000, 16);
    EXPECT_NE(mine, fromOtherThread);
    again.back() = otherThreadsNext;
    again.push_back(mine);
    for (void* block : again)
        EXPECT_TRUE(allocator.DeallocateIfOwned(block));
    EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    EXPECT_EQ(allocator.GetUsedBytes(), 0u);
}

// Blocks of 1 to 64 KB are slots of 1 MB chunks: the block's first granule is the block for Contains, only its
// start frees it (an offset off a granule is refused too), and blocks another thread freed come back to their
// owner. The counts fill exactly two chunks of each class, whatever a chunk's header offset: the owner's next
// requests must find the remote frees in its full chunk too (the classes above sit in the second word of marks).
TEST(TavixDefaultAllocator, ChunkedBlocksAreKnownByTheirStartAndComeBackFromOtherThreads)
{
    const struct
    {
        size_t size;
        int perChunk;  // (1 MB - header and colour) / (class bytes + 16)
    } cases[] = {{2000, 507}, {4000, 254}, {25000, 39}, {65536, 15}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        TavixDefaultAllocator allocator("ALLOC_TEST");
        TavixDefaultAllocator other("ALLOC_OTHER");
        std::vector<void*> first;
        std::vector<void*> second;
        int refused = 0;
        std::thread owner([&] {
            for (int i = 0; i < 2 * c.perChunk; ++i)
            {
                char* block = static_cast<char*>(allocator.Allocate(c.size, 16));
                ASSERT_NE(block, nullptr);
                // No zero word inside a block, so that an interior address passed as one looks live.
                memset(block, 0x5a, c.size);
                first.push_back(block);
            }
            char* probe = static_cast<char*>(first[c.perChunk + 3]);
            for (char* inFirstGranule : {probe, probe + 8, probe + 15})
                EXPECT_TRUE(allocator.Contains(inFirstGranule)) << inFirstGranule - probe;
            for (char* wrong : {probe - 16, probe - 8, probe + 16, probe + c.size / 2})
                EXPECT_FALSE(allocator.Contains(wrong)) << wrong - probe;
            for (char* wrong : {probe - 16, probe - 8, probe + 8, probe + 16, probe + c.size / 2})
                EXPECT_FALSE(allocator.DeallocateIfOwned(wrong)) << wrong - probe;
            EXPECT_FALSE(other.DeallocateIfOwned(probe));
            EXPECT_EQ(allocator.GetBlockSize(probe), c.size);
            EXPECT_EQ(allocator.GetUsedBytes(), 2 * c.perChunk * c.size);

            std::thread freer([&] {
                for (void* block : first)
                    refused += allocator.DeallocateIfOwned(block) ? 0 : 1;
                refused += allocator.DeallocateIfOwned(first[0]) ? 1 : 0;  // freed already
            });
            freer.join();
            EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
            for (int i = 0; i < 2 * c.perChunk; ++i)
                second.push_back(allocator.Allocate(c.size, 16));
            for (void* block : second)
                allocator.Deallocate(block);
        });
        owner.join();
        EXPECT_EQ(refused, 0);
        if (kSpansInUse)
        {
            std::sort(first.begin(), first.end());
            std::sort(second.begin(), second.end());
            EXPECT_EQ(second, first);
        }
        EXPECT_EQ(allocator.GetUsedBytes(), 0u);
        EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    }
}

// A system block starts on a granule whatever alignment below 16 was asked, so an address inside its first
// granule is never taken for it: freeing one is refused and leaves the block live.
TEST(TavixDefaultAllocator, SystemBlocksStartOnAGranuleAndRefuseAnAddressInsideIt)
{
    TavixDefaultAllocator allocator("ALLOC_TEST");
    for (int alignment : {1, 4, 8, 16})
    {
        SCOPED_TRACE(alignment);
        char* block = static_cast<char*>(allocator.Allocate(300000, alignment));
        ASSERT_NE(block, nullptr);
        memset(block, 0x5a, 300000);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        for (int offset : {4, 8, 12})
            EXPECT_FALSE(allocator.DeallocateIfOwned(block + offset)) << offset;
        EXPECT_TRUE(allocator.Contains(block));
        EXPECT_EQ(allocator.GetUsedBytes(), 300000u);
        EXPECT_TRUE(allocator.DeallocateIfOwned(block));
        EXPECT_EQ(allocator.GetLiveBlockCount(), 0);
    }
}
}
