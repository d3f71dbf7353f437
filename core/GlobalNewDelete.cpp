// GlobalNewDelete: plain new and delete of the whole program go through the memory manager.
#include "core/MemoryManager.h"
#include "core/ThreadNewLabel.h"

#include <new>

// Sanitizer builds keep the sanitizer's own operators, so that every block from new is a separate,
// checked allocation and leak reports stay exact.
#if !defined(TAVIX_SANITIZER_BUILD)

namespace
{
// Used by the forms that are given no alignment; the std::align_val_t forms pass on the caller's
// value.
constexpr int kNewDeleteAlignment = 16;

// The label is the calling thread's current one, so the same new expression can be booked
// differently on different threads. Operators new know no source position, so a fixed text stands
// in for the file and the line is 0.
void* NewDeleteAllocate(size_t size, int alignment, const char* file)
{
    return AllocWithLabel(size, alignment, GetThreadNewLabel(), 0, file, 0);
}

// Running out of memory is reported by the manager; the throwing forms then throw, so that no standard
// container ever receives a null block.
void* NewDeleteAllocateOrThrow(size_t size, int alignment, const char* file)
{
    void* block = NewDeleteAllocate(size, alignment, file);
    // The C++ standard does not allow the throwing forms to return null, and code after a plain
    // new does not test for it.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
}

void* operator new(size_t size)
{
    // A request for zero bytes must still give a non-null pointer, so it is raised to 4.
    return NewDeleteAllocateOrThrow(size == 0 ? 4 : size, kNewDeleteAlignment, "Overloaded New");
}

void* operator new[](size_t size)
{
    return NewDeleteAllocateOrThrow(size == 0 ? 4 : size, kNewDeleteAlignment, "Overloaded New[]");
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Skips the throwing helper: the caller asked for null on failure, and an exception leaving a
    // noexcept function would end the program.
    return NewDeleteAllocate(size, kNewDeleteAlignment, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, kNewDeleteAlignment, "Overloaded New[]");
}

// Chosen by the compiler for types aligned more strictly than plain new promises. The library's
// own aligned forms do not go through plain new and delete, so these have to be replaced together
// with the aligned deletes below.
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewDeleteAllocateOrThrow(size == 0 ? 4 : size, static_cast<int>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewDeleteAllocateOrThrow(size == 0 ? 4 : size, static_cast<int>(alignment), "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, static_cast<int>(alignment), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return NewDeleteAllocate(size, static_cast<int>(alignment), "Overloaded New[]");
}

void operator delete(void* pointer) noexcept
{
    // Passes a fixed label, not the thread's current one, because a block may be freed on another
    // thread or under another label than it was allocated with.
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

// The nothrow deletes are called by the language itself when a constructor throws inside a new
// (std::nothrow) expression.
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

// The size the compiler supplies is not used, so sized and unsized deletes act alike.
void operator delete(void* pointer, size_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, size_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

// The alignment is likewise dropped: over-aligned blocks are released by the same call as all
// others.
void operator delete(void* pointer, std::align_val_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(pointer, kMemNewDelete);
}

#endif
