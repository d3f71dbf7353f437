// Log: the one reporting function of the engine and the console printf layer under it.
#include "core/Log.h"

#include "core/ThreadID.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace
{
// 1 while the thread is inside PrintLogEntry: a report made from a hook, sink or printer is dropped.
thread_local int t_InsidePrintLogEntry = 0;

// Scripts install and remove the callback on the main thread while any thread may be logging.
std::atomic<LogMessageCallback> s_MessageCallback{nullptr};
// While false, the message callback gets only entries logged on the main thread; entries from
// other threads still reach the sinks and the console.
std::atomic<bool> s_ThreadedDelivery{false};
LogPreprocessHook s_PreprocessHook = nullptr;
LogAfterPrintHook s_AfterPrintHook = nullptr;
ConsolePrintHook s_ConsoleHook = nullptr;
FILE* s_LogStream = nullptr;

// Circular list with a sentinel; null until the first sink registers.
struct LogSinkNode
{
    // In the sentinel, next is the first sink's node and prev the last one's. With no sinks both
    // point back to the sentinel, so linking a node needs no null checks.
    LogSinkNode* next = nullptr;
    LogSinkNode* prev = nullptr;
    LogSink sink = nullptr;
};
LogSinkNode* s_SinkSentinel = nullptr;

using ConsolePrinter = int (*)(const char* format, ...);

// The first matching test wins, in a different order from LogTypeForMode: kLogModeException |
// kLogModeLog prints through ConsolePrintLog although its type is LogType_Exception. A mode with
// none of the tested bits goes to the error printer.
ConsolePrinter ConsolePrinterForMode(LogMode mode)
{
    if (mode & (kLogModeLog | kLogModeScriptLog))
        return ConsolePrintLog;
    if (mode & (kLogModeAssetWarning | kLogModeScriptWarning))
        return ConsolePrintWarning;
    if (mode & kLogModeAssert)
        return ConsolePrintAssert;
    return ConsolePrintError;
}
}

// Ranks the bits from most to least severe, so a combined mode gets one type: kLogModeAssert |
// kLogModeScriptWarning gives LogType_Assert. A mode without class bits, such as
// kLogModeNoFileLine alone, counts as LogType_Log.
LogType LogTypeForMode(LogMode mode)
{
    if (mode & kLogModeException)
        return LogType_Exception;
    if (mode & (kLogModeError | kLogModeFatal | kLogModeAssetError | kLogModeScriptError |
                kLogModeScriptSignatureError | kLogModeStickyError | kLogModeGraphicsError))
        return LogType_Error;
    if (mode & kLogModeAssert)
        return LogType_Assert;
    if (mode & (kLogModeAssetWarning | kLogModeScriptWarning | kLogModeSoftWarning))
        return LogType_Warning;
    return LogType_Log;
}

// Without a preprocess hook both traces go on as empty strings, not null. PrintLogEntry then still
// appends a newline to the text, so entries from here take its multi-line layout.
void WriteLogEntry(const char* message, int32_t errorNumber, const char* file, int32_t line, LogMode mode,
                   InstanceID instanceID, int32_t identifier)
{
    std::string postprocessedTrace;
    std::string rawTrace;
    std::string fileString;
    const char* effectiveFile = file;
    if (s_PreprocessHook != nullptr)
    {
        fileString = file;
        const std::string messageString = message;
        s_PreprocessHook(messageString, postprocessedTrace, rawTrace, errorNumber, fileString, line, mode,
                         instanceID);
        // Taken after the hook has run, because a change to fileString can move its buffer. The
        // hook may also have rewritten line, which is passed on below.
        effectiveFile = fileString.c_str();
    }
    PrintLogEntry(message, postprocessedTrace.c_str(), rawTrace.c_str(), errorNumber, effectiveFile, line, mode,
                  instanceID, identifier);
}

