// Log: the one reporting function of the engine and the console printf layer under it.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

using InstanceID = int32_t;

// Classification handed to the script message callback and the log sinks.
enum LogType : int32_t
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
};

// Console print types: the first argument of ConsoleVPrintf and of the console hook.
enum ConsolePrintType : int32_t
{
    kConsoleError = 0,
    kConsoleAssert = 1,
    kConsoleWarning = 2,
    kConsoleLog = 3,
    kConsolePlain = 5,
};

// Mode bits given by every caller of WriteLogEntry.
enum LogModeBits : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,            // added to kLogModeError for serious faults
    kLogModeAssetError = 0x40,
    kLogModeAssetWarning = 0x80,
    kLogModeScriptError = 0x100,
    kLogModeScriptWarning = 0x200,   // also the engine's warnings
    kLogModeScriptLog = 0x400,
    kLogModeScriptSignatureError = 0x800,
    kLogModeSoftWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeNoFileLine = 0x4000,     // file and line carry no meaning
    kLogModeDontLogToFile = 0x8000,
    kLogModeException = 0x20000,     // script exception; overrides every other class
    kLogModeNoStacktrace = 0x40000,
    kLogModeGraphicsError = 0x100000,
};
using LogMode = uint32_t;

// Hooks and callbacks. Strings are built for the call; hooks write their results into them.
using LogPreprocessHook = void (*)(const std::string& message, std::string& outPostprocessedTrace,
                                   std::string& outRawTrace, int32_t errorNumber, std::string& inOutFile,
                                   int32_t& inOutLine, LogMode mode, InstanceID instanceID);
using LogMessageCallback = void (*)(const std::string& message, const std::string& stackTrace, LogType type);
using LogAfterPrintHook = void (*)(const std::string& text, int32_t errorNumber, const char* file, int32_t line,
                                   LogMode mode, InstanceID instanceID, int32_t identifier);
using ConsolePrintHook = int (*)(int32_t printType, const char* format, va_list args);
using LogSink = void (*)(LogType type, const char* format, va_list args);

void WriteLogEntry(const char* message, int32_t errorNumber, const char* file, int32_t line, LogMode mode,
                   InstanceID instanceID, int32_t identifier);

// Traces are given together (possibly empty) or both null.
void PrintLogEntry(const char* message, const char* postprocessedTrace, const char* rawTrace, int32_t errorNumber,
                   const char* file, int32_t line, LogMode mode, InstanceID instanceID, int32_t identifier);

LogType LogTypeForMode(LogMode mode);

void SetLogPreprocessCallback(LogPreprocessHook hook);
void SetLogMessageCallback(LogMessageCallback callback, bool threadedDelivery);
void SetLogAfterPrintHook(LogAfterPrintHook hook);
ConsolePrintHook GetConsolePrintHook();
// A console print hook that returns 0 has handled the line; any other value lets it reach the log stream too.
void SetConsolePrintHook(ConsolePrintHook hook);

int ConsoleVPrintf(int32_t printType, const char* format, va_list args);
int ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ConsolePrintLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text line by line; maxLineLength -1 means 1023.
void ConsolePrintLines(const char* text, int32_t maxLineLength);

void RegisterLogSink(LogSink sink);
void NotifyLogSinks(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ReleaseLogSinks();

// The engine's usual reports: the caller's own file and line, no error number.
#define ErrorString(message) WriteLogEntry((message), 0, __FILE__, __LINE__, kLogModeError, 0, 0)
#define ErrorStringObject(message, instanceID) \
    WriteLogEntry((message), 0, __FILE__, __LINE__, kLogModeError, (instanceID), 0)
#define WarningString(message) WriteLogEntry((message), 0, __FILE__, __LINE__, kLogModeScriptWarning, 0, 0)
#define WarningStringObject(message, instanceID) \
    WriteLogEntry((message), 0, __FILE__, __LINE__, kLogModeScriptWarning, (instanceID), 0)
#define LogString(message) WriteLogEntry((message), 0, __FILE__, __LINE__, kLogModeLog, 0, 0)
// Core failures (threads, semaphores, files, job groups) report an empty file and a fixed line.
#define CoreErrorString(message, line) WriteLogEntry((message), 0, "", (line), kLogModeError, 0, 0)
