// SubstanceSystem: the worker's request steps, the queue operations of the loader and main threads, the kit
// callbacks and the main thread's upload of finished requests.
#include "textures/SubstanceSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <pthread.h>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/PlatformTime.h"
#include "core/ThreadID.h"

namespace sub = tavix::substance;

// Links procedural materials and generates their textures on one worker thread, then uploads the
// results on the main thread. A material sits in the waiting list until it is linked; its request
// then moves from queue to current to finished, where UploadFinishedRequests hands the outputs to
// the textures and frees it. Input changes alone rest in the pending list until QueueGeneration
// moves their request into the queue. The worker runs a limited number of steps per signal, so
// Update or a wait loop must wake it again for the remainder. Where their locks nest, pendingLock
// comes before queueLock, and queueLock before currentLock.
int32_t gSubstanceRequestsPerCall = 40;

namespace
{
// Not atomic: Create and Destroy must not overlap with other threads calling Get.
SubstanceSystem* gSubstanceSystem = nullptr;
// Both hooks may stay null: without a clock no material is animated, and without a lockstep query
// Update takes its ordinary path.
std::atomic<double (*)()> gAnimationClock{nullptr};
std::atomic<bool (*)()> gFrameLockstep{nullptr};

constexpr uint32_t kContextVersion = 0x10003;
constexpr const char* kWorkerName = "TavixSubstanceThread";
// Thread names hold 15 bytes here.
constexpr size_t kThreadNameBytes = 15;

void Noop()
{
}

// A material that left the system (forgotten) takes no more requests: its textures may be gone.
bool Refuses(const ProceduralMaterial& material)
{
    return (material.GetFlags() & (ProceduralMaterial::kFlagUnusable | ProceduralMaterial::kFlagForgotten)) != 0;
}

// The lock is held for the whole scan, so the predicate must not take that same lock.
template <class List, class Pred>
bool AnyOf(Mutex& lock, const List& list, Pred pred)
{
    MutexLock guard(lock);
    return std::any_of(list.begin(), list.end(), pred);
}
} // namespace

void SubstanceSystem::Create()
{
    if (gSubstanceSystem == nullptr)
        gSubstanceSystem = new SubstanceSystem();
}

void SubstanceSystem::Destroy()
{
    // The destructor joins the worker before the pointer is cleared, so code on that thread can
    // still reach the system through Get while it winds down.
    delete gSubstanceSystem;
    gSubstanceSystem = nullptr;
}

SubstanceSystem* SubstanceSystem::Get()
{
    return gSubstanceSystem;
}

void SubstanceSystem::SetFrameLockstep(bool (*enabled)())
{
    gFrameLockstep.store(enabled, std::memory_order_release);
}

void SubstanceSystem::SetAnimationClock(double (*clock)())
{
    gAnimationClock.store(clock, std::memory_order_release);
}

SubstanceSystem::SubstanceSystem()
{
    // The system is passed as user data, which the callbacks cast back. If creation fails, context
    // becomes null and the worker still starts, so users of GetContext must expect null.
    if (sub::ContextCreate(&context, this, kContextVersion, 0) == 0)
    {
        sub::ContextSetCallback(context, sub::kCallbackMalloc, reinterpret_cast<sub::CallbackFn>(&OnMalloc));
        sub::ContextSetCallback(context, sub::kCallbackFree, reinterpret_cast<sub::CallbackFn>(&OnFree));
        sub::ContextSetCallback(context, sub::kCallbackInputImage, reinterpret_cast<sub::CallbackFn>(&OnInputImage));
        sub::ContextSetCallback(context, sub::kCallbackEmpty, &Noop);
        sub::ContextSetCallback(context, sub::kCallbackMemoryBudgetExceeded,
                                reinterpret_cast<sub::CallbackFn>(&OnMemoryBudgetExceeded));
        sub::ContextSetCallback(context, sub::kCallbackOutputCompleted,
                                reinterpret_cast<sub::CallbackFn>(&OnOutputCompleted));
    }
    else
        context = nullptr;
    worker.SetName(kWorkerName);
    worker.Run(&SubstanceSystem::ThreadMain, this, 0, -1);
    // Named from here, so the name is there as soon as the thread is.
    if (worker.HasHandle())
    {
        // The array is one byte longer than the limit and zero-filled, so the cut name stays
        // terminated: the 20 characters of the worker name become "TavixSubstanceT". A longer name
        // would make pthread_setname_np fail.
        char name[kThreadNameBytes + 1] = {};
        std::memcpy(name, kWorkerName, std::min(std::strlen(kWorkerName), kThreadNameBytes));
        pthread_setname_np(worker.GetHandle(), name);
    }
    worker.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The order matters: quit is set before the signal, so a sleeping worker wakes, sees it and
    // leaves without starting a batch. A batch already running is completed first, and the context
    // is released only after the join because the worker uses it.
    quit.store(true, std::memory_order_release);
    semaphore.Signal();
    worker.WaitForExit();
    if (context != nullptr)
        sub::ContextRelease(context);
    // The worker has left between two steps, so no request is left in current and these three
    // lists hold all that remain.
    for (std::list<SubstanceRequest*>* list : {&pending, &queue, &finished})
    {
        for (SubstanceRequest* request : *list)
            FreeRequest(request);
        list->clear();
    }
    waiting.clear();
}

