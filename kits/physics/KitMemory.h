// KitMemory: the kit's own allocations (objects and containers) through the SDK's allocator.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace physkit
{
class Allocator;

// The allocator of the live SDK; set while one exists.
Allocator* KitAllocatorInstance();
void* KitAllocate(size_t sizeBytes, const char* file, int line);  // throws std::bad_alloc on failure
void KitFree(void* memory);

template <typename T, typename... Args>
T* KitNew(Args&&... args)
{
    void* memory = KitAllocate(sizeof(T), __FILE__, __LINE__);
    return new (memory) T(std::forward<Args>(args)...);
}

template <typename T>
void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}

// In a class whose constructor and destructor are private: lets KitNew and KitDelete reach them.
#define PHYSKIT_KIT_ALLOCATED                        \
    template <typename KitT, typename... KitArgs>    \
    friend KitT* ::physkit::KitNew(KitArgs&&...);    \
    template <typename KitT>                         \
    friend void ::physkit::KitDelete(KitT*)

template <typename T>
struct KitStlAllocator
{
    using value_type = T;
    KitStlAllocator() = default;
    template <typename U>
    KitStlAllocator(const KitStlAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(KitAllocate(count * sizeof(T), __FILE__, __LINE__)); }
    void deallocate(T* memory, size_t) { KitFree(memory); }
    template <typename U>
    bool operator==(const KitStlAllocator<U>&) const { return true; }
};

template <typename T>
using KitVector = std::vector<T, KitStlAllocator<T>>;
} // namespace physkit
