// ScriptingExceptions: the texts come from the exception object's message and the trace the runtime
// recorded when it was raised.
#include "scripting/ScriptingExceptions.h"

#include "core/Log.h"

#include "kits/ravlex/Exception.h"

namespace {

constexpr LogMode kScriptExceptionLogMode = 0x20104; // exception, script error, log

} // namespace

ScriptExceptionInfo ExtractScriptExceptionInfo(ScriptingExceptionPtr exception)
{
    ScriptExceptionInfo info;
    if (exception == nullptr)
        return info;
    if (exception->m_message != nullptr)
        info.message = ravlex::StringToUtf8(exception->m_message);
    if (exception->m_stackTrace != nullptr)
        info.stackTrace = ravlex::StringToUtf8(exception->m_stackTrace);
    return info;
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    ScriptExceptionInfo info = ExtractScriptExceptionInfo(exception);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = prefix + info.message;
    PrintLogEntry(info.message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(), info.errorNumber,
                  info.file.c_str(), info.line, kScriptExceptionLogMode, instanceID, 0);
}
