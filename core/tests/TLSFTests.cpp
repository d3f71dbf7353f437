// Tests of the TLSF pool: creation limits, block arithmetic, splitting, coalescing and reallocation.
#include "core/TLSF.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
struct WalkedBlock
{
    size_t size;
    bool used;
};

// Lists the pool's blocks in address order, which lets the tests find a block by its index. The
// lambda captures nothing so that it can convert to a plain function pointer. The vector travels
// through the user argument instead.
std::vector<WalkedBlock> WalkBlocks(TlsfPool pool)
{
    std::vector<WalkedBlock> blocks;
    TlsfWalkPool(
        pool,
        [](void*, size_t size, int used, void* user) {
            static_cast<std::vector<WalkedBlock>*>(user)->push_back({size, used != 0});
        },
        &blocks);
    return blocks;
}

// 8-byte aligned memory for one pool.
struct PoolMemory
{
    // Rounds up to whole 8-byte words: 6583 bytes take 823 words, 6584 bytes. The pool lives
    // inside this vector, so the object must outlive every use of the pool.
    explicit PoolMemory(size_t bytes) : words((bytes + 7) / 8) {}
    void* data() { return words.data(); }
    std::vector<uint64_t> words;
};

TEST(TLSF, PoolBelowTheMinimumIsRefusedWithItsMessage)
{
    PoolMemory memory(6576);
    testing::internal::CaptureStdout();
    // One byte below the minimum: null is returned and the reason goes to standard output, which
    // is why it is captured.
    EXPECT_EQ(TlsfCreate(memory.data(), 6575), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "tlsf_create: Pool size must be at least 6576 bytes.\n");

    TlsfPool pool = TlsfCreate(memory.data(), 6576);
    ASSERT_NE(pool, nullptr);
    const std::vector<WalkedBlock> blocks = WalkBlocks(pool);
    ASSERT_EQ(blocks.size(), 1u);
    // 6576 - 6552 bytes of bookkeeping leaves 24, the smallest block size.
    EXPECT_EQ(blocks[0].size, 24u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(TlsfCheck(pool), 0);
}

TEST(TLSF, FreeBlockSizeOfNewPools)
{
    const struct
    {
        size_t poolBytes;
        // The pool size is rounded down to a multiple of 8 before the 6552 bytes are taken off:
        // 6583 counts as 6576 and leaves 24, while 6584 leaves 32.
        size_t freeBytes;
    } kCases[] = {{6576, 24}, {6583, 24}, {6584, 32}, {1048576, 1048576 - 6552}, {100000, 93448}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.poolBytes);
        PoolMemory memory(c.poolBytes);
        TlsfPool pool = TlsfCreate(memory.data(), c.poolBytes);
        ASSERT_NE(pool, nullptr);
        const std::vector<WalkedBlock> blocks = WalkBlocks(pool);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].size, c.freeBytes);
    }
}

TEST(TLSF, RequestSizesAndLimits)
{
    PoolMemory memory(65536);
    TlsfPool pool = TlsfCreate(memory.data(), 65536);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(TlsfMalloc(pool, 0), nullptr);
    // 2^32 bytes is refused as a request. The 60000 below fails because the one free block holds
    // 65536 - 6552 = 58984.
    EXPECT_EQ(TlsfMalloc(pool, size_t{1} << 32), nullptr);
    EXPECT_EQ(TlsfMalloc(pool, 60000), nullptr);  // no block that large

    const struct
    {
        size_t request;
        // Requests are rounded up to a multiple of 8 and to at least 24, so 1 gives 24, 25 gives
        // 32 and 100 gives 104.
        size_t blockSize;
    } kCases[] = {{1, 24}, {24, 24}, {25, 32}, {100, 104}, {1000, 1000}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.request);
        void* block = TlsfMalloc(pool, c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(TlsfBlockSize(block), c.blockSize);
        TlsfFree(pool, block);
    }
    // Freeing null is allowed and changes nothing.
    TlsfFree(pool, nullptr);
    EXPECT_EQ(TlsfCheck(pool), 0);
}

