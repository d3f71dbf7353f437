// Tests of reading objects through the persistent manager: on demand, on a loading thread, and their integration.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "core/PlatformTime.h"
#include "core/ThreadID.h"
#include "object/PostLoadQueue.h"
#include "persistence/LoadProgress.h"
#include "persistence/tests/PersistentManagerTestSupport.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
using PersistentLoadingTest = PersistentManagerTest;

// Local IDs 1 to count, each storing its local ID as its value.
std::vector<StoredEntry> NumberedEntries(int32_t count)
{
    std::vector<StoredEntry> entries;
    for (int32_t localID = 1; localID <= count; ++localID)
        entries.push_back({localID, ClassIDs::TextAsset, localID, "n"});
    return entries;
}

std::vector<InstanceID> QueuedIDs(PersistentManager& manager)
{
    PostLoadQueue queue(kMemTempAlloc);
    manager.MoveQueueToPostLoadQueue(queue);
    std::vector<InstanceID> ids;
    for (int32_t index = 0; index < PostLoadQueue::kQueueCount; ++index)
        for (const PostLoadQueueEntry& entry : queue.GetQueue(index))
            ids.push_back(entry.object->GetInstanceID());
    queue.RegisterObjects();  // handed to the map so the fixture unloads them
    return ids;
}

void WaitFor(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::yield();
}

// A clock that moves 1.5 ms on every reading from the main thread.
std::atomic<int64_t> gSteppedClockTicks{0};
double SteppedClock()
{
    if (IsMainThread())
        ++gSteppedClockTicks;
    return static_cast<double>(gSteppedClockTicks.load()) * 0.0015;
}

// Blocks the loading thread inside the threaded after-load step of the object with the chosen value.
std::atomic<int32_t> gBlockedValue{0};
std::atomic<bool> gBlockedInside{false};
std::atomic<bool> gBlockedRelease{false};
void BlockingThreadedHook(AssetTestObject& object)
{
    if (object.m_Value != gBlockedValue.load())
        return;
    gBlockedInside.store(true);
    WaitFor(gBlockedRelease);
}
} // namespace

