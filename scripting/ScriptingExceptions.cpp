// ScriptingExceptions: exception texts and stack traces come from the script side's StackTraceUtility,
// reached through the common methods the scripting manager resolved.
#include "scripting/ScriptingExceptions.h"

#include "scripting/MonoManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/ThreadID.h"

#include "kits/ravlex/Exception.h"

#include <cstdio>

namespace {

// Raises script exceptions from native code and turns caught exceptions and log calls into text
// with stack traces. The raise functions format a message, create the exception by class name and
// do not return. For a caught exception, LogScriptingException has the text extracted, the trace
// stripped and one entry written. These steps call into script code, which can itself throw, so
// each call collects its failure separately and falls back to simpler output. Stripping can lead
// back into logging, which is why the order around s_StackTraceProjectFolderSet matters.
constexpr LogMode kScriptExceptionLogMode = 0x20104; // exception, script error, log
constexpr const char* kScriptExceptionFileText = "currently not available on ravlex";

// Set before the first call, so the project folder is never set twice, even when that call fails.
bool s_StackTraceProjectFolderSet = false;

[[noreturn]] void RaiseFormattedException(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                          const char* format, va_list args)
{
    // The buffer is fixed: vsnprintf cuts a longer message at the buffer size minus one and still
    // ends it with a zero.
    char message[kScriptExceptionMessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, args);
    ScriptingRaiseException(ScriptingExceptionFromName(image, nameSpace, className, message));
}

// Null until a scripting manager exists; callers then go on without the script-side methods.
const CommonScriptingClasses* ExceptionCommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

} // namespace

// The class is looked up in the core library image, so only exception types defined there can be
// raised this way.
void RaiseScriptingExceptionV(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseFormattedException(ScriptingGetCorlibImage(), nameSpace, className, format, args);
}

void RaiseTavixException(const char* format, ...)
{
    MonoManager* manager = GetMonoManagerIfExists();
    va_list args;
    va_start(args, format);
    // The engine's own exception class is looked up in the manager's image 0, not in the core
    // library.
    RaiseFormattedException(manager != nullptr ? manager->GetImage(0) : nullptr, "TavixEngine", "TavixException",
                            format, args);
}

void RaiseNullReferenceException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseScriptingExceptionV("System", "NullReferenceException", format, args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseScriptingExceptionV("System", "ArgumentException", format, args);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseScriptingExceptionV("System.Security", "SecurityException", format, args);
}

void RaiseInvalidOperationException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseScriptingExceptionV("System", "InvalidOperationException", format, args);
}

void RaiseNullReferenceForMissingObject(ScriptingObjectPtr)
{
    ScriptingRaiseException(ScriptingExceptionFromName(ScriptingGetCorlibImage(), "System", "NullReferenceException", ""));
}

// Asks the script side for the message and the trace, then derives the stripped trace from the
// full one. If the extraction method is not available, both strings stay null and the info keeps
// its defaults for message and trace.
ScriptExceptionInfo ExtractScriptExceptionInfo(ScriptingExceptionPtr exception)
{
    ScriptExceptionInfo info;
    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    const CommonScriptingClasses* common = ExceptionCommonClasses();
    if (common != nullptr && !common->extractStringFromExceptionInternal.IsEmpty())
    {
        // The two strings are passed by address, so the script method fills them in as output
        // parameters.
        void* arguments[] = {exception, &message, &stackTrace};
        ScriptingExceptionPtr failure = nullptr;
        ScriptingMethodInvoke(common->extractStringFromExceptionInternal.method, 0, nullptr, arguments, &failure);
        // The failure is reported as plain text with its class name. Sending it through
        // LogScriptingException would call this function again and could fail the same way without
        // end.
        if (failure != nullptr)
        {
            const std::string text = std::string("Couldn't extract exception string from exception (another exception "
                                                 "of class '") +
                                     ScriptingClassGetName(ScriptingObjectGetClass(failure)) +
                                     "' was thrown while processing the stack trace)";
            ErrorString(text.c_str());
            ScriptExceptionInfo empty;
            // An info with an empty file tells this failure apart from the normal result, which
            // carries the fixed file text.
            empty.file.clear();
            return empty;
        }
    }
    if (message != nullptr)
        info.message = ScriptingStringToUTF8(message);
    if (stackTrace != nullptr)
        info.stackTrace = ScriptingStringToUTF8(stackTrace);
    info.strippedStackTrace = PostprocessScriptStackTrace(info.stackTrace);
    info.file = kScriptExceptionFileText;
    return info;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    ScriptExceptionInfo info = ExtractScriptExceptionInfo(exception);
    // The prefix is put directly in front of the message without a separator: "Load: " and "bad
    // value" give "Load: bad value". Null and empty prefixes leave the message as it is.
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = prefix + info.message;
    // The entry gets both traces, the stripped one and the full one. No source position is known
    // here, so the line is -1.
    PrintLogEntry(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(), 0,
                  kScriptExceptionFileText, -1, kScriptExceptionLogMode, instanceID, 0);
}

