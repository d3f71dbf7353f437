// Tests of object arenas: objects of a bulk read carved from shared blocks, destroyed one by one in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "object/Object.h"
#include "object/ObjectArena.h"

namespace
{
template <size_t PayloadBytes>
class ArenaTestObject : public Object
{
public:
    ArenaTestObject(MemoryLabel label, ObjectCreationMode) : Object(label) { payload[0] = payload[PayloadBytes - 1] = 7; }
    uint8_t payload[PayloadBytes];
};

using SmallObject = ArenaTestObject<40>;
using LargeObject = ArenaTestObject<8000>;
} // namespace

// Thousands of objects share a few blocks; each is aligned, apart from the others and marked, and they are
// destroyed in an order unrelated to their making, partly after the arena itself is gone.
TEST(ObjectArena, ObjectsShareBlocksAndAreDestroyedOneByOne)
{
    std::vector<Object*> objects;
    {
        ObjectArena arena(kMemBaseObject);
        ObjectArenaScope scope(arena);
        for (int i = 0; i < 20000; ++i)
            objects.push_back(ProduceObject<SmallObject>(kMemBaseObject, kCreateObjectDefault));
        // Half are destroyed while the arena still carves.
        for (size_t i = 0; i < objects.size(); i += 2)
        {
            DestroyObjectMemory(objects[i]);
            objects[i] = nullptr;
        }
    }
    objects.erase(std::remove(objects.begin(), objects.end(), nullptr), objects.end());
    std::vector<uintptr_t> addresses;
    for (Object* object : objects)
    {
        EXPECT_TRUE(object->IsArenaAllocated());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
        EXPECT_EQ(static_cast<SmallObject*>(object)->payload[39], 7);
        addresses.push_back(reinterpret_cast<uintptr_t>(object));
    }
    std::sort(addresses.begin(), addresses.end());
    for (size_t i = 1; i < addresses.size(); ++i)
        EXPECT_GE(addresses[i] - addresses[i - 1], sizeof(SmallObject));
    // Backwards, so blocks are freed last object first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectMemory(*it);
}

TEST(ObjectArena, OnlyObjectsItCanServeComeFromIt)
{
    ObjectArena arena(kMemBaseObject);
    const struct
    {
        const char* name;
        bool inScope;
        bool large;
        MemoryLabel label;
        bool expectArena;
    } cases[] = {
        {"small, arena label, in scope", true, false, kMemBaseObject, true},
        {"outside any scope", false, false, kMemBaseObject, false},
        {"larger than an arena takes", true, true, kMemBaseObject, false},
        {"another label", true, false, kMemManager, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = nullptr;
        if (c.inScope)
        {
            ObjectArenaScope scope(arena);
            object = c.large ? static_cast<Object*>(ProduceObject<LargeObject>(c.label, kCreateObjectDefault))
                             : ProduceObject<SmallObject>(c.label, kCreateObjectDefault);
        }
        else
            object = ProduceObject<SmallObject>(c.label, kCreateObjectDefault);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsArenaAllocated(), c.expectArena);
        EXPECT_EQ(object->GetAllocationLabel(), c.label);
        DestroyObjectMemory(object);
    }
}

TEST(ObjectArena, ScopesNestAndRestoreTheOuterArena)
{
    ObjectArena outer(kMemBaseObject);
    ObjectArena inner(kMemBaseObject);
    EXPECT_EQ(GetThreadObjectArena(), nullptr);
    {
        ObjectArenaScope outerScope(outer);
        {
            ObjectArenaScope innerScope(inner);
            EXPECT_EQ(GetThreadObjectArena(), &inner);
        }
        EXPECT_EQ(GetThreadObjectArena(), &outer);
    }
    EXPECT_EQ(GetThreadObjectArena(), nullptr);
}

// A block emptied by its last object is kept and carved again by the next arena of its label: a level loaded after
// another was unloaded lands on the pages the first one touched.
TEST(ObjectArena, AnEmptiedBlockIsCarvedAgainByTheNextArena)
{
    uintptr_t firstAddress = 0;
    {
        ObjectArena arena(kMemBaseObject);
        ObjectArenaScope scope(arena);
        Object* object = ProduceObject<SmallObject>(kMemBaseObject, kCreateObjectDefault);
        ASSERT_TRUE(object->IsArenaAllocated());
        firstAddress = reinterpret_cast<uintptr_t>(object);
        DestroyObjectMemory(object);
    }
    std::vector<Object*> objects;
    {
        ObjectArena arena(kMemBaseObject);
        ObjectArenaScope scope(arena);
        for (int i = 0; i < 100; ++i)
            objects.push_back(ProduceObject<SmallObject>(kMemBaseObject, kCreateObjectDefault));
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.front()), firstAddress);
    // The reused block hands out whole, unmarked objects like a fresh one.
    for (Object* object : objects)
    {
        EXPECT_TRUE(object->IsArenaAllocated());
        EXPECT_EQ(static_cast<SmallObject*>(object)->payload[0], 7);
        EXPECT_EQ(static_cast<SmallObject*>(object)->payload[39], 7);
        DestroyObjectMemory(object);
    }
}
