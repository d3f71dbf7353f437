// PostLoadQueue: objects waiting for their after-load step, run queue by queue in a fixed class order.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "object/ObjectDefs.h"

class Object;

struct PostLoadQueueEntry
{
    Object* object = nullptr;
    InstanceID instanceID = 0;
    int32_t classID = 0;
};

// The script execution order of a queued script component; plugged in by the scripting layer (0 without it).
using ScriptExecutionOrderQuery = int32_t (*)(Object* scriptComponent);
void SetScriptExecutionOrderQuery(ScriptExecutionOrderQuery query);

class PostLoadQueue
{
public:
    static constexpr int32_t kQueueCount = 8;

    explicit PostLoadQueue(MemoryLabel label);
    PostLoadQueue(const PostLoadQueue&) = delete;
    PostLoadQueue& operator=(const PostLoadQueue&) = delete;

    // Pre-sizes queues 1 to 7; queue 0 grows on demand.
    void Reserve(uint64_t count);
    void Add(Object* object);
    // The same for an object whose ID and class the caller holds already: the object itself is not touched.
    // Inline: a bulk read hands over hundreds of thousands of objects in a row.
    void Add(Object* object, InstanceID instanceID, int32_t classID)
    {
        if (classID != m_LastClassID)
        {
            m_LastQueueIndex = GetQueueIndexOfClass(classID);
            m_LastClassID = classID;
        }
        m_Queues[m_LastQueueIndex].PushBack({object, instanceID, classID});
    }
    // Under the object-table lock: every queued object takes its class ID and enters the instance-ID map.
    void RegisterObjects();
    void CompleteAllSortedByID(int32_t mode);
    void CompleteQueueSortedByID(int32_t index, int32_t mode);
    // Queue order as added; only the script queue is sorted, by execution order then descending ID.
    // With registeredEntries, every queued object is registered under its own ID at the call: until an object is
    // unregistered, each entry's address is used as it stands, without a lookup.
    void CompleteAllScriptsByExecutionOrder(int32_t mode, bool registeredEntries = false);
    void ClearQueue(int32_t index);
    void Clear();

    const LabeledArray<PostLoadQueueEntry>& GetQueue(int32_t index) const { return m_Queues[index]; }
    static int32_t GetQueueIndexOfClass(int32_t classID);

private:
    LabeledArray<PostLoadQueueEntry> m_Queues[kQueueCount];
    // The queue of the class added last: a bulk read adds long runs of one class.
    int32_t m_LastClassID = -1;
    int32_t m_LastQueueIndex = 1;
};
