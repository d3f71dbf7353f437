// Debug: script code's messages, warnings, errors and exceptions to the engine's log.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct Object;

struct Debug : ravlex::Object {
    // One entry in the engine's log, as a script log message (with the script's stack trace).
    static void Log(ravlex::String* message);
    // The message's string conversion at level 0 (log); a null message logs "Null".
    static void LogInfo(ravlex::Object* message);
    // Level 1 (warning); a null message raises NullReferenceException before anything is logged.
    static void LogAsWarning(ravlex::Object* message);
    static void LogAsWarningWithContext(ravlex::Object* message, TavixEngine::Object* context);
    // Level 2 (error); LogAsError logs "Null" for a null message, the context form raises.
    static void LogAsError(ravlex::Object* message);
    static void LogAsErrorWithContext(ravlex::Object* message, TavixEngine::Object* context);
    // One exception entry with the exception's text and its stack trace.
    static void LogExceptionNoContext(ravlex::Exception* exception);
    static void LogExceptionWithContext(ravlex::Exception* exception, TavixEngine::Object* context);
    static void Internal_Log(int32_t level, ravlex::String* message, TavixEngine::Object* context);
    static void Internal_LogException(ravlex::Exception* exception, TavixEngine::Object* context);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Debug)