TEST(LoadProgress, StepsScaleTowardsTheTotalAndCapAtIt)
{
    float value = -1.0f;
    LoadProgress progress{&value, 0.9f, 4.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        progress.Step();
    EXPECT_FLOAT_EQ(value, 0.675f);
    progress.Step();
    progress.Step();
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    EXPECT_FLOAT_EQ(value, 0.9f);

    LoadProgress empty{&value, 0.5f, 0.0f, 0.0f};
    empty.Step();
    EXPECT_EQ(value, 1.0f);
    LoadProgress unobserved{nullptr, 0.9f, 2.0f, 0.0f};
    unobserved.Step();
    EXPECT_FLOAT_EQ(unobserved.done, 1.0f);
}

TEST_F(PersistentLoadingTest, LoadingThreadObjectsBecomeVisibleOnlyAsFramesIntegrateThem)
{
    WriteFile("sharedassets0.assets", BuildAssetBytes(NumberedEntries(6)));
    PersistentManager& manager = Manager();
    float progressValue = -1.0f;
    LoadProgress progress{&progressValue, 0.9f, 0.0f, 0.0f};
    gBlockedValue.store(3);
    gBlockedInside.store(false);
    gBlockedRelease.store(false);
    SetThreadedAfterLoadHook(BlockingThreadedHook);
    std::atomic<bool> readDone{false};
    std::thread loader([&] {
        EXPECT_FALSE(manager.ReadFileOnLoadingThread("sharedassets0.assets", nullptr, nullptr, -1, false, &progress));
        readDone.store(true);
        manager.AllowIntegrationAndWait();
    });

    // The loading thread is in the middle of the file; the main thread keeps running frames, which integrate
    // nothing before integration is allowed.
    WaitFor(gBlockedInside);
    for (int32_t frame = 0; frame < 3; ++frame)
        manager.IntegrateWithTimeBudget(1.0f);
    EXPECT_TRUE(manager.HasPendingIntegration());
    EXPECT_EQ(FindLoadedObject(2), nullptr);
    EXPECT_FLOAT_EQ(progressValue, 0.45f);
    gBlockedRelease.store(true);
    while (!manager.IsIntegrationAllowed())
        std::this_thread::yield();
    EXPECT_TRUE(readDone.load());
    EXPECT_FLOAT_EQ(progress.total, 6.0f);
    EXPECT_FLOAT_EQ(progressValue, 0.9f);
    for (InstanceID instanceID = 2; instanceID <= 12; instanceID += 2)
        EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
    EXPECT_TRUE(AfterLoadCalls().empty());

    // A budget below zero still integrates one object per frame, in reading order.
    for (int32_t frame = 1; frame <= 6; ++frame)
    {
        SCOPED_TRACE(frame);
        manager.IntegrateWithTimeBudget(-1.0f);
        for (int32_t localID = 1; localID <= 6; ++localID)
        {
            Object* object = FindLoadedObject(2 * localID);
            EXPECT_EQ(object != nullptr, localID <= frame);
            EXPECT_EQ(object != nullptr ? AsTest(object)->m_Value : localID, localID);
        }
    }
    loader.join();
    EXPECT_FALSE(manager.IsIntegrationAllowed());
    EXPECT_FALSE(manager.HasPendingIntegration());
    EXPECT_EQ(AfterLoadCalls(),
              (std::vector<std::pair<InstanceID, int32_t>>{{2, 3}, {4, 3}, {6, 3}, {8, 3}, {10, 3}, {12, 3}}));
}

TEST_F(PersistentLoadingTest, FrameBudgetOfEachPriorityBoundsTheObjectsIntegrated)
{
    const struct
    {
        int32_t priority;
        double budgetSeconds;
        int32_t objectsPerFrame;  // with a clock that moves 1.5 ms per object
    } cases[] = {{0, 0.002, 2}, {1, 0.004, 3}, {2, 0.010, 7}, {4, 0.050, 34}, {3, 0.004, 3}, {7, 0.004, 3}};
    WriteFile("sharedassets0.assets", BuildAssetBytes(NumberedEntries(60)));
    PersistentManager& manager = Manager();
    std::thread loader([&] {
        manager.ReadFileOnLoadingThread("sharedassets0.assets", nullptr, nullptr, -1, false, nullptr);
        manager.AllowIntegrationAndWait();
    });
    while (!manager.IsIntegrationAllowed())
        std::this_thread::yield();

    SetMonotonicClockSource(SteppedClock);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_DOUBLE_EQ(GetIntegrationTimeBudgetSeconds(c.priority), c.budgetSeconds);
        const size_t before = AfterLoadCalls().size();
        manager.IntegrateWithTimeBudget(static_cast<float>(GetIntegrationTimeBudgetSeconds(c.priority)));
        EXPECT_EQ(AfterLoadCalls().size() - before, static_cast<size_t>(c.objectsPerFrame));
    }
    SetMonotonicClockSource(nullptr);
    // 52 of 60 are in; the last frame stops at the empty queue.
    manager.IntegrateWithTimeBudget(1000.0f);
    EXPECT_EQ(AfterLoadCalls().size(), 60u);
    loader.join();
}

