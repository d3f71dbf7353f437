// Culling of a first scene built by tavix-data, loaded as the player loads its first level and played for one
// PlayerLoop with the player's module calls: the camera's visible lists, the LOD group's level chosen under the
// stored quality level's LOD bias and maximum level, and the became-visible calls of the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/ThreadID.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "object/AddComponent.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "player/EngineRegistration.h"
#include "player/LevelLoading.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "render/Camera.h"
#include "render/Culling.h"
#include "render/LODGroup.h"
#include "render/LODGroupManager.h"
#include "render/tests/RendererTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchPaths.h"

namespace
{
// Runs a level from disk through real player loops and checks what the camera's culling recorded,
// then checks that the data tool can turn the same file into text and back. SetUp starts the
// engine with a recording mesh renderer and a recording device, so visibility messages and culls
// can be read back as plain values. The first test loads the global managers, then the level, then
// adds renderers to objects found by name, and only after that runs frames. The second test works
// on files through the external tool. Both share the fixture's engine state, which TearDown takes
// apart for the next test.
class CullingFromLevelTest : public testing::Test
{
protected:
    // The order matters. The class callbacks are replaced before RegisterAllClassCallbacks uses
    // them, and the base directory is set before files are opened by bare names such as
    // "mainData".
    void SetUp() override
    {
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::MonoManager, {});
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {&RecordingRenderer::RegisterClass, nullptr, nullptr, nullptr});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        // These handlers go in after the table is created and before it is built. They let
        // RecordingRenderer count the visibility messages that the test checks.
        for (const MessageIdentifier* message : {&kOnBecameVisibleMessage, &kOnBecameInvisibleMessage})
            RegisterMessageHandler(ClassIDs::MeshRenderer, *message, &RecordingRenderer::RecordMessage, 0);
        BuildMessageHandlerTable();
        SetBaseDirectory(TAVIX_FIXTURE_DATA "/culling");
        CreatePersistentManager();
        device = std::make_unique<RecordingGfxDevice>();
        SetMainGfxDevice(device.get());
        SetPlayerModuleCalls({});
        InstallPlayerModuleCalls();
        // Culls recorded earlier in the process are dropped before recording starts, so a lookup
        // by camera ID can't return an old one.
        ForgetCameraCulls();
        SetCameraCullRecording(true);
    }

    // The preload manager is deleted through the module calls, so that comes before the calls are
    // cleared. Objects are unloaded while their classes are still registered.
    void TearDown() override
    {
        GetPlayerModuleCalls().deletePreloadManager();
        SetPlayerModuleCalls(PlayerModuleCalls());
        UnloadObjectsAndPersistence();
        // The global device pointer is cleared before the device it points to is destroyed.
        SetMainGfxDevice(nullptr);
        device.reset();
        CleanupClasses();
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
        // The MeshRenderer override lives outside the fixture, so it is emptied here to keep
        // RecordingRenderer out of later suites.
        SetCoreClassCallbacks(ClassIDs::MeshRenderer, {});
        SetCameraCullRecording(false);
        ForgetCameraCulls();
    }

    // Returns the first loaded game object with this name, or null when there is none.
    static GameObject* Find(const char* name)
    {
        std::vector<Object*> objects;
        FindObjectsOfClass(ClassIDs::GameObject, &objects, false);
        for (Object* object : objects)
            if (std::string(static_cast<GameObject*>(object)->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }
    // The cast holds because SetUp registered RecordingRenderer as the MeshRenderer class. A
    // missing object is reported with EXPECT, since ASSERT can't be used in a function that
    // returns a value; the caller then stops on the null.
    static RecordingRenderer* AddRenderer(const char* name)
    {
        GameObject* gameObject = Find(name);
        EXPECT_NE(gameObject, nullptr) << name;
        if (gameObject == nullptr)
            return nullptr;
        auto* renderer = static_cast<RecordingRenderer*>(AddComponentByName(*gameObject, "MeshRenderer", nullptr));
        renderer->box = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        return renderer;
    }

    std::unique_ptr<RecordingGfxDevice> device;
};

// A file that can't be opened gives an empty vector, not an error.
std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

TEST_F(CullingFromLevelTest, OnePlayerLoopCullsTheLoadedSceneIntoTheCamerasVisibleLists)
{
    {
        // Messages from loading the managers go to this inner capture, so the later one covers
        // just the level load and the frames.
        LogCapture managers;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    }
    // The stored quality level reached the LOD group manager.
    ASSERT_NE(GetLODGroupManagerPtr(), nullptr);
    EXPECT_FLOAT_EQ(GetLODGroupManager().GetLODBias(), 2.0f);
    EXPECT_EQ(GetLODGroupManager().GetMaximumLODLevel(), 1);

    LogCapture capture;
    GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
    std::vector<Object*> cameras;
    FindObjectsOfClass(ClassIDs::Camera, &cameras, false);
    ASSERT_EQ(cameras.size(), 1u);
    auto* camera = static_cast<Camera*>(cameras.front());
    std::vector<Object*> groups;
    FindObjectsOfClass(ClassIDs::LODGroup, &groups, false);
    ASSERT_EQ(groups.size(), 1u);
    auto* group = static_cast<LODGroup*>(groups.front());
    ASSERT_EQ(group->GetLODCount(), 2);
    EXPECT_EQ(group->GetManagerIndex(), 1);

    // Renderers join the loaded objects; the group lists two of them, on levels 0 and 1.
    RecordingRenderer* nearRenderer = AddRenderer("Near");
    RecordingRenderer* behind = AddRenderer("Behind");
    RecordingRenderer* detail = AddRenderer("Detail");
    RecordingRenderer* coarse = AddRenderer("Coarse");
    ASSERT_TRUE(nearRenderer && behind && detail && coarse);
    // The level lists are filled by hand on the loaded group, so OnAfterLoad is called after both
    // changes and before the first frame.
    group->GetLODs()[0].renderers.push_back(LODRenderer{PPtr<Renderer>(detail)});
    group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(coarse)});
    group->OnAfterLoad(0);

    ASSERT_TRUE(PlayerLoop());
    const CameraCullRecord* cull = GetLastCameraCull(camera->GetInstanceID());
    ASSERT_NE(cull, nullptr);
    // The maximum LOD level 1 leaves level 0 untried: the coarse renderer is drawn, close as it is.
    std::vector<std::string> seen;
    // IDs are turned into object names so that a failed comparison reads clearly. The comparison
    // also fixes the order, "Near" before "Coarse".
    for (InstanceID id : cull->visibleRenderers)
        seen.push_back(static_cast<Renderer*>(FindLoadedObject(id))->GetGameObjectPtr()->GetName());
    EXPECT_EQ(seen, (std::vector<std::string>{"Near", "Coarse"}));
    EXPECT_EQ(cull->visible[kCullListDynamic],
              (std::vector<int32_t>{nearRenderer->GetSceneHandle(), coarse->GetSceneHandle()}));
    EXPECT_EQ(cull->visible[kCullListStatic], std::vector<int32_t>{});
    EXPECT_EQ(nearRenderer->becameVisible, 1);
    EXPECT_EQ(coarse->becameVisible, 1);
    EXPECT_EQ(detail->becameVisible + behind->becameVisible, 0);
    // "rror" matches both "Error" and "error".
    EXPECT_EQ(capture.Count("rror"), 0) << capture.All();

    // The next frame's start tells the renderer that left the view.
    nearRenderer->GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(0, 0, -30));
    ASSERT_TRUE(PlayerLoop());
    // The loop after the move still begins with the old visible state, so the count stays 0. The
    // cull in that loop misses the renderer, and the start of the following loop sends the
    // message.
    EXPECT_EQ(nearRenderer->becameInvisible, 0);
    ASSERT_TRUE(PlayerLoop());
    EXPECT_EQ(nearRenderer->becameInvisible, 1);
}

