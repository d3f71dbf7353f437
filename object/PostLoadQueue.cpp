// PostLoadQueue: objects waiting for their after-load step, run queue by queue in a fixed class order.
#include "object/PostLoadQueue.h"

#include <algorithm>

#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "core/RequiredHook.h"

namespace
{
// Sorts loaded objects by class into eight queues and runs their after-load step queue by queue,
// lowest index first. Entries are added first, then RegisterObjects puts the objects into the
// instance-ID map, and only then can a completion pass find them by ID. One kind of pass sorts
// each queue by ID; the other keeps the order of adding and sorts just the scripts, by the order
// the installed query gives. Completion leaves the entries in place, so a queue must be cleared
// before reuse or its objects run again.
constexpr int32_t kPostLoadScriptQueue = 7;
constexpr uint64_t kPostLoadPrefetchDistance = 4;
ScriptExecutionOrderQuery gScriptExecutionOrderQuery = nullptr;

// An object that is not in the map, or is no script component, gets 0, the same key as a script
// with default order 0. An object must therefore be registered before the sort for its real order
// to count.
int32_t PostLoadExecutionOrderKey(InstanceID instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetCachedClassID(), ClassIDs::MonoBehaviour))
        return 0;
    if (gScriptExecutionOrderQuery == nullptr)
    {
        ReportUnsetRequiredHook("script execution order");
        return 0;
    }
    return gScriptExecutionOrderQuery(object);
}

void PostLoadSortByID(LabeledArray<PostLoadQueueEntry>& queue)
{
    std::sort(queue.begin(), queue.end(), [](const PostLoadQueueEntry& a, const PostLoadQueueEntry& b) {
        return a.instanceID < b.instanceID;
    });
}
} // namespace

void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query)
{
    gScriptExecutionOrderQuery = query;
}

// One initialiser for each of the kQueueCount queues, so that all of them allocate under the
// caller's label; a change of the count needs the same change here.
PostLoadQueue::PostLoadQueue(MemoryLabel label)
    : m_Queues{LabeledArray<PostLoadQueueEntry>(label), LabeledArray<PostLoadQueueEntry>(label),
               LabeledArray<PostLoadQueueEntry>(label), LabeledArray<PostLoadQueueEntry>(label),
               LabeledArray<PostLoadQueueEntry>(label), LabeledArray<PostLoadQueueEntry>(label),
               LabeledArray<PostLoadQueueEntry>(label), LabeledArray<PostLoadQueueEntry>(label)}
{
}

int32_t PostLoadQueue::GetQueueIndexOfClass(int32_t classID)
{
    // Exact classes are decided before the derivation tests, so one of these that also derives
    // from Component keeps its own queue instead of landing in queue 4.
    switch (classID)
    {
    case ClassIDs::Animator: return 5;
    case ClassIDs::MonoBehaviour: return kPostLoadScriptQueue;
    case ClassIDs::TerrainData: return 6;
    case ClassIDs::Rigidbody2D:
    case ClassIDs::Rigidbody: return 2;
    case ClassIDs::GameObject: return 4;
    case ClassIDs::Canvas: return 3;
    default: break;
    }
    // IDs outside the range never reach IsDerivedFrom. The answer for -1 must stay 1, because the
    // inline Add starts with class -1 and queue 1 as its remembered pair.
    if (classID < 0 || classID >= kClassIDBound)
        return 1;
    if (IsDerivedFrom(classID, ClassIDs::Component))
        return 4;
    if (IsDerivedFrom(classID, ClassIDs::GameManager))
        return 0;
    return 1;
}

void PostLoadQueue::Reserve(uint64_t count)
{
    // Each queue gets the full count, since the split by class is not known beforehand: a count of
    // 1000 makes room for 7000 entries in total.
    for (int32_t i = 1; i < kQueueCount; ++i)
        m_Queues[i].Reserve(count);
}

void PostLoadQueue::Add(Object* object)
{
    Add(object, object->GetInstanceID(), object->GetCachedClassID());
}

void PostLoadQueue::RegisterObjects()
{
    // The table is locked once around all the queues, so RegisterLoadedObject runs with the lock
    // already held.
    LockObjectTable();
    for (LabeledArray<PostLoadQueueEntry>& queue : m_Queues)
        for (PostLoadQueueEntry& entry : queue)
            entry.object->RegisterLoadedObject();
    UnlockObjectTable();
}

void PostLoadQueue::CompleteAllSortedByID(int32_t mode)
{
    for (int32_t i = 0; i < kQueueCount; ++i)
        CompleteQueueSortedByID(i, mode);
}

void PostLoadQueue::CompleteQueueSortedByID(int32_t index, int32_t mode)
{
    LabeledArray<PostLoadQueueEntry>& queue = m_Queues[index];
    PostLoadSortByID(queue);
    // The size is read again on each pass and entries are reached by index, so an after-load step
    // may queue more objects here; those run too, unsorted, at the end. Resolving by ID skips an
    // object destroyed meanwhile, but may also load one.
    for (uint64_t i = 0; i < queue.Size(); ++i)
        if (Object* object = ResolveObjectRef(queue[i].instanceID))
            object->OnAfterLoad(mode);
}

void PostLoadQueue::CompleteAllScriptsByExecutionOrder(int32_t mode, bool registeredEntries)
{
    // Taken before any after-load step runs, so that a single unregistered object is enough to
    // switch the loop below to lookups.
    const uint64_t unregisteredBefore = GetObjectUnregisterCount();
    LabeledArray<PostLoadQueueEntry>& scripts = m_Queues[kPostLoadScriptQueue];
    std::sort(scripts.begin(), scripts.end(), [](const PostLoadQueueEntry& a, const PostLoadQueueEntry& b) {
        const int32_t keyA = PostLoadExecutionOrderKey(a.instanceID);
        const int32_t keyB = PostLoadExecutionOrderKey(b.instanceID);
        // Equal keys fall back to the ID, the higher first. Scripts with IDs 5 and 9 at order 0
        // and ID 3 at order -10 run as 3, 9, 5.
        return keyA != keyB ? keyA < keyB : a.instanceID > b.instanceID;
    });
    // An awake step may destroy objects still queued (a singleton removing its duplicate): once anything was
    // unregistered, each entry is looked up by its ID, and one that is gone is skipped.
    for (LabeledArray<PostLoadQueueEntry>& queue : m_Queues)
        for (uint64_t i = 0; i < queue.Size(); ++i)
        {
            // The objects were queued in no particular memory order; a prefetch of a stale address is harmless.
            if (registeredEntries && i + kPostLoadPrefetchDistance < queue.Size())
                __builtin_prefetch(queue[i + kPostLoadPrefetchDistance].object);
            // Unlike the pass sorted by ID, this lookup never loads anything: an entry missing
            // from the map is skipped.
            Object* object = registeredEntries && GetObjectUnregisterCount() == unregisteredBefore
                                 ? queue[i].object
                                 : FindLoadedObject(queue[i].instanceID);
            if (object != nullptr)
                object->OnAfterLoad(mode);
        }
}

void PostLoadQueue::ClearQueue(int32_t index)
{
    m_Queues[index].FreeStorage();
}

void PostLoadQueue::Clear()
{
    for (int32_t i = 0; i < kQueueCount; ++i)
        ClearQueue(i);
}
