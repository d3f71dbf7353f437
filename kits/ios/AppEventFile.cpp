// AppEventFile: the event file's parser and the delivery of its events on the main run loop.
#include "kits/ios/AppEventFile.h"

#include "kits/ios/Application.h"
#include "kits/ios/FileSystem.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/TouchScript.h"

#include <algorithm>
#include <memory>

namespace ioskit
{
namespace
{
// A file larger than this is not read.
constexpr size_t kAppEventMaxFileBytes = 16u * 1024 * 1024;

struct EventName
{
    const char* name;
    AppEventKind kind;
};

// ParseAppEventFile compares these names exactly, case included. Its message for an unknown event
// spells the names out by hand, so a new entry has to be added there too, and in the switch of
// DeliverAppEvent.
constexpr EventName kEventNames[] = {
    {"background", AppEventKind::Background},       {"foreground", AppEventKind::Foreground},
    {"memory-warning", AppEventKind::MemoryWarning}, {"resign-active", AppEventKind::ResignActive},
    {"become-active", AppEventKind::BecomeActive},
};

std::string AppEventLineError(int32_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

// A run of spaces and tabs counts as one separator, and blanks at either end give no field, so "
// 2s   background " gives "2s" and "background". A blank line gives an empty vector.
std::vector<std::string> SplitBlanks(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = line.find_first_not_of(" \t");
    while (start != std::string::npos)
    {
        const size_t end = line.find_first_of(" \t", start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    }
    return fields;
}

// The frame lines still to come, in frame order, checked at each turn end.
struct FramedEvents
{
    std::vector<AppEventLine> lines;
    // Index of the first line not yet delivered. It only grows, so a line goes out once.
    size_t next = 0;
    uint64_t (*frameCount)() = nullptr;
};
}

bool ParseAppEventFile(const std::string& text, std::vector<AppEventLine>& outLines, std::string& outError)
{
    // Collected apart and moved out after the last line has passed, so a failed parse leaves
    // outLines as it was.
    std::vector<AppEventLine> lines;
    int32_t number = 0;
    for (const std::string& line : SplitTimedFileLines(text))
    {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        if (line.size() > kAppEventMaxLineBytes)
        {
            outError = AppEventLineError(number, "longer than 4096 bytes");
            return false;
        }
        const std::vector<std::string> fields = SplitBlanks(line);
        // SplitBlanks yields no empty field, so front() is valid once there is a field. A '#'
        // starts a comment only at the head of a line: "2 background # x" has four fields and is
        // refused.
        if (fields.empty() || fields[0].front() == '#')
            continue;
        if (fields.size() != 2)
        {
            outError = AppEventLineError(number, "expected <when> <event>, found " + std::to_string(fields.size()) +
                                                     " fields");
            return false;
        }
        AppEventLine event;
        event.line = number;
        if (!ParseTimedLineWhen(fields[0], event.byFrame, event.seconds, event.frame))
        {
            outError = AppEventLineError(number, "bad time \"" + fields[0] + "\" (seconds, or f<frame> from 1)");
            return false;
        }
        const auto named = std::find_if(std::begin(kEventNames), std::end(kEventNames),
                                        [&](const EventName& entry) { return fields[1] == entry.name; });
        if (named == std::end(kEventNames))
        {
            outError = AppEventLineError(number, "unknown event \"" + fields[1] +
                                                     "\" (background, foreground, memory-warning, resign-active, "
                                                     "become-active)");
            return false;
        }
        event.kind = named->kind;
        lines.push_back(event);
    }
    outLines = std::move(lines);
    return true;
}

bool LoadAppEventFile(const std::string& path, std::vector<AppEventLine>& outLines, std::string& outError)
{
    std::string text;
    if (!ReadWholeFile(path, text, kAppEventMaxFileBytes))
    {
        outError = "cannot be read";
        return false;
    }
    return ParseAppEventFile(text, outLines, outError);
}

void DeliverAppEvent(AppEventKind kind)
{
    // Looked up at delivery rather than when the event was scheduled, because the application may
    // not exist at that moment. The event is then dropped.
    Application* application = Application::Shared();
    if (application == nullptr)
        return;
    switch (kind)
    {
    case AppEventKind::Background:
        SendApplicationToBackground();
        break;
    case AppEventKind::Foreground:
        ReturnApplicationToForeground();
        break;
    case AppEventKind::MemoryWarning:
        application->ReceiveMemoryWarning();
        break;
    case AppEventKind::ResignActive:
        application->ResignActive();
        break;
    case AppEventKind::BecomeActive:
        application->BecomeActive();
        break;
    }
}

void ScheduleAppEvents(std::vector<AppEventLine> lines, uint64_t (*frameCount)())
{
    RunLoop& loop = RunLoop::Main();
    auto framed = std::make_shared<FramedEvents>();
    framed->frameCount = frameCount;
    std::vector<AppEventLine> timed;
    for (const AppEventLine& line : lines)
        (line.byFrame ? framed->lines : timed).push_back(line);
    // The sort has to be stable: lines with equal times must reach the timer loop below in file
    // order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const AppEventLine& a, const AppEventLine& b) { return a.seconds < b.seconds; });
    // The observer below looks only at the next line, so the frames must ascend. A line for frame
    // 20 placed before one for frame 5 would hold the latter back until frame 19 had run.
    std::stable_sort(framed->lines.begin(), framed->lines.end(),
                     [](const AppEventLine& a, const AppEventLine& b) { return a.frame < b.frame; });
    // Timers of one moment fire in the order they were made, so a moment's events keep their file order.
    for (const AppEventLine& line : timed)
    {
        const AppEventKind kind = line.kind;
        loop.PerformAfterDelay(line.seconds, [kind] { DeliverAppEvent(kind); });
    }
    // Without frame lines or a frame counter there is nothing to check at a turn end, and only the
    // timers are set.
    if (framed->lines.empty() || frameCount == nullptr)
        return;
    // The closure shares ownership of framed, which keeps the lines and the position in them alive
    // after this function returns.
    loop.AddTurnEndObserver([framed] {
        const uint64_t done = framed->frameCount();
        // With 11 frames done, done + 1 is 12, so f12 goes out and f13 waits; f1 goes out at the
        // first turn end, before any frame has run. The loop catches up when one turn ran several
        // frames. next moves on before the event is delivered, so a delivery that comes back here
        // cannot repeat the line.
        while (framed->next < framed->lines.size() &&
               static_cast<uint64_t>(framed->lines[framed->next].frame) <= done + 1)
            DeliverAppEvent(framed->lines[framed->next++].kind);
    });
}
}
