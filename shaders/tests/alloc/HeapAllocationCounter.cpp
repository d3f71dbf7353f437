// HeapAllocationCounter: the wrapped allocation entries and their counter.
#include "shaders/tests/alloc/HeapAllocationCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
// Constant initialisation makes the counter ready before any constructor of a global runs, so
// allocations made there are counted too. Being atomic, it loses no call when several threads
// allocate.
std::atomic<int64_t> gHeapAllocationCount{0};
// AllocWithLabel calls by memory label.
constexpr int32_t kCountedLabels = 256;
std::atomic<int64_t> gLabelledAllocationCounts[kCountedLabels];

void CountHeapAllocation()
{
    // This runs inside malloc and must not allocate, or it would come back through the wrapper
    // without end. Relaxed order is enough because the count orders no other memory.
    gHeapAllocationCount.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Declared as the linker's wrapping names them; MemoryLabel and the options word are int32_t and uint32_t.
extern "C"
{
// With the linker's wrap option a call of X goes to __wrap_X, and __real_X leads to the genuine X.
// C++ entries need their mangled names: _Znwm is operator new(size_t) and _Znam is operator
// new[](size_t).
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
char* __real_strdup(const char* text);
void* __real__Znwm(size_t size);
void* __real__Znam(size_t size);
void* __real__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment);
void* __real__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag);
void* __real__Z14AllocWithLabelmiijPKci(size_t size, int alignment, int32_t label, uint32_t options,
                                        const char* file, int32_t line);

void* __wrap_malloc(size_t size)
{
    CountHeapAllocation();
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    CountHeapAllocation();
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size)
{
    // A realloc counts once even when the block shrinks or stays where it is.
    CountHeapAllocation();
    return __real_realloc(block, size);
}

char* __wrap_strdup(const char* text)
{
    CountHeapAllocation();
    return __real_strdup(text);
}

void* __wrap__Znwm(size_t size)
{
    CountHeapAllocation();
    return __real__Znwm(size);
}

void* __wrap__Znam(size_t size)
{
    CountHeapAllocation();
    return __real__Znam(size);
}

void* __wrap__ZnwmSt11align_val_t(size_t size, std::align_val_t alignment)
{
    CountHeapAllocation();
    return __real__ZnwmSt11align_val_t(size, alignment);
}

void* __wrap__ZnwmRKSt9nothrow_t(size_t size, const std::nothrow_t& tag)
{
    CountHeapAllocation();
    return __real__ZnwmRKSt9nothrow_t(size, tag);
}

void* __wrap__Z14AllocWithLabelmiijPKci(size_t size, int alignment, int32_t label, uint32_t options, const char* file,
                                        int32_t line)
{
    CountHeapAllocation();
    // The label is used as an index, so it is checked first; a label outside 0 to 255 adds to the
    // total alone.
    if (label >= 0 && label < kCountedLabels)
        gLabelledAllocationCounts[label].fetch_add(1, std::memory_order_relaxed);
    return __real__Z14AllocWithLabelmiijPKci(size, alignment, label, options, file, line);
}
} // extern "C"

int64_t HeapAllocationCount()
{
    return gHeapAllocationCount.load();
}

int64_t LabelledAllocationCount(int32_t label)
{
    return label >= 0 && label < kCountedLabels ? gLabelledAllocationCounts[label].load() : 0;
}
