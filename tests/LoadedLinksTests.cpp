// Hierarchy links read from asset files, on both load paths: an object read on the main thread when it is first
// asked for, and objects read on the loading thread and integrated together. Files are written with the engine's
// own writer from objects built in memory, so they may hold links the data tool refuses.
#include <gtest/gtest.h>

#include <pthread.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "player/PlayerStartup.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "tests/support/LogCapture.h"
#include "persistence/tests/PersistenceTeardown.h"

namespace
{
enum class LoadPath
{
    kMainThreadOnDemand,     // each object read when a reference to it is first followed
    kLoadingThreadIntegrated // every object read up front, then registered and finished in ID order
};

const char* LoadPathName(LoadPath path)
{
    return path == LoadPath::kMainThreadOnDemand ? "read on demand" : "read ahead and integrated";
}

// Runs the function on a thread with the given stack, which stands in as the main thread meanwhile.
void RunOnStack(size_t stackBytes, const std::function<void()>& function)
{
    struct Body
    {
        const std::function<void()>* function;
    } body{&function};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            RecordMainThread();
            (*static_cast<Body*>(argument)->function)();
            return nullptr;
        },
        &body);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    pthread_join(thread, nullptr);
    RecordMainThread();
}

class LoadedLinksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        BuildMessageHandlerTable();
        char folder[] = "/tmp/tavix-loaded-links-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        SetBaseDirectory(m_Folder);
        CreatePersistentManager();
    }

    void TearDown() override
    {
        UnloadObjectsAndPersistence();
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
        DeleteFileOrDirectory(m_Folder);
    }

    // A game object with its transform, built in memory to be written; both are listed for the writer.
    std::pair<GameObject*, Transform*> Node(const char* name)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->SetName(name);
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AttachComponentSilently(transform);
        m_Written.push_back(gameObject);
        m_Written.push_back(transform);
        return {gameObject, transform};
    }

    // Writes the listed objects (local IDs 1, 2, ... in list order) into the file, then deletes them: the file is
    // all that is left. Instance IDs of the stored objects come back in local-ID order.
    std::vector<InstanceID> WriteAndForget(const std::string& name)
    {
        AssetFileWriter writer;
        for (size_t i = 0; i < m_Written.size(); ++i)
            EXPECT_TRUE(writer.AddObject(*m_Written[i], static_cast<int32_t>(i + 1)));
        EXPECT_TRUE(writer.WriteToFile(m_Folder + "/" + name));
        for (Object* object : m_Written)
            UnloadObjectNow(object);
        PersistentManager& manager = *PersistentManager::GetGlobal();
        std::vector<InstanceID> ids;
        for (size_t i = 0; i < m_Written.size(); ++i)
            ids.push_back(manager.InstanceIDFromPathAndLocalID(name, static_cast<int32_t>(i + 1)));
        m_Written.clear();
        return ids;
    }

    // On the read-ahead path every object is read and integrated now; on demand nothing is read until asked.
    static void Load(LoadPath path, const std::vector<InstanceID>& ids)
    {
        if (path == LoadPath::kMainThreadOnDemand)
            return;
        PersistentManager& manager = *PersistentManager::GetGlobal();
        manager.ReadObjectsOnLoadingThread(ids.data(), static_cast<int32_t>(ids.size()), nullptr);
        manager.IntegrateAllQueued();
    }

    static Transform* TransformOf(InstanceID instanceID) { return PPtr<Transform>(instanceID).Resolve(); }

    std::string m_Folder;
    std::vector<Object*> m_Written;
};
} // namespace

