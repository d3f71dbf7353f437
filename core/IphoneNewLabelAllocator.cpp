// IphoneNewLabelAllocator: serves the label of global new and delete straight from the C library.
#include "core/IphoneNewLabelAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

IphoneNewLabelAllocator::IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete")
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
    void* block = nullptr;
    if (alignment > 8)
    {
        if (posix_memalign(&block, static_cast<size_t>(alignment), size) != 0)
            return nullptr;
    }
    else
    {
        block = malloc(size);
    }
    Record(block);
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (alignment > 8 && size != 0)
    {
        void* newBlock = nullptr;
        if (posix_memalign(&newBlock, static_cast<size_t>(alignment), size) != 0)
            return nullptr;
        const size_t oldSize = block != nullptr ? GetMallocSize(block) : 0;
        if (oldSize != 0)
        {
            memcpy(newBlock, block, std::min(size, oldSize));
            Forget(block);
            free(block);
        }
        Record(newBlock);
        return newBlock;
    }
    // The C library's realloc frees the block for size 0.
    Forget(block);
    void* newBlock = realloc(block, size);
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
    free(block);
}

bool IphoneNewLabelAllocator::DeallocateIfOwned(void* block)
{
    if (block == nullptr || !m_OwnBlocks.ClearIfSet(block))
        return false;
    free(block);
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
    return malloc_usable_size(const_cast<void*>(block));
}
