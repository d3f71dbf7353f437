// Tests of objects read on a loading thread: invisible until the post-load queue integrates them, in class order.
#include <gtest/gtest.h>

#include <thread>

#include "object/PostLoadQueue.h"
#include "persistence/tests/AssetFileTestSupport.h"

namespace
{
// Proves that objects read on another thread cannot be looked up until a queue on the test thread
// registers them, and that their after-load calls then follow queue and ID order. A hand-built
// file supplies five objects of four classes, a thread reads them, and the joined result goes into
// the queue. The fixture widens the set of registered classes so that the objects fall into
// different queues.
class AssetFileLoadingTest : public AssetFileTest
{
protected:
    std::vector<int32_t> StoredClassIDs() const override
    {
        return {ClassIDs::TextAsset, ClassIDs::TimeManager, ClassIDs::Rigidbody, ClassIDs::GameObject};
    }
};

// Version 9: five objects sharing one 20-byte record; local ID, class.
std::vector<uint8_t> LoadingFixture()
{
    const struct
    {
        int32_t localID;
        int16_t classID;
    } entries[] = {{1, ClassIDs::GameObject}, {2, ClassIDs::Rigidbody}, {3, ClassIDs::TextAsset},
                   {4, ClassIDs::TimeManager}, {5, ClassIDs::TextAsset}};
    FixtureBytes metadata;
    metadata.Text("1.0.0f1").Little32(9).Little32(0).Little32(0).Little32(5);
    // Every entry gives offset 0 and size 20, so one stored record serves all five objects and
    // only the local ID and class differ.
    for (const auto& entry : entries)
        metadata.Little32(static_cast<uint32_t>(entry.localID))
            .Little32(0)
            .Little32(20)
            .Little32(static_cast<uint32_t>(entry.classID))
            .Word16(static_cast<uint16_t>(entry.classID), false)
            .Word16(0, false);
    metadata.Little32(0).Text("");
    // Rounds the end of the metadata up to a multiple of 16: 20 + 129 = 149 bytes, and (149 + 15)
    // & ~15 = 160. The file size is then 160 + 20 = 180.
    const uint32_t dataOffset = static_cast<uint32_t>((20 + metadata.Size() + 15) & ~size_t(15));
    FixtureBytes file;
    file.Big32(static_cast<uint32_t>(metadata.Size())).Big32(dataOffset + 20).Big32(9).Big32(dataOffset);
    file.Big32(0).Append(metadata.Bytes()).PadTo(dataOffset).Append(AssetTestObjectBytes(3, "t", 0, 0));
    return file.Bytes();
}
} // namespace

TEST_F(AssetFileLoadingTest, LoadingThreadObjectsStayInvisibleUntilIntegratedInQueueOrder)
{
    MemoryAssetSource source(LoadingFixture());
    AssetFile file;
    ASSERT_TRUE(source.Open(file));

    // Instance IDs deliberately out of class order: within a queue the lower ID completes first.
    const std::pair<int32_t, InstanceID> reads[] = {{1, 20}, {2, 18}, {3, 16}, {4, 22}, {5, 12}};
    std::vector<Object*> objects;
    std::thread loader([&] {
        for (const auto& [localID, instanceID] : reads)
        {
            Object* object = nullptr;
            file.ReadObject(localID, instanceID, kCreateObjectFromNonMainThread, true, object);
            objects.push_back(object);
        }
    });
    // The join must come before the vector is read, since the thread fills it without a lock.
    loader.join();

    ASSERT_EQ(objects.size(), 5u);
    for (Object* object : objects)
    {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(FindLoadedObject(object->GetInstanceID()), nullptr);
        EXPECT_EQ(static_cast<AssetTestObject*>(object)->m_Label, "t");
        EXPECT_EQ(static_cast<AssetTestObject*>(object)->readOptions, 0x800101u);
    }
    EXPECT_TRUE(AfterLoadCalls().empty());

    PostLoadQueue queue(kMemTempAlloc);
    queue.Reserve(objects.size());
    for (Object* object : objects)
        queue.Add(object);
    // All objects are registered before any is completed, so an after-load step can already find
    // the others by ID.
    queue.RegisterObjects();
    for (Object* object : objects)
        EXPECT_EQ(FindLoadedObject(object->GetInstanceID()), object);
    // The argument 3 reaches OnAfterLoad as its mode. Both text assets share a queue, and ID 12
    // completes before 16 although it was added last.
    queue.CompleteAllSortedByID(3);
    // Game manager (queue 0), plain assets (1) by ascending ID, body (2), game object (4).
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{22, 3}, {12, 3}, {16, 3}, {18, 3}, {20, 3}}));
    queue.Clear();
    for (Object* object : objects)
        DeleteObjectNow(object);
}
