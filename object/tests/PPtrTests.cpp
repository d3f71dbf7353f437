// Tests of object references: resolution through the map, the pluggable loader, and wrapper identity.
#include "object/PPtr.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/ThreadID.h"
#include "object/tests/ClassTableFixture.h"

namespace
{
// Drives object references and script wrappers against a fake loader and fake runtime hooks, both
// installed by the fixture before a test and replaced with empty sets after it. The two loader
// callbacks append to one request list, the loading-thread one with the sign flipped, so a test
// can read from the list which path a miss took and in what order. The list outlives a test, which
// is why the setup clears it.
std::vector<InstanceID> gLoaderRequests;

// A stand-in persistent manager: ID 1000 is a texture in a file, read again on demand under the same ID.
Object* PPtrTestsLoadObject(InstanceID instanceID)
{
    gLoaderRequests.push_back(instanceID);
    // A refused ID has already been recorded above, so a failed load still leaves its trace in the
    // request list.
    if (instanceID != 1000)
        return nullptr;
    return Object::CreateFromClassID(ClassIDs::Texture2D, instanceID, 40, kCreateObjectDefault);
}

Object* PPtrTestsReadOnLoadingThread(InstanceID instanceID)
{
    gLoaderRequests.push_back(-instanceID);
    return nullptr;
}

// A script wrapper: the cached native pointer and the instance ID.
struct FakeWrapper
{
    Object* cached = nullptr;
    InstanceID instanceID = 0;
};

// The object system treats wrappers as opaque runtime objects; these tests stand in plain structs.
ScriptingObjectPtr AsWrapper(FakeWrapper* wrapper)
{
    // Only the hooks below can look inside the result, because they cast it back to FakeWrapper;
    // it is no real runtime object.
    return reinterpret_cast<ScriptingObjectPtr>(wrapper);
}

FakeWrapper* FromWrapper(ScriptingObjectPtr wrapper)
{
    return reinterpret_cast<FakeWrapper*>(wrapper);
}

ScriptingObjectHooks PPtrTestsWrapperHooks()
{
    ScriptingObjectHooks hooks;
    hooks.getCachedPointer = [](ScriptingObjectPtr wrapper) { return FromWrapper(wrapper)->cached; };
    hooks.setCachedPointer = [](ScriptingObjectPtr wrapper, Object* object) {
        FromWrapper(wrapper)->cached = object;
    };
    hooks.getInstanceID = [](ScriptingObjectPtr wrapper) { return FromWrapper(wrapper)->instanceID; };
    hooks.gcHandleNew = [](ScriptingObjectPtr) { return 77; };
    hooks.gcHandleFree = [](int32_t) {};
    return hooks;
}
} // namespace

class PPtrTest : public ClassTableTest
{
protected:
    void SetUp() override
    {
        ClassTableTest::SetUp();
        // Makes the test's own thread the main one; the worker test relies on this, as
        // DerefFromAnyThread takes a different path on each.
        RecordMainThread();
        gLoaderRequests.clear();
        PersistentObjectLoader loader;
        loader.loadObject = PPtrTestsLoadObject;
        loader.readObjectOnLoadingThread = PPtrTestsReadOnLoadingThread;
        SetPersistentObjectLoader(loader);
        SetScriptingObjectHooks(PPtrTestsWrapperHooks());
    }
    void TearDown() override
    {
        SetPersistentObjectLoader({});
        SetScriptingObjectHooks({});
        ClassTableTest::TearDown();
    }
};

TEST_F(PPtrTest, ResolvesThroughTheMapAndLoadsOnlyPositiveMisses)
{
    Object* transform = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
    const InstanceID runTimeID = transform->GetInstanceID();
    PPtr<Object> reference(transform);
    EXPECT_EQ(reference.Resolve(), transform);
    EXPECT_EQ(PPtr<Object>().Resolve(), nullptr);

    DeleteObjectNow(transform);
    // A miss on a run-time ID ends as null without a loader call, which the empty request list
    // proves.
    EXPECT_EQ(PPtr<Object>(runTimeID).Resolve(), nullptr);
    EXPECT_TRUE(gLoaderRequests.empty());

    // An unloaded asset comes back under its old ID.
    Object* texture = PPtr<Object>(1000).Resolve();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetInstanceID(), 1000);
    UnloadObjectNow(texture);
    Object* again = ResolveObjectRefUnchecked(1000);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInstanceID(), 1000);
    EXPECT_EQ(PPtr<Object>(1002).Resolve(), nullptr);
    // Each positive miss left one entry: 1000 at first, 1000 again because unloading took it out
    // of the map, and 1002, which was asked for although the loader refuses it.
    EXPECT_EQ(gLoaderRequests, (std::vector<InstanceID>{1000, 1000, 1002}));
    UnloadObjectNow(again);
}

