// InputEventQueue: the frame's input events for the immediate-mode GUI, filled by the platform's mouse emulation,
// read by the GUI dispatcher and by scripts, and emptied at the end of every frame. Main thread only.
#pragma once

#include "text_gui/gui/GUIEventRecord.h"

#include <cstdint>
#include <deque>

class InputEventQueue
{
public:
    // Appends a copy; an empty record (type 11) is dropped.
    void Add(const GUIEventRecord& record);
    // False when empty, leaving outRecord as it was; else the front record moves into outRecord.
    bool PopFront(GUIEventRecord& outRecord);
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(m_Events.size()); }
    // The record at index from the front; index must be below Count().
    GUIEventRecord& Get(int32_t index) { return m_Events[static_cast<size_t>(index)]; }
    // Removes the record at index (below Count()), keeping the order of the rest.
    void RemoveAt(int32_t index);

private:
    std::deque<GUIEventRecord> m_Events;
};

// The process-wide queue: made by the start-up registry, gone after its clean-up (null then).
InputEventQueue* GetInputEventQueue();
// The registry's pair, order 0; creating an existing queue keeps it.
void CreateInputEventQueue();
void DestroyInputEventQueue();

// A key-down record with the character (9 tab, 25 back-tab, 32 space) and modifiers, queued.
void AddKeyEventToInputQueue(uint16_t character, int32_t modifiers);
// The player's end-of-frame step.
void ClearInputEventQueue();