TEST(TLSF, FreeingCoalescesBackToTheCreatedBlock)
{
    PoolMemory memory(65536);
    TlsfPool pool = TlsfCreate(memory.data(), 65536);
    ASSERT_NE(pool, nullptr);
    const size_t createdSize = WalkBlocks(pool)[0].size;

    void* only = TlsfMalloc(pool, 100);
    ASSERT_EQ(WalkBlocks(pool).size(), 2u);  // the block and the split-off rest
    TlsfFree(pool, only);
    std::vector<WalkedBlock> blocks = WalkBlocks(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, createdSize);
    EXPECT_EQ(TlsfCheck(pool), 0);

    // Free the middle first, then its neighbours: each free merges with whatever is free beside it.
    void* a = TlsfMalloc(pool, 200);
    void* b = TlsfMalloc(pool, 200);
    void* c = TlsfMalloc(pool, 200);
    TlsfFree(pool, b);
    blocks = WalkBlocks(pool);
    // a, the freed b, c and the rest of the pool. b has used blocks on both sides, so it cannot
    // merge yet.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_FALSE(blocks[1].used);
    EXPECT_EQ(TlsfCheck(pool), 0);
    TlsfFree(pool, a);
    EXPECT_EQ(WalkBlocks(pool).size(), 3u);
    // Merging a and b also gains the 8-byte size word that stood between them, giving 408.
    EXPECT_EQ(WalkBlocks(pool)[0].size, 200 + 8 + 200u);
    // c now has free space on both sides, so this one free must join all three into the created
    // block.
    TlsfFree(pool, c);
    blocks = WalkBlocks(pool);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, createdSize);
    EXPECT_EQ(TlsfCheck(pool), 0);
}

TEST(TLSF, SplitsOnlyWhenThirtyTwoBytesAreLeft)
{
    // Leaves exactly one free block of 64 bytes.
    PoolMemory memory(6552 + 64);
    TlsfPool pool = TlsfCreate(memory.data(), 6552 + 64);
    ASSERT_NE(pool, nullptr);
    void* block = TlsfMalloc(pool, 40);  // 64 - 40 = 24 left: not split
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(TlsfBlockSize(block), 64u);
    TlsfFree(pool, block);
    // A remainder needs 8 bytes for its size word and 24 for the smallest block. 64 - 32 = 32 just
    // suffices and leaves the 24-byte block checked below.
    block = TlsfMalloc(pool, 32);  // 32 left: split
    EXPECT_EQ(TlsfBlockSize(block), 32u);
    const std::vector<WalkedBlock> blocks = WalkBlocks(pool);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].size, 24u);
    EXPECT_EQ(TlsfCheck(pool), 0);
}

TEST(TLSF, ReallocateGrowsInPlaceMovesOrFailsKeepingTheBlock)
{
    PoolMemory memory(16384);
    TlsfPool pool = TlsfCreate(memory.data(), 16384);
    ASSERT_NE(pool, nullptr);
    // Reallocating null behaves like a plain allocation.
    char* block = static_cast<char*>(TlsfRealloc(pool, nullptr, 64));
    ASSERT_NE(block, nullptr);
    memcpy(block, "abcdefgh", 8);
    // The rest of the pool follows it and is free: it grows in place.
    char* grown = static_cast<char*>(TlsfRealloc(pool, block, 1000));
    EXPECT_EQ(grown, block);
    EXPECT_EQ(TlsfBlockSize(grown), 1000u);

    // A used block behind it forces a move, which copies the bytes.
    void* blocker = TlsfMalloc(pool, 64);
    char* moved = static_cast<char*>(TlsfRealloc(pool, grown, 2000));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, grown);
    EXPECT_EQ(memcmp(moved, "abcdefgh", 8), 0);
    EXPECT_EQ(TlsfCheck(pool), 0);

    // Nothing that large: null, and the block is untouched.
    EXPECT_EQ(TlsfRealloc(pool, moved, 20000), nullptr);
    EXPECT_EQ(memcmp(moved, "abcdefgh", 8), 0);
    // Over the request limit, so it fails as well. moved must still be allocated after both
    // failures, because the shrink below works on it.
    EXPECT_EQ(TlsfRealloc(pool, moved, size_t{1} << 32), nullptr);

    // Shrinking splits the tail off when 32 bytes or more come free.
    char* shrunk = static_cast<char*>(TlsfRealloc(pool, moved, 100));
    EXPECT_EQ(shrunk, moved);
    EXPECT_EQ(TlsfBlockSize(shrunk), 104u);
    // This null means success, not failure: shrunk is gone and must not be used again.
    EXPECT_EQ(TlsfRealloc(pool, shrunk, 0), nullptr);  // size 0 frees
    TlsfFree(pool, blocker);
    // A single block shows that the space left behind by the move was released and merged too.
    EXPECT_EQ(WalkBlocks(pool).size(), 1u);
    EXPECT_EQ(TlsfCheck(pool), 0);
}

