// Tests of the preload manager: the loading thread, the order of operations, the hand-over to the main thread
// and the shutdown, with operations that record where and when each half ran.
#include "player/PreloadManager.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ThreadID.h"
#include "tests/support/LogCapture.h"

namespace
{
// What the operations did, in order, from both threads.
class PreloadTrace
{
public:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::vector<std::string> lines;
};

struct LoadingThreadFacts
{
    std::string name;
    size_t stackBytes = 0;
    bool onMainThread = true;
    pthread_t handle{};
};

class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(std::string name, PreloadTrace& trace) : name(std::move(name)), trace(trace) {}

    bool IsDone() override { return done.load(); }
    float GetProgress() override { return done.load() ? 1.0f : 0.0f; }
    int32_t GetPriority() override { return priority; }
    void SetPriority(int32_t value) override { priority = value; }
    bool GetActivationAllowed() override { return allowActivation.load(); }
    void SetActivationAllowed(bool allowed) override { allowActivation.store(allowed); }

    void Perform() override
    {
        char threadName[32] = {};
        pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
        facts.name = threadName;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &facts.stackBytes);
            pthread_attr_destroy(&attributes);
        }
        facts.onMainThread = IsMainThread();
        facts.handle = pthread_self();
        trace.Add("perform " + name);
        performing.store(true);
        while (holdInPerform.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void IntegrateMainThread() override
    {
        trace.Add(std::string("integrate ") + name + (IsMainThread() ? " on main" : " elsewhere"));
        done.store(true);
    }
    bool HasIntegrateMainThread() override { return integrates; }
    bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }

    // The completion callback names the operation and whether it got a target.
    void TraceCompletion()
    {
        SetCompletionCallback(
            [](Object* target, void* userData) {
                auto* self = static_cast<RecordingOperation*>(userData);
                self->trace.Add("completed " + self->name + (target == nullptr ? "" : " with target"));
            },
            nullptr, this, nullptr);
    }

    std::string name;
    PreloadTrace& trace;
    int32_t priority = 0;
    bool integrates = true;
    bool mustCompleteNextFrame = false;
    std::atomic<bool> allowActivation{true};
    std::atomic<bool> holdInPerform{false};
    std::atomic<bool> performing{false};
    std::atomic<bool> done{false};
    LoadingThreadFacts facts;
};

// Main-thread single steps until the condition holds; false after five seconds.
bool StepUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PreloadManager::Instance().UpdatePreloadingSingleStep(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class PreloadManagerTest : public testing::Test
{
protected:
    void SetUp() override { RecordMainThread(); }
    void TearDown() override
    {
        DestroyPreloadManager();
        for (RecordingOperation* operation : operations)
            operation->Release();
    }

    // The test keeps one reference until tear-down, so the operations can be inspected after they finished.
    RecordingOperation& Make(const std::string& name)
    {
        operations.push_back(new RecordingOperation(name, trace));
        return *operations.back();
    }

    PreloadTrace trace;
    std::vector<RecordingOperation*> operations;
};

void PreloadTestIgnoreSignal(int)
{
}
} // namespace

TEST_F(PreloadManagerTest, LoadsOnTheNamedThreadWithItsStackAndIntegratesOnTheMainThread)
{
    RecordingOperation& operation = Make("level");
    operation.TraceCompletion();
    PreloadManager& manager = PreloadManager::Instance();
    manager.AddToQueue(&operation);
    EXPECT_EQ(operation.GetReferenceCount(), 2);
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_TRUE(manager.IsLoading());

    ASSERT_TRUE(StepUntil([&] { return trace.Lines().size() == 3; }));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"perform level", "integrate level on main", "completed level"}));
    EXPECT_EQ(operation.facts.name, "TavixPreload");
#if defined(TAVIX_SANITIZER_BUILD)
    // Sanitizers enlarge every thread's stack beyond the size asked for.
    EXPECT_GE(operation.facts.stackBytes, 524288u);
#else
    EXPECT_EQ(operation.facts.stackBytes, 524288u);
#endif
    EXPECT_FALSE(operation.facts.onMainThread);
    // A priority request before the start does not reach the thread: it keeps the normal priority.
    EXPECT_EQ(manager.GetThreadPriority(), 2);
    EXPECT_EQ(operation.GetReferenceCount(), 1);
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(PreloadManagerTest, OperationsRunByPriorityAndInQueueOrderAmongEquals)
{
    const struct
    {
        const char* name;
        int32_t priority;
    } queued[] = {{"a0", 0}, {"b3", 3}, {"c0", 0}, {"d3", 3}, {"e1", 1}};
    PreloadManager& manager = PreloadManager::Instance();
    for (const auto& entry : queued)
    {
        RecordingOperation& operation = Make(entry.name);
        operation.TraceCompletion();
        manager.AddToQueue(&operation);
        // The script API sets the priority after the operation was queued.
        operation.SetPriority(entry.priority);
    }
    ASSERT_TRUE(StepUntil([&] { return trace.Lines().size() == 15; }));

    std::vector<std::string> performed;
    std::vector<std::string> completed;
    for (const std::string& line : trace.Lines())
    {
        if (line.rfind("perform ", 0) == 0)
            performed.push_back(line.substr(8));
        if (line.rfind("completed ", 0) == 0)
            completed.push_back(line.substr(10));
    }
    const std::vector<std::string> expected = {"b3", "d3", "e1", "a0", "c0"};
    EXPECT_EQ(performed, expected);
    EXPECT_EQ(completed, expected);
}