TEST_F(CullingFromLevelTest, TheDataToolDumpsTheLODGroupAndBuildsTheSameBytesFromTheDump)
{
    const std::string built = TAVIX_FIXTURE_DATA "/culling/mainData";
    // A folder of this process's own: suites of other builds run the same test at the same time.
    const std::string folder = RemoveAtExit(testing::TempDir() + "tavix-culling-dump-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string dump = folder + "/dump.json";
    const std::string rebuilt = folder + "/mainData";
    // The shell writes the tool's output to the dump file. The paths are quoted so that spaces in
    // them do no harm.
    ASSERT_EQ(std::system((std::string(TAVIX_DATA_TOOL) + " dump \"" + built + "\" > \"" + dump + "\"").c_str()), 0);
    std::ifstream in(dump);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("\"class\": \"LODGroup\""), std::string::npos);
    EXPECT_NE(text.find("\"screenRelativeHeight\": 0.5"), std::string::npos);
    ASSERT_EQ(std::system((std::string(TAVIX_DATA_TOOL) + " build \"" + dump + "\" \"" + rebuilt + "\"").c_str()), 0);
    // Comparing whole files also catches changes in order, padding or defaults that a search in
    // the dump would not show.
    EXPECT_EQ(ReadFileBytes(rebuilt), ReadFileBytes(built));
    // A failed ASSERT returns before this line, which is why the folder is also handed to
    // RemoveAtExit.
    std::filesystem::remove_all(folder);
}
