// PlatformLog: the device's system log, here standard error, one line per message.
#pragma once

#include <cstdarg>
#include <string>

namespace ioskit
{
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PlatformLogV(const char* format, va_list args);

// Receives each message (without the added line feed) instead of standard error; null restores it.
using PlatformLogSink = void (*)(const std::string& message);
void SetPlatformLogSink(PlatformLogSink sink);
}