void PrintLogEntry(const char* message, const char* postprocessedTrace, const char* rawTrace, int32_t errorNumber,
                   const char* file, int32_t line, LogMode mode, InstanceID instanceID, int32_t identifier)
{
    const LogType logType = LogTypeForMode(mode);
    if (t_InsidePrintLogEntry == 1)
        return;
    t_InsidePrintLogEntry = 1;

    const bool hasTraces = postprocessedTrace != nullptr && rawTrace != nullptr;

    // Acquire pairs with the release store in SetLogMessageCallback: a thread that sees the new
    // callback also sees the delivery flag stored before it.
    const LogMessageCallback messageCallback = s_MessageCallback.load(std::memory_order_acquire);
    if (messageCallback != nullptr && (s_ThreadedDelivery.load(std::memory_order_relaxed) || IsMainThread()))
        messageCallback(message, hasTraces ? postprocessedTrace : "", logType);

    // The two texts part ways at the trace: the console shows the raw one, the after-print hook
    // receives the postprocessed one.
    std::string consoleText = message;
    std::string hookText = message;
    if (hasTraces)
    {
        consoleText += "\n";
        consoleText += rawTrace;
        hookText += "\n";
        hookText += postprocessedTrace;
    }

    // Sinks get the message without any trace. It travels as an argument, not as the format, so a
    // percent sign in it stays literal.
    if (errorNumber != 0)
        NotifyLogSinks(logType, "%s (Error: %d)\n\n", message, errorNumber);
    else
        NotifyLogSinks(logType, "%s\n\n", message);

    const ConsolePrinter printer = ConsolePrinterForMode(mode);
    const bool multiLine = consoleText.find('\n') != std::string::npos;
    // Widened to long to match %li in the formats below.
    const long errorLong = errorNumber;
    const long lineLong = line;
    if (errorNumber != 0)
    {
        if (multiLine)
            printer("%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText.c_str(), errorLong, file, lineLong);
        else
            printer("%s (Error: %li Filename: %s Line: %li)\n", consoleText.c_str(), errorLong, file, lineLong);
    }
    else
    {
        if (multiLine)
            printer("%s \n(Filename: %s Line: %li)\n\n", consoleText.c_str(), file, lineLong);
        else
            printer("%s (Filename: %s Line: %li)\n", consoleText.c_str(), file, lineLong);
    }

    // Called before the flag is cleared, so a report made by this hook is dropped instead of
    // recursing.
    if (s_AfterPrintHook != nullptr)
        s_AfterPrintHook(hookText, errorNumber, file, line, mode, instanceID, identifier);

    t_InsidePrintLogEntry = 0;
}

void SetLogPreprocessCallback(LogPreprocessHook hook)
{
    s_PreprocessHook = hook;
}

void SetLogMessageCallback(LogMessageCallback callback, bool threadedDelivery)
{
    // Stored before the callback, whose release store makes this value visible to threads that
    // load the new callback.
    s_ThreadedDelivery.store(threadedDelivery, std::memory_order_relaxed);
    s_MessageCallback.store(callback, std::memory_order_release);
}

void SetLogAfterPrintHook(LogAfterPrintHook hook)
{
    s_AfterPrintHook = hook;
}

ConsolePrintHook GetConsolePrintHook()
{
    return s_ConsoleHook;
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    s_ConsoleHook = hook;
}

// Returns 0 when the hook handled the line, otherwise the result of fflush, not a character count
// as printf would.
int ConsoleVPrintf(int32_t printType, const char* format, va_list args)
{
    if (s_ConsoleHook != nullptr)
    {
        // The hook gets its own copy: reading a va_list uses it up, and vfprintf may still need
        // the arguments afterwards.
        va_list hookArgs;
        va_copy(hookArgs, args);
        const int handled = s_ConsoleHook(printType, format, hookArgs);
        va_end(hookArgs);
        if (handled == 0)
            return 0;
    }
    if (s_LogStream == nullptr)
        s_LogStream = stdout;
    if (s_LogStream == nullptr)
        return 0;
    va_list streamArgs;
    va_copy(streamArgs, args);
    vfprintf(s_LogStream, format, streamArgs);
    va_end(streamArgs);
    return fflush(s_LogStream);
}

// The generated printers differ only in the print type, which the console hook sees; the stream
// output is the same for all.
#define TAVIX_DEFINE_CONSOLE_PRINTER(name, printType)       \
    int name(const char* format, ...)                       \
    {                                                       \
        va_list args;                                       \
        va_start(args, format);                             \
        const int result = ConsoleVPrintf(printType, format, args); \
        va_end(args);                                       \
        return result;                                      \
    }

TAVIX_DEFINE_CONSOLE_PRINTER(ConsolePrintf, kConsolePlain)
TAVIX_DEFINE_CONSOLE_PRINTER(ConsolePrintError, kConsoleError)
TAVIX_DEFINE_CONSOLE_PRINTER(ConsolePrintAssert, kConsoleAssert)
TAVIX_DEFINE_CONSOLE_PRINTER(ConsolePrintWarning, kConsoleWarning)
TAVIX_DEFINE_CONSOLE_PRINTER(ConsolePrintLog, kConsoleLog)
#undef TAVIX_DEFINE_CONSOLE_PRINTER

void ConsolePrintLines(const char* text, int32_t maxLineLength)
{
    const size_t cap = maxLineLength == -1 ? 1023 : static_cast<size_t>(maxLineLength);
    const char* cursor = text;
    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    while (isBreak(*cursor))
        ++cursor;
    std::string line;
    while (*cursor != '\0')
    {
        // Breaks are skipped in runs, so blank lines vanish and "\r\n" counts as one break. An
        // overlong line is printed in pieces: with a cap of 1023, 2500 characters come out as
        // 1023, 1023 and 454.
        size_t length = strcspn(cursor, "\n\r");
        const bool cut = length > cap;
        if (cut)
            length = cap;
        line.assign(cursor, length);
        ConsolePrintf("%s\n", line.c_str());
        cursor += length;
        if (!cut)
            while (isBreak(*cursor))
                ++cursor;
    }
}

// Appends at the tail, so sinks are called in registration order; a sink registered twice is
// called twice.
void RegisterLogSink(LogSink sink)
{
    if (s_SinkSentinel == nullptr)
    {
        s_SinkSentinel = new LogSinkNode();
        s_SinkSentinel->next = s_SinkSentinel;
        s_SinkSentinel->prev = s_SinkSentinel;
    }
    LogSinkNode* node = new LogSinkNode();
    node->sink = sink;
    node->prev = s_SinkSentinel->prev;
    node->next = s_SinkSentinel;
    // Must come before the next line, which overwrites the sentinel's link to the old last node.
    s_SinkSentinel->prev->next = node;
    s_SinkSentinel->prev = node;
}

void NotifyLogSinks(LogType type, const char* format, ...)
{
    if (s_SinkSentinel == nullptr)
        return;
    // The link is read after the sink returns, so a sink must not call ReleaseLogSinks.
    for (LogSinkNode* node = s_SinkSentinel->next; node != s_SinkSentinel; node = node->next)
    {
        // Restarted for each sink, since the previous one may have consumed the arguments.
        va_list args;
        va_start(args, format);
        node->sink(type, format, args);
        va_end(args);
    }
}

void ReleaseLogSinks()
{
    if (s_SinkSentinel == nullptr)
        return;
    LogSinkNode* node = s_SinkSentinel->next;
    while (node != s_SinkSentinel)
    {
        LogSinkNode* next = node->next;
        delete node;
        node = next;
    }
    delete s_SinkSentinel;
    // Back to the unregistered state: NotifyLogSinks returns at once, and RegisterLogSink can
    // build a new list.
    s_SinkSentinel = nullptr;
}
