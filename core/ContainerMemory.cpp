// ContainerMemory: the labelled allocation the engine's containers and pools take their memory from.
#include "core/ContainerMemory.h"

#include "core/MemoryManager.h"

// The containers' requests are the memory manager's labelled requests.

void* ContainerAllocWithLabel(size_t sizeBytes, size_t alignment, int32_t label, const char* file, int32_t line)
{
    return AllocWithLabel(sizeBytes, static_cast<int>(alignment), label, kAllocateOptionNone, file, line);
}

void* ContainerReallocWithLabel(void* memory, size_t sizeBytes, size_t alignment, int32_t label, const char* file,
                                int32_t line)
{
    return ReallocWithLabel(memory, sizeBytes, static_cast<int>(alignment), label, kAllocateOptionNone, file, line);
}

void ContainerFreeWithLabel(void* memory, int32_t label)
{
    FreeWithLabel(memory, label);
}
