// LowLevelAllocator: the system block source under every allocator; each block carries its size in a prefix.
#pragma once

#include <cstddef>

// Blocks come from the system allocator (mimalloc when the system has it, the C library otherwise and in
// sanitizer builds) with a 16-byte prefix whose first 8 bytes hold the requested size,
// so every returned address keeps malloc's 16-byte alignment.
class LowLevelAllocator
{
public:
    static constexpr size_t kPrefixBytes = 16;

    static void* Malloc(size_t size);
    // The whole block, prefix included, is zeroed.
    static void* Calloc(size_t count, size_t elementSize);
    // A null block allocates; on failure the old block stays valid and null is returned.
    static void* Realloc(void* block, size_t size);
    static void Free(void* block);
    // The size the block was requested with.
    static size_t GetSize(const void* block);
    // "mimalloc" or "libc".
    static const char* GetSourceName();
};
