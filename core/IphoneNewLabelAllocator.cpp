// IphoneNewLabelAllocator: serves the label of global new and delete from the system allocator.
#include "core/IphoneNewLabelAllocator.h"

#include "core/LowLevelAllocator.h"

#include <algorithm>
#include <cstring>

// The blocks come from the system block source LowLevelAllocator uses (mimalloc when present, else the C
// library), without its prefix: plain new is the program's most frequent allocation and the source is faster
// than the C library's malloc on every size.
// The record keeps its leaves: plain new and delete come and go in the same few regions of the heap, so marking
// and clearing a block is one atomic step on a leaf found from the thread's cache.
IphoneNewLabelAllocator::IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete"), m_OwnBlocks(true)
{
}

void IphoneNewLabelAllocator::Record(void* block)
{
    if (block == nullptr)
        return;
    m_OwnBlocks.Set(block);
}

void IphoneNewLabelAllocator::Forget(void* block)
{
    if (block == nullptr)
        return;
    m_OwnBlocks.Clear(block);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int alignment)
{
    void* block = LowLevelAllocator::SystemAllocate(size, static_cast<size_t>(std::max(alignment, 1)));
    Record(block);
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (alignment > 8 && size != 0)
    {
        void* newBlock = LowLevelAllocator::SystemAllocate(size, static_cast<size_t>(alignment));
        if (newBlock == nullptr)
            return nullptr;
        const size_t oldSize = block != nullptr ? GetMallocSize(block) : 0;
        if (oldSize != 0)
        {
            memcpy(newBlock, block, std::min(size, oldSize));
            Forget(block);
            LowLevelAllocator::SystemFree(block);
        }
        Record(newBlock);
        return newBlock;
    }
    // As the C library's realloc: size 0 frees the block.
    Forget(block);
    void* newBlock = LowLevelAllocator::SystemReallocate(block, size);
    if (newBlock == nullptr && size != 0)
    {
        Record(block);
        return nullptr;
    }
    Record(newBlock);
    return newBlock;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    Forget(block);
    LowLevelAllocator::SystemFree(block);
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr || !m_OwnBlocks.ClearIfSet(block))
        return false;
    LowLevelAllocator::SystemFree(block);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer)
{
    if (pointer == nullptr)
        return false;
    return m_OwnBlocks.Test(pointer);
}

size_t IphoneNewLabelAllocator::GetBlockSize(const void* block) const
{
    return GetMallocSize(block);
}

size_t IphoneNewLabelAllocator::GetMallocSize(const void* block) const
{
    if (block == nullptr)
        return 0;
    if (!m_OwnBlocks.Test(block))
        return 0;
    return LowLevelAllocator::SystemUsableSize(block);
}
