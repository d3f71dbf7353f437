// PreloadManager: the queue of operations that the thread "TavixPreload" loads, and their hand-over to the
// main thread for integration.
//
// An operation goes: queued -> being loaded (thread) -> waiting for integration -> integrated (main thread)
// -> finished -> completion callback run and released (next single step on the main thread).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "persistence/AsyncOperation.h"
#include "scripting/ScriptingTypes.h"

// An operation the preload manager runs: one part on the loading thread, one on the main thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    // Loading thread, holding the manager's loading mutex.
    virtual void Perform() = 0;
    // Main thread, while the loading thread waits for it.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    // A frame that finds such an operation queued or being loaded blocks until every operation is done.
    virtual bool MustCompleteNextFrame() = 0;
};

class PreloadManager
{
public:
    static constexpr uint32_t kThreadStackBytes = 0x80000;
    static constexpr const char* kThreadName = "TavixPreload";

    // Created on first use.
    static PreloadManager& Instance();
    // Null before the first use and after DestroyPreloadManager.
    static PreloadManager* FindInstance();

    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and wakes the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame.
    void UpdatePreloading();
    // Starts the thread when work is queued, integrates loaded objects within the frame's budget, hands a
    // waiting operation to the main thread (force: even when its activation is not allowed) and finishes the
    // operations the thread is done with.
    void UpdatePreloadingSingleStep(bool force);
    // While Stop runs.
    bool IsStopping() const { return m_QuitRequested.load(std::memory_order_acquire); }
    // Blocks the main thread until no operation is queued or being loaded.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoading();
    // At quit: the thread ends, finished operations complete, queued ones get their callback without target.
    void Stop();

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    int32_t GetThreadPriority() const { return m_Thread.GetPriority(); }

private:
    static void* LoadingThreadEntry(void* manager);
    void RunLoadingThread();
    // Under the queue mutex: the highest priority, the earliest queued among equals; null when empty.
    PreloadManagerOperation* TakeNextQueuedOperation();
    void ProcessFinishedOperations();
    // Empties the list (a queue-mutex-guarded one), then runs each callback outside the mutex and releases.
    void CompleteAndRelease(std::vector<PreloadManagerOperation*>& list, bool withTarget);
    bool AnyOperationMustCompleteNextFrame();

    Thread m_Thread;
    std::atomic<bool> m_QuitRequested{false};
    // Re-created whenever the thread finds the queue empty, so its count restarts at 0. Replaced and
    // signalled only under the queue mutex.
    std::unique_ptr<Semaphore> m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;     // the queue, the operation being loaded and the finished list
    Mutex m_LoadingMutex;   // held by the thread while it reads

    std::vector<PreloadManagerOperation*> m_Queue;   // retained, in queueing order
    PreloadManagerOperation* m_LoadingOperation = nullptr;
    std::atomic<PreloadManagerOperation*> m_IntegrationOperation{nullptr};
    std::vector<PreloadManagerOperation*> m_FinishedOperations;
    ScriptingDomainPtr m_ScriptDomain = nullptr;   // captured when the thread starts; the thread attaches to it
};

// Stops and deletes the manager; the next Instance creates a new one.
void DestroyPreloadManager();
