// LabelledAllocator: a standard-library allocator whose storage carries one memory label.
#pragma once

#include <cstddef>
#include <new>

#include "core/MemoryManager.h"

// MinAlignment raises the element's own alignment when it is larger (0 keeps the element's).
template <class T, MemoryLabel Label, size_t MinAlignment = 0>
struct LabelledAllocator
{
    using value_type = T;
    // Spelled out: the label and alignment are not type parameters, which the library's own rebind needs.
    template <class U>
    struct rebind
    {
        using other = LabelledAllocator<U, Label, MinAlignment>;
    };

    LabelledAllocator() = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, Label, MinAlignment>&)
    {
    }

    T* allocate(size_t count)
    {
        constexpr size_t alignment = alignof(T) > MinAlignment ? alignof(T) : MinAlignment;
        void* memory = AllocWithLabel(count * sizeof(T), static_cast<int>(alignment), Label, kAllocateOptionNone,
                                      __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();  // allocation failure is the one exception the engine lets through
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { FreeWithLabel(memory, Label); }

    template <class U>
    bool operator==(const LabelledAllocator<U, Label, MinAlignment>&) const
    {
        return true;
    }
};
