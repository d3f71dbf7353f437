// Tests of the chained allocator (block placement, alignment, reserve and reset) and of offset pointers.
#include "animation/kinemar/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animation/kinemar/OffsetPtr.h"
#include "core/MemoryLabels.h"
#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"

using kinemar::OffsetPtr;
using kinemar::memory::ChainedAllocator;

namespace
{
// Follows the next links from the first block, so an allocator that has not opened a block yet, or
// was reset, counts 0.
size_t BlockCount(const ChainedAllocator& allocator)
{
    size_t count = 0;
    for (const ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        ++count;
    return count;
}

// Integers allow the remainder checks for alignment and the distances between a block's header,
// its data and the memory handed out.
uintptr_t Address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}
} // namespace

TEST(ChainedAllocator, PlacesRequestsByTheRoomLeftInTheLastBlock)
{
    // Requests of one case run in order on the same allocator, so each expectation depends on
    // where the earlier requests left the cursor.
    struct Request
    {
        size_t size;
        size_t alignment;
        bool expectNewBlock;
        size_t expectOffsetInBlock;  // from the block's data start
    };
    struct Case
    {
        const char* name;
        size_t blockSize;
        std::vector<Request> requests;
        size_t expectLastCapacity;
    };
    // A request stays in the last block only if size + alignment - 1 fits in the spare bytes,
    // whatever padding is really needed. In the first case 24 bytes leave 40 spare and 24 + 15 =
    // 39 fits, so the second request lands at 32 and ends at 56.
    const Case cases[] = {
        // 24 bytes then rounding to 16: the third request needs 24 + 15 of the 16 left, so it moves on.
        {"alignment 16 across block boundaries", 64, {{24, 16, true, 0}, {24, 16, false, 32}, {24, 16, true, 0},
                                                       {8, 16, false, 32}}, 64},
        // The cursor sits at 16 (already aligned): 40 bytes would end at 56 of 64, but 48 spare bytes are fewer
        // than 40 + 15.
        {"just fits after rounding, headroom short", 64, {{16, 16, true, 0}, {40, 16, true, 0}}, 64},
        // 48 spare bytes hold 33 + 15 exactly: the request stays.
        {"headroom exactly enough", 64, {{16, 16, true, 0}, {33, 16, false, 16}}, 64},
        // Rounding moves the cursor from 1 to 4.
        {"rounding inside a block", 64, {{1, 1, true, 0}, {4, 4, false, 4}}, 64},
        {"5000 bytes on 4096-byte blocks", 4096, {{16, 16, true, 0}, {5000, 16, true, 0}}, 5000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChainedAllocator allocator(c.blockSize);
        for (size_t r = 0; r < c.requests.size(); ++r)
        {
            SCOPED_TRACE(r);
            const Request& request = c.requests[r];
            // Before the first request there is no block and this is null, so the first request of
            // every case counts as opening a new one.
            const ChainedAllocator::Block* before = allocator.GetLastBlock();
            void* memory = allocator.Allocate(request.size, request.alignment);
            ASSERT_NE(memory, nullptr);
            const ChainedAllocator::Block* last = allocator.GetLastBlock();
            EXPECT_EQ(last != before, request.expectNewBlock);
            EXPECT_EQ(Address(memory) % request.alignment, 0u);
            EXPECT_EQ(Address(memory) - Address(last->dataStart), request.expectOffsetInBlock);
            // The cursor stops right behind the returned bytes. Padding is added when the next
            // request is placed and not at the end of this one.
            EXPECT_EQ(Address(allocator.GetCursor()), Address(memory) + request.size);
        }
        EXPECT_EQ(allocator.GetLastBlock()->capacity, c.expectLastCapacity);
    }
}

TEST(ChainedAllocator, BlockDataStartsAtTheFirst16ByteBoundaryAfterTheHeader)
{
    ChainedAllocator allocator(100);
    ASSERT_NE(allocator.Allocate(1, 1), nullptr);
    const ChainedAllocator::Block* block = allocator.GetFirstBlock();
    EXPECT_EQ(Address(block) % 16, 0u);
    // The header takes up the first 32 bytes of the block. As the block itself is 16-byte aligned,
    // the data start is too, so a fresh block needs no padding for alignments up to 16.
    EXPECT_EQ(Address(block->dataStart) - Address(block), 32u);
    EXPECT_EQ(block->capacity, 100u);
    // The whole capacity is usable: 100 bytes at alignment 1 fit the fresh block.
    ChainedAllocator exact(100);
    void* whole = exact.Allocate(100, 1);
    ASSERT_NE(whole, nullptr);
    // Writing all 100 bytes touches the block's last usable byte, so a block smaller than its
    // stated capacity could show up under a memory checker.
    memset(whole, 0xAB, 100);
    EXPECT_EQ(BlockCount(exact), 1u);
}

TEST(ChainedAllocator, ReserveOpensABlockOfTheAskedSize)
{
    ChainedAllocator allocator(4096);
    allocator.Reserve(0);
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);

    // The very first reserve opens a block of exactly 100 bytes, although the allocator's block
    // size is 4096. This lets a caller who knows the total size avoid the larger default.
    allocator.Reserve(100);
    ASSERT_NE(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 100u);
    EXPECT_EQ(allocator.GetCursor(), allocator.GetFirstBlock()->dataStart);
    void* first = allocator.Allocate(8, 4);
    EXPECT_EQ(first, allocator.GetFirstBlock()->dataStart);

    // A later reserve leaves the first block's 92 free bytes behind.
    allocator.Reserve(50);
    EXPECT_EQ(BlockCount(allocator), 2u);
    // Once a block exists, a reserve opens the larger of the asked size and the block size: 50
    // gives 4096, while 5000 below gives 5000.
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 4096u);
    EXPECT_EQ(allocator.Allocate(8, 4), allocator.GetLastBlock()->dataStart);

    allocator.Reserve(5000);
    EXPECT_EQ(BlockCount(allocator), 3u);
    EXPECT_EQ(allocator.GetLastBlock()->capacity, 5000u);
    allocator.Reserve(0);
    EXPECT_EQ(BlockCount(allocator), 3u);
}

