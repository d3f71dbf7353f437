// TavixDefaultAllocator: the general allocator behind most labels; one system block per request, tracked in a bitmap.
#pragma once

#include "core/AllocationBitmap.h"
#include "core/BaseAllocator.h"

#include <atomic>

// Takes no lock: blocks are recorded in the lock-free allocation bitmap and the statistics are atomic counters
// kept per thread (summed when read), so threads allocating at once do not share a cache line.
// The peak is exact while one thread allocates; under concurrent use it is taken whenever a thread's own
// usage reaches a new high.
class TavixDefaultAllocator : public BaseAllocator
{
public:
    explicit TavixDefaultAllocator(const char* name);

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // True only for an address in the first 16-byte granule of a live block.
    bool Contains(const void* pointer) override;
    bool DeallocateIfOwned(void* block) override;
    size_t GetBlockSize(const void* block) const override;
    const void* GetAllocationHeader(const void* block) const override { return block; }

    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override;
    int32_t GetLiveBlockCount() const override;

private:
    // Stripe 0 is shared (changed by atomic read-modify-write); every other stripe belongs to one thread at a
    // time, which changes it by plain atomic loads and stores.
    static constexpr int kStatisticsStripes = 64;
    struct alignas(64) StatisticsStripe
    {
        std::atomic<int64_t> usedBytes{0};
        std::atomic<int64_t> liveBlocks{0};
        std::atomic<int64_t> highestUsedBytes{0}; // of this stripe alone
    };

    bool RegisterBlock(void* block, size_t size);
    void CountBlock(int64_t size, int64_t blocks);
    int64_t SumUsedBytes() const;
    int64_t SumLiveBlocks() const;

    AllocationBitmap m_Bitmap;
    StatisticsStripe m_Stripes[kStatisticsStripes];
    std::atomic<size_t> m_PeakBytes{0};
};
