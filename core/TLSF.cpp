// TLSF: two-level segregated-fit pools; constant-time allocate and free inside one block of memory.
#include "core/TLSF.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Sizes are multiples of 8. Below 256 bytes the classes are linear (class 0, one list per 8 bytes); above,
// first-level index = highest set bit - 7 and each first-level class splits into 32 second-level lists.
constexpr int kTlsfAlignLog2 = 3;
constexpr size_t kTlsfAlign = size_t{1} << kTlsfAlignLog2;
constexpr int kTlsfSecondLevelLog2 = 5;
constexpr int kTlsfSecondLevelCount = 1 << kTlsfSecondLevelLog2;
constexpr int kTlsfFirstLevelShift = kTlsfSecondLevelLog2 + kTlsfAlignLog2;
constexpr int kTlsfFirstLevelMax = 32;
// 32 - 8 + 1 = 25 first-level classes: class 0 for sizes below 256, and one for each highest bit
// from 8 to 31.
constexpr int kTlsfFirstLevelCount = kTlsfFirstLevelMax - kTlsfFirstLevelShift + 1;
constexpr size_t kTlsfSmallBlockBytes = size_t{1} << kTlsfFirstLevelShift;
constexpr size_t kTlsfMaxBlockBytes = size_t{1} << kTlsfFirstLevelMax;

// Sizes are multiples of 8, which leaves the low bits of the size word free for these two flags.
constexpr size_t kTlsfBlockFreeBit = 1;
constexpr size_t kTlsfPrevFreeBit = 2;

// A block as laid out in the pool:
//   prevPhysical  last 8 bytes of the previous block; valid only while that block is free
//   size          byte count of the data area | free bit | previous-free bit
//   data          a used block's user bytes; a free block keeps its list links here
struct TlsfBlock
{
    TlsfBlock* prevPhysical;
    size_t size;
    TlsfBlock* nextFree;
    TlsfBlock* prevFree;
};
// A used block costs only its size word, as its prevPhysical lies in the data of the block before
// it.
constexpr size_t kTlsfBlockOverhead = sizeof(size_t);
constexpr size_t kTlsfDataOffset = offsetof(TlsfBlock, size) + sizeof(size_t);
// The smallest data area, 24 bytes, must hold both list links and, in its last 8 bytes, the next
// block's prevPhysical.
static_assert(sizeof(TlsfBlock) - sizeof(TlsfBlock*) == kTlsfMinBlockBytes);

struct TlsfControl
{
    TlsfBlock nullBlock; // terminates every free list
    uint32_t firstLevelBitmap;
    uint32_t secondLevelBitmaps[kTlsfFirstLevelCount];
    TlsfBlock* blocks[kTlsfFirstLevelCount][kTlsfSecondLevelCount];
};
// The two extra words are the size words of the first block and of the sentinel at the pool's end.
static_assert(sizeof(TlsfControl) + 2 * kTlsfBlockOverhead == kTlsfPoolOverheadBytes);

int TlsfHighestBit(size_t value)
{
    return 63 - __builtin_clzll(value);
}

int TlsfLowestBit(uint32_t value)
{
    return __builtin_ctz(value);
}

size_t TlsfSizeOf(const TlsfBlock* block)
{
    return block->size & ~(kTlsfBlockFreeBit | kTlsfPrevFreeBit);
}

void TlsfSetSize(TlsfBlock* block, size_t size)
{
    block->size = size | (block->size & (kTlsfBlockFreeBit | kTlsfPrevFreeBit));
}

bool TlsfIsLast(const TlsfBlock* block)
{
    return TlsfSizeOf(block) == 0;
}

bool TlsfIsFree(const TlsfBlock* block)
{
    return (block->size & kTlsfBlockFreeBit) != 0;
}

void TlsfSetFreeBit(TlsfBlock* block, bool isFree)
{
    block->size = isFree ? (block->size | kTlsfBlockFreeBit) : (block->size & ~kTlsfBlockFreeBit);
}

bool TlsfIsPrevFree(const TlsfBlock* block)
{
    return (block->size & kTlsfPrevFreeBit) != 0;
}

void TlsfSetPrevFreeBit(TlsfBlock* block, bool isFree)
{
    block->size = isFree ? (block->size | kTlsfPrevFreeBit) : (block->size & ~kTlsfPrevFreeBit);
}

TlsfBlock* TlsfBlockFromPointer(const void* pointer)
{
    return reinterpret_cast<TlsfBlock*>(const_cast<char*>(static_cast<const char*>(pointer)) - kTlsfDataOffset);
}

