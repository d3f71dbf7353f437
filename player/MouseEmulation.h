// MouseEmulation: the frame's touches as a mouse, so scripts and the immediate-mode GUI written for a mouse work
// on a touch screen. Runs once per frame on the main thread, right after the touch snapshot is published and
// before the player loop.
#pragma once

#include "core/Vector2.h"

#include <cstdint>
#include <vector>

enum MouseEventType : int32_t
{
    kMouseEventDown = 0,
    kMouseEventUp = 1,
    kMouseEventMove = 2,
    kMouseEventDrag = 3,
};

// A mouse event for the GUI's input event queue; the defaults are the empty event's.
struct MouseEvent
{
    int32_t type = kMouseEventUp;
    Vector2f position;     // y measured from the top of the screen
    Vector2f delta;
    int32_t button = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
};

// Mouse buttons 0, 1 and 2 are these key codes.
constexpr int32_t kMouseButton0KeyCode = 323;

// Where the events go; null keeps them only in the frame's list below.
using MouseEventSink = void (*)(const MouseEvent& event);
void SetMouseEventSink(MouseEventSink sink);

// The key states of the mouse buttons, the mouse position and delta in the input manager, and the move, drag
// and button events; reads the touch snapshot, the input manager and the screen height.
void EmulateMouseFromTouches();
// The events the last EmulateMouseFromTouches sent, in order.
const std::vector<MouseEvent>& GetFrameMouseEvents();
// Back to no touches seen (a new input bridge).
void ResetMouseEmulation();
