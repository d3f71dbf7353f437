// IntegrationQueue: the objects read on the loading thread and not yet integrated, in order of reading, held in
// one array with a hashed index by instance ID.
#include "persistence/IntegrationQueue.h"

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

IntegrationQueue::IntegrationQueue() : m_Records(kMemSerialization)
{
    m_Index.SetEmptyKey(kQueueIndexEmptyKey);
    m_Index.SetDeletedKey(kQueueIndexDeletedKey);
}

void IntegrationQueue::Reserve(size_t count)
{
    m_Records.Reserve(m_Records.Size() + count);
    m_Index.ResizeDelta(count, 0);
}

IntegrationQueue::Sequence IntegrationQueue::Append(InstanceID instanceID)
{
    Sequence sequence = 0;
    AppendIfAbsent(instanceID, sequence);
    return sequence;
}

bool IntegrationQueue::AppendIfAbsent(InstanceID instanceID, Sequence& outSequence)
{
    const Sequence sequence = m_FirstSequence + m_Records.Size();
    if (!m_Index.Insert(instanceID, sequence).second)
        return false;
    if (m_Head >= kQueueCompactFrontRecords && m_Head * 2 >= m_Records.Size())
    {
        const uint64_t kept = m_Records.Size() - m_Head;
        if (kept != 0)
            memmove(static_cast<void*>(m_Records.Data()), m_Records.Data() + m_Head, kept * sizeof(IntegrationRecord));
        m_Records.ResizeDown(kept);
        m_FirstSequence += m_Head;
        m_Head = 0;
    }
    IntegrationRecord record;
    record.instanceID = instanceID;
    m_Records.PushBack(record);
    outSequence = sequence;
    return true;
}

IntegrationRecord* IntegrationQueue::Find(InstanceID instanceID)
{
    const auto found = m_Index.Find(instanceID);
    return found != m_Index.End() ? &At(found->value) : nullptr;
}

void IntegrationQueue::SkipRemovedFront()
{
    while (m_Head < m_Records.Size() && m_Records[m_Head].instanceID == 0)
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
    m_Index.Erase(m_Records[m_Head].instanceID);
    ++m_Head;
    if (m_Head == m_Records.Size())
        Clear();
}

void IntegrationQueue::Remove(InstanceID instanceID)
{
    const auto found = m_Index.Find(instanceID);
    if (found == m_Index.End())
        return;
    At(found->value).instanceID = 0;
    m_Index.Erase(found);
    if (m_Index.LiveCount() == 0)
        Clear();
}

void IntegrationQueue::Clear()
{
    m_FirstSequence += m_Records.Size();
    m_Records.ResizeDown(0);
    if (m_Records.Capacity() > kQueueCompactFrontRecords)
        m_Records.FreeStorage();
    m_Head = 0;
    // A fresh small index: the one a bulk read grew would otherwise stay allocated while the queue is empty.
    if (m_Index.ElementCount() != 0)
    {
        m_Index.~OpenHashTable();
        new (&m_Index) OpenHashTable<InstanceID, Sequence, SequenceHash>();
        m_Index.SetEmptyKey(kQueueIndexEmptyKey);
        m_Index.SetDeletedKey(kQueueIndexDeletedKey);
    }
}
