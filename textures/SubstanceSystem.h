// SubstanceSystem: the one worker thread that links procedural materials and runs their generations through the
// procedural-texture kit, its request lists, and the main thread's upload of finished outputs.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "textures/ProceduralMaterial.h"

// One generation of one material: the input changes to apply first and the outputs the kit delivered.
struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceInputValue> inputChanges;
    GeneratedOutputs outputs;
};

// A level load's progress while it waits for its materials.
struct SubstanceProgress
{
    float* output = nullptr;
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
};

// Request steps the worker runs per wake-up; Update uploads one more than that many requests per call.
extern int32_t gSubstanceRequestsPerCall;

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // The archive class's graphics start-up and shutdown.
    static void Create();
    static void Destroy();
    static SubstanceSystem* Get();

    void QueueLink(ProceduralMaterial& material);
    void QueueGeneration(ProceduralMaterial& material);
    void QueueInputChange(ProceduralMaterial& material, const std::string& name, const SubstanceInputValue& value);
    // Main thread: a material with the animated flag receives "$time" every frame.
    void TrackAnimated(ProceduralMaterial& material);
    void ForgetMaterial(ProceduralMaterial& material);
    void ForgetArchive(const SubstanceArchive& archive);
    void ForgetTexture(const ProceduralTexture& texture);

    void Update(bool discard);
    // The frame clock animated materials follow (the player's current time in seconds); none: no animation step.
    static void SetAnimationClock(double (*clock)());
    // Whether frames keep step with the worker (a repeatable run): then each Update first waits until the work of
    // the frames before it is computed and uploads it while the worker is idle; what this Update queues shows from
    // the next one.
    // Without it (null, or answering false) Update uploads whatever the worker has finished by then.
    static void SetFrameLockstep(bool (*enabled)());
    static constexpr double kLockstepWaitSeconds = 10.0;  // real time; beyond it the frame goes on without them
    void WaitForIdle(SubstanceProgress* progress);
    bool IsBatchDone();
    bool IsIdle();
    // Main thread: whether the worker has materials to link or requests to compute (results waiting for the main
    // thread's upload do not count); wakes it when it has.
    bool WakeWhenWorkerBusy();
    void IncrementBatch() { batchCounter.fetch_add(1, std::memory_order_acq_rel); }
    int32_t GetBatchCounter() const { return batchCounter.load(std::memory_order_acquire); }

    // Worker thread.
    void ProcessNextRequest();
    void LinkWaitingMaterials();
    void BeginComputation();
    void SetMemoryBudget(ProceduralMaterial& material, bool active, bool raise);
    // The kit ran out of the material's budget: one level more, unless it is unlimited already.
    void RaiseBudgetOf(ProceduralMaterial& material);
    void TakeCachedOutputs(const GeneratedOutputs& outputs);
    std::map<uint32_t, ProceduralTexture*>& GetOutputMap() { return outputMap; }
    tavix::substance::Context* GetContext() const { return context; }
    ProceduralMaterial* GetCurrentMaterial();
    // Whether a material is being forgotten: the worker then gives up waiting for the object table.
    bool IsForgetting() const { return forgetting.load(std::memory_order_acquire) > 0; }

    // The link lock: one PackSubstances at a time.
    Mutex& GetLinkLock() { return linkLock; }

    // Kit callbacks.
    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* block);
    static void OnInputImage(tavix::substance::Handle* handle, uint32_t inputIndex,
                             tavix::substance::ImageInput* descriptor, void* userData);
    static void OnMemoryBudgetExceeded(tavix::substance::Handle* handle, void* userData);
    static void OnOutputCompleted(tavix::substance::Handle* handle, uint32_t outputIndex, void* userData);

    // For tests: the sizes of the lists.
    size_t WaitingCount();
    size_t QueuedCount();
    size_t PendingCount();
    size_t FinishedCount();
    size_t AnimatedCount();
    bool IsWorkerRunning() const { return worker.IsRunning(); }
    uint64_t GetWakeUpCount() const { return wakeUps.load(std::memory_order_acquire); }

private:
    static void* ThreadMain(void* system);
    void UpdateStep(bool discard, bool mayWait);
    // The animated materials' time step, which queues their generations (none while waiting or discarding).
    void AnimateMaterials(bool discard);
    // At most gSubstanceRequestsPerCall + 1 finished requests, in the order they finished.
    void UploadFinishedRequests();
    // Lockstep: waits, waking the worker, until it has nothing left to compute; false when it gave up.
    bool WaitForComputedWork();
    void Wake();
    void DissolvePending(ProceduralMaterial& material);
    void FreeRequest(SubstanceRequest* request);
    bool IsInWaitingList(const ProceduralMaterial& material);

    tavix::substance::Context* context = nullptr;
    std::map<uint32_t, ProceduralTexture*> outputMap;
    std::vector<ProceduralMaterial*> waiting;
    Mutex waitingLock;
    std::list<SubstanceRequest*> pending;
    Mutex pendingLock;
    std::list<SubstanceRequest*> queue;
    Mutex queueLock;
    SubstanceRequest* current = nullptr;
    Mutex currentLock;
    std::list<SubstanceRequest*> finished;
    Mutex finishedLock;
    std::vector<ProceduralMaterial*> animated;
    Mutex animatedLock;
    ProceduralMaterial* budgetHolder = nullptr;
    Mutex budgetLock;
    Mutex linkLock;
    std::atomic<int32_t> batchCounter{0};
    std::atomic<bool> waitingFlag{false};
    std::atomic<int32_t> wakeFlag{0};
    std::atomic<bool> quit{false};
    std::atomic<int32_t> forgetting{0};
    std::atomic<uint64_t> wakeUps{0};  // semaphore signals sent by Wake
    Semaphore semaphore;
    Thread worker;
};
