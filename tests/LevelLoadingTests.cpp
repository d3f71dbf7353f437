// Levels built by tavix-data, loaded through the build settings, the preload thread and the scene switch.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <regex>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/InitCleanupRegistrar.h"
#include "core/PlatformTime.h"
#include "core/ThreadID.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameManager.h"
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/GlobalCallbacks.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "persistence/AsyncOperation.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "persistence/AssetFileWriter.h"
#include "persistence/PathNamePersistentManager.h"
#include "persistence/PersistentManager.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchPaths.h"

namespace
{
// Level managers whose own classes live in the rendering layer: plain level managers under their class IDs.
template <int32_t ClassID>
class LevelManagerStandIn : public LevelGameManager
{
public:
    LevelManagerStandIn(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}
    int32_t GetClassID() const override { return ClassID; }
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassID, sizeof(LevelManagerStandIn), &ProduceObject<LevelManagerStandIn>);
    }
};
using RenderSettingsStandIn = LevelManagerStandIn<ClassIDs::RenderSettings>;
using LightmapSettingsStandIn = LevelManagerStandIn<ClassIDs::LightmapSettings>;

// Who received "OnLevelWasLoaded", as "name:level", in order.
std::vector<std::string> gLevelMessages;
// The name of the thread that ran the loading half of the last load.
std::string gLevelLoadingThread;
// Filled by the two lambdas that SetUp registers, so its order shows whether the unload callbacks
// ran before the after-load callbacks of one level switch.
std::vector<std::string> gLevelCallbacks;

// SetUp registers this for Transform, which is what makes the cast below valid. The message's
// integer is the level index, so loading level 1 with the root "ArenaRoot" records "ArenaRoot:1",
// and a bundle scene records -1.
void LevelTestRecordMessage(Object* receiver, int32_t, MessageData& data)
{
    auto* transform = static_cast<Transform*>(receiver);
    gLevelMessages.push_back(std::string(transform->GetGameObjectPtr()->GetName()) + ":" +
                             std::to_string(data.intValue));
}

// Hooked in as beginProceduralTextureLoad, so it runs on whichever thread calls that hook during a
// load. The string has no lock: tests read it on the main thread after the blocking load has
// returned.
void LevelTestRecordLoadingThread()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    gLevelLoadingThread = name;
}

// The engine as start-up builds it, with the levels' data folder as the base directory and the first level
// loaded.
class LevelLoadingTest : public testing::Test
{
protected:
    // Brings the engine up in dependency order: class callbacks, classes, message table,
    // persistent manager, module calls, then global managers and level 0. Tests therefore start
    // with the Menu level loaded and empty recordings.
    void SetUp() override
    {
        gLevelMessages.clear();
        gLevelCallbacks.clear();
        gLevelLoadingThread.clear();
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        SetCoreClassCallbacks(ClassIDs::RenderSettings, {&RenderSettingsStandIn::RegisterClass});
        SetCoreClassCallbacks(ClassIDs::LightmapSettings, {&LightmapSettingsStandIn::RegisterClass});
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        // The handler is added between creating the table and building it, and after the classes
        // are initialized, since the build step turns the registrations into the table used for
        // dispatch.
        RegisterMessageHandler(ClassIDs::Transform, kOnLevelWasLoadedMessage, &LevelTestRecordMessage, 0);
        BuildMessageHandlerTable();
        // Levels are opened by bare names such as "mainData" and "level0", so this folder decides
        // which files they reach. One test switches it and has to set it back.
        SetBaseDirectory(TAVIX_FIXTURE_DATA "/levels");
        CreatePersistentManager();

        InstallLevelLoadingModuleCalls();
        // The calls are copied, one entry is changed and the whole set is stored again. Installing
        // the level loading entries first keeps them in the copy; a fresh struct would drop them.
        PlayerModuleCalls calls = GetPlayerModuleCalls();
        calls.beginProceduralTextureLoad = &LevelTestRecordLoadingThread;
        SetPlayerModuleCalls(calls);
        GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Register([] { gLevelCallbacks.push_back("loaded"); });
        GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Register(
            [] { gLevelCallbacks.push_back("unloaded"); });

        LogCapture capture;
        // An empty string means the global managers loaded; other text is the error. They have to
        // be there before the level, because the build settings and the time manager come from
        // "mainData".
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
        GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
        // The blocking first load has no earlier scene to unload, so it must not print an unload
        // time. Later single loads print exactly one.
        EXPECT_EQ(capture.Count("UnloadTime"), 0);
    }

