// BaseAllocator: the interface every allocator of the memory manager serves requests through.
#include "core/BaseAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
// Identifiers below 17 are never handed out.
std::atomic<int32_t> s_NextAllocatorIdentifier{16};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_Identifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

void* BaseAllocator::Reallocate(void* /*block*/, size_t /*size*/, int /*alignment*/)
{
    return nullptr;
}

void* BaseAllocator::MoveToNewBlock(void* block, size_t oldSize, size_t size, int alignment)
{
    void* newBlock = Allocate(size, alignment);
    if (newBlock == nullptr)
        return nullptr;
    memcpy(newBlock, block, std::min(oldSize, size));
    Deallocate(block);
    return newBlock;
}
