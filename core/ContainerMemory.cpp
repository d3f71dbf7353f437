// ContainerMemory: the labelled allocation the engine's containers and pools take their memory from.
#include "core/ContainerMemory.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Until the memory manager routes labels to allocators, the labels only travel with the requests.

void* ContainerAllocWithLabel(size_t sizeBytes, size_t alignment, int32_t /*label*/, const char* /*file*/,
                              int32_t /*line*/)
{
    if (alignment < alignof(max_align_t))
        alignment = alignof(max_align_t);
    void* memory = nullptr;
    if (posix_memalign(&memory, alignment, sizeBytes != 0 ? sizeBytes : 1) != 0)
        return nullptr;
    return memory;
}

void* ContainerReallocWithLabel(void* memory, size_t sizeBytes, size_t alignment, int32_t label, const char* file,
                                int32_t line)
{
    if (memory == nullptr)
        return ContainerAllocWithLabel(sizeBytes, alignment, label, file, line);
    void* moved = ContainerAllocWithLabel(sizeBytes, alignment, label, file, line);
    if (moved == nullptr)
        return nullptr;
    const size_t oldSize = malloc_usable_size(memory);
    memcpy(moved, memory, oldSize < sizeBytes ? oldSize : sizeBytes);
    free(memory);
    return moved;
}

void ContainerFreeWithLabel(void* memory, int32_t /*label*/)
{
    free(memory);
}
