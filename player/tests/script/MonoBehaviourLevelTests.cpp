// A level built by the data tool with script components, loaded as the player loads its first level and run for
// three player-loop frames: the trace of every script call.
#include "scripting/MonoBehaviour.h"

#include "scripting/MonoScript.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/ScriptTraceFixture.h"

#include "core/File.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "object/DestroyObject.h"
#include "object/ManagerContext.h"
#include "player/LevelLoading.h"
#include "player/PreloadLevelOperation.h"
#include "player/PreloadManager.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerStartup.h"
#include "player/ScriptApplicationHooks.h"
#include "player/TimeManager.h"
#include "persistence/BuildSettings.h"
#include "persistence/PathNamePersistentManager.h"
#include "scripting/script/Application.h"
#include "scripting/ApplicationScriptHooks.h"
#include "kits/ravlex/MetadataFile.h"
#include "persistence/tests/PersistenceTeardown.h"
#include "tests/support/DeadStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Five game objects, each with a transform and one script component; the scripts' assets carry the classes
// and execution orders.
constexpr const char* kScriptLevelDescription = R"({"objects": [
  {"id": "tracer", "class": "MonoScript", "pathID": 1,
   "fields": {"m_Name": "Tracer", "m_ClassName": "Tracer", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll"}},
  {"id": "early", "class": "MonoScript", "pathID": 2,
   "fields": {"m_Name": "EarlyTracer", "m_ClassName": "EarlyTracer", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll", "m_ExecutionOrder": -100}},
  {"id": "throwing", "class": "MonoScript", "pathID": 3,
   "fields": {"m_Name": "ThrowingTracer", "m_ClassName": "ThrowingTracer", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll"}},

  {"id": "hero", "class": "GameObject", "pathID": 10,
   "fields": {"m_Name": "Hero", "m_IsActive": true,
              "m_Component": [{"first": 4, "second": "@heroT"}, {"first": 114, "second": "@heroS"}]}},
  {"id": "heroT", "class": "Transform", "pathID": 11, "fields": {"m_GameObject": "@hero"}},
  {"id": "heroS", "class": "MonoBehaviour", "pathID": 12,
   "fields": {"m_GameObject": "@hero", "m_Enabled": 1, "m_Script": "@tracer"}},

  {"id": "first", "class": "GameObject", "pathID": 20,
   "fields": {"m_Name": "First", "m_IsActive": true,
              "m_Component": [{"first": 4, "second": "@firstT"}, {"first": 114, "second": "@firstS"}]}},
  {"id": "firstT", "class": "Transform", "pathID": 21, "fields": {"m_GameObject": "@first"}},
  {"id": "firstS", "class": "MonoBehaviour", "pathID": 22,
   "fields": {"m_GameObject": "@first", "m_Enabled": 1, "m_Script": "@early"}},

  {"id": "sleeper", "class": "GameObject", "pathID": 30,
   "fields": {"m_Name": "Sleeper", "m_IsActive": true,
              "m_Component": [{"first": 4, "second": "@sleeperT"}, {"first": 114, "second": "@sleeperS"}]}},
  {"id": "sleeperT", "class": "Transform", "pathID": 31, "fields": {"m_GameObject": "@sleeper"}},
  {"id": "sleeperS", "class": "MonoBehaviour", "pathID": 32,
   "fields": {"m_GameObject": "@sleeper", "m_Enabled": 0, "m_Script": "@tracer"}},

  {"id": "broken", "class": "GameObject", "pathID": 40,
   "fields": {"m_Name": "Broken", "m_IsActive": true,
              "m_Component": [{"first": 4, "second": "@brokenT"}, {"first": 114, "second": "@brokenS"}]}},
  {"id": "brokenT", "class": "Transform", "pathID": 41, "fields": {"m_GameObject": "@broken"}},
  {"id": "brokenS", "class": "MonoBehaviour", "pathID": 42,
   "fields": {"m_GameObject": "@broken", "m_Enabled": 1, "m_Script": "@throwing"}},

  {"id": "hidden", "class": "GameObject", "pathID": 50,
   "fields": {"m_Name": "Hidden", "m_IsActive": false,
              "m_Component": [{"first": 4, "second": "@hiddenT"}, {"first": 114, "second": "@hiddenS"}]}},
  {"id": "hiddenT", "class": "Transform", "pathID": 51, "fields": {"m_GameObject": "@hidden"}},
  {"id": "hiddenS", "class": "MonoBehaviour", "pathID": 52,
   "fields": {"m_GameObject": "@hidden", "m_Enabled": 1, "m_Script": "@tracer"}}
]})";

// Each frame is 25 ms on this clock against the fixed step of 20 ms: one fixed step per frame for the first frames.
double gLevelClockSeconds = 100.0;
double LevelClock()
{
    return gLevelClockSeconds;
}

class MonoBehaviourLevelTest : public ScriptTraceTest
{
protected:
    // The player's own managers: the scene switch makes the missing ones from code, and the player loop uses them.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        HandOverPlayerClassCallbacks();
        return {ClassIDs::TimeManager,    ClassIDs::InputManager,    ClassIDs::PreloadData,
                ClassIDs::PlayerSettings, ClassIDs::BuildSettings,   ClassIDs::QualitySettings,
                ClassIDs::ResourceManager};
    }

    void SetUp() override
    {
        gLevelClockSeconds = 100.0;
        SetMonotonicClockSource(&LevelClock);
        ScriptTraceTest::SetUp();
        auto* time = static_cast<TimeManager*>(Make(ClassIDs::TimeManager));
        GetManagerContext().SetManager(kTimeManagerSlot, time);
        time->ResetTime();
        folder = std::filesystem::path(testing::TempDir()) /
                 ("script_level_" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "level.json") << kScriptLevelDescription;
        // The tool has no script code: it learns this program's script classes from the folder's metadata file.
        std::string metadataError;
        ASSERT_TRUE(ravlex::WriteMetadataFile(ravlex::MetadataFilePath((folder / "Managed").string()), metadataError))
            << metadataError;
        // The game's mainData names the assemblies the tool finds the script classes in.
        std::ofstream(folder / "mainData.json")
            << R"({"objects": [{"class": "MonoManager", "fields": {"m_AssemblyNames": ["TavixEngine.dll", "Assembly-CSharp.dll"]}}]})";
        for (const char* file : {"mainData", "level0"})
        {
            const std::string description = std::string(file) == "mainData" ? "mainData.json" : "level.json";
            const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + (folder / description).string() +
                                        " " + (folder / file).string();
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        SetBaseDirectory(folder.string());
        CreatePersistentManager();
        PersistentManager::GetGlobal()->RaiseInstanceIDFloor();
    }

    void TearDown() override
    {
        if (GetPlayerModuleCalls().deletePreloadManager != nullptr)
            GetPlayerModuleCalls().deletePreloadManager();
        SetPlayerModuleCalls(PlayerModuleCalls());
        UnloadObjectsAndPersistence();
        std::filesystem::remove_all(folder);
        ScriptTraceTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }

    void RunPlayerFrame()
    {
        gLevelClockSeconds += 0.025;
        ASSERT_TRUE(PlayerLoop());
    }

    // The player's first-level load: read on the preload thread, integrated and woken up on this one.
    void LoadLevel()
    {
        // The scene switch finds the managers again by their slots' classes.
        GetManagerContext().InitializeClassIDs();
        InstallLevelLoadingModuleCalls();
        GetPlayerModuleCalls().loadLevelBlocking("level0", "sharedassets0.assets", 0);
        // Each script component is named after its game object in the trace.
        std::vector<Object*> components;
        FindObjectsOfClass(ClassIDs::MonoBehaviour, &components, false);
        for (Object* component : components)
            Label(*component, component->GetName());
    }

    std::filesystem::path folder;
};

using Trace = std::vector<std::string>;

TEST_F(MonoBehaviourLevelTest, LoadedScriptComponentsRunTheirLifecycleInFrameAndExecutionOrder)
{
    LogCapture capture;
    LoadLevel();
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"InvalidOperationException: awake failed\n"
                                                        "  at Game.ThrowingTracer.Awake ()\n\n \n"
                                                        "(Filename: currently not available on ravlex Line: -1)\n\n"});

    // Awake and OnEnable at load, in the level's object order; the disabled component gets Awake only, the one on
    // an inactive game object nothing; the failing Awake disables its component, and the rest go on.
    const Trace afterLoad = TakeTrace();
    EXPECT_EQ(afterLoad, (Trace{"Hero.Awake", "Hero.OnEnable", "First.Awake", "First.OnEnable", "Sleeper.Awake",
                                "Broken.Awake", "Broken.OnDisable"}));

    // Start at the frame's first delayed-call point, in activation order; then the fixed step, Update and
    // LateUpdate, where the execution order -100 puts First before Hero.
    RunPlayerFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"Hero.Start", "First.Start", "First.FixedUpdate", "Hero.FixedUpdate", "First.Update",
                                  "Hero.Update", "First.LateUpdate", "Hero.LateUpdate"}));
    for (int frame = 2; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        RunPlayerFrame();
        EXPECT_EQ(TakeTrace(), (Trace{"First.FixedUpdate", "Hero.FixedUpdate", "First.Update", "Hero.Update",
                                      "First.LateUpdate", "Hero.LateUpdate"}));
    }

    // Every loaded component is bound to its script asset's class.
    std::vector<Object*> components;
    FindObjectsOfClass(ClassIDs::MonoBehaviour, &components, false);
    ASSERT_EQ(components.size(), 5u);
    for (Object* component : components)
    {
        SCOPED_TRACE(component->GetName());
        auto* behaviour = static_cast<MonoBehaviour*>(component);
        EXPECT_NE(behaviour->GetInstance(), nullptr);
        EXPECT_TRUE(behaviour->IsPersistent() || behaviour->GetInstanceID() > 0);
    }
}

