// PelkLog: the SDK's log lines and their echo.
#include "publisher_sdk/PelkLog.h"

#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/Clock.h"
#include "kits/ios/Dispatch.h"
#include "kits/ios/OperationQueue.h"
#include "kits/ios/PlatformLog.h"
#include "kits/ios/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace pelk
{
namespace
{
// Atomic because setLogEcho may swap the pointer on one thread while another is writing a line.
std::atomic<LogEcho> s_LogEcho{nullptr};

std::string FormatV(const char* format, va_list args)
{
    // The arguments are walked twice, and a va_list is spent after one pass, so the measuring pass
    // gets a copy.
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string text;
    if (length > 0)
    {
        text.resize(static_cast<size_t>(length));
        // The length leaves out the closing zero, so one more byte is allowed: "n=%d" with 42
        // measures 4 and writes 5, the last onto the string's own terminator. A failed or empty
        // format gives an empty text.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

const char* LastPathComponent(const char* path)
{
    if (path == nullptr)
        return kNullText;
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
}

namespace
{
struct HeldLine
{
    std::string queueLabel;  // empty: a thread of no serial queue
    std::string text;
};

// Live for the whole process: a queue's task may write while statics are destroyed.
std::mutex& HeldMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

std::vector<HeldLine>& HeldLines()
{
    static std::vector<HeldLine>* lines = new std::vector<HeldLine>();
    return *lines;
}

std::once_flag s_HoldingSetUp;

void Emit(const std::string& text)
{
    // The line is a text, never a format: a message may hold '%'.
    ioskit::PlatformLog("%s", text.c_str());
    // Loaded once, so the pointer tested is the one called even if the echo is cleared in between.
    if (const LogEcho echo = s_LogEcho.load())
        echo(text.c_str());
}

void Hold(const char* queueLabel, std::string text)
{
    // The first held line registers both writers, once per process and before the lock is taken.
    std::call_once(s_HoldingSetUp, [] {
        ioskit::RunLoop::Main().AddClockSettleObserver([] { writeHeldLines(); });
        // Lines made after the last settle still reach the log.
        std::atexit([] { writeHeldLines(); });
    });
    std::lock_guard<std::mutex> lock(HeldMutex());
    HeldLines().push_back(HeldLine{queueLabel != nullptr ? queueLabel : "", std::move(text)});
}

void WriteLine(const char* lineFormat, int level, const char* file, int line, const char* format, va_list args)
{
    // Formatted at once, while the caller's arguments are still alive; a held line is therefore
    // finished text.
    const std::string message = FormatV(format, args);
    std::string text = Format(lineFormat, level == kLogDebug ? kLogLevelDebug : kLogLevelWarn,
                              LastPathComponent(file), line, message.c_str());
    if (ioskit::IsVirtualTime() && !ioskit::RunLoop::IsMainThread())
    {
        const char* label = ioskit::DispatchQueue::CurrentLabel();
        // The dispatch queue's label comes first, then the operation queue's name; Hold turns null
        // into the empty label.
        Hold(label != nullptr ? label : ioskit::OperationQueue::CurrentName(), std::move(text));
        return;
    }
    Emit(text);
}
}

void log(int level, const char* file, int line, const char* format, ...)
{
    // Tested before any formatting, so a debug line costs little while the flag is off.
    if (format == nullptr || (level == kLogDebug && !isDebug()))
        return;
    va_list args;
    va_start(args, format);
    WriteLine(kLogLineFormat, level, file, line, format, args);
    va_end(args);
}

void wrapperLog(int level, const char* file, int line, const char* format, ...)
{
    if (format == nullptr || (level == kLogDebug && !isDebug()))
        return;
    va_list args;
    va_start(args, format);
    WriteLine(kWrapperLogLineFormat, level, file, line, format, args);
    va_end(args);
}

void writeHeldLines()
{
    std::vector<HeldLine> lines;
    {
        std::lock_guard<std::mutex> lock(HeldMutex());
        // The list is emptied under the lock and written after it is released, so an echo or
        // another thread can hold new lines meanwhile; those wait for the next call.
        lines.swap(HeldLines());
    }
    // Stability keeps each queue's own order: b1, a1, b2 are written as a1, b1, b2.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const HeldLine& a, const HeldLine& b) { return a.queueLabel < b.queueLabel; });
    for (const HeldLine& line : lines)
        Emit(line.text);
}

void setLogEcho(LogEcho echo)
{
    // Goes straight to the system log, so neither the old echo nor the new one receives this
    // notice.
    ioskit::PlatformLog("%s", echo != nullptr ? kSettingLogEchoLog : kClearingLogEchoLog);
    s_LogEcho.store(echo);
}
}
