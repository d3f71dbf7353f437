// Coroutines: where each yield resumes in the player's frame, waiting on coroutines and asynchronous operations,
// starting and stopping them, their owner's deactivation and destruction, failing steps and the script handle.
#include "scripting/Coroutine.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/tests/CoroutineTestClasses.h"
#include "scripting/tests/ScriptSceneFixture.h"

#include "core/PlatformTime.h"
#include "object/BuiltinMessages.h"
#include "object/DestroyObject.h"
#include "object/UnloadUnusedAssets.h"
#include "persistence/AsyncOperation.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PreloadManager.h"
#include "player/TimeManager.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/GCHandle.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#if defined(TAVIX_ADDRESS_SANITIZER) || defined(TAVIX_THREAD_SANITIZER)
// The sanitizers' allocator answers for malloc; its count leaves out the quarantine of freed blocks.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Native heap bytes in use right now: what a leak of native memory grows, without the noise of resident
// pages (freed memory kept by the allocator, or by the sanitizers' quarantine).
int64_t LiveNativeBytes()
{
#if defined(TAVIX_ADDRESS_SANITIZER) || defined(TAVIX_THREAD_SANITIZER)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

// Native heap plus the collector's heap: the memory a script run can make grow.
int64_t ScriptMemoryBytes()
{
    return LiveNativeBytes() + static_cast<int64_t>(ravlex::GCHeapBytes());
}

constexpr int64_t kTenMegabytes = 10 * 1024 * 1024;

using coroutine_test::gSteps;
using coroutine_test::Walker;
using Steps = std::vector<std::string>;

double gCoroutineClockSeconds = 0.0;
double CoroutineTestClock()
{
    return gCoroutineClockSeconds;
}

// One frame of the real player loop per call, 20 ms apart: one fixed step of 20 ms each.
constexpr double kFrameSeconds = 0.02;

// An operation the test finishes by hand, as the preload manager finishes a level load.
class ManualOperation final : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    void Finish()
    {
        done = true;
        InvokeCompletionCallback();
    }

private:
    bool done = false;
};

// A load the real preload manager runs: nothing to read on its thread, a main-thread integration step, and the
// frame that finds it queued waits for it, as for a level that must be there next frame.
class IntegratedLoad final : public PreloadManagerOperation
{
public:
    bool IsDone() override { return done.load(); }
    float GetProgress() override { return done.load() ? 1.0f : 0.0f; }
    void Perform() override {}
    void IntegrateMainThread() override
    {
        gSteps.push_back("integrated");
        done.store(true);
    }
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return true; }

private:
    std::atomic<bool> done{false};
};

// A report as the console prints it under the script runtime (which adds the empty script stack).
std::string Report(const std::string& text, const char* file, int32_t line)
{
    return text + "\n \n(Filename: " + file + " Line: " + std::to_string(line) + ")\n\n";
}
constexpr const char* kBehaviourFile = "Runtime/Mono/MonoBehaviour";
constexpr const char* kCoroutineFile = "Runtime/Mono/Coroutine";

class CoroutineTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        gSteps.clear();
        Walker::s_Shared = nullptr;
        Walker::s_Loading = nullptr;
        Walker::s_InsideStep = nullptr;
        gCoroutineClockSeconds = 1000.0;
        SetMonotonicClockSource(&CoroutineTestClock);
        // The real time manager drives the frame and fixed clocks the delayed calls run on.
        time = static_cast<TimeManager*>(ProduceObject<TimeManager>(kMemManager, kCreateObjectDefault)->AssignNewInstanceID());
        GetManagerContext().SetManager(kTimeManagerSlot, time);
        TimeManager::InitializeClass();
        time->ResetTime();
        PlayerModuleCalls calls;
        calls.endCullingFrame = [] { gSteps.push_back("rendered"); };
        SetPlayerModuleCalls(calls);
    }

    void TearDown() override
    {
        // The handles scripts dropped give their records back through their finalizers, as the frame loop's
        // finalizer step would.
        Walker::s_Shared = nullptr;
        Walker::s_Loading = nullptr;
        ScriptingGCCollect();
        ravlex::RunPendingFinalizers();
        SetPlayerModuleCalls({});
        GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
        TimeManager::CleanupClass();
        ScriptSceneTest::TearDown();
        SetMonotonicClockSource(nullptr);
    }

    // A walker on an active game object, in the update lists.
    Walker* AddWalker(::GameObject* gameObject, MonoBehaviour** outBehaviour = nullptr)
    {
        auto* behaviour = Create<MonoBehaviour>(ClassIDs::MonoBehaviour);
        behaviour->SetEnabledFromStorage(true);
        behaviour->SetScriptFromClass(ravlex::ClassOf<Walker>());
        gameObject->AddComponentInternal(behaviour);
        if (outBehaviour != nullptr)
            *outBehaviour = behaviour;
        // The component holds its script instance through a handle of its own.
        handlesBefore = ravlex::GCHandleCount();
        return static_cast<Walker*>(behaviour->GetInstance());
    }

    // The wrapper holds no reference of its own here: its handle goes before the test releases the operation, so
    // its finalizer gives nothing back twice.
    static void ReleaseLoadingHandle()
    {
        if (Walker::s_Loading != nullptr)
            Walker::s_Loading->m_Ptr = nullptr;
    }

    // The operation behind a script wrapper, as the walker's coroutines yield it.
    template <class Operation>
    static Operation* MakeLoading(Operation* operation)
    {
        auto* wrapper = ravlex::New<TavixEngine::AsyncOperation>();
        wrapper->m_Ptr = operation;
        Walker::s_Loading = wrapper;
        return operation;
    }

    void RunFrame(const std::string& label)
    {
        gSteps.push_back(label);
        gCoroutineClockSeconds += kFrameSeconds;
        PlayerLoop();
    }

    Steps TakeSteps()
    {
        Steps taken = gSteps;
        gSteps.clear();
        return taken;
    }

    // Enumerator handles the coroutine records still hold.
    int32_t LiveRecordHandles() const { return ravlex::GCHandleCount() - handlesBefore; }

    TimeManager* time = nullptr;
    int32_t handlesBefore = 0;
};

