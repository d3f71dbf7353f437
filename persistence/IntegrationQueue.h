// IntegrationQueue: the objects read on the loading thread and not yet integrated, in order of reading, held in
// one array and found by instance ID.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/LabeledArray.h"
#include "core/OpenHashTable.h"
#include "object/ObjectDefs.h"

class Object;

// One object read on the loading thread and not yet integrated.
struct IntegrationRecord
{
    InstanceID instanceID = 0;
    // The object's class, noted by the reading thread once the object is read, so that handing the records on
    // to a post-load queue does not visit every object again.
    int32_t classID = 0;
    // Null when nothing could be read. Written by the reading thread while it reads (so a reference back to
    // the object resolves to it); other threads look at it only once completed is set.
    Object* object = nullptr;
    // Set (release, through CompleteRecord) once the read and the threaded after-load are done.
    bool completed = false;
    bool removed = false;  // taken out of the middle of the queue; skipped

    bool IsCompleted() const
    {
        return std::atomic_ref<bool>(const_cast<bool&>(completed)).load(std::memory_order_acquire);
    }
};

// Records are addressed by a sequence number that stays valid while the record is queued, even when the array
// grows or drops the records taken from its front; a reference to a record is valid only until the next append.
// A bulk read appends ascending IDs (a preallocated range, or IDs handed out in order), and while every append
// is above the one before, records are found by bisecting the array; the first append out of order builds a
// hashed index, used until the queue empties.
// The owner guards every call with its integration mutex; the reading thread alone writes the object and the
// completed flag of the records it appended, the first without the mutex.
class IntegrationQueue
{
public:
    using Sequence = uint64_t;

    IntegrationQueue();

    // Room for count more records, so a bulk read appends without growing.
    void Reserve(size_t count);
    // A new record, not completed, with no object; the ID must not be queued.
    Sequence Append(InstanceID instanceID);
    // The same; false (nothing appended) when the ID is queued already.
    bool AppendIfAbsent(InstanceID instanceID, Sequence& outSequence);
    // A bulk read's batch: when the IDs (none 0) ascend, each above every ID the queue holds, appends a record
    // for each, in order, and answers their sequences; false, with nothing appended, for any other batch.
    bool AppendAscendingRun(const InstanceID* instanceIDs, int32_t count, Sequence* outSequences);
    IntegrationRecord& At(Sequence sequence) { return m_Records[sequence - m_FirstSequence]; }
    static void CompleteRecord(IntegrationRecord& record)
    {
        std::atomic_ref<bool>(record.completed).store(true, std::memory_order_release);
    }

    bool Empty() const { return m_LiveCount == 0; }
    size_t Size() const { return static_cast<size_t>(m_LiveCount); }
    bool Contains(InstanceID instanceID) const { return FindIndex(instanceID) != kNotFound; }
    // Null when the ID is not queued.
    IntegrationRecord* Find(InstanceID instanceID);
    // The sequence of the queued record with the ID; false when the ID is not queued.
    bool FindSequence(InstanceID instanceID, Sequence& outSequence) const
    {
        const uint64_t index = FindIndex(instanceID);
        if (index == kNotFound)
            return false;
        outSequence = m_FirstSequence + index;
        return true;
    }
    // The oldest queued record; null when the queue is empty.
    IntegrationRecord* Front();
    void PopFront();
    // Takes a queued record out wherever it is.
    void Remove(InstanceID instanceID);
    // Every queued record in order of reading.
    template <class Function>
    void ForEach(Function function)
    {
        for (uint64_t i = m_Head; i < m_Records.Size(); ++i)
            if (!m_Records[i].removed)
                function(m_Records[i]);
    }
    void Clear();

private:
    // IDs of one read are consecutive even numbers: they take neighbouring buckets.
    struct SequenceHash
    {
        uint64_t operator()(InstanceID instanceID) const { return static_cast<uint32_t>(instanceID) >> 1; }
    };
    using Index = OpenHashTable<InstanceID, Sequence, SequenceHash>;
    static constexpr uint64_t kNotFound = UINT64_MAX;

    // Position in m_Records of the queued record with the ID, or kNotFound.
    uint64_t FindIndex(InstanceID instanceID) const;
    void BuildIndex();
    void ResetIndex();
    void SkipRemovedFront();
    // Drops the integrated front of the array once it is long enough to be worth the move.
    void CompactFront();

    LabeledArray<IntegrationRecord> m_Records;  // records before m_Head are integrated; dropped as the array grows
    uint64_t m_Head = 0;
    uint64_t m_LiveCount = 0;
    Sequence m_FirstSequence = 0;              // sequence number of m_Records[0]
    bool m_Ascending = true;                   // every record's ID is above the one before it
    Index m_Index;                             // only once an append came out of order
};
