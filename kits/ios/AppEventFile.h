// AppEventFile: a file of timed application events (into the background, back to the foreground, a memory warning,
// resigning and becoming active), delivered on the main run loop through the running application, as the device's
// own events and the lifecycle signals are.
//
// One event per line, its time and its name separated by spaces or tabs; blank lines and lines starting with '#'
// are skipped:
//     <when> <event>
// <when> is seconds on the host clock since launch ("2" or "2s") or a frame ("f12" or "12f": delivered once frame
// 11 has run, before frame 12); <event> is background, foreground, memory-warning, resign-active or become-active.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ioskit
{
enum class AppEventKind : int32_t
{
    Background = 0,     // resigns active first, as the home button does
    Foreground = 1,     // and becomes active again
    MemoryWarning = 2,
    ResignActive = 3,
    BecomeActive = 4,
};

struct AppEventLine
{
    bool byFrame = false;
    double seconds = 0.0;   // when not by frame
    int64_t frame = 0;      // when by frame, from 1
    AppEventKind kind = AppEventKind::Background;
    int32_t line = 0;
};

// A line holds at most this many bytes.
constexpr size_t kAppEventMaxLineBytes = 4096;

// False with "line N: <what is wrong>" in outError.
bool ParseAppEventFile(const std::string& text, std::vector<AppEventLine>& outLines, std::string& outError);
// False with the reason (unreadable file or the parse error).
bool LoadAppEventFile(const std::string& path, std::vector<AppEventLine>& outLines, std::string& outError);

// The event's step on the running application; nothing without one, or when its state does not allow the step.
void DeliverAppEvent(AppEventKind kind);

// Schedules every line on the main run loop from now: lines by seconds on timers at their times, lines by frame
// at the first turn end once frameCount() has reached the frame before theirs. Lines of one moment keep their file
// order. frameCount is the application's count of frames run.
void ScheduleAppEvents(std::vector<AppEventLine> lines, uint64_t (*frameCount)());
}
