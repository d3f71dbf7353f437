// KitMemory: the kit's allocation functions over the callbacks of Memory_Initialize, and a container allocator on
// them, so no kit memory bypasses the caller's allocator.
#pragma once

#include "kits/audio/Types.h"

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace audiokit
{
void* KitAlloc(size_t size, MemoryType type);
void KitFree(void* pointer, MemoryType type);
unsigned int DebugLevel();
// Number of systems alive; Memory_Initialize refuses while it is not 0.
void CountSystem(int delta);

template <class T, class... Args>
T* KitNew(MemoryType type, Args&&... args)
{
    void* memory = KitAlloc(sizeof(T), type);
    if (!memory)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void KitDelete(T* object, MemoryType type)
{
    if (!object)
        return;
    object->~T();
    KitFree(object, type);
}

template <class T>
struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <class U>
    KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count)
    {
        void* memory = KitAlloc(count * sizeof(T), kMemoryNormal);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) { KitFree(pointer, kMemoryNormal); }
    template <class U>
    bool operator==(const KitAllocator<U>&) const { return true; }
};

template <class T>
using KitVector = std::vector<T, KitAllocator<T>>;

// A float buffer of one memory type that never reallocates behind the mixer's back.
class FloatBuffer
{
public:
    FloatBuffer() = default;
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    ~FloatBuffer() { Reset(); }
    bool Allocate(size_t count, MemoryType type);
    void Reset();
    void Swap(FloatBuffer& other)
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Type, other.m_Type);
    }
    float* Data() { return m_Data; }
    const float* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    float* m_Data = nullptr;
    size_t m_Size = 0;
    MemoryType m_Type = kMemoryNormal;
};
}