// Sleeps until signalled, then runs one batch of steps. Steps beyond the available work find an
// empty queue and return early.
void* SubstanceSystem::ThreadMain(void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    while (!system->quit.load(std::memory_order_acquire))
    {
        system->semaphore.WaitForSignal();
        if (system->quit.load(std::memory_order_acquire))
            break;
        for (int32_t i = 0; i < gSubstanceRequestsPerCall; ++i)
            system->ProcessNextRequest();
        int32_t expected = system->wakeFlag.load(std::memory_order_acquire);
        // Wake sends no signal while the flag is 1, so it goes back to 0 only after the batch. A
        // failed exchange reloads the expected value, so the loop ends once the 0 is stored.
        // Requests left over after the batch wait for the next Wake.
        while (!system->wakeFlag.compare_exchange_weak(expected, 0, std::memory_order_acq_rel))
        {
        }
    }
    return nullptr;
}

// The request owns its output buffers, so they are freed here whether or not they were uploaded.
// Its input changes are dropped without being applied.
void SubstanceSystem::FreeRequest(SubstanceRequest* request)
{
    if (request == nullptr)
        return;
    for (auto& [texture, result] : request->outputs)
        if (result.buffer != nullptr)
            OnFree(result.buffer);
    delete request;
}

// ---- Queues ---------------------------------------------------------------------------------------------------

bool SubstanceSystem::IsInWaitingList(const ProceduralMaterial& material)
{
    MutexLock lock(waitingLock);
    return std::find(waiting.begin(), waiting.end(), &material) != waiting.end();
}

// Writes the material's pending input changes straight into it and frees their requests. They are
// taken off the list under the lock but applied after it is released, so SetInputValue runs
// without pendingLock held.
void SubstanceSystem::DissolvePending(ProceduralMaterial& material)
{
    std::vector<SubstanceRequest*> dissolved;
    {
        MutexLock lock(pendingLock);
        for (auto it = pending.begin(); it != pending.end();)
            if ((*it)->material == &material)
            {
                dissolved.push_back(*it);
                it = pending.erase(it);
            }
            else
                ++it;
    }
    for (SubstanceRequest* request : dissolved)
    {
        for (const auto& [name, value] : request->inputChanges)
            material.SetInputValue(name, value);
        FreeRequest(request);
    }
}

void SubstanceSystem::QueueLink(ProceduralMaterial& material)
{
    // Nothing to link without a package (loading behaviour 3 keeps such a material usable).
    if (Refuses(material) || material.GetKitHandle() != nullptr || material.GetPackage() == nullptr)
        return;
    // The changes must be in the material before it is linked; left in the pending list, they
    // would wait there for a later generation.
    DissolvePending(material);
    MutexLock lock(waitingLock);
    if (std::find(waiting.begin(), waiting.end(), &material) == waiting.end())
        waiting.push_back(&material);
}