    // Undoes SetUp roughly in reverse. Much of this state is global, so whatever stays behind
    // would be seen by the next test.
    void TearDown() override
    {
        // The preload manager goes first, so that its thread no longer works with the persistent
        // manager when the streams are closed and the objects unloaded below.
        GetPlayerModuleCalls().deletePreloadManager();
        for (const std::string& stream : bundleStreams)
            PersistentManager::GetGlobal()->CloseFile(stream);
        // The two lists are global. Slots left filled could carry the lambdas into the next test,
        // where SetUp registers them again and one load would be recorded twice.
        for (int32_t list : {kAfterLevelLoadedCallbacks, kAfterPreviousLevelUnloadedCallbacks})
            for (GlobalCallback& slot : GetGlobalCallbackLists()[list].slots)
                slot = nullptr;
        // Survivors are kept in the global level state, so a test that called DontDestroyOnLoad
        // would otherwise leave entries for objects that the unload below destroys.
        GetLevelState().survivors.ResizeDown(0);
        SetPlayerModuleCalls(PlayerModuleCalls());
        UnloadObjectsAndPersistence();
        CleanupClasses();
        SetCoreClassCallbacks(ClassIDs::RenderSettings, {});
        SetCoreClassCallbacks(ClassIDs::LightmapSettings, {});
        DestroyMessageHandlerTable();
        RunRegisteredCleanups();
    }

    // The names of the live scene game objects, sorted.
    static std::vector<std::string> SceneNames()
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
        std::vector<std::string> names;
        for (Object* object : gameObjects)
            names.push_back(object->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Returns the first live game object of that name, or null when there is none. With two
    // objects of one name, which one is found depends on the order FindObjectsOfClass reports
    // them.
    static GameObject* FindSceneObject(const std::string& name)
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // Registers the file's bytes as the memory stream an asset bundle holding the scene registers; the blocks
    // and their table stay with the fixture while the file is open.
    void RegisterBundleScene(const std::string& sceneName, const std::string& filePath)
    {
        // The bytes are cut into blocks of this size, all allocated in full. A file of 250000
        // bytes gives three blocks holding 102400, 102400 and 45200 bytes; the rest of the last
        // one stays zero, and the true length is passed separately.
        constexpr size_t kBlockBytes = 102400;
        std::ifstream file(filePath, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        std::vector<uint8_t*>& blocks = bundleBlockTables.emplace_back();
        for (size_t offset = 0; offset < bytes.size(); offset += kBlockBytes)
        {
            bundleBlocks.emplace_back(kBlockBytes);
            const size_t count = std::min(kBlockBytes, bytes.size() - offset);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, bundleBlocks.back().begin());
            blocks.push_back(bundleBlocks.back().data());
        }
        // The "BuildPlayer-" prefix is the name level lookup tries for a streamed scene, so the
        // scene becomes loadable as plain sceneName. The offset 0 starts reading at the first
        // block.
        ASSERT_TRUE(PersistentManager::GetGlobal()->LoadFileFromMemory("BuildPlayer-" + sceneName, blocks.data(), 0,
                                                                       bytes.size()));
        // Reached only when the stream was registered, so TearDown closes just the streams that
        // really opened.
        bundleStreams.push_back("BuildPlayer-" + sceneName);
    }

    // A list, because adding a block must not move the earlier ones: the tables hold raw pointers
    // into their data, and a test may register more scenes while a file is open.
    std::list<std::vector<uint8_t>> bundleBlocks;
    std::list<std::vector<uint8_t*>> bundleBlockTables;   // the open file reads through the table too
    std::vector<std::string> bundleStreams;

    // One frame's preload step, as the player loop runs it.
    static void Frame() { GetPlayerModuleCalls().integratePreloadedObjects(); }

    // Frames of an asynchronous load until it is done; the thread hands the operation over a moment after
    // its reading ends.
    static bool FramesUntilDone(AsyncOperation& operation)
    {
        // Bounded to 1000 frames with 2 ms of sleep after each, so a load that never finishes
        // fails the caller's check after a few seconds instead of hanging the run.
        for (int frame = 0; frame < 1000 && !operation.IsDone(); ++frame)
        {
            Frame();
            ThreadSleep(0.002);
        }
        return operation.IsDone();
    }
};
} // namespace

