// DynamicHeapAllocator: a heap on large system pools carved with TLSF; oversized requests get their own blocks.
#pragma once

#include "core/AddressRangeIndex.h"
#include "core/BaseAllocator.h"
#include "core/Mutex.h"
#include "core/TLSF.h"

class DynamicHeapAllocator : public BaseAllocator
{
public:
    // Requests whose rounded size is below smallThresholdBytes use the small-pool list; 0 sends all to the
    // large-pool list. threadSafe holds the mutex through every operation.
    DynamicHeapAllocator(size_t poolSizeBytes, size_t smallThresholdBytes, bool threadSafe, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    bool CheckIntegrity() override;
    void GetFreeBlockHistogram(int32_t* counts, int bucketCount) override;
    void GetUsedBlockHistogram(int32_t* counts, int bucketCount) override;
    size_t GetBlockSize(const void* block) const override;
    const void* GetAllocationHeader(const void* block) const override { return block; }
    // The bytes requested by the live blocks of the pool holding the block; 0 for a block of no pool.
    size_t GetPoolLiveBytes(const void* block) const;

    // The request size the pools are asked for: size + alignment - 1 + 4, above 32 rounded up to a
    // thirty-second of its highest power of two.
    static size_t RoundedRequestSize(size_t size, int alignment);

private:
    struct PoolRecord
    {
        PoolRecord* prev;
        PoolRecord* next;
        TlsfPool tlsf;
        void* memory;
        uint32_t sizeBytes;
        int32_t liveBlockCount;
        // Requested sizes of the live blocks, blocks resized in place at their new size.
        size_t liveBytes;
        // The smallest rounded request the pool refused since its last free: a larger one cannot fit either,
        // so the search skips the pool without touching it. SIZE_MAX when nothing was refused.
        size_t smallestRefusedBytes;
    };
    // Circular list; the head is a record without a pool.
    struct PoolList
    {
        PoolRecord head;
    };
    struct LargeAllocation
    {
        void* raw;
        void* block;
        size_t sizeBytes;
    };
    enum class DeallocateResult
    {
        kFreed,
        kNotFound,
    };

    static void InitList(PoolList& list);
    static bool IsEmpty(const PoolList& list) { return list.head.next == &list.head; }
    static void Unlink(PoolRecord* record);
    static void LinkFront(PoolList& list, PoolRecord* record);

    void* AllocateLocked(size_t size, int alignment, bool& outLargeFailed);
    DeallocateResult DeallocateLocked(void* block);
    PoolRecord* FindPool(const void* raw) const;
    LargeAllocation* FindLarge(const void* pointer) const;
    // TlsfMalloc in the pool unless it already refused a request of this size or less.
    static void* TryPool(PoolRecord* record, size_t roundedSize);
    PoolRecord* TryPools(PoolList& list, size_t roundedSize, size_t size, void*& outRaw);
    void ReleasePool(PoolRecord* record);
    void ForEachBlock(TlsfWalker walker, void* user);

    size_t m_SmallThresholdBytes;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_ThreadSafe;
    size_t m_PoolSizeBytes;
    AddressRangeIndex m_PoolIndex;  // pool memory of both lists to its PoolRecord
    AddressRangeIndex m_LargeIndex; // raw block of each large allocation to its LargeAllocation
};