TEST_F(CoroutineTest, EachYieldResumesAtItsPointOfTheFrame)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    RunFrame("warm-up");
    TakeSteps();

    // The first step runs inside the start call.
    walker->StartCoroutine_Auto(walker->Phases());
    EXPECT_EQ(TakeSteps(), Steps{"phases start"});

    RunFrame("frame 1");
    RunFrame("frame 2");
    EXPECT_EQ(TakeSteps(), (Steps{
                               "frame 1", "FixedUpdate", "Update", "after null", "LateUpdate", "after end of frame",
                               "rendered", "frame 2", "FixedUpdate", "after fixed step", "Update", "LateUpdate",
                               "rendered",
                           }));

    // 0.1 s of game time at half speed: the first frame whose game time reached the due time resumes it.
    time->SetTimeScale(0.5f);
    const double yieldedAt = time->GetCurTime();
    int32_t frames = 0;
    while (std::find(gSteps.begin(), gSteps.end(), "after seconds") == gSteps.end() && frames < 50)
    {
        const double before = time->GetCurTime();
        EXPECT_LT(before - yieldedAt, 0.1 - 1e-6);
        RunFrame("frame");
        ++frames;
    }
    EXPECT_GE(time->GetCurTime() - yieldedAt, 0.1 - 1e-6);
    EXPECT_EQ(frames, 10); // twice the frames it takes at full speed
    const Steps last(gSteps.end() - 4, gSteps.end());
    EXPECT_EQ(last, (Steps{"Update", "after seconds", "LateUpdate", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
}

TEST_F(CoroutineTest, NestedCoroutineResumesItsParentInsideItsLastStep)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    RunFrame("warm-up");
    TakeSteps();

    EXPECT_NE(walker->StartCoroutine_Auto(walker->Parent()), nullptr);
    EXPECT_EQ(TakeSteps(), (Steps{"parent start", "child start"}));
    RunFrame("frame 1");
    EXPECT_EQ(TakeSteps(), (Steps{"frame 1", "FixedUpdate", "Update", "child end", "parent resumed", "LateUpdate",
                                  "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
}

TEST_F(CoroutineTest, AsyncOperationResumesWhenDoneAndCanBeYieldedOnlyOnce)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    RunFrame("warm-up");
    TakeSteps();

    ManualOperation* operation = MakeLoading(new ManualOperation);

    walker->StartCoroutine_Auto(walker->WaitForLoad(ravlex::StringNew("first")));
    EXPECT_EQ(operation->GetReferenceCount(), 2); // the waiting coroutine retains it
    {
        LogCapture capture;
        walker->StartCoroutine_Auto(walker->WaitForLoad(ravlex::StringNew("second")));
        EXPECT_EQ(capture.Texts(),
                  (std::vector<std::string>{
                      Report("This asynchronous operation is already being yielded from another coroutine. An "
                             "asynchronous operation can only be yielded once.",
                             kCoroutineFile, 381)}));
    }
    // The refused one goes on as after a null yield; the first keeps waiting however many frames pass.
    RunFrame("frame 1");
    RunFrame("frame 2");
    EXPECT_EQ(TakeSteps(), (Steps{"first waits", "second waits", "frame 1", "FixedUpdate", "Update",
                                  "second resumed", "LateUpdate", "rendered", "frame 2", "FixedUpdate", "Update",
                                  "LateUpdate", "rendered"}));

    operation->Finish();
    EXPECT_EQ(TakeSteps(), Steps{"first resumed"});
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    EXPECT_EQ(LiveRecordHandles(), 0);

    // A done operation resumes the next frame after Update.
    walker->StartCoroutine_Auto(walker->WaitForLoad(ravlex::StringNew("late")));
    RunFrame("frame 3");
    EXPECT_EQ(TakeSteps(), (Steps{"late waits", "frame 3", "FixedUpdate", "Update", "late resumed", "LateUpdate",
                                  "rendered"}));
    ReleaseLoadingHandle();
    operation->Release();
}

TEST_F(CoroutineTest, LoadOfThePreloadManagerResumesItsWaiterWhenTheManagerCompletesIt)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    PlayerModuleCalls calls = GetPlayerModuleCalls();
    calls.integratePreloadedObjects = [] { PreloadManager::Instance().UpdatePreloading(); };
    SetPlayerModuleCalls(calls);

    IntegratedLoad* load = MakeLoading(new IntegratedLoad);
    walker->StartCoroutine_Auto(walker->WaitForLoad(ravlex::StringNew("level")));
    PreloadManager::Instance().AddToQueue(load);
    // The loading thread reaches integration and finishes in its own time, so frames run until the waiter resumes.
    Steps steps;
    for (int frame = 1; frame <= 2000 && std::find(steps.begin(), steps.end(), "level resumed") == steps.end();
         ++frame)
    {
        RunFrame("frame " + std::to_string(frame));
        const Steps taken = TakeSteps();
        steps.insert(steps.end(), taken.begin(), taken.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DestroyPreloadManager();
    // The waiter resumes at a frame's preload point, in the step that integrated the load or a later one, never
    // before integration and never in the middle of a frame.
    const auto integrated = std::find(steps.begin(), steps.end(), "integrated");
    const auto resumed = std::find(steps.begin(), steps.end(), "level resumed");
    ASSERT_NE(resumed, steps.end()) << testing::PrintToString(steps);
    ASSERT_LT(integrated, resumed) << testing::PrintToString(steps);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "integrated"), 1);
    EXPECT_TRUE(*(resumed - 1) == "integrated" || (resumed - 1)->starts_with("frame "))
        << testing::PrintToString(steps);
    EXPECT_EQ(Steps(resumed + 1, steps.end()), (Steps{"FixedUpdate", "Update", "LateUpdate", "rendered"}));
    EXPECT_EQ(load->GetReferenceCount(), 1);
    EXPECT_EQ(LiveRecordHandles(), 0);
    ReleaseLoadingHandle();
    load->Release();
}

TEST_F(CoroutineTest, OperationEndingWithoutItsOwnerReportsAndReleasesTheWait)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    ManualOperation* operation = MakeLoading(new ManualOperation);
    walker->StartCoroutine_Auto(walker->WaitForLoad(ravlex::StringNew("orphan")));
    TakeSteps();

    // At shutdown an operation that never finished calls back without a target.
    LogCapture capture;
    operation->InvokeCompletionCallbackWithoutTarget();
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{Report("Coroutine continue failure", kCoroutineFile, 65)}));
    EXPECT_EQ(TakeSteps(), Steps{});
    EXPECT_EQ(LiveRecordHandles(), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    ReleaseLoadingHandle();
    operation->Release();
}