TEST_F(PersistentLoadingTest, FrameNeverWaitsForTheLoadingThreadAndStallsOnAnIncompleteRecord)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 99, "slow"}, {2, ClassIDs::TextAsset, 2, "b"}}));
    PersistentManager& manager = Manager();
    const InstanceID slowID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    gBlockedValue.store(99);
    gBlockedInside.store(false);
    gBlockedRelease.store(false);
    SetThreadedAfterLoadHook(BlockingThreadedHook);

    LogCapture capture;
    std::thread reader([&] { EXPECT_NE(manager.ReadObjectOnLoadingThread(slowID), nullptr); });
    WaitFor(gBlockedInside);
    // Started once the record exists, so the waiter finds a queue to wait for.
    std::thread waiter([&] { manager.AllowIntegrationAndWait(); });
    while (!manager.IsIntegrationAllowed())
        std::this_thread::yield();

    // The reader holds the main mutex; the frame neither waits for it nor integrates the unfinished object. The
    // waiter polls under the integration lock, so a frame that finds it taken skips silently: run frames until one
    // reaches the unfinished record, within a bound.
    for (int frame = 0; frame < 200000 && capture.Texts().empty(); ++frame)
    {
        manager.IntegrateWithTimeBudget(1.0f);
        std::this_thread::yield();
    }
    EXPECT_TRUE(manager.HasPendingIntegration());
    EXPECT_EQ(FindLoadedObject(slowID), nullptr);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{"Stalling Integration because ThreadAwake for object is not completed"});

    gBlockedRelease.store(true);
    reader.join();
    while (manager.HasPendingIntegration())
        manager.IntegrateWithTimeBudget(1.0f);
    waiter.join();
    ASSERT_NE(FindLoadedObject(slowID), nullptr);
    EXPECT_EQ(AsTest(FindLoadedObject(slowID))->m_Value, 99);
}

TEST_F(PersistentLoadingTest, LoadingTheObjectStillBeingReadGivesNullInsteadOfASecondObject)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 77, "self"}}));
    PersistentManager& manager = Manager();
    const InstanceID instanceID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    static Object* loadedFromInside;
    loadedFromInside = reinterpret_cast<Object*>(1);
    // Code on the loading thread asks for the object while its own record is still incomplete.
    SetThreadedAfterLoadHook([](AssetTestObject& object) {
        loadedFromInside = PersistentManager::GetGlobal()->LoadObject(object.GetInstanceID());
    });

    LogCapture capture;
    Object* read = nullptr;
    std::thread reader([&] { read = manager.ReadObjectOnLoadingThread(instanceID); });
    reader.join();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(loadedFromInside, nullptr);
    EXPECT_EQ(FindLoadedObject(instanceID), nullptr);
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{
                  "Internal thread activation error. Activating object that has not been fully thread loaded."});

    manager.IntegrateAllQueued();
    EXPECT_EQ(FindLoadedObject(instanceID), read);
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{instanceID, 3}}));
}

TEST_F(PersistentLoadingTest, QueuedObjectIsIntegratedWhenTheMainThreadAsksForIt)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"}}));
    PersistentManager& manager = Manager();
    const InstanceID instanceID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    Object* first = nullptr;
    Object* second = nullptr;
    // A reference resolved off the main thread reads into the queue.
    std::thread reader([&] {
        first = DerefFromAnyThread(instanceID);
        second = manager.ReadObjectOnLoadingThread(instanceID);
    });
    reader.join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager.FindQueuedObject(instanceID), first);
    EXPECT_TRUE(manager.IsBeingLoaded(instanceID));
    EXPECT_TRUE(IsObjectAvailable(instanceID));
    EXPECT_EQ(FindLoadedObject(instanceID), nullptr);

    Object* resolved = PPtr<Object>(instanceID);
    EXPECT_EQ(resolved, first);
    EXPECT_EQ(FindLoadedObject(instanceID), first);
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{instanceID, 3}}));
    // One record only, and it is gone.
    EXPECT_FALSE(manager.HasPendingIntegration());
    EXPECT_EQ(manager.FindQueuedObject(instanceID), nullptr);
}

