// ContainerMemory: the labelled allocation the engine's containers and pools take their memory from.
#pragma once

#include <cstddef>
#include <cstdint>

// Memory label numbers the containers use; the values are the engine's fixed label numbers.
enum ContainerMemoryLabel : int32_t
{
    kContainerLabelSTL = 55,
    kContainerLabelDynamicArray = 58,
    kContainerLabelPoolAlloc = 62,
};

// Null when memory runs out. Alignment is a power of two.
void* ContainerAllocWithLabel(size_t sizeBytes, size_t alignment, int32_t label, const char* file, int32_t line);
void* ContainerReallocWithLabel(void* memory, size_t sizeBytes, size_t alignment, int32_t label, const char* file,
                                int32_t line);
void ContainerFreeWithLabel(void* memory, int32_t label);
