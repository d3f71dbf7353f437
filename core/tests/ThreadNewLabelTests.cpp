// Tests of the label plain new allocates with on a thread: scopes nest per thread, and blocks made under a scope
// come from the named label's allocator and still go back through plain delete.
#include "core/ThreadNewLabel.h"

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{
#if !defined(TAVIX_SANITIZER_BUILD)
std::string OwnerName(const void* pointer)
{
    BaseAllocator* owner = GetAllocatorRegistry().FindOwningAllocator(pointer);
    return owner != nullptr ? owner->GetName() : "none";
}
#endif

TEST(ThreadNewLabel, ScopesNestOnTheirOwnThreadOnly)
{
    EXPECT_EQ(GetThreadNewLabel(), kMemNewDelete);
    {
        ThreadNewLabelScope outer(kMemBaseObject);
        EXPECT_EQ(GetThreadNewLabel(), kMemBaseObject);
        MemoryLabel seenByOtherThread = -1;
        std::thread([&] { seenByOtherThread = GetThreadNewLabel(); }).join();
        EXPECT_EQ(seenByOtherThread, kMemNewDelete);
        {
            ThreadNewLabelScope inner(kMemTexture);
            EXPECT_EQ(GetThreadNewLabel(), kMemTexture);
        }
        EXPECT_EQ(GetThreadNewLabel(), kMemBaseObject);
    }
    EXPECT_EQ(GetThreadNewLabel(), kMemNewDelete);
}

#if !defined(TAVIX_SANITIZER_BUILD)
// The label allocators are created once per process, so the engine's run is one test.
TEST(ThreadNewLabel, NewUnderAScopeComesFromTheLabelsAllocatorAndDeleteFreesIt)
{
    AllocatorRegistry& registry = GetAllocatorRegistry();
    if (registry.IsCreated())
        GTEST_SKIP() << "the label allocators were already created in this process";
    InitializeThreadTempAllocator();
    ASSERT_TRUE(registry.IsActive());
    BaseAllocator* objects = registry.GetAllocatorForLabel(kMemBaseObject);
    ASSERT_STREQ(objects->GetName(), "ALLOC_GAMEOBJECT");

    const size_t usedBefore = objects->GetUsedBytes();
    std::string* text = nullptr;
    char* large = nullptr;
    {
        ThreadNewLabelScope scope(kMemBaseObject);
        // Past the short-string buffer, so the text has a block of its own; the array takes the large path.
        text = new std::string(100, 't');
        large = new char[5000];
    }
    char* plain = new char[64];
    EXPECT_EQ(OwnerName(text), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(OwnerName(text->data()), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(OwnerName(large), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(OwnerName(plain), "IOS new_delete");
    EXPECT_GT(objects->GetUsedBytes(), usedBefore);

    // Plain delete finds each block's own allocator: everything made under the scope is given back there.
    delete text;
    delete[] large;
    delete[] plain;
    EXPECT_EQ(objects->GetUsedBytes(), usedBefore);
    EXPECT_EQ(OwnerName(large), "none");

    CleanupThreadTempAllocator();
    EXPECT_FALSE(registry.IsActive());
}
#endif
} // namespace
