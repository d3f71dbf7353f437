// TavixDefaultAllocator: the general allocator behind most labels; one system block per request, tracked in a bitmap.
#include "core/TavixDefaultAllocator.h"

#include "core/AllocationHeader.h"
#include "core/LowLevelAllocator.h"

#include <algorithm>

namespace
{
constexpr int kStripeCount = 64;
// Which statistics stripe each thread owns (the same index in every allocator); stripe 0 is never owned.
std::atomic<bool> s_StatisticsStripeOwned[kStripeCount];

struct StatisticsStripeClaim
{
    int index = -1;
    ~StatisticsStripeClaim()
    {
        if (index > 0)
            s_StatisticsStripeOwned[index].store(false, std::memory_order_release);
        index = 0; // anything the thread frees after this goes to the shared stripe
    }
};
thread_local StatisticsStripeClaim t_StatisticsStripe;

// The calling thread's stripe: its own while one is free, else the shared stripe 0.
int StatisticsStripeOfThread()
{
    if (t_StatisticsStripe.index >= 0)
        return t_StatisticsStripe.index;
    for (int stripe = 1; stripe < kStripeCount; ++stripe)
    {
        bool owned = false;
        if (s_StatisticsStripeOwned[stripe].compare_exchange_strong(owned, true, std::memory_order_acq_rel))
        {
            t_StatisticsStripe.index = stripe;
            return stripe;
        }
    }
    t_StatisticsStripe.index = 0;
    return 0;
}

void AddToStripe(std::atomic<int64_t>& counter, int64_t amount, bool shared)
{
    if (shared)
        counter.fetch_add(amount, std::memory_order_relaxed);
    else
        counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}
}

TavixDefaultAllocator::TavixDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

void TavixDefaultAllocator::CountBlock(int64_t size, int64_t blocks)
{
    static_assert(kStatisticsStripes == kStripeCount);
    const int index = StatisticsStripeOfThread();
    StatisticsStripe& stripe = m_Stripes[index];
    AddToStripe(stripe.usedBytes, size, index == 0);
    AddToStripe(stripe.liveBlocks, blocks, index == 0);
    const int64_t used = stripe.usedBytes.load(std::memory_order_relaxed);
    if (size <= 0 || used <= stripe.highestUsedBytes.load(std::memory_order_relaxed))
        return;
    stripe.highestUsedBytes.store(used, std::memory_order_relaxed);
    const size_t total = static_cast<size_t>(std::max<int64_t>(SumUsedBytes(), 0));
    size_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (total > peak && !m_PeakBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
}

int64_t TavixDefaultAllocator::SumUsedBytes() const
{
    int64_t total = 0;
    for (const StatisticsStripe& stripe : m_Stripes)
        total += stripe.usedBytes.load(std::memory_order_relaxed);
    return total;
}

int64_t TavixDefaultAllocator::SumLiveBlocks() const
{
    int64_t total = 0;
    for (const StatisticsStripe& stripe : m_Stripes)
        total += stripe.liveBlocks.load(std::memory_order_relaxed);
    return total;
}

size_t TavixDefaultAllocator::GetUsedBytes() const
{
    return static_cast<size_t>(std::max<int64_t>(SumUsedBytes(), 0));
}

int32_t TavixDefaultAllocator::GetLiveBlockCount() const
{
    return static_cast<int32_t>(std::max<int64_t>(SumLiveBlocks(), 0));
}

size_t TavixDefaultAllocator::GetOverheadBytes() const
{
    // Each block's header and alignment slack, and the bitmap's nodes.
    return static_cast<size_t>(GetLiveBlockCount()) * AllocationHeader::kOverheadBytes + m_Bitmap.GetOverheadBytes();
}

size_t TavixDefaultAllocator::GetUsedBytesWithOverhead() const
{
    return GetUsedBytes() + GetOverheadBytes();
}

size_t TavixDefaultAllocator::GetReservedBytes() const
{
    return GetUsedBytes() + static_cast<size_t>(GetLiveBlockCount()) * AllocationHeader::kOverheadBytes;
}

size_t TavixDefaultAllocator::GetPeakUsedBytes() const
{
    return m_PeakBytes.load(std::memory_order_relaxed);
}

bool TavixDefaultAllocator::RegisterBlock(void* block, size_t size)
{
    if (!m_Bitmap.Set(block))
        return false;
    CountBlock(static_cast<int64_t>(size), 1);
    return true;
}

void* TavixDefaultAllocator::Allocate(size_t size, int alignment)
{
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    void* raw = LowLevelAllocator::Malloc(AllocationHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* block = AllocationHeader::Place(raw, size, alignment);
    if (!RegisterBlock(block, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return block;
}

void* TavixDefaultAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    const size_t oldSize = AllocationHeader::GetSize(block);
    const uint32_t oldPadding = AllocationHeader::GetPadding(block);
    void* oldRaw = AllocationHeader::GetRaw(block);
    if (m_Bitmap.ClearLive(block))
        CountBlock(-static_cast<int64_t>(oldSize), -1);
    void* raw = LowLevelAllocator::Realloc(oldRaw, AllocationHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
    {
        RegisterBlock(block, oldSize);
        return nullptr;
    }
    // The system may have moved the block to an address that needs another padding.
    const uint32_t newPadding = AllocationHeader::PaddingFor(raw, alignment);
    if (newPadding != oldPadding)
    {
        char* rawBytes = static_cast<char*>(raw);
        memmove(rawBytes + 4 + newPadding, rawBytes + 4 + oldPadding, std::min(oldSize, size));
    }
    void* newBlock = AllocationHeader::Place(raw, size, alignment);
    if (!RegisterBlock(newBlock, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return newBlock;
}

void TavixDefaultAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (m_Bitmap.ClearLive(block))
        CountBlock(-static_cast<int64_t>(AllocationHeader::GetSize(block)), -1);
    LowLevelAllocator::Free(AllocationHeader::GetRaw(block));
}

bool TavixDefaultAllocator::DeallocateIfOwned(void* block)
{
    // Once the bit reads as set the block is live here and its bit holds its leaf; clearing it then tells, in
    // one atomic step, that this call frees it.
    if (block == nullptr || !m_Bitmap.ClearIfSet(block))
        return false;
    CountBlock(-static_cast<int64_t>(AllocationHeader::GetSize(block)), -1);
    LowLevelAllocator::Free(AllocationHeader::GetRaw(block));
    return true;
}

bool TavixDefaultAllocator::Contains(const void* pointer)
{
    return m_Bitmap.Test(pointer);
}

size_t TavixDefaultAllocator::GetBlockSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}
