// GLBufferMemory: a GL buffer's storage counted as external memory of the manager, under the GL name with the top
// two bits set, apart from every CPU address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/MemoryManager.h"

inline const void* GLBufferMemoryKey(uint32_t name)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(name | 0xC0000000u));
}

inline void RegisterGLBufferMemory(uint32_t name, int32_t size)
{
    if (name != 0)
        RegisterExternalAllocation(GLBufferMemoryKey(name), static_cast<size_t>(size), nullptr, __FILE__, __LINE__);
}

inline void UnregisterGLBufferMemory(uint32_t name)
{
    if (name != 0)
        UnregisterExternalAllocation(GLBufferMemoryKey(name));
}