TEST_F(PersistentLoadingTest, BulkReadSkipsLoadedQueuedAndNullIDsButCountsAStepForEach)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "loaded"},
                                           {2, ClassIDs::TextAsset, 2, "queued"},
                                           {3, ClassIDs::TimeManager, 3, "manager"},
                                           {4, ClassIDs::TextAsset, 4, "asset"}}));
    PersistentManager& manager = Manager();
    InstanceID ids[4];
    for (int32_t localID = 1; localID <= 4; ++localID)
        ids[localID - 1] = manager.InstanceIDFromPathAndLocalID("a.assets", localID);
    const InstanceID unmapped = 5000;
    ASSERT_NE(static_cast<Object*>(PPtr<Object>(ids[0])), nullptr);
    ASSERT_NE(manager.ReadObjectOnLoadingThread(ids[1]), nullptr);
    AfterLoadCalls().clear();

    float value = 0.0f;
    LoadProgress progress{&value, 1.0f, 7.0f, 0.0f};
    const InstanceID list[] = {ids[0], ids[1], 0, ids[3], unmapped, ids[2], ids[3]};
    std::thread reader([&] { manager.ReadObjectsOnLoadingThread(list, 7, &progress); });
    reader.join();
    EXPECT_FLOAT_EQ(progress.done, 7.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    for (InstanceID instanceID : {ids[1], ids[2], ids[3]})
        EXPECT_TRUE(manager.IsBeingLoaded(instanceID));

    // Everything at once: the game manager's queue first, then the plain assets by ascending ID.
    manager.IntegrateAllQueued();
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{ids[2], 3}, {ids[1], 3}, {ids[3], 3}}));
    for (InstanceID instanceID : ids)
        EXPECT_NE(FindLoadedObject(instanceID), nullptr);
    manager.ReadObjectsOnLoadingThread(list, 0, nullptr);
    EXPECT_FALSE(manager.HasPendingIntegration());
}

// The records of a bulk read carry each object's ID and class on to the post-load queue, which sorts runs of
// classes into their queues; a change of class between neighbours must not keep the queue of the one before.
TEST_F(PersistentLoadingTest, MovedRecordsLandInTheQueueOfTheirOwnClass)
{
    const int16_t classes[] = {ClassIDs::TextAsset, ClassIDs::TextAsset, ClassIDs::TimeManager, ClassIDs::Rigidbody,
                               ClassIDs::TextAsset, ClassIDs::GameObject, ClassIDs::GameObject, ClassIDs::Rigidbody};
    std::vector<StoredEntry> entries;
    for (int32_t i = 0; i < 8; ++i)
        entries.push_back({i + 1, classes[i], i + 1, "x"});
    WriteFile("level2", BuildAssetBytes(entries));
    PersistentManager& manager = Manager();
    manager.RaiseInstanceIDFloor();
    std::thread reader([&] { manager.ReadFileOnLoadingThread("level2", nullptr, nullptr, -1, true, nullptr); });
    reader.join();

    PostLoadQueue queue(kMemTempAlloc);
    manager.MoveQueueToPostLoadQueue(queue);
    std::vector<int32_t> valuesByQueue[PostLoadQueue::kQueueCount];
    for (int32_t index = 0; index < PostLoadQueue::kQueueCount; ++index)
        for (const PostLoadQueueEntry& entry : queue.GetQueue(index))
        {
            SCOPED_TRACE(index);
            EXPECT_EQ(entry.instanceID, entry.object->GetInstanceID());
            EXPECT_EQ(entry.classID, entry.object->GetCachedClassID());
            EXPECT_EQ(PostLoadQueue::GetQueueIndexOfClass(entry.classID), index);
            valuesByQueue[index].push_back(AsTest(entry.object)->m_Value);
        }
    EXPECT_EQ(valuesByQueue[0], std::vector<int32_t>{3});
    EXPECT_EQ(valuesByQueue[1], (std::vector<int32_t>{1, 2, 5}));
    EXPECT_EQ(valuesByQueue[2], (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(valuesByQueue[4], (std::vector<int32_t>{6, 7}));
    queue.RegisterObjects();  // handed to the map so the fixture unloads them
}

TEST_F(PersistentLoadingTest, WholeFileWithAPreallocatedRangeGetsConsecutiveIDsWithoutMapEntries)
{
    WriteFile("level1", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"},
                                         {2, ClassIDs::TextAsset, 2, "b"},
                                         {3, ClassIDs::GameManager, 3, "abstract"},
                                         {5, ClassIDs::TextAsset, 5, "c", 0, 2}}));
    PersistentManager& manager = Manager();
    manager.RaiseInstanceIDFloor();
    LoadProgress progress{nullptr, 0.9f, 1.0f, 0.0f};
    std::thread reader([&] { manager.ReadFileOnLoadingThread("level1", nullptr, nullptr, -1, true, &progress); });
    reader.join();
    EXPECT_FLOAT_EQ(progress.total, 4.0f);
    EXPECT_FLOAT_EQ(progress.done, 3.0f);
    manager.Lock();
    EXPECT_EQ(manager.GetRemapper().GetHighestID(), 10012);
    EXPECT_EQ(manager.GetRemapper().GetRangeFile(), -1);
    FileAndLocalID pair;
    EXPECT_FALSE(manager.GetRemapper().InstanceIDToFileAndLocal(10004, pair));
    manager.Unlock();

    PostLoadQueue queue(kMemTempAlloc);
    manager.MoveQueueToPostLoadQueue(queue);
    const LabeledArray<PostLoadQueueEntry>& assets = queue.GetQueue(1);
    ASSERT_EQ(assets.Size(), 3u);
    const InstanceID expected[] = {10004, 10006, 10012};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(assets[i].object->GetInstanceID(), expected[i]);
        // Scene objects of a range belong to no file.
        EXPECT_FALSE(assets[i].object->IsPersistent());
    }
    // The reference inside the file took the range's ID of local 2.
    EXPECT_EQ(AsTest(assets[2].object)->m_Other.GetInstanceID(), 10006);
    queue.RegisterObjects();
    manager.RunPostLoadQueue(queue);
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{10004, 3}, {10006, 3}, {10012, 3}}));
}

