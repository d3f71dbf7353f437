// PreloadManager: the loading thread waits on a semaphore instead of polling; only the shutdown and the blocking
// wait poll (10 ms and 20 ms sleeps).
#include "player/PreloadManager.h"

#include <pthread.h>

#include <atomic>

#include "core/MemoryManager.h"
#include "kits/ios/Device.h"
#include "player/PlayerModuleCalls.h"
#include "scripting/ScriptingRuntime.h"
#include "persistence/PersistentManager.h"

namespace
{
PreloadManager* gPreloadManager = nullptr;

// The loading thread's temporary allocator block.
constexpr size_t kPreloadThreadTempBytes = 256 * 1024;
constexpr double kPreloadStopPollSeconds = 0.01;
constexpr double kPreloadBlockingPollSeconds = 0.02;
constexpr double kPreloadOldDeviceSleepSeconds = 0.001;

// The oldest devices get a breather every frame so the loading thread keeps up.
bool PreloadIsSlowDevice()
{
    // The prefix has to match at position 0, so iPhone3,1 counts as slow while iPhone4,1 does not.
    const std::string& machine = ioskit::Device::Current().Machine();
    return machine == "iPhone2,1" || machine.rfind("iPhone3,", 0) == 0;
}

void PreloadCall(void (*call)())
{
    if (call != nullptr)
        call();
}
} // namespace

PreloadManager& PreloadManager::Instance()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

PreloadManager* PreloadManager::FindInstance()
{
    return gPreloadManager;
}

PreloadManager::PreloadManager() : m_WorkSemaphore(std::make_unique<Semaphore>())
{
    m_Thread.SetName(kThreadName);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    // The queue mutex covers the signal as well as the push, because the loading thread replaces
    // the semaphore under the same mutex. The queue's reference travels with the operation until
    // CompleteAndRelease drops it.
    MutexLock lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
    m_WorkSemaphore->Signal();
}

void* PreloadManager::LoadingThreadEntry(void* manager)
{
    pthread_setname_np(pthread_self(), kThreadName);
    static_cast<PreloadManager*>(manager)->RunLoadingThread();
    return nullptr;
}

PreloadManagerOperation* PreloadManager::TakeNextQueuedOperation()
{
    if (m_Queue.empty())
        return nullptr;
    size_t chosen = 0;
    // The strict comparison keeps the earliest among equals: priorities 0, 2, 2 choose index 1.
    // Erasing, rather than swapping with the last element, preserves the queueing order this
    // relies on.
    for (size_t i = 1; i < m_Queue.size(); ++i)
        if (m_Queue[i]->GetPriority() > m_Queue[chosen]->GetPriority())
            chosen = i;
    PreloadManagerOperation* operation = m_Queue[chosen];
    m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(chosen));
    return operation;
}

void PreloadManager::RunLoadingThread()
{
    GetAllocatorRegistry().SetThreadTempAllocatorSize(kPreloadThreadTempBytes);
    // Without a script domain the thread runs unattached, and the detach at the end is skipped
    // too.
    ScriptingThreadPtr scriptThread = m_ScriptDomain != nullptr ? ScriptingThreadAttach(m_ScriptDomain) : nullptr;

    while (!m_QuitRequested.load(std::memory_order_acquire))
    {
        m_QueueMutex.Lock();
        PreloadManagerOperation* operation = TakeNextQueuedOperation();
        if (operation == nullptr)
        {
            // Finding the queue empty and replacing the semaphore happen under one lock. An
            // AddToQueue therefore either comes earlier and its operation is found, or comes later
            // and signals the new semaphore, so no wake-up is lost.
            m_WorkSemaphore = std::make_unique<Semaphore>();
            // The reference stays valid after the unlock because this thread alone replaces the
            // semaphore.
            Semaphore& work = *m_WorkSemaphore;
            m_QueueMutex.Unlock();
            work.WaitForSignal();
            continue;
        }
        // Set before the queue mutex is released, so an operation that has left the queue still
        // counts as loading in IsLoading, even before the loading mutex is taken.
        m_LoadingOperation = operation;
        m_QueueMutex.Unlock();

        m_LoadingMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            // The release store pairs with the acquire load in UpdatePreloadingSingleStep, which
            // makes the results of Perform visible to the main thread.
            m_IntegrationOperation.store(operation, std::memory_order_release);
            m_LoadingMutex.Unlock();
            m_IntegrationSemaphore.WaitForSignal();
            m_LoadingMutex.Lock();
        }
        // Taken while the loading mutex is held, so the order is loading mutex, then queue mutex.
        // Code that needs both must not take them the other way round.
        m_QueueMutex.Lock();
        m_FinishedOperations.push_back(operation);
        m_LoadingOperation = nullptr;
        m_QueueMutex.Unlock();
        m_LoadingMutex.Unlock();
    }

    if (scriptThread != nullptr)
        ScriptingThreadDetach(scriptThread);
}