// Keeps at most one queued request per material. An unlinked material goes to the waiting list
// instead, and LinkWaitingMaterials calls this again once it has been linked.
void SubstanceSystem::QueueGeneration(ProceduralMaterial& material)
{
    if (Refuses(material))
        return;
    if (material.GetKitHandle() == nullptr)
    {
        // Loading behaviours 0 and 5 are only linked by default. This flag records that a
        // generation was asked for, so LinkWaitingMaterials queues one afterwards.
        if (material.GetLoadingBehavior() == 0 || material.GetLoadingBehavior() == 5)
            material.AddFlags(ProceduralMaterial::kFlagForceGenerate);
        QueueLink(material);
        return;
    }
    // Both locks are held while a request changes lists, so QueueInputChange, which takes them in
    // the same order, finds it in one list or the other and never in between.
    MutexLock pendingGuard(pendingLock);
    MutexLock queueGuard(queueLock);
    for (SubstanceRequest* request : queue)
        if (request->material == &material)
            return;
    for (auto it = pending.begin(); it != pending.end(); ++it)
        if ((*it)->material == &material)
        {
            // The pending request moves over whole, so the input changes collected so far take
            // effect with this generation.
            queue.push_back(*it);
            pending.erase(it);
            return;
        }
    auto* request = new SubstanceRequest();
    request->material = &material;
    queue.push_back(request);
}

// Stores the value where the next generation will find it: in the material itself if it is
// unlinked or waiting, otherwise in its queued or pending request. For one input set twice in the
// same request, the later value wins. This starts no generation by itself.
void SubstanceSystem::QueueInputChange(ProceduralMaterial& material, const std::string& name,
                                       const SubstanceInputValue& value)
{
    if (Refuses(material))
        return;
    if (material.GetKitHandle() == nullptr)
    {
        material.SetInputValue(name, value);
        return;
    }
    {
        MutexLock pendingGuard(pendingLock);
        {
            MutexLock queueGuard(queueLock);
            // Holding queueLock keeps the worker from taking the request while it is edited. Once
            // taken, a request is no longer found here, and the change goes into a pending one for
            // a later generation.
            for (SubstanceRequest* request : queue)
                if (request->material == &material)
                {
                    request->inputChanges[name] = value;
                    return;
                }
        }
        for (SubstanceRequest* request : pending)
            if (request->material == &material)
            {
                request->inputChanges[name] = value;
                return;
            }
    }
    if (IsInWaitingList(material))
    {
        material.SetInputValue(name, value);
        return;
    }
    auto* request = new SubstanceRequest();
    request->material = &material;
    request->inputChanges[name] = value;
    MutexLock pendingGuard(pendingLock);
    pending.push_back(request);
}

// Materials without the animated flag are ignored, and adding one twice has no effect, so each is
// stepped once per pass.
void SubstanceSystem::TrackAnimated(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterial::kFlagAnimated) == 0)
        return;
    MutexLock lock(animatedLock);
    if (std::find(animated.begin(), animated.end(), &material) == animated.end())
        animated.push_back(&material);
}

// ---- Worker ---------------------------------------------------------------------------------------------------

ProceduralMaterial* SubstanceSystem::GetCurrentMaterial()
{
    MutexLock lock(currentLock);
    return current != nullptr ? current->material : nullptr;
}

// One worker step: links what is waiting, then takes the oldest queued request through its
// generation. Returns early if the queue is empty.
void SubstanceSystem::ProcessNextRequest()
{
    LinkWaitingMaterials();
    SubstanceRequest* request = nullptr;
    {
        MutexLock queueGuard(queueLock);
        if (queue.empty())
            return;
        request = queue.front();
        queue.pop_front();
        // current is set while queueLock is still held. A thread that looks at the queue first and
        // then at current therefore cannot miss a request on its way between them.
        MutexLock currentGuard(currentLock);
        current = request;
    }
    ProceduralMaterial& material = *request->material;
    // The changes must be applied before StartGeneration, which computes from the material's
    // values.
    for (const auto& [name, value] : request->inputChanges)
        material.SetInputValue(name, value);
    // OnOutputCompleted looks its textures up in this map; entries left from the previous material
    // must not match this one's outputs.
    outputMap.clear();
    const bool ok = material.StartGeneration(request->outputs);
    // The last material of a linked group carries this flag. After its generation the budget
    // returns to the idle level and its input images are freed; clearing the flag makes this
    // happen once per group.
    if ((material.GetFlags() & ProceduralMaterial::kFlagClosesBatch) != 0)
    {
        SetMemoryBudget(material, false, false);
        material.FreeTextureInputImages();
        material.ClearFlags(ProceduralMaterial::kFlagClosesBatch);
    }
    if (ok)
    {
        MutexLock finishedGuard(finishedLock);
        // The request enters finished before current is cleared. ForgetMaterial relies on this
        // order: once it sees the material gone from current, a result that was still being
        // computed is already in finished and can be freed there.
        finished.push_back(request);
    }
    else
        FreeRequest(request);
    MutexLock currentGuard(currentLock);
    current = nullptr;
}

