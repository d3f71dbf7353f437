// DynamicHeapAllocator: a heap on large system pools carved with TLSF; oversized requests get their own blocks.
#include "core/DynamicHeapAllocator.h"

#include "core/AllocationHeader.h"
#include "core/Log.h"
#include "core/LowLevelAllocator.h"
#include "core/ThreadID.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Holds the mutex only when asked to.
class DynamicHeapLock
{
public:
    // With take false the guard holds no mutex, and both Unlock and the destructor do nothing.
    DynamicHeapLock(Mutex& mutex, bool take) : m_Mutex(take ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~DynamicHeapLock() { Unlock(); }
    void Unlock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
        // Forgetting the mutex makes a second Unlock harmless, so the destructor can follow an
        // early release.
        m_Mutex = nullptr;
    }
    // A copy would unlock the same mutex a second time.
    DynamicHeapLock(const DynamicHeapLock&) = delete;
    DynamicHeapLock& operator=(const DynamicHeapLock&) = delete;

private:
    Mutex* m_Mutex;
};

struct DynamicHeapHistogram
{
    int32_t* counts;
    int bucketCount;
    int wantUsed;
};

// Called once per pool block during a walk; user points to the DynamicHeapHistogram being filled.
// Empty blocks are skipped because __builtin_clzll has no defined result for zero.
void DynamicHeapCountBlock(void* /*pointer*/, size_t size, int used, void* user)
{
    DynamicHeapHistogram* histogram = static_cast<DynamicHeapHistogram*>(user);
    if ((used != 0) != (histogram->wantUsed != 0) || size == 0)
        return;
    // The bucket is the base-2 logarithm rounded down, so 64 to 127 bytes fall in bucket 6. Larger
    // sizes gather in the last bucket: with 8 buckets, a 1000-byte block moves from 9 to 7.
    // bucketCount must be at least 1.
    int bucket = 63 - __builtin_clzll(size);
    bucket = std::min(bucket, histogram->bucketCount - 1);
    ++histogram->counts[bucket];
}

void DynamicHeapIgnoreBlock(void* /*pointer*/, size_t /*size*/, int /*used*/, void* /*user*/)
{
}
}

DynamicHeapAllocator::DynamicHeapAllocator(size_t poolSizeBytes, size_t smallThresholdBytes, bool threadSafe,
                                           const char* name)
    : BaseAllocator(name), m_SmallThresholdBytes(smallThresholdBytes), m_ThreadSafe(threadSafe),
      m_PoolSizeBytes(poolSizeBytes)
{
    InitList(m_SmallPools);
    InitList(m_LargePools);
}

DynamicHeapAllocator::~DynamicHeapAllocator()
{
    MutexLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        while (!IsEmpty(*list))
        {
            PoolRecord* record = list->head.next;
            // Unlinking is what advances the loop, since the next pass reads head.next again. The
            // record itself stays readable until it is freed last.
            Unlink(record);
            m_PoolIndex.Remove(record->memory);
            TlsfDestroy(record->tlsf);
            LowLevelAllocator::Free(record->memory);
            LowLevelAllocator::Free(record);
        }
    }
}

// The list is circular around a sentinel head, so linking and unlinking need no null checks. The
// head points at its own address, so a list must not be copied or moved once initialised.
void DynamicHeapAllocator::InitList(PoolList& list)
{
    list.head = PoolRecord{};
    list.head.prev = &list.head;
    list.head.next = &list.head;
}

void DynamicHeapAllocator::Unlink(PoolRecord* record)
{
    record->prev->next = record->next;
    record->next->prev = record->prev;
    record->prev = record->next = record;
}

void DynamicHeapAllocator::LinkFront(PoolList& list, PoolRecord* record)
{
    record->prev = &list.head;
    record->next = list.head.next;
    // The old first record is reached through head.next, so this must come before head.next is
    // overwritten. In an empty list it sets the head's own prev.
    list.head.next->prev = record;
    list.head.next = record;
}

// Adds the header and alignment room to the request, then rounds up to one of 32 even steps per
// power of two. The result picks the pool list and is what the pool is asked for.
size_t DynamicHeapAllocator::RoundedRequestSize(size_t size, int alignment)
{
    size_t rounded = AllocationHeader::RawSizeFor(size, alignment);
    if (rounded > 32)
    {
        // For 1000 bytes the highest bit is 9, so the step is 16 and the result 1008. From 33 to
        // 63 the step is 1 and nothing changes.
        const size_t step = size_t{1} << ((63 - __builtin_clzll(rounded)) - 5);
        rounded = (rounded + step - 1) & ~(step - 1);
    }
    return rounded;
}