TEST_F(PPtrTest, OtherThreadsLookUpUnderTheLockAndReadOnTheLoadingThread)
{
    Object* transform = Object::CreateFromClassID(ClassIDs::Transform, 0, 40, kCreateObjectDefault);
    Object* foundOnWorker = nullptr;
    // Starts out non-null, so the null expected later must have been written by the worker.
    Object* missOnWorker = transform;
    std::thread worker([&] {
        foundOnWorker = DerefFromAnyThread(transform->GetInstanceID());
        missOnWorker = DerefFromAnyThread(1000);
    });
    worker.join();
    EXPECT_EQ(foundOnWorker, transform);
    EXPECT_EQ(missOnWorker, nullptr);
    // The worker's miss on 1000 went to the loading-thread callback, recorded as -1000, and not to
    // the ordinary load.
    EXPECT_EQ(gLoaderRequests, (std::vector<InstanceID>{-1000}));
    // On the main thread it is the ordinary resolution.
    Object* texture = DerefFromAnyThread(1000);
    EXPECT_NE(texture, nullptr);
    UnloadObjectNow(texture);
    UnloadObjectNow(transform);
}

TEST_F(PPtrTest, WrapperIdentityFollowsTheNativeObject)
{
    Object* camera = Object::CreateFromClassID(ClassIDs::Camera, 0, 40, kCreateObjectDefault);
    Object* script = Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, 40, kCreateObjectDefault);
    FakeWrapper cameraWrapper{camera, camera->GetInstanceID()};
    FakeWrapper secondCameraWrapper{camera, camera->GetInstanceID()};
    FakeWrapper scriptWrapper{nullptr, script->GetInstanceID()};
    FakeWrapper assetWrapper{nullptr, 1000};
    FakeWrapper destroyedWrapper{nullptr, -9998};

    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(&cameraWrapper), nullptr));
    // A wrapper without a living native object equals null, so the comparison looks past the
    // wrapper's own address.
    EXPECT_TRUE(CompareBaseObjects(AsWrapper(&destroyedWrapper), nullptr));
    EXPECT_TRUE(CompareBaseObjects(AsWrapper(&cameraWrapper), AsWrapper(&secondCameraWrapper)));
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(&cameraWrapper), AsWrapper(&destroyedWrapper)));
    EXPECT_FALSE(CompareBaseObjects(AsWrapper(&cameraWrapper), AsWrapper(&assetWrapper)));

    EXPECT_FALSE(IsNativeObjectAlive(nullptr));
    EXPECT_FALSE(IsNativeObjectAlive(AsWrapper(&scriptWrapper)));   // a script component without its native pointer
    EXPECT_TRUE(IsNativeObjectAlive(AsWrapper(&assetWrapper)));     // read again from its file

    // Binding and releasing a wrapper: the native pointer is cleared and the handle freed.
    camera->SetScriptWrapper(AsWrapper(&cameraWrapper));
    EXPECT_EQ(camera->GetScriptWrapperHandle(), 77);
    DeleteObjectNow(camera);
    EXPECT_EQ(cameraWrapper.cached, nullptr);
    EXPECT_FALSE(IsNativeObjectAlive(AsWrapper(&cameraWrapper)));
    UnloadObjectNow(script);
    // The aliveness check on the asset wrapper loaded 1000 as a side effect, so it is fetched from
    // the map and unloaded here.
    UnloadObjectNow(FindLoadedObject(1000));
}

TEST_F(PPtrTest, FileReferencesGoThroughTheLoader)
{
    // Non-zero start values show that the call itself resets the reference; the fixture's loader
    // has no callback for this direction.
    FileReference reference{3, 4};
    InstanceIDToFileReference(-12, reference);
    EXPECT_EQ(reference.fileID, 0);
    EXPECT_EQ(reference.pathID, 0);
    PersistentObjectLoader loader;
    loader.fileReferenceToInstanceID = [](const FileReference& r, InstanceID& out) { out = r.fileID * 100 + r.pathID * 2; };
    SetPersistentObjectLoader(loader);
    InstanceID id = -1;
    FileReferenceToInstanceID(FileReference{1, 5}, id);
    // 1 * 100 + 5 * 2 is 110, so the ID came from the callback and is not the starting -1.
    EXPECT_EQ(id, 110);
}