// The preload thread reads a level of script components (its script asset looks its class up, each component
// binds it) while this thread keeps adding and destroying components of the same class, as a game does while a
// level streams in. Both use the shared method-cache registry at once; it must stay whole and end with one
// record for the class, shared by every holder.
TEST_F(MonoBehaviourLevelTest, PreloadThreadLoadsScriptComponentsWhileTheMainThreadBindsTheSameClass)
{
    constexpr int32_t kCrowd = 120;
    std::string description = R"({"objects": [
  {"id": "tracer", "class": "MonoScript", "pathID": 1,
   "fields": {"m_Name": "Tracer", "m_ClassName": "Tracer", "m_Namespace": "Game",
              "m_AssemblyName": "Assembly-CSharp.dll"}})";
    for (int32_t i = 0; i < kCrowd; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string base = std::to_string(10 + 3 * i);
        description += R"(,
  {"id": "g)" + n + R"(", "class": "GameObject", "pathID": )" + base + R"(,
   "fields": {"m_Name": "Walker)" + n + R"(", "m_IsActive": false,
              "m_Component": [{"first": 4, "second": "@t)" + n + R"("}, {"first": 114, "second": "@s)" + n + R"("}]}},
  {"id": "t)" + n + R"(", "class": "Transform", "pathID": )" + std::to_string(11 + 3 * i) +
                       R"(, "fields": {"m_GameObject": "@g)" + n + R"("}},
  {"id": "s)" + n + R"(", "class": "MonoBehaviour", "pathID": )" + std::to_string(12 + 3 * i) +
                       R"(, "fields": {"m_GameObject": "@g)" + n + R"(", "m_Enabled": 1, "m_Script": "@tracer"}})";
    }
    description += "\n]}";
    std::ofstream(folder / "crowd.json") << description;
    const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + (folder / "crowd.json").string() + " " +
                                (folder / "crowd").string();
    ASSERT_EQ(std::system(command.c_str()), 0);

    GetManagerContext().InitializeClassIDs();
    InstallLevelLoadingModuleCalls();
    ScriptingClassPtr tracer = ScriptingClassFromAssembly("Assembly-CSharp.dll", "Game", "Tracer");
    ASSERT_NE(tracer, nullptr);

    PreloadLevelOperation* load = PreloadLevelOperation::LoadLevel("crowd", "", 1, kLoadLevelAdditive, false);
    int32_t cycles = 0;
    const double giveUpAt = GetMonotonicSeconds() + 60.0;
    while ((!load->IsDone() || cycles < 200) && GetMonotonicSeconds() < giveUpAt)
    {
        auto* component = static_cast<MonoBehaviour*>(
            Object::CreateFromClassID(ClassIDs::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        component->SetScriptFromClass(tracer);
        EXPECT_NE(component->GetInstance(), nullptr);
        DestroyObjectWithChecks(component, false);
        GetPlayerModuleCalls().integratePreloadedObjects(); // the frame's integration step
        ++cycles;
    }
    ASSERT_TRUE(load->IsDone());
    load->Release();

    // One record for the class: the script asset and every loaded component share it, and it counts exactly them
    // and the registry.
    MonoScriptCache* shared = manager->FindSharedScriptCache(GetScriptClassKeyHash(tracer));
    ASSERT_NE(shared, nullptr);
    std::vector<Object*> components;
    FindObjectsOfClass(ClassIDs::MonoBehaviour, &components, false);
    ASSERT_EQ(components.size(), static_cast<size_t>(kCrowd));
    int32_t holders = 0;
    for (Object* component : components)
    {
        EXPECT_EQ(static_cast<MonoBehaviour*>(component)->GetMethodCache(), shared);
        ++holders;
    }
    std::vector<Object*> scripts;
    FindObjectsOfClass(ClassIDs::MonoScript, &scripts, false);
    for (Object* script : scripts)
    {
        auto* monoScript = static_cast<MonoScript*>(script);
        if (monoScript->GetClass() == tracer)
        {
            EXPECT_EQ(monoScript->GetMethodCache(), shared);
            ++holders;
        }
    }
    EXPECT_EQ(holders, kCrowd + 1);
    EXPECT_EQ(shared->referenceCount.load(), holders + 1);
}

} // namespace

