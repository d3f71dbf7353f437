// DebugBindings: the engine's implementations of TavixEngine.Debug's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingRuntime.h"
#include "scripting/script/DebugBindings.h"

#include "core/Log.h"

#include <string>

namespace DebugBindings {

void Debug_Internal_Log(int32_t level, ravlex::String* message, ravlex::Object* context)
{
    const std::string text = ScriptStringToStdStringA(message);
    const LogMode mode = kLogModeNoFileLine | (level == 0   ? kLogModeScriptLog
                                               : level == 1 ? kLogModeScriptWarning
                                                            : kLogModeScriptError);
    WriteLogEntry(text.c_str(), 0, "", 0, mode, context != nullptr ? ScriptingObjectGetInstanceID(context) : 0, 0);
}

} // namespace DebugBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_DEBUG_CALLS, DebugBindings, RegisterDebugBindings)

