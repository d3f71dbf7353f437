// PersistentManager: reading objects on the main thread and the loading thread, and integrating them.
//
// A loading-thread read creates its objects outside the instance-ID map and queues them; the main thread
// integrates them (enters them into the map and runs their after-load step) a few per frame or all at once.
// Every read holds the main mutex from start to end and completes its records before releasing it.
//
// Lifetimes: the after-load step, awake and the events it raises run script code, and script code may destroy the
// very object being loaded. Whatever runs such a step keeps the object's instance ID, not its pointer, and hands
// back what the instance-ID map holds afterwards: none for an object destroyed meanwhile.
#include "persistence/PersistentManager.h"

#include <algorithm>
#include <climits>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "object/ClassRegistry.h"
#include "object/ObjectArena.h"
#include "object/Object.h"
#include "object/PostLoadQueue.h"
#include "persistence/AssetFile.h"
#include "persistence/LoadProgress.h"

namespace
{
// Stands for a listed local ID the file's table does not hold: its record completes with no object.
const AssetObjectEntry kAbsentEntry = {0, 0, 0, 0, 0, 1};

// Modes of Object::OnAfterLoad.
constexpr int32_t kAfterLoadMainThreadRead = 1;
constexpr int32_t kAfterLoadIntegrated = 3;
// The waiting loading thread polls instead of being signalled.
constexpr double kIntegrationPollSeconds = 0.1;

void LoadingStep(LoadProgress* progress)
{
    if (progress != nullptr)
        progress->Step();
}

// A preallocated range holds first + 2 x local ID for every listed local ID; negative local IDs or a range
// past the largest ID would hand out IDs that other objects own.
bool LoadingRangeFits(InstanceID highestID, const int32_t* localIDs, int32_t count, int32_t& outHighestLocalID)
{
    outHighestLocalID = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (localIDs[i] < 0)
            return false;
        outHighestLocalID = std::max(outHighestLocalID, localIDs[i]);
    }
    return int64_t(highestID) + 2 + 2 * int64_t(outHighestLocalID) <= INT32_MAX;
}
} // namespace

AssetFile* PersistentManager::MappedFile(InstanceID instanceID, FileAndLocalID& outPair)
{
    if (!m_Remapper.InstanceIDToFileAndLocal(instanceID, outPair) || outPair.fileIndex == -1)
        return nullptr;
    return GetAssetFile(outPair.fileIndex);
}

// Inline: the bulk read completes a record per object.
inline Object* PersistentManager::CompleteQueueRecord(IntegrationQueue::Sequence sequence)
{
    // The after-load step may read further objects, which appends records and can move this one.
    Object* object = m_IntegrationQueue.At(sequence).object;
    if (object != nullptr)
        object->OnAfterLoadThreaded();
    // Only reading threads append or move records, one at a time under the main mutex; other threads look at
    // the record only through the flag.
    IntegrationRecord& record = m_IntegrationQueue.At(sequence);
    if (object != nullptr)
        record.classID = object->GetCachedClassID();
    IntegrationQueue::CompleteRecord(record);
    return object;
}

Object* PersistentManager::LoadObject(InstanceID instanceID)
{
    MutexLock lock(m_MainMutex);
    Object* queued = nullptr;
    const QueuedState state = TakeQueuedObject(instanceID, queued);
    if (queued != nullptr)
        return FindLoadedObject(instanceID);
    // The queued object is still being read: a second read would make a second object with the same ID.
    if (state == QueuedState::kIncomplete)
        return nullptr;

    FileAndLocalID pair;
    AssetFile* file = MappedFile(instanceID, pair);
    if (file == nullptr)
        return nullptr;
    m_ActiveFiles.push_back(pair.fileIndex);
    Object* object = nullptr;
    file->ReadObject(pair.localID, instanceID, kCreateObjectDefault, true, object);
    m_ActiveFiles.pop_back();
    if (object == nullptr)
        return nullptr;
    object->OnAfterLoad(kAfterLoadMainThreadRead);
    return FindLoadedObject(instanceID);
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    MutexLock lock(m_MainMutex);
    const InstanceID instanceID = object.GetInstanceID();
    FileAndLocalID pair;
    if (!m_Remapper.InstanceIDToFileAndLocal(instanceID, pair))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    AssetFile* file = pair.fileIndex == -1 ? nullptr : GetAssetFile(pair.fileIndex);
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    m_ActiveFiles.push_back(pair.fileIndex);
    Object* target = &object;
    file->ReadObject(pair.localID, instanceID, kCreateObjectDefault, true, target);
    m_ActiveFiles.pop_back();
    object.OnAfterLoad(kAfterLoadMainThreadRead);
    return true;
}