TEST(TLSF, CheckCountsBrokenFlags)
{
    PoolMemory memory(16384);
    TlsfPool pool = TlsfCreate(memory.data(), 16384);
    void* a = TlsfMalloc(pool, 64);
    void* b = TlsfMalloc(pool, 64);
    TlsfFree(pool, a);
    // The pool must be consistent first, so that the negative result at the end can come only from
    // the altered bit.
    ASSERT_EQ(TlsfCheck(pool), 0);
    // Clear the previous-free bit in b's size word although a is free.
    size_t sizeWord = 0;
    // The size word sits in the 8 bytes just before the block. b directly follows a, so its bit of
    // value 2 records whether a is free. The pool is inconsistent after this edit and is not used
    // for allocation again.
    char* sizeAt = static_cast<char*>(b) - 8;
    memcpy(&sizeWord, sizeAt, 8);
    sizeWord &= ~size_t{2};
    memcpy(sizeAt, &sizeWord, 8);
    EXPECT_LT(TlsfCheck(pool), 0);
}

TEST(TLSF, DefaultWalkerPrintsEachBlock)
{
    PoolMemory memory(6576);
    TlsfPool pool = TlsfCreate(memory.data(), 6576);
    testing::internal::CaptureStdout();
    // A null callback selects the built-in printer.
    TlsfWalkPool(pool, nullptr, nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    char expected[128];
    char* data = static_cast<char*>(memory.data()) + 6544;  // after the control structure and a size word
    // The size is printed in hex, so 18 is the 24-byte block of a minimum pool. The pointer in
    // brackets is the block's header, 16 bytes before its data.
    snprintf(expected, sizeof(expected), "\t%p free size: 18 (%p)\n", static_cast<void*>(data),
             static_cast<void*>(data - 16));
    EXPECT_EQ(printed, expected);
}

TEST(TLSF, RandomWorkloadStaysConsistent)
{
    PoolMemory memory(1 << 20);
    TlsfPool pool = TlsfCreate(memory.data(), 1 << 20);
    ASSERT_NE(pool, nullptr);
    // The fixed seed lets a failure be repeated in the same build.
    std::mt19937 random(1234);
    // Each live block is filled with one byte value over its requested size. If the pool ever
    // handed out overlapping memory, another block's fill would show up in the check before a free
    // or resize.
    struct Live
    {
        unsigned char* block;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step)
    {
        // 0 allocates, 1 frees and 2 reallocates. With nothing live, the step allocates whatever
        // the number.
        const int action = static_cast<int>(random() % 3);
        if (action == 0 || live.empty())
        {
            // About one request in eight may reach 20000 bytes and the others stay within 300,
            // which mixes large and small holes. Adding 1 avoids size 0, which returns null.
            const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
            unsigned char* block = static_cast<unsigned char*>(TlsfMalloc(pool, size));
            if (block == nullptr)
                continue;
            const unsigned char fill = static_cast<unsigned char>(random());
            memset(block, fill, size);
            live.push_back({block, size, fill});
        }
        else
        {
            const size_t index = random() % live.size();
            Live& entry = live[index];
            for (size_t i = 0; i < entry.size; ++i)
                ASSERT_EQ(entry.block[i], entry.fill);
            if (action == 1)
            {
                TlsfFree(pool, entry.block);
                // Removes the entry by moving the last one into its place. entry must not be used
                // afterwards, since it refers to that slot.
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                // Never 0, because a reallocation to 0 would free the block while its entry stays
                // in the list.
                const size_t size = 1 + random() % 5000;
                unsigned char* block = static_cast<unsigned char*>(TlsfRealloc(pool, entry.block, size));
                // A failed reallocation leaves the old block valid, so the entry is kept as it is.
                if (block == nullptr)
                    continue;
                // Refills the whole new size so that the next check can cover the grown part too.
                memset(block, entry.fill, size);
                entry.block = block;
                entry.size = size;
            }
        }
        if (step % 1000 == 0)
        {
            ASSERT_EQ(TlsfCheck(pool), 0);
        }
    }
    for (const Live& entry : live)
        TlsfFree(pool, entry.block);
    EXPECT_EQ(TlsfCheck(pool), 0);
    // With everything freed, in whatever order the blocks lie, the pool must have merged back into
    // one block.
    EXPECT_EQ(WalkBlocks(pool).size(), 1u);
}
}