void PreloadManager::UpdatePreloadingSingleStep(bool force)
{
    if (PreloadIsSlowDevice())
        ThreadSleep(kPreloadOldDeviceSleepSeconds);

    bool startThread = false;
    {
        MutexLock lock(m_QueueMutex);
        // Not while stopping: the thread that just quit would be started again.
        startThread = !m_Thread.IsRunning() && !m_Queue.empty() && !m_QuitRequested.load(std::memory_order_acquire);
    }
    if (startThread)
    {
        // Stored before Run, since the new thread reads it when it attaches.
        m_ScriptDomain = ScriptingGetDomain();
        // A priority request reaches only a running thread, so the thread keeps its normal priority.
        m_Thread.SetPriority(kBelowNormalPriority);
        m_Thread.Run(&PreloadManager::LoadingThreadEntry, this, kThreadStackBytes);
    }

    const PlayerModuleCalls& calls = GetPlayerModuleCalls();
    PreloadCall(calls.uploadLoadedTextures);
    PreloadCall(calls.stepIdleProceduralTextures);

    // The time budget follows the loading thread's priority, so changing that priority also
    // changes how long a frame may spend integrating.
    if (PersistentManager* persistent = PersistentManager::GetGlobal())
        persistent->IntegrateWithTimeBudget(static_cast<float>(GetIntegrationTimeBudgetSeconds(m_Thread.GetPriority())));

    PreloadManagerOperation* waiting = m_IntegrationOperation.load(std::memory_order_acquire);
    if (waiting != nullptr && (waiting->GetActivationAllowed() || force))
    {
        // Cleared before the signal: once woken, the thread may publish its next operation, and a
        // later clear would erase that one and leave the thread waiting.
        m_IntegrationOperation.store(nullptr, std::memory_order_release);
        waiting->IntegrateMainThread();
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_IntegrationSemaphore.Signal();
    }

    ProcessFinishedOperations();
}

void PreloadManager::CompleteAndRelease(std::vector<PreloadManagerOperation*>& list, bool withTarget)
{
    // Taken out under the mutex first: a callback that queues another load must not change the list walked.
    std::vector<PreloadManagerOperation*> taken;
    {
        MutexLock lock(m_QueueMutex);
        taken.swap(list);
    }
    for (PreloadManagerOperation* operation : taken)
    {
        if (withTarget)
            operation->InvokeCompletionCallback();
        else
            operation->InvokeCompletionCallbackWithoutTarget();
        // Released only after the callback, which still needs the operation alive.
        operation->Release();
    }
}

void PreloadManager::ProcessFinishedOperations()
{
    CompleteAndRelease(m_FinishedOperations, true);
}

bool PreloadManager::AnyOperationMustCompleteNextFrame()
{
    // An operation waiting for integration is still m_LoadingOperation, so it is covered here as
    // well.
    MutexLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
        if (operation->MustCompleteNextFrame())
            return true;
    return m_LoadingOperation != nullptr && m_LoadingOperation->MustCompleteNextFrame();
}

void PreloadManager::UpdatePreloading()
{
    if (AnyOperationMustCompleteNextFrame())
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

bool PreloadManager::IsLoading()
{
    // A failed TryLock means the thread is inside Perform or finishing an operation. The mutex is
    // given back before the queue mutex is taken, so the two are never held together here.
    if (!m_LoadingMutex.TryLock())
        return true;
    m_LoadingMutex.Unlock();
    MutexLock lock(m_QueueMutex);
    return m_LoadingOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    while (IsLoading())
    {
        // The main thread has to keep stepping while it blocks, because the loading thread cannot
        // get past an operation that waits for integration.
        UpdatePreloadingSingleStep(false);
        PersistentManager* persistent = PersistentManager::GetGlobal();
        // With objects still to integrate the loop goes round at once; it sleeps only when the
        // loading thread has to make progress first.
        if (persistent == nullptr || !persistent->HasPendingIntegration())
            ThreadSleep(kPreloadBlockingPollSeconds);
    }
}

void PreloadManager::Stop()
{
    m_QuitRequested.store(true, std::memory_order_release);
    while (m_Thread.IsRunning())
    {
        // Forced, so that an operation whose activation is not allowed cannot keep the thread
        // waiting and block the shutdown.
        UpdatePreloadingSingleStep(true);
        {
            MutexLock lock(m_QueueMutex);
            // Repeated on every round, because the thread may replace the semaphore after an
            // earlier signal and then wait on the new one.
            m_WorkSemaphore->Signal();
        }
        ThreadSleep(kPreloadStopPollSeconds);
    }
    m_Thread.WaitForExit();
    ProcessFinishedOperations();

    CompleteAndRelease(m_Queue, false);
    m_ScriptDomain = nullptr;
    // Cleared last, so a later single step can start the thread again for new work.
    m_QuitRequested.store(false, std::memory_order_release);
}

void DestroyPreloadManager()
{
    // The pointer is reset only after the destructor, so callbacks run by Stop still find this
    // manager through FindInstance.
    delete gPreloadManager;
    gPreloadManager = nullptr;
}
