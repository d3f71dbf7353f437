// TavixDefaultAllocator: the general allocator behind most labels; one system block per request, tracked in a bitmap.
#pragma once

#include "core/AllocationBitmap.h"
#include "core/BaseAllocator.h"
#include "core/Mutex.h"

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

private:
    // Both run under m_Mutex.
    bool RegisterBlock(void* block, size_t size);
    void UnregisterBlock(void* block, size_t size);

    AllocationBitmap m_Bitmap;
    Mutex m_Mutex; // guards the statistics and the bitmap; system calls run outside it
};