TEST_F(LevelLoadingTest, FirstLevelComesFromMainDataWithoutItsManagers)
{
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"MenuRoot"});
    EXPECT_EQ(GetLevelState().currentLevelIndex, 0);
    EXPECT_EQ(GetLoadedLevelName(), "Menu");
    // Even the blocking load does its reading on the preload thread; the main thread waits for it
    // and then integrates the result.
    EXPECT_EQ(gLevelLoadingThread, "TavixPreload");
    EXPECT_TRUE(FindSceneObject("MenuRoot")->IsActiveInHierarchy());
    EXPECT_FALSE(FindSceneObject("MenuRoot")->IsPersistent());
}

TEST_F(LevelLoadingTest, SingleLoadByNameReplacesTheSceneAndAdditiveLoadByIndexAddsToIt)
{
    LogCapture capture;
    // Index -1 asks for a lookup by name, and the odd capitals show that the lookup ignores case.
    // The last argument, false, asks for a load that is complete after a single Frame; tests that
    // pass true have to poll.
    AsyncOperation* single = LoadLevelFromScript("aRENA", -1, false, false);
    ASSERT_NE(single, nullptr);
    Frame();
    EXPECT_TRUE(single->IsDone());
    EXPECT_FLOAT_EQ(single->GetProgress(), 1.0f);
    // The caller holds a reference to the returned operation and gives it up here, after the last
    // read of its state.
    single->Release();

    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"ArenaRoot", "ArenaWall"}));
    EXPECT_EQ(GetLevelState().currentLevelIndex, 1);
    EXPECT_EQ(GetLoadedLevelName(), "Arena");
    // The level file's own time manager is never taken: the one from "mainData" stays.
    EXPECT_FLOAT_EQ(TimeManager::Instance()->GetTimeScale(), 1.0f);
    GameObject* wall = FindSceneObject("ArenaWall");
    GameObject* arena = FindSceneObject("ArenaRoot");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->FindTransform()->GetParent(), arena->FindTransform());
    EXPECT_TRUE(wall->IsActiveInHierarchy());
    // The order matters here: the root receives the message before its child. SceneNames, by
    // contrast, sorts, so it says nothing about hierarchy or load order.
    EXPECT_EQ(gLevelMessages, (std::vector<std::string>{"ArenaRoot:1", "ArenaWall:1"}));
    EXPECT_EQ(gLevelCallbacks, (std::vector<std::string>{"unloaded", "loaded"}));

    // The scene unload reports first; the after-load tasks' unused-asset pass reports after it.
    std::vector<std::string> texts = capture.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(std::regex_match(texts[0], std::regex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"))) << texts[0];
    EXPECT_EQ(capture.Count("UnloadTime"), 1);
    EXPECT_EQ(capture.Count("Unloading 0 unused Assets"), 1) << capture.All();

    capture.Clear();
    gLevelMessages.clear();
    gLevelCallbacks.clear();
    // With an index of 0 or more the level is picked by index and the empty name plays no part.
    // Index 2 is Bonus.
    AsyncOperation* additive = LoadLevelFromScript("", 2, true, false);
    ASSERT_NE(additive, nullptr);
    Frame();
    EXPECT_TRUE(additive->IsDone());
    additive->Release();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"ArenaRoot", "ArenaWall", "BonusRoot"}));
    // An additive load neither unloads, nor changes the current level, nor sends the level message.
    EXPECT_EQ(GetLevelState().currentLevelIndex, 1);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    EXPECT_EQ(gLevelMessages, std::vector<std::string>{});
    EXPECT_EQ(gLevelCallbacks, std::vector<std::string>{});
}

TEST_F(LevelLoadingTest, LoadingTheSameLevelAgainMakesNewSceneObjects)
{
    // Holds the root's instance ID from the first round. The second round replaces Arena with
    // Arena itself, and a different ID proves that the old objects were not reused.
    std::vector<InstanceID> firstIDs;
    for (int round = 0; round < 2; ++round)
    {
        LogCapture capture;
        AsyncOperation* operation = LoadLevelFromScript("Arena", -1, false, false);
        ASSERT_NE(operation, nullptr);
        Frame();
        operation->Release();
        EXPECT_EQ(SceneNames(), (std::vector<std::string>{"ArenaRoot", "ArenaWall"}));
        const InstanceID rootID = FindSceneObject("ArenaRoot")->GetInstanceID();
        if (round == 0)
            firstIDs.push_back(rootID);
        else
            EXPECT_NE(rootID, firstIDs[0]);
    }
}

