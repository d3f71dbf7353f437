// A level built by the data tool with script components, read on a loading thread through the persistent
// manager and run for three player-loop frames: the trace of every script call.
#include "scripting/MonoBehaviour.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/ScriptTraceFixture.h"

#include "core/File.h"
#include "core/PlatformTime.h"
#include "object/ManagerContext.h"
#include "object/PostLoadQueue.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "serialize/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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
    std::vector<int32_t> HandOverExtraClasses() override
    {
        SetCoreClassCallbacks(ClassIDs::TimeManager, {&TimeManager::RegisterClass, &TimeManager::InitializeClass,
                                                      nullptr, &TimeManager::CleanupClass});
        return {ClassIDs::TimeManager};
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
        const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + (folder / "level.json").string() +
                                    " " + (folder / "level0").string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        SetBaseDirectory(folder.string());
        CreatePersistentManager();
        PersistentManager::GetGlobal()->RaiseInstanceIDFloor();
    }

    void TearDown() override
    {
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::Object, &live, false);
        for (Object* object : live)
            UnloadObjectNow(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
        std::filesystem::remove_all(folder);
        ScriptTraceTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }

    void RunPlayerFrame()
    {
        gLevelClockSeconds += 0.025;
        ASSERT_TRUE(PlayerLoop());
    }

    // The level's objects are read on a loading thread, then finish loading on this one, scripts in
    // execution order.
    void LoadLevel()
    {
        PersistentManager& persistent = *PersistentManager::GetGlobal();
        std::thread loader([&persistent] {
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingGetDomain());
            persistent.ReadFileOnLoadingThread("level0", nullptr, nullptr, -1, true, nullptr);
            ScriptingThreadDetach(attached);
        });
        loader.join();
        PostLoadQueue queue(kMemTempAlloc);
        persistent.MoveQueueToPostLoadQueue(queue);
        queue.RegisterObjects();
        // Mode 3: read on the loading thread and integrated here.
        queue.CompleteAllScriptsByExecutionOrder(3);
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
    ASSERT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Texts()[0].rfind("InvalidOperationException: awake failed\n", 0), 0u) << capture.Texts()[0];

    // Awake and OnEnable at load, the earliest execution order first; the disabled component gets Awake only,
    // the one on an inactive game object nothing; the failing Awake disables its component.
    const Trace afterLoad = TakeTrace();
    EXPECT_EQ(afterLoad, (Trace{"First.Awake", "First.OnEnable", "Broken.Awake", "Broken.OnDisable", "Sleeper.Awake",
                                "Hero.Awake", "Hero.OnEnable"}));

    // Start at the frame's first delayed-call point, then the fixed step, Update and LateUpdate.
    RunPlayerFrame();
    EXPECT_EQ(TakeTrace(), (Trace{"First.Start", "Hero.Start", "First.FixedUpdate", "Hero.FixedUpdate", "First.Update",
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

} // namespace