void* TlsfPointerFromBlock(const TlsfBlock* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kTlsfDataOffset;
}

TlsfBlock* TlsfOffsetToBlock(const void* pointer, ptrdiff_t offset)
{
    return reinterpret_cast<TlsfBlock*>(const_cast<char*>(static_cast<const char*>(pointer)) + offset);
}

TlsfBlock* TlsfNextPhysical(const TlsfBlock* block)
{
    // Steps back 8 bytes from the end of the data, because the next block's prevPhysical overlaps
    // it. A block at 1000 with size 64 has its data at 1016, and the next block starts at 1016 +
    // 64 - 8 = 1072. Not to be called on the sentinel, which has no next block.
    return TlsfOffsetToBlock(TlsfPointerFromBlock(block), static_cast<ptrdiff_t>(TlsfSizeOf(block) - kTlsfBlockOverhead));
}

// Writes into the last 8 bytes of the block's data, so it may run only when those bytes hold no
// user data.
TlsfBlock* TlsfLinkNext(TlsfBlock* block)
{
    TlsfBlock* next = TlsfNextPhysical(block);
    next->prevPhysical = block;
    return next;
}

// The next block records the state as well, so that freeing it later can find this one through
// prevPhysical.
void TlsfMarkFree(TlsfBlock* block)
{
    TlsfBlock* next = TlsfLinkNext(block);
    TlsfSetPrevFreeBit(next, true);
    TlsfSetFreeBit(block, true);
}

void TlsfMarkUsed(TlsfBlock* block)
{
    TlsfSetPrevFreeBit(TlsfNextPhysical(block), false);
    TlsfSetFreeBit(block, false);
}

// Returns 0 for a request that cannot be served, which TlsfLocateFree turns into null. Otherwise 1
// gives 24, the minimum, and 25 gives 32.
size_t TlsfAdjustRequest(size_t size)
{
    if (size == 0 || size >= kTlsfMaxBlockBytes)
        return 0;
    const size_t aligned = (size + kTlsfAlign - 1) & ~(kTlsfAlign - 1);
    return std::max(aligned, kTlsfMinBlockBytes);
}

void TlsfMappingInsert(size_t size, int* outFirst, int* outSecond)
{
    if (size < kTlsfSmallBlockBytes)
    {
        *outFirst = 0;
        *outSecond = static_cast<int>(size) / static_cast<int>(kTlsfAlign);
        return;
    }
    // The shift keeps the top six bits and the XOR removes the leading one. Size 1000 has highest
    // bit 9: 1000 >> 4 = 62 and 62 ^ 32 = 30, so it lands in class 2, list 30, which covers 992 to
    // 1007.
    const int highest = TlsfHighestBit(size);
    *outSecond = static_cast<int>(size >> (highest - kTlsfSecondLevelLog2)) ^ kTlsfSecondLevelCount;
    *outFirst = highest - (kTlsfFirstLevelShift - 1);
}

// Rounds up to the next class start so that any block of the found list fits the request.
void TlsfMappingSearch(size_t size, int* outFirst, int* outSecond)
{
    // For 1000, list 30 of class 2 might offer a block of only 992 bytes. Adding 15 gives 1015,
    // which maps to list 31, where sizes start at 1008. Below 256 the added amount does not change
    // the list of a multiple of 8.
    if (size >= kTlsfSecondLevelCount)
        size += (size_t{1} << (TlsfHighestBit(size) - kTlsfSecondLevelLog2)) - 1;
    TlsfMappingInsert(size, outFirst, outSecond);
}

TlsfBlock* TlsfSearchSuitable(TlsfControl* control, int* inOutFirst, int* inOutSecond)
{
    int first = *inOutFirst;
    // Masks off the lists of smaller sizes in this class. If none is left, the search goes to the
    // lowest higher class that has a free block, and the lowest set bit there picks its smallest
    // sizes.
    uint32_t secondMap = control->secondLevelBitmaps[first] & (~0u << *inOutSecond);
    if (secondMap == 0)
    {
        const uint32_t firstMap = first + 1 < 32 ? control->firstLevelBitmap & (~0u << (first + 1)) : 0;
        if (firstMap == 0)
            return nullptr;
        first = TlsfLowestBit(firstMap);
        // This map is not 0, because TlsfRemoveFree clears the first-level bit when the last list
        // of a class empties.
        secondMap = control->secondLevelBitmaps[first];
    }
    const int second = TlsfLowestBit(secondMap);
    *inOutFirst = first;
    *inOutSecond = second;
    return control->blocks[first][second];
}