TEST_F(LevelLoadingTest, LevelsMissingFromTheBuildSettingsAreRefusedWithTheirNameAndIndex)
{
    // A name that is not found keeps the index as passed, -1. Index 4 lies one past Unbuilt, the
    // level at 3. For Unbuilt the lookup does succeed, so the message shows the resolved index 3
    // rather than -1.
    const struct
    {
        const char* name;
        int32_t index;
        const char* expected;
    } cases[] = {
        {"Nowhere", -1, "Level 'Nowhere' (-1)"},
        {"", 4, "Level '' (4)"},
        {"", -2, "Level '' (-2)"},
        // Listed in the build settings, but its level file was never built.
        {"Unbuilt", -1, "Level 'Unbuilt' (3)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        LogCapture capture;
        EXPECT_EQ(LoadLevelFromScript(c.name, c.index, false, true), nullptr);
        EXPECT_EQ(capture.Texts(),
                  std::vector<std::string>{std::string(c.expected) +
                                           " couldn't be loaded because it has not been added to the build "
                                           "settings.\nTo add a level to the build settings use the menu "
                                           "File->Build Settings...\n \n(Filename:  Line: 276)\n\n"});
    }
    // The refusal comes before anything is queued, so no load is running and the present scene is
    // untouched.
    EXPECT_FALSE(PreloadManager::Instance().IsLoading());
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"MenuRoot"});
}

TEST_F(LevelLoadingTest, NewObjectsAppearOnlyAfterIntegrationAndSurvivorsStay)
{
    // The pointer stays usable across the first load only because the object is marked as a
    // survivor; a single load destroys the other scene objects.
    GameObject* menu = FindSceneObject("MenuRoot");
    DontDestroyOnLoad(menu);
    DontDestroyOnLoad(menu);
    ASSERT_EQ(GetLevelState().survivors.Size(), 2u);
    EXPECT_EQ(GetLevelState().survivors[0], GetLevelState().survivors[1]);
    const int32_t hideFlagsBefore = menu->GetHideFlags();

    LogCapture capture;
    AsyncOperation* operation = LoadLevelFromScript("Arena", -1, false, true);
    ASSERT_NE(operation, nullptr);
    // Holds the operation before its activation step. Progress then stops at 0.9, which the loop
    // below uses as the sign that everything short of activation is done.
    operation->SetActivationAllowed(false);
    for (int frame = 0; frame < 500 && operation->GetProgress() < 0.9f; ++frame)
    {
        Frame();
        ThreadSleep(0.002);
    }
    // Extra frames after 0.9 show that the hold lasts: the operation does not finish by itself and
    // no Arena object becomes visible.
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"MenuRoot"});

    operation->SetActivationAllowed(true);
    EXPECT_TRUE(FramesUntilDone(*operation));
    operation->Release();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"ArenaRoot", "ArenaWall", "MenuRoot"}));
    EXPECT_EQ(menu->GetHideFlags(), hideFlagsBefore);
    // The survivor hears about the new level too.
    EXPECT_NE(std::find(gLevelMessages.begin(), gLevelMessages.end(), "MenuRoot:1"), gLevelMessages.end());

    // A survivor that was destroyed drops out of the list silently.
    DestroyObjectWithChecks(menu, false);
    // The survivor list still names the destroyed object when this load starts. Both duplicate
    // entries have to go, and the MenuRoot found afterwards is a new object from the level file.
    AsyncOperation* again = LoadLevelFromScript("Menu", -1, false, false);
    ASSERT_NE(again, nullptr);
    Frame();
    again->Release();
    EXPECT_EQ(GetLevelState().survivors.Size(), 0u);
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"MenuRoot"});
}

