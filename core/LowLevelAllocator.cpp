// LowLevelAllocator: the system block source under every allocator; each block carries its size in a prefix.
#include "core/LowLevelAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/mman.h>

namespace
{
// The system allocator behind every engine allocator. A fast general allocator (mimalloc) when the system has
// it, else the C library. It is loaded with local symbol scope: its own malloc and free exports must not
// become the allocator of the whole process. Sanitizer builds keep the C library's, which the sanitizer
// instruments, so that every engine block stays a checked allocation.
struct SystemBlockSource
{
    void* (*allocate)(size_t) = &malloc;
    void* (*allocateZeroed)(size_t, size_t) = &calloc;
    void* (*reallocate)(void*, size_t) = &realloc;
    void (*release)(void*) = &free;
    void* (*allocateAligned)(size_t, size_t) = &LibcAllocateAligned;
    size_t (*usableSize)(const void*) = &LibcUsableSize;
    const char* name = "libc";

    static void* LibcAllocateAligned(size_t size, size_t alignment)
    {
        void* block = nullptr;
        return posix_memalign(&block, alignment, size) == 0 ? block : nullptr;
    }
    static size_t LibcUsableSize(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

    SystemBlockSource()
    {
        // The first block comes during static initialisation, before any thread or driver allocates: the heap
        // keeps what is freed at its top from the start. Setting it fixes the heap's mmap threshold at its
        // initial 128 KB as well, so blocks above that are still mapped and unmapped on their own.
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(LowLevelAllocator::kSystemHeapTrimThresholdBytes));
#if !defined(TAVIX_SANITIZER_BUILD)
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto allocateFunction = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        auto allocateZeroedFunction = reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "mi_calloc"));
        auto reallocateFunction = reinterpret_cast<void* (*)(void*, size_t)>(dlsym(library, "mi_realloc"));
        auto releaseFunction = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        auto allocateAlignedFunction =
            reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "mi_malloc_aligned"));
        auto usableSizeFunction = reinterpret_cast<size_t (*)(const void*)>(dlsym(library, "mi_usable_size"));
        if (allocateFunction == nullptr || allocateZeroedFunction == nullptr || reallocateFunction == nullptr ||
            releaseFunction == nullptr || allocateAlignedFunction == nullptr || usableSizeFunction == nullptr)
            return;
        allocate = allocateFunction;
        allocateZeroed = allocateZeroedFunction;
        reallocate = reallocateFunction;
        release = releaseFunction;
        allocateAligned = allocateAlignedFunction;
        usableSize = usableSizeFunction;
        name = "mimalloc";
#endif
    }
};

// Chosen once, on the first block (during static initialisation), and never changed: every block goes back
// to the source it came from.
const SystemBlockSource& Source()
{
    static const SystemBlockSource source;
    return source;
}

// A block of several megabytes (a level's object queue, a big array) asks the system to back its whole 2 MB
// pages with huge pages, where the system allows it: filling it fresh then costs a few page faults instead of
// one per 4 KB page, which otherwise takes longer than writing the memory. Smaller blocks are left alone, so
// that no huge page outgrows what it holds.
constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kHugePageAdviceMinBytes = size_t{4} << 20;

void AdviseHugePages(void* raw, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    if (bytes < kHugePageAdviceMinBytes)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(raw) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(raw) + bytes) & ~(kHugePageBytes - 1);
    // Advice only: a system that declines it leaves the block as it was.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)raw;
    (void)bytes;
#endif
}

void* LowLevelFinishBlock(void* raw, size_t size)
{
    if (raw == nullptr)
        return nullptr;
    AdviseHugePages(raw, size + LowLevelAllocator::kPrefixBytes);
    uint64_t sizeWord = size;
    memcpy(raw, &sizeWord, sizeof(sizeWord));
    return static_cast<char*>(raw) + LowLevelAllocator::kPrefixBytes;
}

void* LowLevelPrefixOf(const void* block)
{
    return const_cast<char*>(static_cast<const char*>(block)) - LowLevelAllocator::kPrefixBytes;
}

// Blocks below 16 bytes may be only 8-aligned and share a 16-byte granule with the next block (mimalloc keeps
// 8-byte blocks); from 16 bytes on, every block is 16-aligned and starts a granule of its own, as the bitmaps
// that record block starts need.
constexpr size_t kSystemMinimumBytes = 16;

bool LowLevelSizeFits(size_t size)
{
    return size <= SIZE_MAX - LowLevelAllocator::kPrefixBytes;
}
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (!LowLevelSizeFits(size))
        return nullptr;
    return LowLevelFinishBlock(Source().allocate(size + kPrefixBytes), size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t elementSize)
{
    if (elementSize != 0 && count > (SIZE_MAX - kPrefixBytes) / elementSize)
        return nullptr;
    const size_t size = count * elementSize;
    return LowLevelFinishBlock(Source().allocateZeroed(1, size + kPrefixBytes), size);
}

void* LowLevelAllocator::Realloc(void* block, size_t size)
{
    if (!LowLevelSizeFits(size))
        return nullptr;
    void* raw = block != nullptr ? LowLevelPrefixOf(block) : nullptr;
    return LowLevelFinishBlock(Source().reallocate(raw, size + kPrefixBytes), size);
}

void LowLevelAllocator::Free(void* block)
{
    if (block != nullptr)
        Source().release(LowLevelPrefixOf(block));
}

size_t LowLevelAllocator::GetSize(const void* block)
{
    uint64_t sizeWord = 0;
    memcpy(&sizeWord, LowLevelPrefixOf(block), sizeof(sizeWord));
    return static_cast<size_t>(sizeWord);
}

const char* LowLevelAllocator::GetSourceName()
{
    return Source().name;
}

void* LowLevelAllocator::SystemAllocate(size_t size, size_t alignment)
{
    if (alignment <= 16)
        return Source().allocate(std::max(size, kSystemMinimumBytes));
    return Source().allocateAligned(size, alignment);
}

void* LowLevelAllocator::SystemReallocate(void* block, size_t size)
{
    // Spelled out: the C library frees for size 0, other allocators may hand back a minimal block.
    if (size == 0)
    {
        SystemFree(block);
        return nullptr;
    }
    return Source().reallocate(block, std::max(size, kSystemMinimumBytes));
}

void LowLevelAllocator::SystemFree(void* block)
{
    if (block != nullptr)
        Source().release(block);
}

size_t LowLevelAllocator::SystemUsableSize(const void* block)
{
    return block != nullptr ? Source().usableSize(block) : 0;
}