// Links a snapshot of the waiting list in one PackSubstances call, then queues the generations
// that are due.
void SubstanceSystem::LinkWaitingMaterials()
{
    {
        MutexLock lock(waitingLock);
        if (waiting.empty())
            return;
    }
    // Taken before waitingLock, as in ForgetMaterial, and held to the end, so a material in the
    // snapshot cannot be forgotten while it is being linked.
    MutexLock linkGuard(linkLock);
    std::vector<ProceduralMaterial*> copy;
    {
        MutexLock lock(waitingLock);
        // Works on a copy so that other threads can go on adding materials during the linking. The
        // list may have been emptied since the first check, hence the test for an empty copy
        // below.
        copy = waiting;
    }
    PackSubstances(copy);
    for (ProceduralMaterial* material : copy)
    {
        const uint32_t flags = material->GetFlags();
        const int32_t behavior = material->GetLoadingBehavior();
        // Behaviour 3, for example, is queued at once, while behaviour 0 is queued only if
        // QueueGeneration had set the force flag. Unusable materials are just removed from the
        // list.
        if ((flags & ProceduralMaterial::kFlagUnusable) == 0 &&
            ((flags & ProceduralMaterial::kFlagForceGenerate) != 0 || (behavior != 0 && behavior != 5)))
            QueueGeneration(*material);
        MutexLock lock(waitingLock);
        // Removal comes after queueing, so the material stays visible as work throughout. It also
        // ends the attempt for a material still without a handle: QueueGeneration sends it back to
        // QueueLink, which finds it listed and adds nothing.
        waiting.erase(std::remove(waiting.begin(), waiting.end(), material), waiting.end());
    }
    if (!copy.empty())
        copy.back()->AddFlags(ProceduralMaterial::kFlagClosesBatch);
}

// Gives the current material the active memory budget and returns the previous holder to its idle
// one. If both share a kit handle the idle step is skipped, since it would act on the same handle.
void SubstanceSystem::BeginComputation()
{
    ProceduralMaterial* material = GetCurrentMaterial();
    if (material == nullptr)
        return;
    MutexLock lock(budgetLock);
    if (budgetHolder != nullptr && budgetHolder->GetKitHandle() != material->GetKitHandle())
        SetMemoryBudget(*budgetHolder, false, false);
    budgetHolder = material;
    SetMemoryBudget(*material, true, false);
}