namespace
{
// Moves by the chosen step on every reading from the main thread.
std::atomic<int64_t> gLevelClockReadings{0};
// Simulated seconds per reading. With 0.004, the third main-thread reading returns 0.012, however
// long the test really takes.
double gLevelClockStepSeconds = 0.0;
double LevelSteppedClock()
{
    // The preload thread may read the clock at unpredictable moments. If its readings moved the
    // time, they would use up the frame's budget and the slice sizes would vary from run to run.
    if (IsMainThread())
        ++gLevelClockReadings;
    return static_cast<double>(gLevelClockReadings.load()) * gLevelClockStepSeconds;
}

int32_t LevelCountLoaded(int32_t classID)
{
    std::vector<Object*> objects;
    return FindObjectsOfClass(classID, &objects, false);
}
} // namespace

TEST_F(LevelLoadingTest, PreloadedAssetsJoinInSlicesOfTheTenMillisecondFrameBudget)
{
    // Six assets: the preload list of the level's shared assets and its five texts.
    const struct
    {
        double clockStepSeconds;
        // New assets seen per frame; the sum is six in all three cases. The budget is checked
        // after an asset joins: at 11 ms a step one asset already passes 10 ms, at 9 ms the second
        // does (18), and at 4 ms the third does (4, 8, 12).
        std::vector<int32_t> perFrame;
    } cases[] = {
        {0.011, {1, 1, 1, 1, 1, 1}},
        {0.009, {2, 2, 2}},
        {0.004, {3, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clockStepSeconds);
        gLevelClockStepSeconds = c.clockStepSeconds;
        SetMonotonicClockSource(&LevelSteppedClock);
        LogCapture capture;
        AsyncOperation* operation = LoadLevelFromScript("Bonus", -1, false, true);
        ASSERT_NE(operation, nullptr);
        // Keeps the scene switch out of the measured frames, so the counts change only through the
        // slices of preloaded assets.
        operation->SetActivationAllowed(false);
        const int32_t before = LevelCountLoaded(ClassIDs::TextAsset) + LevelCountLoaded(ClassIDs::PreloadData);
        int32_t previous = before;
        std::vector<int32_t> perFrame;
        // One preload step per pass, and frames without new assets are not recorded, since the
        // thread may still be reading. The list therefore holds slice sizes and not timing, and
        // the 2000 passes bound the wait.
        for (int frame = 0; frame < 2000 && operation->GetProgress() < 0.9f; ++frame)
        {
            PreloadManager::Instance().UpdatePreloadingSingleStep(false);
            const int32_t now = LevelCountLoaded(ClassIDs::TextAsset) + LevelCountLoaded(ClassIDs::PreloadData);
            if (now != previous)
                perFrame.push_back(now - previous);
            previous = now;
            ThreadSleep(0.001);
        }
        // Back to the real clock before the load is finished, so the remaining frames and the next
        // case's setup do not run on simulated time.
        SetMonotonicClockSource(nullptr);
        EXPECT_EQ(perFrame, c.perFrame);
        operation->SetActivationAllowed(true);
        ASSERT_TRUE(FramesUntilDone(*operation));
        operation->Release();
        EXPECT_EQ(SceneNames(), std::vector<std::string>{"BonusRoot"});
    }
}

TEST_F(LevelLoadingTest, ASceneFromAnAssetBundleLoadsUnderItsNameWithoutALevelIndex)
{
    // The bundle's scene is the Bonus level's file.
    RegisterBundleScene("Secret", TAVIX_FIXTURE_DATA "/levels/level1");

    LogCapture capture;
    AsyncOperation* operation = LoadLevelFromScript("Secret", -1, false, false);
    ASSERT_NE(operation, nullptr);
    // The request stores the name at once, before any frame. Integration then moves it to the
    // loaded level's name and empties this field.
    EXPECT_EQ(GetLevelState().pendingBundleLevelName, "Secret");
    Frame();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();

    EXPECT_EQ(SceneNames(), std::vector<std::string>{"BonusRoot"});
    // A bundle scene has no place in the build settings, so the index is -1 and the level name has
    // to come from the stored bundle name. The level message carries the same -1.
    EXPECT_EQ(GetLevelState().currentLevelIndex, -1);
    EXPECT_TRUE(GetLevelState().loadedFromBundle);
    EXPECT_EQ(GetLevelState().pendingBundleLevelName, "");
    EXPECT_EQ(GetLoadedLevelName(), "Secret");
    EXPECT_EQ(gLevelMessages, std::vector<std::string>{"BonusRoot:-1"});
    EXPECT_EQ(capture.Count("UnloadTime"), 1);
}

namespace
{
std::vector<std::string> gLevelMerges;

// Stands in for the real merge and only notes the class ID of the settings it was given, so the
// test sees whether and for which manager the additive load called it.
void LevelTestRecordMerge(Object& loadedSettings, PostLoadQueue&)
{
    gLevelMerges.push_back(std::to_string(loadedSettings.GetClassID()));
}
} // namespace

TEST_F(LevelLoadingTest, SingleLoadsInstallTheLevelsManagersAndAdditiveLoadsOnlyMergeItsLightmapSettings)
{
    // A scene of two level managers, written by the engine's own writer.
    const std::string scenePath =
        RemoveAtExit(testing::TempDir() + "lit-scene-" + std::to_string(::getpid()) + ".assets");
    {
        // The block ends the writer and deletes both source objects before any load. Left alive,
        // they would be counted with the managers by the LevelCountLoaded checks further down.
        AssetFileWriter writer;
        Object* render = Object::CreateFromClassID(ClassIDs::RenderSettings, 0, kMemManager, kCreateObjectDefault);
        Object* lightmaps = Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemManager, kCreateObjectDefault);
        ASSERT_TRUE(writer.AddObject(*render, 1));
        ASSERT_TRUE(writer.AddObject(*lightmaps, 2));
        ASSERT_TRUE(writer.WriteToFile(scenePath));
        DeleteObjectNow(render);
        DeleteObjectNow(lightmaps);
    }
    RegisterBundleScene("Lit", scenePath);
    PlayerModuleCalls calls = GetPlayerModuleCalls();
    calls.mergeAdditiveLightmaps = &LevelTestRecordMerge;
    SetPlayerModuleCalls(calls);
    gLevelMerges.clear();

    ManagerContext& context = GetManagerContext();
    Object* startRender = context.GetManager(kRenderSettingsSlot);
    Object* startLightmaps = context.GetManager(kLightmapSettingsSlot);
    ASSERT_NE(startRender, nullptr);
    ASSERT_NE(startLightmaps, nullptr);
    // The ID is kept as well as the pointer because the single load destroys this object.
    // Afterwards only the ID may be used, to show that nothing is found under it.
    const InstanceID startRenderID = startRender->GetInstanceID();

    LogCapture capture;
    AsyncOperation* additive = LoadLevelFromScript("Lit", -1, true, false);
    ASSERT_NE(additive, nullptr);
    Frame();
    EXPECT_TRUE(additive->IsDone());
    additive->Release();
    // This is ClassIDs::LightmapSettings as text. A single entry means that the scene's render
    // settings were not offered for merging.
    EXPECT_EQ(gLevelMerges, std::vector<std::string>{"157"});
    // The slots still hold the very same objects, and the count of one render settings shows that
    // the scene's copy did not stay alive beside them.
    EXPECT_EQ(context.GetManager(kRenderSettingsSlot), startRender);
    EXPECT_EQ(context.GetManager(kLightmapSettingsSlot), startLightmaps);
    EXPECT_EQ(LevelCountLoaded(ClassIDs::RenderSettings), 1);
    // The merged settings are gone again.
    EXPECT_EQ(LevelCountLoaded(ClassIDs::LightmapSettings), 1);

    gLevelMerges.clear();
    AsyncOperation* single = LoadLevelFromScript("Lit", -1, false, false);
    ASSERT_NE(single, nullptr);
    Frame();
    EXPECT_TRUE(single->IsDone());
    single->Release();
    // A single load replaces the lightmap settings outright, so the merge hook must stay unused.
    EXPECT_EQ(gLevelMerges, std::vector<std::string>{});
    EXPECT_EQ(LevelCountLoaded(ClassIDs::RenderSettings), 1);
    EXPECT_EQ(LevelCountLoaded(ClassIDs::LightmapSettings), 1);
    Object* loadedRender = context.GetManager(kRenderSettingsSlot);
    ASSERT_NE(loadedRender, nullptr);
    EXPECT_NE(loadedRender->GetInstanceID(), startRenderID);
    EXPECT_EQ(FindLoadedObjectLocked(startRenderID), nullptr);
    // The capture spans both loads, so neither may at any point have reported two managers for one
    // slot.
    EXPECT_EQ(capture.Count("Multiple managers"), 0);
}

