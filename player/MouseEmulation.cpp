// MouseEmulation: the frame's touches as a mouse.
#include "player/MouseEmulation.h"

#include "player/InputManager.h"
#include "player/ScreenManager.h"
#include "player/TouchInput.h"

#include <algorithm>
#include <limits>

namespace
{
// Turns each frame's touch snapshot into mouse state: key states for up to three buttons, a
// pointer at the mean of the touches, and a list of move, drag and button events.
// EmulateMouseFromTouches does the work once a frame and hands every event to MouseSend, which
// records it and passes it to the sink. Presses, lifts and pointer movement are found by comparing
// the current touches with the values kept here, so each value is overwritten only after its
// comparison is done.
struct MouseEmulationState
{
    uint32_t previousDownCount = 0;
    Vector2f previousMean;
    bool previousButton[2] = {false, false};
};

MouseEmulationState s_MouseState;
MouseEventSink s_MouseEventSink = nullptr;
std::vector<MouseEvent> s_FrameMouseEvents;

void MouseSend(const MouseEvent& event)
{
    // Recorded before the sink runs, so a sink that reads GetFrameMouseEvents finds this event
    // already last in the list.
    s_FrameMouseEvents.push_back(event);
    if (s_MouseEventSink != nullptr)
        s_MouseEventSink(event);
}

float MouseScreenHeight()
{
    const ScreenManager* screen = ScreenManager::Instance();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

// The click count is the largest tap count among the touches that are down, at least 1.
MouseEvent MouseEventFromInput(const InputManager& input, uint32_t downCount)
{
    MouseEvent event;
    const Vector2f& position = input.GetMousePosition();
    // The input manager's y grows upwards and the event's downwards: with a screen height of 1000,
    // a mouse y of 100 becomes 900.
    event.position = Vector2f(position.x, MouseScreenHeight() - position.y);
    event.delta = input.GetMouseDelta();
    event.button = 0;
    event.pressure = 1.0f;
    int32_t clicks = 1;
    const uint32_t count = std::min(downCount, GetFrameTouchCount());
    for (uint32_t i = 0; i < count; ++i)
    {
        TouchRecord touch;
        if (GetFrameTouch(i, touch))
            clicks = std::max(clicks, touch.tapCount);
    }
    event.clickCount = clicks;
    return event;
}
}

void SetMouseEventSink(MouseEventSink sink)
{
    s_MouseEventSink = sink;
}

const std::vector<MouseEvent>& GetFrameMouseEvents()
{
    return s_FrameMouseEvents;
}

void ResetMouseEmulation()
{
    // The sink is not part of this state, so it stays installed across a reset.
    s_MouseState = MouseEmulationState{};
    s_FrameMouseEvents.clear();
}

void EmulateMouseFromTouches()
{
    // Cleared before the check for an input manager, so a frame without one leaves an empty list
    // and not the previous frame's events.
    s_FrameMouseEvents.clear();
    InputManager* input = InputManager::Instance();
    if (input == nullptr)
        return;
    MouseEmulationState& state = s_MouseState;

    const uint32_t down = CountTouchesDown();
    if (input->GetSimulateMouseWithTouches())
    {
        // A key is released only if a touch held it last frame. Going from three touches to one
        // keeps button 0 pressed and releases 1 and 2; keys that no touch had pressed are not
        // written.
        for (uint32_t i = 0; i < 3; ++i)
        {
            if (i < down)
                input->SetKeyState(kMouseButton0KeyCode + static_cast<int32_t>(i), true);
            else if (i < state.previousDownCount)
                input->SetKeyState(kMouseButton0KeyCode + static_cast<int32_t>(i), false);
        }
    }
    state.previousDownCount = down;

    const uint32_t count = GetFrameTouchCount();
    Vector2f sum;
    for (uint32_t i = 0; i < count; ++i)
    {
        TouchRecord touch;
        if (GetFrameTouch(i, touch))
            sum = sum + touch.position;
    }
    // Touches at (100, 200) and (300, 400) put the pointer at (200, 300). Without touches nothing
    // is written here, and the events below use whatever position and delta the input manager
    // holds.
    if (count > 0)
    {
        const Vector2f mean(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count));
        input->SetMousePosition(mean);
        input->SetMouseDelta(mean - state.previousMean);
        input->SetMouseScrollDelta(Vector2f());
        state.previousMean = mean;
    }

    const bool button[2] = {down > 0, down > 1};
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& scroll = input->GetMouseScrollDelta();
    // Squared lengths are compared, so the limit corresponds to a movement of about 0.001; this
    // keeps a resting finger from sending a move every frame.
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 0.000001f)
    {
        MouseEvent event = MouseEventFromInput(*input, down);
        event.type = kMouseEventMove;
        // A drag needs the button down in both frames, so in the frame of the press the movement
        // still goes out as a move. If both buttons are held, button 1 names the drag.
        if (button[0] && state.previousButton[0])
            event.type = kMouseEventDrag;
        if (button[1] && state.previousButton[1])
        {
            event.type = kMouseEventDrag;
            event.button = 1;
        }
        MouseSend(event);
    }

    // Button changes follow the movement, so the receiver has the pointer's new place before the
    // press. Lifting two touches at once sends four events: the lift of button 0, its far-away
    // event, then the same pair for button 1.
    for (int32_t b = 0; b < 2; ++b)
    {
        if (button[b] == state.previousButton[b])
            continue;
        MouseEvent event = MouseEventFromInput(*input, down);
        event.button = b;
        event.type = button[b] ? kMouseEventDown : kMouseEventUp;
        MouseSend(event);
        if (!button[b])
        {
            // Far away, so that no control stays under the lifted pointer.
            MouseEvent away;
            away.type = kMouseEventUp;
            away.position = Vector2f(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            MouseSend(away);
        }
        state.previousButton[b] = button[b];
    }
}