bool PersistentManager::IsObjectAvailable(InstanceID instanceID)
{
    MutexLock lock(m_MainMutex);
    if (IsBeingLoaded(instanceID))
        return true;
    FileAndLocalID pair;
    const AssetFile* file = MappedFile(instanceID, pair);
    if (file == nullptr || !file->IsObjectPresent(pair.localID))
        return false;
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(file->GetObjectClassID(pair.localID));
    return entry != nullptr && !entry->isAbstract;
}

void PersistentManager::IntegrateWithTimeBudget(float seconds)
{
    if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
        return;
    if (m_IntegrationQueue.Empty() || !IsIntegrationAllowed())
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    const double start = GetMonotonicSeconds();
    for (;;)
    {
        IntegrationRecord& record = *m_IntegrationQueue.Front();
        if (!record.IsCompleted())
        {
            ErrorString("Stalling Integration because ThreadAwake for object is not completed");
            m_IntegrationMutex.Unlock();
            return;
        }
        Object* object = record.object;
        m_IntegrationQueue.PopFront();
        FinishIntegration(object);

        if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
            return;
        if (m_IntegrationQueue.Empty() || GetMonotonicSeconds() - start > seconds)
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

void PersistentManager::IntegrateAllQueued()
{
    PostLoadQueue queue(kMemTempAlloc);
    MoveQueueToPostLoadQueue(queue);
    queue.RegisterObjects();
    queue.CompleteAllSortedByID(kAfterLoadIntegrated);
}

bool PersistentManager::HasPendingIntegration()
{
    MutexLock lock(m_IntegrationMutex);
    return !m_IntegrationQueue.Empty();
}

void PersistentManager::RunPostLoadQueue(PostLoadQueue& queue)
{
    queue.CompleteAllSortedByID(kAfterLoadIntegrated);
}

Object* PersistentManager::ReadObjectOnLoadingThread(InstanceID instanceID)
{
    MutexLock lock(m_MainMutex);
    // A record of a bulk read that this thread has not come to yet (no object, not completed) is read here; the
    // bulk read then passes over it. Only the thread holding the main mutex can find such a record.
    bool reserved = false;
    IntegrationQueue::Sequence sequence = 0;
    {
        MutexLock integrationLock(m_IntegrationMutex);
        if (m_IntegrationQueue.FindSequence(instanceID, sequence))
        {
            const IntegrationRecord& queued = m_IntegrationQueue.At(sequence);
            if (queued.object != nullptr || queued.IsCompleted())
                return queued.object;
            reserved = true;
        }
    }
    FileAndLocalID pair;
    AssetFile* file = MappedFile(instanceID, pair);
    if (file == nullptr)
        return nullptr;
    m_ActiveFiles.push_back(pair.fileIndex);
    if (!reserved)
    {
        sequence = CreateQueueRecord(instanceID);
        MutexLock integrationLock(m_IntegrationMutex);
        m_LoadingSet.insert(instanceID);
    }
    // No record is appended while the object is read, so the record stays where it is.
    file->ReadObject(pair.localID, instanceID, kCreateObjectFromNonMainThread, !m_Remapper.IsInRange(instanceID),
                     m_IntegrationQueue.At(sequence).object);
    m_ActiveFiles.pop_back();
    return CompleteQueueRecord(sequence);
}

void PersistentManager::ReadObjectsOnLoadingThread(const InstanceID* instanceIDs, int32_t count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    MutexLock lock(m_MainMutex);
    std::vector<InstanceID> pending(instanceIDs, instanceIDs + count);
    DropQueuedOrLoadedIDs(pending.data(), count);
    ObjectArena arena(kMemBaseObject);
    ObjectArenaScope arenaScope(arena);
    for (InstanceID instanceID : pending)
    {
        FileAndLocalID pair;
        AssetFile* file = instanceID == 0 || IsBeingLoaded(instanceID) ? nullptr : MappedFile(instanceID, pair);
        if (file == nullptr)
        {
            LoadingStep(progress);
            continue;
        }
        m_ActiveFiles.push_back(pair.fileIndex);
        if (const AssetObjectEntry* entry = file->FindEntry(pair.localID))
            ReadIntoQueueRecord(*file, *entry, instanceID, true, progress);
        else
            ReadIntoQueueRecord(*file, kAbsentEntry, instanceID, true, progress);
        m_ActiveFiles.pop_back();
    }
    ClearLoadingSet();
}

bool PersistentManager::ReadFileOnLoadingThread(const std::string& path, const int32_t* localIDs,
                                                InstanceID* outInstanceIDs, int32_t count, bool preallocate,
                                                LoadProgress* progress)
{
    MutexLock lock(m_MainMutex);
    const int32_t fileIndex = InsertPathName(path, true);
    AssetFile* file = GetAssetFile(fileIndex);
    if (file == nullptr)
        return true;

    std::vector<int32_t> ownLocalIDs;
    std::vector<InstanceID> ownInstanceIDs;
    if (count == -1)
    {
        file->ListLoadableObjects(ownLocalIDs);
        count = static_cast<int32_t>(ownLocalIDs.size());
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
        localIDs = ownLocalIDs.data();
        outInstanceIDs = nullptr;
    }
    count = std::max(count, 0);
    if (outInstanceIDs == nullptr)
    {
        ownInstanceIDs.assign(static_cast<size_t>(count), 0);
        outInstanceIDs = ownInstanceIDs.data();
    }

    int32_t highestLocalID = 0;
    if (preallocate && !LoadingRangeFits(m_Remapper.GetHighestID(), localIDs, count, highestLocalID))
    {
        ErrorString(FormatString("The local IDs of \"%s\" do not fit a preallocated instance-ID range; its objects "
                                 "are read with mapped IDs.",
                                 path.c_str())
                        .c_str());
        preallocate = false;
    }
    if (preallocate)
    {
        const InstanceID first = m_Remapper.OpenRange(fileIndex, highestLocalID);
        for (int32_t i = 0; i < count; ++i)
            outInstanceIDs[i] = first + 2 * localIDs[i];
        // References within the file resolve as the range does, without the mapping.
        file->SetSameFileIDRange(first, highestLocalID);
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            outInstanceIDs[i] = m_Remapper.FileAndLocalToInstanceID(fileIndex, localIDs[i]);
        DropQueuedOrLoadedIDs(outInstanceIDs, count);
    }

    {
        MutexLock integrationLock(m_IntegrationMutex);
        m_IntegrationQueue.Reserve(static_cast<size_t>(count));
    }
    // The objects of this read share a few large blocks instead of one allocation each.
    ObjectArena arena(kMemBaseObject);
    ObjectArenaScope arenaScope(arena);
    m_ActiveFiles.push_back(fileIndex);
    uint64_t entryHint = 0;
    // Records are made a batch at a time, so the integration mutex is taken once per batch, not per object.
    constexpr int32_t kRecordBatch = 64;
    IntegrationQueue::Sequence sequences[kRecordBatch];
    bool queued[kRecordBatch];
    for (int32_t batchStart = 0; batchStart < count; batchStart += kRecordBatch)
    {
        const int32_t batchCount = std::min(kRecordBatch, count - batchStart);
        CreateQueueRecordsIfNotLoading(outInstanceIDs + batchStart, batchCount, sequences, queued);
        for (int32_t k = 0; k < batchCount; ++k)
        {
            const int32_t i = batchStart + k;
            // A repeated local ID is read once; so is an object a nested read has read already.
            if (!queued[k] || m_IntegrationQueue.At(sequences[k]).IsCompleted())
            {
                LoadingStep(progress);
                continue;
            }
            // Local IDs come in table order: the next entry is the one asked for, without a search.
            const AssetObjectEntry* entry = file->FindEntryFrom(localIDs[i], entryHint);
            file->ReadObjectEntry(entry != nullptr ? *entry : kAbsentEntry, outInstanceIDs[i],
                                  kCreateObjectFromNonMainThread, !preallocate,
                                  m_IntegrationQueue.At(sequences[k]).object);
            LoadingStep(progress);
            CompleteQueueRecord(sequences[k]);
        }
    }
    m_ActiveFiles.pop_back();
    ClearLoadingSet();
    if (preallocate)
    {
        file->SetSameFileIDRange(0, 0);
        m_Remapper.CloseRange();
    }
    return false;
}

void PersistentManager::AllowIntegrationAndWait()
{
    {
        MutexLock lock(m_IntegrationMutex);
        m_IntegrationAllowed.store(true, std::memory_order_release);
    }
    for (;;)
    {
        {
            MutexLock lock(m_IntegrationMutex);
            if (m_IntegrationQueue.Empty())
                break;
        }
        ThreadSleep(kIntegrationPollSeconds);
    }
    MutexLock lock(m_IntegrationMutex);
    m_IntegrationAllowed.store(false, std::memory_order_release);
}

void PersistentManager::MoveQueueToPostLoadQueue(PostLoadQueue& queue)
{
    MutexLock lock(m_IntegrationMutex);
    queue.Reserve(m_IntegrationQueue.Size());
    m_IntegrationQueue.ForEach([&queue](const IntegrationRecord& record) {
        if (record.object != nullptr)
            queue.Add(record.object, record.instanceID, record.classID);
    });
    m_IntegrationQueue.Clear();
}

Object* PersistentManager::FindQueuedObject(InstanceID instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    const IntegrationRecord* record = m_IntegrationQueue.Find(instanceID);
    return record != nullptr ? record->object : nullptr;
}

bool PersistentManager::IsBeingLoaded(InstanceID instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    return m_IntegrationQueue.Contains(instanceID) || (!m_LoadingSet.empty() && m_LoadingSet.count(instanceID) != 0);
}

void PersistentManager::DropQueuedOrLoadedIDs(InstanceID* instanceIDs, int32_t count)
{
    {
        MutexLock lock(m_IntegrationMutex);
        for (int32_t i = 0; i < count; ++i)
            if (m_IntegrationQueue.Contains(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    LockObjectTable();
    ClearLoadedInstanceIDs(instanceIDs, count);
    UnlockObjectTable();
}

Object* PersistentManager::IntegrateQueuedObject(InstanceID instanceID)
{
    Object* object = nullptr;
    TakeQueuedObject(instanceID, object);
    return object != nullptr ? FindLoadedObject(instanceID) : nullptr;
}

IntegrationQueue::Sequence PersistentManager::CreateQueueRecord(InstanceID instanceID)
{
    MutexLock lock(m_IntegrationMutex);
    return m_IntegrationQueue.Append(instanceID);
}

void PersistentManager::CreateQueueRecordsIfNotLoading(const InstanceID* instanceIDs, int32_t count,
                                                       IntegrationQueue::Sequence* outSequences, bool* outQueued)
{
    MutexLock lock(m_IntegrationMutex);
    // A bulk read's IDs ascend above everything queued: the whole batch is appended at once.
    if (m_LoadingSet.empty() && m_IntegrationQueue.AppendAscendingRun(instanceIDs, count, outSequences))
    {
        std::fill(outQueued, outQueued + count, true);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const InstanceID instanceID = instanceIDs[i];
        outQueued[i] = instanceID != 0 && (m_LoadingSet.empty() || m_LoadingSet.count(instanceID) == 0) &&
                       m_IntegrationQueue.AppendIfAbsent(instanceID, outSequences[i]);
    }
}

Object* PersistentManager::ReadIntoQueueRecord(AssetFile& file, const AssetObjectEntry& entry, InstanceID instanceID,
                                               bool persistent, LoadProgress* progress)
{
    const IntegrationQueue::Sequence sequence = CreateQueueRecord(instanceID);
    // No record is appended while the object is read, so the record stays where it is.
    file.ReadObjectEntry(entry, instanceID, kCreateObjectFromNonMainThread, persistent,
                         m_IntegrationQueue.At(sequence).object);
    LoadingStep(progress);
    return CompleteQueueRecord(sequence);
}

void PersistentManager::ClearLoadingSet()
{
    MutexLock lock(m_IntegrationMutex);
    m_LoadingSet.clear();
}

PersistentManager::QueuedState PersistentManager::TakeQueuedObject(InstanceID instanceID, Object*& outObject)
{
    outObject = nullptr;
    m_IntegrationMutex.Lock();
    IntegrationRecord* record = m_IntegrationQueue.Find(instanceID);
    if (record == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return QueuedState::kNotQueued;
    }
    if (!record->IsCompleted())
    {
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        m_IntegrationMutex.Unlock();
        return QueuedState::kIncomplete;
    }
    outObject = record->object;
    m_IntegrationQueue.Remove(instanceID);
    FinishIntegration(outObject);
    return QueuedState::kIntegrated;
}

void PersistentManager::FinishIntegration(Object* object)
{
    if (object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    object->RegisterInstanceIDLocked();
    m_IntegrationMutex.Unlock();
    object->OnAfterLoad(kAfterLoadIntegrated);
}
