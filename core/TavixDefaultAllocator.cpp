// TavixDefaultAllocator: the general allocator behind most labels; one system block per request, tracked in a bitmap.
#include "core/TavixDefaultAllocator.h"

#include "core/AllocationHeader.h"
#include "core/LowLevelAllocator.h"

#include <algorithm>

TavixDefaultAllocator::TavixDefaultAllocator(const char* name) : BaseAllocator(name)
{
}

bool TavixDefaultAllocator::RegisterBlock(void* block, size_t size)
{
    const size_t bitmapBytesBefore = m_Bitmap.GetOverheadBytes();
    if (!m_Bitmap.Set(block))
        return false;
    AddLiveBlock(size, AllocationHeader::kOverheadBytes + (m_Bitmap.GetOverheadBytes() - bitmapBytesBefore));
    m_ReservedBytes += size + AllocationHeader::kOverheadBytes;
    return true;
}

void TavixDefaultAllocator::UnregisterBlock(void* block, size_t size)
{
    const size_t bitmapBytesBefore = m_Bitmap.GetOverheadBytes();
    m_Bitmap.Clear(block);
    RemoveLiveBlock(size, AllocationHeader::kOverheadBytes + (bitmapBytesBefore - m_Bitmap.GetOverheadBytes()));
    m_ReservedBytes -= size + AllocationHeader::kOverheadBytes;
}

void* TavixDefaultAllocator::Allocate(size_t size, int alignment)
{
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    void* raw = LowLevelAllocator::Malloc(AllocationHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
        return nullptr;
    void* block = AllocationHeader::Place(raw, size, alignment);
    bool recorded = false;
    {
        MutexLock lock(m_Mutex);
        recorded = RegisterBlock(block, size);
    }
    if (!recorded)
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
    {
        MutexLock lock(m_Mutex);
        UnregisterBlock(block, oldSize);
    }
    void* raw = LowLevelAllocator::Realloc(oldRaw, AllocationHeader::RawSizeFor(size, alignment));
    if (raw == nullptr)
    {
        MutexLock lock(m_Mutex);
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
    bool recorded = false;
    {
        MutexLock lock(m_Mutex);
        recorded = RegisterBlock(newBlock, size);
    }
    if (!recorded)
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
    {
        MutexLock lock(m_Mutex);
        UnregisterBlock(block, AllocationHeader::GetSize(block));
    }
    LowLevelAllocator::Free(AllocationHeader::GetRaw(block));
}

bool TavixDefaultAllocator::DeallocateIfOwned(void* block)
{
    {
        MutexLock lock(m_Mutex);
        if (block == nullptr || !m_Bitmap.Test(block))
            return false;
        UnregisterBlock(block, AllocationHeader::GetSize(block));
    }
    LowLevelAllocator::Free(AllocationHeader::GetRaw(block));
    return true;
}

bool TavixDefaultAllocator::Contains(const void* pointer)
{
    MutexLock lock(m_Mutex);
    return m_Bitmap.Test(pointer);
}

size_t TavixDefaultAllocator::GetBlockSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}