TEST_F(LoadedLinksTest, FatherAndChildNamingAGameObjectReadAsNullOnBothLoadPaths)
{
    for (LoadPath path : {LoadPath::kMainThreadOnDemand, LoadPath::kLoadingThreadIntegrated})
    {
        SCOPED_TRACE(LoadPathName(path));
        auto [impostor, impostorTransform] = Node("Impostor");
        auto [node, nodeTransform] = Node("Node");
        // The node's father and only child name the other game object itself, not its transform.
        const InstanceID impostorID = impostor->GetInstanceID();
        nodeTransform->SetLinksFromStorage(&impostorID, 1, impostorID);
        const std::string file = std::string("retargeted-") + (path == LoadPath::kMainThreadOnDemand ? "a" : "b");
        const std::vector<InstanceID> ids = WriteAndForget(file);

        LogCapture capture;
        Load(path, ids);
        Transform* loaded = TransformOf(ids[3]);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetParent(), nullptr);
        EXPECT_EQ(loaded->CountParents(), 0u);
        for (int32_t i = 0; i < loaded->GetChildCount(); ++i)
            EXPECT_EQ(loaded->GetChildAt(i), nullptr);
        loaded->SetLocalPosition(Vector3f(1, 2, 3));
        EXPECT_EQ(loaded->GetLocalToWorldMatrix().GetPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(capture.Count("A reference to a Transform names 'Impostor'"), 1) << capture.All();
        // The game object it named is untouched.
        auto* loadedImpostor = static_cast<GameObject*>(PPtr<GameObject>(ids[0]).Resolve());
        ASSERT_NE(loadedImpostor, nullptr);
        EXPECT_STREQ(loadedImpostor->GetName(), "Impostor");
        EXPECT_EQ(loadedImpostor->FindTransform()->GetChildCount(), 0);
    }
}

// A valid chain of 3,000 game objects, each the only child of the one before. Loading it must not recurse
// through the chain: it loads on a 512 KB stack, the after-load steps cut the link past the loaded-depth bound
// with one message, and walking the chain from its root afterwards loads one transform per step.
TEST_F(LoadedLinksTest, DeepChainLoadsOnASmallStackOnBothLoadPaths)
{
    constexpr int kDepth = 3000;
    for (LoadPath path : {LoadPath::kMainThreadOnDemand, LoadPath::kLoadingThreadIntegrated})
    {
        SCOPED_TRACE(LoadPathName(path));
        std::vector<Transform*> chain;
        for (int i = 0; i < kDepth; ++i)
            chain.push_back(Node(("Link" + std::to_string(i)).c_str()).second);
        for (int i = 0; i < kDepth; ++i)
        {
            const InstanceID childID = i + 1 < kDepth ? chain[i + 1]->GetInstanceID() : 0;
            chain[i]->SetLinksFromStorage(&childID, childID != 0 ? 1 : 0, i > 0 ? chain[i - 1]->GetInstanceID() : 0);
        }
        const std::string file = std::string("chain-") + (path == LoadPath::kMainThreadOnDemand ? "a" : "b");
        const std::vector<InstanceID> ids = WriteAndForget(file);

        LogCapture capture;
        int reached = 0;
        InstanceID cutID = 0;
        RunOnStack(512 * 1024, [&] {
            Load(path, ids);
            // From the root down, one child at a time: the link past the bound is gone.
            for (Transform* walk = TransformOf(ids[1]); walk->GetChildCount() > 0; ++reached)
            {
                Transform* child = walk->GetChildAt(0);
                if (child == nullptr || child->GetParent() != walk)
                    break;
                walk = child;
            }
            cutID = ids[2 * (kTransformMaxLoadedDepth + 1) + 1];
            // The rest of the chain hangs from the transform that lost its father.
            TransformOf(cutID)->NotifyChanged(kPositionChanged);
        });
        EXPECT_EQ(reached, kTransformMaxLoadedDepth);
        EXPECT_EQ(capture.Count("loops or is deeper than"), 1) << capture.All();
        Transform* cut = TransformOf(cutID);
        EXPECT_EQ(cut->GetParent(), nullptr);
        EXPECT_EQ(TransformOf(ids.back())->CountParents(),
                  static_cast<uint32_t>(kDepth - kTransformMaxLoadedDepth - 2));
        EXPECT_STREQ(cut->GetName(), ("Link" + std::to_string(kTransformMaxLoadedDepth + 1)).c_str());
    }
}