// A level file the reader refuses still replaces the scene (with nothing), but never in silence: the warning
// names the file and what is wrong with it.
TEST_F(LevelLoadingTest, UnreadableLevelFileIsReportedWithItsName)
{
    std::ifstream built(TAVIX_FIXTURE_DATA "/levels/level0", std::ios::binary);
    const std::string level((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
    ASSERT_GT(level.size(), 64u);
    const struct
    {
        const char* name;
        std::string bytes;
        // For the garbage case the version is read from four 'g' bytes, 0x67 each: 0x67676767 is
        // 1734829927, the same in either byte order. For the truncated case the header survives
        // and still gives the full size, which is compared with the half that is there.
        std::string reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"garbage", std::string(64, 'g'), "the header is not an asset file header of a known version (version "
                                          "1734829927)"},
        {"truncated", level.substr(0, level.size() / 2),
         "the file is truncated: its header gives " + std::to_string(level.size()) +
             " bytes, the file holds " + std::to_string(level.size() / 2)},
    };
    // The unbuilt level's file, level2, is written into a folder of its own, made the base directory.
    const std::string folder = testing::TempDir() + "unreadable_level_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    SetBaseDirectory(folder);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load opens the file. Truncating removes the previous case's bytes.
        std::ofstream(folder + "/level2", std::ios::binary | std::ios::trunc) << c.bytes;
        LogCapture capture;
        AsyncOperation* operation = LoadLevelFromScript("Unbuilt", -1, false, false);
        // The same level is refused with null while its file is absent. Here level2 exists, so the
        // request is accepted and its contents are judged only during loading.
        ASSERT_NE(operation, nullptr);
        EXPECT_TRUE(FramesUntilDone(*operation));
        operation->Release();
        EXPECT_EQ(SceneNames(), std::vector<std::string>{});
        EXPECT_EQ(capture.Count("The level file 'level2' could not be read (" + c.reason +
                                "); the loaded scene is empty."),
                  1)
            << capture.All();
    }
    // The base directory is set back before the folder is deleted, so the engine is not left
    // pointing at a path that no longer exists.
    SetBaseDirectory(TAVIX_FIXTURE_DATA "/levels");
    std::filesystem::remove_all(folder);
}

