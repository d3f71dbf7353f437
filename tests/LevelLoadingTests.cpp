// Levels built by tavix-data, loaded through the build settings, the preload thread and the scene switch.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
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
#include "object/GameManagerLoading.h"
#include "object/GameObject.h"
#include "object/GlobalCallbacks.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "player/AsyncOperation.h"
#include "player/LevelLoading.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"
#include "serialize/PathNamePersistentManager.h"
#include "serialize/PersistentManager.h"
#include "tests/support/LogCapture.h"

namespace
{
// Who received "OnLevelWasLoaded", as "name:level", in order.
std::vector<std::string> gLevelMessages;
// The name of the thread that ran the loading half of the last load.
std::string gLevelLoadingThread;
std::vector<std::string> gLevelCallbacks;

void LevelTestRecordMessage(Object* receiver, int32_t, MessageData& data)
{
    auto* transform = static_cast<Transform*>(receiver);
    gLevelMessages.push_back(std::string(transform->GetGameObjectPtr()->GetName()) + ":" +
                             std::to_string(data.intValue));
}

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
    void SetUp() override
    {
        gLevelMessages.clear();
        gLevelCallbacks.clear();
        gLevelLoadingThread.clear();
        RecordMainThread();
        RunRegisteredInitializers();
        HandOverPlayerClassCallbacks();
        CreateMessageHandlerTable();
        RegisterAllClassCallbacks();
        InitializeClasses();
        GetManagerContext().InitializeClassIDs();
        InitializeClassesAfterStartup();
        RegisterMessageHandler(ClassIDs::Transform, kOnLevelWasLoadedMessage, &LevelTestRecordMessage, 0);
        BuildMessageHandlerTable();
        SetBaseDirectory(TAVIX_FIXTURE_DATA "/levels");
        CreatePersistentManager();

        InstallLevelLoadingModuleCalls();
        PlayerModuleCalls calls = GetPlayerModuleCalls();
        calls.beginProceduralTextureLoad = &LevelTestRecordLoadingThread;
        SetPlayerModuleCalls(calls);
        GetGlobalCallbackLists()[kAfterLevelLoadedCallbacks].Register([] { gLevelCallbacks.push_back("loaded"); });
        GetGlobalCallbackLists()[kAfterPreviousLevelUnloadedCallbacks].Register(
            [] { gLevelCallbacks.push_back("unloaded"); });

        LogCapture capture;
        ASSERT_EQ(PlayerLoadGlobalManagers("mainData"), "");
        GetPlayerModuleCalls().loadLevelBlocking("mainData", "sharedassets0.assets", 0);
        EXPECT_EQ(capture.Count("UnloadTime"), 0);
    }

