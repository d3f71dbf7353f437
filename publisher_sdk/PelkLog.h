// PelkLog: the SDK's logger: "PELK <level> <file:(line)> message" lines (the engine wrapper's with a head of its
// own) into the system log and to its echo.
// Level 0 is debug, written only while the core API's debug flag is on; any other level is a warning (the SDK uses
// 1), always written.
//
// On virtual time a line made off the main thread is held, and the main loop writes the held lines each time its
// clock settles (every queue's work of that reading done): grouped by the serial queue (or named operation queue)
// that made them, in the order of the queues' labels (a thread of no queue has the empty label), each queue's lines
// in their own order.
// So the work queue, the event queue and the main thread never interleave their lines by thread timing, and a run
// repeats to the byte. On real time every line is written as it is made.
#pragma once

#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkTexts.h"

namespace pelk
{
inline constexpr int kLogDebug = 0;
inline constexpr int kLogWarning = 1;

// Receives each written line's text; the shell's launch installs one (PublisherHooks::setLogEcho).
using LogEcho = void (*)(const char* line);

void log(int level, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The engine wrapper's lines: "PELK TAVIX WRAPPER <level> <file:(line)> message", under the same debug rule and echo.
void wrapperLog(int level, const char* file, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Writes "Setting logEcho block" or, for null, "Clearing logEcho block" to the system log, and keeps the echo.
void setLogEcho(LogEcho echo);
// Writes the held lines now, in their order (the settled clock does it; also the process's end, and tests).
void writeHeldLines();

// The text that stands for none in a line, as the platform prints it.
inline const char* OrNull(const char* text)
{
    return text != nullptr ? text : kNullText;
}
}

#define PELK_LOG(level, ...) ::pelk::log((level), __FILE__, __LINE__, __VA_ARGS__)
#define PELK_DEBUG(...) PELK_LOG(::pelk::kLogDebug, __VA_ARGS__)
#define PELK_WARN(...) PELK_LOG(::pelk::kLogWarning, __VA_ARGS__)
#define PELK_WRAPPER_DEBUG(...) ::pelk::wrapperLog(::pelk::kLogDebug, __FILE__, __LINE__, __VA_ARGS__)
#define PELK_WRAPPER_WARN(...) ::pelk::wrapperLog(::pelk::kLogWarning, __FILE__, __LINE__, __VA_ARGS__)
