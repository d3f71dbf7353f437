// GUIInputBridge: the platform's input as records of the immediate-mode GUI's input event queue.
#pragma once

struct MouseEvent;

// The mouse emulation's sink: the event as a GUI record (position y down from the top, as emulated), queued.
void QueueMouseEventForGUI(const MouseEvent& event);