void TlsfRemoveFree(TlsfControl* control, TlsfBlock* block, int first, int second)
{
    TlsfBlock* prev = block->prevFree;
    TlsfBlock* next = block->nextFree;
    // nullBlock stands in at both ends of a list, so these writes need no null test. The values
    // left in its links do not matter, since lists end by its address.
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[first][second] == block)
    {
        control->blocks[first][second] = next;
        // The list is now empty; a bit left set would lead the search to nullBlock.
        if (next == &control->nullBlock)
        {
            control->secondLevelBitmaps[first] &= ~(1u << second);
            if (control->secondLevelBitmaps[first] == 0)
                control->firstLevelBitmap &= ~(1u << first);
        }
    }
}

void TlsfInsertFree(TlsfControl* control, TlsfBlock* block, int first, int second)
{
    TlsfBlock* current = control->blocks[first][second];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[first][second] = block;
    control->firstLevelBitmap |= 1u << first;
    control->secondLevelBitmaps[first] |= 1u << second;
}

void TlsfRemove(TlsfControl* control, TlsfBlock* block)
{
    int first = 0;
    int second = 0;
    // The list is derived from the current size, so a block must be removed before its size
    // changes.
    TlsfMappingInsert(TlsfSizeOf(block), &first, &second);
    TlsfRemoveFree(control, block, first, second);
}

void TlsfInsert(TlsfControl* control, TlsfBlock* block)
{
    int first = 0;
    int second = 0;
    TlsfMappingInsert(TlsfSizeOf(block), &first, &second);
    TlsfInsertFree(control, block, first, second);
}

bool TlsfCanSplit(const TlsfBlock* block, size_t size)
{
    // The rest needs 8 bytes of overhead and at least 24 of data. A block of 128 can be cut to 96,
    // leaving 24, but not to 104.
    return TlsfSizeOf(block) >= sizeof(TlsfBlock) + size;
}

TlsfBlock* TlsfSplit(TlsfBlock* block, size_t size)
{
    TlsfBlock* remaining = TlsfOffsetToBlock(TlsfPointerFromBlock(block), static_cast<ptrdiff_t>(size - kTlsfBlockOverhead));
    const size_t remainingSize = TlsfSizeOf(block) - (size + kTlsfBlockOverhead);
    // This word may hold old user data, so it is zeroed before TlsfSetSize, which would keep its
    // flag bits.
    remaining->size = 0;
    TlsfSetSize(remaining, remainingSize);
    TlsfSetSize(block, size);
    TlsfMarkFree(remaining);
    return remaining;
}

TlsfBlock* TlsfAbsorb(TlsfBlock* prev, TlsfBlock* block)
{
    // The size word of the absorbed block turns into data: 96 + 24 + 8 = 128.
    TlsfSetSize(prev, TlsfSizeOf(prev) + TlsfSizeOf(block) + kTlsfBlockOverhead);
    TlsfLinkNext(prev);
    return prev;
}

TlsfBlock* TlsfMergePrev(TlsfControl* control, TlsfBlock* block)
{
    if (!TlsfIsPrevFree(block))
        return block;
    // prevPhysical may be read only while the previous-free bit is set; otherwise those bytes
    // belong to the previous block's user.
    TlsfBlock* prev = block->prevPhysical;
    TlsfRemove(control, prev);
    return TlsfAbsorb(prev, block);
}

TlsfBlock* TlsfMergeNext(TlsfControl* control, TlsfBlock* block)
{
    TlsfBlock* next = TlsfNextPhysical(block);
    if (!TlsfIsFree(next))
        return block;
    TlsfRemove(control, next);
    return TlsfAbsorb(block, next);
}

// Gives the tail of a free block back before it is handed out.
void TlsfTrimFree(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (!TlsfCanSplit(block, size))
        return;
    TlsfBlock* remaining = TlsfSplit(block, size);
    // The front block is still marked free here, so the rest needs a valid link back to it.
    // TlsfPrepareUsed then clears the bit through TlsfMarkUsed.
    TlsfLinkNext(block);
    TlsfSetPrevFreeBit(remaining, true);
    TlsfInsert(control, remaining);
}

// Gives the tail of a used block back, merged with a free neighbour after it.
void TlsfTrimUsed(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (!TlsfCanSplit(block, size))
        return;
    TlsfBlock* remaining = TlsfSplit(block, size);
    // The front part stays in use and its last 8 bytes may hold user data, so no back link is
    // written there and the bit stays clear.
    TlsfSetPrevFreeBit(remaining, false);
    remaining = TlsfMergeNext(control, remaining);
    TlsfInsert(control, remaining);
}

