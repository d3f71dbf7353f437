// TavixDefaultAllocator: the general allocator behind most labels; one system block per request, tracked in a bitmap.
#include "core/TavixDefaultAllocator.h"

#include "core/AllocationHeader.h"
#include "core/LowLevelAllocator.h"

#include <algorithm>

namespace
{
std::atomic<uint32_t> s_NextStatisticsStripe{0};
thread_local int t_StatisticsStripe = -1;

int StatisticsStripeOfThread(int stripeCount)
{
    if (t_StatisticsStripe < 0)
        t_StatisticsStripe =
            static_cast<int>(s_NextStatisticsStripe.fetch_add(1, std::memory_order_relaxed) % static_cast<uint32_t>(stripeCount));
    return t_StatisticsStripe;
}
}

TavixDefaultAllocator::TavixDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

void TavixDefaultAllocator::CountBlock(int64_t size, int64_t blocks)
{
    StatisticsStripe& stripe = m_Stripes[StatisticsStripeOfThread(kStatisticsStripes)];
    const int64_t used = stripe.usedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    stripe.liveBlocks.fetch_add(blocks, std::memory_order_relaxed);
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
    if (m_Bitmap.Clear(block))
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
    if (m_Bitmap.Clear(block))
        CountBlock(-static_cast<int64_t>(AllocationHeader::GetSize(block)), -1);
    LowLevelAllocator::Free(AllocationHeader::GetRaw(block));
}

bool TavixDefaultAllocator::DeallocateIfOwned(void* block)
{
    // Clearing tells whether the block was live here, in one atomic step.
    if (block == nullptr || !m_Bitmap.Clear(block))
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