// Returns an empty string when the common classes or the method are not available, or when the
// script call throws. Callers keep the full trace separately, so only the stripped form is lost.
std::string PostprocessScriptStackTrace(const std::string& stackTrace)
{
    const CommonScriptingClasses* common = ExceptionCommonClasses();
    if (common == nullptr)
        return std::string();
    if (!s_StackTraceProjectFolderSet)
    {
        // Logging a failure of the call below extracts its text and so enters this function again.
        // With the flag already set, that inner call skips this block and goes on to the
        // stripping; set any later, the two functions would call each other without end.
        s_StackTraceProjectFolderSet = true;
        if (!common->setProjectFolder.IsEmpty())
        {
            void* arguments[] = {ScriptingStringNew("RavlexTOBEIMPLEMENTED")};
            ScriptingExceptionPtr failure = nullptr;
            ScriptingMethodInvoke(common->setProjectFolder.method, 0, nullptr, arguments, &failure);
            if (failure != nullptr)
                LogScriptingException(failure, 0, "");
        }
    }
    if (common->postprocessStacktrace.IsEmpty())
        return std::string();
    bool stripEngineInternalInformation = true;
    // The string is passed as the object itself and the bool by its address, so the local has to
    // live until the call returns.
    void* arguments[] = {ScriptingStringNew(stackTrace.c_str()), &stripEngineInternalInformation};
    ScriptingExceptionPtr failure = nullptr;
    ScriptingObjectPtr result =
        ScriptingMethodInvoke(common->postprocessStacktrace.method, 0, nullptr, arguments, &failure);
    if (failure != nullptr)
    {
        // Printed to the console only: LogScriptingException would extract this failure, strip its
        // trace here and could fail again in the same way.
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return std::string();
    }
    return ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(result));
}

// Fills in the traces for a log entry written from native code. Most early returns leave both
// outputs as the caller passed them; file and line are only read, although they are passed by
// reference.
void ExtractScriptStackTraceForLog(const std::string&, std::string& outStrippedStackTrace, std::string& outStackTrace,
                                   int32_t, std::string& inOutFile, int32_t& inOutLine, LogMode mode, InstanceID)
{
    // The trace comes from running script code, so this needs the main thread, a current script
    // thread and a mode that does not turn traces off.
    if (!IsMainThread() || ScriptingThreadCurrent() == nullptr || (mode & kLogModeNoStacktrace) != 0)
        return;
    ScriptingClassPtr utility = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", "StackTraceUtility");
    const ScriptingMethod extract = ScriptingClassFindMethod(utility, "ExtractStackTrace", 0, 0);
    if (extract.IsEmpty())
        return;
    ScriptingExceptionPtr failure = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(extract.method, extract.flag, nullptr, nullptr, &failure);
    if (failure != nullptr)
    {
        ConsolePrintf("Failed to extract ravlex stacktrace from Log message\n");
        return;
    }
    outStackTrace = ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(result));
    // With an empty trace there is nothing to strip, so the location is not added and the stripped
    // output stays untouched.
    if (outStackTrace.empty())
        return;
    if ((mode & kLogModeNoFileLine) == 0)
        outStackTrace = FormatString("%s\n[%s line %d]", outStackTrace.c_str(), inOutFile.c_str(), inOutLine);
    outStrippedStackTrace = PostprocessScriptStackTrace(outStackTrace);
}

std::string FormatUnsupportedEnumFieldError(ScriptingFieldPtr field)
{
    char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    const std::string text = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                          typeName != nullptr ? typeName : "", ScriptingFieldGetName(field),
                                          ScriptingClassGetName(ScriptingFieldGetParent(field)));
    // The name is memory handed out by the runtime, so it is freed here, after FormatString has
    // copied it into the text.
    ScriptingFreeRuntimeMemory(typeName);
    return text;
}