TEST_F(LevelLoadingTest, AStreamedSceneWinsOverTheBuildSettingsLevelOfTheSameName)
{
    // "Arena" is level 1 of the build settings; a bundle scene of that name holds the Bonus level's objects.
    RegisterBundleScene("Arena", TAVIX_FIXTURE_DATA "/levels/level1");
    std::string levelPath;
    std::string sharedAssetsPath;
    // Starts at a value that neither call should produce, so the checks show that the function
    // really wrote the index.
    int32_t levelIndex = 7;
    ASSERT_TRUE(ResolveLevelPath("Arena", -1, levelPath, sharedAssetsPath, levelIndex));
    EXPECT_EQ(levelPath, "BuildPlayer-Arena");
    EXPECT_EQ(sharedAssetsPath, "BuildPlayer-Arena.sharedAssets");
    EXPECT_EQ(levelIndex, -1);
    // By index the build settings' level is loaded as before.
    ASSERT_TRUE(ResolveLevelPath("Arena", 1, levelPath, sharedAssetsPath, levelIndex));
    // Level files are numbered one below their index because level 0 lives in "mainData": index 1
    // is level0 and index 3 is level2. Shared assets keep the index itself, hence sharedassets1.
    EXPECT_EQ(levelPath, "level0");
    EXPECT_EQ(sharedAssetsPath, "sharedassets1.assets");
    EXPECT_EQ(levelIndex, 1);

    LogCapture capture;
    AsyncOperation* operation = LoadLevelFromScript("Arena", -1, false, false);
    ASSERT_NE(operation, nullptr);
    Frame();
    ASSERT_TRUE(FramesUntilDone(*operation));
    operation->Release();
    // BonusRoot instead of ArenaRoot proves that the objects came from the bundle stream, although
    // the loaded level is still called Arena.
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"BonusRoot"});
    EXPECT_EQ(GetLevelState().currentLevelIndex, -1);
    EXPECT_EQ(GetLoadedLevelName(), "Arena");
}
