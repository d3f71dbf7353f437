// IntegrationQueue: the objects read on the loading thread and not yet integrated, in order of reading, held in
// one array and found by instance ID.
#include "persistence/IntegrationQueue.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace
{
// Instance IDs of file objects are positive: 0 and the lowest ID mark free and erased index slots.
constexpr InstanceID kQueueIndexEmptyKey = 0;
constexpr InstanceID kQueueIndexDeletedKey = INT32_MIN;
// The integrated front of the array is dropped once it is this long and half of the array.
constexpr uint64_t kQueueCompactFrontRecords = 1024;
} // namespace

// Lookup has two modes over one array. While m_Ascending is set, the IDs rise strictly and a
// binary search finds them without the index. The first ID out of order builds the index, which
// then serves until the queue runs empty.
IntegrationQueue::IntegrationQueue() : m_Records(kMemSerialization)
{
    m_Index.SetEmptyKey(kQueueIndexEmptyKey);
    m_Index.SetDeletedKey(kQueueIndexDeletedKey);
}

void IntegrationQueue::Reserve(size_t count)
{
    // The index is not used in ascending mode, so no room is taken for it.
    m_Records.Reserve(m_Records.Size() + count);
    if (!m_Ascending)
        m_Index.ResizeDelta(count, 0);
}

IntegrationQueue::Sequence IntegrationQueue::Append(InstanceID instanceID)
{
    // Stays 0 when the ID is already queued; AppendIfAbsent reports that case.
    Sequence sequence = 0;
    AppendIfAbsent(instanceID, sequence);
    return sequence;
}

bool IntegrationQueue::AppendIfAbsent(InstanceID instanceID, Sequence& outSequence)
{
    // A sequence is the array position plus the number of records dropped before it. Compaction
    // changes both by the same amount, so this value still holds after CompactFront below.
    const Sequence sequence = m_FirstSequence + m_Records.Size();
    const bool aboveLast = m_Records.Size() == 0 || instanceID > m_Records.Back().instanceID;
    if (m_Ascending && !aboveLast)
    {
        // An ID not above the last may be a duplicate, which is no reason to give up the ascending
        // mode.
        if (FindIndex(instanceID) != kNotFound)
            return false;
        BuildIndex();
    }
    // The insertion is also the duplicate test, and it comes before the array is touched.
    if (!m_Ascending && !m_Index.Insert(instanceID, sequence).second)
        return false;
    CompactFront();
    IntegrationRecord record;
    record.instanceID = instanceID;
    m_Records.PushBack(record);
    ++m_LiveCount;
    outSequence = sequence;
    return true;
}

bool IntegrationQueue::AppendAscendingRun(const InstanceID* instanceIDs, int32_t count, Sequence* outSequences)
{
    if (!m_Ascending || count <= 0)
        return false;
    // Starting at the lowest value also refuses that value itself, so neither of the index's
    // marker keys can enter through a run.
    InstanceID previous = m_Records.Size() != 0 ? m_Records.Back().instanceID : INT32_MIN;
    for (int32_t i = 0; i < count; ++i)
    {
        // The whole run is checked before anything is appended, so a refused run adds no records.
        if (instanceIDs[i] == 0 || instanceIDs[i] <= previous)
            return false;
        previous = instanceIDs[i];
    }
    CompactFront();
    const Sequence firstSequence = m_FirstSequence + m_Records.Size();
    IntegrationRecord* records = m_Records.AppendSlots(static_cast<uint64_t>(count));
    if (records == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        IntegrationRecord record;
        record.instanceID = instanceIDs[i];
        records[i] = record;
        outSequences[i] = firstSequence + static_cast<uint64_t>(i);
    }
    m_LiveCount += static_cast<uint64_t>(count);
    return true;
}

void IntegrationQueue::CompactFront()
{
    // With 3000 records, a front of 1024 stays, as 2048 is below 3000; a front of 1500 is dropped.
    // The records moved thus never outnumber those dropped.
    if (m_Head < kQueueCompactFrontRecords || m_Head * 2 < m_Records.Size())
        return;
    const uint64_t kept = m_Records.Size() - m_Head;
    // Records are moved as raw bytes, so IntegrationRecord must stay trivially copyable.
    if (kept != 0)
        memmove(static_cast<void*>(m_Records.Data()), m_Records.Data() + m_Head, kept * sizeof(IntegrationRecord));
    m_Records.ResizeDown(kept);
    // Positions fall by m_Head and the base rises by it, so the sequences held in the index and by
    // callers stay valid.
    m_FirstSequence += m_Head;
    m_Head = 0;
}

