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
    // Free memory the C library's heap keeps at its top before it gives any back to the system, set once while
    // the program starts. The GL driver allocates and frees several megabytes of vertex data a frame from that
    // heap (about 5 MB for 10,000 sprites on ES2); given back at each free, every page of it faulted in again on
    // the next frame's draws (over a thousand faults a frame). 32 MB holds six such frames' churn, and no more
    // than that lies idle.
    static constexpr size_t kSystemHeapTrimThresholdBytes = size_t{32} << 20;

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

    // The same system allocator without the prefix, for an owner that records its blocks itself (the new/delete
    // allocator). Alignment is a power of two; up to 16 it costs nothing more than a plain block. Every block is
    // 16 bytes at least, so that no two blocks start in the same 16-byte granule.
    static void* SystemAllocate(size_t size, size_t alignment);
    // A null block allocates; size 0 frees the block and answers null; on failure the old block stays valid.
    static void* SystemReallocate(void* block, size_t size);
    static void SystemFree(void* block);
    // The bytes usable in a live block of SystemAllocate.
    static size_t SystemUsableSize(const void* block);
};