void SubstanceSystem::SetMemoryBudget(ProceduralMaterial& material, bool active, bool raise)
{
    sub::Handle* handle = material.GetKitHandle();
    if (handle == nullptr)
        return;
    sub::HardwareResources resources;
    resources.processorUsage[0] = 9;
    for (int slot = 1; slot < 32; ++slot)
        resources.processorUsage[slot] = 1;
    // The level goes up before the budget is read, so a raise from level 0 applies the budget of
    // level 1 right away.
    if (raise)
        material.SetBudgetLevel(material.GetBudgetLevel() + 1);
    if (active)
    {
        const uint64_t budget = MemoryBudgetForLevel(material.GetBudgetLevel());
        // A budget of exactly 1 is not passed on; the budget of level 0 takes its place.
        resources.systemMemoryBudget = budget == 1 ? MemoryBudgetForLevel(0) : budget;
    }
    else
        resources.systemMemoryBudget = MemoryBudgetForLevel(material.GetIdleBudgetLevel());
    if (sub::HandleSwitchHardwareResources(handle, 0, &resources, nullptr, 0) != 0)
        ErrorStringObject("Failed to set substance memory budget", material.GetInstanceID());
    // A raise comes from the kit's own memory callback, and then the handle is not started here.
    // In the other cases the start follows the switch of resources, even if that switch reported
    // an error.
    if (!raise && sub::HandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to update substance memory budget", material.GetInstanceID());
}

// Gives the current request outputs that need no computing. From then on they belong to the
// request, and FreeRequest frees their buffers. Without a current request nothing is taken.
void SubstanceSystem::TakeCachedOutputs(const GeneratedOutputs& outputs)
{
    MutexLock lock(currentLock);
    if (current != nullptr)
        current->outputs = outputs;
}

// ---- Kit callbacks --------------------------------------------------------------------------------------------

void* SubstanceSystem::OnMalloc(size_t bytes, size_t alignment)
{
    // A request for zero bytes still gets a block of one byte, and the alignment is at least 16: 4
    // becomes 16, while 64 stays 64.
    void* block = TAVIX_MALLOC_ALIGNED(kMemSubstance, bytes != 0 ? bytes : 1, std::max<size_t>(alignment, 16));
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    if (block != nullptr)
        TAVIX_FREE(kMemSubstance, block);
}

// The handle is not used to find the material: the kit works for the request in current, so its
// material supplies the image.
void SubstanceSystem::OnInputImage(sub::Handle*, uint32_t inputIndex, sub::ImageInput* descriptor, void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    ProceduralMaterial* material = system != nullptr ? system->GetCurrentMaterial() : nullptr;
    if (material != nullptr && descriptor != nullptr)
        ApplyTextureInput(*material, inputIndex, *descriptor);
}

void SubstanceSystem::OnMemoryBudgetExceeded(sub::Handle*, void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    ProceduralMaterial* material = system != nullptr ? system->GetCurrentMaterial() : nullptr;
    if (material != nullptr)
        system->RaiseBudgetOf(*material);
}

void SubstanceSystem::RaiseBudgetOf(ProceduralMaterial& material)
{
    // Level 3 is the top, so nothing is raised beyond it.
    if (material.GetBudgetLevel() != 3)
        SetMemoryBudget(material, true, true);
}

// Collects one finished output into the current request. The index leads to the output's uid, and
// the uid through outputMap to the texture; outputs not in the map are ignored.
void SubstanceSystem::OnOutputCompleted(sub::Handle* handle, uint32_t outputIndex, void* userData)
{
    auto* system = static_cast<SubstanceSystem*>(userData);
    if (system == nullptr)
        return;
    sub::OutputDesc desc;
    if (sub::HandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    const auto found = system->outputMap.find(desc.uid);
    if (found == system->outputMap.end())
        return;
    ProceduralTexture* texture = found->second;
    SubstanceRequest* request = nullptr;
    {
        MutexLock lock(system->currentLock);
        request = system->current;
    }
    if (request == nullptr)
        return;
    // The texture's uid may have changed since the map was filled. It is signed there, so it is
    // cast before the comparison; a mismatch is logged and the output dropped.
    if (static_cast<uint32_t>(texture->GetSubstanceTextureUID()) != desc.uid)
    {
        WriteLogEntry(FormatString("Received Substance output %08x with no associated texture", desc.uid).c_str(), 0,
                      __FILE__, __LINE__, 0x200, 0, 0);
        return;
    }
    // Results are keyed by instance ID rather than by pointer, so the upload can check that the
    // texture still exists.
    sub::TextureResult& entry = request->outputs[texture->GetInstanceID()];
    // An output may arrive more than once for a texture; the earlier buffer is freed first, or
    // overwriting the entry would leak it.
    if (entry.buffer != nullptr)
    {
        OnFree(entry.buffer);
        entry = sub::TextureResult();
    }
    if (sub::HandleGetOutput(request->material->GetKitHandle(), 2, desc.uid, 1, &entry) != 0)
        ErrorStringObject("Failed to retrieve substance texture data", request->material->GetInstanceID());
}

// ---- Main thread ----------------------------------------------------------------------------------------------

void SubstanceSystem::Wake()
{
    int32_t expected = 0;
    // Only the change from 0 to 1 signals, so three calls during one batch add no signals and the
    // semaphore count cannot pile up.
    if (wakeFlag.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        wakeUps.fetch_add(1, std::memory_order_acq_rel);
        semaphore.Signal();
    }
}

void SubstanceSystem::Update(bool discard)
{
    UpdateStep(discard, true);
}

// Runs one frame's share: waking, animating and uploading, in an order that depends on lockstep.
// mayWait is false when called from WaitForIdle.
void SubstanceSystem::UpdateStep(bool discard, bool mayWait)
{
    bool (*lockstepQuery)() = gFrameLockstep.load(std::memory_order_acquire);
    if (lockstepQuery != nullptr && lockstepQuery())
    {
        // In lockstep the worker first computes what the frames before this one asked for, and stands idle while
        // that is uploaded; this frame's own requests are queued, and the worker woken, only after.
        if (mayWait)
            WaitForComputedWork();
        UploadFinishedRequests();
        AnimateMaterials(discard);
        if (!IsIdle())
            Wake();
    }
    else
    {
        // The worker is woken first so that it computes while this thread animates. Requests
        // queued by the animation may have to wait for a later Update to wake it.
        if (!IsIdle())
            Wake();
        AnimateMaterials(discard);
        UploadFinishedRequests();
    }
    // Drops queued generations together with the input changes they carry. Pending requests and
    // the one being computed are left alone.
    if (discard)
    {
        MutexLock lock(queueLock);
        for (SubstanceRequest* request : queue)
            FreeRequest(request);
        queue.clear();
    }
}

void SubstanceSystem::AnimateMaterials(bool discard)
{
    // Pending input changes stay until their material's next generation takes them.
    double (*clock)() = gAnimationClock.load(std::memory_order_acquire);
    // No time step while WaitForIdle runs either, so animation does not add generations to the
    // load being waited for.
    if (clock == nullptr || discard || waitingFlag.load(std::memory_order_acquire))
        return;
    const float time = static_cast<float>(clock());
    // The lock is held through the whole pass, so ForgetMaterial cannot take a material off the
    // list until its update has returned.
    MutexLock lock(animatedLock);
    for (ProceduralMaterial* material : animated)
        material->UpdateAnimation(time);
}

void SubstanceSystem::UploadFinishedRequests()
{
    // With the limit at 40, a call uploads up to 41 requests: a full worker batch and one from a
    // backlog.
    for (int32_t uploads = 0; uploads < gSubstanceRequestsPerCall + 1; ++uploads)
    {
        SubstanceRequest* request = nullptr;
        {
            MutexLock lock(finishedLock);
            if (finished.empty())
                break;
            request = finished.front();
            finished.pop_front();
        }
        // A texture unloaded since its generation is not found and is skipped; FreeRequest still
        // frees its buffer.
        for (auto& [textureID, result] : request->outputs)
            if (auto* texture = dynamic_cast<ProceduralTexture*>(FindLoadedObject(textureID)))
                texture->UploadGeneratedData(result);
        FreeRequest(request);
    }
}

// Polls every millisecond and wakes the worker again on each pass, since one signal covers only
// one batch: 100 requests at 40 per batch need three.
bool SubstanceSystem::WaitForComputedWork()
{
    const double start = GetRealMonotonicSeconds();
    while (WakeWhenWorkerBusy())
    {
        if (GetRealMonotonicSeconds() - start > kLockstepWaitSeconds)
        {
            // The flag is static, so the warning appears once per process, however many frames
            // time out.
            static std::atomic<bool> s_Reported{false};
            if (!s_Reported.exchange(true))
                WarningString(FormatString("Procedural textures: the generator was still busy after %g s; the frame "
                                           "goes on without its results",
                                           kLockstepWaitSeconds)
                                  .c_str());
            return false;
        }
        ThreadSleep(0.001);
    }
    return true;
}

// Finished requests count as work here, unlike in WakeWhenWorkerBusy. The locks are taken one
// after the other, so the answer can be outdated as soon as it returns.
bool SubstanceSystem::IsIdle()
{
    // Pending input changes are no work until a generation takes them.
    {
        MutexLock lock(waitingLock);
        if (!waiting.empty())
            return false;
    }
    {
        MutexLock lock(queueLock);
        if (!queue.empty())
            return false;
    }
    {
        MutexLock lock(finishedLock);
        if (!finished.empty())
            return false;
    }
    MutexLock lock(currentLock);
    return current == nullptr;
}

// Checks in the order work moves, from waiting to queue to current, so an item that moves on
// during the check is met again at its next place.
bool SubstanceSystem::WakeWhenWorkerBusy()
{
    bool busy = false;
    {
        MutexLock lock(waitingLock);
        busy = !waiting.empty();
    }
    if (!busy)
    {
        MutexLock lock(queueLock);
        busy = !queue.empty();
    }
    if (!busy)
    {
        MutexLock lock(currentLock);
        busy = current != nullptr;
    }
    if (busy)
        Wake();
    return busy;
}

// Looks only at materials created under the present batch number; work of other batches does not
// hold it back, and pending input changes are not considered.
bool SubstanceSystem::IsBatchDone()
{
    const int32_t batch = GetBatchCounter();
    auto inBatch = [batch](const ProceduralMaterial* material) { return material->GetCreationBatch() == batch; };
    auto requestInBatch = [&inBatch](const SubstanceRequest* request) { return inBatch(request->material); };
    if (AnyOf(waitingLock, waiting, inBatch) || AnyOf(queueLock, queue, requestInBatch) ||
        AnyOf(finishedLock, finished, requestInBatch))
        return false;
    MutexLock lock(currentLock);
    return current == nullptr || !inBatch(current->material);
}

// Blocks until the present batch is linked, computed and uploaded. Off the main thread it only
// wakes the worker, so the wait ends only if the main thread keeps uploading finished requests.
void SubstanceSystem::WaitForIdle(SubstanceProgress* progress)
{
    waitingFlag.store(true, std::memory_order_release);
    size_t n = WaitingCount();
    if (progress != nullptr)
        progress->total += static_cast<float>(n);
    while (!IsBatchDone())
    {
        // The loader may hold the object table the worker needs, so Update must not wait for the worker here.
        if (IsMainThread())
            UpdateStep(false, false);
        else if (!IsIdle())
            Wake();
        const size_t now = WaitingCount();
        if (progress != nullptr)
        {
            // Progress follows the waiting list: with a total of 10 and a count falling from 10 to
            // 7, done becomes 3 and the output 0.3 at scale 1. If materials join, now exceeds n
            // and done falls back.
            progress->done = std::min(progress->total, progress->done + static_cast<float>(n) - float(now));
            // Other threads read the load's progress while it waits.
            if (progress->output != nullptr)
                std::atomic_ref<float>(*progress->output)
                    .store(progress->total == 0.0f ? 1.0f : progress->done * progress->scale / progress->total,
                           std::memory_order_relaxed);
        }
        n = now;
        ThreadSleep(0.001);
    }
    waitingFlag.store(false, std::memory_order_release);
}

// ---- Forgetting -----------------------------------------------------------------------------------------------

void SubstanceSystem::ForgetMaterial(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterial::kFlagForgotten) != 0)
        return;
    {
        MutexLock animatedGuard(animatedLock);
        animated.erase(std::remove(animated.begin(), animated.end(), &material), animated.end());
        // Taking the link lock waits for a running LinkWaitingMaterials to end, so the generation
        // it may have queued is caught by the queue clean-up below.
        MutexLock linkGuard(linkLock);
        MutexLock lock(waitingLock);
        waiting.erase(std::remove(waiting.begin(), waiting.end(), &material), waiting.end());
    }
    auto freeOf = [this, &material](Mutex& lock, std::list<SubstanceRequest*>& list) {
        MutexLock guard(lock);
        for (auto it = list.begin(); it != list.end();)
            if ((*it)->material == &material)
            {
                FreeRequest(*it);
                it = list.erase(it);
            }
            else
                ++it;
    };
    freeOf(queueLock, queue);
    // Pending changes are no longer dropped by Update: they leave with their material.
    freeOf(pendingLock, pending);
    // Raised for the length of the wait: IsForgetting tells the worker to stop waiting for the
    // object table, which could otherwise keep this loop from ending.
    forgetting.fetch_add(1, std::memory_order_acq_rel);
    const LinkedSubstance* linked = material.GetLinkedSubstance();
    for (;;)
    {
        {
            MutexLock lock(currentLock);
            // A generation of another material on the same linked substance is waited for as well,
            // because it works on shared data.
            if (current == nullptr ||
                (current->material != &material && (linked == nullptr || current->material->GetLinkedSubstance() != linked)))
                break;
        }
        ThreadSleep(0.001);
    }
    forgetting.fetch_sub(1, std::memory_order_acq_rel);
    // Comes after the wait, since the generation just waited for may have put its result here.
    freeOf(finishedLock, finished);
    {
        MutexLock lock(budgetLock);
        // The holder is a plain pointer that BeginComputation follows later, so it must not
        // outlive the material.
        if (budgetHolder == &material)
            budgetHolder = nullptr;
    }
    // Set last; from here the queue methods refuse the material.
    material.AddFlags(ProceduralMaterial::kFlagForgotten);
}