TEST_F(CoroutineTest, StoppingItselfInTheStepAnOperationResumedEndsItOnce)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    ManualOperation* operation = MakeLoading(new ManualOperation);
    Walker::s_InsideStep = [](Walker* self) { self->StopAllCoroutines(); };

    walker->StartCoroutine_Auto(walker->Sabotage());
    EXPECT_EQ(LiveRecordHandles(), 1);
    // The completion's step stops the coroutine; the completion's cleanup then gives back the last reference.
    operation->Finish();
    RunFrame("frame 1");
    EXPECT_EQ(TakeSteps(), (Steps{"sabotage 1", "sabotage 2", "frame 1", "FixedUpdate", "Update", "LateUpdate",
                                  "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    ReleaseLoadingHandle();
    operation->Release();
}

TEST_F(CoroutineTest, MessageMethodDeclaredAsACoroutineRunsAsOne)
{
    ::GameObject* hero = MakeGameObject("Hero");
    AddWalker(hero);
    MessageData paused = MessageData::FromBool(true);
    hero->DispatchMessageToComponents(kOnApplicationPauseMessage, paused);
    RunFrame("frame 1");
    EXPECT_EQ(TakeSteps(), (Steps{"tick 8", "frame 1", "FixedUpdate", "Update", "tick 8", "LateUpdate", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 1);
}

TEST_F(CoroutineTest, OnlyOneCoroutineWaitsForAnotherAndAFinishedOneIsNoWait)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    RunFrame("warm-up");
    TakeSteps();

    Walker::s_Shared = walker->StartCoroutine_Auto(walker->Child());
    ASSERT_NE(Walker::s_Shared, nullptr);
    walker->StartCoroutine_Auto(walker->WaitFor(ravlex::StringNew("first")));
    {
        LogCapture capture;
        walker->StartCoroutine_Auto(walker->WaitFor(ravlex::StringNew("second")));
        EXPECT_EQ(capture.Texts(), (std::vector<std::string>{Report(
                                       "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                       "coroutine can wait for another coroutine!",
                                       kCoroutineFile, 341)}));
    }
    RunFrame("frame 1");
    RunFrame("frame 2");
    EXPECT_EQ(TakeSteps(), (Steps{"child start", "first waits", "second waits", "frame 1", "FixedUpdate", "Update",
                                  "child end", "first resumed", "LateUpdate", "rendered", "frame 2", "FixedUpdate",
                                  "Update", "LateUpdate", "rendered"}));

    // The handle outlives its coroutine; yielding it again continues at once, in the same step.
    EXPECT_EQ(CoroutineRecordOfHandle(Walker::s_Shared)->finished, 1);
    walker->StartCoroutine_Auto(walker->WaitFor(ravlex::StringNew("late")));
    EXPECT_EQ(TakeSteps(), (Steps{"late waits", "late resumed"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
}

TEST_F(CoroutineTest, StoppingAnAwaitedCoroutineEndsItsWaiterWithoutResumingIt)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    Walker::s_Shared = walker->StartCoroutine_Auto(walker->Counter());
    walker->StartCoroutine_Auto(walker->WaitFor(ravlex::StringNew("waiter")));
    ASSERT_EQ(LiveRecordHandles(), 2);

    behaviour->StopCoroutineByHandle(CoroutineRecordOfHandle(Walker::s_Shared));
    RunFrame("frame 1");
    EXPECT_EQ(TakeSteps(), (Steps{"tick 0", "waiter waits", "frame 1", "FixedUpdate", "Update", "LateUpdate",
                                  "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
}

TEST_F(CoroutineTest, StartAndStopByNameByEnumeratorByHandleAndAll)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);

    // By name, with the argument; both of that name stop, the others of the same body go on.
    EXPECT_NE(walker->StartCoroutine(ravlex::StringNew("Ticker"), ravlex::BoxValue<int32_t>(1)), nullptr);
    EXPECT_NE(walker->StartCoroutine(ravlex::StringNew("Ticker"), ravlex::BoxValue<int32_t>(2)), nullptr);
    ravlex::IEnumerator* counter = walker->Counter();
    walker->StartCoroutine_Auto(counter);
    TavixEngine::Coroutine* other = walker->StartCoroutine_Auto(walker->Counter());
    EXPECT_EQ(TakeSteps(), (Steps{"tick 1", "tick 2", "tick 0", "tick 0"}));
    RunFrame("frame 1");
    EXPECT_EQ(TakeSteps(), (Steps{"frame 1", "FixedUpdate", "Update", "tick 1", "tick 2", "tick 0", "tick 0",
                                  "LateUpdate", "rendered"}));

    walker->StopCoroutine(ravlex::StringNew("Ticker"));
    RunFrame("frame 2");
    EXPECT_EQ(TakeSteps(), (Steps{"frame 2", "FixedUpdate", "Update", "tick 0", "tick 0", "LateUpdate", "rendered"}));

    walker->StopCoroutineViaEnumerator_Auto(counter);
    RunFrame("frame 3");
    walker->StopCoroutine_Auto(other);
    RunFrame("frame 4");
    EXPECT_EQ(TakeSteps(), (Steps{"frame 3", "FixedUpdate", "Update", "tick 0", "LateUpdate", "rendered", "frame 4",
                                  "FixedUpdate", "Update", "LateUpdate", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);

    walker->StartCoroutine(ravlex::StringNew("Ticker"), ravlex::BoxValue<int32_t>(3));
    walker->StartCoroutine_Auto(walker->Counter());
    walker->StopAllCoroutines();
    RunFrame("frame 5");
    EXPECT_EQ(TakeSteps(), (Steps{"tick 3", "tick 0", "frame 5", "FixedUpdate", "Update", "LateUpdate", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
    EXPECT_EQ(behaviour->GetCoroutineList().next, &behaviour->GetCoroutineList());
}

TEST_F(CoroutineTest, DisablingTheOwnerKeepsItsCoroutinesDeactivatingOrDestroyingStopsThem)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    walker->StartCoroutine_Auto(walker->Counter());
    TakeSteps();

    behaviour->SetEnabled(false);
    RunFrame("disabled");
    EXPECT_EQ(TakeSteps(), (Steps{"disabled", "tick 0", "rendered"}));

    hero->SetSelfActive(false);
    RunFrame("inactive");
    EXPECT_EQ(TakeSteps(), (Steps{"inactive", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), 0);

    ::GameObject* villain = MakeGameObject("Villain");
    MonoBehaviour* villainBehaviour = nullptr;
    Walker* villainWalker = AddWalker(villain, &villainBehaviour);
    villainWalker->StartCoroutine_Auto(villainWalker->Counter());
    TakeSteps();
    // The queued step is dropped with its cleanup; no script code runs. The component's own handle goes too.
    DestroyObjectWithChecks(villainBehaviour, false);
    RunFrame("destroyed");
    EXPECT_EQ(TakeSteps(), (Steps{"destroyed", "rendered"}));
    EXPECT_EQ(LiveRecordHandles(), -1);
}

TEST_F(CoroutineTest, ExceptionInAStepEndsThatCoroutineOnlyAndIsLogged)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    walker->StartCoroutine_Auto(walker->Faulty());
    walker->StartCoroutine_Auto(walker->Counter());
    TakeSteps();
    LogCapture capture;
    RunFrame("frame 1");
    RunFrame("frame 2");
    EXPECT_EQ(TakeSteps(), (Steps{"frame 1", "FixedUpdate", "Update", "tick 0", "LateUpdate", "rendered", "frame 2",
                                  "FixedUpdate", "Update", "tick 0", "LateUpdate", "rendered"}));
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{
                                   "InvalidOperationException: step failed\n  at Ravlex.Internal.CoroutineEnumerator."
                                   "MoveNext ()\n\n \n(Filename: currently not available on ravlex Line: -1)\n\n"}));
    EXPECT_EQ(LiveRecordHandles(), 1);
}

TEST_F(CoroutineTest, CoroutineEndingInItsFirstStepGivesNoHandle)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    EXPECT_EQ(walker->StartCoroutine_Auto(walker->Instant()), nullptr);
    EXPECT_EQ(walker->StartCoroutine(ravlex::StringNew("Instant"), nullptr), nullptr);
    EXPECT_EQ(TakeSteps(), (Steps{"instant", "instant"}));
    EXPECT_EQ(LiveRecordHandles(), 0);
    EXPECT_EQ(behaviour->GetCoroutineList().next, &behaviour->GetCoroutineList());
}

TEST_F(CoroutineTest, HandleKeepsTheEndedRecordUntilFinalized)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    TavixEngine::Coroutine* handle = walker->StartCoroutine_Auto(walker->Child());
    ASSERT_NE(handle, nullptr);
    CoroutineRecord* record = CoroutineRecordOfHandle(handle);
    EXPECT_EQ(record->wrapped, 1);
    RunFrame("frame 1");
    // Ended: the enumerator is let go, the record stays for the handle, and stopping it changes nothing.
    EXPECT_EQ(record->finished, 1);
    EXPECT_EQ(record->referenceCount, 0);
    EXPECT_FALSE(record->IsInList());
    EXPECT_EQ(LiveRecordHandles(), 0);
    walker->StopCoroutine_Auto(handle);
    EXPECT_EQ(record->finished, 1);

    // Finalized while running: the record is only unmarked and goes with its last reference. The finalizer
    // reaches the engine through its internal call; the handles are cleared after it as the collector would
    // have dropped them.
    TavixEngine::Coroutine* running = walker->StartCoroutine_Auto(walker->Counter());
    CoroutineRecord* runningRecord = CoroutineRecordOfHandle(running);
    running->Finalize();
    running->m_Ptr = nullptr;
    EXPECT_EQ(runningRecord->wrapped, 0);
    EXPECT_EQ(runningRecord->referenceCount, 1);
    behaviour->StopAllCoroutines();
    EXPECT_EQ(LiveRecordHandles(), 0);
    handle->Finalize();
    handle->m_Ptr = nullptr;
}

// Started in a frame of its own, so no register or stack slot of the test still holds the handles.
__attribute__((noinline)) CoroutineRecord* StartDroppedHandles(Walker* walker)
{
    EXPECT_NE(walker->StartCoroutine_Auto(walker->Child()), nullptr);
    TavixEngine::Coroutine* running = walker->StartCoroutine_Auto(walker->Counter());
    return CoroutineRecordOfHandle(running);
}

// Handles the script dropped go through the collector and the finalizers of the player's frames: the ended
// coroutine's record is freed there, the running one's is only unmarked and its coroutine goes on.
TEST_F(CoroutineTest, DroppedHandlesGiveEndedRecordsBackAtALaterFramesFinalizers)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    const int32_t recordsBefore = GetLiveCoroutineRecordCount();
    CoroutineRecord* running = StartDroppedHandles(walker);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(GetLiveCoroutineRecordCount(), recordsBefore + 2);
    RunFrame("frame 1"); // the child ends here; its handle keeps the record
    EXPECT_EQ(GetLiveCoroutineRecordCount(), recordsBefore + 2);
    TakeSteps();
    for (int frame = 2; frame < 12 && GetLiveCoroutineRecordCount() != recordsBefore + 1; ++frame)
    {
        ScriptingGCCollect();
        RunFrame("frame");
    }
    EXPECT_EQ(GetLiveCoroutineRecordCount(), recordsBefore + 1);
    EXPECT_EQ(running->wrapped, 0);
    EXPECT_EQ(running->finished, 0);
    EXPECT_TRUE(running->IsInList());
    gSteps.clear();
    RunFrame("after");
    EXPECT_EQ(TakeSteps(), (Steps{"after", "FixedUpdate", "Update", "tick 0", "LateUpdate", "rendered"}));
    behaviour->StopAllCoroutines();
    EXPECT_EQ(GetLiveCoroutineRecordCount(), recordsBefore);
}

TEST_F(CoroutineTest, StartRefusalsAreReported)
{
    ::GameObject* hero = MakeGameObject("Hero");
    MonoBehaviour* behaviour = nullptr;
    Walker* walker = AddWalker(hero, &behaviour);
    TakeSteps();
    struct StartCase
    {
        const char* name;
        bool active;
        bool byName;
        const char* method;
        std::string report;
    };
    const StartCase cases[] = {
        {"inactive, enumerator", false, false, "",
         Report("Coroutine couldn't be started because the the game object 'Hero' is inactive!", kBehaviourFile, 849)},
        {"inactive, by name", false, true, "Counter",
         Report("Coroutine 'Counter' couldn't be started because the the game object 'Hero' is inactive!",
                kBehaviourFile, 989)},
        {"no such method", true, true, "Missing", Report("Coroutine 'Missing' couldn't be started!", kBehaviourFile, 996)},
        {"not declared as an enumerator", true, true, "NotACoroutine", ""},
    };
    for (const StartCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero->SetSelfActive(c.active);
        LogCapture capture;
        TavixEngine::Coroutine* handle = c.byName ? walker->StartCoroutine(ravlex::StringNew(c.method), nullptr)
                                                  : walker->StartCoroutine_Auto(walker->Counter());
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(capture.All(), c.report);
        EXPECT_EQ(TakeSteps(), Steps{});
        EXPECT_EQ(LiveRecordHandles(), 0);
    }

    // An enumerator object without MoveNext and Current is refused with a plain log.
    hero->SetSelfActive(true);
    LogCapture capture;
    EXPECT_EQ(behaviour->CreateCoroutineRecord(ravlex::StringNew("not an enumerator"), kEmptyScriptingMethod), nullptr);
    EXPECT_EQ(behaviour->CreateCoroutineRecord(ravlex::StringNew("not an enumerator"),
                                               behaviour->FindMethodByName("Counter")),
              nullptr);
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{Report("Coroutine couldn't be started!", kBehaviourFile, 786),
                                                         Report("Coroutine 'Counter' couldn't be started!",
                                                                kBehaviourFile, 786)}));
}

TEST_F(CoroutineTest, ScriptCallsRefuseNullsAndOtherObjects)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    // A behaviour wrapper over an engine object that is no script component.
    auto* impostor = static_cast<Walker*>(ScriptingObjectNew(ravlex::ClassOf<Walker>()));
    ScriptingObjectSetInstanceID(impostor, hero->GetInstanceID());
    ScriptingObjectSetCachedPointer(impostor, hero);

    struct CallCase
    {
        const char* name;
        Walker* target;
        const char* method;
        std::vector<ScriptingObjectPtr> arguments;
        const char* message;
    };
    const CallCase cases[] = {
        {"start null enumerator", walker, "StartCoroutine_Auto", {nullptr}, "NullReferenceException: (null)"},
        {"start null name", walker, "StartCoroutine", {nullptr, nullptr}, "NullReferenceException: (null)"},
        {"stop null enumerator", walker, "StopCoroutineViaEnumerator_Auto", {nullptr}, "NullReferenceException: (null)"},
        {"stop null handle", walker, "StopCoroutine_Auto", {nullptr}, "NullReferenceException: (null)"},
        {"start on another object", impostor, "StartCoroutine_Auto", {dynamic_cast<ravlex::Object*>(walker->Counter())},
         "ArgumentException: Coroutines can only be started from a MonoBehaviour"},
        {"stop on another object", impostor, "StopCoroutineViaEnumerator_Auto",
         {dynamic_cast<ravlex::Object*>(walker->Counter())},
         "ArgumentException: Coroutines can only be stopped on a MonoBehaviour"},
    };
    for (const CallCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingInvocation invocation(ScriptingClassFindMethod(ravlex::ClassOf<Walker>(), c.method,
                                                                static_cast<int>(c.arguments.size()), 0));
        invocation.target = c.target;
        invocation.logException = false;
        for (ScriptingObjectPtr argument : c.arguments)
            invocation.AddObject(argument);
        ScriptingExceptionPtr exception = nullptr;
        invocation.InvokeReportingException(&exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(ExtractScriptExceptionInfo(exception).message, c.message);
    }
}

TEST_F(CoroutineTest, RunningCoroutinesKeepWhatTheirEnumeratorsReachFromUnloading)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    // Stored assets with script wrappers: the first is the coroutine's Current, the second only a local of its
    // frame, the third reached by nothing.
    ScriptingObjectPtr wrappers[3] = {};
    for (InstanceID instanceID : {2, 4, 6})
    {
        Object* asset = Object::CreateFromClassID(ClassIDs::TextAsset, instanceID, kMemBaseObject, kCreateObjectDefault);
        asset->SetPersistent(true);
        ScriptingObjectPtr wrapper = manager->CreateObjectOfClass(manager->GetCommonClasses().engineObject);
        ScriptingObjectSetInstanceID(wrapper, instanceID);
        ScriptingObjectSetCachedPointer(wrapper, asset);
        asset->SetScriptWrapper(wrapper);
        wrappers[instanceID / 2 - 1] = wrapper;
    }
    ASSERT_NE(walker->StartCoroutine(ravlex::StringNew("Hold"), wrappers[0]), nullptr);
    ASSERT_NE(walker->StartCoroutine(ravlex::StringNew("Keep"), wrappers[1]), nullptr);
    {
        LogCapture capture;
        UnloadUnusedAssets(true);
    }
    EXPECT_NE(FindLoadedObject(2), nullptr);
    EXPECT_NE(FindLoadedObject(4), nullptr);
    EXPECT_EQ(FindLoadedObject(6), nullptr);

    walker->StopAllCoroutines();
    {
        LogCapture capture;
        UnloadUnusedAssets(true);
    }
    EXPECT_EQ(FindLoadedObject(2), nullptr);
    EXPECT_EQ(FindLoadedObject(4), nullptr);
}

} // namespace

// Coroutines started from script hand their handle to script; the handle's finalizer frees the record. The
// frame loop runs finalizers, so however many coroutines come and go, their records do not pile up.
TEST_F(CoroutineTest, ManyCoroutinesStartedAndFinishedFromScriptLeaveNoRecordsBehind)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    const auto runBatch = [&](int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame)
        {
            for (int32_t i = 0; i < 1000; ++i)
                ASSERT_NE(walker->StartCoroutine_Auto(walker->Blink()), nullptr);
            RunFrame("frame"); // each ends in this frame's step
            gSteps.clear();
        }
    };
    runBatch(20); // the collector's heap and the allocator settle first
    const int64_t before = ScriptMemoryBytes();
    runBatch(200); // 200,000 coroutines
    const int64_t grown = ScriptMemoryBytes() - before;
    EXPECT_LT(grown, kTenMegabytes) << grown << " bytes";
    EXPECT_EQ(LiveRecordHandles(), 0);
}