void* DynamicHeapAllocator::TryPool(PoolRecord* record, size_t roundedSize)
{
    // A pool that refused a size will refuse anything as large until a block in it is freed or
    // resized, so the search is skipped. Every path that frees space must reset this mark to
    // SIZE_MAX.
    if (roundedSize >= record->smallestRefusedBytes)
        return nullptr;
    void* raw = TlsfMalloc(record->tlsf, roundedSize);
    if (raw == nullptr)
        record->smallestRefusedBytes = roundedSize;
    return raw;
}

// Tries the front pool, then the older ones, then creates one. A null return tells AllocateLocked
// to give the request its own system block.
DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::TryPools(PoolList& list, size_t roundedSize, size_t size,
                                                                 void*& outRaw)
{
    // In an empty list head.next is the sentinel, which has no TLSF pool to ask.
    if (!IsEmpty(list))
    {
        outRaw = TryPool(list.head.next, roundedSize);
        if (outRaw != nullptr)
            return list.head.next;
    }
    // Requests of a quarter pool or more try only the front pool. With 1 MiB pools, 256 KiB and up
    // go no further.
    if (size >= m_PoolSizeBytes / 4)
        return nullptr;
    // The older pools, last first; the one that serves moves to the front.
    for (PoolRecord* record = list.head.prev; record != &list.head && record != list.head.next; record = record->prev)
    {
        outRaw = TryPool(record, roundedSize);
        if (outRaw != nullptr)
        {
            // A thread-safe heap already holds this mutex here, so it has to be recursive. It is
            // taken even in other heaps because Contains may look from another thread.
            MutexLock lock(m_Mutex);
            Unlink(record);
            LinkFront(list, record);
            return record;
        }
    }
    // A new pool, smaller when the system cannot give a whole one.
    size_t amount = m_PoolSizeBytes;
    void* memory = nullptr;
    // Halving stops once the pool would be no more than twice the request. With 1 MiB pools and a
    // 200 KiB request, 1 MiB and 512 KiB are tried, but not 256 KiB.
    while (amount > size * 2 && (memory = LowLevelAllocator::Malloc(amount)) == nullptr)
        amount /= 2;
    if (memory == nullptr)
        return nullptr;
    PoolRecord* record = static_cast<PoolRecord*>(LowLevelAllocator::Malloc(sizeof(PoolRecord)));
    TlsfPool tlsf = record != nullptr ? TlsfCreate(memory, amount) : nullptr;
    if (tlsf == nullptr)
    {
        LowLevelAllocator::Free(record);
        LowLevelAllocator::Free(memory);
        return nullptr;
    }
    *record = PoolRecord{nullptr, nullptr, tlsf, memory, static_cast<uint32_t>(amount), 0, 0, SIZE_MAX};
    {
        MutexLock lock(m_Mutex);
        // Without an index entry FindPool could not lead a block back to its pool, so a failed
        // insert undoes the whole pool.
        if (!m_PoolIndex.Insert(memory, amount, record))
        {
            TlsfDestroy(tlsf);
            LowLevelAllocator::Free(record);
            LowLevelAllocator::Free(memory);
            return nullptr;
        }
        LinkFront(list, record);
    }
    m_ReservedBytes += amount;
    // If even the new pool refuses the request, it stays linked for later ones and the caller
    // falls back to a system block.
    outRaw = TlsfMalloc(tlsf, roundedSize);
    return outRaw != nullptr ? record : nullptr;
}

