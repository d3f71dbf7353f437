// InputEventQueue: the frame's GUI input events.
#include "text_gui/gui/InputEventQueue.h"

#include "core/InitCleanupRegistrar.h"
#include "core/MemoryManager.h"

namespace
{
InputEventQueue* s_InputEventQueue = nullptr;

const InitCleanupRegistrar s_InputEventQueueRegistrar(&CreateInputEventQueue, &DestroyInputEventQueue, 0);
}

void InputEventQueue::Add(const GUIEventRecord& record)
{
    if (record.Type() == kGUIEventIgnored)
        return;
    m_Events.push_back(Entry{record, m_NextSerial++});
}

bool InputEventQueue::PopFront(GUIEventRecord& outRecord)
{
    if (m_Events.empty())
        return false;
    outRecord = m_Events.front().record;
    m_Events.pop_front();
    return true;
}

void InputEventQueue::Clear()
{
    m_Events.clear();
}

void InputEventQueue::RemoveAt(int32_t index)
{
    // The deque's erase moves whichever side of the index is shorter.
    m_Events.erase(m_Events.begin() + index);
}

int32_t InputEventQueue::IndexOfSerial(uint64_t serial) const
{
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].serial == serial)
            return static_cast<int32_t>(i);
    return -1;
}

InputEventQueue* GetInputEventQueue()
{
    return s_InputEventQueue;
}

void CreateInputEventQueue()
{
    if (s_InputEventQueue == nullptr)
        s_InputEventQueue = TAVIX_NEW(InputEventQueue, kMemInput)();
}

void DestroyInputEventQueue()
{
    if (s_InputEventQueue != nullptr)
        TAVIX_DELETE(s_InputEventQueue, kMemInput);
    s_InputEventQueue = nullptr;
}

void AddKeyEventToInputQueue(uint16_t character, int32_t modifiers)
{
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr)
        return;
    GUIEventRecord record;
    record.type = kGUIEventKeyPress;
    record.character = character;
    record.modifiers = modifiers;
    queue->Add(record);
}

void ClearInputEventQueue()
{
    if (InputEventQueue* queue = GetInputEventQueue())
        queue->Clear();
}