uint64_t IntegrationQueue::FindIndex(InstanceID instanceID) const
{
    if (m_LiveCount == 0)
        return kNotFound;
    if (!m_Ascending)
    {
        const auto found = m_Index.Find(instanceID);
        // The index holds sequences: with a base of 1500, sequence 1502 is position 2.
        return found != m_Index.End() ? found->value - m_FirstSequence : kNotFound;
    }
    const IntegrationRecord* begin = m_Records.Data() + m_Head;
    const IntegrationRecord* end = m_Records.Data() + m_Records.Size();
    const IntegrationRecord* found = std::lower_bound(
        begin, end, instanceID, [](const IntegrationRecord& record, InstanceID id) { return record.instanceID < id; });
    // Removed records keep their ID and place so that the order holds, and must be refused here.
    if (found == end || found->instanceID != instanceID || found->removed)
        return kNotFound;
    return static_cast<uint64_t>(found - m_Records.Data());
}

void IntegrationQueue::BuildIndex()
{
    m_Ascending = false;
    // One more than the live count leaves room for the ID whose arrival caused the build.
    m_Index.ResizeDelta(m_LiveCount + 1, 0);
    for (uint64_t i = m_Head; i < m_Records.Size(); ++i)
        if (!m_Records[i].removed)
            m_Index.Insert(m_Records[i].instanceID, m_FirstSequence + i);
}

// The pointer leads into the array, so an append or a removal may invalidate it.
IntegrationRecord* IntegrationQueue::Find(InstanceID instanceID)
{
    const uint64_t index = FindIndex(instanceID);
    return index != kNotFound ? &m_Records[index] : nullptr;
}

void IntegrationQueue::SkipRemovedFront()
{
    while (m_Head < m_Records.Size() && m_Records[m_Head].removed)
        ++m_Head;
}

IntegrationRecord* IntegrationQueue::Front()
{
    SkipRemovedFront();
    return m_Head < m_Records.Size() ? &m_Records[m_Head] : nullptr;
}

void IntegrationQueue::PopFront()
{
    SkipRemovedFront();
    if (m_Head == m_Records.Size())
        return;
    // An ID left in the index would make a later append of it look like a duplicate.
    if (!m_Ascending)
        m_Index.Erase(m_Records[m_Head].instanceID);
    m_Records[m_Head].removed = true;
    ++m_Head;
    if (--m_LiveCount == 0)
        Clear();
}

void IntegrationQueue::Remove(InstanceID instanceID)
{
    const uint64_t index = FindIndex(instanceID);
    if (index == kNotFound)
        return;
    if (!m_Ascending)
        m_Index.Erase(instanceID);
    // The record is only marked, so the others keep their positions; SkipRemovedFront passes over
    // it later.
    m_Records[index].removed = true;
    if (--m_LiveCount == 0)
        Clear();
}

void IntegrationQueue::ResetIndex()
{
    // A fresh small index: the one a read grew would otherwise stay allocated while the queue is empty.
    m_Index.~Index();
    new (&m_Index) Index();
    // The new index knows no marker keys yet and needs them before its first insertion.
    m_Index.SetEmptyKey(kQueueIndexEmptyKey);
    m_Index.SetDeletedKey(kQueueIndexDeletedKey);
}

void IntegrationQueue::Clear()
{
    // Moves the base past every record handed out, so sequences go on rising and are not reused
    // after a clear.
    m_FirstSequence += m_Records.Size();
    m_Records.ResizeDown(0);
    // A small array is kept for the next read; only one grown beyond 1024 records is given back.
    if (m_Records.Capacity() > kQueueCompactFrontRecords)
        m_Records.FreeStorage();
    m_Head = 0;
    m_LiveCount = 0;
    if (!m_Ascending)
        ResetIndex();
    // An empty array is in order again, so the next read starts without the index.
    m_Ascending = true;
}
