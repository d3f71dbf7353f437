// BaseAllocator: the interface every allocator of the memory manager serves requests through.
#include "core/BaseAllocator.h"

#include <atomic>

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
