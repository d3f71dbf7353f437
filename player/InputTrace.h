// InputTrace: one frame's input as text, for a player run that shows what it was fed (touches, the emulated
// mouse and its events).
#pragma once

#include <cstdint>
#include <string>

// The lines of the current input frame, each ending in a line feed and starting "input frame <frame>:": the
// touch snapshot, the touches down, the mouse keys 323-325, position and delta, then one line per mouse event.
std::string FormatFrameInputTrace(uint32_t frame);
// "input frame <frame>: time <seconds>" with the time manager's frame time (nothing without a time manager).
std::string FormatFrameTimeTrace(uint32_t frame);