TlsfBlock* TlsfLocateFree(TlsfControl* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int first = 0;
    int second = 0;
    TlsfMappingSearch(size, &first, &second);
    // Rounding up a request just below 4 GiB can give class 25, one past the last.
    if (first >= kTlsfFirstLevelCount)
        return nullptr;
    TlsfBlock* block = TlsfSearchSuitable(control, &first, &second);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;
    TlsfRemoveFree(control, block, first, second);
    return block;
}

void* TlsfPrepareUsed(TlsfControl* control, TlsfBlock* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    TlsfTrimFree(control, block, size);
    TlsfMarkUsed(block);
    return TlsfPointerFromBlock(block);
}

TlsfControl* TlsfControlOf(TlsfPool pool)
{
    return reinterpret_cast<TlsfControl*>(pool);
}

// The first block's size word is the last word of the control structure's space.
TlsfBlock* TlsfFirstBlock(TlsfPool pool)
{
    // Starting 8 bytes early lays the block's prevPhysical over the last list head and puts its
    // size word directly after the control structure. The overlap does no harm, because the first
    // block's previous-free bit stays clear and its prevPhysical is neither read nor written.
    return TlsfOffsetToBlock(reinterpret_cast<char*>(pool) + sizeof(TlsfControl), -static_cast<ptrdiff_t>(kTlsfBlockOverhead));
}

void TlsfPrintBlock(void* pointer, size_t size, int used, void* /*user*/)
{
    printf("\t%p %s size: %x (%p)\n", pointer, used ? "used" : "free", static_cast<unsigned int>(size),
           static_cast<void*>(TlsfBlockFromPointer(pointer)));
}
}

TlsfPool TlsfCreate(void* memory, size_t bytes)
{
    const size_t usable = bytes & ~(kTlsfAlign - 1);
    if (usable < kTlsfMinPoolBytes || usable - kTlsfPoolOverheadBytes >= kTlsfMaxBlockBytes)
    {
        printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(kTlsfMinPoolBytes));
        return nullptr;
    }
    TlsfControl* control = static_cast<TlsfControl*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->nullBlock.prevPhysical = nullptr;
    control->nullBlock.size = 0;
    control->firstLevelBitmap = 0;
    for (int first = 0; first < kTlsfFirstLevelCount; ++first)
    {
        control->secondLevelBitmaps[first] = 0;
        for (int second = 0; second < kTlsfSecondLevelCount; ++second)
            control->blocks[first][second] = &control->nullBlock;
    }

    TlsfPool pool = reinterpret_cast<TlsfPool>(memory);
    TlsfBlock* block = TlsfFirstBlock(pool);
    // All remaining space starts as one free block: 65536 bytes less 6536 for the control
    // structure and 16 for two size words leave 58984.
    block->size = usable - kTlsfPoolOverheadBytes;
    TlsfSetFreeBit(block, true);
    TlsfSetPrevFreeBit(block, false);
    TlsfInsert(control, block);

    // The sentinel's size of 0 ends the physical chain, and its clear free bit keeps TlsfMergeNext
    // from going beyond the pool.
    TlsfBlock* sentinel = TlsfLinkNext(block);
    sentinel->size = 0;
    TlsfSetFreeBit(sentinel, false);
    TlsfSetPrevFreeBit(sentinel, true);
    return pool;
}

// Nothing to release: the bookkeeping lives inside the memory given to TlsfCreate, which is not
// freed here.
void TlsfDestroy(TlsfPool /*pool*/)
{
}

void* TlsfMalloc(TlsfPool pool, size_t size)
{
    TlsfControl* control = TlsfControlOf(pool);
    const size_t adjusted = TlsfAdjustRequest(size);
    return TlsfPrepareUsed(control, TlsfLocateFree(control, adjusted), adjusted);
}

void TlsfFree(TlsfPool pool, void* pointer)
{
    if (pointer == nullptr)
        return;
    TlsfControl* control = TlsfControlOf(pool);
    TlsfBlock* block = TlsfBlockFromPointer(pointer);
    // Marking first sets the previous-free bit of the block behind, so the merges only have to
    // update its prevPhysical. After both merges no two free blocks are neighbours, a rule that
    // TlsfCheck tests.
    TlsfMarkFree(block);
    block = TlsfMergePrev(control, block);
    block = TlsfMergeNext(control, block);
    TlsfInsert(control, block);
}