TEST(ChainedAllocator, DeallocateKeepsMemoryAndResetFreesEveryBlock)
{
    BaseAllocator* labelAllocator = GetAllocatorRegistry().GetAllocatorForLabel(kMemAnimation);
    ASSERT_NE(labelAllocator, nullptr);
    // The label's byte count is taken before anything is allocated, so the check after the reset
    // can show that every block went back to this allocator.
    const size_t usedBefore = labelAllocator->GetUsedBytes();
    ChainedAllocator allocator(256);
    auto* bytes = static_cast<uint8_t*>(allocator.Allocate(200, 8));
    ASSERT_NE(bytes, nullptr);
    memset(bytes, 0x5A, 200);
    // The first 200 bytes leave 56 of the 256, too few for this request, so a second block opens.
    // The 1000-byte request exceeds the block size and gets a block of its own, which makes three.
    ASSERT_NE(allocator.Allocate(200, 8), nullptr);
    ASSERT_NE(allocator.Allocate(1000, 8), nullptr);
    EXPECT_EQ(BlockCount(allocator), 3u);
    // This is a lower bound and not an exact sum, as the underlying allocator may count
    // bookkeeping of its own on top of capacities and headers.
    EXPECT_GE(labelAllocator->GetUsedBytes() - usedBefore, 256u + 256u + 1000u + 3 * ChainedAllocator::kBlockOverhead);

    allocator.Deallocate(bytes);
    // Single requests cannot be given back: the bytes keep their contents and the blocks stay
    // until a reset. Code may rely on this when it drops one array and goes on using its
    // neighbours.
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[199], 0x5A);
    EXPECT_EQ(BlockCount(allocator), 3u);

    allocator.Reset();
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_EQ(allocator.GetLastBlock(), nullptr);
    EXPECT_EQ(allocator.GetCursor(), nullptr);
    EXPECT_EQ(labelAllocator->GetUsedBytes(), usedBefore);
    // Usable again after a reset.
    EXPECT_NE(allocator.Allocate(16, 16), nullptr);
    // A reset forgets the blocks but not the block size given at construction.
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 256u);
}

TEST(OffsetPtr, KeepsItsTargetWhenTheBlobMovesAndWhenCopied)
{
    struct Blob
    {
        OffsetPtr<int32_t> pointer;
        int32_t values[3] = {7, -8, 9};
    };
    std::vector<uint8_t> first(sizeof(Blob)), second(sizeof(Blob));
    auto* blob = new (first.data()) Blob();
    EXPECT_TRUE(blob->pointer.IsNull());
    EXPECT_EQ(blob->pointer.Get(), nullptr);
    blob->pointer.Set(&blob->values[1]);
    // The offset is measured from the pointer member's own address. That member sits at the start
    // of the blob, so here it equals the offset of values plus 4 bytes for one element.
    EXPECT_EQ(blob->pointer.GetOffset(), static_cast<int64_t>(offsetof(Blob, values) + 4));
    EXPECT_EQ(*blob->pointer, -8);

    memcpy(second.data(), first.data(), sizeof(Blob));
    // Wiping the old copy ensures that a pointer still leading to the first buffer could not find
    // the right numbers there by luck.
    memset(first.data(), 0, first.size());
    auto* moved = reinterpret_cast<Blob*>(second.data());
    EXPECT_EQ(moved->pointer.Get(), &moved->values[1]);
    EXPECT_EQ(moved->pointer[1], 9);

    // The copy lies at another address, so taking over the raw offset would make it point
    // elsewhere. Copying has to work out a new offset to the same target.
    OffsetPtr<int32_t> copy(moved->pointer);
    EXPECT_EQ(copy.Get(), &moved->values[1]);
    copy.Set(nullptr);
    // Offset 0 is reserved for null, so an offset pointer cannot refer to its own address.
    EXPECT_EQ(copy.GetOffset(), 0);
}
