// Tests that plain new and delete of the program reach the memory manager.
#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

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
