// KinemarAllocator: the animation runtime's allocator, bound to one memory label.
#pragma once

#include <cstddef>

namespace kinemar::memory
{
class KinemarAllocator
{
public:
    explicit KinemarAllocator(int label) : m_Label(label) {}

    // Alignment is a power of two; null when memory ran out.
    void* Allocate(size_t size, size_t alignment);
    // Null is ignored.
    void Deallocate(void* memory);
    int GetLabel() const { return m_Label; }

    template <class T>
    T* AllocateArray(size_t count)
    {
        return count == 0 ? nullptr : static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }

private:
    int m_Label;
};
} // namespace kinemar::memory
