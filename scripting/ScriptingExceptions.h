// ScriptingExceptions: script exceptions that escape engine calls, read out and logged against an object.
#pragma once

#include "scripting/ScriptingTypes.h"

#include <string>

struct ScriptExceptionInfo
{
    std::string message;             // empty when the exception carries none
    std::string strippedStackTrace;
    std::string stackTrace;
    int32_t errorNumber = 0;
    std::string file = "currently not available on ravlex";
    int32_t line = -1;
};

ScriptExceptionInfo ExtractScriptExceptionInfo(ScriptingExceptionPtr exception);
// Prints the exception (prefix + message, and its stack trace) as an exception entry with the
// instance ID as object context, straight to the log printer.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix);
