// PlatformLog: the device's system log, here standard error, one line per message.
#include "kits/ios/PlatformLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace ioskit
{
namespace
{
std::atomic<PlatformLogSink> s_PlatformLogSink{nullptr};
std::mutex s_PlatformLogMutex;
}

void PlatformLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PlatformLogV(format, args);
    va_end(args);
}

void PlatformLogV(const char* format, va_list args)
{
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    std::string message;
    if (length > 0)
    {
        message.resize(static_cast<size_t>(length));
        std::vsnprintf(message.data(), message.size() + 1, format, args);
    }
    if (const PlatformLogSink sink = s_PlatformLogSink.load())
    {
        sink(message);
        return;
    }
    // The line and its end in one write: the engine's log shares the file, and a write of its own between the two
    // would land inside this line.
    if (message.empty() || message.back() != '\n')
        message.push_back('\n');
    std::lock_guard<std::mutex> lock(s_PlatformLogMutex);
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fflush(stderr);
}

void SetPlatformLogSink(PlatformLogSink sink)
{
    s_PlatformLogSink.store(sink);
}
}