void* TlsfRealloc(TlsfPool pool, void* pointer, size_t size)
{
    if (pointer != nullptr && size == 0)
    {
        TlsfFree(pool, pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return TlsfMalloc(pool, size);
    // Outside the pool's range; the caller never asks for it, and the block stays as it is.
    if (size >= kTlsfMaxBlockBytes)
        return nullptr;

    TlsfControl* control = TlsfControlOf(pool);
    TlsfBlock* block = TlsfBlockFromPointer(pointer);
    TlsfBlock* next = TlsfNextPhysical(block);
    const size_t currentSize = TlsfSizeOf(block);
    const size_t combinedSize = currentSize + TlsfSizeOf(next) + kTlsfBlockOverhead;
    const size_t adjusted = TlsfAdjustRequest(size);

    // Moves only when the free block behind cannot cover the growth. With 64 bytes used and 96
    // free behind, the combined size is 64 + 96 + 8 = 168, so a request for 160 still grows in
    // place. If the move finds no room, the old block stays valid.
    if (adjusted > currentSize && (!TlsfIsFree(next) || adjusted > combinedSize))
    {
        void* moved = TlsfMalloc(pool, size);
        if (moved != nullptr)
        {
            memcpy(moved, pointer, std::min(currentSize, size));
            TlsfFree(pool, pointer);
        }
        return moved;
    }
    if (adjusted > currentSize)
    {
        TlsfMergeNext(control, block);
        // The block after the merged one still records a free predecessor, and this clears that
        // bit.
        TlsfMarkUsed(block);
    }
    // Serves shrinking as well as growth: cutting 168 to 104 gives a block of 56 back to the
    // lists.
    TlsfTrimUsed(control, block, adjusted);
    return pointer;
}

// Returns 0 when the pool is consistent, otherwise minus the number of failed tests.
int TlsfCheck(TlsfPool pool)
{
    TlsfControl* control = TlsfControlOf(pool);
    int status = 0;
    auto insist = [&status](bool condition) {
        if (!condition)
            --status;
    };
    for (int first = 0; first < kTlsfFirstLevelCount; ++first)
    {
        for (int second = 0; second < kTlsfSecondLevelCount; ++second)
        {
            const bool firstBit = (control->firstLevelBitmap & (1u << first)) != 0;
            const uint32_t secondList = control->secondLevelBitmaps[first];
            const bool secondBit = (secondList & (1u << second)) != 0;
            TlsfBlock* block = control->blocks[first][second];
            if (!firstBit)
                insist(!secondBit);
            if (!secondBit)
            {
                insist(block == &control->nullBlock);
                continue;
            }
            insist(secondList != 0);
            insist(block != &control->nullBlock);
            while (block != &control->nullBlock)
            {
                insist(TlsfIsFree(block));
                insist(!TlsfIsPrevFree(block));
                insist(!TlsfIsFree(TlsfNextPhysical(block)));
                insist(TlsfIsPrevFree(TlsfNextPhysical(block)));
                insist(TlsfSizeOf(block) >= kTlsfMinBlockBytes);
                int blockFirst = 0;
                int blockSecond = 0;
                TlsfMappingInsert(TlsfSizeOf(block), &blockFirst, &blockSecond);
                insist(blockFirst == first && blockSecond == second);
                block = block->nextFree;
            }
        }
    }
    // The physical chain: each block's previous-free bit matches its neighbour.
    bool previousFree = false;
    TlsfBlock* block = TlsfFirstBlock(pool);
    while (true)
    {
        // Comes before the end test, so that the sentinel's bit is compared with the last real
        // block too.
        insist(TlsfIsPrevFree(block) == previousFree);
        if (TlsfIsLast(block))
            break;
        previousFree = TlsfIsFree(block);
        block = TlsfNextPhysical(block);
    }
    return status;
}

void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user)
{
    if (walker == nullptr)
        walker = &TlsfPrintBlock;
    TlsfBlock* block = TlsfFirstBlock(pool);
    while (block != nullptr && !TlsfIsLast(block))
    {
        // The next block is worked out after this call, so a walker must not free or resize the
        // block it is given.
        walker(TlsfPointerFromBlock(block), TlsfSizeOf(block), !TlsfIsFree(block), user);
        block = TlsfNextPhysical(block);
    }
}

// Gives the rounded size, which can exceed the request. The pointer must not be null, as the word
// before it is read.
size_t TlsfBlockSize(const void* pointer)
{
    return TlsfSizeOf(TlsfBlockFromPointer(pointer));
}