// Records of a bulk read are made a batch ahead of the reads. An object whose threaded after-load step asks for a
// later object of the same read gets it read there and then, whether its record was made already (same batch) or
// not (a later batch); the bulk read passes over it, so each object is read, completed and queued once.
TEST_F(PersistentLoadingTest, NestedReadsOfLaterObjectsOfTheBulkReadReadThemOnce)
{
    static std::vector<int32_t> threadedValues;
    static Object* nestedResults[2];
    for (const bool preallocate : {true, false})
    {
        SCOPED_TRACE(preallocate ? "preallocated range" : "mapped IDs");
        const std::string path = preallocate ? "nested-range" : "nested-mapped";
        // Object 2 refers to object 50, in its own batch of records; object 3 to object 100, in a later one.
        std::vector<StoredEntry> entries = NumberedEntries(150);
        entries[1] = {2, ClassIDs::TextAsset, 2, "asks", 0, 50};
        entries[2] = {3, ClassIDs::TextAsset, 3, "asks", 0, 100};
        WriteFile(path, BuildAssetBytes(entries));
        PersistentManager& manager = Manager();
        manager.RaiseInstanceIDFloor();
        threadedValues.clear();
        nestedResults[0] = nestedResults[1] = nullptr;
        SetThreadedAfterLoadHook([](AssetTestObject& object) {
            threadedValues.push_back(object.m_Value);
            if (object.m_Value == 2 || object.m_Value == 3)
                nestedResults[object.m_Value - 2] =
                    PersistentManager::GetGlobal()->ReadObjectOnLoadingThread(object.m_Other.GetInstanceID());
        });
        std::thread reader([&] { manager.ReadFileOnLoadingThread(path, nullptr, nullptr, -1, preallocate, nullptr); });
        reader.join();
        SetThreadedAfterLoadHook(nullptr);

        ASSERT_NE(nestedResults[0], nullptr);
        ASSERT_NE(nestedResults[1], nullptr);
        EXPECT_EQ(AsTest(nestedResults[0])->m_Value, 50);
        EXPECT_EQ(AsTest(nestedResults[1])->m_Value, 100);
        // Each nested object was read inside the asking object's step, and not again when the bulk read came to it.
        ASSERT_EQ(threadedValues.size(), 150u);
        EXPECT_EQ(std::vector<int32_t>(threadedValues.begin(), threadedValues.begin() + 6),
                  (std::vector<int32_t>{1, 2, 50, 3, 100, 4}));
        EXPECT_EQ(std::count(threadedValues.begin(), threadedValues.end(), 50), 1);
        EXPECT_EQ(std::count(threadedValues.begin(), threadedValues.end(), 100), 1);
        const std::vector<InstanceID> queued = QueuedIDs(manager);
        ASSERT_EQ(queued.size(), 150u);
        EXPECT_EQ(std::set<InstanceID>(queued.begin(), queued.end()).size(), 150u);
        for (Object* nested : nestedResults)
            EXPECT_NE(std::find(queued.begin(), queued.end(), nested->GetInstanceID()), queued.end());
    }
}

