// DebugBindings: the engine's implementations of TavixEngine.Debug's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/DebugBindings.h"

#include "core/Log.h"

#include "kits/ravlex/Exception.h"

#include <string>

namespace DebugBindings {

// Every script entry names this bindings file and one fixed line of it.
constexpr int32_t kScriptLogLine = 56;

void Debug_Internal_Log(int32_t level, ravlex::String* message, ravlex::Object* context)
{
    const std::string text = ScriptStringToStdStringA(message);
    const LogMode mode = kLogModeNoFileLine | (level == 0   ? kLogModeScriptLog
                                               : level == 1 ? kLogModeScriptWarning
                                                            : kLogModeScriptError);
    // The instance ID is read without a liveness test, so a destroyed context still names its object.
    WriteLogEntry(text.c_str(), 0, __FILE__, kScriptLogLine, mode, ScriptingObjectGetInstanceID(context), 0);
}

void Debug_Internal_LogException(ravlex::Object* exception, ravlex::Object* context)
{
    LogScriptingException(dynamic_cast<ScriptingExceptionPtr>(exception), ScriptingObjectGetInstanceID(context), "");
}

} // namespace DebugBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_DEBUG_CALLS, DebugBindings, RegisterDebugBindings)
