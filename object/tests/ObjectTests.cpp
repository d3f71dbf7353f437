// Tests of the object base: instance IDs, the map, creation, queries, destruction and event callbacks.
#include "object/Object.h"

#include <gtest/gtest.h>

#include <vector>

#include "object/PersistentObjectLoader.h"
#include "object/tests/ClassTableFixture.h"

namespace
{
std::vector<std::pair<InstanceID, int32_t>> gObjectEvents;
// Starts at a value other than 0, so that a 0 found later proves the destructor ran and saw a
// cleared ID.
InstanceID gIDSeenInDestructor = 99;

// Stores the instance ID it still has when its destructor runs, which shows whether the ID was
// erased before destruction.
class TrackedTransform : public Object
{
public:
    TrackedTransform(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    ~TrackedTransform() override { gIDSeenInDestructor = GetInstanceID(); }
    int32_t GetClassID() const override { return ClassIDs::Transform; }
};

// Folds the user data and the event kind into one number, so a single comparison checks both: user
// data 100 with kind 2 is recorded as 102.
void ObjectTestsRecordEvent(void* userData, Object* sender, int32_t eventKind)
{
    gObjectEvents.push_back({sender->GetInstanceID(), eventKind + static_cast<int32_t>(reinterpret_cast<intptr_t>(userData))});
}

// Unlinks its own entry while the callback list is being walked, and only then records the event.
// The walk must therefore not depend on the entry it is currently running.
void ObjectTestsRemoveSelf(void* userData, Object* sender, int32_t eventKind)
{
    sender->RemoveEventCallback(ObjectTestsRemoveSelf, userData);
    ObjectTestsRecordEvent(userData, sender, eventKind);
}

std::vector<int32_t> gDetachedIDs;
// Packs the ID and the mode into one number: ID -12 with mode 1 gives -119.
void ObjectTestsDetach(InstanceID instanceID, int32_t mode)
{
    gDetachedIDs.push_back(instanceID * 10 + mode);
}
} // namespace

class ObjectTest : public ClassTableTest
{
protected:
    void TearDown() override
    {
        // The loader is global state, so it is cleared here to keep one test's hooks from being
        // called in the next.
        SetPersistentObjectLoader({});
        ClassTableTest::TearDown();
    }
};

TEST_F(ObjectTest, RunTimeIDsStepDownByTwoAndAreFoundInTheMap)
{
    Object* first = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
    Object* second = Object::CreateFromClassID(ClassIDs::GameObject, 0, 40, kCreateObjectDefaultNoLock);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
    EXPECT_EQ(first->GetInstanceID() % 2, 0);
    // Only an upper bound can be checked here, because earlier tests in the same process may
    // already have moved the counter down.
    EXPECT_LE(first->GetInstanceID(), -12);
    EXPECT_EQ(first->GetCachedClassID(), ClassIDs::Transform);
    EXPECT_EQ(first->GetAllocationLabel(), 40);
    EXPECT_EQ(first->GetClassNameString(), "Transform");
    EXPECT_EQ(FindLoadedObject(first->GetInstanceID()), first);
    EXPECT_EQ(FindLoadedObjectLocked(second->GetInstanceID()), second);

    // After the raise new IDs start at -10002 or below; the step of two and the even parity carry
    // on from there.
    RaiseRunTimeInstanceIDFloor();
    Object* third = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
    EXPECT_LE(third->GetInstanceID(), -10002);
    EXPECT_EQ(third->GetInstanceID() % 2, 0);
    DeleteObjectNow(first);
    DeleteObjectNow(second);
    DeleteObjectNow(third);
}

// Checks exact IDs, which need an untouched counter. It steps before use, so -10 gives -12 and
// then -14. The first raise moves it to -10000 and the next ID is -10002; the second raise finds
// it already lower and changes nothing, so -10004 follows. The child reports the result through
// its exit code.
TEST(ObjectFreshProcess, FirstRunTimeIDsAreMinusTwelveThenMinusFourteen)
{
    // The threadsafe style starts the test binary again instead of continuing from a fork, so
    // static state is fresh in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test alone in a new process, so the counter starts at -10 there.
    EXPECT_EXIT(
        {
            InitializeObjectSystem();
            ClassRegistry::AddClass(ClassIDs::Object, -1, "Object", 0, nullptr, true);
            ClassRegistry::AddClass(ClassIDs::Transform, ClassIDs::Object, "Transform", 0,
                                    &ProduceObject<TableTestObject<ClassIDs::Transform>>, false);
            InitializeClasses();
            Object* a = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
            Object* b = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
            RaiseRunTimeInstanceIDFloor();
            Object* c = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
            RaiseRunTimeInstanceIDFloor();
            Object* d = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
            const bool ok = a->GetInstanceID() == -12 && b->GetInstanceID() == -14 &&
                            c->GetInstanceID() == -10002 && d->GetInstanceID() == -10004;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, GivenIDsFollowTheCreationMode)
{
    Object* locked = Object::CreateFromClassID(ClassIDs::Transform, 20, 40, kCreateObjectDefault);
    Object* unlocked = Object::CreateFromClassID(ClassIDs::Transform, 22, 40, kCreateObjectDefaultNoLock);
    // An object made in this mode gets its ID and cached class at once but stays out of the map,
    // so lookups miss it until RegisterInstanceIDLocked is called.
    Object* loading = Object::CreateFromClassID(ClassIDs::Transform, 24, 40, kCreateObjectFromNonMainThread);
    EXPECT_EQ(FindLoadedObject(20), locked);
    EXPECT_EQ(FindLoadedObject(22), unlocked);
    EXPECT_EQ(FindLoadedObject(24), nullptr);
    EXPECT_EQ(loading->GetInstanceID(), 24);
    EXPECT_EQ(loading->GetCachedClassID(), ClassIDs::Transform);
    loading->RegisterInstanceIDLocked();
    EXPECT_EQ(FindLoadedObject(24), loading);

    // A second object under a taken ID is not findable; the first stays mapped.
    Object* duplicate = Object::CreateFromClassID(ClassIDs::Transform, 20, 40, kCreateObjectDefault);
    EXPECT_EQ(FindLoadedObject(20), locked);
    // The duplicate's memory is released without touching the map entry for 20, which still
    // belongs to the first object; the check of ids[0] below depends on that.
    DestroyObjectMemory(duplicate);

    // IDs of loaded objects are overwritten with 0 and the others are kept: 20 and 22 become 0,
    // while 26, which no object has, stays.
    InstanceID ids[] = {20, 26, 22, 0};
    ClearLoadedInstanceIDs(ids, 4);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 26);
    EXPECT_EQ(ids[2], 0);
    for (Object* object : {locked, unlocked, loading})
        UnloadObjectNow(object);
    EXPECT_EQ(FindLoadedObject(20), nullptr);
}

TEST_F(ObjectTest, UnknownAbstractAndFactorylessClassesCreateNothing)
{
    // Each request that cannot be met returns null, whether the class is missing from the table or
    // cannot be instantiated.
    EXPECT_EQ(Object::CreateFromClassID(7, 0, 40, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::CreateFromClassID(ClassIDs::Behaviour, 0, 40, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::CreateFromClassID(ClassIDs::Object, 0, 40, kCreateObjectDefault), nullptr);
    // Nothing may be left in the map by the failed creations. With a null list the function only
    // counts.
    EXPECT_EQ(FindObjectsOfClass(ClassIDs::Object, nullptr, false), 0);
}

TEST_F(ObjectTest, FindsLiveObjectsOfAClassSortedByID)
{
    std::vector<Object*> created;
    // Run-time IDs step down, so among these four a later object has a lower ID and sorts first.
    // The fifth gets the given ID 40 and sorts last.
    for (int32_t classID : {ClassIDs::Transform, ClassIDs::RectTransform, ClassIDs::GameObject, ClassIDs::Camera})
        created.push_back(Object::CreateFromClassID(classID, 0, 40, kCreateObjectDefault));
    created.push_back(Object::CreateFromClassID(ClassIDs::Transform, 40, 40, kCreateObjectDefault));

    // The list starts with an entry to show that results are appended and that only the appended
    // part is sorted: 7 stays in front of the negative IDs.
    std::vector<InstanceID> ids = {7};
    // Derived classes count as well: two Transforms and one RectTransform make 3.
    EXPECT_EQ(FindInstanceIDsOfClass(ClassIDs::Transform, &ids, true), 3);
    EXPECT_EQ(ids, (std::vector<InstanceID>{7, created[1]->GetInstanceID(), created[0]->GetInstanceID(), 40}));
    // Component covers both Transforms, the RectTransform and the Camera, but not the GameObject.
    EXPECT_EQ(FindInstanceIDsOfClass(ClassIDs::Component, nullptr, false), 4);

    std::vector<Object*> all;
    EXPECT_EQ(FindObjectsOfClass(ClassIDs::Object, &all, true), 5);
    EXPECT_EQ(all, (std::vector<Object*>{created[3], created[2], created[1], created[0], created[4]}));
    for (Object* object : created)
        DeleteObjectNow(object);
    EXPECT_EQ(FindObjectsOfClass(ClassIDs::Object, nullptr, false), 0);
}

TEST_F(ObjectTest, DeleteTellsListenersBeforeTheIDIsErased)
{
    // Made directly through ProduceObject, since the class table would supply its own Transform
    // type and not the tracked one. The ID has to be assigned separately.
    Object* object = ProduceObject<TrackedTransform>(40, kCreateObjectDefault);
    object->AssignNewInstanceID();
    const InstanceID id = object->GetInstanceID();
    object->SetPersistent(true);
    gObjectEvents.clear();
    gDetachedIDs.clear();
    object->AddEventCallback(ObjectTestsRecordEvent, reinterpret_cast<void*>(100));
    PersistentObjectLoader loader;
    loader.detachObjectFromFile = ObjectTestsDetach;
    SetPersistentObjectLoader(loader);

    DeleteObjectNow(object);
    // The listener still sees the real ID, with user data 100 plus event kind 2, so it runs before
    // the ID is cleared.
    EXPECT_EQ(gObjectEvents, (std::vector<std::pair<InstanceID, int32_t>>{{id, 102}}));
    EXPECT_EQ(gDetachedIDs, (std::vector<int32_t>{id * 10 + 1}));
    // By the time the destructor runs the ID is already 0, so code in destructors cannot use it to
    // identify the object.
    EXPECT_EQ(gIDSeenInDestructor, 0);
    EXPECT_EQ(FindLoadedObject(id), nullptr);
    // Both functions accept null and do nothing.
    DeleteObjectNow(nullptr);
    UnloadObjectNow(nullptr);
}

TEST_F(ObjectTest, EventCallbackListAddsRemovesAndSurvivesSelfRemoval)
{
    Object* object = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
    void* data = reinterpret_cast<void*>(10);
    object->AddEventCallback(ObjectTestsRecordEvent, data);
    // The same function and data may be added twice. Each add makes its own entry and a removal
    // takes out just one, so one is left after the next line.
    object->AddEventCallback(ObjectTestsRecordEvent, data);
    object->RemoveEventCallback(ObjectTestsRecordEvent, data);
    EXPECT_TRUE(object->HasEventCallback(ObjectTestsRecordEvent, data));
    // An entry is matched by function and data together; data 11 matches nothing and the entry
    // with data 10 stays.
    object->RemoveEventCallback(ObjectTestsRecordEvent, reinterpret_cast<void*>(11));
    EXPECT_TRUE(object->HasEventCallback(ObjectTestsRecordEvent, data));

    object->AddEventCallback(ObjectTestsRemoveSelf, reinterpret_cast<void*>(20));
    gObjectEvents.clear();
    // The first call has kind 1: the newer callback records 20 + 1 = 21 and removes itself, then
    // the older one records 10 + 1 = 11. The second call has kind 0 and reaches only the older
    // one, which records 10.
    object->InvokeEventCallbacks(kObjectEventBecameInvisible);
    object->InvokeEventCallbacks(kObjectEventBecameVisible);
    const InstanceID id = object->GetInstanceID();
    // Front first: the self-removing node ran once, the other one both times.
    EXPECT_EQ(gObjectEvents, (std::vector<std::pair<InstanceID, int32_t>>{{id, 21}, {id, 11}, {id, 10}}));
    EXPECT_FALSE(object->HasEventCallback(ObjectTestsRemoveSelf, reinterpret_cast<void*>(20)));
    DeleteObjectNow(object);
}

TEST_F(ObjectTest, HeaderBitsHoldHideFlagsPersistenceAndClass)
{
    Object* object = Object::CreateFromClassID(ClassIDs::Camera, 0, 13, kCreateObjectDefault);
    // Hide flags are four bits wide, so 0x1F is cut to 0xF. Without the mask the fifth bit would
    // land on bit 19, the persistent flag.
    object->SetHideFlags(0x1F);
    EXPECT_EQ(object->GetHideFlags(), 0xF);
    object->SetPersistent(true);
    // The header packs the class ID from bit 20 up, the persistent flag in bit 19, the hide flags
    // in bits 15 to 18 and the allocation label in the low bits.
    EXPECT_EQ(object->GetHeaderBits(), (20u << 20) | (1u << 19) | (0xFu << 15) | 13u);
    object->SetPersistent(false);
    // Setting replaces the old flags and does not add to them: 0xF becomes 4, while the class and
    // label bits keep their values.
    object->SetHideFlags(4);
    EXPECT_EQ(object->GetHeaderBits(), (20u << 20) | (4u << 15) | 13u);
    UnloadObjectNow(object);
}

TEST_F(ObjectTest, LoaderIsAskedOnlyForPositiveIDs)
{
    // Static so that the lambda can count without a capture; reset by hand because the value
    // outlives a single run of the test.
    static int askedCount = 0;
    askedCount = 0;
    PersistentObjectLoader loader;
    loader.loadObject = [](InstanceID) -> Object* { ++askedCount; return nullptr; };
    loader.isObjectAvailable = [](InstanceID id) { return id == 500; };
    SetPersistentObjectLoader(loader);
    // Zero means null and negative IDs belong to run-time objects, so neither reaches the loader.
    // Only 12 does, and its null result is passed on.
    EXPECT_EQ(LoadObjectFromPersistentManager(0), nullptr);
    EXPECT_EQ(LoadObjectFromPersistentManager(-12), nullptr);
    EXPECT_EQ(askedCount, 0);
    EXPECT_EQ(LoadObjectFromPersistentManager(12), nullptr);
    EXPECT_EQ(askedCount, 1);
    // For an ID with no loaded object the answer comes from the loader's availability hook, and
    // nothing is loaded to find out.
    EXPECT_TRUE(IsObjectAvailable(500));
    EXPECT_FALSE(IsObjectAvailable(502));
}

// A load runs script code, which may destroy what is being loaded: the loader's pointer is not handed on, the map's
// entry is. The loader here makes object 14 and destroys it before returning, and keeps object 16.
TEST_F(ObjectTest, LoadHandsBackWhatTheMapHoldsAfterTheLoader)
{
    PersistentObjectLoader loader;
    loader.loadObject = [](InstanceID id) -> Object* {
        Object* object = Object::CreateFromClassID(ClassIDs::Camera, id, 13, kCreateObjectDefault);
        // For 14 the returned pointer refers to a destroyed object, so the caller may not
        // dereference it and has to look the ID up in the map again.
        if (id == 14)
            UnloadObjectNow(object);
        return object;
    };
    SetPersistentObjectLoader(loader);
    EXPECT_EQ(LoadObjectFromPersistentManager(14), nullptr);
    EXPECT_EQ(FindLoadedObject(14), nullptr);
    Object* kept = LoadObjectFromPersistentManager(16);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, FindLoadedObject(16));
    EXPECT_EQ(kept->GetInstanceID(), 16);
    UnloadObjectNow(kept);
}

TEST(ObjectImmediateDestroyGuard, IsAPlainFlag)
{
    EXPECT_FALSE(IsImmediateDestroyForbidden());
    SetImmediateDestroyForbidden(true);
    EXPECT_TRUE(IsImmediateDestroyForbidden());
    // The flag is global, so it is put back for the tests that follow.
    SetImmediateDestroyForbidden(false);
}

// Copying and destroying hierarchies over and over leaves the map full of the markers of destroyed objects, which
// its rebuilds clear: through them every live object stays findable and no destroyed one comes back.
TEST_F(ObjectTest, MapFindsLiveObjectsThroughManyCreateAndDestroyCycles)
{
    std::vector<Object*> survivors;
    for (int i = 0; i < 3000; ++i)
        survivors.push_back(Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault));
    // The baseline includes the 3000 survivors, and every cycle must come back to exactly this
    // count.
    const int32_t countBefore = GetLoadedObjectCount();
    std::vector<InstanceID> destroyed;
    // Run-time IDs are not reused, so the 40 cycles of 6000 objects put 240000 different IDs
    // through the map while the live count stays small.
    for (int cycle = 0; cycle < 40; ++cycle)
    {
        std::vector<Object*> batch;
        for (int i = 0; i < 6000; ++i)
            batch.push_back(Object::CreateFromClassID(ClassIDs::GameObject, 0, 40, kCreateObjectDefaultNoLock));
        ASSERT_EQ(GetLoadedObjectCount(), countBefore + 6000);
        // Every other object of the batch is checked before and after the batch goes.
        for (size_t i = 0; i < batch.size(); i += 2)
            ASSERT_EQ(FindLoadedObject(batch[i]->GetInstanceID()), batch[i]);
        destroyed.clear();
        for (Object* object : batch)
        {
            // The ID is saved before the delete, since the object cannot be asked for it
            // afterwards.
            destroyed.push_back(object->GetInstanceID());
            DeleteObjectNow(object);
        }
        ASSERT_EQ(GetLoadedObjectCount(), countBefore);
        for (size_t i = 0; i < destroyed.size(); i += 2)
            ASSERT_EQ(FindLoadedObject(destroyed[i]), nullptr);
        // Survivors are checked in each cycle, so an entry lost in a rebuild shows up in the cycle
        // that lost it.
        for (Object* survivor : survivors)
            ASSERT_EQ(FindLoadedObject(survivor->GetInstanceID()), survivor);
    }
    for (Object* survivor : survivors)
        DeleteObjectNow(survivor);
}

// IDs next to each other sit in neighbouring buckets, and an odd ID shares its even neighbour's: a dense block of
// both kinds fills every bucket of its stretch twice over. Each object stays findable under its own ID alone while
// the others around it come and go.
TEST_F(ObjectTest, MapKeepsObjectsApartWhoseIDsShareAndNeighbourBuckets)
{
    // An odd start and an even count give the IDs 1001 to 5096, half of them odd and half even.
    constexpr InstanceID kFirst = 1001;
    constexpr int kCount = 4096;
    std::vector<Object*> objects;
    for (int i = 0; i < kCount; ++i)
        objects.push_back(Object::CreateFromClassID(ClassIDs::Transform, kFirst + i, 40, kCreateObjectDefault));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(FindLoadedObject(kFirst + i), objects[i]) << kFirst + i;

    // The even IDs go: their odd neighbours, found past the markers left behind, stay.
    for (int i = 0; i < kCount; ++i)
        if ((kFirst + i) % 2 == 0)
            DeleteObjectNow(objects[i]);
    // A lookup has to go on past a marker and may not stop there, or odd IDs stored behind a
    // deleted even one would be lost.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(FindLoadedObject(kFirst + i), (kFirst + i) % 2 == 0 ? nullptr : objects[i]) << kFirst + i;

    // New objects under the freed IDs take the markers' places without hiding or replacing the odd ones.
    for (int i = 0; i < kCount; ++i)
        if ((kFirst + i) % 2 == 0)
            objects[i] = Object::CreateFromClassID(ClassIDs::GameObject, kFirst + i, 40, kCreateObjectDefault);
    // The replacements are GameObjects and the untouched odd objects Transforms, so the class
    // confirms which generation of object a lookup found.
    for (int i = 0; i < kCount; ++i)
    {
        Object* found = FindLoadedObject(kFirst + i);
        ASSERT_EQ(found, objects[i]) << kFirst + i;
        EXPECT_EQ(found->GetCachedClassID(), (kFirst + i) % 2 == 0 ? ClassIDs::GameObject : ClassIDs::Transform);
    }
    // The count runs over the map's entries, so an ID entered twice would make it larger than
    // 2048.
    EXPECT_EQ(FindInstanceIDsOfClass(ClassIDs::GameObject, nullptr, false), kCount / 2);
    for (Object* object : objects)
        DeleteObjectNow(object);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(FindLoadedObject(kFirst + i), nullptr) << kFirst + i;
}