TEST_F(PersistentLoadingTest, ListedLocalIDsFillTheCallersArrayAndUnfitRangesFallBackToMappedIDs)
{
    WriteFile("level1", BuildAssetBytes({{-3, ClassIDs::TextAsset, -3, "negative"}, {4, ClassIDs::TextAsset, 4, "d"}}));
    PersistentManager& manager = Manager();
    manager.RaiseInstanceIDFloor();
    const int32_t chosen[] = {4};
    InstanceID out[2] = {};
    EXPECT_FALSE(manager.ReadFileOnLoadingThread("level1", chosen, out, 1, true, nullptr));
    EXPECT_EQ(out[0], 10010);
    EXPECT_EQ(QueuedIDs(manager), std::vector<InstanceID>{10010});

    // A negative local ID would give an ID below the range, one another object may own.
    const int32_t both[] = {-3, 4};
    LogCapture capture;
    EXPECT_FALSE(manager.ReadFileOnLoadingThread("level1", both, out, 2, true, nullptr));
    EXPECT_EQ(LogMessages(capture.Texts()),
              std::vector<std::string>{"The local IDs of \"level1\" do not fit a preallocated instance-ID range; its "
                                       "objects are read with mapped IDs."});
    EXPECT_EQ(out[0], 10012);
    EXPECT_EQ(out[1], 10014);
    EXPECT_EQ(QueuedIDs(manager), (std::vector<InstanceID>{10012, 10014}));
    // Mapped IDs already loaded come back as 0 and are not read again.
    EXPECT_FALSE(manager.ReadFileOnLoadingThread("level1", both, out, 2, false, nullptr));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_FALSE(manager.HasPendingIntegration());
    EXPECT_TRUE(manager.ReadFileOnLoadingThread("missing", both, out, 2, false, nullptr));
}

TEST_F(PersistentLoadingTest, AvailabilityNeedsAPresentEntryOfAConcreteRegisteredClass)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"},
                                           {2, ClassIDs::GameManager, 2, "abstract"},
                                           {3, 200, 3, "unregistered"}}));
    PersistentManager& manager = Manager();
    const struct
    {
        const char* path;
        int32_t localID;
        bool available;
    } cases[] = {{"a.assets", 1, true}, {"a.assets", 2, false}, {"a.assets", 3, false}, {"a.assets", 4, false},
                 {"missing.assets", 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.localID);
        EXPECT_EQ(manager.IsObjectAvailable(manager.InstanceIDFromPathAndLocalID(c.path, c.localID)), c.available);
    }
    EXPECT_FALSE(manager.IsObjectAvailable(123456));
}