TEST_F(PreloadManagerTest, AWaitingOperationIsIntegratedOnlyOnceActivationIsAllowedOrForced)
{
    for (const bool forced : {false, true})
    {
        SCOPED_TRACE(forced ? "forced step" : "activation allowed");
        const std::string name = forced ? "forced" : "allowed";
        RecordingOperation& operation = Make(name);
        operation.SetActivationAllowed(false);
        PreloadManager& manager = PreloadManager::Instance();
        manager.AddToQueue(&operation);
        ASSERT_TRUE(StepUntil([&] { return operation.performing.load(); }));
        for (int frame = 0; frame < 20; ++frame)
        {
            manager.UpdatePreloadingSingleStep(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(operation.IsDone());
        EXPECT_TRUE(manager.IsLoading());

        if (forced)
            manager.UpdatePreloadingSingleStep(true);
        else
        {
            operation.SetActivationAllowed(true);
            manager.UpdatePreloadingSingleStep(false);
        }
        EXPECT_TRUE(operation.IsDone());
        ASSERT_TRUE(StepUntil([&] { return !manager.IsLoading(); }));
    }
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"perform allowed", "integrate allowed on main", "perform forced",
                                                       "integrate forced on main"}));
}

TEST_F(PreloadManagerTest, AFrameWithAnOperationThatMustCompleteBlocksUntilAllAreDone)
{
    RecordingOperation& background = Make("background");
    RecordingOperation& blocking = Make("blocking");
    blocking.mustCompleteNextFrame = true;
    PreloadManager& manager = PreloadManager::Instance();
    manager.AddToQueue(&background);
    manager.AddToQueue(&blocking);

    manager.UpdatePreloading();
    EXPECT_TRUE(background.IsDone());
    EXPECT_TRUE(blocking.IsDone());
    EXPECT_FALSE(manager.IsLoading());
}

TEST_F(PreloadManagerTest, OperationsWithoutMainThreadPartFinishOnTheThreadAlone)
{
    RecordingOperation& operation = Make("assets");
    operation.integrates = false;
    operation.TraceCompletion();
    PreloadManager::Instance().AddToQueue(&operation);
    ASSERT_TRUE(StepUntil([&] { return trace.Lines().size() == 2; }));
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"perform assets", "completed assets"}));
}

TEST_F(PreloadManagerTest, StopFinishesTheOperationUnderWayAndCallsBackTheQueuedOnesWithoutTarget)
{
    RecordingOperation& loading = Make("loading");
    RecordingOperation& queued = Make("queued");
    loading.holdInPerform.store(true);
    loading.TraceCompletion();
    queued.TraceCompletion();
    PreloadManager& manager = PreloadManager::Instance();
    manager.AddToQueue(&loading);
    manager.AddToQueue(&queued);
    ASSERT_TRUE(StepUntil([&] { return loading.performing.load(); }));

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        loading.holdInPerform.store(false);
    });
    manager.Stop();
    release.join();

    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"perform loading", "integrate loading on main",
                                                       "completed loading", "completed queued"}));
    EXPECT_EQ(loading.GetReferenceCount(), 1);
    EXPECT_EQ(queued.GetReferenceCount(), 1);
    EXPECT_FALSE(queued.performing.load());
}

TEST_F(PreloadManagerTest, SignalsReachingTheWaitingThreadNeitherFailNorWakeItIntoWork)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = &PreloadTestIgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no restart: an interrupted wait returns early
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    RecordingOperation& first = Make("first");
    PreloadManager& manager = PreloadManager::Instance();
    manager.AddToQueue(&first);
    ASSERT_TRUE(StepUntil([&] { return first.IsDone() && !manager.IsLoading(); }));

    LogCapture capture;
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pthread_kill(first.facts.handle, SIGUSR1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(manager.IsLoading());

    RecordingOperation& second = Make("second");
    manager.AddToQueue(&second);
    ASSERT_TRUE(StepUntil([&] { return second.IsDone(); }));
    EXPECT_EQ(second.facts.handle, first.facts.handle);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(PreloadManagerTest, ALoadQueuedByACallbackDuringStopWaitsForTheNextStop)
{
    RecordingOperation& first = Make("first");
    RecordingOperation& second = Make("second");
    second.TraceCompletion();
    first.SetCompletionCallback(
        [](Object*, void* userData) {
            auto* next = static_cast<RecordingOperation*>(userData);
            next->trace.Add("completed first");
            PreloadManager::Instance().AddToQueue(next);
        },
        nullptr, &second, nullptr);
    PreloadManager& manager = PreloadManager::Instance();
    manager.AddToQueue(&first);

    manager.Stop();
    EXPECT_EQ(trace.Lines(), std::vector<std::string>{"completed first"});
    EXPECT_TRUE(manager.IsLoading());
    manager.Stop();
    EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"completed first", "completed second"}));
    EXPECT_FALSE(manager.IsLoading());
    EXPECT_FALSE(first.performing.load());
}