// Withdraws all work that uses the archive, then cuts its link to every live material. Materials
// are collected first and forgotten after the list locks are released, because ForgetMaterial
// takes those locks itself.
void SubstanceSystem::ForgetArchive(const SubstanceArchive& archive)
{
    std::vector<ProceduralMaterial*> materials;
    auto collect = [&materials, &archive](ProceduralMaterial* material) {
        if (material->GetPackage() == &archive &&
            std::find(materials.begin(), materials.end(), material) == materials.end())
            materials.push_back(material);
    };
    {
        MutexLock lock(waitingLock);
        for (ProceduralMaterial* material : waiting)
            collect(material);
    }
    for (auto [lock, list] : {std::pair{&pendingLock, &pending}, std::pair{&queueLock, &queue},
                              std::pair{&finishedLock, &finished}})
    {
        MutexLock guard(*lock);
        for (SubstanceRequest* request : *list)
            collect(request->material);
    }
    if (ProceduralMaterial* material = GetCurrentMaterial())
        collect(material);
    for (ProceduralMaterial* material : materials)
    {
        ForgetMaterial(*material);
        // The material stays in the system: only its work on this archive is gone.
        material->ClearFlags(ProceduralMaterial::kFlagForgotten);
    }
    // No material keeps pointing at the archive: a later link would read its freed package.
    std::vector<Object*> live;
    FindObjectsOfClass(ClassIDs::ProceduralMaterial, &live, false);
    // The link lock keeps PackSubstances from reading a package while it is being dropped.
    MutexLock linkGuard(linkLock);
    for (Object* object : live)
        if (auto* material = dynamic_cast<ProceduralMaterial*>(object); material != nullptr && material->GetPackage() == &archive)
            material->DropPackage();
}

// Forgets the whole owning material, so its other textures receive no further generations either.
// A texture without an owner, or whose owner is not loaded, needs nothing.
void SubstanceSystem::ForgetTexture(const ProceduralTexture& texture)
{
    if (texture.GetOwnerID() == 0)
        return;
    if (auto* owner = dynamic_cast<ProceduralMaterial*>(FindLoadedObject(texture.GetOwnerID())))
        ForgetMaterial(*owner);
}

// WaitForIdle also measures its progress with this count.
size_t SubstanceSystem::WaitingCount()
{
    MutexLock lock(waitingLock);
    return waiting.size();
}

size_t SubstanceSystem::QueuedCount()
{
    MutexLock lock(queueLock);
    return queue.size();
}

size_t SubstanceSystem::PendingCount()
{
    MutexLock lock(pendingLock);
    return pending.size();
}

size_t SubstanceSystem::AnimatedCount()
{
    MutexLock lock(animatedLock);
    return animated.size();
}

// Requests still to be uploaded. Like the other counts it is a snapshot: the worker may add to the
// list as soon as the lock is released.
size_t SubstanceSystem::FinishedCount()
{
    MutexLock lock(finishedLock);
    return finished.size();
}
