// Tests that plain new and delete of the program reach the memory manager.
#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

namespace
{
#if !defined(TAVIX_SANITIZER_BUILD)
TEST(GlobalNewDelete, SizeZeroBecomesFourAndNothrowKeepsZero)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    ASSERT_FALSE(registry.IsActive());  // only the start-up test activates the manager, and it shuts it down
    BaseAllocator* startupHeap = registry.GetStartupHeap();

    void* plain = ::operator new(0);
    void* array = ::operator new[](0);
    void* nothrow = ::operator new(0, std::nothrow);
    for (void* block : {plain, array, nothrow})
    {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(registry.FindOwningAllocator(block), startupHeap);
    }
    EXPECT_EQ(startupHeap->GetBlockSize(plain), 4u);
    EXPECT_EQ(startupHeap->GetBlockSize(array), 4u);
    EXPECT_EQ(startupHeap->GetBlockSize(nothrow), 0u);
    ::operator delete(plain);
    ::operator delete[](array);
    ::operator delete(nothrow, std::nothrow);
}

TEST(GlobalNewDelete, AlignedFormsKeepTheirAlignment)
{
    struct alignas(128) Wide
    {
        char bytes[300];
    };
    AllocatorRegistry& registry = GetAllocatorRegistry();
    Wide* wide = new Wide();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
    EXPECT_EQ(registry.FindOwningAllocator(wide), registry.GetStartupHeap());
    EXPECT_EQ(registry.GetStartupHeap()->GetBlockSize(wide), sizeof(Wide));
    delete wide;
    Wide* many = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 128, 0u);
    delete[] many;
}
// No memory: the throwing forms throw std::bad_alloc (a container never gets a null block), the nothrow forms
// return null.
TEST(GlobalNewDelete, FailureThrowsBadAllocAndNothrowReturnsNull)
{
    constexpr size_t kHuge = size_t{1} << 62;
    const std::align_val_t wide{64};
    const struct
    {
        const char* form;
        void* (*allocate)(size_t size, std::align_val_t alignment);
    } throwing[] = {
        {"new", [](size_t size, std::align_val_t) { return ::operator new(size); }},
        {"new[]", [](size_t size, std::align_val_t) { return ::operator new[](size); }},
        {"aligned new", [](size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }},
        {"aligned new[]", [](size_t size, std::align_val_t alignment) { return ::operator new[](size, alignment); }},
    };
    for (const auto& c : throwing)
    {
        SCOPED_TRACE(c.form);
        EXPECT_THROW(c.allocate(kHuge, wide), std::bad_alloc);
    }
    EXPECT_EQ(::operator new(kHuge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kHuge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new(kHuge, wide, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kHuge, wide, std::nothrow), nullptr);
    // A standard container passes the failure on instead of writing through null.
    EXPECT_THROW(std::vector<char>(std::vector<char>().max_size() / 2), std::bad_alloc);
}
#else
// Sanitizer builds keep the sanitizer's operators, so blocks from new are not the manager's.
TEST(GlobalNewDelete, SanitizerBuildsUseTheSystemOperators)
{
    int* value = new int(5);
    EXPECT_EQ(GetAllocatorRegistry().FindOwningAllocator(value), nullptr);
    delete value;
}
#endif
}