namespace {
// Out of line, so no script object it makes stays on the test's own stack where the collector would see it.
[[gnu::noinline]] int32_t DropAdditiveLoadsFromScript(const char* levelName, int32_t count)
{
    int32_t queued = 0;
    for (int32_t i = 0; i < count; ++i)
        queued += TavixEngine::Application::LoadLevelAsync(ravlex::StringNew(levelName), -1, true, false) != nullptr;
    return queued;
}

} // namespace

// Script code loads a small level additively 50 times and drops every operation: once the loads are done and the
// collector has run, the finalizers the frame loop runs give the last references back.
TEST_F(MonoBehaviourLevelTest, DroppedScriptLevelLoadsAreReleasedByTheFinalizersOfTheFrameLoop)
{
    LogCapture capture;
    LoadLevel();
    TakeTrace();
    std::ofstream(folder / "extra.json") << R"({"objects": [
  {"id": "g", "class": "GameObject", "fields": {"m_Name": "Extra", "m_Component": [{"component": "@t"}]}},
  {"id": "t", "class": "Transform", "fields": {"m_GameObject": "@g"}}]})";
    const std::string command =
        std::string(TAVIX_DATA_TOOL) + " build " + (folder / "extra.json").string() + " " + (folder / "level1").string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto* buildSettings = static_cast<BuildSettings*>(Make(ClassIDs::BuildSettings));
    buildSettings->levels = {"Assets/Scenes/Script.scene", "Assets/Scenes/Walkers.scene", "Assets/Scenes/Extra.scene"};
    buildSettings->OnAfterLoad(0);
    GetManagerContext().SetManager(kBuildSettingsSlot, buildSettings);
    InstallApplicationScriptHooks();
    // The loading thread lets go of the first level's operation a moment after the load.
    for (int frame = 0; frame < 100 && PreloadLevelOperation::GetLiveCount() > 0; ++frame)
    {
        RunPlayerFrame();
        ThreadSleep(0.001);
    }
    const int32_t before = PreloadLevelOperation::GetLiveCount();

    EXPECT_EQ(DropAdditiveLoadsFromScript("Extra", 50), 50);
    EXPECT_EQ(PreloadLevelOperation::GetLiveCount(), before + 50);
    const auto extraCount = [] {
        std::vector<Object*> gameObjects;
        FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
        return std::count_if(gameObjects.begin(), gameObjects.end(),
                             [](Object* o) { return std::string(o->GetName()) == "Extra"; });
    };
    for (int frame = 0; frame < 2000 && extraCount() < 50; ++frame)
    {
        RunPlayerFrame();
        ThreadSleep(0.001);
    }
    ASSERT_EQ(extraCount(), 50);
    // The queue has let go of every operation; only the dropped script objects still hold them.
    for (int frame = 0; frame < 200 && PreloadManager::Instance().IsLoading(); ++frame)
        RunPlayerFrame();
    EXPECT_EQ(PreloadLevelOperation::GetLiveCount(), before + 50);

    // A collection, as script code may ask for one, then a few frames, whose loop runs the finalizers.
    for (int frame = 0; frame < 3; ++frame)
    {
        ScrubDeadStack();
        ScriptingGCCollect();
        RunPlayerFrame();
    }
    EXPECT_EQ(PreloadLevelOperation::GetLiveCount(), before);
    SetApplicationScriptHooks({});
    GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
}
