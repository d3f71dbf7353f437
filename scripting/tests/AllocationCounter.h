// AllocationCounter: counts what the calling thread allocates while the counter lives: script objects (the
// collector's bytes, in every build) and native blocks (every malloc and new, in the sanitizer builds, whose
// allocator serves all of them and reports each one).
#pragma once

#include <gc.h>

#include <cstddef>
#include <cstdint>

#if defined(TAVIX_ADDRESS_SANITIZER) || defined(TAVIX_THREAD_SANITIZER)
#define TAVIX_COUNTS_NATIVE_ALLOCATIONS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

class AllocationCounter
{
public:
    AllocationCounter() : scriptBytesAtStart(GC_get_total_bytes())
    {
#if defined(TAVIX_COUNTS_NATIVE_ALLOCATIONS)
        // The sanitizers keep at most a few hooks and cannot remove one: installed once per process.
        static const int installed = __sanitizer_install_malloc_and_free_hooks(&CountNativeBlock, nullptr);
        static_cast<void>(installed);
        nativeBlocksAtStart = ThreadNativeBlocks();
#endif
    }

    // Bytes of script objects allocated since the counter was made (any thread; the tests allocate on one).
    uint64_t ScriptBytes() const { return GC_get_total_bytes() - scriptBytesAtStart; }
    // Native blocks the calling thread allocated since then; 0 where the build cannot count them.
    uint64_t NativeBlocks() const
    {
#if defined(TAVIX_COUNTS_NATIVE_ALLOCATIONS)
        return ThreadNativeBlocks() - nativeBlocksAtStart;
#else
        return 0;
#endif
    }

private:
#if defined(TAVIX_COUNTS_NATIVE_ALLOCATIONS)
    static uint64_t& ThreadNativeBlocks()
    {
        static thread_local uint64_t blocks = 0;
        return blocks;
    }
    static void CountNativeBlock(const volatile void*, size_t) { ++ThreadNativeBlocks(); }
    uint64_t nativeBlocksAtStart = 0;
#endif
    uint64_t scriptBytesAtStart;
};