    void TearDown() override
    {
        GetPlayerModuleCalls().deletePreloadManager();
        for (int32_t list : {kAfterLevelLoadedCallbacks, kAfterPreviousLevelUnloadedCallbacks})
            for (GlobalCallback& slot : GetGlobalCallbackLists()[list].slots)
                slot = nullptr;
        GetLevelState().survivors.ResizeDown(0);
        SetPlayerModuleCalls(PlayerModuleCalls());
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            UnloadObjectNow(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
        CleanupClasses();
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

    static GameObject* FindSceneObject(const std::string& name)
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
        for (Object* object : gameObjects)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // One frame's preload step, as the player loop runs it.
    static void Frame() { GetPlayerModuleCalls().integratePreloadedObjects(); }

    // Frames of an asynchronous load until it is done; the thread hands the operation over a moment after
    // its reading ends.
    static bool FramesUntilDone(AsyncOperation& operation)
    {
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
    EXPECT_EQ(gLevelLoadingThread, "TavixPreload");
    EXPECT_TRUE(FindSceneObject("MenuRoot")->IsActiveInHierarchy());
    EXPECT_FALSE(FindSceneObject("MenuRoot")->IsPersistent());
}

TEST_F(LevelLoadingTest, SingleLoadByNameReplacesTheSceneAndAdditiveLoadByIndexAddsToIt)
{
    LogCapture capture;
    AsyncOperation* single = LoadLevelFromScript("aRENA", -1, false, false);
    ASSERT_NE(single, nullptr);
    Frame();
    EXPECT_TRUE(single->IsDone());
    EXPECT_FLOAT_EQ(single->GetProgress(), 1.0f);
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
    EXPECT_FALSE(PreloadManager::Instance().IsLoading());
    EXPECT_EQ(SceneNames(), std::vector<std::string>{"MenuRoot"});
}

TEST_F(LevelLoadingTest, NewObjectsAppearOnlyAfterIntegrationAndSurvivorsStay)
{
    GameObject* menu = FindSceneObject("MenuRoot");
    DontDestroyOnLoad(menu);
    DontDestroyOnLoad(menu);
    ASSERT_EQ(GetLevelState().survivors.Size(), 2u);
    EXPECT_EQ(GetLevelState().survivors[0], GetLevelState().survivors[1]);
    const int32_t hideFlagsBefore = menu->GetHideFlags();

    LogCapture capture;
    AsyncOperation* operation = LoadLevelFromScript("Arena", -1, false, true);
    ASSERT_NE(operation, nullptr);
    operation->SetActivationAllowed(false);
    for (int frame = 0; frame < 500 && operation->GetProgress() < 0.9f; ++frame)
    {
        Frame();
        ThreadSleep(0.002);
    }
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
double gLevelClockStepSeconds = 0.0;
double LevelSteppedClock()
{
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
        operation->SetActivationAllowed(false);
        const int32_t before = LevelCountLoaded(ClassIDs::TextAsset) + LevelCountLoaded(ClassIDs::PreloadData);
        int32_t previous = before;
        std::vector<int32_t> perFrame;
        for (int frame = 0; frame < 2000 && operation->GetProgress() < 0.9f; ++frame)
        {
            PreloadManager::Instance().UpdatePreloadingSingleStep(false);
            const int32_t now = LevelCountLoaded(ClassIDs::TextAsset) + LevelCountLoaded(ClassIDs::PreloadData);
            if (now != previous)
                perFrame.push_back(now - previous);
            previous = now;
            ThreadSleep(0.001);
        }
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
    // The bundle's scene is the Bonus level's file, handed over as memory blocks the way a bundle registers it.
    constexpr size_t kBlockBytes = 102400;
    std::ifstream file(TAVIX_FIXTURE_DATA "/levels/level1", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::vector<std::vector<uint8_t>> storage((bytes.size() + kBlockBytes - 1) / kBlockBytes,
                                              std::vector<uint8_t>(kBlockBytes));
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        const size_t count = std::min(kBlockBytes, bytes.size() - i * kBlockBytes);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * kBlockBytes), count, storage[i].begin());
        blocks.push_back(storage[i].data());
    }
    PersistentManager& persistent = *PersistentManager::GetGlobal();
    ASSERT_TRUE(persistent.LoadFileFromMemory("BuildPlayer-Secret", blocks.data(), 0, bytes.size()));

    LogCapture capture;
    AsyncOperation* operation = LoadLevelFromScript("Secret", -1, false, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(GetLevelState().pendingBundleLevelName, "Secret");
    Frame();
    EXPECT_TRUE(operation->IsDone());
    operation->Release();

    EXPECT_EQ(SceneNames(), std::vector<std::string>{"BonusRoot"});
    EXPECT_EQ(GetLevelState().currentLevelIndex, -1);
    EXPECT_TRUE(GetLevelState().loadedFromBundle);
    EXPECT_EQ(GetLevelState().pendingBundleLevelName, "");
    EXPECT_EQ(GetLoadedLevelName(), "Secret");
    EXPECT_EQ(gLevelMessages, std::vector<std::string>{"BonusRoot:-1"});
    EXPECT_EQ(capture.Count("UnloadTime"), 1);
    persistent.CloseFile("BuildPlayer-Secret");
}
