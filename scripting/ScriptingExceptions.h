// ScriptingExceptions: raising script exceptions from native code that serves a script call, and reading
// out, logging and stack-tracing the script exceptions that escape engine calls.
#pragma once

#include "scripting/ScriptingTypes.h"

#include "core/Log.h"

#include <cstdarg>
#include <string>

// Raised messages are formatted into a buffer of this size; longer ones are cut to one byte less.
constexpr int kScriptExceptionMessageBufferSize = 5120;

struct ScriptExceptionInfo
{
    std::string message;             // empty when the exception carries none
    std::string strippedStackTrace;  // the trace after PostprocessScriptStackTrace
    std::string stackTrace;          // the trace as the script side produced it
    int32_t errorNumber = 0;
    std::string file = "currently not available on ravlex";
    int32_t line = -1;
};

// Each of these throws into the script frames that called the native function and never returns.
// The named class of the core library.
[[noreturn]] void RaiseScriptingExceptionV(const char* nameSpace, const char* className, const char* format,
                                           va_list args);
// "TavixException" of the engine's managed library (the first loaded assembly).
[[noreturn]] void RaiseTavixException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For a wrapper without a live native object: NullReferenceException with an empty message.
[[noreturn]] void RaiseNullReferenceForMissingObject(ScriptingObjectPtr object);
// The value itself; NullReferenceException "(null)" when it is 0.
template <class T>
T RaiseIfNullArgument(T value)
{
    if (value == T{})
        RaiseNullReferenceException("(null)");
    return value;
}

ScriptExceptionInfo ExtractScriptExceptionInfo(ScriptingExceptionPtr exception);
// Prints the exception (prefix + message, with both stack traces) as an exception entry with the
// instance ID as object context, straight to the log printer.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix);
// The trace with the engine's internal frames stripped by the script side; empty when it cannot tell.
std::string PostprocessScriptStackTrace(const std::string& stackTrace);
// The log preprocess callback: gives main-thread entries the script call stack that led to them.
void ExtractScriptStackTraceForLog(const std::string& message, std::string& outStrippedStackTrace,
                                   std::string& outStackTrace, int32_t errorNumber, std::string& inOutFile,
                                   int32_t& inOutLine, LogMode mode, InstanceID instanceID);
// "Unsupported enum type '<type>' used for field '<field>' in class '<class>'"; the caller logs it.
std::string FormatUnsupportedEnumFieldError(ScriptingFieldPtr field);