// The caller holds the lock when the heap is thread-safe. Failure is passed out through
// outLargeFailed so that Allocate can print its message after the lock is released.
void* DynamicHeapAllocator::AllocateLocked(size_t size, int alignment, bool& outLargeFailed)
{
    const size_t roundedSize = RoundedRequestSize(size, alignment);
    PoolList& list = roundedSize < m_SmallThresholdBytes ? m_SmallPools : m_LargePools;
    void* raw = nullptr;
    PoolRecord* pool = TryPools(list, roundedSize, size, raw);
    LargeAllocation* large = nullptr;
    if (pool == nullptr)
    {
        raw = LowLevelAllocator::Malloc(roundedSize);
        large = raw != nullptr ? static_cast<LargeAllocation*>(LowLevelAllocator::Malloc(sizeof(LargeAllocation)))
                               : nullptr;
        bool indexed = false;
        if (large != nullptr)
        {
            *large = LargeAllocation{raw, nullptr, size};
            MutexLock lock(m_Mutex);
            // Indexed by the raw address, over the full rounded length, so a pointer further
            // inside the allocation can be looked up too.
            indexed = m_LargeIndex.Insert(raw, roundedSize, large);
        }
        if (!indexed)
        {
            LowLevelAllocator::Free(large);
            LowLevelAllocator::Free(raw);
            outLargeFailed = true;
            return nullptr;
        }
        // Counts the requested size, not the rounded one; DeallocateLocked takes off the same
        // figure from the record.
        m_ReservedBytes += size;
    }
    else
    {
        ++pool->liveBlockCount;
        pool->liveBytes += size;
    }
    void* block = AllocationHeader::Place(raw, size, alignment);
    AddLiveBlock(size, AllocationHeader::kOverheadBytes);
    // The aligned address is known only after Place; Contains compares against it.
    if (large != nullptr)
        large->block = block;
    return block;
}

void* DynamicHeapAllocator::Allocate(size_t size, int alignment)
{
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    bool largeFailed = false;
    void* block = nullptr;
    {
        DynamicHeapLock lock(m_Mutex, m_ThreadSafe);
        block = AllocateLocked(size, alignment, largeFailed);
    }
    if (largeFailed)
        ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation");
    return block;
}

DynamicHeapAllocator::PoolRecord* DynamicHeapAllocator::FindPool(const void* raw) const
{
    return static_cast<PoolRecord*>(m_PoolIndex.Find(raw));
}

DynamicHeapAllocator::LargeAllocation* DynamicHeapAllocator::FindLarge(const void* pointer) const
{
    return static_cast<LargeAllocation*>(m_LargeIndex.Find(pointer));
}

// The pool leaves the list and index before its memory goes, so no lookup can return a released
// pool. The record is freed last because its fields are needed until then.
void DynamicHeapAllocator::ReleasePool(PoolRecord* record)
{
    {
        MutexLock lock(m_Mutex);
        Unlink(record);
        m_PoolIndex.Remove(record->memory);
    }
    TlsfDestroy(record->tlsf);
    LowLevelAllocator::Free(record->memory);
    m_ReservedBytes -= record->sizeBytes;
    LowLevelAllocator::Free(record);
}

DynamicHeapAllocator::DeallocateResult DynamicHeapAllocator::DeallocateLocked(void* block)
{
    // Size and raw address come from the header stored with the block, so both are read before the
    // memory is given back.
    const size_t size = AllocationHeader::GetSize(block);
    RemoveLiveBlock(size, AllocationHeader::kOverheadBytes);
    void* raw = AllocationHeader::GetRaw(block);
    if (PoolRecord* pool = FindPool(raw))
    {
        --pool->liveBlockCount;
        pool->liveBytes -= size;
        TlsfFree(pool->tlsf, raw);
        // The freed space may now satisfy a size that was refused earlier.
        pool->smallestRefusedBytes = SIZE_MAX;
        // Releasing deletes the record, so pool must not be touched after this.
        if (pool->liveBlockCount == 0)
            ReleasePool(pool);
        return DeallocateResult::kFreed;
    }
    LargeAllocation* large = FindLarge(raw);
    // The index can match an address inside an allocation, but only its exact start may be freed.
    if (large == nullptr || large->raw != raw)
        return DeallocateResult::kNotFound;
    LowLevelAllocator::Free(raw);
    m_ReservedBytes -= large->sizeBytes;
    {
        MutexLock lock(m_Mutex);
        m_LargeIndex.Remove(raw);
    }
    LowLevelAllocator::Free(large);
    return DeallocateResult::kFreed;
}

void DynamicHeapAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    DeallocateResult result;
    {
        DynamicHeapLock lock(m_Mutex, m_ThreadSafe);
        result = DeallocateLocked(block);
    }
    // Reported outside the lock: the report allocates.
    if (result == DeallocateResult::kNotFound)
        ErrorString("Could not find reallocpointer in LargeAllocationlist");
}