TEST_F(PersistentLoadingTest, ReloadReadsTheStoredFieldsIntoTheSameObject)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 41, "stored"}}));
    PersistentManager& manager = Manager();
    AssetTestObject* object = AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("a.assets", 1)));
    ASSERT_NE(object, nullptr);
    object->m_Value = 0;
    object->m_Label = "changed";
    EXPECT_TRUE(manager.ReloadFromDisk(*object));
    EXPECT_EQ(object->m_Value, 41);
    EXPECT_EQ(object->m_Label, "stored");
    EXPECT_EQ(FindLoadedObject(object->GetInstanceID()), object);
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{2, 1}, {2, 1}}));

    LogCapture capture;
    Object* runTime = Object::CreateFromClassID(ClassIDs::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(manager.ReloadFromDisk(*runTime));
    Object* orphan = Object::CreateFromClassID(ClassIDs::TextAsset,
                                               manager.InstanceIDFromPathAndLocalID("missing.assets", 1),
                                               kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(manager.ReloadFromDisk(*orphan));
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{"Trying to reload asset from disk that is not stored on disk",
                                        "Trying to reload asset but can't find object on disk"}));
}

namespace
{
// Destroys the object storing 66 from inside its own after-load step, as a script's Awake or event handler may.
void DestroyValue66AfterLoad(AssetTestObject& object)
{
    if (object.m_Value == 66)
        DeleteObjectNow(&object);
}

// How a destroyed-in-load object is asked for: read on the main thread, or read on a loading thread first and
// integrated on demand; through the manager, the object layer's loader or a reference.
enum class LoadRoute { kManager, kObjectLayer, kReference };
struct SelfDestroyingLoadCase
{
    const char* name;
    bool queuedFirst;
    LoadRoute route;
};
} // namespace

TEST_F(PersistentLoadingTest, AnObjectDestroyedByItsOwnAfterLoadIsHandedBackAsNone)
{
    const SelfDestroyingLoadCase cases[] = {
        {"main-thread read through the manager", false, LoadRoute::kManager},
        {"main-thread read through the object layer", false, LoadRoute::kObjectLayer},
        {"main-thread read through a reference", false, LoadRoute::kReference},
        {"queued read integrated through the manager", true, LoadRoute::kManager},
        {"queued read integrated through a reference", true, LoadRoute::kReference},
    };
    PersistentManager& manager = Manager();
    SetAfterLoadHook(DestroyValue66AfterLoad);
    const auto load = [&manager](InstanceID instanceID, LoadRoute route) -> Object* {
        switch (route)
        {
        case LoadRoute::kManager:
            return manager.LoadObject(instanceID);
        case LoadRoute::kObjectLayer:
            return LoadObjectFromPersistentManager(instanceID);
        case LoadRoute::kReference:
            return PPtr<Object>(instanceID);
        }
        return nullptr;
    };
    for (const SelfDestroyingLoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A file per case: a destroyed object leaves its file for good.
        const std::string path = std::string(c.name) + ".assets";
        WriteFile(path, BuildAssetBytes({{1, ClassIDs::TextAsset, 66, "doomed"}, {2, ClassIDs::TextAsset, 5, "kept"}}));
        const InstanceID doomed = manager.InstanceIDFromPathAndLocalID(path, 1);
        const InstanceID kept = manager.InstanceIDFromPathAndLocalID(path, 2);
        if (c.queuedFirst)
        {
            std::thread reader([&] {
                manager.ReadObjectOnLoadingThread(doomed);
                manager.ReadObjectOnLoadingThread(kept);
            });
            reader.join();
            ASSERT_NE(manager.FindQueuedObject(doomed), nullptr);
        }
        AfterLoadCalls().clear();
        EXPECT_EQ(load(doomed, c.route), nullptr);
        EXPECT_EQ(FindLoadedObject(doomed), nullptr);
        // The after-load step ran once: the destroyed object is not read again.
        const int32_t mode = c.queuedFirst ? 3 : 1;
        EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{doomed, mode}}));

        // Its neighbour, whose after-load keeps it, comes back as the object in the map.
        Object* survivor = load(kept, c.route);
        ASSERT_NE(survivor, nullptr);
        EXPECT_EQ(survivor, FindLoadedObject(kept));
        EXPECT_EQ(AsTest(survivor)->m_Value, 5);
        EXPECT_FALSE(manager.HasPendingIntegration());
    }
}
