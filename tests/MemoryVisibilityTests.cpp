// Sanitizer visibility of engine memory: once the memory manager routes labelled allocation, the storage of a
// destroyed object is freed memory the address sanitizer knows about.
#include "core/MemoryManager.h"
#include "core/ThreadID.h"
#include "object/tests/ClassTableFixture.h"

#include <gtest/gtest.h>

namespace
{
#if defined(TAVIX_ADDRESS_SANITIZER)
using MemoryVisibilityDeathTest = ClassTableTest;

// Reads through a pointer the compiler cannot prove dead.
__attribute__((noinline)) InstanceID ReadInstanceID(Object* object)
{
    Object* volatile stale = object;
    return stale->GetInstanceID();
}

TEST_F(MemoryVisibilityDeathTest, ReadingADestroyedObjectsInstanceIDIsAHeapUseAfterFree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // The engine's start-up: from here on objects live in "ALLOC_GAMEOBJECT".
            RecordMainThread();
            InitializeThreadTempAllocator();
            Object* object =
                Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
            if (object == nullptr || ReadInstanceID(object) == 0)
                abort();
            UnloadObjectNow(object);
            fprintf(stderr, "stale instance ID %d\n", static_cast<int>(ReadInstanceID(object)));
        },
        "heap-use-after-free");
}
#endif
}
