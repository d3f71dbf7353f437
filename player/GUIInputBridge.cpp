// GUIInputBridge: the platform's input as GUI input records.
#include "player/GUIInputBridge.h"

#include "player/MouseEmulation.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/InputEventQueue.h"

// Copies one emulated mouse event field by field into a fresh GUI event record and adds it to the
// input event queue; while there is no queue the event is dropped.
void QueueMouseEventForGUI(const MouseEvent& event)
{
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr)
        return;
    GUIEventRecord record;
    record.type = event.type;
    record.mousePosition = event.position;
    record.delta = event.delta;
    record.button = event.button;
    record.pressure = event.pressure;
    record.clickCount = event.clickCount;
    queue->Add(record);
}