TEST_F(CoroutineTest, StoppingACoroutineFreesItsFramesLocalsAtOnce)
{
    ::GameObject* hero = MakeGameObject("Hero");
    Walker* walker = AddWalker(hero);
    coroutine_test::gHoardedBytes = 0;

    // Each way of stopping a suspended coroutine ends its frame, and the frame's locals with it.
    TavixEngine::Coroutine* byHandle = walker->StartCoroutine_Auto(walker->Hoard());
    ravlex::IEnumerator* enumerator = walker->Hoard();
    walker->StartCoroutine_Auto(enumerator);
    walker->StartCoroutine(ravlex::StringNew("Hoard"), nullptr);
    walker->StartCoroutine_Auto(walker->Hoard());
    EXPECT_EQ(coroutine_test::gHoardedBytes, 4 * 64 * 1024);
    walker->StopCoroutine_Auto(byHandle);
    EXPECT_EQ(coroutine_test::gHoardedBytes, 3 * 64 * 1024);
    walker->StopCoroutineViaEnumerator_Auto(enumerator);
    EXPECT_EQ(coroutine_test::gHoardedBytes, 2 * 64 * 1024);
    walker->StopCoroutine(ravlex::StringNew("Hoard"));
    EXPECT_EQ(coroutine_test::gHoardedBytes, 1 * 64 * 1024);
    walker->StopAllCoroutines();
    EXPECT_EQ(coroutine_test::gHoardedBytes, 0);
    // The stopped enumerator is over: stepping it again ends at once.
    EXPECT_FALSE(enumerator->MoveNext());

    // 20,000 start-and-stops from script, frames running between them.
    const auto startAndStop = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            walker->StopCoroutine_Auto(walker->StartCoroutine_Auto(walker->Hoard()));
            if (i % 100 == 99)
            {
                RunFrame("frame");
                gSteps.clear();
            }
        }
    };
    startAndStop(2000);
    const int64_t before = ScriptMemoryBytes();
    startAndStop(20000);
    const int64_t grown = ScriptMemoryBytes() - before;
    EXPECT_LT(grown, kTenMegabytes) << grown << " bytes";
    EXPECT_EQ(coroutine_test::gHoardedBytes, 0);
    EXPECT_EQ(LiveRecordHandles(), 0);

    // A coroutine's owner going away ends its frame the same way.
    walker->StartCoroutine_Auto(walker->Hoard());
    EXPECT_EQ(coroutine_test::gHoardedBytes, 64 * 1024);
    hero->SetSelfActive(false);
    EXPECT_EQ(coroutine_test::gHoardedBytes, 0);
}
