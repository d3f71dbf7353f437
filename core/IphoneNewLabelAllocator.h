// IphoneNewLabelAllocator: serves the label of global new and delete straight from the system allocator.
#pragma once

#include "core/AllocationBitmap.h"
#include "core/BaseAllocator.h"

// The system allocator cannot tell whether it handed out a pointer, so the allocator records the start of each
// of its blocks; ownership tests and the size query then answer only for its own blocks. It keeps no
// statistics: every counter stays 0.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    // Tests and forgets the block in one step of the record.
    bool DeallocateIfOwned(void* block) override;
    // The usable size of an own block, so that a block moved to another allocator keeps its bytes.
    size_t GetBlockSize(const void* block) const override;
    // The system allocator's usable size of an own block; 0 for any other pointer.
    virtual size_t GetMallocSize(const void* block) const;

private:
    void Record(void* block);
    void Forget(void* block);

    AllocationBitmap m_OwnBlocks; // lock-free: the system allocator is thread-safe and so is the record
};
