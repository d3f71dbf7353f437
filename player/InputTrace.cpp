// InputTrace: one frame's input as text.
#include "player/InputTrace.h"

#include "player/InputManager.h"
#include "player/MouseEmulation.h"
#include "player/TimeManager.h"
#include "player/TouchInput.h"

#include <cstdarg>
#include <cstdio>

namespace
{
const char* TracePhaseName(int32_t phase)
{
    switch (phase)
    {
    case kTouchBegan: return "began";
    case kTouchMoved: return "moved";
    case kTouchStationary: return "stationary";
    case kTouchEnded: return "ended";
    case kTouchCanceled: return "cancelled";
    default: return "unknown";
    }
}

const char* TraceEventName(int32_t type)
{
    switch (type)
    {
    case kMouseEventDown: return "down";
    case kMouseEventUp: return "up";
    case kMouseEventMove: return "move";
    case kMouseEventDrag: return "drag";
    default: return "unknown";
    }
}

void TraceAppend(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceAppend(std::string& out, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    out += line;
}
}

std::string FormatFrameInputTrace(uint32_t frame)
{
    std::string out;
    const uint32_t count = GetFrameTouchCount();
    TraceAppend(out, "input frame %u: touches %u down %u", frame, count, CountTouchesDown());
    for (uint32_t i = 0; i < count; ++i)
    {
        TouchRecord touch;
        if (GetFrameTouch(i, touch))
            TraceAppend(out, " | finger %d %s (%g,%g) taps %d", touch.fingerId, TracePhaseName(touch.phase),
                        touch.position.x, touch.position.y, touch.tapCount);
    }
    out += "\n";
    if (const InputManager* input = InputManager::Instance())
    {
        const KeyStateBits& held = input->GetKeyPressed();
        TraceAppend(out, "input frame %u: mouse (%g,%g) delta (%g,%g) keys 323 %s 324 %s 325 %s\n", frame,
                    input->GetMousePosition().x, input->GetMousePosition().y, input->GetMouseDelta().x,
                    input->GetMouseDelta().y, held.Test(kMouseButton0KeyCode) ? "down" : "up",
                    held.Test(kMouseButton0KeyCode + 1) ? "down" : "up",
                    held.Test(kMouseButton0KeyCode + 2) ? "down" : "up");
    }
    for (const MouseEvent& event : GetFrameMouseEvents())
        TraceAppend(out, "input frame %u: event %s button %d at (%g,%g) delta (%g,%g) clicks %d\n", frame,
                    TraceEventName(event.type), event.button, event.position.x, event.position.y, event.delta.x,
                    event.delta.y, event.clickCount);
    return out;
}

std::string FormatFrameTimeTrace(uint32_t frame)
{
    const TimeManager* time = TimeManager::Instance();
    if (time == nullptr)
        return std::string();
    std::string out;
    TraceAppend(out, "input frame %u: time %.6f\n", frame, time->GetFrameClock().curTime);
    return out;
}
