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
    GUIEventRecord& Get(int32_t index) { return m_Events[static_cast<size_t>(index)].record; }
    // Every added record gets the next serial, so a reader can find it again after others were removed.
    uint64_t SerialAt(int32_t index) const { return m_Events[static_cast<size_t>(index)].serial; }
    // The index of the record with the serial; -1 when it has left the queue.
    int32_t IndexOfSerial(uint64_t serial) const;
    // Removes the record at index (below Count()), keeping the order of the rest.
    void RemoveAt(int32_t index);

private:
    struct Entry
    {
        GUIEventRecord record;
        uint64_t serial = 0;
    };
    std::deque<Entry> m_Events;
    uint64_t m_NextSerial = 1;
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
