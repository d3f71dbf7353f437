// KinemarAllocator: labelled heap blocks, freed one by one.
#include "animation/kinemar/KinemarAllocator.h"

#include "core/MemoryManager.h"

namespace kinemar::memory
{
void* KinemarAllocator::Allocate(size_t size, size_t alignment)
{
    return TAVIX_MALLOC_ALIGNED(static_cast<MemoryLabel>(m_Label), size, static_cast<int>(alignment));
}

void KinemarAllocator::Deallocate(void* memory)
{
    if (memory != nullptr)
        TAVIX_FREE(static_cast<MemoryLabel>(m_Label), memory);
}
} // namespace kinemar::memory