// Resizes within the block's pool where it can; system blocks and pool refusals go through
// MoveToNewBlock. A size above kMaxSize returns null and leaves the old block as it was.
void* DynamicHeapAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    const size_t oldSize = AllocationHeader::GetSize(block);
    {
        DynamicHeapLock lock(m_Mutex, m_ThreadSafe);
        RemoveLiveBlock(oldSize, AllocationHeader::kOverheadBytes);
        // Read before TlsfRealloc, which may move the memory and leave block dangling.
        const uint32_t oldPadding = AllocationHeader::GetPadding(block);
        void* raw = AllocationHeader::GetRaw(block);
        if (PoolRecord* pool = FindPool(raw))
        {
            // Growing in place may merge with free neighbours, shrinking frees a tail: either way the pool's
            // refusals no longer hold.
            pool->smallestRefusedBytes = SIZE_MAX;
            void* newRaw = TlsfRealloc(pool->tlsf, raw, AllocationHeader::RawSizeFor(size, alignment));
            if (newRaw != nullptr)
            {
                const uint32_t newPadding = AllocationHeader::PaddingFor(newRaw, alignment);
                // The raw copy keeps the contents at their old offset. If the new address needs
                // other padding, say 12 in place of 4, they move from offset 8 to 16. The ranges
                // can overlap, hence memmove, and Place must wait until they have moved.
                if (newPadding != oldPadding)
                {
                    char* rawBytes = static_cast<char*>(newRaw);
                    memmove(rawBytes + 4 + newPadding, rawBytes + 4 + oldPadding, std::min(oldSize, size));
                }
                void* newBlock = AllocationHeader::Place(newRaw, size, alignment);
                AddLiveBlock(size, AllocationHeader::kOverheadBytes);
                // The block stays in its pool at its new size, which its free takes off again.
                pool->liveBytes = pool->liveBytes - oldSize + size;
                return newBlock;
            }
        }
        // The old block is still live, so the count removed above is restored before the move.
        AddLiveBlock(oldSize, AllocationHeader::kOverheadBytes);
    }
    return MoveToNewBlock(block, oldSize, size, alignment);
}

// Any address within a pool's range counts, even in free space, while a system block matches only
// at its user address. Threads other than the main one lock even when the heap is not thread-safe.
bool DynamicHeapAllocator::Contains(const void* pointer)
{
    DynamicHeapLock lock(m_Mutex, m_ThreadSafe || !IsMainThread());
    if (FindPool(pointer) != nullptr)
        return true;
    const LargeAllocation* large = FindLarge(pointer);
    return large != nullptr && large->block == pointer;
}

// Visits pool blocks only, not the separate system blocks. It takes no lock, so callers hold it,
// and the walker must not free blocks here: emptying a pool would delete the record the loop is
// standing on.
void DynamicHeapAllocator::ForEachBlock(TlsfWalker walker, void* user)
{
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolRecord* record = list->head.next; record != &list->head; record = record->next)
            TlsfWalkPool(record->tlsf, walker, user);
    }
}

bool DynamicHeapAllocator::CheckIntegrity()
{
    DynamicHeapLock lock(m_Mutex, true);
    for (PoolList* list : {&m_SmallPools, &m_LargePools})
    {
        for (PoolRecord* record = list->head.next; record != &list->head; record = record->next)
            TlsfCheck(record->tlsf);
    }
    ForEachBlock(&DynamicHeapIgnoreBlock, nullptr);
    return true;
}

void DynamicHeapAllocator::GetFreeBlockHistogram(int32_t* counts, int bucketCount)
{
    // The lock is taken whatever the heap's thread-safety setting, as the walk needs lists that
    // stay still.
    DynamicHeapLock lock(m_Mutex, true);
    std::fill(counts, counts + bucketCount, 0);
    DynamicHeapHistogram histogram{counts, bucketCount, 0};
    ForEachBlock(&DynamicHeapCountBlock, &histogram);
}

void DynamicHeapAllocator::GetUsedBlockHistogram(int32_t* counts, int bucketCount)
{
    DynamicHeapLock lock(m_Mutex, true);
    DynamicHeapHistogram histogram{counts, bucketCount, 1};
    ForEachBlock(&DynamicHeapCountBlock, &histogram);
}

// Gives the sum of requested sizes in the pool holding this block, without headers or rounding, or
// 0 for a block outside the pools. The block's header must be valid, as the raw address is taken
// from it.
size_t DynamicHeapAllocator::GetPoolLiveBytes(const void* block) const
{
    DynamicHeapLock lock(m_Mutex, true);
    const PoolRecord* pool = FindPool(AllocationHeader::GetRaw(const_cast<void*>(block)));
    return pool != nullptr ? pool->liveBytes : 0;
}

// Reads only the block's own header, so it needs no lock and gives the requested size.
size_t DynamicHeapAllocator::GetBlockSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}
